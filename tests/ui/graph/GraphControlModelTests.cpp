// The graph control's object model: collections numbered from 1 and renumbered on
// removal, the references between objects when one goes, the two built-in styles, and
// the refusals of bad input.
#include "graph/control/GraphControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the plots by number, so the names come out in numbering order. The number runs from 1 to
// Count inclusive, the range in which Item returns a plot and not null.
std::vector<std::string> PlotNames(const CGraphControl& control)
{
    std::vector<std::string> names;
    for (short i = 1; i <= control.Plots().Count(); ++i)
        names.push_back(control.Plots().Item(i)->Name());
    return names;
}

// Does the same through All for any of the control's collections; T needs a Name method.
template <class T>
std::vector<std::string> Names(const CGraphCollection<T>& items)
{
    std::vector<std::string> names;
    for (const auto& item : items.All())
        names.push_back(item->Name());
    return names;
}

TEST(GraphControlModel, CollectionsNumberFromOneAndRenumberOnRemoval)
{
    CGraphControl control;
    CGraphPlots& plots = control.Plots();
    ASSERT_EQ(plots.Count(), 2);
    // The control starts with two plots of its own, so the first one added is number 3. Each gets
    // its first number as its name, which later shows which plot has moved to which number.
    for (int n = 3; n <= 6; ++n) {
        CGraphPlot* plot = plots.Add();
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plots.Count(), n) << "an item added last gets the number of the new count";
        EXPECT_EQ(plots.IndexOf(plot), n);
        plot->SetName(std::to_string(n));
    }
    // Numbers outside 1 to Count give null: 0 is not a first item, and 7 is one past the six
    // plots.
    EXPECT_EQ(plots.Item(0), nullptr);
    EXPECT_EQ(plots.Item(7), nullptr);
    EXPECT_EQ(plots.Item(-1), nullptr);

    // Taken before the removal, to compare the pointer with what number 4 returns afterwards.
    CGraphPlot* fifth = plots.Item(5);
    ASSERT_EQ(plots.Remove(4), TRUE);
    EXPECT_EQ(PlotNames(control), (std::vector<std::string>{"AlarmHigh", "AlarmLow", "3", "5", "6"}));
    EXPECT_EQ(plots.Item(4), fifth) << "the item after the removed one takes its number; the pointer stays valid";
    // Lookup by name goes with the plot, not the number: "6" is now plot 5, and the removed "4"
    // gives null.
    EXPECT_EQ(plots.Item("6"), plots.Item(5));
    EXPECT_EQ(plots.Item("4"), nullptr);

    EXPECT_EQ(plots.Remove(0), FALSE);
    // Five plots are left, so 6, valid before the removal, is now refused like 0.
    EXPECT_EQ(plots.Remove(6), FALSE);
    EXPECT_EQ(plots.Count(), 5);

    // Removing from the last down to 3, as clearing the graph does.
    while (plots.Count() > 2)
        ASSERT_EQ(plots.Remove(plots.Count()), TRUE);
    EXPECT_EQ(PlotNames(control), (std::vector<std::string>{"AlarmHigh", "AlarmLow"}));
}

TEST(GraphControlModel, AxesKeepTheXAxisAndNewAxesAreYAxesOnTheNormalSide)
{
    CGraphControl control;
    CGraphAxes& axes = control.Axes();
    ASSERT_EQ(axes.Count(), 2);
    EXPECT_TRUE(axes.Item(1)->IsXAxis());
    EXPECT_FALSE(axes.Item(2)->IsXAxis());
    EXPECT_EQ(control.XAxis(), axes.Item(1));
    EXPECT_EQ(control.FirstYAxis(), axes.Item(2));

    // Tells of the refusal by returning FALSE; XAxis and FirstYAxis rely on the first two axes
    // being there.
    EXPECT_EQ(axes.Remove(1), FALSE) << "the X axis stays";
    CGraphAxis* third = axes.Add();
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->IsXAxis());
    EXPECT_FALSE(third->OnOppositeSide());
    EXPECT_TRUE(third->Visible());

    // Put on the right as the graph view does for slots 1 to 7.
    third->Ticks().SetOppositeSide(true);
    third->Ticks().SetNormalSide(false);
    third->Labels().SetOppositeSide(true);
    third->Labels().SetNormalSide(false);
    EXPECT_TRUE(third->OnOppositeSide());
}

TEST(GraphControlModel, RemovingAnObjectLetsGoOfTheReferencesToIt)
{
    CGraphControl control;
    CGraphAxis* axis3 = control.Axes().Add();
    CGraphPlot* plot = control.Plots().Add();
    ASSERT_EQ(plot->SetYAxis(axis3), TRUE);
    const std::vector<float> x{0, 1, 2}, y{5, 6, 7};
    plot->PlotXvsY(x, y);

    CGraphCursor* cursor = control.Cursors().Item(1);
    ASSERT_EQ(cursor->SetPlot(plot), TRUE);
    // Puts the cursor on the last sample, (2, 7), the position it has to keep when the plot is
    // gone.
    ASSERT_EQ(cursor->SetPointIndex(2), TRUE);
    CGraphAnnotation* annotation = control.Annotations().Item(1);
    ASSERT_EQ(annotation->SetPlot(plot), TRUE);

    // The plot's axis goes: the plot moves to the first Y axis.
    ASSERT_EQ(control.Axes().Remove(3), TRUE);
    EXPECT_EQ(plot->YAxis(), control.FirstYAxis());

    // The plot goes: the cursor stays where it was, free; the annotation loses its plot.
    ASSERT_EQ(control.Plots().Remove(control.Plots().IndexOf(plot)), TRUE);
    EXPECT_EQ(cursor->Plot(), nullptr);
    EXPECT_DOUBLE_EQ(cursor->X(), 2.0);
    EXPECT_DOUBLE_EQ(cursor->Y(), 7.0);
    EXPECT_EQ(annotation->Plot(), nullptr);
    // Drawing goes through the remaining objects, so a reference that was not let go would show up
    // here.
    control.RenderImage(QSize(200, 150));   // draws without the removed objects
}

TEST(GraphControlModel, StandardStyleHoldsTheNamedObjects)
{
    CGraphControl control;
    EXPECT_EQ(control.StyleName(), "StdGraph.cwx");
    EXPECT_EQ(Names(control.Plots()), (std::vector<std::string>{"AlarmHigh", "AlarmLow"}));
    EXPECT_EQ(Names(control.Axes()), (std::vector<std::string>{"XAxis", "YAxis-1"}));
    // Names are unique neither across collections nor meant as keys between them: AlarmHigh is
    // both a plot and a cursor.
    EXPECT_EQ(Names(control.Cursors()), (std::vector<std::string>{"Cursor-1", "Cursor-2", "AlarmHigh", "AlarmLow"}));
    EXPECT_EQ(Names(control.Annotations()), (std::vector<std::string>{"Annotation-1", "Annotation-2"}));
    EXPECT_EQ(control.TrackMode(), GRAPH_TRACK_NORMAL);
    for (const auto& cursor : control.Cursors().All())
        EXPECT_FALSE(cursor->Visible());
    EXPECT_FALSE(control.Plots().Add()->Bars());
}

TEST(GraphControlModel, ImportStyleSelectsABuiltInStyleByFileName)
{
    CGraphControl control;
    // Changes the plots, axes, caption and track mode first, so the checks after the import show a
    // real reset and not the starting state.
    control.Plots().Add();
    control.Axes().Add();
    control.SetCaption("Comment: x");
    control.SetTrackMode(GRAPH_TRACK_ZOOM_RECT);

    // The folder does not matter, not even with a doubled backslash before the file name; the part
    // after the last separator selects the style.
    ASSERT_EQ(control.ImportStyle("C:\\Program Files\\Corvanta\\\\BarGraph.cwx"), TRUE);
    EXPECT_EQ(control.StyleName(), "BarGraph.cwx");
    EXPECT_EQ(Names(control.Plots()), (std::vector<std::string>{"AlarmHigh", "AlarmLow"}));
    EXPECT_EQ(Names(control.Axes()), (std::vector<std::string>{"XAxis", "YAxis-1"}));
    EXPECT_EQ(Names(control.Cursors()), (std::vector<std::string>{"Cursor-1", "Cursor-2"}));
    EXPECT_EQ(control.Annotations().Count(), 1) << "one reserved annotation: the bar highlight";
    EXPECT_EQ(control.Caption(), "");
    EXPECT_EQ(control.TrackMode(), GRAPH_TRACK_NORMAL);
    CGraphPlot* histogram = control.Plots().Add();
    EXPECT_TRUE(histogram->Bars()) << "data plots of the bar graph are bars";
    // The style's own plots stay lines; bars apply to plots added afterwards.
    EXPECT_FALSE(control.Plots().Item(1)->Bars());

    // Both kinds of slash and any letter case are accepted, and StyleName gives back the built-in
    // spelling, not the one passed in.
    for (const char* name : {"\\StdGraph.cwx", "/opt/corvanta/stdgraph.CWX", "StdGraph.cwx"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(control.ImportStyle(name), TRUE);
        EXPECT_EQ(control.StyleName(), "StdGraph.cwx");
        EXPECT_EQ(control.Cursors().Count(), 4);
        EXPECT_EQ(control.Annotations().Count(), 2);
    }

    // A marker: if a refused import had reset the control, this third plot would be gone.
    control.Plots().Add()->SetName("kept");
    // The file name has to match in full; an added .bak or a missing .cwx is enough for a refusal.
    for (const char* name : {"", "\\Other.cwx", "StdGraph.cwx.bak", "\\", "StdGraph"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(control.ImportStyle(name), FALSE);
        EXPECT_EQ(control.Plots().Count(), 3) << "an unknown style changes nothing";
        EXPECT_EQ(control.Plots().Item(3)->Name(), "kept");
    }
}

TEST(GraphControlModel, BadInputIsRefusedAndChangesNothing)
{
    CGraphControl control;
    CGraphPlot* plot = control.Plots().Add();
    const std::vector<float> x{0, 1, 2}, y{1, 2, 3};
    ASSERT_EQ(plot->PlotXvsY(x, y), TRUE);

    // Two X values against three Y values are refused as a whole, not cut to the shorter length.
    // The plot keeps its three old samples.
    EXPECT_EQ(plot->PlotXvsY(std::vector<float>{0, 1}, y), FALSE);
    EXPECT_EQ(plot->PlotXvsY(nullptr, y.data(), 3), FALSE);
    EXPECT_EQ(plot->PointCount(), 3u);
    // Null is accepted together with a count of 0 and empties the plot, whereas null with a count
    // of 3 was refused above.
    EXPECT_EQ(plot->PlotXvsY(nullptr, nullptr, 0), TRUE) << "no samples is fine";
    EXPECT_EQ(plot->PointCount(), 0u);

    EXPECT_EQ(plot->SetYAxis(control.XAxis()), FALSE);
    EXPECT_EQ(plot->SetYAxis(nullptr), FALSE);
    // A second control, to show that an object takes references only to objects of its own
    // control. Its axis and plots are valid in themselves and are still refused.
    CGraphControl other;
    EXPECT_EQ(plot->SetYAxis(other.FirstYAxis()), FALSE);
    EXPECT_EQ(plot->YAxis(), control.FirstYAxis());
    EXPECT_EQ(plot->SetLineWidth(51), FALSE);

    CGraphAxis& axis = *control.FirstYAxis();
    ASSERT_EQ(axis.SetMinMax(-5, 5), TRUE);
    // Each setter refuses a value that is not finite and leaves both ends of the range as they
    // were.
    EXPECT_EQ(axis.SetMinMax(NAN, 5), FALSE);
    EXPECT_EQ(axis.SetMaximum(INFINITY), FALSE);
    EXPECT_EQ(axis.SetMinimum(-INFINITY), FALSE);
    EXPECT_DOUBLE_EQ(axis.Minimum(), -5);
    EXPECT_DOUBLE_EQ(axis.Maximum(), 5);
    // Negative counts and 401 are too far out, but 0 is allowed: it switches the number ticks off.
    EXPECT_EQ(axis.Ticks().SetMajorDivisions(-1), FALSE);
    EXPECT_EQ(axis.Ticks().SetMajorDivisions(401), FALSE);

    // Numbers between the valid modes are refused too, so a range check alone would not do. 3 and
    // 6 are missing here because they are pan and rectangle zoom.
    for (short mode : {0, 4, 5, 7, 8, 10, -1}) {
        EXPECT_EQ(control.SetTrackMode(mode), FALSE) << mode;
        EXPECT_EQ(control.TrackMode(), GRAPH_TRACK_NORMAL);
    }
    for (short mode : {GRAPH_TRACK_CURSORS, GRAPH_TRACK_PAN, GRAPH_TRACK_ZOOM_RECT, GRAPH_TRACK_DRAG_ANNOTATION,
                       GRAPH_TRACK_NORMAL})
        EXPECT_EQ(control.SetTrackMode(mode), TRUE) << mode;

    CGraphCursor& cursor = *control.Cursors().Item(1);
    // Index 0 is refused here just because there is no plot; on a plot with samples it is the
    // first one.
    EXPECT_EQ(cursor.SetPointIndex(0), FALSE) << "no plot yet";
    EXPECT_EQ(cursor.SetPlot(other.Plots().Item(1)), FALSE);
    EXPECT_EQ(cursor.SetX(NAN), FALSE);

    CGraphAnnotation& annotation = *control.Annotations().Item(1);
    EXPECT_EQ(annotation.SetPlot(other.Plots().Item(1)), FALSE);
    EXPECT_EQ(annotation.SetPointIndex(-1), FALSE);
    // The coordinate lists have to be equally long; two X values and one Y value are refused.
    EXPECT_EQ(annotation.Shape().SetCoordinates({0, 1}, {0}), FALSE);
    EXPECT_EQ(annotation.Caption().SetX(NAN), FALSE);
}

TEST(GraphControlModel, AxisRangeSettersKeepARangeAndSwitchAutoscaleOff)
{
    CGraphControl control;
    CGraphAxis& axis = *control.XAxis();
    ASSERT_TRUE(axis.Autoscale());
    ASSERT_EQ(axis.SetMinMax(0, 1000), TRUE);
    EXPECT_FALSE(axis.Autoscale());

    ASSERT_EQ(axis.SetMaximum(900), TRUE);
    EXPECT_DOUBLE_EQ(axis.Minimum(), 0);
    EXPECT_DOUBLE_EQ(axis.Maximum(), 900);
    // A maximum below the minimum moves the minimum down by the span: an axis drag tells
    // it from the minimum having changed.
    ASSERT_EQ(axis.SetMaximum(-100), TRUE);
    EXPECT_DOUBLE_EQ(axis.Maximum(), -100);
    EXPECT_DOUBLE_EQ(axis.Minimum(), -1000);
    // The mirror case: a minimum above the maximum of -100 pushes the maximum up by the span, 0 +
    // 900 = 900.
    ASSERT_EQ(axis.SetMinimum(0), TRUE);
    EXPECT_DOUBLE_EQ(axis.Minimum(), 0);
    EXPECT_DOUBLE_EQ(axis.Maximum(), 900);

    // Ends given the wrong way round are swapped, not refused.
    ASSERT_EQ(axis.SetMinMax(20, 10), TRUE);
    EXPECT_DOUBLE_EQ(axis.Minimum(), 10);
    EXPECT_DOUBLE_EQ(axis.Maximum(), 20);
    ASSERT_EQ(axis.SetMinMax(7, 7), TRUE) << "an equal minimum and maximum is kept";
    double lo = 0, hi = 0;
    // The stored range stays 7 to 7, but ViewRange widens it on both sides, so that converting
    // between values and pixels has a span to divide by.
    axis.ViewRange(lo, hi);
    EXPECT_LT(lo, 7);
    EXPECT_GT(hi, 7);
}

TEST(GraphControlModel, CursorOnAPlotSnapsToItsSamples)
{
    CGraphControl control;
    CGraphPlot* plot = control.Plots().Add();
    plot->PlotXvsY(std::vector<float>{0, 1, 2, 3, 4}, std::vector<float>{10, 11, 12, 13, 14});
    CGraphCursor& cursor = *control.Cursors().Item(1);

    // Without a plot X and Y are set independently, and neither is tied to a sample.
    ASSERT_EQ(cursor.SetX(2.5), TRUE);
    ASSERT_EQ(cursor.SetY(-3), TRUE);
    EXPECT_DOUBLE_EQ(cursor.X(), 2.5) << "a free cursor stands where it is put";
    EXPECT_DOUBLE_EQ(cursor.Y(), -3);

    ASSERT_EQ(cursor.SetPlot(plot), TRUE);
    ASSERT_EQ(cursor.SetPointIndex(3), TRUE);
    EXPECT_DOUBLE_EQ(cursor.X(), 3);
    EXPECT_DOUBLE_EQ(cursor.Y(), 13);
    // Five samples have the indices 0 to 4. A refused index leaves the cursor on sample 3.
    EXPECT_EQ(cursor.SetPointIndex(5), FALSE);
    EXPECT_EQ(cursor.SetPointIndex(-999), FALSE);
    EXPECT_EQ(cursor.PointIndex(), 3);

    // 0.6 is 0.4 from sample 1 and 0.6 from sample 0, so it goes to 1, and Y follows to 11.
    ASSERT_EQ(cursor.SetX(0.6), TRUE);
    EXPECT_EQ(cursor.PointIndex(), 1) << "X on a plot moves to the nearest sample";
    EXPECT_DOUBLE_EQ(cursor.Y(), 11);

    // Fewer samples: the index is brought inside them; none: the last position stays.
    cursor.SetPointIndex(4);
    // Index 4 no longer exists with two samples, so the cursor moves to the last one, index 1 at
    // (1, 21).
    plot->PlotXvsY(std::vector<float>{0, 1}, std::vector<float>{20, 21});
    EXPECT_EQ(cursor.PointIndex(), 1);
    EXPECT_DOUBLE_EQ(cursor.Y(), 21);
    // With no samples left there is nothing to snap to, so the cursor keeps (1, 21).
    control.ClearData();
    EXPECT_DOUBLE_EQ(cursor.X(), 1);
    EXPECT_DOUBLE_EQ(cursor.Y(), 21);
    EXPECT_EQ(plot->PointCount(), 0u);
    EXPECT_EQ(control.Plots().Count(), 3) << "clearing the data keeps the plots";
}

}  // namespace
