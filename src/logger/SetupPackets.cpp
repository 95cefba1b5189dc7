/*
 * Builds the set-up packets for loggers and cradles from a command record. BuildSetupCommandPacket
 * is the way in: it turns away codes that do not belong here or that lack a needed connection,
 * then picks a builder by command code, firmware and cradle model. A builder starts a packet,
 * appends its fields in a fixed order and, for some packets, ends with a checksum; those that
 * return an optional give nothing when the record or the clock is refused. Times in these packets
 * pass through AppendCheckedTime, which may show a message. RecordSentAlarmLevels is a separate
 * step that copies alarm levels into the status and the settings, and the Make functions only fill
 * records.
 */
#include "logger/SetupPackets.h"

#include "logger/SampleConversion.h"
#include "logger/StatusContext.h"
#include "platform/Prompts.h"
#include "storage/Settings.h"
#include "storage/SensorTypes.h"

#include <cmath>
#include <iterator>
#include <utility>

using namespace command_codes;

// Shown for any time AppendCheckedTime finds too early, so a start time taken from the record can
// bring it up as well as the PC clock.
const char* const PC_CLOCK_MESSAGE =
    "Failed.\nYour PC clock is not set properly.\nPlease set your PC clock before trying to send setup again.";

namespace {

// Command bytes of the set-up packets.
constexpr BYTE SETUP_COMMAND = 0x0F;              // logger, small logger and cradle set-up
constexpr BYTE TIMER_RUN_COMMAND = 0xA5;
constexpr BYTE ALARM_LEVELS_BELOW6_COMMAND = 0x0A;   // also the cradle's alarm levels
constexpr BYTE ALARM_LEVELS_COMMAND = 0x35;
constexpr BYTE RESTORE_RH_BELOW6_COMMAND = 0x75;
constexpr BYTE RH_FACTORS_COMMAND = 0x34;         // restore-default from 6.0 and legacy calibration
constexpr BYTE RH_CALIBRATION_COMMAND = 0x70;
constexpr BYTE DAILY_DOWNLOAD_TIME_COMMAND = 0x22;
constexpr BYTE EXTERNAL_SENSOR_COMMAND = 0xA1;
constexpr BYTE REPEATER_RECEIVER_COMMAND = 0x79;

// The logger's factory humidity factors, sent when the defaults are restored.
constexpr BYTE kDefaultRHFactors[10] = {0x00, 0xCC, 0x05, 0xF4, 0x51, 0x00, 0x83, 0x03, 0xD7, 0x2F};

// Bits of the logger's status flags that the long set-up sends back unchanged.
constexpr BYTE KEPT_STATUS_FLAGS = 0xC1;

// Cradle model whose set-up packet is the long form; model 3 has the contact bit.
constexpr BYTE CRADLE_MODEL_LONG_SETUP = 4;
constexpr BYTE CRADLE_MODEL_CONTACT_BIT = 3;

// Record indices of the raw alarm words.
constexpr int EXTERNAL_LOW = 1;
constexpr int EXTERNAL_HIGH = 2;
constexpr int HUMIDITY_LOW = 3;
constexpr int HUMIDITY_HIGH = 4;
constexpr int TEMPERATURE_LOW = 5;
constexpr int TEMPERATURE_HIGH = 6;

BYTE LowByte(WORD word)
{
    return static_cast<BYTE>(word & 0xFF);
}

// Bits 8-9 of a 10-bit word.
BYTE HighBits(WORD word)
{
    // 0x2A5 gives 2 here and 0xA5 from LowByte; bits 10 to 15 are lost in both.
    return static_cast<BYTE>((word >> 8) & 0x03);
}

// The six alarm words, low bytes: the three high levels then the three low levels, each
// triple external, temperature, humidity.
void AppendHighAlarmBytes(std::vector<BYTE>& packet, const CommandParametersStruct& r)
{
    // The packet puts temperature before humidity, while the record holds humidity first, so the
    // words cannot be copied in index order. Bits 8 and 9 are not sent here; a packet that needs
    // them carries them in a byte of its own.
    packet.push_back(LowByte(r.Values[EXTERNAL_HIGH]));
    packet.push_back(LowByte(r.Values[TEMPERATURE_HIGH]));
    packet.push_back(LowByte(r.Values[HUMIDITY_HIGH]));
}

void AppendLowAlarmBytes(std::vector<BYTE>& packet, const CommandParametersStruct& r)
{
    packet.push_back(LowByte(r.Values[EXTERNAL_LOW]));
    packet.push_back(LowByte(r.Values[TEMPERATURE_LOW]));
    packet.push_back(LowByte(r.Values[HUMIDITY_LOW]));
}

void AppendScheduleBytes(std::vector<BYTE>& packet, const CommandParametersStruct& r)
{
    // Six bytes in a fixed order, with the start hour as it stands. BuildCradleSetupPacket writes
    // these fields itself because it may add a bit to that hour.
    packet.push_back(r.AlarmDelay);
    packet.push_back(r.AlarmDuration);
    packet.push_back(r.WorkdayFromHour);
    packet.push_back(r.WorkdayFromMinute);
    packet.push_back(r.WorkdayToHour);
    packet.push_back(r.WorkdayToMinute);
}

// trunc(factor x value + 0.5) when it fits in limit, else nothing.
std::optional<DWORD> ScaledRounded(double factor, DWORD value, DWORD limit)
{
    const double scaled = factor * static_cast<double>(value) + 0.5;
    // The range is tested before the cast because converting a double that does not fit a DWORD is
    // undefined. The bound is limit + 1 since the cast cuts the fraction: anything below it still
    // ends at limit or less. With factor 0.645 and value 1000, 645.5 becomes 645.
    if (!(scaled >= 0.0 && scaled < static_cast<double>(limit) + 1.0))
        return std::nullopt;
    return static_cast<DWORD>(scaled);
}

} // namespace

// ---------------------------------------------------------------- time field

CPreciseTime EarliestSetupTime()
{
    // The first time that is accepted; only earlier ones are refused. There is no upper bound, so
    // a clock running ahead passes.
    return CPreciseTime(2004, 9, 19, 12, 0, 0);
}

CPreciseTime EarliestWirelessTime()
{
    // Earlier than EarliestSetupTime, so a clock showing 2003 passes for the repeater packet but
    // not for the logger and cradle set-ups.
    return CPreciseTime(2001, 11, 18, 15, 0, 0);
}

TimeFieldForm GetTimeFieldForm(const PacketContext& context, BOOL forLogger)
{
    // Firmware counts only for a logger and the model only for a cradle; BrisolaneFound, tested
    // last, makes the form year-first for either target.
    if (forLogger && IsFirmware10OrLater(context))
        return TimeFieldForm::YearFirst;
    if (!forLogger && context.CradleModel == CRADLE_MODEL_LONG_SETUP)
        return TimeFieldForm::YearFirst;
    if (context.BrisolaneFound)
        return TimeFieldForm::YearFirst;
    return TimeFieldForm::HourFirst;
}

BOOL EncodeTimeField(std::vector<BYTE>& packet, const CPreciseTime& time, TimeFieldForm form)
{
    // Year-first takes six bytes and hour-first seven. 2024-03-05 14:30:00 becomes 24, 3, 5, 14,
    // 30, 0 or 14, 30, 0, 20, 24, 3, 5. The packet is touched only once all checks have passed, so
    // FALSE leaves it as it was.
    PreciseTimeFields f;
    if (!time.GetFields(f))
        return FALSE;
    // The years the program's times hold (up to 29000) leave the century byte only in the
    // hour-first form; a negative year has no two-digit form at all.
    if (f.Year < 0)
        return FALSE;
    // The year is known not to be negative here; the remainder of a negative one would be negative
    // and wrap in the cast.
    const BYTE yearInCentury = static_cast<BYTE>(f.Year % 100);
    if (form == TimeFieldForm::YearFirst) {
        packet.insert(packet.end(), {yearInCentury, static_cast<BYTE>(f.Month), static_cast<BYTE>(f.Day),
                                     static_cast<BYTE>(f.Hour), static_cast<BYTE>(f.Minute),
                                     static_cast<BYTE>(f.Second)});
        return TRUE;
    }
    const int century = f.Year / 100;
    // The century has one byte, so 25599 is the last year this form can hold. The year-first form
    // has no such limit, but 2004 and 2104 look the same in it.
    if (century > 0xFF)
        return FALSE;
    packet.insert(packet.end(), {static_cast<BYTE>(f.Hour), static_cast<BYTE>(f.Minute), static_cast<BYTE>(f.Second),
                                 static_cast<BYTE>(century), yearInCentury, static_cast<BYTE>(f.Month),
                                 static_cast<BYTE>(f.Day)});
    return TRUE;
}

BOOL AppendCheckedTime(std::vector<BYTE>& packet, const CPreciseTime& time, TimeFieldForm form,
                       const CPreciseTime& earliest)
{
    // Building a packet can therefore put a message on the screen. Callers that want a silent
    // refusal must make it before they reach this point.
    if (time < earliest) {
        // OK only: the answer changes nothing, the command stays unconfirmed.
        ShowMessage(PC_CLOCK_MESSAGE, MSG_TYPE_OK);
        return FALSE;
    }
    // This can still fail, without a message, for a time that has no fields or a year the form
    // cannot hold.
    return EncodeTimeField(packet, time, form);
}

BOOL AppendTime(std::vector<BYTE>& packet, const CPreciseTime& time, BOOL forLogger, const PacketContext& context)
{
    // forLogger names the target of the packet; passing the wrong one can select the other form
    // and shift the fields after it by a byte.
    return AppendCheckedTime(packet, time, GetTimeFieldForm(context, forLogger), EarliestSetupTime());
}

BOOL AppendWirelessTime(std::vector<BYTE>& packet, const CPreciseTime& time)
{
    // Takes no context: the form is fixed and does not depend on the firmware or model found.
    return AppendCheckedTime(packet, time, TimeFieldForm::YearFirst, EarliestWirelessTime());
}

// ---------------------------------------------------------------- logger set-up

std::optional<std::vector<BYTE>> BuildSensorsAndIntervalPacket(const CommandParametersStruct& record,
                                                               const PacketContext& context)
{
    // Tested before the time is appended, so an empty sensor mask is refused without the clock
    // message.
    if (record.Sensors == 0)
        return std::nullopt;
    // The short form carries neither alarm levels nor a comment, and no checksum is appended.
    std::vector<BYTE> packet = StartLoggerPacket(SETUP_COMMAND);
    packet.push_back(record.Sensors);
    AppendWord(packet, record.Values[0]);
    if (!AppendTime(packet, CPreciseTime::GetCurrentTime(), TRUE, context))
        return std::nullopt;
    return packet;
}

std::optional<std::vector<BYTE>> BuildLongSetupPacket(const CommandParametersStruct& record, BYTE loggerStatusFlags)
{
    // Sensors 0 sends nothing and shows nothing, whatever the clock says.
    if (record.Sensors == 0)
        return std::nullopt;
    // Read once, so that both time fields agree when no timer start is asked for.
    const CPreciseTime now = CPreciseTime::GetCurrentTime();
    const CPreciseTime earliest = EarliestSetupTime();

    std::vector<BYTE> packet = StartLoggerPacket(SETUP_COMMAND);
    if (!AppendCheckedTime(packet, now, TimeFieldForm::YearFirst, earliest))
        return std::nullopt;
    // The kept bits come from the status passed in, so an outdated status would write old bits
    // back. With status 0x81 and SetupFlags 0x02 the byte is 0x83.
    packet.push_back(static_cast<BYTE>(record.SetupFlags | (loggerStatusFlags & KEPT_STATUS_FLAGS)));
    packet.push_back(record.Sensors);
    AppendWord(packet, record.Values[0]);
    // The levels go as whole words here, so bits 8 and 9 survive, unlike in the packets that send
    // only low bytes.
    AppendWord(packet, record.Values[EXTERNAL_HIGH]);
    AppendWord(packet, record.Values[TEMPERATURE_HIGH]);
    AppendWord(packet, record.Values[HUMIDITY_HIGH]);
    AppendWord(packet, record.Values[EXTERNAL_LOW]);
    AppendWord(packet, record.Values[TEMPERATURE_LOW]);
    AppendWord(packet, record.Values[HUMIDITY_LOW]);
    AppendComment(packet, record.Text);
    // The second time field is present in either case, which keeps the layout the same. With the
    // flag set it holds record.Time, which must pass the same floor as the clock, so an unset
    // start time refuses the packet.
    const bool timerStart = (record.SetupFlags & SETUP_FLAG_TIMER_START) != 0;
    if (!AppendCheckedTime(packet, timerStart ? record.Time : now, TimeFieldForm::YearFirst, earliest))
        return std::nullopt;
    // Comes last, once every field is in place; a field added later must go above it.
    AppendChecksum(packet);
    return packet;
}

std::optional<std::vector<BYTE>> BuildTimerRunPacket(const CPreciseTime& start, const PacketContext& context)
{
    std::vector<BYTE> packet = StartLoggerPacket(TIMER_RUN_COMMAND);
    // The start time is held to the same floor as a clock reading, so a record without a proper
    // start time sends nothing.
    if (!AppendTime(packet, start, TRUE, context))
        return std::nullopt;
    return packet;
}

std::vector<BYTE> BuildAlarmLevelsPacket(const CommandParametersStruct& record, const PacketContext& context)
{
    // Older loggers get the three high levels only. Their low levels are not lost:
    // RecordSentAlarmLevels keeps them in the settings.
    if (!IsFirmware6OrLater(context)) {
        std::vector<BYTE> packet = StartLoggerPacket(ALARM_LEVELS_BELOW6_COMMAND);
        AppendHighAlarmBytes(packet, record);
        return packet;
    }
    std::vector<BYTE> packet = StartLoggerPacket(ALARM_LEVELS_COMMAND);
    AppendHighAlarmBytes(packet, record);
    AppendLowAlarmBytes(packet, record);
    return packet;
}

// ---------------------------------------------------------------- humidity calibration

std::vector<BYTE> BuildRestoreDefaultRHCalibrationPacket(const PacketContext& context, BYTE rFirmware)
{
    // Below firmware 6 the command carries no factors at all.
    if (!IsFirmware6OrLater(context))
        return StartLoggerPacket(RESTORE_RH_BELOW6_COMMAND);
    std::vector<BYTE> packet = StartLoggerPacket(RH_FACTORS_COMMAND);
    // A nonzero rFirmware gets ten zero bytes in place of the factory factors, so the packet has
    // the same length either way.
    if (rFirmware != 0)
        packet.insert(packet.end(), std::size(kDefaultRHFactors), BYTE{0});
    else
        packet.insert(packet.end(), std::begin(kDefaultRHFactors), std::end(kDefaultRHFactors));
    if (IsFirmware10OrLater(context))
        AppendChecksum(packet);
    return packet;
}

std::vector<BYTE> BuildRHCalibrationPacket(const CommandParametersStruct& record)
{
    std::vector<BYTE> packet = StartLoggerPacket(RH_CALIBRATION_COMMAND);
    // Copied as it stands, with no range check and no checksum, unlike the legacy packet with its
    // derived factors.
    packet.insert(packet.end(), std::begin(record.RHCalibration), std::end(record.RHCalibration));
    return packet;
}

std::optional<std::vector<BYTE>> BuildRHCalibrationLegacyPacket(DWORD factorA, DWORD factorB,
                                                                const PacketContext& context)
{
    // A factor the field cannot hold would be cut into another calibration; a negative
    // factor stored in the unsigned record is far above either limit.
    constexpr DWORD maxA = 0xFFFF;
    constexpr DWORD maxB = 0xFFFFFF;
    if (factorA > maxA || factorB > maxB)
        return std::nullopt;
    // For factorA 1000 this gives 645. The multiplier is below 1 and both inputs have passed their
    // limits, so the results fit as well; the test below keeps the dereferences valid.
    const std::optional<DWORD> c = ScaledRounded(0.645, factorA, maxA);
    const std::optional<DWORD> d = ScaledRounded(0.645, factorB, maxB);
    if (!c || !d)
        return std::nullopt;
    std::vector<BYTE> packet = StartLoggerPacket(RH_FACTORS_COMMAND);
    // The widths 2, 3, 2 and 3 add up to the same ten bytes as the restore packet, which uses the
    // same command. For factorA 1000 the first two bytes are 0x03 and 0xE8, and its scaled partner
    // 645 is 0x02 and 0x85.
    AppendBigEndian(packet, factorA, 2);
    AppendBigEndian(packet, factorB, 3);
    AppendBigEndian(packet, *c, 2);
    AppendBigEndian(packet, *d, 3);
    if (IsFirmware10OrLater(context))
        AppendChecksum(packet);
    return packet;
}

// ---------------------------------------------------------------- cradle

std::vector<BYTE> BuildCradleAlarmLevelsPacket(const CommandParametersStruct& record, const PacketContext& context)
{
    // The same command byte as for a logger below firmware 6, but a cradle gets the low levels
    // too: six level bytes, followed by six schedule bytes from model 1 on.
    std::vector<BYTE> packet = StartCradlePacket(ALARM_LEVELS_BELOW6_COMMAND);
    AppendHighAlarmBytes(packet, record);
    AppendLowAlarmBytes(packet, record);
    if (context.CradleModel >= 1)
        AppendScheduleBytes(packet, record);
    return packet;
}

std::optional<std::vector<BYTE>> BuildDailyDownloadTimePacket(BYTE hour, BYTE minute, const PacketContext& context)
{
    std::vector<BYTE> packet = StartCradlePacket(DAILY_DOWNLOAD_TIME_COMMAND);
    // Hour and minute are not range-checked here; the caller must pass a valid time of day.
    packet.push_back(hour);
    packet.push_back(minute);
    // The current time goes along with the download time, so a PC clock that is not set refuses
    // the whole command.
    if (!AppendTime(packet, CPreciseTime::GetCurrentTime(), FALSE, context))
        return std::nullopt;
    return packet;
}

std::optional<std::vector<BYTE>> BuildCradleSensorsAndIntervalPacket(const CommandParametersStruct& record,
                                                                     const PacketContext& context)
{
    if (record.Sensors == 0)
        return std::nullopt;
    // The fields match the logger's short set-up; the packet start and the choice of time form are
    // what differ.
    std::vector<BYTE> packet = StartCradlePacket(SETUP_COMMAND);
    packet.push_back(record.Sensors);
    AppendWord(packet, record.Values[0]);
    if (!AppendTime(packet, CPreciseTime::GetCurrentTime(), FALSE, context))
        return std::nullopt;
    return packet;
}

std::optional<std::vector<BYTE>> BuildCradleSetupPacket(const CommandParametersStruct& record,
                                                        const PacketContext& context)
{
    if (record.Sensors == 0)
        return std::nullopt;
    std::vector<BYTE> packet = StartCradlePacket(SETUP_COMMAND);
    packet.push_back(record.Sensors);
    AppendWord(packet, record.Values[0]);
    AppendDword(packet, record.SerialNumber);
    packet.push_back(record.CradleId);
    if (!AppendTime(packet, CPreciseTime::GetCurrentTime(), FALSE, context))
        return std::nullopt;
    // Only the low eight bits of each level fit this form; the long packet adds the upper two.
    AppendHighAlarmBytes(packet, record);
    AppendLowAlarmBytes(packet, record);
    packet.push_back(record.AlarmDelay);
    packet.push_back(record.AlarmDuration);
    BYTE fromHour = record.WorkdayFromHour;
    // An hour up to 23 needs five bits, which leaves the top bit free to carry the contact: 8 is
    // sent as 0x88. Other models get the plain hour, as they would otherwise be sent a wrong one.
    if (context.CradleModel == CRADLE_MODEL_CONTACT_BIT && record.CradleContactOn != 0)
        fromHour = static_cast<BYTE>(fromHour | 0x80);
    packet.push_back(fromHour);
    packet.push_back(record.WorkdayFromMinute);
    packet.push_back(record.WorkdayToHour);
    packet.push_back(record.WorkdayToMinute);
    AppendComment(packet, record.Text);
    return packet;
}

std::optional<std::vector<BYTE>> BuildCradleSetupLongPacket(const CommandParametersStruct& record,
                                                            const LoggerStatusInfo& loggerStatus)
{
    if (record.Sensors == 0)
        return std::nullopt;
    // Each option has its own bit. Daily download and cradle contact on, with 10-bit samples, give
    // 0x02 + 0x04 + 0x20 = 0x26.
    BYTE flags = 0;
    if (record.DailyDownloadOn != 0)
        flags |= 0x02;
    if (record.CradleContactOn != 0)
        flags |= 0x04;
    if (record.CradleContactAlarmOn != 0)
        flags |= 0x08;
    if (record.CradleContactAlarmState != 0)
        flags |= 0x10;
    // The two format bits exclude each other, and neither is set for 8-bit samples on the other
    // scale. They come from the logger's status and not from the record, so that status must
    // belong to the logger being set up.
    if (loggerStatus.ShortFormat == 0)
        flags |= 0x20;   // 10-bit samples and levels
    else if (loggerStatus.LinearTemperatureScale != 0)
        flags |= 0x40;   // 8-bit, on the linear temperature scale

    const WORD* v = record.Values;
    std::vector<BYTE> packet = StartCradlePacket(SETUP_COMMAND);
    packet.push_back(record.CradleId);
    packet.push_back(flags);
    packet.push_back(record.Sensors);
    AppendWord(packet, v[0]);
    // One byte holds bits 8 and 9 of the three high levels: humidity in bits 2-3, temperature in
    // 4-5, external in 6-7, with bits 0-1 left zero. Upper bits 1, 2 and 3 in that order give 0x04
    // + 0x20 + 0xC0 = 0xE4.
    packet.push_back(static_cast<BYTE>((HighBits(v[HUMIDITY_HIGH]) << 2) | (HighBits(v[TEMPERATURE_HIGH]) << 4) |
                                       (HighBits(v[EXTERNAL_HIGH]) << 6)));
    AppendHighAlarmBytes(packet, record);
    // Packed the same way for the low levels. Each such byte stands right before the three low
    // bytes it completes.
    packet.push_back(static_cast<BYTE>((HighBits(v[HUMIDITY_LOW]) << 2) | (HighBits(v[TEMPERATURE_LOW]) << 4) |
                                       (HighBits(v[EXTERNAL_LOW]) << 6)));
    AppendLowAlarmBytes(packet, record);
    AppendScheduleBytes(packet, record);
    packet.push_back(record.DailyDownloadHour);
    packet.push_back(record.DailyDownloadMinute);
    AppendDword(packet, record.SerialNumber);
    AppendComment(packet, record.Text);
    // The time comes near the end here, after the comment; a refusal throws away everything built
    // so far.
    if (!AppendCheckedTime(packet, CPreciseTime::GetCurrentTime(), TimeFieldForm::YearFirst, EarliestSetupTime()))
        return std::nullopt;
    // Six zero bytes close the fields; they must be in the packet before the checksum is appended.
    packet.insert(packet.end(), 6, BYTE{0});
    AppendChecksum(packet);
    return packet;
}

// ---------------------------------------------------------------- external sensor, wireless, small logger

std::vector<BYTE> BuildExternalSensorSetupPacket(const CommandParametersStruct& record, BOOL toCradle)
{
    // The target changes only the start of the packet; the body is the same for a logger and a
    // cradle.
    std::vector<BYTE> packet =
        toCradle ? StartCradlePacket(EXTERNAL_SENSOR_COMMAND) : StartLoggerPacket(EXTERNAL_SENSOR_COMMAND);
    // The texts have fixed widths, so the fields behind them do not move with the length of a name
    // or unit.
    AppendFixedText(packet, record.ExternalName, EXTERNAL_NAME_WIDTH);
    AppendFixedText(packet, record.ExternalUnit, EXTERNAL_UNIT_WIDTH);
    packet.push_back(record.ExternalFlags);
    // Both digit arrays go out whole, without conversion, so the record must already hold them in
    // the form the device expects.
    packet.insert(packet.end(), std::begin(record.OffsetDigits), std::end(record.OffsetDigits));
    packet.insert(packet.end(), std::begin(record.ScaleDigits), std::end(record.ScaleDigits));
    packet.push_back(record.IconMask);
    packet.push_back(record.BaseType);
    AppendWord(packet, record.RawLow);
    AppendWord(packet, record.RawHigh);
    AppendFixedText(packet, record.OpenText, STATE_TEXT_WIDTH);
    AppendFixedText(packet, record.CloseText, STATE_TEXT_WIDTH);
    AppendChecksum(packet);
    return packet;
}

std::optional<std::vector<BYTE>> BuildRepeaterReceiverSetupPacket(BYTE unitId, BYTE unitFlags)
{
    std::vector<BYTE> packet = StartLoggerPacket(REPEATER_RECEIVER_COMMAND);
    packet.push_back(unitId);
    packet.push_back(unitFlags);
    // The time follows the two unit bytes and is held to the earlier wireless floor.
    if (!AppendWirelessTime(packet, CPreciseTime::GetCurrentTime()))
        return std::nullopt;
    AppendChecksum(packet);
    return packet;
}

std::optional<std::vector<BYTE>> BuildBrisolaneSetupPacket(const CommandParametersStruct& record)
{
    const CPreciseTime earliest = EarliestSetupTime();
    std::vector<BYTE> packet = StartLoggerPacket(SETUP_COMMAND);
    if (!AppendCheckedTime(packet, CPreciseTime::GetCurrentTime(), TimeFieldForm::YearFirst, earliest))
        return std::nullopt;
    // Sent as the record has it: no bits of the logger's status are merged in, and Sensors is not
    // looked at, unlike in BuildLongSetupPacket.
    packet.push_back(record.SetupFlags);
    AppendWord(packet, record.Values[0]);
    // Temperature is the only quantity with levels in this packet, the high one first.
    AppendWord(packet, record.Values[TEMPERATURE_HIGH]);
    AppendWord(packet, record.Values[TEMPERATURE_LOW]);
    AppendComment(packet, record.Text);
    // record.Time is sent whether or not a timer start is flagged, so it must always hold a time
    // at or after the floor.
    if (!AppendCheckedTime(packet, record.Time, TimeFieldForm::YearFirst, earliest))
        return std::nullopt;
    // Nibble 3 with the flag set gives 0x13. The sum keeps the two apart only while the nibble is
    // at most 0x0F.
    packet.push_back(static_cast<BYTE>(record.SetupEchoNibble + (record.SetupEchoFlag != 0 ? 0x10 : 0x00)));
    packet.insert(packet.end(), 4, BYTE{0});
    AppendChecksum(packet);
    return packet;
}

// ---------------------------------------------------------------- the set-up codes

CommandPacket BuildSetupCommandPacket(const CommandParametersStruct& record, const PacketContext& context,
                                      const LoggerStatusInfo& loggerStatus)
{
    const BYTE code = record.CommandCode;
    // Tested before the connection, so a foreign code is reported as NotForDevice even when
    // nothing is connected. Both tests come before any builder runs, so no clock message appears
    // for a command that could not be sent.
    if (!IsSetupPacketCommand(code))
        return CommandPacket{PacketStatus::NotForDevice, {}};
    if (CommandRequiresConnection(code) && !context.Connected)
        return CommandPacket{PacketStatus::NotConnected, {}};

    switch (code) {
    case CMD_SET_SENSORS_AND_INTERVAL:
        // From firmware 10 on, the same command code also carries levels, comment and start time,
        // so the record must have them filled in.
        if (IsFirmware10OrLater(context))
            return CommandPacket::ReadyOrRefused(BuildLongSetupPacket(record, loggerStatus.StatusFlags));
        return CommandPacket::ReadyOrRefused(BuildSensorsAndIntervalPacket(record, context));
    case CMD_TIMER_RUN:
        return CommandPacket::ReadyOrRefused(BuildTimerRunPacket(record.Time, context));
    case CMD_RESTORE_DEFAULT_RH_CALIBRATION:
        return CommandPacket::Ready(BuildRestoreDefaultRHCalibrationPacket(context, loggerStatus.RFirmware));
    case CMD_SET_RH_CALIBRATION:
        return CommandPacket::Ready(BuildRHCalibrationPacket(record));
    case CMD_SET_ALARM_LEVELS:
        return CommandPacket::Ready(BuildAlarmLevelsPacket(record, context));
    case CMD_SET_RH_CALIBRATION_LEGACY:
        return CommandPacket::ReadyOrRefused(BuildRHCalibrationLegacyPacket(record.HumidityFactorA, record.HumidityFactorB, context));
    case CMD_SET_CRADLE_ALARM_LEVELS:
        return CommandPacket::Ready(BuildCradleAlarmLevelsPacket(record, context));
    case CMD_SET_DAILY_DOWNLOAD_TIME:
        return CommandPacket::ReadyOrRefused(BuildDailyDownloadTimePacket(record.DailyDownloadHour, record.DailyDownloadMinute, context));
    case CMD_SET_CRADLE_SENSORS_AND_INTERVAL:
        return CommandPacket::ReadyOrRefused(BuildCradleSensorsAndIntervalPacket(record, context));
    case CMD_SETUP_CRADLE:
        // Model 4 and above take the long form; the contact bit in the start hour exists only in
        // the short one.
        if (context.CradleModel >= CRADLE_MODEL_LONG_SETUP)
            return CommandPacket::ReadyOrRefused(BuildCradleSetupLongPacket(record, loggerStatus));
        return CommandPacket::ReadyOrRefused(BuildCradleSetupPacket(record, context));
    case CMD_EXTERNAL_SENSOR_SETUP:
        return CommandPacket::Ready(BuildExternalSensorSetupPacket(record, FALSE));
    case CMD_CRADLE_EXTERNAL_SENSOR_SETUP:
        return CommandPacket::Ready(BuildExternalSensorSetupPacket(record, TRUE));
    case CMD_REPEATER_RECEIVER_SETUP:
        return CommandPacket::ReadyOrRefused(BuildRepeaterReceiverSetupPacket(record.UnitId, record.UnitFlags));
    case CMD_SETUP_BRISOLANE:
        return CommandPacket::ReadyOrRefused(BuildBrisolaneSetupPacket(record));
    default:
        // Reached by a code that IsSetupPacketCommand accepts but that has no builder above.
        return CommandPacket{PacketStatus::NotForDevice, {}};
    }
}

BOOL OpensCalibrationProgress(BYTE code)
{
    // Restoring the default factors is not among these codes, although it writes calibration too.
    return (code == CMD_SET_RH_CALIBRATION || code == CMD_SET_RH_CALIBRATION_LEGACY) ? TRUE : FALSE;
}

void RecordSentAlarmLevels(const StatusContext& ctx, const CommandParametersStruct& record,
                           const PacketContext& context)
{
    // ctx is const, but the status it refers to is not: the levels are written straight into the
    // shared status.
    LoggerStatusInfo& status = ctx.LoggerStatus;
    const BYTE externalType = status.ExternalSensorType;
    // Converts only the low byte, because that is what the alarm packet carried: a level of 0x1A5
    // is recorded as 0xA5.
    auto sent = [&record](int index) { return static_cast<short>(LowByte(record.Values[index])); };

    // The external sensor needs its own raw kind for high and low alarms, while temperature and
    // humidity convert like readings. Slots 0 to 2 hold the high levels in packet order, 3 to 5
    // the low ones.
    status.AlarmLevels[0] = ConvertRawToValue(ctx, externalType, sent(EXTERNAL_HIGH), RAW_HIGH_ALARM);
    status.AlarmLevels[1] = ConvertRawToValue(ctx, SENSOR_TEMPERATURE, sent(TEMPERATURE_HIGH), RAW_READING);
    status.AlarmLevels[2] = ConvertRawToValue(ctx, SENSOR_HUMIDITY, sent(HUMIDITY_HIGH), RAW_READING);

    // Below firmware 6 slots 3 to 5 are left as they were, since no low levels were sent.
    if (IsFirmware6OrLater(context)) {
        status.AlarmLevels[3] = ConvertRawToValue(ctx, externalType, sent(EXTERNAL_LOW), RAW_LOW_ALARM);
        status.AlarmLevels[4] = ConvertRawToValue(ctx, SENSOR_TEMPERATURE, sent(TEMPERATURE_LOW), RAW_READING);
        status.AlarmLevels[5] = ConvertRawToValue(ctx, SENSOR_HUMIDITY, sent(HUMIDITY_LOW), RAW_READING);
    }
    // Without settings the status is still updated; only the storing is skipped.
    if (ctx.Settings == nullptr)
        return;
    if (!IsFirmware6OrLater(context)) {
        // These loggers keep no low levels: the status decoding reads them back from here.
        SensorTypeTable& rows = ctx.Settings->SensorTypes;
        // The external type comes from the logger's status and may lie outside the table, so it is
        // checked. The two built-in sensors are indexed directly and must have their rows.
        if (externalType < rows.size())
            rows[externalType].Code = LowByte(record.Values[EXTERNAL_LOW]);
        rows[SENSOR_TEMPERATURE].Code = LowByte(record.Values[TEMPERATURE_LOW]);
        rows[SENSOR_HUMIDITY].Code = LowByte(record.Values[HUMIDITY_LOW]);
    }
    ctx.Settings->Save();
}

// ---------------------------------------------------------------- enqueue-only records

namespace {

CommandParametersStruct CommandOf(BYTE code)
{
    // Everything but the code keeps the defaults of the structure, so a caller fills in only what
    // its command uses.
    CommandParametersStruct record;
    record.CommandCode = code;
    return record;
}

} // namespace

CommandParametersStruct MakeCradleWakeUpCommand()
{
    return CommandOf(CMD_CRADLE_WAKE_UP);
}

CommandParametersStruct MakeLookForCradleCommand()
{
    return CommandOf(CMD_LOOK_FOR_CRADLE);
}

CommandParametersStruct MakeGetStatusCommand()
{
    return CommandOf(CMD_GET_STATUS);
}

CommandParametersStruct MakeDailyDownloadTimeCommand(BYTE hour, BYTE minute)
{
    // BuildSetupCommandPacket later passes these two fields to BuildDailyDownloadTimePacket; the
    // current time is added there, when the packet is built, and not when the record is made.
    CommandParametersStruct record = CommandOf(CMD_SET_DAILY_DOWNLOAD_TIME);
    record.DailyDownloadHour = hour;
    record.DailyDownloadMinute = minute;
    return record;
}

CommandParametersStruct MakeSetCradleIdCommand(BYTE id)
{
    CommandParametersStruct record = CommandOf(CMD_SET_CRADLE_ID);
    record.CradleId = id;
    return record;
}

CommandParametersStruct MakeSetCradleCommentCommand(const std::string& comment)
{
    CommandParametersStruct record = CommandOf(CMD_SET_CRADLE_COMMENT);
    record.Text = comment;
    return record;
}

std::optional<CommandParametersStruct> MakeSetTemperatureOffsetCommand(double offset)
{
    // Range-checked before narrowing to float; EncodeHundredths refuses the rest.
    if (!(std::fabs(offset) < 256.0))
        return std::nullopt;
    // The negated comparison above also refuses NaN, which compares false with everything; 256 and
    // -256 are refused as well.
    BYTE whole = 0;
    BYTE hundredths = 0;
    if (!EncodeHundredths(static_cast<float>(offset), whole, hundredths))
        return std::nullopt;
    CommandParametersStruct record = CommandOf(CMD_SET_TEMPERATURE_OFFSET);
    // Decoded back from the two bytes, so the record holds the value they can express and not the
    // finer one asked for.
    record.TemperatureOffset = DecodeHundredths(whole, hundredths);
    return record;
}
