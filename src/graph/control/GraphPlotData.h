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

#include <cstddef>
#include <cstdint>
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

    // Every X is finite and none is smaller than the one before.
    bool XAscending() const { return Ascending; }
    // Ranges of the finite values; FALSE when there is none.
    bool XRange(double& lo, double& hi) const;
    bool YRange(double& lo, double& hi) const;

    // Minimum and maximum of the finite Y in [first, end), and whether a gap lies there.
    Summary Query(std::size_t first, std::size_t end) const;

    // One pixel column of a drawing: the samples Start .. End − 1 and their summary.
    struct Column {
        std::size_t Start = 0;
        std::size_t End = 0;
        Summary Values;
    };
    // For ascending X: [lo, hi] cut into count equal columns (the last one closed), each
    // with the samples whose X falls into it. Costs about count steps (a few dozen each),
    // whatever the number of samples.
    void Columns(double lo, double hi, std::size_t count, std::vector<Column>& out) const;
    // The same, kept: a second call for the same range and count (and the same samples)
    // returns the columns of the first. Valid until the next call or a change of samples.
    const std::vector<Column>& Columns(double lo, double hi, std::size_t count) const;

    // For ascending X: the first index whose X is not below x (Count() when none), the
    // first whose X is above x.
    std::size_t LowerBound(double x) const;
    std::size_t UpperBound(double x) const;

private:
    // One block of a level: its smallest and largest finite value (+inf and -inf when it
    // has none) and whether a gap lies in it, side by side so that a block is one read.
    struct Block {
        float Min;
        float Max;
        std::uint32_t Gap;
    };
    using Level = std::vector<Block>;
    static constexpr std::size_t Fan = 16;
    static constexpr unsigned FanBits = 4;

    void Build();
    static std::uint64_t NewStamp();
    // The first index from `from` on whose X is not below x (ascending X).
    std::size_t NextBound(double x, std::size_t from) const;
    Summary Scan(std::size_t first, std::size_t end) const;

    std::vector<float> Xs;
    std::vector<float> Ys;
    std::vector<Level> Levels;   // Levels[k] has blocks of Fan^(k+1) samples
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
    };
    mutable KeptColumns Kept;
};
