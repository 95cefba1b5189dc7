// Reading settings files of every layout: each fixture is built here field by field as its
// version lays the file out, with values that differ from the defaults, so every item
// shows whether it came from the file or kept its default. Also files cut short, values
// out of their range, and the clear-text password of an older file.
#include "storage/Settings.h"

#include "platform/Archive.h"
#include "platform/VirtualClock.h"
#include "storage/PasswordHash.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Dividing by 24 * TICKS_PER_HOUR gives exactly 138426 days, the span from 1 January 1601 to 1
// January 1980. The value is therefore a midnight, and hours added to it read as times of day.
constexpr std::int64_t TICKS_1980 = 119600064000000000LL;
// 3600 seconds of 10,000,000 ticks each, so one tick is 100 nanoseconds.
constexpr std::int64_t TICKS_PER_HOUR = 36000000000LL;
// Items are numbered from 1, the header, in the order they lie in the file. A new item needs a
// mark and a version gate in BuildFixture, a case in ExpectItem and a higher number here, because
// the loops over items and the closing step of BuildFixture run up to this value.
constexpr int LAST_ITEM = 34;

// What a fixture holds: every value differs from the program's default and lies within
// the range the loader accepts.
struct FileValues {
    std::string Header;   // empty: "Settings v." and the version text
    DWORD SummaryLogLimited = 1;
    DWORD SummaryLogEnabled = 1;
    DWORD SummaryLogMaxEntries = 500;
    std::int32_t DataMapDisplayMode = 0;
    std::int32_t GraphDisplayMode = 1;
    std::int32_t TableDisplayMode = 2;
    std::int32_t WindowLeft = 10, WindowTop = 20, WindowRight = 910, WindowBottom = 720;
    // The zoom runs from 07:00 to 19:00 of the same day, so a swapped start and end would show.
    std::int64_t ZoomStartTicks = TICKS_1980 + 7 * TICKS_PER_HOUR;
    std::int64_t ZoomEndTicks = TICKS_1980 + 19 * TICKS_PER_HOUR;
    DWORD Celsius = 0;
    WORD SelectedUserSensorSlot = 3;
    // ExpectItem repeats this text as a literal instead of reading the field, and the test for
    // older files searches for its first four letters. A new value has to be changed in those
    // places too.
    std::string Password = "Kiwi#42";
    std::string DailyDownloadFolder = "/srv/daily/";
    WORD BaseHour = 5, BaseMinute = 30;
    DWORD SearchReceiverAndCradle = 0;
    BYTE SetupExternalSensorType = 8;
    BYTE SetupLoggerId = 7;
    WORD HumidityDecimals = 3, TemperatureDecimals = 4, ExternalDecimals = 0, DateFormat = 4;
    DWORD ComPortKnown = 1;
    BYTE ComPort = 7;
    DWORD IgnoreRegionalSettings = 1;
    std::string TextFilesFolder = "/srv/text/";
    DWORD SaveTextFiles = 1;
    BYTE WindowShowMode = 3;
    BYTE DailyFileHour = 6, DailyFileMinute = 15;
    std::string SpareText = "spare";
    std::string DataFolder = "/srv/data/";
    DWORD Firmware10Seen = 1;
    std::int16_t TimeZone = -5;
    DWORD AutomaticTimeZone = 0;
    // The order is that of the file: activation energy, low limit and high limit for the MKT, then
    // reference temperature and Z value for F0. ExpectItem picks them out by these indexes.
    double Mkt[5] = {83.14, -2.0, 8.0, 120.0, 12.0};
    std::vector<HumidityCalibrationFactoryDefaultsStruct> Humidity = {{111, 1, 2}, {222, 3, 4}};
    // When set, this number is written as the count while the rows in Humidity stay as they are,
    // which gives a file whose count and content disagree.
    std::optional<DWORD> HumidityCountOverride;
    DWORD AdvancedFileManagement = 0;
    WORD PlotSync = 1;
    DWORD GsmLoggerModeOnly = 1;
    std::string ModemPhoneNumber = "+44 20 7946 0000";
};

// The two colours carry the slot number, so rows read in the wrong order show up: slot 2 gives
// 0x100002 and 0x2002. The remaining fields are the same for all slots. BuildFixture writes these
// rows and ExpectItem compares with them, so both sides stay in agreement.
GraphLinesInfoStruct FileLine(int slot)
{
    return GraphLinesInfoStruct{static_cast<COLORREF>(0x100000 + slot), 4, 3, 0,
                                static_cast<COLORREF>(0x2000 + slot), 10, 1};
}
// This and the helpers below derive a value from the record or type number. The writer and the
// checks call the same helper, and a read that slips by one record yields a neighbour's value
// instead of the expected one.
std::int32_t FileSerial(int id) { return 1000 + id; }
std::string FileName(int id) { return "Logger " + std::to_string(id); }
// Odd IDs give 1 and even IDs give 0. An absent flag is expected to be 0 as well, so it is the odd
// records that prove the flag came from the file.
DWORD FileDaily(int id) { return static_cast<DWORD>(id % 2); }
BYTE FileCode(int type) { return static_cast<BYTE>(0x30 + type); }
std::string FileOpen(int type) { return "Auf " + std::to_string(type); }
std::string FileClose(int type) { return "Zu " + std::to_string(type); }
std::string FileDescription(int type) { return "Desc " + std::to_string(type); }
std::string FileUnit(int type) { return "U" + std::to_string(type); }
std::string FileShortName(int type) { return "S" + std::to_string(type); }
double FileScaleMax(int type) { return 100.0 + type; }
// Type 11 gets the range -11 to 111. The minimum differs from type to type just as the maximum
// does, so neither a swapped pair nor a shifted row can pass unnoticed.
double FileScaleMin(int type) { return -1.0 * type; }

// Builds the saved setup that BuildFixture writes and ExpectItem expects back. The sensor type and
// the logger ID are taken from f because the range tests vary them; everything else is fixed here.
LoggerSetupStruct FileSetup(const FileValues& f)
{
    LoggerSetupStruct s;
    s.Comment = "Cold room";
    s.TemperatureOn = 0;
    s.HumidityOn = 0;
    s.ExternalOn = 1;
    s.ExternalSensorType = f.SetupExternalSensorType;
    s.IntervalSeconds = 30;
    s.Celsius = 0;
    s.ContactAlarmState = 1;
    s.ExternalContactAlarmState = 0;
    // The six alarm texts count up in the order in which the file stores them, so two exchanged
    // limits are noticed.
    s.ExternalLowAlarm = "1";
    s.ExternalHighAlarm = "2";
    s.HumidityLowAlarm = "3";
    s.HumidityHighAlarm = "4";
    s.TemperatureLowAlarm = "5";
    s.TemperatureHighAlarm = "6";
    s.AlarmDelayIndex = 3;
    s.AlarmDurationIndex = 4;
    s.WorkdayFromHour = 7;
    s.WorkdayFromMinute = 30;
    s.WorkdayToHour = 18;
    s.WorkdayToMinute = 45;
    s.LoggerId = f.SetupLoggerId;
    // 1000 hours are 41 days and 16 hours, which makes this 11 February 1980, 16:00.
    s.TimerStart = CPreciseTime::FromTicks(TICKS_1980 + 1000 * TICKS_PER_HOUR);
    s.TimerRun = 1;
    s.CyclicRun = 0;
    s.CradleContactOn = 0;
    s.CradleContactAlarm = 1;
    s.DailyDownloadOn = 1;
    return s;
}

// The offsets let a test cut the file exactly at an item, or a known number of bytes into it,
// without working out the sizes of everything in front.
struct Fixture {
    std::vector<BYTE> Bytes;
    std::map<int, std::size_t> ItemAt;   // item number -> offset of its first byte
};

// Writes a settings file of version v (version text as in the header) as that version
// lays it out.
Fixture BuildFixture(const std::string& versionText, double v, const FileValues& f)
{
    // The text goes into the header while v alone decides the layout, so a test may give the two
    // different values. Items are written strictly in file order, and each version gate below
    // returns at the point where files of that version end. Callers pass v as the same decimal
    // literal that the gates use, so a comparison such as 1.1 > 1.1 is exactly false; a computed v
    // could land on the wrong side.
    CArchiveWriter w;
    Fixture out;
    // Stores the current size as the start of the item, so it has to be called before the item's
    // first write.
    auto mark = [&](int item) { out.ItemAt[item] = w.Size(); };
    auto finish = [&] {
        out.Bytes = w.Bytes();
        // emplace leaves offsets that are already marked alone and fills in the others. For
        // version 1.0, items 16 to 34 all point to the end of the file, so looking up an item from
        // 1 to LAST_ITEM with at() does not throw.
        for (int item = 1; item <= LAST_ITEM; ++item)
            out.ItemAt.emplace(item, w.Size());   // items not written start at the end
        return out;
    };

    mark(1);
    w.WriteString(f.Header.empty() ? "Settings v." + versionText : f.Header);
    mark(2);
    w.WriteDword(f.SummaryLogLimited);
    mark(3);
    w.WriteDword(f.SummaryLogEnabled);
    mark(4);
    w.WriteDword(f.SummaryLogMaxEntries);
    mark(5);
    w.WriteLong(f.DataMapDisplayMode);
    mark(6);
    w.WriteLong(f.GraphDisplayMode);
    mark(7);
    w.WriteLong(f.TableDisplayMode);
    mark(8);
    // The field widths are part of the layout: the line width is a 16-bit word between 32-bit
    // fields, so a row takes 4 + 4 + 2 + 4 + 4 + 4 + 4 = 26 bytes. Writing the width as a DWORD
    // would shift everything after it.
    for (int slot = 0; slot < 9; ++slot) {
        const GraphLinesInfoStruct line = FileLine(slot);
        w.WriteDword(line.LineColor);
        w.WriteDword(line.LineStyle);
        w.WriteWord(line.LineWidth);
        w.WriteLong(line.LineVisible);
        w.WriteDword(line.MarkerColor);
        w.WriteDword(line.MarkerStyle);
        w.WriteLong(line.MarkersVisible);
    }
    mark(9);
    w.WriteLong(f.WindowLeft);
    w.WriteLong(f.WindowTop);
    w.WriteLong(f.WindowRight);
    w.WriteLong(f.WindowBottom);
    mark(10);
    // A time is stored as a status followed by its ticks. Status 0 goes with a time that
    // ExpectItem rebuilds from the ticks alone through FromTicks.
    w.WriteTime(0, f.ZoomStartTicks);
    w.WriteTime(0, f.ZoomEndTicks);
    mark(11);
    w.WriteDword(f.Celsius);
    mark(12);
    w.WriteWord(f.SelectedUserSensorSlot);
    mark(13);
    // Written exactly as given. It is clear text unless a test has put a hash into the field
    // beforehand.
    w.WriteString(f.Password);
    mark(14);
    w.WriteString(f.DailyDownloadFolder);
    mark(15);
    w.WriteWord(f.BaseHour);
    w.WriteWord(f.BaseMinute);
    if (v <= 1.0)
        return finish();

    mark(16);
    // Records start at ID 1. The program's table also has an entry 0, which has no place in the
    // file and is expected to keep its default.
    for (int id = 1; id <= 200; ++id) {
        w.WriteLong(FileSerial(id));
        w.WriteString(FileName(id));
        // Version 1.1 stores serial number and name alone; the flag for the daily download follows
        // from 1.2 on.
        if (v > 1.1)
            w.WriteDword(FileDaily(id));
    }
    mark(17);
    // The row layout changes twice: 1.3 has 10 short rows, 1.4 has 10 long rows with three more
    // texts in front of the code, and 1.9 has 12 short rows again. ExpectItem repeats both
    // conditions for item 17, and they must be changed together.
    const bool longRows = v >= 1.4 && v < 1.9;
    const int rows = v >= 1.9 ? 12 : 10;
    for (int type = 0; type < rows; ++type) {
        if (longRows) {
            w.WriteString(FileDescription(type));
            w.WriteString(FileUnit(type));
            w.WriteString(FileShortName(type));
        }
        w.WriteByte(FileCode(type));
        w.WriteString(FileOpen(type));
        w.WriteString(FileClose(type));
    }
    // True for 1.1 and 1.2, which end after the sensor rows. Version 1.3 goes on to the saved
    // setup although its rows still have the oldest layout.
    if (v < 1.4 && !(v > 1.2))
        return finish();

    mark(18);
    w.WriteDword(f.SearchReceiverAndCradle);
    mark(19);
    // The same call supplies the expected values in ExpectItem, so a value changed in FileSetup
    // needs no second edit.
    const LoggerSetupStruct s = FileSetup(f);
    w.WriteString(s.Comment);
    w.WriteDword(s.TemperatureOn);
    w.WriteDword(s.HumidityOn);
    w.WriteDword(s.ExternalOn);
    w.WriteByte(s.ExternalSensorType);
    w.WriteWord(s.IntervalSeconds);
    w.WriteDword(s.Celsius);
    w.WriteByte(s.ContactAlarmState);
    w.WriteByte(s.ExternalContactAlarmState);
    // The order is external, humidity, temperature, each with low before high. Pointers are used
    // because a braced list of the strings themselves would copy them.
    for (const std::string* alarm : {&s.ExternalLowAlarm, &s.ExternalHighAlarm, &s.HumidityLowAlarm,
                                     &s.HumidityHighAlarm, &s.TemperatureLowAlarm, &s.TemperatureHighAlarm})
        w.WriteString(*alarm);
    // A braced list in a range-for needs elements of one type, so this works because all seven
    // fields are BYTE. The order in the list is the order in the file.
    for (BYTE b : {s.AlarmDelayIndex, s.AlarmDurationIndex, s.WorkdayFromHour, s.WorkdayFromMinute, s.WorkdayToHour,
                   s.WorkdayToMinute, s.LoggerId})
        w.WriteByte(b);
    w.WriteTime(s.TimerStart.Status, s.TimerStart.Ticks);
    w.WriteDword(s.TimerRun);
    w.WriteDword(s.CyclicRun);
    w.WriteDword(s.CradleContactOn);
    // This one is written as a signed long between DWORD flags. The width is the same, so the
    // position of the fields after it does not depend on the choice.
    w.WriteLong(s.CradleContactAlarm);
    w.WriteDword(s.DailyDownloadOn);
    // True for 1.3 and 1.4, whose files end with the saved setup.
    if (v < 1.4 || !(v > 1.4))
        return finish();

    mark(20);
    w.WriteWord(f.HumidityDecimals);
    w.WriteWord(f.TemperatureDecimals);
    w.WriteWord(f.ExternalDecimals);
    w.WriteWord(f.DateFormat);
    // This gate and the next two name the last version without the following item: 1.5 ends here,
    // 1.6 after the COM port and 1.7 after the regional settings flag.
    if (!(v > 1.5))
        return finish();
    mark(21);
    w.WriteDword(f.ComPortKnown);
    w.WriteByte(f.ComPort);
    if (!(v > 1.6))
        return finish();
    mark(22);
    w.WriteDword(f.IgnoreRegionalSettings);
    if (!(v > 1.7))
        return finish();
    mark(23);
    w.WriteString(f.TextFilesFolder);
    w.WriteDword(f.SaveTextFiles);
    // From here on a gate names the first version that has the next item, where the ones above
    // name the last version without it. Versions 1.8 and 1.9 both end here.
    if (!(v >= 2.0))
        return finish();
    mark(24);
    w.WriteByte(f.WindowShowMode);
    if (!(v >= 2.1))
        return finish();
    mark(25);
    w.WriteByte(f.DailyFileHour);
    w.WriteByte(f.DailyFileMinute);
    if (!(v >= 2.2))
        return finish();
    mark(26);
    w.WriteString(f.SpareText);
    w.WriteString(f.DataFolder);
    if (!(v >= 2.3))
        return finish();
    mark(27);
    // The number of ranges grows with the version: 2.3 stores types 1 to 11, 2.4 to 2.6 up to 12,
    // 2.7 to 2.9 up to 14, and 3.0 and later up to 15. ExpectItem holds the same expression and
    // must follow any change.
    const int lastType = v >= 3.0 ? 15 : v >= 2.7 ? 14 : v >= 2.4 ? 12 : 11;
    // Type 0 has no range in the file, so the first pair belongs to type 1. The maximum comes
    // before the minimum.
    for (int type = 1; type <= lastType; ++type) {
        w.WriteDouble(FileScaleMax(type));
        w.WriteDouble(FileScaleMin(type));
    }
    if (!(v >= 2.5))
        return finish();
    mark(28);
    w.WriteDword(f.Firmware10Seen);
    if (!(v >= 2.6))
        return finish();
    mark(29);
    w.WriteShort(f.TimeZone);
    w.WriteDword(f.AutomaticTimeZone);
    if (!(v >= 2.7))
        return finish();
    mark(30);
    for (double d : f.Mkt)
        w.WriteDouble(d);
    if (!(v >= 2.8))
        return finish();
    mark(31);
    // An override changes this number and nothing else. With a count of 5 the reader wants 5 * 12
    // = 60 bytes of rows, but the default values leave just 51: 24 for the two rows, 4 for item
    // 32, 2 for item 33 and 4 + 1 + 16 for item 34. A count of 4 would need 48 bytes and would
    // still fit, reading the later items as rows.
    w.WriteCount(f.HumidityCountOverride.value_or(static_cast<DWORD>(f.Humidity.size())));
    for (const auto& entry : f.Humidity) {
        w.WriteDword(entry.SerialNumber);
        w.WriteDword(entry.FactorA);
        w.WriteDword(entry.FactorB);
    }
    // No gate stands between this item and the humidity rows: both arrive with version 2.8.
    mark(32);
    w.WriteDword(f.AdvancedFileManagement);
    if (!(v >= 2.9))
        return finish();
    mark(33);
    w.WriteWord(f.PlotSync);
    if (!(v >= 3.1))
        return finish();
    mark(34);
    w.WriteDword(f.GsmLoggerModeOnly);
    w.WriteString(f.ModemPhoneNumber);
    return finish();
}

// Compares field by field, so that a failure names the field that differs. The first argument is
// the loaded setup, the second the expected one. A field added to FileSetup and to the writer is
// checked only once it is listed here too.
void ExpectSetup(const LoggerSetupStruct& a, const LoggerSetupStruct& e)
{
    EXPECT_EQ(a.Comment, e.Comment);
    EXPECT_EQ(a.TemperatureOn, e.TemperatureOn);
    EXPECT_EQ(a.HumidityOn, e.HumidityOn);
    EXPECT_EQ(a.ExternalOn, e.ExternalOn);
    EXPECT_EQ(a.ExternalSensorType, e.ExternalSensorType);
    EXPECT_EQ(a.IntervalSeconds, e.IntervalSeconds);
    EXPECT_EQ(a.Celsius, e.Celsius);
    EXPECT_EQ(a.ContactAlarmState, e.ContactAlarmState);
    EXPECT_EQ(a.ExternalContactAlarmState, e.ExternalContactAlarmState);
    EXPECT_EQ(a.ExternalLowAlarm, e.ExternalLowAlarm);
    EXPECT_EQ(a.ExternalHighAlarm, e.ExternalHighAlarm);
    EXPECT_EQ(a.HumidityLowAlarm, e.HumidityLowAlarm);
    EXPECT_EQ(a.HumidityHighAlarm, e.HumidityHighAlarm);
    EXPECT_EQ(a.TemperatureLowAlarm, e.TemperatureLowAlarm);
    EXPECT_EQ(a.TemperatureHighAlarm, e.TemperatureHighAlarm);
    EXPECT_EQ(a.AlarmDelayIndex, e.AlarmDelayIndex);
    EXPECT_EQ(a.AlarmDurationIndex, e.AlarmDurationIndex);
    EXPECT_EQ(a.WorkdayFromHour, e.WorkdayFromHour);
    EXPECT_EQ(a.WorkdayFromMinute, e.WorkdayFromMinute);
    EXPECT_EQ(a.WorkdayToHour, e.WorkdayToHour);
    EXPECT_EQ(a.WorkdayToMinute, e.WorkdayToMinute);
    EXPECT_EQ(a.LoggerId, e.LoggerId);
    EXPECT_EQ(a.TimerStart, e.TimerStart);
    EXPECT_EQ(a.TimerRun, e.TimerRun);
    EXPECT_EQ(a.CyclicRun, e.CyclicRun);
    EXPECT_EQ(a.CradleContactOn, e.CradleContactOn);
    EXPECT_EQ(a.CradleContactAlarm, e.CradleContactAlarm);
    EXPECT_EQ(a.DailyDownloadOn, e.DailyDownloadOn);
}

// Checks one item of the loaded settings s: from the fixture's values f when fromFile,
// else the defaults d. v is the file's version (row layouts and scale ranges depend on it).
void ExpectItem(int item, const CSettings& s, const FileValues& f, const CSettings& d, bool fromFile, double v)
{
    // The trace lasts until the function returns and is added to any failure below, since the same
    // check runs for many items, versions and cuts.
    SCOPED_TRACE("item " + std::to_string(item) + (fromFile ? " from the file" : " default"));
    switch (item) {
    case 2: EXPECT_EQ(s.SummaryLogLimited, fromFile ? f.SummaryLogLimited : d.SummaryLogLimited); break;
    case 3: EXPECT_EQ(s.SummaryLogEnabled, fromFile ? f.SummaryLogEnabled : d.SummaryLogEnabled); break;
    case 4: EXPECT_EQ(s.SummaryLogMaxEntries, fromFile ? f.SummaryLogMaxEntries : d.SummaryLogMaxEntries); break;
    case 5: EXPECT_EQ(s.DataMapDisplayMode, fromFile ? f.DataMapDisplayMode : d.DataMapDisplayMode); break;
    case 6: EXPECT_EQ(s.GraphDisplayMode, fromFile ? f.GraphDisplayMode : d.GraphDisplayMode); break;
    case 7: EXPECT_EQ(s.TableDisplayMode, fromFile ? f.TableDisplayMode : d.TableDisplayMode); break;
    case 8:
        for (int slot = 0; slot < 9; ++slot) {
            // The expected row is picked once per slot, so the seven comparisons below need no
            // choice of their own.
            const GraphLinesInfoStruct e = fromFile ? FileLine(slot) : d.LineFormats[slot];
            const GraphLinesInfoStruct& a = s.LineFormats[slot];
            EXPECT_EQ(a.LineColor, e.LineColor) << slot;
            EXPECT_EQ(a.LineStyle, e.LineStyle) << slot;
            EXPECT_EQ(a.LineWidth, e.LineWidth) << slot;
            EXPECT_EQ(a.LineVisible, e.LineVisible) << slot;
            EXPECT_EQ(a.MarkerColor, e.MarkerColor) << slot;
            EXPECT_EQ(a.MarkerStyle, e.MarkerStyle) << slot;
            EXPECT_EQ(a.MarkersVisible, e.MarkersVisible) << slot;
        }
        break;
    case 9:
        EXPECT_EQ(s.WindowLeft, fromFile ? f.WindowLeft : d.WindowLeft);
        EXPECT_EQ(s.WindowTop, fromFile ? f.WindowTop : d.WindowTop);
        EXPECT_EQ(s.WindowRight, fromFile ? f.WindowRight : d.WindowRight);
        EXPECT_EQ(s.WindowBottom, fromFile ? f.WindowBottom : d.WindowBottom);
        break;
    case 10:
        EXPECT_EQ(s.DefaultZoomStart, fromFile ? CPreciseTime::FromTicks(f.ZoomStartTicks) : d.DefaultZoomStart);
        EXPECT_EQ(s.DefaultZoomEnd, fromFile ? CPreciseTime::FromTicks(f.ZoomEndTicks) : d.DefaultZoomEnd);
        break;
    case 11: EXPECT_EQ(s.Celsius, fromFile ? f.Celsius : d.Celsius); break;
    case 12: EXPECT_EQ(s.SelectedUserSensorSlot, fromFile ? f.SelectedUserSensorSlot : d.SelectedUserSensorSlot); break;
    case 13:
        // The password is tested by what it accepts, not by the stored text. The second check
        // matters as much as the first: a loader that accepted both the fixture's password and the
        // default one would pass the first check alone.
        EXPECT_TRUE(s.CheckCalibrationPassword(fromFile ? "Kiwi#42" : "7305"));
        EXPECT_FALSE(s.CheckCalibrationPassword(fromFile ? "7305" : "Kiwi#42"));
        break;
    case 14: EXPECT_EQ(s.DailyDownloadFolder, fromFile ? f.DailyDownloadFolder : d.DailyDownloadFolder); break;
    case 15:
        EXPECT_EQ(s.DailyDownloadBaseHour, fromFile ? f.BaseHour : d.DailyDownloadBaseHour);
        EXPECT_EQ(s.DailyDownloadBaseMinute, fromFile ? f.BaseMinute : d.DailyDownloadBaseMinute);
        break;
    case 16:
        for (int id = 0; id <= 200; ++id) {
            const bool stored = fromFile && id >= 1;
            // Entry 0 is checked as well, to show that the first record of the file lands in entry
            // 1. Entries without a record are expected to hold serial number -1 and an empty name.
            EXPECT_EQ(s.LoggerIds[id].SerialNumber, stored ? FileSerial(id) : -1) << id;
            EXPECT_EQ(s.LoggerIds[id].Name, stored ? FileName(id) : "") << id;
            // The condition groups as (stored && v > 1.1). For version 1.1 the flag is thus
            // expected to be 0 even though the rest of the record came from the file.
            EXPECT_EQ(s.LoggerIds[id].DailyDownloadOn, stored && v > 1.1 ? FileDaily(id) : 0u) << id;
        }
        break;
    case 17: {
        const int rows = v >= 1.9 ? 12 : 10;
        const bool longRows = v >= 1.4 && v < 1.9;
        // The program has 16 types but a file holds at most 12 rows, so types 12 to 15 must keep
        // their defaults in every version.
        for (int type = 0; type < 16; ++type) {
            const bool stored = fromFile && type < rows;
            const SensorTypeStruct& a = s.SensorTypes[type];
            const SensorTypeStruct& e = d.SensorTypes[type];
            EXPECT_EQ(a.Code, stored ? FileCode(type) : e.Code) << type;
            EXPECT_EQ(a.OpenText, stored ? FileOpen(type) : e.OpenText) << type;
            EXPECT_EQ(a.CloseText, stored ? FileClose(type) : e.CloseText) << type;
            // The three descriptive texts are in the file for the long layout only. For 1.9, code
            // and open and close texts come from the file while these must still equal the
            // defaults.
            EXPECT_EQ(a.Description, stored && longRows ? FileDescription(type) : e.Description) << type;
            EXPECT_EQ(a.Unit, stored && longRows ? FileUnit(type) : e.Unit) << type;
            EXPECT_EQ(a.ShortName, stored && longRows ? FileShortName(type) : e.ShortName) << type;
            EXPECT_EQ(a.LoggerName, e.LoggerName) << type;   // never stored
            EXPECT_EQ(a.Gain, e.Gain) << type;
        }
        break;
    }
    case 18:
        EXPECT_EQ(s.SearchReceiverAndCradle, fromFile ? f.SearchReceiverAndCradle : d.SearchReceiverAndCradle);
        break;
    case 19: ExpectSetup(s.SavedSetup, fromFile ? FileSetup(f) : d.SavedSetup); break;
    case 20:
        EXPECT_EQ(s.HumidityDecimals, fromFile ? f.HumidityDecimals : d.HumidityDecimals);
        EXPECT_EQ(s.TemperatureDecimals, fromFile ? f.TemperatureDecimals : d.TemperatureDecimals);
        EXPECT_EQ(s.ExternalDecimals, fromFile ? f.ExternalDecimals : d.ExternalDecimals);
        EXPECT_EQ(s.DateFormat, fromFile ? f.DateFormat : d.DateFormat);
        break;
    case 21:
        EXPECT_EQ(s.ComPortKnown, fromFile ? f.ComPortKnown : d.ComPortKnown);
        EXPECT_EQ(s.ComPort, fromFile ? f.ComPort : d.ComPort);
        break;
    case 22:
        EXPECT_EQ(s.IgnoreRegionalSettings, fromFile ? f.IgnoreRegionalSettings : d.IgnoreRegionalSettings);
        break;
    case 23:
        EXPECT_EQ(s.TextFilesFolder, fromFile ? f.TextFilesFolder : d.TextFilesFolder);
        EXPECT_EQ(s.SaveTextFiles, fromFile ? f.SaveTextFiles : d.SaveTextFiles);
        break;
    case 24: EXPECT_EQ(s.WindowShowMode, fromFile ? f.WindowShowMode : d.WindowShowMode); break;
    case 25:
        EXPECT_EQ(s.DailyFileHour, fromFile ? f.DailyFileHour : d.DailyFileHour);
        EXPECT_EQ(s.DailyFileMinute, fromFile ? f.DailyFileMinute : d.DailyFileMinute);
        break;
    case 26:
        EXPECT_EQ(s.SpareText, fromFile ? f.SpareText : d.SpareText);
        EXPECT_EQ(s.DataFolder, fromFile ? f.DataFolder : d.DataFolder);
        break;
    case 27: {
        // Has to agree with the expression in BuildFixture that sets how many ranges are written.
        const int lastType = v >= 3.0 ? 15 : v >= 2.7 ? 14 : v >= 2.4 ? 12 : 11;
        for (int type = 0; type < 16; ++type) {
            double min = d.ScaleRanges[type].Min;
            double max = d.ScaleRanges[type].Max;
            if (fromFile && type >= 1 && type <= lastType) {
                min = FileScaleMin(type);
                max = FileScaleMax(type);
            } else if (fromFile && type == 12 && v < 2.4) {
                // Reached by type 12 of a version 2.3 file, which stores ranges up to type 11. The
                // loader is expected to set 0 to 20 here instead of leaving the program's default
                // range.
                min = 0.0;
                max = 20.0;
            }
            EXPECT_EQ(s.ScaleRanges[type].Min, min) << type;
            EXPECT_EQ(s.ScaleRanges[type].Max, max) << type;
        }
        break;
    }
    case 28: EXPECT_EQ(s.Firmware10Seen, fromFile ? f.Firmware10Seen : d.Firmware10Seen); break;
    case 29:
        EXPECT_EQ(s.TimeZone, fromFile ? f.TimeZone : d.TimeZone);
        EXPECT_EQ(s.AutomaticTimeZone, fromFile ? f.AutomaticTimeZone : d.AutomaticTimeZone);
        break;
    case 30:
        EXPECT_EQ(s.MKTActivationEnergy, fromFile ? f.Mkt[0] : d.MKTActivationEnergy);
        EXPECT_EQ(s.MKTLowLimit, fromFile ? f.Mkt[1] : d.MKTLowLimit);
        EXPECT_EQ(s.MKTHighLimit, fromFile ? f.Mkt[2] : d.MKTHighLimit);
        EXPECT_EQ(s.F0ReferenceTemperature, fromFile ? f.Mkt[3] : d.F0ReferenceTemperature);
        EXPECT_EQ(s.F0ZValue, fromFile ? f.Mkt[4] : d.F0ZValue);
        break;
    case 31:
        if (fromFile) {
            // A failing ASSERT returns from this function, so the loop below does not index past
            // the end of a shorter list. ASSERT and FAIL need a function returning void, which is
            // why ExpectItem has no result.
            ASSERT_EQ(s.HumidityFactoryDefaults.size(), f.Humidity.size());
            for (std::size_t i = 0; i < f.Humidity.size(); ++i) {
                EXPECT_EQ(s.HumidityFactoryDefaults[i].SerialNumber, f.Humidity[i].SerialNumber);
                EXPECT_EQ(s.HumidityFactoryDefaults[i].FactorA, f.Humidity[i].FactorA);
                EXPECT_EQ(s.HumidityFactoryDefaults[i].FactorB, f.Humidity[i].FactorB);
            }
        } else {
            EXPECT_TRUE(s.HumidityFactoryDefaults.empty());
        }
        break;
    case 32:
        EXPECT_EQ(s.AdvancedFileManagement, fromFile ? f.AdvancedFileManagement : d.AdvancedFileManagement);
        break;
    case 33: EXPECT_EQ(s.PlotSync, fromFile ? f.PlotSync : d.PlotSync); break;
    case 34:
        EXPECT_EQ(s.GsmLoggerModeOnly, fromFile ? f.GsmLoggerModeOnly : d.GsmLoggerModeOnly);
        EXPECT_EQ(s.ModemPhoneNumber, fromFile ? f.ModemPhoneNumber : d.ModemPhoneNumber);
        break;
    // Item 1 has no case and would end up here. Callers start at item 2 and check the header
    // through the Version they read.
    default: FAIL() << "no such item";
    }
}

// Googletest creates a new object of this class for each test, so no clock is shared between
// tests.
class SettingsFileTest : public CStoreFolderTest {
protected:
    void SetUp() override
    {
        // The base class is set up first, before the clock is installed. An override that left out
        // this call would skip the base class's preparation altogether.
        CStoreFolderTest::SetUp();
        Clock.Install();
    }
    CVirtualClock Clock;
};

// ---------------------------------------------------------------- every version

struct VersionCase {
    // Text goes into the header and Value selects the layout and is the version expected after
    // loading, so both must name the same number. Items up to LastItemRead are expected from the
    // file, later ones as defaults.
    const char* Text;
    double Value;
    int LastItemRead;
};

// LastItemRead has to match the point where BuildFixture returns for that version: 2.5 passes the
// gate for item 28 and stops at the one for 2.6. The list takes the versions around the changes of
// layout; 1.5 to 1.8, for instance, are not in it.
const VersionCase VERSION_CASES[] = {
    {"1.0", 1.0, 15},  // only items 2-15; logger-ID records default
    {"1.1", 1.1, 17},  // records without DailyDownloadOn, oldest row layout, no saved setup
    {"1.2", 1.2, 17},  // the saved setup needs a version above 1.2
    {"1.3", 1.3, 19},  // oldest rows, then the saved setup, then nothing
    {"1.4", 1.4, 19},  // long row layout; item 20 needs a version above 1.4
    {"1.9", 1.9, 23},  // 12 short rows; items 20-23
    {"2.0", 2.0, 24},
    {"2.3", 2.3, 27},  // scale ranges of types 1-11, type 12 becomes 0..20
    {"2.5", 2.5, 28},  // scale ranges of types 1-12
    {"2.7", 2.7, 30},  // scale ranges of types 1-14
    {"2.9", 2.9, 33},
    {"3.0", 3.0, 33},  // all scale ranges; no GSM item yet
    {"3.1", 3.1, 34},
};

TEST_F(SettingsFileTest, EachVersionReadsExactlyTheItemsItHolds)
{
    // The constructor itself loads Settings.cvg, so this object has to be built before the first
    // WriteFile. Built later, it would hold the fixture's values, and the comparisons with the
    // defaults would mean nothing.
    const CSettings defaults;
    const FileValues values;
    for (const VersionCase& c : VERSION_CASES) {
        SCOPED_TRACE(std::string("version ") + c.Text);
        WriteFile("Settings.cvg", BuildFixture(c.Text, c.Value, values).Bytes);
        // Drops the messages of the previous round, so the check at the end of the loop body
        // speaks for this version's file alone.
        Traces.clear();
        const CSettings s;
        EXPECT_DOUBLE_EQ(s.Version, c.Value);
        for (int item = 2; item <= LAST_ITEM; ++item)
            ExpectItem(item, s, values, defaults, item <= c.LastItemRead, c.Value);
        EXPECT_TRUE(Traces.empty());   // a whole file of its version is no fault
    }
}

TEST_F(SettingsFileTest, VersionIsTheNumberAfterTheHeadersFirstElevenCharacters)
{
    const FileValues values;
    // The first eleven characters are skipped without being compared, which is why a different
    // word of the same length still gives 3.1. A leading blank and trailing text are tolerated as
    // well. Where no usable number follows, the version is 0.
    const struct {
        const char* Header;
        double Version;
    } cases[] = {{"Settings v.3.1", 3.1}, {"Settings v.3.1 beta", 3.1}, {"Settings v. 3.1", 3.1},
                 {"Settings v.3", 3.0},   {"SettingsXYZ3.1", 3.1},      {"Settings v.x", 0.0},
                 // Counted in the file's 8-bit characters: one byte 0xFF before "v.".
                 {"Settings\xC3\xBFv.3.1", 3.1},
                 // Read as atof reads it; a version that is not finite refuses the file.
                 {"Settings v.31e-1", 3.1}, {"Settings v.inf", 0.0}, {"Settings v.nan", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Header);
        FileValues f = values;
        f.Header = c.Header;
        // The body always has the layout of 3.1, and the version text is left empty because the
        // Header field replaces it. What the loader does with the body thus depends on the number
        // it finds in the header.
        WriteFile("Settings.cvg", BuildFixture("", 3.1, f).Bytes);
        const CSettings s;
        EXPECT_DOUBLE_EQ(s.Version, c.Version);
        // Item 4 stands for the whole file: 500 is the fixture's value and shows that the body was
        // read, 16000 is the default and shows that the file was refused.
        EXPECT_EQ(s.SummaryLogMaxEntries, c.Version > 0 ? 500u : 16000u);
    }
}

// A current file read and written again gives the same bytes, item for item.
TEST_F(SettingsFileTest, CurrentFileIsRewrittenByteForByte)
{
    FileValues f;
    // A clear-text password would be replaced by a hash on writing, and the bytes could not match.
    // With a complete hash in the file, built from a fixed salt, the stored text can be written
    // back unchanged.
    f.Password = HashPassword("Kiwi#42", std::vector<BYTE>(16, 0x5A), 1000);
    const Fixture fixture = BuildFixture("3.1", 3.1, f);
    WriteFile("Settings.cvg", fixture.Bytes);
    CSettings s;
    // Makes sure that the hash was taken from the file and did not fall back to the default,
    // before the bytes are compared.
    ASSERT_TRUE(s.CheckCalibrationPassword("Kiwi#42"));
    const std::vector<BYTE> written = s.ToBytes();
    // Stops the test if the sizes differ. The ranges below apply the fixture's offsets to the
    // written bytes and would run past their end if those were shorter.
    ASSERT_EQ(written.size(), fixture.Bytes.size());
    for (int item = 1; item <= LAST_ITEM; ++item) {
        const std::size_t from = fixture.ItemAt.at(item);
        // An item ends where the next one starts, and the last one at the end of the file.
        // Comparing in these pieces lets a failure name the item instead of a bare offset.
        const std::size_t to = item < LAST_ITEM ? fixture.ItemAt.at(item + 1) : fixture.Bytes.size();
        EXPECT_TRUE(std::equal(written.begin() + static_cast<std::ptrdiff_t>(from),
                               written.begin() + static_cast<std::ptrdiff_t>(to),
                               fixture.Bytes.begin() + static_cast<std::ptrdiff_t>(from)))
            << "item " << item;
    }
}

// ---------------------------------------------------------------- files cut short

TEST_F(SettingsFileTest, FileCutAtAnItemKeepsEverythingReadBeforeIt)
{
    const CSettings defaults;
    const FileValues values;
    const Fixture full = BuildFixture("3.1", 3.1, values);
    // The cut removes the named item and everything after it. The lowest entry is 2, so the header
    // survives and the version is still read as 3.1. The list mixes single values, tables and
    // strings as the first thing missing.
    for (int cutItem : {2, 3, 8, 13, 14, 16, 17, 19, 20, 23, 27, 30, 31, 33, 34}) {
        SCOPED_TRACE("cut at item " + std::to_string(cutItem));
        const std::size_t cut = full.ItemAt.at(cutItem);
        WriteFile("Settings.cvg", std::vector<BYTE>(full.Bytes.begin(), full.Bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        Traces.clear();
        const CSettings s;
        EXPECT_DOUBLE_EQ(s.Version, 3.1);
        for (int item = 2; item <= LAST_ITEM; ++item)
            ExpectItem(item, s, values, defaults, item < cutItem, 3.1);
        // One load must leave exactly one message, however many items are missing. ASSERT also
        // protects the access to Traces[0] below.
        ASSERT_EQ(Traces.size(), 1u);
        EXPECT_EQ(Traces[0], "Settings serialize crash : 3");
    }
}

TEST_F(SettingsFileTest, FileCutInsideAnItemKeepsTheFieldsBeforeTheCut)
{
    const CSettings defaults;
    const FileValues values;
    const Fixture full = BuildFixture("3.1", 3.1, values);
    // Writes the first cut bytes of the full file and returns settings freshly loaded from them,
    // so the blocks below do not influence each other.
    auto load = [&](std::size_t cut) {
        WriteFile("Settings.cvg", std::vector<BYTE>(full.Bytes.begin(), full.Bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        return CSettings();
    };

    {   // in the middle of logger-ID record 51's name
        // Skips 50 whole records of 4 bytes serial number, 1 byte text length, the name and 4
        // bytes flag. That is 17 bytes for IDs 1 to 9 and 18 for 10 to 50, 891 in all. The single
        // length byte holds for short texts such as these.
        std::size_t at = full.ItemAt.at(16);
        for (int id = 1; id <= 50; ++id)
            at += 4 + 1 + FileName(id).size() + 4;
        // Leaves record 51 its serial number, the length byte and two characters of the name. The
        // serial number is expected to be kept, while the name must stay empty and not become the
        // two letters that were there.
        const CSettings s = load(at + 4 + 3);
        EXPECT_EQ(s.LoggerIds[50].Name, FileName(50));
        EXPECT_EQ(s.LoggerIds[50].DailyDownloadOn, FileDaily(50));
        EXPECT_EQ(s.LoggerIds[51].SerialNumber, FileSerial(51));
        EXPECT_EQ(s.LoggerIds[51].Name, "");
        EXPECT_EQ(s.LoggerIds[52].SerialNumber, -1);
        ExpectItem(17, s, values, defaults, false, 3.1);
    }
    {   // the saved setup after its comment and first flag
        // Length byte, nine characters of the comment, four bytes of the first flag, then two of
        // the four bytes of the second. The half-present HumidityOn must keep its default.
        const CSettings s = load(full.ItemAt.at(19) + 1 + 9 + 4 + 2);
        EXPECT_EQ(s.SavedSetup.Comment, "Cold room");
        EXPECT_EQ(s.SavedSetup.TemperatureOn, 0u);
        EXPECT_EQ(s.SavedSetup.HumidityOn, defaults.SavedSetup.HumidityOn);
        EXPECT_EQ(s.SavedSetup.IntervalSeconds, defaults.SavedSetup.IntervalSeconds);
        ExpectItem(18, s, values, defaults, true, 3.1);
    }
    {   // one byte short: only the phone number is lost
        // The missing byte is the last character of the phone number. The flag in front of it
        // belongs to the same item and must survive, so the loss is per field, not per item.
        const CSettings s = load(full.Bytes.size() - 1);
        for (int item = 2; item <= 33; ++item)
            ExpectItem(item, s, values, defaults, true, 3.1);
        EXPECT_EQ(s.GsmLoggerModeOnly, values.GsmLoggerModeOnly);
        EXPECT_EQ(s.ModemPhoneNumber, "");
    }
}

TEST_F(SettingsFileTest, HumidityCountBeyondTheFileStopsTheRead)
{
    const CSettings defaults;
    // 5 is the smallest of these and asks for just more bytes than are left; the others lie near
    // the 16-bit limit and at the 32-bit maximum. All of them must end the same way.
    for (DWORD count : {5u, 0xFFFEu, 0x10000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        FileValues f;
        f.HumidityCountOverride = count;
        WriteFile("Settings.cvg", BuildFixture("3.1", 3.1, f).Bytes);
        Traces.clear();
        const CSettings s;
        ExpectItem(30, s, f, defaults, true, 3.1);
        // With a count of 5 there are bytes for four rows before the file runs out, yet none may
        // be kept: the list is expected whole or empty.
        EXPECT_TRUE(s.HumidityFactoryDefaults.empty());
        // Items after the broken list are expected to be defaults, because the reader cannot know
        // where they start.
        EXPECT_EQ(s.AdvancedFileManagement, defaults.AdvancedFileManagement);
        EXPECT_EQ(s.ModemPhoneNumber, "");
        EXPECT_EQ(Traces.size(), 1u);
    }
}

// ---------------------------------------------------------------- values out of range

TEST_F(SettingsFileTest, ValuesOutOfTheirRangeFallBackToTheirDefaults)
{
    const CSettings defaults;
    // rfind with position 0 can match at the start alone, so a result of 0 means the default
    // folder begins with Home. The folder cases below compare with these defaults.
    ASSERT_EQ(defaults.DataFolder.rfind(Home.string(), 0), 0u);
    // Each case changes the fixture before it is written and checks the settings read back. Names
    // ending in "kept" are accepted values, mostly right at the edge of the range, and pair with a
    // neighbour that is refused: time zone 13 stays, 14 becomes 0. Plain defaults are written out
    // as numbers; the folder cases capture defaults, since those paths depend on the test folder.
    const struct {
        const char* Name;
        std::function<void(FileValues&)> Change;
        std::function<void(const CSettings&)> Check;
    } cases[] = {
        {"data map mode 4", [](FileValues& f) { f.DataMapDisplayMode = 4; },
         [](const CSettings& s) { EXPECT_EQ(s.DataMapDisplayMode, 2); }},
        {"graph mode -1", [](FileValues& f) { f.GraphDisplayMode = -1; },
         [](const CSettings& s) { EXPECT_EQ(s.GraphDisplayMode, 3); }},
        {"table mode 7", [](FileValues& f) { f.TableDisplayMode = 7; },
         [](const CSettings& s) { EXPECT_EQ(s.TableDisplayMode, 1); }},
        {"table mode 3 kept", [](FileValues& f) { f.TableDisplayMode = 3; },
         [](const CSettings& s) { EXPECT_EQ(s.TableDisplayMode, 3); }},
        {"user sensor slot 16", [](FileValues& f) { f.SelectedUserSensorSlot = 16; },
         [](const CSettings& s) { EXPECT_EQ(s.SelectedUserSensorSlot, 15); }},
        {"user sensor slot 14 kept", [](FileValues& f) { f.SelectedUserSensorSlot = 14; },
         [](const CSettings& s) { EXPECT_EQ(s.SelectedUserSensorSlot, 14); }},
        {"user sensor slot 255 kept", [](FileValues& f) { f.SelectedUserSensorSlot = 255; },
         [](const CSettings& s) { EXPECT_EQ(s.SelectedUserSensorSlot, 255); }},
        {"user sensor slot 0x8000", [](FileValues& f) { f.SelectedUserSensorSlot = 0x8000; },
         [](const CSettings& s) { EXPECT_EQ(s.SelectedUserSensorSlot, 15); }},
        {"date format 5", [](FileValues& f) { f.DateFormat = 5; },
         [](const CSettings& s) { EXPECT_EQ(s.DateFormat, 2); }},
        {"decimals 5, 65535, 9",
         [](FileValues& f) {
             f.HumidityDecimals = 5;
             // The largest WORD. Taken as a signed 16-bit number it would be -1 and would slip
             // through a check of the upper bound alone.
             f.TemperatureDecimals = 65535;
             f.ExternalDecimals = 9;
         },
         [](const CSettings& s) {
             EXPECT_EQ(s.HumidityDecimals, 1);
             EXPECT_EQ(s.TemperatureDecimals, 2);
             EXPECT_EQ(s.ExternalDecimals, 2);
         }},
        {"COM port 0", [](FileValues& f) { f.ComPort = 0; }, [](const CSettings& s) { EXPECT_EQ(s.ComPort, 1); }},
        {"COM port 255", [](FileValues& f) { f.ComPort = 255; }, [](const CSettings& s) { EXPECT_EQ(s.ComPort, 1); }},
        {"COM port 254 kept", [](FileValues& f) { f.ComPort = 254; },
         [](const CSettings& s) { EXPECT_EQ(s.ComPort, 254); }},
        {"daily file 24:60",
         [](FileValues& f) {
             f.DailyFileHour = 24;
             f.DailyFileMinute = 60;
         },
         [](const CSettings& s) {
             // 24:60 becomes the default 23:50. Both parts fall back to their defaults and are not
             // clamped, otherwise the minute would be 59, which the next case shows to be a valid
             // value.
             EXPECT_EQ(s.DailyFileHour, 23);
             EXPECT_EQ(s.DailyFileMinute, 50);
         }},
        {"daily file 0:59 kept",
         [](FileValues& f) {
             f.DailyFileHour = 0;
             f.DailyFileMinute = 59;
         },
         [](const CSettings& s) {
             EXPECT_EQ(s.DailyFileHour, 0);
             EXPECT_EQ(s.DailyFileMinute, 59);
         }},
        {"time zone -13", [](FileValues& f) { f.TimeZone = -13; },
         [](const CSettings& s) { EXPECT_EQ(s.TimeZone, 0); }},
        {"time zone 14", [](FileValues& f) { f.TimeZone = 14; }, [](const CSettings& s) { EXPECT_EQ(s.TimeZone, 0); }},
        {"time zone 13 kept", [](FileValues& f) { f.TimeZone = 13; },
         [](const CSettings& s) { EXPECT_EQ(s.TimeZone, 13); }},
        {"time zone -12 kept", [](FileValues& f) { f.TimeZone = -12; },
         [](const CSettings& s) { EXPECT_EQ(s.TimeZone, -12); }},
        {"setup logger ID 0", [](FileValues& f) { f.SetupLoggerId = 0; },
         [](const CSettings& s) { EXPECT_EQ(s.SavedSetup.LoggerId, 1); }},
        {"setup logger ID 201", [](FileValues& f) { f.SetupLoggerId = 201; },
         [](const CSettings& s) { EXPECT_EQ(s.SavedSetup.LoggerId, 1); }},
        {"setup logger ID 200 kept", [](FileValues& f) { f.SetupLoggerId = 200; },
         [](const CSettings& s) { EXPECT_EQ(s.SavedSetup.LoggerId, 200); }},
        {"setup external type 16", [](FileValues& f) { f.SetupExternalSensorType = 16; },
         [](const CSettings& s) { EXPECT_EQ(s.SavedSetup.ExternalSensorType, 0); }},
        {"setup external type 215", [](FileValues& f) { f.SetupExternalSensorType = 215; },
         [](const CSettings& s) { EXPECT_EQ(s.SavedSetup.ExternalSensorType, 0); }},
        {"setup external type 214 kept", [](FileValues& f) { f.SetupExternalSensorType = 214; },
         [](const CSettings& s) { EXPECT_EQ(s.SavedSetup.ExternalSensorType, 214); }},
        {"setup external type 199 kept", [](FileValues& f) { f.SetupExternalSensorType = 199; },
         [](const CSettings& s) { EXPECT_EQ(s.SavedSetup.ExternalSensorType, 199); }},
        {"Windows folders",
         [](FileValues& f) {
             // A path that starts with a drive letter is refused and the default folder taken, for
             // all three folders alike.
             f.DailyDownloadFolder = "C:\\Program Files\\Corvanta\\Corvanta Data\\Daily Download\\";
             f.TextFilesFolder = "D:\\Text\\";
             f.DataFolder = "C:\\Data\\";
         },
         [&defaults](const CSettings& s) {
             EXPECT_EQ(s.DailyDownloadFolder, defaults.DailyDownloadFolder);
             EXPECT_EQ(s.TextFilesFolder, defaults.TextFilesFolder);
             EXPECT_EQ(s.DataFolder, defaults.DataFolder);
         }},
        {"relative and empty folders",
         [](FileValues& f) {
             // Three ways of not being an absolute path: a plain relative one, an empty one and
             // one leading to the parent folder.
             f.DailyDownloadFolder = "daily/";
             f.TextFilesFolder = "";
             f.DataFolder = "../data/";
         },
         [&defaults](const CSettings& s) {
             EXPECT_EQ(s.DailyDownloadFolder, defaults.DailyDownloadFolder);
             EXPECT_EQ(s.TextFilesFolder, defaults.TextFilesFolder);
             EXPECT_EQ(s.DataFolder, defaults.DataFolder);
         }},
        {"damaged password hash", [](FileValues& f) { f.Password = "$pbkdf2-sha256$zz$00$00"; },
         [](const CSettings& s) { EXPECT_TRUE(s.CheckCalibrationPassword("7305")); }},
        {"password hash of more than a million iterations",
         [](FileValues& f) {
             // Starts from a real hash so that the iteration count is the one thing wrong with it.
             // The prefix up to the second '$' is 15 characters long, so the search from 15 finds
             // the '$' after the count, and the rest is joined to 1000001, one above the limit.
             const std::string hash = HashPassword("Kiwi#42", std::vector<BYTE>(16, 0x5A), 1000);
             f.Password = "$pbkdf2-sha256$1000001" + hash.substr(hash.find('$', 15));
         },
         [](const CSettings& s) {
             // That the default password works is what shows the stored hash was dropped.
             EXPECT_TRUE(s.CheckCalibrationPassword("7305"));
             EXPECT_FALSE(s.CheckCalibrationPassword("Kiwi#42"));
         }},
        {"empty password", [](FileValues& f) { f.Password = ""; },
         [](const CSettings& s) {
             // An empty text in the file means the default password, not that no password is
             // needed: the empty input must be refused.
             EXPECT_TRUE(s.CheckCalibrationPassword("7305"));
             EXPECT_FALSE(s.CheckCalibrationPassword(""));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new set of values for each case, so that one case's change does not carry over into
        // the next.
        FileValues f;
        c.Change(f);
        WriteFile("Settings.cvg", BuildFixture("3.1", 3.1, f).Bytes);
        const CSettings s;
        c.Check(s);
        // The rest of the file is still read in step.
        EXPECT_EQ(s.ModemPhoneNumber, f.ModemPhoneNumber);
        // Items 33 and 34 lie behind all the items changed above, so a loader that skipped a
        // refused value instead of reading over it would get these wrong.
        EXPECT_EQ(s.PlotSync, f.PlotSync);
    }
}

// ---------------------------------------------------------------- the password of an older file

TEST_F(SettingsFileTest, ClearTextPasswordOfAnOlderFileIsAcceptedThenWrittenHashed)
{
    FileValues f;   // the fixture holds "Kiwi#42" in the clear
    // A 2.5 file ends with item 28, so everything added by later versions starts out as a default
    // here.
    WriteFile("Settings.cvg", BuildFixture("2.5", 2.5, f).Bytes);
    CSettings s;
    EXPECT_TRUE(s.CheckCalibrationPassword("Kiwi#42"));
    // The comparison has to be exact: a different case, a missing last character and the default
    // password are all refused.
    EXPECT_FALSE(s.CheckCalibrationPassword("kiwi#42"));
    EXPECT_FALSE(s.CheckCalibrationPassword("Kiwi#4"));
    EXPECT_FALSE(s.CheckCalibrationPassword("7305"));

    ASSERT_TRUE(s.Save());
    const std::vector<BYTE> b = FileBytes("Settings.cvg");
    // Part of the password is enough for the search and also finds a shortened remainder. No other
    // text in the fixture contains these letters, and std::search returns the end of the range
    // when there is no match.
    const std::string clear = "Kiwi";
    EXPECT_EQ(std::search(b.begin(), b.end(), clear.begin(), clear.end()), b.end());

    // Loads what Save has just written. The version is now 3.1, so the file was written in the
    // current layout and not in that of the 2.5 file it came from.
    CSettings back;
    EXPECT_DOUBLE_EQ(back.Version, 3.1);
    EXPECT_TRUE(IsWellFormedPasswordHash(back.CalibrationPassword));
    EXPECT_TRUE(back.CheckCalibrationPassword("Kiwi#42"));
    EXPECT_EQ(back.Firmware10Seen, f.Firmware10Seen);   // the rest came along
}

}  // namespace
