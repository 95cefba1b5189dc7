// Axis labels: the label formats as the graph view writes them and data files store them
// (decimals, the a·v + b transform, the time form), the exact time mapping of the time
// axis, tick steps, and autoscaling.
#include "core/PreciseTime.h"
#include "graph/control/GraphControl.h"
#include "graph/control/GraphLabelFormat.h"
#include "graph/control/GraphScale.h"
#include "graph/control/GraphTimeMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Parses a format and writes one value with it. EXPECT is used because ASSERT needs a function
// returning void, so after a refused format the test goes on with whatever parsed holds. A step of
// 0 means that no tick step is known.
std::string Label(const std::string& format, double value, double step = 0.0)
{
    CGraphLabelFormat parsed;
    EXPECT_EQ(CGraphLabelFormat::Parse(format, parsed), TRUE) << format;
    return parsed.Format(value, step);
}

// One row of the table below; Step is the distance between ticks, or 0 for a value on its own.
struct LabelCase {
    const char* Format;
    double Value;
    double Step;
    const char* Expected;
};

TEST(GraphControlLabels, NumberFormatsAndTransforms)
{
    // Without a format the step sets the decimals: 2 at step 0.2 gives "2.0", while 0.1 + 0.2
    // without a step gives "0.3" and not its rounding noise. A 0 in the format is a fixed decimal
    // and a # one that drops out when not needed. A transform applies before the decimals: 20 *
    // 1.8 + 32 = 68 gives "68.0". Values that round to zero lose their minus sign.
    const LabelCase cases[] = {
        {"", 12.5, 0, "12.5"},
        {"", 0.1 + 0.2, 0, "0.3"},
        {"", 25, 5, "25"},
        {"", 2, 0.2, "2.0"},
        {"", 0.0005, 0.0005, "0.0005"},
        {"", -1e-12, 0.5, "0.0"},
        {"0.00", 3.14159, 0, "3.14"},
        {"0.00", -0.001, 0, "0.00"},
        {"0", 2.6, 0, "3"},
        {".##", 5, 0, "5"},
        {".##", 5.5, 0, "5.5"},
        {".##", 5.256, 0, "5.26"},
        {".###", -0.25, 0, "-0.25"},
        {"*1.8+32", 100, 0, "212"},
        {"*1.8+32", 0, 0, "32"},
        {"*1.8+32", 37, 0, "98.6"},
        {"0.0*1.8+32", 20, 0, "68.0"},
        {"*1", 7.25, 0, "7.25"},
        {"*2-5", 10, 0, "15"},
        {"*0.5+-1", 4, 0, "1"},
        {"0.0\" %\"", 12.34, 0, "12.3 %"},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(Label(c.Format, c.Value, c.Step), c.Expected) << c.Format << " of " << c.Value;
    // Values that are not finite give an empty label, with or without a format.
    EXPECT_EQ(Label("0.00", NAN), "");
    EXPECT_EQ(Label("", INFINITY), "");
}

TEST(GraphControlLabels, FormatsThatCannotBeReadAreRefused)
{
    // The whole text has to be readable: a missing number, trailing characters and a factor too
    // large for a double (1e400) are refused. So is a factor of 0, which would give all values the
    // same label.
    for (const char* bad : {"*", "*abc", "*0", "*0+5", "*1.8+", "*1.8+32x", "*1.8 32", "*nan", "*1e400", "0.0*"}) {
        CGraphLabelFormat parsed;
        EXPECT_EQ(CGraphLabelFormat::Parse(bad, parsed), FALSE) << bad;
    }
    CGraphControl control;
    CGraphAxis& axis = *control.FirstYAxis();
    ASSERT_EQ(axis.SetLabelFormat("0.00"), TRUE);
    EXPECT_EQ(axis.SetLabelFormat("*abc"), FALSE);
    EXPECT_EQ(axis.LabelFormat(), "0.00") << "a refused format leaves the old one";
    EXPECT_EQ(axis.FormatLabel(1.5), "1.50");
}

TEST(GraphControlLabels, TimeFormTurnsDaysIntoDateAndTime)
{
    // 2008-07-04 12:00 is day 39633.5 after 1899-12-30.
    EXPECT_EQ(Label("yyyy/m/d h:n:s", 39633.5), "2008/7/4 12:0:0");
    // Doubled letters pad to two digits, where the single letters above give "12:0:0". Quoted text
    // is copied as it stands, and so is a character after a backslash.
    EXPECT_EQ(Label("dd\"-\"mmm\"-\"yy hh:nn:ss", 39633.5), "04-Jul-08 12:00:00");
    EXPECT_EQ(Label("mmmm dd", 39633.5), "July 04");
    EXPECT_EQ(Label("\"Day\" dd, \\d", 39633.5), "Day 04, d");
    // 0.75 * 1 + 39633 = 39633.75, three quarters through the day. Without the transform first,
    // 0.75 would be a time on the first day of the count.
    EXPECT_EQ(Label("hh:nn:ss*1+39633", 0.75), "18:00:00") << "the transform comes first";
    EXPECT_EQ(Label("hh:nn:ss", 1e12), "") << "outside the calendar";
}

TEST(GraphControlLabels, TimeAxisFormatTextAsTheViewBuildsIt)
{
    CGraphTimeMapping mapping;
    // A sample of 60 s is 60 / 86400 = 0.000694 days, and 09:30 is 9.5 / 24 = 0.395833 of a day.
    // Both are written with six decimals.
    ASSERT_EQ(CGraphTimeMapping::Make(CPreciseTime(2008, 7, 4, 9, 30, 0).Ticks, 60.0, 0, mapping), TRUE);
    EXPECT_EQ(mapping.LabelFormatText(), "dd\"-\"mm\"-\"yy hh:nn:ss*0.000694+39633.395833");
    ASSERT_EQ(CGraphTimeMapping::Make(CPreciseTime(2008, 7, 4, 12, 0, 0).Ticks, 10.0, 2, mapping), TRUE);
    EXPECT_EQ(mapping.LabelFormatText(), "dd\"-\"mmm\"-\"yy hh:nn:ss*0.000116+39633.500000");
    // Date format 4 leaves the date out but keeps the space before the time.
    ASSERT_EQ(CGraphTimeMapping::Make(CPreciseTime(2008, 7, 4, 12, 0, 0).Ticks, 10.0, 4, mapping), TRUE);
    EXPECT_EQ(mapping.LabelFormatText(), " hh:nn:ss*0.000116+39633.500000");
}

TEST(GraphControlLabels, TimeMappingLabelsSamplePositionsExactly)
{
    CGraphControl control;
    CGraphAxis& axis = *control.XAxis();
    // Position 0 is 09:30 and each unit is 60 s, so position 90 is 90 minutes later, 11:00.
    ASSERT_EQ(axis.SetTimeMapping(2008, 7, 4, 9, 30, 0, 60.0, 0), TRUE);
    ASSERT_NE(axis.TimeMapping(), nullptr);
    EXPECT_EQ(axis.FormatLabel(90), "04-07-08 11:00:00");
    EXPECT_EQ(axis.TimeMapping()->LabelText(90), "04-07-08 11:00:00");
    // Far into the recording: 52,000 minutes on.
    EXPECT_EQ(axis.FormatLabel(52000), "09-08-08 12:10:00");

    // The same text without the mapping has six decimals of days, and drifts.
    CGraphLabelFormat text;
    // 0.000694 days are 59.9616 s, so each sample loses 0.0384 s: about 3.5 s at position 90 and
    // about 33 minutes at 52,000. This is why the axis labels from the mapping while it has one.
    ASSERT_EQ(CGraphLabelFormat::Parse(axis.LabelFormat(), text), TRUE);
    EXPECT_EQ(text.Format(90), "04-07-08 10:59:57");
    EXPECT_NE(text.Format(52000), "09-08-08 12:10:00");

    // Indexed by the date format number, 0 to 4; a new format needs an entry here and a higher
    // loop limit.
    const char* forms[] = {"04-07-08 11:00:00", "07-04-08 11:00:00", "04-Jul-08 11:00:00", "Jul-04-08 11:00:00",
                           "11:00:00"};
    for (short format = 0; format <= 4; ++format) {
        ASSERT_EQ(axis.SetTimeMapping(CPreciseTime(2008, 7, 4, 9, 30, 0), 60.0, format), TRUE);
        EXPECT_EQ(axis.FormatLabel(90), forms[format]) << "date format " << format;
        // At the start both forms agree.
        EXPECT_EQ(axis.FormatLabel(0), axis.ParsedLabelFormat().Format(0)) << "date format " << format;
    }
}

TEST(GraphControlLabels, TimeMappingGoesWithItsLabelFormat)
{
    CGraphControl control;
    CGraphAxis& axis = *control.XAxis();
    ASSERT_EQ(axis.SetTimeMapping(2008, 7, 4, 9, 30, 0, 60.0, 0), TRUE);
    // A copy, since the axis's own text changes to "*1" below and is compared with this one again
    // at the end.
    const std::string text = axis.LabelFormat();
    ASSERT_EQ(axis.SetLabelFormat(text), TRUE);
    EXPECT_NE(axis.TimeMapping(), nullptr) << "writing the mapping's own text keeps it";
    // Any other text drops the mapping, so the labels cannot show times that no longer match the
    // format.
    ASSERT_EQ(axis.SetLabelFormat("*1"), TRUE);
    EXPECT_EQ(axis.TimeMapping(), nullptr);
    EXPECT_EQ(axis.FormatLabel(90), "90");

    // Refused mappings change nothing.
    ASSERT_EQ(axis.SetTimeMapping(2008, 7, 4, 9, 30, 0, 60.0, 0), TRUE);
    // Refused are a negative, NaN or far too long sample interval, a date format above 4 and a
    // month 13. The checks afterwards show that the mapping set before them still holds.
    EXPECT_EQ(axis.SetTimeMapping(2008, 7, 4, 9, 30, 0, -1.0, 0), FALSE);
    EXPECT_EQ(axis.SetTimeMapping(2008, 7, 4, 9, 30, 0, NAN, 0), FALSE);
    EXPECT_EQ(axis.SetTimeMapping(2008, 7, 4, 9, 30, 0, 2e9, 0), FALSE);
    EXPECT_EQ(axis.SetTimeMapping(2008, 7, 4, 9, 30, 0, 60.0, 5), FALSE);
    EXPECT_EQ(axis.SetTimeMapping(2008, 13, 4, 9, 30, 0, 60.0, 0), FALSE) << "an invalid start";
    EXPECT_EQ(axis.LabelFormat(), text);
    EXPECT_EQ(axis.FormatLabel(90), "04-07-08 11:00:00");

    // Positions without a moment give no text.
    EXPECT_EQ(axis.FormatLabel(NAN), "");
    EXPECT_EQ(axis.FormatLabel(1e300), "");
}

TEST(GraphControlLabels, NiceStepsForNumbersAndTimes)
{
    // Steps are 1, 2 or 5 times a power of ten, rounded up: 0.13 gives 0.2, 5.01 gives 10, 1234
    // gives 2000. A value that is already such a step stays. Zero, negative and NaN input gives 1,
    // so a caller gets a usable step.
    const std::pair<double, double> numbers[] = {{0.13, 0.2}, {0.2, 0.2}, {3, 5},       {5.01, 10},
                                                 {7, 10},     {1, 1},     {0.0004, 0.0005}, {1234, 2000},
                                                 {0, 1},      {-3, 1},    {NAN, 1}};
    // The tolerance scales with the step, because steps such as 0.0005 have no exact binary form.
    for (auto [rough, step] : numbers)
        EXPECT_NEAR(CGraphScale::NiceStep(rough), step, step * 1e-12) << rough;

    // In seconds, rounded up to clock and calendar units: 61 gives two minutes, 8000 three hours,
    // 200000 a week. Beyond two weeks the number steps apply to whole days: 1300000 s are 15.05
    // days and give 20, 5e6 s are 57.9 days and give 100.
    const std::pair<double, double> times[] = {
        {0.5, 1},       {1, 1},         {3, 5},          {40, 60},       {61, 120},     {500, 600},
        {1000, 1800},   {2000, 3600},   {4000, 7200},    {8000, 10800},  {20000, 21600}, {50000, 86400},
        {100000, 172800}, {200000, 604800}, {700000, 1209600}, {1300000, 20 * 86400.0}, {5e6, 100 * 86400.0}};
    for (auto [rough, step] : times)
        EXPECT_DOUBLE_EQ(CGraphScale::TimeStepSeconds(rough), step) << rough;
}

std::vector<std::string> TickLabels(const GraphAxisTicks& ticks)
{
    std::vector<std::string> labels;
    for (const GraphTick& t : ticks.Major)
        labels.push_back(t.Label);
    return labels;
}

TEST(GraphControlLabels, TicksStepInLabelUnits)
{
    CGraphControl control;
    CGraphAxis& axis = *control.FirstYAxis();
    axis.SetMinMax(0, 10);
    // The second argument is a wish, not a count: 10 / 5 gives a step of 2, and with both ends
    // that makes six major ticks.
    GraphAxisTicks ticks = CGraphScale::AxisTicks(axis, 5);
    EXPECT_EQ(TickLabels(ticks), (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
    // Minor ticks are 0.5 apart, 10 / 0.5 + 1 = 21, so the positions of the major ticks are
    // included.
    EXPECT_EQ(ticks.Minor.size(), 21u) << "quarters of a step of 2";

    // Fahrenheit labels of a Celsius axis step in Fahrenheit.
    axis.SetMinMax(0, 50);
    // The range 0 to 50 reads 32 to 122 in labels. 90 / 5 = 18 gives a step of 20, hence 40 to
    // 120. Positions stay in axis units: label 40 stands at (40 - 32) / 1.8 = 4.44.
    axis.SetLabelFormat("*1.8+32");
    ticks = CGraphScale::AxisTicks(axis, 5);
    EXPECT_EQ(TickLabels(ticks), (std::vector<std::string>{"40", "60", "80", "100", "120"}));
    EXPECT_NEAR(ticks.Major[0].Position, (40 - 32) / 1.8, 1e-9);

    // Contact sensors: the value pairs alone.
    axis.SetLabelFormat("");
    axis.SetMinMax(-0.5, 1.5);
    axis.AddValuePair("Open", 0.0);
    axis.AddValuePair("Close", 1.0);
    // Zero divisions switch the number ticks off, which leaves the two value pairs.
    ASSERT_EQ(axis.Ticks().SetMajorDivisions(0), TRUE);
    ticks = CGraphScale::AxisTicks(axis, 5);
    EXPECT_EQ(TickLabels(ticks), (std::vector<std::string>{"Open", "Close"}));
    EXPECT_DOUBLE_EQ(ticks.Major[1].Position, 1.0);
    // Back to numbers, as for any other sensor.
    axis.Ticks().SetAutoDivisions(true);
    axis.ValuePairs().RemoveAll();
    ticks = CGraphScale::AxisTicks(axis, 4);
    EXPECT_EQ(TickLabels(ticks), (std::vector<std::string>{"-0.5", "0.0", "0.5", "1.0", "1.5"}));
}

TEST(GraphControlLabels, TimeTicksFallOnRoundClockTimes)
{
    CGraphControl control;
    CGraphAxis& axis = *control.XAxis();
    ASSERT_EQ(axis.SetTimeMapping(2008, 7, 4, 9, 17, 0, 60.0, 0), TRUE);
    // 133 minutes are 7980 s; a fifth is 1596 s, which rounds up to half an hour. The first round
    // time, 09:30, is 13 minutes after the start, and 11:30 falls on the end of the range and
    // still counts.
    axis.SetMinMax(0, 133);   // 09:17 to 11:30
    GraphAxisTicks ticks = CGraphScale::AxisTicks(axis, 5);
    EXPECT_EQ(TickLabels(ticks), (std::vector<std::string>{"04-07-08 09:30:00", "04-07-08 10:00:00", "04-07-08 10:30:00",
                                                           "04-07-08 11:00:00", "04-07-08 11:30:00"}));
    ASSERT_EQ(ticks.Major.size(), 5u);
    EXPECT_DOUBLE_EQ(ticks.Major[0].Position, 13);
    EXPECT_DOUBLE_EQ(ticks.Major[4].Position, 133);

    // Weeks of data: whole days at midnight.
    axis.SetMinMax(0, 14 * 1440);
    ticks = CGraphScale::AxisTicks(axis, 7);
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_FALSE(ticks.Major.empty());
    // The date and the space after it take nine characters, so the rest is the time.
    for (const GraphTick& t : ticks.Major)
        EXPECT_EQ(t.Label.substr(9), "00:00:00") << t.Label;

    // The text form alone ticks on round times too, but its six decimals make a sample
    // 59.96 s long: position 133 is 11:29:55, before the last tick of the mapping.
    axis.ClearTimeMapping();
    // The mapping is gone but its text stays as the label format, so the axis still shows dates.
    ASSERT_EQ(axis.TimeMapping(), nullptr);
    axis.SetMinMax(0, 133);
    ticks = CGraphScale::AxisTicks(axis, 5);
    ASSERT_EQ(ticks.Major.size(), 4u);
    EXPECT_EQ(ticks.Major[3].Label, "04-07-08 11:00:00");
    EXPECT_EQ(ticks.Major[0].Label, "04-07-08 09:30:00");
    // 780 s / 59.9616 s is about 13.008, so the tick lies near 13 but not on it.
    EXPECT_NEAR(ticks.Major[0].Position, 13, 0.01);
}

TEST(GraphControlLabels, AutoscaleFollowsTheData)
{
    CGraphControl control;
    CGraphAxis& x = *control.XAxis();
    CGraphAxis& y = *control.FirstYAxis();
    ASSERT_TRUE(x.Autoscale());
    ASSERT_TRUE(y.Autoscale());
    CGraphPlot* plot = control.Plots().Add();
    std::vector<float> xs, ys;
    for (int i = 0; i < 100; ++i) {
        xs.push_back(static_cast<float>(i));
        ys.push_back(3.0f + 14.0f * static_cast<float>(i) / 99.0f);
    }
    // A NaN sample must not spoil the minimum and maximum of the others.
    ys[50] = NAN;
    plot->PlotXvsY(xs, ys);
    EXPECT_DOUBLE_EQ(x.Minimum(), 0) << "the X axis fits its data tightly";
    EXPECT_DOUBLE_EQ(x.Maximum(), 99);
    EXPECT_DOUBLE_EQ(y.Minimum(), 0) << "a Y axis goes to whole steps around 3 .. 17";
    EXPECT_DOUBLE_EQ(y.Maximum(), 20);

    // A second axis follows only its own plots; a plot left out of autoscale counts nowhere.
    CGraphAxis& y2 = *control.Axes().Add();
    CGraphPlot* other = control.Plots().Add();
    other->SetYAxis(&y2);
    // The X axis is shared, so these samples stretch it to 200 while the first Y axis stays at 20.
    other->PlotXvsY(std::vector<float>{0, 200}, std::vector<float>{-40, -30});
    EXPECT_DOUBLE_EQ(y.Maximum(), 20);
    EXPECT_DOUBLE_EQ(y2.Minimum(), -40);
    EXPECT_DOUBLE_EQ(y2.Maximum(), -30);
    EXPECT_DOUBLE_EQ(x.Maximum(), 200);
    // Takes effect at once, without new data: the X axis returns to 99.
    other->SetAutoscale(false);
    EXPECT_DOUBLE_EQ(x.Maximum(), 99);

    // A fixed range stays through new data until autoscale is switched on again.
    y.SetMinMax(-1, 1);
    // The same samples, 3 to 17, would bring the range back to 0..20 if autoscale were still on.
    plot->PlotXvsY(xs, ys);
    EXPECT_DOUBLE_EQ(y.Maximum(), 1);
    y.SetAutoscale(true);
    EXPECT_DOUBLE_EQ(y.Maximum(), 20);

    // Bars stand on 0; no data leaves the range alone.
    plot->SetBars(true);
    // The values start at 12, yet the minimum has to be 0 for the bars to show from their base.
    plot->PlotXvsY(std::vector<float>{0, 1, 2}, std::vector<float>{12, 15, 18});
    EXPECT_DOUBLE_EQ(y.Minimum(), 0);
    control.ClearData();
    EXPECT_DOUBLE_EQ(y.Minimum(), 0);
    EXPECT_DOUBLE_EQ(y.Maximum(), 20);
}

}  // namespace
