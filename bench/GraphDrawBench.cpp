// Drawing 8 plots of 52,000 samples into a 1600 × 900 image with the graph control (one
// minimum/maximum span per pixel column), and in the same run the same data drawn the
// naive way (one drawPolyline of every sample per plot). ControlFrame repaints a graph
// that has not changed since the last frame (the control keeps its static picture and
// each plot's pixel spans, and a frame this large is put together by the render workers
// besides the drawing thread); the other cases show what a change costs:
//   ControlFrame/520000: ten times the samples, to show that the cost follows the width;
//   ControlFrameOneThread: the same frame put together by the drawing thread alone;
//   ControlFrameAxisChanged: an axis caption changes before each frame (the static picture
//     is drawn again, the plots' spans are kept);
//   ControlFrameDataChanged: every plot gets new samples before each frame (the reduction
//     to pixel columns runs again; the assignment itself is not timed);
//   ControlFramePan: the X range moves by a sample before each frame, as when panning
//     (labels and every plot drawn again);
//   ControlFrameUncached: drawing with the control's caching off (every part each frame);
//   ControlFrameWithoutData: the same frame with empty plots (background, grid, axes, labels);
//   BackgroundFill: one QPainter fill of the whole image, the floor of any full frame.
#include "graph/control/GraphControl.h"

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int PlotCount = 8;
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr double YMax = 24.0;

// A logged temperature every minute: a daily swing, a slow drift and sensor noise. With
// more samples the same picture is sampled more finely (the swing spans as many pixels).
std::vector<float> Values(int plot, int count)
{
    std::vector<float> y(static_cast<std::size_t>(count));
    const double scale = count / 52000.0;
    unsigned seed = 12345u + static_cast<unsigned>(plot) * 7919u;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        double noise = ((seed >> 8) & 0xFFFF) / 65535.0 - 0.5;
        double t = i / scale;   // minutes
        y[static_cast<std::size_t>(i)] = static_cast<float>(4.0 + plot * 2.0 + 3.0 * std::sin(t * 2.0 * M_PI / 1440.0 + plot) +
                                                             t * 1e-5 + 0.4 * noise);
    }
    return y;
}

struct Scene {
    CGraphControl Control;
    std::vector<std::vector<float>> Ys;
    std::vector<float> X;
    std::vector<CGraphPlot*> Plots;

    explicit Scene(int count)
    {
        Control.resize(Width, Height);
        X.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            X[static_cast<std::size_t>(i)] = static_cast<float>(i);
        const COLORREF colours[PlotCount] = {0x0000FF, 0x399350, 0xFF00FF, 0x800080,
                                             0xFF0000, 0x00B700, 0x3E9EFF, 0x008080};
        for (int p = 0; p < PlotCount; ++p) {
            Ys.push_back(Values(p, count));
            CGraphPlot* plot = Control.Plots().Add();
            Plots.push_back(plot);
            plot->SetLineColor(colours[p]);
            plot->PlotXvsY(X, Ys.back());
        }
        Control.XAxis()->SetMinMax(0, count - 1);
        Control.FirstYAxis()->SetMinMax(0, YMax);
        Control.XAxis()->SetTimeMapping(2008, 7, 4, 9, 30, 0, 60.0, 0);
        Control.XAxis()->SetCaption("Time");
        Control.FirstYAxis()->SetCaption("Temperature(°C)");
    }
};

Scene& SceneOf(int count)
{
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& scene = scenes[count];
    if (!scene)
        scene = std::make_unique<Scene>(count);
    return *scene;
}

// One frame of scene into image.
void Frame(Scene& scene, QImage& image)
{
    QPainter painter(&image);
    scene.Control.Render(painter, QRectF(0, 0, Width, Height));
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
}

void ControlFrame(benchmark::State& state)
{
    Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        Frame(scene, image);
}

void NaiveFrame(benchmark::State& state)
{
    Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    const int count = static_cast<int>(state.range(0));
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    const QRectF area = scene.Control.PlotArea();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setClipRect(area);
        for (int p = 0; p < PlotCount; ++p) {
            QPolygonF line;
            line.reserve(count);
            const std::vector<float>& y = scene.Ys[static_cast<std::size_t>(p)];
            for (int i = 0; i < count; ++i)
                line << QPointF(area.left() + i * area.width() / (count - 1),
                                area.bottom() - y[static_cast<std::size_t>(i)] / YMax * area.height());
            painter.setPen(QPen(QColor(0, 0, 255), 1));
            painter.drawPolyline(line);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void ControlFrameOneThread(benchmark::State& state)
{
    static Scene scene(52000);
    scene.Control.SetSharedDrawing(false);
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        Frame(scene, image);
}

void ControlFrameAxisChanged(benchmark::State& state)
{
    static Scene scene(52000);
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    bool second = false;
    for (auto _ : state) {
        scene.Control.FirstYAxis()->SetCaption(second ? "Temperature(°F)" : "Temperature(°C)");
        second = !second;
        Frame(scene, image);
    }
}

void ControlFrameDataChanged(benchmark::State& state)
{
    static Scene scene(52000);
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        for (int p = 0; p < PlotCount; ++p)
            scene.Plots[static_cast<std::size_t>(p)]->PlotXvsY(scene.X, scene.Ys[static_cast<std::size_t>(p)]);
        state.ResumeTiming();
        Frame(scene, image);
    }
}

void ControlFramePan(benchmark::State& state)
{
    static Scene scene(52000);
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    int shift = 0;
    for (auto _ : state) {
        shift = (shift + 1) % 1000;
        scene.Control.XAxis()->SetMinMax(shift, 51999 - 1000 + shift);
        Frame(scene, image);
    }
}

void ControlFrameUncached(benchmark::State& state)
{
    static Scene scene(52000);
    scene.Control.SetCaching(false);
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        Frame(scene, image);
}

void ControlFrameWithoutData(benchmark::State& state)
{
    static Scene scene(52000);
    static bool emptied = false;
    if (!emptied) {
        scene.Control.ClearData();
        scene.Control.XAxis()->SetMinMax(0, 51999);
        scene.Control.FirstYAxis()->SetMinMax(0, YMax);
        emptied = true;
    }
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        Frame(scene, image);
}

void BackgroundFill(benchmark::State& state)
{
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(ControlFrame)->Arg(52000)->Arg(520000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NaiveFrame)->Arg(52000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ControlFrameOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ControlFrameAxisChanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ControlFrameDataChanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ControlFramePan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ControlFrameUncached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ControlFrameWithoutData)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BackgroundFill)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
