/*
 * Checks the minimum, maximum, average and MKT of a sample range computed in two ways: straight
 * over the samples, and through a summary that keeps results for whole blocks. A generated plot
 * with limit breaks and reserved values at chosen places is run through one table of ranges. The
 * straight function is held against a plain reference, and the summary is then held against the
 * straight function, number for number. Further tests grow, shorten, move and change the array
 * under one summary, to show when it starts afresh by itself and when the caller has to call
 * Invalidate. The last tests cover the search in a time array and the store of one summary per
 * plot.
 */
#include "core/RangeStatistics.h"

#include "core/CommonHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int B = RANGE_STATISTICS_BLOCK;
constexpr int COUNT = 5 * B + 300;  // five whole blocks and a partial one
// Block 2 holds a sample below the MKT low limit and then one above the high limit, block 3
// the other way round; a run of reserved values covers the whole of block 4.
constexpr int BELOW_FIRST = 2 * B + 300;
constexpr int ABOVE_AFTER = 2 * B + 400;
constexpr int ABOVE_FIRST = 3 * B + 100;
constexpr int BELOW_AFTER = 3 * B + 200;
// The run begins four samples before block 4 and ends 25 samples into the partial block, so a
// range over exactly this run has a head, one whole block and a tail, all reserved.
constexpr int RESERVED_FIRST = 4 * B - 4;
constexpr int RESERVED_LAST = 5 * B + 24;

// Activation energy 100, limits 0 and 20: the marked samples of -5 and 25 break them, the ordinary
// ones from 2 to 18 do not.
const MKTParametersStruct LIMITS{100.0, 0.0, 20.0};

// Temperatures between 2 and 18 degrees (inside the MKT limits) with a few marked samples.
std::vector<float> Samples()
{
    std::vector<float> values(COUNT);
    // The fixed seed gives the same series in every run; the unsigned arithmetic below wraps at 32
    // bits by definition.
    std::uint32_t seed = 12345;
    for (int i = 0; i < COUNT; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits of the seed fit a float exactly; divided by 2^24 (16777216) they give
        // a fraction below 1, which is stretched by 16 and shifted by 2.
        values[static_cast<std::size_t>(i)] = 2.0f + static_cast<float>(seed >> 8) / 16777216.0f * 16.0f;
    }
    const float reserved[3] = {999997.0f, 999998.0f, 999999.0f};
    for (int i = RESERVED_FIRST; i <= RESERVED_LAST; ++i)
        values[static_cast<std::size_t>(i)] = reserved[i % 3];
    values[BELOW_FIRST] = -5.0f;
    values[ABOVE_AFTER] = 25.0f;
    values[ABOVE_FIRST] = 25.0f;
    values[BELOW_AFTER] = -5.0f;
    return values;
}

// The statistics written out as plainly as possible, to catch a fault shared by both paths.
struct Reference {
    double Minimum, Maximum, Average, MKT;
};

// Both ends are inclusive and must already be in order and inside the array, as nothing is clamped
// or swapped here; callers pass the normalised ends. Reserved values get no special treatment:
// they enter the sum and the extremes, and break the high limit like any large number.
Reference Plainly(const std::vector<float>& v, int first, int last, const MKTParametersStruct& p)
{
    Reference r{9999999.0, -9999999.0, 0.0, 0.0};
    double sum = 0.0;
    double terms = 0.0;
    for (int i = first; i <= last; ++i) {
        const double x = v[static_cast<std::size_t>(i)];
        sum += x;
        r.Minimum = std::min(r.Minimum, x);
        r.Maximum = std::max(r.Maximum, x);
        // An MKT of 0.0 means undecided, so the first break in sample order wins. Over block 2 the
        // -5 at 2 * B + 300 sets 999998, and the 25 a hundred samples later no longer changes it.
        // A sample equal to a limit counts as a break.
        if (r.MKT == 0.0 && x <= p.LowLimit)
            r.MKT = 999998.0;
        if (r.MKT == 0.0 && x >= p.HighLimit)
            r.MKT = 999999.0;
        // 273.15 turns degrees Celsius into kelvin, and 0.0083144 is the gas constant in kJ/(mol
        // K), so the activation energy is in kJ/mol.
        terms += std::exp(-p.ActivationEnergy / ((x + 273.15) * 0.0083144));
    }
    const int n = last - first + 1;
    r.Average = sum / n;
    if (r.MKT == 0.0)
        r.MKT = (-p.ActivationEnergy / 0.0083144) / std::log(terms / n) - 273.15;
    return r;
}

// One row of the table: the range as a caller asks for it, the range the result must report, and
// the expected MKT.
struct RangeCase {
    const char* Name;
    int First, Last;
    int NormalFirst, NormalLast;  // after normalisation
    double MKT;                   // 0: a number (checked against the plain computation)
};

// The rows depend on where Samples() puts its marks. For example 2 * B + 450 starts behind both
// marks of block 2, so the first break met is the 25 in block 3 and the result is 999999; moving a
// mark means checking the rows again. The -1, -1 row asks for the whole plot.
const RangeCase RANGES[] = {
    {"within one block", 10, 400, 10, 400, 0},
    {"single sample", 700, 700, 700, 700, 0},
    {"across one block edge", B - 1, B, B - 1, B, 0},
    {"exactly one block", B, 2 * B - 1, B, 2 * B - 1, 0},
    {"head, a whole block and a tail", 100, 2 * B + 5, 100, 2 * B + 5, 0},
    {"two whole blocks", 0, 2 * B - 1, 0, 2 * B - 1, 0},
    {"reversed", 2 * B + 5, 100, 100, 2 * B + 5, 0},
    {"whole plot", -1, -1, 0, COUNT - 1, 999998.0},
    {"last beyond the end", 5 * B + 30, 99999, 5 * B + 30, COUNT - 1, 0},
    {"only reserved values, a whole block inside", RESERVED_FIRST, RESERVED_LAST, RESERVED_FIRST, RESERVED_LAST,
     999999.0},
    {"only reserved values within one block", 4 * B + 10, 4 * B + 20, 4 * B + 10, 4 * B + 20, 999999.0},
    {"the trailing partial block", 5 * B, COUNT - 1, 5 * B, COUNT - 1, 999999.0},
    {"below the limit first, in a whole block", B + 5, 3 * B - 1, B + 5, 3 * B - 1, 999998.0},
    {"above the limit first, in a whole block", 2 * B + 450, 4 * B + 100, 2 * B + 450, 4 * B + 100, 999999.0},
    {"between the breaks of the limits", BELOW_AFTER + 1, RESERVED_FIRST - 1, BELOW_AFTER + 1, RESERVED_FIRST - 1,
     0},
};

// The doubles are compared exactly, on purpose: a summary that added the samples in another
// grouping could differ in the last bits and would fail here.
void ExpectSame(const RangeStatisticsStruct& a, const RangeStatisticsStruct& b, const std::string& name)
{
    EXPECT_EQ(a.First, b.First) << name;
    EXPECT_EQ(a.Last, b.Last) << name;
    EXPECT_EQ(a.Minimum, b.Minimum) << name;
    EXPECT_EQ(a.Maximum, b.Maximum) << name;
    EXPECT_EQ(a.Average, b.Average) << name;
    EXPECT_EQ(a.MKT, b.MKT) << name;
}

}  // namespace

TEST(RangeStatistics, StraightComputationOverATableOfRanges)
{
    const std::vector<float> values = Samples();
    for (const RangeCase& c : RANGES) {
        const RangeStatisticsStruct r = GetRangeStatistics(values, c.First, c.Last, &LIMITS);
        const Reference plain = Plainly(values, c.NormalFirst, c.NormalLast, LIMITS);
        EXPECT_EQ(r.First, c.NormalFirst) << c.Name;
        EXPECT_EQ(r.Last, c.NormalLast) << c.Name;
        EXPECT_EQ(r.Minimum, plain.Minimum) << c.Name;
        EXPECT_EQ(r.Maximum, plain.Maximum) << c.Name;
        // The reference adds sample by sample, so a relative difference of 1e-12 is allowed for
        // another order of additions; minimum and maximum involve no rounding and must match
        // exactly.
        EXPECT_NEAR(r.Average, plain.Average, std::fabs(plain.Average) * 1e-12) << c.Name;
        if (c.MKT != 0)
            EXPECT_EQ(r.MKT, c.MKT) << c.Name;
        else
            EXPECT_NEAR(r.MKT, plain.MKT, 1e-9) << c.Name;
        // Without MKT parameters the other three stay the same.
        const RangeStatisticsStruct noMkt = GetRangeStatistics(values, c.First, c.Last, nullptr);
        EXPECT_EQ(noMkt.Average, r.Average) << c.Name;
        // Without parameters the MKT field holds 999997, not zero.
        EXPECT_EQ(noMkt.MKT, 999997.0) << c.Name;
    }
}

TEST(RangeStatistics, SummaryGivesTheSameNumbersAsTheStraightComputation)
{
    const std::vector<float> values = Samples();
    CSampleSummary kept;  // one summary answers every range, as the graph keeps it
    for (const RangeCase& c : RANGES) {
        // Each range is asked with and without MKT on the same summary, so an answer must not
        // depend on which kind of question came before it.
        for (const MKTParametersStruct* mkt : {&LIMITS, static_cast<const MKTParametersStruct*>(nullptr)}) {
            const std::string name = std::string(c.Name) + (mkt ? " with MKT" : " without MKT");
            const RangeStatisticsStruct straight = GetRangeStatistics(values, c.First, c.Last, mkt);
            ExpectSame(kept.GetRangeStatistics(values, c.First, c.Last, mkt), straight, name);
            // A new summary has to build its blocks for this very question, while the kept one may
            // already have them; both must agree with the straight result.
            CSampleSummary fresh;
            ExpectSame(fresh.GetRangeStatistics(values, c.First, c.Last, mkt), straight, name + ", fresh");
        }
    }
    // Only whole blocks are summarised: the 300 samples behind block 4 are not counted, although
    // several ranges reach into them.
    EXPECT_EQ(kept.SummarisedSamples(), static_cast<std::size_t>(5 * B));
}

// An empty array yields zeros, not the large start values of a minimum and maximum search, and
// 999997 as MKT even though parameters are given. The same summary then goes on to serve a plot of
// one sample.
TEST(RangeStatistics, EmptyAndTinyPlots)
{
    CSampleSummary summary;
    const std::vector<float> none;
    for (const RangeStatisticsStruct& r :
         {GetRangeStatistics(none, 0, 10, &LIMITS), summary.GetRangeStatistics(none, 0, 10, &LIMITS)}) {
        EXPECT_EQ(r.Minimum, 0.0);
        EXPECT_EQ(r.Maximum, 0.0);
        EXPECT_EQ(r.Average, 0.0);
        EXPECT_EQ(r.MKT, 999997.0);
    }
    const std::vector<float> one{12.5f};
    const RangeStatisticsStruct r = summary.GetRangeStatistics(one, 0, 0, &LIMITS);
    EXPECT_EQ(r.Minimum, 12.5);
    EXPECT_EQ(r.Maximum, 12.5);
    EXPECT_EQ(r.Average, 12.5);
    EXPECT_NEAR(r.MKT, 12.5, 1e-9);
}

TEST(RangeStatistics, LargeActivationEnergyOverManyBlocks)
{
    // exp(-5000 / (R T)) is far below the smallest double: the result must still be the
    // temperature of a constant series.
    const std::vector<float> values(3 * B + 7, 5.0f);
    // Here 5000 / (0.0083144 * 278.15) is about 2162, and exp(-2162) becomes 0 in a double. A
    // plain sum would then take the logarithm of 0 and end at -273.15 instead of 5, which is why
    // Plainly is not used as the reference in this test.
    const MKTParametersStruct large{5000.0, 0.0, 40.0};
    CSampleSummary summary;
    EXPECT_NEAR(GetRangeStatistics(values, -1, -1, &large).MKT, 5.0, 1e-9);
    EXPECT_NEAR(summary.GetRangeStatistics(values, -1, -1, &large).MKT, 5.0, 1e-9);
}

TEST(RangeStatistics, SummaryFollowsAppendedSamples)
{
    const std::vector<float> all = Samples();
    std::vector<float> growing;
    growing.reserve(all.size());  // the array stays where it is while samples arrive
    CSampleSummary summary;
    for (std::size_t end : {std::size_t{0}, std::size_t{300}, std::size_t{B + 10}, std::size_t{3 * B},
                            std::size_t{4 * B + 1}, all.size()}) {
        // The capacity reserved above lets assign refill the vector without moving it, and the
        // samples already there keep their values, so blocks summarised in an earlier round remain
        // valid.
        growing.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(end));
        for (const RangeCase& c : RANGES) {
            const std::string name = std::string(c.Name) + " at " + std::to_string(end);
            ExpectSame(summary.GetRangeStatistics(growing, c.First, c.Last, &LIMITS),
                       GetRangeStatistics(growing, c.First, c.Last, &LIMITS), name);
        }
        // Integer division rounds down to whole blocks: B + 10 samples give B summarised, 4 * B +
        // 1 give 4 * B, and 300 give none.
        EXPECT_EQ(summary.SummarisedSamples(), end / B * B);
    }
    // A shorter array (samples taken away) is summarised afresh.
    growing.resize(B + 3);
    ExpectSame(summary.GetRangeStatistics(growing, -1, -1, &LIMITS), GetRangeStatistics(growing, -1, -1, &LIMITS),
               "shortened");
    // So is an array that moved (a new array of the same samples and more).
    std::vector<float> moved = all;
    ExpectSame(summary.GetRangeStatistics(moved, 5, 3 * B, &LIMITS), GetRangeStatistics(moved, 5, 3 * B, &LIMITS),
               "moved");
}

TEST(RangeStatistics, SummaryFollowsTheActivationEnergy)
{
    const std::vector<float> values = Samples();
    CSampleSummary summary;
    // This call leaves block sums made with activation energy 100 in the summary; its result is
    // not needed.
    summary.GetRangeStatistics(values, 0, 2 * B - 1, &LIMITS);
    const MKTParametersStruct other{83.144, 0.0, 20.0};
    const RangeStatisticsStruct r = summary.GetRangeStatistics(values, 0, 2 * B - 1, &other);
    EXPECT_EQ(r.MKT, GetRangeStatistics(values, 0, 2 * B - 1, &other).MKT);
    // Shows that the two energies really give different results here, as otherwise the comparison
    // above would also pass with stale block sums.
    EXPECT_NE(r.MKT, GetRangeStatistics(values, 0, 2 * B - 1, &LIMITS).MKT);
    // Limits alone need no new block sums, but still decide.
    const MKTParametersStruct narrow{83.144, 0.0, 10.0};
    // Samples between 2 and 18 never go below 0 but do pass 10, so the high limit decides.
    EXPECT_EQ(summary.GetRangeStatistics(values, 0, 2 * B - 1, &narrow).MKT, 999999.0);
}

TEST(RangeStatistics, ChangedSamplesAreSummarisedAfresh)
{
    std::vector<float> values = Samples();
    CSampleSummary summary;
    summary.GetRangeStatistics(values, -1, -1, &LIMITS);

    // Changed in place in the middle: announced.
    values[B + 100] = 17.0f;
    values[B + 101] = 3.0f;
    // The change lies inside block 1 and leaves the array's address, length and first sample as
    // they were, so the summary has to be told.
    summary.Invalidate();
    ExpectSame(summary.GetRangeStatistics(values, 0, 3 * B, &LIMITS), GetRangeStatistics(values, 0, 3 * B, &LIMITS),
               "changed in place, announced");

    // Refilled in place with other samples: the first sample differs, which is noticed.
    for (float& v : values)
        v = 10.0f;
    ExpectSame(summary.GetRangeStatistics(values, 0, 3 * B, &LIMITS), GetRangeStatistics(values, 0, 3 * B, &LIMITS),
               "refilled");
}

TEST(RangeStatistics, FindFirstIndexNotBelowMatchesTheStraightSearch)
{
    std::vector<float> times(COUNT);
    for (int i = 0; i < COUNT; ++i)
        times[static_cast<std::size_t>(i)] = static_cast<float>(i) * 0.5f;  // each whole part twice
    // The probes lie before the first time, on a time, between two times (0.3 falls between
    // indices 0 and 1), near the end and beyond it. The last time is COUNT / 2.0 - 0.5, so COUNT /
    // 2.0 is just past it. NaN compares false with everything, and both searches must still agree
    // on it.
    const double probes[] = {-5.0, 0.0, 0.3, 1.0, 10.7, 700.0, COUNT / 2.0 - 1, COUNT / 2.0, 1e9,
                             std::numeric_limits<double>::quiet_NaN()};
    CSampleSummary summary;
    for (double v : probes)
        EXPECT_EQ(summary.FindFirstIndexNotBelow(times, v), FindFirstIndexNotBelow(times, v)) << v;

    // Out of order: the straight search decides.
    times[40] = 3.0f;
    summary.Invalidate();
    for (double v : probes)
        EXPECT_EQ(summary.FindFirstIndexNotBelow(times, v), FindFirstIndexNotBelow(times, v)) << "unsorted " << v;
    // Index 6 holds 6 * 0.5 = 3.0 and comes before the displaced 3.0 at index 40, so the first
    // match is 6.
    EXPECT_EQ(summary.FindFirstIndexNotBelow(times, 3.0), 6);
}

// Asking twice for the same plot must give the same object, or its summarised blocks would be lost
// between calls. Forget drops one plot and leaves the others.
TEST(PlotSummaries, KeptPerPlotUntilForgotten)
{
    CPlotSummaries summaries;
    CSampleSummary& a = summaries.For(7);
    EXPECT_EQ(&summaries.For(7), &a);
    summaries.For(8);
    EXPECT_EQ(summaries.Count(), 2u);
    summaries.Forget(7);
    EXPECT_EQ(summaries.Count(), 1u);
    summaries.Clear();
    EXPECT_EQ(summaries.Count(), 0u);
}
