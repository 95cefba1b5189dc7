/*
 * Computes histograms, running F0 sums, dew points and the statistics bar's column texts from plot
 * samples. Nothing is remembered between calls: results go into returned structures or into output
 * arguments that are reset first. Reserved and non-finite samples are left out of the histogram
 * and the F0 sum, while a dew point that cannot be computed becomes the not-available value. A
 * histogram rests on GetHistogramBinCount, which both validates the bins and sizes the count
 * table. The statistics texts are built plot by plot, from the caller's summaries when it passes
 * them.
 */
#include "core/Analysis.h"

#include "core/CommonHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// A sample that takes part in a histogram or an F0 sum: a number, and not a reserved value.
bool IsReading(double v)
{
    return std::isfinite(v) && !IsReservedSampleValue(v);
}

bool FitsFloat(double v)
{
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(FLT_MAX);
}

// v as a float; beyond the float range it becomes an infinity of its sign.
float ToFloat(double v)
{
    // NaN passes through the plain cast. Casting a finite double beyond the float range is
    // undefined, so the line after picks the infinity itself.
    if (std::isnan(v) || std::fabs(v) <= static_cast<double>(FLT_MAX))
        return static_cast<float>(v);
    return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

constexpr double DEW_POINT_KELVIN = 273.0;
constexpr double DEW_POINT_CONSTANT = 5420.0;

constexpr const char* PARAMETERS_NOT_NUMBERS_MESSAGE = "Please enter a number in every field.";
constexpr const char* ACTIVATION_ENERGY_MESSAGE = "The activation energy must be greater than 0.";
constexpr const char* MKT_LIMITS_MESSAGE = "The MKT low limit must be below the high limit.";
constexpr const char* Z_VALUE_MESSAGE = "The temperature of bacterium death must be greater than 0.";

}  // namespace

// ---------------------------------------------------------------- histogram

int GetHistogramBinCount(const HistogramBinsStruct& bins)
{
    const double first = bins.FirstBin;
    const double width = bins.BinWidth;
    const double last = bins.LastBin;
    if (!std::isfinite(first) || !std::isfinite(width) || !std::isfinite(last) || !(width > 0.0))
        return 0;
    // (last - first) / width <= -1 is a last bin at or below first - width: no bin.
    const double span = (last - first) / width;
    // A last bin equal to the first gives span 0 and one bin; so does one less than a width below
    // it, such as first -50, width 10, last -55 with span -0.5.
    if (!std::isfinite(span) || !(span > -1.0))
        return 0;
    // The defaults -50, 10 and 120 give a span of 17 and 18 bins. A last bin off the grid is
    // rounded up: 0, 10 and 25 give 2.5, so 4 bins with edges 0, 10, 20 and 30.
    const double count = std::ceil(span) + 1.0;
    // Compared while still a double, since a huge count would not fit the int it is cast to.
    if (count > HISTOGRAM_MAXIMUM_BINS)
        return 0;
    // Every bin edge, and P0 = first - width at the lowest, must be a float.
    if (!FitsFloat(first - width) || !FitsFloat(first + (count - 1.0) * width))
        return 0;
    return static_cast<int>(count);
}

// The dialog converts with the exact factor 1.8, so that whole degrees Celsius show as the
// whole degrees Fahrenheit they are (-50, 10 and 120 as -58, 18 and 248).
HistogramBinsStruct HistogramBinsToDisplay(const HistogramBinsStruct& bins, BOOL fahrenheit)
{
    if (!fahrenheit)
        return bins;
    // The width is a difference between temperatures, so it is scaled without the 32: 10 becomes
    // 18.
    return HistogramBinsStruct{bins.FirstBin * 1.8 + 32.0, bins.BinWidth * 1.8, bins.LastBin * 1.8 + 32.0};
}

HistogramBinsStruct HistogramBinsFromDisplay(const HistogramBinsStruct& shown, BOOL fahrenheit)
{
    if (!fahrenheit)
        return shown;
    // Multiplying by 5 before dividing by 9 keeps whole degrees exact: -58 gives -450 / 9 = -50.
    return HistogramBinsStruct{(shown.FirstBin - 32.0) * 5.0 / 9.0, shown.BinWidth * 5.0 / 9.0,
                               (shown.LastBin - 32.0) * 5.0 / 9.0};
}

HistogramStruct ComputeHistogram(const std::vector<float>& values, int first, int last,
                                 const HistogramBinsStruct& bins)
{
    HistogramStruct h;
    const int binCount = GetHistogramBinCount(bins);
    if (binCount == 0) {
        h.Status = HistogramStatus::InvalidParameters;
        return h;
    }
    const int count = static_cast<int>(values.size());
    // The status is still its default, NoReadings, and First and Last stay -1. The later return
    // for a range without readings has the same status but the normalised range.
    if (count == 0)
        return h;
    NormalizeIndexRange(&first, &last, count);
    h.First = first;
    h.Last = last;

    const double firstBin = bins.FirstBin;
    const double width = bins.BinWidth;
    const double lastBin = bins.LastBin;
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(binCount), 0);
    // Starting from the opposite infinities lets the first reading set both extremes.
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    int readings = 0;
    for (int i = first; i <= last; ++i) {
        const double x = values[static_cast<std::size_t>(i)];
        if (!IsReading(x))
            continue;
        ++readings;
        minimum = std::min(minimum, x);
        maximum = std::max(maximum, x);
        int bin;
        if (x <= firstBin) {
            bin = 0;
        } else if (x >= lastBin) {
            bin = binCount - 1;
        } else {
            // Bin k >= 1 holds the values above first + (k - 1) width up to first + k width.
            const double steps = (x - firstBin) / width;
            // With first bin -50 and width 10, the reading -45 gives 0.5 steps and bin 1, whose
            // upper edge is -40.
            bin = static_cast<int>(std::trunc(steps)) + 1;
            // A reading exactly on an edge belongs to the bin that ends there: -40 gives 1 step
            // and bin 2 at first, and is moved back to bin 1.
            if (steps + 1.0 == static_cast<double>(bin))
                --bin;
            // Keeps the index inside the table should rounding in the division push it past an
            // end.
            bin = std::clamp(bin, 0, binCount - 1);
        }
        ++counts[static_cast<std::size_t>(bin)];
    }
    if (readings == 0)
        return h;

    // With every reading below the first bin (all of them counted in bin 0) one bin remains.
    if (firstBin > maximum)
        counts.resize(1);
    const std::size_t shownBins = counts.size();

    h.Status = HistogramStatus::Done;
    h.Readings = readings;
    h.Minimum = minimum;
    h.Maximum = maximum;
    h.Positions.reserve(shownBins + 1);
    h.Percentages.reserve(shownBins + 1);
    h.Positions.push_back(static_cast<float>(std::max(minimum, firstBin - width)));
    for (std::size_t k = 0; k < shownBins; ++k) {
        h.Positions.push_back(static_cast<float>(firstBin + static_cast<double>(k) * width));
        const float share = static_cast<float>(static_cast<double>(counts[k]) * 100.0 / readings);
        // The first height is stored twice so that heights and positions have equal counts: two
        // bins of 25 and 75 percent become 25, 25, 75.
        if (k == 0)
            h.Percentages.push_back(share);
        h.Percentages.push_back(share);
    }
    h.Counts = std::move(counts);
    return h;
}

// ---------------------------------------------------------------- F0 and the parameters

BOOL IsF0SourcePlot(const CDataTreeBranch& plot)
{
    const WORD type = plot.SensorType;
    // These are the types of IsTemperatureSensorType without the dew-point type 200.
    const bool temperature = type == 1 || type == 15 || type == 4 || type == 10 || type == 11;
    return temperature && !plot.IsHistogram() ? TRUE : FALSE;
}

BOOL ComputeF0(const std::vector<float>& times, const std::vector<float>& values, int first, int last,
               double referenceTemperature, double zValue, FloatArray& outTimes, FloatArray& outValues)
{
    // Emptied before the checks, so that a FALSE return never leaves old results behind.
    outTimes.clear();
    outValues.clear();
    if (!std::isfinite(referenceTemperature) || !std::isfinite(zValue) || !(zValue > 0.0))
        return FALSE;
    const int count = static_cast<int>(std::min(times.size(), values.size()));
    if (count == 0)
        return FALSE;
    NormalizeIndexRange(&first, &last, count);

    outTimes.assign(times.begin() + first, times.begin() + last + 1);
    outValues.reserve(static_cast<std::size_t>(last - first + 1));
    double sum = 0.0;
    for (int i = first; i <= last; ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        // With reference 121.1 and z 10, a sample of 121.1 adds 1, one of 111.1 adds 0.1 and one
        // of 131.1 adds 10.
        if (IsReading(v))
            sum += std::pow(10.0, (v - referenceTemperature) / zValue);
        // A skipped sample still stores the sum so far, which keeps one value per time. Sums too
        // small to show are written as 0 but go on accumulating.
        outValues.push_back(sum < F0_SHOWN_FROM ? 0.0f : ToFloat(sum));
    }
    return TRUE;
}

const char* CheckFunctionsParameters(const FunctionsParametersStruct& p)
{
    // The finite test comes first, so the comparisons below work on real numbers; the first
    // failing check decides the message.
    if (!std::isfinite(p.ActivationEnergy) || !std::isfinite(p.LowLimit) || !std::isfinite(p.HighLimit) ||
        !std::isfinite(p.ReferenceTemperature) || !std::isfinite(p.ZValue))
        return PARAMETERS_NOT_NUMBERS_MESSAGE;
    if (!(p.ActivationEnergy > 0.0))
        return ACTIVATION_ENERGY_MESSAGE;
    if (!(p.LowLimit < p.HighLimit))
        return MKT_LIMITS_MESSAGE;
    if (!(p.ZValue > 0.0))
        return Z_VALUE_MESSAGE;
    return nullptr;
}

// ---------------------------------------------------------------- dew point

float ComputeDewPoint(float temperature, float humidity)
{
    const float notAvailable = static_cast<float>(SAMPLE_NOT_AVAILABLE);
    // The negated comparison also catches a humidity that is NaN, and keeps 0 away from the
    // logarithm.
    if (IsReservedSampleValue(temperature) || IsReservedSampleValue(humidity) || !(humidity > 0.0f))
        return notAvailable;
    const float relative = static_cast<float>(static_cast<double>(humidity) / 100.0);
    const float logarithm = static_cast<float>(std::log(static_cast<double>(relative)));
    const double t = temperature;
    // At 100 percent the logarithm is 0 and the result is the temperature itself; 20 degrees at 50
    // percent give about 9.4.
    const double dewPoint =
        1.0 / (1.0 / (t + DEW_POINT_KELVIN) - static_cast<double>(logarithm) / DEW_POINT_CONSTANT) - DEW_POINT_KELVIN;
    // A NaN temperature passes the first check and is caught here.
    return FitsFloat(dewPoint) ? static_cast<float>(dewPoint) : notAvailable;
}

BOOL ComputeDewPointValues(const CDataTreeBranch* temperature, const CDataTreeBranch* humidity, FloatArray& out)
{
    out.clear();
    // The times are only tested for presence; the samples are paired by index.
    if (!temperature || !humidity || !temperature->Times || !temperature->Values || !humidity->Times ||
        !humidity->Values)
        return FALSE;
    const FloatArray& t = *temperature->Values;
    const FloatArray& h = *humidity->Values;
    if (t.size() != h.size())
        return FALSE;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        out.push_back(ComputeDewPoint(t[i], h[i]));
    return TRUE;
}

// ---------------------------------------------------------------- statistics bar

void BuildStatisticsColumns(const std::vector<const CDataTreeBranch*>& plots, double a, double b, BOOL celsius,
                            const MKTParametersStruct& mkt, StatisticsColumnsStruct& out,
                            CPlotSummaries* summaries)
{
    out = StatisticsColumnsStruct{};
    // Gives the reference below something to bind to when a plot has no values.
    static const FloatArray noValues;
    // Starts empty, so leading plots with an empty comment get no header row.
    std::string previousComment;
    int headers = 0;
    for (const CDataTreeBranch* plot : plots) {
        // Plots skipped here leave previousComment alone, so a run with the same comment continues
        // across them.
        if (!plot || !plot->IsPlot() || IsContactSensorType(plot->SensorType))
            continue;
        const bool histogram = plot->IsHistogram();
        const bool temperature = !histogram && IsTemperatureSensorType(plot->SensorType);
        const FloatArray& times = *plot->Times;
        const FloatArray& values = plot->Values ? *plot->Values : noValues;
        const MKTParametersStruct* parameters = temperature ? &mkt : nullptr;

        RangeStatisticsStruct r;
        if (summaries) {
            CSampleSummary& summary = summaries->For(plot->Id);
            const int first = summary.FindFirstIndexNotBelow(times, a);
            const int last = summary.FindFirstIndexNotBelow(times, b);
            r = summary.GetRangeStatistics(values, first, last, parameters);
        } else {
            // An index equals the sample count when the position lies beyond the last time.
            r = GetRangeStatistics(values, FindFirstIndexNotBelow(times, a), FindFirstIndexNotBelow(times, b),
                                   parameters);
        }
        ++out.PlotsCounted;

        double minimum = r.Minimum;
        double maximum = r.Maximum;
        double average = r.Average;
        // The statistics are taken over the stored Celsius values and only these three results are
        // converted, so the summaries serve both units.
        if (temperature && !celsius) {
            minimum = CelsiusToFahrenheit(minimum);
            maximum = CelsiusToFahrenheit(maximum);
            average = CelsiusToFahrenheit(average);
        }
        // The MKT stays in degrees Celsius.
        const std::string mktText = temperature ? "MKT: " + FormatSampleValue(r.MKT) : std::string();

        // A header adds one extra line to each of the five columns, so that their rows stay level.
        // A plot without an MKT still gets its empty line for the same reason.
        if (plot->Comment != previousComment) {
            previousComment = plot->Comment;
            ++headers;
            out.Names += "\t" + plot->Comment + "\n" + plot->Name + ":\n";
            out.Minima += "\nMin: " + FormatFixed(minimum, 2) + "\n";
            out.Maxima += "\nMax: " + FormatFixed(maximum, 2) + "\n";
            out.Averages += "\nAverage: " + FormatFixed(average, 2) + "\n";
            out.MKTs += "\n" + mktText + "\n";
        } else {
            out.Names += plot->Name + ":\n";
            out.Minima += "Min: " + FormatFixed(minimum, 2) + "\n";
            out.Maxima += "Max: " + FormatFixed(maximum, 2) + "\n";
            out.Averages += "Average: " + FormatFixed(average, 2) + "\n";
            out.MKTs += mktText + "\n";
        }
    }
    // Three plots under two different comments give 5 rows; the cap keeps the sum from wrapping in
    // a WORD.
    out.Rows = static_cast<WORD>(std::min(out.PlotsCounted + headers, 0xFFFE));
}
