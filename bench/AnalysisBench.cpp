// The analysis computations at full logger memories: statistics (minimum, maximum,
// average and MKT together) of 8 plots x 520,000 samples, histograms and F0 of 1,000,000
// samples, and the statistics bar's refresh per cursor step while two cursors move over
// 8 x 520,000 samples, from the per-block summaries and, for comparison, straight.
#include "core/Analysis.h"
#include "core/CommonHelpers.h"
#include "core/RangeStatistics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int PLOTS = 8;
constexpr int SAMPLES = 520000;
constexpr int LARGE = 1000000;

const MKTParametersStruct MKT{100.0, 0.0, 20.0};

// Cold-store temperatures: 2 to 8 degrees with a daily swing and some noise.
std::vector<float> ColdStore(int count, int seed)
{
    std::vector<float> values(static_cast<std::size_t>(count));
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(seed);
    for (int i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double noise = static_cast<double>(state % 1000) / 1000.0 - 0.5;
        values[static_cast<std::size_t>(i)] =
            static_cast<float>(5.0 + 2.5 * std::sin(static_cast<double>(i + seed * 97) / 229.0) + noise);
    }
    return values;
}

std::vector<float> Positions(int count)
{
    std::vector<float> times(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        times[static_cast<std::size_t>(i)] = static_cast<float>(i);
    return times;
}

struct Plots {
    std::vector<CDataTreeBranch> Records;
    std::vector<const CDataTreeBranch*> Slots;

    Plots()
    {
        Records.resize(PLOTS);
        for (int p = 0; p < PLOTS; ++p) {
            CDataTreeBranch& plot = Records[static_cast<std::size_t>(p)];
            plot.Id = static_cast<DWORD>(1000 + p);
            plot.Name = "Temperature " + std::to_string(p + 1);
            plot.Comment = p < 4 ? "Cold room A" : "Cold room B";
            plot.SensorType = 1;
            plot.Times = Positions(SAMPLES);
            plot.Values = ColdStore(SAMPLES, p);
        }
        for (const CDataTreeBranch& plot : Records)
            Slots.push_back(&plot);
    }
};

const Plots& EightPlots()
{
    static const Plots plots;
    return plots;
}

// Wide-range values for the histogram: -60 to 130 degrees.
const std::vector<float>& WideValues()
{
    static const std::vector<float> values = [] {
        std::vector<float> v(LARGE);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<float>(-60.0 + static_cast<double>((i * 7919) % 190000) / 1000.0);
        return v;
    }();
    return values;
}

void BM_Statistics8x520k(benchmark::State& state)
{
    const Plots& plots = EightPlots();
    for (auto _ : state) {
        for (const CDataTreeBranch& plot : plots.Records) {
            const RangeStatisticsStruct r = GetRangeStatistics(*plot.Values, 0, SAMPLES - 1, &MKT);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * PLOTS * SAMPLES);
}
BENCHMARK(BM_Statistics8x520k)->Unit(benchmark::kMillisecond);

void BM_Histogram1M(benchmark::State& state, HistogramBinsStruct bins, int expectedBins)
{
    if (GetHistogramBinCount(bins) != expectedBins)
        std::abort();
    const std::vector<float>& values = WideValues();
    for (auto _ : state) {
        const HistogramStruct h = ComputeHistogram(values, 0, LARGE - 1, bins);
        benchmark::DoNotOptimize(h.Percentages.data());
    }
    state.SetItemsProcessed(state.iterations() * LARGE);
}
BENCHMARK_CAPTURE(BM_Histogram1M, DefaultBins, HistogramBinsStruct{}, 18)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Histogram1M, Bins10000, HistogramBinsStruct{-50.0, 0.017, -50.0 + 9998.5 * 0.017}, 10000)
    ->Unit(benchmark::kMillisecond);

void BM_F0_1M(benchmark::State& state)
{
    const std::vector<float> times = Positions(LARGE);
    std::vector<float> values = ColdStore(LARGE, 5);
    for (float& v : values)
        v += 110.0f;  // a sterilisation run around 115 degrees
    FloatArray outTimes, outValues;
    for (auto _ : state) {
        ComputeF0(times, values, 0, LARGE - 1, 121.1, 10.0, outTimes, outValues);
        benchmark::DoNotOptimize(outValues.data());
    }
    state.SetItemsProcessed(state.iterations() * LARGE);
}
BENCHMARK(BM_F0_1M)->Unit(benchmark::kMillisecond);

// Two cursors move towards and past each other in uneven steps; every step refreshes the
// five columns of all eight plots, as the statistics bar does on each cursor change.
void CursorSteps(benchmark::State& state, CPlotSummaries* summaries)
{
    const Plots& plots = EightPlots();
    StatisticsColumnsStruct columns;
    if (summaries)  // the graph keeps the summaries from the first refresh on
        BuildStatisticsColumns(plots.Slots, 0, SAMPLES - 1, FALSE, MKT, columns, summaries);
    double cursor1 = 1234.0;
    double cursor2 = SAMPLES - 4321.0;
    for (auto _ : state) {
        cursor1 += 1777.0;
        cursor2 -= 2909.0;
        if (cursor1 >= SAMPLES)
            cursor1 -= SAMPLES;
        if (cursor2 < 0)
            cursor2 += SAMPLES;
        BuildStatisticsColumns(plots.Slots, cursor1, cursor2, FALSE, MKT, columns, summaries);
        benchmark::DoNotOptimize(columns.Averages.data());
    }
}

void BM_CursorStepFromSummaries(benchmark::State& state)
{
    CPlotSummaries summaries;
    CursorSteps(state, &summaries);
}
BENCHMARK(BM_CursorStepFromSummaries)->Unit(benchmark::kMicrosecond);

void BM_CursorStepStraight(benchmark::State& state)
{
    CursorSteps(state, nullptr);
}
BENCHMARK(BM_CursorStepStraight)->Unit(benchmark::kMillisecond);

// The first refresh after the plots arrived: the summaries of all eight plots are made.
void BM_SummariesFirstRefresh(benchmark::State& state)
{
    const Plots& plots = EightPlots();
    StatisticsColumnsStruct columns;
    for (auto _ : state) {
        CPlotSummaries summaries;
        BuildStatisticsColumns(plots.Slots, 0, SAMPLES - 1, FALSE, MKT, columns, &summaries);
        benchmark::DoNotOptimize(columns.Averages.data());
    }
}
BENCHMARK(BM_SummariesFirstRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
