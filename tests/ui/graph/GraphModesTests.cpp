// The graph's mouse modes and ranges, driven through the control's events: the zoom stack,
// the pan mode, the pointer shapes, autoscale, the axis zones and axis drags, the crop of
// the shown data, and the graph frame with its tool bar and information bar.
#include "GraphInteractionFixture.h"

#include "core/CommonHelpers.h"
#include "table/grid/GridCtrl.h"

#include <QMdiArea>
#include <QToolButton>

namespace {

struct Ranges {
    AxisRange X;
    AxisRange Y;
    bool operator==(const Ranges& o) const { return X == o.X && Y == o.Y; }
};

}  // namespace

class GraphModes : public GraphInteraction {
protected:
    Ranges Now() { return {Range(1), Range(2)}; }
    QRectF Area() { return Ctrl().PlotArea(); }
    QPointF InArea(double fx, double fy)
    {
        const QRectF a = Area();
        return QPointF(a.left() + fx * a.width(), a.top() + fy * a.height());
    }
};

// ---------------------------------------------------------------------------- zoom and pan

TEST_F(GraphModes, TwoZoomsAreSteppedBackByTwoRightClicksAndAThirdChangesNothing)
{
    ShowChannels({Channel("Temperature", 1, Ramp(60, 10))});
    GraphBar(ID_GRAPHBAR_ZOOM_IN);
    EXPECT_EQ(Graph().ZoomMode, 1);
    EXPECT_TRUE(BarChecked(ID_GRAPHBAR_ZOOM_IN));
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_ZOOM_RECT);

    const Ranges before = Now();
    Drag(InArea(0.2, 0.2), InArea(0.7, 0.8));
    const Ranges first = Now();
    ASSERT_FALSE(first == before);
    ASSERT_EQ(Graph().ZoomStack.size(), 1u);
    EXPECT_EQ(Graph().ZoomStack[0].XMinimum, before.X.Lo);
    EXPECT_EQ(Graph().ZoomStack[0].YMaximum[0], before.Y.Hi);
    // A push leaves every range to the user: later refreshes keep the zoom.
    EXPECT_EQ(Graph().TimeAxisInfo.Autoscale, 0);
    EXPECT_EQ(Graph().Plots[0].Autoscale, 0);

    Drag(InArea(0.3, 0.3), InArea(0.6, 0.6));
    const Ranges second = Now();
    ASSERT_FALSE(second == first);
    EXPECT_EQ(Graph().ZoomStack.size(), 2u);

    Click(InArea(0.5, 0.5), Qt::RightButton);
    EXPECT_TRUE(Now() == first);
    Click(InArea(0.5, 0.5), Qt::RightButton);
    EXPECT_TRUE(Now() == before);
    EXPECT_TRUE(Graph().ZoomStack.empty());
    Click(InArea(0.5, 0.5), Qt::RightButton);
    EXPECT_TRUE(Now() == before);
    EXPECT_EQ(Graph().ZoomMode, 1);
}

TEST_F(GraphModes, AZoomDragBegunTwiceOnTheSameRangesAddsOneStepAndAPlainClickNone)
{
    ShowChannels({Channel("Temperature", 1, Ramp(60, 10))});
    Graph().ToggleZoomMode();
    Click(InArea(0.5, 0.5));
    EXPECT_TRUE(Graph().ZoomStack.empty());

    // Drags too small to zoom: the ranges stay, each begins with a push.
    for (int i = 0; i < 2; ++i) {
        Press(InArea(0.5, 0.5));
        Move(InArea(0.5, 0.5) + QPointF(1, 1));
        Release(InArea(0.5, 0.5) + QPointF(1, 1));
    }
    EXPECT_EQ(Graph().ZoomStack.size(), 1u);
    EXPECT_EQ(Graph().ZoomState, 3);
}

TEST_F(GraphModes, AZoomBegunAfterThePlotsChangedLeavesTheZoomMode)
{
    const auto plots = ShowChannels({Channel("Temperature", 1, Ramp(60, 10)), Channel("Humidity", 2, Ramp(60, 40))});
    Graph().ToggleZoomMode();
    Doc().ToggleDisplayedPlot(plots[1]->Id);  // taken off the graph
    ASSERT_EQ(Graph().PlotCount, 1);
    const Ranges before = Now();
    Drag(InArea(0.2, 0.2), InArea(0.7, 0.8));
    EXPECT_EQ(Graph().ZoomMode, 0);
    EXPECT_FALSE(BarChecked(ID_GRAPHBAR_ZOOM_IN));
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_NORMAL);
    EXPECT_TRUE(Now() == before);  // the control zoomed nothing in normal mode
}

TEST_F(GraphModes, PanAndZoomModesExcludeEachOtherAndSetTheTrackMode)
{
    ShowChannels({Channel("Temperature", 1, Ramp(60, 10))});
    Doc().OnCommand(ID_GRAPH_ZOOM);  // Graph > Zoom is the same toggle
    EXPECT_EQ(Graph().ZoomMode, 1);
    GraphBar(ID_GRAPHBAR_PAN);
    EXPECT_EQ(Graph().ZoomMode, 0);
    EXPECT_EQ(Graph().PanMode, 1);
    EXPECT_TRUE(Graph().ZoomStack.empty());
    EXPECT_TRUE(BarChecked(ID_GRAPHBAR_PAN));
    EXPECT_FALSE(BarChecked(ID_GRAPHBAR_ZOOM_IN));
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_PAN);

    // The control shifts the ranges; the release keeps them in the slot records.
    const Ranges before = Now();
    Drag(InArea(0.6, 0.5), InArea(0.4, 0.5));
    EXPECT_GT(Range(1).Lo, before.X.Lo);
    EXPECT_EQ(Graph().TimeAxisInfo.Minimum, Range(1).Lo);

    GraphBar(ID_GRAPHBAR_ZOOM_IN);
    EXPECT_EQ(Graph().PanMode, 0);
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_ZOOM_RECT);
    GraphBar(ID_GRAPHBAR_PAN);
    GraphBar(ID_GRAPHBAR_PAN);  // pan off
    EXPECT_EQ(Graph().PanMode, 0);
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_CURSORS);
}

TEST_F(GraphModes, ThePointerFollowsTheZoneAndTheMode)
{
    ShowChannels({Channel("Temperature", 1, Ramp(60, 10)), Channel("Humidity", 2, Ramp(60, 40))});
    const QPoint timeZone(W() / 2, H() - 10);
    const QPoint leftZone(10, 40);
    const QPoint rightZone(W() - 20, 40);
    const QPoint plotArea = InArea(0.5, 0.5).toPoint();
    struct Case {
        const char* Mode;
        Qt::CursorShape InPlotArea;
    };
    const Case cases[] = {{"normal", Qt::ArrowCursor}, {"pan", Qt::SizeAllCursor}, {"zoom", Qt::BitmapCursor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        if (std::string(c.Mode) == "pan")
            Graph().TogglePanMode();
        if (std::string(c.Mode) == "zoom")
            Graph().ToggleZoomMode();
        // The bottom 45 pixels are the time axis's in every mode.
        EXPECT_EQ(Graph().PointerAt(timeZone.x(), timeZone.y()).shape(), Qt::SizeHorCursor);
        EXPECT_EQ(Graph().PointerAt(leftZone.x(), leftZone.y()).shape(), Qt::SizeVerCursor);
        EXPECT_EQ(Graph().PointerAt(rightZone.x(), rightZone.y()).shape(), Qt::SizeVerCursor);
        EXPECT_EQ(Graph().PointerAt(plotArea.x(), plotArea.y()).shape(), c.InPlotArea);
    }
    // A mouse move sets it on the control.
    Move(QPointF(timeZone), Qt::NoButton);
    EXPECT_EQ(Ctrl().cursor().shape(), Qt::SizeHorCursor);
}

// ---------------------------------------------------------------------------- autoscale

TEST_F(GraphModes, AutoscaleFitsEachAxisToItsDataAndStoredRangeWithItsMargins)
{
    struct Case {
        const char* Name;
        std::vector<float> Values;
        float StoredMin, StoredMax;
        double Lo, Hi;
    };
    const Case cases[] = {
        {"10 to 20 from a range never set", {10, 15, 20}, 0, 0, -2.2222, 22.2222},
        {"-10 to -5 from a range never set", {-10, -7, -5}, 0, 0, -11.1111, 0.0},
        {"inside a stored range", {10, 20}, -30, 50, -33.3333, 55.5556},
        {"all zero: widened", {0, 0, 0}, 0, 0, -1.0, 1.0},
        {"positive throughout", {5, 8}, 5, 5, 4.5, 8.8889},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto plots = ShowChannels({Channel("Temperature", 1, c.Values)});
        plots[0]->ScaleMinimum = c.StoredMin;
        plots[0]->ScaleMaximum = c.StoredMax;
        Doc().OnCommand(ID_GRAPH_AUTOSCALE);
        EXPECT_NEAR(Range(2).Lo, c.Lo, 1e-3);
        EXPECT_NEAR(Range(2).Hi, c.Hi, 1e-3);
        EXPECT_NEAR(Graph().Plots[0].Minimum, c.Lo, 1e-3);
        EXPECT_EQ(Graph().Plots[0].Autoscale, 1);
        // The stored range takes the samples in.
        EXPECT_LE(plots[0]->ScaleMinimum, *std::min_element(c.Values.begin(), c.Values.end()));
        // The time axis over every sample.
        EXPECT_EQ(Range(1).Lo, 0.0);
        EXPECT_EQ(Range(1).Hi, static_cast<double>(c.Values.size() - 1));
    }
}

TEST_F(GraphModes, AutoscalePassesOverAPlotWithoutSamples)
{
    const auto plots = ShowChannels({Channel("Temperature", 1, {10, 20}), Channel("Humidity", 2, {})});
    plots[0]->ScaleMinimum = plots[0]->ScaleMaximum = 0.0f;
    Graph().SetAxisRange(3, 5.0, 6.0);
    GraphBar(ID_GRAPHBAR_AUTOSCALE);
    EXPECT_NEAR(Range(2).Hi, 22.2222, 1e-3);
    EXPECT_TRUE(Range(3) == (AxisRange{5.0, 6.0}));
}

// ---------------------------------------------------------------------------- axis zones

TEST_F(GraphModes, AxisZonesFollowTheControlsSize)
{
    ShowChannels({Channel("Temperature", 1, Ramp(60, 10))});
    struct Case {
        int X, Y;
        short OneAxis, TwoAxes;
    };
    const int w = W();
    const int h = H();
    const Case cases[] = {
        {10, 10, AXIS_ZONE_LEFT, AXIS_ZONE_LEFT},
        {39, h - 101, AXIS_ZONE_LEFT, AXIS_ZONE_LEFT},
        {10, h - 100, AXIS_ZONE_NONE, AXIS_ZONE_NONE},   // the side zones end above H - 100
        {40, 10, AXIS_ZONE_NONE, AXIS_ZONE_NONE},
        {w - 44, 10, AXIS_ZONE_NONE, AXIS_ZONE_RIGHT},     // only with a second Y axis
        {w - 45, 10, AXIS_ZONE_NONE, AXIS_ZONE_NONE},
        {w / 2, h - 44, AXIS_ZONE_TIME, AXIS_ZONE_TIME},
        {w / 2, h - 45, AXIS_ZONE_NONE, AXIS_ZONE_NONE},
        {10, h - 10, AXIS_ZONE_TIME, AXIS_ZONE_TIME},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Graph().HitTestAxisZone(c.X, c.Y), c.OneAxis) << c.X << "," << c.Y;
    ShowChannels({Channel("Temperature", 1, Ramp(60, 10)), Channel("Humidity", 2, Ramp(60, 40))});
    for (const Case& c : cases)
        EXPECT_EQ(Graph().HitTestAxisZone(c.X, c.Y), c.TwoAxes) << c.X << "," << c.Y;
}

TEST_F(GraphModes, DraggingAlongAnAxisMovesItsMaximumByATenthOfItsRange)
{
    ShowChannels({Channel("Temperature", 1, Ramp(60, 10)), Channel("Humidity", 2, Ramp(60, 40))});
    Graph().SetAxisRange(1, 0.0, 1000.0);
    const double y = H() - 10;
    Press(QPointF(W() / 2, y));
    EXPECT_EQ(Graph().AxisDrag, 1);
    Move(QPointF(W() / 2 + 5, y));
    EXPECT_DOUBLE_EQ(Range(1).Hi, 900.0);
    Move(QPointF(W() / 2 + 10, y));
    EXPECT_DOUBLE_EQ(Range(1).Hi, 810.0);
    Move(QPointF(W() / 2 + 4, y));  // back left: up by a tenth of 810
    EXPECT_DOUBLE_EQ(Range(1).Hi, 891.0);
    EXPECT_EQ(Range(1).Lo, 0.0);
    Release(QPointF(W() / 2 + 4, y));
    EXPECT_EQ(Graph().AxisDrag, 0);
    EXPECT_EQ(Graph().TimeAxisInfo.Maximum, 891.0);

    // The left axis below a range of 1 moves by 0.1; down raises the maximum.
    Graph().SetAxisRange(2, 0.0, 0.5);
    Press(QPointF(10, 40));
    Move(QPointF(10, 48));
    EXPECT_DOUBLE_EQ(Range(2).Hi, 0.6);
    Move(QPointF(10, 44));
    EXPECT_DOUBLE_EQ(Range(2).Hi, 0.5);
    Release(QPointF(10, 44));

    // A step that would take the maximum to the minimum is not made.
    Graph().SetAxisRange(2, 0.0, 0.05);
    Press(QPointF(10, 40));
    Move(QPointF(10, 30));
    EXPECT_TRUE(Range(2) == (AxisRange{0.0, 0.05}));
    Release(QPointF(10, 30));

    // The right-hand zone acts on the axis shown on the right (axis 3).
    Graph().SetAxisRange(3, 0.0, 100.0);
    Press(QPointF(W() - 20, 40));
    Move(QPointF(W() - 20, 50));
    EXPECT_DOUBLE_EQ(Range(3).Hi, 110.0);
    Release(QPointF(W() - 20, 50));
}

TEST_F(GraphModes, ADoubleClickAutoscalesTheAxisOfItsZone)
{
    const auto plots = ShowChannels({Channel("Temperature", 1, {10, 15, 20}), Channel("Humidity", 2, {40, 50, 60})});
    plots[0]->ScaleMinimum = plots[0]->ScaleMaximum = 0.0f;
    Graph().Plots[0].Autoscale = Graph().Plots[1].Autoscale = 0;
    Graph().SetAxisRange(2, 100.0, 200.0);
    Graph().SetAxisRange(3, 100.0, 200.0);
    DoubleClick(QPointF(10, 40));
    EXPECT_NEAR(Range(2).Hi, 22.2222, 1e-3);
    EXPECT_EQ(Graph().Plots[0].Autoscale, 1);
    EXPECT_TRUE(Range(3) == (AxisRange{100.0, 200.0}));  // slot 0 only

    Graph().SetAxisRange(1, 1.0, 1.5);
    DoubleClick(QPointF(W() / 2, H() - 10));
    EXPECT_TRUE(Range(1) == (AxisRange{0.0, 2.0}));
    EXPECT_EQ(Graph().TimeAxisInfo.Autoscale, 1);
}

// ---------------------------------------------------------------------------- crop

TEST_F(GraphModes, CropCutsTheShownPlotsToTheVisibleWindow)
{
    auto plots = ShowChannels({Channel("Temperature", 1, Ramp(10, 10)), Channel("Probe", 4, {1, 2, 3})});
    CDataTreeBranch& temperature = *plots[0];
    temperature.Gaps = {{3, 6}};
    temperature.Annotations = {{2, "before", 1.0, 100.0, 0}, {7, "seven", 1.0, 100.0, 0}, {9, "nine", 1.0, 100.0, 0}};
    Graph().ToggleZoomMode();
    Graph().UpdateZoomStack(TRUE);
    Graph().SetAxisRange(1, 4.5, 9.2);
    Doc().DataChanged = 0;

    Doc().OnCommand(ID_GRAPH_CROP);

    EXPECT_EQ(*temperature.Values, (FloatArray{15, 16, 17, 18, 19}));
    EXPECT_EQ(*temperature.Times, (FloatArray{0, 1, 2, 3, 4}));
    ASSERT_EQ(temperature.Gaps.size(), 1u);
    EXPECT_EQ(temperature.Gaps[0].Start, 0);
    EXPECT_EQ(temperature.Gaps[0].End, 1);
    EXPECT_EQ(temperature.StartTime, CPreciseTime(2008, 7, 4, 10, 5, 0));
    ASSERT_EQ(temperature.Annotations.size(), 2u);
    EXPECT_EQ(temperature.Annotations[0].PointIndex, 2u);
    EXPECT_EQ(temperature.Annotations[0].Caption, "seven");
    EXPECT_EQ(temperature.Annotations[1].PointIndex, 4u);
    // The probe has no sample in the window: it stays as it was.
    EXPECT_EQ(*plots[1]->Values, (FloatArray{1, 2, 3}));
    EXPECT_EQ(plots[1]->StartTime, CPreciseTime(2008, 7, 4, 10, 0, 0));

    // The graph shows the cut plot over its new samples; the zoom stack is gone.
    EXPECT_EQ(Ctrl().Plots().Item(3)->PointCount(), 5u);
    EXPECT_TRUE(Range(1) == (AxisRange{0.0, 4.0}));
    EXPECT_TRUE(Graph().ZoomStack.empty());
    EXPECT_EQ(Doc().DataChanged, 1);
    EXPECT_EQ(Table().ComputeRowSpan(), 4);
    EXPECT_EQ(Table().Grid->TopRow, 0);
}

TEST_F(GraphModes, CropWithPlotSyncCutsEachPlotInItsOwnTimesAndAlignsAgain)
{
    const TwoStarts made = ShowTwoStarts();   // B at 14:32 shown, then A at 14:30 added
    Doc().OnCommand(ID_GRAPH_PLOT_SYNC);
    ASSERT_EQ(Doc().Settings.PlotSync, 1);
    ASSERT_EQ(*made.LatePlot->Times, (FloatArray{2, 3, 4, 5}));   // aligned on A's start

    // The window holds aligned positions 2 and 3: A's samples 2, 3 and B's samples 0, 1.
    Graph().SetAxisRange(1, 1.5, 3.5);
    Doc().OnCommand(ID_GRAPH_CROP);

    CDataTreeBranch* early = PlotsOf(made.Early)[0];
    EXPECT_EQ(*early->Values, (FloatArray{5.0f, 5.5f}));
    EXPECT_EQ(*made.LatePlot->Values, (FloatArray{4.0f, 4.5f}));
    // Both start at 14:32 now: nothing is left to align.
    EXPECT_EQ(early->StartTime, March5() + CPreciseTimeSpan(0, 0, 2, 0));
    EXPECT_EQ(made.LatePlot->StartTime, March5() + CPreciseTimeSpan(0, 0, 2, 0));
    EXPECT_EQ(*made.LatePlot->Times, (FloatArray{0, 1}));
    EXPECT_FALSE(made.LatePlot->TimesOverride.has_value());
    EXPECT_FALSE(early->TimesOverride.has_value());
}

// ---------------------------------------------------------------------------- frame

TEST_F(GraphModes, TheFrameHasEightButtonsWithTheirRulesAndAnInformationBar)
{
    QMdiSubWindow& frame = GraphFrame();
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    const std::vector<std::pair<UINT, std::string>> buttons = {
        {ID_GRAPHBAR_ADD_ANNOTATION, "Add new annotation"}, {ID_GRAPHBAR_MOVE_ANNOTATION, "Move annotation mode"},
        {ID_GRAPHBAR_ZOOM_IN, "Zoom in"},                   {ID_GRAPHBAR_PAN, "Pan graph"},
        {ID_GRAPHBAR_AUTOSCALE, "Autoscale graph"},         {ID_GRAPHBAR_CURSOR, "Display cursor"},
        {ID_GRAPHBAR_SECOND_CURSOR, "Toggle second cursor"}, {ID_GRAPHBAR_PROPERTIES, "Graph properties"},
    };
    const QList<QAction*> actions = GraphFrame().ToolBar->actions();
    ASSERT_EQ(actions.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(actions[i]->objectName().toUInt(), buttons[i].first);
        EXPECT_EQ(actions[i]->toolTip().toStdString(), buttons[i].second);
        EXPECT_EQ(actions[i]->statusTip().toStdString(), buttons[i].second);
    }

    // No data: only moving annotations is on.
    for (UINT id : {ID_GRAPHBAR_ZOOM_IN, ID_GRAPHBAR_PAN, ID_GRAPHBAR_AUTOSCALE, ID_GRAPHBAR_PROPERTIES,
                    ID_GRAPHBAR_CURSOR, ID_GRAPHBAR_SECOND_CURSOR, ID_GRAPHBAR_ADD_ANNOTATION})
        EXPECT_FALSE(BarEnabled(id)) << id;
    EXPECT_TRUE(BarEnabled(ID_GRAPHBAR_MOVE_ANNOTATION));

    ShowChannels({Channel("Temperature", 1, Ramp(20, 10))});
    for (UINT id : {ID_GRAPHBAR_ZOOM_IN, ID_GRAPHBAR_PAN, ID_GRAPHBAR_AUTOSCALE, ID_GRAPHBAR_CURSOR})
        EXPECT_TRUE(BarEnabled(id)) << id;
    // The properties follow the main window's Graph Properties.
    EXPECT_TRUE(GraphFrame().PropertiesEnabled);
    EXPECT_TRUE(BarEnabled(ID_GRAPHBAR_PROPERTIES));
    EXPECT_FALSE(BarEnabled(ID_GRAPHBAR_SECOND_CURSOR));

    // "Display cursor" never shows pressed; the cursor enables the second one and adding.
    GraphBar(ID_GRAPHBAR_CURSOR);
    EXPECT_EQ(Graph().CursorCount, 1);
    EXPECT_FALSE(BarChecked(ID_GRAPHBAR_CURSOR));
    EXPECT_TRUE(BarEnabled(ID_GRAPHBAR_SECOND_CURSOR));
    EXPECT_TRUE(BarEnabled(ID_GRAPHBAR_ADD_ANNOTATION));

    // The information bar: the read-out 10 pixels from the left, as wide as the frame - 10,
    // in Tahoma 8.5 points; clearing the graph empties it.
    CGraphInfoBar& bar = *GraphFrame().InfoBar;
    EXPECT_EQ(bar.PositionStatic->x(), 10);
    EXPECT_EQ(bar.PositionStatic->width(), bar.width() - 10);
    EXPECT_FALSE(bar.SpareStatic->isVisible());
    EXPECT_EQ(bar.PositionStatic->font().family(), "Tahoma");
    EXPECT_EQ(bar.PositionStatic->font().pointSizeF(), 8.5);
    EXPECT_FALSE(InfoBarText().empty());
    Resize(600, 480);
    EXPECT_EQ(bar.PositionStatic->width(), bar.width() - 10);
    Graph().ClearGraph(TRUE);
    EXPECT_EQ(InfoBarText(), "");
    EXPECT_FALSE(BarEnabled(ID_GRAPHBAR_ADD_ANNOTATION));
}
