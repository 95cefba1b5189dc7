// The sensor-type table and the default axis ranges, and how a firmware-dependent rebuild
// keeps what the settings file brought.
#include "storage/SensorTypes.h"

#include "platform/Archive.h"
#include "platform/VirtualClock.h"
#include "storage/Settings.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of literal expectations, with the members in the order in which the initialisers of
// EXPECTED_ROWS fill them. The filling is by position, so a member moved or inserted here shifts
// every later value in all rows.
struct ExpectedRow {
    const char* LoggerName;
    const char* LoggerUnit;
    const char* Description;
    const char* ShortName;
    const char* Unit;
    BYTE Code;
    const char* OpenText;
    const char* CloseText;
    BYTE Converted;
    double Offset;
    double Gain;
    BYTE HardwareCode;
};

// Indexed by sensor type number, so the order of the rows is part of the expectation. Row 4
// carries the texts for firmware below 10. Any test that builds with a higher number has to treat
// that row apart. Rows 1 and 15 are equal here, though their default axis ranges differ.
const ExpectedRow EXPECTED_ROWS[SENSOR_TYPE_COUNT] = {
    {"", "", "Empty", "Empty", "", 0, "", "", 0, 0.0, 0.0, 0},
    {"", "", "Temperature", "", "°C", 0xF1, "", "", 0, 0.0, 0.0, 0},
    {"", "", "Humidity", "", "%", 0, "", "", 0, 0.0, 0.0, 0},
    {"", "", "Cradle Contact", "", "", 0, "Open", "Close", 0, 0.0, 0.0, 0},
    {"", "", "Ext. Temperature -50 - 100°C", "Temp. -50 - 100°C", "°C", 0, "", "", 0, 0.0, 0.0, 0},
    {"", "", "Ext. Contact", "Contact", "", 0, "Open", "Close", 0, 0.0, 0.0, 0},
    {"Current", "mA", "Ext. Current 0 - 20mA", "Current", "mA", 0, "", "", 0, 0.0, 0.02281, 0x80},
    {"Voltage", "V", "Ext. Voltage 0 - 10V", "Voltage 10V", "V", 0, "", "", 0, 0.0, 0.01152, 0x40},
    {"Light", "lx", "Ext. Light 0 - 5000lx", "Light", "lx", 0x28, "", "", 1, 0.0, 6.0, 0},
    {"pH", "pH", "Ext. pH 0 - 14pH", "pH", "pH", 0x39, "", "", 1, -5.79, 0.029, 0x10},
    {"Temp. -10 - 10°C", "°C", "Ext. Temperature -10 - 10°C", "Temp. -10 - 10°C", "°C", 0, "", "", 1, -18.8, 0.05391,
     1},
    {"Temp. -100 - 120°C", "°C", "Ext. Temperature -100 - 120°C", "Temp. -100 - 120°C", "°C", 0, "", "", 1, -225.0,
     0.5413, 1},
    {"Conductivity", "mS", "Ext. Conductivity 0 - 20mS", "Conductivity", "mS", 0, "", "", 1, -0.3, 0.02302, 0x20},
    {"Voltage -5 - 5V", "V", "Ext. Voltage -5 - 5", "Voltage 5V", "V", 0, "", "", 1, -5.0, 0.01134, 0x40},
    {"Distance 0 - 6m", "m", "Ext. Distance 0 - 6m", "Distance", "m", 0, "", "", 0, 0.0, 0.00669, 0},
    {"", "", "Temperature", "", "°C", 0xF1, "", "", 0, 0.0, 0.0, 0},
};

// EXPECT rather than ASSERT lets one run report every differing field of a row. The SCOPED_TRACE
// of the caller supplies the row number.
void ExpectBuiltInRow(const SensorTypeStruct& row, const ExpectedRow& e)
{
    EXPECT_EQ(row.LoggerName, e.LoggerName);
    EXPECT_EQ(row.LoggerUnit, e.LoggerUnit);
    EXPECT_EQ(row.Description, e.Description);
    EXPECT_EQ(row.ShortName, e.ShortName);
    EXPECT_EQ(row.Unit, e.Unit);
    EXPECT_EQ(row.Code, e.Code);
    EXPECT_EQ(row.OpenText, e.OpenText);
    EXPECT_EQ(row.CloseText, e.CloseText);
    EXPECT_EQ(row.Converted, e.Converted);
    // Exact comparison, without a tolerance: offset and gain are table constants, so even a small
    // change in a digit has to show.
    EXPECT_EQ(row.Offset, e.Offset);
    EXPECT_EQ(row.Gain, e.Gain);
    EXPECT_EQ(row.HardwareCode, e.HardwareCode);
}

TEST(SensorTypeTable, BuiltInRowsHoldTheirTextsCodesAndConversions)
{
    SensorTypeTable rows;
    // Row 7 has no open text in the expected table, so this leftover makes the test fail if the
    // builder fills only the fields that have a value and skips the empty ones.
    rows[7].OpenText = "left over";
    BuildSensorTypeTable(rows, 6);
    for (int type = 0; type < SENSOR_TYPE_COUNT; ++type) {
        SCOPED_TRACE(type);
        ExpectBuiltInRow(rows[type], EXPECTED_ROWS[type]);
    }
}

// The texts of row 4 change between firmware 9 and 10. The cases take both sides of that limit and
// both ends of the BYTE range, 0 and 255.
TEST(SensorTypeTable, RowFourFollowsTheFirmware)
{
    const struct {
        BYTE Variant;
        const char* Description;
        const char* ShortName;
    } cases[] = {
        {0, "Ext. Temperature -50 - 100°C", "Temp. -50 - 100°C"},
        {6, "Ext. Temperature -50 - 100°C", "Temp. -50 - 100°C"},
        {9, "Ext. Temperature -50 - 100°C", "Temp. -50 - 100°C"},
        {10, "Ext. Temperature -50 - 110°C", "Temp. -50 - 110°C"},
        {13, "Ext. Temperature -50 - 110°C", "Temp. -50 - 110°C"},
        {255, "Ext. Temperature -50 - 110°C", "Temp. -50 - 110°C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Variant));
        SensorTypeTable rows;
        BuildSensorTypeTable(rows, c.Variant);
        EXPECT_EQ(rows[4].Description, c.Description);
        EXPECT_EQ(rows[4].ShortName, c.ShortName);
        EXPECT_EQ(rows[4].Unit, "°C");
        // Switching the firmware either way moves only row 4's texts.
        ApplySensorTypeVariant(rows, c.Variant >= 10 ? 9 : 10);
        // The step before used the nearest number on the other side of the limit: 13 goes to 9 and
        // 6 goes to 10. The description must therefore differ from the one of this case.
        EXPECT_NE(rows[4].Description, c.Description);
        // Switching back makes the table pass through both directions before the other rows are
        // checked, so a change to them in either call would be seen.
        ApplySensorTypeVariant(rows, c.Variant);
        for (int type = 0; type < SENSOR_TYPE_COUNT; ++type) {
            // Row 4 is left out because EXPECTED_ROWS holds its "100°C" text, which would not
            // match for 10, 13 and 255.
            if (type != 4) {
                EXPECT_EQ(rows[type].Description, EXPECTED_ROWS[type].Description) << type;
            }
        }
    }
}

TEST(SensorTypeTable, DefaultScaleRanges)
{
    // Types 16, 199, 200 and 255 lie past the sixteen listed rows and must yield the fallback 0 to
    // 10, not an error. Type 15 has its own range of -40 to 80, although its texts equal those of
    // type 1, which gets 0 to 10.
    const struct {
        BYTE Type;
        double Min;
        double Max;
    } cases[] = {{0, 0, 10},     {1, 0, 10},     {2, 0, 100},   {3, 0, 1},    {4, -50, 100}, {5, 0, 1},
                 {6, 0, 20},     {7, 0, 10},     {8, 0, 5000},  {9, 0, 14},   {10, -10, 10}, {11, -100, 120},
                 {12, 0, 20},    {13, -5, 5},    {14, 0, 6},    {15, -40, 80}, {16, 0, 10},  {199, 0, 10},
                 {200, 0, 10},   {255, 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Type));
        // No case expects 99, so an output that the call leaves unwritten fails the comparison.
        double min = 99.0;
        double max = 99.0;
        CSettings::GetDefaultScaleRange(c.Type, &min, &max);
        EXPECT_EQ(min, c.Min);
        EXPECT_EQ(max, c.Max);
    }
}

TEST(SensorTypeTable, ResetScaleRangesLeavesEntryZero)
{
    ScaleRangeTable ranges;
    // None of the default ranges uses -999 or 999. An entry that still holds them was not touched,
    // which is what entry 0 must show and the others must not.
    for (ScaleRangeStruct& r : ranges)
        r = ScaleRangeStruct{-999.0, 999.0};
    ResetSensorScaleRanges(ranges);
    EXPECT_EQ(ranges[0].Min, -999.0);
    EXPECT_EQ(ranges[0].Max, 999.0);
    for (int type = 1; type < SENSOR_TYPE_COUNT; ++type) {
        // The expected range comes from the function itself, so this loop checks that the reset
        // agrees with it for each type. The literal numbers are pinned in DefaultScaleRanges.
        double min = 0.0;
        double max = 0.0;
        GetDefaultSensorScaleRange(static_cast<BYTE>(type), &min, &max);
        EXPECT_EQ(ranges[type].Min, min) << type;
        EXPECT_EQ(ranges[type].Max, max) << type;
    }
}

// ---------------------------------------------------------------- with the settings

class SensorTypesInSettings : public CStoreFolderTest {
protected:
    // GoogleTest calls just this override, so the base SetUp has to be called by hand to prepare
    // the test folder before a test creates settings.
    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        Clock.Install();
    }
    // GoogleTest builds a new fixture object for each test, so no test inherits the clock state of
    // another.
    CVirtualClock Clock;
};

TEST_F(SensorTypesInSettings, FirmwareRebuildKeepsStoredCodesAndContactTexts)
{
    {
        // The inner scope destroys this object before the next one is built. What the second
        // object holds can then have come only through the saved file.
        CSettings s;
        s.SensorTypes[SENSOR_TEMPERATURE].Code = 0x22;            // raw low levels the alarm command kept
        s.SensorTypes[SENSOR_HUMIDITY].Code = 0x05;
        s.SensorTypes[SENSOR_EXTERNAL_TEMPERATURE].Code = 0x11;
        s.SensorTypes[SENSOR_CRADLE_CONTACT].OpenText = "Door open";
        s.SensorTypes[SENSOR_EXTERNAL_CONTACT].CloseText = "Shut";
        ASSERT_TRUE(s.Save());
    }
    CSettings s;
    // Shows that the constructor has loaded the file. Without this, the checks after the rebuild
    // would say nothing about stored values.
    ASSERT_EQ(s.SensorTypes[SENSOR_CRADLE_CONTACT].OpenText, "Door open");
    s.InitSensorTypes(13);
    EXPECT_EQ(s.SensorTypes[4].Description, "Ext. Temperature -50 - 110°C");
    EXPECT_EQ(s.SensorTypes[4].ShortName, "Temp. -50 - 110°C");
    // The built-in code of this row is 0xF1, so a rebuild that simply refilled the table would
    // show here.
    EXPECT_EQ(s.SensorTypes[SENSOR_TEMPERATURE].Code, 0x22);
    EXPECT_EQ(s.SensorTypes[SENSOR_HUMIDITY].Code, 0x05);
    EXPECT_EQ(s.SensorTypes[SENSOR_EXTERNAL_TEMPERATURE].Code, 0x11);
    EXPECT_EQ(s.SensorTypes[SENSOR_CRADLE_CONTACT].OpenText, "Door open");
    EXPECT_EQ(s.SensorTypes[SENSOR_EXTERNAL_CONTACT].CloseText, "Shut");
    // Going back below 10 must restore the "100°C" text and still keep the stored values, so a
    // second rebuild is no more destructive than the first.
    s.InitSensorTypes(6);
    EXPECT_EQ(s.SensorTypes[4].Description, "Ext. Temperature -50 - 100°C");
    EXPECT_EQ(s.SensorTypes[SENSOR_TEMPERATURE].Code, 0x22);

    // The next save writes what the table holds, not the built-in values.
    ASSERT_TRUE(s.Save());
    // A new temporary object reads the file again. The built-in text would be "Close", so "Shut"
    // proves that the table's own text was written.
    EXPECT_EQ(CSettings().SensorTypes[SENSOR_EXTERNAL_CONTACT].CloseText, "Shut");
}

TEST_F(SensorTypesInSettings, OldLayoutTextsStayAfterAFirmwareRebuild)
{
    // A 1.4 file with its own texts for rows 0-9 (description, unit, short name, code,
    // open and close text each).
    CSettings defaults;
    // Saving the defaults first gives a valid file from which the leading part can be copied, so
    // this test need not spell out those fields.
    ASSERT_TRUE(defaults.Save());
    const std::vector<BYTE> current = FileBytes("Settings.cvg");
    CArchiveReader ar(current);
    // The heading string is read and dropped, since the old file gets its own. It must still be
    // consumed for the following reads to start at the right byte.
    ar.ReadString();
    // These 304 bytes are carried over unread. The number must match the stored block exactly, or
    // the two strings after it would be read from the wrong position.
    std::vector<BYTE> items2to15(304);
    ar.ReadBytes(items2to15.data(), items2to15.size());
    const std::string password = ar.ReadString();
    const std::string folder = ar.ReadString();

    CArchiveWriter w;
    w.WriteString("Settings v.1.4");
    w.WriteBytes(items2to15.data(), items2to15.size());
    w.WriteString(password);
    w.WriteString(folder);
    w.WriteDword(0);
    // All 200 records have to be present, even with nothing in them, because the sensor rows
    // follow directly and are found by position.
    for (int id = 1; id <= 200; ++id) {
        w.WriteLong(-1);
        w.WriteString("");
        w.WriteDword(0);
    }
    // Only rows 0 to 9 are written. Rows 2, 3 and 4 get texts that differ from the built-in ones,
    // so it can be told where a text came from after loading.
    for (int type = 0; type < 10; ++type) {
        w.WriteString(type == 2 ? "Rel. Humidity" : EXPECTED_ROWS[type].Description);
        w.WriteString(type == 2 ? "%RH" : EXPECTED_ROWS[type].Unit);
        w.WriteString(type == 4 ? "Ext. Temp" : EXPECTED_ROWS[type].ShortName);
        w.WriteByte(EXPECTED_ROWS[type].Code);
        w.WriteString(type == 3 ? "Aperto" : EXPECTED_ROWS[type].OpenText);
        w.WriteString(EXPECTED_ROWS[type].CloseText);
    }
    WriteFile("Settings.cvg", w.Bytes());

    CSettings s;
    // Confirms that the heading was read as 1.4. Otherwise the following checks could be running
    // on another layout.
    ASSERT_DOUBLE_EQ(s.Version, 1.4);
    EXPECT_EQ(s.SensorTypes[2].Description, "Rel. Humidity");
    EXPECT_EQ(s.SensorTypes[4].ShortName, "Ext. Temp");
    // Firmware 10 is the first with the "110°C" texts, so the rebuild has to change row 4 while
    // rows 2 and 3 keep what the file brought.
    s.InitSensorTypes(10);
    EXPECT_EQ(s.SensorTypes[2].Description, "Rel. Humidity");
    EXPECT_EQ(s.SensorTypes[2].Unit, "%RH");
    EXPECT_EQ(s.SensorTypes[3].OpenText, "Aperto");
    EXPECT_EQ(s.SensorTypes[4].ShortName, "Temp. -50 - 110°C");   // the firmware's text
}

}  // namespace
