/*
 * Turns the plots of a data set into a text table and writes it to disk in one go.
 * WriteTextLogFile first checks the folder and the time of the last sample, then builds the file
 * name and the text and hands over the converted bytes. The first plot that is not null rules the
 * table: its start, interval, times and gaps decide which lines exist, while the other plots only
 * add fields to them.
 */
#include "storage/DownloadTextLog.h"

#include "core/CommonHelpers.h"
#include "platform/Files.h"
#include "platform/Prompts.h"
#include "platform/TextCodec.h"
#include "storage/OwnTimes.h"

#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

constexpr int TWO_DAYS_SECONDS = 172800;
constexpr std::size_t MAX_ERROR_TEXT = 250;

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string SampleText(const CDataTreeBranch& plot, float v, const CSettings& settings)
{
    const WORD type = plot.SensorType;
    if (IsContactSensorType(type)) {
        const SensorTypeStruct& row = settings.SensorTypes[type];
        // Only an exact 0 counts as open; every other value, a reserved marker too, gives the
        // close text.
        return v == 0.0f ? row.OpenText : row.CloseText;
    }
    // A reserved value is a marker, not a temperature: it is written as it stands.
    if (IsTemperatureSensorType(type) && settings.Celsius == 0 && !IsReservedSampleValue(v))
        return FormatFixed(CelsiusToFahrenheit(v), 2);
    return FormatFixed(v, 2);
}

}  // namespace

int TextLogWindow(WORD intervalSeconds)
{
    // Whole division rounds down: 60 s gives 2880 samples, 7 s gives 24685.
    return intervalSeconds == 0 ? 0 : TWO_DAYS_SECONDS / intervalSeconds;
}

std::string ReplaceFileNameCharacters(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative, pass
        // the test below 0x20 and be dropped from UTF-8 text.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            continue;
        // The C1 controls U+0080 to U+009F (UTF-8 C2 80 to C2 9F): the five bytes that
        // Windows-1252 leaves undefined decode to them.
        if (u == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                // Skips the second byte together with the first, so no stray half of a character
                // is left. C2 85 goes, while C2 B0 (the degree sign) is kept.
                ++i;
                continue;
            }
        }
        switch (c) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            out += '_';
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string MakeTextLogFileName(const CPreciseTime& start, const std::string& comment, DWORD serialNumber)
{
    char head[64];
    std::snprintf(head, sizeof head, "TMP %2d-%2d-%4d ", start.GetMonth(), start.GetDay(), start.GetYear());
    char tail[32];
    std::snprintf(tail, sizeof tail, " #%lu.txt", static_cast<unsigned long>(serialNumber));
    // Only the comment needs cleaning, as head and tail hold nothing but fixed text and numbers.
    // For March 9, 2024, the comment " Lab/1 " and serial number 77 the name is "TMP  3- 9-2024
    // Lab_1 #77.txt".
    return head + ReplaceFileNameCharacters(Trimmed(comment)) + tail;
}

std::string FormatTextLogDate(const CPreciseTime& time, int dateFormat)
{
    if (dateFormat == 4) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", time.GetMonth(), time.GetDay(), time.GetYear());
        return time.IsValid() ? std::string(text) : std::string();
    }
    // Format 4 has returned by now, so this catches only numbers outside the settings' range and
    // gives them format 0.
    if (dateFormat < 0 || dateFormat > 4)
        dateFormat = 0;
    return time.Format(static_cast<short>(dateFormat), true);
}

std::string FormatTextLog(const std::vector<const CDataTreeBranch*>& plots, int firstSample,
                          const CSettings& settings)
{
    std::string text;
    const CDataTreeBranch* firstPlot = nullptr;
    for (const CDataTreeBranch* plot : plots) {
        if (plot) {
            firstPlot = plot;
            break;
        }
    }
    if (!firstPlot)
        return text;

    const FloatArray& times = OwnTimes(*firstPlot);
    const CPreciseTime& start = OwnStartTime(*firstPlot);
    const WORD interval = IntervalOf(*firstPlot);
    const std::vector<PlotGapStruct>& gaps = firstPlot->Gaps;
    std::size_t gap = 0;

    const int count = static_cast<int>(times.size());
    // A negative firstSample starts at 0; one at or past the end gives an empty text.
    for (int i = firstSample < 0 ? 0 : firstSample; i < count; ++i) {
        const double t = times[static_cast<std::size_t>(i)];
        if (!gaps.empty()) {
            // The gap index only moves forward, which relies on times and gaps both ascending.
            // With gaps 10-20 and 50-60, t = 30 moves on to the second gap and, lying before its
            // start, still gets a line. Both ends of a gap count as inside it.
            while (gap + 1 < gaps.size() && t > gaps[gap].End)
                ++gap;
            if (gaps[gap].Start <= t && t <= gaps[gap].End)
                continue;
        }
        // The time comes from the sample's index, not from times[i], which serves only for the gap
        // test.
        const CPreciseTime when = SampleTimeAt(start, interval, i);
        text += FormatTextLogDate(when, settings.DateFormat);
        text += '~';
        text += when.FormatTimeOfDay();
        text += '~';
        bool firstField = true;
        for (const CDataTreeBranch* plot : plots) {
            if (!plot)
                continue;
            // The separator is written even if the value turns out to be missing, so later columns
            // stay in place: 21.50, nothing and 3.00 give "21.50~~3.00". A null plot gets no
            // column at all.
            if (!firstField)
                text += '~';
            firstField = false;
            if (plot->Values && i < static_cast<int>(plot->Values->size()))
                text += SampleText(*plot, (*plot->Values)[static_cast<std::size_t>(i)], settings);
        }
        text += "\r\n";
    }
    return text;
}

BOOL WriteTextLogFile(const std::vector<const CDataTreeBranch*>& plots, const std::string& comment,
                      DWORD serialNumber, int firstSample, const CSettings& settings, IDataSetSink* sink)
{
    const CDataTreeBranch* firstPlot = nullptr;
    for (const CDataTreeBranch* plot : plots) {
        if (plot) {
            firstPlot = plot;
            break;
        }
    }
    if (!firstPlot)
        return FALSE;

    // Takes the text by value because it may cut it; the dots come on top of the 250 bytes.
    // Without a sink the error shows only in the FALSE result.
    auto showOpenError = [sink](std::string why) {
        if (why.size() > MAX_ERROR_TEXT)
            why.resize(MAX_ERROR_TEXT);
        if (sink)
            sink->ShowBusyMessage(why + "...");
    };

    // With an empty folder the path would be the bare file name, resolved against the current
    // directory.
    if (settings.TextFilesFolder.empty()) {
        showOpenError("No folder is set for the text files");
        return FALSE;
    }
    const std::filesystem::path folder(settings.TextFilesFolder);
    if (!MakeFolders(settings.TextFilesFolder)) {
        showOpenError("Cannot create the folder " + folder.string());
        return FALSE;
    }

    // Every line needs the time of its sample: a recording that runs beyond the time range
    // gives no log.
    const CPreciseTime& start = OwnStartTime(*firstPlot);
    const auto samples = static_cast<std::int64_t>(OwnTimes(*firstPlot).size());
    // Times grow with the index, so testing the last sample covers all of them; without samples
    // there is no last index to test.
    if (samples > 0 && start.IsValid() && !SampleTimeAt(start, IntervalOf(*firstPlot), samples - 1).IsValid()) {
        showOpenError("The sample times lie beyond the time range");
        return FALSE;
    }

    const std::string name = MakeTextLogFileName(start, comment, serialNumber);
    const std::string text = Utf8ToCp1252(FormatTextLog(plots, firstSample, settings));
    const std::vector<BYTE> bytes(text.begin(), text.end());
    std::string error;
    if (!ReplaceFileAtomically(folder / name, bytes, &error)) {
        // The start of the error text alone picks the message box or the busy-message window, so
        // this prefix must keep matching the wording ReplaceFileAtomically uses.
        if (error.rfind("cannot write", 0) == 0)
            ShowMessage("Unable to save grid list", MSG_TYPE_OK);
        else
            showOpenError(error);
        return FALSE;
    }
    return TRUE;
}
