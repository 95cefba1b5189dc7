#pragma once
// What a logger says about itself: the logger status record of the protocol engine and
// the decoders of the three status forms (the main logger's short and middle forms, its
// long form, the small logger's status), the external-sensor definition block, the
// sensor byte and the real-time reading.
//
// The decoders are plain functions over a frame body that the receive state machine has
// already framed: they get the body as a bounded span and read nothing outside it (a
// body shorter than its form needs is refused and changes nothing), and everything of
// the engine they read or write comes through the StatusContext (StatusContext.h).
//
// Field names of other readers map onto this record as follows: RunMode is LoggingState,
// RevisionR is RFirmware, HumidityInstalled is HumidityAvailable, BatteryVoltage is
// BatteryLevel (volts), the small logger's BatteryLevel is BatteryPercent,
// BrisolaneLowAlarm/BrisolaneHighAlarm are LowAlarmInUnit/HighAlarmInUnit,
// ConfigNibble/ConfigBit are SetupEchoNibble/SetupEchoFlag, ExternalSensorName and
// ExternalSensorUnit are ExternalSensor.Name and ExternalSensor.Unit, and
// TemperatureReading/HumidityReading/ExternalReading are the RealTime... fields.
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

struct StatusContext;

// The six alarm levels and raw words of a status.
constexpr int ALARM_LEVEL_COUNT = 6;

// Sizes of the bodies the receive state machine hands over.
constexpr std::size_t LOGGER_STATUS_SHORT_SIZE = 49;    // EB 90, type below 0x10
constexpr std::size_t LOGGER_STATUS_MIDDLE_SIZE = 61;   // EB 90, type 0x10-0x1F
constexpr std::size_t LOGGER_STATUS_LONG_SIZE = 138;    // EB 90, type 0x20 and above
// Bytes the decoders read of each form (the rest of a body is not used).
constexpr std::size_t LOGGER_STATUS_LONG_USED = 130;
constexpr std::size_t BRISOLANE_STATUS_USED = 58;
// The external-sensor definition block and the receiver's short definition.
constexpr std::size_t EXTERNAL_SENSOR_BLOCK_SIZE = 58;
constexpr std::size_t RECEIVER_SHORT_DEFINITION_SIZE = 32;
// Real-time readings: three bytes (8-bit form) or three big-endian words.
constexpr std::size_t REALTIME_READING_SHORT_SIZE = 3;
constexpr std::size_t REALTIME_READING_LONG_SIZE = 6;

// Where DecodeExternalSensorBlock puts a definition.
constexpr BYTE EXTERNAL_TARGET_LOGGER = 0;
constexpr BYTE EXTERNAL_TARGET_CRADLE = 1;
constexpr BYTE EXTERNAL_TARGET_RECEIVER = 2;

// Logging states of the flags byte.
constexpr BYTE LOGGING_STOPPED = 0;
constexpr BYTE LOGGING_RUNNING = 1;
constexpr BYTE LOGGING_CYCLIC = 2;
constexpr BYTE LOGGING_WAITING = 3;   // timer run: waiting to start

// UserSensorSlot: no user-defined sensor on the external input (15 or more).
constexpr BYTE USER_SLOT_NONE = 0xFF;

// Definition of an external input as a logger or a cradle reports it. A reading of such
// an input (sensor type 199) is raw x Scale + Offset.
struct ExternalSensorInfo {
    std::string Name;
    std::string Unit;
    BYTE Flags = 0;          // bit 3 offset negative, bit 4 scale negative, bits 0-2 decimal shift
    double Offset = 0.0;
    double Scale = 0.0;
    BYTE IconMask = 0;
    WORD RawLow = 0;
    WORD RawHigh = 0;
    std::string OpenText;
    std::string CloseText;
    BYTE BaseType = 0;
};

// The connected logger as its last status described it. Fields marked "kept" are not
// touched by ResetLoggerStatus and hold what the last status that carried them said.
struct LoggerStatusInfo {
    BYTE ShortFormat = 1;             // 1: short or middle form (8-bit samples); 0: long form or small logger
    BYTE LoggerType = 0;              // type byte of the last EB 90 or E5 A5 5A frame (stored by the parser)
    WORD Interval = 0;                // seconds
    std::string Comment;
    WORD ShortSampleCount = 0;        // samples per channel (short and middle forms)
    // External high, temperature high, humidity high, external low, temperature low,
    // humidity low, in engineering units.
    float AlarmLevels[ALARM_LEVEL_COUNT] = {999999.0f, 50.0f, 100.0f, -999999.0f, -50.0f, 0.0f};
    // Raw words: external low, external high, humidity low, humidity high, temperature
    // low, temperature high. Kept.
    WORD RawAlarmLevels[ALARM_LEVEL_COUNT] = {0, 0, 0, 0, 0, 0};
    float BatteryLevel = 0.0f;        // volts
    double FirmwareVersion = 0.0;
    DWORD SerialNumber = 0;
    BYTE ChannelCount = 0;
    BYTE ChannelSensorTypes[4] = {0, 0, 0, 0};
    BYTE ExternalSensorType = 0;      // 0: external input off
    BYTE ExternalOn = 0;
    BYTE HumidityOn = 0;
    BYTE HumidityAvailable = 0;       // the logger has a humidity sensor
    BYTE TemperatureOn = 0;
    float RealTimeExternal = 0.0f;
    float RealTimeHumidity = 0.0f;
    float RealTimeTemperature = 0.0f;
    BYTE SensorByte = 0;
    BYTE Celsius = 1;
    DWORD HumidityFactoryAltA = 0;    // 16-bit form
    DWORD HumidityFactoryAltB = 0;    // 24-bit form
    BYTE UserSensorSlot = USER_SLOT_NONE;   // 0-14 from the calibration record; kept
    BYTE LoggingState = LOGGING_STOPPED;
    BYTE CyclicMode = 0;              // kept
    BYTE StatusFlags = 0;             // raw flags of the long and small-logger forms; kept
    BYTE IRPrintEnabled = 0;          // kept
    BYTE IRPrintInterval = 0;         // kept
    BYTE PushToRun = 0;               // kept
    CPreciseTime LastSampleTime{2002, 6, 17, 16, 58, 0};
    DWORD NumberOfSamples = 0;        // samples per channel (long and small-logger forms)
    BYTE RFirmware = 0;               // the " R" firmware variant; kept
    ExternalSensorInfo ExternalSensor;   // kept
    BYTE MatchedExternalType = 199;    // built-in type 6-14 the definition equals, else 199; kept
    BYTE CalibrationBytes[4] = {0, 0, 0, 0};   // kept
    DWORD HumidityFactoryA = 0;       // one-byte forms; kept
    DWORD HumidityFactoryB = 0;
    BYTE LinearTemperatureScale = 0;  // 8-bit temperatures on the linear scale; kept
    BYTE BatteryPercent = 0;          // small logger; kept
    BYTE BrisolaneMode = 0;           // small logger connected (set by detection); kept
    float LowAlarmInUnit = 0.0f;      // small logger, in its own unit; kept
    float HighAlarmInUnit = 0.0f;
    BYTE MemoryCode = 0;              // small logger; kept
    BYTE FirmwareCode = 0;            // small logger; kept
    double TemperatureOffset = 0.0;   // small logger: added to every converted temperature; kept
    BYTE SetupEchoNibble = 0;         // small logger: sent back by its set-up; kept
    BYTE SetupEchoFlag = 0;
    BYTE AcknowledgeFlag = 0;         // small logger: flags bit 6; kept
};

// The reset values of the record; the fields marked kept stay.
void ResetLoggerStatus(LoggerStatusInfo& status);

// EB 90 status of a type below 0x20 (LoggerStatus.LoggerType already stored): the short
// form (type high nibble 0, at least 49 bytes) or the middle form (high nibble 1, at
// least 61 bytes). A body equal to the receiver's fixed reply sets ReceiverFound and
// HumidityAvailable and nothing else. FALSE, nothing changed, when the body is too short
// for its form.
BOOL DecodeLoggerStatus(const StatusContext& ctx, std::span<const BYTE> body);

// EB 90 status of type 0x20 and above: the 138-byte long form (at least 130 bytes read).
BOOL DecodeLoggerStatusLong(const StatusContext& ctx, std::span<const BYTE> body);

// E5 A5 5A status; body[0] is the type byte. At least 58 bytes; a shorter body is dropped.
BOOL DecodeBrisolaneStatus(const StatusContext& ctx, std::span<const BYTE> body);

// Why a status body cannot come from a logger (nothing when it can), checked against the
// ranges its own fields give before anything of it is taken: the firmware lies in the range
// of its form (short 0.0 or 2.0, middle 6.0 to 7.6, long 10 to 99, small logger 1.00 to
// 9.09); the sample count fits the memory of the channels the sensor byte names
// (GetLoggerMemoryCapacity; the small logger 8000 or 16000) and, when there are samples, the
// newest one's time is a date and time of day; the comment is text (0x20 and above but
// 0x7F, or 0x00 as padding). The receiver's fixed answer passes as it is. type: the EB 90
// type byte.
std::optional<std::string> LoggerStatusFault(BYTE type, std::span<const BYTE> body);
// The same for the small logger's status (body[0] is the type byte).
std::optional<std::string> BrisolaneStatusFault(std::span<const BYTE> body);

// The 58-byte definition block into the logger's (target 0) or the cradle's (1, 2)
// ExternalSensor; target 2 with bit 5 of the cradle's SensorByte reads the receiver's
// 32-byte short definition instead. FALSE, nothing changed, when the span is too short.
BOOL DecodeExternalSensorBlock(const StatusContext& ctx, std::span<const BYTE> block, BYTE target);

// The sensor byte: SensorByte, the channel flags, ExternalSensorType, ChannelCount and
// ChannelSensorTypes of the logger status.
void DecodeSensorByte(const StatusContext& ctx, BYTE sensorByte, BOOL fromCradle);

// The built-in type 6-14 that the logger's (or the cradle's) external definition equals,
// else 199; also stored in MatchedExternalType.
BYTE MatchExternalSensorType(const StatusContext& ctx, BOOL fromCradle);

// The three real-time readings (3 bytes with ShortFormat set, else 3 big-endian words),
// then the real-time notification. FALSE, nothing changed and nothing sent, when the span
// is shorter than the form needs.
BOOL DecodeRealTimeReading(const StatusContext& ctx, std::span<const BYTE> reading);

// CalibrationInfo = the calibration store's record for LoggerStatus.SerialNumber;
// UserSensorSlot = its slot byte.
void LoadSensorCalibration(const StatusContext& ctx);

// whole + (hundredths AND 0x7F) / 100, negated when bit 7 of hundredths is set.
float DecodeHundredths(BYTE whole, BYTE hundredths);
