/*
 * Logs cradle frames to one CSV file per cradle and to a shared summary log. WriteCradleLog drives
 * it: the first accepted frame starts a period through StartPeriod, which fixes the folder that
 * the file paths are built from, and a cradle's file is opened on its first line and then kept
 * open. LogFolderCreated marks a running period, and StopLogging clears it so that the next frame
 * starts another.
 */
#include "logger/CradleLogs.h"

#include "core/CommonHelpers.h"
#include "logger/CradleStatus.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// Text as a file the program writes for people holds it: every "\n" as CR LF.
std::string WithCrLf(const std::string& text)
{
    // Expects bare line feeds: a text that already held CR LF would come out with two CRs.
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

CCradleLogs::CCradleLogs() = default;

CCradleLogs::~CCradleLogs() = default;

std::string CCradleLogs::FolderName(const LocalDateTime& t)
{
    // A month outside 1-12 is written as January, which keeps the table index within 0-11.
    const int month = t.Month >= 1 && t.Month <= 12 ? t.Month : 1;
    char text[64];
    // The time uses a dot because Windows allows no colon in file names. Two periods begun in the
    // same minute get the same folder, and the cradle files there are continued.
    std::snprintf(text, sizeof text, "%s-%02d-%04d %02d.%02d", MONTH_NAMES[month - 1], t.Day, t.Year, t.Hour, t.Minute);
    return text;
}

std::string CCradleLogs::LogText(const LocalDateTime& t, std::span<const BYTE> frame)
{
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
    std::string text = time;
    text += ',';
    text += HexDump(frame);
    text += '\n';
    return text;
}

std::string CCradleLogs::SummaryEntry(short cradleId, const std::string& text)
{
    return std::string("\n") + SUMMARY_ENTRY_LABEL + " " + std::to_string(cradleId) + ", " + text;
}

std::string CCradleLogs::CradleLogPath(int cradleId) const
{
    return LogFolder + "/Cradle ID " + std::to_string(cradleId) + ".csv";
}

void CCradleLogs::StartPeriod(UINT maxEntries)
{
    std::string program = GetApplicationDirectory();
    LogFolder = program + CRADLE_LOG_FOLDER + "/" + FolderName(Clock().Now());
    std::error_code error;
    std::filesystem::create_directories(LogFolder, error);
    if (error)
        TraceLog("Cradle log folder " + LogFolder + " cannot be created: " + error.message());
    try {
        SummaryLog.Open(SummaryLogPath(), maxEntries, SUMMARY_LOG_ENTRY_WIDTH);
    } catch (const CLogFileException& e) {
        TraceLog(e.what());
    }
    // Set even when the folder or the summary log failed, so a period is started once and not
    // again with every frame.
    LogFolderCreated = 1;
}

std::FILE* CCradleLogs::CradleFile(int cradleId)
{
    const auto id = static_cast<std::size_t>(cradleId);
    if (CradleLogFileOpen[id] && CradleLogFiles[id])
        return CradleLogFiles[id].get();
    const std::string path = CradleLogPath(cradleId);
    // Created when missing; an existing file keeps its lines and new ones go after them.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        TraceLog("Cradle log " + path + " cannot be opened: " + std::strerror(errno));
        return nullptr;
    }
    CradleLogFiles[id].reset(file);
    CradleLogFileOpen[id] = 1;
    return file;
}

BOOL CCradleLogs::WriteCradleLog(short cradleId, const std::string& text, UINT maxEntries)
{
    // CradleFile indexes its arrays with this ID unchecked, so the range is settled here, before a
    // period is started.
    if (cradleId < 0 || cradleId >= CRADLE_LOG_ID_COUNT) {
        TraceLog("Cradle log for ID " + std::to_string(cradleId) + " refused");
        return FALSE;
    }
    LogActive = 1;
    if (!LogFolderCreated)
        StartPeriod(maxEntries);
    if (SummaryLog.IsOpen())
        SummaryLog.AddEntry(SummaryEntry(cradleId, text));
    if (std::FILE* file = CradleFile(cradleId)) {
        // The file is open in binary mode, which adds no carriage returns of its own.
        const std::string line = WithCrLf(text);
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fflush(file) != 0)
            TraceLog("Cradle log " + CradleLogPath(cradleId) + " cannot be written");
    }
    // TRUE means only that the ID was accepted; a failed write is traced, not returned.
    return TRUE;
}

void CCradleLogs::StopLogging()
{
    for (int id = 0; id < CRADLE_LOG_ID_COUNT; ++id) {
        CradleLogFiles[static_cast<std::size_t>(id)].reset();
        CradleLogFileOpen[static_cast<std::size_t>(id)] = 0;
    }
    LogFolderCreated = 0;
    LogActive = 0;
}

void CCradleLogs::CloseAll()
{
    for (int id = 0; id < CRADLE_LOG_ID_COUNT; ++id) {
        CradleLogFiles[static_cast<std::size_t>(id)].reset();
        CradleLogFileOpen[static_cast<std::size_t>(id)] = 0;
    }
    // After StopLogging the flag is 0, and the summary log is left alone here.
    if (LogFolderCreated)
        SummaryLog.Close();
}
