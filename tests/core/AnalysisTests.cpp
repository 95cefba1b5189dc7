/*
 * Checks the calculations behind the analysis plots and texts: histograms, F0, dew points, the
 * columns of the statistics bar and the alarm-level legend. The inputs are mostly small plots made
 * by PlotOf, whose times equal the sample indexes, so a position on the time axis can be read as
 * an index. Histograms and F0 run through tables of cases handed to parameterised tests, while the
 * other parts call the functions directly. Much of it turns on the reserved readings 999997 to
 * 999999, which histograms and F0 leave out, a dew point answers with 999997, and the MKT column
 * takes as readings above the limit.
 */
#include "core/Analysis.h"

#include "core/CommonHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Builds a plot with one time per value, 0, 1, 2 and so on. Id comes from a counter that lives as
// long as the program, so two plots built here differ in it, while a copy of a plot keeps the Id
// of its source.
CDataTreeBranch PlotOf(std::vector<float> values, WORD sensorType = 1, const std::string& name = "Temperature",
                       const std::string& comment = "")
{
    static DWORD nextId = 100;
    CDataTreeBranch plot;
    plot.Id = ++nextId;
    plot.Name = name;
    plot.Comment = comment;
    plot.SensorType = sensorType;
    // Sized from values before they are moved into the plot further down.
    FloatArray times(values.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        times[i] = static_cast<float>(i);
    plot.Times = std::move(times);
    plot.Values = std::move(values);
    return plot;
}

}  // namespace

// ---------------------------------------------------------------------------- histogram

struct HistogramCase {
    const char* Name;
    std::vector<float> Values;
    // Indexes of the first and last sample, both included. They may come in reverse order.
    int First, Last;
    HistogramBinsStruct Bins;
    // One longer than Counts: the left end of the first bar comes first, then the upper edge of
    // each bin.
    std::vector<float> Positions;       // P0 and the bins
    std::vector<std::uint32_t> Counts;  // per bin
};

class HistogramBins : public ::testing::TestWithParam<HistogramCase> {};

TEST_P(HistogramBins, CountsEachValueInItsBin)
{
    const HistogramCase& c = GetParam();
    const HistogramStruct h = ComputeHistogram(c.Values, c.First, c.Last, c.Bins);
    ASSERT_EQ(h.Status, HistogramStatus::Done);
    EXPECT_EQ(h.Positions, c.Positions);
    EXPECT_EQ(h.Counts, c.Counts);
    // The total is taken from the expected counts and not from the number of samples, since
    // reserved values and samples outside the range are not readings.
    const std::uint32_t readings = std::accumulate(c.Counts.begin(), c.Counts.end(), 0u);
    EXPECT_EQ(h.Readings, static_cast<int>(readings));
    // Heights: the first share twice, then one per bin, in percent of the readings.
    ASSERT_EQ(h.Percentages.size(), c.Counts.size() + 1);
    // Percentages runs parallel to Positions, so the extra point at the left end needs a height
    // too and takes that of the first bin.
    EXPECT_EQ(h.Percentages[0], h.Percentages[1]);
    for (std::size_t k = 0; k < c.Counts.size(); ++k)
        EXPECT_FLOAT_EQ(h.Percentages[k + 1], static_cast<float>(c.Counts[k] * 100.0 / readings)) << k;
}

// Upper edges of the default bins, -50 to 120 in steps of 10, behind the given left end: 19 values
// for 18 bins.
std::vector<float> DefaultPositions(float p0)
{
    std::vector<float> positions{p0};
    for (int k = 0; k < 18; ++k)
        positions.push_back(static_cast<float>(-50.0 + k * 10.0));
    return positions;
}

// A bin holds the values above the previous edge up to and including its own, and the last one
// also takes what lies beyond. With the default bins 20 falls in the bin closed by 20, 20.5 in the
// next, and 500 in the last. P0 is the smallest reading but not less than first - width: -55
// stays, -80 becomes -60. When all readings lie below the first bin, one bin is left. A last bin
// of 25 in steps of 10 is rounded up to an edge at 30.
INSTANTIATE_TEST_SUITE_P(
    Analysis, HistogramBins,
    ::testing::Values(
        // -49 above the first edge; 0, 20 and 110 on edges count in the bin they close.
        HistogramCase{"default bins",
                      {-60, -50, -49, 0, 20, 20.5f, 110, 110.5f, 120, 500},
                      0,
                      9,
                      {},
                      DefaultPositions(-60),
                      {2, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 3}},
        HistogramCase{"every value below the first bin", {-70, -80}, 0, 1, {}, {-60, -50}, {2}},
        HistogramCase{"P0 is the minimum above first - width",
                      {-55, 0},
                      0,
                      1,
                      {},
                      DefaultPositions(-55),
                      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Reserved values take no part: neither in the counts nor in P0 and the one-bin test.
        HistogramCase{"reserved values left out",
                      {5, 999997, 999998, 999999},
                      0,
                      3,
                      {},
                      DefaultPositions(5),
                      {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        HistogramCase{"reserved values do not make one bin out of low readings",
                      {-70, 999999},
                      0,
                      1,
                      {},
                      {-60, -50},
                      {1}},
        HistogramCase{"range reversed and cut", {1, 2, 3, 4, 5}, 3, 1, {0, 2, 4}, {2, 0, 2, 4}, {0, 1, 2}},
        HistogramCase{"narrow bins", {0.25f, 0.5f, 0.75f, 2.0f, -1}, 0, 4, {0, 0.5, 2}, {-0.5f, 0, 0.5f, 1, 1.5f, 2},
                      {1, 2, 1, 0, 1}},
        HistogramCase{"last bin off the grid", {24, 26, 5}, 0, 2, {0, 10, 25}, {5, 0, 10, 20, 30}, {0, 1, 0, 2}},
        HistogramCase{"last bin just above first - width", {5}, 0, 0, {0, 10, -9.99}, {5, 0}, {1}}),
    [](const ::testing::TestParamInfo<HistogramCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so other
        // characters are replaced. Two cases must not become equal by that, because the names have
        // to be unique. The cast keeps a negative char out of isalnum, where it would be
        // undefined.
        std::string name = info.param.Name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(Histogram, SharesOfALargeRangeAddUpToOneHundred)
{
    // 520,000 samples in one bin: adding 100 / N for each in single precision would show
    // about 99.48 percent.
    std::vector<float> values(520000, 21.0f);
    // -1 for both indexes selects the whole plot here, as the count of 520000 shows.
    const HistogramStruct h = ComputeHistogram(values, -1, -1, {});
    ASSERT_EQ(h.Status, HistogramStatus::Done);
    // 21 lies above 20 and up to 30, and 30 is -50 + 8 * 10, so it is bin 8. Its share is at index
    // 9, because the heights start with the extra point.
    EXPECT_EQ(h.Counts[8], 520000u);
    EXPECT_EQ(h.Percentages[9], 100.0f);

    // Spreads the readings over -45.0 to 124.9 in steps of 0.1, so that rounding in many bins can
    // add up.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(-45.0 + static_cast<double>(i % 1700) / 10.0);
    const HistogramStruct spread = ComputeHistogram(values, -1, -1, {});
    // The sum starts at index 1, because index 0 repeats the share of the first bin.
    double total = 0;
    for (std::size_t k = 1; k < spread.Percentages.size(); ++k)
        total += spread.Percentages[k];
    EXPECT_NEAR(total, 100.0, 1e-4);
}

TEST(Histogram, NoReadingsInTheRange)
{
    // An empty plot and one holding nothing but reserved values give the same status. It differs
    // from InvalidParameters, so a caller can tell the two apart.
    EXPECT_EQ(ComputeHistogram({}, 0, 0, {}).Status, HistogramStatus::NoReadings);
    const HistogramStruct h = ComputeHistogram({999997, 999998, 999999, 999999}, 0, 3, {});
    EXPECT_EQ(h.Status, HistogramStatus::NoReadings);
    EXPECT_TRUE(h.Positions.empty());
}

TEST(Histogram, RefusedParameters)
{
    EXPECT_STREQ(HISTOGRAM_PARAMETERS_MESSAGE, "Please enter valid histogram parameters.");
    struct Case {
        HistogramBinsStruct Bins;
        // The count is the span divided by the width, rounded up, plus 1: (120 + 50) / 10 + 1 =
        // 18. For a last bin of -59.99 the quotient -0.999 rounds up to 0, which leaves one bin;
        // for -60 it is -1, which leaves none.
        int Count;  // 0: refused
    } cases[] = {
        {{-50, 10, 120}, 18},
        {{-50, 0, 120}, 0},       // width 0
        {{-50, -10, 120}, 0},     // negative width
        {{-50, 10, -60}, 0},      // last bin = first - width: no bin
        {{-50, 10, -70}, 0},      // below it
        {{-50, 10, -59.99}, 1},   // just above it: one bin
        {{0, 1, 9999}, 10000},    // the most bins
        {{0, 1, 10000}, 0},       // one more
        {{NaN, 10, 120}, 0},
        {{-50, NaN, 120}, 0},
        {{-50, 10, NaN}, 0},
        {{-INF, 10, 120}, 0},
        {{-50, INF, 120}, 0},
        {{-50, 10, INF}, 0},
        {{-1e308, 1, 1e308}, 0},  // the span is not a number
        {{1e39, 1e36, 1e39}, 0},  // edges beyond the float range
    };
    for (const Case& c : cases) {
        const std::string name = FormatFixed(c.Bins.FirstBin, 2) + "/" + FormatFixed(c.Bins.BinWidth, 2) + "/" +
                                 FormatFixed(c.Bins.LastBin, 2);
        // The count, the check and the calculation must agree on what is refused, so every case
        // goes through all three.
        EXPECT_EQ(GetHistogramBinCount(c.Bins), c.Count) << name;
        EXPECT_EQ(CheckHistogramParameters(c.Bins), c.Count > 0 ? TRUE : FALSE) << name;
        const HistogramStruct h = ComputeHistogram({1, 2, 3}, 0, 2, c.Bins);
        EXPECT_EQ(h.Status, c.Count > 0 ? HistogramStatus::Done : HistogramStatus::InvalidParameters) << name;
        if (c.Count > 0) {
            // Holds because the samples 1 to 3 lie above the first bin in the accepted cases;
            // lower readings could reduce the result to one bin.
            EXPECT_EQ(h.Positions.size(), static_cast<std::size_t>(c.Count) + 1) << name;
        }
    }
}

TEST(Histogram, FahrenheitDisplayRoundTrip)
{
    // Edges are converted as temperatures, -50 * 1.8 + 32 = -58, but the width is a difference and
    // is only scaled, 10 * 1.8 = 18. With the offset of 32 it would become 50.
    const HistogramBinsStruct shown = HistogramBinsToDisplay({}, TRUE);
    EXPECT_EQ(FormatNumber(shown.FirstBin, 3), "-58");
    EXPECT_EQ(FormatNumber(shown.BinWidth, 3), "18");
    EXPECT_EQ(FormatNumber(shown.LastBin, 3), "248");
    // Confirmed unchanged, the texts read back as the Celsius defaults.
    const HistogramBinsStruct back = HistogramBinsFromDisplay(
        {std::strtod("-58", nullptr), std::strtod("18", nullptr), std::strtod("248", nullptr)}, TRUE);
    EXPECT_DOUBLE_EQ(back.FirstBin, -50.0);
    EXPECT_DOUBLE_EQ(back.BinWidth, 10.0);
    EXPECT_DOUBLE_EQ(back.LastBin, 120.0);
    const HistogramBinsStruct celsius = HistogramBinsToDisplay({-20, 2.5, 30}, FALSE);
    EXPECT_EQ(celsius.FirstBin, -20.0);
    EXPECT_EQ(HistogramBinsFromDisplay(celsius, FALSE).BinWidth, 2.5);
}

// ---------------------------------------------------------------------------- F0

struct F0Case {
    // A sample adds 10 to the power (value - Reference) / Z, and Expected holds the sum after each
    // sample of the range. 111 against 121 with Z = 10 adds 0.1.
    const char* Name;
    std::vector<float> Values;
    int First, Last;
    double Reference, Z;
    std::vector<float> Expected;
};

class F0Sequences : public ::testing::TestWithParam<F0Case> {};

TEST_P(F0Sequences, RunningValue)
{
    const F0Case& c = GetParam();
    // Times start at 100, so output that held sample indexes in place of the source's times would
    // be noticed.
    std::vector<float> times(c.Values.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        times[i] = 100.0f + static_cast<float>(i);
    FloatArray outTimes, outValues;
    ASSERT_EQ(ComputeF0(times, c.Values, c.First, c.Last, c.Reference, c.Z, outTimes, outValues), TRUE);
    ASSERT_EQ(outValues.size(), c.Expected.size());
    for (std::size_t i = 0; i < c.Expected.size(); ++i)
        EXPECT_FLOAT_EQ(outValues[i], c.Expected[i]) << i;
    // The times are the source's, sample for sample.
    ASSERT_EQ(outTimes.size(), c.Expected.size());
    int first = c.First, last = c.Last;
    // Puts the range in order just as the calculation does. For 2 and 1 the lower index 1 becomes
    // the start, and outTimes[0] must equal times[1].
    NormalizeIndexRange(&first, &last, static_cast<int>(c.Values.size()));
    for (std::size_t i = 0; i < outTimes.size(); ++i)
        EXPECT_EQ(outTimes[i], times[static_cast<std::size_t>(first) + i]);
}

// A sum below 0.01 is shown as 0 but still carried on: 81 adds 0.0001 twice, and the 121 that
// follows gives 1.0002, not 1. A reserved value repeats the sum so far, so the output keeps one
// value per sample. With a range the sum starts from 0 at its first sample, so the 111 before it
// adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Analysis, F0Sequences,
    ::testing::Values(F0Case{"at the reference", {121, 121, 121}, 0, 2, 121, 10, {1, 2, 3}},
                      F0Case{"ten degrees below", {111, 111, 111}, 0, 2, 121, 10, {0.1f, 0.2f, 0.3f}},
                      F0Case{"a sum of exactly 0.01 is shown", {101, 101}, 0, 1, 121, 10, {0.01f, 0.02f}},
                      F0Case{"below 0.01 shows 0", {81, 81, 121}, 0, 2, 121, 10, {0, 0, 1.0002f}},
                      F0Case{"reserved values add nothing", {121, 999999, 121, 999997, 999998}, 0, 4, 121, 10,
                             {1, 1, 2, 2, 2}},
                      F0Case{"range reversed", {111, 121, 121, 131}, 2, 1, 121, 10, {1, 2}}));

TEST(F0, RefusedWithoutSamplesOrWithBadParameters)
{
    // Filled beforehand, so that the check for empty arrays proves that a refusal clears them.
    FloatArray t{9}, v{9};
    EXPECT_EQ(ComputeF0({}, {}, 0, 0, 121, 10, t, v), FALSE);
    EXPECT_TRUE(t.empty() && v.empty());
    // Z is a divisor, so 0 is refused, and so are negative values and those that are not finite.
    for (double z : {0.0, -10.0, NaN, INF})
        EXPECT_EQ(ComputeF0({0}, {121}, 0, 0, 121, z, t, v), FALSE) << z;
    EXPECT_EQ(ComputeF0({0}, {121}, 0, 0, NaN, 10, t, v), FALSE);
}

TEST(F0, SourcePlots)
{
    for (WORD type : {1, 15, 4, 10, 11})
        EXPECT_EQ(IsF0SourcePlot(PlotOf({1}, type)), TRUE) << type;
    for (WORD type : {0, 2, 3, 5, 200, 255})
        EXPECT_EQ(IsF0SourcePlot(PlotOf({1}, type)), FALSE) << type;
    // The histogram keeps sensor type 1, which would be accepted, so AnalysisKind has to be looked
    // at as well.
    CDataTreeBranch histogram = PlotOf({1}, 1);
    histogram.AnalysisKind = ANALYSIS_HISTOGRAM;
    EXPECT_EQ(IsF0SourcePlot(histogram), FALSE);
}

TEST(FunctionsParameters, Refusals)
{
    const FunctionsParametersStruct good;
    // A null pointer means the parameters are accepted; otherwise the result is the message to
    // show.
    EXPECT_EQ(CheckFunctionsParameters(good), nullptr);
    // The bounds apply to the energy and to the last field, which need not be whole numbers. The
    // low limit may be negative.
    EXPECT_EQ(CheckFunctionsParameters({83.144, -10, 40, 121, 0.5}), nullptr);

    const std::string energy = "The activation energy must be greater than 0.";
    const std::string limits = "The MKT low limit must be below the high limit.";
    const std::string z = "The temperature of bacterium death must be greater than 0.";
    const std::string numbers = "Please enter a number in every field.";
    // The fields are the activation energy, the MKT low and high limits, the F0 reference and its
    // Z. Equal limits are refused too. Values that are not finite get the message about numbers,
    // even where a comparison would let them through, as with an infinite Z.
    const struct {
        FunctionsParametersStruct Parameters;
        const std::string& Message;
    } cases[] = {
        {{0, 0, 20, 121.1, 10}, energy},     {{-5, 0, 20, 121.1, 10}, energy},
        {{100, 20, 20, 121.1, 10}, limits},  {{100, 25, 20, 121.1, 10}, limits},
        {{100, 0, 20, 121.1, 0}, z},         {{100, 0, 20, 121.1, -1}, z},
        {{NaN, 0, 20, 121.1, 10}, numbers},  {{100, NaN, 20, 121.1, 10}, numbers},
        {{100, 0, INF, 121.1, 10}, numbers}, {{100, 0, 20, NaN, 10}, numbers},
        {{100, 0, 20, 121.1, INF}, numbers},
    };
    for (const auto& c : cases) {
        const char* message = CheckFunctionsParameters(c.Parameters);
        // Stops the test on a null result, since comparing a null pointer with a std::string below
        // is undefined.
        ASSERT_NE(message, nullptr) << c.Message;
        EXPECT_EQ(message, c.Message);
    }
}

// ---------------------------------------------------------------------------- dew point

TEST(DewPoint, Formula)
{
    EXPECT_NEAR(ComputeDewPoint(20.0f, 50.0f), 9.4176f, 5e-5);
    // At 100 percent humidity the dew point is the temperature itself, below zero as well.
    EXPECT_FLOAT_EQ(ComputeDewPoint(20.0f, 100.0f), 20.0f);
    EXPECT_FLOAT_EQ(ComputeDewPoint(-5.5f, 100.0f), -5.5f);
    EXPECT_LT(ComputeDewPoint(20.0f, 30.0f), ComputeDewPoint(20.0f, 31.0f));
    // All three reserved readings, in either argument, come back as 999997; 999998 and 999999 are
    // not passed through.
    const float notAvailable = 999997.0f;
    for (float reserved : {999997.0f, 999998.0f, 999999.0f}) {
        EXPECT_EQ(ComputeDewPoint(reserved, 50.0f), notAvailable);
        EXPECT_EQ(ComputeDewPoint(20.0f, reserved), notAvailable);
    }
    // Humidity of 0 or less has no dew point, so the reserved value is returned and no infinity or
    // NaN gets into a plot. NaN input ends the same way.
    EXPECT_EQ(ComputeDewPoint(20.0f, 0.0f), notAvailable);
    EXPECT_EQ(ComputeDewPoint(20.0f, -3.0f), notAvailable);
    EXPECT_EQ(ComputeDewPoint(std::numeric_limits<float>::quiet_NaN(), 50.0f), notAvailable);
    EXPECT_EQ(ComputeDewPoint(20.0f, std::numeric_limits<float>::quiet_NaN()), notAvailable);
}

TEST(DewPoint, PairsTheSamplesByIndex)
{
    const CDataTreeBranch temperature = PlotOf({20, 20, 999999, 10});
    const CDataTreeBranch humidity = PlotOf({50, 100, 50, 0}, 2, "Humidity");
    // Longer than the plots and already filled, so the size check proves that old contents are
    // replaced.
    FloatArray out{1, 2, 3, 4, 5, 6};
    ASSERT_EQ(ComputeDewPointValues(&temperature, &humidity, out), TRUE);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], ComputeDewPoint(20, 50));
    EXPECT_FLOAT_EQ(out[1], 20.0f);
    // A single bad pair does not fail the call. The third temperature is reserved and the fourth
    // humidity is 0, so both places are marked while the rest is calculated.
    EXPECT_EQ(out[2], 999997.0f);
    EXPECT_EQ(out[3], 999997.0f);

    // With different lengths the samples cannot be paired by index, so the call is refused and the
    // earlier result is emptied.
    const CDataTreeBranch shorter = PlotOf({50, 50, 50}, 2, "Humidity");
    EXPECT_EQ(ComputeDewPointValues(&temperature, &shorter, out), FALSE);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ComputeDewPointValues(nullptr, &humidity, out), FALSE);
    EXPECT_EQ(ComputeDewPointValues(&temperature, nullptr, out), FALSE);
    // Copies of a plot that would be accepted, each lacking one array, so the missing array alone
    // explains the refusal.
    CDataTreeBranch noTimes = humidity;
    noTimes.Times.reset();
    EXPECT_EQ(ComputeDewPointValues(&temperature, &noTimes, out), FALSE);
    CDataTreeBranch noValues = humidity;
    noValues.Values.reset();
    EXPECT_EQ(ComputeDewPointValues(&temperature, &noValues, out), FALSE);
}

// ---------------------------------------------------------------------------- statistics bar

namespace {

// Activation energy, low limit and high limit. The range of 0 to 40 is wide enough for the
// temperatures of most tests here to give a number in place of a limit text.
const MKTParametersStruct WIDE_LIMITS{83.144, 0.0, 40.0};

// Builds the columns with and without summaries and requires equal results, so every test that
// goes through here covers both ways. The summaries start empty on each call; reusing them is
// tested separately below.
StatisticsColumnsStruct Columns(const std::vector<const CDataTreeBranch*>& plots, double a, double b,
                                BOOL celsius = TRUE, const MKTParametersStruct& mkt = WIDE_LIMITS)
{
    StatisticsColumnsStruct out;
    BuildStatisticsColumns(plots, a, b, celsius, mkt, out);
    // The summaries give the same texts.
    StatisticsColumnsStruct summarised;
    CPlotSummaries summaries;
    BuildStatisticsColumns(plots, a, b, celsius, mkt, summarised, &summaries);
    EXPECT_EQ(summarised.Names, out.Names);
    EXPECT_EQ(summarised.Minima, out.Minima);
    EXPECT_EQ(summarised.Maxima, out.Maxima);
    EXPECT_EQ(summarised.Averages, out.Averages);
    EXPECT_EQ(summarised.MKTs, out.MKTs);
    EXPECT_EQ(summarised.Rows, out.Rows);
    return out;
}

}  // namespace

TEST(StatisticsColumns, HeaderRowForADataSetWithAComment)
{
    CDataTreeBranch temperature = PlotOf({20, 30}, 1, "Temperature", "Fridge");
    CDataTreeBranch humidity = PlotOf({40, 45, 53}, 2, "Humidity", "Fridge");
    // The two plots have different lengths and the range reaches past both, so each average covers
    // its own samples: 50 / 2 = 25 and 138 / 3 = 46.
    const StatisticsColumnsStruct c = Columns({&temperature, &humidity}, 0, 10);
    EXPECT_EQ(c.Names, "\tFridge\nTemperature:\nHumidity:\n");
    // Every column has a line for the header row, empty outside the names, and an empty line where
    // a plot has no value. Without these the texts would no longer stand beside their names.
    EXPECT_EQ(c.Minima, "\nMin: 20.00\nMin: 40.00\n");
    EXPECT_EQ(c.Maxima, "\nMax: 30.00\nMax: 53.00\n");
    EXPECT_EQ(c.Averages, "\nAverage: 25.00\nAverage: 46.00\n");
    EXPECT_EQ(c.MKTs, "\nMKT: 26.26\n\n");  // humidity has no MKT
    EXPECT_EQ(c.Rows, 3);
    // Counts plots, not rows, so the header is left out.
    EXPECT_EQ(c.PlotsCounted, 2);
}

TEST(StatisticsColumns, RowsAndHeaders)
{
    CDataTreeBranch a1 = PlotOf({1}, 1, "T1");
    CDataTreeBranch a2 = PlotOf({2}, 2, "H1");
    CDataTreeBranch door = PlotOf({0, 1}, 5, "Door");
    CDataTreeBranch b1 = PlotOf({3}, 1, "T2", "Freezer");
    CDataTreeBranch c1 = PlotOf({4}, 1, "T3", "Cellar");
    // An empty comment never makes a header, contacts add no row, each new comment does.
    const StatisticsColumnsStruct c = Columns({&a1, nullptr, &a2, &door, &b1, &c1}, 0, 5);
    EXPECT_EQ(c.Names, "T1:\nH1:\n\tFreezer\nT2:\n\tCellar\nT3:\n");
    // Four plots and the headers Freezer and Cellar make six rows.
    EXPECT_EQ(c.Rows, 6);
    EXPECT_EQ(c.PlotsCounted, 4);
    // The MKT is written without trailing zeros, unlike the other columns with their fixed two
    // decimals.
    EXPECT_EQ(c.MKTs, "MKT: 1\n\n\nMKT: 3\n\nMKT: 4\n");

    const StatisticsColumnsStruct contacts = Columns({&door, nullptr}, 0, 5);
    EXPECT_EQ(contacts.Rows, 0);
    EXPECT_EQ(contacts.PlotsCounted, 0);
    EXPECT_EQ(contacts.Names + contacts.Minima + contacts.MKTs, "");
}

TEST(StatisticsColumns, RangeBetweenTheCursors)
{
    CDataTreeBranch plot = PlotOf({10, 11, 12, 13, 14, 15, 16});
    // Samples 2..4, cursor 2 left of cursor 1 as well.
    EXPECT_EQ(Columns({&plot}, 2, 4).Averages, "Average: 13.00\n");
    EXPECT_EQ(Columns({&plot}, 4, 2).Averages, "Average: 13.00\n");
    // A position beyond the last sample takes the last sample.
    EXPECT_EQ(Columns({&plot}, 5, 99).Minima, "Min: 15.00\n");
}

TEST(StatisticsColumns, FahrenheitAndMktTexts)
{
    CDataTreeBranch temperature = PlotOf({0, 100});
    // The limits are widened to -10 and 110 because readings of 0 and 100 would otherwise give a
    // limit text and no number.
    const StatisticsColumnsStruct f = Columns({&temperature}, 0, 1, FALSE, {83.144, -10, 110});
    EXPECT_EQ(f.Minima, "Min: 32.00\n");
    EXPECT_EQ(f.Maxima, "Max: 212.00\n");
    // The average of 50 degrees Celsius is 50 * 1.8 + 32 = 122.
    EXPECT_EQ(f.Averages, "Average: 122.00\n");
    // The MKT stays in Celsius.
    const StatisticsColumnsStruct c = Columns({&temperature}, 0, 1, TRUE, {83.144, -10, 110});
    EXPECT_EQ(f.MKTs, c.MKTs);
    EXPECT_EQ(c.MKTs, "MKT: 90.59\n");

    // These run with limits of 0 and 40. A reading equal to the low limit already counts as below
    // it, and the reserved value 999997 counts as a reading above the high one. Without readings
    // the text is N/A, while the minimum of an empty plot is shown as 0.00.
    const struct {
        std::vector<float> Values;
        const char* Text;
    } cases[] = {
        {{10, 45}, "MKT: Above Limit\n"},
        {{10, 0}, "MKT: Below Limit\n"},
        {{10, 999997}, "MKT: Above Limit\n"},
        {{}, "MKT: N/A\n"},
        {{25}, "MKT: 25\n"},
    };
    for (const auto& k : cases) {
        CDataTreeBranch plot = PlotOf(k.Values);
        EXPECT_EQ(Columns({&plot}, 0, 10).MKTs, k.Text);
    }
    CDataTreeBranch empty = PlotOf({});
    EXPECT_EQ(Columns({&empty}, 0, 10).Minima, "Min: 0.00\n");
}

TEST(StatisticsColumns, AnalysisPlots)
{
    // A histogram of a temperature plot: no Fahrenheit, no MKT.
    CDataTreeBranch histogram = PlotOf({12.5f, 12.5f, 50, 37.5f}, 1, "Histogram(Temperature)");
    // The sensor type still says temperature, so it is the AnalysisKind that keeps the percentages
    // from being converted: 50 stays 50.00 and does not become 122.00.
    histogram.AnalysisKind = ANALYSIS_HISTOGRAM;
    const StatisticsColumnsStruct h = Columns({&histogram}, 0, 3, FALSE);
    EXPECT_EQ(h.Maxima, "Max: 50.00\n");
    EXPECT_EQ(h.MKTs, "\n");
    // An F0 plot (type 255) has no MKT; a dew point (type 200) has one and is converted.
    CDataTreeBranch f0 = PlotOf({0, 1, 2}, 255, "FO Pasteurization(Temperature)");
    f0.AnalysisKind = ANALYSIS_F0;
    CDataTreeBranch dewPoint = PlotOf({10, 10}, 200, "Dew Point");
    const StatisticsColumnsStruct c = Columns({&f0, &dewPoint}, 0, 3, FALSE);
    EXPECT_EQ(c.MKTs, "\nMKT: 10\n");
    // The F0 minimum stays as it is, while the dew point of 10 becomes 50. Its MKT above is still
    // 10, in Celsius.
    EXPECT_EQ(c.Minima, "Min: 0.00\nMin: 50.00\n");
}

TEST(StatisticsColumns, SummariesFollowTheCursors)
{
    std::vector<float> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(5.0 + std::sin(static_cast<double>(i) * 0.01) * 3.0);
    CDataTreeBranch first = PlotOf(values, 1, "T1", "Store");
    CDataTreeBranch second = PlotOf(values, 2, "H1", "Store");
    // Kept across all steps, unlike in Columns, so later ranges are answered from summaries made
    // for earlier ones.
    CPlotSummaries summaries;
    const std::vector<const CDataTreeBranch*> plots{&first, &second};
    for (int step = 0; step < 40; ++step) {
        // The ends move towards each other and cross: at step 32 they are 1713 and 1796, at step
        // 33 they are 1766 and 1699. The last steps therefore test reversed ranges too.
        const double a = 17.0 + step * 53.0;
        const double b = 4900.0 - step * 97.0;
        StatisticsColumnsStruct straight, summarised;
        BuildStatisticsColumns(plots, a, b, FALSE, WIDE_LIMITS, straight);
        BuildStatisticsColumns(plots, a, b, FALSE, WIDE_LIMITS, summarised, &summaries);
        EXPECT_EQ(summarised.Averages, straight.Averages) << step;
        EXPECT_EQ(summarised.MKTs, straight.MKTs) << step;
    }
    // One entry per plot after 40 ranges, so moving the cursors does not make the summaries grow.
    EXPECT_EQ(summaries.Count(), 2u);
}

// ---------------------------------------------------------------------------- alarm-level texts

TEST(AlarmLevelText, ExportLegend)
{
    const ContactTextsStruct texts{"Open", "Close"};
    const auto text = [&](const CDataTreeBranch* plot, BOOL celsius, const std::string& point) {
        // Starts with old text, so the checks show that the result replaces it, also where it is
        // empty.
        std::string out = "old";
        GetPlotAlarmLevelText(out, plot, celsius, texts, point);
        return out;
    };
    // Pads a title to 30 characters. The caller passes the length because the degree sign takes
    // more than one byte in UTF-8, so title.size() would give too few spaces. It must not exceed
    // 30, or the unsigned subtraction wraps round.
    const auto padded = [](const std::string& title, std::size_t characters) {
        return title + std::string(30 - characters, ' ');
    };

    CDataTreeBranch humidity = PlotOf({}, 2, "Humidity");
    humidity.Unit = "%RH";
    humidity.SetAlarmLimits(20, 80);
    // The point parameter replaces the decimal point in the numbers. The unit switch in the next
    // check has no effect on humidity.
    EXPECT_EQ(text(&humidity, TRUE, ","), padded("Humidity(%RH)", 13) + "Low = 20,00   High = 80,00");
    EXPECT_EQ(text(&humidity, FALSE, "."), padded("Humidity(%RH)", 13) + "Low = 20.00   High = 80.00");

    CDataTreeBranch temperature = PlotOf({}, 1, "Temperature");
    temperature.Unit = "°C";
    temperature.SetAlarmLimits(0, 10);
    // Both the unit in the title and the limits follow the switch, although the plot itself stores
    // °C: 0 and 10 become 32 and 50.
    EXPECT_EQ(text(&temperature, FALSE, "."), padded("Temperature(°F)", 15) + "Low = 32.00   High = 50.00");
    EXPECT_EQ(text(&temperature, TRUE, "."), padded("Temperature(°C)", 15) + "Low = 0.00   High = 10.00");

    CDataTreeBranch door = PlotOf({}, 5, "Door");
    door.SetAlarmLimits(0, 1);
    // Type 5 takes its text from the high level: 1 gives the second contact text, and 2 gives Off.
    EXPECT_EQ(text(&door, TRUE, "."), padded("Door", 4) + "Alarm level = Close");
    door.HighAlarm = 2;
    EXPECT_EQ(text(&door, TRUE, "."), padded("Door", 4) + "Alarm level = Off");
    CDataTreeBranch cradle = PlotOf({}, 3, "Cradle");
    cradle.SetAlarmLimits(0, 1);  // type 3 reads the low level
    EXPECT_EQ(text(&cradle, TRUE, "."), padded("Cradle", 6) + "Alarm level = Open");
    std::string out;
    // The decimal point is replaced inside the contact texts as well, so "0.5 V" becomes "0,5 V".
    GetPlotAlarmLevelText(out, &cradle, TRUE, {"0.5 V", "5.0 V"}, ",");
    EXPECT_EQ(out, padded("Cradle", 6) + "Alarm level = 0,5 V");

    CDataTreeBranch longName = PlotOf({}, 7, std::string(40, 'x'));
    longName.Unit = "V";
    // A title longer than 30 characters is neither cut nor padded, so the levels follow it
    // directly. Levels that were not set read 0.00.
    EXPECT_EQ(text(&longName, TRUE, "."), std::string(40, 'x') + "(V)Low = 0.00   High = 0.00");

    CDataTreeBranch dewPoint = PlotOf({}, 200, "Dew Point");
    // A dew point gets no legend, and neither does a null plot.
    EXPECT_EQ(text(&dewPoint, TRUE, "."), "");
    EXPECT_EQ(text(nullptr, TRUE, "."), "");
}
