// The cradle log files: the folder of a logging period and its name, one CSV file per
// cradle ID with its lines, the summary entries in the rotating log beside the folder,
// IDs outside 0-200, a new folder after logging was switched off, and files that cannot
// be opened.
#include "logger/CradleLogs.h"

#include "platform/Files.h"
#include "platform/VirtualClock.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CradleLogsTest : public CStoreFolderTest {
protected:
    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        VClock.Install();   // 2026-01-05 12:00:00
    }
    std::string Contents(const fs::path& path) const
    {
        const auto bytes = ReadWholeFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    std::string Line(std::size_t frameBytes, BYTE first = 0x30)
    {
        std::vector<BYTE> frame(frameBytes);
        for (std::size_t i = 0; i < frameBytes; ++i)
            frame[i] = static_cast<BYTE>(first + i);
        return CCradleLogs::LogText(Clock().Now(), frame);
    }
    fs::path LogRoot() const { return Home / "Corvanta Log Files"; }

    CVirtualClock VClock;
    CCradleLogs Logs;
};

TEST_F(CradleLogsTest, LineFormats)
{
    EXPECT_EQ(CCradleLogs::LogText(Clock().Now(), std::vector<BYTE>{0xEB, 0x90, 0x05}), "12:00:00,EB 90 05 \n");
    // 8 + 1 + 3n + 1 characters: 145 for a 45-byte frame.
    EXPECT_EQ(Line(45).size(), 145u);
    EXPECT_EQ(CCradleLogs::SummaryEntry(17, "12:00:00,01 \n"), "\nCradle 17, 12:00:00,01 \n");

    LocalDateTime t;
    t.Year = 2026;
    t.Month = 12;
    t.Day = 7;
    t.Hour = 9;
    t.Minute = 5;
    EXPECT_EQ(CCradleLogs::FolderName(t), "December-07-2026 09.05");
}

TEST_F(CradleLogsTest, OneFolderPerPeriodWithAFilePerCradle)
{
    const std::string a = Line(45);
    ASSERT_TRUE(Logs.WriteCradleLog(3, a, 100));
    VClock.Advance(90'000);   // later frames stay in the same period's folder
    const std::string b = Line(61, 0x41);
    ASSERT_TRUE(Logs.WriteCradleLog(17, b, 100));
    ASSERT_TRUE(Logs.WriteCradleLog(3, b, 100));

    const fs::path folder = LogRoot() / "January-05-2026 12.00";
    EXPECT_EQ(Logs.LogFolder, folder.string());
    EXPECT_EQ(Logs.LogActive, 1);
    auto crlf = [](std::string s) { return s.insert(s.size() - 1, "\r"); };
    EXPECT_EQ(Contents(folder / "Cradle ID 3.csv"), crlf(a) + crlf(b));
    EXPECT_EQ(Contents(folder / "Cradle ID 17.csv"), crlf(b));
    // A 45-byte frame: 145 characters, stored with CR LF.
    EXPECT_EQ(Contents(folder / "Cradle ID 3.csv").find("\r\n"), 144u);

    // The summary log lies beside the folder; entries are cut to 25 characters.
    const std::string summary = Contents(LogRoot() / "January-05-2026 12.00 Summary Log.csv");
    EXPECT_EQ(summary.rfind("Corvanta Log File\r\n", 0), 0u);
    EXPECT_NE(summary.find("\r\nCradle 3, 12:00:00,30 31\r\nCradle 17, 12:01:30,41 4"), std::string::npos);
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(LogRoot()))
        entries += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(entries, 1u);
}

TEST_F(CradleLogsTest, IdsZeroTo200)
{
    for (short id : {0, 1, 200})
        EXPECT_TRUE(Logs.WriteCradleLog(id, Line(3), 100)) << id;
    for (short id : {-1, 201, 32767})
        EXPECT_FALSE(Logs.WriteCradleLog(id, Line(3), 100)) << id;
    const fs::path folder = Logs.LogFolder;
    for (int id : {0, 1, 200})
        EXPECT_TRUE(fs::exists(folder / ("Cradle ID " + std::to_string(id) + ".csv"))) << id;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 3u);

    // Nothing of a refused ID starts a period.
    CCradleLogs fresh;
    EXPECT_FALSE(fresh.WriteCradleLog(-5, Line(3), 100));
    EXPECT_EQ(fresh.LogActive, 0);
    EXPECT_EQ(fresh.LogFolderCreated, 0);
}

TEST_F(CradleLogsTest, LoggingSwitchedOffAndOnStartsANewFolder)
{
    ASSERT_TRUE(Logs.WriteCradleLog(5, Line(10), 100));
    const std::string first = Logs.LogFolder;
    Logs.StopLogging();
    EXPECT_EQ(Logs.LogActive, 0);
    EXPECT_EQ(Logs.CradleLogFileOpen[5], 0);
    VClock.Advance(120'000);
    ASSERT_TRUE(Logs.WriteCradleLog(5, Line(10), 100));
    EXPECT_NE(Logs.LogFolder, first);
    EXPECT_EQ(fs::path(Logs.LogFolder).filename(), "January-05-2026 12.02");
    EXPECT_TRUE(fs::exists(LogRoot() / "January-05-2026 12.02 Summary Log.csv"));
    EXPECT_TRUE(fs::exists(fs::path(first) / "Cradle ID 5.csv"));

    Logs.CloseAll();
    EXPECT_FALSE(Logs.SummaryLog.IsOpen());
    EXPECT_EQ(Logs.CradleLogFileOpen[5], 0);
}

TEST_F(CradleLogsTest, AnExistingCradleFileKeepsItsLines)
{
    const fs::path folder = LogRoot() / "January-05-2026 12.00";
    fs::create_directories(folder);
    std::ofstream(folder / "Cradle ID 9.csv", std::ios::binary) << "11:59:00,00 \r\n";
    ASSERT_TRUE(Logs.WriteCradleLog(9, Line(1), 100));
    EXPECT_EQ(Contents(folder / "Cradle ID 9.csv"), "11:59:00,00 \r\n12:00:00,30 \r\n");
}

TEST_F(CradleLogsTest, FilesThatCannotBeOpenedAreTracedAndLoggingGoesOn)
{
    // A plain file where the log folder should go: neither the folder nor the files can be made.
    std::ofstream(LogRoot().string(), std::ios::binary) << "in the way";
    EXPECT_TRUE(Logs.WriteCradleLog(2, Line(4), 100));
    EXPECT_TRUE(Logs.WriteCradleLog(2, Line(4), 100));
    EXPECT_FALSE(Logs.SummaryLog.IsOpen());
    EXPECT_EQ(Logs.CradleLogFileOpen[2], 0);
    const std::string folder = (LogRoot() / "January-05-2026 12.00").string();
    const std::string reason = std::strerror(ENOTDIR);
    const std::string cradleFile = "Cradle log " + folder + "/Cradle ID 2.csv cannot be opened: " + reason;
    EXPECT_EQ(Traces, (std::vector<std::string>{
                          "Cradle log folder " + folder + " cannot be created: " + reason,
                          "cannot create the log file " + folder + " Summary Log.csv: " + reason,
                          cradleFile,
                          cradleFile,   // the folder is not tried again within the period
                      }));
    EXPECT_EQ(Contents(LogRoot()), "in the way");
}

}  // namespace
