// Frames of the graph control: 8 plots of 52,000 or 520,000 samples drawn into a
// 1600 × 900 image, and in the same run the same data drawn the naive way (one
// drawPolyline of every sample per plot).
//
// Every case takes these arguments:
//   samples: per plot;
//   workers: 1 lets the render workers share a large frame with the drawing thread,
//     0 draws it on the drawing thread alone;
//   overlay: 1 shows what the graph view lays over the plots while the user works with
//     them: the alarm lines (the template's plots 1 and 2), two cursors on the first
//     plot and three text annotations with their arrows;
//   busy: 1 runs the case beside as many busy processes as the machine has cores.
// The cases:
//   ControlFrame: a frame in which nothing changed (the control keeps its static
//     picture and each plot's pixel spans);
//   ControlFramePan: the X range moves by one sample before each frame, as the graph
//     view's axis operations do (labels and every plot change);
//   ControlFrameDrag: the X range moves by one pixel before each frame, as a pan with
//     the mouse does (the control's pan mode, driven by mouse events);
//   ControlFrameZoom: the X range zooms in step by step and out again (every frame a
//     range not drawn before: the reduction to pixel columns runs again);
//   ControlFrameCursorDrag: cursor 1 is dragged with the mouse across the plot area, a
//     pixel column per frame (the control's cursor mode, driven by mouse events);
//   ControlFrameAxisChanged: an axis caption changes before each frame (the static
//     picture is drawn again, the plots' spans are kept);
//   ControlFrameDataChanged: every plot gets new samples before each frame (the
//     assignment itself is not timed);
//   ControlFrameUncached: drawing with the control's caching off (every part each frame);
//   ControlFrameWithoutData: the same frame with empty plots (background, grid, axes,
//     labels): the floor the other frames are compared with;
//   NaiveFrame: every sample of every plot through QPainter;
//   WorkersAgainstOneThread, OverlayAgainstPlain, CursorDragAgainstStill,
//     EmptyAgainstMoved: two kinds of frame by turns in one run, so that both meet the
//     same load (see ByTurns);
//   BackgroundFill: one QPainter fill of the whole image, the floor of any full frame.
#include "graph/control/GraphControl.h"

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int PlotCount = 8;
constexpr int Width = 1600;
constexpr int Height = 900;
constexpr double YMax = 24.0;
constexpr float HighAlarm = 21.0f;
constexpr float LowAlarm = 3.0f;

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

// As many processes as there are cores, each spinning, for as long as the object lives.
class BusyCores {
public:
    explicit BusyCores(bool on)
    {
        if (!on)
            return;
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (;;) {
                    asm volatile("" ::: "memory");
                }
            }
            if (pid > 0)
                Children.push_back(pid);
        }
        // Until every one of them has been running for a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ~BusyCores()
    {
        for (pid_t pid : Children)
            kill(pid, SIGKILL);
        for (pid_t pid : Children)
            waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<pid_t> Children;
};

struct Scene {
    CGraphControl Control;
    int Count = 0;
    std::vector<std::vector<float>> Ys;
    std::vector<float> X;
    std::vector<CGraphPlot*> Plots;
    std::vector<CGraphAnnotation*> Notes;

    Scene(int count, bool overlay, bool data = true) : Count(count)
    {
        Control.resize(Width, Height);
        X.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            X[static_cast<std::size_t>(i)] = static_cast<float>(i);
        const COLORREF colours[PlotCount] = {0x0000FF, 0x399350, 0xFF00FF, 0x800080,
                                             0xFF0000, 0x00B700, 0x3E9EFF, 0x008080};
        for (int p = 0; p < PlotCount; ++p) {
            Ys.push_back(data ? Values(p, count) : std::vector<float>());
            CGraphPlot* plot = Control.Plots().Add();
            Plots.push_back(plot);
            plot->SetName(std::to_string(p + 3));
            plot->SetLineColor(colours[p]);
            if (data)
                plot->PlotXvsY(X, Ys.back());
        }
        Control.XAxis()->SetMinMax(0, count - 1);
        Control.FirstYAxis()->SetMinMax(0, YMax);
        Control.XAxis()->SetTimeMapping(2008, 7, 4, 9, 30, 0, 60.0, 0);
        Control.XAxis()->SetCaption("Time");
        Control.FirstYAxis()->SetCaption("Temperature(°C)");
        if (overlay)
            AddOverlay();
    }

    void AddOverlay()
    {
        const std::vector<float> ends = {0.0f, static_cast<float>(Count - 1)};
        Control.Plots().Item(1)->PlotXvsY(ends, std::vector<float>{HighAlarm, HighAlarm});
        Control.Plots().Item(2)->PlotXvsY(ends, std::vector<float>{LowAlarm, LowAlarm});
        for (short number = 1; number <= 2; ++number) {
            CGraphCursor* cursor = Control.Cursors().Item(number);
            cursor->SetPlot(Plots[0]);
            cursor->SetPointIndex(Count * number / 3);
            cursor->SetStyle(16);
            cursor->SetPointStyle(8);
            cursor->SetVisible(true);
        }
        const char* texts[] = {"Door open", "Defrost", "Delivery checked"};
        for (int k = 0; k < 3; ++k) {
            CGraphAnnotation* note = Control.Annotations().Add();
            note->SetCoordinateType(0);
            note->SetSnapMode(5);
            note->Caption().SetAlignment(6);
            note->Arrow().SetHeadStyle(0);
            note->Caption().SetText(texts[k]);
            note->SetPlot(Plots[static_cast<std::size_t>(2 * k + 1)]);
            note->SetPointIndex(Count * (2 * k + 1) / 7);
            Notes.push_back(note);
        }
        PlaceNotes();
    }

    // The captions 50 pixels up and to the right of their samples, as the graph view
    // places them again after every change of the ranges.
    void PlaceNotes()
    {
        double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
        Control.XAxis()->ViewRange(xlo, xhi);
        Control.FirstYAxis()->ViewRange(ylo, yhi);
        const double ux = (xhi - xlo) / (Width - 45);
        const double uy = (yhi - ylo) / (Height - 45);
        const double u = 100.0 / (2.0 * std::sqrt(2.0));
        for (CGraphAnnotation* note : Notes) {
            const auto i = static_cast<std::size_t>(note->PointIndex());
            note->Caption().SetX(note->Plot()->XData()[i] + u * ux);
            note->Caption().SetY(note->Plot()->YData()[i] + u * uy);
        }
    }

    void SetXRange(double lo, double hi)
    {
        Control.XAxis()->SetMinMax(lo, hi);
        if (!Notes.empty())
            PlaceNotes();
    }

    void Mouse(QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, Control.mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(&Control, &event);
    }
};

struct Key {
    std::string Case;
    int Count;
    bool Overlay;
    bool operator<(const Key& o) const
    {
        return std::tie(Case, Count, Overlay) < std::tie(o.Case, o.Count, o.Overlay);
    }
};

// One scene for each case, count and overlay, kept across the runs of a case.
Scene& SceneOf(const std::string& name, int count, bool overlay, bool data = true)
{
    static std::map<Key, std::unique_ptr<Scene>> scenes;
    auto& scene = scenes[Key{name, count, overlay}];
    if (!scene)
        scene = std::make_unique<Scene>(count, overlay, data);
    return *scene;
}

// The X ranges of a pan by a sample a frame (over the samples but a fiftieth, moving on
// by a fiftieth and back to the start), and of a zoom in by 10 % a step down to a fifth
// of the samples and out again, about a point left of the middle.
class RangeSteps {
public:
    enum Kind { Same, Pan, Zoom };
    RangeSteps(Kind kind, int count) : What(kind), Count(count)
    {
        const double full = count - 1;
        std::vector<double> widths;
        for (double w = full; w > full / 5; w *= 0.9)
            widths.push_back(w);
        for (std::size_t k = widths.size() - 1; k > 0; --k)
            widths.push_back(widths[k - 1]);
        for (double w : widths) {
            const double lo = std::max(0.0, full * 0.45 - w * 0.45);
            Zooms.emplace_back(lo, lo + w);
        }
    }
    // Moves scene on to the next range (nothing for Same).
    void Next(Scene& scene)
    {
        if (What == Pan) {
            Shift = (Shift + 1) % (Count / 50);
            scene.SetXRange(Shift, Shift + Count - Count / 50 - 1);
        } else if (What == Zoom) {
            scene.SetXRange(Zooms[Step].first, Zooms[Step].second);
            Step = (Step + 1) % Zooms.size();
        }
    }

private:
    Kind What;
    int Count;
    int Shift = 0;
    std::size_t Step = 0;
    std::vector<std::pair<double, double>> Zooms;
};

struct Run {
    int Count;
    bool Workers;
    bool Overlay;
    bool Busy;
};

Run RunOf(const benchmark::State& state)
{
    return {static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0, state.range(3) != 0};
}

Scene& Prepare(const std::string& name, const Run& run, bool data = true)
{
    Scene& scene = SceneOf(name, run.Count, run.Overlay, data);
    scene.Control.SetSharedDrawing(run.Workers);
    return scene;
}

// One frame of scene into image.
void Frame(Scene& scene, QImage& image)
{
    QPainter painter(&image);
    scene.Control.Render(painter, QRectF(0, 0, Width, Height));
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
}

QImage NewImage() { return QImage(Width, Height, QImage::Format_ARGB32_Premultiplied); }

// Frames after the X range was moved on by steps.
void RangeFrames(benchmark::State& state, const char* name, RangeSteps::Kind kind)
{
    const Run run = RunOf(state);
    Scene& scene = Prepare(name, run);
    QImage image = NewImage();
    RangeSteps steps(kind, run.Count);
    BusyCores busy(run.Busy);
    for (auto _ : state) {
        steps.Next(scene);
        Frame(scene, image);
    }
}

void ControlFrame(benchmark::State& state) { RangeFrames(state, "frame", RangeSteps::Same); }
void ControlFramePan(benchmark::State& state) { RangeFrames(state, "pan", RangeSteps::Pan); }

void ControlFrameDrag(benchmark::State& state)
{
    const Run run = RunOf(state);
    Scene& scene = Prepare("drag", run);
    QImage image = NewImage();
    scene.Control.SetTrackMode(GRAPH_TRACK_PAN);
    const QRectF area = scene.Control.PlotArea();
    const QPointF start(area.center().x(), area.center().y());
    BusyCores busy(run.Busy);
    // Drags of 40 pixels to the left, each from the range the last one left.
    scene.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        if (++step > 40) {
            state.PauseTiming();
            scene.Mouse(QEvent::MouseButtonRelease, start - QPointF(40, 0), Qt::NoButton);
            scene.SetXRange(0, run.Count - 1);
            scene.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
            step = 1;
            state.ResumeTiming();
        }
        scene.Mouse(QEvent::MouseMove, start - QPointF(step, 0), Qt::LeftButton);
        if (!scene.Notes.empty())
            scene.PlaceNotes();
        Frame(scene, image);
    }
    scene.Mouse(QEvent::MouseButtonRelease, start - QPointF(step, 0), Qt::NoButton);
}

void ControlFrameZoom(benchmark::State& state) { RangeFrames(state, "zoom", RangeSteps::Zoom); }

// Drags cursor 1 of a scene with the mouse across the plot area, a pixel column a step,
// from the left edge again when it reaches the right one.
class CursorDragger {
public:
    explicit CursorDragger(Scene& scene) : Target(scene), Area(scene.Control.PlotArea()), X(Area.left())
    {
        scene.Control.SetTrackMode(GRAPH_TRACK_CURSORS);
        Press();
    }
    ~CursorDragger() { Target.Mouse(QEvent::MouseButtonRelease, QPointF(X, Area.center().y()), Qt::NoButton); }
    CursorDragger(const CursorDragger&) = delete;
    CursorDragger& operator=(const CursorDragger&) = delete;

    // Whether the next step starts a drag again (a press and a release, not a frame's work).
    bool AtEnd() const { return X + 1.0 > Area.right(); }
    void Restart()
    {
        Target.Mouse(QEvent::MouseButtonRelease, QPointF(X, Area.center().y()), Qt::NoButton);
        X = Area.left();
        Press();
    }
    void Step()
    {
        X += 1.0;
        Target.Mouse(QEvent::MouseMove, QPointF(X, Area.center().y()), Qt::LeftButton);
    }

private:
    void Press()
    {
        CGraphCursor* cursor = Target.Control.Cursors().Item(1);
        cursor->SetPointIndex(0);
        Target.Mouse(QEvent::MouseButtonPress,
                     QPointF(Target.Control.ValueToPixel(*Target.Control.XAxis(), cursor->X()), Area.center().y()),
                     Qt::LeftButton);
    }

    Scene& Target;
    QRectF Area;
    double X;
};

void ControlFrameCursorDrag(benchmark::State& state)
{
    const Run run = RunOf(state);
    Scene& scene = Prepare("cursor", run);
    QImage image = NewImage();
    CursorDragger drag(scene);
    BusyCores busy(run.Busy);
    for (auto _ : state) {
        if (drag.AtEnd()) {
            state.PauseTiming();
            drag.Restart();
            state.ResumeTiming();
        }
        drag.Step();
        Frame(scene, image);
    }
}

void ControlFrameAxisChanged(benchmark::State& state)
{
    const Run run = RunOf(state);
    Scene& scene = Prepare("axis", run);
    QImage image = NewImage();
    bool second = false;
    BusyCores busy(run.Busy);
    for (auto _ : state) {
        scene.Control.FirstYAxis()->SetCaption(second ? "Temperature(°F)" : "Temperature(°C)");
        second = !second;
        Frame(scene, image);
    }
}

void ControlFrameDataChanged(benchmark::State& state)
{
    const Run run = RunOf(state);
    Scene& scene = Prepare("data", run);
    QImage image = NewImage();
    BusyCores busy(run.Busy);
    for (auto _ : state) {
        state.PauseTiming();
        for (int p = 0; p < PlotCount; ++p)
            scene.Plots[static_cast<std::size_t>(p)]->PlotXvsY(scene.X, scene.Ys[static_cast<std::size_t>(p)]);
        state.ResumeTiming();
        Frame(scene, image);
    }
}

void ControlFrameUncached(benchmark::State& state)
{
    const Run run = RunOf(state);
    Scene& scene = Prepare("uncached", run);
    scene.Control.SetCaching(false);
    QImage image = NewImage();
    BusyCores busy(run.Busy);
    for (auto _ : state)
        Frame(scene, image);
}

void ControlFrameWithoutData(benchmark::State& state)
{
    const Run run = RunOf(state);
    Scene& scene = Prepare("empty", run, false);
    QImage image = NewImage();
    BusyCores busy(run.Busy);
    for (auto _ : state)
        Frame(scene, image);
}

void NaiveFrame(benchmark::State& state)
{
    const Run run = RunOf(state);
    Scene& scene = Prepare("naive", run);
    QImage image = NewImage();
    const QRectF area = scene.Control.PlotArea();
    BusyCores busy(run.Busy);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setClipRect(area);
        for (int p = 0; p < PlotCount; ++p) {
            QPolygonF line;
            line.reserve(run.Count);
            const std::vector<float>& y = scene.Ys[static_cast<std::size_t>(p)];
            for (int i = 0; i < run.Count; ++i)
                line << QPointF(area.left() + i * area.width() / (run.Count - 1),
                                area.bottom() - y[static_cast<std::size_t>(i)] / YMax * area.height());
            painter.setPen(QPen(QColor(0, 0, 255), 1));
            painter.drawPolyline(line);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BackgroundFill(benchmark::State& state)
{
    QImage image = NewImage();
    const Run run = RunOf(state);
    BusyCores busy(run.Busy);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Frames of two kinds drawn by turns, so that both meet the same load: the median time
// of each as counters (first_ms, second_ms) and their ratio (second_over_first). The
// time of an iteration is that of the two frames.
template <typename First, typename Second>
void ByTurns(benchmark::State& state, First&& first, Second&& second)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> times[2];
    auto timed = [&](int which, auto&& frame) {
        const Clock::time_point begin = Clock::now();
        frame();
        times[which].push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    };
    for (auto _ : state) {
        timed(0, first);
        timed(1, second);
    }
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double a = median(times[0]);
    const double b = median(times[1]);
    state.counters["first_ms"] = a;
    state.counters["second_ms"] = b;
    state.counters["second_over_first"] = a > 0.0 ? b / a : 0.0;
}

// The same frames on one thread (first) and with the workers (second). Cases: 0 nothing
// changed, 1 a pan by a sample, 2 a zoom step (as ControlFrame, ControlFramePan and
// ControlFrameZoom).
void WorkersAgainstOneThread(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    Scene& scene = SceneOf("pair" + std::to_string(kind), count, false);
    QImage image = NewImage();
    RangeSteps steps(static_cast<RangeSteps::Kind>(kind), count);
    auto frame = [&](bool workers) {
        return [&, workers] {
            scene.Control.SetSharedDrawing(workers);
            steps.Next(scene);
            Frame(scene, image);
        };
    };
    BusyCores busy(state.range(2) != 0);
    ByTurns(state, frame(false), frame(true));
}

// Frames without the overlay (first) and with it (second), on one thread. Cases as
// WorkersAgainstOneThread.
void OverlayAgainstPlain(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto kind = static_cast<RangeSteps::Kind>(state.range(1));
    Scene& plain = SceneOf("plain" + std::to_string(kind), count, false);
    Scene& overlaid = SceneOf("overlaid" + std::to_string(kind), count, true);
    QImage image = NewImage();
    RangeSteps plainSteps(kind, count);
    RangeSteps overlaidSteps(kind, count);
    auto frame = [&image](Scene& scene, RangeSteps& steps) {
        return [&image, target = &scene, next = &steps] {
            target->Control.SetSharedDrawing(false);
            next->Next(*target);
            Frame(*target, image);
        };
    };
    ByTurns(state, frame(plain, plainSteps), frame(overlaid, overlaidSteps));
}

// A frame with the overlay and nothing changed (first), and one while cursor 1 is dragged
// across the plots (second), on one thread.
void CursorDragAgainstStill(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scene& still = SceneOf("still", count, true);
    Scene& dragged = SceneOf("dragged", count, true);
    still.Control.SetSharedDrawing(false);
    dragged.Control.SetSharedDrawing(false);
    QImage image = NewImage();
    CursorDragger drag(dragged);
    ByTurns(state, [&] { Frame(still, image); },
            [&] {
                if (drag.AtEnd())
                    drag.Restart();
                drag.Step();
                Frame(dragged, image);
            });
}

// A frame of empty plots (first) and one after a pan by a sample or a zoom step (second),
// both on one thread or both with the workers: the ratio the interactive frames are
// judged by. Cases: 1 a pan, 2 a zoom step (as ControlFramePan and ControlFrameZoom).
void EmptyAgainstMoved(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto kind = static_cast<RangeSteps::Kind>(state.range(1));
    const bool workers = state.range(2) != 0;
    Scene& empty = SceneOf("turns-empty", count, false, false);
    Scene& moved = SceneOf("turns" + std::to_string(kind), count, false);
    empty.Control.SetSharedDrawing(workers);
    moved.Control.SetSharedDrawing(workers);
    QImage image = NewImage();
    RangeSteps steps(kind, count);
    ByTurns(state, [&] { Frame(empty, image); },
            [&] {
                steps.Next(moved);
                Frame(moved, image);
            });
}

// Every combination of samples, workers, overlay and busy given.
void Grid(benchmark::internal::Benchmark* b, std::vector<int> counts, std::vector<int> workers,
          std::vector<int> overlays, std::vector<int> busy)
{
    b->ArgNames({"samples", "workers", "overlay", "busy"});
    for (int c : counts)
        for (int w : workers)
            for (int o : overlays)
                for (int l : busy)
                    b->Args({c, w, o, l});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

const std::vector<int> Both = {0, 1};

}  // namespace

BENCHMARK(ControlFrame)->Apply([](auto* b) { Grid(b, {52000, 520000}, Both, Both, Both); });
BENCHMARK(ControlFramePan)->Apply([](auto* b) { Grid(b, {52000, 520000}, Both, Both, Both); });
BENCHMARK(ControlFrameDrag)->Apply([](auto* b) { Grid(b, {52000, 520000}, Both, Both, {0}); });
BENCHMARK(ControlFrameZoom)->Apply([](auto* b) { Grid(b, {52000, 520000}, Both, Both, Both); });
BENCHMARK(ControlFrameCursorDrag)->Apply([](auto* b) { Grid(b, {52000}, Both, {1}, Both); });
BENCHMARK(ControlFrameAxisChanged)->Apply([](auto* b) { Grid(b, {52000}, Both, {0}, {0}); });
BENCHMARK(ControlFrameDataChanged)->Apply([](auto* b) { Grid(b, {52000}, Both, {0}, {0}); });
BENCHMARK(ControlFrameUncached)->Apply([](auto* b) { Grid(b, {52000}, Both, {0}, {0}); });
BENCHMARK(ControlFrameWithoutData)->Apply([](auto* b) { Grid(b, {52000}, Both, {0}, Both); });
BENCHMARK(WorkersAgainstOneThread)
    ->ArgNames({"samples", "case", "busy"})
    ->ArgsProduct({{52000, 520000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OverlayAgainstPlain)
    ->ArgNames({"samples", "case"})
    ->ArgsProduct({{52000, 520000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(EmptyAgainstMoved)
    ->ArgNames({"samples", "case", "workers"})
    ->ArgsProduct({{52000, 520000}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CursorDragAgainstStill)->ArgNames({"samples"})->Arg(52000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NaiveFrame)->Apply([](auto* b) { Grid(b, {52000, 520000}, {0}, {0}, {0}); });
BENCHMARK(BackgroundFill)->Apply([](auto* b) { Grid(b, {0}, {0}, {0}, {0}); });

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
