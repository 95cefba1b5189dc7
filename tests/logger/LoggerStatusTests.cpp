// The logger status record and its decoders: the short, middle and long forms of the
// main logger, the small logger's status, the external-sensor block, the sensor byte,
// the real-time readings, and bodies too short for their form.
#include "logger/LoggerStatus.h"

#include "logger/StatusTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using LoggerStatusTest = StatusFixture;

// ---------------------------------------------------------------- bodies

// Middle form (61 bytes): the fields every test sets, the rest given per test.
Body MiddleBody(BYTE flags)
{
    // Every byte the decoder reads has to be set by position, so the offsets here are the layout
    // under test. The text starts at 29 and fills 32 bytes, which ends exactly at the 61-byte form
    // size.
    Body b(LOGGER_STATUS_MIDDLE_SIZE);
    b.Set(0, 0x07).Word(1, 600);                                       // sensors, interval
    // The time comes first, then the century and the year of the century as separate bytes, then
    // month and day: 20 and 24 give 2024. The long form and the small logger use a different order
    // and a single year byte.
    b.Set(3, 14).Set(4, 7).Set(5, 9).Set(6, 20).Set(7, 24).Set(8, 3).Set(9, 5);   // 2024-03-05 14:07:09
    b.Word(10, 1234);                                                  // samples per channel
    // Three high levels, then three low ones, each in the order external, temperature, humidity.
    // The temperature codes look reversed, 30 for high and 150 for low, because the linear scale
    // falls as the code rises: 50 - 30 / 3 = 40 and 50 - 150 / 3 = 0.
    b.Set(12, 160).Set(13, 30).Set(14, 180).Set(15, 48).Set(16, 150).Set(17, 40);   // levels
    b.Word(18, 0x1A2B).Triple(20, 0x3C4D5E);                           // factory humidity
    b.Dword(23, 5001).Set(27, 0x80).Set(28, flags);                    // serial, battery, flags
    b.Text(29, "Fridge 3", 32);
    return b;
}

// Short form (49 bytes).
Body ShortBody(BYTE sensorByte, BYTE humidityByte)
{
    // This form carries high levels only (bytes 12 to 14) and has no serial number. The decoder
    // has to fill in both, and the short form tests check what it uses.
    Body b(LOGGER_STATUS_SHORT_SIZE);
    b.Set(0, sensorByte).Word(1, 60);
    b.Set(3, 8).Set(4, 30).Set(5, 0).Set(6, 19).Set(7, 99).Set(8, 12).Set(9, 31);   // 1999-12-31 08:30:00
    b.Word(10, 77);
    b.Set(12, 255).Set(13, 128).Set(14, 190).Set(15, 0x80).Set(16, humidityByte);
    // The text covers bytes 17 to 48, so the last byte of the comment is also the last byte of the
    // form. ShortFormFirmwareFromComment overwrites that byte.
    b.Text(17, "Old logger", 32);
    return b;
}

// Long form (138 bytes).
Body LongBody(BYTE firmware, BYTE flags, BYTE sensorByte)
{
    Body b(LOGGER_STATUS_LONG_SIZE);
    b.Set(0, firmware).Word(1, 4321);
    // One year byte counted from 2000, then month, day, hour, minute and second: 25 gives 2025.
    b.Set(3, 25).Set(4, 11).Set(5, 2).Set(6, 6).Set(7, 45).Set(8, 30);   // 2025-11-02 06:45:30
    b.Set(9, flags).Set(10, sensorByte).Word(11, 300);
    b.Word(13, 651).Word(15, 801).Word(17, 900);                      // high: external, temperature, humidity
    b.Word(19, 251).Word(21, 100).Word(23, 200);                      // low
    b.Text(25, "Cold room", 32);
    // Byte 57 holds two values: 0x85 is expected to decode as infrared printing off with an
    // interval of 5, so the set top bit means disabled and the low bits are the interval.
    b.Set(57, 0x85).Dword(58, 123456);
    // Five humidity factory bytes, then four calibration bytes. The five are read as a two-byte
    // and a three-byte value, high byte first (0x0102 and 0x030405). From firmware 13 the last
    // two, 0x04 and 0x05, are also the single-byte factory values.
    b.Put(62, {0x01, 0x02, 0x03, 0x04, 0x05}).Put(67, {0x11, 0x22, 0x33, 0x44});
    const Body block = DefinitionBlock("Probe", "bar", 0x0A, 0x1312D0, 0x1388, "  Shut ", "Open");
    // std::copy does not grow its destination, so the body must already have its full size and the
    // block must fit behind offset 71. Changing the size of the definition block moves its end
    // towards the battery byte at 129, which is set afterwards.
    std::copy(block.Bytes.begin(), block.Bytes.end(), b.Bytes.begin() + 71);
    b.Set(129, 0x80);
    return b;
}

// Small logger (58 bytes read, then its checksum).
Body BrisolaneBody(BYTE firmware, BYTE flags)
{
    // The extra byte leaves room for the checksum. The decoder does not need it:
    // BodiesTooShortForTheirFormAreRefused also decodes a body cut to exactly
    // BRISOLANE_STATUS_USED bytes.
    Body b(BRISOLANE_STATUS_USED + 1);
    b.Set(0, 0x02).Set(1, firmware).Word(2, 999);
    b.Set(4, 26).Set(5, 1).Set(6, 15).Set(7, 10).Set(8, 20).Set(9, 30);   // 2026-01-15 10:20:30
    b.Set(10, flags).Word(11, 120);
    // Levels are pairs of a whole part and a hundredths byte whose top bit is the sign. 0x20 is
    // 32, giving 41.32; 0x85 is the sign plus 5, giving -5.05; the offset's 0xA3 is the sign plus
    // 35, giving -1.35.
    b.Set(13, 41).Set(14, 0x20);                                       // high 41.32 in the logger's unit
    b.Set(15, 5).Set(16, 0x85);                                        // low -5.05
    // The serial number has its top bit set on purpose, so that the unsigned record field and the
    // signed text form of the same number differ.
    b.Text(17, "Vaccines", 32).Dword(49, 0x80000001);
    b.Set(53, 1).Set(54, 0xA3);                                        // offset -1.35
    b.Set(55, 60).Set(56, 8).Set(57, 0x1B);
    return b;
}

// ---------------------------------------------------------------- record

TEST_F(LoggerStatusTest, ResetGivesResetValuesAndKeepsTheRest)
{
    // Every field gets a value other than its reset value first. Without that, a field that the
    // reset skipped could pass just by holding its default.
    Logger.ShortFormat = 0;
    Logger.Interval = 9;
    Logger.Comment = "x";
    Logger.AlarmLevels[0] = 1.0f;
    Logger.AlarmLevels[3] = 1.0f;
    Logger.FirmwareVersion = 10.0;
    Logger.SerialNumber = 5;
    Logger.Celsius = 0;
    Logger.LoggingState = 2;
    Logger.LastSampleTime = CPreciseTime(2020, 1, 1);
    Logger.RawAlarmLevels[2] = 44;
    Logger.UserSensorSlot = 3;
    Logger.CyclicMode = 1;
    Logger.TemperatureOffset = 1.5;
    Logger.ExternalSensor.Name = "kept";

    ResetLoggerStatus(Logger);

    EXPECT_EQ(Logger.ShortFormat, 1);
    EXPECT_EQ(Logger.Interval, 0);
    EXPECT_EQ(Logger.Comment, "");
    // Order of AlarmLevels: external, temperature and humidity high, then the same three low. The
    // external pair is reset to a range wide enough for any unit, temperature to -50 to 50 and
    // humidity to 0 to 100.
    const float levels[6] = {999999.0f, 50.0f, 100.0f, -999999.0f, -50.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Logger.AlarmLevels[i], levels[i]) << i;
    EXPECT_EQ(Logger.FirmwareVersion, 0.0);
    EXPECT_EQ(Logger.SerialNumber, 0u);
    EXPECT_EQ(Logger.Celsius, 1);
    EXPECT_EQ(Logger.LoggingState, 0);
    EXPECT_EQ(Logger.LastSampleTime, CPreciseTime(2002, 6, 17, 16, 58, 0));
    // Not reset.
    EXPECT_EQ(Logger.RawAlarmLevels[2], 44);
    EXPECT_EQ(Logger.UserSensorSlot, 3);
    EXPECT_EQ(Logger.CyclicMode, 1);
    EXPECT_EQ(Logger.TemperatureOffset, 1.5);
    EXPECT_EQ(Logger.ExternalSensor.Name, "kept");
}

// ---------------------------------------------------------------- middle form

TEST_F(LoggerStatusTest, MiddleFormFields)
{
    // The logger type, not the body length, selects the form in DecodeLoggerStatus: 0x15 and 0x10
    // are read as the middle form, 0x05 as the short one. It must therefore be set before
    // decoding.
    Logger.LoggerType = 0x15;
    const Body b = MiddleBody(0x65);
    ASSERT_TRUE(DecodeLoggerStatus(Ctx(), b.Span()));

    EXPECT_EQ(Logger.ShortFormat, 1);
    EXPECT_EQ(ReceiverFound, 0);
    EXPECT_EQ(Logger.Interval, 600);
    EXPECT_EQ(Logger.LastSampleTime, CPreciseTime(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(Logger.ShortSampleCount, 1234);
    // The factory values are kept in two readings of the same five bytes: the full 0x1A2B and
    // 0x3C4D5E here, and only their low bytes, 0x2B and 0x5E, in HumidityFactoryA and
    // HumidityFactoryB below.
    EXPECT_EQ(Logger.HumidityFactoryAltA, 0x1A2Bu);
    EXPECT_EQ(Logger.HumidityFactoryAltB, 0x3C4D5Eu);
    EXPECT_EQ(Logger.SerialNumber, 5001u);
    EXPECT_FLOAT_EQ(Logger.BatteryLevel, 2.4f);
    // Flags 0x65: humidity, Celsius, logging, firmware code 3.
    EXPECT_EQ(Logger.HumidityAvailable, 1);
    EXPECT_EQ(Logger.Celsius, 1);
    EXPECT_EQ(Logger.LoggingState, 1);
    EXPECT_EQ(Logger.FirmwareVersion, 7.2);
    EXPECT_EQ(Logger.LinearTemperatureScale, 1);
    EXPECT_EQ(Logger.HumidityFactoryA, 0x2Bu);
    EXPECT_EQ(Logger.HumidityFactoryB, 0x5Eu);
    EXPECT_EQ(Logger.RFirmware, 0);
    // The logger's comment keeps its padding: 8 characters plus 24 spaces make the full 32. The
    // texts of an external sensor definition, by contrast, are trimmed.
    EXPECT_EQ(Logger.Comment, "Fridge 3" + std::string(24, ' '));
    EXPECT_NE(std::find(Traces.begin(), Traces.end(), "Status: Comment = (" + Logger.Comment + ")"), Traces.end());
    // Sensor byte 0x07 below firmware 10: temperature, humidity, external temperature.
    ASSERT_EQ(Logger.ChannelCount, 3);
    EXPECT_EQ(Logger.ChannelSensorTypes[0], 1);
    EXPECT_EQ(Logger.ChannelSensorTypes[1], 2);
    EXPECT_EQ(Logger.ChannelSensorTypes[2], 4);
    // Raw words: external low/high, humidity low/high, temperature low/high.
    const WORD raw[6] = {48, 160, 40, 180, 150, 30};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Logger.RawAlarmLevels[i], raw[i]) << i;
    // Levels on the linear scale and the 8-bit external table.
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[0], 50.0f);   // external high, table[160]
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[1], 40.0f);   // temperature high, 50 - 30 / 3
    // Humidity codes in the one-byte forms count half percents: 180 gives 90 and 40 gives 20.
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[2], 90.0f);
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[3], 0.0f);    // external low, table[48]
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[4], 0.0f);    // temperature low, 50 - 150 / 3
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[5], 20.0f);
    // The serial number goes to 5001, so one change is reported, and calibration is requested for
    // the new number rather than the previous one.
    EXPECT_EQ(Host.SerialChanges, 1);
    EXPECT_EQ(Host.CalibrationRequests, std::vector<DWORD>{5001});
}

// Splits the flags byte into its parts. The top three bits are the firmware code: 0 means 6.0, and
// from 1 on the version is 7.0 plus a tenth per step, so 0x60 is code 3 and 7.2. The linear scale
// starts at that code. Bit 4 sets RFirmware, bits 2 and 3 are the logging state (0x0C gives 3),
// and bit 1 switches from Celsius to Fahrenheit.
TEST_F(LoggerStatusTest, MiddleFormFlagsByte)
{
    struct Case {
        BYTE Flags;
        double Firmware;
        BYTE Linear;
        BYTE Celsius;
        BYTE State;
        BYTE RFirmware;
    };
    const Case cases[] = {
        {0x00, 6.0, 0, 1, 0, 0}, {0x20, 7.0, 0, 1, 0, 0}, {0x40, 7.1, 0, 1, 0, 0}, {0x60, 7.2, 1, 1, 0, 0},
        {0x80, 7.3, 1, 1, 0, 0}, {0xE0, 7.6, 1, 1, 0, 0}, {0x02, 6.0, 0, 0, 0, 0}, {0x0C, 6.0, 0, 1, 3, 0},
        {0x08, 6.0, 0, 1, 2, 0}, {0x10, 6.0, 0, 1, 0, 1},
    };
    Logger.LoggerType = 0x10;
    for (const Case& c : cases) {
        // A value that is neither 0 nor 1 shows that the decoder writes this field in both cases,
        // instead of setting it for newer firmware and leaving a stale value otherwise.
        Logger.LinearTemperatureScale = 7;
        // The temporary body lives until the end of the full expression, so the span is valid
        // throughout the call. Storing the span in a variable first would leave it dangling.
        ASSERT_TRUE(DecodeLoggerStatus(Ctx(), MiddleBody(c.Flags).Span()));
        EXPECT_EQ(Logger.FirmwareVersion, c.Firmware) << int(c.Flags);
        EXPECT_EQ(Logger.LinearTemperatureScale, c.Linear) << int(c.Flags);
        EXPECT_EQ(Logger.Celsius, c.Celsius) << int(c.Flags);
        EXPECT_EQ(Logger.LoggingState, c.State) << int(c.Flags);
        EXPECT_EQ(Logger.RFirmware, c.RFirmware) << int(c.Flags);
    }
}

// The sensor byte is still 0x07, with its humidity bit set, but flags 0x64 have bit 0 clear. The
// flag wins: the humidity channel is dropped, leaving temperature and external, and the levels
// sent in the body are replaced by the full range.
TEST_F(LoggerStatusTest, MiddleFormWithoutHumiditySensor)
{
    Logger.LoggerType = 0x10;
    ASSERT_TRUE(DecodeLoggerStatus(Ctx(), MiddleBody(0x64).Span()));
    EXPECT_EQ(Logger.HumidityAvailable, 0);
    EXPECT_EQ(Logger.HumidityOn, 0);
    EXPECT_EQ(Logger.ChannelCount, 2);
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[2], 100.0f);
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[5], 0.0f);
    // Here the raw words are replaced as well: 200 half percents is 100. The long form leaves its
    // raw humidity words alone in the same situation.
    EXPECT_EQ(Logger.RawAlarmLevels[3], 200);
    EXPECT_EQ(Logger.RawAlarmLevels[2], 0);
}

// ---------------------------------------------------------------- short form

TEST_F(LoggerStatusTest, ShortFormFields)
{
    // A serial number other than 0 is needed here, since the change is only reported when the
    // stored number differs from the decoded 0.
    Logger.SerialNumber = 77;
    Logger.LoggerType = 0x05;
    const Body b = ShortBody(0x27, 0x01);
    ASSERT_TRUE(DecodeLoggerStatus(Ctx(), b.Span()));

    EXPECT_EQ(Logger.Interval, 60);
    EXPECT_EQ(Logger.LastSampleTime, CPreciseTime(1999, 12, 31, 8, 30, 0));
    EXPECT_EQ(Logger.ShortSampleCount, 77);
    EXPECT_EQ(Logger.FirmwareVersion, 0.0);
    EXPECT_FLOAT_EQ(Logger.BatteryLevel, 2.4f);
    EXPECT_EQ(Logger.Comment, "Old logger" + std::string(22, ' '));
    EXPECT_EQ(Logger.RFirmware, 0);
    // A logger of this form has no serial number: the change is reported, calibration 0.
    EXPECT_EQ(Logger.SerialNumber, 0u);
    EXPECT_EQ(Host.SerialChanges, 1);
    EXPECT_EQ(Host.CalibrationRequests, std::vector<DWORD>{0});
    // 0x27: temperature, humidity, external contact.
    ASSERT_EQ(Logger.ChannelCount, 3);
    EXPECT_EQ(Logger.ChannelSensorTypes[2], 5);
    EXPECT_EQ(Logger.ExternalSensorType, 5);
    // Low levels from the sensor-type table's codes: contact 0 (no alarm), temperature 0xF1.
    const WORD raw[6] = {0, 255, 0, 190, 0xF1, 128};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Logger.RawAlarmLevels[i], raw[i]) << i;
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[0], -1.0f);    // contact high 255: no alarm
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[1], 4.5f);     // internal table[128]
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[2], 95.0f);
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[3], -1.0f);    // contact low 0: no alarm
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[4], -30.0f);   // internal table[241]
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[5], 0.0f);
}

// The last comment byte doubles as a version mark. Left as padding it gives firmware 0.0; set to
// 0x13 it gives 2.0.
TEST_F(LoggerStatusTest, ShortFormFirmwareFromComment)
{
    Logger.LoggerType = 0x05;
    ASSERT_TRUE(DecodeLoggerStatus(Ctx(), ShortBody(0x02, 0).Span()));
    EXPECT_EQ(Logger.FirmwareVersion, 0.0);
    EXPECT_EQ(Host.SerialChanges, 0);   // the serial number was already 0

    Body b = ShortBody(0x02, 0);
    b.Set(48, 0x13);
    ASSERT_TRUE(DecodeLoggerStatus(Ctx(), b.Span()));
    EXPECT_EQ(Logger.FirmwareVersion, 2.0);
    // Without a humidity sensor the humidity levels are the full range.
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[2], 100.0f);
    EXPECT_EQ(Logger.RawAlarmLevels[3], 200);
    EXPECT_EQ(Logger.ChannelCount, 1);
}

// A receiver answers in the same 49 bytes as a short status, so only the content tells them apart.
// When it is recognised, the decoder sets the receiver flag and the humidity flag and leaves the
// logger's interval and serial number as they were, with no notice to the host.
TEST_F(LoggerStatusTest, ReceiverReplyOnlyMarksTheReceiver)
{
    const std::vector<BYTE> reply = {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x14, 0x00, 0x00,
                                     0x63, 0x08, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x01, 0x01, 0x00, 0x00,
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    ASSERT_EQ(reply.size(), LOGGER_STATUS_SHORT_SIZE);
    Logger.LoggerType = 0x05;
    Logger.Interval = 42;
    Logger.SerialNumber = 9;
    ASSERT_TRUE(DecodeLoggerStatus(Ctx(), reply));
    EXPECT_EQ(ReceiverFound, 1);
    EXPECT_EQ(Logger.HumidityAvailable, 1);
    EXPECT_EQ(Logger.Interval, 42);
    EXPECT_EQ(Logger.SerialNumber, 9u);
    EXPECT_EQ(Host.SerialChanges + Host.CalibrationRequests.size(), 0u);

    // One byte off: an ordinary status, and the receiver flag is cleared.
    std::vector<BYTE> other = reply;
    // Byte 13 was 0x63. With the pattern broken the same bytes are read as status fields, so the
    // interval becomes bytes 1 and 2, 0x0101, in place of the 42 kept before.
    other[13] = 0x64;
    ASSERT_TRUE(DecodeLoggerStatus(Ctx(), other));
    EXPECT_EQ(ReceiverFound, 0);
    EXPECT_EQ(Logger.Interval, 0x0101);
}

// ---------------------------------------------------------------- long form

TEST_F(LoggerStatusTest, LongFormFields)
{
    const Body b = LongBody(12, 0x01, 0x0F);
    ASSERT_TRUE(DecodeLoggerStatusLong(Ctx(), b.Span()));

    EXPECT_EQ(Logger.ShortFormat, 0);
    EXPECT_EQ(Logger.FirmwareVersion, 12.0);
    EXPECT_EQ(Logger.NumberOfSamples, 4321u);
    EXPECT_EQ(Logger.LastSampleTime, CPreciseTime(2025, 11, 2, 6, 45, 30));
    EXPECT_EQ(Logger.StatusFlags, 0x01);
    EXPECT_EQ(Logger.Interval, 300);
    EXPECT_EQ(Logger.Comment, "Cold room" + std::string(23, ' '));
    EXPECT_EQ(Logger.IRPrintEnabled, 0);
    EXPECT_EQ(Logger.IRPrintInterval, 5);
    EXPECT_EQ(Logger.SerialNumber, 123456u);
    EXPECT_EQ(Logger.HumidityFactoryAltA, 0x0102u);
    EXPECT_EQ(Logger.HumidityFactoryAltB, 0x030405u);
    // These four bytes are stored in the order they arrive, unlike the factory values next to
    // them, which are combined into numbers.
    const BYTE cal[4] = {0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Logger.CalibrationBytes[i], cal[i]);
    EXPECT_EQ(Logger.RFirmware, 1);
    EXPECT_FLOAT_EQ(Logger.BatteryLevel, 4.096f);
    EXPECT_EQ(Logger.ExternalSensor.Name, "Probe");
    // 0x0F from firmware 10: temperature, humidity, external temperature (code 1).
    ASSERT_EQ(Logger.ChannelCount, 3);
    EXPECT_EQ(Logger.ChannelSensorTypes[2], 4);
    // Same raw order as in the other forms, but filled from two-byte words. Humidity counts tenths
    // of a percent here, so 900 gives 90 and 200 gives 20, where the one-byte forms count halves.
    const WORD raw[6] = {251, 651, 200, 900, 100, 801};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Logger.RawAlarmLevels[i], raw[i]) << i;
    const float levels[6] = {40.2f, 50.2f, 90.0f, 0.1f, -20.0f, 20.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(Logger.AlarmLevels[i], levels[i], 1e-4) << i;

    // From firmware 13 the factory values are single bytes.
    ASSERT_TRUE(DecodeLoggerStatusLong(Ctx(), LongBody(13, 0x01, 0x0F).Span()));
    EXPECT_EQ(Logger.HumidityFactoryA, 0x04u);
    EXPECT_EQ(Logger.HumidityFactoryB, 0x05u);
    EXPECT_EQ(Host.SerialChanges, 1);   // the second status had the same serial number
}

// The state is not a plain number in this form. No bits gives 1, bit 2 gives 0, bit 3 gives 2, and
// bit 4 gives 3 even when bits 2 and 3 are also set, as in 0x1C. Bit 3 sets cyclic mode whatever
// the state turns out to be. Bit 1 selects Fahrenheit and bit 5 push to run.
TEST_F(LoggerStatusTest, LongFormFlags)
{
    struct Case {
        BYTE Flags;
        BYTE State;
        BYTE Cyclic;
        BYTE Celsius;
        BYTE PushToRun;
    };
    const Case cases[] = {
        {0x00, 1, 0, 1, 0}, {0x04, 0, 0, 1, 0}, {0x08, 2, 1, 1, 0}, {0x14, 3, 0, 1, 0},
        {0x1C, 3, 1, 1, 0}, {0x10, 3, 0, 1, 0}, {0x02, 1, 0, 0, 0}, {0x20, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(DecodeLoggerStatusLong(Ctx(), LongBody(10, c.Flags, 0x02).Span()));
        EXPECT_EQ(Logger.LoggingState, c.State) << int(c.Flags);
        EXPECT_EQ(Logger.CyclicMode, c.Cyclic) << int(c.Flags);
        EXPECT_EQ(Logger.Celsius, c.Celsius) << int(c.Flags);
        EXPECT_EQ(Logger.PushToRun, c.PushToRun) << int(c.Flags);
    }
}

TEST_F(LoggerStatusTest, LongFormWithoutHumidityKeepsFullRange)
{
    // Marker values that match nothing in the body (200 and 900), so any write to the humidity
    // words would show.
    Logger.RawAlarmLevels[2] = 11;
    Logger.RawAlarmLevels[3] = 22;
    ASSERT_TRUE(DecodeLoggerStatusLong(Ctx(), LongBody(10, 0x00, 0x07).Span()));
    EXPECT_EQ(Logger.HumidityAvailable, 0);
    EXPECT_EQ(Logger.HumidityOn, 0);
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[2], 100.0f);
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[5], 0.0f);
    EXPECT_EQ(Logger.RawAlarmLevels[2], 11);   // humidity words are not read
    EXPECT_EQ(Logger.RawAlarmLevels[3], 22);
}

// The order inside the decoder matters here: the serial number has to be read and its calibration
// fetched before the levels are converted. With a calibration left from another logger, the
// external level would miss the shift of 5.
TEST_F(LoggerStatusTest, LongFormConvertsLevelsWithThisLoggersCalibration)
{
    // External definition equal to built-in type 11 (-100 - 120 degrees C); the logger's
    // own calibration shifts that type by +5.
    Body b = LongBody(10, 0x01, 0x03);
    // Flags 0x09 mean a negative offset and a shift by 10. 2250000 / 1000 / 10 is 225, so the
    // offset is -225, and 5413 / 1000 / 10 is 0.5413. Sensor byte 0x03 carries external code 0, so
    // the type is found by comparing this definition with the built-in ones.
    const Body block = DefinitionBlock("Temp. -100 - 120\xB0" "C", "\xB0" "C", 0x09, 2250000, 5413);
    std::copy(block.Bytes.begin(), block.Bytes.end(), b.Bytes.begin() + 71);
    b.Word(13, 600);   // external high
    CTarsenixSensorsCalibrationInfo cal(123456);
    cal.Offsets[11] = 5.0f;
    Host.Calibrations[123456] = cal;

    ASSERT_TRUE(DecodeLoggerStatusLong(Ctx(), b.Span()));
    EXPECT_EQ(Logger.ExternalSensorType, 11);
    EXPECT_EQ(Logger.MatchedExternalType, 11);
    // 600 x 0.5413 = 324.78, less 225 is 99.78, and the calibration's 5 makes 104.78.
    EXPECT_NEAR(Logger.AlarmLevels[0], 600 * 0.5413 - 225.0 + 5.0, 1e-3);
    EXPECT_EQ(Calibration.Offsets[11], 5.0f);
}

// The calibration's Flag picks the user sensor slot, and that sensor's scale and offset are
// applied on top of the converted external levels: 40.2 x 2 + 10 = 90.4 for high and 0.1 x 2 + 10
// = 10.2 for low.
TEST_F(LoggerStatusTest, UserSensorScalesTheExternalLevels)
{
    AddUserSensor(2, "Pressure", 2.0, 10.0);
    CTarsenixSensorsCalibrationInfo cal(123456);
    cal.Flag = 2;
    Host.Calibrations[123456] = cal;
    ASSERT_TRUE(DecodeLoggerStatusLong(Ctx(), LongBody(10, 0x01, 0x0F).Span()));
    EXPECT_EQ(Logger.UserSensorSlot, 2);
    EXPECT_NEAR(Logger.AlarmLevels[0], 40.2 * 2.0 + 10.0, 1e-3);
    EXPECT_NEAR(Logger.AlarmLevels[3], 0.1 * 2.0 + 10.0, 1e-3);
    EXPECT_NEAR(Logger.AlarmLevels[1], 50.2, 1e-4);   // temperature untouched
    // The cradle's external pair follows the same sensor (raw 0: -50 degrees C).
    EXPECT_NEAR(Cradle.AlarmLevels[0], -50.0 * 2.0 + 10.0, 1e-4);

    // A slot not in use changes nothing.
    cal.Flag = 4;
    Host.Calibrations[123456] = cal;
    ASSERT_TRUE(DecodeLoggerStatusLong(Ctx(), LongBody(10, 0x01, 0x0F).Span()));
    EXPECT_NEAR(Logger.AlarmLevels[0], 40.2, 1e-4);
}

// ---------------------------------------------------------------- external block, sensor byte

TEST_F(LoggerStatusTest, ExternalSensorBlock)
{
    struct Case {
        BYTE Flags;
        unsigned long Offset;
        unsigned Scale;
        double WantOffset;
        double WantScale;
    };
    // Offset and scale are sent as thousandths without a sign. Bits 0, 1 and 2 divide further by
    // 10, 100 and 1000, the lowest set bit deciding; bit 3 negates the offset and bit 4 the scale.
    // For 0x0A: 0x1312D0 is 1250000, / 1000 / 100 = 12.5, negated to -12.5; 0x1388 is 5000, giving
    // 0.05.
    const Case cases[] = {
        {0x0A, 0x1312D0, 0x1388, -12.5, 0.05},   // negative offset, shift by 100
        {0x00, 2500, 1500, 2.5, 1.5},            // no shift
        {0x11, 2500, 1500, 0.25, -0.15},         // negative scale, shift by 10 (bit 0 wins)
        {0x06, 2500, 1500, 0.025, 0.015},        // bit 1 before bit 2
        {0x04, 2500, 1500, 0.0025, 0.0015},
    };
    for (const Case& c : cases) {
        // The padding on both sides of the texts is there to show that name, unit and both contact
        // texts are trimmed.
        const Body block = DefinitionBlock("Tank level  ", "m ", c.Flags, c.Offset, c.Scale, "  Low ", "High  ");
        ASSERT_TRUE(DecodeExternalSensorBlock(Ctx(), block.Span(), EXTERNAL_TARGET_LOGGER));
        EXPECT_DOUBLE_EQ(Logger.ExternalSensor.Offset, c.WantOffset) << int(c.Flags);
        EXPECT_DOUBLE_EQ(Logger.ExternalSensor.Scale, c.WantScale) << int(c.Flags);
    }
    const ExternalSensorInfo& d = Logger.ExternalSensor;
    EXPECT_EQ(d.Name, "Tank level");
    EXPECT_EQ(d.Unit, "m");
    EXPECT_EQ(d.OpenText, "Low");
    EXPECT_EQ(d.CloseText, "High");

    Body block = DefinitionBlock("Flow", "l/s", 0x0A, 0x1312D0, 0x1388);
    block.Set(32, 0x08).Set(33, 7).Word(34, 12).Word(36, 868);
    ASSERT_TRUE(DecodeExternalSensorBlock(Ctx(), block.Span(), EXTERNAL_TARGET_CRADLE));
    EXPECT_EQ(Cradle.ExternalSensor.Name, "Flow");
    EXPECT_EQ(Cradle.ExternalSensor.IconMask, 0x08);
    EXPECT_EQ(Cradle.ExternalSensor.BaseType, 7);
    EXPECT_EQ(Cradle.ExternalSensor.RawLow, 12);
    EXPECT_EQ(Cradle.ExternalSensor.RawHigh, 868);
    // Into the cradle's record: the offset and scale also go to the logger's.
    EXPECT_DOUBLE_EQ(Logger.ExternalSensor.Offset, -12.5);
    EXPECT_DOUBLE_EQ(Logger.ExternalSensor.Scale, 0.05);
    EXPECT_EQ(Logger.ExternalSensor.Name, "Tank level");

    // One byte short is refused before anything is stored, so the name from the earlier block
    // survives.
    EXPECT_FALSE(DecodeExternalSensorBlock(Ctx(), block.Cut(EXTERNAL_SENSOR_BLOCK_SIZE - 1), EXTERNAL_TARGET_LOGGER));
    EXPECT_EQ(Logger.ExternalSensor.Name, "Tank level");
}

// Bit 0 announces an external sensor, bit 1 temperature and bit 2 humidity, the last only counting
// when the logger has that sensor. Below firmware 10 the top three bits choose the external type:
// 0x47 has code 2, type 6. From firmware 10 the code starts at bit 3: 0x0B has code 1, type 4, and
// 0x19 has code 3, which adds no channel. Code 0 there means matching the definition, with 199
// when no built-in type fits.
TEST_F(LoggerStatusTest, SensorByteChannels)
{
    struct Case {
        BYTE Byte;
        double Firmware;
        BYTE Humidity;
        BYTE Brisolane;
        std::vector<BYTE> Types;
    };
    const std::vector<Case> cases = {
        {0x47, 7.2, 1, 0, {1, 2, 6}},  {0x47, 7.2, 0, 0, {1, 6}},      {0x0B, 10.0, 1, 0, {1, 4}},
        {0x11, 10.0, 0, 0, {5}},       {0x19, 10.0, 1, 0, {}},         {0xE1, 9.0, 0, 0, {10}},
        {0xC1, 6.0, 0, 0, {11}},       {0x61, 6.0, 0, 0, {8}},         {0x81, 6.0, 0, 0, {7}},
        {0xA1, 6.0, 0, 0, {9}},        {0x21, 6.0, 0, 0, {5}},         {0x01, 6.0, 0, 0, {4}},
        {0x02, 2.01, 0, 1, {15}},      {0x06, 6.0, 1, 0, {1, 2}},      {0x01, 10.0, 0, 0, {199}},
    };
    // The record is shared by all cases, so each decode must rebuild the channel list and clear
    // the external fields itself. An internal-only case following an external one would otherwise
    // keep the old type.
    for (const Case& c : cases) {
        Logger.FirmwareVersion = c.Firmware;
        Logger.HumidityAvailable = c.Humidity;
        BrisolaneFound = c.Brisolane;
        DecodeSensorByte(Ctx(), c.Byte, FALSE);
        ASSERT_EQ(Logger.ChannelCount, c.Types.size()) << int(c.Byte);
        for (std::size_t i = 0; i < c.Types.size(); ++i)
            EXPECT_EQ(Logger.ChannelSensorTypes[i], c.Types[i]) << int(c.Byte) << " channel " << i;
        EXPECT_EQ(Logger.SensorByte, c.Byte);
        // The external channel is added last, so looking at the final entry is enough. Types 1, 2
        // and 15 are the built-in channels, 15 being the small logger's.
        const bool external = !c.Types.empty() && c.Types.back() != 1 && c.Types.back() != 2 && c.Types.back() != 15;
        EXPECT_EQ(Logger.ExternalOn, external ? 1 : 0) << int(c.Byte);
        EXPECT_EQ(Logger.ExternalSensorType, external ? c.Types.back() : 0) << int(c.Byte);
    }
}

// A match needs name, unit, both contact texts, offset and scale to agree. Texts are compared with
// case, so "PH" fails, and a scale that is off by 2e-7 is already too far. Anything unmatched
// becomes 199.
TEST_F(LoggerStatusTest, MatchingTheExternalDefinition)
{
    ExternalSensorInfo& d = Logger.ExternalSensor;
    d.Name = "pH";
    d.Unit = "pH";
    d.Offset = 5.79;   // magnitudes are compared
    d.Scale = 0.029;
    EXPECT_EQ(MatchExternalSensorType(Ctx(), FALSE), 9);
    EXPECT_EQ(Logger.MatchedExternalType, 9);

    d.OpenText = "Acid";
    EXPECT_EQ(MatchExternalSensorType(Ctx(), FALSE), 199);
    d.OpenText.clear();
    d.Scale = 0.029 + 2e-7;
    EXPECT_EQ(MatchExternalSensorType(Ctx(), FALSE), 199);
    d.Scale = 0.029;
    d.Unit = "PH";
    EXPECT_EQ(MatchExternalSensorType(Ctx(), FALSE), 199);

    // From the cradle: the cradle's definition is compared.
    Cradle.ExternalSensor.Name = "Current";
    Cradle.ExternalSensor.Unit = "mA";
    Cradle.ExternalSensor.Scale = 0.02281;
    EXPECT_EQ(MatchExternalSensorType(Ctx(), TRUE), 6);
}

// ---------------------------------------------------------------- small logger

TEST_F(LoggerStatusTest, BrisolaneStatusFields)
{
    Logger.SerialNumber = 1;
    ASSERT_TRUE(DecodeBrisolaneStatus(Ctx(), BrisolaneBody(0x21, 0x41).Span()));
    EXPECT_EQ(Logger.ShortFormat, 0);
    EXPECT_EQ(Logger.FirmwareCode, 0x21);
    // The version byte holds the major number in its high nibble and hundredths in its low one:
    // 0x21 is 2.01. The version also chooses the conversion table, the second one for 2.01 and the
    // first for 2.00.
    EXPECT_EQ(Logger.FirmwareVersion, 2.01);
    // Addresses are compared, not contents: the decoder must point at the shared table and not at
    // a copy of it.
    EXPECT_EQ(BrisolaneTable.data(), BrisolaneSecondTable().data());
    EXPECT_EQ(Logger.NumberOfSamples, 999u);
    EXPECT_EQ(Logger.LastSampleTime, CPreciseTime(2026, 1, 15, 10, 20, 30));
    EXPECT_EQ(Logger.StatusFlags, 0x41);
    EXPECT_EQ(Logger.AcknowledgeFlag, 1);
    EXPECT_EQ(Logger.LoggingState, 1);
    EXPECT_EQ(Logger.Interval, 120);
    // The raw word is the two bytes as sent, whole part times 256 plus the hundredths byte with
    // its sign bit. It is not a code for the tables, and comparing such words does not order
    // negative levels correctly.
    EXPECT_EQ(Logger.RawAlarmLevels[5], 41 * 256 + 0x20);
    EXPECT_EQ(Logger.RawAlarmLevels[4], 5 * 256 + 0x85);
    EXPECT_FLOAT_EQ(Logger.HighAlarmInUnit, 41.32f);
    EXPECT_FLOAT_EQ(Logger.LowAlarmInUnit, -5.05f);
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[1], 41.32f);   // Celsius: as they stand
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[4], -5.05f);
    EXPECT_EQ(Logger.Comment, "Vaccines" + std::string(24, ' '));
    EXPECT_EQ(Logger.SerialNumber, 0x80000001u);
    // The text form treats the number as signed 32-bit: 0x80000001 is 1 - 2147483648 + 0 =
    // -2147483647, while the record and the calibration request use the unsigned value.
    EXPECT_EQ(BrisolaneSerial, "-2147483647");
    EXPECT_EQ(Host.SerialChanges, 1);
    EXPECT_EQ(Host.CalibrationRequests, std::vector<DWORD>{0x80000001u});
    // The offset is computed as a float and then widened to double. An exact comparison with the
    // double -1.35 would fail, hence the cast.
    EXPECT_EQ(Logger.TemperatureOffset, static_cast<double>(-1.35f));
    EXPECT_EQ(Logger.BatteryPercent, 60);
    EXPECT_EQ(Logger.MemoryCode, 8);
    EXPECT_EQ(BrisolaneMemory, 8000);
    // Byte 57 is 0x1B: the low nibble 0x0B is the echo value, and the flag comes from the upper
    // half.
    EXPECT_EQ(Logger.SetupEchoNibble, 0x0B);
    EXPECT_EQ(Logger.SetupEchoFlag, 1);
    ASSERT_EQ(Logger.ChannelCount, 1);
}

TEST_F(LoggerStatusTest, BrisolaneFirmwareTableBatteryAndUnit)
{
    Body b = BrisolaneBody(0x20, 0x02);   // version 2.00, Fahrenheit
    b.Set(55, 90).Set(56, 16);
    // Starting from the other table makes the switch visible; with the first table already in
    // place the check below would prove nothing.
    BrisolaneTable = BrisolaneSecondTable();
    ASSERT_TRUE(DecodeBrisolaneStatus(Ctx(), b.Span()));
    EXPECT_EQ(Logger.FirmwareVersion, 2.0);
    EXPECT_EQ(BrisolaneTable.data(), BrisolaneFirstTable().data());
    EXPECT_EQ(Logger.Celsius, 0);
    // AlarmLevels are kept in Celsius whatever unit the logger is set to, so Fahrenheit levels are
    // converted: (41.32 - 32) x 5 / 9 is about 5.18.
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[1], (41.32f - 32.0f) * 5.0f / 9.0f);
    EXPECT_FLOAT_EQ(Logger.AlarmLevels[4], (-5.05f - 32.0f) * 5.0f / 9.0f);
    EXPECT_EQ(Logger.BatteryPercent, 100);   // 90 x 1.33, at most 100
    EXPECT_EQ(BrisolaneMemory, 16000);

    b.Set(55, 60);
    ASSERT_TRUE(DecodeBrisolaneStatus(Ctx(), b.Span()));
    EXPECT_EQ(Logger.BatteryPercent, 79);    // 60 x 1.33 = 79.8, truncated
}

// The low seven bits are the hundredths and are not limited to 99: 0x7F is 127, so 255 becomes
// 256.27. The sign covers the whole value, not just the fraction, and a sign on zero still
// compares equal to 0.
TEST_F(LoggerStatusTest, HundredthsPairs)
{
    EXPECT_FLOAT_EQ(DecodeHundredths(2, 0xA3), -2.35f);
    EXPECT_FLOAT_EQ(DecodeHundredths(5, 0x05), 5.05f);
    EXPECT_FLOAT_EQ(DecodeHundredths(0, 0x80), 0.0f);
    EXPECT_FLOAT_EQ(DecodeHundredths(255, 0x7F), 256.27f);
}

// ---------------------------------------------------------------- real-time readings

TEST_F(LoggerStatusTest, RealTimeReadings)
{
    Logger.ShortFormat = 1;
    Logger.ExternalSensorType = 7;
    // One byte per reading in the order external, temperature, humidity. The external byte is
    // converted by the current external type, so that field must be right before a reading
    // arrives.
    const std::vector<BYTE> bytes = {100, 128, 197};
    ASSERT_TRUE(DecodeRealTimeReading(Ctx(), bytes));
    EXPECT_FLOAT_EQ(Logger.RealTimeExternal, 5.0f);
    EXPECT_FLOAT_EQ(Logger.RealTimeTemperature, 4.5f);
    EXPECT_FLOAT_EQ(Logger.RealTimeHumidity, 98.5f);
    EXPECT_EQ(Host.RealTimeReadings, 1);

    Logger.ShortFormat = 0;
    Logger.ExternalSensorType = 4;
    // Two bytes per reading, high byte first, in the same order: 0x0321 is 801. Humidity is in
    // tenths here, so 555 gives 55.5.
    const std::vector<BYTE> words = {0x00, 0xFB, 0x03, 0x21, 0x02, 0x2B};   // 251, 801, 555
    ASSERT_TRUE(DecodeRealTimeReading(Ctx(), words));
    EXPECT_NEAR(Logger.RealTimeExternal, 0.1f, 1e-5);
    EXPECT_NEAR(Logger.RealTimeTemperature, 50.2f, 1e-5);
    EXPECT_NEAR(Logger.RealTimeHumidity, 55.5f, 1e-5);
    EXPECT_EQ(Host.RealTimeReadings, 2);

    // Too few bytes for the form: nothing read, nothing sent.
    EXPECT_FALSE(DecodeRealTimeReading(Ctx(), std::vector<BYTE>(bytes)));
    EXPECT_NEAR(Logger.RealTimeTemperature, 50.2f, 1e-5);
    Logger.ShortFormat = 1;
    EXPECT_FALSE(DecodeRealTimeReading(Ctx(), std::vector<BYTE>{1, 2}));
    EXPECT_EQ(Host.RealTimeReadings, 2);
}

// ---------------------------------------------------------------- short bodies

TEST_F(LoggerStatusTest, BodiesTooShortForTheirFormAreRefused)
{
    struct Case {
        const char* Form;
        BYTE Type;
        std::vector<BYTE> Bytes;
        BOOL (*Decode)(const StatusContext&, std::span<const BYTE>);
    };
    // "middle as short" is the case that matters most: 49 bytes would be a complete short form,
    // but type 0x15 asks for the middle one, so the decoder must not fall back to the shorter
    // layout.
    const std::vector<Case> cases = {
        {"short", 0x05, ShortBody(0x07, 1).Cut(LOGGER_STATUS_SHORT_SIZE - 1), DecodeLoggerStatus},
        {"middle", 0x15, MiddleBody(0x65).Cut(LOGGER_STATUS_MIDDLE_SIZE - 1), DecodeLoggerStatus},
        {"middle as short", 0x15, MiddleBody(0x65).Cut(LOGGER_STATUS_SHORT_SIZE), DecodeLoggerStatus},
        {"long", 0x25, LongBody(10, 0, 7).Cut(LOGGER_STATUS_LONG_USED - 1), DecodeLoggerStatusLong},
        {"small logger", 0x02, BrisolaneBody(0x21, 0).Cut(BRISOLANE_STATUS_USED - 1), DecodeBrisolaneStatus},
        {"empty", 0x05, {}, DecodeLoggerStatus},
        {"empty long", 0x25, {}, DecodeLoggerStatusLong},
        {"empty small logger", 0x02, {}, DecodeBrisolaneStatus},
    };
    for (const Case& c : cases) {
        // A fresh record per case keeps one decoder's writes from hiding another's. Checking the
        // fields afterwards shows that the length is tested before the first write, so a refused
        // body leaves the previous status whole.
        LoggerStatusInfo before;
        before.LoggerType = c.Type;
        before.Interval = 3;
        before.SerialNumber = 42;
        Logger = before;
        EXPECT_FALSE(c.Decode(Ctx(), c.Bytes)) << c.Form;
        EXPECT_EQ(Logger.Interval, 3) << c.Form;
        EXPECT_EQ(Logger.SerialNumber, 42u) << c.Form;
        EXPECT_EQ(Logger.ShortFormat, before.ShortFormat) << c.Form;
        EXPECT_EQ(Logger.FirmwareVersion, 0.0) << c.Form;
    }
    EXPECT_EQ(Host.SerialChanges, 0);
    EXPECT_TRUE(Host.CalibrationRequests.empty());

    // The exact sizes are enough.
    Logger.LoggerType = 0x15;
    EXPECT_TRUE(DecodeLoggerStatus(Ctx(), MiddleBody(0x65).Cut(LOGGER_STATUS_MIDDLE_SIZE)));
    // LOGGER_STATUS_LONG_USED is what the decoder needs, which may be less than the full form
    // size, so the limit is tested against the used length here and in the refused case above.
    EXPECT_TRUE(DecodeLoggerStatusLong(Ctx(), LongBody(10, 0, 7).Cut(LOGGER_STATUS_LONG_USED)));
    EXPECT_TRUE(DecodeBrisolaneStatus(Ctx(), BrisolaneBody(0x21, 0).Cut(BRISOLANE_STATUS_USED)));
}

}  // namespace
