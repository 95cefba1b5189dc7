#include "graph/control/GraphPlotData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

std::uint64_t CGraphPlotData::NewStamp()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

BOOL CGraphPlotData::Assign(const float* x, const float* y, std::size_t count)
{
    if (count > 0 && (x == nullptr || y == nullptr))
        return FALSE;
    Xs.assign(x, x + count);
    Ys.assign(y, y + count);
    Build();
    return TRUE;
}

void CGraphPlotData::Clear()
{
    Xs.clear();
    Ys.clear();
    Build();
}

void CGraphPlotData::Build()
{
    SampleStamp = NewStamp();
    Kept.Valid = false;
    Kept.Result.clear();
    const std::size_t n = Xs.size();
    Ascending = true;
    HasX = HasY = false;
    float xlo = std::numeric_limits<float>::infinity(), xhi = -xlo;
    for (std::size_t i = 0; i < n; ++i) {
        float v = Xs[i];
        if (!std::isfinite(v)) {
            Ascending = false;
            continue;
        }
        if (i > 0 && !(v >= Xs[i - 1]))
            Ascending = false;
        xlo = std::min(xlo, v);
        xhi = std::max(xhi, v);
        HasX = true;
    }
    XLo = xlo;
    XHi = xhi;
    Uniform = false;
    if (Ascending && n >= 2 && Xs[1] > Xs[0]) {
        UniformStart = Xs[0];
        UniformStep = static_cast<double>(Xs[1]) - static_cast<double>(Xs[0]);
        Uniform = true;
        for (std::size_t i = 2; i < n && Uniform; ++i)
            Uniform = Xs[i] == static_cast<float>(UniformStart + static_cast<double>(i) * UniformStep);
    }

    Levels.clear();
    const float inf = std::numeric_limits<float>::infinity();
    const Block empty{inf, -inf, 0};
    // The first level straight from the samples, the others from the level below.
    if (n > 0) {
        Level level((n + Fan - 1) / Fan, empty);
        for (std::size_t i = 0; i < n; ++i) {
            float v = Ys[i];
            Block& block = level[i / Fan];
            if (std::isfinite(v)) {
                if (v < block.Min)
                    block.Min = v;
                if (v > block.Max)
                    block.Max = v;
            } else {
                block.Gap = 1;
            }
        }
        Levels.push_back(std::move(level));
    }
    while (!Levels.empty() && Levels.back().size() > 1) {
        const Level& below = Levels.back();
        Level level((below.size() + Fan - 1) / Fan, empty);
        for (std::size_t i = 0; i < below.size(); ++i) {
            Block& block = level[i / Fan];
            block.Min = std::min(block.Min, below[i].Min);
            block.Max = std::max(block.Max, below[i].Max);
            block.Gap |= below[i].Gap;
        }
        Levels.push_back(std::move(level));
    }
    AnyGap = !Levels.empty() && Levels.back()[0].Gap;
    if (!Levels.empty() && Levels.back()[0].Min <= Levels.back()[0].Max) {
        HasY = true;
        YLo = Levels.back()[0].Min;
        YHi = Levels.back()[0].Max;
    }
}

bool CGraphPlotData::XRange(double& lo, double& hi) const
{
    if (!HasX)
        return false;
    lo = XLo;
    hi = XHi;
    return true;
}

bool CGraphPlotData::YRange(double& lo, double& hi) const
{
    if (!HasY)
        return false;
    lo = YLo;
    hi = YHi;
    return true;
}

CGraphPlotData::Summary CGraphPlotData::Query(std::size_t first, std::size_t end) const
{
    const std::size_t n = Ys.size();
    end = std::min(end, n);
    Summary s;
    if (first >= end)
        return s;
    float lo = std::numeric_limits<float>::infinity();
    float hi = -lo;
    bool gap = false;

    auto takeSample = [&](std::size_t i) {
        float v = Ys[i];
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        } else {
            gap = true;
        }
    };
    auto takeBlock = [&](std::size_t level, std::size_t b) {
        const Block& block = Levels[level][b];
        lo = std::min(lo, block.Min);
        hi = std::max(hi, block.Max);
        gap = gap || block.Gap;
    };

    // Level -1 is the samples; a block of level k holds Fan^(k+1) samples. At each level
    // take single units until both ends sit on a boundary of the next level; an end at
    // n counts as a boundary (the last block may be short). Fan is a power of two, so the
    // boundaries are masks, not divisions.
    static_assert((Fan & (Fan - 1)) == 0, "the fan is a power of two");
    std::size_t a = first;
    std::size_t b = end;
    std::size_t size = 1;
    unsigned shift = 0;   // size = 1 << shift
    int level = -1;
    auto take = [&](std::size_t unit) {
        if (level < 0)
            takeSample(unit);
        else
            takeBlock(static_cast<std::size_t>(level), unit >> shift);
    };
    while (a < b) {
        const std::size_t next = size * Fan;
        const bool top = (level + 1 >= static_cast<int>(Levels.size()));
        if (top) {
            for (std::size_t u = a; u < b; u += size)
                take(u);
            break;
        }
        // Up to the next boundary from a, down to the one below b.
        const std::size_t aStop = std::min(b, (a + next - 1) & ~(next - 1));
        for (; a < aStop; a = std::min(a + size, n))
            take(a);
        if (b != n) {
            const std::size_t bStop = std::max(a, b & ~(next - 1));
            while (b > bStop) {
                b -= size;
                take(b);
            }
        }
        size = next;
        shift += FanBits;
        ++level;
    }
    s.Gap = gap;
    if (lo <= hi) {
        s.Any = true;
        s.Min = lo;
        s.Max = hi;
    }
    return s;
}

std::size_t CGraphPlotData::LowerBound(double x) const
{
    if (std::isnan(x))
        return Xs.size();
    return static_cast<std::size_t>(
        std::lower_bound(Xs.begin(), Xs.end(), x, [](float v, double t) { return static_cast<double>(v) < t; }) -
        Xs.begin());
}

std::size_t CGraphPlotData::UpperBound(double x) const
{
    if (std::isnan(x))
        return Xs.size();
    return static_cast<std::size_t>(
        std::upper_bound(Xs.begin(), Xs.end(), x, [](double t, float v) { return t < static_cast<double>(v); }) -
        Xs.begin());
}

std::size_t CGraphPlotData::NextBound(double x, std::size_t from) const
{
    const std::size_t n = Xs.size();
    if (from >= n)
        return n;
    if (!(x > static_cast<double>(Xs[from])))
        return from;   // also for a NaN x
    std::size_t i = from;
    if (Uniform) {
        // Start from the index the even spacing gives, then step to the exact one.
        double guess = std::ceil((x - UniformStart) / UniformStep);
        if (guess >= static_cast<double>(n))
            i = n;
        else if (guess > static_cast<double>(from))
            i = static_cast<std::size_t>(guess);
        while (i > from && static_cast<double>(Xs[i - 1]) >= x)
            --i;
        while (i < n && static_cast<double>(Xs[i]) < x)
            ++i;
        return i;
    }
    // Gallop from `from`, then search the last stride.
    std::size_t stride = 1;
    std::size_t lo = from;
    std::size_t hi = from + 1;
    while (hi < n && static_cast<double>(Xs[hi]) < x) {
        lo = hi;
        stride *= 2;
        hi = std::min(n, hi + stride);
    }
    return static_cast<std::size_t>(
        std::lower_bound(Xs.begin() + static_cast<std::ptrdiff_t>(lo), Xs.begin() + static_cast<std::ptrdiff_t>(hi), x,
                         [](float v, double t) { return static_cast<double>(v) < t; }) -
        Xs.begin());
}

CGraphPlotData::Summary CGraphPlotData::Scan(std::size_t first, std::size_t end) const
{
    // Four running minima and maxima, so that the comparisons do not wait on each other.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float lo[4] = {inf, inf, inf, inf};
    float hi[4] = {-inf, -inf, -inf, -inf};
    bool gap = false;
    std::size_t i = first;
    if (!AnyGap) {
        // Every value is finite: plain minima and maxima.
        for (; i + 4 <= end; i += 4) {
            for (int k = 0; k < 4; ++k) {
                float v = Ys[i + static_cast<std::size_t>(k)];
                lo[k] = v < lo[k] ? v : lo[k];
                hi[k] = v > hi[k] ? v : hi[k];
            }
        }
        for (; i < end; ++i) {
            lo[0] = Ys[i] < lo[0] ? Ys[i] : lo[0];
            hi[0] = Ys[i] > hi[0] ? Ys[i] : hi[0];
        }
    }
    auto take = [&](int k, float v) {
        bool finite = std::fabs(v) <= std::numeric_limits<float>::max();
        gap |= !finite;
        float f = finite ? v : nan;
        lo[k] = f < lo[k] ? f : lo[k];
        hi[k] = f > hi[k] ? f : hi[k];
    };
    for (; i + 4 <= end; i += 4) {
        take(0, Ys[i]);
        take(1, Ys[i + 1]);
        take(2, Ys[i + 2]);
        take(3, Ys[i + 3]);
    }
    for (; i < end; ++i)
        take(0, Ys[i]);
    Summary s;
    s.Gap = gap;
    float l = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
    float h = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    if (l <= h) {
        s.Any = true;
        s.Min = l;
        s.Max = h;
    }
    return s;
}

void CGraphPlotData::Columns(double lo, double hi, std::size_t count, std::vector<Column>& out) const
{
    out.clear();
    if (count == 0 || !Ascending || !(hi >= lo))
        return;
    out.resize(count);
    const double width = (hi - lo) / static_cast<double>(count);
    const std::size_t n = Xs.size();
    std::size_t start = LowerBound(lo);
    // Evenly spaced samples: each boundary index straight from its position, then
    // corrected against the samples (float positions are not exact multiples).
    const double first = Uniform ? (lo - UniformStart) / UniformStep : 0.0;
    const double perColumn = Uniform ? width / UniformStep : 0.0;
    // Each column reads the samples and blocks around its two ends; with many samples those
    // lie far apart in memory, so the ends of a column some way ahead are fetched early.
    constexpr std::size_t ahead = 8;
    auto prefetch = [this, n](double position) {
        if (!(position >= 0.0) || position >= static_cast<double>(n))
            return;
        const auto i = static_cast<std::size_t>(position);
        __builtin_prefetch(Ys.data() + i);
        __builtin_prefetch(Ys.data() + (i >= Fan ? i - Fan : 0));
        std::size_t block = i;
        for (const Level& level : Levels) {
            block /= Fan;
            __builtin_prefetch(level.data() + block);
        }
    };
    for (std::size_t c = 0; c < count; ++c) {
        if (Uniform && c + ahead < count)
            prefetch(first + static_cast<double>(c + ahead + 1) * perColumn);
        std::size_t end = 0;
        if (c + 1 == count) {
            end = std::max(start, UpperBound(hi));
        } else if (Uniform && std::isfinite(first + static_cast<double>(c + 1) * perColumn)) {
            const double bound = lo + static_cast<double>(c + 1) * width;
            double guess = first + static_cast<double>(c + 1) * perColumn;
            end = guess <= static_cast<double>(start) ? start
                  : guess >= static_cast<double>(n)   ? n
                                                      : static_cast<std::size_t>(guess) + 1;
            // X[i] is exactly float(start + i·step): compare without reading the samples.
            auto xAt = [this](std::size_t i) {
                return static_cast<double>(static_cast<float>(UniformStart + static_cast<double>(i) * UniformStep));
            };
            while (end > start && xAt(end - 1) >= bound)
                --end;
            while (end < n && xAt(end) < bound)
                ++end;
        } else {
            end = NextBound(lo + static_cast<double>(c + 1) * width, start);
        }
        Column& column = out[c];
        column.Start = start;
        column.End = end;
        if (end > start)
            column.Values = (end - start <= 64) ? Scan(start, end) : Query(start, end);
        start = end;
    }
}

const std::vector<CGraphPlotData::Column>& CGraphPlotData::Columns(double lo, double hi, std::size_t count) const
{
    // Exact comparison: the columns of a range a rounding step away are not these.
    if (!Kept.Valid || Kept.Lo != lo || Kept.Hi != hi || Kept.Count != count) {
        Columns(lo, hi, count, Kept.Result);
        Kept.Valid = true;
        Kept.Lo = lo;
        Kept.Hi = hi;
        Kept.Count = count;
    }
    return Kept.Result;
}
