#include "graph/control/GraphRenderer.h"

#include "graph/control/GraphControl.h"
#include "graph/control/GraphRenderCache.h"
#include "graph/control/GraphRenderWorkers.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTransform>
#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        QFont Font;
        int Dpi = -1;
        double Advance[128] = {};
        bool Known[128] = {};
    };
    // Never destroyed: a font outliving the application is not to be torn down after it.
    static Table& table = *new Table;
    const int dpi = device ? device->logicalDpiY() : 0;
    if (table.Dpi != dpi || !(table.Font == font)) {
        table = Table();
        table.Font = font;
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

// A span as QRectF(x, y, width, height) holds it: left x, right x + width, top y, bottom
// y + height (so that what is drawn from the numbers is what QPainter draws of the
// rectangle).
struct Span {
    double X, Y, Width, Height;
    QRectF Rect() const { return QRectF(X, Y, Width, Height); }
};

// Dense drawing of a solid line: each pixel column is a vertical span from the smallest
// to the largest sample in it, joined to the sample before it; columns without samples
// are crossed by the straight line between their neighbours. take(span) gets the spans
// from left to right; the joins are added to joins.
template <typename Take>
void LineSpans(const CGraphPlotData& data, double xlo, double xhi, const QRectF& area, std::size_t columns,
               const AxisMap& mapX, const AxisMap& mapY, double width, std::vector<QLineF>& joins, Take&& take)
{
    const auto& X = data.X();
    const float* const Y = data.SampleY();
    const std::size_t n = data.Count();
    const double columnWidth = area.width() / static_cast<double>(columns);
    const double spanWidth = std::max(width, columnWidth);
    const double spanShift = (spanWidth - columnWidth) / 2.0;

    const std::vector<CGraphPlotData::Column>& summaries = data.Columns(xlo, xhi, columns);
    bool previousColumnHadSamples = false;
    float previousLast = 0.0f;   // the last sample of that column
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
        // The sample before this column's first, kept with the column before when that
        // one has samples; this column's first is finite when no gap lies in it.
        const float before = previousColumnHadSamples ? previousLast : start > 0 ? Y[start - 1] : 0.0f;
        const bool firstFinite = !column.Values.Gap || Finite(Y[start]);
        previousLast = column.Last;
        if (start > 0 && Finite(before) && firstFinite) {
            if (previousColumnHadSamples) {
                const double value = before;
                lo = any ? std::min(lo, value) : value;
                hi = any ? std::max(hi, value) : value;
                any = true;
            } else {
                joins.emplace_back(mapX(X[start - 1]), mapY(Y[start - 1]), mapX(X[start]), mapY(Y[start]));
            }
        }
        if (any) {
            double top = mapY(hi);
            double bottom = mapY(lo);
            double x = area.left() + static_cast<double>(c) * columnWidth - spanShift;
            take(Span{x, top - width / 2.0, spanWidth, bottom - top + width});
        }
        previousColumnHadSamples = true;
    }
    // The line on to the first sample right of the area.
    if (last > 0 && last < n && Finite(Y[last - 1]) && Finite(Y[last]))
        joins.emplace_back(mapX(X[last - 1]), mapY(Y[last - 1]), mapX(X[last]), mapY(Y[last]));
}

ColumnSpans LineSpans(const CGraphPlotData& data, double xlo, double xhi, const QRectF& area, std::size_t columns,
                      const AxisMap& mapX, const AxisMap& mapY, double width)
{
    ColumnSpans result;
    result.Spans.reserve(columns);
    LineSpans(data, xlo, xhi, area, columns, mapX, mapY, width, result.Joins,
              [&](const Span& span) { result.Spans.push_back(span.Rect()); });
    return result;
}

// Dense bars: each pixel column filled from 0 to its largest (and smallest) value.
template <typename Take>
void BarSpans(const CGraphPlotData& data, double xlo, double xhi, const QRectF& area, std::size_t columns,
              const AxisMap& mapY, Take&& take)
{
    const double base = std::clamp(mapY(0.0), area.top(), area.bottom());
    const double columnWidth = area.width() / static_cast<double>(columns);
    const std::vector<CGraphPlotData::Column>& summaries = data.Columns(xlo, xhi, columns);
    for (std::size_t c = 0; c < summaries.size(); ++c) {
        const CGraphPlotData::Summary& s = summaries[c].Values;
        if (!s.Any)
            continue;
        double top = std::min(mapY(s.Max), base);
        double bottom = std::max(mapY(s.Min), base);
        take(Span{area.left() + static_cast<double>(c) * columnWidth, top, columnWidth, bottom - top});
    }
}

ColumnSpans BarSpans(const CGraphPlotData& data, double xlo, double xhi, const QRectF& area, std::size_t columns,
                     const AxisMap& mapY)
{
    ColumnSpans result;
    BarSpans(data, xlo, xhi, area, columns, mapY, [&](const Span& span) { result.Spans.push_back(span.Rect()); });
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

// Rows of the plot area composited together: small enough to stay in the cache while
// every layer writes its spans into them; and the columns of a tile of a band, written
// by every layer before the next tile, which stays in the first-level cache while they
// write down its rows.
constexpr int CompositeBand = 16;
constexpr int CompositeTile = 256;
// A frame that writes more than this many bytes sends its rows to the image past the
// cache (streaming stores): they would not stay there anyway, and a streamed write needs
// no read of the old pixels.
constexpr qsizetype StreamBytes = qsizetype(2) << 20;
// Targets larger than this (one-off images for copying, say) are drawn straight rather
// than kept.
constexpr qint64 MaxPicturePixels = qint64(1) << 25;

// Copies count pixels; streaming, when asked, bypasses the cache for the bulk.
void CopyPixels(std::uint32_t* dst, const std::uint32_t* src, int count, bool stream)
{
#if defined(__SSE2__)
    if (stream) {
        int i = 0;
        for (; i < count && (reinterpret_cast<std::uintptr_t>(dst + i) & 15u) != 0; ++i)
            dst[i] = src[i];
        auto copy4 = [&](int at) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at)));
        };
        for (; i + 16 <= count; i += 16) {
            copy4(i);
            copy4(i + 4);
            copy4(i + 8);
            copy4(i + 12);
        }
        for (; i + 4 <= count; i += 4)
            copy4(i);
        for (; i < count; ++i)
            dst[i] = src[i];
        return;
    }
#else
    (void)stream;
#endif
    if (count > 0)
        std::memcpy(dst, src, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

// Orders streamed pixels before anything else that reads or writes them.
void EndStreaming()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// The picture around the plot area is kept as runs, row by row: a run of one colour is a
// header (count << 1 | 1) and the pixel, other pixels a header (count << 1) and the
// pixels as they are. Most of it is the background colour, so it is read back in a
// fraction of the time its pixels would take.
constexpr int ShortestRun = 8;

void PackRow(std::vector<std::uint32_t>& out, const std::uint32_t* row, int width)
{
    int plain = 0;   // first pixel not yet written out
    auto writePlain = [&](int end) {
        if (end <= plain)
            return;
        out.push_back(static_cast<std::uint32_t>(end - plain) << 1);
        out.insert(out.end(), row + plain, row + end);
    };
    for (int x = 0; x < width;) {
        const std::uint32_t pixel = row[x];
        int end = x + 1;
        while (end < width && row[end] == pixel)
            ++end;
        if (end - x >= ShortestRun) {
            writePlain(x);
            out.push_back(static_cast<std::uint32_t>(end - x) << 1 | 1u);
            out.push_back(pixel);
            plain = end;
        }
        x = end;
    }
    writePlain(width);
}

// Writes one packed row of width pixels to dst; returns where the next row starts.
const std::uint32_t* UnpackRow(const std::uint32_t* src, std::uint32_t* dst, int width)
{
    for (int x = 0; x < width;) {
        const std::uint32_t header = *src++;
        const auto count = static_cast<int>(header >> 1);
        if (header & 1u) {
            std::fill(dst + x, dst + x + count, *src++);
        } else {
            std::memcpy(dst + x, src, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
            src += count;
        }
        x += count;
    }
    return src;
}

// A dense plot as a layer for compositing: each span clipped to the raster target and
// cut into its pieces within the bands of rows, band by band, and the joins for QPainter.
// Writing a piece costs a short loop of known length; the pieces stay valid as long as
// the layer does. Spans are added one by one (Add), then Finish sorts the pieces.
class LayerBuilder {
public:
    LayerBuilder(const GraphRasterTarget& raster, GraphPlotLayer& layer) : Clip(raster.Clip), Layer(layer)
    {
        Dx = raster.Dx + 0.5;
        Dy = raster.Dy + 0.5;
        Layer.Joins.clear();
        Layer.Kept.clear();
    }

    // The device pixels whose centres lie in the span, as FillRects takes them.
    void Add(const Span& span)
    {
        const double right = span.X + span.Width;
        const double bottom = span.Y + span.Height;
        GraphPlotLayer::DeviceSpan d{std::max(Clip.left(), FloorInt(span.X + Dx)),
                                     std::min(Clip.right() + 1, FloorInt(right + Dx)),
                                     std::max(Clip.top(), FloorInt(span.Y + Dy)),
                                     std::min(Clip.bottom() + 1, FloorInt(bottom + Dy))};
        if (d.X0 < d.X1 && d.Y0 < d.Y1)
            Layer.Kept.push_back(d);
    }

    std::vector<QLineF>& Joins() { return Layer.Joins; }

    void Finish()
    {
        static_assert(CompositeBand == 16, "a band is 16 rows");
        const int bands = (Clip.height() + CompositeBand - 1) / CompositeBand;
        const int tiles = (Clip.width() + CompositeTile - 1) / CompositeTile;
        const int top = Clip.top();
        const int left = Clip.left();
        // The pieces by band and tile, and within a tile by height: the order within a
        // tile is free (one colour), and pieces of equal height in a row make the length
        // of the loop that writes them predictable. One counting sort on (band, tile,
        // height), the pieces cut from the spans twice (to count them, then to place
        // them); a piece is cut where it crosses into the next tile.
        constexpr int Heights = CompositeBand + 1;
        std::vector<int>& count = Layer.Counts;
        count.assign(static_cast<std::size_t>(bands * tiles * Heights) + 1, 0);
        static_assert(CompositeTile == 256, "a tile is 256 columns");
        auto eachPiece = [&](auto&& take) {
            auto add = [&](int b, int tile, int x, int width, int y0, int y1) {
                take(static_cast<std::uint32_t>((b * tiles + tile) * Heights + (y1 - y0)),
                     GraphSpanPiece{x, static_cast<std::uint16_t>(width), static_cast<std::uint8_t>(y0),
                                    static_cast<std::uint8_t>(y1)});
            };
            for (const GraphPlotLayer::DeviceSpan& s : Layer.Kept) {
                const int first = (s.Y0 - top) >> 4;
                const int last = (s.Y1 - 1 - top) >> 4;
                const int tile = (s.X0 - left) >> 8;
                const bool oneTile = s.X1 <= left + ((tile + 1) << 8);   // as nearly every span
                for (int b = first; b <= last; ++b) {
                    const int bandTop = top + b * CompositeBand;
                    const int y0 = std::max(s.Y0, bandTop) - bandTop;
                    const int y1 = std::min(s.Y1, bandTop + CompositeBand) - bandTop;
                    if (oneTile) {
                        add(b, tile, s.X0, s.X1 - s.X0, y0, y1);
                        continue;
                    }
                    for (int x = s.X0; x < s.X1;) {
                        const int t = (x - left) >> 8;
                        const int end = std::min(s.X1, left + ((t + 1) << 8));
                        add(b, t, x, end - x, y0, y1);
                        x = end;
                    }
                }
            }
        };
        int* const counts = count.data();
        eachPiece([counts](std::uint32_t key, const GraphSpanPiece&) { ++counts[key + 1]; });
        for (std::size_t k = 0; k + 1 < count.size(); ++k)
            count[k + 1] += count[k];
        Layer.TileStarts.resize(static_cast<std::size_t>(bands * tiles) + 1);
        for (int t = 0; t <= bands * tiles; ++t)
            Layer.TileStarts[static_cast<std::size_t>(t)] = count[static_cast<std::size_t>(t * Heights)];
        Layer.Tiles = tiles;
        Layer.Pieces.resize(static_cast<std::size_t>(count.back()));
        GraphSpanPiece* const pieces = Layer.Pieces.data();
        eachPiece([counts, pieces](std::uint32_t key, const GraphSpanPiece& piece) { pieces[counts[key]++] = piece; });
    }

private:
    QRect Clip;
    GraphPlotLayer& Layer;
    double Dx = 0.0;
    double Dy = 0.0;
};

// A layer with the colour it is written in this frame.
struct CompositeLayer {
    std::uint32_t Pixel = 0;
    QColor Colour;
    double Width = 1.0;
    const GraphPlotLayer* Layer = nullptr;
};

// Where each part's bands begin (parts + 1 entries, the last = bands): the bands shared
// out so that each part writes about as much, counting a band's rows at a quarter of a
// pixel each (whole rows are filled and copied four pixels at a time) and each piece of
// the layers at half a band's height.
std::vector<int> ShareBands(int bands, int parts, int rowWidth, const std::vector<CompositeLayer>& layers)
{
    std::vector<double> cost(static_cast<std::size_t>(bands), CompositeBand * rowWidth / 4.0);
    for (const CompositeLayer& composite : layers) {
        const GraphPlotLayer& layer = *composite.Layer;
        const std::vector<int>& starts = layer.TileStarts;
        for (std::size_t b = 0; b < cost.size(); ++b) {
            const std::size_t from = b * static_cast<std::size_t>(layer.Tiles);
            const std::size_t to = from + static_cast<std::size_t>(layer.Tiles);
            if (to < starts.size())
                cost[b] += (starts[to] - starts[from]) * (CompositeBand / 2.0);
        }
    }
    double total = 0.0;
    for (double c : cost)
        total += c;
    std::vector<int> starts(static_cast<std::size_t>(parts) + 1, bands);
    starts[0] = 0;
    double sum = 0.0;
    int part = 1;
    for (int b = 0; b < bands && part < parts; ++b) {
        // Band b goes to the next part when the bands before it already make up this one's share.
        while (part < parts && sum >= total * part / parts)
            starts[static_cast<std::size_t>(part++)] = b;
        sum += cost[static_cast<std::size_t>(b)];
    }
    return starts;   // ascending: parts are started in band order, the rest start at the end
}

// The static picture around the plot area, when it is kept (see GraphRenderCache).
struct CompositePicture {
    const GraphRenderCache* Cache = nullptr;   // nullptr: the image holds those pixels already
};

// Below this many bytes a frame is put together by the drawing thread alone.
constexpr qsizetype SharedBytes = qsizetype(1) << 20;
// Parts of a shared frame for each thread that may take them.
constexpr int PartsPerSlot = 3;

// Writes the pieces from piece up to last in one colour into a band of rows stride pixels
// apart whose device column 0 is at origin. (Everything it works with is its own: a
// pixel written could otherwise be the stride or a bound read again for each row.)
void WritePieces(std::uint32_t* const origin, const qsizetype stride, const GraphSpanPiece* piece,
                 const GraphSpanPiece* const last, const std::uint32_t pixel)
{
    for (; piece < last; ++piece) {
        const int y0 = piece->Y0;
        const int y1 = piece->Y1;
        const int w = piece->Width;
        std::uint32_t* p = origin + piece->X + static_cast<qsizetype>(y0) * stride;
        if (w == 1) {
            for (int y = y0; y < y1; ++y, p += stride)
                *p = pixel;
        } else {
            for (int y = y0; y < y1; ++y, p += stride)
                std::fill(p, p + w, pixel);
        }
    }
}

// Writes the plot area in bands of rows: its colour and the grid lines, then the pieces
// of each layer in order. Spans of a dense line run down the rows; written over the
// whole area column by column, nearly every pixel of a steep line is a cache line fetched
// on its own, while a band stays in the cache from its fill to its last piece. Each band is
// put together in a buffer and then copied to the image; with a picture, whole rows of
// the target are put together (the picture beside the plot area) and the rows above and
// below come straight from it, so that each row of the image is written once, in full.
// Large frames are shared out by rows among the render workers, each with its own
// buffer; every row is written by one of them.
void Composite(const GraphRasterTarget& raster, std::uint32_t areaPixel,
               const std::vector<std::pair<int, std::uint32_t>>& gridRows,
               const std::vector<std::pair<int, std::uint32_t>>& gridColumns, const std::vector<CompositeLayer>& layers,
               const CompositePicture& picture, bool shared, std::vector<std::uint32_t>& buffer)
{
    const QRect& clip = raster.Clip;
    const GraphRenderCache* const kept = picture.Cache;
    const bool whole = kept != nullptr;
    const int rowLeft = whole ? kept->PictureRect.left() : clip.left();
    const int rowWidth = whole ? kept->PictureRect.width() : clip.width();
    const int before = clip.left() - rowLeft;              // pixels left of the area in a row
    const int after = rowLeft + rowWidth - (clip.right() + 1);
    const int width = clip.width();
    const int left = clip.left();
    const int bands = (clip.height() + CompositeBand - 1) / CompositeBand;
    const int tiles = (clip.width() + CompositeTile - 1) / CompositeTile;
    const qsizetype stride = raster.Stride;
    const int aboveRows = whole ? clip.top() - kept->PictureRect.top() : 0;
    const int belowRows = whole ? kept->PictureRect.bottom() - clip.bottom() : 0;
    const int rowsWritten = aboveRows + clip.height() + belowRows;
    const qsizetype bytes = static_cast<qsizetype>(rowWidth) * rowsWritten * 4;
    const bool stream = bytes > StreamBytes;
    auto imageRow = [&](int y) { return raster.Bits + static_cast<qsizetype>(y) * stride + rowLeft; };

    // Shared, a frame is cut into a few parts for each thread, so that a thread that
    // comes late leaves little for the others to wait on.
    CGraphRenderWorkers* workers =
        shared && bytes > SharedBytes && !CGraphRenderWorkers::Shared().Resting() ? &CGraphRenderWorkers::Shared() : nullptr;
    const int threads = workers ? workers->Slots() : 1;
    const int parts = workers ? std::min(PartsPerSlot * threads, std::max(bands, 1)) : 1;
    const auto bandPixels = static_cast<std::size_t>(rowWidth) * CompositeBand;
    buffer.resize(bandPixels * static_cast<std::size_t>(threads));

    const std::vector<int> bandStarts =
        parts > 1 ? ShareBands(bands, parts, rowWidth, layers) : std::vector<int>{0, bands};

    // Each part puts together a share of the rows above the plot area, its bands and a
    // share of the rows below (those counted from the picture's top and from the row
    // under the area), in the buffer of the thread that runs it.
    auto compositePart = [&](int part, int slot) {
        const auto k = static_cast<std::size_t>(part);
        const int aboveFrom = aboveRows * part / parts, aboveTo = aboveRows * (part + 1) / parts;
        const int belowFrom = belowRows * part / parts, belowTo = belowRows * (part + 1) / parts;
        const int bandFrom = bandStarts[k], bandTo = bandStarts[k + 1];
        std::uint32_t* const rows = buffer.data() + bandPixels * static_cast<std::size_t>(slot);
        if (whole) {
            for (int r = aboveFrom; r < aboveTo; ++r) {
                UnpackRow(kept->Above.data() + kept->AboveRows[static_cast<std::size_t>(r)], rows, rowWidth);
                CopyPixels(imageRow(kept->PictureRect.top() + r), rows, rowWidth, stream);
            }
        }
        const int firstRow = clip.top() + bandFrom * CompositeBand;
        auto nextGridRow = static_cast<std::size_t>(
            std::lower_bound(gridRows.begin(), gridRows.end(), firstRow,
                             [](const std::pair<int, std::uint32_t>& g, int y) { return g.first < y; }) -
            gridRows.begin());
        const GraphOverPixel* over = nullptr;
        const GraphOverPixel* overEnd = nullptr;
        if (whole) {
            overEnd = kept->OverPixels.data() + kept->OverPixels.size();
            over = std::lower_bound(kept->OverPixels.data(), overEnd, firstRow,
                                    [](const GraphOverPixel& p, int y) { return p.Y < y; });
        }
        for (int band = bandFrom; band < bandTo; ++band) {
            const int top = clip.top() + band * CompositeBand;
            const int end = std::min(top + CompositeBand, clip.bottom() + 1);
            for (int y = top; y < end; ++y) {
                std::uint32_t* line = rows + static_cast<qsizetype>(y - top) * rowWidth;
                if (whole) {
                    const std::uint32_t* beside =
                        kept->Beside.data() + kept->BesideRows[static_cast<std::size_t>(y - clip.top())];
                    beside = UnpackRow(beside, line, before);
                    UnpackRow(beside, line + before + width, after);
                }
                std::uint32_t* row = line + before;
                std::uint32_t background = areaPixel;
                while (nextGridRow < gridRows.size() && gridRows[nextGridRow].first < y)
                    ++nextGridRow;
                if (nextGridRow < gridRows.size() && gridRows[nextGridRow].first == y)
                    background = gridRows[nextGridRow].second;
                std::fill(row, row + width, background);
                if (background == areaPixel)
                    for (const auto& [x, pixel] : gridColumns)
                        row[x - left] = pixel;
            }
            std::uint32_t* const origin = rows - rowLeft;   // device column x of the band's first row
            for (int tile = 0; tile < tiles; ++tile) {
                for (const CompositeLayer& composite : layers) {
                    const GraphPlotLayer& layer = *composite.Layer;
                    const auto t = static_cast<std::size_t>(band * layer.Tiles + tile);
                    WritePieces(origin, rowWidth, layer.Pieces.data() + layer.TileStarts[t],
                                layer.Pieces.data() + layer.TileStarts[t + 1], composite.Pixel);
                }
            }
            // The border and axis lines over the plots (sorted by row).
            for (; over < overEnd && over->Y < end; ++over)
                if (over->Y >= top && over->X >= left && over->X <= clip.right())
                    origin[static_cast<qsizetype>(over->Y - top) * rowWidth + over->X] = over->Pixel;
            for (int y = top; y < end; ++y)
                CopyPixels(imageRow(y), rows + static_cast<qsizetype>(y - top) * rowWidth, rowWidth, stream);
        }
        if (whole) {
            for (int r = belowFrom; r < belowTo; ++r) {
                UnpackRow(kept->Below.data() + kept->BelowRows[static_cast<std::size_t>(r)], rows, rowWidth);
                CopyPixels(imageRow(clip.bottom() + 1 + r), rows, rowWidth, stream);
            }
        }
        if (stream)
            EndStreaming();
    };
    if (workers)
        workers->Run(parts, compositePart);
    else
        compositePart(0, 0);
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
    const std::vector<CGraphPlotData::Column>& summaries = data.Columns(xlo, xhi, columns);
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

// How a plot in view is drawn on the image path.
enum class LayerKind { Painter, Nothing, Bars, Line, Dots };

LayerKind LayerKindOf(const CGraphPlot& plot, const PlotView& view)
{
    if (!view.Dense)
        return LayerKind::Painter;   // few samples: as they are, by QPainter
    if (plot.Bars())
        return LayerKind::Bars;
    if (plot.LineStyle() != 0)
        return PenStyleOf(plot.LineStyle()) == Qt::SolidLine ? LayerKind::Line : LayerKind::Painter;
    return plot.PointStyle() != 0 ? LayerKind::Dots : LayerKind::Nothing;
}

// Whether layer holds the spans of a dense plot already: a layer is kept with what it was
// made from, and made again when any of that differs.
bool LayerCurrent(const GraphPlotLayer& layer, const CGraphPlot& plot, LayerKind kind, const PlotView& view,
                  const CGraphAxis& yAxis, const QRectF& area, double width, const GraphRasterTarget& raster)
{
    double ylo = 0.0;
    double yhi = 0.0;
    yAxis.ViewRange(ylo, yhi);
    return layer.Plot == &plot && layer.Stamp == plot.Data().Stamp() && layer.Kind == static_cast<int>(kind) &&
           layer.Width == width && layer.XLo == view.XLo && layer.XHi == view.XHi && layer.YLo == ylo &&
           layer.YHi == yhi && layer.Area.left() == area.left() && layer.Area.top() == area.top() &&
           layer.Area.width() == area.width() && layer.Area.height() == area.height() &&
           layer.Columns == view.Columns && layer.Clip == raster.Clip && layer.Dx == raster.Dx && layer.Dy == raster.Dy;
}

// Fills layer with the spans of a dense plot (see LayerCurrent for what it is made from).
void UpdateLayer(GraphPlotLayer& layer, const CGraphPlot& plot, LayerKind kind, const PlotView& view,
                 const CGraphAxis& xAxis, const CGraphAxis& yAxis, const QRectF& area, double width,
                 const GraphRasterTarget& raster)
{
    double ylo = 0.0;
    double yhi = 0.0;
    yAxis.ViewRange(ylo, yhi);
    const int kindCode = static_cast<int>(kind);
    layer.Plot = &plot;
    layer.Stamp = plot.Data().Stamp();
    layer.Kind = kindCode;
    layer.Width = width;
    layer.XLo = view.XLo;
    layer.XHi = view.XHi;
    layer.YLo = ylo;
    layer.YHi = yhi;
    layer.Area = area;
    layer.Columns = view.Columns;
    layer.Clip = raster.Clip;
    layer.Dx = raster.Dx;
    layer.Dy = raster.Dy;
    const CGraphPlotData& data = plot.Data();
    const AxisMap mapX(xAxis, area);
    const AxisMap mapY(yAxis, area);
    LayerBuilder builder(raster, layer);
    auto take = [&](const Span& span) { builder.Add(span); };
    if (kind == LayerKind::Bars)
        BarSpans(data, view.XLo, view.XHi, area, view.Columns, mapY, take);
    else
        LineSpans(data, view.XLo, view.XHi, area, view.Columns, mapX, mapY, width, builder.Joins(), take);
    builder.Finish();
}

// ---------------------------------------------------------------- static parts as steps

GraphDrawStep FillStep(const QRectF& rect, const QColor& colour)
{
    GraphDrawStep step;
    step.Type = GraphDrawStep::Kind::Fill;
    step.Rect = rect;
    step.Colour = colour;
    return step;
}

GraphDrawStep LinesStep(const QColor& colour, double width, std::vector<QLineF> lines)
{
    GraphDrawStep step;
    step.Type = GraphDrawStep::Kind::Lines;
    step.Colour = colour;
    step.PenWidth = width;
    step.Lines = std::move(lines);
    return step;
}

GraphDrawStep TextStep(const QPointF& baseline, const QString& text, const QColor& colour)
{
    GraphDrawStep step;
    step.Type = GraphDrawStep::Kind::Text;
    step.Point = baseline;
    step.Text = text;
    step.Colour = colour;
    return step;
}

GraphDrawStep TextInRectStep(const QRectF& rect, int flags, const QString& text, const QColor& colour)
{
    GraphDrawStep step;
    step.Type = GraphDrawStep::Kind::TextInRect;
    step.Rect = rect;
    step.Flags = flags;
    step.Text = text;
    step.Colour = colour;
    return step;
}

// Background and the graph's caption: what lies under the plots.
GraphDrawSteps UnderSteps(const CGraphControl& control, const GraphLayout& layout)
{
    GraphDrawSteps steps;
    const QRectF& target = layout.Target;
    const QRectF& area = layout.PlotArea;
    const QColor back = ToColor(control.Color());
    // Each pixel once, the plot area left to its own colour.
    if (area.isEmpty()) {
        steps.push_back(FillStep(target, back));
    } else {
        steps.push_back(FillStep(QRectF(target.topLeft(), QPointF(target.right(), area.top())), back));
        steps.push_back(FillStep(QRectF(QPointF(target.left(), area.bottom()), target.bottomRight()), back));
        steps.push_back(FillStep(QRectF(QPointF(target.left(), area.top()), QPointF(area.left(), area.bottom())), back));
        steps.push_back(FillStep(QRectF(QPointF(area.right(), area.top()), QPointF(target.right(), area.bottom())), back));
    }
    if (!control.Caption().empty())
        steps.push_back(TextInRectStep(layout.CaptionRect, Qt::AlignHCenter | Qt::AlignTop, Text(control.Caption()),
                                       QColor(Qt::black)));
    return steps;
}

// One axis: its line, minor and major ticks, labels and caption.
void AxisSteps(GraphDrawSteps& steps, const GraphAxisPlacement& place, const QRectF& area, const QRectF& target,
               const QFontMetricsF& metrics, const QFont& font, const QPaintDevice* device, double ps)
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
        steps.push_back(LinesStep(axisColour, ps, {QLineF(QPointF(area.left(), y), QPointF(area.right(), y))}));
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
        steps.push_back(LinesStep(minorColour, ps, std::move(minors)));
        steps.push_back(LinesStep(majorColour, ps, std::move(majors)));
        const double labelTop = place.Opposite ? y - tick - gap - h : y + tick + gap;
        for (const GraphTick& t : place.Ticks.Major) {
            double x = CGraphRenderer::ToPixel(axis, area, t.Position);
            if (x < area.left() - tolerance || x > area.right() + tolerance)
                continue;
            double w = LabelWidth(metrics, font, device, t.Label);
            // Centred on its tick, but kept inside the control: a first or last label wider
            // than the band beside the plot area is moved in rather than cut.
            double left = x - w / 2.0;
            if (w <= target.width())
                left = std::clamp(left, target.left(), target.right() - w);
            steps.push_back(TextStep(QPointF(left, labelTop + metrics.ascent()), Text(t.Label), labelColour));
        }
        if (!axis.Caption().empty()) {
            double captionTop = place.Opposite ? labelTop - gap - h : labelTop + h + gap;
            steps.push_back(TextInRectStep(QRectF(area.left(), captionTop, area.width(), h),
                                           Qt::AlignHCenter | Qt::AlignTop, Text(axis.Caption()), labelColour));
        }
        return;
    }

    const double x = place.Line;
    steps.push_back(LinesStep(axisColour, ps, {QLineF(QPointF(x, area.top()), QPointF(x, area.bottom()))}));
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
    steps.push_back(LinesStep(minorColour, ps, std::move(minors)));
    steps.push_back(LinesStep(majorColour, ps, std::move(majors)));
    for (const GraphTick& t : place.Ticks.Major) {
        double y = CGraphRenderer::ToPixel(axis, area, t.Position);
        if (y < area.top() - tolerance || y > area.bottom() + tolerance)
            continue;
        const double baseline = y - h / 2.0 + metrics.ascent();
        if (place.Opposite) {
            steps.push_back(TextStep(QPointF(x + tick + gap, baseline), Text(t.Label), labelColour));
        } else {
            double w = LabelWidth(metrics, font, device, t.Label);
            steps.push_back(TextStep(QPointF(x - tick - gap - w, baseline), Text(t.Label), labelColour));
        }
    }
    if (!axis.Caption().empty()) {
        double centre = place.Opposite ? x + place.Band - h / 2.0 - 1.0 : x - place.Band + h / 2.0 + 1.0;
        GraphDrawStep step = TextInRectStep(QRectF(-area.height() / 2.0, -h / 2.0, area.height(), h), Qt::AlignCenter,
                                            Text(axis.Caption()), labelColour);
        step.Type = GraphDrawStep::Kind::TurnedText;
        step.Point = QPointF(centre, area.center().y());
        steps.push_back(std::move(step));
    }
}

// The border of the plot area and the axes: what lies over the plots.
GraphDrawSteps OverSteps(const GraphLayout& layout, const QFontMetricsF& metrics, const QFont& font,
                         const QPaintDevice* device)
{
    GraphDrawSteps steps;
    if (layout.PlotArea.isEmpty())
        return steps;
    GraphDrawStep border;
    border.Type = GraphDrawStep::Kind::Outline;
    border.Rect = layout.PlotArea;
    border.Colour = QColor(128, 128, 128);
    border.PenWidth = layout.PixelScale;
    steps.push_back(std::move(border));
    for (const GraphAxisPlacement& place : layout.Axes)
        AxisSteps(steps, place, layout.PlotArea, layout.Target, metrics, font, device, layout.PixelScale);
    return steps;
}

bool IsText(GraphDrawStep::Kind kind)
{
    return kind == GraphDrawStep::Kind::Text || kind == GraphDrawStep::Kind::TextInRect ||
           kind == GraphDrawStep::Kind::TurnedText;
}

void RunStep(QPainter& painter, const GraphDrawStep& step)
{
    switch (step.Type) {
    case GraphDrawStep::Kind::Fill:
        painter.fillRect(step.Rect, step.Colour);
        break;
    case GraphDrawStep::Kind::Text:
        painter.setPen(step.Colour);
        painter.drawText(step.Point, step.Text);
        break;
    case GraphDrawStep::Kind::TextInRect:
        painter.setPen(step.Colour);
        painter.drawText(step.Rect, step.Flags, step.Text);
        break;
    case GraphDrawStep::Kind::TurnedText:
        painter.setPen(step.Colour);
        painter.save();
        painter.translate(step.Point);
        painter.rotate(-90.0);
        painter.drawText(step.Rect, step.Flags, step.Text);
        painter.restore();
        break;
    case GraphDrawStep::Kind::Lines:
        painter.setPen(QPen(step.Colour, step.PenWidth));
        if (!step.Lines.empty())
            painter.drawLines(step.Lines.data(), static_cast<int>(step.Lines.size()));
        break;
    case GraphDrawStep::Kind::Outline:
        painter.setPen(QPen(step.Colour, step.PenWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(step.Rect);
        break;
    }
}

// Draws the steps; withText FALSE leaves the texts out.
void RunSteps(QPainter& painter, const GraphDrawSteps& steps, bool withText = true)
{
    for (const GraphDrawStep& step : steps)
        if (withText || !IsText(step.Type))
            RunStep(painter, step);
}

bool SamePoint(const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); }
bool SameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// Device pixels a text step may reach, generously: the ink and the layout box of the text
// with a margin for antialiasing and glyphs that overhang.
QRectF TextReach(const GraphDrawStep& step, const QFontMetricsF& metrics)
{
    const double h = metrics.height();
    switch (step.Type) {
    case GraphDrawStep::Kind::Text: {
        QRectF ink = metrics.boundingRect(step.Text).translated(step.Point);
        QRectF box(step.Point.x(), step.Point.y() - metrics.ascent(), metrics.horizontalAdvance(step.Text),
                   metrics.ascent() + metrics.descent());
        return ink.united(box).adjusted(-2, -2, 2, 2);
    }
    case GraphDrawStep::Kind::TextInRect: {
        const double m = std::max(2.0, h / 2.0);
        return step.Rect.adjusted(-m, -m, m, m);
    }
    case GraphDrawStep::Kind::TurnedText: {
        const double m = std::max(2.0, h / 2.0);
        QTransform turn;
        turn.translate(step.Point.x(), step.Point.y());
        turn.rotate(-90.0);
        return turn.mapRect(step.Rect.adjusted(-m, -m, m, m));
    }
    default:
        return QRectF();
    }
}

bool SameContext(const GraphStaticContext& a, const GraphStaticContext& b, bool revisionToo)
{
    return (!revisionToo || a.Revision == b.Revision) && SameRect(a.Target, b.Target) && a.Font == b.Font &&
           a.DotsX == b.DotsX && a.DotsY == b.DotsY && a.Format == b.Format &&
           a.Dx == b.Dx && a.Dy == b.Dy && a.Hints == b.Hints && a.Direction == b.Direction;
}

// Device pixels a line step may reach: the boxes of its lines (or of the four sides of
// an outline), widened by the pen and a pixel.
void LineReach(const GraphDrawStep& step, std::vector<QRectF>& out)
{
    const double m = step.PenWidth / 2.0 + 1.0;
    auto add = [&](const QPointF& a, const QPointF& b) {
        out.push_back(QRectF(a, b).normalized().adjusted(-m, -m, m, m));
    };
    if (step.Type == GraphDrawStep::Kind::Lines) {
        for (const QLineF& line : step.Lines)
            add(line.p1(), line.p2());
    } else if (step.Type == GraphDrawStep::Kind::Outline) {
        const QRectF& r = step.Rect;
        add(r.topLeft(), r.topRight());
        add(r.bottomLeft(), r.bottomRight());
        add(r.topLeft(), r.bottomLeft());
        add(r.topRight(), r.bottomRight());
    }
}

// Where a step may draw, as rectangles in logical coordinates: a text's reach, each line
// of a line step, the four sides of an outline, a fill's rectangle. Kept in the step.
const std::vector<QRectF>& ReachOf(const GraphDrawStep& step, const QFontMetricsF& metrics)
{
    if (step.ReachKnown)
        return step.Reach;
    step.Reach.clear();
    switch (step.Type) {
    case GraphDrawStep::Kind::Fill:
        step.Reach.push_back(step.Rect.normalized().adjusted(-1, -1, 1, 1));
        break;
    case GraphDrawStep::Kind::Text:
    case GraphDrawStep::Kind::TextInRect:
    case GraphDrawStep::Kind::TurnedText:
        step.Reach.push_back(TextReach(step, metrics));
        break;
    case GraphDrawStep::Kind::Lines:
    case GraphDrawStep::Kind::Outline:
        LineReach(step, step.Reach);
        break;
    }
    step.ReachKnown = true;
    return step.Reach;
}

bool SameStep(const GraphDrawStep& s, const GraphDrawStep& t)
{
    if (s.Type != t.Type || s.Colour != t.Colour || s.PenWidth != t.PenWidth || !SameRect(s.Rect, t.Rect) ||
        !SamePoint(s.Point, t.Point) || s.Flags != t.Flags || s.Text != t.Text || s.Lines.size() != t.Lines.size())
        return false;
    for (std::size_t k = 0; k < s.Lines.size(); ++k)
        if (!SamePoint(s.Lines[k].p1(), t.Lines[k].p1()) || !SamePoint(s.Lines[k].p2(), t.Lines[k].p2()))
            return false;
    return true;
}

// Where two lists of steps may draw differently: what the steps between their common
// beginning and their common end reach, in both lists. Outside it the same steps draw in
// the same order. The steps in common take their reach from the steps before.
void ChangedReach(const GraphDrawSteps& before, const GraphDrawSteps& now, const QFontMetricsF& metrics,
                  std::vector<QRectF>& out)
{
    auto carry = [](const GraphDrawStep& from, const GraphDrawStep& to) {
        if (from.ReachKnown && !to.ReachKnown) {
            to.Reach = from.Reach;
            to.ReachKnown = true;
        }
    };
    std::size_t head = 0;
    while (head < before.size() && head < now.size() && SameStep(before[head], now[head])) {
        carry(before[head], now[head]);
        ++head;
    }
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           SameStep(before[before.size() - 1 - tail], now[now.size() - 1 - tail])) {
        carry(before[before.size() - 1 - tail], now[now.size() - 1 - tail]);
        ++tail;
    }
    for (std::size_t i = head; i + tail < before.size(); ++i) {
        const std::vector<QRectF>& reach = ReachOf(before[i], metrics);
        out.insert(out.end(), reach.begin(), reach.end());
    }
    for (std::size_t i = head; i + tail < now.size(); ++i) {
        const std::vector<QRectF>& reach = ReachOf(now[i], metrics);
        out.insert(out.end(), reach.begin(), reach.end());
    }
}

// Adds device rectangles covering the reaches given (logical, shifted by dx, dy) to
// rects, within bounds, near ones joined.
void AddReaches(std::vector<QRect>& rects, const std::vector<QRectF>& reaches, double dx, double dy,
                const QRect& bounds)
{
    constexpr int Near = 8;       // pixels apart that are joined anyway
    constexpr int Strip = 64;     // rows of a strip across the target whose rectangles are joined
    for (const QRectF& r : reaches) {
        QRect d = r.translated(dx, dy).toAlignedRect().intersected(bounds);
        if (!d.isEmpty())
            rects.push_back(d);
    }
    // Rectangles side by side in a low strip (the labels of an X axis, say) are drawn as
    // one: a painter for each costs more than the pixels between them.
    auto join = [&](const QRect& a, const QRect& b) {
        if (a.adjusted(-Near, -Near, Near, Near).intersects(b))
            return true;
        const QRect both = a.united(b);
        return a.top() <= b.bottom() && b.top() <= a.bottom() && both.height() <= Strip;
    };
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < rects.size() && !joined; ++i)
            for (std::size_t k = i + 1; k < rects.size() && !joined; ++k)
                if (join(rects[i], rects[k])) {
                    rects[i] = rects[i].united(rects[k]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(k));
                    joined = true;
                }
    }
}

// A painter set up as the caller's, drawing device pixels of the target into an image
// whose top left pixel is origin.
void PreparePainter(QPainter& painter, const GraphRenderCache& cache, const QPoint& origin)
{
    const GraphStaticContext& context = cache.Context;
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(context.Hints, true);
    painter.setLayoutDirection(context.Direction);
    painter.translate(context.Dx - origin.x(), context.Dy - origin.y());
    painter.setClipRect(cache.Layout.Target, Qt::IntersectClip);
    painter.setFont(context.Font);
}

// A scratch image of that size on the picture's resolution.
QImage ScratchImage(const QSize& size, const QImage& like, QImage::Format format)
{
    QImage scratch(size, format);
    scratch.setDotsPerMeterX(like.dotsPerMeterX());
    scratch.setDotsPerMeterY(like.dotsPerMeterY());
    return scratch;
}

// The pixels plots, cursors and annotations may reach: the plot area's pixels and a pixel
// around them.
QRect GuardOf(const QRectF& plotArea, double dx, double dy, const QRect& clip, const QRect& deviceTarget)
{
    return plotArea.translated(dx, dy).toAlignedRect().adjusted(-1, -1, 1, 1).united(clip).intersected(deviceTarget);
}

// Whether the over steps leave the plots' pixels to them: no text reaches the guard and
// no line reaches inside its edge.
bool StepsKeepClear(const GraphRenderCache& cache, const GraphDrawSteps& steps, const QFontMetricsF& metrics)
{
    const GraphStaticContext& context = cache.Context;
    for (const GraphDrawStep& step : steps) {
        const bool text = IsText(step.Type);
        const QRectF keepOut = QRectF(text ? cache.Guard : cache.Inner);
        if (!text && cache.Inner.isEmpty())
            continue;
        for (const QRectF& r : ReachOf(step, metrics))
            if (r.translated(context.Dx, context.Dy).intersects(keepOut))
                return false;
    }
    return true;
}

// The strips along the edge of the guard where the border and axis lines lie over the
// plots (the whole guard when it is thin).
std::vector<QRect> EdgeStrips(const QRect& guard, const QRect& inner)
{
    std::vector<QRect> strips;
    if (inner.isEmpty()) {
        strips.push_back(guard);
    } else {
        strips.push_back(QRect(QPoint(guard.left(), guard.top()), QPoint(guard.right(), inner.top() - 1)));
        strips.push_back(QRect(QPoint(guard.left(), inner.bottom() + 1), QPoint(guard.right(), guard.bottom())));
        strips.push_back(QRect(QPoint(guard.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())));
        strips.push_back(QRect(QPoint(inner.right() + 1, inner.top()), QPoint(guard.right(), inner.bottom())));
    }
    return strips;
}

// Adds the pixels of the over steps' lines within region (device pixels of the edge
// strips): each pixel they cover takes the picture's final colour. FALSE when a line
// pixel is not plain (then the axes are drawn each frame).
bool AddOverPixels(GraphRenderCache& cache, const QRect& region)
{
    const QRect& deviceTarget = cache.PictureRect;
    for (const QRect& whole : EdgeStrips(cache.Guard, cache.Inner)) {
        const QRect strip = whole.intersected(region);
        if (strip.isEmpty())
            continue;
        QImage lines = ScratchImage(strip.size(), cache.Picture, QImage::Format_ARGB32_Premultiplied);
        lines.fill(0);
        {
            QPainter painter(&lines);
            PreparePainter(painter, cache, strip.topLeft());
            RunSteps(painter, cache.Over, false);
        }
        for (int y = 0; y < strip.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(lines.constScanLine(y));
            const int dy = strip.top() + y;
            const auto* picture = reinterpret_cast<const std::uint32_t*>(cache.Picture.constScanLine(dy - deviceTarget.top()));
            for (int x = 0; x < strip.width(); ++x) {
                const int alpha = qAlpha(row[x]);
                if (alpha == 0)
                    continue;
                if (alpha != 255)
                    return false;
                const int dx = strip.left() + x;
                cache.OverPixels.push_back({dx, dy, picture[dx - deviceTarget.left()]});
            }
        }
    }
    return true;
}

// Orders the pixels by row, then column; those before `sorted` are in order already.
void SortOverPixels(std::vector<GraphOverPixel>& pixels, std::ptrdiff_t sorted = 0)
{
    auto before = [](const GraphOverPixel& a, const GraphOverPixel& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; };
    std::sort(pixels.begin() + sorted, pixels.end(), before);
    std::inplace_merge(pixels.begin(), pixels.begin() + sorted, pixels.end(), before);
}

// Packs the rows of the picture around the plot area's pixels; with `only`, the rows
// that cross it, the others kept as they were packed.
void PackPicture(GraphRenderCache& cache, const QRect* only)
{
    const QRect& deviceTarget = cache.PictureRect;
    const QRect& clip = cache.PictureClip;
    const int width = deviceTarget.width();
    const int before = clip.left() - deviceTarget.left();
    const int after = deviceTarget.right() - clip.right();
    auto pictureRow = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(cache.Picture.constScanLine(y - deviceTarget.top()));
    };
    // One region of rows: y from `from` to `to`, packed by pack(y, out).
    auto repack = [&](std::vector<std::uint32_t>& packed, std::vector<std::uint32_t>& starts, int from, int to,
                      auto&& pack) {
        std::vector<std::uint32_t> oldPacked;
        std::vector<std::uint32_t> oldStarts;
        if (only) {
            oldPacked.swap(packed);
            oldStarts.swap(starts);
        }
        packed.clear();
        starts.clear();
        for (int y = from; y <= to; ++y) {
            starts.push_back(static_cast<std::uint32_t>(packed.size()));
            const auto r = static_cast<std::size_t>(y - from);
            if (only && (y < only->top() || y > only->bottom()) && r < oldStarts.size()) {
                const std::uint32_t begin = oldStarts[r];
                const std::uint32_t end =
                    r + 1 < oldStarts.size() ? oldStarts[r + 1] : static_cast<std::uint32_t>(oldPacked.size());
                packed.insert(packed.end(), oldPacked.begin() + begin, oldPacked.begin() + end);
            } else {
                pack(y, packed);
            }
        }
    };
    auto whole = [&](int y, std::vector<std::uint32_t>& out) { PackRow(out, pictureRow(y), width); };
    repack(cache.Above, cache.AboveRows, deviceTarget.top(), clip.top() - 1, whole);
    repack(cache.Below, cache.BelowRows, clip.bottom() + 1, deviceTarget.bottom(), whole);
    repack(cache.Beside, cache.BesideRows, clip.top(), clip.bottom(), [&](int y, std::vector<std::uint32_t>& out) {
        const std::uint32_t* row = pictureRow(y);
        PackRow(out, row, before);
        PackRow(out, row + width - after, after);
    });
}

// Draws the static parts as they would be drawn straight into the image (same format,
// resolution, hints and position within the pixel grid), keeps them around the plot area,
// and finds the pixels of the border and axis lines that lie where the plots may draw.
// The picture is usable when no text of the axes reaches there and those lines keep to
// the edge of the plot area (then they are found exactly by drawing them alone).
void DrawPicture(GraphRenderCache& cache, const QImage& image,
                 const GraphRasterTarget& raster, const QRect& deviceTarget)
{
    const GraphStaticContext& context = cache.Context;
    const GraphLayout& layout = cache.Layout;
    cache.PictureValid = true;
    cache.PictureUsable = false;
    cache.PictureDirty.clear();
    cache.PictureRect = deviceTarget;
    cache.PictureClip = raster.Clip;
    cache.OverPixels.clear();
    if (cache.Picture.size() != deviceTarget.size() || cache.Picture.format() != image.format()) {
        cache.Picture = QImage(deviceTarget.size(), image.format());
        cache.Picture.fill(0);   // the plot area's pixels are never drawn here, nor read
    }
    cache.Picture.setDotsPerMeterX(image.dotsPerMeterX());
    cache.Picture.setDotsPerMeterY(image.dotsPerMeterY());
    {
        QPainter painter(&cache.Picture);
        PreparePainter(painter, cache, deviceTarget.topLeft());
        RunSteps(painter, cache.Under);
        RunSteps(painter, cache.Over);
    }

    // What the plots, cursors and annotations may reach: the plot area's pixels and a
    // pixel around them; the lines over the plots must keep to its edge.
    constexpr int Edge = 4;
    cache.Guard = GuardOf(layout.PlotArea, context.Dx, context.Dy, raster.Clip, deviceTarget);
    cache.Inner = cache.Guard.adjusted(Edge, Edge, -Edge, -Edge);
    const QFontMetricsF metrics(context.Font, &cache.Picture);
    if (!StepsKeepClear(cache, cache.Over, metrics))
        return;
    if (!AddOverPixels(cache, cache.Guard)) {
        cache.OverPixels.clear();
        return;
    }
    SortOverPixels(cache.OverPixels);
    PackPicture(cache, nullptr);
    cache.PictureUsable = true;
}

// Draws the static parts again where they changed (cache.PictureDirty), as DrawPicture
// would have drawn them there: every step that reaches a changed rectangle, in order, on
// a copy of the picture's pixels there; then the pixels over the plots and the packed
// rows within those rectangles. Outside them the steps are the ones the picture was
// drawn with.
void UpdatePicture(GraphRenderCache& cache, const QImage& image, const GraphRasterTarget& raster)
{
    const GraphStaticContext& context = cache.Context;
    const QRect& deviceTarget = cache.PictureRect;
    const QFontMetricsF metrics(context.Font, &cache.Picture);
    if (!cache.PictureUsable || !StepsKeepClear(cache, cache.Over, metrics)) {
        DrawPicture(cache, image, raster, deviceTarget);
        return;
    }
    auto reaches = [&](const GraphDrawStep& step, const QRect& rect) {
        for (const QRectF& r : ReachOf(step, metrics))
            if (r.translated(context.Dx, context.Dy).intersects(QRectF(rect)))
                return true;
        return false;
    };
    const std::vector<QRect> dirty = std::move(cache.PictureDirty);
    cache.PictureDirty.clear();
    int top = deviceTarget.bottom() + 1;
    int bottom = deviceTarget.top() - 1;
    for (const QRect& rect : dirty) {
        top = std::min(top, rect.top());
        bottom = std::max(bottom, rect.bottom());
        const QRect local = rect.translated(-deviceTarget.topLeft());
        QImage part = cache.Picture.copy(local);
        part.setDotsPerMeterX(cache.Picture.dotsPerMeterX());
        part.setDotsPerMeterY(cache.Picture.dotsPerMeterY());
        {
            QPainter painter(&part);
            PreparePainter(painter, cache, rect.topLeft());
            for (const GraphDrawSteps* steps : {&cache.Under, &cache.Over})
                for (const GraphDrawStep& step : *steps)
                    if (reaches(step, rect))
                        RunStep(painter, step);
        }
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(cache.Picture.scanLine(local.top() + y) + static_cast<qsizetype>(local.left()) * 4,
                        part.constScanLine(y), static_cast<std::size_t>(part.width()) * 4);
        if (!rect.intersects(cache.Guard) || cache.Inner.contains(rect))
            continue;   // no pixel over the plots there
        const int x0 = rect.left(), x1 = rect.right(), y0 = rect.top(), y1 = rect.bottom();
        std::vector<GraphOverPixel>& over = cache.OverPixels;
        over.erase(std::remove_if(over.begin(), over.end(),
                                  [&](const GraphOverPixel& p) {
                                      return p.X >= x0 && p.X <= x1 && p.Y >= y0 && p.Y <= y1;
                                  }),
                   over.end());
        const auto kept = static_cast<std::ptrdiff_t>(over.size());
        if (!AddOverPixels(cache, rect)) {
            DrawPicture(cache, image, raster, deviceTarget);
            return;
        }
        // The pixels added, in order, merged with the others.
        SortOverPixels(over, kept);
    }
    const QRect rows(QPoint(deviceTarget.left(), top), QPoint(deviceTarget.right(), bottom));
    PackPicture(cache, &rows);
}

}  // namespace

bool SameSteps(const GraphDrawSteps& a, const GraphDrawSteps& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameStep(a[i], b[i]))
            return false;
    return true;
}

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
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QPaintDevice* const device = painter.device();
    std::optional<QFontMetricsF> metrics;
    auto Metrics = [&]() -> const QFontMetricsF& {
        if (!metrics)
            metrics.emplace(font, device);
        return *metrics;
    };

    // Drawing into a 32-bit image may keep parts between frames (not for printing, which
    // draws fresh vectors at the printer's resolution).
    GraphRenderCache* cache = nullptr;
    GraphStaticContext context;
    QImage* image = nullptr;
    if (control.CacheOn && !callerClipped && device && device->devType() == QInternal::Image &&
        painter.deviceTransform().type() <= QTransform::TxTranslate) {
        image = static_cast<QImage*>(device);
        context.Revision = control.Revision();
        context.Target = target;
        context.Font = font;
        context.DotsX = image->dotsPerMeterX();
        context.DotsY = image->dotsPerMeterY();
        context.Format = image->format();
        context.Dx = painter.deviceTransform().dx();
        context.Dy = painter.deviceTransform().dy();
        context.Hints = painter.renderHints();
        context.Direction = painter.layoutDirection();
        if (!control.Cache)
            control.Cache = std::make_unique<GraphRenderCache>();
        cache = control.Cache.get();
    }

    // The layout and the static parts: kept while nothing has changed, else worked out
    // again; the kept picture stays while they come out the same.
    GraphLayout freshLayout;
    GraphDrawSteps freshUnder;
    GraphDrawSteps freshOver;
    const GraphLayout* layoutOf = &freshLayout;
    const GraphDrawSteps* under = &freshUnder;
    const GraphDrawSteps* over = &freshOver;
    if (cache && cache->Valid && SameContext(cache->Context, context, true)) {
        layoutOf = &cache->Layout;
        under = &cache->Under;
        over = &cache->Over;
    } else {
        freshLayout = Layout(control, target, font, device);
        freshUnder = UnderSteps(control, freshLayout);
        freshOver = OverSteps(freshLayout, Metrics(), font, device);
        if (cache) {
            // With the same target and plot area the picture is drawn again only where the
            // steps differ (a pan, say, moves the labels of one axis).
            const bool sameFrame = cache->Valid && SameContext(cache->Context, context, false) &&
                                   SameRect(cache->Layout.PlotArea, freshLayout.PlotArea);
            if (!sameFrame) {
                cache->PictureValid = false;
            } else if (cache->PictureValid) {
                std::vector<QRectF> reach;
                ChangedReach(cache->Under, freshUnder, Metrics(), reach);
                ChangedReach(cache->Over, freshOver, Metrics(), reach);
                AddReaches(cache->PictureDirty, reach, context.Dx, context.Dy, cache->PictureRect);
            }
            cache->Context = context;
            cache->Layout = std::move(freshLayout);
            cache->Under = std::move(freshUnder);
            cache->Over = std::move(freshOver);
            cache->Valid = true;
            layoutOf = &cache->Layout;
            under = &cache->Under;
            over = &cache->Over;
        }
    }
    const GraphLayout& layout = *layoutOf;
    const double ps = layout.PixelScale;
    const QRectF area = layout.PlotArea;
    const CGraphAxis* xAxis = control.XAxis();
    const CGraphAxis* firstY = control.FirstYAxis();
    auto yAxisOf = [firstY](const CGraphPlot* plot) { return plot && plot->YAxis() ? plot->YAxis() : firstY; };

    // Into an image without clipping: the plot area's colour, the grid and the plots drawn
    // per pixel column are written row by row; the rest goes through QPainter after them.
    GraphRasterTarget raster;
    const bool direct = !area.isEmpty() && !callerClipped && ps == 1.0 &&
                        RasterTarget(painter, area.intersected(target), raster);

    // The annotations' captions, which may stand outside the plot area.
    struct CaptionDraw {
        QString Text;
        QRectF Box;
        QColor Colour;
    };
    std::vector<CaptionDraw> captionDraws;
    // The size of a caption's text; kept for images, where captions are drawn each frame.
    auto captionSize = [&](const QString& text) {
        if (!cache)
            return Metrics().size(0, text);
        if (!(cache->CaptionFont == font) || cache->CaptionDotsX != context.DotsX || cache->CaptionDotsY != context.DotsY) {
            cache->CaptionSizes.clear();
            cache->CaptionFont = font;
            cache->CaptionDotsX = context.DotsX;
            cache->CaptionDotsY = context.DotsY;
        }
        for (const auto& [known, size] : cache->CaptionSizes)
            if (known == text)
                return size;
        constexpr std::size_t MostKept = 64;
        if (cache->CaptionSizes.size() >= MostKept)
            cache->CaptionSizes.clear();
        const QSizeF size = Metrics().size(0, text);
        cache->CaptionSizes.emplace_back(text, size);
        return size;
    };
    if (xAxis && !area.isEmpty()) {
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
            QRectF box = CaptionBox(anchor, caption.Alignment(), captionSize(text));
            captionDraws.push_back({std::move(text), box, ToColor(caption.Color())});
        }
    }

    // The kept picture stands for the static parts when the target lies on whole pixels
    // of the image, no annotation caption is drawn between the plots and the axes, and
    // no text of the axes comes near the plot area (where the plots would cover it).
    bool usePicture = false;
    QRect deviceTarget;
    if (cache && direct && xAxis && painter.backgroundMode() == Qt::TransparentMode) {
        const QRectF t = target.translated(context.Dx, context.Dy);
        deviceTarget = t.toAlignedRect();
        const bool whole = SameRect(QRectF(deviceTarget), t) && image->rect().contains(deviceTarget) &&
                           deviceTarget.contains(raster.Clip) &&
                           static_cast<qint64>(deviceTarget.width()) * deviceTarget.height() <= MaxPicturePixels;
        // Captions drawn where the picture is kept would lie under the axes (drawn after
        // them) without it.
        bool captionsClear = true;
        const QRect guard = GuardOf(area, context.Dx, context.Dy, raster.Clip, deviceTarget);
        const double margin = std::max(2.0, Metrics().height() / 2.0);
        for (const CaptionDraw& caption : captionDraws)
            if (!QRectF(guard).contains(caption.Box.adjusted(-margin, -margin, margin, margin).translated(context.Dx, context.Dy)))
                captionsClear = false;
        if (whole && captionsClear) {
            if (!cache->PictureValid || cache->PictureRect != deviceTarget || cache->PictureClip != raster.Clip)
                DrawPicture(*cache, *image, raster, deviceTarget);
            else if (!cache->PictureDirty.empty())
                UpdatePicture(*cache, *image, raster);
            usePicture = cache->PictureUsable;
        }
    }

    if (!usePicture)
        RunSteps(painter, *under);
    if (area.isEmpty()) {
        painter.restore();
        return;
    }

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

    std::vector<const CGraphPlot*> painted;
    std::vector<CompositeLayer> layers;
    struct LayerUpdate {
        GraphPlotLayer* Layer;
        const CGraphPlot* Plot;
        LayerKind Kind;
        PlotView View;
        const CGraphAxis* YAxis;
        double Width;
    };
    std::vector<LayerUpdate> updates;
    std::vector<GraphPlotLayer> frameLayers;   // without a cache: this frame's only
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
        const auto& plots = control.Plots().All();
        if (cache)
            cache->Plots.resize(plots.size());
        else
            frameLayers.resize(plots.size());
        for (std::size_t i = 0; i < plots.size(); ++i) {
            const CGraphPlot& plot = *plots[i];
            const CGraphAxis* yAxis = yAxisOf(&plot);
            if (!yAxis)
                continue;
            PlotView view;
            if (!ViewOf(painter, plot, *xAxis, area, view))
                continue;   // nothing in view
            const LayerKind kind = LayerKindOf(plot, view);
            if (kind == LayerKind::Painter) {
                painted.push_back(&plot);
                continue;
            }
            if (kind == LayerKind::Nothing)
                continue;
            const double width = (kind == LayerKind::Dots ? 2.0 : static_cast<double>(plot.LineWidth())) * ps;
            const QColor colour = ToColor(kind == LayerKind::Bars   ? plot.FillColor()
                                          : kind == LayerKind::Line ? plot.LineColor()
                                                                    : plot.PointColor());
            GraphPlotLayer& layer = cache ? cache->Plots[i] : frameLayers[i];
            if (!LayerCurrent(layer, plot, kind, view, *yAxis, area, width, raster))
                updates.push_back({&layer, &plot, kind, view, yAxis, width});
            layers.push_back({PixelOf(colour), colour, width, &layer});
        }
        // Each layer is made from its own plot's samples into its own storage, so the
        // layers of a large frame are made side by side by the render workers.
        auto update = [&](const LayerUpdate& u) {
            UpdateLayer(*u.Layer, *u.Plot, u.Kind, u.View, *xAxis, *u.YAxis, area, u.Width, raster);
        };
        const qint64 areaPixels = static_cast<qint64>(raster.Clip.width()) * raster.Clip.height();
        if (control.ShareOn && updates.size() > 1 && areaPixels * 4 > SharedBytes) {
            CGraphRenderWorkers::Shared().Run(static_cast<int>(updates.size()),
                                              [&](int part, int) { update(updates[static_cast<std::size_t>(part)]); });
        } else {
            for (const LayerUpdate& u : updates)
                update(u);
        }
        CompositePicture picture;
        if (usePicture)
            picture.Cache = cache;
        std::vector<std::uint32_t> band;
        Composite(raster, PixelOf(ToColor(control.PlotAreaColor())), gridRows, gridColumns, layers, picture,
                  control.ShareOn, cache ? cache->Band : band);
    } else {
        painter.fillRect(area, ToColor(control.PlotAreaColor()));
        for (std::size_t i = 0; i < gridLines.size(); ++i) {
            painter.setPen(QPen(gridColours[i], ps));
            painter.drawLine(gridLines[i]);
        }
        for (const auto& plot : control.Plots().All())
            painted.push_back(plot.get());
    }

    // Whether QPainter draws into the plot area after the compositing.
    bool paintedSince = !painted.empty();
    for (const CompositeLayer& layer : layers)
        paintedSince = paintedSince || !layer.Layer->Joins.empty();
    for (const auto& annotation : control.Annotations().All())
        paintedSince = paintedSince || annotation->Visible();
    for (const auto& cursor : control.Cursors().All())
        paintedSince = paintedSince || cursor->Visible();

    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    if (xAxis) {
        for (const CompositeLayer& layer : layers) {
            const std::vector<QLineF>& joins = layer.Layer->Joins;
            if (joins.empty())
                continue;
            painter.setPen(QPen(layer.Colour, layer.Width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLines(joins.data(), static_cast<int>(joins.size()));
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
    for (const CaptionDraw& caption : captionDraws) {
        painter.setPen(caption.Colour);
        painter.drawText(caption.Box, Qt::AlignLeft | Qt::AlignTop, caption.Text);
    }

    if (usePicture) {
        // The picture holds the border and the axes, and the compositing wrote their
        // pixels over the plot area; when QPainter has drawn there since, those pixels
        // are written again.
        if (paintedSince)
            for (const GraphOverPixel& p : cache->OverPixels)
                raster.Bits[static_cast<qsizetype>(p.Y) * raster.Stride + p.X] = p.Pixel;
    } else {
        RunSteps(painter, *over);
    }

    if (rubberBand && !rubberBand->isEmpty()) {
        painter.setPen(QPen(Qt::black, ps, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*rubberBand);
    }
    painter.restore();
}
