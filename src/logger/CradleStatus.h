#pragma once
// What a cradle, the daily-download receiver and the wireless units say about themselves:
// the cradle status record (which also carries the logger standing in the cradle), the
// wireless-unit status record, and their decoders.
//
// As with the logger statuses, the decoders get the body that the receive state machine
// framed as a bounded span and the engine's members through the StatusContext; parts of
// a body that a short frame does not hold are not read.
//
// Field names of other readers map onto this record as follows: StatusType is CradleType,
// Model is CradleModel, FirmwareByte is CradleFirmware, CradleBatteryVoltage is
// SupplyVoltage, LoggerBatteryVoltage is BatteryLevel, AlarmDurationIndex is
// AlarmDuration, ContactOn is CradleContactOn, ContactAlarmOn is CradleContactAlarmOn,
// ContactAlarmOnClose is CradleContactAlarmState, DailyDownloadOn is DailyDownloadTimeKnown,
// DailyDownloadUnavailable is DailyDownloadFlag, LoggerComment is Comment and
// LoggerSerialNumber is SerialNumber.
#include "core/PreciseTime.h"
#include "logger/LoggerStatus.h"
#include "platform/Types.h"

#include <cstddef>
#include <span>
#include <string>

struct StatusContext;

// Body sizes by cradle model (the receive state machine's lengths).
constexpr std::size_t CRADLE_STATUS_MODEL0_SIZE = 45;
constexpr std::size_t CRADLE_STATUS_MODEL1_SIZE = 61;
constexpr std::size_t CRADLE_STATUS_MODEL23_SIZE = 64;
constexpr std::size_t CRADLE_STATUS_MODEL4_SIZE = 131;
constexpr std::size_t RECEIVER_STATUS_SIZE = 75;
// Where the cradle's real-time reading starts in a status whose type low nibble is 5.
constexpr std::size_t CRADLE_REALTIME_OFFSET = 57;
// Bytes of the EB 80 wireless status body after the type byte (the last is its checksum).
constexpr std::size_t WIRELESS_STATUS_SIZE = 11;

// Cradle ids.
constexpr BYTE CRADLE_ID_FIRST = 1;
constexpr BYTE CRADLE_ID_LAST = 200;

// Kinds of wireless unit.
constexpr BYTE WIRELESS_RECEIVER = 0;
constexpr BYTE WIRELESS_TRANSMITTER = 1;
constexpr BYTE WIRELESS_REPEATER = 2;

// The cradle (or receiver) as its last status described it; "kept" fields are not
// touched by ResetCradleStatus.
struct CradleStatusInfo {
    BYTE CradleType = 0;              // type byte of the last BE 09 frame (stored by the parser)
    BYTE CradleModel = 0;             // 0-4 (stored by the parser)
    BYTE CradleId = 1;                // 1-200
    BYTE SensorByte = 0;              // of the logger in the cradle
    WORD Interval = 0;
    // Same order as LoggerStatusInfo::AlarmLevels.
    float AlarmLevels[ALARM_LEVEL_COUNT] = {999999.0f, 50.0f, 100.0f, -999999.0f, -50.0f, 0.0f};
    // External low, external high, humidity low, humidity high, temperature low,
    // temperature high. Kept.
    WORD RawAlarmLevels[ALARM_LEVEL_COUNT] = {0, 0, 0, 0, 0, 0};
    float SupplyVoltage = 0.0f;       // 1.2 / reference byte x 255
    float BatteryLevel = 0.0f;        // battery byte x SupplyVoltage / 255
    BYTE AlarmDelay = 0;
    BYTE AlarmDuration = 0;           // above 180 stored as 5
    BYTE WorkdayFromHour = 0;
    BYTE WorkdayFromMinute = 0;
    BYTE WorkdayToHour = 0;
    BYTE WorkdayToMinute = 0;
    BYTE DailyDownloadHour = 0;
    BYTE DailyDownloadMinute = 0;
    BYTE DailyDownloadTimeKnown = 0;  // show DailyDownloadHour/Minute rather than the slot of the base time
    std::string Comment;              // of the logger in the cradle
    DWORD NumberOfSamples = 0;        // samples per channel the receiver holds for a daily download
    DWORD SerialNumber = 0;           // of the logger in the cradle
    BYTE CurrentPacketNumber = 0;     // daily-download packet number
    BYTE CradleContactAlarmOn = 0;    // kept
    BYTE CradleContactAlarmState = 0; // kept
    CPreciseTime CradleClock;         // receiver's form, models 2 and 3; kept
    BYTE CradleContactOn = 0;         // kept
    BYTE DailyDownloadFlag = 0;       // the set-up dialog disables its daily-download time controls
    BYTE TenBitSamples = 0;           // model 4: samples and raw levels are 10-bit; kept
    BYTE CradleFirmware = 0;          // model 4: firmware version x 10; kept
    ExternalSensorInfo ExternalSensor;   // kept
    BYTE CradleLinearTemperatureScale = 0;   // model 4; kept
};

// The last EB 80 status; each one overwrites all of it.
struct WirelessUnitStatusInfo {
    double FirmwareVersion = 0.0;
    BYTE UnitId = 0;
    BYTE Flags = 0;
    BYTE CelsiusUnits = 0;            // NOT Flags bit 0
    BYTE BeeperOn = 0;                // NOT Flags bit 1
    CPreciseTime Clock;
    BYTE UnitKind = WIRELESS_RECEIVER;
    BYTE TransmissionsEnabled = 0;    // NOT Flags bit 2
};

// The reset values of the record; the fields marked kept stay.
void ResetCradleStatus(CradleStatusInfo& status);

// BE 09 status of cradle models 0 to 3 (CradleStatus.CradleType and CradleModel already
// stored). FALSE, nothing changed, for a body shorter than the 45 bytes of model 0;
// model 1-3 fields are read only when the body holds them.
BOOL DecodeCradleStatus(const StatusContext& ctx, std::span<const BYTE> body);

// BE 09 status of model 4 (131 bytes) or the receiver's 75-byte form. FALSE, nothing
// changed, for a body shorter than its 26-byte head; later parts are read only when the
// body holds them.
BOOL DecodeCradleStatusLong(const StatusContext& ctx, std::span<const BYTE> body);

// EB 80 status: the 11 bytes after the type byte (the checksum byte is not read; at
// least 10 bytes). FALSE, nothing changed, when shorter.
BOOL DecodeWirelessUnitStatus(const StatusContext& ctx, std::span<const BYTE> body);

// The cradle's AlarmLevels from its RawAlarmLevels, with the logger's external type and,
// for a user-defined sensor on the external input, its gain and offset.
void ConvertCradleAlarmLevels(const StatusContext& ctx);

// The real-time reading a status of type low nibble 5 carries: the body from byte 57 on,
// empty when the body ends before it (DecodeRealTimeReading then refuses it).
std::span<const BYTE> CradleRealTimeReading(std::span<const BYTE> body);

// Two upper-case hexadecimal digits and a blank per byte.
std::string HexDump(std::span<const BYTE> bytes);
