#include "storage/TextExport.h"

#include "core/CommonHelpers.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "storage/DataFileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

#include "storage/TextExportExpected.inc"

const CPreciseTime JULY_4(2008, 7, 4, 9, 30, 0);
constexpr const char* BOM = "\xEF\xBB\xBF";

class TextExportTest : public CDataFileTest {
protected:
    void SetUp() override
    {
        CDataFileTest::SetUp();
        Settings->TemperatureDecimals = 1;
        Settings->HumidityDecimals = 1;
        Settings->ExternalDecimals = 2;
        Settings->DateFormat = 2;
        Options.Separator = ";";
        Options.DecimalPoint = ",";
        Options.DatePattern = "dd-mmm-yy";
        // Options only points at the fixture's settings, so a test may change Settings later
        // without setting this again.
        Options.Settings = Settings.get();
    }

    // A plot of its own (not in the tree), numbered 0, 1, 2 ... unless times are given.
    CDataTreeBranch& Plot(const std::string& name, WORD type, const std::string& unit, FloatArray values,
                          DWORD serial = 123, const std::string& comment = "Box", FloatArray times = {})
    {
        auto plot = std::make_unique<CDataTreeBranch>();
        plot->Name = name;
        plot->SensorType = type;
        plot->Unit = unit;
        // The count is taken here because the next statement moves the values away.
        plot->Times = times.empty() ? Positions(static_cast<int>(values.size())) : times;
        plot->Values = std::move(values);
        plot->SerialNumber = serial;
        plot->Comment = comment;
        plot->StartTime = JULY_4;
        plot->IntervalSeconds = 60;
        // Levels this wide keep ordinary values unmarked; a test that wants a mark narrows them.
        // 999999 still lies above.
        plot->LowAlarm = -1000.0f;
        plot->HighAlarm = 1000.0f;
        // The plots are held by pointer, so references handed out earlier stay valid when the
        // vector grows.
        Owned.push_back(std::move(plot));
        return *Owned.back();
    }

    std::vector<std::string> ExportLines(const std::vector<const CDataTreeBranch*>& plots)
    {
        const std::string text = BuildTextExport(plots, Options);
        if (text.empty())
            return {};
        EXPECT_EQ(text.substr(0, 3), BOM);
        return Lines(text.substr(3));
    }

    // The legend pads a title to 30 characters, not bytes. The caller passes the count because the
    // degree sign takes two bytes in UTF-8: "Temperature(°C)" has 15 characters but 16 bytes. A
    // count above 30 would wrap around.
    static std::string Padded(const std::string& title, std::size_t characters)
    {
        return title + std::string(30 - characters, ' ');
    }

    TextExportOptions Options;
    std::vector<std::unique_ptr<CDataTreeBranch>> Owned;
};

TEST_F(TextExportTest, OneDataSetWithSemicolonAndDecimalComma)
{
    CDataTreeBranch& temperature = Plot("Temperature", 1, "\xC2\xB0" "C", {20.0f, 25.5f, 24.0f});
    temperature.LowAlarm = 0.0f;
    temperature.HighAlarm = 25.0f;
    CDataTreeBranch& humidity = Plot("Humidity", 2, "%RH", {50.0f, 60.5f, 55.0f});
    humidity.LowAlarm = 10.0f;
    humidity.HighAlarm = 90.0f;

    const std::vector<std::string> lines = ExportLines({&temperature, &humidity});
    // Both plots share one logger and start time, so they form one block with a single alarm
    // column. Only 25.5 leaves its range (0 to 25), which marks the 09:31 row. Cells drop a zero
    // decimal (20.0 becomes 20), while the legend keeps two decimals (25,00).
    const std::vector<std::string> expected = {
        ";S/N:;123;123;123",
        ";Comment:;[Box];[Box];[Box]",
        "Date(dd-mmm-yy);Time (hh:mm:ss);Temperature(\xC2\xB0" "C);Humidity(%RH);Alarm",
        "04-Jul-08;09:30:00;20;50;;#1;S/N: 123",
        "04-Jul-08;09:31:00;25,5;60,5;<---;;Comment: Box",
        "04-Jul-08;09:32:00;24;55;;;Alarm levels setup: ",
        // The legend goes on below the data; the last block's lines stand one column further.
        ";;;;;;;" + Padded("Temperature(\xC2\xB0" "C)", 15) + "Low = 0,00   High = 25,00",
        ";;;;;;;" + Padded("Humidity(%RH)", 13) + "Low = 10,00   High = 90,00",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(TextExportTest, BlocksOfTwoLoggersAndTheirAlarmColumns)
{
    Options.Separator = ",";
    Options.DecimalPoint = ".";
    CDataTreeBranch& first = Plot("T1", 4, "C", {5.0f, 30.0f}, 1, "Fridge");
    first.HighAlarm = 8.0f;
    // The serial numbers differ, so each plot gets a block of its own with a "|" column between.
    // The trailing spaces of this comment must not appear inside the brackets.
    CDataTreeBranch& second = Plot("T2", 4, "C", {-3.0f}, 2, "Freezer  ");
    second.LowAlarm = 0.0f;

    const std::vector<std::string> lines = ExportLines({&first, &second});
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], ",S/N:,1,1,|,2,2");
    EXPECT_EQ(lines[1], ",Comment:,[Fridge],[Fridge],|,[Freezer],[Freezer]");
    EXPECT_EQ(lines[2], "Date(dd-mmm-yy),Time (hh:mm:ss),T1(C),Alarm,|,T2(C),Alarm");
    // Each block's flag marks its own alarm column; a shorter data set has empty cells.
    EXPECT_EQ(lines[3], "04-Jul-08,09:30:00,5,,|,-3,<---,#1,S/N: 1");
    // After the "|" come three empty cells: the second plot's value, its alarm and the "#1"
    // column. Without them the legend text would slip to the left.
    EXPECT_EQ(lines[4], "04-Jul-08,09:31:00,30,<---,|,,,,Comment: Fridge");
}

TEST_F(TextExportTest, FahrenheitContactsGapsSerialZeroAndEmptyPlots)
{
    Settings->Celsius = 0;
    // The times skip 1, so the 09:31 row has no temperature. The plot's default levels are
    // converted too: -1000 °C gives -1000 * 1.8 + 32 = -1768 °F in the legend.
    CDataTreeBranch& temperature = Plot("Temperature", 1, "C", {0.0f, 10.0f, 999999.0f}, 0, "", {0, 2, 3});
    CDataTreeBranch& empty = Plot("Nothing", 7, "V", {}, 0, "");
    CDataTreeBranch& contact = Plot("Door", 3, "", {0.0f, 1.0f, 0.0f, 1.0f}, 0, "");

    const std::vector<std::string> lines = ExportLines({&temperature, &empty, &contact});
    ASSERT_GE(lines.size(), 8u);
    // Four entries for three plots: the alarm column repeats the serial number, and 0 is shown as
    // N/A.
    EXPECT_EQ(lines[0], ";S/N:;N/A;N/A;N/A;N/A");
    EXPECT_EQ(lines[2], "Date(dd-mmm-yy);Time (hh:mm:ss);Temperature(\xC2\xB0" "F);Nothing(V);Door;Alarm");
    // The contact's samples 0, 1, 0, 1 must come out as open, close, open, close.
    const std::string open = Settings->SensorTypes[3].OpenText;
    const std::string close = Settings->SensorTypes[3].CloseText;
    // 0 °C is 32 °F (10 °C is 49.9999995 with the single-precision factor: "50,0"); row 1 falls in the temperature plot's gap; a reserved value stays as
    // it is (and lies above the high level).
    EXPECT_EQ(lines[3], "04-Jul-08;09:30:00;32;;" + open + ";;#1;S/N: N/A");
    EXPECT_EQ(lines[4], "04-Jul-08;09:31:00;;;" + close + ";;;Comment: ");
    EXPECT_EQ(lines[5], "04-Jul-08;09:32:00;50,0;;" + open + ";;;Alarm levels setup: ");
    EXPECT_EQ(lines[6], "04-Jul-08;09:33:00;999999;;" + close + ";<---;;;" +
                            Padded("Temperature(\xC2\xB0" "F)", 15) + "Low = -1768,00   High = 1832,00");

    // Plots without samples alone: nothing to export.
    EXPECT_TRUE(ExportLines({&empty}).empty());
    EXPECT_TRUE(ExportLines({}).empty());
}

TEST_F(TextExportTest, SamplesSharingARowOrOutOfOrderDoNotStopTheColumn)
{
    // Sample 0.5 falls into row 0, which 1.0 already fills, so 2.0 is written nowhere. Row 1 stays
    // empty because its sample (value 4) comes only after the one for row 2. The substr checks
    // stop before the legend.
    CDataTreeBranch& plot = Plot("Volt", 7, "V", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, 9, "x", {0.0f, 0.5f, 2.0f, 1.0f, 3.0f});
    const std::vector<std::string> lines = ExportLines({&plot});
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[3].substr(0, 22), "04-Jul-08;09:30:00;1;;");
    EXPECT_EQ(lines[4].substr(0, 21), "04-Jul-08;09:31:00;;;");
    EXPECT_EQ(lines[5].substr(0, 22), "04-Jul-08;09:32:00;3;;");
    // Sample 1.0 came after 2.0: passed over, the next in order is still written.
    EXPECT_EQ(lines[6].substr(0, 22), "04-Jul-08;09:33:00;5;;");
}

TEST_F(TextExportTest, AnalysisPlotsAreNeverAlarmMarkedAndHistogramsGoByBin)
{
    CDataTreeBranch& f0 = Plot("F0", 1, "min", {0.0f, 5.0f, 12.5f}, 7, "Autoclave");
    f0.AnalysisKind = ANALYSIS_F0;
    // With both levels at 0, an ordinary plot would be marked at 5.0 or -5.0, so the loop below
    // proves that analysis plots are exempt from marks and from the legend's level lines.
    f0.HighAlarm = 0.0f;
    f0.LowAlarm = 0.0f;
    CDataTreeBranch& dew = Plot("Dew Point", 200, "C", {-5.0f, 2.0f, 3.0f}, 7, "Autoclave");
    dew.DewPointSource = 1;
    dew.HighAlarm = 0.0f;
    dew.LowAlarm = 0.0f;
    const std::vector<std::string> lines = ExportLines({&f0, &dew});
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("<---"), std::string::npos) << line;
        EXPECT_EQ(line.find("Low = "), std::string::npos) << line;
    }
    ASSERT_GE(lines.size(), 6u);
    // F0 keeps its own unit although its sensor type is 1, the type used for temperatures; the dew
    // point's "C" is shown with a degree sign.
    EXPECT_EQ(lines[2], "Date(dd-mmm-yy);Time (hh:mm:ss);F0(min);Dew Point(\xC2\xB0" "C);Alarm");
    EXPECT_EQ(lines[5], "04-Jul-08;09:32:00;12,5;3;;;Alarm levels setup: ");

    // A histogram: positions P0, F, F + W, ...; heights c0, c0, c1, ...: one row per bin.
    CDataTreeBranch& histogram = Plot("Histogram", 1, "%", {40.0f, 40.0f, 35.5f, 24.5f}, 7, "Autoclave",
                                      {-2.0f, 0.0f, 10.0f, 20.0f});
    // Four positions make three bins. Bin i runs from position i to i + 1 and takes height i + 1:
    // the second row spans 0 to 10 with 35.5. The first height only repeats c0 and gives no row.
    histogram.AnalysisKind = ANALYSIS_HISTOGRAM;
    const std::vector<std::string> bins = ExportLines({&histogram});
    ASSERT_GE(bins.size(), 6u);
    EXPECT_EQ(bins[2], "Bin from;Bin to;Histogram(%);Alarm");
    EXPECT_EQ(bins[3], "-2;0;40;;#1;S/N: 7");
    EXPECT_EQ(bins[4], "0;10;35,5;;;Comment: Autoclave");
    EXPECT_EQ(bins[5], "10;20;24,5;;;Alarm levels setup: ");
}

TEST_F(TextExportTest, DateFormatWithoutDatePartGivesTheDateAlone)
{
    // The format and the pattern are separate settings, so they are changed together; the heading
    // shows the pattern.
    Settings->DateFormat = 4;
    Options.DatePattern = "mm/dd/yyyy";
    CDataTreeBranch& plot = Plot("Volt", 7, "V", {1.5f});
    const std::vector<std::string> lines = ExportLines({&plot});
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2].substr(0, 17), "Date(mm/dd/yyyy);");
    EXPECT_EQ(lines[3].substr(0, 25), "07/04/2008;09:30:00;1,5;;");
}

TEST_F(TextExportTest, TextCellsAreGuardedAgainstFormulasAndQuoted)
{
    struct Case {
        const char* Text;
        const char* Cell;
    };
    // The apostrophe goes in first, then the quotes around the whole cell: "=1;2" becomes '=1;2
    // and is quoted because of the separator. Inner quotes are doubled. Line breaks force quotes,
    // but a tab does not while the separator is a semicolon.
    const Case cases[] = {
        {"Box", "Box"},
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+41", "'+41"},
        {"-2+3", "'-2+3"},
        {"@cmd", "'@cmd"},
        {"\tHidden", "'\tHidden"},
        {"\rHidden", "\"'\rHidden\""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=1;2", "\"'=1;2\""},
        {"a,b", "a,b"},  // not the separator
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportTextCell(c.Text, ";"), c.Cell) << c.Text;

    // In the file: names, comments, contact texts and the legend; numbers stay as they are.
    Settings->SensorTypes[5].OpenText = "=HYPERLINK(\"x\")";
    CDataTreeBranch& plot = Plot("=cmd|'/C calc'!A0", 7, "V", {-5.0f}, 5, "@evil;x");
    CDataTreeBranch& contact = Plot("+Door", 5, "", {0.0f}, 5, "@evil;x");
    const std::vector<std::string> lines = ExportLines({&plot, &contact});
    ASSERT_GE(lines.size(), 6u);
    // The bracket comes before the "@", so the cell cannot start a formula and needs no
    // apostrophe, only quotes for the semicolon.
    EXPECT_EQ(lines[1], ";Comment:;\"[@evil;x]\";\"[@evil;x]\";\"[@evil;x]\"");
    EXPECT_EQ(lines[2], "Date(dd-mmm-yy);Time (hh:mm:ss);'=cmd|'/C calc'!A0(V);'+Door;Alarm");
    // The number -5 begins with a minus but stays bare, unlike the text "-2+3" above.
    EXPECT_EQ(lines[3], "04-Jul-08;09:30:00;-5;\"'=HYPERLINK(\"\"x\"\")\";;#1;S/N: 5");
    EXPECT_EQ(lines[4], ";;;;;;\"Comment: @evil;x\"");
    // The first legend line with levels starts with the plot's name, so it is guarded as well.
    EXPECT_EQ(lines[6].substr(0, 8), ";;;;;;;'");
}

TEST_F(TextExportTest, TheFileIsReplacedWholeOrNotAtAllAndOpened)
{
    CDataTreeBranch* set = AddDataSet("Box", JULY_4, 60, 2, 3);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    const std::vector<DWORD> ids = {plots[0]->Id, plots[1]->Id};
    const std::string path = PathOf("Box.csv");
    CRecordingDesktop desktop;
    CDesktopScope desktopScope(&desktop);

    ASSERT_TRUE(ExportToText(Tree, ids, path, Options));
    EXPECT_EQ(desktop.Opened, std::vector<std::string>{path});
    const std::vector<BYTE> written = FileBytes("Box.csv");
    // Exporting by id must give the same bytes as building the text directly from the same plots
    // in the same order.
    std::vector<const CDataTreeBranch*> shown(plots.begin(), plots.end());
    EXPECT_EQ(std::string(written.begin(), written.end()), BuildTextExport(shown, Options));

    // A write error leaves the file as it was, and no temporary file beside it.
    InjectReplaceFailures(1);
    EXPECT_FALSE(ExportToText(Tree, {plots[0]->Id}, path, Options));
    EXPECT_EQ(Answers.Messages(), std::vector<std::string>{EXPORT_WRITE_ERROR_MESSAGE});
    EXPECT_EQ(FileBytes("Box.csv"), written);
    // Counts each name that contains "Box.csv", so a leftover with a prefix or suffix would show
    // up too.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Home))
        files += entry.path().filename().string().find("Box.csv") != std::string::npos ? 1 : 0;
    EXPECT_EQ(files, 1);

    // A folder that is not there: its path is reported, nothing is made.
    const std::string missing = PathOf("no such folder/Box.csv");
    EXPECT_FALSE(ExportToText(Tree, ids, missing, Options));
    ASSERT_EQ(Answers.Messages().size(), 2u);
    // rfind with position 0 tests the beginning only; the rest of the message is left open.
    EXPECT_EQ(Answers.Messages()[1].rfind("The file " + missing + " could not be created.", 0), 0u);

    // Ids that name no plot, or plots without samples: nothing, quietly.
    EXPECT_FALSE(ExportToText(Tree, {set->Id, 999999}, PathOf("none.csv"), Options));
    EXPECT_FALSE(std::filesystem::exists(PathOf("none.csv")));
    EXPECT_EQ(Answers.Messages().size(), 2u);
    EXPECT_EQ(desktop.Opened.size(), 1u);
}

// Every kind of column (several data sets, alarm columns, contacts, reserved values, gaps,
// shared and out-of-order sample numbers, analysis plots, an empty plot, a histogram),
// under each date format, in degrees Fahrenheit and Celsius, with both separators and
// decimal symbols: the file stays byte for byte what it was.
TEST_F(TextExportTest, EveryColumnKindStaysByteForByte)
{
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same numbers on
    // each run. They depend on the order of the calls: another values() call in between changes
    // all later plots and the expected texts.
    unsigned state = 2024;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>(state >> 8);
    };
    // Sixty-fourths lie halfway between two texts at 1 to 4 decimals; tenths never do.
    const auto values = [&](int n, float spread) {
        // The shift leaves 24 bits, so next() is not negative and the factor runs from -2000 to
        // 2000. With spread 0.1, even samples lie within 3.125 of zero and odd ones within 20.
        FloatArray v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)] = i % 2 == 0 ? static_cast<float>(next() % 4001 - 2000) * spread / 64.0f
                                                        : static_cast<float>(next() % 4001 - 2000) * spread * 0.1f;
        return v;
    };
    CDataTreeBranch& temperature = Plot("Temperature", 1, "\xC2\xB0" "C", values(26, 0.1f));
    // At 300 seconds a row, row 4 is midnight, 1 January 2009.
    temperature.StartTime = CPreciseTime(2008, 12, 31, 23, 40, 0);  // the rows run into the next year
    temperature.IntervalSeconds = 300;
    temperature.LowAlarm = -2.0f;
    temperature.HighAlarm = 8.0f;
    (*temperature.Values)[3] = 999997.0f;
    (*temperature.Values)[4] = 999998.0f;
    (*temperature.Values)[5] = 999999.0f;
    (*temperature.Values)[6] = -0.0f;
    CDataTreeBranch& humidity = Plot("Humidity", 2, "%RH", values(24, 0.5f));
    humidity.LowAlarm = 10.0f;
    humidity.HighAlarm = 90.0f;
    CDataTreeBranch& door = Plot("Door", 3, "", {0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f});
    CDataTreeBranch& volt = Plot("Volt", 7, "V",
                                 {4e9f, 123456.785f, -0.0f, 1e-9f, -0.005f, 0.125f, -2.5f, 999996.0f, 1e8f, -7.0f},
                                 123, "Box", {0.0f, 1.0f, 1.5f, 3.0f, 2.0f, 4.0f, 7.0f, 8.0f, 9.0f, 22.0f});
    volt.HighAlarm = 100.0f;
    CDataTreeBranch& probe = Plot("Probe", 4, "\xC2\xB0" "C", values(10, 1.0f), 0, "=x;y  ");
    probe.HighAlarm = 5.0f;
    CDataTreeBranch& f0 = Plot("F0", 1, "min", values(12, 1.0f), 0, "=x;y  ");
    f0.AnalysisKind = ANALYSIS_F0;
    CDataTreeBranch& dew = Plot("Dew Point", 200, "C", values(12, 0.2f), 0, "=x;y  ");
    dew.DewPointSource = 1;
    CDataTreeBranch& empty = Plot("Nothing", 7, "V", {}, 0, "=x;y  ");
    CDataTreeBranch& contact = Plot("Lid \"A\"", 5, "", {1.0f, 0.0f, 1.0f}, 77, "Lab");
    CDataTreeBranch& histogram = Plot("Histogram", 1, "%", {40.0f, 40.0f, 35.5f, 24.5f, 0.0f}, 7, "Autoclave",
                                      {-2.125f, 0.0f, 10.5f, 20.0f, 30.0f});
    histogram.AnalysisKind = ANALYSIS_HISTOGRAM;

    // The histogram is exported alone below, since its rows are bins and not times.
    const std::vector<const CDataTreeBranch*> plots = {&temperature, &humidity, &door, &volt, &probe,
                                                       &f0,          &dew,      &empty, &contact};
    const char* const patterns[] = {"dd-mmm-yy", "dd/mm/yy", "dd-mmm-yy", "mm/dd/yy", "mm/dd/yyyy"};
    std::vector<std::string> texts;
    for (int celsius = 0; celsius <= 1; ++celsius)
        for (int format = 0; format <= 4; ++format) {
            // Each pass adds two texts, so the text at celsius * 10 + format * 2 is the plots' and
            // the next one the histogram's. A failure in "file 13" means Celsius 1, format 1,
            // histogram.
            Settings->Celsius = static_cast<DWORD>(celsius);
            Settings->DateFormat = static_cast<WORD>(format);
            Settings->TemperatureDecimals = static_cast<WORD>(format);
            // The offsets give the three kinds different decimals in each pass, and each kind
            // still runs through 0 to 4. Format 3 gives 3, 4 and 0.
            Settings->HumidityDecimals = static_cast<WORD>((format + 1) % 5);
            Settings->ExternalDecimals = static_cast<WORD>((format + 2) % 5);
            Options.DatePattern = patterns[format];
            Options.Separator = celsius ? "," : ";";
            Options.DecimalPoint = celsius ? "." : ",";
            texts.push_back(BuildTextExport(plots, Options));
            texts.push_back(BuildTextExport({&histogram}, Options));
        }
    // This last export keeps the final pass's settings, Celsius and format 4, and makes 21 texts
    // in all.
    Options.Separator = "\t";
    texts.push_back(BuildTextExport(plots, Options));

    // Stops here on a differing count, or the loop could read past the expected texts.
    ASSERT_EQ(texts.size(), std::size(EXPECTED_EXPORTS));
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], EXPECTED_EXPORTS[i]) << "file " << i;
}

TEST_F(TextExportTest, FileNameAndFolder)
{
    EXPECT_EQ(MakeExportFileName("Field.cvd", JULY_4), "Field.csv");
    EXPECT_EQ(MakeExportFileName("K\xC3\xBChl.cvd", JULY_4), "K\xC3\xBChl.csv");
    // The last three characters are replaced without looking for a dot, hence "acsv". A name of
    // three characters or fewer gives way to one made from the start time.
    EXPECT_EQ(MakeExportFileName("abcd", JULY_4), "acsv");
    EXPECT_EQ(MakeExportFileName("abc", JULY_4), "Download July-04-2008, 09-30.csv");
    EXPECT_EQ(MakeExportFileName("", CPreciseTime(2009, 12, 31, 23, 5, 0)), "Download December-31-2009, 23-05.csv");

    // A data folder that cannot be made: the program folder's, stored in the settings.
    WriteFile("blocker", {'x'});
    Settings->DataFolder = (Home / "blocker" / "Data").string() + "/";
    std::string folder;
    ASSERT_TRUE(PrepareExportFolder(*Settings, folder));
    EXPECT_EQ(folder, GetApplicationDirectory() + "Corvanta Data/");
    EXPECT_EQ(Settings->DataFolder, folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(CSettings().DataFolder, folder);  // saved
}

}  // namespace
