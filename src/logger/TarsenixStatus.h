#pragma once
// The records the protocol engine keeps of the devices it talks to: the last logger
// status (LoggerStatus.h), the last cradle and wireless-unit statuses (CradleStatus.h),
// and the downloaded channels.
#include "core/DataTree.h"
#include "logger/CradleStatus.h"
#include "logger/LoggerStatus.h"

#include <optional>
#include <vector>

// One downloaded channel: sample numbers, values and the runs of missing samples. The
// arrays pass to whoever takes them; a record without arrays has none.
struct ChannelDataInfo {
    std::optional<std::vector<float>> Times;
    std::optional<std::vector<float>> Values;
    std::vector<PlotGapStruct> Gaps;
};
