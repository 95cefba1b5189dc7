/*
 * Checks the text log made from downloaded plots, from its file name through the formatted lines
 * to the file on disk. Plots built by MakePlot stand outside the tree and go to FormatTextLog for
 * the text alone, or to WriteTextLogFile for a file that LogText reads back and Lines splits at CR
 * LF. WriteDataSetTextLog instead takes its plots from a data set in the fixture's tree. Date
 * form, temperature unit and folder come from the shared Settings, so tests whose expected text
 * depends on them set them before writing. A refused write returns false, and its messages collect
 * in the sink.
 */
#include "storage/DownloadTextLog.h"

#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "storage/CorvantaFile.h"
#include "storage/DataFileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Month and day have one digit each, so names built from this time show the blank padding.
const CPreciseTime MARCH_5(2008, 3, 5, 14, 30, 0);

class DownloadTextLogTest : public CDataFileTest {
protected:
    // Times is derived from the length of Values, so both arrays have the same number of samples;
    // the plot is returned by value and never enters Tree.
    CDataTreeBranch MakePlot(const FloatArray& values, WORD sensorType, const CPreciseTime& start = MARCH_5,
                             WORD interval = 60)
    {
        CDataTreeBranch plot;
        plot.Times = Positions(static_cast<int>(values.size()));
        plot.Values = values;
        plot.SensorType = sensorType;
        plot.StartTime = start;
        plot.IntervalSeconds = interval;
        return plot;
    }

    // The folder is looked up in Settings at each call, so a changed TextFilesFolder is followed.
    // A file that cannot be read gives "<missing>", which a test can compare against like any
    // other text.
    std::string LogText(const std::string& name) const
    {
        const auto bytes = ReadWholeFile(std::filesystem::path(Settings->TextFilesFolder) / name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    }
};

TEST_F(DownloadTextLogTest, FileNamePadsWithBlanksAndStaysInsideTheFolder)
{
    EXPECT_EQ(MakeTextLogFileName(MARCH_5, "Box", 123), "TMP  3- 5-2008 Box #123.txt");
    EXPECT_EQ(MakeTextLogFileName(CPreciseTime(2008, 11, 25), "  Cold room  ", 7), "TMP 11-25-2008 Cold room #7.txt");
    // The two slashes and the backslash become one underscore each, and the seven characters from
    // the colon to the bar give the seven underscores after c. The control character and the tab
    // leave nothing behind, while the dots stay: without a separator they cannot lead out of the
    // folder.
    EXPECT_EQ(MakeTextLogFileName(MARCH_5, "../a/b\\c:*?\"<>|\x01\t", 1), "TMP  3- 5-2008 .._a_b_c_______ #1.txt");

    Settings->TextFilesFolder = (Home / "text" / "files").string();   // created when missing
    const CDataTreeBranch plot = MakePlot({1, 2}, 2);
    ASSERT_TRUE(WriteTextLogFile({&plot}, "../up/Box", 123, 0, *Settings, Sink.get()));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Home / "text" / "files"))
        names.push_back(entry.path().filename().string());
    // Comparing the whole listing also shows that no second file, such as a temporary one, is left
    // in the folder.
    EXPECT_EQ(names, std::vector<std::string>{"TMP  3- 5-2008 .._up_Box #123.txt"});
}

TEST(FileNameCharacters, ControlCharactersOfEveryRangeAreDropped)
{
    // A logger comment arrives as Windows-1252 bytes; its five undefined bytes decode to C1
    // controls, which a file name must not hold any more than C0 controls or DEL.
    EXPECT_EQ(ReplaceFileNameCharacters(Cp1252ToUtf8("A\x81" "B\x8D" "C\x8F" "D\x90" "E\x9D" "F")), "ABCDEF");
    EXPECT_EQ(MakeTextLogFileName(MARCH_5, Cp1252ToUtf8("Box\x81 7\x9D"), 5), "TMP  3- 5-2008 Box 7 #5.txt");
    // The literals are split after some hex escapes because a following letter from A to F, in
    // either case, would be read as another digit of the escape.
    const struct {
        std::string Text;
        std::string Name;
    } cases[] = {
        {"\xC2\x80\xC2\x9F", ""},                                // the first and last C1 control
        {"a\x7F" "b\x1F" "c", "abc"},
        {"\xC2\xA0\xC2\xB0" "C", "\xC2\xA0\xC2\xB0" "C"},  // no-break space and degree stay
        {"\xE2\x82\xAC" "5", "\xE2\x82\xAC" "5"},             // the euro sign (0x80 in the file) stays
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"x\xC2", "x\xC2"},                                       // a cut character is not read past
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceFileNameCharacters(c.Text), c.Name) << c.Text;
}

TEST_F(DownloadTextLogTest, WritesOneLinePerSampleWithTildesAndCrLf)
{
    Settings->DateFormat = 2;
    Settings->Celsius = 1;
    // 999997 is written out in full as a number and takes no special text here.
    const CDataTreeBranch temperature = MakePlot({21.456f, 999997.0f, -3.5f}, 1);
    // The missing third sample leaves an empty field, seen as two tildes in a row, so the contact
    // column keeps its place.
    const CDataTreeBranch humidity = MakePlot({55.0f, 56.126f}, 2);    // one sample short
    const CDataTreeBranch contact = MakePlot({0.0f, 1.0f, 0.0f}, 5);
    ASSERT_TRUE(WriteTextLogFile({&temperature, &humidity, &contact}, "Box", 123, 0, *Settings, Sink.get()));
    // The contact texts are taken from the settings, so the test holds whatever their wording:
    // value 0 gives OpenText and value 1 gives CloseText.
    const std::string& open = Settings->SensorTypes[5].OpenText;
    const std::string& close = Settings->SensorTypes[5].CloseText;
    EXPECT_EQ(Lines(LogText("TMP  3- 5-2008 Box #123.txt")),
              (std::vector<std::string>{"05-Mar-08~14:30:00~21.46~55.00~" + open,
                                        "05-Mar-08~14:31:00~999997.00~56.13~" + close,
                                        "05-Mar-08~14:32:00~-3.50~~" + open}));
}

TEST_F(DownloadTextLogTest, TemperaturesFollowTheUnitSetting)
{
    struct Case {
        DWORD Celsius;
        WORD SensorType;
        float Value;
        const char* Text;
    };
    // Fahrenheit is value * 1.8 + 32: 21.456 gives 38.6208 + 32 = 70.6208, written as 70.62. Types
    // 1, 4 and 200 are converted, type 2 is not.
    const Case cases[] = {
        {1, 1, 21.456f, "21.46"},     {0, 1, 21.456f, "70.62"},       {0, 4, 0.0f, "32.00"},
        {0, 200, 100.0f, "212.00"},   {0, 2, 21.456f, "21.46"},       // humidity is never converted
        {0, 1, 999998.0f, "999998.00"},                               // a marker stays a marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Settings->Celsius = c.Celsius;
        const CDataTreeBranch plot = MakePlot({c.Value}, c.SensorType);
        const std::vector<std::string> lines = Lines(FormatTextLog({&plot}, 0, *Settings));
        ASSERT_EQ(lines.size(), 1u);
        // With a single plot the value is the last field, so the text after the last tilde leaves
        // date and time out of the comparison.
        EXPECT_EQ(lines[0].substr(lines[0].rfind('~') + 1), c.Text);
    }
}

TEST_F(DownloadTextLogTest, EveryDateFormatGivesAWholeDateAndTime)
{
    // At 60 s the second sample falls on 00:00:30 of the next day, so the time must wrap at
    // midnight.
    const CPreciseTime start(2008, 3, 5, 23, 59, 30);
    const char* expected[] = {
        "05-03-08~23:59:30~1.00", "03-05-08~23:59:30~1.00", "05-Mar-08~23:59:30~1.00",
        "Mar-05-08~23:59:30~1.00", "03/05/2008~23:59:30~1.00",
    };
    for (int format = 0; format <= 4; ++format) {
        SCOPED_TRACE(format);
        Settings->DateFormat = static_cast<WORD>(format);
        const CDataTreeBranch plot = MakePlot({1, 2}, 2, start);
        const std::vector<std::string> lines = Lines(FormatTextLog({&plot}, 0, *Settings));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], expected[format]);
        EXPECT_EQ(lines[1].substr(lines[1].find('~')), "~00:00:30~2.00");   // past midnight
    }
}

TEST_F(DownloadTextLogTest, NoLineForSamplesInAGapOfTheFirstPlot)
{
    // Format 2 gives a date of fixed width, which the cut at column 19 below relies on.
    Settings->DateFormat = 2;
    CDataTreeBranch first = MakePlot({0, 1, 2, 3, 4, 5, 6}, 2);
    // Both ends of a gap belong to it: {1, 2} removes samples 1 and 2, {4, 4} removes sample 4,
    // and of seven samples 0, 3, 5 and 6 remain.
    first.Gaps = {{1, 2}, {4, 4}};
    CDataTreeBranch second = MakePlot({10, 11, 12, 13, 14, 15, 16}, 2);
    second.Gaps = {{5, 6}};   // only its own fields, written by index
    const std::vector<std::string> lines = Lines(FormatTextLog({&first, &second}, 0, *Settings));
    // Nine characters of date, eight of time and a tilde after each make the 19 that are cut off,
    // leaving the value fields.
    std::vector<std::string> values;
    for (const std::string& line : lines)
        values.push_back(line.substr(19));
    EXPECT_EQ(values, (std::vector<std::string>{"0.00~10.00", "3.00~13.00", "5.00~15.00", "6.00~16.00"}));
}

TEST_F(DownloadTextLogTest, WritesTheLastTwoDaysOfADataSet)
{
    struct Case {
        short Interval;
        int Samples;
        std::size_t Lines;
        std::string FirstTime;
    };
    // 60 s: a window of 2880 samples; 5000 samples write 2120 to 4999.
    const Case cases[] = {{60, 5000, 2880, "11:20:00"}, {60, 100, 100, "00:00:00"}, {3600, 49, 48, "01:00:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Samples);
        Tree.RemoveAll();
        CDataTreeBranch* set = AddDataSet("Set", CPreciseTime(2008, 3, 5), c.Interval, 2, c.Samples);
        ASSERT_TRUE(WriteDataSetTextLog(*Sink, *Settings, set));
        const std::vector<std::string> lines = Lines(LogText("TMP  3- 5-2008 Box #123.txt"));
        ASSERT_EQ(lines.size(), c.Lines);
        EXPECT_EQ(lines.front().substr(lines.front().find('~') + 1, 8), c.FirstTime);
        // The last field belongs to the second plot, whose values start at 10 + 100; with 5000
        // samples the final one is 110 + 4999 = 5109.
        EXPECT_EQ(lines.back().substr(lines.back().rfind('~') + 1),
                  FormatFixed(10.0 + 100.0 + (c.Samples - 1), 2));
    }
}

TEST_F(DownloadTextLogTest, ALongerOldFileIsReplacedWhole)
{
    // Start, comment and serial number are the same for both writes, so both go to one file name;
    // a leftover from the 50 lines would show as extra lines.
    const CDataTreeBranch longer = MakePlot(Ramp(50, 0), 2);
    ASSERT_TRUE(WriteTextLogFile({&longer}, "Box", 123, 0, *Settings, Sink.get()));
    const CDataTreeBranch shorter = MakePlot({1}, 2);
    ASSERT_TRUE(WriteTextLogFile({&shorter}, "Box", 123, 0, *Settings, Sink.get()));
    EXPECT_EQ(Lines(LogText("TMP  3- 5-2008 Box #123.txt")).size(), 1u);
}

TEST_F(DownloadTextLogTest, SampleTimesBeyondTheTimeRangeWriteNoLog)
{
    // 14.1 million samples at 65,535 s: the last two days lie about 29,000 years after the start.
    constexpr int samples = 14100000;
    // 65535 is the largest interval a WORD holds. The positions are still exact, since a float
    // represents whole numbers up to 16,777,216.
    const CDataTreeBranch plot = MakePlot(FloatArray(samples, 1.0f), 1, MARCH_5, 65535);
    EXPECT_FALSE(WriteTextLogFile({&plot}, "Box", 123, samples - TextLogWindow(65535), *Settings, Sink.get()));
    // The range is checked before anything is left on disk, so a refused log does not even leave
    // an empty file.
    EXPECT_EQ(LogText("TMP  3- 5-2008 Box #123.txt"), "<missing>");
    EXPECT_EQ(Sink->BusyMessages, std::vector<std::string>{"The sample times lie beyond the time range..."});
}

TEST_F(DownloadTextLogTest, RefusesWithoutPlotsOrWritableFolder)
{
    EXPECT_FALSE(WriteTextLogFile({}, "Box", 1, 0, *Settings, Sink.get()));

    const std::filesystem::path blocker = Home / "blocked";
    // A regular file cannot have a subfolder, so creating "sub" below it fails whatever rights the
    // test runs with.
    WriteFile("blocked", {1});   // a file where the folder should be
    Settings->TextFilesFolder = (blocker / "sub").string();
    const CDataTreeBranch plot = MakePlot({1}, 2);
    EXPECT_FALSE(WriteTextLogFile({&plot}, "Box", 1, 0, *Settings, Sink.get()));
    // One message after both refusals: the call without plots adds none, the folder failure adds
    // one.
    ASSERT_EQ(Sink->BusyMessages.size(), 1u);
    EXPECT_EQ(Sink->BusyMessages[0].substr(Sink->BusyMessages[0].size() - 3), "...");
}

}  // namespace
