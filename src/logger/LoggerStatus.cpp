/*
 * Turns the raw status bytes of a logger into engine state, and separately judges whether such
 * bytes are plausible. Each status decoder checks the body length before it writes, then fills the
 * shared LoggerStatus record through the context, so a later step can rely on fields set by an
 * earlier one. Firmware version and humidity availability must be known before the sensor byte is
 * decoded, and the serial number must be stored before its calibration is loaded. In the main
 * logger's forms the alarm levels are converted after that, because conversion needs the external
 * sensor type. The fault functions read the same offsets but take no context, so they leave the
 * record untouched.
 */
#include "logger/LoggerStatus.h"

#include "core/CommonHelpers.h"
#include "logger/CradleStatus.h"
#include "logger/SampleConversion.h"
#include "logger/StatusBytes.h"
#include "logger/StatusContext.h"
#include "storage/SensorTypes.h"
#include "storage/SensorsDefinition.h"
#include "storage/Settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace statusbytes;

namespace {

// What the daily-download receiver answers to the logger probe.
constexpr std::array<BYTE, LOGGER_STATUS_SHORT_SIZE> RECEIVER_REPLY = {
    0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x14, 0x00, 0x00, 0x63, 0x08, 0x01, 0x02,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C,
    0x01, 0x01, 0x01, 0x00, 0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};

// Firmware of the middle form, by bits 5-7 of its flags byte (0 keeps 6.0).
constexpr double MIDDLE_FIRMWARE[8] = {6.0, 7.0, 7.1, 7.2, 7.3, 7.4, 7.5, 7.6};

// External sensor types of the sensor byte below firmware 10, by bits 5-7.
constexpr BYTE LEGACY_EXTERNAL_TYPES[8] = {4, 5, 6, 8, 7, 9, 11, 10};

// Alarm-level slots.
constexpr int LEVEL_EXT_HIGH = 0;
constexpr int LEVEL_TEMP_HIGH = 1;
constexpr int LEVEL_HUM_HIGH = 2;
constexpr int LEVEL_EXT_LOW = 3;
constexpr int LEVEL_TEMP_LOW = 4;
constexpr int LEVEL_HUM_LOW = 5;
// Raw-word slots.
constexpr int RAW_EXT_LOW = 0;
// The raw slots are ordered differently from the level slots: index 1 is external high here but
// temperature high in AlarmLevels. An index from one group must not be used on the other array.
constexpr int RAW_EXT_HIGH = 1;
constexpr int RAW_HUM_LOW = 2;
constexpr int RAW_HUM_HIGH = 3;
constexpr int RAW_TEMP_LOW = 4;
constexpr int RAW_TEMP_HIGH = 5;

// Battery volts from a reference and the battery byte; 0 for a byte of 0.
float BatteryVolts(double reference, BYTE battery)
{
    // The byte is inversely proportional to the voltage, so a smaller byte means a higher voltage:
    // reference 1.2 and byte 100 give 1.2 / 100 * 256 = 3.072 V. Testing for 0 first avoids a
    // division by zero.
    return battery == 0 ? 0.0f : static_cast<float>(reference / battery * 256.0);
}

// The raw low alarm level last sent for a type (loggers whose status has no low levels).
BYTE TypeCode(const StatusContext& ctx, BYTE type)
{
    // The bound check keeps a type outside the table from indexing past its end; such a type
    // yields 0.
    return type < SENSOR_TYPE_COUNT ? SensorTypesOf(ctx)[type].Code : 0;
}

float Convert(const StatusContext& ctx, BYTE type, WORD raw, int flag = RAW_READING)
{
    // The cast reinterprets the word as signed, so 0xFFF6 is converted as -10. Values from
    // one-byte fields stay between 0 and 255 and are not affected.
    return ConvertRawToValue(ctx, type, static_cast<short>(raw), flag);
}

// A serial number from a status: the change is reported before it is stored.
void TakeSerialNumber(const StatusContext& ctx, DWORD serial)
{
    // The host is called while the record still holds the old serial number. A repeated status
    // from the same logger causes no call.
    if (serial != ctx.LoggerStatus.SerialNumber)
        ctx.Host.OnLoggerStatusDecoded();
    ctx.LoggerStatus.SerialNumber = serial;
}

// The run flags shared by the long form and the small logger.
void TakeRunFlags(LoggerStatusInfo& s, BYTE flags)
{
    s.StatusFlags = flags;
    s.HumidityAvailable = Bit(flags, 0);
    // A set bit 1 means the logger does not work in Celsius, hence the inversion.
    s.Celsius = Bit(flags, 1) ? 0 : 1;
    s.CyclicMode = Bit(flags, 3);
    s.PushToRun = Bit(flags, 5);
    // Bit 2 (stopped) takes precedence over bit 3 (cyclic), and bit 4 (waiting) overrides both
    // because it is tested last. Flags 0x08 give cyclic, 0x0C stopped and 0x1C waiting.
    if (Bit(flags, 2))
        s.LoggingState = LOGGING_STOPPED;
    else
        s.LoggingState = Bit(flags, 3) ? LOGGING_CYCLIC : LOGGING_RUNNING;
    if (Bit(flags, 4))
        s.LoggingState = LOGGING_WAITING;
}

// The six levels from the raw words; the humidity pair only with a humidity sensor.
void ConvertLevels(const StatusContext& ctx, bool humidity)
{
    LoggerStatusInfo& s = ctx.LoggerStatus;
    // The type must come from the current status, so DecodeSensorByte has to run before this
    // function.
    const BYTE ext = s.ExternalSensorType;
    // Only the external pair passes an alarm flag to the conversion; temperature and humidity
    // levels are converted like ordinary readings.
    s.AlarmLevels[LEVEL_EXT_LOW] = Convert(ctx, ext, s.RawAlarmLevels[RAW_EXT_LOW], RAW_LOW_ALARM);
    s.AlarmLevels[LEVEL_EXT_HIGH] = Convert(ctx, ext, s.RawAlarmLevels[RAW_EXT_HIGH], RAW_HIGH_ALARM);
    s.AlarmLevels[LEVEL_TEMP_LOW] = Convert(ctx, SENSOR_TEMPERATURE, s.RawAlarmLevels[RAW_TEMP_LOW]);
    s.AlarmLevels[LEVEL_TEMP_HIGH] = Convert(ctx, SENSOR_TEMPERATURE, s.RawAlarmLevels[RAW_TEMP_HIGH]);
    if (humidity) {
        s.AlarmLevels[LEVEL_HUM_LOW] = Convert(ctx, SENSOR_HUMIDITY, s.RawAlarmLevels[RAW_HUM_LOW]);
        s.AlarmLevels[LEVEL_HUM_HIGH] = Convert(ctx, SENSOR_HUMIDITY, s.RawAlarmLevels[RAW_HUM_HIGH]);
    } else {
        // Without a humidity sensor the pair becomes the full 0 to 100 range, and the raw humidity
        // words are ignored.
        s.AlarmLevels[LEVEL_HUM_LOW] = 0.0f;
        s.AlarmLevels[LEVEL_HUM_HIGH] = 100.0f;
    }
}

// End of the main logger's forms: the cradle's levels again, and the user-defined sensor
// of the external input applied to the external pair.
void FinishLoggerStatus(const StatusContext& ctx)
{
    ConvertCradleAlarmLevels(ctx);
    LoggerStatusInfo& s = ctx.LoggerStatus;
    // The user sensor is applied on top of the levels that ConvertLevels has already produced: a
    // level of 20 with Gain 2 and Offset 5 becomes 45. It changes the levels in place, so it must
    // run once per conversion; a second run would scale them twice. A null result leaves them as
    // they are.
    if (const DefinedSensorStruct* user = UserSensorOf(ctx.SensorsDefinition, s.UserSensorSlot)) {
        s.AlarmLevels[LEVEL_EXT_HIGH] = static_cast<float>(s.AlarmLevels[LEVEL_EXT_HIGH] * user->Gain + user->Offset);
        s.AlarmLevels[LEVEL_EXT_LOW] = static_cast<float>(s.AlarmLevels[LEVEL_EXT_LOW] * user->Gain + user->Offset);
    }
}

CPreciseTime SampleTime(int year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second)
{
    return CPreciseTime(year, month, day, hour, minute, second);
}

void DecodeShortForm(const StatusContext& ctx, std::span<const BYTE> p)
{
    LoggerStatusInfo& s = ctx.LoggerStatus;
    // The serial number is set to 0 for this form, so the calibration loaded next is the record
    // stored under 0. The host hears of a change only if the previous serial number was not 0.
    TakeSerialNumber(ctx, 0);
    LoadSensorCalibration(ctx);
    s.BatteryLevel = BatteryVolts(1.2, p[15]);
    // Firmware 2.0 is recognised by the comment area: a single byte below 0x14 in bytes 17 to 48
    // is enough. Otherwise the 0.0 set by DecodeLoggerStatus stays.
    for (std::size_t i = 17; i < 49; ++i) {
        if (p[i] < 0x14)
            s.FirmwareVersion = 2.0;
    }
    s.Comment = Text(p, 17, 32);
    // This must precede DecodeSensorByte, which ignores the humidity channel when no sensor is
    // available.
    s.HumidityAvailable = Bit(p[16], 0);
    DecodeSensorByte(ctx, p[0], FALSE);

    const BYTE humidityCode = TypeCode(ctx, static_cast<BYTE>(SENSOR_HUMIDITY));
    // Only high levels are read from the body here, in bytes 12 to 14; the low levels come from
    // the sensor type table. The fixed 200 and 0 for missing humidity are just stored, since
    // ConvertLevels then skips the humidity words.
    s.RawAlarmLevels[RAW_HUM_HIGH] = s.HumidityAvailable ? p[14] : 200;
    s.RawAlarmLevels[RAW_HUM_LOW] = s.HumidityAvailable ? humidityCode : 0;
    s.RawAlarmLevels[RAW_EXT_LOW] = TypeCode(ctx, s.ExternalSensorType);
    s.RawAlarmLevels[RAW_EXT_HIGH] = p[12];
    s.RawAlarmLevels[RAW_TEMP_LOW] = TypeCode(ctx, static_cast<BYTE>(SENSOR_TEMPERATURE));
    s.RawAlarmLevels[RAW_TEMP_HIGH] = p[13];
    ConvertLevels(ctx, s.HumidityAvailable != 0);
    s.RFirmware = 0;
}

void DecodeMiddleForm(const StatusContext& ctx, std::span<const BYTE> p)
{
    LoggerStatusInfo& s = ctx.LoggerStatus;
    s.HumidityFactoryAltA = Word(p, 18);
    s.HumidityFactoryAltB = Triple(p, 20);
    TakeSerialNumber(ctx, Dword(p, 23));
    LoadSensorCalibration(ctx);
    s.BatteryLevel = BatteryVolts(1.2, p[27]);

    const BYTE flags = p[28];
    s.HumidityAvailable = Bit(flags, 0);
    s.Celsius = Bit(flags, 1) ? 0 : 1;
    // The top three bits give an index from 0 to 7, which always fits the eight entries: flags
    // 0x60 give index 3, firmware 7.2.
    s.FirmwareVersion = MIDDLE_FIRMWARE[flags >> 5];
    // The comparison is exact for 7.2 because the table holds the same literal. From that version
    // on, bytes 19 and 22 are also stored as one-byte factory values; both lie within the range
    // already read into the two Alt fields.
    if (s.FirmwareVersion >= 7.2) {
        s.HumidityFactoryA = p[19];
        s.HumidityFactoryB = p[22];
        s.LinearTemperatureScale = 1;
    } else {
        s.LinearTemperatureScale = 0;
    }
    // Bits 2 and 3 together are the LOGGING_ value itself, so flags 0x08 give 2, cyclic. This
    // differs from TakeRunFlags, where each bit has its own meaning; bit 4, which means waiting
    // there, is the R firmware mark here.
    s.LoggingState = static_cast<BYTE>((flags >> 2) & 0x03);
    s.Comment = Text(p, 29, 32);
    TraceLog("Status: Comment = (" + s.Comment + ")");
    DecodeSensorByte(ctx, p[0], FALSE);

    s.RawAlarmLevels[RAW_HUM_HIGH] = s.HumidityAvailable ? p[14] : 200;
    s.RawAlarmLevels[RAW_HUM_LOW] = s.HumidityAvailable ? p[17] : 0;
    s.RawAlarmLevels[RAW_EXT_LOW] = p[15];
    s.RawAlarmLevels[RAW_EXT_HIGH] = p[12];
    s.RawAlarmLevels[RAW_TEMP_LOW] = p[16];
    s.RawAlarmLevels[RAW_TEMP_HIGH] = p[13];
    ConvertLevels(ctx, s.HumidityAvailable != 0);
    s.RFirmware = Bit(flags, 4);
}

}  // namespace

// ---------------------------------------------------------------- record

void ResetLoggerStatus(LoggerStatusInfo& s)
{
    // The reset values are the default member initialisers of the struct. Fields are copied one by
    // one because assigning the whole record would also wipe those that must survive a reset. A
    // newly added field is therefore kept until it is copied here.
    const LoggerStatusInfo fresh;
    s.ShortFormat = fresh.ShortFormat;
    s.LoggerType = fresh.LoggerType;
    s.Interval = fresh.Interval;
    s.Comment = fresh.Comment;
    s.ShortSampleCount = fresh.ShortSampleCount;
    std::copy(std::begin(fresh.AlarmLevels), std::end(fresh.AlarmLevels), std::begin(s.AlarmLevels));
    s.BatteryLevel = fresh.BatteryLevel;
    s.FirmwareVersion = fresh.FirmwareVersion;
    s.SerialNumber = fresh.SerialNumber;
    s.ChannelCount = fresh.ChannelCount;
    std::copy(std::begin(fresh.ChannelSensorTypes), std::end(fresh.ChannelSensorTypes),
              std::begin(s.ChannelSensorTypes));
    s.ExternalSensorType = fresh.ExternalSensorType;
    s.ExternalOn = fresh.ExternalOn;
    s.HumidityOn = fresh.HumidityOn;
    s.HumidityAvailable = fresh.HumidityAvailable;
    s.TemperatureOn = fresh.TemperatureOn;
    s.RealTimeExternal = fresh.RealTimeExternal;
    s.RealTimeHumidity = fresh.RealTimeHumidity;
    s.RealTimeTemperature = fresh.RealTimeTemperature;
    s.SensorByte = fresh.SensorByte;
    s.Celsius = fresh.Celsius;
    s.HumidityFactoryAltA = fresh.HumidityFactoryAltA;
    s.HumidityFactoryAltB = fresh.HumidityFactoryAltB;
    s.LoggingState = fresh.LoggingState;
    s.LastSampleTime = fresh.LastSampleTime;
    s.NumberOfSamples = fresh.NumberOfSamples;
}

float DecodeHundredths(BYTE whole, BYTE hundredths)
{
    // The sign sits in the hundredths byte, so values between -1 and 0 can be expressed: whole 0
    // with hundredths 0xB2 gives 0 + 50 / 100, negated to -0.5.
    const double v = whole + (hundredths & 0x7F) / 100.0;
    return static_cast<float>((hundredths & 0x80) ? -v : v);
}

void LoadSensorCalibration(const StatusContext& ctx)
{
    // The lookup uses the serial number in the record, so TakeSerialNumber must come first;
    // otherwise the previous logger's calibration would be applied.
    ctx.CalibrationInfo = ctx.Host.GetLoggerCalibration(ctx.LoggerStatus.SerialNumber);
    ctx.LoggerStatus.UserSensorSlot = ctx.CalibrationInfo.Flag;
}

// ---------------------------------------------------------------- main logger

BOOL DecodeLoggerStatus(const StatusContext& ctx, std::span<const BYTE> p)
{
    LoggerStatusInfo& s = ctx.LoggerStatus;
    const bool middle = (s.LoggerType >> 4) != 0;
    // Checked before the first write, so a refused body leaves the record as it was. Longer bodies
    // are accepted and their extra bytes ignored.
    if (p.size() < (middle ? LOGGER_STATUS_MIDDLE_SIZE : LOGGER_STATUS_SHORT_SIZE))
        return FALSE;

    s.ShortFormat = 1;
    // The length must match exactly as well as the content, so a longer body that merely starts
    // with the reply is decoded as a status. ReceiverFound is cleared for every body that differs.
    const bool receiver = p.size() == RECEIVER_REPLY.size() && std::equal(p.begin(), p.end(), RECEIVER_REPLY.begin());
    ctx.ReceiverFound = receiver ? 1 : 0;
    if (receiver) {
        s.HumidityAvailable = 1;
        return TRUE;
    }

    s.Interval = Word(p, 1);
    // The year comes as century and remainder, so bytes 20 and 24 give 2024. The time bytes 3 to 5
    // stand before the date bytes 6 to 9.
    s.LastSampleTime = SampleTime(p[6] * 100 + p[7], p[8], p[9], p[3], p[4], p[5]);
    s.ShortSampleCount = Word(p, 10);
    // Both starting values are below 10, and the form decoders keep the version below 10, so
    // DecodeSensorByte uses the legacy external types for these forms.
    s.FirmwareVersion = middle ? 6.0 : 0.0;
    s.Comment.clear();
    if (middle)
        DecodeMiddleForm(ctx, p);
    else
        DecodeShortForm(ctx, p);
    FinishLoggerStatus(ctx);
    return TRUE;
}

BOOL DecodeLoggerStatusLong(const StatusContext& ctx, std::span<const BYTE> p)
{
    if (p.size() < LOGGER_STATUS_LONG_USED)
        return FALSE;
    LoggerStatusInfo& s = ctx.LoggerStatus;
    s.ShortFormat = 0;
    s.FirmwareVersion = p[0];
    s.NumberOfSamples = Word(p, 1);
    s.LastSampleTime = SampleTime(2000 + p[3], p[4], p[5], p[6], p[7], p[8]);
    // Sets HumidityAvailable, which DecodeSensorByte and the level conversion below depend on.
    TakeRunFlags(s, p[9]);
    // The definition has to be in place before the sensor byte is decoded, because
    // DecodeSensorByte may compare it with the built-in types. The block covers bytes 71 to 128,
    // directly before the battery byte at 129.
    DecodeExternalSensorBlock(ctx, p.subspan(71, EXTERNAL_SENSOR_BLOCK_SIZE), EXTERNAL_TARGET_LOGGER);
    DecodeSensorByte(ctx, p[10], FALSE);
    s.Interval = Word(p, 11);

    // The calibration of this logger before its levels are converted.
    TakeSerialNumber(ctx, Dword(p, 58));
    LoadSensorCalibration(ctx);

    s.RawAlarmLevels[RAW_EXT_HIGH] = Word(p, 13);
    s.RawAlarmLevels[RAW_TEMP_HIGH] = Word(p, 15);
    s.RawAlarmLevels[RAW_EXT_LOW] = Word(p, 19);
    s.RawAlarmLevels[RAW_TEMP_LOW] = Word(p, 21);
    // Without a humidity sensor the raw humidity words keep the values of an earlier status.
    if (s.HumidityAvailable) {
        s.RawAlarmLevels[RAW_HUM_HIGH] = Word(p, 17);
        s.RawAlarmLevels[RAW_HUM_LOW] = Word(p, 23);
    }
    ConvertLevels(ctx, s.HumidityAvailable != 0);

    s.Comment = Text(p, 25, 32);
    // Bit 7 switches printing off when set, and the other seven bits are the interval: 0x85 means
    // disabled with interval 5.
    s.IRPrintEnabled = Bit(p[57], 7) ? 0 : 1;
    s.IRPrintInterval = static_cast<BYTE>(p[57] & 0x7F);
    // Firmware 13 and above holds two one-byte factory values in bytes 65 and 66. Older firmware
    // uses bytes 62 to 66 for a two-byte and a three-byte value, and the pair that does not apply
    // is left unchanged.
    if (s.FirmwareVersion >= 13.0) {
        s.HumidityFactoryA = p[65];
        s.HumidityFactoryB = p[66];
    } else {
        s.HumidityFactoryAltA = Word(p, 62);
        s.HumidityFactoryAltB = Triple(p, 64);
    }
    std::copy(p.begin() + 67, p.begin() + 71, std::begin(s.CalibrationBytes));
    s.RFirmware = 1;
    // This form has its own reference: byte 128 gives 2.048 / 128 * 256 = 4.096 V.
    s.BatteryLevel = BatteryVolts(2.048, p[129]);
    FinishLoggerStatus(ctx);
    return TRUE;
}

// ---------------------------------------------------------------- small logger

BOOL DecodeBrisolaneStatus(const StatusContext& ctx, std::span<const BYTE> p)
{
    if (p.size() < BRISOLANE_STATUS_USED)
        return FALSE;
    LoggerStatusInfo& s = ctx.LoggerStatus;
    s.ShortFormat = 0;
    s.FirmwareCode = p[1];
    // The high nibble is the whole part and the low nibble the hundredths: 0x21 gives 201 / 100.0
    // = 2.01. Dividing the integer once yields the same double as the literal 2.01, so the
    // comparisons below are exact at that boundary.
    s.FirmwareVersion = ((p[1] >> 4) * 100 + (p[1] & 0x0F)) / 100.0;
    ctx.BrisolaneTable = s.FirmwareVersion < 2.01 ? BrisolaneFirstTable() : BrisolaneSecondTable();
    s.NumberOfSamples = Word(p, 2);
    s.LastSampleTime = SampleTime(2000 + p[4], p[5], p[6], p[7], p[8], p[9]);
    TakeRunFlags(s, p[10]);
    s.AcknowledgeFlag = Bit(p[10], 6);
    s.Interval = Word(p, 11);
    // The sensor byte is fixed rather than read: only bit 1 is set, which leaves temperature as
    // the single channel. BrisolaneFound decides which temperature type is entered.
    DecodeSensorByte(ctx, 0x02, FALSE);

    // These words keep the packed whole and hundredths bytes, sign bit included, so they are not
    // decoded through ConvertLevels but by DecodeHundredths below.
    s.RawAlarmLevels[RAW_TEMP_HIGH] = Word(p, 13);
    s.RawAlarmLevels[RAW_TEMP_LOW] = Word(p, 15);
    s.HighAlarmInUnit = DecodeHundredths(p[13], p[14]);
    s.LowAlarmInUnit = DecodeHundredths(p[15], p[16]);
    // Relies on the unit flag set by TakeRunFlags. AlarmLevels is kept in Celsius whatever the
    // logger's unit, so 50 in a Fahrenheit logger becomes 10, while the InUnit fields keep 50.
    auto celsius = [&](float v) { return s.Celsius ? v : static_cast<float>((v - 32.0) * 5.0 / 9.0); };
    s.AlarmLevels[LEVEL_TEMP_HIGH] = celsius(s.HighAlarmInUnit);
    s.AlarmLevels[LEVEL_TEMP_LOW] = celsius(s.LowAlarmInUnit);

    s.Comment = Text(p, 17, 32);
    TakeSerialNumber(ctx, Dword(p, 49));
    // The serial number is written as a signed value, so 0xFFFFFFFF appears as -1.
    ctx.BrisolaneSerialText = std::to_string(static_cast<std::int32_t>(s.SerialNumber));
    s.TemperatureOffset = DecodeHundredths(p[53], p[54]);
    // From 2.01 on the byte is taken as the percentage. Older firmware needs scaling, with the
    // fraction dropped and the result capped: 60 becomes 79, and 76 would give 101 but is held at
    // 100.
    if (s.FirmwareVersion >= 2.01)
        s.BatteryPercent = p[55];
    else
        s.BatteryPercent = static_cast<BYTE>(std::min(100.0, std::trunc(p[55] * 1.33)));
    s.MemoryCode = p[56];
    ctx.BrisolaneMemorySize = s.MemoryCode == 8 ? 8000 : 16000;
    s.SetupEchoNibble = static_cast<BYTE>(p[57] & 0x0F);
    s.SetupEchoFlag = Bit(p[57], 4);
    LoadSensorCalibration(ctx);
    return TRUE;
}

// ---------------------------------------------------------------- plausibility of a status

namespace {

// The highest firmware the long form can carry as a version ("v.9.9").
constexpr BYTE LONG_FORM_HIGHEST_FIRMWARE = 99;

// The channels a sensor byte names, as DecodeSensorByte counts them (every type it can
// name is one of the table's, so the byte itself cannot be wrong).
BYTE ChannelCount(BYTE mask, bool humidityAvailable, double firmware)
{
    BYTE count = 0;
    if (Bit(mask, 1))
        ++count;
    if (Bit(mask, 2) && humidityAvailable)
        ++count;
    // Below firmware 10 every external code maps to a nonzero type, so bit 0 alone counts. From 10
    // on only codes 0 to 2 name a channel: mask 0x11 has code 2 and counts, 0x19 has code 3 and
    // does not. This must stay in step with DecodeSensorByte.
    if (Bit(mask, 0) && (firmware < 10.0 || (mask >> 3) <= 2))
        ++count;
    return count;
}

// A status that announces samples gives the time of the newest: it must be a time of day
// on a day of the calendar.
std::optional<std::string> SampleTimeFault(int year, int month, int day, int hour, int minute, int second)
{
    static constexpr int Days[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before it indexes Days, so a month of 13 or more never reads past the
    // table. February is listed with 29 days and the leap test then removes the 29th in other
    // years: 2024-2-29 passes, 2023-2-29 does not.
    const bool dateOk = month >= 1 && month <= 12 && day >= 1 && day <= Days[month] && (month != 2 || day < 29 || leap);
    if (dateOk && hour < 24 && minute < 60 && second < 60)
        return std::nullopt;
    char text[80];
    std::snprintf(text, sizeof text, "last sample at %d-%d-%d %d:%d:%d is no time", year, month, day, hour, minute,
                  second);
    return std::string(text);
}

std::optional<std::string> SamplesFault(DWORD samples, DWORD capacity)
{
    // A completely full memory is valid, so a count equal to the capacity passes.
    if (samples <= capacity)
        return std::nullopt;
    return std::to_string(samples) + " samples do not fit a memory of " + std::to_string(capacity);
}

std::optional<std::string> CommentFault(std::span<const BYTE> p, std::size_t at)
{
    // Stops at 32 bytes or at the end of the body, whichever comes first. Bytes of 0x80 and above
    // are accepted as text.
    for (std::size_t i = at; i < at + 32 && i < p.size(); ++i) {
        const BYTE b = p[i];
        if (b != 0x00 && (b < 0x20 || b == 0x7F))
            return "comment byte " + std::to_string(b) + " is not text";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> LoggerStatusFault(BYTE type, std::span<const BYTE> p)
{
    // Every type from 0x20 up is the long form, not just the 0x20 range.
    const int form = type < 0x10 ? 0 : type < 0x20 ? 1 : 2;
    const std::size_t needed = form == 0 ? LOGGER_STATUS_SHORT_SIZE
                               : form == 1 ? LOGGER_STATUS_MIDDLE_SIZE
                                           : LOGGER_STATUS_LONG_USED;
    if (p.size() < needed)
        return "status of " + std::to_string(p.size()) + " bytes is too short";
    if (form == 0 && p.size() == RECEIVER_REPLY.size() && std::equal(p.begin(), p.end(), RECEIVER_REPLY.begin()))
        return std::nullopt;

    // The long form carries its firmware; the older forms can only say 0.0 or 2.0 (short)
    // and 6.0 to 7.6 (middle), whatever their bytes.
    double firmware = 0.0;
    bool humidity = false;
    DWORD samples = 0;
    std::size_t comment = 0;
    BYTE mask = 0;
    std::optional<std::string> timeFault;
    if (form == 2) {
        if (p[0] < 10 || p[0] > LONG_FORM_HIGHEST_FIRMWARE)
            return "firmware " + std::to_string(p[0]) + " is not one of the long status";
        firmware = p[0];
        humidity = Bit(p[9], 0) != 0;
        samples = Word(p, 1);
        mask = p[10];
        comment = 25;
        // The fault is worked out here but reported only when there are samples, since an empty
        // logger has no newest sample whose time could matter.
        timeFault = SampleTimeFault(2000 + p[3], p[4], p[5], p[6], p[7], p[8]);
    } else {
        // The short form is judged as 0.0 even where the decoder would settle on 2.0; for the
        // channel count both are simply below 10.
        firmware = form == 1 ? MIDDLE_FIRMWARE[p[28] >> 5] : 0.0;
        humidity = Bit(form == 1 ? p[28] : p[16], 0) != 0;
        samples = Word(p, 10);
        mask = p[0];
        comment = form == 1 ? 29 : 17;
        timeFault = SampleTimeFault(p[6] * 100 + p[7], p[8], p[9], p[3], p[4], p[5]);
    }
    const BYTE channels = ChannelCount(mask, humidity, firmware);
    // The capacity depends on the number of channels and on the whole part of the version only, so
    // 7.6 is passed as 7. The first fault found is the one returned: samples, then time, then
    // comment.
    if (auto fault = SamplesFault(samples, GetLoggerMemoryCapacity(channels, static_cast<BYTE>(firmware))))
        return fault;
    if (samples > 0 && timeFault)
        return timeFault;
    return CommentFault(p, comment);
}

std::optional<std::string> BrisolaneStatusFault(std::span<const BYTE> p)
{
    if (p.size() < BRISOLANE_STATUS_USED)
        return "status of " + std::to_string(p.size()) + " bytes is too short";
    const BYTE whole = static_cast<BYTE>(p[1] >> 4);
    const BYTE hundredths = static_cast<BYTE>(p[1] & 0x0F);
    // The low nibble must be a decimal digit: 0x19 is version 1.09, while 0x1A is refused.
    if (whole < 1 || whole > 9 || hundredths > 9)
        return "firmware byte " + std::to_string(p[1]) + " is no version";
    const DWORD samples = Word(p, 2);
    if (auto fault = SamplesFault(samples, p[56] == 8 ? 8000 : 16000))
        return fault;
    if (samples > 0)
        if (auto fault = SampleTimeFault(2000 + p[4], p[5], p[6], p[7], p[8], p[9]))
            return fault;
    return CommentFault(p, 17);
}

// ---------------------------------------------------------------- shared parts

BOOL DecodeExternalSensorBlock(const StatusContext& ctx, std::span<const BYTE> b, BYTE target)
{
    ExternalSensorInfo& d =
        target == EXTERNAL_TARGET_LOGGER ? ctx.LoggerStatus.ExternalSensor : ctx.CradleStatus.ExternalSensor;
    // The short definition replaces only the name and the two contact texts. Unit, offset, scale
    // and raw limits keep their earlier values, and nothing is passed on to the logger's
    // definition.
    if (target == EXTERNAL_TARGET_RECEIVER && Bit(ctx.CradleStatus.SensorByte, 5)) {
        if (b.size() < RECEIVER_SHORT_DEFINITION_SIZE)
            return FALSE;
        d.Name = Text(b, 0, 12);
        d.OpenText = TrimRight(Text(b, 12, 10));
        d.CloseText = TrimRight(Text(b, 22, 10));
        return TRUE;
    }
    if (b.size() < EXTERNAL_SENSOR_BLOCK_SIZE)
        return FALSE;
    d.Name = TrimRight(Text(b, 0, 21));
    d.Unit = TrimRight(Text(b, 21, 5));
    d.Flags = b[26];
    // Offset and scale arrive as unsigned thousandths, so their signs come from flag bits 3 and 4.
    // An offset of 12345 reads as 12.345.
    double offset = Triple(b, 27) / 1000.0;
    double scale = Word(b, 30) / 1000.0;
    if (Bit(d.Flags, 3))
        offset = -offset;
    if (Bit(d.Flags, 4))
        scale = -scale;
    // The lowest set bit decides the further decimal shift, and it applies to offset and scale
    // alike: with bit 0 set, 12.345 becomes 1.2345.
    double shift = 1.0;
    if (Bit(d.Flags, 0))
        shift = 10.0;
    else if (Bit(d.Flags, 1))
        shift = 100.0;
    else if (Bit(d.Flags, 2))
        shift = 1000.0;
    d.Offset = offset / shift;
    d.Scale = scale / shift;
    d.IconMask = b[32];
    d.BaseType = b[33];
    d.RawLow = Word(b, 34);
    d.RawHigh = Word(b, 36);
    d.OpenText = Trim(Text(b, 38, 10));
    d.CloseText = Trim(Text(b, 48, 10));
    // The logger's definition takes over offset and scale from a cradle or receiver block, but not
    // the name, unit or texts.
    if (target != EXTERNAL_TARGET_LOGGER) {
        ctx.LoggerStatus.ExternalSensor.Offset = d.Offset;
        ctx.LoggerStatus.ExternalSensor.Scale = d.Scale;
    }
    return TRUE;
}

void DecodeSensorByte(const StatusContext& ctx, BYTE sensorByte, BOOL fromCradle)
{
    LoggerStatusInfo& s = ctx.LoggerStatus;
    s.SensorByte = sensorByte;
    // At most three entries are filled, in the order temperature, humidity, external; the rest
    // stay 0. Byte 0x07 with a humidity sensor and firmware 6.0 gives three channels, the last of
    // type 4.
    BYTE types[4] = {0, 0, 0, 0};
    BYTE count = 0;

    s.TemperatureOn = Bit(sensorByte, 1);
    if (s.TemperatureOn)
        types[count++] = static_cast<BYTE>(ctx.BrisolaneFound ? SENSOR_TEMPERATURE_BRISOLANE : SENSOR_TEMPERATURE);
    s.HumidityOn = (Bit(sensorByte, 2) && s.HumidityAvailable) ? 1 : 0;
    if (s.HumidityOn)
        types[count++] = static_cast<BYTE>(SENSOR_HUMIDITY);

    BYTE external = 0;
    if (Bit(sensorByte, 0)) {
        if (s.FirmwareVersion >= 10.0) {
            // The remaining five bits select the external input: 0x0B has code 1, an external
            // temperature. Code 0 depends on a definition block, so the block of the chosen source
            // must be decoded beforehand.
            switch (sensorByte >> 3) {
            case 0: external = MatchExternalSensorType(ctx, fromCradle); break;
            case 1: external = static_cast<BYTE>(SENSOR_EXTERNAL_TEMPERATURE); break;
            case 2: external = static_cast<BYTE>(SENSOR_EXTERNAL_CONTACT); break;
            default: break;   // no external channel
            }
        } else {
            // Three bits always stay within the eight entries: 0x61 gives index 3, type 8.
            external = LEGACY_EXTERNAL_TYPES[sensorByte >> 5];
        }
    }
    s.ExternalSensorType = external;
    s.ExternalOn = external != 0 ? 1 : 0;
    if (external != 0)
        types[count++] = external;

    s.ChannelCount = count;
    std::copy(std::begin(types), std::end(types), std::begin(s.ChannelSensorTypes));
}

BYTE MatchExternalSensorType(const StatusContext& ctx, BOOL fromCradle)
{
    const ExternalSensorInfo& d = fromCradle ? ctx.CradleStatus.ExternalSensor : ctx.LoggerStatus.ExternalSensor;
    // The custom type is stored first and stays if no table row matches.
    ctx.LoggerStatus.MatchedExternalType = static_cast<BYTE>(SENSOR_EXTERNAL_CUSTOM);
    for (int k = SENSOR_CURRENT; k <= SENSOR_DISTANCE; ++k) {
        const SensorTypeStruct& row = SensorTypesOf(ctx)[k];
        // Offset and gain are compared by magnitude, so a scale of -0.5 matches a gain of 0.5. The
        // small tolerance absorbs rounding from the decimal divisions. A definition with contact
        // texts never matches, and the first matching row wins.
        if (d.Name == row.LoggerName && d.Unit == row.LoggerUnit &&
            std::fabs(std::fabs(d.Offset) - std::fabs(row.Offset)) < 1e-7 &&
            std::fabs(std::fabs(d.Scale) - std::fabs(row.Gain)) < 1e-7 && d.OpenText.empty() && d.CloseText.empty()) {
            ctx.LoggerStatus.MatchedExternalType = static_cast<BYTE>(k);
            break;
        }
    }
    return ctx.LoggerStatus.MatchedExternalType;
}

BOOL DecodeRealTimeReading(const StatusContext& ctx, std::span<const BYTE> r)
{
    LoggerStatusInfo& s = ctx.LoggerStatus;
    const bool bytes = s.ShortFormat != 0;
    if (r.size() < (bytes ? REALTIME_READING_SHORT_SIZE : REALTIME_READING_LONG_SIZE))
        return FALSE;
    // The order in the frame is external, temperature, humidity, one byte or one word each. The
    // external value is converted with the type from the last sensor byte, so a status has to be
    // decoded first for it to be meaningful.
    const WORD external = bytes ? r[0] : Word(r, 0);
    const WORD temperature = bytes ? r[1] : Word(r, 2);
    const WORD humidity = bytes ? r[2] : Word(r, 4);
    s.RealTimeExternal = Convert(ctx, s.ExternalSensorType, external);
    s.RealTimeTemperature = Convert(ctx, static_cast<BYTE>(SENSOR_TEMPERATURE), temperature);
    s.RealTimeHumidity = Convert(ctx, static_cast<BYTE>(SENSOR_HUMIDITY), humidity);
    // Sent after all three values are stored, so the host finds a complete set.
    ctx.Host.OnRealTimeReading();
    return TRUE;
}
