#pragma once
// The samples of one plot, X and Y, with what drawing needs to cost about the window's
// width rather than the sample count: whether X ascends (then an X range is found by
// binary search), and a minimum/maximum pyramid over Y that gives the smallest and
// largest value and whether a gap (NaN or infinity) lies in any index range in a few
// dozen steps. Values that are not finite are gaps: they break the line.
//
// Every assignment gets a stamp of its own (no two sample sets of a run share one), so
// that what is drawn from the samples can be kept and known to be current; the last
// column reduction is kept the same way.
#include "platform/Types.h"

#include "platform/LargePages.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

class CGraphPlotData {
public:
    struct Summary {
        float Min = 0.0f;
        float Max = 0.0f;
        bool Any = false;   // a finite value lies in the range
        bool Gap = false;   // a value that is not finite lies in the range
    };

    CGraphPlotData() : SampleStamp(NewStamp()) {}

    // Copies count samples; FALSE (nothing changes) when a pointer is null with count > 0.
    BOOL Assign(const float* x, const float* y, std::size_t count);
    void Clear();

    std::size_t Count() const { return Xs.size(); }
    // Changes with every Assign and Clear; two objects share one only as copies.
    std::uint64_t Stamp() const { return SampleStamp; }
    const std::vector<float>& X() const { return Xs; }
    const std::vector<float>& Y() const { return Ys; }
    // The same Y samples as the summaries read them: for many samples a copy on large
    // memory pages (see Paged), else Y() itself.
    const float* SampleY() const { return Paged.Data() ? Paged.Data() : Ys.data(); }

    // Every X is finite and none is smaller than the one before.
    bool XAscending() const { return Ascending; }
    // Ranges of the finite values; FALSE when there is none.
    bool XRange(double& lo, double& hi) const;
    bool YRange(double& lo, double& hi) const;

    // Minimum and maximum of the finite Y in [first, end), and whether a gap lies there.
    Summary Query(std::size_t first, std::size_t end) const;

    // One pixel column of a drawing: the samples Start .. End − 1, their summary and the
    // last of them (when there is one: drawing joins it to the next column).
    struct Column {
        std::size_t Start = 0;
        std::size_t End = 0;
        Summary Values;
        float Last = 0.0f;
    };
    // For ascending X: [lo, hi] cut into count equal columns (the last one closed), each
    // with the samples whose X falls into it. Costs about count steps (a few dozen each),
    // whatever the number of samples.
    void Columns(double lo, double hi, std::size_t count, std::vector<Column>& out) const;
    // The same, kept: a second call for the same range and count (and the same samples)
    // returns the columns of the first, and a column that holds the same samples as one
    // of the call before (a range moved by whole columns, as in a pan with the mouse)
    // takes that one's summary. Valid until the next call or a change of samples.
    const std::vector<Column>& Columns(double lo, double hi, std::size_t count) const;

    // For ascending X: the first index whose X is not below x (Count() when none), the
    // first whose X is above x.
    std::size_t LowerBound(double x) const;
    std::size_t UpperBound(double x) const;

private:
    static constexpr std::size_t Fan = 16;
    static constexpr unsigned FanBits = 4;
    static constexpr std::size_t Line = Fan * sizeof(float);   // bytes of a cache line

    // Storage that starts on a cache line, so that Fan blocks of a level whose first is a
    // multiple of Fan fill one line.
    template <typename T>
    struct LineAllocator {
        using value_type = T;
        LineAllocator() = default;
        template <typename U>
        LineAllocator(const LineAllocator<U>&) {}
        T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(Line))); }
        void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(Line)); }
        template <typename U>
        bool operator==(const LineAllocator<U>&) const { return true; }
    };
    using Floats = std::vector<float, LineAllocator<float>>;

    // Floats on memory the system may back with large pages. A drawing of many samples
    // reads a line of samples at the end of every pixel column, all over the samples:
    // with small pages nearly every one of those reads first misses the address
    // translation buffer. Empty unless the samples fill (nearly) a large page.
    class PagedFloats {
    public:
        PagedFloats() = default;
        PagedFloats(const PagedFloats& other);
        PagedFloats& operator=(const PagedFloats& other);
        ~PagedFloats();
        // A copy of count floats, or nothing when count is too small to gain by it.
        void Assign(const float* from, std::size_t count);
        const float* Data() const { return Floats; }

    private:
        void Release();
        float* Floats = nullptr;
        std::size_t Count = 0;
        LargePageBlock Block;    // what Floats lies on
    };

    // The blocks of one level side by side: the smallest and largest finite value of
    // each (+inf and -inf when it has none) and whether a gap lies in it, so that a run
    // of blocks is read as a run of floats.
    struct Level {
        Floats Min;
        Floats Max;
        std::vector<std::uint8_t> Gap;
    };

    // Running minimum, maximum and gap of a query.
    struct Running;

    void Build();
    static std::uint64_t NewStamp();
    // The first index from `from` on whose X is not below x (ascending X).
    std::size_t NextBound(double x, std::size_t from) const;
    // Fills out as Columns does; with the columns before (of a range beforeWidth wide), a
    // column that holds (nearly) the same samples as one of them is worked out from it.
    void FillColumns(double lo, double hi, std::size_t count, const std::vector<Column>* before, double beforeWidth,
                     std::vector<Column>& out) const;
    void TakeSamples(std::size_t first, std::size_t end, Running& into) const;
    void TakeBlocks(const Level& level, std::size_t first, std::size_t end, Running& into) const;

    std::vector<float> Xs;
    std::vector<float> Ys;
    PagedFloats Paged;   // a copy of Ys for many samples
    // Levels[k] has blocks of Fan^(k+1) samples, counted from Offset samples before the
    // first: sample i lies in block (i + Offset) / Fan of level 0. The offset puts the
    // samples of a level-0 block on one cache line (for the samples as stored when the
    // pyramid was built), so that a query reads one line of samples at each end.
    std::vector<Level> Levels;
    std::size_t Offset = 0;
    bool Ascending = true;
    bool AnyGap = false;         // some Y is not finite
    bool Uniform = false;        // X[i] = X[0] + i·step exactly
    double UniformStart = 0.0;
    double UniformStep = 1.0;
    bool HasX = false;
    bool HasY = false;
    double XLo = 0.0, XHi = 0.0, YLo = 0.0, YHi = 0.0;
    std::uint64_t SampleStamp;

    // The last reduction Columns(lo, hi, count) gave.
    struct KeptColumns {
        bool Valid = false;
        double Lo = 0.0;
        double Hi = 0.0;
        std::size_t Count = 0;
        std::vector<Column> Result;
        std::vector<Column> Before;   // the reduction before, for reuse
    };
    mutable KeptColumns Kept;
};
