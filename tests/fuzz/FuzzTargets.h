#pragma once
// The fuzz targets: one for every reader of outside input. Each has its feed (what one
// input runs through) and its seeds: inputs made by the program's own writers and the
// simulated devices, and the committed files of tests/fuzz/seeds/<name>/ (layouts the
// program no longer writes).
//
// Every target is built as corvanta_fuzz_<name> (FuzzTarget.cpp) with clang and
// -DCORVANTA_FUZZ=ON; corvanta_fuzz_seeds writes the seeds into a folder per target; the
// windowless tests run every seed through its feed.
#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using FuzzSeed = std::vector<BYTE>;

struct FuzzTarget {
    const char* Name;
    void (*Feed)(const BYTE* data, std::size_t size);
    std::vector<FuzzSeed> (*MadeSeeds)();
};

const std::vector<FuzzTarget>& FuzzTargets();
// The target of that name; aborts on an unknown name.
const FuzzTarget& FuzzTargetNamed(std::string_view name);
// The made seeds and the committed ones.
std::vector<FuzzSeed> SeedsOf(const FuzzTarget& target);

// ---- the seed builders (FuzzSeeds.cpp)
std::vector<FuzzSeed> ParserSeeds();
std::vector<FuzzSeed> DataFileSeeds();
std::vector<FuzzSeed> OlderDataFileSeeds();
std::vector<FuzzSeed> DailyMergeSeeds();
std::vector<FuzzSeed> SettingsSeeds();
std::vector<FuzzSeed> CalibrationSeeds();
std::vector<FuzzSeed> UserSensorSeeds();
std::vector<FuzzSeed> DownloadSeeds();
