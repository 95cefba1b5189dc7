#pragma once
// The small logger's memory: time-stamped records of four samples. From firmware 2.0 a
// record is 12 bytes (a 4-byte time stamp and four 16-bit raw values, high byte first);
// below 2.0 it is 9 bytes (the time stamp, one byte with bits 8-9 of the four samples,
// sample 1 in bits 7-6, and their four low bytes). The last record holds the remainder of
// the sample count by four, in the same layout.
//
// Records are read in order, as many as the sample count asks for; the time stamps only
// place samples (a stamp further on than the next sample moves the index forward, never
// back) and validate the memory.
#include "core/PreciseTime.h"
#include "logger/StatusContext.h"
#include "logger/TarsenixStatus.h"
#include "platform/Types.h"

#include <cstddef>
#include <span>

constexpr std::size_t BRISOLANE_RECORD_BYTES = 12;       // firmware 2.0 and later
constexpr std::size_t BRISOLANE_OLD_RECORD_BYTES = 9;    // below 2.0
constexpr std::size_t BRISOLANE_STAMP_BYTES = 4;

// Fields of a record's time stamp as the logger packs them.
struct BrisolaneStamp {
    int Year = 2000;     // 2000 + b0 bits 7-2
    int Month = 0;       // b0 bits 1-0, b1 bits 7-6
    int Day = 0;         // b1 bits 5-1
    int Hour = 0;        // b1 bit 0, b2 bits 7-4
    int Minute = 0;      // b2 bits 3-0, b3 bits 7-6
    int Second = 0;      // b3 bits 5-0
};

BrisolaneStamp UnpackBrisolaneStamp(std::span<const BYTE, BRISOLANE_STAMP_BYTES> bytes);
// The stamp as a time; FALSE for fields no clock shows (month 0 or above 12, a day the
// month does not have, hour above 23, minute or second above 59).
BOOL BrisolaneStampToTime(const BrisolaneStamp& stamp, CPreciseTime& time);

// Decodes the memory image into channel's arrays (which must exist): one sample index and
// one temperature (ConvertBrisolaneRaw, type 15) per sample; startTime becomes the first
// record's stamp. Reads LoggerStatus.NumberOfSamples, Interval, FirmwareVersion and the
// engine's BrisolaneMemorySize (the end limit of the stamps). FALSE for a memory that does
// not hold together: too short for its records, an impossible stamp, a stamp before the
// first, beyond the end limit or not later than the one before it, an interval of 0. The
// samples appended before the fault stay; the caller drops them.
BOOL DecodeBrisolaneMemory(const StatusContext& ctx, std::span<const BYTE> memory, ChannelDataInfo& channel,
                           CPreciseTime& startTime);
