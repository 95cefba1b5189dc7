#pragma once
// The cradle log files. While CSV logging is on, every status frame a cradle sends is
// written as a time and a hexadecimal dump into one CSV file per cradle ID, and a short
// entry goes into the rotating summary log. All files of one logging period live in a
// folder named after the moment logging started:
//
//   <program folder>/Corvanta Log Files/December-17-2026 09.57/Cradle ID 3.csv
//   <program folder>/Corvanta Log Files/December-17-2026 09.57 Summary Log.csv
//
// Lines end in CR LF. A file that cannot be opened is traced and logging goes on without
// it. The protocol engine owns one CCradleLogs.
#include "platform/Clock.h"
#include "platform/Types.h"
#include "storage/RotatingLog.h"

#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

constexpr int CRADLE_LOG_ID_COUNT = 201;   // cradle IDs 0 (frames that failed their checksum) to 200
constexpr UINT SUMMARY_LOG_ENTRY_WIDTH = 25;
constexpr const char* CRADLE_LOG_FOLDER = "Corvanta Log Files";
constexpr const char* SUMMARY_ENTRY_LABEL = "Cradle";

class CCradleLogs {
public:
    CCradleLogs();
    ~CCradleLogs();
    CCradleLogs(const CCradleLogs&) = delete;
    CCradleLogs& operator=(const CCradleLogs&) = delete;

    struct FileCloser {
        void operator()(std::FILE* file) const
        {
            if (file)
                std::fclose(file);
        }
    };

    std::string LogFolder;              // folder of the current logging period, no trailing "/"
    BYTE LogFolderCreated = 0;          // the folder was made and the summary log opened
    BYTE LogActive = 0;                 // a frame was logged since logging was last switched off
    CRotatingLog SummaryLog;
    std::array<std::unique_ptr<std::FILE, FileCloser>, CRADLE_LOG_ID_COUNT> CradleLogFiles;
    std::array<BYTE, CRADLE_LOG_ID_COUNT> CradleLogFileOpen{};

    // One log text (time, dump, "\n") for that cradle ID: a summary entry, and the line at the
    // end of the cradle's file. maxEntries: the settings' SummaryLogMaxEntries. FALSE, nothing
    // written, for an ID outside 0-200.
    BOOL WriteCradleLog(short cradleId, const std::string& text, UINT maxEntries);
    // CSV logging was switched off: every cradle file is closed and the next logged frame
    // starts a new folder (the summary log is closed by the log-file settings).
    void StopLogging();
    // The main window closes: the cradle files and, when this run made a folder, the
    // summary log.
    void CloseAll();

    // "%B-%d-%Y %H.%M" with the English month name: December-17-2026 09.57.
    static std::string FolderName(const LocalDateTime& time);
    // The log text of one frame: "hh:mm:ss," the dump and "\n".
    static std::string LogText(const LocalDateTime& time, std::span<const BYTE> frame);
    // "\n", the label, " ", the ID, ", " and the text.
    static std::string SummaryEntry(short cradleId, const std::string& text);
    std::string SummaryLogPath() const { return LogFolder + " Summary Log.csv"; }
    std::string CradleLogPath(int cradleId) const;

private:
    void StartPeriod(UINT maxEntries);
    std::FILE* CradleFile(int cradleId);
};
