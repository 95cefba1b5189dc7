// Cradle, receiver and wireless-unit statuses: the fields of each cradle model, the
// receiver's forms and the daily-download offer, the cradle logs, the alarm levels, the
// wireless status, and bodies too short for what they claim.
#include "logger/CradleStatus.h"

#include "logger/StatusTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CradleStatusTest = StatusFixture;

constexpr std::size_t SizeOfModel(int model)
{
    // Models 2 and 3 share one length, and so would any other number passed in.
    return model == 0 ? CRADLE_STATUS_MODEL0_SIZE : (model == 1 ? CRADLE_STATUS_MODEL1_SIZE : CRADLE_STATUS_MODEL23_SIZE);
}

// A status of models 0 to 3, every field set.
Body CradleBody(int model)
{
    Body b(SizeOfModel(model));
    b.Set(0, 12).Set(1, 0x07).Word(2, 900);
    b.Put(4, {180, 128, 190, 20, 241, 10});   // high: external, temperature, humidity; then the lows
    // Bytes 10 and 11 give the supply voltage and the battery level, which the tests work out as
    // 3.1875 and 2.5.
    b.Set(10, 96).Set(11, 200).Set(12, 0x0C);
    b.Text(13, "Logger in cradle", 32);
    if (model >= 1) {
        // Several of these bytes are packed. 0x28 is 1 x 32 + 8 and 0x51 is 2 x 32 + 17: the
        // remainders are the working day's hours 8 and 17, the quotients 1 and 2 form the unit ID
        // 10. 0xAD is 2 x 64 + 45: firmware version 2 and minute 45.
        b.Set(45, 0xC5).Set(46, 30).Set(47, 0x28).Set(48, 30).Set(49, 0x51).Set(50, 0xAD).Set(51, 22).Set(52, 15);
        // The serial number fills bytes 53 to 56 and the sample count bytes 57 and 58. The tests
        // with shortened bodies depend on these positions.
        b.Dword(53, 5001).Word(57, 120);
    }
    // The clock exists from model 2 on and ends at byte 62, so a body needs 63 bytes to hold it
    // whole.
    if (model >= 2)
        b.Set(60, 13).Set(61, 14).Set(62, 15);
    return b;
}

// Model 4 cradle form (131 bytes).
Body Model4Body(BYTE flags)
{
    Body b(CRADLE_STATUS_MODEL4_SIZE);
    b.Set(0, 7).Set(1, 42).Set(2, flags).Set(3, 0x0B).Word(4, 900);
    // Byte 6 holds the upper two bits of the three high levels. 0xE4 is 3, 2, 1, 0 in pairs of
    // bits, so the low bytes 0x10, 0x20 and 0x30 become 0x310, 0x220 and 0x130. Byte 10 does the
    // same for the lows and adds nothing here.
    b.Set(6, 0xE4).Put(7, {0x10, 0x20, 0x30}).Set(10, 0x00).Put(11, {5, 6, 7});
    b.Set(14, 0x41).Set(15, 200).Put(16, {8, 0, 17, 30, 22, 15}).Dword(22, 777);
    b.Text(26, "Cradle 7", 32);
    const Body block = DefinitionBlock("Tank", "m", 0x02, 150, 2500);
    std::copy(block.Bytes.begin(), block.Bytes.end(), b.Bytes.begin() + 58);
    // In this form the supply and battery bytes come behind the sensor definition, not at 10 and
    // 11 as in models 0 to 3.
    b.Set(116, 96).Set(117, 200);
    return b;
}

// The receiver's 75-byte form.
Body ReceiverBody(BYTE sensorByte, BYTE flags63, unsigned samples)
{
    Body b(RECEIVER_STATUS_SIZE);
    b.Set(0, 3).Set(1, 20).Set(2, 0x00).Set(3, sensorByte).Word(4, 60);
    // The highs stand at 7 to 9 and the lows at 11 to 13, each in the order external, temperature,
    // humidity, as in the model 4 form.
    b.Put(7, {100, 128, 190}).Put(11, {0, 241, 20}).Dword(22, 4242);
    b.Text(26, "Receiver", 32);
    b.Set(58, 96).Set(59, 200).Set(60, 6).Set(61, 7).Set(62, 8).Set(63, flags63).Word(64, samples);
    return b;
}

// ---------------------------------------------------------------- models 0 to 3

TEST_F(CradleStatusTest, ModelFields)
{
    // Entry 12 belongs to the cradle ID that CradleBody puts in byte 0.
    Settings->LoggerIds[12].DailyDownloadOn = 1;
    for (int model = 0; model <= 3; ++model) {
        SCOPED_TRACE(model);
        Cradle = CradleStatusInfo();
        Cradle.CradleModel = static_cast<BYTE>(model);
        Cradle.CradleType = static_cast<BYTE>(model * 16 + 1);
        // 99 and 7 are values that the body does not produce for these fields. After decoding they
        // show which fields a model left alone and which it wrote, even where it wrote 0.
        Cradle.WorkdayFromHour = Cradle.DailyDownloadHour = Cradle.AlarmDelay = 99;
        Cradle.CradleContactAlarmState = 1;
        Cradle.CradleContactAlarmOn = 1;
        Cradle.CradleContactOn = 7;
        Wireless.UnitId = 99;
        Logger.FirmwareVersion = 10.0;
        const Body b = CradleBody(model);
        ASSERT_TRUE(DecodeCradleStatus(Ctx(), b.Span()));

        // A status with 8-bit levels sets the logger's firmware version to 6.0, replacing the 10.0
        // set above. The sensor byte is read differently from firmware 10 on, so the version has
        // to fit the sample format.
        EXPECT_EQ(Logger.FirmwareVersion, 6.0);
        EXPECT_EQ(Cradle.TenBitSamples, 0);
        EXPECT_EQ(Cradle.CradleId, 12);
        EXPECT_EQ(Cradle.SensorByte, 0x07);
        EXPECT_EQ(Cradle.Interval, 900);
        // The raw levels are stored as low and high pairs for external, humidity and temperature,
        // which is not the order of the body. AlarmLevels has yet another order: the three highs,
        // then the three lows, each as external, temperature, humidity.
        const WORD raw[6] = {20, 180, 10, 190, 241, 128};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Cradle.RawAlarmLevels[i], raw[i]) << i;
        EXPECT_FLOAT_EQ(Cradle.SupplyVoltage, 3.1875f);   // 1.2 / 96 x 255
        EXPECT_FLOAT_EQ(Cradle.BatteryLevel, 2.5f);       // 200 x 3.1875 / 255
        // The comment keeps the padding of its 32-byte field; 16 characters of text are followed
        // by 16 spaces.
        EXPECT_EQ(Cradle.Comment, "Logger in cradle" + std::string(16, ' '));
        if (model == 0) {
            // Model 0 carries no flags, working-day or daily-download fields.
            EXPECT_EQ(Cradle.DailyDownloadTimeKnown, 0);
            EXPECT_EQ(Cradle.DailyDownloadFlag, 0);
            EXPECT_EQ(Cradle.WorkdayFromHour, 99);
            EXPECT_EQ(Cradle.DailyDownloadHour, 99);
            EXPECT_EQ(Cradle.AlarmDelay, 99);
            EXPECT_EQ(Cradle.SerialNumber, 0u);
            EXPECT_EQ(Wireless.UnitId, 99);
            continue;
        }
        EXPECT_EQ(Cradle.DailyDownloadTimeKnown, 1);
        EXPECT_EQ(Cradle.DailyDownloadFlag, 1);
        EXPECT_EQ(Cradle.AlarmDelay, 5);
        // The flag was set to 1 before decoding, so model 1 must clear it actively and not just
        // skip it.
        EXPECT_EQ(Cradle.CradleContactAlarmOn, model == 1 ? 0 : 1);
        EXPECT_EQ(Cradle.CradleContactAlarmState, 1);
        EXPECT_EQ(Cradle.AlarmDuration, 30);
        // Models 1 and 2 keep only the low five bits of 0x28, giving 8, while model 3 keeps 0x28
        // as the hour.
        EXPECT_EQ(Cradle.WorkdayFromHour, model == 3 ? 0x28 : 8);
        EXPECT_EQ(Cradle.WorkdayFromMinute, 30);
        EXPECT_EQ(Cradle.WorkdayToHour, 17);
        EXPECT_EQ(Cradle.WorkdayToMinute, 45);
        EXPECT_EQ(Cradle.DailyDownloadHour, 22);
        EXPECT_EQ(Cradle.DailyDownloadMinute, 15);
        EXPECT_EQ(Cradle.SerialNumber, 5001u);
        EXPECT_EQ(Wireless.UnitId, 10);                // 1 x 8 + 2
        EXPECT_EQ(Wireless.FirmwareVersion, 2.0);
        // Models 1 and 2 take the contact from the settings, model 3 from its bit 7.
        EXPECT_EQ(Cradle.CradleContactOn, model == 3 ? 0 : 1);
        if (model >= 2) {
            EXPECT_EQ(Cradle.CradleClock.GetHour(), 13);
            EXPECT_EQ(Cradle.CradleClock.GetMinute(), 14);
            EXPECT_EQ(Cradle.CradleClock.GetSecond(), 15);
        }
        // Not the receiver: no daily download offered.
        EXPECT_EQ(Cradle.NumberOfSamples, 0u);
        EXPECT_EQ(Host.DailyPolls, 0);
    }
}

// IDs from 1 to 200 are kept and others become 1; durations from 0 to 180 are kept and others
// become 5. Zero is therefore a valid duration but not a valid ID. Both the short and the long
// form must apply the same limits, so each value goes through both decoders.
TEST_F(CradleStatusTest, CradleIdAndAlarmDurationRanges)
{
    const std::pair<BYTE, BYTE> ids[] = {{0, 1}, {1, 1}, {200, 200}, {201, 1}, {255, 1}};
    Cradle.CradleModel = 1;
    for (auto [byte, want] : ids) {
        Body b = CradleBody(1);
        b.Set(0, byte);
        ASSERT_TRUE(DecodeCradleStatus(Ctx(), b.Span()));
        EXPECT_EQ(Cradle.CradleId, want) << int(byte);
        Body l = Model4Body(0x20);
        l.Set(0, byte);
        ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), l.Span()));
        EXPECT_EQ(Cradle.CradleId, want) << int(byte);
    }
    const std::pair<BYTE, BYTE> durations[] = {{180, 180}, {181, 5}, {255, 5}, {0, 0}};
    for (auto [byte, want] : durations) {
        Body b = CradleBody(1);
        b.Set(46, byte);
        ASSERT_TRUE(DecodeCradleStatus(Ctx(), b.Span()));
        EXPECT_EQ(Cradle.AlarmDuration, want) << int(byte);
        Body l = Model4Body(0x20);
        l.Set(15, byte);
        ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), l.Span()));
        EXPECT_EQ(Cradle.AlarmDuration, want) << int(byte);
    }
}

// With a receiver found and a cradle type whose low nibble is 7, the status describes the logger's
// stored data. A sample count above 0 then starts a daily poll, and the comment and serial number
// are copied to the logger, whose calibration is requested.
TEST_F(CradleStatusTest, ReceiverOffersADailyDownload)
{
    ReceiverFound = 1;
    Logger.HumidityAvailable = 1;
    Cradle.CradleModel = 1;
    Cradle.CradleType = 0x17;
    ASSERT_TRUE(DecodeCradleStatus(Ctx(), CradleBody(1).Span()));
    EXPECT_EQ(Cradle.NumberOfSamples, 120u);
    EXPECT_EQ(NoDailyData, 0);
    EXPECT_EQ(Logger.Comment, Cradle.Comment);
    EXPECT_EQ(Logger.SerialNumber, 5001u);
    EXPECT_EQ(Host.CalibrationRequests, std::vector<DWORD>{5001});
    EXPECT_EQ(Host.DailyPolls, 1);
    ASSERT_EQ(Logger.ChannelCount, 3);   // 0x07 below firmware 10: temperature, humidity, external
    EXPECT_EQ(Logger.ChannelSensorTypes[2], 4);
    // The cradle's levels in the 8-bit form (through the receiver, 8-bit samples).
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[1], 4.5f);    // temperature high, table[128]
    // An 8-bit humidity level counts in halves: 190 gives 95.0 and, for the low, 10 gives 5.0.
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[2], 95.0f);
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[4], -30.0f);  // table[241]
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[5], 5.0f);
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[0], 63.474075f);   // external high, table[180]

    // Bodies that end before the sample count offer nothing.
    for (std::size_t size : {std::size_t(54), std::size_t(50), std::size_t(58)}) {
        // The flag is reset on every pass, so that a 1 left by the pass before cannot satisfy the
        // check. The 58-byte body is the edge case: it holds the first byte of the count at 57 but
        // not the second.
        NoDailyData = 0;
        ASSERT_TRUE(DecodeCradleStatus(Ctx(), CradleBody(1).Cut(size))) << size;
        EXPECT_EQ(Cradle.NumberOfSamples, 0u) << size;
        EXPECT_EQ(NoDailyData, 1) << size;
    }
    EXPECT_EQ(Host.DailyPolls, 1);

    // A count of 0 likewise.
    Body none = CradleBody(1);
    none.Word(57, 0);
    NoDailyData = 0;
    ASSERT_TRUE(DecodeCradleStatus(Ctx(), none.Span()));
    EXPECT_EQ(NoDailyData, 1);
    // Still the single poll from the complete body at the start; neither a cut body nor a zero
    // count may add one.
    EXPECT_EQ(Host.DailyPolls, 1);
}

// The model 0 length is the minimum for models 0 to 3. A shorter body is refused before anything
// is stored or logged; a longer one is read group by group, and a group that does not fit is left
// out as a whole.
TEST_F(CradleStatusTest, ShortBodiesReadOnlyWhatTheyHold)
{
    Cradle.CradleModel = 2;
    Cradle.CradleId = 33;
    EXPECT_FALSE(DecodeCradleStatus(Ctx(), CradleBody(0).Cut(CRADLE_STATUS_MODEL0_SIZE - 1)));
    EXPECT_FALSE(DecodeCradleStatus(Ctx(), std::span<const BYTE>()));
    EXPECT_EQ(Cradle.CradleId, 33);
    EXPECT_TRUE(Host.CradleLogLines.empty());
    // A refused body must not stop the logs either, although the summary log setting has not been
    // switched on in this test.
    EXPECT_EQ(Host.CradleLogStops, 0);

    // A model-2 body without its clock bytes: the rest is read, the clock stays.
    const CPreciseTime clock = Cradle.CradleClock;
    // 62 bytes end just before the seconds. Hour and minute are present, but the clock is not
    // updated in part.
    ASSERT_TRUE(DecodeCradleStatus(Ctx(), CradleBody(2).Cut(62)));
    EXPECT_EQ(Cradle.SerialNumber, 5001u);
    EXPECT_EQ(Cradle.CradleClock, clock);
    // A model-1 body cut inside its extra fields: only the model-0 part is read.
    Cradle.CradleModel = 1;
    Cradle.SerialNumber = 1;
    // 56 bytes end one short of the full serial number, so the old value 1 must survive.
    ASSERT_TRUE(DecodeCradleStatus(Ctx(), CradleBody(1).Cut(56)));
    EXPECT_EQ(Cradle.SerialNumber, 1u);
    EXPECT_EQ(Cradle.CradleId, 12);

    Cradle.CradleId = 33;
    // The long form's serial number runs from byte 22 to 25, and a body of 25 bytes cuts off its
    // last byte. The status is refused and the cradle ID stays as it was.
    EXPECT_FALSE(DecodeCradleStatusLong(Ctx(), Model4Body(0x20).Cut(25)));
    EXPECT_EQ(Cradle.CradleId, 33);
    // A long body cut before its definition block keeps the old definition.
    Cradle.ExternalSensor.Name = "old";
    // 100 bytes reach past the comment at 26 to 57 but end inside the definition that starts at
    // 58. The comment is therefore updated and the definition is not.
    ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), Model4Body(0x20).Cut(100)));
    EXPECT_EQ(Cradle.ExternalSensor.Name, "old");
    EXPECT_EQ(Cradle.Comment, "Cradle 7" + std::string(24, ' '));
}

TEST_F(CradleStatusTest, RealTimeReadingInsideTheBodyOnly)
{
    Logger.ShortFormat = 1;
    // A model 0 body ends before the place of the reading, which gives an empty span, and the
    // decoder must refuse that.
    EXPECT_TRUE(CradleRealTimeReading(CradleBody(0).Span()).empty());
    EXPECT_FALSE(DecodeRealTimeReading(Ctx(), CradleRealTimeReading(CradleBody(0).Span())));
    Body b = CradleBody(1);
    // The reading starts at byte 57, where a receiver's status has its sample count. In the short
    // format each channel takes one byte: 128 is the temperature 4.5 and 197 the humidity 98.5.
    b.Put(57, {100, 128, 197});
    ASSERT_TRUE(DecodeRealTimeReading(Ctx(), CradleRealTimeReading(b.Span())));
    EXPECT_FLOAT_EQ(Logger.RealTimeTemperature, 4.5f);
    EXPECT_FLOAT_EQ(Logger.RealTimeHumidity, 98.5f);
    // Three words do not fit in the four bytes left.
    Logger.ShortFormat = 0;
    EXPECT_FALSE(DecodeRealTimeReading(Ctx(), CradleRealTimeReading(b.Span())));
    // Only the successful decode may notify the host; the two refused ones leave the count at 1.
    EXPECT_EQ(Host.RealTimeReadings, 1);
}

// ---------------------------------------------------------------- model 4 and the receiver

TEST_F(CradleStatusTest, Model4CradleForm)
{
    Cradle.CradleModel = 4;
    Cradle.CradleType = 0x40;
    // A serial number different from the 777 in the body, to show which of the two is used
    // afterwards.
    Logger.SerialNumber = 55;
    Logger.ShortFormat = 0;   // the logger in the cradle reports 10-bit samples
    const Body b = Model4Body(0x3F);
    ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), b.Span()));

    EXPECT_EQ(Cradle.CradleId, 7);
    EXPECT_EQ(Cradle.CradleFirmware, 42);
    EXPECT_EQ(Cradle.DailyDownloadFlag, 1);
    EXPECT_EQ(Cradle.DailyDownloadTimeKnown, 1);
    EXPECT_EQ(Cradle.CradleContactOn, 1);
    EXPECT_EQ(Cradle.CradleContactAlarmOn, 1);
    EXPECT_EQ(Cradle.CradleContactAlarmState, 1);
    EXPECT_EQ(Cradle.TenBitSamples, 1);
    EXPECT_EQ(Cradle.CradleLinearTemperatureScale, 0);
    EXPECT_EQ(Cradle.SensorByte, 0x0B);
    EXPECT_EQ(Cradle.Interval, 900);
    // 10-bit levels: high bits 3, 2, 1 for external, temperature, humidity high; 0 for the lows.
    const WORD raw[6] = {5, 0x310, 7, 0x130, 6, 0x220};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Cradle.RawAlarmLevels[i], raw[i]) << i;
    // The delay is the whole byte here, whereas the short form drops the upper bits of its byte
    // and turns 0xC5 into 5.
    EXPECT_EQ(Cradle.AlarmDelay, 0x41);
    // The body says 200, which is over the limit of 180 and so becomes 5.
    EXPECT_EQ(Cradle.AlarmDuration, 5);
    EXPECT_EQ(Cradle.WorkdayFromHour, 8);
    EXPECT_EQ(Cradle.WorkdayToHour, 17);
    EXPECT_EQ(Cradle.WorkdayToMinute, 30);
    EXPECT_EQ(Cradle.DailyDownloadHour, 22);
    EXPECT_EQ(Cradle.DailyDownloadMinute, 15);
    EXPECT_EQ(Cradle.SerialNumber, 777u);
    EXPECT_EQ(Cradle.Comment, "Cradle 7" + std::string(24, ' '));
    EXPECT_FLOAT_EQ(Cradle.SupplyVoltage, 3.1875f);
    EXPECT_FLOAT_EQ(Cradle.BatteryLevel, 2.5f);
    EXPECT_EQ(Logger.FirmwareVersion, 10.0);
    // The definition goes into the cradle's record and from there into the logger's.
    EXPECT_EQ(Cradle.ExternalSensor.Name, "Tank");
    // The definition stores offset and scale as whole numbers of hundred-thousandths: 150 becomes
    // 0.0015 and 2500 becomes 0.025.
    EXPECT_DOUBLE_EQ(Cradle.ExternalSensor.Offset, 0.0015);
    EXPECT_DOUBLE_EQ(Cradle.ExternalSensor.Scale, 0.025);
    EXPECT_EQ(Logger.ExternalSensor.Name, "Tank");
    EXPECT_EQ(Logger.ExternalSensor.Unit, "m");
    EXPECT_DOUBLE_EQ(Logger.ExternalSensor.Scale, 0.025);
    // The logger keeps its serial number; its calibration and channels follow the cradle.
    EXPECT_EQ(Logger.SerialNumber, 55u);
    EXPECT_EQ(Host.CalibrationRequests, std::vector<DWORD>{55});
    ASSERT_EQ(Logger.ChannelCount, 2);
    EXPECT_EQ(Logger.ChannelSensorTypes[1], 4);
    EXPECT_NEAR(Cradle.AlarmLevels[1], 24.4, 1e-4);   // temperature high 544
    EXPECT_NEAR(Cradle.AlarmLevels[0], 66.8, 1e-4);   // external high 784
    EXPECT_EQ(Host.DailyPolls, 0);
}

// Byte 6 still contains 0xE4, but with the flags at 0 the upper bits must be ignored: the external
// high is 0x10 and not 0x310.
TEST_F(CradleStatusTest, Model4EightBitLevels)
{
    Cradle.CradleModel = 4;
    ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), Model4Body(0x00).Span()));
    EXPECT_EQ(Cradle.TenBitSamples, 0);
    EXPECT_EQ(Logger.FirmwareVersion, 6.0);
    const WORD raw[6] = {5, 0x10, 7, 0x30, 6, 0x20};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Cradle.RawAlarmLevels[i], raw[i]) << i;
}

// A receiver sends the long form with its own 75-byte layout. The statuses below are decoded into
// the same records one after another, so each expectation builds on what the earlier ones left
// behind.
TEST_F(CradleStatusTest, ReceiverLongForm)
{
    ReceiverFound = 1;
    Logger.HumidityAvailable = 1;
    Cradle.CradleModel = 4;
    Cradle.CradleType = 0x47;
    ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), ReceiverBody(0x07, 0x00, 250).Span()));
    EXPECT_EQ(Cradle.CradleId, 3);
    EXPECT_EQ(Cradle.NumberOfSamples, 250u);
    // The receiver's comment loses its trailing spaces, while the cradle forms keep them.
    EXPECT_EQ(Cradle.Comment, "Receiver");
    EXPECT_FLOAT_EQ(Cradle.SupplyVoltage, 3.1875f);
    EXPECT_EQ(Cradle.CradleClock.GetHour(), 6);
    EXPECT_EQ(Cradle.CradleClock.GetMinute(), 7);
    EXPECT_EQ(Cradle.CradleClock.GetSecond(), 8);
    EXPECT_EQ(Logger.SerialNumber, 4242u);
    EXPECT_EQ(Host.CalibrationRequests, std::vector<DWORD>{4242});
    EXPECT_EQ(Host.DailyPolls, 1);
    EXPECT_EQ(NoDailyData, 0);
    ASSERT_EQ(Logger.ChannelCount, 3);
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[1], 4.5f);

    // The short definition in place of the comment (byte 63 bit 2, sensor byte bit 5).
    Body d = ReceiverBody(0x27, 0x04, 10);
    // The three texts take 12, 10 and 10 bytes and so fill exactly the 32 bytes of the comment
    // field. The name keeps its padding; the two state texts are trimmed.
    d.Text(26, "Door", 12).Text(38, "Open", 10).Text(48, "Shut", 10);
    ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), d.Span()));
    EXPECT_EQ(Cradle.ExternalSensor.Name, "Door        ");
    EXPECT_EQ(Cradle.ExternalSensor.OpenText, "Open");
    EXPECT_EQ(Cradle.ExternalSensor.CloseText, "Shut");
    EXPECT_EQ(Logger.ExternalSensor.Name, "Door        ");
    // Bytes 26 to 57 held the definition this time, so the comment must remain the one from the
    // status before.
    EXPECT_EQ(Cradle.Comment, "Receiver");
    EXPECT_EQ(Host.DailyPolls, 2);

    // A full definition would run past the body's end: it is not read.
    ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), ReceiverBody(0x07, 0x04, 10).Span()));
    // Without bit 5 in the sensor byte a full definition is expected, and 75 bytes cannot hold it.
    // The name from the previous status stays, and the download is still offered.
    EXPECT_EQ(Cradle.ExternalSensor.Name, "Door        ");

    // Low nibble 5: the logger's serial number, but no daily download.
    Cradle.CradleType = 0x45;
    ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), ReceiverBody(0x07, 0x00, 10).Span()));
    // Four statuses have been decoded, but there are three polls and three calibration requests:
    // the one with type 0x45 adds to neither.
    EXPECT_EQ(Host.DailyPolls, 3);
    EXPECT_EQ(Host.CalibrationRequests.size(), 3u);

    // Shorter than 75 bytes, or no samples: nothing offered, nothing more read.
    Cradle.CradleType = 0x47;
    Cradle.Comment = "kept";
    // The body cut to 74 bytes still contains the count 250 at bytes 64 and 65, yet the result is
    // 0 samples. The length has to be checked before the count is used.
    for (const std::vector<BYTE>& body : {ReceiverBody(0x07, 0x00, 250).Cut(74), ReceiverBody(0x07, 0x00, 0).Bytes}) {
        NoDailyData = 0;
        ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), body));
        EXPECT_EQ(Cradle.NumberOfSamples, 0u);
        EXPECT_EQ(NoDailyData, 1);
        // The comment is read after the sample count, so a status that offers nothing leaves the
        // old text in place.
        EXPECT_EQ(Cradle.Comment, "kept");
    }
    EXPECT_EQ(Host.DailyPolls, 3);
}

// ---------------------------------------------------------------- logs, levels

TEST_F(CradleStatusTest, CradleLogs)
{
    Settings->SummaryLogEnabled = 1;
    Cradle.CradleModel = 0;
    const Body b = CradleBody(0);
    ASSERT_TRUE(DecodeCradleStatus(Ctx(), b.Span()));
    ASSERT_EQ(Host.CradleLogLines.size(), 1u);
    const auto& [id, text] = Host.CradleLogLines[0];
    EXPECT_EQ(id, 12);
    ASSERT_EQ(text.size(), 145u);   // time, comma, 45 bytes of 3 characters, line feed
    EXPECT_EQ(text[2], ':');
    EXPECT_EQ(text[8], ',');
    // The time takes 8 characters and the comma one, so the dump starts at 9. Its 45 x 3
    // characters end at 143, with the line feed at 144.
    EXPECT_EQ(text.substr(9, 135), HexDump(b.Span()));
    EXPECT_EQ(text.back(), '\n');

    Settings->SummaryLogEnabled = 0;
    ASSERT_TRUE(DecodeCradleStatusLong(Ctx(), Model4Body(0x20).Span()));
    EXPECT_EQ(Host.CradleLogLines.size(), 1u);
    // With the setting off, a status adds no line but tells the host to stop the cradle logs. The
    // long form follows the same rule as the short one.
    EXPECT_EQ(Host.CradleLogStops, 1);

    EXPECT_EQ(HexDump(std::vector<BYTE>{0xEB, 0x90, 0x05}), "EB 90 05 ");
    EXPECT_EQ(HexDump(std::vector<BYTE>{0x0A}), "0A ");
}

TEST_F(CradleStatusTest, AlarmLevelsWithAUserSensor)
{
    Logger.ShortFormat = 1;
    Logger.ExternalSensorType = 7;
    // The user sensor has factor 2 and offset 10. The external high 100 first becomes 5.0 and then
    // 5 x 2 + 10 = 20; the low 0 becomes 10, so the offset applies at zero as well.
    AddUserSensor(2, "Pressure", 2.0, 10.0);
    Logger.UserSensorSlot = 2;
    const WORD raw[6] = {0, 100, 40, 180, 150, 30};
    std::copy(std::begin(raw), std::end(raw), std::begin(Cradle.RawAlarmLevels));
    ConvertCradleAlarmLevels(Ctx());
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[0], 5.0f * 2 + 10);   // 100 x 0.05
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[3], 0.0f * 2 + 10);
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[2], 90.0f);
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[5], 20.0f);

    // With no slot chosen, the external level stays at the unscaled 5.0 although the sensor type
    // is still 7.
    Logger.UserSensorSlot = USER_SLOT_NONE;
    ConvertCradleAlarmLevels(Ctx());
    EXPECT_FLOAT_EQ(Cradle.AlarmLevels[0], 5.0f);
}

// A reset is not the same as a new record. The ID goes back to 1, which is in the valid range, and
// the level to 999999, but the sample format, contact state and raw levels keep their values. Code
// that needs those cleared must assign a fresh CradleStatusInfo, as ModelFields does.
TEST_F(CradleStatusTest, ResetKeepsTheFieldsOfOtherModels)
{
    Cradle.CradleId = 9;
    Cradle.AlarmLevels[0] = 1.0f;
    Cradle.DailyDownloadFlag = 1;
    Cradle.Comment = "x";
    Cradle.TenBitSamples = 1;
    Cradle.CradleContactOn = 1;
    Cradle.RawAlarmLevels[0] = 5;
    ResetCradleStatus(Cradle);
    EXPECT_EQ(Cradle.CradleId, 1);
    EXPECT_EQ(Cradle.AlarmLevels[0], 999999.0f);
    EXPECT_EQ(Cradle.DailyDownloadFlag, 0);
    EXPECT_EQ(Cradle.Comment, "");
    EXPECT_EQ(Cradle.TenBitSamples, 1);
    EXPECT_EQ(Cradle.CradleContactOn, 1);
    EXPECT_EQ(Cradle.RawAlarmLevels[0], 5);
}

// ---------------------------------------------------------------- wireless units

TEST_F(CradleStatusTest, WirelessUnitStatus)
{
    struct Case {
        BYTE Flags;
        BYTE Kind;
        BYTE Celsius;
        BYTE Beeper;
        BYTE Transmissions;
    };
    // The top two bits select the kind: bit 7 means receiver and wins when both are set, bit 6
    // alone means transmitter, and neither means repeater. The low three bits work inverted, a set
    // bit switching its feature off: 0x07 turns off all three, 0x02 only the beeper.
    const Case cases[] = {
        {0x80, WIRELESS_RECEIVER, 1, 1, 1},    {0x40, WIRELESS_TRANSMITTER, 1, 1, 1},
        {0x00, WIRELESS_REPEATER, 1, 1, 1},    {0xC0, WIRELESS_RECEIVER, 1, 1, 1},
        {0x07, WIRELESS_REPEATER, 0, 0, 0},    {0x02, WIRELESS_REPEATER, 1, 0, 1},
    };
    for (const Case& c : cases) {
        Body b(WIRELESS_STATUS_SIZE);
        // Byte 0 is the firmware version in tenths, so 22 reads as 2.2. The clock starts at byte 4
        // with a two-digit year, and 24 becomes 2024.
        b.Set(0, 22).Set(2, 9).Set(3, c.Flags).Put(4, {24, 3, 5, 14, 7, 9});
        ASSERT_TRUE(DecodeWirelessUnitStatus(Ctx(), b.Span()));
        EXPECT_EQ(Wireless.FirmwareVersion, 2.2);
        EXPECT_EQ(Wireless.UnitId, 9);
        EXPECT_EQ(Wireless.Flags, c.Flags);
        EXPECT_EQ(Wireless.UnitKind, c.Kind) << int(c.Flags);
        EXPECT_EQ(Wireless.CelsiusUnits, c.Celsius) << int(c.Flags);
        EXPECT_EQ(Wireless.BeeperOn, c.Beeper) << int(c.Flags);
        EXPECT_EQ(Wireless.TransmissionsEnabled, c.Transmissions) << int(c.Flags);
        EXPECT_EQ(Wireless.Clock, CPreciseTime(2024, 3, 5, 14, 7, 9));
    }
    Body shortBody(WIRELESS_STATUS_SIZE - 2);
    shortBody.Set(2, 1);
    EXPECT_FALSE(DecodeWirelessUnitStatus(Ctx(), shortBody.Span()));
    // The short body carried unit ID 1; the 9 from the last case shows that a refused status
    // changes nothing.
    EXPECT_EQ(Wireless.UnitId, 9);
}

}  // namespace
