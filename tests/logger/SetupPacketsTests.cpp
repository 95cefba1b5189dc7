// The long set-up packets byte by byte for every device form, the time field and its
// PC-clock check, the values a packet cannot carry, the alarm-level side effects and the
// temperature-offset record. Expected packets are laid out by hand, field by field; their
// checksums are summed here, not by the program's own helper.
#include "logger/SetupPackets.h"

#include "logger/PacketTestHelpers.h"
#include "logger/StatusTestFixture.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace command_codes;

namespace {

// ---------------------------------------------------------------- packet text

// The packet followed by the low byte of the sum of its bytes.
std::vector<BYTE> WithSum(std::vector<BYTE> packet)
{
    // The running sum is wider than a byte and is cut down only at the end. For the wireless
    // packet EB 92 79 03 01 18 03 05 0E 07 09 it reaches 568, and 568 mod 256 is 56, the closing
    // 38 in its expected bytes.
    unsigned sum = 0;
    for (BYTE b : packet)
        sum += b;
    // Appended after the loop, so the checksum does not count itself. The packet was taken by
    // value, so the caller's bytes stay as they were.
    packet.push_back(static_cast<BYTE>(sum % 256));
    return packet;
}

// Statuses are compared as text so that a failed assertion prints a word such as "Refused" instead
// of a bare enum value.
const char* StatusName(PacketStatus status)
{
    switch (status) {
    case PacketStatus::Ready: return "Ready";
    case PacketStatus::NotConnected: return "NotConnected";
    case PacketStatus::NotForDevice: return "NotForDevice";
    case PacketStatus::SetupPacket: return "SetupPacket";
    case PacketStatus::Refused: return "Refused";
    }
    // Reached only by a value outside the five cases. The switch has no default, which lets a
    // compiler that warns about unhandled enumerators point here when a status is added.
    return "?";
}

// The PC clock of every test unless it says otherwise: 2024-03-05 14:07:09.
const LocalDateTime kNow{2024, 3, 5, 14, 7, 9, 0, 2};
// Six bytes: year within the century, month, day, hour, minute, second. 2024 gives 24, which is 18
// in hex, and hour 14 gives 0E.
const std::string kNowYearFirst = "18 03 05 0E 07 09";
// Seven bytes: the time of day first, then the century, then the short date. 2024 splits into 20
// (hex 14) and 24 (hex 18), so this form keeps the century that the other one drops.
const std::string kNowHourFirst = "0E 07 09 14 18 03 05";
// A timer start: 2024-03-06 08:30:00.
const CPreciseTime kStart(2024, 3, 6, 8, 30, 0);
// A day later than the clock and at another time of day, so a packet that mixed up the current
// time and the timer start could not match the expected bytes.
const std::string kStartYearFirst = "18 03 06 08 1E 00";
const std::string kStartHourFirst = "08 1E 00 14 18 03 06";

// ---------------------------------------------------------------- records

// One set-up record as the set-up dialog fills it. The alarm words use bits 8-9 so that
// every packet shows whether it sends the low byte, the whole word or the high bits:
// external low 0x110, external high 0x3A5, humidity low 0x0C8, humidity high 0x3E8,
// temperature low 0x164, temperature high 0x2F0.
CommandParametersStruct SetupRecord(BYTE code)
{
    // Time, UnitId, UnitFlags and the humidity factors are not filled in below. A test whose
    // packet depends on one of them sets it on its own copy.
    CommandParametersStruct r;
    r.CommandCode = code;
    r.Sensors = 0x07;
    // The interval word, sent high byte first: 600 is 0x0258 and appears as 02 58 in the expected
    // packets.
    r.Values[0] = 600;
    // In the record each quantity has its low level before its high one. Packets with all six
    // levels send the three high levels first, then the three low ones, so the expected bytes do
    // not follow the index order.
    r.Values[1] = 0x110;
    r.Values[2] = 0x3A5;
    r.Values[3] = 0x0C8;
    r.Values[4] = 0x3E8;
    r.Values[5] = 0x164;
    r.Values[6] = 0x2F0;
    r.Text = "Cold room 2";
    r.SerialNumber = 2100345;   // 00 20 0C 79
    r.CradleId = 12;
    r.AlarmDelay = 0x42;
    r.AlarmDuration = 3;
    r.WorkdayFromHour = 8;
    r.WorkdayFromMinute = 30;
    r.WorkdayToHour = 17;
    r.WorkdayToMinute = 0;
    r.DailyDownloadHour = 7;
    r.DailyDownloadMinute = 30;
    // The contact alarm is off while its state is 1. The model 4 flags byte still has bit 10 set
    // in its expected value, which shows that the state is sent whether or not the alarm is on.
    r.CradleContactOn = 1;
    r.DailyDownloadOn = 1;
    r.CradleContactAlarmOn = 0;
    r.CradleContactAlarmState = 1;
    return r;
}

// Low bytes of the six levels: external, temperature, humidity high, then low.
const std::string kAlarmLowBytes = "A5 F0 E8 10 64 C8";
// Delay and duration as stored, then the working day from 08:30 (08 1E) to 17:00 (11 00).
const std::string kSchedule = "42 03 08 1E 11 00";

// The external-sensor packet uses none of the alarm, schedule or serial fields, so this record
// starts from the defaults and fills only what that packet carries.
CommandParametersStruct ExternalRecord(BYTE code)
{
    CommandParametersStruct r;
    r.CommandCode = code;
    r.ExternalName = "Pressure probe with a long name";   // cut to 21
    r.ExternalUnit = "kPa";
    r.ExternalFlags = 0x09;
    // The offset and scale are already split into bytes in the record, and the packet repeats them
    // in index order: 00 30 39, then 01 F4.
    r.OffsetDigits[0] = 0x00;
    r.OffsetDigits[1] = 0x30;
    r.OffsetDigits[2] = 0x39;
    r.ScaleDigits[0] = 0x01;
    r.ScaleDigits[1] = 0xF4;
    r.IconMask = 0x04;
    r.BaseType = 0x07;
    // The raw limits are words and go out high byte first, as 00 05 and 03 73.
    r.RawLow = 0x0005;
    r.RawHigh = 0x0373;
    r.OpenText = "Open";
    r.CloseText = "Closed";
    return r;
}

// The part shared by the logger and cradle forms, which differ only in their two lead bytes. It
// has 21 + 5 + 12 + 10 + 10 = 58 bytes; the three-byte head and the checksum make the packet 62.
const std::vector<BYTE> kExternalBody =
    Concat({PaddedText("Pressure probe with a", 21), PaddedText("kPa", 5), Hex("09 00 30 39 01 F4 04 07 00 05 03 73"),
          PaddedText("Open", 10), PaddedText("Closed", 10)});

// Gives each test a virtual clock, scripted prompts and a fresh logger status. Tests change Status
// or the clock before calling Build, since the packet is made from what they hold at that moment.
class SetupPacketsTest : public ::testing::Test {
protected:
    // Scope is given the address of Prompts, so Prompts must stay declared before it: members are
    // constructed in declaration order and destroyed in reverse, which keeps the pointer valid for
    // the whole life of Scope.
    SetupPacketsTest() : Clock(kNow), Scope(&Prompts) {}
    void SetUp() override { Clock.Install(); }

    CommandPacket Build(const CommandParametersStruct& record, const PacketContext& context)
    {
        return BuildSetupCommandPacket(record, context, Status);
    }
    // Milliseconds can be given so that a test can stand just short of a limit, such as
    // 11:59:59.999 before a limit of 12:00:00.
    void SetClock(int year, int month, int day, int hour, int minute, int second, int ms = 0)
    {
        Clock.SetNow(LocalDateTime{year, month, day, hour, minute, second, ms, 0});
    }

    CVirtualClock Clock;
    CScriptedPrompts Prompts;
    CPromptsScope Scope;
    LoggerStatusInfo Status;
};

// ---------------------------------------------------------------- exact bytes

struct SetupCase {
    // The name becomes the last part of the test's name, so it must be unique within the table and
    // hold only letters, digits and underscores. Rows fill these fields by position, so their
    // order here must match the rows.
    const char* Name;
    CommandParametersStruct Record;
    PacketContext Context;
    std::function<void(LoggerStatusInfo&)> Status;   // may be empty
    std::vector<BYTE> Expected;
};

// GoogleTest finds this function through the namespace of SetupCase and uses it to show the
// parameter. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SetupCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Works on its own copy and returns it, so a row of the table can adjust a base record inside one
// expression and no change leaks into another row.
CommandParametersStruct With(CommandParametersStruct r, const std::function<void(CommandParametersStruct&)>& change)
{
    change(r);
    return r;
}

// Takes the clock and prompts from the fixture and the row from WithParamInterface. The
// exact-bytes test is the one that runs on it, once per row.
class SetupPacketTable : public SetupPacketsTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupPacketTable, BuildsExactBytes)
{
    // The row's status change has to run before Build, which reads Status. An empty function would
    // throw if called, hence the test for it.
    const SetupCase& c = GetParam();
    if (c.Status)
        c.Status(Status);
    // The status is asserted first, so a refused packet stops the test by name and is not reported
    // as a long byte mismatch. The empty prompt log then shows that a good packet asks the user
    // nothing.
    const CommandPacket packet = Build(c.Record, c.Context);
    ASSERT_STREQ(StatusName(packet.Status), "Ready");
    EXPECT_EQ(packet.Bytes, c.Expected);
    EXPECT_TRUE(Prompts.Log.empty());
}

// All eight bits are set so that a bit copied by mistake would show. Only bits 0, 6 and 7 may
// pass, which is C1; with 02 from the record's Fahrenheit flag the expected byte is C3.
const auto kAllStatusFlags = [](LoggerStatusInfo& s) { s.StatusFlags = 0xFF; };

// Rows stand on both sides of the firmware limits, for example 5.99 and 6.0, or 9.9 and 10.0.
// Logger packets start with EB 92 and cradle packets with BE 29. The default humidity record
// carries 00 83 where the one computed from the same two factors carries 00 84, so the default
// bytes are a fixed set that the formula cannot replace. The lambda at the end turns each row's
// name into the test name.
INSTANTIATE_TEST_SUITE_P(
    SetupPackets, SetupPacketTable,
    ::testing::Values(
        // Logger below firmware 10: sensors, interval and the hour-first field of now.
        SetupCase{"SensorsAndIntervalBelow10",
                  With(SetupRecord(CMD_SET_SENSORS_AND_INTERVAL),
                       [](CommandParametersStruct& r) { r.Sensors = 0x06; r.Values[0] = 60; }),
                  Logger(9.9), {}, Hex("EB 92 0F 06 00 3C 0E 07 09 14 18 03 05")},
        SetupCase{"SensorsAndIntervalWithSmallLogger", SetupRecord(CMD_SET_SENSORS_AND_INTERVAL), SmallLogger(2.01), {},
                  Hex("EB 92 0F 07 02 58 " + kNowYearFirst)},
        // Firmware 10: 64 bytes; the status's bits 0, 6 and 7 join the set-up flags.
        SetupCase{"LongSetupFrom10",
                  With(SetupRecord(CMD_SET_SENSORS_AND_INTERVAL),
                       [](CommandParametersStruct& r) { r.SetupFlags = SETUP_FLAG_FAHRENHEIT; r.Time = kStart; }),
                  Logger(10.0), kAllStatusFlags,
                  WithSum(Concat({Hex("EB 92 0F " + kNowYearFirst + " C3 07 02 58"),
                                Hex("03 A5 02 F0 03 E8 01 10 01 64 00 C8"), PaddedText("Cold room 2", 32),
                                Hex(kNowYearFirst)}))},
        SetupCase{"LongSetupTimerStart",
                  With(SetupRecord(CMD_SET_SENSORS_AND_INTERVAL),
                       [](CommandParametersStruct& r) { r.SetupFlags = SETUP_FLAG_TIMER_RUN; r.Time = kStart; }),
                  Logger(12.0), {},
                  WithSum(Concat({Hex("EB 92 0F " + kNowYearFirst + " 14 07 02 58"),
                                Hex("03 A5 02 F0 03 E8 01 10 01 64 00 C8"), PaddedText("Cold room 2", 32),
                                Hex(kStartYearFirst)}))},
        SetupCase{"TimerRunBelow10", With(SetupRecord(CMD_TIMER_RUN), [](CommandParametersStruct& r) { r.Time = kStart; }),
                  Logger(9.9), {}, Hex("EB 92 A5 " + kStartHourFirst)},
        SetupCase{"TimerRunFrom10", With(SetupRecord(CMD_TIMER_RUN), [](CommandParametersStruct& r) { r.Time = kStart; }),
                  Logger(10.0), {}, Hex("EB 92 A5 " + kStartYearFirst)},
        SetupCase{"TimerRunSmallLogger",
                  With(SetupRecord(CMD_TIMER_RUN), [](CommandParametersStruct& r) { r.Time = kStart; }),
                  SmallLogger(1.0), {}, Hex("EB 92 A5 " + kStartYearFirst)},
        // Alarm levels: low bytes only; the low levels from firmware 6.0.
        SetupCase{"AlarmLevelsBelow6", SetupRecord(CMD_SET_ALARM_LEVELS), Disconnected(Logger(5.99)), {},
                  Hex("EB 92 0A A5 F0 E8")},
        SetupCase{"AlarmLevelsFrom6", SetupRecord(CMD_SET_ALARM_LEVELS), Logger(6.0), {},
                  Hex("EB 92 35 " + kAlarmLowBytes)},
        SetupCase{"RestoreDefaultRHBelow6", SetupRecord(CMD_RESTORE_DEFAULT_RH_CALIBRATION), Logger(5.99), {},
                  Hex("EB 92 75")},
        SetupCase{"RestoreDefaultRHFrom6", SetupRecord(CMD_RESTORE_DEFAULT_RH_CALIBRATION), Logger(6.0), {},
                  Hex("EB 92 34 00 CC 05 F4 51 00 83 03 D7 2F")},
        SetupCase{"RestoreDefaultRHRevisionR", SetupRecord(CMD_RESTORE_DEFAULT_RH_CALIBRATION), Logger(7.2),
                  [](LoggerStatusInfo& s) { s.RFirmware = 1; }, Hex("EB 92 34 00 00 00 00 00 00 00 00 00 00")},
        SetupCase{"RestoreDefaultRHFrom10", SetupRecord(CMD_RESTORE_DEFAULT_RH_CALIBRATION), Logger(10.0),
                  [](LoggerStatusInfo& s) { s.RFirmware = 1; }, Hex("EB 92 34 00 00 00 00 00 00 00 00 00 00 B1")},
        SetupCase{"RHCalibration",
                  With(SetupRecord(CMD_SET_RH_CALIBRATION),
                       [](CommandParametersStruct& r) {
                           // Four different bytes, the last above 7F, so a swapped order or a lost
                           // top bit would show. They follow code 70 unchanged, and at firmware
                           // 5.0 no checksum is added.
                           r.RHCalibration[0] = 0x12;
                           r.RHCalibration[1] = 0x34;
                           r.RHCalibration[2] = 0x56;
                           r.RHCalibration[3] = 0xF8;
                       }),
                  Logger(5.0), {}, Hex("EB 92 70 12 34 56 F8")},
        // C = trunc(0.645 x 204 + 0.5) = 132, D = trunc(0.645 x 390225 + 0.5) = 251695.
        SetupCase{"RHCalibrationLegacyBelow10",
                  With(SetupRecord(CMD_SET_RH_CALIBRATION_LEGACY),
                       [](CommandParametersStruct& r) { r.HumidityFactorA = 204; r.HumidityFactorB = 390225; }),
                  Logger(7.0), {}, Hex("EB 92 34 00 CC 05 F4 51 00 84 03 D7 2F")},
        SetupCase{"RHCalibrationLegacyFrom10",
                  With(SetupRecord(CMD_SET_RH_CALIBRATION_LEGACY),
                       [](CommandParametersStruct& r) { r.HumidityFactorA = 0xFFFF; r.HumidityFactorB = 0xFFFFFF; }),
                  Logger(10.0), {}, WithSum(Hex("EB 92 34 FF FF FF FF FF A5 1E A5 1E B8"))},
        // Cradle packets: no Connected gate.
        SetupCase{"CradleAlarmLevelsModel0", SetupRecord(CMD_SET_CRADLE_ALARM_LEVELS), Disconnected(Cradle(0)), {},
                  Hex("BE 29 0A " + kAlarmLowBytes)},
        SetupCase{"CradleAlarmLevelsModel1", SetupRecord(CMD_SET_CRADLE_ALARM_LEVELS), Cradle(1), {},
                  Hex("BE 29 0A " + kAlarmLowBytes + " " + kSchedule)},
        SetupCase{"DailyDownloadTimeModel3", SetupRecord(CMD_SET_DAILY_DOWNLOAD_TIME), Disconnected(Cradle(3)), {},
                  Hex("BE 29 22 07 1E " + kNowHourFirst)},
        SetupCase{"DailyDownloadTimeModel4", SetupRecord(CMD_SET_DAILY_DOWNLOAD_TIME), Cradle(4), {},
                  Hex("BE 29 22 07 1E " + kNowYearFirst)},
        // The cradle's field follows the cradle, not the logger's firmware.
        SetupCase{"CradleSensorsModel2Firmware10", SetupRecord(CMD_SET_CRADLE_SENSORS_AND_INTERVAL), Cradle(2, 10.0), {},
                  Hex("BE 29 0F 07 02 58 " + kNowHourFirst)},
        SetupCase{"CradleSensorsModel4", SetupRecord(CMD_SET_CRADLE_SENSORS_AND_INTERVAL), Cradle(4), {},
                  Hex("BE 29 0F 07 02 58 " + kNowYearFirst)},
        // Models 0-3: 62 bytes; model 3 marks the contact in bit 7 of the working-day start.
        SetupCase{"CradleSetupModel3", SetupRecord(CMD_SETUP_CRADLE), Disconnected(Cradle(3)), {},
                  Concat({Hex("BE 29 0F 07 02 58 00 20 0C 79 0C " + kNowHourFirst),
                        Hex(kAlarmLowBytes + " 42 03 88 1E 11 00"), PaddedText("Cold room 2", 32)})},
        SetupCase{"CradleSetupModel2", SetupRecord(CMD_SETUP_CRADLE), Cradle(2), {},
                  Concat({Hex("BE 29 0F 07 02 58 00 20 0C 79 0C " + kNowHourFirst),
                        Hex(kAlarmLowBytes + " " + kSchedule), PaddedText("Cold room 2", 32)})},
        SetupCase{"CradleSetupModel0SmallLogger", SetupRecord(CMD_SETUP_CRADLE),
                  [] { PacketContext c = Cradle(0); c.BrisolaneFound = true; return c; }(), {},
                  Concat({Hex("BE 29 0F 07 02 58 00 20 0C 79 0C " + kNowYearFirst),
                        Hex(kAlarmLowBytes + " " + kSchedule), PaddedText("Cold room 2", 32)})},
        // Model 4: 73 bytes. High bits: humidity 3 << 2, temperature 2 << 4, external 3 << 6
        // = EC; low bits: temperature 1 << 4, external 1 << 6 = 50. Flags: daily download
        // 02, contact 04, alarm state 10, long status form 20.
        SetupCase{"CradleSetupModel4LongStatus", SetupRecord(CMD_SETUP_CRADLE), Cradle(4),
                  [](LoggerStatusInfo& s) { s.ShortFormat = 0; s.LinearTemperatureScale = 1; },
                  WithSum(Concat({Hex("BE 29 0F 0C 36 07 02 58 EC A5 F0 E8 50 10 64 C8"),
                                Hex(kSchedule + " 07 1E 00 20 0C 79"), PaddedText("Cold room 2", 32),
                                Hex(kNowYearFirst + " 00 00 00 00 00 00")}))},
        SetupCase{"CradleSetupModel4LinearScale", SetupRecord(CMD_SETUP_CRADLE), Cradle(4),
                  [](LoggerStatusInfo& s) { s.ShortFormat = 1; s.LinearTemperatureScale = 1; },
                  WithSum(Concat({Hex("BE 29 0F 0C 56 07 02 58 EC A5 F0 E8 50 10 64 C8"),
                                Hex(kSchedule + " 07 1E 00 20 0C 79"), PaddedText("Cold room 2", 32),
                                Hex(kNowYearFirst + " 00 00 00 00 00 00")}))},
        SetupCase{"ExternalSensorLogger", ExternalRecord(CMD_EXTERNAL_SENSOR_SETUP), Logger(10.0), {},
                  WithSum(Concat({Hex("EB 92 A1"), kExternalBody}))},
        SetupCase{"ExternalSensorCradle", ExternalRecord(CMD_CRADLE_EXTERNAL_SENSOR_SETUP), Cradle(4, 10.0), {},
                  WithSum(Concat({Hex("BE 29 A1"), kExternalBody}))},
        SetupCase{"RepeaterReceiver",
                  With(SetupRecord(CMD_REPEATER_RECEIVER_SETUP),
                       [](CommandParametersStruct& r) { r.UnitId = 3; r.UnitFlags = 0x01; }),
                  Logger(5.0), {}, Hex("EB 92 79 03 01 18 03 05 0E 07 09 38")},
        // Small logger, 60 bytes: high word 8.25 (08 19), low word -2.02 (02 82), echo
        // nibble 5 with its flag (15).
        SetupCase{"BrisolaneSetup",
                  With(SetupRecord(CMD_SETUP_BRISOLANE),
                       [](CommandParametersStruct& r) {
                           // This byte goes out as given: the expected packet has 16 straight
                           // after the current time.
                           r.SetupFlags = 0x16;
                           r.Values[0] = 300;
                           // The high byte holds the whole degrees and the low byte the
                           // hundredths, with bit 7 of the low byte as the minus sign: 02 82 is
                           // -2.02. The packet sends the high level from index 6 before this low
                           // one.
                           r.Values[5] = 0x0282;
                           r.Values[6] = 0x0819;
                           r.Text = "Vaccines";
                           r.Time = kStart;
                           // Nibble and flag share one byte, the nibble in the low four bits and
                           // the flag as 10, which gives 15. Four zero bytes and the checksum
                           // follow it.
                           r.SetupEchoNibble = 5;
                           r.SetupEchoFlag = 1;
                       }),
                  SmallLogger(2.01), {},
                  WithSum(Concat({Hex("EB 92 0F " + kNowYearFirst + " 16 01 2C 08 19 02 82"), PaddedText("Vaccines", 32),
                                Hex(kStartYearFirst + " 15 00 00 00 00")}))}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.Name); });

// The sizes add up field by field. Below firmware 10 it is 3 head + 1 sensors + 2 interval + 7
// hour-first time = 13. From 10 it is 3 + 6 time + 1 flags + 1 + 2 + 12 level bytes + 32 text + 6
// time + 1 checksum = 64.
TEST_F(SetupPacketsTest, PacketSizesFollowTheFirmwareAndTheCradleModel)
{
    const CommandParametersStruct setup = SetupRecord(CMD_SET_SENSORS_AND_INTERVAL);
    EXPECT_EQ(Build(setup, Logger(9.99)).Bytes.size(), 13u);
    EXPECT_EQ(Build(setup, Logger(10.0)).Bytes.size(), 64u);
    const CommandParametersStruct cradle = SetupRecord(CMD_SETUP_CRADLE);
    EXPECT_EQ(Build(cradle, Cradle(3)).Bytes.size(), 62u);
    EXPECT_EQ(Build(cradle, Cradle(4)).Bytes.size(), 73u);
    CommandParametersStruct small = SetupRecord(CMD_SETUP_BRISOLANE);
    // The small logger's packet carries a start time that is checked against the earliest allowed
    // one, so the record needs a real time before it can be built.
    small.Time = kStart;
    EXPECT_EQ(Build(small, SmallLogger(1.0)).Bytes.size(), 60u);
}

// ---------------------------------------------------------------- time field

TEST_F(SetupPacketsTest, TimeFieldFormFollowsDeviceAndTarget)
{
    // The form depends on the receiver of the field. A logger gets year-first from firmware 10, a
    // cradle from model 4, and with a small logger both targets get it. The mixed rows, such as an
    // old logger beside a new cradle, show that neither device's version decides for the other.
    struct Case {
        const char* Name;
        PacketContext Context;
        BOOL ForLogger;
        TimeFieldForm Expected;
    } cases[] = {
        {"logger 9.99", Logger(9.99), TRUE, TimeFieldForm::HourFirst},
        {"logger 10.0", Logger(10.0), TRUE, TimeFieldForm::YearFirst},
        {"cradle 3, logger 10", Cradle(3, 10.0), FALSE, TimeFieldForm::HourFirst},
        {"cradle 4", Cradle(4), FALSE, TimeFieldForm::YearFirst},
        {"logger 9 beside cradle 4", Cradle(4, 9.0), TRUE, TimeFieldForm::HourFirst},
        {"small logger, for logger", SmallLogger(1.0), TRUE, TimeFieldForm::YearFirst},
        {"small logger, for cradle", SmallLogger(1.0), FALSE, TimeFieldForm::YearFirst},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTimeFieldForm(c.Context, c.ForLogger), c.Expected) << c.Name;
}

// The century is year / 100 and the short year is year mod 100. 1999 gives 13 and 63 in hex, 2100
// gives 15 and 00. 25599 gives FF, the last century that fits in a byte.
TEST_F(SetupPacketsTest, TimeFieldEncodesBothFormsAcrossCenturies)
{
    struct Case {
        CPreciseTime Time;
        std::string YearFirst;
        std::string HourFirst;
    } cases[] = {
        {CPreciseTime(1999, 12, 31, 23, 59, 59), "63 0C 1F 17 3B 3B", "17 3B 3B 13 63 0C 1F"},
        {CPreciseTime(2000, 1, 1, 0, 0, 0), "00 01 01 00 00 00", "00 00 00 14 00 01 01"},
        {CPreciseTime(2100, 2, 28, 12, 30, 45), "00 02 1C 0C 1E 2D", "0C 1E 2D 15 00 02 1C"},
        {CPreciseTime(25599, 6, 1, 0, 0, 0), "63 06 01 00 00 00", "00 00 00 FF 63 06 01"},
    };
    for (const Case& c : cases) {
        // Both buffers start with one marker byte, which proves that the encoder appends to the
        // packet and does not overwrite or clear what is there.
        std::vector<BYTE> a{0xAA};
        std::vector<BYTE> b{0xAA};
        EXPECT_TRUE(EncodeTimeField(a, c.Time, TimeFieldForm::YearFirst));
        EXPECT_TRUE(EncodeTimeField(b, c.Time, TimeFieldForm::HourFirst));
        EXPECT_EQ(a, Concat({Hex("AA"), Hex(c.YearFirst)})) << c.YearFirst;
        EXPECT_EQ(b, Concat({Hex("AA"), Hex(c.HourFirst)})) << c.HourFirst;
    }
}

TEST_F(SetupPacketsTest, TimeFieldRefusesTimesItCannotCarry)
{
    CPreciseTime invalid(2024, 3, 5, 14, 7, 9);
    // The date and time themselves are valid and only the status is not, so the refusal has to
    // come from the status and not from a range check on the fields.
    invalid.SetStatus(PRECISE_TIME_INVALID);
    // 25600 / 100 is 256, one more than the century byte can hold.
    const CPreciseTime pastCenturyByte(25600, 1, 1, 0, 0, 0);

    std::vector<BYTE> packet{0xAA};
    EXPECT_FALSE(EncodeTimeField(packet, invalid, TimeFieldForm::YearFirst));
    EXPECT_FALSE(EncodeTimeField(packet, CPreciseTime(-5, 1, 1), TimeFieldForm::YearFirst));
    EXPECT_FALSE(EncodeTimeField(packet, pastCenturyByte, TimeFieldForm::HourFirst));
    // A refused time must leave the packet as it was, with no half-written field. All three failed
    // calls above used this same buffer.
    EXPECT_EQ(packet, Hex("AA"));
    // The year-first form has no century byte, so the same time is accepted here: what can be
    // carried depends on the form as well as on the time.
    EXPECT_TRUE(EncodeTimeField(packet, pastCenturyByte, TimeFieldForm::YearFirst));

    // Through the builders: nothing sent, and no PC-clock message, which would be wrong.
    CommandParametersStruct timer = SetupRecord(CMD_TIMER_RUN);
    // The PC clock is right in this test, so a message telling the user to set it would mislead.
    // The builder refuses without a prompt.
    timer.Time = invalid;
    EXPECT_STREQ(StatusName(Build(timer, Logger(10.0)).Status), "Refused");
    timer.Time = pastCenturyByte;
    // Firmware 9.0 selects the hour-first form, the one whose century byte cannot hold this year.
    EXPECT_STREQ(StatusName(Build(timer, Logger(9.0)).Status), "Refused");
    EXPECT_TRUE(Prompts.Log.empty());
}

// ---------------------------------------------------------------- PC-clock check

// Every packet with a field of the PC clock, on a device it is built for.
std::vector<std::pair<CommandParametersStruct, PacketContext>> ClockPackets()
{
    // The timer start is well after the earliest allowed time, so in the tests that use this list
    // only the PC clock can cause a refusal.
    CommandParametersStruct small = SetupRecord(CMD_SETUP_BRISOLANE);
    small.Time = kStart;
    CommandParametersStruct repeater = SetupRecord(CMD_REPEATER_RECEIVER_SETUP);
    repeater.UnitId = 3;
    return {
        {SetupRecord(CMD_SET_SENSORS_AND_INTERVAL), Logger(9.0)},
        {SetupRecord(CMD_SET_SENSORS_AND_INTERVAL), Logger(10.0)},
        {SetupRecord(CMD_SET_DAILY_DOWNLOAD_TIME), Cradle(3)},
        {SetupRecord(CMD_SET_CRADLE_SENSORS_AND_INTERVAL), Cradle(4)},
        {SetupRecord(CMD_SETUP_CRADLE), Cradle(1)},
        {SetupRecord(CMD_SETUP_CRADLE), Cradle(4)},
        {small, SmallLogger(2.01)},
        {repeater, Logger(5.0)},
    };
}

TEST_F(SetupPacketsTest, ClockBeforeTheEarliestTimeBlocksEverySetupButTheWirelessOne)
{
    // One millisecond before the limit of 2004-09-19 12:00:00. The second loop then starts exactly
    // on the limit, which is allowed.
    SetClock(2004, 9, 19, 11, 59, 59, 999);
    for (const auto& [record, context] : ClockPackets()) {
        // Cleared for each packet, so the count of one below belongs to this packet alone.
        Prompts.Log.clear();
        const CommandPacket packet = Build(record, context);
        // The wireless set-up has an earlier limit of its own, so this clock is good enough for it
        // and it must not prompt.
        if (record.CommandCode == CMD_REPEATER_RECEIVER_SETUP) {
            EXPECT_STREQ(StatusName(packet.Status), "Ready");
            EXPECT_TRUE(Prompts.Log.empty());
            continue;
        }
        // The code is a byte and would be printed as a character, so it is converted to a number
        // for the failure text.
        EXPECT_STREQ(StatusName(packet.Status), "Refused") << int(record.CommandCode);
        EXPECT_TRUE(packet.Bytes.empty());
        ASSERT_EQ(Prompts.Log.size(), 1u) << int(record.CommandCode);
        // The wording is spelled out here instead of using the PC_CLOCK_MESSAGE constant, so a
        // change to the text makes this test fail.
        EXPECT_EQ(Prompts.Log[0].Text,
                  "Failed.\nYour PC clock is not set properly.\nPlease set your PC clock before trying to send setup "
                  "again.");
        EXPECT_EQ(Prompts.Log[0].Type, MSG_TYPE_OK);
    }

    SetClock(2004, 9, 19, 12, 0, 0);
    for (const auto& [record, context] : ClockPackets())
        EXPECT_STREQ(StatusName(Build(record, context).Status), "Ready") << int(record.CommandCode);
    // The log is not cleared before the second loop. It is empty there because the wireless packet
    // is last in ClockPackets and its turn in the first loop cleared the log; placing another
    // entry after it would leave an old message to be counted here.
    EXPECT_EQ(Prompts.Log.size(), 0u);
}

TEST_F(SetupPacketsTest, WirelessFieldHasItsOwnEarliestTime)
{
    CommandParametersStruct repeater = SetupRecord(CMD_REPEATER_RECEIVER_SETUP);
    SetClock(2003, 6, 1, 9, 0, 0);
    // Year-first although the firmware is only 5.0, so this field does not follow the logger's
    // version rule. Unit id and flags are the defaults, 00 00. The sum is 521, and 521 mod 256
    // gives the checksum 09.
    EXPECT_EQ(Build(repeater, Logger(5.0)).Bytes, WithSum(Hex("EB 92 79 00 00 03 06 01 09 00 00")));
    // The same clock is too early for an ordinary set-up. This refusal leaves a message in the
    // log, so the log is cleared before the next count.
    EXPECT_STREQ(StatusName(Build(SetupRecord(CMD_SET_SENSORS_AND_INTERVAL), Logger(9.0)).Status), "Refused");

    Prompts.Log.clear();
    // One second before the wireless limit of 2001-11-18 15:00:00, which is itself allowed.
    SetClock(2001, 11, 18, 14, 59, 59);
    EXPECT_STREQ(StatusName(Build(repeater, Logger(5.0)).Status), "Refused");
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{PC_CLOCK_MESSAGE});
    SetClock(2001, 11, 18, 15, 0, 0);
    EXPECT_STREQ(StatusName(Build(repeater, Logger(5.0)).Status), "Ready");
}

TEST_F(SetupPacketsTest, EarlyTimerStartBlocksTimerPacketsOnly)
{
    // One second before the earliest allowed time, while the PC clock stays at a good value, so
    // the start time alone decides the three refusals.
    const CPreciseTime early(2004, 9, 19, 11, 59, 59);
    CommandParametersStruct setup = SetupRecord(CMD_SET_SENSORS_AND_INTERVAL);
    setup.Time = early;

    setup.SetupFlags = SETUP_FLAG_TIMER_RUN;
    EXPECT_STREQ(StatusName(Build(setup, Logger(10.0)).Status), "Refused");
    CommandParametersStruct timer = SetupRecord(CMD_TIMER_RUN);
    timer.Time = early;
    EXPECT_STREQ(StatusName(Build(timer, Logger(9.0)).Status), "Refused");
    CommandParametersStruct small = SetupRecord(CMD_SETUP_BRISOLANE);
    small.Time = early;
    EXPECT_STREQ(StatusName(Build(small, SmallLogger(2.01)).Status), "Refused");
    // One message for each of the three refused packets: an early timer start brings up a prompt,
    // unlike a time that the field cannot carry.
    EXPECT_EQ(Prompts.Messages().size(), 3u);

    // Without the timer bit the long set-up repeats the current time and ignores Time.
    setup.SetupFlags = SETUP_FLAG_CYCLIC;
    // The record still holds the early start time. Being built at all shows that Time is not
    // checked when the timer bit is clear.
    const CommandPacket packet = Build(setup, Logger(10.0));
    ASSERT_STREQ(StatusName(packet.Status), "Ready");
    // The closing time field lies at bytes 57 to 62, after 3 head, 6 time, 1 flags, 1 sensors, 2
    // interval, 12 level and 32 text bytes. The checksum at 63 is left out. The assertion above
    // must pass first, or these offsets could run past an empty packet.
    EXPECT_EQ(std::vector<BYTE>(packet.Bytes.begin() + 57, packet.Bytes.begin() + 63), Hex(kNowYearFirst));
}

TEST_F(SetupPacketsTest, NoAnswerToTheClockMessageLetsTheSetupThrough)
{
    // Before the 2004 limit, so each attempt has to bring up the message again.
    SetClock(2003, 1, 1, 0, 0, 0);
    const CommandParametersStruct setup = SetupRecord(CMD_SET_SENSORS_AND_INTERVAL);
    // OK, the close box (Cancel) and even a stray Yes: each try refuses and asks again.
    Prompts.MessageAnswers = {IDOK, IDCANCEL, IDYES};
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_STREQ(StatusName(Build(setup, Logger(10.0)).Status), "Refused");
    EXPECT_EQ(Prompts.Messages().size(), 3u);

    // Once the PC clock is right the next try goes out.
    SetClock(2024, 3, 5, 14, 7, 9);
    EXPECT_STREQ(StatusName(Build(setup, Logger(10.0)).Status), "Ready");
    // Still three: the accepted attempt added no message, so the check is made anew on each build
    // and an earlier refusal leaves nothing behind.
    EXPECT_EQ(Prompts.Messages().size(), 3u);
}

// ---------------------------------------------------------------- gates and refusals

TEST_F(SetupPacketsTest, NoSensorsSendsNothingAndShowsNothing)
{
    SetClock(2003, 1, 1, 0, 0, 0);   // the clock would fail too: the sensor byte decides first
    // These packets carry the sensor byte, in both the old and the long layouts, so the rule is
    // tried in each of their builders.
    const std::pair<BYTE, PacketContext> cases[] = {
        {CMD_SET_SENSORS_AND_INTERVAL, Logger(9.0)},   {CMD_SET_SENSORS_AND_INTERVAL, Logger(10.0)},
        {CMD_SET_CRADLE_SENSORS_AND_INTERVAL, Cradle(2)}, {CMD_SETUP_CRADLE, Cradle(3)},
        {CMD_SETUP_CRADLE, Cradle(4)},
    };
    for (const auto& [code, context] : cases) {
        CommandParametersStruct record = SetupRecord(code);
        record.Sensors = 0;
        const CommandPacket packet = Build(record, context);
        EXPECT_STREQ(StatusName(packet.Status), "Refused") << int(code);
        EXPECT_TRUE(packet.Bytes.empty());
    }
    // A failed clock check would have logged a message. An empty log after all five builds
    // therefore proves that the sensor byte is tested before the clock.
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(SetupPacketsTest, ConnectedGateAndCodesThatAreNotSetups)
{
    // These codes need a connected logger. The list includes the cradle's external sensor and the
    // small logger's set-up, and both are Ready on a plain connected logger below, so this gate
    // looks at the connection and not at the kind of device.
    const BYTE gated[] = {CMD_SET_SENSORS_AND_INTERVAL, CMD_TIMER_RUN, CMD_RESTORE_DEFAULT_RH_CALIBRATION,
                          CMD_SET_RH_CALIBRATION, CMD_SET_RH_CALIBRATION_LEGACY, CMD_EXTERNAL_SENSOR_SETUP,
                          CMD_CRADLE_EXTERNAL_SENSOR_SETUP, CMD_REPEATER_RECEIVER_SETUP, CMD_SETUP_BRISOLANE};
    for (BYTE code : gated) {
        CommandParametersStruct record = SetupRecord(code);
        // Set for all of them, though only the timer and small-logger packets need it. Without a
        // usable start time those could be refused for a reason that has nothing to do with the
        // gate.
        record.Time = kStart;
        EXPECT_STREQ(StatusName(Build(record, Disconnected(Logger(10.0))).Status), "NotConnected") << int(code);
        EXPECT_STREQ(StatusName(Build(record, Logger(10.0)).Status), "Ready") << int(code);
    }
    const BYTE ungated[] = {CMD_SET_ALARM_LEVELS, CMD_SET_CRADLE_ALARM_LEVELS, CMD_SET_DAILY_DOWNLOAD_TIME,
                            CMD_SET_CRADLE_SENSORS_AND_INTERVAL, CMD_SETUP_CRADLE};
    for (BYTE code : ungated)
        EXPECT_STREQ(StatusName(Build(SetupRecord(code), Disconnected(Cradle(2))).Status), "Ready") << int(code);

    // The logger is connected, so these codes are turned away for not being set-ups. The two bare
    // numbers are written as BYTE because a braced list in a range-for needs elements of one type.
    for (BYTE code : {CMD_GET_STATUS, CMD_RUN, CMD_SET_COMMENT, CMD_SET_SERIAL_NUMBER, BYTE{0x1B}, BYTE{0x29}})
        EXPECT_STREQ(StatusName(Build(SetupRecord(code), Logger(10.0)).Status), "NotForDevice") << int(code);
}

TEST_F(SetupPacketsTest, LegacyHumidityFactorsBeyondTheirFieldsAreRefused)
{
    // The factors are unsigned, so a negative one arrives as a huge value: -1 becomes 0xFFFFFFFF
    // and fails the same upper limit. The largest values that fit, FFFF and FFFFFF, are covered in
    // the packet table.
    struct Case {
        DWORD A;
        DWORD B;
    } cases[] = {
        {0x10000, 0},                      // A has two bytes
        {0, 0x1000000},                    // B has three
        {static_cast<DWORD>(-1), 390225},  // a negative factor
        {204, static_cast<DWORD>(-5)},
    };
    for (const Case& c : cases) {
        CommandParametersStruct record = SetupRecord(CMD_SET_RH_CALIBRATION_LEGACY);
        record.HumidityFactorA = c.A;
        record.HumidityFactorB = c.B;
        const CommandPacket packet = Build(record, Logger(10.0));
        EXPECT_STREQ(StatusName(packet.Status), "Refused") << c.A << " " << c.B;
        EXPECT_TRUE(packet.Bytes.empty());
    }
    // Zero factors are allowed. Both derived fields are then trunc(0 + 0.5) = 0, so all ten data
    // bytes are zero, and at firmware 6.0 no checksum follows.
    CommandParametersStruct zero = SetupRecord(CMD_SET_RH_CALIBRATION_LEGACY);
    EXPECT_EQ(Build(zero, Logger(6.0)).Bytes, Hex("EB 92 34 00 00 00 00 00 00 00 00 00 00"));
}

// ---------------------------------------------------------------- alarm-level side effects

class SetupAlarmLevelsTest : public StatusFixture {
protected:
    SetupAlarmLevelsTest() : Clock(kNow) {}
    void SetUp() override
    {
        // The base set-up runs first, so the temperature form chosen below is applied after it and
        // cannot be overwritten by it.
        StatusFixture::SetUp();
        Clock.Install();
        Logger.ShortFormat = 1;
        Logger.LinearTemperatureScale = 1;   // 8-bit temperature 50 - (raw / 3 + (raw mod 3) x 0.33)
    }

    // External current (type 6, raw x 0.1) at 200 high and 30 low; temperature raw 4 high
    // (48.67) and 150 low (0.0); humidity raw 180 high (90 %) and 40 low (20 %). Each word
    // carries bits above its low byte, which no packet of this command sends.
    CommandParametersStruct Levels() const
    {
        // The low bytes are the raw values. For temperature, raw 4 gives 50 - (1 + 0.33) = 48.67
        // and raw 150 gives 50 - 50 = 0. Humidity is half the raw value, so 180 reads as 90 %.
        CommandParametersStruct r;
        r.CommandCode = CMD_SET_ALARM_LEVELS;
        r.Values[1] = 0x100 + 30;
        r.Values[2] = 0x300 + 200;
        r.Values[3] = 0x200 + 40;
        r.Values[4] = 0x100 + 180;
        r.Values[5] = 0x100 + 150;
        r.Values[6] = 0x200 + 4;
        return r;
    }
    bool SettingsSaved() const { return std::filesystem::exists(Home / "Settings.cvg"); }

    CVirtualClock Clock;
};

TEST_F(SetupAlarmLevelsTest, Below6TheHighLevelsAreKeptAndTheLowBytesGoToTheSensorTypeTable)
{
    Logger.ExternalSensorType = 6;
    // The leading :: is needed because the fixture has a member named Logger, which hides the
    // function that makes the packet context.
    RecordSentAlarmLevels(Ctx(), Levels(), ::Logger(5.0));

    EXPECT_NEAR(Logger.AlarmLevels[0], 20.0f, 1e-4);
    EXPECT_NEAR(Logger.AlarmLevels[1], 48.67f, 1e-4);
    EXPECT_NEAR(Logger.AlarmLevels[2], 90.0f, 1e-4);
    // Compared exactly, with no tolerance, because these three must still hold their starting
    // values and not a computed result.
    EXPECT_EQ(Logger.AlarmLevels[3], -999999.0f);   // not sent: left as they were
    EXPECT_EQ(Logger.AlarmLevels[4], -50.0f);
    EXPECT_EQ(Logger.AlarmLevels[5], 0.0f);
    // Row 6 is the external type in use, row 1 temperature and row 2 humidity. Each takes the low
    // byte of its low level: 0x100 + 30 is stored as 30.
    EXPECT_EQ(Settings->SensorTypes[6].Code, 30);
    EXPECT_EQ(Settings->SensorTypes[1].Code, 150);
    EXPECT_EQ(Settings->SensorTypes[2].Code, 40);
    ASSERT_TRUE(SettingsSaved());
    // A second settings object reads the value back, which shows that it reached the file and not
    // just the object in memory.
    CSettings reread;
    EXPECT_EQ(reread.SensorTypes[6].Code, 30);
}

TEST_F(SetupAlarmLevelsTest, From6AllSixLevelsAreKeptAndTheTableStays)
{
    Logger.ExternalSensorType = 6;
    // Taken before the call, because below firmware 6 this row would be overwritten with the low
    // temperature byte 150.
    const BYTE codeBefore = Settings->SensorTypes[1].Code;
    RecordSentAlarmLevels(Ctx(), Levels(), ::Logger(6.0));

    // Order of the kept levels: external, temperature, humidity high, then the same three low. The
    // low external level is 30 x 0.1 = 3.0.
    const float expected[6] = {20.0f, 48.67f, 90.0f, 3.0f, 0.0f, 20.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(Logger.AlarmLevels[i], expected[i], 1e-4) << i;
    EXPECT_EQ(Settings->SensorTypes[1].Code, codeBefore);
    EXPECT_TRUE(SettingsSaved());
}

TEST_F(SetupAlarmLevelsTest, ContactLevelsReadAsTheStatusReportsThem)
{
    // A contact input: 255 as a high level and 0 as a low level mean "no alarm" (-1).
    Logger.ExternalSensorType = 5;
    CommandParametersStruct r = Levels();
    // The indexes cross over: the low level in Values[1] ends up in AlarmLevels[3], and the high
    // level in Values[2] in AlarmLevels[0].
    r.Values[1] = 0x000;
    r.Values[2] = 0x0FF;
    RecordSentAlarmLevels(Ctx(), r, ::Logger(6.0));
    EXPECT_EQ(Logger.AlarmLevels[0], -1.0f);
    EXPECT_EQ(Logger.AlarmLevels[3], -1.0f);
}

TEST_F(SetupAlarmLevelsTest, ExternalTypeOutsideTheTableLeavesItsRowsAlone)
{
    // Firmware 5.0 is used below because only the older path writes to the table, so the external
    // type would be used as a row number there.
    Logger.ExternalSensorType = 199;
    const SensorTypeTable before = Settings->SensorTypes;
    RecordSentAlarmLevels(Ctx(), Levels(), ::Logger(5.0));
    for (int type = 0; type < SENSOR_TYPE_COUNT; ++type) {
        // Temperature and humidity have fixed rows and are meant to change. The other rows must
        // match the copy taken before the call.
        if (type == 1 || type == 2)
            continue;
        EXPECT_EQ(Settings->SensorTypes[type].Code, before[type].Code) << type;
    }
    // Shows that the table update did run and skipped only the external row; otherwise the loop
    // above could pass with nothing written.
    EXPECT_EQ(Settings->SensorTypes[2].Code, 40);
}

// ---------------------------------------------------------------- enqueue-only records

TEST(SetupRecords, TemperatureOffsetIsWhatTheLoggerWillReport)
{
    // The offset is kept in hundredths. 2.999 rounds to 300 hundredths, which must carry into the
    // whole degrees and come out as 3.00.
    const auto reaching100 = MakeSetTemperatureOffsetCommand(2.999);
    ASSERT_TRUE(reaching100.has_value());
    EXPECT_EQ(reaching100->CommandCode, CMD_SET_TEMPERATURE_OFFSET);
    EXPECT_NEAR(reaching100->TemperatureOffset, 3.0, 1e-6);
    // -2.354 becomes -2.35, so the sign is kept and the rounding works on negative values too.
    const auto negative = MakeSetTemperatureOffsetCommand(-2.354);
    ASSERT_TRUE(negative.has_value());
    EXPECT_NEAR(negative->TemperatureOffset, -2.35, 1e-6);

    // Too large, far too negative and not a number. NaN needs its own case because every ordered
    // comparison with it is false, so a test that only asks whether the value is too big or too
    // small would let it pass.
    EXPECT_FALSE(MakeSetTemperatureOffsetCommand(256.0).has_value());
    EXPECT_FALSE(MakeSetTemperatureOffsetCommand(-1e12).has_value());
    EXPECT_FALSE(MakeSetTemperatureOffsetCommand(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(SetupRecords, DailyDownloadTimeRecordBuildsItsPacket)
{
    // This test has no fixture, so it installs its own clock. That must happen before the build,
    // because the packet ends with the current time.
    CVirtualClock clock(kNow);
    clock.Install();
    // 23 and 59 are the last hour and minute of a day and appear as 17 3B, ahead of the year-first
    // time that a model 4 cradle takes.
    const CommandParametersStruct record = MakeDailyDownloadTimeCommand(23, 59);
    EXPECT_EQ(BuildSetupCommandPacket(record, Cradle(4), LoggerStatusInfo{}).Bytes,
              Hex("BE 29 22 17 3B " + kNowYearFirst));
}

} // namespace
