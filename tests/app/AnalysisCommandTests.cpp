// The Analysis commands and the dew point in the running program: a histogram made from the
// plot shown, re-binned in place, and its refusals; the F0 plot; the functions' parameters
// and their refusals; the dew-point plot made, refilled and removed with its menu check;
// and the graph telling a histogram from any other plot by its analysis kind.
#include "CommaLocale.h"
#include "DataFixture.h"
#include "DialogFixture.h"

#include "app/CommandIds.h"
#include "core/Analysis.h"
#include "graph/StatisticsBar.h"
#include "graph/analysis/AnalysisMessages.h"
#include "graph/control/GraphControl.h"
#include "platform/qt/ModalRunner.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const CPreciseTime JULY_4(2008, 7, 4, 9, 30, 0);

std::string EditText(QDialog& dialog, int id)
{
    return Control<QLineEdit>(dialog, id)->text().toStdString();
}

class AnalysisCommands : public DataProgram {
protected:
    void SetUp() override
    {
        DataProgram::SetUp();
        ASSERT_TRUE(Start());
    }

    CDataTreeBranch* Show(const std::vector<PlotSpec>& channels)
    {
        return ShowRecording("Oven", JULY_4, 60, channels);
    }

    // The histogram dialog answered with these texts (none: as it opens) and OK.
    std::vector<std::string> RunHistogram(const std::vector<std::string>& texts = {})
    {
        std::vector<std::string> shown;
        CModalHandlerScope handler([&](QDialog& dialog) {
            shown = {EditText(dialog, 4967), EditText(dialog, 4969), EditText(dialog, 4972)};
            const int ids[3] = {4967, 4969, 4972};
            for (std::size_t k = 0; k < texts.size(); ++k)
                Control<QLineEdit>(dialog, ids[k])->setText(QString::fromStdString(texts[k]));
            return Press(dialog, 4964);
        });
        Doc().OnCommand(ID_ANALYSIS_HISTOGRAM);
        return shown;
    }

    CDataTreeBranch* Last(const CDataTreeBranch* set) { return PlotsOf(set).back(); }
};

}  // namespace

TEST_F(AnalysisCommands, AHistogramOfTheShownPlotIsShownAloneAsABarGraph)
{
    CDataTreeBranch* set = Show({Channel("Probe", 1, {4.0f, 4.5f, 20.0f, -70.0f, 999999.0f})});
    CDataTreeBranch* probe = PlotsOf(set)[0];
    EXPECT_EQ(RunHistogram(), (std::vector<std::string>{"-50", "10", "120"}));

    ASSERT_EQ(PlotsOf(set).size(), 2u);
    CDataTreeBranch* histogram = Last(set);
    EXPECT_EQ(histogram->Name, "Histogram(Probe)");
    EXPECT_EQ(histogram->AnalysisKind, ANALYSIS_HISTOGRAM);
    EXPECT_EQ(histogram->SourcePlotId, probe->Id);
    EXPECT_EQ(histogram->HistogramFirstIndex, 0.0);
    EXPECT_EQ(histogram->HistogramLastIndex, 4.0);
    // 18 bins after the leading point; the reserved value counts nowhere, 20 counts in
    // the bin at 20, -70 in the first bin.
    ASSERT_EQ(histogram->Values->size(), 19u);
    EXPECT_EQ((*histogram->Times)[0], -60.0f);
    EXPECT_EQ((*histogram->Times)[1], -50.0f);
    EXPECT_EQ((*histogram->Times)[18], 120.0f);
    EXPECT_EQ((*histogram->Values)[1], 25.0f);   // -70
    EXPECT_EQ((*histogram->Values)[7], 50.0f);   // 4.0 and 4.5, in the bin at 10
    EXPECT_EQ((*histogram->Values)[8], 25.0f);   // 20
    EXPECT_EQ(histogram->ScaleMaximum, 50.0f);

    EXPECT_EQ(Graph().BarGraphMode, 1);
    ASSERT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().Plots[0].Branch, histogram);
    EXPECT_EQ(histogram->Displayed, 1);
    EXPECT_EQ(probe->Displayed, 0);
    EXPECT_EQ(Table().ShownDataSetCount, 0);
    EXPECT_EQ(Graph().ShownSessionItem, set->Id);
    CGraphControl& ctrl = Graph().Graph();
    EXPECT_EQ(ctrl.Axes().Item(1)->Caption(), "Histogram(Probe)(C)");
    EXPECT_EQ(ctrl.Axes().Item(2)->Caption(), "%");

    // The histogram's bar under cursor 1: from the bin before up to its own, filled.
    const CGraphAnnotation* highlight = ctrl.Annotations().Item(1);
    EXPECT_FALSE(highlight->Visible());
    Graph().OnGraphBarCommand(ID_GRAPHBAR_CURSOR);
    ASSERT_EQ(Graph().CursorCount, 1);
    ctrl.Cursors().Item(1)->SetPointIndex(7);
    Graph().OnCursorChange();
    EXPECT_TRUE(highlight->Visible());
    EXPECT_EQ(highlight->Shape().XCoordinates(), (std::vector<double>{0, 0, 10, 10}));
    EXPECT_EQ(highlight->Shape().YCoordinates(), (std::vector<double>{0, 50, 50, 0}));
    EXPECT_EQ(highlight->Shape().FillColor(), MakeRgb(155, 205, 255));
    EXPECT_EQ(highlight->Plot(), ctrl.Plots().Item(3));
    Graph().RemoveCursors();
    EXPECT_FALSE(highlight->Visible());
}

TEST_F(AnalysisCommands, HistogramOnAHistogramRebinsItInPlaceOverItsFirstRange)
{
    CDataTreeBranch* set = Show({Channel("Probe", 1, {1, 2, 3, 4, 5, 6, 7, 8})});
    Graph().SetAxisRange(1, 2.0, 5.0);  // the samples 2 to 5 are visible
    RunHistogram();
    CDataTreeBranch* histogram = Last(set);
    EXPECT_EQ(histogram->HistogramFirstIndex, 2.0);
    EXPECT_EQ(histogram->HistogramLastIndex, 5.0);

    // Shown again with finer bins: the same plot, over the same samples 3 to 6.
    Graph().SetAxisRange(1, 0.0, 7.0);
    EXPECT_EQ(RunHistogram({"0", "1", "10"}), (std::vector<std::string>{"-50", "10", "120"}));
    EXPECT_EQ(PlotsOf(set).size(), 2u);
    EXPECT_EQ(Last(set), histogram);
    EXPECT_EQ(histogram->HistogramBinWidth, 1.0);
    ASSERT_EQ(histogram->Values->size(), 12u);
    EXPECT_EQ((*histogram->Values)[4], 25.0f);  // 3, in the bin at 3
    EXPECT_EQ((*histogram->Values)[7], 25.0f);  // 6
    EXPECT_EQ((*histogram->Values)[8], 0.0f);   // 7 is outside the range
    EXPECT_EQ(Graph().Plots[0].Branch, histogram);
    EXPECT_EQ(Graph().Graph().Plots().Item(3)->PointCount(), 12u);

    // Its source gone, it is refused without asking for bins.
    histogram->SourcePlotId = 0;
    int asked = 0;
    CModalHandlerScope handler([&](QDialog&) { return ++asked, 0; });
    Doc().OnCommand(ID_ANALYSIS_HISTOGRAM);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Prompts.Messages().back(), HISTOGRAM_SOURCE_GONE_MESSAGE);
}

TEST_F(AnalysisCommands, TheHistogramDialogRefusesBinsThatMakeNoHistogramAndStaysOpen)
{
    CDataTreeBranch* set = Show({Channel("Probe", 1, {1, 2, 3})});
    struct Case {
        const char* First;
        const char* Width;
        const char* Last;
    };
    const Case refused[] = {
        {"0", "0", "10"},        // no width
        {"0", "-1", "10"},       // a negative width
        {"0", "10", "-10"},      // the last bin at the first minus one width
        {"0", "10", "-25"},      // below it
        {"inf", "10", "120"},    // not a finite number
        {"0", "0.001", "10.001"},  // 10,002 bins
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.First) + " " + c.Width + " " + c.Last);
        bool stayedOpen = false;
        Prompts.Log.clear();
        CModalHandlerScope handler([&](QDialog& dialog) {
            Control<QLineEdit>(dialog, 4967)->setText(c.First);
            Control<QLineEdit>(dialog, 4969)->setText(c.Width);
            Control<QLineEdit>(dialog, 4972)->setText(c.Last);
            Press(dialog, 4964);
            stayedOpen = dialog.isVisible() && dialog.result() == 0;
            return Press(dialog, 4965);
        });
        Doc().OnCommand(ID_ANALYSIS_HISTOGRAM);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{HISTOGRAM_PARAMETERS_MESSAGE});
        EXPECT_EQ(PlotsOf(set).size(), 1u);
    }
    // 10,000 bins are taken.
    RunHistogram({"0", "1", "9999"});
    ASSERT_EQ(PlotsOf(set).size(), 2u);
    EXPECT_EQ(Last(set)->Values->size(), 10001u);
}

TEST_F(AnalysisCommands, InFahrenheitTheBinsShowInFahrenheitAndAreKeptInCelsius)
{
    CDataTreeBranch* set = Show({Channel("Probe", 1, {1, 2, 3})});
    Doc().ToggleTemperatureUnit();
    EXPECT_EQ(RunHistogram(), (std::vector<std::string>{"-58", "18", "248"}));
    const CDataTreeBranch* probe = PlotsOf(set)[0];
    EXPECT_EQ(probe->HistogramFirstBin, -50.0);
    EXPECT_EQ(probe->HistogramBinWidth, 10.0);
    EXPECT_EQ(probe->HistogramLastBin, 120.0);
    EXPECT_EQ(Graph().Graph().Axes().Item(1)->Caption(), "Histogram(Probe)(\u00B0F)");
}

TEST_F(AnalysisCommands, PlotsThatCannotBeAnalysedAreRefusedWithTheirMessages)
{
    CDataTreeBranch* set = Show({Channel("Door", 3, {0, 1, 0}), Channel("Humidity", 2, {40, 50, 60})});
    // Two plots and no cursor: which one?
    Doc().OnCommand(ID_ANALYSIS_HISTOGRAM);
    EXPECT_EQ(Prompts.Messages().back(), SELECT_PLOT_FIRST_MESSAGE);

    Doc().DisplayDataSet(set->Id);
    Graph().RemovePlot(PlotsOf(set)[1]->Id, -1);  // the door contact alone
    Doc().OnCommand(ID_ANALYSIS_HISTOGRAM);
    EXPECT_EQ(Prompts.Messages().back(), HISTOGRAM_CONTACT_MESSAGE);
    Doc().OnCommand(ID_ANALYSIS_F0);
    EXPECT_EQ(Prompts.Messages().back(), F0_TEMPERATURE_MESSAGE);
    EXPECT_EQ(PlotsOf(set).size(), 2u);
}

TEST_F(AnalysisCommands, TheF0PlotAddsTheTermOfEverySampleAndIsShownInTheTable)
{
    Doc().Settings.F0ReferenceTemperature = 121.0;
    Doc().Settings.F0ZValue = 10.0;
    CDataTreeBranch* set = Show({Channel("Probe", 4, {121, 121, 999997, 121, 111})});
    Doc().OnCommand(ID_ANALYSIS_F0);
    ASSERT_EQ(PlotsOf(set).size(), 2u);
    CDataTreeBranch* f0 = Last(set);
    EXPECT_EQ(f0->Name, "FO Pasteurization(Probe)");
    EXPECT_EQ(f0->AnalysisKind, ANALYSIS_F0);
    EXPECT_EQ(f0->SensorType, 255);
    EXPECT_EQ(f0->SensorIndex, 4);
    EXPECT_EQ(*f0->Values, (std::vector<float>{1.0f, 2.0f, 2.0f, 3.0f, 3.1f}));
    EXPECT_EQ(*f0->Times, (std::vector<float>{0, 1, 2, 3, 4}));
    EXPECT_EQ(f0->ScaleMaximum, 3.1f);

    EXPECT_EQ(Graph().BarGraphMode, 0);
    ASSERT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().Plots[0].Branch, f0);
    ASSERT_EQ(Table().ShownDataSetCount, 1);
    EXPECT_EQ(Table().ShownDataSets[0].Branch, f0);

    // An F0 plot is no temperature plot, and a histogram is none either.
    Doc().OnCommand(ID_ANALYSIS_F0);
    EXPECT_EQ(Prompts.Messages().back(), F0_TEMPERATURE_MESSAGE);
    EXPECT_EQ(PlotsOf(set).size(), 2u);
}

TEST_F(AnalysisCommands, TheGraphTellsAHistogramByItsAnalysisKind)
{
    CDataTreeBranch* set = Show({Channel("Probe", 1, {1, 2, 3}), Channel("F0", 255, {0, 1, 2}),
                                 Channel("Bins", 1, {-60, -50, -40})});
    std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    // An F0 plot that names its source is a line plot; a histogram whose source was the
    // first plot of its data set (no source id) is a bar graph.
    plots[1]->AnalysisKind = ANALYSIS_F0;
    plots[1]->SourcePlotId = plots[0]->Id;
    plots[2]->AnalysisKind = ANALYSIS_HISTOGRAM;
    plots[2]->SourcePlotId = 0;
    Graph().ClearGraph(TRUE);
    Doc().ToggleDisplayedPlot(plots[1]->Id);
    EXPECT_EQ(Graph().BarGraphMode, 0);
    EXPECT_EQ(Graph().Plots[0].Branch, plots[1]);
    Doc().ToggleDisplayedPlot(plots[2]->Id);
    EXPECT_EQ(Graph().BarGraphMode, 1);
    ASSERT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().Plots[0].Branch, plots[2]);
    EXPECT_EQ(Graph().Plots[0].Autoscale, 1);
}

TEST_F(AnalysisCommands, TheParametersDialogRefusesWrongValuesAndSavesGoodOnes)
{
    struct Case {
        int Edit;
        const char* Text;
    };
    const Case refused[] = {{1284, "0"}, {1284, "-5"}, {1283, "0"}, {1285, "20"}, {1285, "25"}, {1282, "abc"},
                            {1286, "nan"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(std::to_string(c.Edit) + " " + c.Text);
        Prompts.Log.clear();
        bool stayedOpen = false;
        CModalHandlerScope handler([&](QDialog& dialog) {
            Control<QLineEdit>(dialog, c.Edit)->setText(c.Text);
            Press(dialog, 1);
            stayedOpen = dialog.isVisible() && dialog.result() == 0;
            return Press(dialog, 2);
        });
        Doc().OnCommand(ID_ANALYSIS_PARAMETERS);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(Prompts.Messages().size(), 1u);
        EXPECT_EQ(Doc().Settings.MKTActivationEnergy, 100.0);
        EXPECT_EQ(Doc().Settings.MKTLowLimit, 0.0);
    }

    std::vector<std::string> shown;
    CModalHandlerScope handler([&](QDialog& dialog) {
        for (int id : {1284, 1285, 1286, 1282, 1283})
            shown.push_back(EditText(dialog, id));
        Control<QLineEdit>(dialog, 1284)->setText("83.144");
        Control<QLineEdit>(dialog, 1285)->setText("-5");
        Control<QLineEdit>(dialog, 1283)->setText(" 8.5 ");
        return Press(dialog, 1);
    });
    Doc().OnCommand(ID_ANALYSIS_PARAMETERS);
    EXPECT_EQ(shown, (std::vector<std::string>{"100", "0", "20", "121.1", "10"}));
    EXPECT_EQ(Doc().Settings.MKTActivationEnergy, 83.144);
    EXPECT_EQ(Doc().Settings.MKTLowLimit, -5.0);
    EXPECT_EQ(Doc().Settings.F0ZValue, 8.5);
    // Saved at once.
    CSettings reread;
    reread.FileName = Doc().Settings.FileName;
    reread.Load();
    EXPECT_EQ(reread.MKTActivationEnergy, 83.144);
}

// The dialogs show and read numbers with a decimal point whatever the user's locale, as
// the rest of the program does: a fraction typed or shown is taken as it stands.
TEST_F(AnalysisCommands, TheAnalysisDialogsKeepADecimalPointInACommaLocale)
{
    const CommaNumericLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";

    CDataTreeBranch* set = Show({Channel("Probe", 1, {1, 2, 3})});
    RunHistogram({"0", "0.5", "10"});
    EXPECT_TRUE(Prompts.Messages().empty());
    ASSERT_EQ(PlotsOf(set).size(), 2u);
    EXPECT_EQ(Last(set)->HistogramBinWidth, 0.5);

    // The parameters dialog taken as it opens keeps every value.
    Prompts.Log.clear();
    std::vector<std::string> shown;
    CModalHandlerScope handler([&](QDialog& dialog) {
        for (int id : {1284, 1285, 1286, 1282, 1283})
            shown.push_back(EditText(dialog, id));
        return Press(dialog, 1);
    });
    Doc().OnCommand(ID_ANALYSIS_PARAMETERS);
    EXPECT_EQ(shown, (std::vector<std::string>{"100", "0", "20", "121.1", "10"}));
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(Doc().Settings.F0ReferenceTemperature, 121.1);
}

TEST_F(AnalysisCommands, TheDewPointPlotIsMadeRefilledAndRemovedWithTheMenuCheck)
{
    CDataTreeBranch* set = Show({Channel("Temperature", 1, {20, 20, 999997}), Channel("Humidity", 2, {50, 100, 50}),
                                 Channel("Probe", 4, {30, 10, 5})});
    std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    EXPECT_TRUE(Frame().DewPointInternalEnabled);
    EXPECT_TRUE(Frame().DewPointExternalEnabled);

    Doc().OnCommand(ID_GRAPH_DEW_POINT_INTERNAL);
    ASSERT_EQ(PlotsOf(set).size(), 4u);
    CDataTreeBranch* dew = Last(set);
    EXPECT_EQ(dew->Name, "Dew Point");
    EXPECT_EQ(dew->SensorType, 200);
    EXPECT_EQ(dew->DewPointSource, 1);
    EXPECT_EQ(dew->DewPointPartner, plots[0]->Id);
    EXPECT_EQ(plots[0]->DewPointPartner, dew->Id);
    ASSERT_EQ(dew->Values->size(), 3u);
    EXPECT_NEAR((*dew->Values)[0], 9.4176, 0.0005);
    EXPECT_NEAR((*dew->Values)[1], 20.0, 1e-4);
    EXPECT_EQ((*dew->Values)[2], 999997.0f);
    EXPECT_TRUE(Frame().DewPointInternalChecked);
    EXPECT_FALSE(Frame().DewPointExternalChecked);
    EXPECT_GE(Graph().FindPlotSlot(dew->Id), 0);
    EXPECT_EQ(Table().ShownDataSets[Table().ShownDataSetCount - 1].Branch, dew);

    // The external source: the same plot recomputed, the checks swap.
    Doc().OnCommand(ID_GRAPH_DEW_POINT_EXTERNAL);
    ASSERT_EQ(PlotsOf(set).size(), 4u);
    EXPECT_EQ(Last(set), dew);
    EXPECT_EQ(dew->DewPointSource, 2);
    EXPECT_EQ(dew->DewPointPartner, plots[2]->Id);
    EXPECT_EQ(plots[0]->DewPointPartner, 0u);
    EXPECT_NEAR((*dew->Values)[0], ComputeDewPoint(30.0f, 50.0f), 1e-4);
    EXPECT_FALSE(Frame().DewPointInternalChecked);
    EXPECT_TRUE(Frame().DewPointExternalChecked);
    EXPECT_GE(Graph().FindPlotSlot(dew->Id), 0);

    // Checked: the command takes it away from the graph, the table, the tree and the map.
    const DWORD id = dew->Id;
    Doc().OnCommand(ID_GRAPH_DEW_POINT_EXTERNAL);
    EXPECT_EQ(PlotsOf(set).size(), 3u);
    EXPECT_EQ(Doc().DataTree.FindBranch(id), nullptr);
    EXPECT_EQ(Graph().FindPlotSlot(id), -1);
    for (int i = 0; i < Table().ShownDataSetCount; ++i)
        EXPECT_NE(Table().ShownDataSets[i].Branch->Id, id);
    EXPECT_EQ(Map().ItemFromHandle(id), nullptr);
    EXPECT_EQ(plots[2]->DewPointPartner, 0u);
    EXPECT_FALSE(Frame().DewPointExternalChecked);

    // A check with no dew-point plot behind it is cleared and nothing else happens.
    Frame().DewPointInternalChecked = 1;
    Doc().OnCommand(ID_GRAPH_DEW_POINT_INTERNAL);
    EXPECT_FALSE(Frame().DewPointInternalChecked);
    EXPECT_EQ(PlotsOf(set).size(), 3u);
}

TEST_F(AnalysisCommands, NoDewPointForPlotsOfDifferentLengthsOrOnAFullGraph)
{
    CDataTreeBranch* uneven = Show({Channel("Temperature", 1, Ramp(100)), Channel("Humidity", 2, Ramp(99, 1))});
    Doc().OnCommand(ID_GRAPH_DEW_POINT_INTERNAL);
    EXPECT_EQ(PlotsOf(uneven).size(), 2u);
    EXPECT_FALSE(Frame().DewPointInternalChecked);

    std::vector<PlotSpec> eight = {Channel("Temperature", 1, {20, 21}), Channel("Humidity", 2, {50, 60})};
    for (int k = 0; k < 6; ++k)
        eight.push_back(Channel("Volts " + std::to_string(k), 7, {1, 2}));
    CDataTreeBranch* full = Show(eight);
    ASSERT_EQ(Graph().PlotCount, 8);
    Prompts.Log.clear();
    Doc().OnCommand(ID_GRAPH_DEW_POINT_INTERNAL);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{DATAMAP_TOO_MANY_PLOTS_MESSAGE});
    EXPECT_EQ(PlotsOf(full).size(), 8u);
    EXPECT_FALSE(Frame().DewPointInternalChecked);
}

TEST_F(AnalysisCommands, TheCursorsChooseThePlotAndTheRange)
{
    CDataTreeBranch* set = Show({Channel("Probe", 1, {1, 2, 3, 4, 5, 6}), Channel("Core", 4, {121, 121, 121, 121, 121, 121})});
    Doc().Settings.F0ReferenceTemperature = 121.0;
    CGraphControl& ctrl = Graph().Graph();
    // One cursor on the second plot: that plot over the visible time range.
    CGraphCursor* first = ctrl.Cursors().Item(1);
    first->SetPlot(ctrl.Plots().Item(4));
    first->SetPointIndex(2);
    Graph().CursorCount = 1;
    Graph().SetAxisRange(1, 1.0, 3.0);
    Doc().OnCommand(ID_ANALYSIS_F0);
    CDataTreeBranch* f0 = Last(set);
    EXPECT_EQ(f0->Name, "FO Pasteurization(Core)");
    EXPECT_EQ(*f0->Values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(*f0->Times, (std::vector<float>{1, 2, 3}));

    // Two cursors (the second left of the first): the samples between them, on cursor 1's plot.
    Doc().DisplayDataSet(set->Id);
    Graph().RemovePlot(f0->Id, -1);
    ASSERT_EQ(Graph().PlotCount, 2);
    for (short c = 1; c <= 2; ++c) {
        CGraphCursor* cursor = ctrl.Cursors().Item(c);
        cursor->SetPlot(ctrl.Plots().Item(3));
        cursor->SetPointIndex(c == 1 ? 4 : 1);
    }
    Graph().CursorCount = 2;
    int first1 = -1;
    int last1 = -1;
    CDataTreeBranch* selected = nullptr;
    Graph().GetSelectedPlot(&first1, &last1, &selected);
    EXPECT_EQ(selected, PlotsOf(set)[0]);
    EXPECT_EQ(first1, 4);
    EXPECT_EQ(last1, 1);
    RunHistogram({"0", "1", "10"});
    CDataTreeBranch* histogram = Last(set);
    EXPECT_EQ(histogram->SourcePlotId, PlotsOf(set)[0]->Id);
    EXPECT_EQ(histogram->HistogramFirstIndex, 1.0);
    EXPECT_EQ(histogram->HistogramLastIndex, 4.0);
}

TEST_F(AnalysisCommands, AHistogramReadFromAFileIsStillAHistogramWithoutItsSource)
{
    CDataTreeBranch* set = Show({Channel("Probe", 1, {-3, 2, 3, 4})});
    RunHistogram({"0", "1", "5"});
    ASSERT_EQ(PlotsOf(set).size(), 2u);
    ASSERT_TRUE(Doc().SaveData(FALSE, set, FALSE, 0, 0));
    const std::string path = Doc().LastSavedFile;
    Doc().ClearData(FALSE);
    Doc().OpenFilePath = path;
    Doc().OpenFileName = std::filesystem::path(path).filename().string();
    Doc().OpenFileExt = "cvd";
    Doc().OpenDataFile();
    const std::vector<CDataTreeBranch*> sets = DataSetsOf(Doc().DataTree);
    ASSERT_EQ(sets.size(), 1u);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(sets[0]);
    ASSERT_EQ(plots.size(), 2u);
    CDataTreeBranch* histogram = plots[1];
    // Made from the first plot of its data set: the file keeps no link to its source.
    EXPECT_TRUE(histogram->IsHistogram());
    EXPECT_EQ(histogram->SourcePlotId, 0u);

    // Shown alone as bars.
    Doc().ToggleDisplayedPlot(histogram->Id);
    EXPECT_EQ(Graph().BarGraphMode, 1);
    ASSERT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().Plots[0].Branch, histogram);
    EXPECT_EQ(Graph().Plots[0].Autoscale, 1);

    // In the statistics bar its shares are never taken to Fahrenheit and it has no MKT.
    Doc().ToggleTemperatureUnit();
    Doc().OnCommand(ID_ANALYSIS_STATISTICS);
    const auto text = [this](int id) { return Graph().OwnStatisticsBar()->Column(id)->text().toStdString(); };
    EXPECT_EQ(text(IDC_STATISTICS_NAMES), "\tOven\nHistogram(Probe):\n");
    EXPECT_EQ(text(IDC_STATISTICS_MINIMA), "\nMin: 0.00\n");
    EXPECT_EQ(text(IDC_STATISTICS_MAXIMA), "\nMax: 25.00\n");
    EXPECT_EQ(text(IDC_STATISTICS_MKT), "\n\n");

    // No F0 of it, and no new bins without its source.
    Doc().OnCommand(ID_ANALYSIS_F0);
    EXPECT_EQ(Prompts.Messages().back(), F0_TEMPERATURE_MESSAGE);
    int asked = 0;
    CModalHandlerScope handler([&](QDialog&) { return ++asked, 0; });
    Doc().OnCommand(ID_ANALYSIS_HISTOGRAM);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Prompts.Messages().back(), HISTOGRAM_SOURCE_GONE_MESSAGE);
    EXPECT_EQ(PlotsOf(sets[0]).size(), 2u);
}
