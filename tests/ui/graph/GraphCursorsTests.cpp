// The graph's cursors and the information bar's read-out, driven the way a user does: the
// tool-bar buttons, a double click on a plot point, the arrow keys; and what other windows
// read from them (the cursor samples, the notification, the statistics bar's place).
#include "GraphInteractionFixture.h"

#include "core/CommonHelpers.h"
#include "table/grid/GridCtrl.h"

#include <QSignalSpy>

class GraphCursors : public GraphInteraction {};

TEST_F(GraphCursors, TheReadOutShowsTimeAndValueOrBothValuesInTheUnitShown)
{
    struct Case {
        const char* Name;
        WORD Type;
        DWORD Celsius;
        int Cursors;
        const char* Expected;
    };
    // Samples a minute apart from 10:00; cursor 1 on sample 5, cursor 2 on sample 8.
    const Case cases[] = {
        {"temperature in Celsius", 1, 1, 1, "X = 04-Jul-08 10:05:00  Y = 21.5(\xC2\xB0" "C)"},
        // 21.5 x 1.8f + 32 lies just below 70.7: the decimals are not trimmed.
        {"temperature in Fahrenheit", 1, 0, 1, "X = 04-Jul-08 10:05:00  Y = 70.70(\xC2\xB0" "F)"},
        {"two cursors", 1, 1, 2, "Y1 = 21.5(\xC2\xB0" "C)  Y2 = 23(\xC2\xB0" "C)"},
        {"humidity", 2, 1, 1, "X = 04-Jul-08 10:05:00  Y = 21.5(%RH)"},
        {"a contact, two cursors", 5, 1, 2, "Y1 = Open  Y2= Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc().Settings.Celsius = c.Celsius;
        std::vector<float> values = {19, 19.5, 20, 20.5, 21, 21.5, 22, 22.5, 23, 23.5};
        if (IsContactSensorType(c.Type))
            values = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
        const auto plots = ShowChannels({Channel("Channel", c.Type, values)});
        plots[0]->Unit = c.Type == 2 ? "%RH" : "C";
        Graph().SetTemperatureUnit(c.Celsius ? TRUE : FALSE, -1);
        GraphBar(ID_GRAPHBAR_CURSOR);
        PutCursor1(5);
        if (c.Cursors == 2) {
            GraphBar(ID_GRAPHBAR_SECOND_CURSOR);
            Ctrl().Cursors().Item(2)->SetPointIndex(8);
            Graph().OnCursorChange();
        }
        EXPECT_EQ(InfoBarText(), c.Expected);
        EXPECT_EQ(Graph().CursorReadout(), c.Expected);
    }
}

TEST_F(GraphCursors, DisplayCursorCyclesAndTheArrowKeysStepAlongThePlot)
{
    ShowChannels({Channel("Temperature", 1, Ramp(11, 10))});
    QSignalSpy moved(&Graph(), &CGraphView::CursorsMoved);
    EXPECT_EQ(Graph().CursorIndex(1), -1);

    GraphBar(ID_GRAPHBAR_CURSOR);
    ASSERT_EQ(Graph().CursorCount, 1);
    EXPECT_EQ(Graph().CursorIndex(1), 5);  // the middle of the window shown
    EXPECT_EQ(Graph().CursorIndex(2), -1);
    EXPECT_GT(moved.count(), 0);
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_CURSORS);

    moved.clear();
    Key(Qt::Key_Right);
    EXPECT_EQ(Graph().CursorIndex(1), 6);
    EXPECT_GT(moved.count(), 0);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(Graph().CursorIndex(1), 4);
    PutCursor1(10);
    Key(Qt::Key_Right);  // the last sample stays the last
    EXPECT_EQ(Graph().CursorIndex(1), 10);
    PutCursor1(0);
    Key(Qt::Key_Left);
    EXPECT_EQ(Graph().CursorIndex(1), 0);

    // Cursor 2 starts after cursor 1; both give the range the statistics cover.
    PutCursor1(2);
    GraphBar(ID_GRAPHBAR_SECOND_CURSOR);
    ASSERT_EQ(Graph().CursorCount, 2);
    EXPECT_GT(Graph().CursorIndex(2), 2);
    double a = 0.0;
    double b = 0.0;
    EXPECT_TRUE(Graph().GetCursorRange(a, b));
    EXPECT_EQ(a, 2.0);
    EXPECT_EQ(b, static_cast<double>(Graph().CursorIndex(2)));

    // The second button hides cursor 2 again; Display cursor takes both away.
    GraphBar(ID_GRAPHBAR_SECOND_CURSOR);
    EXPECT_EQ(Graph().CursorCount, 1);
    EXPECT_EQ(Graph().CursorIndex(2), -1);
    GraphBar(ID_GRAPHBAR_CURSOR);
    EXPECT_EQ(Graph().CursorCount, 0);
    EXPECT_EQ(Graph().CursorIndex(1), -1);
    EXPECT_EQ(InfoBarText(), "");
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_NORMAL);
}

TEST_F(GraphCursors, ADoubleClickOnAPlotPointCyclesNoneOneTwoNone)
{
    ShowChannels({Channel("Temperature", 1, Ramp(11, 10))});
    const QPointF point = SamplePixel(0, 3);
    DoubleClick(point);
    ASSERT_EQ(Graph().CursorCount, 1);
    EXPECT_EQ(Graph().CursorIndex(1), 3);
    DoubleClick(SamplePixel(0, 3));
    EXPECT_EQ(Graph().CursorCount, 2);
    EXPECT_GT(Graph().CursorIndex(2), 3);
    DoubleClick(SamplePixel(0, 3));
    EXPECT_EQ(Graph().CursorCount, 0);
    // Away from every point nothing is shown.
    DoubleClick(QPointF(W() / 2, 20));
    EXPECT_EQ(Graph().CursorCount, 0);

    // With no sample after cursor 1 in the window shown, cursor 2 stays hidden.
    DoubleClick(SamplePixel(0, 3));
    ASSERT_EQ(Graph().CursorCount, 1);
    Graph().SetAxisRange(1, 50.0, 60.0);
    Graph().CycleCursors();
    EXPECT_EQ(Graph().CursorCount, 1);
    EXPECT_FALSE(Ctrl().Cursors().Item(2)->Visible());
    EXPECT_EQ(Graph().CursorIndex(2), -1);
}

TEST_F(GraphCursors, CursorStartPointIsTheMiddleSampleInsideTheWindowShown)
{
    ShowChannels({Channel("Temperature", 1, {10, 11, 12, 99, 14, 15, 16, 17, 18})});
    struct Case {
        double Lo, Hi;
        double YLo, YHi;
        int Expected;
    };
    const Case cases[] = {
        {0, 8, 0, 100, 4},           // the middle of 0..8
        {0, 6, 0, 50, 2},            // sample 3 is above the value window: the earlier one first
        {2.5, 8, 0, 100, 5},         // samples 3..8
        {20, 30, 0, 100, CURSOR_POINT_NONE},
    };
    for (const Case& c : cases) {
        Graph().SetAxisRange(1, c.Lo, c.Hi);
        Graph().SetAxisRange(2, c.YLo, c.YHi);
        EXPECT_EQ(Graph().FindCursorStartPoint(1, 1), c.Expected) << c.Lo << ".." << c.Hi;
    }
    // An empty plot has none.
    ShowChannels({Channel("Temperature", 1, {})});
    EXPECT_EQ(Graph().FindCursorStartPoint(1, 1), CURSOR_POINT_NONE);
}

TEST_F(GraphCursors, TheTableFollowsCursorOne)
{
    ShowChannels({Channel("Temperature", 1, Ramp(400, 10))});
    GraphBar(ID_GRAPHBAR_CURSOR);
    PutCursor1(250);
    EXPECT_EQ(Table().Grid->TopRow, 250);
    Key(Qt::Key_Right);
    EXPECT_EQ(Table().Grid->TopRow, 251);
}

TEST_F(GraphCursors, TheStatisticsBarSitsUnderTheGraphAboveTheInformationBar)
{
    ShowChannels({Channel("Temperature", 1, Ramp(11, 10))});
    auto* bar = new QLabel("statistics");
    GraphFrame().SetStatisticsBar(bar);
    EXPECT_EQ(GraphFrame().StatisticsBar(), bar);
    EXPECT_FALSE(bar->isVisible());
    const int fullHeight = H();
    Graph().SetStatisticsBarShown(TRUE, 60);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), 60);
    EXPECT_EQ(H(), fullHeight - 60);
    const QPoint barTop = bar->mapTo(&GraphFrame(), QPoint(0, 0));
    const QPoint infoTop = GraphFrame().InfoBar->mapTo(&GraphFrame(), QPoint(0, 0));
    EXPECT_EQ(barTop.y(), Ctrl().mapTo(&GraphFrame(), QPoint(0, 0)).y() + H());
    EXPECT_LE(barTop.y() + 60, infoTop.y());
    Graph().SetStatisticsBarShown(FALSE, 0);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(H(), fullHeight);
    // The font of the information bar is the view's.
    EXPECT_EQ(GraphFrame().InfoBar->PositionStatic->font(), Graph().InfoBarFont);
}
