// The samples behind a plot: the minimum/maximum pyramid and the per-column summaries that
// drawing reads, against a plain scan of the same samples.
#include "graph/control/GraphPlotData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

CGraphPlotData::Summary Brute(const std::vector<float>& y, std::size_t first, std::size_t end)
{
    CGraphPlotData::Summary s;
    for (std::size_t i = first; i < end && i < y.size(); ++i) {
        if (!std::isfinite(y[i])) {
            s.Gap = true;
            continue;
        }
        if (!s.Any) {
            s.Min = s.Max = y[i];
            s.Any = true;
        }
        s.Min = std::min(s.Min, y[i]);
        s.Max = std::max(s.Max, y[i]);
    }
    return s;
}

void ExpectSame(const CGraphPlotData::Summary& got, const CGraphPlotData::Summary& want)
{
    EXPECT_EQ(got.Any, want.Any);
    EXPECT_EQ(got.Gap, want.Gap);
    if (want.Any) {
        EXPECT_EQ(got.Min, want.Min);
        EXPECT_EQ(got.Max, want.Max);
    }
}

struct Samples {
    std::vector<float> X, Y;
};

Samples Random(std::size_t n, bool gaps, bool uniform, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    std::uniform_real_distribution<float> step(0.0f, 3.0f);
    Samples s;
    float x = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        s.X.push_back(uniform ? static_cast<float>(i) : (x += step(random)));
        float v = value(random);
        if (gaps && random() % 97 == 0)
            v = (random() % 2) ? NAN : INFINITY;
        s.Y.push_back(v);
    }
    return s;
}

TEST(GraphControlData, PyramidAgreesWithAPlainScan)
{
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 255u, 256u, 257u, 5000u}) {
        for (bool gaps : {false, true}) {
            SCOPED_TRACE(::testing::Message() << n << " samples, gaps " << gaps);
            Samples s = Random(n, gaps, true, static_cast<unsigned>(n) * 7 + gaps);
            CGraphPlotData data;
            ASSERT_EQ(data.Assign(s.X.data(), s.Y.data(), n), TRUE);
            std::mt19937 random(11);
            for (int k = 0; k < 300; ++k) {
                std::size_t a = n ? random() % (n + 1) : 0;
                std::size_t b = n ? random() % (n + 2) : 0;
                if (a > b)
                    std::swap(a, b);
                ExpectSame(data.Query(a, b), Brute(s.Y, a, b));
            }
            ExpectSame(data.Query(0, n), Brute(s.Y, 0, n));
            ExpectSame(data.Query(n, n + 5), Brute(s.Y, n, n + 5));
        }
    }
}

TEST(GraphControlData, ColumnsHoldTheSamplesOfTheirXRange)
{
    for (bool uniform : {true, false}) {
        for (bool gaps : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "uniform " << uniform << ", gaps " << gaps);
            Samples s = Random(20000, gaps, uniform, 3 + uniform * 2 + gaps);
            CGraphPlotData data;
            data.Assign(s.X.data(), s.Y.data(), s.X.size());
            ASSERT_TRUE(data.XAscending());
            const double lo = s.X[1234] + 0.3;
            const double hi = s.X[17000] - 0.7;
            for (std::size_t count : {1u, 7u, 333u, 1600u, 40000u}) {
                std::vector<CGraphPlotData::Column> columns;
                data.Columns(lo, hi, count, columns);
                ASSERT_EQ(columns.size(), count);
                const double width = (hi - lo) / static_cast<double>(count);
                std::size_t expectedStart = data.LowerBound(lo);
                for (std::size_t c = 0; c < count; ++c) {
                    const auto& column = columns[c];
                    ASSERT_EQ(column.Start, expectedStart) << "column " << c;
                    ASSERT_GE(column.End, column.Start);
                    const double right = (c + 1 == count) ? hi : lo + static_cast<double>(c + 1) * width;
                    for (std::size_t i = column.Start; i < column.End; ++i)
                        ASSERT_TRUE(s.X[i] >= lo && (c + 1 == count ? s.X[i] <= hi : s.X[i] < right)) << i;
                    if (column.End < s.X.size() && c + 1 < count) {
                        ASSERT_GE(s.X[column.End], right);
                    }
                    ExpectSame(column.Values, Brute(s.Y, column.Start, column.End));
                    expectedStart = column.End;
                }
                EXPECT_EQ(columns.back().End, data.UpperBound(hi));
            }
        }
    }
}

// The kept columns build on the call before: a column with the same samples as one before
// takes its summary, one with nearly the same is worked out from it. Through pans by
// samples and by columns, zooms and a change of samples, they must equal columns made
// afresh (a pan by a sample drops a column's extreme now and then, and with gaps the
// column's gap must come and go with the samples).
TEST(GraphControlData, KeptColumnsEqualFreshOnes)
{
    for (bool gaps : {false, true}) {
        // 520,000 samples are read from their copy on a large page.
        for (std::size_t n : {20000u, 400000u, 520000u}) {
            SCOPED_TRACE(::testing::Message() << n << " samples, gaps " << gaps);
            Samples s = Random(n, gaps, true, 17 + gaps);
            CGraphPlotData data;
            data.Assign(s.X.data(), s.Y.data(), n);
            const std::size_t count = 700;
            double lo = 100.25;
            double hi = static_cast<double>(n) * 0.8;
            const double column = (hi - lo) / static_cast<double>(count);
            struct Step {
                double Shift;   // of both ends
                double Zoom;    // of the width, about the low end
            };
            const Step steps[] = {{0, 1},  {1, 1},  {1, 1},      {-3, 1}, {5, 1},   {0.5, 1}, {column, 1},
                                  {-2 * column, 1}, {7, 1}, {0, 0.9}, {1, 1}, {0, 0.25}, {2, 1}, {0, 4.0}, {-1, 1}};
            for (const Step& step : steps) {
                const double width = (hi - lo) * step.Zoom;
                lo += step.Shift;
                hi = lo + width;
                const std::vector<CGraphPlotData::Column>& kept = data.Columns(lo, hi, count);
                std::vector<CGraphPlotData::Column> fresh;
                data.Columns(lo, hi, count, fresh);
                ASSERT_EQ(kept.size(), fresh.size());
                for (std::size_t c = 0; c < count; ++c) {
                    SCOPED_TRACE(::testing::Message() << "column " << c << " of [" << lo << ", " << hi << "]");
                    ASSERT_EQ(kept[c].Start, fresh[c].Start);
                    ASSERT_EQ(kept[c].End, fresh[c].End);
                    ExpectSame(kept[c].Values, fresh[c].Values);
                    ExpectSame(fresh[c].Values, Brute(s.Y, fresh[c].Start, fresh[c].End));
                }
            }
            // New samples: nothing of the old ones is taken.
            s.Y[s.Y.size() / 2] = 1000.0f;
            data.Assign(s.X.data(), s.Y.data(), n);
            const std::vector<CGraphPlotData::Column>& kept = data.Columns(lo, hi, count);
            for (std::size_t c = 0; c < count; ++c)
                ExpectSame(kept[c].Values, Brute(s.Y, kept[c].Start, kept[c].End));
        }
    }
}

// A copy holds its samples elsewhere in memory than the original did when its pyramid
// was built; it answers the same.
TEST(GraphControlData, ACopyAnswersAsTheOriginal)
{
    Samples s = Random(5000, true, true, 5);
    CGraphPlotData original;
    original.Assign(s.X.data(), s.Y.data(), s.X.size());
    // Copies kept side by side, so that their samples lie at different offsets within a
    // cache line.
    std::vector<CGraphPlotData> copies(8, original);
    std::mt19937 random(3);
    for (const CGraphPlotData& copy : copies) {
        for (int k = 0; k < 200; ++k) {
            std::size_t a = random() % 5001;
            std::size_t b = random() % 5001;
            if (a > b)
                std::swap(a, b);
            ExpectSame(copy.Query(a, b), Brute(s.Y, a, b));
        }
    }
}

// Samples enough to fill a large page and more are summed up from a copy of their own:
// copies and assignments of such data, new samples over it (more, as many, fewer) and
// the data it was copied from going away leave every summary that of the samples held.
TEST(GraphControlData, ManySamplesAnswerThroughCopiesAndNewSamples)
{
    auto expectAnswers = [](const CGraphPlotData& data, const std::vector<float>& y, unsigned seed) {
        ASSERT_EQ(data.Count(), y.size());
        std::mt19937 random(seed);
        for (int k = 0; k < 20; ++k) {
            std::size_t a = random() % (y.size() + 1);
            std::size_t b = random() % (y.size() + 1);
            if (a > b)
                std::swap(a, b);
            ExpectSame(data.Query(a, b), Brute(y, a, b));
        }
        ExpectSame(data.Query(0, y.size()), Brute(y, 0, y.size()));
        std::vector<CGraphPlotData::Column> columns;
        data.Columns(0.0, static_cast<double>(y.size()) * 0.9, 1500, columns);
        for (const CGraphPlotData::Column& column : columns) {
            ExpectSame(column.Values, Brute(y, column.Start, column.End));
            if (column.End > column.Start) {
                ASSERT_EQ(std::memcmp(&column.Last, &y[column.End - 1], sizeof(float)), 0);
            }
        }
    };
    const Samples large = Random(600000, true, true, 23);   // a large page and some
    const Samples other = Random(600000, true, true, 29);
    const Samples small = Random(3000, true, true, 31);
    auto data = std::make_unique<CGraphPlotData>();
    data->Assign(large.X.data(), large.Y.data(), large.X.size());
    expectAnswers(*data, large.Y, 1);

    CGraphPlotData copied(*data);
    CGraphPlotData assigned;
    assigned.Assign(small.X.data(), small.Y.data(), small.X.size());
    assigned = *data;
    data->Assign(other.X.data(), other.Y.data(), other.X.size());   // as many samples
    expectAnswers(*data, other.Y, 2);
    data.reset();
    expectAnswers(copied, large.Y, 3);
    expectAnswers(assigned, large.Y, 4);

    copied.Assign(small.X.data(), small.Y.data(), small.X.size());
    expectAnswers(copied, small.Y, 5);
    const Samples more = Random(1100000, true, true, 37);
    assigned.Assign(more.X.data(), more.Y.data(), more.X.size());
    expectAnswers(assigned, more.Y, 6);
}

TEST(GraphControlData, AscendingAndRangesOfFiniteValues)
{
    CGraphPlotData data;
    const float x[] = {0, 1, 1, 2};
    const float y[] = {NAN, 5, -INFINITY, 7};
    data.Assign(x, y, 4);
    EXPECT_TRUE(data.XAscending()) << "equal X in a row still ascends";
    double lo = 0, hi = 0;
    ASSERT_TRUE(data.YRange(lo, hi));
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 7);
    EXPECT_EQ(data.LowerBound(1), 1u);
    EXPECT_EQ(data.UpperBound(1), 3u);
    EXPECT_EQ(data.LowerBound(NAN), 4u);

    const float descending[] = {3, 2, 1};
    data.Assign(descending, descending, 3);
    EXPECT_FALSE(data.XAscending());
    const float withNan[] = {0, NAN, 2};
    data.Assign(withNan, withNan, 3);
    EXPECT_FALSE(data.XAscending());
    ASSERT_TRUE(data.XRange(lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 2);
    std::vector<CGraphPlotData::Column> columns;
    data.Columns(0, 2, 10, columns);
    EXPECT_TRUE(columns.empty()) << "columns need ascending X";

    const float nothing[] = {NAN};
    data.Assign(nothing, nothing, 1);
    EXPECT_FALSE(data.YRange(lo, hi));
    EXPECT_FALSE(data.XRange(lo, hi));
}

}  // namespace
