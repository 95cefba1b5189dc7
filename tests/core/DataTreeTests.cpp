/*
 * Exercises the list of data sets and plots and the records in it: a new record's defaults, the
 * statistics over a plot's values, and the list's insertion order, lookups and removals. The
 * record tests fill bare plots through PlotWith and need no list. The list tests share a fixture
 * that adds plots through AddPlot and turns the list into a row of ids, so one comparison covers a
 * whole layout. Their expected values rest on the order in which a data set is followed by its
 * plots. The palette position is shared by all lists and outlives them, so the colour test sets it
 * first.
 */
#include "core/DataTree.h"

#include "core/CommonHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list with helpers that add plots with just what a test cares about.
class DataTreeFixture : public ::testing::Test {
protected:
    // The data set id goes to AddPlot as given, so a test can name one that does not exist. The
    // returned pointer is the stored record, and tests set further fields through it.
    CDataTreeBranch* Plot(DWORD dataSetId, DWORD plotId, std::vector<float> values = {1, 2, 3},
                          const std::string& name = "")
    {
        // Sized from values, so this has to come before values is moved away below.
        std::vector<float> times(values.size());
        // The sample's index serves as its time: values {7, 8} get times {0, 1}.
        for (std::size_t i = 0; i < times.size(); ++i)
            times[i] = static_cast<float>(i);
        // An empty name becomes one made from the id, such as "Plot 2", so plots can be told apart
        // without naming them.
        return List.AddPlot(dataSetId, plotId, std::move(times), std::move(values),
                            name.empty() ? "Plot " + std::to_string(plotId) : name, 60, "°C",
                            CPreciseTime(2024, 3, 1, 8, 0, 0, 0, 0, 0), 0, 0xFF, -40.0f, 80.0f, 1);
    }

    // The ids in list order.
    std::vector<DWORD> Order() const
    {
        // GetAt gives null outside 0 to GetCount() - 1; the loop stays within that range, so the
        // result can be dereferenced.
        std::vector<DWORD> ids;
        for (int i = 0; i < List.GetCount(); ++i)
            ids.push_back(List.GetAt(i)->Id);
        return ids;
    }

    // GoogleTest builds a new fixture for each test, so this list starts empty every time.
    CDataTreeList List;
};

// Builds a plot outside any list. A new record has no value array, so setting one is what gives
// the statistics something to read; {} still sets an array, an empty one.
CDataTreeBranch PlotWith(std::vector<float> values)
{
    CDataTreeBranch plot;
    // The length must be read before values is moved on the next line. The times are all zero and
    // match the values in number alone.
    plot.Times = std::vector<float>(values.size(), 0.0f);
    plot.Values = std::move(values);
    return plot;
}

}  // namespace

// ---------------------------------------------------------------------------- records

TEST(DataTreeBranch, NewRecordHasTheStoredDefaults)
{
    const CDataTreeBranch r;
    EXPECT_TRUE(r.IsDataSet());
    EXPECT_FALSE(r.Values.has_value());
    // AddDataSet stores another start time, 17:16, so this value belongs to a bare record.
    EXPECT_EQ(r.StartTime, CPreciseTime(2002, 6, 17, 17, 46, 0, 0, 0, 0));
    EXPECT_EQ(r.DailyDownloadTime, CPreciseTime(2000, 1, 1, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(r.SensorIndex, 0xFF);
    EXPECT_EQ(r.ChannelValue1, 0u);
    EXPECT_EQ(r.ChannelValue2, 1u);
    EXPECT_EQ(r.ChannelValue3, 0u);
    EXPECT_EQ(r.FormatWord, 2);
    EXPECT_EQ(r.AxisDecimals(), 2);
    EXPECT_EQ(r.CradleSupplyVoltage, -1.0f);
    EXPECT_EQ(r.BatteryLevel, -1.0f);
    EXPECT_EQ(r.LineFormat.LineStyle, 1u);
    EXPECT_EQ(r.LineFormat.LineWidth, 1);
    EXPECT_EQ(r.LineFormat.LineVisible, 1);
    EXPECT_EQ(r.LineFormat.MarkersVisible, 0);
    EXPECT_EQ(r.HistogramFirstIndex, -1.0);
    EXPECT_EQ(r.HistogramLastIndex, -1.0);
    // The first and last bin lie 170 apart, which is 17 widths of 10.
    EXPECT_EQ(r.HistogramFirstBin, -50.0);
    EXPECT_EQ(r.HistogramBinWidth, 10.0);
    EXPECT_EQ(r.HistogramLastBin, 120.0);
}

TEST(DataTreeBranch, CopyOwnsItsOwnArrays)
{
    // The copy is changed and the original checked, so shared storage would show up as a value of
    // 99 or an empty gap list.
    CDataTreeBranch original = PlotWith({1, 2, 3});
    original.Gaps.push_back({1, 1});
    CDataTreeBranch copy = original;
    (*copy.Values)[0] = 99;
    copy.Gaps.clear();
    EXPECT_EQ((*original.Values)[0], 1.0f);
    EXPECT_EQ(original.Gaps.size(), 1u);
}

TEST(DataTreeBranch, AllSamplesWithinLimitsIncludesBothEnds)
{
    CDataTreeBranch plot = PlotWith({2, 5, 8});
    plot.SetAlarmLimits(2, 8);
    EXPECT_EQ(plot.AllSamplesWithinLimits(), TRUE);
    // The limit now lies just above the lowest value, 2; further down 7.9 lies just below the
    // highest, 8. Either one alone is enough to fail.
    plot.SetAlarmLimits(2.5f, 8);
    EXPECT_EQ(plot.AllSamplesWithinLimits(), FALSE);
    plot.SetAlarmLimits(2, 7.9f);
    EXPECT_EQ(plot.AllSamplesWithinLimits(), FALSE);
    // With no samples there is nothing outside the limits, so the answer is TRUE although none
    // were set.
    EXPECT_EQ(PlotWith({}).AllSamplesWithinLimits(), TRUE);
}

TEST(DataTreeBranch, MinMaxAverageOverNormalisedRange)
{
    // The results start at 1, so the zeros expected for an empty plot must really be written by
    // the call.
    double mn = 1, mx = 1, avg = 1;
    PlotWith({}).GetMinMaxAverage(0, 10, &mn, &mx, &avg);
    EXPECT_EQ(mn, 0.0);
    EXPECT_EQ(mx, 0.0);
    EXPECT_EQ(avg, 0.0);
    CDataTreeBranch().GetMinMaxAverage(0, 10, &mn, &mx, &avg);  // a data set has no values
    EXPECT_EQ(mn + mx + avg, 0.0);

    // First and last may be the same index: the range includes both ends, so one sample is its own
    // minimum, maximum and average.
    PlotWith({21.5f}).GetMinMaxAverage(0, 0, &mn, &mx, &avg);
    EXPECT_EQ(mn, 21.5);
    EXPECT_EQ(mx, 21.5);
    EXPECT_EQ(avg, 21.5);

    // Samples 1 to 3 are -2, 6 and 10 with sum 14; samples 2 to 4 are 6, 10 and 1 with sum 17; all
    // five add up to 19.
    const CDataTreeBranch plot = PlotWith({4, -2, 6, 10, 1});
    plot.GetMinMaxAverage(3, 1, &mn, &mx, &avg);  // swapped to 1..3
    EXPECT_EQ(mn, -2.0);
    EXPECT_EQ(mx, 10.0);
    EXPECT_DOUBLE_EQ(avg, 14.0 / 3.0);
    plot.GetMinMaxAverage(2, 50, &mn, &mx, &avg);  // last brought to 4
    EXPECT_EQ(mn, 1.0);
    EXPECT_EQ(mx, 10.0);
    EXPECT_DOUBLE_EQ(avg, 17.0 / 3.0);
    plot.GetMinMaxAverage(-1, -1, &mn, &mx, &avg);  // the whole plot
    EXPECT_DOUBLE_EQ(avg, 19.0 / 5.0);

    // Reserved values take part like readings.
    PlotWith({20, 999999}).GetMinMaxAverage(0, 1, &mn, &mx, &avg);
    EXPECT_EQ(mx, 999999.0);
    EXPECT_EQ(mn, 20.0);
}

// First and Last are sample indices, both included. Expected is a temperature or one of three
// codes: 999997 for no values, 999998 for a value at or below Low, 999999 for one at or above
// High. The code rows have tolerance 0, so they must match exactly.
struct MktCase {
    const char* Name;
    std::vector<float> Values;
    int First, Last;
    double Energy, Low, High;
    double Expected;
    double Tolerance;
};

// Adds nothing to the base class; it gives the table of cases a suite name of its own.
class DataTreeMkt : public ::testing::TestWithParam<MktCase> {};

TEST_P(DataTreeMkt, MeanKineticTemperature)
{
    const auto& c = GetParam();
    const CDataTreeBranch plot = PlotWith(c.Values);
    // The array form takes energy, low limit and high limit in this order, and must agree with the
    // form that takes them one by one.
    const double params[3] = {c.Energy, c.Low, c.High};
    EXPECT_NEAR(plot.GetMKT(c.First, c.Last, params), c.Expected, c.Tolerance) << c.Name;
    EXPECT_NEAR(plot.GetMKT(c.First, c.Last, c.Energy, c.Low, c.High), c.Expected, c.Tolerance) << c.Name;
}

// The mean weighs warm samples more: 20 and 30 average 25 but give 26.26. Equal samples give back
// their own value whatever the energy. In the range case 50 and -5 would break the limits, but
// they lie outside samples 1 to 2 and are not looked at.
INSTANTIATE_TEST_SUITE_P(
    DataTree, DataTreeMkt,
    ::testing::Values(
        MktCase{"two values", {20, 30}, 0, 1, 83.144, 0, 40, 26.26, 0.01},
        MktCase{"constant series", {25, 25, 25, 25}, 0, 3, 83.144, 0, 40, 25.0, 1e-9},
        MktCase{"single sample, other energy", {25}, 0, 0, 10.0, 0, 40, 25.0, 1e-9},
        // exp(-dH / RT) is far below the smallest double here; the result must still hold.
        MktCase{"constant series, large energy", {5, 5, 5}, 0, 2, 5000.0, 0, 40, 5.0, 1e-9},
        MktCase{"range picks the inner samples", {50, 20, 30, -5}, 1, 2, 83.144, 0, 40, 26.26, 0.01},
        MktCase{"no values", {}, 0, 0, 83.144, 0, 40, 999997.0, 0},
        MktCase{"value at the low limit", {10, 0, 20}, 0, 2, 83.144, 0, 40, 999998.0, 0},
        MktCase{"value at the high limit", {10, 40, 20}, 0, 2, 83.144, 0, 40, 999999.0, 0},
        MktCase{"above then below: the first decides", {10, 45, -3}, 0, 2, 83.144, 0, 40, 999999.0, 0},
        MktCase{"below then above: the first decides", {10, -3, 45}, 0, 2, 83.144, 0, 40, 999998.0, 0},
        MktCase{"reserved value counts as a reading above the limit", {10, 999997}, 0, 1, 83.144, 0, 40,
                999999.0, 0}));

TEST(DataTreeBranch, MktOfDataSetIsNotAvailable)
{
    const double params[3] = {83.144, 0, 40};
    EXPECT_EQ(CDataTreeBranch().GetMKT(0, 0, params), 999997.0);
    // The code for a missing result is turned into text by the formatter, so it can be passed on
    // like any other sample value.
    EXPECT_EQ(FormatSampleValue(CDataTreeBranch().GetMKT(0, 0, params)), "N/A");
}

// ---------------------------------------------------------------------------- insertion and order

TEST_F(DataTreeFixture, AddDataSetAndPlotFillTheRecord)
{
    CDataTreeBranch* set = List.AddDataSet(10, "Fridge");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsDataSet());
    EXPECT_EQ(set->Name, "Fridge");
    // AddDataSet does not keep the defaults of a bare record: the time is 17:16 instead of 17:46,
    // and the sensor index 0 instead of 0xFF.
    EXPECT_EQ(set->StartTime, CPreciseTime(2002, 6, 17, 17, 16, 0, 0, 0, 0));
    EXPECT_EQ(set->SensorIndex, 0);

    // The interval, channel, sensor index and sensor type are all different numbers, so two
    // arguments stored in each other's place would be noticed.
    CDataTreeBranch* plot = List.AddPlot(10, 11, {0, 1}, {4.5f, 5.5f}, "Temperature", 300, "°C",
                                         CPreciseTime(2024, 3, 1, 8, 0, 0, 0, 0, 0), 7, 3, -40.0f, 80.0f, 4);
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->IsPlot());
    EXPECT_EQ(plot->Id, 11u);
    EXPECT_EQ(plot->Name, "Temperature");
    EXPECT_EQ(plot->Unit, "°C");
    EXPECT_EQ(plot->IntervalSeconds, 300);
    EXPECT_EQ(plot->StartTime, CPreciseTime(2024, 3, 1, 8, 0, 0, 0, 0, 0));
    EXPECT_EQ(plot->ChannelNumber(), 7);
    EXPECT_EQ(plot->SensorIndex, 3);
    EXPECT_EQ(plot->ScaleMinimum, -40.0f);
    EXPECT_EQ(plot->ScaleMaximum, 80.0f);
    EXPECT_EQ(plot->SensorType, 4);
    EXPECT_EQ(*plot->Times, (std::vector<float>{0, 1}));
    EXPECT_EQ(*plot->Values, (std::vector<float>{4.5f, 5.5f}));
    EXPECT_TRUE(plot->Gaps.empty());
    EXPECT_TRUE(plot->Annotations.empty());
    EXPECT_EQ(List.FindBranch(11), plot);
}

TEST_F(DataTreeFixture, EachDataSetIsFollowedByItsPlots)
{
    List.AddDataSet(1, "A");
    Plot(1, 2);
    List.AddDataSet(3, "B");
    Plot(3, 4);
    Plot(1, 5);   // goes after A's last plot, before B
    Plot(99, 6);  // no such data set: at the end
    Plot(3, 7);   // after B's last plot, that is after 4 (6 also follows B)
    // Position alone does not decide: 6 already stands behind B's plot 4, but it was added for
    // data set 99, so 7 goes in before it.
    EXPECT_EQ(Order(), (std::vector<DWORD>{1, 2, 5, 3, 4, 6, 7}));
    EXPECT_EQ(List.GetAt(-1), nullptr);
    EXPECT_EQ(List.GetAt(List.GetCount()), nullptr);
}

TEST_F(DataTreeFixture, RecordsKeepTheirAddressesWhileTheListGrows)
{
    CDataTreeBranch* firstSet = List.AddDataSet(1, "first");
    CDataTreeBranch* firstPlot = Plot(1, 2, {7, 8});
    std::vector<CDataTreeBranch*> kept = {firstSet, firstPlot};
    // The ids 100 to 2098 in steps of 2 make 1000 rounds of two records; with the first two that
    // is 2002. Callers hold on to these pointers, so neither growth nor an insertion in the middle
    // may move a record.
    for (DWORD id = 100; id < 2100; id += 2) {
        kept.push_back(List.AddDataSet(id, "set"));
        kept.push_back(Plot(1, id + 1));  // inserted in the middle, after the first set's plots
    }
    EXPECT_EQ(List.GetCount(), 2002);
    EXPECT_EQ(firstSet->Name, "first");
    EXPECT_EQ((*firstPlot->Values)[1], 8.0f);
    for (CDataTreeBranch* record : kept)
        EXPECT_EQ(List.FindBranch(record->Id), record);
}

TEST_F(DataTreeFixture, PaletteIsTakenInTurnAndWrapsAfterEight)
{
    const COLORREF palette[8] = {0x0000FF, 0x00B700, 0xFF0000, 0x3E9EFF, 0x800080, 0x399350, 0xFF00FF, 0x008080};
    // The position is global and any earlier test that added a plot has moved it, so the expected
    // colours hold only after this reset.
    NextPlotColor = 0;
    List.AddDataSet(1, "A");
    std::vector<COLORREF> colours;
    for (DWORD id = 2; id < 11; ++id)
        colours.push_back(Plot(1, id)->PlotColor);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(colours[static_cast<std::size_t>(i)], palette[i]) << i;
    EXPECT_EQ(colours[8], 0x0000FFu);  // the ninth plot starts again

    // Clearing the data does not reset the position, and a second list shares it.
    List.RemoveAll();
    // Nine plots have used positions 0 to 7 and then 0 again, so the next is 1. Adding a data set
    // takes no colour, as the following plot still gets palette[1].
    List.AddDataSet(1, "A");
    EXPECT_EQ(Plot(1, 2)->PlotColor, palette[1]);
    CDataTreeList other;
    other.AddDataSet(1, "B");
    EXPECT_EQ(other.AddPlot(1, 2, {0}, {0}, "p", 1, "", CPreciseTime(), 0, 0, 0, 0, 1)->PlotColor, palette[2]);
}

// ---------------------------------------------------------------------------- lookups

TEST_F(DataTreeFixture, Lookups)
{
    // The finished list holds the ids 1, 2, 3, 4, 5, 6 at indices 0 to 5, with data sets at 1, 4
    // and 6. The indices expected below are read from this layout.
    CDataTreeBranch* a = List.AddDataSet(1, "A");
    a->SourceKey = "/data/a.cvd";
    CDataTreeBranch* a1 = Plot(1, 2, {1}, "Temperature");
    CDataTreeBranch* a2 = Plot(1, 3, {1}, "Humidity");
    a2->SourceKey = "/data/b.cvd";  // a plot never answers a key lookup
    CDataTreeBranch* b = List.AddDataSet(4, "B");
    b->SourceKey = "/data/b.cvd";
    CDataTreeBranch* b1 = Plot(4, 5, {1}, "Temperature");
    CDataTreeBranch* c = List.AddDataSet(6, "Humidity");

    EXPECT_EQ(List.FindBranch(5), b1);
    EXPECT_EQ(List.FindBranch(0), nullptr);
    EXPECT_EQ(List.FindIndex(4), 3);
    EXPECT_EQ(List.FindIndex(77), -1);
    EXPECT_EQ(List.FindByName("Temperature"), a1);  // the first of either kind
    // Plot 3 and data set 6 share this name; the plot stands earlier in the list and wins.
    EXPECT_EQ(List.FindByName("Humidity"), a2);
    EXPECT_EQ(List.FindByName("humidity"), nullptr);  // names compare case-sensitively
    EXPECT_EQ(List.FindDataSetByKey("/data/b.cvd"), b);
    EXPECT_EQ(List.FindDataSetByKey("/data/A.cvd"), nullptr);

    EXPECT_EQ(List.GetNextDataSet(1), b);
    // The search may start from a plot: from plot 3 it goes on to the data set after its own.
    EXPECT_EQ(List.GetNextDataSet(3), b);
    EXPECT_EQ(List.GetNextDataSet(5), c);
    EXPECT_EQ(List.GetNextDataSet(6), nullptr);
    EXPECT_EQ(List.GetNextDataSet(77), nullptr);

    EXPECT_EQ(List.GetNextPlot(1), a1);        // a data set: its first plot
    EXPECT_EQ(List.GetNextPlot(2), a2);        // a plot: the next of its data set
    EXPECT_EQ(List.GetNextPlot(3), nullptr);   // the last plot of a data set
    EXPECT_EQ(List.GetNextPlot(6), nullptr);   // a data set without plots, at the end
    EXPECT_EQ(List.GetNextPlot(77), nullptr);

    EXPECT_EQ(List.GetPlotCount(1), 2);
    EXPECT_EQ(List.GetPlotCount(6), 0);
    EXPECT_EQ(List.GetPlotCount(77), 0);
    EXPECT_EQ(List.GetLastPlotIndex(1), 2);
    EXPECT_EQ(List.GetLastPlotIndex(6), 5);  // no plots: the data set itself
    EXPECT_EQ(List.GetLastPlotIndex(77), -1);

    std::string name = "old";
    EXPECT_EQ(List.GetDataSetName(name, 3), "A");
    EXPECT_EQ(List.GetDataSetName(4), "B");  // a data set names itself
    EXPECT_EQ(List.GetDataSetName(name, 77), "");
    EXPECT_EQ(List.GetDataSetId(5), 4u);
    EXPECT_EQ(List.GetDataSetId(1), 1u);
    // Id 0 stands for "not found" here, which is why no record should use it.
    EXPECT_EQ(List.GetDataSetId(77), 0u);
}

TEST_F(DataTreeFixture, DewPointPlotIsFoundOnlyInItsDataSet)
{
    List.AddDataSet(1, "A");
    Plot(1, 2);
    List.AddDataSet(3, "B");
    // A source of 0 marks a plot that is no dew point plot, so the search has to pass over plot 4
    // and reach plot 5.
    Plot(3, 4)->DewPointSource = 0;
    CDataTreeBranch* dew = Plot(3, 5);
    dew->DewPointSource = 2;
    EXPECT_EQ(List.FindDewPointPlot(1), nullptr);
    EXPECT_EQ(List.FindDewPointPlot(3), dew);
    EXPECT_EQ(List.FindDewPointPlot(77), nullptr);
}

TEST_F(DataTreeFixture, SetDisplayedReturnsTheCheckImage)
{
    List.AddDataSet(1, "A");
    CDataTreeBranch* plot = Plot(1, 2);
    // The result is 2 for shown, 1 for hidden and 0 for an unknown id, so a caller can tell a
    // hidden plot from a missing one.
    EXPECT_EQ(List.SetDisplayed(2, 1), 2);
    EXPECT_EQ(plot->Displayed, 1);
    EXPECT_EQ(List.SetDisplayed(2, 0), 1);
    EXPECT_EQ(plot->Displayed, 0);
    EXPECT_EQ(List.SetDisplayed(77, 1), 0);  // unknown id: nothing changes
}

// ---------------------------------------------------------------------------- removal

TEST_F(DataTreeFixture, RemoveDataSetTakesItsPlotsAndStopsAtTheNextDataSet)
{
    List.AddDataSet(1, "A");
    Plot(1, 2);
    Plot(1, 3);
    List.AddDataSet(4, "B");
    Plot(4, 5);
    List.AddDataSet(6, "C");

    List.RemoveDataSet(77);  // unknown id: nothing happens
    EXPECT_EQ(List.GetCount(), 6);

    // The three removals cover a data set in the middle, the first one, and one without plots at
    // the end.
    List.RemoveDataSet(4);
    EXPECT_EQ(Order(), (std::vector<DWORD>{1, 2, 3, 6}));
    List.RemoveDataSet(1);
    EXPECT_EQ(Order(), (std::vector<DWORD>{6}));
    List.RemoveDataSet(6);
    EXPECT_EQ(List.GetCount(), 0);
}

TEST_F(DataTreeFixture, RemoveDataSetWithAPlotIdTakesTheFollowingPlots)
{
    List.AddDataSet(1, "A");
    Plot(1, 2);
    Plot(1, 3);
    Plot(1, 4);
    List.AddDataSet(5, "B");
    Plot(5, 6);
    // Removal starts at the record with this id and runs to the next data set: 3 and 4 go, while
    // plot 2 and data set 1 before them stay.
    List.RemoveDataSet(3);
    EXPECT_EQ(Order(), (std::vector<DWORD>{1, 2, 5, 6}));
}

TEST_F(DataTreeFixture, RemoveBranchTakesOneRecord)
{
    List.AddDataSet(1, "A");
    Plot(1, 2);
    CDataTreeBranch* second = Plot(1, 3);
    EXPECT_EQ(List.RemoveBranch(nullptr), FALSE);
    // A record is matched by its id and not by its address, so this one fails because the list has
    // no 77, not because it lives outside the list.
    CDataTreeBranch stranger;
    stranger.Id = 77;
    EXPECT_EQ(List.RemoveBranch(&stranger), FALSE);
    EXPECT_EQ(List.RemoveBranch(second), TRUE);
    EXPECT_EQ(Order(), (std::vector<DWORD>{1, 2}));

    // A copy held outside the list removes the stored record of its id.
    const CDataTreeBranch copy = *List.FindBranch(2);
    EXPECT_EQ(List.RemoveBranch(&copy), TRUE);
    EXPECT_EQ(Order(), (std::vector<DWORD>{1}));
}

TEST_F(DataTreeFixture, RemovingASourcePlotClearsTheReferencesToIt)
{
    List.AddDataSet(1, "A");
    Plot(1, 2);
    Plot(1, 3);
    CDataTreeBranch* histogramOf2 = Plot(1, 4);
    histogramOf2->AnalysisKind = ANALYSIS_HISTOGRAM;
    // This histogram sits beside its source, while the one for plot 3 is in another data set;
    // references must be cleared across the whole list.
    histogramOf2->SourcePlotId = 2;
    List.AddDataSet(5, "B");
    CDataTreeBranch* histogramOf3 = Plot(5, 6);
    histogramOf3->SourcePlotId = 3;
    CDataTreeBranch* unrelated = Plot(5, 7);
    unrelated->SourcePlotId = 99;

    EXPECT_EQ(List.RemoveBranch(List.FindBranch(2)), TRUE);
    EXPECT_EQ(histogramOf2->SourcePlotId, 0u);
    EXPECT_EQ(histogramOf3->SourcePlotId, 3u);

    // The list is 1, 3, 4, 5, 6, 7 at this point. histogramOf2 is plot 4 and goes with this call,
    // so its pointer is not used again.
    List.RemoveDataSet(3);  // a plot id: plot 3 and the histogram after it go
    EXPECT_EQ(Order(), (std::vector<DWORD>{1, 5, 6, 7}));
    EXPECT_EQ(histogramOf3->SourcePlotId, 0u);
    // Plot 99 was never in the list, so nothing removed matches it and the reference stays as it
    // was.
    EXPECT_EQ(unrelated->SourcePlotId, 99u);
}

TEST_F(DataTreeFixture, RemoveAllEmptiesTheList)
{
    List.AddDataSet(1, "A");
    Plot(1, 2);
    // The data set records go as well as the plots, so afterwards both the count and a lookup by
    // id must come up empty.
    List.RemoveAll();
    EXPECT_EQ(List.GetCount(), 0);
    EXPECT_EQ(List.FindBranch(2), nullptr);
}
