// Every fuzz target's seeds through its feed, in the ordinary build: the feeds and the
// checks they make hold for what the program itself writes and the simulated devices
// send, so the fuzzers start from inputs that pass and reach deep.
#include "fuzz/DownloadFeed.h"
#include "fuzz/FileFeeds.h"
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FuzzSeeds : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzSeeds, PassTheirFeed)
{
    const FuzzTarget& target = FuzzTargetNamed(GetParam());
    const std::vector<FuzzSeed> seeds = SeedsOf(target);
    ASSERT_FALSE(seeds.empty());
    for (std::size_t k = 0; k < seeds.size(); ++k) {
        SCOPED_TRACE("seed " + std::to_string(k));
        ASSERT_FALSE(seeds[k].empty());
        target.Feed(seeds[k].data(), seeds[k].size());
    }
}

// The seeds go the whole way: every download seed completes its download, every merge
// seed is merged, so the fuzzers mutate inputs that reach the end of their path.
TEST(FuzzSeedsReach, EveryDownloadCompletesAndEveryMergeIsStored)
{
    const std::vector<FuzzSeed> downloads = DownloadSeeds();
    for (std::size_t k = 0; k < downloads.size(); ++k)
        EXPECT_TRUE(DownloadCompletes(downloads[k].data(), downloads[k].size())) << "download seed " << k;
    const std::vector<FuzzSeed> merges = DailyMergeSeeds();
    for (std::size_t k = 0; k < merges.size(); ++k)
        EXPECT_TRUE(DailyMergeSucceeds(merges[k].data(), merges[k].size())) << "merge seed " << k;
}

std::vector<std::string> TargetNames()
{
    std::vector<std::string> names;
    for (const FuzzTarget& target : FuzzTargets())
        names.emplace_back(target.Name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSeeds, ::testing::ValuesIn(TargetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
