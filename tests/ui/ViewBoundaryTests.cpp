// The graph and the table on nothing but the narrow interfaces they are given: a document
// that holds settings and a data tree and records what it is told, and a main window that
// records the command states. No data map, no main frame, no other view: the graph tells
// the document which plots it shows and keeps its commands through the frame interface;
// without a document both views fall back to the one default date format.
#include "app/ViewDocumentInterface.h"
#include "app/ViewFrameInterface.h"
#include "core/DataTree.h"
#include "graph/GraphView.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "storage/Settings.h"
#include "table/TableView.h"
#include "table/grid/GridCtrl.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

class RecordingFrame : public IViewFrame {
public:
    void EnableViewCommand(ViewCommand command, BOOL enable) override { Enabled[command] = enable; }
    void CheckViewCommand(ViewCommand command, BOOL check) override { Checked[command] = check; }
    void SetAlarmPlotNames(const std::vector<std::string>& names) override { AlarmPlots = names; }
    void SelectAlarmPlot(int index) override { SelectedAlarmPlot = index; }
    BOOL IsViewCommandOffered(ViewCommand) const override { return TRUE; }

    std::map<ViewCommand, BOOL> Enabled;
    int SelectedAlarmPlot = -1;
    std::map<ViewCommand, BOOL> Checked;
    std::vector<std::string> AlarmPlots;
};

class RecordingDocument : public IViewDocument {
public:
    const CSettings& GetSettings() const override { return Settings; }
    const CDataTreeList& GetDataTree() const override { return Tree; }
    IViewFrame* GetViewFrame() const override { return const_cast<RecordingFrame*>(&Frame); }
    BOOL IsDefaultZoomActive() const override { return DefaultZoom; }
    void GraphViewReady(CGraphView& view) override { ReadyGraph = &view; }
    void TableViewReady(CTableView& view) override { ReadyTable = &view; }
    void PlotShownChanged(DWORD plotId, BYTE shown) override { Shown.emplace_back(plotId, shown); }
    void AlarmLevelsHidden() override { ++AlarmLevelsHiddenCount; }
    void SetDefaultZoomActive(BOOL active) override { DefaultZoom = active; }
    void SetDefaultZoomWindow(const CPreciseTime& start, const CPreciseTime& end) override
    {
        Settings.DefaultZoomStart = start;
        Settings.DefaultZoomEnd = end;
    }
    void StoreScaleRange(WORD sensorType, double minimum, double maximum) override
    {
        Settings.ScaleRanges[sensorType] = {minimum, maximum};
    }
    void MarkGraphFormatChanged() override { ++FormatChanges; }
    const CSensorsDefinition* GetDefinedSensors() const override { return nullptr; }
    void CursorSampleChanged(DWORD plotId, int sample) override { CursorSamples.emplace_back(plotId, sample); }
    void OpenGraphProperties() override {}
    void ShownDataChanged() override {}

    CSettings Settings;
    CDataTreeList Tree;
    RecordingFrame Frame;
    CGraphView* ReadyGraph = nullptr;
    CTableView* ReadyTable = nullptr;
    std::vector<std::pair<DWORD, BYTE>> Shown;
    int AlarmLevelsHiddenCount = 0;
    BOOL DefaultZoom = FALSE;
    int FormatChanges = 0;
    std::vector<std::pair<DWORD, int>> CursorSamples;
};

const CPreciseTime& July4() {
    static const CPreciseTime start(2008, 7, 4, 10, 0, 0);
    return start;
}

class ViewBoundary : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock.Install();
        Doc.Tree.AddDataSet(1, "Fridge");
    }

    CDataTreeBranch* AddPlot(DWORD id, const std::string& name, WORD type, FloatArray values)
    {
        FloatArray times;
        for (std::size_t i = 0; i < values.size(); ++i)
            times.push_back(static_cast<float>(i));
        return Doc.Tree.AddPlot(1, id, std::move(times), std::move(values), name, 60, "", July4(), 0xFFFF, 0xFF,
                                -40.0f, 80.0f, type);
    }

    CVirtualClock Clock;
    CScriptedPrompts Prompts;
    CPromptsScope PromptsInstalled{&Prompts};
    RecordingDocument Doc;
};

}  // namespace

TEST_F(ViewBoundary, TheGraphTellsTheDocumentWhatItShowsAndKeepsItsCommandsInTheFrame)
{
    CDataTreeBranch* temperature = AddPlot(2, "Temperature", 1, {4, 5, 6});
    CDataTreeBranch* humidity = AddPlot(3, "Humidity", 2, {40, 41, 42});
    CGraphView graph(&Doc);
    graph.resize(600, 400);
    graph.OnInitialUpdate();
    EXPECT_EQ(Doc.ReadyGraph, &graph);
    EXPECT_EQ(Doc.Frame.Enabled[ViewCommand::GraphProperties], FALSE);
    EXPECT_GE(Doc.AlarmLevelsHiddenCount, 1);  // the first update starts without alarm lines

    for (CDataTreeBranch* plot : {temperature, humidity}) {
        const short slot = graph.CreateGraph(plot, -1);
        ASSERT_GE(slot, 0);
        graph.AddPlot(slot, TRUE);
    }
    EXPECT_EQ(Doc.Shown, (std::vector<std::pair<DWORD, BYTE>>{{2, 1}, {3, 1}}));
    EXPECT_EQ(Doc.Frame.Enabled[ViewCommand::GraphProperties], TRUE);
    EXPECT_EQ(Doc.Frame.Enabled[ViewCommand::DewPointInternal], TRUE);
    EXPECT_EQ(Doc.Frame.Enabled[ViewCommand::DewPointExternal], FALSE);
    EXPECT_EQ(Doc.Frame.AlarmPlots, (std::vector<std::string>{"Temperature", "Humidity"}));

    // Without humidity there is no dew point; the last plot gone, no graph commands.
    Doc.Shown.clear();
    graph.RemovePlot(3, -1);
    EXPECT_EQ(Doc.Frame.Enabled[ViewCommand::DewPointInternal], FALSE);
    EXPECT_EQ(Doc.Frame.Checked[ViewCommand::DewPointInternal], FALSE);
    EXPECT_EQ(Doc.Frame.AlarmPlots, std::vector<std::string>{"Temperature"});
    graph.RemovePlot(2, -1);
    EXPECT_EQ(Doc.Frame.Enabled[ViewCommand::GraphProperties], FALSE);
    EXPECT_TRUE(Doc.Frame.AlarmPlots.empty());
    // Each plot was reported taken away (the re-sent one shown again in between).
    EXPECT_EQ(Doc.Shown.back(), (std::pair<DWORD, BYTE>{2, 0}));
    EXPECT_NE(std::find(Doc.Shown.begin(), Doc.Shown.end(), std::pair<DWORD, BYTE>{3, 0}), Doc.Shown.end());
}

TEST_F(ViewBoundary, TheTableReadsTheDocumentsTreeAndSettings)
{
    CDataTreeBranch* temperature = AddPlot(2, "Temperature", 1, {4.5f, 5.5f});
    Doc.Settings.Celsius = 0;
    Doc.Settings.TemperatureDecimals = 1;
    Doc.Settings.DateFormat = 0;
    CTableView table(&Doc);
    table.resize(700, 500);
    table.OnInitialUpdate();
    EXPECT_EQ(Doc.ReadyTable, &table);

    ASSERT_EQ(table.AddDataSet(temperature, Doc.Settings.Celsius), 0);
    std::string text;
    COLORREF colour = 0;
    ASSERT_TRUE(table.GetSampleCell(*temperature, 1, text, colour));
    EXPECT_EQ(text, "41.9");  // 5.5 °C in °F with one decimal
    EXPECT_EQ(table.FormatRowTime(1), "04-07-08 10:01:00");
    // Row 0 of the column names the plot's data set, read from the document's tree.
    EXPECT_EQ(table.Grid->GetItemText(0, table.FirstDataColumn), "Fridge");
}

TEST_F(ViewBoundary, WithoutADocumentBothViewsUseTheDefaultDateFormat)
{
    CDataTreeBranch* temperature = AddPlot(2, "Temperature", 1, {4, 5});
    CTableView table(nullptr);
    table.resize(700, 500);
    table.OnInitialUpdate();
    ASSERT_EQ(table.AddDataSet(temperature, TRUE), 0);

    CGraphView graph(nullptr);
    graph.OnInitialUpdate();

    const std::string expected = "04-Jul-08 10:01:00";
    EXPECT_EQ(table.FormatRowTime(1), expected);
    EXPECT_EQ(graph.FormatTimeAxis(July4(), 60, 0, 1, 1, 0), expected);
    EXPECT_EQ(CSettings().DateFormat, DefaultDateFormat());
}
