#include "graph/control/GraphPlotData.h"

#include "platform/LargePages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// Widens [lo, hi] by count floats: the smallest of lows[0 .. count − 1] and the largest of
// highs[0 .. count − 1] (the same array for samples, the minima and maxima of blocks),
// all of them finite or infinite (no NaN), four at a time.
template <bool OneArray>
void Widen(const float* lows, const float* highs, std::size_t count, float& lo, float& hi)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    if (count >= 4) {
        __m128 l = _mm_loadu_ps(lows);
        __m128 h = OneArray ? l : _mm_loadu_ps(highs);
        for (i = 4; i + 4 <= count; i += 4) {
            const __m128 a = _mm_loadu_ps(lows + i);
            l = _mm_min_ps(l, a);
            h = _mm_max_ps(h, OneArray ? a : _mm_loadu_ps(highs + i));
        }
        if (i < count) {
            // The last four, overlapping ones already taken (harmless for a minimum).
            const __m128 a = _mm_loadu_ps(lows + count - 4);
            l = _mm_min_ps(l, a);
            h = _mm_max_ps(h, OneArray ? a : _mm_loadu_ps(highs + count - 4));
            i = count;
        }
        l = _mm_min_ps(l, _mm_shuffle_ps(l, l, _MM_SHUFFLE(1, 0, 3, 2)));
        l = _mm_min_ps(l, _mm_shuffle_ps(l, l, _MM_SHUFFLE(2, 3, 0, 1)));
        h = _mm_max_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 0, 3, 2)));
        h = _mm_max_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(2, 3, 0, 1)));
        const float m = _mm_cvtss_f32(l);
        const float n = _mm_cvtss_f32(h);
        lo = m < lo ? m : lo;
        hi = n > hi ? n : hi;
    }
#endif
    for (; i < count; ++i) {
        lo = lows[i] < lo ? lows[i] : lo;
        hi = highs[i] > hi ? highs[i] : hi;
    }
}

// Ranges this short are read sample by sample (block by block) rather than through the
// level above: a few cache lines of floats in a row cost less than the jumps.
constexpr std::size_t DirectSamples = 48;
constexpr std::size_t DirectBlocks = 32;

}  // namespace

// ---------------------------------------------------------------- paged floats

CGraphPlotData::PagedFloats::PagedFloats(const PagedFloats& other) { Assign(other.Floats, other.Count); }

CGraphPlotData::PagedFloats& CGraphPlotData::PagedFloats::operator=(const PagedFloats& other)
{
    if (this != &other)
        Assign(other.Floats, other.Count);
    return *this;
}

CGraphPlotData::PagedFloats::~PagedFloats() { Release(); }

void CGraphPlotData::PagedFloats::Release()
{
    UnmapLargePages(Block);
    Floats = nullptr;
    Count = 0;
}

void CGraphPlotData::PagedFloats::Assign(const float* from, std::size_t count)
{
    // Whole large pages, the last one only when nearly all of it holds samples.
    const std::size_t bytes = count * sizeof(float);
    std::size_t pages = bytes / LARGE_PAGE_BYTES;
    if (bytes % LARGE_PAGE_BYTES >= LARGE_PAGE_BYTES / 8 * 7)
        ++pages;
    if (pages == 0 || from == nullptr) {
        Release();
        return;
    }
    if (Floats == nullptr || Block.Bytes != LargePageMappingBytes(bytes, pages)) {
        Release();
        Block = MapLargePages(bytes, pages);
        if (Block.Start == nullptr)
            return;
        Floats = static_cast<float*>(Block.Start);
    }
    Count = count;
    std::memcpy(Floats, from, bytes);
}

// ---------------------------------------------------------------- the samples

struct CGraphPlotData::Running {
    float Lo = Infinity;
    float Hi = -Infinity;
    bool Gap = false;
};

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
    Kept.Before.clear();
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

    Paged.Assign(Ys.data(), n);
    const float* const y = SampleY();
    Levels.clear();
    Offset = (reinterpret_cast<std::uintptr_t>(y) % Line) / sizeof(float);
    // The first level straight from the samples, the others from the level below.
    if (n > 0) {
        Level level;
        const std::size_t blocks = (n + Offset + Fan - 1) / Fan;
        level.Min.assign(blocks, Infinity);
        level.Max.assign(blocks, -Infinity);
        level.Gap.assign(blocks, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const float v = Ys[i];
            const std::size_t b = (i + Offset) / Fan;
            if (std::isfinite(v)) {
                if (v < level.Min[b])
                    level.Min[b] = v;
                if (v > level.Max[b])
                    level.Max[b] = v;
            } else {
                level.Gap[b] = 1;
            }
        }
        Levels.push_back(std::move(level));
    }
    while (!Levels.empty() && Levels.back().Min.size() > 1) {
        const Level& below = Levels.back();
        Level level;
        const std::size_t blocks = (below.Min.size() + Fan - 1) / Fan;
        level.Min.assign(blocks, Infinity);
        level.Max.assign(blocks, -Infinity);
        level.Gap.assign(blocks, 0);
        for (std::size_t i = 0; i < below.Min.size(); ++i) {
            const std::size_t b = i / Fan;
            level.Min[b] = std::min(level.Min[b], below.Min[i]);
            level.Max[b] = std::max(level.Max[b], below.Max[i]);
            level.Gap[b] |= below.Gap[i];
        }
        Levels.push_back(std::move(level));
    }
    AnyGap = !Levels.empty() && Levels.back().Gap[0];
    if (!Levels.empty() && Levels.back().Min[0] <= Levels.back().Max[0]) {
        HasY = true;
        YLo = Levels.back().Min[0];
        YHi = Levels.back().Max[0];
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

void CGraphPlotData::TakeSamples(std::size_t first, std::size_t end, Running& into) const
{
    if (first >= end)
        return;
    const float* p = SampleY() + first;
    const std::size_t count = end - first;
    if (!AnyGap) {
        Widen<true>(p, p, count, into.Lo, into.Hi);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const float v = p[i];
        if (std::isfinite(v)) {
            into.Lo = v < into.Lo ? v : into.Lo;
            into.Hi = v > into.Hi ? v : into.Hi;
        } else {
            into.Gap = true;
        }
    }
}

void CGraphPlotData::TakeBlocks(const Level& level, std::size_t first, std::size_t end, Running& into) const
{
    if (first >= end)
        return;
    Widen<false>(level.Min.data() + first, level.Max.data() + first, end - first, into.Lo, into.Hi);
    if (AnyGap && !into.Gap)
        for (std::size_t b = first; b < end; ++b)
            into.Gap = into.Gap || level.Gap[b] != 0;
}

CGraphPlotData::Summary CGraphPlotData::Query(std::size_t first, std::size_t end) const
{
    end = std::min(end, Ys.size());
    Summary s;
    if (first >= end)
        return s;
    Running r;
    // The samples up to the first whole block and from the last one on; then, level by
    // level, the blocks up to the first whole block of the level above and from the last
    // one on, until a run is short enough to be read as it is. Every block of a level but
    // the first and the last holds Fan blocks of the level below, so boundaries are
    // shifts; the first and last, which may be short, are never taken whole (their
    // samples are read from the level below).
    static_assert((Fan & (Fan - 1)) == 0, "the fan is a power of two");
    if (end - first <= DirectSamples || Levels.empty()) {
        TakeSamples(first, end, r);
    } else {
        // In samples counted from the start of block 0.
        const std::size_t from = first + Offset;
        const std::size_t to = end + Offset;
        std::size_t a = (from + Fan - 1) >> FanBits;
        std::size_t b = to >> FanBits;
        TakeSamples(first, (a << FanBits) - Offset, r);
        TakeSamples((b << FanBits) - Offset, end, r);
        for (std::size_t k = 0; a < b; ++k) {
            const Level& level = Levels[k];
            if (b - a <= DirectBlocks || k + 1 == Levels.size()) {
                TakeBlocks(level, a, b, r);
                break;
            }
            const std::size_t up = (a + Fan - 1) >> FanBits;
            const std::size_t down = b >> FanBits;
            TakeBlocks(level, a, up << FanBits, r);
            TakeBlocks(level, down << FanBits, b, r);
            a = up;
            b = down;
        }
    }
    s.Gap = r.Gap;
    if (r.Lo <= r.Hi) {
        s.Any = true;
        s.Min = r.Lo;
        s.Max = r.Hi;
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

void CGraphPlotData::Columns(double lo, double hi, std::size_t count, std::vector<Column>& out) const
{
    FillColumns(lo, hi, count, nullptr, 0.0, out);
}

void CGraphPlotData::FillColumns(double lo, double hi, std::size_t count, const std::vector<Column>* before,
                                 double beforeWidth, std::vector<Column>& out) const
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
    // First where each column ends (evenly spaced X needs no sample for that), then the
    // summaries.
    for (std::size_t c = 0; c < count; ++c) {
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
        out[c].Start = start;
        out[c].End = end;
        start = end;
    }

    // How each column is summed up: taken from a column before that holds the same
    // samples; worked out from one that holds nearly the same (a pan by a few samples),
    // when the samples it no longer holds lie strictly inside its range, from the samples
    // it holds besides; or queried.
    constexpr std::uint32_t Queried = 0xFFFFFFFFu;
    std::vector<std::uint32_t> from(count, Queried);   // the column before it is worked out from
    std::size_t queried = 0;
    std::size_t edited = 0;
    // Only a range as wide as the one before, cut into as many columns, has columns that
    // hold (nearly) the same samples as columns before: a pan, not a zoom.
    const bool panned = before && before->size() == count && beforeWidth > 0.0 &&
                        std::fabs((hi - lo) - beforeWidth) <= 1e-9 * beforeWidth;
    if (panned) {
        const std::vector<Column>& old = *before;
        std::size_t j = 0;
        for (std::size_t c = 0; c < count; ++c) {
            const Column& column = out[c];
            if (column.End == column.Start)
                continue;
            while (j < old.size() && old[j].End <= column.Start)
                ++j;
            // The column before that shares the most samples with this one.
            std::size_t best = old.size();
            std::size_t shared = 0;
            for (std::size_t k = j; k < old.size() && k < j + 2 && old[k].Start < column.End; ++k) {
                const std::size_t overlap =
                    std::min(old[k].End, column.End) - std::max(old[k].Start, column.Start);
                if (overlap > shared) {
                    shared = overlap;
                    best = k;
                }
            }
            if (best == old.size())
                continue;
            const std::size_t changed = (column.End - column.Start - shared) + (old[best].End - old[best].Start - shared);
            if (changed * 4 <= column.End - column.Start && changed <= DirectSamples) {
                from[c] = static_cast<std::uint32_t>(best);
                edited += changed > 0;
            }
        }
    }
    for (std::size_t c = 0; c < count; ++c)
        queried += from[c] == Queried && out[c].End > out[c].Start;

    // A column reads the samples and blocks around its ends: the line of samples and the
    // lines of level-0 blocks (and of the levels above that its length reaches) that hold
    // each end. With many samples those lie far apart in memory, so they are read first,
    // a run of columns at a time, with nothing waiting on each read: the reads overlap,
    // and the summaries of the run find the lines in the first-level cache. (A prefetch
    // is not enough: it is dropped where the page is not yet mapped in the translation
    // buffer, and even on large pages fetching ahead of each summary did not keep up.)
    const std::size_t spanned = out.back().End - out.front().Start;
    const bool readFirst = spanned > count * DirectSamples && (queried + edited) * 4 > count;
    std::size_t levels = 0;
    if (readFirst && queried * 4 > count && !Levels.empty()) {
        levels = 1;
        for (std::size_t blocks = spanned / count / Fan; blocks > DirectBlocks && levels < Levels.size(); blocks /= Fan)
            ++levels;
    }
    const float* const samples = SampleY();
    // Each loop does as little as it can besides its read, so that many reads are under
    // way at once. A column starts where the one before ends: its ends are the ends of
    // the columns. A column worked out from one before reads a few samples at the ends,
    // within the lines read here as a rule.
    auto readLines = [&](std::size_t first, std::size_t end) {
        float sink = 0.0f;
        const std::size_t last = n - 1;
        for (std::size_t c = first; c < end; ++c)
            sink += samples[std::min(out[c].End, last)];
        if (first == 0)
            sink += samples[std::min(out[0].Start, last)];
        for (std::size_t k = 0; k < levels; ++k) {
            const float* const mins = Levels[k].Min.data();
            const float* const maxs = Levels[k].Max.data();
            const std::size_t top = Levels[k].Min.size() - 1;
            const unsigned shift = FanBits * static_cast<unsigned>(k + 1);
            for (std::size_t c = first; c < end; ++c) {
                const std::size_t b = std::min((out[c].End + Offset) >> shift, top);
                sink += mins[b] + maxs[b];
            }
        }
        volatile float keep = sink;   // the reads above are what this is for
        (void)keep;
    };
    // Columns whose lines fit the first-level cache together.
    constexpr std::size_t Run = 64;
    for (std::size_t run = 0; run < count; run += Run) {
        const std::size_t runEnd = std::min(count, run + Run);
        if (readFirst)
            readLines(run, runEnd);
        for (std::size_t c = run; c < runEnd; ++c) {
            Column& column = out[c];
            if (column.End == column.Start)
                continue;
            column.Last = samples[column.End - 1];
            if (from[c] != Queried) {
                const Column& old = (*before)[from[c]];
                const std::size_t left = std::max(old.Start, column.Start);
                const std::size_t right = std::min(old.End, column.End);
                Running gone;
                TakeSamples(old.Start, left, gone);
                TakeSamples(right, old.End, gone);
                const bool anyGone = gone.Lo <= gone.Hi;
                // The smallest and largest value, and any gap, are still held.
                if (!gone.Gap && (!anyGone || (old.Values.Any && gone.Lo > old.Values.Min && gone.Hi < old.Values.Max))) {
                    Running r;
                    if (old.Values.Any) {
                        r.Lo = old.Values.Min;
                        r.Hi = old.Values.Max;
                    }
                    r.Gap = old.Values.Gap;
                    TakeSamples(column.Start, left, r);
                    TakeSamples(right, column.End, r);
                    column.Values = Summary{};
                    column.Values.Gap = r.Gap;
                    if (r.Lo <= r.Hi) {
                        column.Values.Any = true;
                        column.Values.Min = r.Lo;
                        column.Values.Max = r.Hi;
                    }
                    continue;
                }
            }
            column.Values = Query(column.Start, column.End);
        }
    }
}

const std::vector<CGraphPlotData::Column>& CGraphPlotData::Columns(double lo, double hi, std::size_t count) const
{
    // Exact comparison: the columns of a range a rounding step away are not these.
    if (!Kept.Valid || Kept.Lo != lo || Kept.Hi != hi || Kept.Count != count) {
        std::swap(Kept.Result, Kept.Before);
        FillColumns(lo, hi, count, Kept.Valid ? &Kept.Before : nullptr, Kept.Hi - Kept.Lo, Kept.Result);
        Kept.Valid = true;
        Kept.Lo = lo;
        Kept.Hi = hi;
        Kept.Count = count;
    }
    return Kept.Result;
}
