/*
 * Turns raw logger numbers into engineering values and set-up values back into raw words, and
 * lists the sensor types on offer. The compiler computes the calibration curves from a few knots
 * into constant tables, which both directions share. Decoding chooses 8-bit or 10-bit formulas
 * from the device's sample format, while encoding chooses its word form from the firmware version.
 * Table-driven encodings make a truncated estimate and let NearestRaw correct it by decoding the
 * neighbours, so a change to a decoding formula can also move the encoded words.
 */
#include "logger/SampleConversion.h"

#include "logger/LoggerStatus.h"
#include "logger/StatusBytes.h"
#include "platform/TextCodec.h"
#include "storage/SensorTypes.h"
#include "storage/SensorsDefinition.h"
#include "storage/Settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace {

// ---------------------------------------------------------------- the built-in curves
//
// The sensors' calibration curves are known at a few points only. Each table below is
// built at compile time from those points by a monotone piecewise cubic (Fritsch-Carlson
// slopes with the Fritsch-Butland weighted harmonic mean at inner points and the
// shape-preserving three-point formula at the ends, evaluated as a cubic Hermite): it
// passes exactly through every given point, is monotone wherever the points are, and is
// smooth between them. The integer tables are the curve rounded to the nearest integer.

struct Knot {
    // Position on the table's index axis; the positions must rise strictly, because the distance
    // between two neighbours is used as a divisor.
    int X;
    double Y;
};

// Written out so that the curve code can run in constant expressions, where std::abs for double is
// not available before C++23.
constexpr double Abs(double v) { return v < 0 ? -v : v; }
constexpr int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Returns one slope per knot, in curve units per index step. Inner slopes come from the two
// neighbouring intervals, end slopes from the nearest two, and MonotoneCubic feeds them into its
// Hermite formula.
template <std::size_t K>
constexpr std::array<double, K> KnotSlopes(const std::array<Knot, K>& k)
{
    // At least one interval is needed: h and delta hold K - 1 entries, one for each gap between
    // knots.
    static_assert(K >= 2);
    std::array<double, K - 1> h{};
    std::array<double, K - 1> delta{};
    for (std::size_t i = 0; i + 1 < K; ++i) {
        h[i] = static_cast<double>(k[i + 1].X - k[i].X);
        delta[i] = (k[i + 1].Y - k[i].Y) / h[i];
    }
    std::array<double, K> d{};
    // Two knots give a straight line. The branch has to be compile-time, since the general one
    // reads h[K - 3], an index that does not exist for K == 2.
    if constexpr (K == 2) {
        d[0] = d[1] = delta[0];
        return d;
    } else {
        for (std::size_t i = 1; i + 1 < K; ++i) {
            // A turning point or a flat neighbour gets slope 0, otherwise the cubic would
            // overshoot there. INTERNAL_KNOTS is flat from 0 to 10, so the slope at 10 is 0 and
            // the plateau stays level. It also keeps zero secants out of the divisions below.
            if (Sign(delta[i - 1]) * Sign(delta[i]) <= 0) {
                d[i] = 0.0;
            } else {
                // At internal knot 16 the intervals are 6 and 16 wide with secants -0.75 and
                // -0.5625. That gives w1 = 38, w2 = 28 and a slope of 66 / (38 / -0.75 + 28 /
                // -0.5625), about -0.657.
                const double w1 = 2.0 * h[i] + h[i - 1];
                const double w2 = h[i] + 2.0 * h[i - 1];
                d[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i]);
            }
        }
        // h0 and d0 belong to the interval touching the end, h1 and d1 to the one behind it. A
        // slope pointing against d0 becomes 0, and where the two secants disagree in sign it is
        // held to three times d0; both keep the end interval from bulging.
        auto end = [](double h0, double h1, double d0, double d1) {
            double s = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
            if (Sign(s) != Sign(d0))
                s = 0.0;
            else if (Sign(d0) != Sign(d1) && Abs(s) > Abs(3.0 * d0))
                s = 3.0 * d0;
            return s;
        };
        // For BRISOLANE_FIRST_KNOTS the widths are 1 and 1 and the secants 107 and 112, so the
        // first slope is (3 * 107 - 112) / 2 = 104.5.
        d[0] = end(h[0], h[1], delta[0], delta[1]);
        // The same formula mirrored: the last interval goes in first, then the one before it.
        d[K - 1] = end(h[K - 2], h[K - 3], delta[K - 2], delta[K - 3]);
        return d;
    }
}

// The curve at x = 0 .. N-1; the knots run from 0 to N-1 in rising order.
template <std::size_t N, std::size_t K>
constexpr std::array<double, N> MonotoneCubic(const std::array<Knot, K>& k)
{
    const std::array<double, K> d = KnotSlopes(k);
    std::array<double, N> out{};
    std::size_t seg = 0;
    for (std::size_t x = 0; x < N; ++x) {
        // x only rises, so the segment moves forward and is not searched again from the start. The
        // bound seg + 2 < K keeps k[seg + 1] inside the array at the last knot.
        while (seg + 2 < K && static_cast<int>(x) > k[seg + 1].X)
            ++seg;
        const Knot& a = k[seg];
        const Knot& b = k[seg + 1];
        if (static_cast<int>(x) == a.X) {
            out[x] = a.Y;
            continue;
        }
        // Returned directly because a.Y + (b.Y - a.Y) can miss b.Y by a rounding error, and the
        // tables must hold the given points exactly.
        if (static_cast<int>(x) == b.X) {
            out[x] = b.Y;
            continue;
        }
        // Width of the segment; t runs from 0 to 1 across it. Between internal knots 16 and 32, x
        // = 24 gives t = 0.5: the mean 41.0 plus 2 * (-0.657 + 0.484), about 40.65 degrees.
        const double h = static_cast<double>(b.X - a.X);
        const double t = (static_cast<double>(x) - a.X) / h;
        const double t2 = t * t;
        const double t3 = t2 * t;
        // Hermite form around a.Y, so that a flat stretch stays exactly flat.
        out[x] = a.Y + (b.Y - a.Y) * (3 * t2 - 2 * t3) + h * ((t3 - 2 * t2 + t) * d[seg] + (t3 - t2) * d[seg + 1]);
    }
    return out;
}

// Interpolates in double and narrows once at the end, so rounding to float does not build up along
// the curve.
template <std::size_t N, std::size_t K>
constexpr std::array<float, N> FloatCurve(const std::array<Knot, K>& k)
{
    const std::array<double, N> c = MonotoneCubic<N>(k);
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<float>(c[i]);
    return out;
}

// Adding 0.5 before the truncating cast rounds to nearest for non-negative values only. Knots used
// here must therefore stay within 0 to 65535, as the small logger's breakpoints do.
template <std::size_t N, std::size_t K>
constexpr std::array<WORD, N> WordCurve(const std::array<Knot, K>& k)
{
    const std::array<double, N> c = MonotoneCubic<N>(k);
    std::array<WORD, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<WORD>(c[i] + 0.5);
    return out;
}

// Internal temperature sensor, 8-bit raw byte -> degrees C (falling).
constexpr std::array<Knot, 11> INTERNAL_KNOTS = {{{0, 50.0},
                                                  {10, 50.0},
                                                  {16, 45.5},
                                                  {32, 36.5},
                                                  {64, 23.33},
                                                  {128, 4.5},
                                                  {144, 0.33},
                                                  {192, -12.33},
                                                  {240, -29.5},
                                                  {241, -30.0},
                                                  {255, -30.0}}};
// External temperature sensor, 8-bit raw byte -> degrees C (rising).
constexpr std::array<Knot, 9> EXTERNAL_KNOTS = {{{0, -50.0},
                                                 {2, -50.0},
                                                 {8, -34.0},
                                                 {48, 0.0},
                                                 {96, 21.0},
                                                 {160, 50.0},
                                                 {200, 84.0},
                                                 {208, 100.0},
                                                 {255, 100.0}}};
// Small logger: raw reading at k - 40 degrees C.
constexpr std::array<Knot, 8> BRISOLANE_OLD_KNOTS = {
    {{0, 50}, {1, 53}, {2, 55}, {3, 58}, {4, 61}, {118, 870}, {119, 874}, {120, 878}}};
// Index k again stands for k - 40 degrees, so the last entry, 125, is 85 degrees. One cubic piece
// fills the whole stretch from index 2 to 124, shaped by the knots at its two ends.
constexpr std::array<Knot, 5> BRISOLANE_FIRST_KNOTS = {{{0, 1945}, {1, 2052}, {2, 2164}, {124, 34806}, {125, 34929}}};
constexpr std::array<Knot, 5> BRISOLANE_SECOND_KNOTS = {{{0, 997}, {1, 1053}, {2, 1112}, {124, 30805}, {125, 30999}}};

// With 256 entries there is one for each possible raw byte.
constexpr std::array<float, 256> INTERNAL_TABLE = FloatCurve<256>(INTERNAL_KNOTS);
constexpr std::array<float, 256> EXTERNAL_TABLE = FloatCurve<256>(EXTERNAL_KNOTS);
// The size must be the last knot's X plus one: a larger one would run the last cubic beyond its
// knots.
constexpr std::array<WORD, 121> BRISOLANE_OLD_TABLE = WordCurve<121>(BRISOLANE_OLD_KNOTS);
constexpr std::array<WORD, 126> BRISOLANE_FIRST_TABLE = WordCurve<126>(BRISOLANE_FIRST_KNOTS);
constexpr std::array<WORD, 126> BRISOLANE_SECOND_TABLE = WordCurve<126>(BRISOLANE_SECOND_KNOTS);

// Reciprocal tables of the small logger's interpolation: the integer nearest to
// scale / d, entry 0 (and the entries past the last step) 0.
template <std::size_t N>
constexpr std::array<WORD, N> Reciprocals(unsigned scale, unsigned lastStep)
{
    std::array<WORD, N> out{};
    // Starts at 1 to avoid dividing by zero, and adds d / 2 to round to nearest: with scale 1000,
    // d = 6 gives 1003 / 6 = 167. The largest result is scale itself, at d = 1, so scale must fit
    // a WORD.
    for (unsigned d = 1; d <= lastStep && d < N; ++d)
        out[d] = static_cast<WORD>((scale + d / 2) / d);
    return out;
}
// Thousandths of a degree per raw count, for a breakpoint step of d counts.
constexpr std::array<WORD, 16> OLD_RECIPROCAL_TABLE = Reciprocals<16>(1000, 15);
// Ten times finer than the old table, so ConvertBrisolaneRaw divides the product by 10. Entries
// 421 to 423 stay 0; a wider step is clamped to index 423 and so gets no fraction.
constexpr std::array<WORD, 424> SLOPE_TABLE = Reciprocals<424>(10000, 420);

// ---------------------------------------------------------------- helpers

double Limit(double v, double low, double high) { return v < low ? low : (v > high ? high : v); }

// The common exit of the decoders. The test comes after narrowing, so a double that does not fit a
// float is caught as well as infinity and NaN.
float Finite(double v)
{
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? f : 0.0f;
}

// Clamps instead of failing: for a table of 256, raw -5 reads entry 0 and raw 300 reads entry 255.
// The table must not be empty, as size - 1 would wrap.
std::size_t TableIndex(int raw, std::size_t size)
{
    if (raw < 0)
        return 0;
    return static_cast<std::size_t>(raw) < size ? static_cast<std::size_t>(raw) : size - 1;
}

// Calibration of the connected logger for a built-in type (gain 1, offset 0 for others).
double CalGain(const ConversionContext& ctx, BYTE type)
{
    return type < CALIBRATION_TYPE_COUNT ? static_cast<double>(ctx.CalibrationInfo.Gains[type]) : 1.0;
}
double CalOffset(const ConversionContext& ctx, BYTE type)
{
    return type < CALIBRATION_TYPE_COUNT ? static_cast<double>(ctx.CalibrationInfo.Offsets[type]) : 0.0;
}

// Conversion values of the sensor-type table.
double TypeGain(const ConversionContext& ctx, BYTE type)
{
    // Gain 0 for an unlisted type makes Quotient return 0 when a value is encoded, so the estimate
    // starts at word 0.
    return type < SENSOR_TYPE_COUNT ? SensorTypesOf(ctx)[type].Gain : 0.0;
}
double TypeOffset(const ConversionContext& ctx, BYTE type)
{
    return type < SENSOR_TYPE_COUNT ? SensorTypesOf(ctx)[type].Offset : 0.0;
}

// a / b, or 0 when b is 0 (an unprogrammed sensor or calibration).
double Quotient(double a, double b)
{
    if (b == 0.0)
        return 0.0;
    // A tiny but non-zero divisor can still overflow to infinity, hence the second test.
    const double q = a / b;
    return std::isfinite(q) ? q : 0.0;
}

// Truncation toward zero into a raw word, kept inside the word's range.
WORD ToWord(double v)
{
    // Written as a negated comparison so that NaN also lands here: every comparison with NaN is
    // false, and casting NaN to an integer is undefined.
    if (!(v > 0.0))
        return 0;
    if (v >= 65535.0)
        return 65535;
    return static_cast<WORD>(v);
}

// Truncation toward zero into an 8-bit raw value, kept inside 0..255.
WORD ToByteWord(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<WORD>(static_cast<int>(v));
}

const DefinedSensorStruct* UserSensorOfType(const ConversionContext& ctx, BYTE type)
{
    // The range test comes first because the subtraction below is narrowed to a BYTE, where a type
    // under the first user sensor would wrap into a large slot number. Callers test the result for
    // null.
    if (type < SENSOR_USER_DEFINED_FIRST || type > SENSOR_USER_DEFINED_LAST)
        return nullptr;
    return statusbytes::UserSensorOf(ctx.SensorsDefinition, static_cast<BYTE>(type - SENSOR_USER_DEFINED_FIRST));
}

// Chooses the decoding formulas. Once a receiver is found the cradle's flag decides alone and the
// logger's ShortFormat is not looked at.
bool EightBitForm(const ConversionContext& ctx)
{
    if (ctx.ReceiverFound)
        return ctx.CradleStatus.TenBitSamples == 0;
    return ctx.LoggerStatus.ShortFormat != 0;
}

// A reading gives 0 or 1, with the threshold between raw 130 and 131. Alarm levels can also give
// -1, which is neither contact state: raw 0 as a low level, raw 255 as a high level.
double Contact(int raw, int flag)
{
    if (flag == RAW_LOW_ALARM)
        return raw == 0 ? -1.0 : 0.0;
    if (flag == RAW_HIGH_ALARM)
        return raw == 255 ? -1.0 : 1.0;
    return raw >= 131 ? 1.0 : 0.0;
}

// PT100 front ends of the 8-bit types 10 and 11 (single-precision constants).
struct Pt100FrontEnd {
    // Added to the measured voltage, raw / 200 * 3.3, before the division by C2.
    double C1;
    double C2;
};
// The choice has two outcomes only: a type other than SENSOR_TEMPERATURE_MINUS10_10 gets the
// second set.
Pt100FrontEnd FrontEnd(BYTE type)
{
    if (type == SENSOR_TEMPERATURE_MINUS10_10)
        return {static_cast<double>(17.087278f), static_cast<double>(0.17936788f)};
    return {static_cast<double>(0.25735027f), static_cast<double>(0.01799754f)};
}

// Temperature of a PT100 (R0 100 ohm, A 3.9083e-3, B -5.775e-7) behind an 8-bit front end.
double Pt100Temperature(BYTE type, int raw)
{
    // Undoes the front end to get the resistance, then solves R = 100 * (1 + A*t + B*t*t) for t.
    // The quadratic has two roots, and the temperature from the linear term alone tells which one
    // is meant.
    const Pt100FrontEnd fe = FrontEnd(type);
    const double a = static_cast<double>(0.0039083f);
    const double twoB = static_cast<double>(-1.155e-06f);
    const double r = ((static_cast<double>(raw) / 200.0) * static_cast<double>(3.3f) + fe.C1) / fe.C2 - 4.0;
    const double linear = (r / 100.0 - 1.0) / a;
    // Past about 760 ohm the quadratic has no real root; the front ends never get there.
    const double radicand = std::max(0.0, 1.527480889e-05 + 2.31e-06 * (1.0 - r / 100.0));
    // For SENSOR_TEMPERATURE_MINUS100_120, raw 100 gives about 102 ohm and a linear estimate near
    // 5.06 degrees. The roots are about 6760 and 5.07, so the second is taken.
    const double s = std::sqrt(radicand);
    const double t1 = (-a - s) / twoB;
    const double t2 = (s - a) / twoB;
    return Abs(linear - t1) < Abs(linear - t2) ? t1 : t2;
}

// Raw byte of a PT100 temperature behind an 8-bit front end.
WORD Pt100Raw(BYTE type, double t)
{
    // These constants are written with other last digits than FrontEnd's. Results near a rounding
    // boundary may depend on them, so compare the raw words before merging the two sets.
    double c1 = static_cast<double>(17.087278f);
    double c2 = static_cast<double>(0.17936789f);
    if (type != SENSOR_TEMPERATURE_MINUS10_10) {
        c1 = static_cast<double>(0.25735026f);
        c2 = static_cast<double>(0.01799754f);
    }
    // The forward form of the equation that Pt100Temperature solves. At 0 degrees on the wide
    // range r is 100, and (104 * 0.01799754 - 0.25735026) * 200 / 3.3 + 0.5 is about 98.3, so the
    // byte is 98.
    const double r = 100.0 + 0.39083 * t - 5.775e-05 * t * t;
    return ToByteWord(((r + 4.0) * c2 - c1) * 200.0 / 3.3 + 0.5);
}

// Formulas for one-byte samples. Types without a case give 0, user-defined sensors among them;
// Decode8BitMemory applies a user sensor's own Gain and Offset to what this returns.
double EightBitValue(const ConversionContext& ctx, BYTE type, int raw, int flag)
{
    switch (type) {
    case SENSOR_TEMPERATURE: {
        // Either device can announce the linear scale, but the cradle's flag counts only while a
        // receiver is found.
        const bool linear = ctx.LoggerStatus.LinearTemperatureScale != 0 ||
                            (ctx.ReceiverFound != 0 && ctx.CradleStatus.CradleLinearTemperatureScale != 0);
        if (linear) {
            // Three counts make a degree, with 0.33 for each odd count: raw 100 is 33 + 0.33 below
            // 50, so 16.67 degrees at gain 1 and offset 0. The cap at 240 puts the floor at -30.
            const int r = std::clamp(raw, 0, 240);
            return 50.0 - (r / 3 + (r % 3) * 0.33) * CalGain(ctx, type) + CalOffset(ctx, type);
        }
        return CalGain(ctx, type) * INTERNAL_TABLE[TableIndex(raw, INTERNAL_TABLE.size())] + CalOffset(ctx, type);
    }
    case SENSOR_HUMIDITY: {
        const double v = raw * 0.5;
        if (v < 0.0)
            return 0.0;
        // Half-percent steps, with the top joined to 100: raw 198 is 99.0 and already reads as
        // 100.
        return v >= 99.0 ? 100.0 : v;
    }
    case SENSOR_EXTERNAL_TEMPERATURE:
        return CalGain(ctx, type) * EXTERNAL_TABLE[TableIndex(raw, EXTERNAL_TABLE.size())] + CalOffset(ctx, type);
    case SENSOR_EXTERNAL_CONTACT: return Contact(raw, flag);
    case SENSOR_CURRENT: return Limit(raw * 0.1, 0.0, 20.0);
    case SENSOR_VOLTAGE_10V: return Limit(raw * 0.05, 0.0, 10.0);
    // Raw 1 is zero light and raw 201 is 5000; raw 0 would give -25 and is lifted to 0.
    case SENSOR_LIGHT: return Limit(raw * 25.0 - 25.0, 0.0, 5000.0);
    case SENSOR_PH: {
        // Raw 40 to 160 spans pH 0 to 14, so raw 100 is 7.0. The limit is on the raw side, which
        // leaves the calibration free to carry the result past that span.
        const double r = Limit(raw, 40.0, 160.0);
        return ((r - 40.0) / 120.0 * 14.0) * CalGain(ctx, type) + CalOffset(ctx, type);
    }
    case SENSOR_TEMPERATURE_MINUS10_10:
        return Limit(CalGain(ctx, type) * Pt100Temperature(type, raw) + CalOffset(ctx, type), -10.0, 10.0);
    case SENSOR_TEMPERATURE_MINUS100_120:
        return Limit(CalGain(ctx, type) * Pt100Temperature(type, raw) + CalOffset(ctx, type), -100.0, 120.0);
    default: return 0.0;
    }
}

double TenBitValue(const ConversionContext& ctx, BYTE type, int raw, int flag)
{
    // Straight-line conversion with the sensor-type table's Gain and Offset, used by the types
    // that have no fixed formula here.
    auto linear = [&](BYTE t) { return raw * TypeGain(ctx, t) + TypeOffset(ctx, t); };
    switch (type) {
    case SENSOR_TEMPERATURE:
        // Three joined lines with finer steps in the middle: 0.2 degrees from -40 up to raw 100
        // (-20), 0.1 up to raw 800 (50), then 0.2 again, so raw 950 is 80. TemperatureToRaw
        // inverts the same pieces; change both together.
        if (raw < 101)
            return raw * 0.2 - 40.0;
        if (raw < 801)
            return (raw - 100) * 0.1 - 20.0;
        return (raw - 800) * 0.2 + 50.0;
    case SENSOR_HUMIDITY: {
        const double v = raw / 10.0;
        return v < 0.0 ? 0.0 : v;
    }
    case SENSOR_EXTERNAL_TEMPERATURE:
        // The same scheme with joints at raw 250 (0 degrees) and raw 650 (40 degrees); raw 1000 is
        // 110.
        if (raw < 251)
            return raw * 0.2 - 50.0;
        if (raw < 651)
            return (raw - 250) * 0.1;
        return (raw - 650) * 0.2 + 40.0;
    case SENSOR_EXTERNAL_CONTACT: return Contact(raw, flag);
    case SENSOR_CURRENT: return Limit(linear(type), 0.0, 20.0);
    case SENSOR_VOLTAGE_10V: return Limit(linear(type), 0.0, 10.0);
    case SENSOR_LIGHT: return Limit(linear(type) - 25.0, 0.0, 5000.0);
    case SENSOR_PH: return Limit(linear(type), 1.0, 14.0);
    case SENSOR_TEMPERATURE_MINUS10_10: return Limit(linear(type), -10.0, 10.0);
    case SENSOR_TEMPERATURE_MINUS100_120:
        return Limit(linear(type) * CalGain(ctx, type) + CalOffset(ctx, type), -100.0, 120.0);
    case SENSOR_CONDUCTIVITY: return Limit(linear(type), 0.0, 20.0);
    case SENSOR_VOLTAGE_5V: return Limit(linear(type), -5.0, 5.0);
    case SENSOR_DISTANCE: return Limit(linear(type), 0.0, 6.0);
    case SENSOR_EXTERNAL_CUSTOM:
        return raw * ctx.LoggerStatus.ExternalSensor.Scale + ctx.LoggerStatus.ExternalSensor.Offset;
    default:
        if (const DefinedSensorStruct* user = UserSensorOfType(ctx, type))
            return raw * user->Scale + user->OffsetCopy;
        return 0.0;
    }
}

// Raw word of an input described by an offset and a scale (type 199, user sensors).
WORD ScaledRaw(double value, double offset, double scale)
{
    // A Scale of 0 makes the quotient 0, which ends as word 0 rather than as a division fault.
    double q = Quotient(value - offset, scale);
    // Half a count away from zero, followed by truncation, rounds to nearest for both signs. With
    // offset 5 and scale 0.1, a value of 25 becomes word 200.
    q = q > 0.0 ? q + 0.5 : q - 0.5;
    return static_cast<WORD>(Limit(std::trunc(q), 0.0, 883.0));
}

// The encoding side's choice of word form; decoding asks EightBitForm instead.
bool TenBitWords(const ConversionContext& ctx) { return ctx.LoggerStatus.FirmwareVersion >= 10.0; }

// Index of the table entry nearest to v among i - 1 and i (i - 1 on a tie).
std::size_t NearerEntry(const std::array<float, 256>& table, std::size_t i, double v)
{
    // Entry 0 has no lower neighbour, and i - 1 would wrap.
    if (i == 0)
        return 0;
    return Abs(table[i - 1] - v) <= Abs(table[i] - v) ? i - 1 : i;
}

// The casts matter: std::tolower is undefined for negative arguments, which non-ASCII bytes become
// where char is signed.
bool LessCaseless(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// ---------------------------------------------------------------- tables

const SensorTypeTable& SensorTypesOf(const ConversionContext& ctx)
{
    if (ctx.Settings != nullptr)
        return ctx.Settings->SensorTypes;
    // Built on the first call made without Settings and kept until the program ends, so the
    // returned reference stays valid.
    static const SensorTypeTable builtIn = [] {
        SensorTypeTable rows;
        BuildSensorTypeTable(rows, 6);
        return rows;
    }();
    return builtIn;
}

// These accessors hand out views of the constant tables, which exist for the whole run; callers
// neither copy nor free them.
std::span<const float, 256> InternalTemperatureTable() { return INTERNAL_TABLE; }
std::span<const float, 256> ExternalTemperatureTable() { return EXTERNAL_TABLE; }
BrisolaneBreakpointTable BrisolaneOldTable() { return BRISOLANE_OLD_TABLE; }
BrisolaneBreakpointTable BrisolaneFirstTable() { return BRISOLANE_FIRST_TABLE; }
BrisolaneBreakpointTable BrisolaneSecondTable() { return BRISOLANE_SECOND_TABLE; }
std::span<const WORD> BrisolaneOldReciprocalTable() { return OLD_RECIPROCAL_TABLE; }
std::span<const WORD> BrisolaneSlopeTable() { return SLOPE_TABLE; }

// ---------------------------------------------------------------- raw -> value

float ConvertRawToValue(const ConversionContext& ctx, BYTE sensorType, short raw, int flag)
{
    const double v = EightBitForm(ctx) ? EightBitValue(ctx, sensorType, raw, flag)
                                       : TenBitValue(ctx, sensorType, raw, flag);
    return Finite(v);
}

// ---------------------------------------------------------------- value -> raw

WORD NearestRaw(const ConversionContext& ctx, BYTE sensorType, double value, WORD raw)
{
    // A neighbour outside the word range counts as infinitely far, so it cannot beat a finite
    // distance.
    constexpr double NONE = std::numeric_limits<double>::infinity();
    auto distance = [&](WORD r) {
        return Abs(value - static_cast<double>(ConvertRawToValue(ctx, sensorType, static_cast<short>(r), RAW_READING)));
    };
    const double d0 = distance(raw);
    const double up = raw < 65535 ? distance(static_cast<WORD>(raw + 1)) : NONE;
    const double down = raw > 0 ? distance(static_cast<WORD>(raw - 1)) : NONE;
    // Equal distances keep the given word. For 20.06 degrees in the 10-bit form the truncated
    // estimate is 500, which reads 20.0; 501 reads 20.1 and is nearer, so 501 is returned.
    if (d0 <= up && d0 <= down)
        return raw;
    // When both neighbours are better and equally near, the upper one wins.
    if (up < d0 && up <= down)
        return static_cast<WORD>(raw + 1);
    return static_cast<WORD>(raw - 1);
}

// What happens to value depends on the path: the 10-bit form only limits it to the range, the
// 8-bit tables replace it with the chosen entry, and the linear scale leaves it untouched.
WORD TemperatureToRaw(const ConversionContext& ctx, double& value, BYTE sensorType)
{
    if (TenBitWords(ctx)) {
        if (sensorType == SENSOR_TEMPERATURE) {
            const double v = value = Limit(value, -40.0, 80.0);
            // Inverse of the three lines in TenBitValue, split at their joints: 60 degrees lies on
            // the last one and gives 10 / 0.2 + 800 = 850. ToWord truncates, and NearestRaw then
            // makes up for it.
            const double e = v <= -20.0 ? (v + 40.0) / 0.2 : (v <= 50.0 ? (v + 20.0) / 0.1 + 100.0 : (v - 50.0) / 0.2 + 800.0);
            return NearestRaw(ctx, sensorType, v, ToWord(e));
        }
        if (sensorType == SENSOR_EXTERNAL_TEMPERATURE) {
            const double v = value = Limit(value, -50.0, 110.0);
            const double e = v <= 0.0 ? (v + 50.0) / 0.2 : (v <= 40.0 ? v / 0.1 + 250.0 : (v - 40.0) / 0.2 + 650.0);
            return NearestRaw(ctx, sensorType, v, ToWord(e));
        }
        return 0;
    }
    if (sensorType == SENSOR_EXTERNAL_TEMPERATURE) {
        // The negated test also sends NaN to the lowest word.
        if (!(value > -50.0)) {
            value = -50.0;
            return 0;
        }
        // Finds the first entry that is not below the value in this rising table. Above 100
        // degrees the scan runs to 255, where entries 254 and 255 are equal, so the tie rule picks
        // word 254.
        std::size_t i = 0;
        while (i < 255 && EXTERNAL_TABLE[i] < value)
            ++i;
        const std::size_t chosen = NearerEntry(EXTERNAL_TABLE, i, value);
        value = EXTERNAL_TABLE[chosen];
        return static_cast<WORD>(chosen);
    }
    if (sensorType == SENSOR_TEMPERATURE) {
        // The added 0.1 compensates for thirds stored as 0.33 and 0.66: raw 101 reads 16.34, and
        // 33.66 * 3 = 100.98 would truncate to 100 without it.
        if (ctx.LoggerStatus.LinearTemperatureScale)
            return std::min<WORD>(ToByteWord((50.0 - value) * 3.0 + 0.1), 240);
        if (!(value < 50.0)) {
            value = 50.0;
            return 0;
        }
        // This table falls, so the comparison is reversed against the external one.
        std::size_t i = 0;
        while (i < 255 && INTERNAL_TABLE[i] > value)
            ++i;
        const std::size_t chosen = NearerEntry(INTERNAL_TABLE, i, value);
        value = INTERNAL_TABLE[chosen];
        return static_cast<WORD>(chosen);
    }
    return 0;
}

WORD ConvertValueToRaw(const ConversionContext& ctx, BYTE sensorType, double value)
{
    const bool tenBit = TenBitWords(ctx);
    // The logger's calibration undone.
    const double w = Quotient(value - CalOffset(ctx, sensorType), CalGain(ctx, sensorType));
    // Estimate from the sensor-type table, then the nearest of the neighbours.
    auto refine = [&](double target) {
        // Inverts the type's straight line; the truncated result only has to land within one word
        // of the answer. With a Gain of 0.05 and an Offset of 0, 5.07 gives 101.4, then 101, which
        // NearestRaw keeps.
        const double e = Quotient(target - TypeOffset(ctx, sensorType), TypeGain(ctx, sensorType));
        const WORD raw = NearestRaw(ctx, sensorType, target, ToWord(e));
        return tenBit ? raw : std::min<WORD>(raw, 255);
    };
    switch (sensorType) {
    case SENSOR_TEMPERATURE:
    case SENSOR_EXTERNAL_TEMPERATURE: {
        // A copy, since TemperatureToRaw may change its argument and the adjusted value is not
        // wanted here.
        double v = value;
        return TemperatureToRaw(ctx, v, sensorType);
    }
    case SENSOR_HUMIDITY:
        if (tenBit) {
            // Tenths of a percent, rounded: 45.67 becomes 457. Anything above 99.9 is sent as
            // 1000.
            const double v = value < 0.0 ? 0.0 : (value > 99.9 ? 100.0 : value);
            return ToWord(v * 10.0 + 0.5);
        } else {
            // Mirrors the decoder's joined top step: 99 and above are sent as 200. Lower values
            // are truncated to half percents, so 45.3 gives 90.
            const double v = value < 0.0 ? 0.0 : (value >= 99.0 ? 100.0 : value);
            return ToByteWord(2.0 * v);
        }
    // 255 lies above the reading threshold in Contact, so it reads back as 1.
    case SENSOR_EXTERNAL_CONTACT: return value == 0.0 ? 0 : 255;
    case SENSOR_CURRENT: {
        const double v = Limit(value, 0.0, 20.0);
        return tenBit ? refine(v) : ToByteWord(10.0 * v);
    }
    case SENSOR_VOLTAGE_10V: {
        const double v = Limit(value, 0.0, 10.0);
        return tenBit ? refine(v) : ToByteWord(20.0 * v);
    }
    case SENSOR_LIGHT: {
        const double v = Limit(value, 0.0, 5000.0);
        // Inverse of raw * 25 - 25: 500 gives 21, which decodes to 500 again.
        if (!tenBit)
            return ToByteWord((v + 25.0) / 25.0);
        // Does not use refine, because the decoder subtracts 25 after the straight line. The
        // estimate therefore needs v + 25, while NearestRaw must compare with v itself.
        const double e = Quotient(v + 25.0 - TypeOffset(ctx, sensorType), TypeGain(ctx, sensorType));
        return NearestRaw(ctx, sensorType, v, ToWord(e));
    }
    case SENSOR_PH: {
        // Uses the value with the calibration removed; in the 8-bit form pH 7 gives 60 + 40 = 100.
        const double v = Limit(w, 0.0, 14.0);
        return tenBit ? refine(v) : ToByteWord(v / 14.0 * 120.0 + 40.0);
    }
    case SENSOR_TEMPERATURE_MINUS10_10: {
        const double v = Limit(w, -10.0, 10.0);
        return tenBit ? refine(v) : Pt100Raw(sensorType, v);
    }
    case SENSOR_TEMPERATURE_MINUS100_120: {
        const double v = Limit(w, -100.0, 120.0);
        return tenBit ? refine(v) : Pt100Raw(sensorType, v);
    }
    case SENSOR_CONDUCTIVITY: return refine(Limit(w, 0.0, 20.0));
    case SENSOR_VOLTAGE_5V: return refine(Limit(w, -5.0, 5.0));
    case SENSOR_DISTANCE: return refine(Limit(w, 0.0, 6.0));
    case SENSOR_EXTERNAL_CUSTOM:
        return ScaledRaw(value, ctx.LoggerStatus.ExternalSensor.Offset, ctx.LoggerStatus.ExternalSensor.Scale);
    default:
        if (const DefinedSensorStruct* user = UserSensorOfType(ctx, sensorType))
            return ScaledRaw(value, user->OffsetCopy, user->Scale);
        return 0;
    }
}

// ---------------------------------------------------------------- small logger

float ConvertBrisolaneRaw(const ConversionContext& ctx, BYTE sensorType, WORD raw)
{
    double value = 0.0;
    if (sensorType == SENSOR_TEMPERATURE_BRISOLANE) {
        // Firmware 2.0 changes the table, the reciprocals and the rounding together. They must
        // stay paired, as the two reciprocal tables differ in scale by ten.
        const bool current = ctx.LoggerStatus.FirmwareVersion >= 2.0;
        std::span<const WORD> t = current ? ctx.BrisolaneTable : BrisolaneOldTable();
        // An empty table would make t.size() - 1 wrap below.
        if (t.empty())
            t = BrisolaneFirstTable();
        const std::span<const WORD> slopes = current ? BrisolaneSlopeTable() : BrisolaneOldReciprocalTable();
        // The first breakpoint above the reading.
        const std::size_t i = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), raw) - t.begin());
        // upper_bound gives the first entry greater than raw, so a reading equal to a breakpoint
        // falls in the interval that starts there.
        if (i == t.size()) {
            // At or above the last breakpoint: the table's top temperature.
            value = static_cast<double>(t.size() - 1) - 40.0;
        } else if (i == 0) {
            value = -40.0;
        } else {
            // From here t[i - 1] <= raw < t[i], and the temperature lies between i - 41 and i - 40
            // degrees.
            const int above = t[i];
            const int below = t[i - 1];
            const int d = above - below;
            const long s = slopes[TableIndex(d, slopes.size())];
            const int whole = static_cast<int>(i);
            if (current) {
                if (whole <= 40) {
                    // True only when the reading sits exactly on the lower breakpoint; it gets the
                    // whole degree, which the capped fraction below could not reach.
                    if (above - raw >= d) {
                        value = whole - 41;
                    } else {
                        // Up to 0 degrees the fraction is counted down from the upper breakpoint.
                        // In the first table raw 2000 lies between 1945 and 2052: the step of 107
                        // has slope 93, f is 52 * 93 / 10 = 483, and the result is -39.483.
                        const long f = (above - raw) * s / 10;
                        value = f > 999 ? whole - 40 - 0.999 : (whole - 40) - f / 1000.0;
                    }
                } else {
                    // Above 0 degrees the fraction is counted up from the lower breakpoint. The
                    // cap is needed because the reciprocal may be rounded up: a step of 259 has
                    // 39, and 258 * 39 / 10 is 1006.
                    const long f = std::min<long>((raw - below) * s / 10, 999);
                    value = (whole - 41) + f / 1000.0;
                }
            } else {
                if (whole <= 40) {
                    const WORD f = static_cast<WORD>((above - raw) * s);
                    // Rounded reciprocals miss 1000 slightly, so a fraction this close counts as a
                    // full degree. Raw 55 has a step of 3 up to 58, 3 * 333 = 999, and the result
                    // is exactly -38.
                    value = f > 997 ? whole - 41 : (whole - 40) - f / 1000.0;
                } else {
                    value = (whole - 41) + (raw - below) * s / 1000.0;
                }
            }
        }
    }
    return Finite(value + ctx.LoggerStatus.TemperatureOffset);
}

// ---------------------------------------------------------------- sensor-type list

void BuildSensorTypeList(const StatusContext& ctx, SensorTypeList& list)
{
    list = SensorTypeList();
    const double firmware = ctx.LoggerStatus.FirmwareVersion;
    // Limited before the cast, because converting a double outside a BYTE's range is undefined;
    // 10.3 becomes 10.
    const BYTE variant = firmware <= 0.0 ? 0 : (firmware >= 255.0 ? 255 : static_cast<BYTE>(firmware));
    // Must come before the descriptions are read, so that the names are taken from the table as
    // this call leaves it.
    if (ctx.Settings != nullptr)
        ctx.Settings->InitSensorTypes(variant);
    const bool tenBit = firmware >= 10.0;

    auto add = [&](BYTE id, const std::string& name) {
        list.SensorTypeIds.push_back(id);
        list.SensorTypeNames.push_back(name);
    };
    const int lastBuiltIn = tenBit ? SENSOR_DISTANCE : SENSOR_TEMPERATURE_MINUS100_120;
    for (int t = 0; t <= lastBuiltIn; ++t)
        add(static_cast<BYTE>(t), SensorTypesOf(ctx)[t].Description);

    // Keep this ahead of the test of MatchedExternalType further down.
    if (tenBit)
        MatchExternalSensorType(ctx, FALSE);

    const ExternalSensorInfo& ext = ctx.LoggerStatus.ExternalSensor;
    bool userCounted = false;
    if (ctx.SensorsDefinition != nullptr) {
        // The id is the first user type plus the slot number, the mapping that UserSensorOfType
        // reverses.
        for (int slot = 0; slot < DEFINED_SENSOR_SLOTS; ++slot) {
            if (!ctx.SensorsDefinition->SlotUsed(slot))
                continue;
            const DefinedSensorStruct& s = *ctx.SensorsDefinition->GetSensor(slot);
            add(static_cast<BYTE>(SENSOR_USER_DEFINED_FIRST + slot), s.Name);
            if (!tenBit)
                continue;
            // Offsets and scales are compared by size only, ignoring their signs, and within 1e-7.
            // This match requires a logger sensor with no open or close text.
            const bool sameNumbers = ext.Name == s.Name && ext.Unit == s.Unit && ext.IconMask == s.IconMask &&
                                     Abs(Abs(ext.Offset) - Abs(s.OffsetCopy)) < 1e-7 &&
                                     Abs(Abs(ext.Scale) - Abs(s.Scale)) < 1e-7 && ext.OpenText.empty() &&
                                     ext.CloseText.empty();
            // The second way to match goes by texts and base type and leaves the numbers out.
            // Either match means the programmed sensor is already listed under its slot, so it is
            // not added again as a custom type.
            const bool sameTexts = ext.OpenText == s.OpenText && ext.CloseText == s.CloseText && ext.Name == s.Name &&
                                   ext.Unit == s.Unit && ext.BaseType == s.BaseType;
            if (sameNumbers || sameTexts)
                userCounted = true;
        }
    }

    // A name of 21 bytes of 0xFF counts as unprogrammed and is not offered.
    static const std::string unprogrammed = Cp1252ToUtf8(std::string(21, '\xFF'));
    if (tenBit && !userCounted && ctx.LoggerStatus.MatchedExternalType == SENSOR_EXTERNAL_CUSTOM &&
        ext.Name != unprogrammed)
        add(static_cast<BYTE>(SENSOR_EXTERNAL_CUSTOM), ext.Name);

    // Entries after "Empty" by name, case-insensitive; equal names keep their order.
    std::vector<std::size_t> order(list.SensorTypeIds.size());
    // Positions are sorted rather than the lists, so that each id stays with its name.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Skipping the first position is valid because the loop over the built-in types has always
    // added type 0 there.
    std::stable_sort(order.begin() + 1, order.end(), [&](std::size_t a, std::size_t b) {
        return LessCaseless(list.SensorTypeNames[a], list.SensorTypeNames[b]);
    });
    SensorTypeList sorted;
    for (std::size_t i : order) {
        sorted.SensorTypeIds.push_back(list.SensorTypeIds[i]);
        sorted.SensorTypeNames.push_back(list.SensorTypeNames[i]);
    }
    sorted.SensorTypeCount = static_cast<BYTE>(sorted.SensorTypeIds.size());
    list = std::move(sorted);
}
