/*
 * Gathers helpers shared by the program: serial ports and logger names, folders and tracing,
 * sample ranges and gaps, and the texts for numbers, samples and alarm levels. The only changeable
 * state kept between calls is the trace sink, which SetTraceSink replaces and TraceLog calls.
 * Number texts take one of two routes: FormatFixed keeps the decimals asked for, while the
 * FormatNumber functions drop trailing zeros and end in WriteFormatNumber. Sample and alarm texts
 * work on the stored Celsius values and convert them only for display. Index ranges include both
 * ends throughout.
 */
#include "core/CommonHelpers.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/SerialDevice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::function<void(const std::string&)>& TraceSink()
{
    // Created on first use, so tracing also works while other static objects are still being
    // initialised.
    static std::function<void(const std::string&)> sink;
    return sink;
}

constexpr const char* DAILY_FOLDER_MESSAGE =
    "Cannot access or create the Daily Download files directory.\nTry to set the directory again (Logger menu, "
    "Daily Download).";

constexpr std::size_t LOGGER_NAME_LENGTH = 32;

bool IsUtf8ContinuationByte(char c)
{
    // Bytes of the form 10xxxxxx continue a character, so counting the other bytes counts
    // characters: the degree sign is C2 B0, and only C2 is counted.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsDirectory(const std::filesystem::path& path)
{
    // The error code form returns false for a path that cannot be examined instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Makes one folder level; TRUE when the folder is there afterwards.
bool MakeFolder(const std::filesystem::path& path)
{
    if (IsDirectory(path))
        return true;
    std::error_code ec;
    std::filesystem::create_directory(path, ec);
    // The folder's presence decides, not the result of the creation, so a folder that something
    // else made in the meantime counts as success.
    return IsDirectory(path);
}

// The open or close text of a contact state (0 open, 1 close, anything else "Off").
std::string ContactStateText(double state, const ContactTextsStruct& texts)
{
    if (state == 0.0)
        return texts.OpenText;
    if (state == 1.0)
        return texts.CloseText;
    return "Off";
}

// Temperature types whose report titles and alarm texts switch to Fahrenheit (the
// dew-point type 200 keeps its own unit text there).
bool IsReportTemperatureType(WORD type)
{
    return type == 1 || type == 15 || type == 4 || type == 10 || type == 11;
}

// The title of a plot in reports and the export legend: "name(unit)", "name(°F)" for a
// temperature under the Fahrenheit setting, the name alone for a contact.
std::string AlarmLevelTitle(const CDataTreeBranch& plot, bool fahrenheit)
{
    // Callers set fahrenheit only for the report temperature types, so a contact never ends up
    // with this unit.
    if (fahrenheit)
        return plot.Name + "(" + "°F" + ")";
    if (IsContactSensorType(plot.SensorType))
        return plot.Name;
    return plot.Name + "(" + plot.Unit + ")";
}

}  // namespace

// ---------------------------------------------------------------- ports, names, memory

void EnumerateSerialPorts(BYTE (&excluded)[SERIAL_PORT_TABLE_SIZE], BYTE (&listed)[SERIAL_PORT_TABLE_SIZE])
{
    std::fill(std::begin(excluded), std::end(excluded), BYTE{0});
    std::fill(std::begin(listed), std::end(listed), BYTE{0});
    // Every port with a device behind it counts as listed; this system knows no port that
    // must be skipped, so none is excluded.
    for (int port : SerialDevices().PresentPorts()) {
        // The port number is the index, so numbers outside the table are dropped and entry 0 stays
        // 0.
        if (port >= 1 && port < SERIAL_PORT_TABLE_SIZE)
            listed[port] = 1;
    }
}

void EnumerateSerialPorts(std::array<BYTE, SERIAL_PORT_TABLE_SIZE>& excluded,
                          std::array<BYTE, SERIAL_PORT_TABLE_SIZE>& listed)
{
    // These need no initial values, because the call below zeroes both tables before it marks
    // ports.
    BYTE excludedTable[SERIAL_PORT_TABLE_SIZE];
    BYTE listedTable[SERIAL_PORT_TABLE_SIZE];
    EnumerateSerialPorts(excludedTable, listedTable);
    std::copy(std::begin(excludedTable), std::end(excludedTable), excluded.begin());
    std::copy(std::begin(listedTable), std::end(listedTable), listed.begin());
}

// Brings the text to exactly 32 characters in place, by cutting or by padding with blanks, then
// tells whether it is free of the characters listed at the end. The text is changed even when the
// answer is FALSE.
BOOL ValidateLoggerName(std::string& text)
{
    // Count characters, not bytes: the logger holds 32 single-byte characters.
    std::size_t characters = 0;
    std::size_t cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsUtf8ContinuationByte(text[i]))
            continue;
        // Reached only at the first byte of a character, so the cut falls before the 33rd
        // character and never splits one of several bytes.
        if (characters == LOGGER_NAME_LENGTH) {
            cut = i;
            break;
        }
        ++characters;
    }
    text.erase(cut);
    // A name of 9 characters gets 23 blanks; after a cut the count is 32 and nothing is added.
    text.append(LOGGER_NAME_LENGTH - characters, ' ');
    return text.find_first_of("/\\:*?\"<>|") == std::string::npos ? TRUE : FALSE;
}

// The firmware version picks the table and the number of sensors its column: 2 sensors with
// firmware 8 give 7936. A sensor count outside 1 to 3 gives 0.
DWORD GetLoggerMemoryCapacity(BYTE sensors, BYTE firmware)
{
    static constexpr DWORD fromVersion10[3] = {52000, 26000, 16000};
    static constexpr DWORD belowVersion7[3] = {16000, 8000, 5312};
    static constexpr DWORD versions7To9[3] = {15872, 7936, 5290};
    if (sensors < 1 || sensors > 3)
        return 0;
    const int column = sensors - 1;
    if (firmware >= 10)
        return fromVersion10[column];
    if (firmware < 7)
        return belowVersion7[column];
    return versions7To9[column];
}

// ---------------------------------------------------------------- folders, trace

void GetApplicationDirectory(std::string& out)
{
    out = GetProgramFolder().string();
    // The result ends in a slash, so a file name can be appended directly; a root folder does not
    // get a second one.
    if (out.empty() || out.back() != '/')
        out += '/';
}

std::string GetApplicationDirectory()
{
    std::string folder;
    GetApplicationDirectory(folder);
    return folder;
}

// Stops at the first failure, after telling the user, so the daily folder is not tried when the
// data folder fails. MakeFolder creates a single level, so the parent of the daily folder must
// already exist.
BOOL CreateDataDirectories(const std::string& dailyFolder)
{
    if (!MakeFolder(GetProgramFolder() / "Corvanta Data")) {
        ShowMessage(DATA_FOLDER_MESSAGE, MSG_TYPE_OK);
        return FALSE;
    }
    if (dailyFolder.empty() || !MakeFolder(std::filesystem::path(dailyFolder))) {
        ShowMessage(DAILY_FOLDER_MESSAGE, MSG_TYPE_OK);
        return FALSE;
    }
    return TRUE;
}

void TraceLog(const std::string& text)
{
    // Without a sink the text is dropped; setting an empty function turns tracing off again.
    if (const auto& sink = TraceSink())
        sink(text);
}

void SetTraceSink(std::function<void(const std::string&)> sink)
{
    TraceSink() = std::move(sink);
}

std::string JoinFolder(const std::string& folder, const std::string& name)
{
    // An empty folder gives the bare name, because adding a slash would turn it into a path from
    // the root.
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

BOOL MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return FALSE;
    std::error_code ec;
    // Creates the missing parent levels too, unlike MakeFolder. Its return value is false for a
    // folder that already exists, so the check below decides.
    std::filesystem::create_directories(folder, ec);
    return IsDirectory(folder) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- sensor kinds

BOOL IsTemperatureSensorType(WORD type)
{
    return (type == 1 || type == 15 || type == 4 || type == 10 || type == 11 || type == 200) ? TRUE : FALSE;
}

BOOL IsContactSensorType(WORD type)
{
    return (type == 5 || type == 3) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- ranges and gap lists

void NormalizeIndexRange(int* first, int* last, int count)
{
    if (!first || !last)
        return;
    if (*last < *first)
        std::swap(*first, *last);
    const auto inside = [count](int index) { return index >= 0 && index < count; };
    if (!inside(*first))
        *first = 0;
    if (!inside(*last))
        *last = count - 1;
}

// Keeps the parts of the gaps inside first..last and renumbers them from first. For 10..20, a gap
// 5..12 becomes 0..2 and a gap 18..30 becomes 8..10.
void ClipGapRanges(std::vector<PlotGapStruct>& gaps, int first, int last)
{
    if (last < first) {
        gaps.clear();
        return;
    }
    // Runs backwards, so erasing an entry does not shift those still to be visited.
    for (std::size_t i = gaps.size(); i-- > 0;) {
        PlotGapStruct& gap = gaps[i];
        if (gap.Start > last || gap.End < first) {
            gaps.erase(gaps.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        gap.Start = std::max(gap.Start, first) - first;
        gap.End = std::min(gap.End, last) - first;
    }
}

// Cuts a plot down to the samples first..last and renumbers what refers to them. The checks come
// before the first change, so FALSE leaves the plot as it was.
BOOL CropPlotSamples(CDataTreeBranch& plot, int first, int last)
{
    if (!plot.Values || !plot.Times)
        return FALSE;
    const int count = static_cast<int>(std::min(plot.Values->size(), plot.Times->size()));
    if (first < 0 || first > last || last >= count)
        return FALSE;
    FloatArray values(plot.Values->begin() + first, plot.Values->begin() + last + 1);
    FloatArray times(values.size());
    // The times become the plain sample numbers 0, 1, 2 and so on, whatever they were before.
    for (std::size_t i = 0; i < times.size(); ++i)
        times[i] = static_cast<float>(i);
    ClipGapRanges(plot.Gaps, first, last);
    std::vector<GraphTextAnnotation> kept;
    for (const GraphTextAnnotation& annotation : plot.Annotations) {
        // The casts are sound because first was checked to be at least 0. Annotations before first
        // are dropped here, so the subtraction below cannot wrap: for 100..200, point 150 becomes
        // 50.
        if (annotation.PointIndex < static_cast<DWORD>(first) || annotation.PointIndex > static_cast<DWORD>(last))
            continue;
        GraphTextAnnotation moved = annotation;
        moved.PointIndex -= static_cast<DWORD>(first);
        kept.push_back(std::move(moved));
    }
    plot.Annotations = std::move(kept);
    plot.Values = std::move(values);
    plot.Times = std::move(times);
    // The new sample 0 is the old sample first, so the start time is taken from there, using the
    // old start.
    plot.StartTime = SampleTimeAt(plot.StartTime, plot.IntervalSeconds, first);
    return TRUE;
}

// Builds a gap list from single indices given in rising order: 4, 5, 6 and 9 give 4..6 and 9..9.
// An index that does not directly follow the last gap starts a new one, even if it repeats an
// earlier index.
void AddGapIndex(std::vector<PlotGapStruct>& gaps, int index)
{
    // Excluding the largest int keeps the addition from overflowing.
    if (!gaps.empty() && gaps.back().End != INT32_MAX && index == gaps.back().End + 1) {
        gaps.back().End = index;
        return;
    }
    gaps.push_back(PlotGapStruct{index, index});
}

// Fills each gap with a straight line between its neighbours: 10, three missing samples and 18
// give a step of 8 / 4 = 2 and the values 12, 14 and 16. A gap at either end repeats its one
// neighbour. Gaps are filled in list order, so a neighbour may itself have been filled just
// before.
void InterpolateGaps(const std::vector<PlotGapStruct>& gaps, std::vector<float>& values)
{
    // The wide type leaves room for the additions to indices below, whatever a gap holds.
    const long long count = static_cast<long long>(values.size());
    double base = 0.0;
    double step = 0.0;
    for (const PlotGapStruct& gap : gaps) {
        // A gap from a file or a device may reach outside the samples: use what lies inside.
        const long long start = std::max<long long>(gap.Start, 0);
        const long long end = std::min<long long>(gap.End, count - 1);
        if (start > end)
            continue;
        if (start == 0) {
            step = 0.0;
            // A gap over the whole array has no neighbour; base then keeps its earlier value,
            // which is 0 for the first gap.
            if (end + 1 < count)
                base = values[static_cast<std::size_t>(end + 1)];
        } else if (end == count - 1) {
            step = 0.0;
            base = values[static_cast<std::size_t>(start - 1)];
        } else {
            base = values[static_cast<std::size_t>(start - 1)];
            step = (static_cast<double>(values[static_cast<std::size_t>(end + 1)]) - base) /
                   static_cast<double>(end - start + 1);
        }
        for (long long i = start; i <= end; ++i) {
            base += step;
            values[static_cast<std::size_t>(i)] = static_cast<float>(base);
        }
    }
}

int FindFirstIndexNotBelow(const std::vector<float>& times, double v)
{
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Times are compared by their whole part, so with times 0, 1.9 and 2 the position 1.5
        // gives index 2, because 1.9 counts as 1. When no time qualifies, the sample count is
        // returned.
        if (std::trunc(static_cast<double>(times[i])) >= v)
            return static_cast<int>(i);
    }
    return static_cast<int>(times.size());
}

// ---------------------------------------------------------------- texts

std::string TrimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // A text of blanks only ends here, so the search from the end below is sure to find a
    // character.
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string FormatFixed(double v, int decimals)
{
    decimals = std::clamp(decimals, 0, 100);
    // Large enough for any double: 309 digits, a sign, a point and 100 decimals come to 411
    // characters.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

namespace {

// 10^d as the float the trimming rule multiplies by, d = 0 .. 38 (beyond: infinity).
float TrimPower(int decimals)
{
    // Filled once, on the first call. The index is not checked here, so callers must pass 0 to
    // 100.
    static const auto powers = [] {
        std::array<float, 101> table{};
        for (int d = 0; d <= 100; ++d)
            table[static_cast<std::size_t>(d)] = std::pow(10.0f, static_cast<float>(d));
        return table;
    }();
    return powers[static_cast<std::size_t>(decimals)];
}

// The pairs of decimal digits 00 to 99.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint32_t POWERS_OF_TEN[] = {1u,      10u,      100u,      1000u,      10000u,
                                           100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// The decimal digits of n (at least one).
inline int DigitCount(std::uint32_t n)
{
    // 1233 / 4096 is just above log10(2): the estimate is the count or one below it.
    const int estimate = (32 - __builtin_clz(n | 1u)) * 1233 >> 12;
    // 999 and 1000 both have 10 bits and an estimate of 3; the comparison with 1000 leaves 3
    // digits for the first and gives 4 for the second. For 0 the estimate is 0, and the maximum
    // makes it 1 digit.
    return std::max(1, estimate + (n >= POWERS_OF_TEN[estimate] ? 1 : 0));
}

// n / 10^decimals with exactly `decimals` decimals (at least one digit before the point,
// "-" in front when negative) into out; the characters written.
inline std::size_t WriteScaledInteger(char* out, std::uint32_t n, int decimals, bool negative, char point)
{
    // At least one digit more than the decimals, so small numbers get leading zeros: 5 with 2
    // decimals takes 3 digits and becomes 0.05.
    const int digits = std::max(DigitCount(n), decimals + 1);
    const std::size_t length =
        static_cast<std::size_t>(digits) + (decimals > 0 ? 1u : 0u) + (negative ? 1u : 0u);
    // The length is known beforehand, so the text is written from its end backwards and stops
    // exactly at out. No terminator is added.
    char* at = out + length;
    int left = decimals;
    // The lowest digits of n are the decimals, so they go first: 12345 with 3 decimals writes 45,
    // then 3, the point, and 12.
    for (; left >= 2; left -= 2) {
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS + 2 * (n % 100), 2);
        n /= 100;
    }
    if (left == 1) {
        *--at = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (decimals > 0)
        *--at = point;
    while (n >= 100) {
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10) {
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS + 2 * n, 2);
    } else {
        *--at = static_cast<char>('0' + n);
    }
    if (negative)
        *--at = '-';
    return length;
}

// WriteFormatNumber for the values its quick way leaves: the trimming rule as it stands,
// then to_chars, which rounds the exact binary value as printf does.
[[gnu::noinline]] std::size_t WriteFormatNumberExactly(char* out, double v, int decimals, char point)
{
    const double scaled = v * static_cast<double>(TrimPower(decimals));
    // Beyond the range of a 64-bit integer (or not a number) there is nothing to trim.
    if (std::isfinite(scaled) && std::fabs(scaled) < 9.0e18) {
        long long n = static_cast<long long>(scaled);
        // A trailing zero among the scaled digits costs one decimal: 2.5 with 2 decimals gives
        // 250, then 25, and is written with 1 decimal.
        while (decimals > 0 && n % 10 == 0) {
            n /= 10;
            --decimals;
        }
    }
    // On failure 0 is returned, which callers treat as an empty text.
    const auto result = std::to_chars(out, out + FORMAT_NUMBER_MAX_LENGTH, v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return 0;
    if (point != '.')
        std::replace(out, result.ptr, '.', point);
    return static_cast<std::size_t>(result.ptr - out);
}

}  // namespace

// Writes v with at most the given decimals, without trailing zeros, and returns the number of
// characters; there is no terminator. The buffer must hold FORMAT_NUMBER_MAX_LENGTH characters,
// which the exact way may use in full.
std::size_t WriteFormatNumber(char* out, double v, int decimals, char point)
{
    // Most numbers: at most 8 decimals, below 10^9 once scaled. There 10^decimals is the
    // same in single and double precision, so one product serves the trimming and the
    // rounding; halves are exact there and rounding to nearest keeps order, so the rounded
    // product lies on the same side of a half as the exact one. A product within 10^-6 of
    // a half still goes the exact way.
    static constexpr double exact[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals >= 0 && decimals <= 8) {
        const double scaled = std::fabs(v) * exact[decimals];
        if (scaled < 1e9) {   // not a number and infinity fail this too
            auto n = static_cast<std::uint32_t>(scaled);
            // The sign is kept apart from the digits, so a small negative number keeps its minus:
            // -0.001 with 2 decimals gives -0, as to_chars does.
            const bool negative = std::signbit(v);
            // The zeros are judged before rounding: 3.001 with 2 decimals gives 300 and is written
            // as 3.
            if (decimals > 0 && n % 10 == 0) {
                // What the trimmed zeros leave is exact: the part cut off lies below a
                // tenth of the last decimal kept, so rounding keeps it as it is.
                do {
                    n /= 10;
                    --decimals;
                } while (decimals > 0 && n % 10 == 0);
                return WriteScaledInteger(out, n, decimals, negative, point);
            }
            const double fraction = scaled - static_cast<double>(n);
            // Rounding up comes after the trimming test, so 2.999 with 2 decimals gives 299, then
            // 300, and is written as 3.00.
            if (std::fabs(fraction - 0.5) > 1e-6)
                return WriteScaledInteger(out, n + (fraction > 0.5 ? 1u : 0u), decimals, negative, point);
        }
    }
    // Takes large numbers, NaN, infinities, near halves and more than 8 decimals. The clamp keeps
    // the index of TrimPower inside its table.
    return WriteFormatNumberExactly(out, v, std::clamp(decimals, 0, 100), point);
}

void AppendFormatNumber(std::string& out, double v, int decimals, char point)
{
    char text[FORMAT_NUMBER_MAX_LENGTH];
    out.append(text, WriteFormatNumber(text, v, decimals, point));
}

std::string FormatNumber(double v, int decimals, BOOL sign)
{
    std::string text;
    AppendFormatNumber(text, v, decimals);
    // Zero gets a plus as well, which the time zone list relies on for GMT+0.
    if (sign && (text.empty() || text.front() != '-'))
        text.insert(text.begin(), '+');
    return text;
}

void FormatNumber(std::string& out, double v, int decimals, BOOL sign)
{
    out = FormatNumber(v, decimals, sign);
}

std::string FormatSampleValue(double v)
{
    // The reserved values are tested before formatting, since they would otherwise appear as
    // ordinary numbers.
    if (v == SAMPLE_NOT_AVAILABLE)
        return "N/A";
    if (v == SAMPLE_BELOW_LIMIT)
        return "Below Limit";
    if (v == SAMPLE_ABOVE_LIMIT)
        return "Above Limit";
    // Trailing zeros go, so 2.50 is shown as 2.5, unlike the texts that come from FormatFixed.
    return FormatNumber(v, 2, FALSE);
}

void FormatSampleValue(std::string& out, double v)
{
    out = FormatSampleValue(v);
}

// Gives the text of one sample and the colour that marks its alarm state. An index outside the
// values returns FALSE with an empty text and black.
BOOL GetSampleTextAndColor(const CDataTreeBranch& plot, int index, int decimals, BOOL celsius,
                           const ContactTextsStruct& contactTexts, std::string& text, COLORREF& colour)
{
    text.clear();
    colour = SAMPLE_COLOR_BLACK;
    if (!plot.Values || index < 0 || static_cast<std::size_t>(index) >= plot.Values->size())
        return FALSE;

    const double v = (*plot.Values)[static_cast<std::size_t>(index)];
    const double low = plot.LowAlarm;
    const double high = plot.HighAlarm;
    const WORD type = plot.SensorType;

    // The order matters: a dew-point plot stays black whatever its levels, and contacts are
    // matched by equality before the range tests. A value equal to a level is not an alarm in
    // those range tests. The levels are compared with the stored value, before any conversion to
    // Fahrenheit.
    if (plot.DewPointSource != 0)
        colour = SAMPLE_COLOR_BLACK;
    else if (type == 5)
        colour = v == high ? SAMPLE_COLOR_RED : (v == low ? SAMPLE_COLOR_BLUE : SAMPLE_COLOR_BLACK);
    else if (type == 3)
        colour = v == low ? SAMPLE_COLOR_RED : SAMPLE_COLOR_BLACK;
    else if (v < low)
        colour = SAMPLE_COLOR_BLUE;
    else if (v > high)
        colour = SAMPLE_COLOR_RED;

    // Any value other than 0 shows the close text here, whereas ContactStateText shows Off for
    // values other than 0 and 1.
    if (IsContactSensorType(type))
        text = v == 0.0 ? contactTexts.OpenText : contactTexts.CloseText;
    else if (IsTemperatureSensorType(type) && !celsius)
        text = FormatFixed(CelsiusToFahrenheit(v), decimals);
    else
        text = FormatFixed(v, decimals);
    return TRUE;
}

void GetAlarmLevelTexts(const CDataTreeBranch* plot, BOOL celsius, const ContactTextsStruct& contactTexts,
                        std::string& title, std::string& high, std::string& low)
{
    title.clear();
    high.clear();
    low.clear();
    if (!plot)
        return;

    const WORD type = plot->SensorType;
    const bool fahrenheit = IsReportTemperatureType(type) && !celsius;
    const bool contact = IsContactSensorType(type) != FALSE;

    title = AlarmLevelTitle(*plot, fahrenheit);

    // The dew-point type gets a title but no level texts.
    if (type == 200)
        return;

    if (!contact) {
        const double highLevel = fahrenheit ? CelsiusToFahrenheit(plot->HighAlarm) : plot->HighAlarm;
        const double lowLevel = fahrenheit ? CelsiusToFahrenheit(plot->LowAlarm) : plot->LowAlarm;
        high = "High = " + FormatFixed(highLevel, 2);
        low = "Low = " + FormatFixed(lowLevel, 2);
        return;
    }
    // A contact has one level text, returned in low, while high stays empty. Type 5 takes it from
    // HighAlarm and the other contact type from LowAlarm.
    if (type == 5)
        low = "Alarm level = " + ContactStateText(plot->HighAlarm, contactTexts);
    else
        low = ContactStateText(plot->LowAlarm, contactTexts);
}

void GetPlotAlarmLevelParts(const CDataTreeBranch* plot, BOOL celsius, const ContactTextsStruct& contactTexts,
                            std::string& title, std::string& levels)
{
    title.clear();
    levels.clear();
    // Unlike GetAlarmLevelTexts, this leaves the title empty too for type 200, so
    // GetPlotAlarmLevelText returns an empty text for it.
    if (!plot || plot->SensorType == 200)
        return;
    const WORD type = plot->SensorType;
    const bool fahrenheit = IsReportTemperatureType(type) && !celsius;
    title = AlarmLevelTitle(*plot, fahrenheit);
    if (IsContactSensorType(type)) {
        levels = "Alarm level = " + ContactStateText(type == 5 ? plot->HighAlarm : plot->LowAlarm, contactTexts);
    } else {
        const double low = fahrenheit ? CelsiusToFahrenheit(plot->LowAlarm) : plot->LowAlarm;
        const double high = fahrenheit ? CelsiusToFahrenheit(plot->HighAlarm) : plot->HighAlarm;
        levels = "Low = " + FormatFixed(low, 2) + "   High = " + FormatFixed(high, 2);
    }
}

void GetPlotAlarmLevelText(std::string& out, const CDataTreeBranch* plot, BOOL celsius,
                           const ContactTextsStruct& contactTexts, const std::string& decimalPoint)
{
    out.clear();
    std::string title;
    std::string levels;
    GetPlotAlarmLevelParts(plot, celsius, contactTexts, title, levels);
    if (title.empty() && levels.empty())
        return;

    // The title takes 30 characters (a longer one stays whole).
    constexpr std::size_t TITLE_WIDTH = 30;
    // Counting characters instead of bytes keeps the columns level: a title T1(°F) has 7 bytes but
    // 6 characters, and gets 24 blanks.
    const std::size_t characters = static_cast<std::size_t>(
        std::count_if(title.begin(), title.end(), [](char c) { return !IsUtf8ContinuationByte(c); }));
    if (characters < TITLE_WIDTH)
        title.append(TITLE_WIDTH - characters, ' ');

    std::string shown;
    // Only the levels get the chosen decimal point; a dot in the plot's name stays as it is.
    for (char c : levels) {
        if (c == '.')
            shown += decimalPoint;
        else
            shown += c;
    }
    out = title + shown;
}
