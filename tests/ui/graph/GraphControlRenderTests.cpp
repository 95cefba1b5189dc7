// Drawing: a known data set rendered into an image has its line where it must be and
// nowhere else, dense plots cover each pixel column from its smallest to its largest
// sample, the fast image path and the plain QPainter path agree, and degenerate plots and
// sizes draw without error.
#include "graph/control/GraphControl.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr COLORREF Red = 0x0000FF;   // 0x00BBGGRR
const QRgb RedPixel = qRgb(255, 0, 0);

class GraphControlRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        Control.resize(400, 300);
        Control.XAxis()->SetMinMax(0, 100);
        Control.FirstYAxis()->SetMinMax(0, 100);
        Control.XAxis()->Ticks().SetGridLines(false);
        Control.FirstYAxis()->Ticks().SetGridLines(false);
    }

    CGraphPlot& AddPlot(const std::vector<float>& x, const std::vector<float>& y)
    {
        CGraphPlot& plot = *Control.Plots().Add();
        plot.SetLineColor(Red);
        plot.PlotXvsY(x, y);
        return plot;
    }

    QImage Image() const { return Control.RenderImage(Control.size()); }
    int Px(double x) const { return static_cast<int>(std::floor(Control.ValueToPixel(*Control.XAxis(), x))); }
    int Py(double y) const { return static_cast<int>(std::floor(Control.ValueToPixel(*Control.FirstYAxis(), y))); }

    // Whether a pixel of that colour lies within radius of (x, y).
    static bool Near(const QImage& image, int x, int y, QRgb colour, int radius = 1)
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) == colour)
                    return true;
        return false;
    }

    // Rows of a column holding that colour: first and last, -1 when none.
    static std::pair<int, int> ColumnExtent(const QImage& image, int x, QRgb colour)
    {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == colour) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return {top, bottom};
    }

    CGraphControl Control;
};

TEST_F(GraphControlRender, LineStandsWhereTheDataAre)
{
    // A rise from (0, 20) to (100, 80) in 11 samples, and a level line at 50 on its own.
    std::vector<float> x, y;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(i * 10.0f);
        y.push_back(20.0f + i * 6.0f);
    }
    AddPlot(x, y);
    QImage image = Image();
    const QRectF area = Control.PlotArea();
    ASSERT_GT(area.width(), 300);

    for (double v = 5; v <= 95; v += 7.5) {
        const double value = 20 + v * 0.6;
        EXPECT_TRUE(Near(image, Px(v), Py(value), RedPixel)) << "on the line at x " << v;
        EXPECT_FALSE(Near(image, Px(v), Py(value + 12), RedPixel, 2)) << "above the line at x " << v;
        EXPECT_FALSE(Near(image, Px(v), Py(value - 12), RedPixel, 2)) << "below the line at x " << v;
    }
    // Nothing red outside the plot area.
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx)
            if (!area.adjusted(-1, -1, 1, 1).contains(QPointF(xx + 0.5, yy + 0.5))) {
                ASSERT_NE(image.pixel(xx, yy), RedPixel) << xx << "," << yy;
            }
}

TEST_F(GraphControlRender, DenseDataCoverEachColumnFromItsSmallestToItsLargestSample)
{
    // 52,000 samples of a daily swing on a 400-pixel graph: a hundred and more per column.
    const int n = 52000;
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = static_cast<float>(i) * 100.0f / (n - 1);
        y[static_cast<std::size_t>(i)] = static_cast<float>(50.0 + 30.0 * std::sin(i * 2.0 * M_PI / 13000.0) +
                                                             ((i * 7919) % 11 - 5) * 0.5);
    }
    AddPlot(x, y);
    const QImage image = Image();
    const QRectF area = Control.PlotArea();
    int checked = 0;
    // Samples whose X maps into [from, to) pixels: their smallest and largest value.
    const double origin = Control.ValueToPixel(*Control.XAxis(), 0.0);
    const double scale = Control.ValueToPixel(*Control.XAxis(), 1.0) - origin;
    auto extremes = [&](double from, double to) {
        double lo = INFINITY, hi = -INFINITY;
        for (int i = 0; i < n; ++i) {
            double p = origin + scale * x[static_cast<std::size_t>(i)];
            if (p >= from && p < to) {
                lo = std::min(lo, static_cast<double>(y[static_cast<std::size_t>(i)]));
                hi = std::max(hi, static_cast<double>(y[static_cast<std::size_t>(i)]));
            }
        }
        return std::make_pair(lo, hi);
    };
    for (int px = static_cast<int>(area.left()) + 3; px < area.right() - 3; px += 17) {
        // The column covers at least the samples over the pixel's middle, and nothing
        // beyond the samples of its neighbours.
        auto [innerLo, innerHi] = extremes(px + 0.25, px + 0.75);
        auto [outerLo, outerHi] = extremes(px - 1.0, px + 2.0);
        ASSERT_TRUE(std::isfinite(innerLo));
        auto [top, bottom] = ColumnExtent(image, px, RedPixel);
        ASSERT_GE(top, 0) << "column " << px;
        EXPECT_LE(top, Py(innerHi) + 1) << "column " << px;
        EXPECT_GE(top, Py(outerHi) - 1) << "column " << px;
        EXPECT_GE(bottom, Py(innerLo) - 1) << "column " << px;
        EXPECT_LE(bottom, Py(outerLo) + 1) << "column " << px;
        ++checked;
    }
    EXPECT_GT(checked, 15);
}

TEST_F(GraphControlRender, ImagePathAndPainterPathDrawTheSame)
{
    const int n = 30000;
    std::vector<float> x(n), y(n), y2(n);
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = static_cast<float>(i) * 100.0f / (n - 1);
        y[static_cast<std::size_t>(i)] = static_cast<float>(40.0 + 25.0 * std::sin(i / 900.0));
        y2[static_cast<std::size_t>(i)] = (i / 3000) % 3 == 1 ? NAN : static_cast<float>(70.0 + 10.0 * std::cos(i / 400.0));
    }
    AddPlot(x, y);
    CGraphPlot& second = AddPlot(x, y2);
    second.SetLineColor(0xFF0000);
    second.SetLineWidth(3);
    Control.XAxis()->Ticks().SetGridLines(true);
    Control.FirstYAxis()->Ticks().SetGridLines(true);

    const QImage direct = Image();
    // A painter that clips draws every part through QPainter.
    QImage painted(Control.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&painted);
        painter.setClipRect(QRect(QPoint(0, 0), Control.size()));
        Control.Render(painter, QRectF(QPointF(0, 0), QSizeF(Control.size())));
    }
    const QRectF area = Control.PlotArea();
    int differing = 0;
    int pixels = 0;
    for (int yy = static_cast<int>(area.top()) + 1; yy < area.bottom() - 1; ++yy)
        for (int xx = static_cast<int>(area.left()) + 1; xx < area.right() - 1; ++xx, ++pixels)
            if (direct.pixel(xx, yy) != painted.pixel(xx, yy))
                ++differing;
    EXPECT_EQ(differing, 0) << " of " << pixels << " pixels";
    // The widget's own picture of itself, played into an image, is the painter's drawing
    // (a recorded picture keeps coordinates less precisely: a line pixel may move to its
    // neighbour, about a hundred of the graph's hundred thousand pixels here).
    QImage played(Control.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&played);
        painter.setClipRect(QRect(QPoint(0, 0), Control.size()));
        Control.ControlImage().play(&painter);
    }
    int playedDiffering = 0;
    for (int yy = 0; yy < played.height(); ++yy)
        for (int xx = 0; xx < played.width(); ++xx)
            playedDiffering += played.pixel(xx, yy) != painted.pixel(xx, yy);
    EXPECT_LT(playedDiffering, played.width() * played.height() / 500);
}

// Plots drawn straight into the image are put together in tiles of columns, plot after
// plot within each tile: a wide line drawn over a thin one on the same samples covers it
// across every tile's edge, as QPainter draws them.
TEST_F(GraphControlRender, WideLinesCoverThePlotsBeforeThemAcrossTiles)
{
    Control.resize(1500, 300);
    const int n = 60000;
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = static_cast<float>(i) * 100.0f / (n - 1);
        y[static_cast<std::size_t>(i)] = static_cast<float>(50.0 + 30.0 * std::sin(i / 150.0));
    }
    AddPlot(x, y);
    CGraphPlot& wide = AddPlot(x, y);
    wide.SetLineColor(0xFF0000);
    wide.SetLineWidth(5);
    const QImage direct = Image();
    QImage painted(Control.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&painted);
        painter.setClipRect(QRect(QPoint(0, 0), Control.size()));
        Control.Render(painter, QRectF(QPointF(0, 0), QSizeF(Control.size())));
    }
    const QRectF area = Control.PlotArea();
    int differing = 0;
    for (int yy = static_cast<int>(area.top()) + 1; yy < area.bottom() - 1; ++yy)
        for (int xx = static_cast<int>(area.left()) + 1; xx < area.right() - 1; ++xx)
            differing += direct.pixel(xx, yy) != painted.pixel(xx, yy);
    EXPECT_EQ(differing, 0);
}

TEST_F(GraphControlRender, GapsBreakTheLine)
{
    for (int n : {60, 40000}) {
        SCOPED_TRACE(n);
        Control.Plots().RemoveAll();
        std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            x[static_cast<std::size_t>(i)] = static_cast<float>(i) * 100.0f / (n - 1);
            y[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i)] >= 40 && x[static_cast<std::size_t>(i)] <= 60
                                                 ? NAN
                                                 : 50.0f;
        }
        AddPlot(x, y);
        const QImage image = Image();
        EXPECT_TRUE(Near(image, Px(20), Py(50), RedPixel));
        EXPECT_TRUE(Near(image, Px(80), Py(50), RedPixel));
        for (double v = 43; v <= 57; v += 2)
            EXPECT_FALSE(Near(image, Px(v), Py(50), RedPixel, 2)) << "inside the gap at " << v;
    }
}

TEST_F(GraphControlRender, MarkersBarsAndCursors)
{
    // Few samples, markers without a line.
    CGraphPlot& points = AddPlot({10, 30, 50}, {20, 20, 20});
    points.SetLineStyle(0);
    points.SetPointStyle(10);
    points.SetPointColor(0x00FF00);
    // Bars: sample i from X[i-1] to X[i], from 0 to Y[i].
    CGraphPlot& bars = AddPlot({60, 70, 80}, {0, 40, 60});
    bars.SetBars(true);
    bars.SetFillColor(0xFF0000);
    bars.SetLineStyle(0);
    // A cross-hair cursor on a sample of the bars.
    CGraphCursor& cursor = *Control.Cursors().Item(1);
    cursor.SetPlot(&bars);
    cursor.SetPointIndex(1);
    cursor.SetStyle(16);
    cursor.SetVisible(true);
    cursor.SetColor(0x00FFFF);

    const QImage image = Image();
    const QRgb green = qRgb(0, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb yellow = qRgb(255, 255, 0);
    for (double v : {10.0, 30.0, 50.0})
        EXPECT_TRUE(Near(image, Px(v), Py(20), green)) << "marker at " << v;
    EXPECT_FALSE(Near(image, Px(20), Py(20), green, 2)) << "no line between markers";
    EXPECT_EQ(image.pixel(Px(65), Py(20)), blue) << "inside the bar from 60 to 70";
    EXPECT_EQ(image.pixel(Px(75), Py(50)), blue) << "inside the bar from 70 to 80";
    EXPECT_NE(image.pixel(Px(65), Py(45)), blue) << "above the bar of 40";
    EXPECT_NE(image.pixel(Px(85), Py(20)), blue) << "no bar beyond the last sample";
    EXPECT_TRUE(Near(image, Px(70), Py(5), yellow)) << "the cursor's vertical line";
    EXPECT_TRUE(Near(image, Px(20), Py(40), yellow)) << "the cursor's horizontal line";
}

TEST_F(GraphControlRender, DegeneratePlotsAndSizesDrawWithoutError)
{
    const std::vector<std::function<void(CGraphControl&)>> scenes = {
        [](CGraphControl&) {},
        [](CGraphControl& c) { c.Plots().Add(); },
        [](CGraphControl& c) { c.Plots().Add()->PlotXvsY(std::vector<float>{5}, std::vector<float>{5}); },
        [](CGraphControl& c) { c.Plots().Add()->PlotXvsY(std::vector<float>{1, 2}, std::vector<float>{NAN, NAN}); },
        [](CGraphControl& c) {
            c.Plots().Add()->PlotXvsY(std::vector<float>{0, 1, 2}, std::vector<float>{INFINITY, -INFINITY, 3});
        },
        [](CGraphControl& c) {
            c.Plots().Add()->PlotXvsY(std::vector<float>{0, 1, 2}, std::vector<float>{1e30f, -1e30f, 1e30f});
        },
        [](CGraphControl& c) {
            c.Plots().Add()->PlotXvsY(std::vector<float>{9, 3, NAN, 7, 1}, std::vector<float>{1, 2, 3, 4, 5});
        },
        [](CGraphControl& c) {
            std::vector<float> x(100000, 42.0f), y(100000, 7.0f);   // all at one position
            c.Plots().Add()->PlotXvsY(x, y);
        },
        [](CGraphControl& c) {
            c.FirstYAxis()->SetMinMax(5, 5);
            c.XAxis()->SetMinMax(3, 3);
            c.Plots().Add()->PlotXvsY(std::vector<float>{3, 3}, std::vector<float>{5, 5});
        },
        [](CGraphControl& c) {
            CGraphPlot* p = c.Plots().Add();
            p->SetBars(true);
            p->PlotXvsY(std::vector<float>{1}, std::vector<float>{-3});
            p->SetLineWidth(50);
            p->SetPointStyle(99);
        },
        [](CGraphControl& c) {
            c.XAxis()->SetTimeMapping(1601, 1, 1, 0, 0, 0, 1e9, 3);
            c.XAxis()->SetMinMax(-1e15, 1e15);
            c.FirstYAxis()->SetMinMax(-1e300, 1e300);
            std::vector<float> x(5000), y(5000);
            for (int i = 0; i < 5000; ++i) {
                x[static_cast<std::size_t>(i)] = static_cast<float>(i);
                y[static_cast<std::size_t>(i)] = static_cast<float>(i % 7);
            }
            c.Plots().Add()->PlotXvsY(x, y);
        },
        [](CGraphControl& c) {
            CGraphAnnotation* a = c.Annotations().Add();
            a->Caption().SetText("Note");
            a->Caption().SetX(1e300);
            a->SetSnapMode(5);
            a->SetPlot(c.Plots().Item(1));
            a->Shape().SetType(4);
            a->Shape().SetCoordinates({0, 1, NAN}, {0, INFINITY, 1});
            c.Cursors().Item(1)->SetVisible(true);
            c.Cursors().Item(1)->SetStyle(16);
            c.Cursors().Item(1)->SetPointStyle(8);
            c.SetCaption("Comment: test     S/N: N/A");
            c.XAxis()->SetCaption("Time");
        },
    };
    const QSize sizes[] = {QSize(400, 300), QSize(30, 20), QSize(3, 3), QSize(1, 1), QSize(2000, 40)};
    // Time ticks over nearly the whole tick range, and a target far larger than any device.
    {
        CGraphControl control;
        control.XAxis()->SetTimeMapping(1601, 1, 1, 0, 0, 0, 1.0, 0);
        control.XAxis()->SetMinMax(-8.9e11, 8.9e11);
        control.RenderImage(QSize(300, 200));
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        control.Render(painter, QRectF(-1e12, -1e12, 3e12, 3e12));
    }
    for (std::size_t k = 0; k < scenes.size(); ++k) {
        for (const QSize& size : sizes) {
            SCOPED_TRACE(::testing::Message() << "scene " << k << " at " << size.width() << "x" << size.height());
            CGraphControl control;
            control.resize(size);
            scenes[k](control);
            QImage image = control.RenderImage(size);
            EXPECT_EQ(image.size(), size);
            control.ControlImage();
            (void)control.PlotArea();
        }
    }
}

}  // namespace
