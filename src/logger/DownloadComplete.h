#pragma once
// A finished download as the engine hands it to the document with WM_DOWNLOAD_COMPLETE
// (wParam: its kind; lParam: this record, valid for the synchronous send only): the
// channels of the sample memory with their arrays (taken out of the memory, for the
// document to keep), the start time and interval of the samples, and the logger's and the
// cradle's status records the data set takes its fields from.
#include "core/PreciseTime.h"
#include "logger/CradleStatus.h"
#include "logger/LoggerStatus.h"
#include "logger/SampleMemory.h"
#include "platform/Types.h"

#include <optional>
#include <vector>

struct DownloadCompleteInfo {
    WPARAM Kind = DOWNLOAD_KIND_LOGGER;   // DOWNLOAD_KIND_LOGGER or DOWNLOAD_KIND_DAILY
    DWORD GapSamples = 0;                 // samples of damaged packets, filled in as gaps
    CPreciseTime StartTime;               // of the first sample
    WORD Interval = 0;                    // seconds between samples
    // One entry per channel of the download, in order (at most SAMPLE_MEMORY_CHANNELS); an
    // entry the memory could not give is empty.
    std::vector<std::optional<ChannelInfo>> Channels;
    LoggerStatusInfo Logger;
    CradleStatusInfo Cradle;
};
