/*
 * Drives a log file that holds a limited number of entries and compares its exact bytes after each
 * step. Open writes a dated header, AddEntry puts an entry and an end marker behind it, and a full
 * ring continues again right after the header. HeaderEnd, WritePosition and EntryCount are checked
 * beside the bytes, because the next entry's place depends on them. The file is read while the log
 * is still open, so an entry must have reached it when AddEntry returns. A virtual clock makes the
 * date in the header predictable.
 */
#include "storage/RotatingLog.h"

#include "platform/VirtualClock.h"
#include "storage/Settings.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string HEADER = "Corvanta Log File\r\nJanuary-05-2026, 12:00\r\n\r\n";
// 26 bytes long; the ring tests count with this length when they work out what a new entry covers.
const std::string MARKER = ",\t<--- LAST ENTRY\r\n\t `~*~`";

class RotatingLogTest : public CStoreFolderTest {
protected:
    // The base fixture runs first because Path is built from its Home folder, and the clock is
    // installed before a log is opened because the header carries the current time.
    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        VirtualClock.Install();   // 2026-01-05 12:00
        Path = (Home / "January-05-2026 12.00 Summary Log.csv").string();
    }
    std::string Contents() const
    {
        const auto b = ReadWholeFile(Path);
        return b ? std::string(b->begin(), b->end()) : std::string();
    }
    // Counts the entries of Linux's /proc/self/fd. The descriptor used for the listing itself is
    // counted too, but equally in each call, so differences between two counts are exact.
    static int OpenFileDescriptors()
    {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    }

    CVirtualClock VirtualClock;
    std::string Path;
};

}  // namespace

TEST_F(RotatingLogTest, HeaderEntriesAndEndMarker)
{
    CRotatingLog log;
    EXPECT_FALSE(log.IsOpen());
    log.Open(Path, 3, 25);
    EXPECT_EQ(log.FileName, Path);
    EXPECT_EQ(Contents(), HEADER);
    EXPECT_EQ(log.HeaderEnd, static_cast<std::int64_t>(HEADER.size()));
    EXPECT_EQ(log.WritePosition, log.HeaderEnd);
    EXPECT_EQ(log.EntryCount, 0u);

    EXPECT_TRUE(log.AddEntry("\nCradle 1, ok"));
    // The line feed counts toward the width, so 24 visible characters remain; it is stored as CR
    // LF, which makes the entry 26 bytes in the file.
    EXPECT_TRUE(log.AddEntry("\nDownload 12, complete and stored"));   // 33 characters: cut to 25
    EXPECT_EQ(Contents(), HEADER + "\r\nCradle 1, ok" + "\r\nDownload 12, complete an" + MARKER);
    EXPECT_EQ(log.EntryCount, 2u);
    // The position lies at the start of the marker, so the next entry overwrites it.
    EXPECT_EQ(log.WritePosition, static_cast<std::int64_t>(Contents().size() - MARKER.size()));

}

TEST_F(RotatingLogTest, EntriesAreWindows1252TextCutByBytes)
{
    // "°C" is two bytes in the file, "€" one (0x80); a character Windows-1252 lacks is "?".
    const struct {
        const char* Entry;   // UTF-8
        UINT Width;
        std::string Stored;  // the bytes of the entry in the file
    } cases[] = {
        {"\n21.5\xC2\xB0" "C", 25, "\r\n21.5\xB0" "C"},
        {"\n\xC2\xB0" "C\xC2\xB0" "C\xC2\xB0" "C", 4, "\r\n\xB0" "C\xB0"},
        {"\n\xE2\x82\xAC" "5 \xE2\x9C\x93 ok", 25, "\r\n\x80" "5 ? ok"},
        {"\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4, "\r\n\xE9\xE9\xE9"},
    };
    // Opening the same path again empties the file, so each case compares against the header and
    // its own entry alone. The width applies after conversion: at width 4 the line feed and three
    // whole accented letters remain, with no character split.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        CRotatingLog log;
        log.Open(Path, 3, c.Width);
        ASSERT_TRUE(log.AddEntry(c.Entry));
        EXPECT_EQ(Contents(), HEADER + c.Stored + MARKER);
        EXPECT_EQ(log.WritePosition, static_cast<std::int64_t>(HEADER.size() + c.Stored.size()));
    }
}

TEST_F(RotatingLogTest, FullRingGoesBackOverTheOldestEntries)
{
    CRotatingLog log;
    log.Open(Path, 3, 25);
    log.AddEntry("\nfirst entry");
    log.AddEntry("\nsecond entry");
    log.AddEntry("\nthird entry");
    const std::string entries = "\r\nfirst entry\r\nsecond entry\r\nthird entry";
    EXPECT_EQ(Contents(), HEADER + entries + MARKER);

    // The fourth cuts the file after the third, goes in right after the header, and its
    // marker covers what follows; the file still ends with the end of the third entry.
    log.AddEntry("\nX");
    std::string expected = HEADER + entries;
    // The entries take 13 + 14 + 13 = 40 bytes. The new entry (3) and its marker (26) cover 29 of
    // them, leaving the last 11, "third entry". Equal lengths are exchanged, so the file size
    // stays the same.
    expected.replace(HEADER.size(), 3 + MARKER.size(), "\r\nX" + MARKER);
    EXPECT_EQ(Contents(), expected);
    // The count starts again with each pass, so it tells the place within the ring and not the
    // number of entries ever written.
    EXPECT_EQ(log.EntryCount, 1u);
    EXPECT_EQ(log.WritePosition, static_cast<std::int64_t>(HEADER.size() + 3));
    EXPECT_EQ(Contents().size(), HEADER.size() + entries.size());
    EXPECT_EQ(Contents().substr(Contents().size() - 11), "third entry");

    // The fifth follows the fourth within the new pass.
    log.AddEntry("\nY");
    // The second entry starts on the first one's marker. Together they now cover 3 + 29 = 32 of
    // the 40 bytes, and "rd entry" remains at the end.
    expected.replace(HEADER.size() + 3, 3 + MARKER.size(), "\r\nY" + MARKER);
    EXPECT_EQ(Contents(), expected);
    EXPECT_EQ(log.EntryCount, 2u);
}

TEST_F(RotatingLogTest, RingNeverGrowsPastItsSizeAndHasOneMarker)
{
    constexpr int maxEntries = 4;
    constexpr int width = 25;
    CRotatingLog log;
    log.Open(Path, maxEntries, width);
    // An entry can take one byte more than the width because its line feed becomes CR LF: 4 * 26 +
    // 26 = 130 bytes after the header.
    const std::size_t limit = HEADER.size() + maxEntries * (width + 1) + MARKER.size();
    for (int i = 0; i < 60; ++i) {
        // The lengths run through 0 to 39 in mixed order, so bare line feeds, short entries and
        // entries beyond the width follow each other over 15 passes of the ring.
        const std::string text = "\n" + std::string(static_cast<std::size_t>(i * 7 % 40), static_cast<char>('a' + i % 26));
        ASSERT_TRUE(log.AddEntry(text));
        const std::string file = Contents();
        ASSERT_LE(file.size(), limit) << "after entry " << i;
        const auto first = file.find("<--- LAST ENTRY");
        ASSERT_NE(first, std::string::npos);
        // A second hit would mean that an earlier marker survived behind the new one, leaving two
        // places that look like the end.
        ASSERT_EQ(file.find("<--- LAST ENTRY", first + 1), std::string::npos) << "after entry " << i;
        ASSERT_EQ(file.compare(0, HEADER.size(), HEADER), 0);
    }
}

TEST_F(RotatingLogTest, ApplySettings)
{
    CRotatingLog log;
    log.ApplySettings(10, TRUE, TRUE);   // closed: nothing to do
    EXPECT_FALSE(log.IsOpen());

    log.Open(Path, 3, 25);
    log.AddEntry("\none");
    const std::string before = Contents();

    log.ApplySettings(3, TRUE, TRUE);    // the same limit
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(log.EntryCount, 1u);
    EXPECT_EQ(log.MaxEntries, 3u);

    // Without a limit the ring size becomes 1000000, and the file is not started anew as it is for
    // a changed limit.
    log.ApplySettings(3, TRUE, FALSE);   // no limit: only the count changes
    EXPECT_EQ(log.MaxEntries, 1000000u);
    EXPECT_EQ(log.EntryCount, 1u);
    EXPECT_EQ(Contents(), before);

    // A new limit empties the file and starts again with a new header.
    VirtualClock.SetNow({2026, 12, 7, 9, 5, 30});
    log.ApplySettings(2, TRUE, TRUE);
    const std::string header = "Corvanta Log File\r\nDecember-07-2026, 09:05\r\n\r\n";
    EXPECT_EQ(Contents(), header);
    EXPECT_EQ(log.MaxEntries, 2u);
    EXPECT_EQ(log.EntryCount, 0u);
    EXPECT_EQ(log.HeaderEnd, static_cast<std::int64_t>(header.size()));
    log.AddEntry("\ntwo");
    EXPECT_EQ(Contents(), header + "\r\ntwo" + MARKER);

    log.ApplySettings(2, FALSE, TRUE);   // logging off closes the log
    EXPECT_FALSE(log.IsOpen());
    EXPECT_TRUE(log.FileName.empty());
    EXPECT_EQ(Contents(), header + "\r\ntwo" + MARKER);
    EXPECT_FALSE(log.AddEntry("\nthree"));
}

TEST_F(RotatingLogTest, OpenOnAnOpenLogClosesItFirst)
{
    const std::string other = (Home / "second.csv").string();
    CRotatingLog log;
    log.Open(Path, 3, 25);
    log.AddEntry("\nkept");
    // Counted while the first log is open, so an equal count later means one file was closed for
    // the one opened.
    const int descriptors = OpenFileDescriptors();

    log.Open(other, 5, 10);
    EXPECT_EQ(OpenFileDescriptors(), descriptors) << "the first file is closed, not leaked";
    EXPECT_EQ(log.FileName, other);
    EXPECT_EQ(log.MaxEntries, 5u);
    EXPECT_EQ(Contents(), HEADER + "\r\nkept" + MARKER);

    // Opening the first file again starts it anew.
    log.Open(Path, 3, 25);
    EXPECT_EQ(Contents(), HEADER);
    EXPECT_EQ(OpenFileDescriptors(), descriptors);
    log.Close();
    EXPECT_EQ(OpenFileDescriptors(), descriptors - 1);
    log.Close();   // twice is harmless
}

TEST_F(RotatingLogTest, OpenFailureRaisesAndLeavesTheLogClosed)
{
    CRotatingLog log;
    log.Open(Path, 3, 25);
    const std::string missing = (Home / "no such folder" / "log.csv").string();
    try {
        // The open log is closed before the new file is tried, so a failure leaves no log open and
        // does not fall back to the first file.
        log.Open(missing, 3, 25);
        FAIL() << "no exception";
    } catch (const CLogFileException& e) {
        EXPECT_EQ(e.FileName, missing);
        EXPECT_EQ(e.Cause, CLogFileException::CAUSE_FILE_NOT_FOUND);
        EXPECT_NE(e.OsError, 0);
    }
    EXPECT_FALSE(log.IsOpen());
    EXPECT_TRUE(log.FileName.empty());
    EXPECT_FALSE(log.AddEntry("\nlost"));
}

TEST_F(RotatingLogTest, ApplySettingsReadsTheSummaryLogSettings)
{
    CSettings settings;
    CRotatingLog log;
    log.Open(Path, 3, 25);
    settings.SummaryLogEnabled = 1;
    settings.SummaryLogLimited = 0;
    // This overload takes both switches from the settings and just the entry limit from the
    // caller.
    log.ApplySettings(5, settings);
    EXPECT_EQ(log.MaxEntries, 1000000u);
    settings.SummaryLogLimited = 1;
    log.ApplySettings(5, settings);
    EXPECT_EQ(log.MaxEntries, 5u);
    settings.SummaryLogEnabled = 0;
    log.ApplySettings(5, settings);
    EXPECT_FALSE(log.IsOpen());
}
