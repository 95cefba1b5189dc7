#pragma once
// Raw numbers to engineering values and back. Loggers report every reading, alarm level
// and real-time value as a raw number: one byte in the older 8-bit form, a 10-bit number
// in the newer form, a 16-bit word from the small logger. Which form applies, and the
// calibration, the sensor definitions and the tables the conversions use, come from the
// engine's records through a read-only ConversionContext (a StatusContext converts to one).
//
// The conversions never return the reserved sample values (999997-999999), never
// infinity or NaN: a division by a device or file value of 0 gives 0, and every table
// look-up clamps its index to the table.
#include "logger/StatusContext.h"
#include "platform/Types.h"

#include <span>
#include <string>
#include <vector>

// ConvertRawToValue flags: a reading, a low alarm level, a high alarm level (they differ
// for contact inputs only).
constexpr int RAW_READING = -1;
constexpr int RAW_LOW_ALARM = 0;
constexpr int RAW_HIGH_ALARM = 1;

// Raw value to engineering value of a sensor type: the 8-bit form while the logger (or,
// through the receiver, the cradle) reports 8-bit samples, else the 10-bit form.
float ConvertRawToValue(const ConversionContext& ctx, BYTE sensorType, short raw, int flag);

// Value to the raw word of a set-up command, in the encoding of the connected logger's
// firmware (8-bit below 10.0), clamped to the type's range.
WORD ConvertValueToRaw(const ConversionContext& ctx, BYTE sensorType, double value);

// Raw word of a temperature (type 1 or 4); may move value to what the word stands for.
WORD TemperatureToRaw(const ConversionContext& ctx, double& value, BYTE sensorType);

// raw - 1, raw or raw + 1: whichever converts nearest to value (never below 0).
WORD NearestRaw(const ConversionContext& ctx, BYTE sensorType, double value, WORD raw);

// Temperature of the small logger (type 15) through its breakpoint tables, plus its
// TemperatureOffset; any other type gives the offset alone.
float ConvertBrisolaneRaw(const ConversionContext& ctx, BYTE sensorType, WORD raw);

// The built-in tables.
std::span<const float, 256> InternalTemperatureTable();
std::span<const float, 256> ExternalTemperatureTable();
BrisolaneBreakpointTable BrisolaneOldTable();      // 121 entries, below firmware 2.0
BrisolaneBreakpointTable BrisolaneFirstTable();    // 126 entries, the default
BrisolaneBreakpointTable BrisolaneSecondTable();   // 126 entries, from firmware 2.01
std::span<const WORD> BrisolaneOldReciprocalTable();   // 16 entries
std::span<const WORD> BrisolaneSlopeTable();           // 424 entries

// The external sensor types the set-up dialog offers: entry 0 is "Empty" (type 0), the
// rest sorted by name.
struct SensorTypeList {
    BYTE SensorTypeCount = 0;
    std::vector<BYTE> SensorTypeIds;
    std::vector<std::string> SensorTypeNames;
};
void BuildSensorTypeList(const StatusContext& ctx, SensorTypeList& list);
