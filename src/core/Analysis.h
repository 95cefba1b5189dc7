#pragma once
// The analysis computations behind the Analysis menu and the statistics bar: histogram,
// F0 pasteurization value, dew point, the checks of their parameters, and the five column
// texts of the statistics bar. No window is involved: the dialogs and the graph call these.
#include "core/DataTree.h"
#include "core/RangeStatistics.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- histogram

constexpr double HISTOGRAM_DEFAULT_FIRST_BIN = -50.0;
constexpr double HISTOGRAM_DEFAULT_BIN_WIDTH = 10.0;
constexpr double HISTOGRAM_DEFAULT_LAST_BIN = 120.0;
constexpr int HISTOGRAM_MAXIMUM_BINS = 10000;

constexpr const char* HISTOGRAM_PARAMETERS_MESSAGE = "Please enter valid histogram parameters.";

// First bin, bin width and last bin of a histogram (degrees Celsius for temperatures).
struct HistogramBinsStruct {
    double FirstBin = HISTOGRAM_DEFAULT_FIRST_BIN;
    double BinWidth = HISTOGRAM_DEFAULT_BIN_WIDTH;
    double LastBin = HISTOGRAM_DEFAULT_LAST_BIN;
};

// Number of bins, ceil((last - first) / width) + 1; 0 when the values are refused: a width
// of 0 or less, a last bin at or below first - width (no bin), a value that is not a
// finite number, or more than HISTOGRAM_MAXIMUM_BINS bins.
int GetHistogramBinCount(const HistogramBinsStruct& bins);
inline BOOL CheckHistogramParameters(const HistogramBinsStruct& bins)
{
    return GetHistogramBinCount(bins) > 0 ? TRUE : FALSE;
}

// The bins as the histogram dialog shows them: for a temperature plot under the Fahrenheit
// setting the first and last bin as x * 1.8 + 32 and the width as x * 1.8 (the exact 1.8,
// so that the defaults show as -58, 18 and 248), and back as (x - 32) * 5 / 9 and
// x * 5 / 9. Unchanged otherwise.
HistogramBinsStruct HistogramBinsToDisplay(const HistogramBinsStruct& bins, BOOL fahrenheit);
HistogramBinsStruct HistogramBinsFromDisplay(const HistogramBinsStruct& shown, BOOL fahrenheit);

enum class HistogramStatus {
    Done,
    InvalidParameters,  // refused bins (HISTOGRAM_PARAMETERS_MESSAGE)
    NoReadings,         // the range holds no reading (empty, or reserved values only)
};

// A histogram of a range of samples, laid out as the histogram plot stores it.
struct HistogramStruct {
    HistogramStatus Status = HistogramStatus::NoReadings;
    int First = -1;                     // the source range after NormalizeIndexRange
    int Last = -1;
    int Readings = 0;                   // samples counted: reserved and non-finite values are left out
    double Minimum = 0.0;               // smallest and largest reading of the range
    double Maximum = 0.0;
    std::vector<std::uint32_t> Counts;  // samples per bin, n bins
    FloatArray Positions;               // n + 1 X values: P0, F, F + W, ..., F + (n - 1) W
    FloatArray Percentages;             // n + 1 bar heights: c0, c0, c1, ..., c(n-1), in percent
};

// One pass over values first..last (normalised as NormalizeIndexRange does). A value at or
// below the first bin counts in bin 0, one at or above the last bin in the last bin, any
// other in the bin whose upper edge is the first edge at or above it. With every reading
// below the first bin the histogram has one bin. P0 is the larger of the smallest reading
// and F - W.
HistogramStruct ComputeHistogram(const std::vector<float>& values, int first, int last,
                                 const HistogramBinsStruct& bins);

// ---------------------------------------------------------------- F0 and the parameters

// F0 is computed from these sensor types (never from a histogram, type 200 neither).
BOOL IsF0SourcePlot(const CDataTreeBranch& plot);

// The running F0 value below 0.01 is shown as 0.
constexpr double F0_SHOWN_FROM = 0.01;

// One pass over the samples first..last (normalised over the samples both arrays hold):
// outTimes gets their times, outValues the running sum of 10^((value - reference) / z),
// shown as 0 while below 0.01. Reserved and non-finite values add nothing. FALSE, with
// both outputs emptied, without samples or when z is not above 0 or a parameter is not a
// finite number.
BOOL ComputeF0(const std::vector<float>& times, const std::vector<float>& values, int first, int last,
               double referenceTemperature, double zValue, FloatArray& outTimes, FloatArray& outValues);

// The five values of the functions' parameters dialog, in its order.
struct FunctionsParametersStruct {
    double ActivationEnergy = 100.0;
    double LowLimit = 0.0;
    double HighLimit = 20.0;
    double ReferenceTemperature = 121.1;
    double ZValue = 10.0;
};

// nullptr when the dialog may store the values, else the message that refuses them: a
// value that is not a finite number, an activation energy or a z value of 0 or less, or a
// low limit at or above the high limit.
const char* CheckFunctionsParameters(const FunctionsParametersStruct& parameters);

// ---------------------------------------------------------------- dew point

// Dew point from a temperature (degrees Celsius) and a relative humidity (percent):
// 1 / (1 / (T + 273.0) - ln(RH / 100) / 5420.0) - 273.0, with RH / 100 and its logarithm in
// single precision. 999997 when either input is a reserved value, the humidity is 0 or
// less, or the result is not a finite float.
float ComputeDewPoint(float temperature, float humidity);

// The dew point of each sample: sample i of the temperature plot with sample i of the
// humidity plot. FALSE (out emptied) when either plot is missing or lacks its times or
// values, or their value counts differ.
BOOL ComputeDewPointValues(const CDataTreeBranch* temperature, const CDataTreeBranch* humidity, FloatArray& out);

// ---------------------------------------------------------------- statistics bar

// The five column texts of the statistics bar and its row count.
struct StatisticsColumnsStruct {
    std::string Names;
    std::string Minima;
    std::string Maxima;
    std::string Averages;
    std::string MKTs;
    WORD Rows = 0;         // plot rows and data-set header rows
    int PlotsCounted = 0;  // 0: no plot takes part (the bar, when shown, gets no height)
};

// The statistics of the plots of the graph slots (slot order, nullptr for an empty slot)
// over the X range [a, b] (the two cursors, or the visible time axis): contact plots are
// left out; temperature plots show minimum, maximum and average in Fahrenheit when
// celsius is FALSE and an MKT in Celsius; a histogram is neither converted nor given an
// MKT. A data-set header row starts each run of plots whose comment differs from the one
// before. With summaries the ranges are answered from each plot's block summary (the same
// numbers, at the cost of the blocks at the range ends).
void BuildStatisticsColumns(const std::vector<const CDataTreeBranch*>& plots, double a, double b, BOOL celsius,
                            const MKTParametersStruct& mkt, StatisticsColumnsStruct& out,
                            CPlotSummaries* summaries = nullptr);
