#include "graph/control/GraphRenderer.h"

#include "graph/control/GraphControl.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTransform>
#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Pixels beyond the plot area at which a coordinate is held, so that values far out of
// range never reach the rasterizer as huge numbers.
constexpr double CoordinateLimit = 1.0e5;
// Columns a plot area is divided into at most (a wide printer page has some thousands).
constexpr double MaxColumns = 20000.0;

QColor ToColor(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

Qt::PenStyle PenStyleOf(short style)
{
    switch (style) {
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashLine;
    default: return Qt::SolidLine;
    }
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Width of a label. Labels are short plain texts (numbers, dates, value-pair names) drawn
// many times a frame, and shaping each one costs more than drawing it: plain ASCII is
// measured from a table of character advances kept for the last font and device.
double LabelWidth(const QFontMetricsF& metrics, const QFont& font, const QPaintDevice* device, const std::string& text)
{
    struct Table {
        QString Key;
        int Dpi = 0;
        double Advance[128] = {};
        bool Known[128] = {};
    };
    static Table table;
    const int dpi = device ? device->logicalDpiY() : 0;
    const QString key = font.key();
    if (table.Key != key || table.Dpi != dpi) {
        table = Table();
        table.Key = key;
        table.Dpi = dpi;
    }
    double width = 0.0;
    for (char c : text) {
        auto code = static_cast<unsigned char>(c);
        if (code >= 128 || code < 32)
            return metrics.horizontalAdvance(Text(text));
        if (!table.Known[code]) {
            table.Advance[code] = metrics.horizontalAdvance(QChar(code));
            table.Known[code] = true;
        }
        width += table.Advance[code];
    }
    return width;
}

// Axis units to plot-area pixels, with the range taken once.
struct AxisMap {
    double Origin = 0.0;   // pixel of the range's low end
    double Scale = 1.0;    // pixels per unit (negative for a Y axis)
    double Lo = 0.0;
    double PixelLo = 0.0;
    double PixelHi = 0.0;

    AxisMap(const CGraphAxis& axis, const QRectF& area)
    {
        double lo = 0.0;
        double hi = 0.0;
        axis.ViewRange(lo, hi);
        Lo = lo;
        if (axis.IsXAxis()) {
            Origin = area.left();
            Scale = area.width() / (hi - lo);
            PixelLo = area.left() - CoordinateLimit;
            PixelHi = area.right() + CoordinateLimit;
        } else {
            Origin = area.bottom();
            Scale = -area.height() / (hi - lo);
            PixelLo = area.top() - CoordinateLimit;
            PixelHi = area.bottom() + CoordinateLimit;
        }
    }
    double operator()(double v) const
    {
        double p = Origin + (v - Lo) * Scale;
        if (!(p >= PixelLo))
            return PixelLo;   // NaN lands here too; callers skip values that are not finite
        return p > PixelHi ? PixelHi : p;
    }
};

bool Finite(float v) { return std::isfinite(v); }

// Fills axis-aligned rectangles: straight into the image when the painter allows it
// (a QPainter call per rectangle costs more than the pixels it fills), else by QPainter.
void FillRects(QPainter& painter, const GraphRasterTarget* raster, const std::vector<QRectF>& rects,
               const QColor& colour)
{
    if (rects.empty())
        return;
    if (raster && raster->Bits && colour.alpha() == 255) {
        const std::uint32_t pixel = 0xFF000000u | (static_cast<std::uint32_t>(colour.red()) << 16) |
                                    (static_cast<std::uint32_t>(colour.green()) << 8) |
                                    static_cast<std::uint32_t>(colour.blue());
        const QRect clip = raster->Clip;
        const double dx = raster->Dx + 0.5;
        const double dy = raster->Dy + 0.5;
        std::uint32_t* const bits = raster->Bits;
        const qsizetype stride = raster->Stride;
        // The pixels whose centres lie inside, as the rasterizer takes them.
        auto bounds = [&](const QRectF& r, int& x0, int& x1, int& y0, int& y1) {
            x0 = std::max(clip.left(), static_cast<int>(std::floor(r.left() + dx)));
            x1 = std::min(clip.right() + 1, static_cast<int>(std::floor(r.right() + dx)));
            y0 = std::max(clip.top(), static_cast<int>(std::floor(r.top() + dy)));
            y1 = std::min(clip.bottom() + 1, static_cast<int>(std::floor(r.bottom() + dy)));
        };
        for (std::size_t i = 0; i < rects.size(); ++i) {
            int x0, x1, y0, y1;
            bounds(rects[i], x0, x1, y0, y1);
            for (int y = y0; y < y1; ++y) {
                std::uint32_t* row = bits + static_cast<qsizetype>(y) * stride;
                for (int x = x0; x < x1; ++x)
                    row[x] = pixel;
            }
        }
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRects(rects.data(), static_cast<int>(rects.size()));
}

// The spans of a dense plot: one rectangle per pixel column, and the straight lines that
// cross columns without samples.
struct ColumnSpans {
    std::vector<QRectF> Spans;
    std::vector<QLineF> Joins;
};

// Dense drawing of a solid line: each pixel column is a vertical span from the smallest
// to the largest sample in it, joined to the sample before it; columns without samples
// are crossed by the straight line between their neighbours.
ColumnSpans LineSpans(const CGraphPlotData& data, double xlo, double xhi, const QRectF& area, std::size_t columns,
                      const AxisMap& mapX, const AxisMap& mapY, double width)
{
    const auto& X = data.X();
    const auto& Y = data.Y();
    const std::size_t n = data.Count();
    const double columnWidth = area.width() / static_cast<double>(columns);
    const double spanWidth = std::max(width, columnWidth);
    const double spanShift = (spanWidth - columnWidth) / 2.0;

    std::vector<CGraphPlotData::Column> summaries;
    data.Columns(xlo, xhi, columns, summaries);
    ColumnSpans result;
    result.Spans.reserve(columns);
    bool previousColumnHadSamples = false;
    std::size_t last = 0;
    for (std::size_t c = 0; c < summaries.size(); ++c) {
        const CGraphPlotData::Column& column = summaries[c];
        if (column.End == column.Start) {
            previousColumnHadSamples = false;
            continue;
        }
        const std::size_t start = column.Start;
        last = column.End;
        double lo = column.Values.Min;
        double hi = column.Values.Max;
        bool any = column.Values.Any;
        if (start > 0 && Finite(Y[start - 1]) && Finite(Y[start])) {
            if (previousColumnHadSamples) {
                double before = Y[start - 1];
                lo = any ? std::min(lo, before) : before;
                hi = any ? std::max(hi, before) : before;
                any = true;
            } else {
                result.Joins.emplace_back(mapX(X[start - 1]), mapY(Y[start - 1]), mapX(X[start]), mapY(Y[start]));
            }
        }
        if (any) {
            double top = mapY(hi);
            double bottom = mapY(lo);
            double x = area.left() + static_cast<double>(c) * columnWidth - spanShift;
            result.Spans.emplace_back(x, top - width / 2.0, spanWidth, bottom - top + width);
        }
        previousColumnHadSamples = true;
    }
    // The line on to the first sample right of the area.
    if (last > 0 && last < n && Finite(Y[last - 1]) && Finite(Y[last]))
        result.Joins.emplace_back(mapX(X[last - 1]), mapY(Y[last - 1]), mapX(X[last]), mapY(Y[last]));
    return result;
}

// Dense bars: each pixel column filled from 0 to its largest (and smallest) value.
ColumnSpans BarSpans(const CGraphPlotData& data, double xlo, double xhi, const QRectF& area, std::size_t columns,
                     const AxisMap& mapY)
{
    const double base = std::clamp(mapY(0.0), area.top(), area.bottom());
    const double columnWidth = area.width() / static_cast<double>(columns);
    std::vector<CGraphPlotData::Column> summaries;
    data.Columns(xlo, xhi, columns, summaries);
    ColumnSpans result;
    for (std::size_t c = 0; c < summaries.size(); ++c) {
        const CGraphPlotData::Summary& s = summaries[c].Values;
        if (!s.Any)
            continue;
        double top = std::min(mapY(s.Max), base);
        double bottom = std::max(mapY(s.Min), base);
        result.Spans.emplace_back(area.left() + static_cast<double>(c) * columnWidth, top, columnWidth, bottom - top);
    }
    return result;
}

void PaintSpans(QPainter& painter, const GraphRasterTarget* raster, const ColumnSpans& spans, const QColor& colour,
                double width)
{
    FillRects(painter, raster, spans.Spans, colour);
    if (!spans.Joins.empty()) {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLines(spans.Joins.data(), static_cast<int>(spans.Joins.size()));
    }
}

// What of a plot lies in view, and how it is to be drawn.
struct PlotView {
    std::size_t First = 0;    // visible samples, one more on each side
    std::size_t End = 0;
    std::size_t Visible = 0;
    std::size_t Columns = 1;  // device pixel columns of the area
    bool Dense = false;       // more samples than twice the columns: drawn per column
    double XLo = 0.0;
    double XHi = 0.0;
};

bool ViewOf(QPainter& painter, const CGraphPlot& plot, const CGraphAxis& xAxis, const QRectF& area, PlotView& view)
{
    const CGraphPlotData& data = plot.Data();
    const std::size_t n = data.Count();
    if (n == 0 || area.isEmpty())
        return false;
    xAxis.ViewRange(view.XLo, view.XHi);
    view.First = 0;
    view.End = n;
    if (data.XAscending()) {
        view.First = data.LowerBound(view.XLo);
        if (view.First > 0)
            --view.First;
        view.End = data.UpperBound(view.XHi);
        if (view.End < n)
            ++view.End;
    }
    if (view.First >= view.End)
        return false;
    view.Visible = view.End - view.First;
    const double deviceWidth = painter.deviceTransform().mapRect(area).width();
    view.Columns = static_cast<std::size_t>(std::clamp(std::ceil(deviceWidth), 1.0, MaxColumns));
    view.Dense = data.XAscending() && view.Visible > 2 * view.Columns;
    return true;
}

// A dense plot's spans in device pixels, for compositing the plot area by rows.
struct DeviceSpan {
    int X0, X1, Y0, Y1;   // half open
};
struct SpanLayer {
    std::uint32_t Pixel = 0;
    QColor Colour;
    double Width = 1.0;
    std::vector<DeviceSpan> Spans;
    std::vector<QLineF> Joins;   // drawn by QPainter after compositing
};

// Floor of a coordinate held within ±CoordinateLimit of the area (no library call).
int FloorInt(double v)
{
    int i = static_cast<int>(v);
    return i - (v < static_cast<double>(i) ? 1 : 0);
}

std::uint32_t PixelOf(const QColor& colour)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(colour.red()) << 16) |
           (static_cast<std::uint32_t>(colour.green()) << 8) | static_cast<std::uint32_t>(colour.blue());
}

void ToLayer(const GraphRasterTarget& raster, ColumnSpans&& spans, const QColor& colour, double width,
             SpanLayer& layer)
{
    layer.Pixel = PixelOf(colour);
    layer.Colour = colour;
    layer.Width = width;
    layer.Joins = std::move(spans.Joins);
    const QRect& clip = raster.Clip;
    const double dx = raster.Dx + 0.5;
    const double dy = raster.Dy + 0.5;
    layer.Spans.reserve(spans.Spans.size());
    for (const QRectF& r : spans.Spans) {
        DeviceSpan d{std::max(clip.left(), FloorInt(r.left() + dx)), std::min(clip.right() + 1, FloorInt(r.right() + dx)),
                     std::max(clip.top(), FloorInt(r.top() + dy)), std::min(clip.bottom() + 1, FloorInt(r.bottom() + dy))};
        if (d.X0 < d.X1 && d.Y0 < d.Y1)
            layer.Spans.push_back(d);
    }
}

// Writes the plot area in bands of rows: its colour and the grid lines, then the spans
// of each layer in order. Spans of a dense line run down the rows; written over the whole
// area column by column, nearly every pixel of a steep line is a cache line fetched on
// its own, while a band stays in the cache from its fill to its last span.
void Composite(const GraphRasterTarget& raster, std::uint32_t areaPixel,
               const std::vector<std::pair<int, std::uint32_t>>& gridRows,
               const std::vector<std::pair<int, std::uint32_t>>& gridColumns, std::vector<SpanLayer>& layers)
{
    constexpr int Band = 16;
    const QRect& clip = raster.Clip;
    const int bands = (clip.height() + Band - 1) / Band;
    // Spans of each layer by the band of their first row (counting sort).
    std::vector<std::vector<int>> starts(layers.size());
    std::vector<std::vector<DeviceSpan>> sorted(layers.size());
    for (std::size_t l = 0; l < layers.size(); ++l) {
        std::vector<int>& head = starts[l];
        head.assign(static_cast<std::size_t>(bands) + 1, 0);
        auto bandOf = [&](const DeviceSpan& s) { return static_cast<std::size_t>((s.Y0 - clip.top()) / Band); };
        for (const DeviceSpan& s : layers[l].Spans)
            ++head[bandOf(s) + 1];
        for (int r = 0; r < bands; ++r)
            head[static_cast<std::size_t>(r) + 1] += head[static_cast<std::size_t>(r)];
        std::vector<int> fill(head.begin(), head.end() - 1);
        sorted[l].resize(layers[l].Spans.size());
        for (const DeviceSpan& s : layers[l].Spans)
            sorted[l][static_cast<std::size_t>(fill[bandOf(s)]++)] = s;
    }
    std::vector<std::vector<DeviceSpan>> active(layers.size());
    std::size_t nextGridRow = 0;
    const qsizetype stride = raster.Stride;
    for (int band = 0; band < bands; ++band) {
        const int top = clip.top() + band * Band;
        const int end = std::min(top + Band, clip.bottom() + 1);
        for (int y = top; y < end; ++y) {
            std::uint32_t* row = raster.Bits + static_cast<qsizetype>(y) * stride;
            std::uint32_t background = areaPixel;
            while (nextGridRow < gridRows.size() && gridRows[nextGridRow].first < y)
                ++nextGridRow;
            if (nextGridRow < gridRows.size() && gridRows[nextGridRow].first == y)
                background = gridRows[nextGridRow].second;
            std::fill(row + clip.left(), row + clip.right() + 1, background);
            if (background == areaPixel)
                for (const auto& [x, pixel] : gridColumns)
                    row[x] = pixel;
        }
        for (std::size_t l = 0; l < layers.size(); ++l) {
            std::vector<DeviceSpan>& live = active[l];
            const auto b = static_cast<std::size_t>(band);
            for (int k = starts[l][b]; k < starts[l][b + 1]; ++k)
                live.push_back(sorted[l][static_cast<std::size_t>(k)]);
            // Locals throughout: the pixel stores could otherwise alias the span fields.
            const std::uint32_t pixel = layers[l].Pixel;
            DeviceSpan* spans = live.data();
            std::size_t count = live.size();
            for (std::size_t k = 0; k < count;) {
                const DeviceSpan s = spans[k];
                const int y0 = std::max(s.Y0, top);
                const int y1 = std::min(s.Y1, end);
                std::uint32_t* p = raster.Bits + static_cast<qsizetype>(y0) * stride + s.X0;
                const int width = s.X1 - s.X0;
                for (int y = y0; y < y1; ++y, p += stride)
                    for (int x = 0; x < width; ++x)
                        p[x] = pixel;
                if (s.Y1 <= end)
                    spans[k] = spans[--count];
                else
                    ++k;
            }
            live.resize(count);
        }
    }
}

// Dense drawing of a patterned line: a polyline through the smallest and largest sample
// of each pixel column, broken where a gap lies.
void DrawColumnPolyline(QPainter& painter, const CGraphPlotData& data, double xlo, double xhi, const QRectF& area,
                        std::size_t columns, const AxisMap& mapY, const QPen& pen)
{
    const auto& Y = data.Y();
    const double columnWidth = area.width() / static_cast<double>(columns);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPolygonF run;
    auto flush = [&] {
        if (run.size() >= 2)
            painter.drawPolyline(run);
        run.clear();
    };
    std::vector<CGraphPlotData::Column> summaries;
    data.Columns(xlo, xhi, columns, summaries);
    for (std::size_t c = 0; c < summaries.size(); ++c) {
        const CGraphPlotData::Column& column = summaries[c];
        if (column.End == column.Start)
            continue;
        if (column.Start > 0 && !(Finite(Y[column.Start - 1]) && Finite(Y[column.Start])))
            flush();
        const CGraphPlotData::Summary& s = column.Values;
        if (s.Any) {
            double x = area.left() + (static_cast<double>(c) + 0.5) * columnWidth;
            double top = mapY(s.Max);
            double bottom = mapY(s.Min);
            bool downFirst = !run.isEmpty() && std::fabs(run.back().y() - top) < std::fabs(run.back().y() - bottom);
            run << QPointF(x, downFirst ? top : bottom) << QPointF(x, downFirst ? bottom : top);
        }
        if (s.Gap)
            flush();
    }
    flush();
}

// The samples first .. end − 1 as they are: polylines broken at gaps, a lone sample as a dot.
void DrawRawLine(QPainter& painter, const CGraphPlotData& data, std::size_t first, std::size_t end,
                 const AxisMap& mapX, const AxisMap& mapY, const QPen& pen)
{
    const auto& X = data.X();
    const auto& Y = data.Y();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPolygonF run;
    run.reserve(static_cast<qsizetype>(std::min<std::size_t>(end - first, 1u << 20)));
    auto flush = [&] {
        if (run.size() >= 2) {
            painter.drawPolyline(run);
        } else if (run.size() == 1) {
            QPen dot = pen;
            dot.setStyle(Qt::SolidLine);
            dot.setCapStyle(Qt::RoundCap);
            dot.setWidthF(std::max(pen.widthF(), 2.0));
            painter.setPen(dot);
            painter.drawPoint(run.front());
            painter.setPen(pen);
        }
        run.clear();
    };
    for (std::size_t i = first; i < end; ++i) {
        if (Finite(X[i]) && Finite(Y[i]))
            run << QPointF(mapX(X[i]), mapY(Y[i]));
        else
            flush();
    }
    flush();
}

// Bars: sample i spans X[i−1] .. X[i] from 0 to Y[i]; with more bars than columns, each
// column is filled from 0 to its largest (and smallest) value.
void DrawBars(QPainter& painter, const GraphRasterTarget* raster, const CGraphPlot& plot, std::size_t first,
              std::size_t end, bool dense, double xlo, double xhi, const QRectF& area, std::size_t columns,
              const AxisMap& mapX, const AxisMap& mapY, double width)
{
    const CGraphPlotData& data = plot.Data();
    const auto& X = data.X();
    const auto& Y = data.Y();
    const double base = std::clamp(mapY(0.0), area.top(), area.bottom());
    std::vector<QRectF> bars;
    if (!dense) {
        for (std::size_t i = std::max<std::size_t>(first, 1); i < end; ++i) {
            if (!Finite(X[i - 1]) || !Finite(X[i]) || !Finite(Y[i]))
                continue;
            double y = mapY(Y[i]);
            bars.emplace_back(QPointF(mapX(X[i - 1]), std::min(y, base)), QPointF(mapX(X[i]), std::max(y, base)));
        }
        painter.setBrush(ToColor(plot.FillColor()));
        if (plot.LineStyle() != 0)
            painter.setPen(QPen(ToColor(plot.LineColor()), width, PenStyleOf(plot.LineStyle())));
        else
            painter.setPen(Qt::NoPen);
    } else {
        PaintSpans(painter, raster, BarSpans(data, xlo, xhi, area, columns, mapY), ToColor(plot.FillColor()), width);
        return;
    }
    if (!bars.empty())
        painter.drawRects(bars.data(), static_cast<int>(bars.size()));
}

}  // namespace

// ---------------------------------------------------------------- coordinates

double CGraphRenderer::ToPixel(const CGraphAxis& axis, const QRectF& area, double value)
{
    double lo = 0.0;
    double hi = 0.0;
    axis.ViewRange(lo, hi);
    if (axis.IsXAxis())
        return area.left() + (value - lo) / (hi - lo) * area.width();
    return area.bottom() - (value - lo) / (hi - lo) * area.height();
}

double CGraphRenderer::ToValue(const CGraphAxis& axis, const QRectF& area, double pixel)
{
    double lo = 0.0;
    double hi = 0.0;
    axis.ViewRange(lo, hi);
    if (axis.IsXAxis())
        return area.width() > 0.0 ? lo + (pixel - area.left()) / area.width() * (hi - lo) : lo;
    return area.height() > 0.0 ? lo + (area.bottom() - pixel) / area.height() * (hi - lo) : lo;
}

QRectF CGraphRenderer::CaptionBox(const QPointF& anchor, short alignment, const QSizeF& size)
{
    if (alignment < 0 || alignment > 8)
        alignment = 6;
    int column = alignment % 3;
    int row = alignment / 3;
    return QRectF(anchor.x() - column * size.width() / 2.0, anchor.y() - row * size.height() / 2.0, size.width(),
                  size.height());
}

// ---------------------------------------------------------------- layout

GraphLayout CGraphRenderer::Layout(const CGraphControl& control, const QRectF& target, const QFont& font,
                                   const QPaintDevice* device)
{
    GraphLayout layout;
    layout.Target = target;
    double ps = 1.0;
    if (device && device->logicalDpiX() > 96)
        ps = device->logicalDpiX() / 96.0;
    layout.PixelScale = ps;
    QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    const double h = metrics.height();
    const double tick = 5.0 * ps;
    const double gap = 3.0 * ps;

    double top = target.top() + 4.0 * ps;
    if (!control.Caption().empty()) {
        layout.CaptionRect = QRectF(target.left(), top, target.width(), h);
        top += h + 4.0 * ps;
    }
    top += h / 2.0;   // room for the top label of a Y axis
    double bottom = target.bottom() - 4.0 * ps;

    const CGraphAxis* x = control.XAxis();
    const bool xShown = x && x->Visible();
    const bool xTop = xShown && x->OnOppositeSide();
    const double xBand = xShown ? tick + gap + h + (x->Caption().empty() ? 0.0 : h + gap) : 0.0;
    if (xShown && xTop)
        top += xBand;
    else if (xShown)
        bottom -= xBand;
    else
        bottom -= h / 2.0;

    const int maxYTicks = static_cast<int>(std::clamp((bottom - top) / (h * 2.2), 2.0, 400.0));
    std::vector<GraphAxisPlacement> left;
    std::vector<GraphAxisPlacement> right;
    for (const auto& axis : control.Axes().All()) {
        if (axis->IsXAxis() || !axis->Visible())
            continue;
        GraphAxisPlacement place;
        place.Axis = axis.get();
        place.Opposite = axis->OnOppositeSide();
        place.Ticks = CGraphScale::AxisTicks(*axis, maxYTicks);
        double labelWidth = 0.0;
        for (const GraphTick& t : place.Ticks.Major)
            labelWidth = std::max(labelWidth, LabelWidth(metrics, font, device, t.Label));
        place.Band = std::max(tick + gap + labelWidth + gap + (axis->Caption().empty() ? 0.0 : h + gap), 20.0 * ps);
        (place.Opposite ? right : left).push_back(std::move(place));
    }
    double leftWidth = 0.0;
    for (const auto& p : left)
        leftWidth += p.Band;
    double rightWidth = 0.0;
    for (const auto& p : right)
        rightWidth += p.Band;

    double xLabelWidth = 0.0;
    if (xShown) {
        double lo = 0.0;
        double hi = 0.0;
        x->ViewRange(lo, hi);
        for (double v : {lo, (lo + hi) / 2.0, hi})
            xLabelWidth = std::max(xLabelWidth, LabelWidth(metrics, font, device, x->FormatLabel(v)));
    }
    double areaLeft = target.left() + (left.empty() ? std::max(8.0 * ps, xLabelWidth / 2.0) : leftWidth);
    double areaRight = target.right() - (right.empty() ? std::max(8.0 * ps, xLabelWidth / 2.0 + 2.0 * ps) : rightWidth);
    QRectF area(QPointF(areaLeft, top), QPointF(areaRight, bottom));
    if (!(area.width() >= 4.0 && area.height() >= 4.0))
        return layout;   // too small for a plot area: background only
    layout.PlotArea = area;

    double offset = 0.0;
    for (auto& p : left) {
        p.Line = area.left() - offset;
        offset += p.Band;
    }
    offset = 0.0;
    for (auto& p : right) {
        p.Line = area.right() + offset;
        offset += p.Band;
    }
    if (xShown) {
        GraphAxisPlacement place;
        place.Axis = x;
        place.Opposite = xTop;
        place.Line = xTop ? area.top() : area.bottom();
        place.Band = xBand;
        int maxXTicks = static_cast<int>(std::clamp(area.width() / (xLabelWidth + 16.0 * ps), 2.0, 400.0));
        place.Ticks = CGraphScale::AxisTicks(*x, maxXTicks);
        layout.Axes.push_back(std::move(place));
    }
    for (auto& p : left)
        layout.Axes.push_back(std::move(p));
    for (auto& p : right)
        layout.Axes.push_back(std::move(p));
    return layout;
}

// ---------------------------------------------------------------- parts

void CGraphRenderer::DrawMarker(QPainter& painter, short style, const QPointF& p, double size)
{
    const double s = size;
    const QPen pen = painter.pen();
    const QColor colour = pen.color();
    auto diamond = [&] {
        QPolygonF shape;
        shape << QPointF(p.x(), p.y() - s) << QPointF(p.x() + s, p.y()) << QPointF(p.x(), p.y() + s)
              << QPointF(p.x() - s, p.y());
        painter.drawPolygon(shape);
    };
    switch (style) {
    case 1:
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(p.x() - s, p.y() - s, 2 * s, 2 * s));
        break;
    case 2:
        painter.setBrush(colour);
        painter.drawRect(QRectF(p.x() - s, p.y() - s, 2 * s, 2 * s));
        break;
    case 3:
        painter.drawLine(QPointF(p.x() - s, p.y()), QPointF(p.x() + s, p.y()));
        painter.drawLine(QPointF(p.x(), p.y() - s), QPointF(p.x(), p.y() + s));
        [[fallthrough]];
    case 4:
        painter.drawLine(QPointF(p.x() - s * 0.7, p.y() - s * 0.7), QPointF(p.x() + s * 0.7, p.y() + s * 0.7));
        painter.drawLine(QPointF(p.x() - s * 0.7, p.y() + s * 0.7), QPointF(p.x() + s * 0.7, p.y() - s * 0.7));
        break;
    case 6:
        painter.setBrush(colour);
        diamond();
        break;
    case 7:
        painter.setBrush(Qt::NoBrush);
        diamond();
        break;
    case 8:
    case 9:
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(p, s, s);
        break;
    case 10:
    case 11:
        painter.setBrush(colour);
        painter.drawEllipse(p, s, s);
        break;
    case 16:
        painter.drawLine(QPointF(p.x() - s, p.y()), QPointF(p.x() + s, p.y()));
        painter.drawLine(QPointF(p.x(), p.y() - s), QPointF(p.x(), p.y() + s));
        break;
    default:
        painter.setBrush(colour);
        painter.drawEllipse(p, s * 0.4 + 0.5, s * 0.4 + 0.5);
        break;
    }
}

void CGraphRenderer::DrawPlot(QPainter& painter, const CGraphPlot& plot, const CGraphAxis& xAxis,
                              const CGraphAxis& yAxis, const QRectF& area, double pixelScale,
                              const GraphRasterTarget* raster)
{
    PlotView view;
    if (!ViewOf(painter, plot, xAxis, area, view))
        return;
    const CGraphPlotData& data = plot.Data();
    const AxisMap mapX(xAxis, area);
    const AxisMap mapY(yAxis, area);
    const double width = plot.LineWidth() * pixelScale;
    const short lineStyle = plot.LineStyle();
    const QColor lineColour = ToColor(plot.LineColor());

    painter.setRenderHint(QPainter::Antialiasing, false);
    if (plot.Bars()) {
        DrawBars(painter, raster, plot, view.First, view.End, view.Dense, view.XLo, view.XHi, area, view.Columns, mapX,
                 mapY, width);
    } else if (lineStyle != 0) {
        QPen pen(lineColour, width, PenStyleOf(lineStyle), Qt::SquareCap, Qt::BevelJoin);
        if (view.Dense && PenStyleOf(lineStyle) == Qt::SolidLine)
            PaintSpans(painter, raster, LineSpans(data, view.XLo, view.XHi, area, view.Columns, mapX, mapY, width),
                       lineColour, width);
        else if (view.Dense)
            DrawColumnPolyline(painter, data, view.XLo, view.XHi, area, view.Columns, mapY, pen);
        else
            DrawRawLine(painter, data, view.First, view.End, mapX, mapY, pen);
    }

    if (plot.PointStyle() == 0)
        return;
    const QColor pointColour = ToColor(plot.PointColor());
    if (view.Visible * 4 <= view.Columns) {
        // Few enough samples for a marker each.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(pointColour, pixelScale));
        const auto& X = data.X();
        const auto& Y = data.Y();
        for (std::size_t i = view.First; i < view.End; ++i)
            if (Finite(X[i]) && Finite(Y[i]))
                DrawMarker(painter, plot.PointStyle(), QPointF(mapX(X[i]), mapY(Y[i])), 3.5 * pixelScale);
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else if (lineStyle == 0 && !plot.Bars()) {
        // Markers without a line and too many samples for markers: the samples as dots.
        if (view.Dense) {
            PaintSpans(painter, raster,
                       LineSpans(data, view.XLo, view.XHi, area, view.Columns, mapX, mapY, 2.0 * pixelScale),
                       pointColour, 2.0 * pixelScale);
        } else {
            painter.setPen(QPen(pointColour, 2.0 * pixelScale, Qt::SolidLine, Qt::SquareCap));
            QPolygonF points;
            const auto& X = data.X();
            const auto& Y = data.Y();
            for (std::size_t i = view.First; i < view.End; ++i)
                if (Finite(X[i]) && Finite(Y[i]))
                    points << QPointF(mapX(X[i]), mapY(Y[i]));
            painter.drawPoints(points);
        }
    }
}

namespace {

// The spans of a plot drawn per pixel column, as a layer for compositing; FALSE when the
// plot needs QPainter (few samples, a patterned line).
bool CollectSpans(QPainter& painter, const CGraphPlot& plot, const CGraphAxis& xAxis, const CGraphAxis& yAxis,
                  const QRectF& area, double pixelScale, const GraphRasterTarget& raster, SpanLayer& layer)
{
    PlotView view;
    if (!ViewOf(painter, plot, xAxis, area, view))
        return true;   // nothing to draw
    if (!view.Dense)
        return false;
    const CGraphPlotData& data = plot.Data();
    const AxisMap mapX(xAxis, area);
    const AxisMap mapY(yAxis, area);
    const double width = plot.LineWidth() * pixelScale;
    if (plot.Bars()) {
        ToLayer(raster, BarSpans(data, view.XLo, view.XHi, area, view.Columns, mapY), ToColor(plot.FillColor()), width,
                layer);
        return true;
    }
    if (plot.LineStyle() != 0) {
        if (PenStyleOf(plot.LineStyle()) != Qt::SolidLine)
            return false;
        ToLayer(raster, LineSpans(data, view.XLo, view.XHi, area, view.Columns, mapX, mapY, width),
                ToColor(plot.LineColor()), width, layer);
        return true;
    }
    if (plot.PointStyle() != 0)
        ToLayer(raster, LineSpans(data, view.XLo, view.XHi, area, view.Columns, mapX, mapY, 2.0 * pixelScale),
                ToColor(plot.PointColor()), 2.0 * pixelScale, layer);
    return true;
}

}  // namespace

namespace {

void DrawAxis(QPainter& painter, const GraphAxisPlacement& place, const QRectF& area, const QFontMetricsF& metrics,
              double ps)
{
    const CGraphAxis& axis = *place.Axis;
    const double h = metrics.height();
    const double tick = 5.0 * ps;
    const double gap = 3.0 * ps;
    const double direction = place.Opposite ? 1.0 : -1.0;   // outward from the plot area
    const QColor axisColour = ToColor(axis.Color());
    const QColor majorColour = ToColor(axis.Ticks().MajorTickColor());
    const QColor minorColour = ToColor(axis.Ticks().MinorTickColor());
    const QColor labelColour = ToColor(axis.Labels().Color());
    const double tolerance = 0.5 * ps;
    std::vector<QLineF> majors;
    std::vector<QLineF> minors;

    if (axis.IsXAxis()) {
        const double y = place.Line;
        const double out = place.Opposite ? -1.0 : 1.0;   // below the area, or above
        painter.setPen(QPen(axisColour, ps));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        for (const GraphTick& t : place.Ticks.Major) {
            double x = CGraphRenderer::ToPixel(axis, area, t.Position);
            if (x < area.left() - tolerance || x > area.right() + tolerance)
                continue;
            majors.emplace_back(x, y, x, y + out * tick);
        }
        for (double v : place.Ticks.Minor) {
            double x = CGraphRenderer::ToPixel(axis, area, v);
            if (x >= area.left() - tolerance && x <= area.right() + tolerance)
                minors.emplace_back(x, y, x, y + out * tick / 2.0);
        }
        painter.setPen(QPen(minorColour, ps));
        if (!minors.empty())
            painter.drawLines(minors.data(), static_cast<int>(minors.size()));
        painter.setPen(QPen(majorColour, ps));
        if (!majors.empty())
            painter.drawLines(majors.data(), static_cast<int>(majors.size()));
        painter.setPen(labelColour);
        const double labelTop = place.Opposite ? y - tick - gap - h : y + tick + gap;
        for (const GraphTick& t : place.Ticks.Major) {
            double x = CGraphRenderer::ToPixel(axis, area, t.Position);
            if (x < area.left() - tolerance || x > area.right() + tolerance)
                continue;
            double w = LabelWidth(metrics, painter.font(), painter.device(), t.Label);
            painter.drawText(QPointF(x - w / 2.0, labelTop + metrics.ascent()), Text(t.Label));
        }
        if (!axis.Caption().empty()) {
            double captionTop = place.Opposite ? labelTop - gap - h : labelTop + h + gap;
            painter.drawText(QRectF(area.left(), captionTop, area.width(), h), Qt::AlignHCenter | Qt::AlignTop,
                             Text(axis.Caption()));
        }
        return;
    }

    const double x = place.Line;
    painter.setPen(QPen(axisColour, ps));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (const GraphTick& t : place.Ticks.Major) {
        double y = CGraphRenderer::ToPixel(axis, area, t.Position);
        if (y >= area.top() - tolerance && y <= area.bottom() + tolerance)
            majors.emplace_back(x, y, x + direction * tick, y);
    }
    for (double v : place.Ticks.Minor) {
        double y = CGraphRenderer::ToPixel(axis, area, v);
        if (y >= area.top() - tolerance && y <= area.bottom() + tolerance)
            minors.emplace_back(x, y, x + direction * tick / 2.0, y);
    }
    painter.setPen(QPen(minorColour, ps));
    if (!minors.empty())
        painter.drawLines(minors.data(), static_cast<int>(minors.size()));
    painter.setPen(QPen(majorColour, ps));
    if (!majors.empty())
        painter.drawLines(majors.data(), static_cast<int>(majors.size()));
    painter.setPen(labelColour);
    for (const GraphTick& t : place.Ticks.Major) {
        double y = CGraphRenderer::ToPixel(axis, area, t.Position);
        if (y < area.top() - tolerance || y > area.bottom() + tolerance)
            continue;
        const double baseline = y - h / 2.0 + metrics.ascent();
        if (place.Opposite) {
            painter.drawText(QPointF(x + tick + gap, baseline), Text(t.Label));
        } else {
            double w = LabelWidth(metrics, painter.font(), painter.device(), t.Label);
            painter.drawText(QPointF(x - tick - gap - w, baseline), Text(t.Label));
        }
    }
    if (!axis.Caption().empty()) {
        double centre = place.Opposite ? x + place.Band - h / 2.0 - 1.0 : x - place.Band + h / 2.0 + 1.0;
        painter.save();
        painter.translate(centre, area.center().y());
        painter.rotate(-90.0);
        painter.drawText(QRectF(-area.height() / 2.0, -h / 2.0, area.height(), h), Qt::AlignCenter,
                         Text(axis.Caption()));
        painter.restore();
    }
}

}  // namespace

// ---------------------------------------------------------------- the whole graph

bool CGraphRenderer::RasterTarget(QPainter& painter, const QRectF& area, GraphRasterTarget& out)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto* image = static_cast<QImage*>(device);
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return false;
    }
    // Writing needs the painter's own buffer: an image shared with a copy would detach.
    if (!image->isDetached())
        return false;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()))
        return false;
    out.Dx = transform.dx();
    out.Dy = transform.dy();
    constexpr double limit = 1e7;   // pixel coordinates that fit an int with room
    if (std::fabs(out.Dx) > limit || std::fabs(out.Dy) > limit || std::fabs(area.left()) > limit ||
        std::fabs(area.right()) > limit || std::fabs(area.top()) > limit || std::fabs(area.bottom()) > limit)
        return false;
    // The device pixels whose centres lie in the area, within the image.
    QRectF device_area = area.translated(out.Dx, out.Dy);
    int x0 = static_cast<int>(std::floor(device_area.left() + 0.5));
    int x1 = static_cast<int>(std::floor(device_area.right() + 0.5));
    int y0 = static_cast<int>(std::floor(device_area.top() + 0.5));
    int y1 = static_cast<int>(std::floor(device_area.bottom() + 0.5));
    out.Clip = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)).intersected(image->rect());
    if (out.Clip.isEmpty())
        return false;
    out.Bits = reinterpret_cast<std::uint32_t*>(image->bits());
    out.Stride = image->bytesPerLine() / 4;
    return true;
}

void CGraphRenderer::Render(const CGraphControl& control, QPainter& painter, const QRectF& target,
                            const QRectF* rubberBand)
{
    const bool callerClipped = painter.hasClipping();
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    const QFont font = control.font();
    painter.setFont(font);
    const GraphLayout layout = Layout(control, target, font, painter.device());
    const QFontMetricsF metrics(font, painter.device());
    const double ps = layout.PixelScale;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Background: each pixel once, the plot area in its own colour.
    const QRectF area = layout.PlotArea;
    const QColor back = ToColor(control.Color());
    if (area.isEmpty()) {
        painter.fillRect(target, back);
    } else {
        painter.fillRect(QRectF(target.topLeft(), QPointF(target.right(), area.top())), back);
        painter.fillRect(QRectF(QPointF(target.left(), area.bottom()), target.bottomRight()), back);
        painter.fillRect(QRectF(QPointF(target.left(), area.top()), QPointF(area.left(), area.bottom())), back);
        painter.fillRect(QRectF(QPointF(area.right(), area.top()), QPointF(target.right(), area.bottom())), back);
    }
    if (!control.Caption().empty()) {
        painter.setPen(Qt::black);
        painter.drawText(layout.CaptionRect, Qt::AlignHCenter | Qt::AlignTop, Text(control.Caption()));
    }
    if (area.isEmpty()) {
        painter.restore();
        return;
    }

    const CGraphAxis* xAxis = control.XAxis();
    const CGraphAxis* firstY = control.FirstYAxis();
    auto yAxisOf = [firstY](const CGraphPlot* plot) { return plot && plot->YAxis() ? plot->YAxis() : firstY; };

    // Grid lines of the visible axes.
    std::vector<QLineF> gridLines;
    std::vector<QColor> gridColours;
    for (const GraphAxisPlacement& place : layout.Axes) {
        if (!place.Axis->Ticks().GridLines())
            continue;
        for (const GraphTick& t : place.Ticks.Major) {
            double p = ToPixel(*place.Axis, area, t.Position);
            if (place.Axis->IsXAxis()) {
                if (p > area.left() + 0.5 && p < area.right() - 0.5) {
                    gridLines.emplace_back(p, area.top(), p, area.bottom());
                    gridColours.push_back(ToColor(place.Axis->Ticks().GridColor()));
                }
            } else if (p > area.top() + 0.5 && p < area.bottom() - 0.5) {
                gridLines.emplace_back(area.left(), p, area.right(), p);
                gridColours.push_back(ToColor(place.Axis->Ticks().GridColor()));
            }
        }
    }

    // Into an image without clipping: the plot area's colour, the grid and the plots drawn
    // per pixel column are written row by row; the rest goes through QPainter after them.
    GraphRasterTarget raster;
    const bool direct = !callerClipped && ps == 1.0 && RasterTarget(painter, area.intersected(target), raster);
    std::vector<const CGraphPlot*> painted;
    std::vector<SpanLayer> layers;
    if (direct && xAxis) {
        std::vector<std::pair<int, std::uint32_t>> gridRows;
        std::vector<std::pair<int, std::uint32_t>> gridColumns;
        for (std::size_t i = 0; i < gridLines.size(); ++i) {
            const QLineF& line = gridLines[i];
            if (line.x1() == line.x2()) {
                int x = static_cast<int>(std::floor(line.x1() + raster.Dx));
                if (x >= raster.Clip.left() && x <= raster.Clip.right())
                    gridColumns.emplace_back(x, PixelOf(gridColours[i]));
            } else {
                int y = static_cast<int>(std::floor(line.y1() + raster.Dy));
                if (y >= raster.Clip.top() && y <= raster.Clip.bottom())
                    gridRows.emplace_back(y, PixelOf(gridColours[i]));
            }
        }
        std::sort(gridRows.begin(), gridRows.end());
        for (const auto& plot : control.Plots().All()) {
            const CGraphAxis* yAxis = yAxisOf(plot.get());
            if (!yAxis)
                continue;
            SpanLayer layer;
            if (CollectSpans(painter, *plot, *xAxis, *yAxis, area, ps, raster, layer))
                layers.push_back(std::move(layer));
            else
                painted.push_back(plot.get());
        }
        Composite(raster, PixelOf(ToColor(control.PlotAreaColor())), gridRows, gridColumns, layers);
    } else {
        painter.fillRect(area, ToColor(control.PlotAreaColor()));
        for (std::size_t i = 0; i < gridLines.size(); ++i) {
            painter.setPen(QPen(gridColours[i], ps));
            painter.drawLine(gridLines[i]);
        }
        for (const auto& plot : control.Plots().All())
            painted.push_back(plot.get());
    }

    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    if (xAxis) {
        for (const SpanLayer& layer : layers) {
            if (layer.Joins.empty())
                continue;
            painter.setPen(QPen(layer.Colour, layer.Width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLines(layer.Joins.data(), static_cast<int>(layer.Joins.size()));
        }
        for (const CGraphPlot* plot : painted)
            if (const CGraphAxis* yAxis = yAxisOf(plot))
                DrawPlot(painter, *plot, *xAxis, *yAxis, area, ps, direct ? &raster : nullptr);

        // Annotation shapes and arrows.
        for (const auto& annotation : control.Annotations().All()) {
            const CGraphAxis* yAxis = yAxisOf(annotation->Plot());
            if (!annotation->Visible() || !yAxis)
                continue;
            const AxisMap mapX(*xAxis, area);
            const AxisMap mapY(*yAxis, area);
            const CGraphAnnotationShape& shape = annotation->Shape();
            QPolygonF points;
            for (std::size_t i = 0; i < shape.XCoordinates().size(); ++i)
                if (std::isfinite(shape.XCoordinates()[i]) && std::isfinite(shape.YCoordinates()[i]))
                    points << QPointF(mapX(shape.XCoordinates()[i]), mapY(shape.YCoordinates()[i]));
            painter.setPen(QPen(ToColor(shape.Color()), shape.LineWidth() * ps, Qt::SolidLine, Qt::FlatCap));
            painter.setBrush(shape.Filled() ? QBrush(ToColor(shape.FillColor())) : QBrush(Qt::NoBrush));
            switch (shape.Type()) {
            case 2:
                if (points.size() >= 2)
                    painter.drawPolyline(points);
                break;
            case 3:
                if (points.size() >= 2)
                    painter.drawRect(QRectF(points[0], points[1]).normalized());
                break;
            case 4:
                if (points.size() >= 3)
                    painter.drawPolygon(points);
                break;
            case 5:
                if (points.size() >= 2)
                    painter.drawEllipse(QRectF(points[0], points[1]).normalized());
                break;
            default:
                break;
            }
            if (shape.PointStyle() != 0 || shape.Type() == 1) {
                painter.setPen(QPen(ToColor(shape.Color()), ps));
                for (const QPointF& p : points)
                    DrawMarker(painter, shape.PointStyle(), p, 3.0 * ps);
            }
            const CGraphPlot* plot = annotation->Plot();
            const CGraphAnnotationCaption& caption = annotation->Caption();
            if (annotation->SnapMode() == 5 && plot && annotation->Arrow().Visible() && !caption.Text().empty() &&
                static_cast<std::size_t>(annotation->PointIndex()) < plot->PointCount()) {
                std::size_t i = static_cast<std::size_t>(annotation->PointIndex());
                float sx = plot->XData()[i];
                float sy = plot->YData()[i];
                if (Finite(sx) && Finite(sy)) {
                    QPointF from(mapX(sx), mapY(sy));
                    QPointF to(mapX(caption.X()), mapY(caption.Y()));
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    painter.setPen(QPen(ToColor(annotation->Arrow().Color()), ps));
                    painter.drawLine(from, to);
                    if (annotation->Arrow().HeadStyle() != 0 && from != to) {
                        QLineF back(from, to);
                        back.setLength(8.0 * ps);
                        QLineF wing1 = back;
                        wing1.setAngle(back.angle() + 25.0);
                        QLineF wing2 = back;
                        wing2.setAngle(back.angle() - 25.0);
                        painter.setBrush(ToColor(annotation->Arrow().Color()));
                        painter.drawPolygon(QPolygonF() << from << wing1.p2() << wing2.p2());
                    }
                    painter.setRenderHint(QPainter::Antialiasing, false);
                }
            }
        }

        // Cursors.
        for (const auto& cursor : control.Cursors().All()) {
            const CGraphAxis* yAxis = yAxisOf(cursor->Plot());
            if (!cursor->Visible() || !yAxis)
                continue;
            double cx = ToPixel(*xAxis, area, cursor->X());
            double cy = ToPixel(*yAxis, area, cursor->Y());
            if (!std::isfinite(cx) || !std::isfinite(cy))
                continue;
            painter.setPen(QPen(ToColor(cursor->Color()), ps));
            short style = cursor->Style();
            if (style != 0 && style != 2 && cx >= area.left() - 1 && cx <= area.right() + 1)
                painter.drawLine(QPointF(cx, area.top()), QPointF(cx, area.bottom()));
            if (style != 0 && style != 1 && cy >= area.top() - 1 && cy <= area.bottom() + 1)
                painter.drawLine(QPointF(area.left(), cy), QPointF(area.right(), cy));
            if (cursor->PointStyle() != 0 && area.adjusted(-10, -10, 10, 10).contains(QPointF(cx, cy))) {
                painter.setRenderHint(QPainter::Antialiasing, true);
                DrawMarker(painter, cursor->PointStyle(), QPointF(cx, cy), 5.0 * ps);
                painter.setRenderHint(QPainter::Antialiasing, false);
            }
        }
    }
    painter.restore();

    // Annotation captions may stand outside the plot area.
    if (xAxis) {
        for (const auto& annotation : control.Annotations().All()) {
            const CGraphAxis* yAxis = yAxisOf(annotation->Plot());
            const CGraphAnnotationCaption& caption = annotation->Caption();
            if (!annotation->Visible() || !yAxis || caption.Text().empty())
                continue;
            QPointF anchor(ToPixel(*xAxis, area, caption.X()), ToPixel(*yAxis, area, caption.Y()));
            if (!std::isfinite(anchor.x()) || !std::isfinite(anchor.y()) ||
                !area.adjusted(-CoordinateLimit, -CoordinateLimit, CoordinateLimit, CoordinateLimit).contains(anchor))
                continue;
            QString text = Text(caption.Text());
            QRectF box = CaptionBox(anchor, caption.Alignment(), metrics.size(0, text));
            painter.setPen(ToColor(caption.Color()));
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        }
    }

    painter.setPen(QPen(QColor(128, 128, 128), ps));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    for (const GraphAxisPlacement& place : layout.Axes)
        DrawAxis(painter, place, area, metrics, ps);

    if (rubberBand && !rubberBand->isEmpty()) {
        painter.setPen(QPen(Qt::black, ps, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*rubberBand);
    }
    painter.restore();
}
