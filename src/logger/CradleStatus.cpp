/*
 * Decodes the status bodies of cradles, the daily-download receiver and wireless units into the
 * records reached through the StatusContext. The parser must have stored CradleType and
 * CradleModel first, since they and ReceiverFound decide which layout is read. Both cradle
 * decoders settle the cradle id, log the frame, fill the cradle record and, where the frame
 * describes a logger, pass its data to the logger status and convert the raw alarm levels. A
 * receiver frame then either starts the daily-download poll or sets NoDailyData when it reports no
 * samples.
 */
#include "logger/CradleStatus.h"

#include "logger/CradleLogs.h"
#include "logger/SampleConversion.h"
#include "logger/StatusBytes.h"
#include "logger/StatusContext.h"
#include "platform/Clock.h"
#include "storage/SensorTypes.h"
#include "storage/SensorsDefinition.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

using namespace statusbytes;

namespace {

// Type byte low nibbles.
constexpr BYTE KIND_REALTIME = 5;   // a real-time reading is included
constexpr BYTE KIND_RECEIVER = 7;   // the receiver's form

// Bytes of each part of the cradle forms.
constexpr std::size_t MODEL1_FIELDS_END = 57;     // bytes 45-56
constexpr std::size_t RECEIVER_SAMPLES_END = 59;  // bytes 57-58
constexpr std::size_t CRADLE_CLOCK_END = 63;      // bytes 60-62
constexpr std::size_t LONG_HEAD_SIZE = 26;        // bytes 0-25

BYTE Kind(const CradleStatusInfo& c) { return static_cast<BYTE>(c.CradleType & 0x0F); }

// An id outside 1-200 becomes 1, so such a frame is stored and logged as cradle 1. The id later
// selects an entry of LoggerIds, which relies on this range.
BYTE ValidCradleId(BYTE id) { return (id < CRADLE_ID_FIRST || id > CRADLE_ID_LAST) ? CRADLE_ID_FIRST : id; }

// 180 is kept, 181 becomes 5.
BYTE ValidDuration(BYTE duration) { return duration > 180 ? 5 : duration; }

// Supply volts from the reference byte; 0 for a byte of 0.
void TakeVoltages(CradleStatusInfo& c, BYTE reference, BYTE battery)
{
    // The battery byte is scaled by the supply, so the supply comes first: reference 102 gives 3.0
    // V, and battery byte 204 then gives 2.4 V. With a reference of 0 both are 0.
    c.SupplyVoltage = reference == 0 ? 0.0f : static_cast<float>(1.2 / reference * 255.0);
    c.BatteryLevel = static_cast<float>(battery * static_cast<double>(c.SupplyVoltage) / 255.0);
}

// Hour, minute and second of the cradle's clock on today's date.
CPreciseTime ClockToday(BYTE hour, BYTE minute, BYTE second)
{
    // The cradle sends no date. The computer's clock is read once, so that year, month and day
    // belong to the same moment even around midnight.
    const CPreciseTime now = CPreciseTime::GetCurrentTime();
    return CPreciseTime(now.GetYear(), now.GetMonth(), now.GetDay(), hour, minute, second);
}

// The cradle logs while CSV logging is on; their end when it was switched off.
void LogCradleStatus(const StatusContext& ctx, std::span<const BYTE> body)
{
    // Missing settings count as logging switched off. The stop request is repeated with every
    // frame that arrives while logging is off.
    if (ctx.Settings == nullptr || !ctx.Settings->SummaryLogEnabled) {
        ctx.Host.StopCradleLogging();
        return;
    }
    const BYTE id = ctx.CradleStatus.CradleId;
    if (id >= CRADLE_ID_FIRST && id <= CRADLE_ID_LAST)
        ctx.Host.WriteCradleLog(id, CCradleLogs::LogText(Clock().Now(), body));
}

// The cradle's definition of its external input into the logger status.
void CopyDefinitionToLogger(const StatusContext& ctx)
{
    const ExternalSensorInfo& from = ctx.CradleStatus.ExternalSensor;
    ExternalSensorInfo& to = ctx.LoggerStatus.ExternalSensor;
    to.Name = from.Name;
    to.Unit = from.Unit;
    to.Offset = from.Offset;
    to.Scale = from.Scale;
    to.IconMask = from.IconMask;
    to.OpenText = from.OpenText;
    to.CloseText = from.CloseText;
    to.BaseType = from.BaseType;
}

// The logger in the cradle, as the daily download will need it.
void TakeLoggerInCradle(const StatusContext& ctx)
{
    // The conversion comes last because it reads the external type and the user-sensor slot from
    // the logger status, which must be settled by then.
    LoadSensorCalibration(ctx);
    DecodeSensorByte(ctx, ctx.CradleStatus.SensorByte, TRUE);
    ConvertCradleAlarmLevels(ctx);
}

}  // namespace

std::span<const BYTE> CradleRealTimeReading(std::span<const BYTE> body)
{
    // The result is a view into the body, not a copy, so it is valid only as long as the body's
    // bytes are.
    return body.size() > CRADLE_REALTIME_OFFSET ? body.subspan(CRADLE_REALTIME_OFFSET) : std::span<const BYTE>();
}

std::string HexDump(std::span<const BYTE> bytes)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte, the blank after the last one included: 0A F3 gives "0A F3 ".
    out.reserve(bytes.size() * 3);
    for (BYTE b : bytes) {
        out += DIGITS[b >> 4];
        out += DIGITS[b & 0x0F];
        out += ' ';
    }
    return out;
}

void ResetCradleStatus(CradleStatusInfo& c)
{
    // The reset values come from the record's own initialisers. Fields are copied one by one
    // because assigning the whole record would also wipe the kept ones; a new field survives a
    // reset unless it is added here. CradleType and CradleModel are reset too, so a reset must
    // come before the parser stores them.
    const CradleStatusInfo fresh;
    c.CradleType = fresh.CradleType;
    c.CradleModel = fresh.CradleModel;
    c.CradleId = fresh.CradleId;
    c.SensorByte = fresh.SensorByte;
    c.Interval = fresh.Interval;
    std::copy(std::begin(fresh.AlarmLevels), std::end(fresh.AlarmLevels), std::begin(c.AlarmLevels));
    c.SupplyVoltage = fresh.SupplyVoltage;
    c.BatteryLevel = fresh.BatteryLevel;
    c.AlarmDelay = fresh.AlarmDelay;
    c.AlarmDuration = fresh.AlarmDuration;
    c.WorkdayFromHour = fresh.WorkdayFromHour;
    c.WorkdayFromMinute = fresh.WorkdayFromMinute;
    c.WorkdayToHour = fresh.WorkdayToHour;
    c.WorkdayToMinute = fresh.WorkdayToMinute;
    c.DailyDownloadHour = fresh.DailyDownloadHour;
    c.DailyDownloadMinute = fresh.DailyDownloadMinute;
    c.DailyDownloadTimeKnown = fresh.DailyDownloadTimeKnown;
    c.Comment = fresh.Comment;
    c.NumberOfSamples = fresh.NumberOfSamples;
    c.SerialNumber = fresh.SerialNumber;
    c.CurrentPacketNumber = fresh.CurrentPacketNumber;
    c.DailyDownloadFlag = fresh.DailyDownloadFlag;
}

// ---------------------------------------------------------------- models 0 to 3

BOOL DecodeCradleStatus(const StatusContext& ctx, std::span<const BYTE> p)
{
    // Byte 44, the end of the comment, is the last one read without a further size check.
    if (p.size() < CRADLE_STATUS_MODEL0_SIZE)
        return FALSE;
    CradleStatusInfo& c = ctx.CradleStatus;
    // A model above 3 is read with the layout of model 3.
    const BYTE model = std::min<BYTE>(c.CradleModel, 3);

    // These models send 8-bit levels. The three values are set before the alarm levels are
    // converted, replacing what an earlier model 4 frame may have left.
    ctx.LoggerStatus.FirmwareVersion = 6.0;
    c.CradleLinearTemperatureScale = 0;
    c.TenBitSamples = 0;
    // Must precede the logging call, which takes the id from the record.
    c.CradleId = ValidCradleId(p[0]);
    LogCradleStatus(ctx, p);

    c.SensorByte = p[1];
    c.Interval = Word(p, 2);
    // The frame holds three high levels and then three low ones, each as external, temperature,
    // humidity; the record pairs low and high per sensor.
    c.RawAlarmLevels[0] = p[7];   // external low
    c.RawAlarmLevels[1] = p[4];   // external high
    c.RawAlarmLevels[2] = p[9];   // humidity low
    c.RawAlarmLevels[3] = p[6];   // humidity high
    c.RawAlarmLevels[4] = p[8];   // temperature low
    c.RawAlarmLevels[5] = p[5];   // temperature high
    TakeVoltages(c, p[10], p[11]);
    if (model >= 1) {
        c.DailyDownloadTimeKnown = Bit(p[12], 2);
        c.DailyDownloadFlag = Bit(p[12], 3);
    }
    c.Comment = Text(p, 13, 32);

    // Asks only for the bytes read below, not for the full model 1 size. A shorter body leaves
    // these fields as they were.
    if (model >= 1 && p.size() >= MODEL1_FIELDS_END) {
        // The byte is shared: 0xCA holds delay 10 in bits 0-5 and sets both contact alarm bits,
        // which are taken from model 2 on.
        c.AlarmDelay = static_cast<BYTE>(p[45] & 0x3F);
        if (model >= 2) {
            c.CradleContactAlarmOn = Bit(p[45], 6);
            c.CradleContactAlarmState = Bit(p[45], 7);
        }
        c.AlarmDuration = ValidDuration(p[46]);
        // Model 3 carries the contact setting in bit 7 of the hour byte; for models 1 and 2 it
        // comes from the settings below.
        if (model == 3) {
            c.WorkdayFromHour = static_cast<BYTE>(p[47] & 0x7F);
            c.CradleContactOn = Bit(p[47], 7);
        } else {
            c.WorkdayFromHour = static_cast<BYTE>(p[47] & 0x1F);
        }
        c.WorkdayFromMinute = static_cast<BYTE>(p[48] & 0x3F);
        c.WorkdayToHour = static_cast<BYTE>(p[49] & 0x1F);
        c.WorkdayToMinute = static_cast<BYTE>(p[50] & 0x3F);
        c.DailyDownloadHour = static_cast<BYTE>(p[51] & 0x1F);
        c.DailyDownloadMinute = static_cast<BYTE>(p[52] & 0x3F);
        c.SerialNumber = Dword(p, 53);
        // The unit id is spread over the spare high bits of two hour bytes, giving 0-31. With byte
        // 47 = 0x48 and byte 49 = 0x71 the parts are 2 and 3, so the id is 2 x 8 + 3 = 19, while
        // the hours read 8 and 17.
        ctx.WirelessStatus.UnitId = static_cast<BYTE>(((p[47] >> 5) & 0x03) * 8 + ((p[49] >> 5) & 0x07));
        ctx.WirelessStatus.FirmwareVersion = (p[50] >> 6) & 0x03;
        if (model <= 2)
            c.CradleContactOn = (ctx.Settings != nullptr && ctx.Settings->LoggerIds[c.CradleId].DailyDownloadOn != 0) ? 1 : 0;
        // A reset keeps this field, so a value from another model would otherwise remain.
        if (model == 1)
            c.CradleContactAlarmOn = 0;
        if (model >= 2 && p.size() >= CRADLE_CLOCK_END)
            c.CradleClock = ClockToday(p[60], p[61], p[62]);
    }

    if (model >= 1 && ctx.ReceiverFound && Kind(c) == KIND_RECEIVER) {
        // A body too short for the count is treated as holding no samples.
        c.NumberOfSamples = p.size() >= RECEIVER_SAMPLES_END ? Word(p, 57) : 0;
        if (c.NumberOfSamples != 0) {
            ctx.LoggerStatus.Comment = c.Comment;
            ctx.LoggerStatus.SerialNumber = c.SerialNumber;
            TakeLoggerInCradle(ctx);
            ctx.Host.StartDailyDownloadPoll();
        } else {
            ctx.NoDailyData = 1;
        }
    }
    return TRUE;
}

// ---------------------------------------------------------------- model 4, receiver

BOOL DecodeCradleStatusLong(const StatusContext& ctx, std::span<const BYTE> p)
{
    // The head ends with the serial number in bytes 22-25; nothing beyond it is read without its
    // own size check.
    if (p.size() < LONG_HEAD_SIZE)
        return FALSE;
    CradleStatusInfo& c = ctx.CradleStatus;
    c.CradleId = ValidCradleId(p[0]);
    LogCradleStatus(ctx, p);

    c.CradleFirmware = p[1];
    const BYTE flags = p[2];
    c.DailyDownloadFlag = Bit(flags, 0);
    c.DailyDownloadTimeKnown = Bit(flags, 1);
    c.CradleContactOn = Bit(flags, 2);
    c.CradleContactAlarmOn = Bit(flags, 3);
    c.CradleContactAlarmState = Bit(flags, 4);
    // Has to be known before the levels are read, because the lambda below tests it.
    c.TenBitSamples = Bit(flags, 5);
    c.CradleLinearTemperatureScale = Bit(flags, 6);
    c.SensorByte = p[3];
    c.Interval = Word(p, 4);

    // A level: its low byte and, in the 10-bit form, two high bits at that shift.
    auto level = [&](BYTE highBits, int shift, BYTE low) {
        // In the 10-bit form, high bits 0x90 at shift 6 give 2, and with low byte 0x34 the level
        // is 2 x 256 + 52 = 564. In the 8-bit form it is 52.
        return c.TenBitSamples ? static_cast<WORD>((((highBits >> shift) & 0x03) << 8) | low) : static_cast<WORD>(low);
    };
    // Byte 6 holds the upper bits of the three high levels and byte 10 those of the three low
    // ones.
    c.RawAlarmLevels[1] = level(p[6], 6, p[7]);     // external high
    c.RawAlarmLevels[5] = level(p[6], 4, p[8]);     // temperature high
    c.RawAlarmLevels[3] = level(p[6], 2, p[9]);     // humidity high
    c.RawAlarmLevels[0] = level(p[10], 6, p[11]);   // external low
    c.RawAlarmLevels[4] = level(p[10], 4, p[12]);   // temperature low
    c.RawAlarmLevels[2] = level(p[10], 2, p[13]);   // humidity low
    c.AlarmDelay = p[14];
    c.AlarmDuration = ValidDuration(p[15]);
    c.WorkdayFromHour = p[16];
    c.WorkdayFromMinute = p[17];
    c.WorkdayToHour = p[18];
    c.WorkdayToMinute = p[19];
    c.DailyDownloadHour = p[20];
    c.DailyDownloadMinute = p[21];
    c.SerialNumber = Dword(p, 22);
    ctx.LoggerStatus.FirmwareVersion = c.TenBitSamples ? 10.0 : 6.0;

    const BYTE kind = Kind(c);
    // Kinds 5 and 7 select the receiver's layout only once a receiver was found; otherwise the
    // body is read as a cradle's.
    const bool receiver = ctx.ReceiverFound && (kind == KIND_REALTIME || kind == KIND_RECEIVER);
    if (!receiver) {
        if (p.size() >= 58)
            c.Comment = Text(p, 26, 32);
        // Each part has its own size check. A part that is absent keeps its earlier value, and the
        // steps after it work with that.
        if (p.size() >= 58 + EXTERNAL_SENSOR_BLOCK_SIZE)
            DecodeExternalSensorBlock(ctx, p.subspan(58, EXTERNAL_SENSOR_BLOCK_SIZE), EXTERNAL_TARGET_CRADLE);
        if (p.size() >= 118)
            TakeVoltages(c, p[116], p[117]);
        CopyDefinitionToLogger(ctx);
        TakeLoggerInCradle(ctx);
        return TRUE;
    }

    if (p.size() >= 60)
        TakeVoltages(c, p[58], p[59]);
    if (p.size() >= CRADLE_CLOCK_END)
        c.CradleClock = ClockToday(p[60], p[61], p[62]);
    // The count is taken only from a complete 75-byte body. A count other than 0 therefore also
    // proves that byte 63 and the block from byte 26 exist, which the code below reads unchecked.
    c.NumberOfSamples = p.size() >= RECEIVER_STATUS_SIZE ? Word(p, 64) : 0;
    if (c.NumberOfSamples == 0) {
        ctx.NoDailyData = 1;
        return TRUE;
    }
    // The same bytes carry either an external sensor definition or the comment, and this bit tells
    // which.
    if (Bit(p[63], 2))
        DecodeExternalSensorBlock(ctx, p.subspan(26), EXTERNAL_TARGET_RECEIVER);
    else
        c.Comment = TrimRight(Text(p, 26, 32));
    CopyDefinitionToLogger(ctx);
    ctx.LoggerStatus.SerialNumber = c.SerialNumber;
    // Kind 5 stops at the definition and the serial number: no levels are converted and no poll is
    // started.
    if (kind == KIND_RECEIVER) {
        TakeLoggerInCradle(ctx);
        ctx.Host.StartDailyDownloadPoll();
    }
    return TRUE;
}

// ---------------------------------------------------------------- wireless units

BOOL DecodeWirelessUnitStatus(const StatusContext& ctx, std::span<const BYTE> p)
{
    // One byte less than the full size is enough, since the last byte read is 9.
    if (p.size() < WIRELESS_STATUS_SIZE - 1)
        return FALSE;
    WirelessUnitStatusInfo& w = ctx.WirelessStatus;
    w.FirmwareVersion = p[0] / 10.0;
    w.UnitId = p[2];
    w.Flags = p[3];
    // The flags say what is off, so they are inverted: flags 0x03 mean Fahrenheit, beeper off and
    // transmissions on.
    w.CelsiusUnits = Bit(w.Flags, 0) ? 0 : 1;
    w.BeeperOn = Bit(w.Flags, 1) ? 0 : 1;
    w.TransmissionsEnabled = Bit(w.Flags, 2) ? 0 : 1;
    w.Clock = CPreciseTime(2000 + p[4], p[5], p[6], p[7], p[8], p[9]);
    // Bit 7 wins when bit 6 is set as well.
    if (Bit(w.Flags, 7))
        w.UnitKind = WIRELESS_RECEIVER;
    else if (Bit(w.Flags, 6))
        w.UnitKind = WIRELESS_TRANSMITTER;
    else
        w.UnitKind = WIRELESS_REPEATER;
    return TRUE;
}

// ---------------------------------------------------------------- alarm levels

void ConvertCradleAlarmLevels(const StatusContext& ctx)
{
    CradleStatusInfo& c = ctx.CradleStatus;
    const BYTE ext = ctx.LoggerStatus.ExternalSensorType;
    auto convert = [&](BYTE type, WORD raw, int flag) {
        // Raw levels from the decoders are at most 1023, so the cast to a signed type keeps their
        // value.
        return ConvertRawToValue(ctx, type, static_cast<short>(raw), flag);
    };
    // The result lists the three high levels first, then the three low ones, unlike the raw array
    // with its low and high pairs. Only the external levels tell the converter which alarm side
    // they are.
    c.AlarmLevels[0] = convert(ext, c.RawAlarmLevels[1], RAW_HIGH_ALARM);
    c.AlarmLevels[1] = convert(static_cast<BYTE>(SENSOR_TEMPERATURE), c.RawAlarmLevels[5], RAW_READING);
    c.AlarmLevels[2] = convert(static_cast<BYTE>(SENSOR_HUMIDITY), c.RawAlarmLevels[3], RAW_READING);
    c.AlarmLevels[3] = convert(ext, c.RawAlarmLevels[0], RAW_LOW_ALARM);
    c.AlarmLevels[4] = convert(static_cast<BYTE>(SENSOR_TEMPERATURE), c.RawAlarmLevels[4], RAW_READING);
    c.AlarmLevels[5] = convert(static_cast<BYTE>(SENSOR_HUMIDITY), c.RawAlarmLevels[2], RAW_READING);
    // Only the two external levels take the user sensor's gain and offset: 25 with gain 2 and
    // offset -10 becomes 40. They were just rebuilt from the raw words, so calling this again does
    // not apply the gain twice.
    if (const DefinedSensorStruct* user = UserSensorOf(ctx.SensorsDefinition, ctx.LoggerStatus.UserSensorSlot)) {
        c.AlarmLevels[0] = static_cast<float>(c.AlarmLevels[0] * user->Gain + user->Offset);
        c.AlarmLevels[3] = static_cast<float>(c.AlarmLevels[3] * user->Gain + user->Offset);
    }
}
