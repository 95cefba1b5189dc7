// The control's own mouse behaviour and its events: rectangle zoom (track mode 6) and pan
// (track mode 3) change the X axis and every Y axis, cursors and annotation captions move
// with the mouse, and every event is reported with its position in axis units.
#include "graph/control/GraphControl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh control with X 0 to 100, a first Y axis 0 to 100 and a second Y axis -50
// to 50. Both Y axes span 100 units over the same pixels, so a value v on the first stands beside
// v - 50 on the second, which is where the expected ranges of Second come from.
class GraphControlInteraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixed size keeps pixel distances the same from run to run. SetMinMax also switches
        // autoscale off, so samples plotted later in a test do not move the ranges.
        Control.resize(500, 400);
        Control.XAxis()->SetMinMax(0, 100);
        Control.FirstYAxis()->SetMinMax(0, 100);
        Second = Control.Axes().Add();
        Second->SetMinMax(-50, 50);
        Second->Labels().SetOppositeSide(true);
        Second->Labels().SetNormalSide(false);
    }

    // Turns axis units into widget pixels with the ranges that hold at the moment of the call.
    // After a zoom or pan the same arguments give another pixel, so compute positions again
    // instead of keeping them.
    QPointF At(double x, double y) const
    {
        return QPointF(Control.ValueToPixel(*Control.XAxis(), x), Control.ValueToPixel(*Control.FirstYAxis(), y));
    }

    // sendEvent delivers synchronously: the control's handlers and the connected lambdas have run
    // when this returns, so the event can live on the stack. As in Qt, button is the one that
    // changed and held is the state after the event, so a release passes NoButton for held and a
    // move passes NoButton for button.
    void Send(QEvent::Type type, const QPointF& pos, Qt::MouseButton button = Qt::LeftButton,
              Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, pos, Control.mapToGlobal(pos), button, held, modifiers);
        QApplication::sendEvent(&Control, &event);
    }

    // Sends exactly four events: press, a move to the midpoint, a move to the end, release. The
    // event counts in the tests rely on this, and the midpoint gives a drag an intermediate state
    // before its last position.
    void Drag(const QPointF& from, const QPointF& to, Qt::MouseButton button = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonPress, from, button, button);
        Send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
        Send(QEvent::MouseMove, to, Qt::NoButton, button);
        Send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }

    // The axis name goes into the message because one test checks several axes through this
    // helper. A tolerance of 0.0 demands exact equality.
    static void ExpectRange(const CGraphAxis& axis, double lo, double hi, double tolerance)
    {
        EXPECT_NEAR(axis.Minimum(), lo, tolerance) << axis.Name();
        EXPECT_NEAR(axis.Maximum(), hi, tolerance) << axis.Name();
    }

    CGraphControl Control;
    // Points to an axis held by Control's collection, so the fixture does not delete it.
    CGraphAxis* Second = nullptr;
};

TEST_F(GraphControlInteraction, RectangleZoomSetsTheXAxisAndEveryYAxis)
{
    Control.SetTrackMode(GRAPH_TRACK_ZOOM_RECT);
    std::vector<std::string> events;
    // The lambdas in these tests capture locals by reference, while Control is a fixture member
    // and outlives them. Send no mouse events once the test body has ended.
    QObject::connect(&Control, &CGraphControl::MouseDown, [&](short button, short, int, int, double, double) {
        events.push_back("down " + std::to_string(button));
    });
    // The view saves the ranges before the zoom at the first move: they must not have changed yet.
    QObject::connect(&Control, &CGraphControl::MouseMove, [&](short button, short, int, int, double, double) {
        events.push_back("move " + std::to_string(button) + " " + std::to_string(Control.XAxis()->Maximum()));
    });
    QObject::connect(&Control, &CGraphControl::MouseUp, [&](short button, short, int, int, double, double) {
        // Records the X maximum as it stands when the event is reported, which shows that the zoom
        // has been applied before MouseUp reaches its listeners.
        events.push_back("up " + std::to_string(button) + " " + std::to_string(Control.XAxis()->Maximum()));
    });

    // Autoscaling axes (without data it keeps their ranges): the zoom switches it off.
    for (CGraphAxis* axis : {Control.XAxis(), Control.FirstYAxis(), Second}) {
        axis->SetAutoscale(true);
        ASSERT_TRUE(axis->Autoscale());
    }
    ExpectRange(*Second, -50, 50, 0.0);
    // The corners give X 20 to 60 and Y 40 to 80. On the second axis that is 40 - 50 = -10 to 80 -
    // 50 = 30.
    Drag(At(20, 80), At(60, 40));
    // The corners land on pixels, so the new ranges match to about a pixel. With a plot area 400
    // pixels wide this would be 100 / 400 * 1.5 = 0.375 units.
    const double unit = 100.0 / Control.PlotArea().width() * 1.5;   // a pixel and a half
    ExpectRange(*Control.XAxis(), 20, 60, unit);
    ExpectRange(*Control.FirstYAxis(), 40, 80, unit);
    ExpectRange(*Second, -10, 30, unit);   // the other side's Y axis zooms over the same pixels
    EXPECT_FALSE(Control.XAxis()->Autoscale());
    EXPECT_FALSE(Control.FirstYAxis()->Autoscale());
    EXPECT_FALSE(Second->Autoscale());
    // An ASSERT, because the lines below index the vector. The four entries are the four events of
    // Drag.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "down 1");
    // std::to_string writes a double with six decimals, hence the long text. 100 is the maximum
    // from before the zoom, still in place at both moves.
    EXPECT_EQ(events[1], "move 1 100.000000");
    EXPECT_EQ(events[2], "move 1 100.000000");
    // Compares seven characters only, since the decimals depend on the pixel hit: a maximum of
    // 60.2 passes, one of 59.9 would not.
    EXPECT_EQ(events[3].substr(0, 7), "up 1 60");

    // A click without a rectangle, and a drag with the right button, zoom nothing.
    Send(QEvent::MouseButtonPress, At(30, 50));
    // At now works with the zoomed ranges. Releasing one pixel away in both directions is still a
    // click, not a tiny rectangle.
    Send(QEvent::MouseButtonRelease, At(30, 50) + QPointF(1, 1), Qt::LeftButton, Qt::NoButton);
    Drag(At(25, 70), At(55, 45), Qt::RightButton);
    ExpectRange(*Control.XAxis(), 20, 60, unit);
    // Four events from the zoom, two from the click, which has no move, and four from the
    // right-button drag.
    EXPECT_EQ(events.size(), 4u + 2u + 4u) << "still reported";
}

TEST_F(GraphControlInteraction, PanShiftsTheXAxisAndEveryYAxis)
{
    Control.SetTrackMode(GRAPH_TRACK_PAN);
    const QRectF area = Control.PlotArea();
    const QPointF from = At(50, 50);
    // A quarter of the width is 25 of 100 units, so X goes from 0..100 to -25..75. A tenth of the
    // height is 10 units on both Y axes. The minus sign means up, because widget pixels grow
    // downward.
    Drag(from, from + QPointF(area.width() / 4, -area.height() / 10));
    const double tolerance = 0.01;
    ExpectRange(*Control.XAxis(), -25, 75, tolerance);       // dragged right: earlier samples come into view
    ExpectRange(*Control.FirstYAxis(), -10, 90, tolerance);  // dragged up: lower values come into view
    ExpectRange(*Second, -60, 40, tolerance);

    // Outside the plot area nothing pans.
    Drag(QPointF(2, 2), QPointF(60, 60));
    ExpectRange(*Control.XAxis(), -25, 75, tolerance);
}

TEST_F(GraphControlInteraction, MouseEventsCarryPixelsAndAxisUnits)
{
    short button = 0, shift = 0;
    int px = -1, py = -1;
    // NAN fails any EXPECT_NEAR and -1 is no pixel of the press, so a handler that never ran
    // cannot pass the checks below.
    double xValue = NAN, yValue = NAN;
    QObject::connect(&Control, &CGraphControl::MouseDown, [&](short b, short s, int x, int y, double xv, double yv) {
        button = b;
        shift = s;
        px = x;
        py = y;
        xValue = xv;
        yValue = yv;
    });
    const QPointF pos = At(25, 75);
    Send(QEvent::MouseButtonPress, pos, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(button, GRAPH_BUTTON_RIGHT);
    // The modifiers arrive together as one bit mask.
    EXPECT_EQ(shift, GRAPH_SHIFT | GRAPH_CTRL);
    // Pixels are reported as whole numbers rounded down, but the axis values below come from the
    // unrounded position. Taken from the floored pixel they could be off by most of a pixel, far
    // more than 1e-9.
    EXPECT_EQ(px, static_cast<int>(std::floor(pos.x())));
    EXPECT_EQ(py, static_cast<int>(std::floor(pos.y())));
    EXPECT_NEAR(xValue, 25, 1e-9);
    EXPECT_NEAR(yValue, 75, 1e-9);
}

TEST_F(GraphControlInteraction, PressNearASampleReportsThePlotAndPointBeforeTheDoubleClick)
{
    CGraphPlot* data = Control.Plots().Add();   // plot 3, index 2 from 0
    std::vector<float> x, y;
    for (int i = 0; i <= 100; ++i) {
        x.push_back(static_cast<float>(i));
        // Even samples lie at 40 and odd ones at 30, so point 40 is (40, 40) and its neighbours
        // are 10 units lower. A press one pixel off is still clearly nearest to point 40.
        y.push_back(static_cast<float>(i % 2 ? 30 : 40));
    }
    data->PlotXvsY(x, y);

    std::vector<std::string> events;
    QObject::connect(&Control, &CGraphControl::PlotMouseDown,
                     [&](short, short, double xv, double yv, short plot, int point) {
                         // The casts cut off decimals. The first press is one pixel to the right
                         // and up, so values at or just above 40 both print as 40; an offset to
                         // the left or down could print 39.
                         events.push_back("plot " + std::to_string(plot) + " point " + std::to_string(point) + " at " +
                                          std::to_string(static_cast<int>(xv)) + "," +
                                          std::to_string(static_cast<int>(yv)));
                     });
    QObject::connect(&Control, &CGraphControl::DblClick, [&] { events.push_back("double click"); });

    Send(QEvent::MouseButtonPress, At(40, 40) + QPointF(1, -1));
    Send(QEvent::MouseButtonRelease, At(40, 40), Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, At(40, 40));
    Send(QEvent::MouseButtonRelease, At(40, 40), Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, At(40, 80));   // far from any sample
    // The double click itself reports the plot and point first, which gives the second entry. The
    // last press, 40 units above the nearest sample, adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"plot 2 point 40 at 40,40", "plot 2 point 40 at 40,40", "double click"}));
}

TEST_F(GraphControlInteraction, KeysAreReportedAsVirtualKeyCodes)
{
    std::vector<std::pair<short, short>> keys;
    QObject::connect(&Control, &CGraphControl::KeyDown, [&](short key, short shift) { keys.emplace_back(key, shift); });
    QTest::keyClick(&Control, Qt::Key_Right);
    // With a modifier, QTest::keyClick first presses the modifier key itself, so this one call
    // produces two KeyDown events.
    QTest::keyClick(&Control, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&Control, Qt::Key_A);
    // The shift key itself comes first, as its own key.
    EXPECT_EQ(keys, (std::vector<std::pair<short, short>>{{0x27, 0}, {0x10, GRAPH_SHIFT}, {0x25, GRAPH_SHIFT}, {0x41, 0}}));
}

TEST_F(GraphControlInteraction, CursorDraggedInCursorModeSnapsToThePlot)
{
    CGraphPlot* data = Control.Plots().Add();
    std::vector<float> x, y;
    for (int i = 0; i <= 100; ++i) {
        x.push_back(static_cast<float>(i));
        y.push_back(static_cast<float>(i) / 2.0f);
    }
    data->PlotXvsY(x, y);
    CGraphCursor& cursor = *Control.Cursors().Item(1);
    // The plot has to be set before the point index: a cursor without a plot refuses an index.
    cursor.SetPlot(data);
    cursor.SetPointIndex(10);
    cursor.SetStyle(16);
    cursor.SetPointStyle(8);
    cursor.SetVisible(true);
    Control.SetTrackMode(GRAPH_TRACK_CURSORS);

    std::vector<std::pair<double, bool>> changes;
    QObject::connect(&Control, &CGraphControl::CursorChange, [&](int number, double cx, double, bool tracking) {
        EXPECT_EQ(number, 1);
        changes.emplace_back(cx, tracking);
    });
    // The press is at the cursor's X but at y 90, far above its sample (10, 5), and still takes
    // hold of it. The end at 30.2 snaps to sample 30, whose Y is 30 / 2 = 15.
    Drag(At(10, 90), At(30.2, 90));
    EXPECT_EQ(cursor.PointIndex(), 30);
    EXPECT_DOUBLE_EQ(cursor.Y(), 15);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_TRUE(changes.front().second);
    EXPECT_DOUBLE_EQ(changes.back().first, 30);
    EXPECT_FALSE(changes.back().second) << "the release ends the drag";

    // In the normal mode the cursor stays.
    Control.SetTrackMode(GRAPH_TRACK_NORMAL);
    // Starts at the cursor's X of 30, where the drag would catch it if the cursor mode were still
    // on.
    Drag(At(30, 90), At(70, 90));
    EXPECT_EQ(cursor.PointIndex(), 30);
}

TEST_F(GraphControlInteraction, AnnotationCaptionDraggedInAnnotationMode)
{
    // The standard style already has two annotations, so this one gets number 3, the number the
    // events below report.
    CGraphAnnotation& note = *Control.Annotations().Add();
    note.Caption().SetText("Door open");
    note.Caption().SetX(50);
    note.Caption().SetY(50);
    note.SetDragMode(2);
    Control.SetTrackMode(GRAPH_TRACK_DRAG_ANNOTATION);

    std::vector<std::pair<short, bool>> changes;
    QObject::connect(&Control, &CGraphControl::AnnotationChange,
                     [&](short number, bool tracking) { changes.emplace_back(number, tracking); });
    short pressed = 0;
    QObject::connect(&Control, &CGraphControl::AnnotationMouseDown,
                     [&](short, short, double, double, short number, int) { pressed = number; });

    // The caption's box stands above and right of its point.
    const QPointF inside = At(50, 50) + QPointF(6, -5);
    const QRectF area = Control.PlotArea();
    // The caption moves by the distance dragged and does not jump to the mouse, so the 6 and 5
    // pixels between press and point do not count. A tenth of the width adds 10 to X; a tenth of
    // the height downward takes 10 from Y.
    Drag(inside, inside + QPointF(area.width() / 10, area.height() / 10));
    EXPECT_EQ(pressed, 3);
    EXPECT_NEAR(note.Caption().X(), 60, 1e-6);
    EXPECT_NEAR(note.Caption().Y(), 40, 1e-6);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes.front(), std::make_pair(short(3), true));
    EXPECT_EQ(changes.back(), std::make_pair(short(3), false));

    // A fixed annotation does not move.
    note.SetDragMode(0);
    // The press follows the caption to its new point (60, 40), so it hits the box again and the
    // drag mode alone decides.
    Drag(At(60, 40) + QPointF(6, -5), At(20, 20));
    EXPECT_NEAR(note.Caption().X(), 60, 1e-6);
}

TEST_F(GraphControlInteraction, ManyChangesRepaintOnce)
{
    struct PaintCounter : QObject {
        int Paints = 0;
        // Returning false passes the event on: paints are counted, not swallowed.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++Paints;
            return false;
        }
    } counter;
    Control.show();
    // A hidden widget gets no paint events. Waiting for exposure and then draining the queue gets
    // the first paints out of the way before the counter is installed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Control));
    QApplication::processEvents();
    Control.installEventFilter(&counter);
    CGraphPlot* plot = Control.Plots().Add();
    for (int i = 0; i < 200; ++i) {
        // Data, range and colour change in each round, 600 changes in all, and they end in a
        // single paint.
        plot->PlotXvsY(std::vector<float>{0, 1}, std::vector<float>{static_cast<float>(i), 1});
        Control.XAxis()->SetMinMax(0, 100 + i);
        plot->SetLineColor(static_cast<COLORREF>(i));
    }
    EXPECT_EQ(counter.Paints, 0) << "nothing paints before the event loop runs";
    QApplication::processEvents();
    EXPECT_EQ(counter.Paints, 1);
    Control.removeEventFilter(&counter);
}

}  // namespace
