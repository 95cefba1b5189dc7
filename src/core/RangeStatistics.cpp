#include "core/RangeStatistics.h"

#include "core/CommonHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int BLOCK = RANGE_STATISTICS_BLOCK;
constexpr double GAS_CONSTANT = 0.0083144;  // kJ/(mol K)
constexpr double KELVIN_OFFSET = 273.15;
constexpr double MINIMUM_START = 9999999.0;
constexpr double MAXIMUM_START = -9999999.0;
constexpr double NEGATIVE_INFINITY = -std::numeric_limits<double>::infinity();

// The last index of the block that holds sample i.
int BlockEnd(int i)
{
    return (i / BLOCK) * BLOCK + BLOCK - 1;
}

double MktExponent(float v, double energy)
{
    return -energy / ((static_cast<double>(v) + KELVIN_OFFSET) * GAS_CONSTANT);
}

// Minimum, maximum and sum of a stretch (every value takes part, reserved ones too).
void SummariseValues(const float* v, int n, StretchSummaryStruct& s)
{
    double minimum = MINIMUM_START;
    double maximum = MAXIMUM_START;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = v[i];
        sum += x;
        if (x > maximum)
            maximum = x;
        if (x < minimum)
            minimum = x;
    }
    s.Minimum = minimum;
    s.Maximum = maximum;
    s.Sum = sum;
}

// The MKT terms of a stretch of at most one block: the largest exponent and the sum of the
// terms relative to it. A stretch without a finite largest exponent (values that are not
// numbers) makes the sum not a number, so that the MKT shows as not available.
void SummariseExponents(const float* v, int n, double energy, StretchSummaryStruct& s)
{
    double exponents[BLOCK];
    double largest = NEGATIVE_INFINITY;
    for (int i = 0; i < n; ++i) {
        exponents[i] = MktExponent(v[i], energy);
        if (exponents[i] > largest)
            largest = exponents[i];
    }
    double sum = 0.0;
    if (std::isfinite(largest)) {
        for (int i = 0; i < n; ++i)
            sum += std::exp(exponents[i] - largest);
    } else {
        sum = std::numeric_limits<double>::quiet_NaN();
    }
    s.ExpMaximum = largest;
    s.ExpSum = sum;
}

// 0 when no value of the stretch is at or beyond a limit, else the reserved value of the
// first one that is (the low limit is tested first).
double FirstLimitBreak(const float* v, int n, double low, double high)
{
    for (int i = 0; i < n; ++i) {
        const double x = v[i];
        if (x <= low)
            return SAMPLE_BELOW_LIMIT;
        if (x >= high)
            return SAMPLE_ABOVE_LIMIT;
    }
    return 0.0;
}

// The running sum of the MKT terms of the stretches so far, relative to the largest
// exponent met so far.
struct MktTerms {
    bool Any = false;
    double Reference = 0.0;
    double Sum = 0.0;

    void Add(double exponentMaximum, double exponentSum)
    {
        if (!Any) {
            Any = true;
            Reference = exponentMaximum;
            Sum = exponentSum;
        } else if (exponentMaximum > Reference) {
            Sum = Sum * std::exp(Reference - exponentMaximum) + exponentSum;
            Reference = exponentMaximum;
        } else {
            Sum += exponentSum * std::exp(exponentMaximum - Reference);
        }
    }
};

struct Totals {
    double Minimum = MINIMUM_START;
    double Maximum = MAXIMUM_START;
    double Sum = 0.0;
    double MktBreak = 0.0;  // 999998 / 999999 once a sample broke an MKT limit
    MktTerms Mkt;

    void AddValues(const StretchSummaryStruct& s)
    {
        Sum += s.Sum;
        if (s.Maximum > Maximum)
            Maximum = s.Maximum;
        if (s.Minimum < Minimum)
            Minimum = s.Minimum;
    }

    // The MKT part of a stretch whose minimum and maximum are in `s`: its terms come from
    // `exponents` (stored for a whole block, or made from the samples) unless a sample
    // breaks a limit. A stretch whose minimum and maximum lie inside the limits has no
    // such sample; only the others are searched.
    template <typename Exponents>
    void AddMkt(const float* v, int n, const StretchSummaryStruct& s, const MKTParametersStruct* mkt,
                Exponents exponents)
    {
        if (!mkt || MktBreak != 0.0)
            return;
        if (!(s.Minimum > mkt->LowLimit && s.Maximum < mkt->HighLimit)) {
            MktBreak = FirstLimitBreak(v, n, mkt->LowLimit, mkt->HighLimit);
            if (MktBreak != 0.0)
                return;
        }
        const StretchSummaryStruct& terms = exponents();
        Mkt.Add(terms.ExpMaximum, terms.ExpSum);
    }
};

// A stretch inside one block, summarised from its samples.
void AddStretch(const float* v, int n, const MKTParametersStruct* mkt, Totals& totals)
{
    StretchSummaryStruct s;
    SummariseValues(v, n, s);
    totals.AddValues(s);
    totals.AddMkt(v, n, s, mkt, [&]() -> const StretchSummaryStruct& {
        SummariseExponents(v, n, mkt->ActivationEnergy, s);
        return s;
    });
}

// The samples first..last split at the block edges.
void AddStretches(const float* values, int first, int last, const MKTParametersStruct* mkt, Totals& totals)
{
    for (int start = first; start <= last;) {
        const int end = std::min(last, BlockEnd(start));
        AddStretch(values + start, end - start + 1, mkt, totals);
        start = end + 1;
    }
}

double MktResult(const Totals& totals, int count, double energy)
{
    if (totals.MktBreak != 0.0)
        return totals.MktBreak;
    const MktTerms& terms = totals.Mkt;
    if (!terms.Any || !(terms.Sum > 0.0) || !std::isfinite(terms.Sum))
        return SAMPLE_NOT_AVAILABLE;
    // ln(mean(exp(x))) = largest x + ln(mean(exp(x - largest x))).
    const double logMean = terms.Reference + std::log(terms.Sum / static_cast<double>(count));
    const double mkt = (-energy / GAS_CONSTANT) / logMean - KELVIN_OFFSET;
    return std::isfinite(mkt) ? mkt : SAMPLE_NOT_AVAILABLE;
}

RangeStatisticsStruct Finish(const Totals& totals, int first, int last, const MKTParametersStruct* mkt)
{
    RangeStatisticsStruct r;
    r.First = first;
    r.Last = last;
    r.Minimum = totals.Minimum;
    r.Maximum = totals.Maximum;
    const int count = last - first + 1;
    r.Average = totals.Sum / static_cast<double>(count);
    r.MKT = mkt ? MktResult(totals, count, mkt->ActivationEnergy) : SAMPLE_NOT_AVAILABLE;
    return r;
}

bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

RangeStatisticsStruct GetRangeStatistics(const std::vector<float>& values, int first, int last,
                                         const MKTParametersStruct* mkt)
{
    const int count = static_cast<int>(values.size());
    if (count <= 0)
        return RangeStatisticsStruct{};
    NormalizeIndexRange(&first, &last, count);
    Totals totals;
    AddStretches(values.data(), first, last, mkt, totals);
    return Finish(totals, first, last, mkt);
}

// ---------------------------------------------------------------- CSampleSummary

void CSampleSummary::Invalidate()
{
    Blocks.clear();
    ValuesData = nullptr;
    ExpReady = false;
    TimesData = nullptr;
    TimesChecked = 0;
    TimesInOrder = true;
}

void CSampleSummary::Update(const std::vector<float>& values, const MKTParametersStruct* mkt)
{
    const std::size_t whole = values.size() / BLOCK;
    bool fresh = values.data() != ValuesData || whole < Blocks.size();
    if (!fresh && !Blocks.empty())
        fresh = !SameBits(values.front(), FirstValue) || !SameBits(values[Blocks.size() * BLOCK - 1], LastValue);
    if (fresh) {
        Blocks.clear();
        ExpReady = false;
        ValuesData = values.data();
    }

    const float* data = values.data();
    if (mkt && (!ExpReady || !SameBits(ExpEnergy, mkt->ActivationEnergy))) {
        ExpEnergy = mkt->ActivationEnergy;
        ExpReady = true;
        for (std::size_t k = 0; k < Blocks.size(); ++k)
            SummariseExponents(data + k * BLOCK, BLOCK, ExpEnergy, Blocks[k]);
    }
    Blocks.reserve(whole);
    for (std::size_t k = Blocks.size(); k < whole; ++k) {
        StretchSummaryStruct s;
        SummariseValues(data + k * BLOCK, BLOCK, s);
        if (ExpReady)
            SummariseExponents(data + k * BLOCK, BLOCK, ExpEnergy, s);
        Blocks.push_back(s);
    }
    if (!Blocks.empty()) {
        FirstValue = values.front();
        LastValue = values[Blocks.size() * BLOCK - 1];
    }
}

RangeStatisticsStruct CSampleSummary::GetRangeStatistics(const std::vector<float>& values, int first, int last,
                                                         const MKTParametersStruct* mkt)
{
    Update(values, mkt);
    const int count = static_cast<int>(values.size());
    if (count <= 0)
        return RangeStatisticsStruct{};
    NormalizeIndexRange(&first, &last, count);

    // Blocks firstWhole .. endWhole - 1 lie wholly inside the range.
    const int firstWhole = (first + BLOCK - 1) / BLOCK;
    const int endWhole = std::min((last + 1) / BLOCK, static_cast<int>(Blocks.size()));
    Totals totals;
    const float* data = values.data();
    if (firstWhole >= endWhole) {
        AddStretches(data, first, last, mkt, totals);
        return Finish(totals, first, last, mkt);
    }
    AddStretches(data, first, firstWhole * BLOCK - 1, mkt, totals);
    for (int k = firstWhole; k < endWhole; ++k) {
        const StretchSummaryStruct& block = Blocks[static_cast<std::size_t>(k)];
        totals.AddValues(block);
        totals.AddMkt(data + static_cast<std::size_t>(k) * BLOCK, BLOCK, block, mkt,
                      [&]() -> const StretchSummaryStruct& { return block; });
    }
    AddStretches(data, endWhole * BLOCK, last, mkt, totals);
    return Finish(totals, first, last, mkt);
}

void CSampleSummary::UpdateTimes(const std::vector<float>& times)
{
    if (times.data() != TimesData || times.size() < TimesChecked) {
        TimesData = times.data();
        TimesChecked = 0;
        TimesInOrder = true;
    }
    for (std::size_t i = TimesChecked; i < times.size() && TimesInOrder; ++i) {
        const double t = std::trunc(static_cast<double>(times[i]));
        if (std::isnan(t) || (i > 0 && !(t >= std::trunc(static_cast<double>(times[i - 1])))))
            TimesInOrder = false;
    }
    TimesChecked = times.size();
}

int CSampleSummary::FindFirstIndexNotBelow(const std::vector<float>& times, double v)
{
    UpdateTimes(times);
    if (!TimesInOrder)
        return ::FindFirstIndexNotBelow(times, v);
    const auto below = [v](float t) { return !(std::trunc(static_cast<double>(t)) >= v); };
    return static_cast<int>(std::partition_point(times.begin(), times.end(), below) - times.begin());
}

// ---------------------------------------------------------------- CPlotSummaries

CSampleSummary& CPlotSummaries::For(DWORD plotId)
{
    std::unique_ptr<CSampleSummary>& summary = Summaries[plotId];
    if (!summary)
        summary = std::make_unique<CSampleSummary>();
    return *summary;
}

void CPlotSummaries::Forget(DWORD plotId)
{
    Summaries.erase(plotId);
}

void CPlotSummaries::Clear()
{
    Summaries.clear();
}
