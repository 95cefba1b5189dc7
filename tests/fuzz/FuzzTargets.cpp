/*
 * Holds the one table that ties a target's name to its feed and its seed maker, and looks targets
 * up in it. SeedsOf joins a target's made seeds with the files committed under its name, so the
 * name doubles as a folder name. Failed checks and unknown names end the process.
 */
#include "fuzz/FuzzTargets.h"

#include "fuzz/DownloadFeed.h"
#include "fuzz/FileFeeds.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/StoreFeeds.h"
#include "platform/Files.h"
#include "sim/ParserFeed.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

void FuzzFault(const char* what)
{
    // The message is flushed first because abort need not flush open streams.
    std::fprintf(stderr, "Fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

const std::vector<FuzzTarget>& FuzzTargets()
{
    // Built on first use and kept until exit, so references to its entries can be held. Two
    // entries share FeedDataFile and differ only in their seeds.
    static const std::vector<FuzzTarget> targets = {
        {"parser", FeedParser, ParserSeeds},
        {"data_file", FeedDataFile, DataFileSeeds},
        {"older_data_file", FeedDataFile, OlderDataFileSeeds},
        {"daily_merge", FeedDailyMerge, DailyMergeSeeds},
        {"settings", FeedSettingsFile, SettingsSeeds},
        {"calibration", FeedCalibrationStore, CalibrationSeeds},
        {"user_sensors", FeedUserSensorStore, UserSensorSeeds},
        {"download", FeedDownload, DownloadSeeds},
    };
    return targets;
}

const FuzzTarget& FuzzTargetNamed(std::string_view name)
{
    for (const FuzzTarget& target : FuzzTargets()) {
        if (name == target.Name)
            return target;
    }
    std::fprintf(stderr, "No fuzz target %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
}

std::vector<FuzzSeed> SeedsOf(const FuzzTarget& target)
{
    std::vector<FuzzSeed> seeds = target.MadeSeeds();
    const std::filesystem::path committed = std::filesystem::path(CORVANTA_FUZZ_SEED_DIR) / target.Name;
    // With the error code, a target without a committed folder just adds no files instead of
    // throwing.
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(committed, ec)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps seed numbers the same between runs.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        if (auto bytes = ReadWholeFile(file))
            seeds.push_back(std::move(*bytes));
    }
    return seeds;
}
