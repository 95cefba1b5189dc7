// Drawing 8 plots of 52,000 samples into a 1600 × 900 image with the graph control (one
// minimum/maximum span per pixel column) against the naive way (one drawPolyline of
// every sample per plot), in the same run:
//   ControlFrame / NaiveFrame: a whole frame (the control with background, grid, axes
//     and labels; the naive drawing with a background fill and the polylines);
//   ControlPlots / NaivePlots: the plots alone, into the plot area.
#include "graph/control/GraphControl.h"
#include "graph/control/GraphRenderer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int PlotCount = 8;
constexpr int SampleCount = 52000;
constexpr int Width = 1600;
constexpr int Height = 900;

// A logged temperature: a daily swing, a slow drift and sensor noise, per plot its own.
std::vector<float> Values(int plot)
{
    std::vector<float> y(SampleCount);
    unsigned seed = 12345u + static_cast<unsigned>(plot) * 7919u;
    for (int i = 0; i < SampleCount; ++i) {
        seed = seed * 1664525u + 1013904223u;
        double noise = ((seed >> 8) & 0xFFFF) / 65535.0 - 0.5;
        y[static_cast<std::size_t>(i)] = static_cast<float>(
            4.0 + plot * 2.0 + 3.0 * std::sin(i * 2.0 * M_PI / 1440.0 + plot) + i * 1e-5 + 0.4 * noise);
    }
    return y;
}

struct Scene {
    CGraphControl Control;
    std::vector<std::vector<float>> Ys;
    std::vector<float> X;

    Scene()
    {
        Control.resize(Width, Height);
        X.resize(SampleCount);
        for (int i = 0; i < SampleCount; ++i)
            X[static_cast<std::size_t>(i)] = static_cast<float>(i);
        const COLORREF colours[PlotCount] = {0x0000FF, 0x399350, 0xFF00FF, 0x800080,
                                             0xFF0000, 0x00B700, 0x3E9EFF, 0x008080};
        for (int p = 0; p < PlotCount; ++p) {
            Ys.push_back(Values(p));
            CGraphPlot* plot = Control.Plots().Add();
            plot->SetLineColor(colours[p]);
            plot->PlotXvsY(X, Ys.back());
        }
        Control.XAxis()->SetMinMax(0, SampleCount - 1);
        Control.FirstYAxis()->SetMinMax(0, 24);
        Control.XAxis()->SetTimeMapping(2008, 7, 4, 9, 30, 0, 60.0, 0);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The naive drawing of every sample of every plot into the plot area.
void DrawNaive(QPainter& painter, const Scene& scene, const QRectF& area)
{
    painter.setClipRect(area);
    for (int p = 0; p < PlotCount; ++p) {
        QPolygonF line;
        line.reserve(SampleCount);
        const std::vector<float>& y = scene.Ys[static_cast<std::size_t>(p)];
        for (int i = 0; i < SampleCount; ++i)
            line << QPointF(area.left() + i * area.width() / (SampleCount - 1),
                            area.bottom() - y[static_cast<std::size_t>(i)] / 24.0 * area.height());
        painter.setPen(QPen(QColor(0, 0, 255), 1));
        painter.drawPolyline(line);
    }
}

void ControlFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        scene.Control.Render(painter, QRectF(0, 0, Width, Height));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void NaiveFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    const QRectF area = scene.Control.PlotArea();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        DrawNaive(painter, scene, area);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void ControlPlots(benchmark::State& state)
{
    Scene& scene = TheScene();
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QRectF area = scene.Control.PlotArea();
    const CGraphAxis& x = *scene.Control.XAxis();
    const CGraphAxis& y = *scene.Control.FirstYAxis();
    for (auto _ : state) {
        QPainter painter(&image);
        GraphRasterTarget raster;
        bool direct = CGraphRenderer::RasterTarget(painter, area, raster);
        painter.setClipRect(area);
        for (short number = 3; number <= scene.Control.Plots().Count(); ++number)
            CGraphRenderer::DrawPlot(painter, *scene.Control.Plots().Item(number), x, y, area, 1.0,
                                     direct ? &raster : nullptr);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void NaivePlots(benchmark::State& state)
{
    Scene& scene = TheScene();
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QRectF area = scene.Control.PlotArea();
    for (auto _ : state) {
        QPainter painter(&image);
        DrawNaive(painter, scene, area);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(ControlFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(NaiveFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ControlPlots)->Unit(benchmark::kMillisecond);
BENCHMARK(NaivePlots)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
