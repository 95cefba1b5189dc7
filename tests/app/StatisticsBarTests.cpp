// The statistics bar in the running program: Analysis > Statistics switches it under the
// graph with its check mark, its columns and rows follow the plots shown, two cursors
// restrict it to the samples between them (and the printout agrees), the unit and the
// MKT parameters are followed, and the bar's own layout.
#include "DataFixture.h"
#include "DialogFixture.h"

#include "app/CommandIds.h"
#include "graph/GraphFrame.h"
#include "graph/StatisticsBar.h"
#include "graph/control/GraphControl.h"
#include "platform/qt/ModalRunner.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <string>
#include <vector>

namespace {

const CPreciseTime JULY_4(2008, 7, 4, 9, 30, 0);

class StatisticsBar : public DataProgram {
protected:
    void SetUp() override
    {
        DataProgram::SetUp();
        ASSERT_TRUE(Start());
        Graph().resize(640, 400);
    }

    CStatisticsBar& Bar() { return *Graph().OwnStatisticsBar(); }
    std::string Text(int id) { return Bar().Column(id)->text().toStdString(); }

    // Two cursors on the first plot at those sample positions.
    void PlaceCursors(double first, double second)
    {
        CGraphControl& ctrl = Graph().Graph();
        CGraphPlot* plot = ctrl.Plots().Item(3);
        for (short c = 1; c <= 2; ++c) {
            CGraphCursor* cursor = ctrl.Cursors().Item(c);
            cursor->SetPlot(plot);
            cursor->SetX(c == 1 ? first : second);
        }
        Graph().CursorCount = 2;
    }
};

}  // namespace

TEST_F(StatisticsBar, TheCommandSwitchesTheBarWithItsCheckMark)
{
    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, {4, 5, 6}), Channel("Humidity", 2, {40, 50, 60})});
    EXPECT_FALSE(Bar().isVisibleTo(&Graph()));

    Doc().OnCommand(ID_ANALYSIS_STATISTICS);
    EXPECT_EQ(Graph().StatisticsShown, 1);
    EXPECT_TRUE(Frame().StatisticsChecked);
    EXPECT_TRUE(Bar().isVisibleTo(&Graph()));
    // A header row for the data set's comment, then a row per plot.
    EXPECT_EQ(Bar().Rows(), 3);
    EXPECT_EQ(Bar().height(), 3 * STATISTICS_ROW_HEIGHT);
    EXPECT_EQ(Text(IDC_STATISTICS_NAMES), "\tFridge\nTemperature:\nHumidity:\n");
    EXPECT_EQ(Text(IDC_STATISTICS_MINIMA), "\nMin: 4.00\nMin: 40.00\n");
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 6.00\nMax: 60.00\n");
    EXPECT_EQ(Text(IDC_STATISTICS_AVERAGES), "\nAverage: 5.00\nAverage: 50.00\n");
    EXPECT_EQ(Text(IDC_STATISTICS_MKT), "\nMKT: 5.05\n\n");  // humidity has no MKT

    // The tool bar's button switches it off; the rows are remembered.
    Doc().OnCommand(ID_TOOLBAR_STATISTICS);
    EXPECT_EQ(Graph().StatisticsShown, 0);
    EXPECT_FALSE(Frame().StatisticsChecked);
    EXPECT_FALSE(Bar().isVisibleTo(&Graph()));
    EXPECT_EQ(Bar().Rows(), 3);
}

TEST_F(StatisticsBar, ContactPlotsTakeNoRowAndTheUnitAndMKTParametersAreFollowed)
{
    ShowRecording("Door", JULY_4, 60, {Channel("Contact", 3, {0, 1, 1}), Channel("Probe", 1, {10, 20, 30})});
    Doc().OnCommand(ID_ANALYSIS_STATISTICS);
    EXPECT_EQ(Bar().Rows(), 2);
    EXPECT_EQ(Text(IDC_STATISTICS_NAMES), "\tDoor\nProbe:\n");
    // 30 degrees lie above the MKT high limit of 20.
    EXPECT_EQ(Text(IDC_STATISTICS_MKT), "\nMKT: Above Limit\n");

    // Fahrenheit: minimum, maximum and average converted; the MKT stays in Celsius.
    Doc().ToggleTemperatureUnit();
    EXPECT_EQ(Text(IDC_STATISTICS_MINIMA), "\nMin: 50.00\n");
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 86.00\n");
    Doc().ToggleTemperatureUnit();

    // New parameters take effect at once.
    CModalHandlerScope handler([](QDialog& dialog) {
        Control<QLineEdit>(dialog, 1286)->setText("40");
        return Press(dialog, 1);
    });
    Doc().OnCommand(ID_ANALYSIS_PARAMETERS);
    EXPECT_EQ(Doc().Settings.MKTHighLimit, 40.0);
    EXPECT_EQ(Text(IDC_STATISTICS_MKT).substr(0, 6), "\nMKT: ");
    EXPECT_NE(Text(IDC_STATISTICS_MKT), "\nMKT: Above Limit\n");
}

TEST_F(StatisticsBar, WithOnlyContactPlotsTheSwitchedOnBarHasNoHeight)
{
    ShowRecording("Door", JULY_4, 60, {Channel("Contact", 3, {0, 1, 1})});
    Doc().OnCommand(ID_ANALYSIS_STATISTICS);
    EXPECT_EQ(Graph().StatisticsShown, 1);
    EXPECT_TRUE(Frame().StatisticsChecked);
    EXPECT_EQ(Bar().Rows(), 0);
    EXPECT_EQ(Bar().height(), 0);
}

TEST_F(StatisticsBar, TwoCursorsRestrictTheRangeAndThePrintoutUsesTheSameOne)
{
    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, {1, 2, 3, 4, 5, 6, 7, 8})});
    Doc().OnCommand(ID_ANALYSIS_STATISTICS);
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 8.00\n");

    // Cursor 2 may lie left of cursor 1: the samples from 2 to 5 either way.
    PlaceCursors(5.0, 2.0);
    Graph().UpdateStatistics();
    EXPECT_EQ(Text(IDC_STATISTICS_MINIMA), "\nMin: 3.00\n");
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 6.00\n");
    double a = 0.0;
    double b = 0.0;
    Graph().GetStatisticsRange(a, b);
    EXPECT_EQ(a, 5.0);
    EXPECT_EQ(b, 2.0);
    // The printed page has the box, with the bar's texts.
    StatisticsColumnsStruct printed;
    ASSERT_TRUE(Graph().GetPrintedStatistics(Doc().Settings, printed));
    EXPECT_EQ(printed.Names, Text(IDC_STATISTICS_NAMES));
    EXPECT_EQ(printed.Minima, Text(IDC_STATISTICS_MINIMA));
    EXPECT_EQ(printed.Maxima, Text(IDC_STATISTICS_MAXIMA));
    EXPECT_EQ(printed.Averages, Text(IDC_STATISTICS_AVERAGES));
    EXPECT_EQ(printed.MKTs, Text(IDC_STATISTICS_MKT));
    EXPECT_EQ(printed.Rows, Bar().Rows());

    // With one cursor the visible time axis counts again.
    Graph().CursorCount = 1;
    Graph().UpdateStatistics();
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 8.00\n");

    // The bar switched off: the page has no box.
    Doc().OnCommand(ID_ANALYSIS_STATISTICS);
    EXPECT_FALSE(Graph().GetPrintedStatistics(Doc().Settings, printed));
}

TEST_F(StatisticsBar, AVisibleRangeChangeAndAPlotReplacedInPlaceAreFollowed)
{
    CDataTreeBranch* set = ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, Ramp(2048))});
    Doc().OnCommand(ID_ANALYSIS_STATISTICS);
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 2047.00\n");
    Graph().SetAxisRange(1, 100.0, 1100.0);
    EXPECT_EQ(Text(IDC_STATISTICS_MINIMA), "\nMin: 100.00\n");
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 1100.00\n");

    // Other values in the same array (its first and last kept), sent again: the bar reads
    // the new ones.
    CDataTreeBranch* plot = PlotsOf(set)[0];
    for (std::size_t i = 1; i + 1 < plot->Values->size(); ++i)
        (*plot->Values)[i] = -(*plot->Values)[i];
    Graph().AddPlot(0, FALSE);
    Graph().SetAxisRange(1, 100.0, 1100.0);
    EXPECT_EQ(Text(IDC_STATISTICS_MINIMA), "\nMin: -1100.00\n");
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: -100.00\n");

    // A cleared graph leaves nothing in the bar.
    Graph().ClearGraph(TRUE);
    EXPECT_EQ(Text(IDC_STATISTICS_NAMES), "");
    EXPECT_EQ(Bar().height(), 0);
}

TEST(StatisticsBarLayout, ColumnsStartAtNineFourteenNineteenAndTwentySixThirtySeconds)
{
    const StatisticsColumnGeometry g = GetStatisticsColumnGeometry(320);
    EXPECT_EQ(std::vector<int>(std::begin(g.Left), std::end(g.Left)), (std::vector<int>{0, 90, 140, 190, 260}));
    EXPECT_EQ(std::vector<int>(std::begin(g.Width), std::end(g.Width)), (std::vector<int>{90, 50, 50, 70, 60}));
    // u is the whole part of width / 32; the MKT column takes what is left.
    const StatisticsColumnGeometry odd = GetStatisticsColumnGeometry(351);
    EXPECT_EQ(odd.Left[4], 260);
    EXPECT_EQ(odd.Width[4], 91);
}

TEST(StatisticsBarLayout, RowsAreRememberedAcrossHidingAndShowing)
{
    CStatisticsBar bar;
    bar.resize(320, 10);
    EXPECT_EQ(bar.Rows(), 2);
    bar.ShowBar(TRUE, STATISTICS_KEEP_ROWS);
    EXPECT_EQ(bar.height(), 2 * STATISTICS_ROW_HEIGHT);
    bar.ShowBar(TRUE, 5);
    bar.ShowBar(FALSE, STATISTICS_KEEP_ROWS);
    EXPECT_EQ(bar.height(), 0);
    bar.ShowBar(TRUE, STATISTICS_KEEP_ROWS);
    EXPECT_EQ(bar.Rows(), 5);
    EXPECT_EQ(bar.height(), 5 * STATISTICS_ROW_HEIGHT);
    EXPECT_EQ(bar.Column(IDC_STATISTICS_MKT)->x(), 260);
    EXPECT_EQ(bar.Column(IDC_STATISTICS_NAMES)->height(), 5 * STATISTICS_ROW_HEIGHT);
}

TEST(StatisticsBarLayout, ALongNameTakesWhatTheMktColumnDoesNotNeed)
{
    CStatisticsBar bar;
    bar.resize(640, 10);
    bar.ShowBar(TRUE, 2);
    StatisticsColumnsStruct columns;
    columns.Names = "Cold room\nHistogram(Temperature outside the loading bay)";
    columns.Minima = "\nMin: 0.00";
    columns.Maxima = "\nMax: 100.00";
    columns.Averages = "\nAverage: 5.26";
    columns.MKTs = "\n";
    bar.SetColumns(columns);
    const QLabel* names = bar.Column(IDC_STATISTICS_NAMES);
    const QLabel* minima = bar.Column(IDC_STATISTICS_MINIMA);
    const int longest = names->fontMetrics().horizontalAdvance("Histogram(Temperature outside the loading bay)");
    EXPECT_GE(names->width(), longest + 2 * names->indent());
    EXPECT_EQ(minima->x(), names->x() + names->width());
    EXPECT_LE(bar.Column(IDC_STATISTICS_MKT)->x() + bar.Column(IDC_STATISTICS_MKT)->width(), bar.width());

    // With the MKT column holding texts of its own the columns keep their places.
    columns.Names = "Cold room\nTemperature";
    columns.MKTs = "\nMKT: 4.52";
    bar.SetColumns(columns);
    EXPECT_EQ(minima->x(), GetStatisticsColumnGeometry(640).Left[1]);
}

TEST_F(StatisticsBar, ItSitsInTheGraphFramesPlaceAndFollowsTheCursorsAsTheyMove)
{
    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, Ramp(20, 1))});
    CGraphFrame* frame = Graph().ParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->StatisticsBar(), &Bar());
    EXPECT_EQ(Bar().RowFont().family(), Graph().InfoBarFont.family());
    Doc().OnCommand(ID_ANALYSIS_STATISTICS);
    QApplication::processEvents();
    EXPECT_LE(Bar().mapTo(frame, QPoint(0, Bar().height())).y(), frame->InfoBar->mapTo(frame, QPoint(0, 0)).y());

    // Both cursors from the graph's tool bar, then put on the samples 10 and 5.
    Graph().OnGraphBarCommand(ID_GRAPHBAR_CURSOR);
    Graph().OnGraphBarCommand(ID_GRAPHBAR_SECOND_CURSOR);
    ASSERT_EQ(Graph().CursorCount, 2);
    CGraphControl& ctrl = Graph().Graph();
    ctrl.Cursors().Item(2)->SetPointIndex(5);
    ctrl.Cursors().Item(1)->SetPointIndex(10);
    Graph().OnCursorChange();
    EXPECT_EQ(Text(IDC_STATISTICS_MINIMA), "\nMin: 6.00\n");
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 11.00\n");

    // The arrow key moves cursor 1 one sample on: the bar follows.
    Graph().OnGraphKeyDown(VK_RIGHT_ARROW);
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 12.00\n");

    // Without cursors the visible time range counts again.
    Graph().RemoveCursors();
    EXPECT_EQ(Text(IDC_STATISTICS_MINIMA), "\nMin: 1.00\n");
    EXPECT_EQ(Text(IDC_STATISTICS_MAXIMA), "\nMax: 20.00\n");
}
