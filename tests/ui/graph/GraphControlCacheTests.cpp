// What the control keeps between frames drawn into images: a change of anything shown
// (axes, plots, data, templates, size, font) appears in the very next frame exactly as a
// control drawing that state for the first time draws it, and keeping changes nothing
// in the picture (caching on and off draw the same pixels, on any target). A printer's
// paint engine receives vectors and text, never the kept bitmap.
#include "graph/control/GraphControl.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

namespace {

using Change = std::function<void(CGraphControl&)>;

constexpr int Samples = 20000;

std::vector<float> Positions(int n)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(i);
    return x;
}

std::vector<float> Wave(int n, double level, double phase)
{
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        y[static_cast<std::size_t>(i)] =
            static_cast<float>(level + 3.0 * std::sin(i / 700.0 + phase) + 0.3 * std::sin(i * 1.7));
    return y;
}

// A graph as the program shows one: two dense plots, a sparse one, captions, grid (after
// the template's alarm plots).
void Build(CGraphControl& control, const QSize& size = QSize(400, 300))
{
    control.resize(size);
    const std::vector<float> x = Positions(Samples);
    CGraphPlot* first = control.Plots().Add();
    first->SetName("first");
    first->SetLineColor(0x0000FF);
    first->PlotXvsY(x, Wave(Samples, 8, 0));
    CGraphPlot* second = control.Plots().Add();
    second->SetName("second");
    second->SetLineColor(0x008000);
    second->PlotXvsY(x, Wave(Samples, 14, 1));
    CGraphPlot* sparse = control.Plots().Add();
    sparse->SetName("sparse");
    sparse->SetLineColor(0xFF0000);
    sparse->PlotXvsY(std::vector<float>{0, 5000, 10000, 15000, 19999}, std::vector<float>{2, 18, 4, 16, 3});
    control.XAxis()->SetMinMax(0, Samples - 1);
    control.FirstYAxis()->SetMinMax(0, 20);
    control.XAxis()->SetCaption("Time");
    control.FirstYAxis()->SetCaption("Temperature(°C)");
}

CGraphPlot* Plot(CGraphControl& control, const char* name) { return control.Plots().Item(std::string_view(name)); }

QImage Draw(const CGraphControl& control) { return control.RenderImage(control.size()); }

// Cursor 1 on sample `at` of plot "first" as a cross hair with a circle, and annotation 1
// on sample `noted` of plot `notePlot`, its caption "Door open" at (x, y).
void ShowCursorAndNote(CGraphControl& c, int at, const char* notePlot, int noted, double x, double y)
{
    CGraphCursor* cursor = c.Cursors().Item(1);
    cursor->SetPlot(Plot(c, "first"));
    cursor->SetPointIndex(at);
    cursor->SetStyle(16);
    cursor->SetPointStyle(8);
    cursor->SetVisible(true);
    CGraphAnnotation* note = c.Annotations().Item(1);
    note->SetPlot(Plot(c, notePlot));
    note->SetSnapMode(5);
    note->SetPointIndex(noted);
    note->Caption().SetText("Door open");
    note->Caption().SetX(x);
    note->Caption().SetY(y);
    note->SetVisible(true);
}

int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(GraphControlCache, EveryChangeShowsInTheNextFrame)
{
    const std::vector<std::pair<const char*, Change>> changes = {
        {"Y axis minimum", [](CGraphControl& c) { c.FirstYAxis()->SetMinimum(-4); }},
        {"X axis range", [](CGraphControl& c) { c.XAxis()->SetMinMax(2500, 17500); }},
        {"axis caption", [](CGraphControl& c) { c.FirstYAxis()->SetCaption("Humidity(%)"); }},
        {"axis colour", [](CGraphControl& c) { c.FirstYAxis()->SetColor(0x00FF00); }},
        {"label colour", [](CGraphControl& c) { c.XAxis()->Labels().SetColor(0x0000FF); }},
        {"tick colour", [](CGraphControl& c) { c.XAxis()->Ticks().SetMajorTickColor(0xFF00FF); }},
        {"grid colour", [](CGraphControl& c) { c.FirstYAxis()->Ticks().SetGridColor(0x00FFFF); }},
        {"grid off", [](CGraphControl& c) { c.XAxis()->Ticks().SetGridLines(false); }},
        {"axis hidden", [](CGraphControl& c) { c.FirstYAxis()->SetVisible(false); }},
        {"labels on the right", [](CGraphControl& c) {
             c.FirstYAxis()->Labels().SetNormalSide(false);
             c.FirstYAxis()->Labels().SetOppositeSide(true);
         }},
        {"label decimals", [](CGraphControl& c) { c.FirstYAxis()->SetLabelFormat("0.00"); }},
        {"value pairs", [](CGraphControl& c) {
             c.FirstYAxis()->AddValuePair("Open", 5);
             c.FirstYAxis()->Ticks().SetMajorDivisions(0);
         }},
        {"time axis", [](CGraphControl& c) { c.XAxis()->SetTimeMapping(2008, 7, 4, 9, 30, 0, 60.0, 0); }},
        {"second Y axis", [](CGraphControl& c) {
             CGraphAxis* axis = c.Axes().Add();
             axis->SetMinMax(0, 100);
             axis->SetCaption("Humidity(%)");
             Plot(c, "second")->SetYAxis(axis);
         }},
        {"plot samples", [](CGraphControl& c) { Plot(c, "first")->PlotXvsY(Positions(Samples), Wave(Samples, 5, 2)); }},
        {"plot colour", [](CGraphControl& c) { Plot(c, "second")->SetLineColor(0x800080); }},
        {"plot width", [](CGraphControl& c) { Plot(c, "first")->SetLineWidth(3); }},
        {"plot without line", [](CGraphControl& c) { Plot(c, "second")->SetLineStyle(0); }},
        {"plot dashed", [](CGraphControl& c) { Plot(c, "first")->SetLineStyle(4); }},
        {"plot removed", [](CGraphControl& c) { c.Plots().Remove(c.Plots().IndexOf(Plot(c, "first"))); }},
        {"data cleared", [](CGraphControl& c) { c.ClearData(); }},
        {"graph caption", [](CGraphControl& c) { c.SetCaption("Comment: test     S/N: N/A"); }},
        {"control colour", [](CGraphControl& c) { c.SetColor(0xFFE0E0); }},
        {"plot area colour", [](CGraphControl& c) { c.SetPlotAreaColor(0xE0E0E0); }},
        {"cursor", [](CGraphControl& c) {
             CGraphCursor* cursor = c.Cursors().Item(1);
             cursor->SetX(6000);
             cursor->SetY(10);
             cursor->SetStyle(16);
             cursor->SetVisible(true);
         }},
        {"annotation caption", [](CGraphControl& c) {
             CGraphAnnotation* note = c.Annotations().Item(1);
             note->Caption().SetText("Door open");
             note->Caption().SetX(9000);
             note->Caption().SetY(12);
             note->SetVisible(true);
         }},
        {"bar template", [](CGraphControl& c) {
             c.ImportStyle("\\BarGraph.cwx");
             CGraphPlot* bars = c.Plots().Add();
             bars->SetFillColor(0xFF0000);
             bars->PlotXvsY(std::vector<float>{0, 1, 2, 3}, std::vector<float>{0, 30, 60, 10});
         }},
        {"font", [](CGraphControl& c) {
             QFont font = c.font();
             font.setPointSizeF(font.pointSizeF() + 4);
             c.setFont(font);
         }},
        {"size", [](CGraphControl& c) { c.resize(450, 320); }},
    };
    CGraphControl warm;
    const QFont font = warm.font();
    Build(warm);
    QImage before = Draw(warm);
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change(warm);
        const QImage next = Draw(warm);    // the first frame after the change
        const QImage again = Draw(warm);   // and one drawn from what that frame kept
        // A control that draws this state for the first time.
        CGraphControl fresh;
        Build(fresh);
        change(fresh);
        const QImage expected = Draw(fresh);
        EXPECT_EQ(Differing(next, expected), 0);
        EXPECT_EQ(Differing(again, expected), 0);
        EXPECT_NE(Differing(next, before), 0) << "the change shows";
        // Back to the starting state, drawn once, for the next change.
        warm.ImportStyle("\\StdGraph.cwx");
        warm.setFont(font);
        Build(warm);
        before = Draw(warm);
    }
}

TEST(GraphControlCache, KeepingDrawsTheSamePixelsOnEveryTarget)
{
    const std::vector<std::pair<const char*, Change>> scenes = {
        {"plain", [](CGraphControl&) {}},
        {"axes on both sides and on top", [](CGraphControl& c) {
             CGraphAxis* right = c.Axes().Add();
             right->SetMinMax(0, 100);
             right->SetCaption("Humidity(%)");
             right->Labels().SetNormalSide(false);
             right->Labels().SetOppositeSide(true);
             Plot(c, "second")->SetYAxis(right);
             c.XAxis()->Labels().SetNormalSide(false);
             c.XAxis()->Labels().SetOppositeSide(true);
             c.SetCaption("Comment: test");
         }},
        {"cursor and annotation", [](CGraphControl& c) {
             ShowCursorAndNote(c, 7000, "first", 3000, 9000, 18);
         }},
    };
    struct Target {
        const char* Name;
        QImage::Format Format;
        QSize Extra;        // image larger than the graph by this
        QPointF Offset;     // painter translation
    };
    const Target targets[] = {
        {"image", QImage::Format_ARGB32_Premultiplied, QSize(0, 0), QPointF(0, 0)},
        {"offset", QImage::Format_ARGB32_Premultiplied, QSize(40, 30), QPointF(17, 9)},
        {"RGB32", QImage::Format_RGB32, QSize(0, 0), QPointF(0, 0)},
        {"half pixel", QImage::Format_ARGB32_Premultiplied, QSize(2, 2), QPointF(0.5, 0.5)},
    };
    for (const auto& [name, scene] : scenes) {
        CGraphControl kept;
        Build(kept);
        scene(kept);
        CGraphControl plain;
        Build(plain);
        scene(plain);
        plain.SetCaching(false);
        for (const Target& target : targets) {
            SCOPED_TRACE(::testing::Message() << name << ", " << target.Name);
            auto draw = [&](const CGraphControl& control) {
                QImage image(control.size() + target.Extra, target.Format);
                image.fill(0xFF336699);
                QPainter painter(&image);
                painter.translate(target.Offset);
                control.Render(painter, QRectF(QPointF(0, 0), QSizeF(control.size())));
                return image;
            };
            draw(kept);   // keeps what it can
            EXPECT_EQ(Differing(draw(kept), draw(plain)), 0);
        }
    }
}

// A frame large enough to be shared out among the render workers comes out exactly as
// one put together by the drawing thread alone, cached or not, through every kind of
// change (the rows are shared by where the plots draw, so each frame shares them anew).
TEST(GraphControlCache, SharedFramesDrawTheSamePixelsAsOne)
{
    const QSize size(1600, 900);
    auto build = [&](CGraphControl& control) {
        Build(control, size);
        CGraphAxis* right = control.Axes().Add();
        right->SetMinMax(0, 100);
        right->SetCaption("Humidity(%)");
        right->Labels().SetNormalSide(false);
        right->Labels().SetOppositeSide(true);
        // Eight dense plots, as many as the graph view shows: more than there are workers.
        const COLORREF colours[] = {0x800080, 0x399350, 0xFF00FF, 0x3E9EFF, 0x008080, 0x00B700};
        for (int k = 0; k < 6; ++k) {
            CGraphPlot* humidity = control.Plots().Add();
            humidity->SetLineColor(colours[k]);
            humidity->SetYAxis(right);
            humidity->PlotXvsY(Positions(Samples), Wave(Samples, 20 + 12 * k, k));
        }
        control.XAxis()->SetTimeMapping(2008, 7, 4, 9, 30, 0, 60.0, 0);
        CGraphCursor* cursor = control.Cursors().Item(1);
        cursor->SetX(6000);
        cursor->SetY(10);
        cursor->SetStyle(16);
        cursor->SetVisible(true);
    };
    const std::vector<std::pair<const char*, Change>> steps = {
        {"as built", [](CGraphControl&) {}},
        {"panned", [](CGraphControl& c) { c.XAxis()->SetMinMax(1500, 9000); }},
        {"new samples", [](CGraphControl& c) { Plot(c, "first")->PlotXvsY(Positions(Samples), Wave(Samples, 3, 1)); }},
        {"Y zoomed", [](CGraphControl& c) { c.FirstYAxis()->SetMinMax(5, 12); }},
        {"wide line", [](CGraphControl& c) { Plot(c, "second")->SetLineWidth(3); }},
        {"data cleared", [](CGraphControl& c) { c.ClearData(); }},
    };
    CGraphControl shared;
    CGraphControl sharedPlain;
    CGraphControl alone;
    build(shared);
    build(sharedPlain);
    build(alone);
    sharedPlain.SetCaching(false);
    alone.SetSharedDrawing(false);
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step(shared);
        step(sharedPlain);
        step(alone);
        const QImage expected = Draw(alone);
        EXPECT_EQ(Differing(Draw(shared), expected), 0);
        EXPECT_EQ(Differing(Draw(shared), expected), 0) << "from what the first frame kept";
        EXPECT_EQ(Differing(Draw(sharedPlain), expected), 0);
    }
}

void Mouse(CGraphControl& control, QEvent::Type type, const QPointF& pos)
{
    const bool move = type == QEvent::MouseMove;
    const bool release = type == QEvent::MouseButtonRelease;
    QMouseEvent event(type, pos, control.mapToGlobal(pos), move ? Qt::NoButton : Qt::LeftButton,
                      release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &event);
}

void MoveX(CGraphControl& c, double by) { c.XAxis()->SetMinMax(c.XAxis()->Minimum() + by, c.XAxis()->Maximum() + by); }

// Zooms the X axis by factor about the point a third of the way along it.
void ZoomX(CGraphControl& c, double factor)
{
    const double lo = c.XAxis()->Minimum();
    const double hi = c.XAxis()->Maximum();
    const double at = lo + (hi - lo) / 3.0;
    c.XAxis()->SetMinMax(at - (at - lo) * factor, at + (hi - at) * factor);
}

// Frames that build on what the frames before kept (the columns of a pan by a sample or
// by a pixel, the static picture drawn again only where labels moved, everything while a
// cursor moves) come out exactly as a control drawing the same state from scratch: after
// every step of a session, the frame of the control that went through all of them against
// that of a new control brought to the same state, which keeps nothing. Large frames are
// shared out among the render workers on the control that keeps, and drawn on one thread
// by the new.
TEST(GraphControlCache, ReusedFramesDrawAsFreshOnes)
{
    // A plot with gaps, so that the columns worked out from the ones before meet them too.
    auto build = [](CGraphControl& control, const QSize& size) {
        Build(control, size);
        std::vector<float> y = Wave(Samples, 11, 2);
        for (int i = 3000; i < 3040; ++i)
            y[static_cast<std::size_t>(i)] = NAN;
        for (int i = 9000; i < 20000; i += 997)
            y[static_cast<std::size_t>(i)] = INFINITY;
        CGraphPlot* gaps = control.Plots().Add();
        gaps->SetName("gaps");
        gaps->SetLineColor(0x808000);
        gaps->PlotXvsY(Positions(Samples), y);
        ShowCursorAndNote(control, 6000, "second", 8000, 8400, 15);
    };
    const std::vector<std::pair<const char*, Change>> steps = {
        {"drawn", [](CGraphControl&) {}},
        {"pan by a sample", [](CGraphControl& c) { MoveX(c, 1); }},
        {"pan by another sample", [](CGraphControl& c) { MoveX(c, 1); }},
        {"pan back by three samples", [](CGraphControl& c) { MoveX(c, -3); }},
        {"pan by a few samples", [](CGraphControl& c) { MoveX(c, 7); }},
        {"mouse pan, a pixel", [](CGraphControl& c) {
             c.SetTrackMode(GRAPH_TRACK_PAN);
             const QPointF at = c.PlotArea().center();
             Mouse(c, QEvent::MouseButtonPress, at);
             Mouse(c, QEvent::MouseMove, at + QPointF(1, 0));
         }},
        {"mouse pan, two more pixels and one down", [](CGraphControl& c) {
             const QPointF at = c.PlotArea().center();
             Mouse(c, QEvent::MouseMove, at + QPointF(3, 1));
             Mouse(c, QEvent::MouseButtonRelease, at + QPointF(3, 1));
         }},
        {"zoom in", [](CGraphControl& c) { ZoomX(c, 0.9); }},
        {"zoom in again", [](CGraphControl& c) { ZoomX(c, 0.9); }},
        {"zoom in far", [](CGraphControl& c) { ZoomX(c, 0.05); }},
        {"zoom out", [](CGraphControl& c) { ZoomX(c, 1 / 0.05); }},
        {"zoom out past the samples", [](CGraphControl& c) { ZoomX(c, 1.5); }},
        {"Y axis moved", [](CGraphControl& c) { c.FirstYAxis()->SetMinMax(1.5, 21.5); }},
        {"cursor dragged", [](CGraphControl& c) {
             c.SetTrackMode(GRAPH_TRACK_CURSORS);
             const CGraphCursor& cursor = *c.Cursors().Item(1);
             const QPointF at(c.ValueToPixel(*c.XAxis(), cursor.X()), c.PlotArea().center().y());
             Mouse(c, QEvent::MouseButtonPress, at);
             Mouse(c, QEvent::MouseMove, at + QPointF(1, 0));
         }},
        {"cursor dragged on", [](CGraphControl& c) {
             const CGraphCursor& cursor = *c.Cursors().Item(1);
             const QPointF at(c.ValueToPixel(*c.XAxis(), cursor.X()), c.PlotArea().center().y());
             Mouse(c, QEvent::MouseMove, at + QPointF(2, 0));
             Mouse(c, QEvent::MouseMove, at + QPointF(5, 0));
             Mouse(c, QEvent::MouseButtonRelease, at + QPointF(5, 0));
         }},
        {"caption over the axis", [](CGraphControl& c) {
             CGraphAnnotationCaption& caption = c.Annotations().Item(1)->Caption();
             caption.SetAlignment(5);   // right middle at the point: the box stands left of it,
             caption.SetX(c.XAxis()->Minimum());   // over the label of 5
             caption.SetY(5);
         }},
        {"pan with the caption over the axis", [](CGraphControl& c) { MoveX(c, 2); }},
        {"caption back inside", [](CGraphControl& c) {
             CGraphAnnotationCaption& caption = c.Annotations().Item(1)->Caption();
             caption.SetAlignment(6);
             caption.SetX(9000);
             caption.SetY(15);
         }},
        {"pan by a sample at last", [](CGraphControl& c) { MoveX(c, 1); }},
    };
    for (const QSize size : {QSize(400, 300), QSize(1600, 900)}) {
        CGraphControl kept;
        build(kept, size);
        for (std::size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE(::testing::Message() << size.width() << " x " << size.height() << ", " << steps[k].first);
            steps[k].second(kept);
            const QImage next = Draw(kept);
            CGraphControl fresh;   // nothing kept, one thread
            fresh.SetCaching(false);
            fresh.SetSharedDrawing(false);
            build(fresh, size);
            for (std::size_t i = 0; i <= k; ++i)
                steps[i].second(fresh);
            ASSERT_EQ(kept.XAxis()->Minimum(), fresh.XAxis()->Minimum());
            ASSERT_EQ(kept.Cursors().Item(1)->X(), fresh.Cursors().Item(1)->X());
            EXPECT_EQ(Differing(next, Draw(fresh)), 0);
        }
    }
}

// A paint device that counts what reaches it, as a printer's engine would receive it.
class CountingEngine : public QPaintEngine {
public:
    int Bitmaps = 0;
    int Texts = 0;
    int Shapes = 0;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++Bitmaps; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++Bitmaps; }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++Bitmaps; }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++Texts; }
    void drawRects(const QRectF*, int) override { ++Shapes; }
    void drawLines(const QLineF*, int) override { ++Shapes; }
    void drawPath(const QPainterPath&) override { ++Shapes; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++Shapes; }
    void drawPoints(const QPointF*, int) override { ++Shapes; }
    void drawEllipse(const QRectF&) override { ++Shapes; }
};

class CountingDevice : public QPaintDevice {
public:
    explicit CountingDevice(const QSize& size) : Size(size) {}
    QPaintEngine* paintEngine() const override { return &Engine; }
    mutable CountingEngine Engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return Size.width();
        case PdmHeight: return Size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 300;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    QSize Size;
};

// A zoom in step by step and out again over many samples (summed up from their copy on a
// large page, each column reaching far into them), with gaps, on one thread: every frame
// of the control that went through the steps as that of a new one shown the same range.
TEST(GraphControlCache, ZoomStepsOverManySamplesDrawAsFreshOnes)
{
    constexpr int Many = 520000;
    const std::vector<float> x = Positions(Many);
    std::vector<float> level = Wave(Many, 6, 0);
    std::vector<float> gaps = Wave(Many, 13, 1);
    for (int i = 200000; i < 200400; ++i)
        gaps[static_cast<std::size_t>(i)] = NAN;
    for (int i = 230000; i < 300000; i += 4999)
        gaps[static_cast<std::size_t>(i)] = INFINITY;
    auto build = [&](CGraphControl& control) {
        control.resize(QSize(1600, 900));
        control.SetSharedDrawing(false);
        CGraphPlot* first = control.Plots().Add();
        first->SetName("first");
        first->SetLineColor(0x0000FF);
        first->PlotXvsY(x, level);
        CGraphPlot* second = control.Plots().Add();
        second->SetName("gaps");
        second->SetLineColor(0x008000);
        second->PlotXvsY(x, gaps);
        control.FirstYAxis()->SetMinMax(0, 20);
        control.XAxis()->SetCaption("Time");
    };
    std::vector<std::pair<double, double>> ranges;
    for (double width = Many - 1; width > Many / 40.0; width *= 0.6)
        ranges.emplace_back(Many * 0.4 - width * 0.4, Many * 0.4 + width * 0.6);
    for (std::size_t k = ranges.size() - 1; k-- > 0;)
        ranges.push_back(ranges[k]);
    CGraphControl kept;
    build(kept);
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(::testing::Message() << "X from " << lo << " to " << hi);
        kept.XAxis()->SetMinMax(lo, hi);
        const QImage next = Draw(kept);
        CGraphControl fresh;
        fresh.SetCaching(false);
        build(fresh);
        fresh.XAxis()->SetMinMax(lo, hi);
        EXPECT_EQ(Differing(next, Draw(fresh)), 0);
    }
}

TEST(GraphControlCache, PrintingDrawsVectorsAfterScreenFrames)
{
    CGraphControl control;
    Build(control);
    Draw(control);
    Draw(control);   // everything kept for the screen
    CountingDevice printer(QSize(2400, 1800));
    {
        QPainter painter(&printer);
        control.Render(painter, QRectF(0, 0, 2400, 1800));
    }
    EXPECT_EQ(printer.Engine.Bitmaps, 0);
    EXPECT_GT(printer.Engine.Texts, 5) << "labels and captions as text";
    EXPECT_GT(printer.Engine.Shapes, 5) << "lines and plots as shapes";
}

}  // namespace
