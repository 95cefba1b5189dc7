#pragma once
// Minimum, maximum, average and mean kinetic temperature (MKT) of a range of samples, and
// a per-block summary of a plot's samples that answers the same question for a range
// between two graph cursors without reading the whole range again.
//
// Both give the same numbers to the last bit: the sums are always formed block by block
// (blocks of RANGE_STATISTICS_BLOCK samples counted from the start of the plot, a range's
// first and last blocks cut to the range), each block summed from zero in sample order,
// and the block results added in block order. The summary stores exactly those block
// results for the whole blocks.
#include "platform/Types.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

// Samples per summary block. Also the unit of summation of the straight computation.
constexpr int RANGE_STATISTICS_BLOCK = 512;

// The parameters of the mean kinetic temperature (the settings MKTActivationEnergy,
// MKTLowLimit and MKTHighLimit).
struct MKTParametersStruct {
    double ActivationEnergy = 100.0;  // kJ/mol
    double LowLimit = 0.0;            // degrees Celsius
    double HighLimit = 20.0;          // degrees Celsius
};

// The statistics of one range of samples.
struct RangeStatisticsStruct {
    int First = 0;           // the range after NormalizeIndexRange (Last < First: no samples)
    int Last = -1;
    double Minimum = 0.0;    // 0, 0, 0 without samples; every value takes part, reserved ones too
    double Maximum = 0.0;
    double Average = 0.0;
    // Degrees Celsius; 999997 without samples (or when not asked for, or not computable),
    // 999998 when a sample is at or below the low limit, 999999 when one is at or above the
    // high limit (the first such sample in the range decides).
    double MKT = 999997.0;
};

// What one stretch of at most RANGE_STATISTICS_BLOCK samples contributes.
struct StretchSummaryStruct {
    double Minimum = 9999999.0;   // the sentinels stand when no value is below / above them
    double Maximum = -9999999.0;
    double Sum = 0.0;
    // MKT terms: the largest exponent -dH / (R T) of the stretch and the sum of
    // exp(exponent - ExpMaximum), so that no term underflows whatever the energy.
    double ExpMaximum = 0.0;
    double ExpSum = 0.0;
};

// The straight computation: statistics of values first..last (normalised as
// NormalizeIndexRange does) in one pass; the MKT only when mkt is given.
RangeStatisticsStruct GetRangeStatistics(const std::vector<float>& values, int first, int last,
                                         const MKTParametersStruct* mkt);

// The per-block summary of one plot's samples. It remembers the array it summarised (its
// address, its length and its first and last summarised values): samples appended since
// the last call (a download in progress) are summarised on the next call, and a shorter,
// moved or visibly changed array is summarised afresh. Values changed in place must be
// announced with Invalidate(). The MKT block sums are made for the activation energy of
// the first call that asks for an MKT and made again when the energy changes.
class CSampleSummary {
public:
    // Forgets everything; the next call summarises the samples afresh.
    void Invalidate();

    // The same numbers as ::GetRangeStatistics(values, first, last, mkt): a call costs
    // the two blocks at the range's ends and one step per whole block inside it.
    RangeStatisticsStruct GetRangeStatistics(const std::vector<float>& values, int first, int last,
                                             const MKTParametersStruct* mkt);

    // The same index as ::FindFirstIndexNotBelow(times, v), found by bisection while the
    // times (cut to their whole parts) are in ascending order, by the straight scan
    // otherwise.
    int FindFirstIndexNotBelow(const std::vector<float>& times, double v);

    // Number of samples in whole summarised blocks (for tests and diagnostics).
    std::size_t SummarisedSamples() const { return Blocks.size() * RANGE_STATISTICS_BLOCK; }

private:
    void Update(const std::vector<float>& values, const MKTParametersStruct* mkt);
    void UpdateTimes(const std::vector<float>& times);

    std::vector<StretchSummaryStruct> Blocks;
    const float* ValuesData = nullptr;
    float FirstValue = 0.0f;      // values[0] and the last summarised value, as summarised
    float LastValue = 0.0f;
    bool ExpReady = false;        // the blocks' MKT terms are made for ExpEnergy
    double ExpEnergy = 0.0;

    const float* TimesData = nullptr;
    std::size_t TimesChecked = 0;
    bool TimesInOrder = true;
};

// Summaries of several plots, kept by plot id (the graph keeps one for the plots it shows).
// The owner forgets a plot whose samples were replaced or changed in place.
class CPlotSummaries {
public:
    CSampleSummary& For(DWORD plotId);
    void Forget(DWORD plotId);
    void Clear();
    std::size_t Count() const { return Summaries.size(); }

private:
    std::map<DWORD, std::unique_ptr<CSampleSummary>> Summaries;
};
