/*
 * Keeps a log as a ring inside one file that stays open between calls. Open writes the header and
 * notes where it ends; AddEntry writes at WritePosition, which is where the previous end marker
 * starts, so a new entry overwrites the old marker and puts its own behind it. Once EntryCount has
 * reached MaxEntries, writing resumes at HeaderEnd. Positions are read back from the stream,
 * because WriteText stores more bytes than it is given when the text holds line feeds.
 */
#include "storage/RotatingLog.h"

#include "platform/TextCodec.h"
#include "storage/Settings.h"

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Seeking, telling and cutting an open stream at 64-bit positions.
#ifdef _WIN32
int SeekTo(std::FILE* f, std::int64_t pos) { return ::_fseeki64(f, pos, SEEK_SET); }
std::int64_t TellOf(std::FILE* f) { return ::_ftelli64(f); }
// Works on the descriptor beneath the stream's buffer, so callers flush first. Both platform forms
// return 0 on success.
int CutAt(std::FILE* f, std::int64_t size) { return ::_chsize_s(::_fileno(f), size) == 0 ? 0 : -1; }
#else
int SeekTo(std::FILE* f, std::int64_t pos) { return ::fseeko(f, static_cast<off_t>(pos), SEEK_SET); }
std::int64_t TellOf(std::FILE* f) { return ::ftello(f); }
int CutAt(std::FILE* f, std::int64_t size) { return ::ftruncate(::fileno(f), static_cast<off_t>(size)); }
#endif

constexpr const char* MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

std::string TwoDigits(int v)
{
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}


int CauseOf(int osError)
{
    switch (osError) {
    case ENOENT:
    case ENOTDIR:
        return CLogFileException::CAUSE_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return CLogFileException::CAUSE_ACCESS_DENIED;
    default:
        return CLogFileException::CAUSE_GENERIC;
    }
}

}  // namespace

CLogFileException::CLogFileException(int cause, int osError, std::string fileName)
    : std::runtime_error("cannot create the log file " + fileName + ": " + std::strerror(osError)),
      Cause(cause),
      OsError(osError),
      FileName(std::move(fileName))
{
}

CRotatingLog::CRotatingLog() = default;

CRotatingLog::~CRotatingLog()
{
    Close();
}

std::string CRotatingLog::FormatHeaderTime(const LocalDateTime& time)
{
    // A month outside 1 to 12 is written as January, which keeps the index inside the name table.
    const int month = time.Month >= 1 && time.Month <= 12 ? time.Month : 1;
    return std::string(MONTH_NAMES[month - 1]) + "-" + TwoDigits(time.Day) + "-" + std::to_string(time.Year) + ", " +
           TwoDigits(time.Hour) + ":" + TwoDigits(time.Minute);
}

void CRotatingLog::Open(const std::string& strFileName, UINT nMaxEntries, UINT nMaxLineLength)
{
    Close();
    MaxEntries = nMaxEntries;
    MaxLineLength = nMaxLineLength;
    EntryCount = 0;

    // Binary mode matters on Windows: WriteText adds the CR itself, and text mode would add a
    // second one.
    File = std::fopen(strFileName.c_str(), "w+b");
    if (!File) {
        // Saved at once, before another library call can change errno.
        const int err = errno;
        throw CLogFileException(CauseOf(err), err, strFileName);
    }
    FileName = strFileName;
    WriteHeader();
    HeaderEnd = WritePosition = Tell();
}

BOOL CRotatingLog::AddEntry(const std::string& strEntry)
{
    if (!File)
        return FALSE;
    // One byte per character in the file, so the width counts bytes.
    std::string text = Utf8ToCp1252(strEntry);
    if (text.size() > MaxLineLength)
        text.resize(MaxLineLength);

    std::int64_t start = WritePosition;
    DWORD count = EntryCount + 1;
    // With MaxEntries 3, the first three calls find counts 0, 1 and 2 and append; the fourth finds
    // 3, cuts the file at WritePosition, writes at HeaderEnd and leaves the count at 1. A limit of
    // 0 behaves like 1.
    if (EntryCount >= MaxEntries) {
        // The pass is complete: drop the marker and what followed the newest entry, and go
        // back over the oldest entries from the top.
        if (std::fflush(File) != 0 || CutAt(File, WritePosition) != 0)
            return FALSE;
        start = HeaderEnd;
        count = 1;
    }
    if (SeekTo(File, start) != 0 || !WriteText(text) || std::fflush(File) != 0)
        return FALSE;
    // Taken before the marker is written, so the next entry starts on top of it. Position and
    // count move only after the entry is flushed: a failed entry is not counted, and the next call
    // starts from the same place.
    WritePosition = Tell();
    EntryCount = count;
    if (!WriteText(END_MARKER) || std::fflush(File) != 0)
        return FALSE;
    return TRUE;
}

void CRotatingLog::Close()
{
    if (File) {
        std::fclose(File);
        File = nullptr;
    }
    FileName.clear();
}

void CRotatingLog::ApplySettings(UINT nMaxEntries, BOOL summaryLogEnabled, BOOL summaryLogLimited)
{
    if (!summaryLogEnabled) {
        Close();
        return;
    }
    // A closed log is not opened here and does not take over the limit; that comes with the next
    // Open.
    if (!File)
        return;
    if (!summaryLogLimited) {
        MaxEntries = UNLIMITED_ENTRIES;
        return;
    }
    // An unchanged limit must return here, otherwise applying the same settings again would empty
    // the log.
    if (nMaxEntries == MaxEntries)
        return;

    // A new limit starts the ring again on an emptied file.
    std::fflush(File);
    // Cutting does not move the stream's position, so the rewind must follow; without it the
    // header would land at the old offset behind a gap. If the cut fails, the ring goes on under
    // its old limit.
    if (CutAt(File, 0) != 0)
        return;
    std::rewind(File);
    MaxEntries = nMaxEntries;
    WriteHeader();
    HeaderEnd = WritePosition = Tell();
    EntryCount = 0;
}

void CRotatingLog::ApplySettings(UINT nMaxEntries, const CSettings& settings)
{
    ApplySettings(nMaxEntries, settings.SummaryLogEnabled != 0, settings.SummaryLogLimited != 0);
}

bool CRotatingLog::WriteHeader()
{
    return WriteText(std::string(HEADER_TITLE) + FormatHeaderTime(Clock().Now()) + "\n\n") && std::fflush(File) == 0;
}

// Windows-1252 bytes (the header and the marker are plain ASCII); line feeds are stored as
// CR LF, as in a text file of the program's Windows origin.
bool CRotatingLog::WriteText(const std::string& text)
{
    std::string stored;
    stored.reserve(text.size() + 8);
    for (char c : text) {
        // The end marker, for example, has 25 characters but takes 26 bytes in the file.
        if (c == '\n')
            stored += '\r';
        stored += c;
    }
    return std::fwrite(stored.data(), 1, stored.size(), File) == stored.size();
}

std::int64_t CRotatingLog::Tell() const
{
    const std::int64_t pos = TellOf(File);
    return pos < 0 ? 0 : pos;
}
