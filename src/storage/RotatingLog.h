#pragma once
// A text file kept as a ring of short entries: once MaxEntries entries are written, the
// next one goes back over the oldest, right after the header. An end marker after the
// newest entry shows where the ring ends. The cradles' summary log is one.
//
// Layout (8-bit Windows-1252 text, a character it lacks written as "?"; lines end in CR LF;
// positions count the stored bytes):
//   "Corvanta Log File" CRLF  "<Month>-<dd>-<yyyy>, hh:mm" CRLF CRLF     the header
//   entries, each cut to MaxLineLength bytes (characters), with no separator of their own
//   ",\t<--- LAST ENTRY" CRLF "\t `~*~`"                                 the end marker
//   in later passes, the rest of the previous pass's entries
//
// The file is rewritten in place (not replaced as a whole); it never grows past the header,
// MaxEntries entries of MaxLineLength characters and the marker.
#include "platform/Clock.h"
#include "platform/Types.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

class CSettings;

// A log file that could not be created.
class CLogFileException : public std::runtime_error {
public:
    CLogFileException(int cause, int osError, std::string fileName);

    int Cause;              // what went wrong (CAUSE_*)
    int OsError;            // errno of the failed call
    std::string FileName;

    static constexpr int CAUSE_GENERIC = 1;
    static constexpr int CAUSE_FILE_NOT_FOUND = 2;
    static constexpr int CAUSE_ACCESS_DENIED = 5;
};

class CRotatingLog {
public:
    static constexpr const char* HEADER_TITLE = "Corvanta Log File\n";
    static constexpr const char* END_MARKER = ",\t<--- LAST ENTRY\n\t `~*~`";
    // The entry count ApplySettings gives a log without a limit.
    static constexpr DWORD UNLIMITED_ENTRIES = 1000000;

    CRotatingLog();
    virtual ~CRotatingLog();
    CRotatingLog(const CRotatingLog&) = delete;
    CRotatingLog& operator=(const CRotatingLog&) = delete;

    DWORD EntryCount = 0;            // entries written in the current pass of the ring
    std::int64_t HeaderEnd = 0;      // first byte after the header
    std::int64_t WritePosition = 0;  // first byte after the newest entry (the marker's start)
    std::string FileName;            // the open file; empty = closed
    std::FILE* File = nullptr;
    DWORD MaxLineLength = 0;         // an entry is cut to this many bytes (one a character)
    DWORD MaxEntries = 0;            // entries per pass of the ring

    // Creates (or empties) the file and writes the header with the clock's local time. A
    // log that is open is closed first. Throws CLogFileException when the file cannot be
    // created; the log is then closed.
    void Open(const std::string& strFileName, UINT nMaxEntries, UINT nMaxLineLength);
    // Writes one entry (UTF-8, written in Windows-1252) and the end marker after it. FALSE
    // when the log is closed or the file could not be written.
    BOOL AddEntry(const std::string& strEntry);
    void Close();
    // Logging off closes the log; without a limit the ring takes 1,000,000 entries and the
    // file stays as it is; a new limit starts the ring again on an emptied file.
    void ApplySettings(UINT nMaxEntries, BOOL summaryLogEnabled, BOOL summaryLogLimited);
    // The same with the settings' SummaryLogEnabled and SummaryLogLimited.
    void ApplySettings(UINT nMaxEntries, const CSettings& settings);

    BOOL IsOpen() const { return File != nullptr; }

    // The header's date line of a time: "%B-%d-%Y, %H:%M" with the English month name.
    static std::string FormatHeaderTime(const LocalDateTime& time);

private:
    bool WriteText(const std::string& text);
    bool WriteHeader();
    std::int64_t Tell() const;
};
