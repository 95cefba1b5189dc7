#pragma once
// Fuzz feeds of the data-file reader and the daily merge.
#include "core/PreciseTime.h"
#include "storage/DataSetSink.h"
#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <vector>

// A data or project file of any layout through the reader.
//   byte 0: bit 0 the settings' automatic time zone, bit 1 the answer to the leap-day
//           question (Yes, else No);
//   byte 1: the settings' time zone (value % 26 - 12) and the answer to the time-zone
//           question ((value / 26) % 10 - 5);
//   the rest: the file.
// A load that fails leaves the data tree empty; a load that works is saved, the saved
// file loads again, and saving that gives the same bytes.
void FeedDataFile(const BYTE* data, std::size_t size);
// The option bytes in front of a file, for the seeds.
std::vector<BYTE> DataFileInput(BYTE options, BYTE zones, const std::vector<BYTE>& file);

// One plot of a daily download: samples First, First + Step, ... and at most one gap.
struct DailyMergePlot {
    WORD SensorType = 1;
    BYTE SensorIndex = 0;
    WORD Samples = 0;          // at most 2000 are taken
    float First = 0.0f;
    float Step = 0.0f;
    WORD GapStart = 0;
    BYTE GapLength = 0;        // 0: no gap
};

// A day's project file (nothing: none yet) and a daily download to merge into it.
struct DailyMergeInput {
    BYTE Options = 0;          // bit 0 the text log is written
    std::vector<BYTE> DayFile;
    DWORD SerialNumber = 0;
    BYTE CradleId = 0;
    WORD Interval = 60;
    short TimeZone = 0;
    DWORD StartStatus = 0;
    std::int64_t StartTicks = 0;
    std::string Comment;       // at most 40 characters
    std::vector<DailyMergePlot> Plots;   // at most 4
    short First = 0;           // samples First..Last of the download are merged
    short Last = -1;

    std::vector<BYTE> Encode() const;
    static DailyMergeInput Decode(const BYTE* data, std::size_t size);
};

// The download as a data set of the sink's tree, with its plots.
CDataTreeBranch* AddDailyDownload(CDataTreeSink& sink, const DailyMergeInput& input);

// The download becomes a data set of a data tree and is merged into the day's file. A
// merge that reports failure leaves a file that was there as it was; a merge that
// reports success leaves a file that loads, in which every stored record is still there
// and every stored sample keeps its value; the data tree is never touched.
void FeedDailyMerge(const BYTE* data, std::size_t size);
// The same; TRUE when the merge reported success.
bool DailyMergeSucceeds(const BYTE* data, std::size_t size);
