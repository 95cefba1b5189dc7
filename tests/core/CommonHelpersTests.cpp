/*
 * Checks the shared helper functions that format numbers and sample values, pad logger names,
 * handle index ranges and gaps, create folders, list serial ports and choose alarm texts and
 * colours. Most tests walk a table of inputs and expected results, and where a helper also has a
 * form that writes to an argument, that argument often starts with junk so that leftovers show.
 * The folder tests run in a temporary home directory with scripted prompts. The port and trace
 * tests install process-wide hooks and have to remove them again before the local objects behind
 * them go away.
 */
#include "core/CommonHelpers.h"

#include "platform/Prompts.h"
#include "platform/SerialDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Order matters here: the same gaps in another order count as different. The size check must come
// first, because the loop indexes both lists with one counter.
bool SameGaps(const std::vector<PlotGapStruct>& gaps, const std::vector<PlotGapStruct>& expected)
{
    if (gaps.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        if (gaps[i].Start != expected[i].Start || gaps[i].End != expected[i].End)
            return false;
    }
    return true;
}

// Gives failure messages a readable form, such as {1,2}{4,6}. An empty list gives an empty text.
std::string GapsText(const std::vector<PlotGapStruct>& gaps)
{
    std::string text;
    for (const auto& gap : gaps)
        text += "{" + std::to_string(gap.Start) + "," + std::to_string(gap.End) + "}";
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------- number texts

struct FormatNumberCase {
    double Value;
    int Decimals;
    BOOL Sign;
    const char* Expected;
};

class FormatNumberTable : public ::testing::TestWithParam<FormatNumberCase> {};

// Runs each case through the returning form and the form that writes to an argument, so the two
// cannot drift apart.
TEST_P(FormatNumberTable, DropsTrailingZeroDecimalsByTruncation)
{
    const auto& c = GetParam();
    EXPECT_EQ(FormatNumber(c.Value, c.Decimals, c.Sign), c.Expected);
    // The old content must be replaced: if the helper appended, the result would start with "old".
    std::string out = "old";
    FormatNumber(out, c.Value, c.Decimals, c.Sign);
    EXPECT_EQ(out, c.Expected);
}

// The value is scaled by its decimals and cut to an integer, and each trailing zero of that
// integer removes one decimal. For 2.50 with 2 decimals, 250 ends in one zero, so one decimal is
// left and "2.5" is printed. For 80.0, 8000 loses two zeros and then stops, since no decimals
// remain, so the 80 itself is not shortened. A negative count of decimals acts like 0: 7.75 gives
// "8".
INSTANTIATE_TEST_SUITE_P(
    CommonHelpers, FormatNumberTable,
    ::testing::Values(FormatNumberCase{2.50, 2, FALSE, "2.5"}, FormatNumberCase{3.0, 2, FALSE, "3"},
                      FormatNumberCase{12.345, 1, TRUE, "+12.3"}, FormatNumberCase{0.0, 3, FALSE, "0"},
                      FormatNumberCase{80.0, 2, FALSE, "80"},
                      // 76.9999988 x 100 truncates to 7699: nothing is dropped, the print rounds.
                      FormatNumberCase{76.9999988, 2, FALSE, "77.00"},
                      // A stored sample of 21.4 is the float 21.3999996...: x 100 truncates to 2139,
                      // so no zero is dropped. The double 21.4 x 100 rounds to 2140 exactly.
                      FormatNumberCase{static_cast<double>(21.4f), 2, FALSE, "21.40"},
                      FormatNumberCase{21.4, 2, FALSE, "21.4"}, FormatNumberCase{21.5, 2, FALSE, "21.5"},
                      FormatNumberCase{-1.25, 2, TRUE, "-1.25"}, FormatNumberCase{-40.0, 3, FALSE, "-40"},
                      FormatNumberCase{5.0, 1, TRUE, "+5"}, FormatNumberCase{1234567.0, 0, FALSE, "1234567"},
                      FormatNumberCase{0.125, 3, FALSE, "0.125"}, FormatNumberCase{7.75, -2, FALSE, "8"}));

// Far beyond a 64-bit integer nothing is trimmed and nothing breaks.
TEST(CommonHelpers, FormatNumberOfHugeValueKeepsItsDecimals)
{
    // 1e30 has no exact binary form, so its printed digits after the leading ones are not zeros.
    // For that reason only the first three digits and the decimals are compared.
    const std::string text = FormatNumber(1e30, 2, FALSE);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
    EXPECT_EQ(text.substr(0, 3), "100");
}

// The integer path of the number writer gives what printf's rounding of the exact value
// gives, halfway cases and negative zero included.
TEST(CommonHelpers, FormatNumberMatchesPrintfRounding)
{
    // An independent model of the expected result: trim decimals on the truncated integer, then
    // let printf round the unscaled value. The 9.0e18 bound keeps the cast inside the range of
    // long long, beyond which it would be undefined. The power is taken in single precision, which
    // is exact up to 10^10 and becomes infinite at 10^100, where nothing is trimmed.
    const auto reference = [](double v, int decimals) {
        const double scaled = v * static_cast<double>(std::pow(10.0f, static_cast<float>(decimals)));
        if (std::isfinite(scaled) && std::fabs(scaled) < 9.0e18) {
            long long n = static_cast<long long>(scaled);
            while (decimals > 0 && n % 10 == 0) {
                n /= 10;
                --decimals;
            }
        }
        // The longest text here comes from -1.797e308 with 10 decimals: a sign, 309 digits, a
        // point and 10 decimals, 321 characters in all. Larger values or many more decimals would
        // need a larger buffer, or the reference would be cut short.
        char text[512];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        return std::string(text);
    };
    const auto check = [&reference](double v, int decimals) {
        // The leading "x" proves that the helper adds to the text it is given instead of replacing
        // it.
        std::string appended = "x";
        AppendFormatNumber(appended, v, decimals);
        // A failed assertion leaves just this lambda, so the loops go on and report further
        // mismatches.
        ASSERT_EQ(appended, "x" + reference(v, decimals)) << v << " " << decimals;
    };
    // Halfway values (exact in binary: printf rounds them to even), negatives and -0, the
    // reserved values, values around 10^9 once scaled, very large and very small ones.
    std::vector<double> table = {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.25, 0.75, -0.25, 0.125, 0.375, -0.625,
                                 0.0625, 1.03125, -7.015625, 0.005, 1.005, -0.001, -0.0, 0.0, -0.004, 1e-9,
                                 -1e-300, 5e-324, 123456.785, 999997.0, 999998.0, 999999.0, -999999.0,
                                 static_cast<double>(999998.0f), -40.0, 21.4f, -21.4f, 76.9999988, 1e8 + 0.5,
                                 999999999.0, 999999999.5, 1e9 - 0.25, 1e9, 1e9 + 0.5, 4294967295.5, 4e9, -4e9,
                                 1e15 + 0.5, 9.5e18, 1e19, 1e300, -1.7976931348623157e308, 3.4028234663852886e38};
    for (const double v : table)
        for (int decimals = 0; decimals <= 10; ++decimals)
            check(v, decimals);
    // Both calls take the untrimmed path: 2.5 x 10^30 is beyond the integer bound, and the scale
    // for 100 decimals overflows to infinity in single precision.
    check(2.5, 30);
    check(-1.0 / 3.0, 100);
    // Just off a half, closer than the product's error could tell and farther.
    unsigned state = 12345;
    // A fixed seed makes each run test the same numbers, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and the shift leaves 24 bits of a 32-bit state, so the
    // result is not negative and stays below 16777216.
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>(state >> 8);
    };
    for (int i = 0; i < 2000; ++i) {
        // Even rounds stay below one million. Odd rounds reach up to 16777215 x 59 = 989855685,
        // just under 10^9, so both small and large scaled values are tried.
        const double k = i % 2 == 0 ? next() % 1000000 : static_cast<double>(next()) * 59.0;
        // Dividing by the power of ten puts the half just behind the last printed decimal. With k
        // = 1234, no offset and 2 decimals the value is 12.345, which scales back to about 1234.5.
        for (const double off : {-3e-6, -1e-6, -2e-7, -6e-8, -1e-9, 0.0, 1e-9, 6e-8, 2e-7, 1e-6, 3e-6})
            for (int decimals = 0; decimals <= 4; ++decimals)
                check((k + 0.5 + off) / std::pow(10.0, decimals), decimals);
    }
    for (int i = 0; i < 20000; ++i) {
        // Dividing by 256 is exact in a float here, so the values are true multiples of 1/256
        // between -3906.25 and about 3906.25, and many of them are exact halves at some number of
        // decimals.
        const float f = static_cast<float>(next() % 2000000 - 1000000) / 256.0f;
        // The second value is the first converted from Celsius to Fahrenheit with the
        // single-precision 1.8 widened to double, the same arithmetic that the sample text test
        // below expects.
        for (const double v : {static_cast<double>(f), static_cast<double>(f) * 1.7999999523162842 + 32.0})
            for (int decimals = 0; decimals <= 4; ++decimals)
                check(v, decimals);
    }
}

// Only the three exact values are replaced by texts. The neighbour 999996 and the negative -999999
// are printed as numbers, and 999998 survives storage in a float unchanged because it is a whole
// number below 2^24.
TEST(CommonHelpers, FormatSampleValueShowsReservedValuesAsTexts)
{
    const struct {
        double Value;
        const char* Expected;
    } cases[] = {
        {999997.0, "N/A"},
        {999998.0, "Below Limit"},
        {999999.0, "Above Limit"},
        {static_cast<double>(999998.0f), "Below Limit"},  // as stored in a float array
        {21.5, "21.5"},
        {static_cast<double>(21.4f), "21.40"},
        {999996.0, "999996"},
        {-999999.0, "-999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSampleValue(c.Value), c.Expected) << c.Value;
        std::string out;
        FormatSampleValue(out, c.Value);
        EXPECT_EQ(out, c.Expected) << c.Value;
    }
}

// Unlike FormatNumber, trailing zeros stay: 2.5 with 3 decimals is "2.500". A small negative value
// keeps its sign even when it rounds to zero.
TEST(CommonHelpers, FormatFixedKeepsEveryDecimal)
{
    EXPECT_EQ(FormatFixed(2.5, 3), "2.500");
    EXPECT_EQ(FormatFixed(-0.004, 2), "-0.00");
    EXPECT_EQ(FormatFixed(67.99999904632568, 2), "68.00");
    EXPECT_EQ(FormatFixed(3.0, 0), "3");
}

// ---------------------------------------------------------------------------- logger name, memory

TEST(CommonHelpers, ValidateLoggerNamePadsCutsAndRefusesFileCharacters)
{
    // The name is changed in place to exactly 32 characters: 6 characters plus 26 spaces.
    std::string text = "Room 5";
    EXPECT_EQ(ValidateLoggerName(text), TRUE);
    EXPECT_EQ(text, "Room 5" + std::string(26, ' '));

    std::string longText = "0123456789012345678901234567890123456789";
    EXPECT_EQ(ValidateLoggerName(longText), TRUE);
    EXPECT_EQ(longText, "01234567890123456789012345678901");

    // Padding happens even when the name is refused, so a caller that gets FALSE still finds its
    // text changed.
    for (char bad : std::string("/\\:*?\"<>|")) {
        std::string name = std::string("Fridge") + bad + "2";
        EXPECT_EQ(ValidateLoggerName(name), FALSE) << bad;
        EXPECT_EQ(name.size(), 32u) << "still padded for " << bad;
    }

    // A forbidden character that falls beyond the 32 kept characters does not count.
    std::string cutAway = std::string(32, 'a') + "/";
    // The cut has to come before the search for forbidden characters. The other way round, this
    // name would be refused for a character that is then thrown away.
    EXPECT_EQ(ValidateLoggerName(cutAway), TRUE);
    EXPECT_EQ(cutAway, std::string(32, 'a'));
}

TEST(CommonHelpers, ValidateLoggerNameCountsCharactersNotBytes)
{
    // "Kühlraum" is 8 characters and 9 bytes; the logger holds one byte per character.
    std::string text = "Kühlraum";
    EXPECT_EQ(ValidateLoggerName(text), TRUE);
    EXPECT_EQ(text, "Kühlraum" + std::string(24, ' '));

    // 40 degree signs take 80 bytes. A cut at 32 bytes would keep 16 of them, while a cut by
    // characters keeps 32.
    std::string degrees;
    for (int i = 0; i < 40; ++i)
        degrees += "°";
    ValidateLoggerName(degrees);
    EXPECT_EQ(degrees.size(), 64u);  // 32 two-byte characters, none split
}

TEST(CommonHelpers, LoggerMemoryCapacityByFirmwareAndSensors)
{
    // Three sensors do not simply get a third of the one-sensor figure: 52000 / 3 would be 17333,
    // but 16000 is expected, and 5312 stands against 16000 / 3 = 5333. With firmware 7 to 9 the
    // plain quotient does hold, 15872 / 3 = 5290. Counts of 0 or above 3 give no capacity.
    const struct {
        BYTE Sensors;
        BYTE Firmware;
        DWORD Expected;
    } cases[] = {
        {1, 10, 52000}, {2, 10, 26000}, {3, 12, 16000}, {1, 6, 16000}, {2, 0, 8000}, {3, 6, 5312},
        {1, 7, 15872},  {2, 9, 7936},   {3, 8, 5290},   {0, 10, 0},    {4, 10, 0},   {255, 7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLoggerMemoryCapacity(c.Sensors, c.Firmware), c.Expected)
            << int(c.Sensors) << " sensors, firmware " << int(c.Firmware);
}

TEST(CommonHelpers, SensorKinds)
{
    // Tries each 16-bit value, so a type added to a helper by mistake is found too. The counter is
    // an int because a WORD would wrap to 0 after 0xFFFF and the loop would not end.
    for (int type = 0; type <= 0xFFFF; ++type) {
        const bool temperature = type == 1 || type == 4 || type == 10 || type == 11 || type == 15 || type == 200;
        const bool contact = type == 3 || type == 5;
        ASSERT_EQ(IsTemperatureSensorType(static_cast<WORD>(type)) != FALSE, temperature) << type;
        ASSERT_EQ(IsContactSensorType(static_cast<WORD>(type)) != FALSE, contact) << type;
    }
}

// ---------------------------------------------------------------------------- ranges and gaps

TEST(CommonHelpers, NormalizeIndexRangeTable)
{
    // Bounds are put in order first and then brought into 0 to Count - 1. With 3 and -5 of 10 the
    // swap gives -5..3 and the result is 0..3. A first index past the end goes back to 0, so
    // 100..200 of 10 selects the whole range. With no samples the result is 0..-1, the form that
    // stands for an empty range.
    const struct {
        int First, Last, Count, ExpectedFirst, ExpectedLast;
    } cases[] = {
        {50, 10, 20, 10, 19},  // swapped, then last brought into range
        {2, 5, 10, 2, 5},      {-5, 3, 10, 0, 3},   {3, -5, 10, 0, 3}, {2, 100, 10, 2, 9},
        {100, 200, 10, 0, 9},  {-1, -1, 10, 0, 9},  {9, 9, 10, 9, 9},  {0, 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        // The helper changes its arguments, so it gets copies and the table keeps the inputs for
        // the failure message.
        int first = c.First;
        int last = c.Last;
        NormalizeIndexRange(&first, &last, c.Count);
        EXPECT_EQ(first, c.ExpectedFirst) << c.First << ".." << c.Last << " of " << c.Count;
        EXPECT_EQ(last, c.ExpectedLast) << c.First << ".." << c.Last << " of " << c.Count;
    }
}

TEST(CommonHelpers, ClipGapRangesTable)
{
    // Expected gaps are counted from First, not from the start of the samples. For the range
    // 5..10, the gap 8..12 is cut to 8..10 and becomes 3..5, while 2..4 lies outside and is
    // dropped. The remaining gaps keep their order.
    const struct {
        std::vector<PlotGapStruct> Gaps;
        int First, Last;
        std::vector<PlotGapStruct> Expected;
    } cases[] = {
        {{{2, 4}, {8, 12}}, 5, 10, {{3, 5}}},
        {{{0, 20}}, 5, 10, {{0, 5}}},
        {{{10, 12}, {3, 5}}, 5, 10, {{5, 5}, {0, 0}}},  // touching either end is kept
        {{{0, 4}, {11, 15}}, 5, 10, {}},
        {{}, 0, 100, {}},
        {{{1, 1}, {3, 4}, {6, 9}}, 0, 9, {{1, 1}, {3, 4}, {6, 9}}},
        {{{0, 95}, {40, 41}}, 32, 0, {}},   // an empty range keeps no gap
        {{{4, 4}}, 4, 3, {}},
    };
    for (const auto& c : cases) {
        auto gaps = c.Gaps;
        ClipGapRanges(gaps, c.First, c.Last);
        EXPECT_TRUE(SameGaps(gaps, c.Expected)) << GapsText(c.Gaps) << " -> " << GapsText(gaps);
    }
}

TEST(CommonHelpers, CropPlotSamplesKeepsTheRangeItsGapsAndAnnotationsCountedFromItsFirstSample)
{
    CDataTreeBranch plot;
    plot.Times = FloatArray{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    plot.Values = FloatArray{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    plot.IntervalSeconds = 600;
    plot.StartTime = CPreciseTime(2008, 7, 4, 10, 0, 0);
    plot.Gaps = {{1, 2}, {4, 6}, {9, 9}};
    plot.Annotations = {{2, "before", 1.0, 100.0, 0}, {5, "kept", -0.5, 40.0, 1}, {7, "last", 1.0, 100.0, 0},
                        {8, "after", 1.0, 100.0, 0}};

    // Samples 5 to 7 stay. The gap 4..6 is cut to 5..6 and becomes 0..1, and the annotations at 5
    // and 7 move to 0 and 2. The start time moves by 5 x 600 s = 50 minutes, from 10:00 to 10:50.
    ASSERT_TRUE(CropPlotSamples(plot, 5, 7));
    EXPECT_EQ(*plot.Values, (FloatArray{15, 16, 17}));
    EXPECT_EQ(*plot.Times, (FloatArray{0, 1, 2}));
    EXPECT_TRUE(SameGaps(plot.Gaps, {{0, 1}})) << GapsText(plot.Gaps);
    EXPECT_EQ(plot.StartTime, CPreciseTime(2008, 7, 4, 10, 50, 0));
    // Stops the test here on a wrong count, because the checks below index the list.
    ASSERT_EQ(plot.Annotations.size(), 2u);
    EXPECT_EQ(plot.Annotations[0].PointIndex, 0u);
    EXPECT_EQ(plot.Annotations[0].Caption, "kept");
    EXPECT_EQ(plot.Annotations[0].Slope, -0.5);        // the geometry stays
    EXPECT_EQ(plot.Annotations[0].LeftOfPoint, 1u);
    EXPECT_EQ(plot.Annotations[1].PointIndex, 2u);

    // A range outside the samples changes nothing.
    for (const auto& [first, last] : {std::pair{0, 3}, {-1, 1}, {2, 1}}) {
        // The plot now holds three samples, so 0..3 ends one too far, -1..1 starts too early and
        // 2..1 is reversed. Unlike NormalizeIndexRange, cropping refuses such ranges and does not
        // repair them.
        EXPECT_FALSE(CropPlotSamples(plot, first, last)) << first << ".." << last;
        EXPECT_EQ(*plot.Values, (FloatArray{15, 16, 17}));
        EXPECT_EQ(plot.StartTime, CPreciseTime(2008, 7, 4, 10, 50, 0));
    }
}

TEST(CommonHelpers, AddGapIndexJoinsFollowingIndices)
{
    std::vector<PlotGapStruct> gaps;
    // 6 and 7 each lie one past the end of the current gap and extend it. 9 leaves out 8, so it
    // starts a gap of its own.
    for (int index : {5, 6, 7, 9})
        AddGapIndex(gaps, index);
    EXPECT_TRUE(SameGaps(gaps, {{5, 7}, {9, 9}})) << GapsText(gaps);

    AddGapIndex(gaps, 9);  // not one past the end: a new gap
    EXPECT_TRUE(SameGaps(gaps, {{5, 7}, {9, 9}, {9, 9}})) << GapsText(gaps);
}

// An inner gap of n samples is filled in n equal steps from the value before it to the value after
// it. From 10 to 18 over three samples the step is 8 / 3, giving 12.67, 15.33 and 18. At either
// end of the samples there is just one neighbour, and its value is repeated.
TEST(CommonHelpers, InterpolateGapsTable)
{
    const float x = -1.0f;  // a missing sample
    const struct {
        const char* Name;
        std::vector<PlotGapStruct> Gaps;
        std::vector<float> Values;
        std::vector<float> Expected;
    } cases[] = {
        {"inner gap rises in equal steps", {{1, 3}}, {10, x, x, x, 18}, {10, 12.666667f, 15.333333f, 18, 18}},
        {"gap at the start takes the next sample", {{0, 1}}, {x, x, 7, 8}, {7, 7, 7, 8}},
        {"gap at the end takes the previous sample", {{2, 3}}, {1, 2, x, x}, {1, 2, 2, 2}},
        // Each gap's last sample takes the value after the gap, so a one-sample gap copies it.
        {"two gaps", {{1, 1}, {3, 3}}, {0, x, 2, x, 6}, {0, 2, 2, 6, 6}},
        {"inner gap then a gap at the end", {{1, 1}, {3, 4}}, {0, x, 2, x, x}, {0, 2, 2, 2, 2}},
        {"gap reaching past the samples is clipped", {{3, 10}}, {1, 2, 3, x, x}, {1, 2, 3, 3, 3}},
        {"gap wholly past the samples is passed over", {{7, 9}}, {1, 2, 3}, {1, 2, 3}},
        {"reversed gap is passed over", {{3, 1}}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"negative start is clipped to the first sample", {{-4, 0}}, {x, 5, 6}, {5, 5, 6}},
        {"no values", {{0, 3}}, {}, {}},
    };
    for (const auto& c : cases) {
        auto values = c.Values;
        InterpolateGaps(c.Gaps, values);
        const std::vector<float>& expected = c.Expected;
        // Ends the test on a size mismatch, since the loop below reads both lists with the same
        // index.
        ASSERT_EQ(values.size(), expected.size()) << c.Name;
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 1e-4) << c.Name << " sample " << i;
    }
}

TEST(CommonHelpers, FindFirstIndexNotBelowComparesWholeTimes)
{
    const std::vector<float> times = {0, 1, 2, 3};
    EXPECT_EQ(FindFirstIndexNotBelow(times, 2.0), 2);
    EXPECT_EQ(FindFirstIndexNotBelow(times, 2.5), 3);
    EXPECT_EQ(FindFirstIndexNotBelow(times, -7.0), 0);
    // When no time reaches the limit, the result is the number of times, one past the last index.
    // Callers have to check for it before using it as an index.
    EXPECT_EQ(FindFirstIndexNotBelow(times, 10.0), 4);
    EXPECT_EQ(FindFirstIndexNotBelow({}, 0.0), 0);
    // Each time is cut to its whole part before the comparison.
    EXPECT_EQ(FindFirstIndexNotBelow({0.5f, 1.5f, 2.5f}, 2.0), 2);
    // 1.5 is cut to 1, which is below 1.2, so the search goes on to 2.5. Comparing uncut times
    // would give index 1.
    EXPECT_EQ(FindFirstIndexNotBelow({0.5f, 1.5f, 2.5f}, 1.2), 2);
}

// ---------------------------------------------------------------------------- folders

namespace {

// Points CORVANTA_HOME at a fresh temporary directory for each test and puts the former value back
// afterwards, so that tests do not touch a real home folder or each other's files.
class CHomeFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in the buffer it is given, so the path has to be a
        // writable string and is read back only after the call.
        std::string tmpl = (fs::temp_directory_path() / "corvanta-helpers-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Home = tmpl;
        // The old value is copied before setenv runs, because the pointer from getenv may become
        // invalid when the environment changes.
        if (const char* old = std::getenv("CORVANTA_HOME"))
            OldHome = old;
        ::setenv("CORVANTA_HOME", Home.c_str(), 1);
    }
    void TearDown() override
    {
        // A variable that was not set has to be removed again. Setting it to an empty text would
        // leave later tests with a different environment.
        if (OldHome)
            ::setenv("CORVANTA_HOME", OldHome->c_str(), 1);
        else
            ::unsetenv("CORVANTA_HOME");
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(Home, ec);
    }

    fs::path Home;
    std::optional<std::string> OldHome;
    // Has to be declared before Scope, which holds its address: members are destroyed in reverse
    // order, so the scope ends while the script still exists.
    CScriptedPrompts Script;
    CPromptsScope Scope{&Script};
};

const std::string DataFolderMessage =
    "Error accessing or creating the Tarsenix Data directory.\n Try creating the 'Tarsenix Data' directory.";
const std::string DailyFolderMessage =
    "Cannot access or create the Daily Download files directory.\nTry to set the directory again (Logger menu, "
    "Daily Download).";

}  // namespace

using CommonHelpersFolders = CHomeFolderFixture;

TEST_F(CommonHelpersFolders, ApplicationDirectoryEndsWithSlash)
{
    EXPECT_EQ(GetApplicationDirectory(), Home.string() + "/");
    std::string out = "old";
    GetApplicationDirectory(out);
    EXPECT_EQ(out, Home.string() + "/");
}

TEST_F(CommonHelpersFolders, CreateDataDirectoriesMakesBothFolders)
{
    const fs::path daily = Home / "Daily";
    EXPECT_EQ(CreateDataDirectories(daily.string()), TRUE);
    EXPECT_TRUE(fs::is_directory(Home / "Corvanta Data"));
    EXPECT_TRUE(fs::is_directory(daily));
    // Folders that exist already are fine.
    EXPECT_EQ(CreateDataDirectories(daily.string() + "/"), TRUE);
    // Success must be silent, both when the folders are made and when they already exist.
    EXPECT_TRUE(Script.Log.empty());
}

TEST_F(CommonHelpersFolders, CreateDataDirectoriesReportsEachFailure)
{
    // Each case expects exactly one message, for the folder that failed. The parent of the daily
    // folder is not created on the way, so a path below a missing folder is a failure.
    struct Case {
        const char* Name;
        std::string Daily;
        bool BlockDataFolder;
        std::string Expected;
    };
    const Case cases[] = {
        {"empty daily folder", "", false, DailyFolderMessage},
        {"daily folder below a missing folder", (Home / "missing" / "Daily").string(), false, DailyFolderMessage},
        {"daily folder is a file", (Home / "plain.txt").string(), false, DailyFolderMessage},
        {"data folder is a file", (Home / "Daily").string(), true, DataFolderMessage},
    };
    // Written before the loop so that the third case finds a file where its folder should go.
    std::ofstream(Home / "plain.txt") << "x";
    for (const auto& c : cases) {
        std::error_code ec;
        // Clears what the last round left, so that each case starts without the data folder and
        // the blocking file can be created under that name.
        fs::remove_all(Home / "Corvanta Data", ec);
        // A plain file with the folder's name makes creating the directory fail, whatever rights
        // the test runs with.
        if (c.BlockDataFolder)
            std::ofstream(Home / "Corvanta Data") << "x";
        Script.Log.clear();
        EXPECT_EQ(CreateDataDirectories(c.Daily), FALSE) << c.Name;
        // Guards the access to the first log entry below.
        ASSERT_EQ(Script.Log.size(), 1u) << c.Name;
        EXPECT_EQ(Script.Log[0].Text, c.Expected) << c.Name;
        EXPECT_EQ(Script.Log[0].Type, MSG_TYPE_OK) << c.Name;
        fs::remove_all(Home / "Corvanta Data", ec);
    }
}

// ---------------------------------------------------------------------------- ports, trace

namespace {

// Reports a list of ports set by the test and refuses to open any of them, so the enumeration test
// needs no hardware and shows that a port is listed even if it cannot be opened.
class CFixedPorts : public ISerialDeviceFactory {
public:
    std::unique_ptr<ISerialDevice> Open(int, DWORD, std::string* error) override
    {
        if (error)
            *error = "no device";
        return nullptr;
    }
    std::vector<int> PresentPorts() override { return Ports; }
    std::vector<int> Ports;
};

}  // namespace

TEST(CommonHelpers, EnumerateSerialPortsListsEveryPresentPort)
{
    CFixedPorts factory;
    factory.Ports = {0, 1, 5, 255, 256, 1000, -3};
    // The factory is a local object behind a global pointer, so it is taken out again before the
    // test ends.
    SetSerialDevices(&factory);

    BYTE excluded[SERIAL_PORT_TABLE_SIZE];
    BYTE listed[SERIAL_PORT_TABLE_SIZE];
    // Starting from 7, and from 9 for the array form below, shows that entries for absent ports
    // are really written as 0 and not just left alone.
    std::fill(std::begin(excluded), std::end(excluded), BYTE{7});
    std::fill(std::begin(listed), std::end(listed), BYTE{7});
    EnumerateSerialPorts(excluded, listed);

    std::array<BYTE, SERIAL_PORT_TABLE_SIZE> excludedArray{};
    std::array<BYTE, SERIAL_PORT_TABLE_SIZE> listedArray{};
    excludedArray.fill(9);
    EnumerateSerialPorts(excludedArray, listedArray);
    SetSerialDevices(nullptr);

    for (int port = 0; port < SERIAL_PORT_TABLE_SIZE; ++port) {
        // Port 0 and the numbers -3, 256 and 1000 are reported by the factory but must not be
        // marked. Using them as an index without a range check could write outside the table.
        const BYTE expected = (port == 1 || port == 5 || port == 255) ? 1 : 0;
        EXPECT_EQ(listed[port], expected) << port;
        EXPECT_EQ(excluded[port], 0) << port;
        EXPECT_EQ(listedArray[static_cast<std::size_t>(port)], expected) << port;
        EXPECT_EQ(excludedArray[static_cast<std::size_t>(port)], 0) << port;
    }
}

TEST(CommonHelpers, TraceLogGoesOnlyToAnInstalledSink)
{
    TraceLog("nobody listens");  // no sink: nothing happens
    std::vector<std::string> seen;
    // The sink refers to the local list, so it has to be removed before the list is destroyed.
    // Installing an empty function does that.
    SetTraceSink([&seen](const std::string& text) { seen.push_back(text); });
    TraceLog("Settings serialize crash : 3");
    SetTraceSink({});
    TraceLog("after removal");
    EXPECT_EQ(seen, std::vector<std::string>{"Settings serialize crash : 3"});
}

// ---------------------------------------------------------------------------- sample and alarm texts

namespace {

CDataTreeBranch MakePlot(WORD type, float low, float high, std::vector<float> values)
{
    CDataTreeBranch plot;
    // The size has to be read before the values are moved away in the next statement, or the times
    // would come out with the wrong length.
    plot.Times = std::vector<float>(values.size(), 0.0f);
    plot.Values = std::move(values);
    plot.SensorType = type;
    plot.SetAlarmLimits(low, high);
    return plot;
}

// The first text belongs to a contact sample of 0 and the second to a sample of 1.
const ContactTextsStruct Contacts{"Open", "Closed"};

}  // namespace

TEST(CommonHelpers, SampleColourFollowsTheAlarmLevels)
{
    // Limits are exclusive: with 2 and 8, the values 2 and 8 themselves stay black. For type 5 the
    // levels are states to match, so a high level of 2 matches neither 0 nor 1 and switches the
    // alarm off. For type 3 a value equal to the low level is red, not blue.
    const struct {
        const char* Name;
        WORD Type;
        float Low, High, Value;
        BYTE DewPoint;
        COLORREF Expected;
    } cases[] = {
        {"below low", 1, 2, 8, 1, 0, SAMPLE_COLOR_BLUE},
        {"at low", 1, 2, 8, 2, 0, SAMPLE_COLOR_BLACK},
        {"at high", 1, 2, 8, 8, 0, SAMPLE_COLOR_BLACK},
        {"above high", 2, 2, 8, 9, 0, SAMPLE_COLOR_RED},
        {"dew point above high", 200, 2, 8, 9, 1, SAMPLE_COLOR_BLACK},
        {"external contact at high state", 5, 0, 1, 1, 0, SAMPLE_COLOR_RED},
        {"external contact at low state", 5, 0, 1, 0, 0, SAMPLE_COLOR_BLUE},
        {"external contact off", 5, 0, 2, 1, 0, SAMPLE_COLOR_BLACK},
        {"cradle contact at low state", 3, 1, 0, 1, 0, SAMPLE_COLOR_RED},
        {"cradle contact otherwise", 3, 1, 1, 0, 0, SAMPLE_COLOR_BLACK},
    };
    for (const auto& c : cases) {
        CDataTreeBranch plot = MakePlot(c.Type, c.Low, c.High, {c.Value});
        plot.DewPointSource = c.DewPoint;
        std::string text;
        // A start value that is none of the expected colours reveals a call that leaves the colour
        // unset.
        COLORREF colour = 12345;
        EXPECT_EQ(GetSampleTextAndColor(plot, 0, 2, TRUE, Contacts, text, colour), TRUE) << c.Name;
        EXPECT_EQ(colour, c.Expected) << c.Name;
    }
}

TEST(CommonHelpers, SampleTextByKindAndUnit)
{
    std::string text;
    COLORREF colour = 0;
    const CDataTreeBranch temperature = MakePlot(1, -50, 50, {20.0f, 21.25f});
    GetSampleTextAndColor(temperature, 1, 2, TRUE, Contacts, text, colour);
    EXPECT_EQ(text, "21.25");
    // The conversion gives 67.999999, which x 100 truncates to 6799. That has no trailing zero to
    // drop, so both decimals stay and the print rounds to "68.00", not "68".
    GetSampleTextAndColor(temperature, 0, 2, FALSE, Contacts, text, colour);
    EXPECT_EQ(text, "68.00");  // 20 x 1.8 (single precision) + 32

    const CDataTreeBranch humidity = MakePlot(2, 0, 100, {45.5f});
    GetSampleTextAndColor(humidity, 0, 1, FALSE, Contacts, text, colour);
    EXPECT_EQ(text, "45.5");  // not a temperature: no conversion

    const CDataTreeBranch contact = MakePlot(5, 0, 1, {0.0f, 1.0f});
    GetSampleTextAndColor(contact, 0, 2, TRUE, Contacts, text, colour);
    EXPECT_EQ(text, "Open");
    GetSampleTextAndColor(contact, 1, 2, TRUE, Contacts, text, colour);
    EXPECT_EQ(text, "Closed");
}

TEST(CommonHelpers, SampleTextRefusesAnIndexOutsideTheValues)
{
    const CDataTreeBranch plot = MakePlot(1, 0, 10, {1.0f, 2.0f});
    CDataTreeBranch dataSet;
    std::string text = "old";
    COLORREF colour = SAMPLE_COLOR_RED;
    // Index 2 is one past the two values. A refusal also resets both outputs, so a caller that
    // ignores the result shows an empty black text and not the previous sample.
    EXPECT_EQ(GetSampleTextAndColor(plot, 2, 2, TRUE, Contacts, text, colour), FALSE);
    EXPECT_EQ(text, "");
    EXPECT_EQ(colour, SAMPLE_COLOR_BLACK);
    EXPECT_EQ(GetSampleTextAndColor(plot, -1, 2, TRUE, Contacts, text, colour), FALSE);
    // A branch that was given no values refuses even index 0.
    EXPECT_EQ(GetSampleTextAndColor(dataSet, 0, 2, TRUE, Contacts, text, colour), FALSE);
}

TEST(CommonHelpers, AlarmLevelTextsByKind)
{
    // Levels keep both decimals, so 0 °C becomes "32.00". Only the real temperature types are
    // converted and get the °F unit; the dew point row keeps °C and shows no levels. For type 5
    // the high level picks the text: 1 is closed, 0 is open and 2 is off.
    const struct {
        const char* Name;
        WORD Type;
        float Low, High;
        BOOL Celsius;
        const char* Title;
        const char* HighText;
        const char* LowText;
    } cases[] = {
        {"temperature in Fahrenheit", 1, 0, 25, FALSE, "Temp(°F)", "High = 77.00", "Low = 32.00"},
        {"temperature in Celsius", 4, -10, 25, TRUE, "Temp(°C)", "High = 25.00", "Low = -10.00"},
        {"humidity", 2, 20, 80, FALSE, "Temp(%RH)", "High = 80.00", "Low = 20.00"},
        {"dew point", 200, 0, 25, FALSE, "Temp(°C)", "", ""},
        {"external contact closed", 5, 0, 1, TRUE, "Temp", "", "Alarm level = Closed"},
        {"external contact open", 5, 1, 0, TRUE, "Temp", "", "Alarm level = Open"},
        {"external contact off", 5, 0, 2, TRUE, "Temp", "", "Alarm level = Off"},
        {"cradle contact", 3, 0, 7, TRUE, "Temp", "", "Open"},
    };
    for (const auto& c : cases) {
        CDataTreeBranch plot = MakePlot(c.Type, c.Low, c.High, {});
        plot.Name = "Temp";
        plot.Unit = c.Type == 2 ? "%RH" : "°C";
        // All three outputs start filled, so the rows that expect an empty text prove that it was
        // cleared.
        std::string title = "x", high = "x", low = "x";
        GetAlarmLevelTexts(&plot, c.Celsius, Contacts, title, high, low);
        EXPECT_EQ(title, c.Title) << c.Name;
        EXPECT_EQ(high, c.HighText) << c.Name;
        EXPECT_EQ(low, c.LowText) << c.Name;
    }

    std::string title = "x", high = "x", low = "x";
    GetAlarmLevelTexts(nullptr, TRUE, Contacts, title, high, low);
    // Without a plot all three texts have to be emptied. Joining them checks this in one
    // comparison.
    EXPECT_EQ(title + high + low, "");
}
