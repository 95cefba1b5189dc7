// What the graph lays over its plots: text annotations (added at cursor 1 through the caption
// dialog, dragged, edited, deleted, hidden and shown), the alarm-level lines of one plot
// with the widening of its axis, and the white marks over runs of missing samples.
#include "GraphInteractionFixture.h"

#include "app/MainFrame.h"
#include "storage/SensorTypes.h"

#include <QComboBox>

class GraphAnnotations : public GraphInteraction {
protected:
    // One temperature plot of 21 samples with cursor 1 on sample p.
    CDataTreeBranch& PlotWithCursorAt(int p)
    {
        CDataTreeBranch& plot = *ShowChannels({Channel("Temperature", 1, Ramp(21, 10))})[0];
        GraphBar(ID_GRAPHBAR_CURSOR);
        PutCursor1(p);
        return plot;
    }
    void AddAt(int p, const std::string& caption)
    {
        PutCursor1(p);
        CModalHandlerScope answer(CaptionAnswer(caption));
        Doc().OnCommand(ID_GRAPH_ADD_ANNOTATION);
    }
    std::vector<const CGraphAnnotation*> GapMarks()
    {
        std::vector<const CGraphAnnotation*> marks;
        for (const CGraphAnnotation* a : Drawn())
            if (a->Caption().Text().empty())
                marks.push_back(a);
        return marks;
    }
};

// ---------------------------------------------------------------------------- annotations

TEST_F(GraphAnnotations, ANewCaptionSitsFiftyPixelsUpAndRightOfItsSampleWhateverTheZoom)
{
    CDataTreeBranch& plot = PlotWithCursorAt(8);
    std::string shown;
    {
        CModalHandlerScope answer(CaptionAnswer("Door opened", true, &shown));
        GraphBar(ID_GRAPHBAR_ADD_ANNOTATION);
    }
    EXPECT_EQ(shown, "New annotation caption|");
    ASSERT_EQ(plot.Annotations.size(), 1u);
    const GraphTextAnnotation& stored = plot.Annotations[0];
    EXPECT_EQ(stored.PointIndex, 8u);
    EXPECT_EQ(stored.Caption, "Door opened");
    EXPECT_EQ(stored.Slope, 1.0);
    EXPECT_EQ(stored.Distance, 100.0);
    EXPECT_EQ(stored.LeftOfPoint, 0u);
    EXPECT_EQ(Doc().DataChanged, 1);

    const struct {
        double XLo, XHi, YLo, YHi;
    } zooms[] = {{0, 20, 0, 40}, {5, 10, 15, 20}, {-100, 100, -1000, 1000}};
    for (const auto& z : zooms) {
        Graph().SetAxisRange(1, z.XLo, z.XHi);
        Graph().SetAxisRange(2, z.YLo, z.YHi);
        const auto captions = DrawnCaptions();
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_EQ(captions[0]->Caption().Text(), "Door opened");
        EXPECT_EQ(captions[0]->PointIndex(), 8);
        const QPointF offset = CaptionOffset(*captions[0]);
        EXPECT_NEAR(offset.x(), 35.36, 0.5) << z.XLo;
        EXPECT_NEAR(offset.y(), -35.36, 0.5) << z.XLo;
    }

    // A resize keeps the pixel offset; a control too small for a plot area draws none.
    Resize(560, 400);
    ASSERT_EQ(DrawnCaptions().size(), 1u);
    EXPECT_NEAR(CaptionOffset(*DrawnCaptions()[0]).x(), 35.36, 0.5);
    Resize(560, 90);
    ASSERT_LE(H(), 45);
    EXPECT_TRUE(DrawnCaptions().empty());
    Resize(760, 520);
    EXPECT_EQ(DrawnCaptions().size(), 1u);

    // Cancel stores nothing.
    {
        CModalHandlerScope answer(CaptionAnswer("unused", false));
        GraphBar(ID_GRAPHBAR_ADD_ANNOTATION);
    }
    EXPECT_EQ(plot.Annotations.size(), 1u);
}

TEST_F(GraphAnnotations, ACaptionDraggedLeftOfItsSampleStaysThereAfterAZoom)
{
    CDataTreeBranch& plot = PlotWithCursorAt(10);
    AddAt(10, "Defrost");
    GraphBar(ID_GRAPHBAR_MOVE_ANNOTATION);
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_DRAG_ANNOTATION);
    EXPECT_TRUE(BarChecked(ID_GRAPHBAR_MOVE_ANNOTATION));

    // The caption grabbed just inside its box and pulled 120 pixels left and 20 down.
    const CGraphAnnotation& drawn = *DrawnCaptions().at(0);
    const QPointF anchor(Ctrl().ValueToPixel(Axis(1), drawn.Caption().X()),
                         Ctrl().ValueToPixel(Axis(2), drawn.Caption().Y()));
    const QPointF grab = anchor + QPointF(4, -4);
    Drag(grab, grab + QPointF(-120, 20));

    ASSERT_EQ(plot.Annotations.size(), 1u);
    const GraphTextAnnotation& stored = plot.Annotations[0];
    EXPECT_EQ(stored.LeftOfPoint, 1u);
    // From the sample: 35.36 - 120 = -84.64 across, 35.36 - 20 = 15.36 up.
    EXPECT_NEAR(stored.Slope, 15.36 / -84.64, 0.01);
    EXPECT_NEAR(stored.Distance, 2.0 * std::hypot(84.64, 15.36), 1.0);

    Graph().SetAxisRange(1, 5, 15);
    Graph().SetAxisRange(2, 0, 100);
    const QPointF offset = CaptionOffset(*DrawnCaptions().at(0));
    EXPECT_NEAR(offset.x(), -84.64, 1.0);
    EXPECT_NEAR(offset.y(), -15.36, 1.0);

    // Straight above its sample: stored as a steep slope, drawn there again.
    CGraphAnnotation& caption = *Ctrl().Annotations().Item(static_cast<short>(Ctrl().Annotations().Count()));
    caption.Caption().SetX(10.0);
    caption.Caption().SetY(60.0);
    Graph().OnAnnotationChange(Ctrl().Annotations().Count(), false);
    EXPECT_EQ(plot.Annotations[0].LeftOfPoint, 0u);
    EXPECT_GT(plot.Annotations[0].Slope, 1.0e6);
    const QPointF above = CaptionOffset(*DrawnCaptions().at(0));
    EXPECT_NEAR(above.x(), 0.0, 0.01);
    EXPECT_LT(above.y(), 0.0);
    EXPECT_NEAR(above.y(), -plot.Annotations[0].Distance / 2.0, 0.5);

    // Leaving the mode goes back to the cursors the tool bar shows.
    GraphBar(ID_GRAPHBAR_MOVE_ANNOTATION);
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_CURSORS);
    GraphBar(ID_GRAPHBAR_ZOOM_IN);
    GraphBar(ID_GRAPHBAR_MOVE_ANNOTATION);  // on again: the zoom mode ends
    EXPECT_EQ(Graph().ZoomMode, 0);
    EXPECT_FALSE(BarChecked(ID_GRAPHBAR_ZOOM_IN));
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_DRAG_ANNOTATION);
    GraphBar(ID_GRAPHBAR_CURSOR);            // cursors off while moving
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_DRAG_ANNOTATION);
    GraphBar(ID_GRAPHBAR_MOVE_ANNOTATION);
    EXPECT_EQ(Ctrl().TrackMode(), GRAPH_TRACK_NORMAL);
}

TEST_F(GraphAnnotations, EditAndDeleteActOnTheFirstAnnotationAtCursorOne)
{
    CDataTreeBranch& plot = PlotWithCursorAt(4);
    AddAt(4, "first");
    AddAt(4, "second");
    AddAt(9, "nine");
    ASSERT_EQ(plot.Annotations.size(), 3u);
    EXPECT_EQ(DrawnCaptions().size(), 3u);

    PutCursor1(4);
    std::string shown;
    {
        CModalHandlerScope answer(CaptionAnswer("edited", true, &shown));
        Doc().OnCommand(ID_GRAPH_EDIT_ANNOTATION_CAPTION);
    }
    EXPECT_EQ(shown, "New annotation caption|first");
    EXPECT_EQ(plot.Annotations[0].Caption, "edited");
    EXPECT_EQ(plot.Annotations[1].Caption, "second");
    {
        CModalHandlerScope answer(CaptionAnswer("not taken", false));
        Doc().OnCommand(ID_GRAPH_EDIT_ANNOTATION_CAPTION);
    }
    EXPECT_EQ(plot.Annotations[0].Caption, "edited");

    Doc().OnCommand(ID_GRAPH_DELETE_ANNOTATION);
    ASSERT_EQ(plot.Annotations.size(), 2u);
    EXPECT_EQ(plot.Annotations[0].Caption, "second");
    EXPECT_EQ(DrawnCaptions().size(), 2u);

    // Nothing at the sample: nothing is asked and nothing changes.
    PutCursor1(12);
    bool asked = false;
    {
        CModalHandlerScope answer([&asked](QDialog&) {
            asked = true;
            return 0;
        });
        Doc().OnCommand(ID_GRAPH_EDIT_ANNOTATION_CAPTION);
        Doc().OnCommand(ID_GRAPH_DELETE_ANNOTATION);
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(plot.Annotations.size(), 2u);

    // Without cursor 1 the commands do nothing either.
    PutCursor1(9);
    GraphBar(ID_GRAPHBAR_CURSOR);
    Doc().OnCommand(ID_GRAPH_DELETE_ANNOTATION);
    EXPECT_EQ(plot.Annotations.size(), 2u);
}

TEST_F(GraphAnnotations, HiddenAnnotationsKeepTheGapMarksAndAreKeptWhenAdded)
{
    CDataTreeBranch& plot = PlotWithCursorAt(3);
    plot.Gaps = {{5, 7}, {15, 30}};  // the second reaches past the last sample
    AddAt(3, "shown");
    ASSERT_EQ(GapMarks().size(), 1u);
    const CGraphAnnotation& mark = *GapMarks()[0];
    EXPECT_EQ(mark.Shape().XCoordinates(), (std::vector<double>{5.0, 7.0}));
    EXPECT_EQ(mark.Shape().YCoordinates(), (std::vector<double>{15.0, 17.0}));
    EXPECT_EQ(mark.Shape().Color(), 0xFFFFFFu);

    Doc().OnCommand(ID_GRAPH_SHOW_ANNOTATIONS);
    EXPECT_EQ(Graph().AnnotationsShown, 0);
    EXPECT_TRUE(DrawnCaptions().empty());
    EXPECT_EQ(GapMarks().size(), 1u);
    EXPECT_FALSE(BarEnabled(ID_GRAPHBAR_ADD_ANNOTATION));
    EXPECT_FALSE(BarEnabled(ID_GRAPHBAR_MOVE_ANNOTATION));
    EXPECT_FALSE(Doc().MainFrame->AnnotationsShownChecked);
    EXPECT_FALSE(Doc().MainFrame->AddAnnotationEnabled);

    // Added from the menu while hidden: kept, and drawn when they are shown again.
    AddAt(6, "while hidden");
    EXPECT_EQ(plot.Annotations.size(), 2u);
    EXPECT_TRUE(DrawnCaptions().empty());
    Doc().OnCommand(ID_GRAPH_SHOW_ANNOTATIONS);
    EXPECT_EQ(DrawnCaptions().size(), 2u);
    EXPECT_EQ(GapMarks().size(), 1u);
    EXPECT_TRUE(BarEnabled(ID_GRAPHBAR_MOVE_ANNOTATION));
    // Showing them again leaves adding to cursor 1.
    EXPECT_FALSE(Doc().MainFrame->AddAnnotationEnabled);
    PutCursor1(3);
    GraphBar(ID_GRAPHBAR_CURSOR);
    GraphBar(ID_GRAPHBAR_CURSOR);
    EXPECT_TRUE(Doc().MainFrame->AddAnnotationEnabled);

    // Clearing the graph takes every mark away; the plot keeps its annotations.
    Graph().ClearGraph(TRUE);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(plot.Annotations.size(), 2u);
}

// ---------------------------------------------------------------------------- alarm lines

TEST_F(GraphAnnotations, AlarmLinesFollowTheSensorTypeAndWidenTheAxis)
{
    struct Case {
        const char* Name;
        WORD Type;
        float High, Low;
        double AxisLo, AxisHi;
        std::vector<float> HighLine, LowLine;  // empty: no line
        double Lo, Hi;                         // the axis afterwards
    };
    const Case cases[] = {
        {"temperature 20 to 30 on 21..25", 1, 30, 20, 21, 25, {30, 30}, {20, 20}, 18.0, 33.0},
        {"equal levels: one line", 1, 24, 24, 21, 25, {24, 24}, {}, 21.0, 25.0},
        {"low 0 below the axis", 1, 10, 0, 5, 25, {10, 10}, {0, 0}, -1.0, 25.0},
        {"negative levels", 1, -5, -20, 0, 10, {-5, -5}, {-20, -20}, -22.0, 10.0},
        {"external contact 0 and 1", SENSOR_EXTERNAL_CONTACT, 1, 0, -0.5, 0.5, {1, 1}, {0, 0}, -0.5, 1.1},
        {"external contact matching no case", SENSOR_EXTERNAL_CONTACT, -1, 5, -0.5, 1.5, {}, {}, -0.5, 1.5},
        {"cradle contact on 1", SENSOR_CRADLE_CONTACT, 5, 1, -0.5, 0.5, {1, 1}, {}, -0.5, 1.1},
        {"cradle contact matching no case", SENSOR_CRADLE_CONTACT, 5, 3, -0.5, 1.5, {}, {}, -0.5, 3.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<float> values = c.Type == 1 ? std::vector<float>{22, 23, 24} : std::vector<float>{0, 1, 0};
        CDataTreeBranch& plot = *ShowChannels({Channel("Channel", c.Type, values)})[0];
        plot.HighAlarm = c.High;
        plot.LowAlarm = c.Low;
        Graph().FillAlarmPlotCombo();
        // The lines of an earlier plot are on the graph before.
        Ctrl().Plots().Item(1)->PlotXvsY({0, 1}, {99, 99});
        Graph().SetAxisRange(2, c.AxisLo, c.AxisHi);
        Graph().ShowAlarmLevels(0, TRUE);

        const CGraphPlot& high = *Ctrl().Plots().Item(1);
        const CGraphPlot& low = *Ctrl().Plots().Item(2);
        EXPECT_EQ(high.YData(), c.HighLine);
        EXPECT_EQ(low.YData(), c.LowLine);
        if (!c.HighLine.empty()) {
            EXPECT_EQ(high.XData(), (std::vector<float>{0, 2}));
            EXPECT_EQ(high.YAxis(), &Axis(2));
        }
        EXPECT_NEAR(Range(2).Lo, c.Lo, 1e-4);
        EXPECT_NEAR(Range(2).Hi, c.Hi, 1e-4);
        EXPECT_EQ(Graph().AlarmLevelsDataSetId, plot.Id);
    }
}

TEST_F(GraphAnnotations, TheAlarmButtonAndComboShowTheChosenPlotsLines)
{
    auto plots = ShowChannels({Channel("Temperature", 1, {22, 23, 24}), Channel("Humidity", 2, {40, 50, 60}),
                               Channel("Empty", 1, {})});
    plots[0]->HighAlarm = 30;
    plots[0]->LowAlarm = 20;
    plots[1]->HighAlarm = 70;
    plots[1]->LowAlarm = 30;
    Graph().FillAlarmPlotCombo();
    QComboBox* combo = Doc().MainFrame->ToolBar->AlarmPlotCombo;
    ASSERT_GE(combo->count(), 2);

    Doc().OnCommand(ID_TOOLBAR_ALARM_LEVELS);
    EXPECT_EQ(Doc().AlarmLevelsShown, 1);
    EXPECT_TRUE(Doc().MainFrame->AlarmLevelsChecked);
    EXPECT_EQ(Ctrl().Plots().Item(1)->YData(), (std::vector<float>{30, 30}));

    combo->setCurrentIndex(1);
    Doc().OnCommand(ID_TOOLBAR_ALARM_PLOT_COMBO);
    EXPECT_EQ(Ctrl().Plots().Item(1)->YData(), (std::vector<float>{70, 70}));
    EXPECT_EQ(Ctrl().Plots().Item(1)->YAxis(), &Axis(3));
    EXPECT_EQ(Graph().AlarmLevelsDataSetId, plots[1]->Id);

    // A plot without samples draws nothing and keeps the lines there are.
    if (combo->count() > 2) {
        combo->setCurrentIndex(2);
        Doc().OnCommand(ID_TOOLBAR_ALARM_PLOT_COMBO);
        EXPECT_EQ(Ctrl().Plots().Item(1)->YData(), (std::vector<float>{70, 70}));
    }

    // Shown again for a plot: found by its slot, its combo entry selected.
    combo->setCurrentIndex(0);
    Graph().ShowAlarmLevelsForSensor(plots[1]->Id);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(Ctrl().Plots().Item(1)->YData(), (std::vector<float>{70, 70}));
    // For a plot the graph does not show: the lines go and the button is released.
    Graph().ShowAlarmLevelsForSensor(999999);
    EXPECT_TRUE(Ctrl().Plots().Item(1)->YData().empty());
    EXPECT_EQ(Doc().AlarmLevelsShown, 0);
    EXPECT_FALSE(Doc().MainFrame->AlarmLevelsChecked);

    Doc().OnCommand(ID_TOOLBAR_ALARM_LEVELS);
    EXPECT_EQ(Doc().AlarmLevelsShown, 1);
    Doc().OnCommand(ID_TOOLBAR_ALARM_LEVELS);
    EXPECT_EQ(Doc().AlarmLevelsShown, 0);
    EXPECT_TRUE(Ctrl().Plots().Item(1)->YData().empty());
    EXPECT_TRUE(Ctrl().Plots().Item(2)->YData().empty());
    EXPECT_FALSE(Doc().MainFrame->AlarmLevelsChecked);
}
