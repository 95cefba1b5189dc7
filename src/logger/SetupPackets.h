#pragma once
// The long set-up packets of the command set: logger set-up (both firmware forms), timer
// run, alarm levels, the humidity calibrations, the cradle packets (alarm levels, daily
// download time, sensors and interval, set-up of models 0-3 and of model 4), the external
// sensor definition, the receiver/repeater set-up and the small logger's set-up; the time
// field they carry with its PC-clock check; the side effects of the alarm-level command;
// and the records of the enqueue-only engine operations.
//
// As with LoggerPackets.h, everything here is plain code over explicit inputs. The engine
// asks BuildCommandPacket first; when that answers PacketStatus::SetupPacket it asks
// BuildSetupCommandPacket with the same record and context and the logger status. Only a
// Ready answer is written. Around the write the engine does what belongs to it:
//   - CMD_SET_RH_CALIBRATION and CMD_SET_RH_CALIBRATION_LEGACY (OpensCalibrationProgress):
//     WM_FETCH_PROGRESS with FETCH_PROGRESS_OPEN | FETCH_PROGRESS_CALIBRATION and lParam
//     100 to the notification window, before the packet;
//   - CMD_SET_ALARM_LEVELS: RecordSentAlarmLevels, before the packet.
// Nothing of this is done for an answer other than Ready.
//
// The time field reads the PC clock through CPreciseTime::GetCurrentTime (the platform
// clock), once per packet. When the clock is earlier than the earliest time the packet may
// carry, the PC-clock message is shown (OK only) and nothing is built; whatever button or
// close box ends the message, the answer is the same, so the dispatcher's next try shows
// it again.
#include "core/PreciseTime.h"
#include "logger/CommandParameters.h"
#include "logger/LoggerPackets.h"
#include "logger/LoggerStatus.h"
#include "platform/Types.h"

#include <optional>
#include <string>
#include <vector>

struct StatusContext;

// ---------------------------------------------------------------- time field

// "Failed.\nYour PC clock is not set properly.\nPlease set your PC clock before trying to
// send setup again."
extern const char* const PC_CLOCK_MESSAGE;

// The earliest times a time field may carry: 2004-09-19 12:00:00 for loggers and cradles,
// 2001-11-18 15:00:00 for the wireless units (local time).
CPreciseTime EarliestSetupTime();
CPreciseTime EarliestWirelessTime();

constexpr std::size_t TIME_FIELD_YEAR_FIRST_SIZE = 6;
constexpr std::size_t TIME_FIELD_HOUR_FIRST_SIZE = 7;

enum class TimeFieldForm : BYTE {
    YearFirst,   // year mod 100, month, day, hour, minute, second
    HourFirst,   // hour, minute, second, century (year / 100), year mod 100, month, day
};

// The form of a field for the logger (forLogger TRUE) or the cradle: year first for a
// logger of firmware 10.0 or later, for a cradle of model 4, and whenever the small logger
// is present; hour first otherwise.
TimeFieldForm GetTimeFieldForm(const PacketContext& context, BOOL forLogger);

// The field of time in that form, without the clock check. FALSE, nothing appended, for a
// time whose status is not valid, and in the hour-first form for a century above 255.
BOOL EncodeTimeField(std::vector<BYTE>& packet, const CPreciseTime& time, TimeFieldForm form);

// The clock check, then the field. A time earlier than earliest (tick counts compared):
// the PC-clock message, FALSE, nothing appended. A time EncodeTimeField refuses: FALSE,
// nothing appended, no message.
BOOL AppendCheckedTime(std::vector<BYTE>& packet, const CPreciseTime& time, TimeFieldForm form,
                       const CPreciseTime& earliest);

// The logger's or cradle's field (GetTimeFieldForm, EarliestSetupTime).
BOOL AppendTime(std::vector<BYTE>& packet, const CPreciseTime& time, BOOL forLogger, const PacketContext& context);
// The wireless units' field: year first, EarliestWirelessTime.
BOOL AppendWirelessTime(std::vector<BYTE>& packet, const CPreciseTime& time);

// ---------------------------------------------------------------- packets by form
// Each builder gives the packet, or nothing: Sensors 0 in a set-up (no message), a time
// field that failed (the PC-clock message when the clock was the reason), or a value the
// packet cannot carry. Builders with a time field read the PC clock once.

// Logger below firmware 10 (code 02): EB 92 0F, sensors, interval, time field now for the
// logger; 13 bytes (12 with the small logger present).
std::optional<std::vector<BYTE>> BuildSensorsAndIntervalPacket(const CommandParametersStruct& record,
                                                               const PacketContext& context);

// Logger from firmware 10 (code 02), 64 bytes: EB 92 0F, time now, SetupFlags with bits 0,
// 6 and 7 of the logger's StatusFlags, sensors, interval, six alarm words, comment, Time
// (SetupFlags bit 4) or the same time now, checksum. Both time fields are year first.
std::optional<std::vector<BYTE>> BuildLongSetupPacket(const CommandParametersStruct& record, BYTE loggerStatusFlags);

// Timer run (code 08): EB 92 A5 and the logger's field of the start time; 10 or 9 bytes.
std::optional<std::vector<BYTE>> BuildTimerRunPacket(const CPreciseTime& start, const PacketContext& context);

// Alarm levels (code 0C), each word as its low byte: below firmware 6.0 EB 92 0A and the
// three high levels; from 6.0 EB 92 35 and the six levels.
std::vector<BYTE> BuildAlarmLevelsPacket(const CommandParametersStruct& record, const PacketContext& context);

// Restore the default humidity calibration (code 0A): EB 92 75 below firmware 6.0; from
// 6.0 EB 92 34 and ten bytes (zeros for a logger whose status sets RFirmware), checksummed
// from firmware 10.
std::vector<BYTE> BuildRestoreDefaultRHCalibrationPacket(const PacketContext& context, BYTE rFirmware);

// Humidity calibration (code 0B): EB 92 70 and the four bytes.
std::vector<BYTE> BuildRHCalibrationPacket(const CommandParametersStruct& record);

// Legacy humidity calibration (code 11): EB 92 34, A (2 bytes), B (3 bytes), C = 0.645 A
// rounded (2 bytes), D = 0.645 B rounded (3 bytes), checksummed from firmware 10. Nothing
// for an A above 0xFFFF or a B above 0xFFFFFF (this includes every negative value stored
// in the record's unsigned fields).
std::optional<std::vector<BYTE>> BuildRHCalibrationLegacyPacket(DWORD factorA, DWORD factorB,
                                                                const PacketContext& context);

// Cradle alarm levels (code 14): BE 29 0A, the six levels as low bytes, and from cradle
// model 1 the delay, the duration and the working-day window; 9 or 15 bytes.
std::vector<BYTE> BuildCradleAlarmLevelsPacket(const CommandParametersStruct& record, const PacketContext& context);

// Daily-download time (code 15): BE 29 22, hour, minute, time now for the cradle.
std::optional<std::vector<BYTE>> BuildDailyDownloadTimePacket(BYTE hour, BYTE minute, const PacketContext& context);

// Cradle sensors and interval (code 16): BE 29 0F, sensors, interval, time now for the cradle.
std::optional<std::vector<BYTE>> BuildCradleSensorsAndIntervalPacket(const CommandParametersStruct& record,
                                                                     const PacketContext& context);

// Cradle set-up, models 0-3 (code 17): 62 bytes (61 with the small logger present).
std::optional<std::vector<BYTE>> BuildCradleSetupPacket(const CommandParametersStruct& record,
                                                        const PacketContext& context);

// Cradle set-up, model 4 (code 17): 73 bytes. The cradle flags byte reads the logger
// status: bit 5 for the long status form (ShortFormat 0), bit 6 instead for the short form
// of a logger that reports its one-byte factory humidity values (LinearTemperatureScale).
std::optional<std::vector<BYTE>> BuildCradleSetupLongPacket(const CommandParametersStruct& record,
                                                            const LoggerStatusInfo& loggerStatus);

// External-sensor definition (codes 1D, 1E): EB 92 or BE 29, A1, the 58 definition bytes,
// checksum; 62 bytes.
std::vector<BYTE> BuildExternalSensorSetupPacket(const CommandParametersStruct& record, BOOL toCradle);

// Receiver/repeater set-up (code 1F): EB 92 79, unit id, flags, wireless time now, checksum.
std::optional<std::vector<BYTE>> BuildRepeaterReceiverSetupPacket(BYTE unitId, BYTE unitFlags);

// Small-logger set-up (code 25), 60 bytes: EB 92 0F, time now, flags, interval, high and
// low alarm words, comment, Time, the echo byte, four zeros, checksum.
std::optional<std::vector<BYTE>> BuildBrisolaneSetupPacket(const CommandParametersStruct& record);

// ---------------------------------------------------------------- the set-up codes

// The packet of a set-up code (IsSetupPacketCommand) for the device in context, with the
// Connected gate of the command table first: Ready with the bytes, NotConnected, Refused
// when a builder above gave nothing, NotForDevice for any other code.
CommandPacket BuildSetupCommandPacket(const CommandParametersStruct& record, const PacketContext& context,
                                      const LoggerStatusInfo& loggerStatus);

// TRUE for the codes whose packet goes after the calibration progress window is opened.
BOOL OpensCalibrationProgress(BYTE code);

// What a sent alarm-level command leaves behind, done before each write of its packet:
// the logger status's AlarmLevels from the low bytes sent (the external pair with the
// logger's ExternalSensorType, low with flag 0 and high with flag 1; temperature as type
// 1 and humidity as type 2); below firmware 6.0 only the three high levels, and the three
// low bytes, which that packet does not carry, go into the Code of the settings'
// sensor-type rows (the external type's row when it has one, rows 1 and 2); then the
// settings are saved. Without settings only the status is updated.
void RecordSentAlarmLevels(const StatusContext& ctx, const CommandParametersStruct& record,
                           const PacketContext& context);

// ---------------------------------------------------------------- enqueue-only records

CommandParametersStruct MakeCradleWakeUpCommand();
CommandParametersStruct MakeLookForCradleCommand();
CommandParametersStruct MakeGetStatusCommand();
CommandParametersStruct MakeDailyDownloadTimeCommand(BYTE hour, BYTE minute);
CommandParametersStruct MakeSetCradleIdCommand(BYTE id);
CommandParametersStruct MakeSetCradleCommentCommand(const std::string& comment);
// TemperatureOffset is the offset as the logger will report it: through the hundredths
// pair and back. Nothing for an offset the pair cannot carry (not a number, 256 or more).
std::optional<CommandParametersStruct> MakeSetTemperatureOffsetCommand(double offset);
