// The settings store: defaults, the bytes of a default file, saving and reading back, the
// factory humidity values, the calibration password kept as a hash, and failed saves.
#include "storage/Settings.h"

#include "platform/Archive.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "storage/PasswordHash.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// 1980-01-01 00:00 in 100 ns ticks since 1601-01-01.
constexpr std::int64_t TICKS_1980 = 119600064000000000LL;
// One hour is 3600 s times 10,000,000 ticks of 100 ns. The two default zoom times are built from
// it: 8 hours on top of TICKS_1980 gives 08:00 on 1980-01-01, and 20 hours gives 20:00 the same
// day.
constexpr std::int64_t TICKS_PER_HOUR = 36000000000LL;

// Fixture for the tests that need a settings file. A CSettings loads the file while it is being
// constructed, so a test saves with one object and then builds a second one to see what really
// reached the disk. The order of construction and saving therefore matters in these tests.
class SettingsStoreTest : public CStoreFolderTest {
protected:
    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        // The default TimerStart is compared for exact equality with a GetCurrentTime() taken
        // later in the test. That holds only while the clock stands still between the two, so the
        // virtual clock has to be in place before a test body builds its first CSettings.
        Clock.Install();
    }
    std::filesystem::path SettingsPath() const { return Home / "Settings.cvg"; }
    std::string Folder() const
    {
        // The store's folder paths are expected to end in '/', so one is added only when Home
        // lacks it: "/tmp/x" becomes "/tmp/x/", and "/tmp/x/" stays as it is. back() needs a
        // non-empty string, so Home has to be set before this is called.
        std::string folder = Home.string();
        if (folder.back() != '/')
            folder += '/';
        return folder;
    }

    CVirtualClock Clock;
};

// Raw byte search, blind to item borders and length prefixes. On empty bytes it returns false, so
// a check that some text is absent also passes on an empty file; a caller has to make sure that
// there are bytes to search.
bool Contains(const std::vector<BYTE>& bytes, const std::string& text)
{
    // The cast matters for characters above 0x7F. Where char is signed, 0xFC is held as -4 and
    // would not equal the BYTE value 252 once both are promoted to int.
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end(),
                       [](BYTE a, char b) { return a == static_cast<BYTE>(b); }) != bytes.end();
}

// ---------------------------------------------------------------- defaults

TEST_F(SettingsStoreTest, WithoutAFileEveryMemberHasItsDefaultAndNoFileIsMade)
{
    // Building the store must not create the file; only a save does. Version stays 0.0 as long as
    // no header has been accepted, which tells pure defaults from a loaded file.
    CSettings s;
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    EXPECT_EQ(s.FileName, Folder() + "Settings.cvg");
    EXPECT_EQ(s.Version, 0.0);

    EXPECT_EQ(s.GraphDisplayMode, 3);
    EXPECT_EQ(s.TableDisplayMode, 1);
    EXPECT_EQ(s.DataMapDisplayMode, 2);
    // COLORREF keeps red in the lowest byte, so 0x0000FF is pure red and 0xFF0000 is pure blue,
    // the reverse of the usual RGB notation.
    const COLORREF colours[8] = {0x0000FF, 0x399350, 0xFF00FF, 0x800080, 0xFF0000, 0x00B700, 0x3E9EFF, 0x008080};
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(s.DefaultLineColours[slot], colours[slot]);
        const GraphLinesInfoStruct& line = s.LineFormats[slot];
        EXPECT_EQ(line.LineColor, colours[slot]);
        EXPECT_EQ(line.LineStyle, 1u);
        EXPECT_EQ(line.LineWidth, 1);
        EXPECT_EQ(line.LineVisible, 1);
        EXPECT_EQ(line.MarkerColor, 0u);
        EXPECT_EQ(line.MarkerStyle, 0u);
        EXPECT_EQ(line.MarkersVisible, 0);
    }
    const GraphLinesInfoStruct& ninth = s.LineFormats[8];
    // OR-ing the fields gives zero only if each of them is zero, so one comparison covers the
    // whole group. Slot 8 has no default colour or style, unlike slots 0 to 7.
    EXPECT_EQ(ninth.LineColor | ninth.LineStyle | ninth.LineWidth | ninth.MarkerColor | ninth.MarkerStyle, 0u);
    EXPECT_EQ(ninth.LineVisible | ninth.MarkersVisible, 0);

    EXPECT_EQ(s.WindowLeft, 0);
    EXPECT_EQ(s.WindowTop, 0);
    EXPECT_EQ(s.WindowRight, 800);
    EXPECT_EQ(s.WindowBottom, 600);
    EXPECT_EQ(s.WindowShowMode, 1);
    EXPECT_EQ(s.DefaultZoomStart, CPreciseTime::FromTicks(TICKS_1980 + 8 * TICKS_PER_HOUR));
    EXPECT_EQ(s.DefaultZoomEnd, CPreciseTime::FromTicks(TICKS_1980 + 20 * TICKS_PER_HOUR));
    EXPECT_EQ(s.Celsius, 1u);
    EXPECT_EQ(s.SelectedUserSensorSlot, 15);
    // Asked through the check method and not by comparing the member, because the stored form is a
    // salted hash whose text differs from one hashing to the next.
    EXPECT_TRUE(s.CheckCalibrationPassword("7305"));
    EXPECT_EQ(s.DailyDownloadFolder, Folder() + "Corvanta Data/Daily Download/");
    EXPECT_EQ(s.TextFilesFolder, s.DailyDownloadFolder);
    EXPECT_EQ(s.DataFolder, Folder() + "Corvanta Data/");
    EXPECT_EQ(s.DailyDownloadBaseHour, 0);
    EXPECT_EQ(s.DailyDownloadBaseMinute, 0);
    // Runs over the whole array, including record 0, which is held in memory but is not part of
    // the file. An unused record is marked by the serial number -1, not by 0.
    for (const LoggerIdStruct& record : s.LoggerIds) {
        EXPECT_EQ(record.SerialNumber, -1);
        EXPECT_TRUE(record.Name.empty());
        EXPECT_EQ(record.DailyDownloadOn, 0u);
    }
    EXPECT_EQ(s.SearchReceiverAndCradle, 1u);
    EXPECT_EQ(s.ComPortKnown, 0u);
    EXPECT_EQ(s.ComPort, 1);
    EXPECT_EQ(s.HumidityDecimals, 1);
    EXPECT_EQ(s.TemperatureDecimals, 2);
    EXPECT_EQ(s.ExternalDecimals, 2);
    EXPECT_EQ(s.DateFormat, 2);
    EXPECT_EQ(s.IgnoreRegionalSettings, 0u);
    EXPECT_EQ(s.SaveTextFiles, 0u);
    EXPECT_EQ(s.DailyFileHour, 23);
    EXPECT_EQ(s.DailyFileMinute, 50);
    EXPECT_TRUE(s.SpareText.empty());
    EXPECT_EQ(s.Firmware10Seen, 0u);
    EXPECT_EQ(s.TimeZone, 0);
    EXPECT_EQ(s.AutomaticTimeZone, 1u);
    EXPECT_EQ(s.MKTActivationEnergy, 100.0);
    EXPECT_EQ(s.MKTLowLimit, 0.0);
    EXPECT_EQ(s.MKTHighLimit, 20.0);
    EXPECT_EQ(s.F0ReferenceTemperature, 121.1);
    EXPECT_EQ(s.F0ZValue, 10.0);
    EXPECT_TRUE(s.HumidityFactoryDefaults.empty());
    // Serial number 0 stands for an empty cache here. A failed search for factory values puts the
    // cache back into this same state.
    EXPECT_EQ(s.LastHumidityFactoryDefaults.SerialNumber, 0u);
    EXPECT_EQ(s.AdvancedFileManagement, 1u);
    EXPECT_EQ(s.PlotSync, 0);
    EXPECT_EQ(s.ShowTimeScaleNote, 1u);
    EXPECT_EQ(s.GsmLoggerModeOnly, 0u);
    EXPECT_TRUE(s.ModemPhoneNumber.empty());
    EXPECT_EQ(s.SummaryLogLimited, 0u);
    EXPECT_EQ(s.SummaryLogEnabled, 0u);
    EXPECT_EQ(s.SummaryLogMaxEntries, 16000u);

    // The setup's defaults come from CSettings: a LoggerSetupStruct built on its own has LoggerId
    // 0 and empty alarm texts. The alarm limits are kept as text, not as numbers.
    const LoggerSetupStruct& setup = s.SavedSetup;
    EXPECT_EQ(setup.Comment, "Tarsenix -  Wendmark Ltd.");
    EXPECT_EQ(setup.TemperatureOn, 1u);
    EXPECT_EQ(setup.HumidityOn, 1u);
    EXPECT_EQ(setup.ExternalOn, 0u);
    EXPECT_EQ(setup.ExternalSensorType, 0);
    EXPECT_EQ(setup.IntervalSeconds, 360);
    EXPECT_EQ(setup.Celsius, 1u);
    EXPECT_EQ(setup.ExternalLowAlarm, "-50");
    EXPECT_EQ(setup.ExternalHighAlarm, "100");
    EXPECT_EQ(setup.HumidityLowAlarm, "0");
    EXPECT_EQ(setup.HumidityHighAlarm, "100");
    EXPECT_EQ(setup.TemperatureLowAlarm, "-30");
    EXPECT_EQ(setup.TemperatureHighAlarm, "50");
    EXPECT_EQ(setup.ContactAlarmState, 0);
    EXPECT_EQ(setup.ExternalContactAlarmState, 0xFF);
    EXPECT_EQ(setup.LoggerId, 1);
    EXPECT_EQ(setup.TimerStart, CPreciseTime::GetCurrentTime());
    EXPECT_EQ(setup.TimerRun, 0u);
    EXPECT_EQ(setup.CyclicRun, 1u);
    EXPECT_EQ(setup.CradleContactOn, 1u);
    EXPECT_EQ(setup.CradleContactAlarm, 0);
    EXPECT_EQ(setup.DailyDownloadOn, 0u);
}

// Separates what the records set up themselves from what CSettings fills in afterwards. The one
// number that does not start at zero is the SerialNumber of a logger record, which is -1 even
// without a store around it.
TEST(SettingsRecords, ConstructorsLeaveTextsEmptyAndNumbersZero)
{
    const LoggerSetupStruct setup;
    EXPECT_TRUE(setup.Comment.empty() && setup.TemperatureHighAlarm.empty() && setup.AlarmDelayText.empty());
    EXPECT_EQ(setup.TimerStart, CPreciseTime::FromTicks(0));
    EXPECT_EQ(setup.LoggerId, 0);
    const LoggerIdStruct id;
    EXPECT_EQ(id.SerialNumber, -1);
}

TEST_F(SettingsStoreTest, ResetLineFormatsOfOneSlotLeavesTheOthers)
{
    // All slots are first filled with values unlike any default, so a slot that was reset by
    // mistake shows up as well as one that was missed.
    CSettings s;
    for (GraphLinesInfoStruct& line : s.LineFormats)
        line = GraphLinesInfoStruct{0x123456, 4, 5, 0, 0x654321, 10, 1};
    // With 0 as the first argument only the slot in the second one is reset; slot 1 next to it has
    // to keep the filler colour.
    s.ResetLineFormats(0, 2);
    EXPECT_EQ(s.LineFormats[2].LineColor, 0xFF00FFu);
    EXPECT_EQ(s.LineFormats[2].LineWidth, 1);
    EXPECT_EQ(s.LineFormats[1].LineColor, 0x123456u);
    s.ResetLineFormats(0, 42);   // no such slot: nothing changes
    EXPECT_EQ(s.LineFormats[3].LineColor, 0x123456u);
    // A non-zero first argument resets all the slots and not just slot 0, as slots 7 and 8 show.
    // Slot 8 goes back to zeros, not to a plot line's format.
    s.ResetLineFormats(1, 0);
    EXPECT_EQ(s.LineFormats[7].LineColor, 0x008080u);
    EXPECT_EQ(s.LineFormats[8].LineStyle, 0u);
}

// ---------------------------------------------------------------- the file's bytes

// Walks a default file item by item with the archive reader and checks each field against
// the layout; the fixed part is also checked at its byte offsets.
TEST_F(SettingsStoreTest, DefaultFileIsWrittenByteForByteInTheCurrentLayout)
{
    // The fixed part adds up to 319 bytes: header 15, six DWORDs 24, nine line formats of 26 each
    // 234, window corners 16, two times of 12 each 24, Celsius 4 and the sensor slot 2. From the
    // password on, texts of varying length follow, so later items have no fixed offset and are
    // read in sequence. Adding, removing or resizing a field moves everything behind it.
    CSettings s;
    ASSERT_TRUE(s.Save());
    const std::vector<BYTE> b = FileBytes("Settings.cvg");
    // An ASSERT, because the iterator ranges and offsets below reach up to byte 319 and would run
    // past the end of a short file.
    ASSERT_GT(b.size(), 400u);

    // A short text is a length byte followed by its characters with no terminator: 0x0E is 14, the
    // length of "Settings v.3.1". Header and prefix therefore take 15 bytes.
    const std::vector<BYTE> head = {0x0E, 'S', 'e', 't', 't', 'i', 'n', 'g', 's', ' ', 'v', '.', '3', '.', '1'};
    EXPECT_EQ(std::vector<BYTE>(b.begin(), b.begin() + 15), head);
    // Six little-endian DWORDs. The bytes 0x80, 0x3E, 0, 0 are 0x3E80, which is 16000, the default
    // of SummaryLogMaxEntries; the 2, 3 and 1 after it are the default values of the data map,
    // graph and table modes.
    const std::vector<BYTE> items2to7 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00,
                                         0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<BYTE>(b.begin() + 15, b.begin() + 39), items2to7);

    const COLORREF colours[8] = {0x0000FF, 0x399350, 0xFF00FF, 0x800080, 0xFF0000, 0x00B700, 0x3E9EFF, 0x008080};
    for (int slot = 0; slot < 9; ++slot) {
        SCOPED_TRACE(slot);
        // One format takes 4 + 4 + 2 + 4 + 4 + 4 + 4 = 26 bytes, as only LineWidth is a WORD. Slot
        // 0 begins at 39 and slot 8 at 39 + 208 = 247, so the array ends at 273, where the window
        // corners begin.
        const std::size_t at = 39 + 26 * static_cast<std::size_t>(slot);
        const bool plot = slot < 8;
        EXPECT_EQ(DwordAt(b, at), plot ? colours[slot] : 0u);        // LineColor
        EXPECT_EQ(DwordAt(b, at + 4), plot ? 1u : 0u);                // LineStyle
        EXPECT_EQ(WordAt(b, at + 8), plot ? 1 : 0);                   // LineWidth
        EXPECT_EQ(DwordAt(b, at + 10), plot ? 1u : 0u);               // LineVisible
        EXPECT_EQ(DwordAt(b, at + 14), 0u);                           // MarkerColor
        EXPECT_EQ(DwordAt(b, at + 18), 0u);                           // MarkerStyle
        EXPECT_EQ(DwordAt(b, at + 22), 0u);                           // MarkersVisible
    }
    EXPECT_EQ(DwordAt(b, 273), 0u);
    EXPECT_EQ(DwordAt(b, 277), 0u);
    EXPECT_EQ(DwordAt(b, 281), 800u);
    EXPECT_EQ(DwordAt(b, 285), 600u);
    // A time takes 12 bytes: a status DWORD, then the high half of the tick count, then the low
    // half. The halves are in the opposite order to a plain little-endian 64-bit integer, so the
    // eight bytes can't be read as one.
    const std::uint64_t start = TICKS_1980 + 8 * TICKS_PER_HOUR;
    const std::uint64_t end = TICKS_1980 + 20 * TICKS_PER_HOUR;
    EXPECT_EQ(DwordAt(b, 289), 0u);   // status
    EXPECT_EQ(DwordAt(b, 293), static_cast<std::uint32_t>(start >> 32));
    EXPECT_EQ(DwordAt(b, 297), static_cast<std::uint32_t>(start));
    EXPECT_EQ(DwordAt(b, 301), 0u);
    EXPECT_EQ(DwordAt(b, 305), static_cast<std::uint32_t>(end >> 32));
    EXPECT_EQ(DwordAt(b, 309), static_cast<std::uint32_t>(end));
    EXPECT_EQ(DwordAt(b, 313), 1u);   // Celsius
    EXPECT_EQ(WordAt(b, 317), 15);    // SelectedUserSensorSlot

    // Second pass, by the archive reader. The 304 bytes skipped after the header are the ones
    // already checked by offset: 15 + 304 = 319. The scratch vector is a temporary that lives
    // until the call has returned, and its contents are dropped.
    CArchiveReader ar(b);
    ASSERT_EQ(ar.ReadString(), "Settings v.3.1");
    ar.ReadBytes(std::vector<BYTE>(304).data(), 304);
    ASSERT_EQ(ar.Position(), 319u);
    // The salt is new for each file, so the text can't be compared as a whole; only its form and
    // its opening part are fixed. rfind with position 0 tests for a prefix, since it can match
    // nowhere but at the start.
    const std::string password = ar.ReadString();                                        // 13
    EXPECT_TRUE(IsWellFormedPasswordHash(password));
    EXPECT_EQ(password.rfind("$pbkdf2-sha256$100000$", 0), 0u);
    EXPECT_EQ(ar.ReadString(), Folder() + "Corvanta Data/Daily Download/");                 // 14
    EXPECT_EQ(ar.ReadWord(), 0);                                                          // 15
    EXPECT_EQ(ar.ReadWord(), 0);
    // Starts at 1 because record 0 is not stored. An unused record still takes its place, with 4
    // bytes of serial number, 1 for the empty name and 4 for the flag, so 200 of them fill 1800
    // bytes.
    for (int id = 1; id <= 200; ++id) {                                                   // 16
        EXPECT_EQ(ar.ReadLong(), -1);
        EXPECT_EQ(ar.ReadString(), "");
        EXPECT_EQ(ar.ReadDword(), 0u);
    }
    // Indexed by sensor type, 0 to 11. Types 3 and 5 are the only ones with default Open and Close
    // texts; the other rows hold two empty strings, which still have to be read to stay in step.
    const BYTE codes[12] = {0, 0xF1, 0, 0, 0, 0, 0, 0, 0x28, 0x39, 0, 0};                    // 17
    for (int type = 0; type < 12; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ar.ReadByte(), codes[type]);
        const bool contact = type == 3 || type == 5;
        EXPECT_EQ(ar.ReadString(), contact ? "Open" : "");
        EXPECT_EQ(ar.ReadString(), contact ? "Close" : "");
    }
    EXPECT_EQ(ar.ReadDword(), 1u);                                                        // 18
    EXPECT_EQ(ar.ReadString(), "Tarsenix -  Wendmark Ltd.");                              // 19
    EXPECT_EQ(ar.ReadDword(), 1u);
    EXPECT_EQ(ar.ReadDword(), 1u);
    EXPECT_EQ(ar.ReadDword(), 0u);
    EXPECT_EQ(ar.ReadByte(), 0);
    EXPECT_EQ(ar.ReadWord(), 360);
    EXPECT_EQ(ar.ReadDword(), 1u);
    EXPECT_EQ(ar.ReadByte(), 0);
    EXPECT_EQ(ar.ReadByte(), 0xFF);
    // The limits are stored as low and high pairs for external, humidity and temperature, in that
    // order. The on flags before them run the other way round, temperature first, so the two
    // groups must not be matched by position.
    for (const char* alarm : {"-50", "100", "0", "100", "-30", "50"})
        EXPECT_EQ(ar.ReadString(), alarm);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ar.ReadByte(), 0);   // delay, duration, workday hours
    // The id is one byte in the file, so 255 is the largest value that can be stored.
    EXPECT_EQ(ar.ReadByte(), 1);       // LoggerId
    // Preset to 9, so that the 0 expected below can only have come from ReadTime.
    DWORD status = 9;
    std::int64_t ticks = 0;
    ar.ReadTime(status, ticks);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(ticks, CPreciseTime::GetCurrentTime().Ticks);
    EXPECT_EQ(ar.ReadDword(), 0u);   // TimerRun
    EXPECT_EQ(ar.ReadDword(), 1u);   // CyclicRun
    EXPECT_EQ(ar.ReadDword(), 1u);   // CradleContactOn
    EXPECT_EQ(ar.ReadLong(), 0);     // CradleContactAlarm
    EXPECT_EQ(ar.ReadDword(), 0u);   // DailyDownloadOn
    EXPECT_EQ(ar.ReadWord(), 1);                                                          // 20
    EXPECT_EQ(ar.ReadWord(), 2);
    EXPECT_EQ(ar.ReadWord(), 2);
    EXPECT_EQ(ar.ReadWord(), 2);
    EXPECT_EQ(ar.ReadDword(), 0u);                                                        // 21
    EXPECT_EQ(ar.ReadByte(), 1);
    EXPECT_EQ(ar.ReadDword(), 0u);                                                        // 22
    EXPECT_EQ(ar.ReadString(), Folder() + "Corvanta Data/Daily Download/");                 // 23
    EXPECT_EQ(ar.ReadDword(), 0u);
    EXPECT_EQ(ar.ReadByte(), 1);                                                          // 24
    EXPECT_EQ(ar.ReadByte(), 23);                                                         // 25
    EXPECT_EQ(ar.ReadByte(), 50);
    EXPECT_EQ(ar.ReadString(), "");                                                       // 26
    EXPECT_EQ(ar.ReadString(), Folder() + "Corvanta Data/");
    // Row 0 only fills the place of type 0, which is not stored. The table is written as minimum
    // and maximum while the file has the maximum first: for type 4 the reader meets 100 and then
    // -50.
    const double ranges[16][2] = {{0, 0},     {0, 10},   {0, 100},   {0, 1},     {-50, 100}, {0, 1},
                                  {0, 20},    {0, 10},   {0, 5000},  {0, 14},    {-10, 10},  {-100, 120},
                                  {0, 20},    {-5, 5},   {0, 6},     {-40, 80}};
    for (int type = 1; type <= 15; ++type) {                                              // 27
        SCOPED_TRACE(type);
        EXPECT_EQ(ar.ReadDouble(), ranges[type][1]);   // maximum first
        EXPECT_EQ(ar.ReadDouble(), ranges[type][0]);
    }
    EXPECT_EQ(ar.ReadDword(), 0u);                                                        // 28
    EXPECT_EQ(ar.ReadShort(), 0);                                                         // 29
    EXPECT_EQ(ar.ReadDword(), 1u);
    for (double value : {100.0, 0.0, 20.0, 121.1, 10.0})                                  // 30
        EXPECT_EQ(ar.ReadDouble(), value);
    // The list of factory humidity values is a WORD count followed by its entries, so an empty
    // list is just this zero and the next item follows at once.
    EXPECT_EQ(ar.ReadWord(), 0);                                                          // 31 (count)
    EXPECT_EQ(ar.ReadDword(), 1u);                                                        // 32
    EXPECT_EQ(ar.ReadWord(), 0);                                                          // 33
    EXPECT_EQ(ar.ReadDword(), 0u);                                                        // 34
    EXPECT_EQ(ar.ReadString(), "");
    // Shows that nothing trails the last item. A field appended to the file makes this fail even
    // when all the reads above still fit.
    EXPECT_TRUE(ar.AtEnd());
}

TEST_F(SettingsStoreTest, LongLoggerNameIsStoredWithTheWidePrefix)
{
    // 300 characters do not fit a one-byte length, so the prefix becomes 0xFF followed by a WORD.
    // Record 1 is used because it is the first one stored and can be reached by skipping the items
    // before it.
    CSettings s;
    s.LoggerIds[1].Name = std::string(300, 'n');
    s.LoggerIds[1].SerialNumber = 0x01020304;
    ASSERT_TRUE(s.Save());
    const std::vector<BYTE> b = FileBytes("Settings.cvg");

    CArchiveReader ar(b);
    ar.ReadBytes(std::vector<BYTE>(319).data(), 319);
    ar.ReadString();
    ar.ReadString();
    // Steps over the base hour and the base minute, two WORDs, with a single 4-byte read.
    ar.ReadDword();   // item 15
    const std::size_t record = ar.Position();
    // The offsets inside the record: the serial number takes bytes 0 to 3, the 0xFF mark byte 4,
    // the length bytes 5 and 6, the name begins at 7, and the flag follows at 7 + 300 = 307.
    EXPECT_EQ(DwordAt(b, record), 0x01020304u);
    EXPECT_EQ(b.at(record + 4), 0xFF);
    EXPECT_EQ(WordAt(b, record + 5), 300);
    EXPECT_EQ(TextAt(b, record + 7, 300), std::string(300, 'n'));
    EXPECT_EQ(DwordAt(b, record + 307), 0u);   // DailyDownloadOn

    CSettings back;
    EXPECT_EQ(back.LoggerIds[1].Name, std::string(300, 'n'));
}

TEST_F(SettingsStoreTest, TextIsStoredAsWindows1252)
{
    CSettings s;
    s.SensorTypes[3].OpenText = "Tür °C";
    ASSERT_TRUE(s.Save());
    const std::vector<BYTE> b = FileBytes("Settings.cvg");
    // The leading 6 is the length byte, so the search also proves that the length counts the
    // converted bytes. The same text takes 8 bytes in UTF-8, where the u umlaut and the degree
    // sign need two each. The casts are needed because 0xFC and 0xB0 do not fit a signed char in a
    // braced list.
    const std::string expected = {6, 'T', static_cast<char>(0xFC), 'r', ' ', static_cast<char>(0xB0), 'C'};
    EXPECT_TRUE(Contains(b, expected));
    CSettings back;
    EXPECT_EQ(back.SensorTypes[3].OpenText, "Tür °C");
}

// ---------------------------------------------------------------- save and read back

TEST_F(SettingsStoreTest, EveryStoredMemberComesBackAndTheOthersDoNot)
{
    // Most members get a value other than their default, since a default would come back right
    // even if saving or loading left the member out. A new stored member needs a line both here
    // and among the checks below.
    CSettings s;
    s.GraphDisplayMode = 0;
    s.TableDisplayMode = 3;
    s.DataMapDisplayMode = 0;
    s.LineFormats[4] = GraphLinesInfoStruct{0xABCDEF, 4, 5, 0, 0x112233, 16, 1};
    s.LineFormats[8] = GraphLinesInfoStruct{7, 1, 3, 1, 8, 2, 1};
    s.DefaultLineColours[0] = 0x111111;
    // Window corners are signed. -20 is stored as 0xFFFFFFEC, and reading it as unsigned would put
    // the window far off to the right.
    s.WindowLeft = -20;
    s.WindowTop = 15;
    s.WindowRight = 1500;
    s.WindowBottom = 900;
    s.WindowShowMode = 3;
    s.DefaultZoomStart = CPreciseTime(1980, 1, 1, 6, 30, 0);
    s.DefaultZoomEnd = CPreciseTime(1980, 1, 1, 22, 15, 0);
    s.Celsius = 0;
    s.SelectedUserSensorSlot = 14;
    s.DailyDownloadFolder = "/srv/daily/";
    s.TextFilesFolder = "/srv/text/";
    s.DataFolder = "/srv/data/";
    s.DailyDownloadBaseHour = 4;
    s.DailyDownloadBaseMinute = 45;
    // Records 1 and 200 are the first and last ones stored, so a loop that starts or stops one
    // step off loses one of them.
    s.LoggerIds[1] = LoggerIdStruct{4711, "Fridge 1", 1};
    s.LoggerIds[200] = LoggerIdStruct{99, "Last", 0};
    s.SensorTypes[1].Code = 0x42;
    s.SensorTypes[5].OpenText = "Auf";
    s.SensorTypes[11].CloseText = "Zu";
    s.SensorTypes[12].Code = 0x55;   // beyond the stored rows
    s.SearchReceiverAndCradle = 0;
    LoggerSetupStruct& setup = s.SavedSetup;
    setup.Comment = "Pharmacy";
    setup.ExternalOn = 1;
    setup.ExternalSensorType = 9;
    setup.IntervalSeconds = 60;
    setup.TemperatureHighAlarm = "8";
    setup.AlarmDelayIndex = 2;
    setup.AlarmDelayText = "10 min";
    setup.AlarmDurationText = "1 h";
    setup.WorkdayToHour = 17;
    setup.LoggerId = 12;
    setup.TimerStart = CPreciseTime(2026, 3, 4, 5, 6, 7);
    setup.CradleContactAlarm = -1;
    s.ComPortKnown = 1;
    s.ComPort = 9;
    s.HumidityDecimals = 0;
    s.TemperatureDecimals = 3;
    s.ExternalDecimals = 4;
    s.DateFormat = 4;
    s.IgnoreRegionalSettings = 1;
    s.SaveTextFiles = 1;
    s.DailyFileHour = 6;
    s.DailyFileMinute = 5;
    s.SpareText = "spare";
    // Given as minimum and maximum but stored the other way round. Two unequal values make it
    // visible if only one of the two directions swaps them. Type 15 is the last one stored.
    s.ScaleRanges[15] = ScaleRangeStruct{-5.5, 44.25};
    s.Firmware10Seen = 1;
    // A negative offset checks that the 16-bit field keeps its sign; read as unsigned, -7 would
    // come back as 65529.
    s.TimeZone = -7;
    s.AutomaticTimeZone = 0;
    s.MKTActivationEnergy = 83.144;
    s.F0ZValue = 12.5;
    // The largest 32-bit serial number checks that it stays unsigned on its way through the file,
    // and the second entry checks that the list does not stop after the first.
    s.HumidityFactoryDefaults = {{11, 22, 33}, {0xFFFFFFFF, 1, 2}};
    s.LastHumidityFactoryDefaults = {11, 22, 33};
    s.AdvancedFileManagement = 0;
    s.PlotSync = 1;
    s.ShowTimeScaleNote = 0;
    s.GsmLoggerModeOnly = 1;
    s.ModemPhoneNumber = "0044 20 7946";
    s.SummaryLogLimited = 1;
    s.SummaryLogEnabled = 1;
    s.SummaryLogMaxEntries = 250;
    ASSERT_TRUE(s.Save());

    CSettings b;
    // Version comes from the digits in the header text, so it is compared with a small tolerance.
    // The other doubles are stored as binary values and must come back exactly.
    EXPECT_DOUBLE_EQ(b.Version, 3.1);
    EXPECT_EQ(b.GraphDisplayMode, 0);
    EXPECT_EQ(b.TableDisplayMode, 3);
    EXPECT_EQ(b.DataMapDisplayMode, 0);
    EXPECT_EQ(b.LineFormats[4].LineColor, 0xABCDEFu);
    EXPECT_EQ(b.LineFormats[4].LineStyle, 4u);
    EXPECT_EQ(b.LineFormats[4].LineWidth, 5);
    EXPECT_EQ(b.LineFormats[4].LineVisible, 0);
    EXPECT_EQ(b.LineFormats[4].MarkerColor, 0x112233u);
    EXPECT_EQ(b.LineFormats[4].MarkerStyle, 16u);
    EXPECT_EQ(b.LineFormats[4].MarkersVisible, 1);
    EXPECT_EQ(b.LineFormats[8].MarkerColor, 8u);
    // The constructor fills this table again on each start, so the change made to s is lost, while
    // the line formats themselves are kept.
    EXPECT_EQ(b.DefaultLineColours[0], 0x0000FFu);   // not stored
    EXPECT_EQ(b.WindowLeft, -20);
    EXPECT_EQ(b.WindowTop, 15);
    EXPECT_EQ(b.WindowRight, 1500);
    EXPECT_EQ(b.WindowBottom, 900);
    EXPECT_EQ(b.WindowShowMode, 3);
    EXPECT_EQ(b.DefaultZoomStart, s.DefaultZoomStart);
    EXPECT_EQ(b.DefaultZoomEnd, s.DefaultZoomEnd);
    EXPECT_EQ(b.Celsius, 0u);
    EXPECT_EQ(b.SelectedUserSensorSlot, 14);
    EXPECT_EQ(b.DailyDownloadFolder, "/srv/daily/");
    EXPECT_EQ(b.TextFilesFolder, "/srv/text/");
    EXPECT_EQ(b.DataFolder, "/srv/data/");
    EXPECT_EQ(b.DailyDownloadBaseHour, 4);
    EXPECT_EQ(b.DailyDownloadBaseMinute, 45);
    EXPECT_EQ(b.LoggerIds[1].SerialNumber, 4711);
    EXPECT_EQ(b.LoggerIds[1].Name, "Fridge 1");
    EXPECT_EQ(b.LoggerIds[1].DailyDownloadOn, 1u);
    EXPECT_EQ(b.LoggerIds[200].SerialNumber, 99);
    EXPECT_EQ(b.LoggerIds[200].Name, "Last");
    EXPECT_EQ(b.SensorTypes[1].Code, 0x42);
    EXPECT_EQ(b.SensorTypes[5].OpenText, "Auf");
    EXPECT_EQ(b.SensorTypes[11].CloseText, "Zu");
    EXPECT_EQ(b.SensorTypes[12].Code, 0);   // row 12 is not stored
    EXPECT_EQ(b.SearchReceiverAndCradle, 0u);
    EXPECT_EQ(b.SavedSetup.Comment, "Pharmacy");
    EXPECT_EQ(b.SavedSetup.ExternalOn, 1u);
    EXPECT_EQ(b.SavedSetup.ExternalSensorType, 9);
    EXPECT_EQ(b.SavedSetup.IntervalSeconds, 60);
    EXPECT_EQ(b.SavedSetup.TemperatureHighAlarm, "8");
    EXPECT_EQ(b.SavedSetup.AlarmDelayIndex, 2);
    EXPECT_EQ(b.SavedSetup.AlarmDelayText, "");      // not stored
    EXPECT_EQ(b.SavedSetup.AlarmDurationText, "");   // not stored
    EXPECT_EQ(b.SavedSetup.WorkdayToHour, 17);
    EXPECT_EQ(b.SavedSetup.LoggerId, 12);
    EXPECT_EQ(b.SavedSetup.TimerStart, setup.TimerStart);
    EXPECT_EQ(b.SavedSetup.CradleContactAlarm, -1);
    EXPECT_EQ(b.ComPortKnown, 1u);
    EXPECT_EQ(b.ComPort, 9);
    EXPECT_EQ(b.HumidityDecimals, 0);
    EXPECT_EQ(b.TemperatureDecimals, 3);
    EXPECT_EQ(b.ExternalDecimals, 4);
    EXPECT_EQ(b.DateFormat, 4);
    EXPECT_EQ(b.IgnoreRegionalSettings, 1u);
    EXPECT_EQ(b.SaveTextFiles, 1u);
    EXPECT_EQ(b.DailyFileHour, 6);
    EXPECT_EQ(b.DailyFileMinute, 5);
    EXPECT_EQ(b.SpareText, "spare");
    EXPECT_EQ(b.ScaleRanges[15].Min, -5.5);
    EXPECT_EQ(b.ScaleRanges[15].Max, 44.25);
    EXPECT_EQ(b.Firmware10Seen, 1u);
    EXPECT_EQ(b.TimeZone, -7);
    EXPECT_EQ(b.AutomaticTimeZone, 0u);
    EXPECT_EQ(b.MKTActivationEnergy, 83.144);
    EXPECT_EQ(b.F0ZValue, 12.5);
    ASSERT_EQ(b.HumidityFactoryDefaults.size(), 2u);
    EXPECT_EQ(b.HumidityFactoryDefaults[1].SerialNumber, 0xFFFFFFFFu);
    EXPECT_EQ(b.HumidityFactoryDefaults[1].FactorB, 2u);
    EXPECT_EQ(b.LastHumidityFactoryDefaults.SerialNumber, 0u);   // not stored
    EXPECT_EQ(b.AdvancedFileManagement, 0u);
    EXPECT_EQ(b.PlotSync, 1);
    EXPECT_EQ(b.ShowTimeScaleNote, 1u);   // not stored
    EXPECT_EQ(b.GsmLoggerModeOnly, 1u);
    EXPECT_EQ(b.ModemPhoneNumber, "0044 20 7946");
    EXPECT_EQ(b.SummaryLogLimited, 1u);
    EXPECT_EQ(b.SummaryLogEnabled, 1u);
    EXPECT_EQ(b.SummaryLogMaxEntries, 250u);
}

TEST_F(SettingsStoreTest, LoggerIdRecordZeroIsNeverWritten)
{
    CSettings s;
    // The name is long and unusual, so a search through the raw bytes can't hit it by chance in
    // another item.
    s.LoggerIds[0] = LoggerIdStruct{123, "ZeroRecordName", 1};
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(Contains(FileBytes("Settings.cvg"), "ZeroRecordName"));
    CSettings back;
    EXPECT_EQ(back.LoggerIds[0].SerialNumber, -1);
    EXPECT_TRUE(back.LoggerIds[0].Name.empty());
}

TEST_F(SettingsStoreTest, FailedSaveKeepsTheOldFileAndTheValuesInMemory)
{
    CSettings s;
    s.ModemPhoneNumber = "first";
    ASSERT_TRUE(s.Save());
    const std::vector<BYTE> before = FileBytes("Settings.cvg");

    s.ModemPhoneNumber = "second";
    // One failure is armed, so just the next save fails. The old bytes have to survive it, and the
    // object must keep its new value so that a later save can still write it.
    InjectReplaceFailures(1);
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(FileBytes("Settings.cvg"), before);
    EXPECT_EQ(s.ModemPhoneNumber, "second");
    EXPECT_EQ(CSettings().ModemPhoneNumber, "first");
}

TEST_F(SettingsStoreTest, AFailedSaveIsToldOncePerRun)
{
    CScriptedPrompts prompts;
    CPromptsScope installed(&prompts);
    CSettings s;
    // Three failures for three saves: the one inside SetCalibrationPassword, the direct one on s
    // and the one on other. The fourth save, again on s, then succeeds. Another save added in
    // between would shift which call fails.
    InjectReplaceFailures(3);
    // The password change saves by itself, so the message appears with no call of Save here. The
    // test's own prompts have to be installed before this point to catch it.
    s.SetCalibrationPassword("Kiwi#42");   // lost on the disk: the user is told
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0],
              StoreSaveFailedMessage("The settings", SettingsPath().string(), "cannot write " + SettingsPath().string() +
                                                                                  ": simulated write failure"));
    EXPECT_EQ(prompts.Log[0].Type, MSG_TYPE_OK);
    s.ModemPhoneNumber = "0123";
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(prompts.Messages().size(), 1u) << "once per run";

    // Another store says so for itself.
    CSettings other;
    // The note that a failure was reported belongs to the store object and is not shared. The
    // second failure of s stayed silent, but the first one of other still brings up a message,
    // which makes two.
    other.ModemPhoneNumber = "4567";
    EXPECT_FALSE(other.Save());
    EXPECT_EQ(prompts.Messages().size(), 2u);

    // The password was kept in memory through the failed saves, so this save writes it and a newly
    // loaded store accepts it.
    EXPECT_TRUE(s.Save());
    EXPECT_TRUE(CSettings().CheckCalibrationPassword("Kiwi#42"));
}

TEST_F(SettingsStoreTest, TheFileIsTheOwnersOnly)
{
    // The mask is set so that the result doesn't depend on the shell running the test. Under 022 a
    // plainly created file ends up as 0644, so 0600 must come from the store; a mask of 077 would
    // have given 0600 anyway and hidden a mistake.
    const mode_t oldMask = ::umask(022);
    CSettings s;
    ASSERT_TRUE(s.Save());
    struct stat st {};
    ASSERT_EQ(::stat(SettingsPath().c_str(), &st), 0);
    // st_mode also holds the file type, so 0777 cuts out the permission bits: 0100600 becomes
    // 0600, read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file of an older run, readable by everyone, is private once written again.
    ::chmod(SettingsPath().c_str(), 0644);
    // The change is needed to bring about a write. Saving unchanged contents leaves the file
    // alone, and its mode would stay at 0644.
    s.SetCalibrationPassword("Kiwi#42");
    ASSERT_EQ(::stat(SettingsPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(oldMask);
}

TEST_F(SettingsStoreTest, AnUnchangedSaveLeavesTheFileAsItWas)
{
    // The first save creates the file whose inode and time are the reference. A store loaded from
    // it must produce the same bytes again, which includes the stored password hash: a fresh salt
    // on each save would make every save a change.
    CSettings s;
    ASSERT_TRUE(s.Save());
    struct stat before {};
    ASSERT_EQ(::stat(SettingsPath().c_str(), &before), 0);

    CSettings again;
    ASSERT_TRUE(again.Save());
    again.ComPortKnown = 0;   // as it was
    ASSERT_TRUE(again.Save());
    struct stat after {};
    ASSERT_EQ(::stat(SettingsPath().c_str(), &after), 0);
    // A real save puts a new file in place of the old one, so an equal inode means that nothing
    // was written. The nanoseconds also catch a rewrite within the same second.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    again.ComPortKnown = 1;
    ASSERT_TRUE(again.Save());
    ASSERT_EQ(::stat(SettingsPath().c_str(), &after), 0);
    // The counterpart: one changed flag is enough for a new file, which shows that the equal inode
    // above was not just how this file system behaves.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(CSettings().ComPortKnown, 1u);
}

TEST_F(SettingsStoreTest, UnreadableHeaderKeepsDefaultsAndVersionZero)
{
    // These headers can be read as strings but are not accepted: no version mark, no number, wrong
    // case, wrong first letter, cut short, and empty. Such a file is passed over without a trace,
    // unlike one whose first string can't be read at all.
    for (const char* header : {"Settings", "Settings v.", "settings v.3.1", "Xettings v.3.1", "Sett", ""}) {
        SCOPED_TRACE(header);
        CArchiveWriter w;
        w.WriteString(header);
        for (int i = 0; i < 100; ++i)
            w.WriteDword(7);   // would be read as items if the header were taken
        WriteFile("Settings.cvg", w.Bytes());
        CSettings s;
        EXPECT_EQ(s.Version, 0.0);
        EXPECT_EQ(s.SummaryLogMaxEntries, 16000u);
        EXPECT_EQ(s.GraphDisplayMode, 3);
        EXPECT_TRUE(Traces.empty());
    }
}

TEST_F(SettingsStoreTest, GarbageFileIsRefusedQuietly)
{
    // Here the first string itself can't be read: there is no byte at all, or 0xFF announces a
    // longer length that is missing or promises more text than the file holds. The defaults stay,
    // and exactly one trace is written for each file.
    for (const std::vector<BYTE>& bytes : {std::vector<BYTE>{}, std::vector<BYTE>{0xFF},
                                           std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                           std::vector<BYTE>{0xFF, 0xFE, 0xFF, 0x10}}) {
        WriteFile("Settings.cvg", bytes);
        // Cleared on each round, since the count below is meant for one file; without it the
        // second file would already find two entries.
        Traces.clear();
        CSettings s;
        EXPECT_EQ(s.Version, 0.0);
        EXPECT_EQ(s.TableDisplayMode, 1);
        ASSERT_EQ(Traces.size(), 1u);
        EXPECT_EQ(Traces[0], "Settings serialize crash : 3");
    }
}

// ---------------------------------------------------------------- factory humidity values

TEST_F(SettingsStoreTest, HumidityFactoryValuesAreFoundOrAddedOnce)
{
    CSettings s;
    // The cache is filled with another serial number first, so the 0 below proves that a failed
    // search empties it and does not leave stale factors behind. The search alone must not create
    // a file either.
    s.LastHumidityFactoryDefaults = {77, 1, 1};
    EXPECT_FALSE(s.FindHumidityCalibrationFactoryDefaults(5001));
    EXPECT_EQ(s.LastHumidityFactoryDefaults.SerialNumber, 0u);   // cache cleared
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));

    s.AddHumidityCalibrationFactoryDefaults(5001, 0x1234, 0x5678);
    ASSERT_EQ(s.HumidityFactoryDefaults.size(), 1u);
    EXPECT_EQ(s.LastHumidityFactoryDefaults.FactorA, 0x1234u);
    ASSERT_TRUE(std::filesystem::exists(SettingsPath()));   // saved
    EXPECT_EQ(CSettings().HumidityFactoryDefaults.size(), 1u);

    // The first factors win: a second add for a known serial number keeps 0x1234 and does not take
    // over the 9.
    s.AddHumidityCalibrationFactoryDefaults(5001, 9, 9);   // same serial again
    EXPECT_EQ(s.HumidityFactoryDefaults.size(), 1u);
    EXPECT_EQ(s.LastHumidityFactoryDefaults.FactorA, 0x1234u);

    // A find of a known serial fills the cache; an add right after it neither adds nor saves.
    CSettings fresh;
    // The order matters: fresh has already loaded the list, so taking the file away costs it
    // nothing, and any save after this would show as a new file. The values given to the last add
    // are ignored, as the serial number is already known.
    std::filesystem::remove(SettingsPath());
    EXPECT_TRUE(fresh.FindHumidityCalibrationFactoryDefaults(5001));
    EXPECT_EQ(fresh.LastHumidityFactoryDefaults.FactorB, 0x5678u);
    fresh.AddHumidityCalibrationFactoryDefaults(5001, 1, 2);
    EXPECT_EQ(fresh.HumidityFactoryDefaults.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

// ---------------------------------------------------------------- the calibration password

// The stored password item (item 13) of a current-version file.
std::string PasswordItem(const std::vector<BYTE>& bytes)
{
    // The fixed part holds 319 bytes only while the header text has its current length and the
    // items before the password keep their sizes. A change there means changing this number too.
    CArchiveReader ar(bytes);
    ar.ReadBytes(std::vector<BYTE>(319).data(), 319);
    return ar.ReadString();
}

TEST_F(SettingsStoreTest, DefaultPasswordIsStoredOnlyAsASaltedHash)
{
    CSettings s;
    ASSERT_TRUE(s.Save());
    std::vector<BYTE> b = FileBytes("Settings.cvg");
    // The item is cut out of the bytes before the search because its hex digits could contain the
    // four password digits by chance. It spans one length byte and the text: 119 characters at the
    // default strength, so 120 bytes from offset 319.
    const std::string item = PasswordItem(b);
    EXPECT_TRUE(IsWellFormedPasswordHash(item));
    // Outside its own hash item the clear text appears nowhere.
    b.erase(b.begin() + 319, b.begin() + 320 + static_cast<std::ptrdiff_t>(item.size()));
    EXPECT_FALSE(Contains(b, "7305"));

    CSettings back;
    EXPECT_TRUE(back.CheckCalibrationPassword("7305"));
    EXPECT_FALSE(back.CheckCalibrationPassword("7306"));
    EXPECT_FALSE(back.CheckCalibrationPassword(""));
    EXPECT_FALSE(back.CheckCalibrationPassword("73050"));

    // A second save keeps the same hash (no new salt for an unchanged password).
    ASSERT_TRUE(back.Save());
    // The salt is random, so an equal text means that the loaded hash was written back as it was
    // and not computed again.
    EXPECT_EQ(PasswordItem(FileBytes("Settings.cvg")), item);
}

TEST_F(SettingsStoreTest, ChangedPasswordIsHashedSavedAndCheckedCaseSensitively)
{
    CSettings s;
    // No call of Save follows: setting the password both hashes it and writes the file. What is in
    // memory afterwards is the same hash text as in the file.
    s.SetCalibrationPassword("Kiwi#42");
    const std::vector<BYTE> b = FileBytes("Settings.cvg");
    // Contains returns false on empty bytes, so without this the two checks below would pass even
    // if nothing had been written.
    ASSERT_FALSE(b.empty());
    EXPECT_FALSE(Contains(b, "Kiwi#42"));
    EXPECT_FALSE(Contains(b, "Kiwi"));
    EXPECT_TRUE(IsWellFormedPasswordHash(s.CalibrationPassword));
    EXPECT_EQ(PasswordItem(b), s.CalibrationPassword);

    CSettings back;
    EXPECT_TRUE(back.CheckCalibrationPassword("Kiwi#42"));
    EXPECT_FALSE(back.CheckCalibrationPassword("kiwi#42"));
    EXPECT_FALSE(back.CheckCalibrationPassword("7305"));
}

TEST_F(SettingsStoreTest, ClearTextAssignedInMemoryNeverReachesTheFile)
{
    CSettings s;
    // Bypasses SetCalibrationPassword, so the hashing has to happen in Save, before the bytes are
    // built. The reloaded store then checks the same password against that hash.
    s.CalibrationPassword = "Qwerty!x";   // a caller that stores a typed password directly
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(Contains(FileBytes("Settings.cvg"), "Qwerty"));
    EXPECT_TRUE(CSettings().CheckCalibrationPassword("Qwerty!x"));
}

// ---------------------------------------------------------------- the hash itself

TEST(PasswordHash, KnownPbkdf2Sha256Vector)
{
    // A fixed salt and count make the result repeatable, so it can be compared with a known PBKDF2
    // value. The salt's 36 characters appear as 72 hex digits, where 73616c74 is "salt", and the
    // 32-byte result takes the last 64.
    const std::string salt = "saltSALTsaltSALTsaltSALTsaltSALTsalt";
    const std::string hash =
        HashPassword("passwordPASSWORDpassword", std::vector<BYTE>(salt.begin(), salt.end()), 4096);
    EXPECT_EQ(hash, "$pbkdf2-sha256$4096$73616c7453414c5473616c7453414c5473616c7453414c5473616c7453414c5473616c74$"
                    "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1");
    EXPECT_TRUE(VerifyPassword("passwordPASSWORDpassword", hash));
    EXPECT_FALSE(VerifyPassword("passwordPASSWORDpasswor", hash));
}

TEST(PasswordHash, FreshSaltEveryTimeAndTheDefaultStrength)
{
    const std::string a = HashPassword("7305");
    const std::string b = HashPassword("7305");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("$pbkdf2-sha256$100000$", 0), 0u);
    // 22 characters of prefix with the count, 32 hex digits for a 16-byte salt, one '$' and 64 hex
    // digits for a 32-byte hash, 119 in all. That still fits the one-byte length in the settings
    // file.
    EXPECT_EQ(a.size(), std::string("$pbkdf2-sha256$100000$").size() + 32 + 1 + 64);
    EXPECT_TRUE(VerifyPassword("7305", a));
    EXPECT_TRUE(VerifyPassword("7305", b));
}

TEST(PasswordHash, DamagedOrOutOfBoundsHashesMatchNothing)
{
    // Sixteen bytes of 0x33 print as 32 times the digit 3, the same text as saltHex. The damaged
    // hashes can thus be put together from correct parts, so each is refused for its own defect
    // and not for a wrong salt.
    const std::vector<BYTE> salt(16, 0x33);
    const std::string good = HashPassword("Kiwi#42", salt, 1000);
    ASSERT_TRUE(IsWellFormedPasswordHash(good));
    std::string flipped = good;
    // Changes the last hex digit to a different one whatever it was. The text stays well formed
    // and only the comparison can refuse it, which is why the loop leaves it out of the form
    // check.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    const std::string saltHex(32, '3');
    const std::string hashHex = good.substr(good.rfind('$') + 1);
    // The cases after the first two are a count of zero, one too large for 32 bits, two above the
    // limit, a negative one, a hash one byte short, a salt of only 4 bytes, a stray letter in the
    // salt, and a '$' too many at the end.
    for (const std::string& bad : {flipped,
                                   std::string("$pbkdf2-sha256$"),
                                   "$pbkdf2-sha256$0$" + saltHex + "$" + hashHex,
                                   "$pbkdf2-sha256$99999999999$" + saltHex + "$" + hashHex,
                                   "$pbkdf2-sha256$1000001$" + saltHex + "$" + hashHex,
                                   "$pbkdf2-sha256$10000000$" + saltHex + "$" + hashHex,
                                   "$pbkdf2-sha256$-5$" + saltHex + "$" + hashHex,
                                   "$pbkdf2-sha256$1000$" + saltHex + "$" + hashHex.substr(2),
                                   "$pbkdf2-sha256$1000$" + std::string(8, '3') + "$" + hashHex,
                                   "$pbkdf2-sha256$1000$" + saltHex + "x$" + hashHex,
                                   "$pbkdf2-sha256$1000$" + saltHex + "$" + hashHex + "$"}) {
        SCOPED_TRACE(bad);
        if (bad != flipped) {
            EXPECT_FALSE(IsWellFormedPasswordHash(bad));
        }
        // A damaged hash still counts as a hash and is not taken for clear text. Otherwise the
        // last check would succeed, and typing the stored text itself would be accepted as the
        // password.
        EXPECT_TRUE(IsPasswordHash(bad));
        EXPECT_FALSE(VerifyPassword("Kiwi#42", bad));
        EXPECT_FALSE(VerifyPassword(bad, bad));
    }
    // At most a million iterations: a check then takes about a second, not minutes.
    EXPECT_TRUE(IsWellFormedPasswordHash("$pbkdf2-sha256$1000000$" + saltHex + "$" + hashHex));
    // Refused parameters give an empty string and not an error, so a caller has to test for it.
    // The limit is inclusive: 1000000 is accepted above, and one more is not.
    EXPECT_TRUE(HashPassword("x", salt, 1000001).empty());
    EXPECT_TRUE(HashPassword("x", std::vector<BYTE>(4, 1), 1000).empty());   // salt too short
    EXPECT_TRUE(HashPassword("x", salt, 0).empty());
}

TEST(PasswordHash, ClearTextIsComparedExactly)
{
    // A stored value without the hash prefix is compared as plain text, character by character:
    // nothing is trimmed and case counts, so a trailing space is enough to fail.
    EXPECT_TRUE(VerifyPassword("7305", "7305"));
    EXPECT_FALSE(VerifyPassword("7305 ", "7305"));
    EXPECT_FALSE(VerifyPassword("abcd", "ABCD"));
    EXPECT_FALSE(IsPasswordHash("7305"));
}

}  // namespace
