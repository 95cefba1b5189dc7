#pragma once
// Fuzz feed of the download path: a valid status of a device, made from a few parameter
// bytes with the simulated devices' frame builders, starts a download; then arbitrary
// bytes arrive on the line as its packets.
//
// Forms: a logger from firmware 10 (its status of kind 1, then packets, the first one
// without its header), the same relayed by a receiver (75 data bytes a packet), a logger
// below firmware 10 (every packet behind a status of kind 1, whose sum its checksum
// continues: the feed puts that status before each 258 bytes), the small logger (its
// status of kind 1, then E5 A5 6B packets) and a daily download from a cradle (the
// cradle's offer, kind 7, then BE A5 packets). With Seal, every packet the bytes hold
// where the form expects one gets its matching checksum.
#include "platform/Types.h"
#include "sim/SimFrames.h"

#include <cstddef>
#include <vector>

enum class EDownloadForm : BYTE {
    Logger = 0,
    RelayedLogger,
    OlderLogger,
    SmallLogger,
    Daily,
    Count,
};

struct DownloadInput {
    EDownloadForm Form = EDownloadForm::Logger;
    bool Seal = false;
    BYTE Firmware = 0;     // picks one of the form's firmware versions
    BYTE Sensors = 0;      // picks one of the form's sensor bytes
    WORD Samples = 0;      // per input, within the form's bound
    WORD Interval = 60;    // as the status carries it (0 too)
    BYTE Extra = 0;        // bit 0 logging, else stopped; cradle: bits 1-2 the model (1-4), bit 4 10-bit
                           // samples, bit 5 the cradle contact
    std::vector<BYTE> Line;   // what the device sends after the status that starts the download

    std::vector<BYTE> Encode() const;
    static DownloadInput Decode(const BYTE* data, std::size_t size);
};

// The device states the feed makes its statuses from; their samples are zeros, of the
// number the input gives (the seeds put values of their own in their place).
SimLoggerState DownloadLoggerState(const DownloadInput& input);
SimBrisolaneState DownloadSmallLoggerState(const DownloadInput& input);
SimCradleState DownloadCradleState(const DownloadInput& input);

// A download that completes hands over channels whose times and values are of one
// length, and the data set made of them is saved and loads again.
void FeedDownload(const BYTE* data, std::size_t size);
// The same; TRUE when a download completed.
bool DownloadCompletes(const BYTE* data, std::size_t size);
