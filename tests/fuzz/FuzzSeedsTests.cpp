// Every fuzz target's seeds through its feed, in the ordinary build: the feeds and the
// checks they make hold for what the program itself writes and the simulated devices
// send, so the fuzzers start from inputs that pass and reach deep.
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
