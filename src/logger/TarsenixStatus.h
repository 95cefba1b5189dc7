#pragma once
// The records the protocol engine keeps of the devices it talks to: the last logger
// status, the last cradle status, the last wireless-unit status, and the downloaded
// channels. The receive state machine writes the type and model bytes; the decoders fill
// the rest. Default member values are the construction values; CTarsenix::ResetLoggerStatus
// and CTarsenix::ResetCradleStatus apply the reset values.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"

#include <optional>
#include <string>
#include <vector>

// Order of the six alarm levels: external high, temperature high, humidity high, external
// low, temperature low, humidity low. Raw words: external low/high, humidity low/high,
// temperature low/high.
constexpr int ALARM_LEVEL_COUNT = 6;

// Definition of an external input, as a logger or a cradle reports it.
struct ExternalSensorInfo {
    std::string Name;
    std::string Unit;
    BYTE Flags = 0;
    double Offset = 0.0;
    double Scale = 0.0;
    BYTE IconMask = 0;
    WORD RawLow = 0;
    WORD RawHigh = 0;
    std::string OpenText;
    std::string CloseText;
    BYTE BaseType = 0;
};

struct LoggerStatusInfo {
    BYTE ShortFormat = 1;            // last status used the short or middle form
    BYTE LoggerType = 0;             // type byte of the last EB 90 or small-logger status
    WORD Interval = 0;               // seconds
    std::string Comment;
    WORD ShortSampleCount = 0;
    float AlarmLevels[ALARM_LEVEL_COUNT] = {999999.0f, 50.0f, 100.0f, -999999.0f, -50.0f, 0.0f};
    WORD RawAlarmLevels[ALARM_LEVEL_COUNT] = {};
    float BatteryLevel = 0.0f;
    double FirmwareVersion = 0.0;
    DWORD SerialNumber = 0;
    BYTE ChannelCount = 0;
    BYTE ChannelSensorTypes[4] = {};
    BYTE ExternalSensorType = 0;
    BYTE ExternalOn = 0;
    BYTE HumidityOn = 0;
    BYTE HumidityAvailable = 0;      // also set when a receiver answers
    BYTE TemperatureOn = 0;
    float RealTimeExternal = 0.0f;
    float RealTimeHumidity = 0.0f;
    float RealTimeTemperature = 0.0f;
    BYTE SensorByte = 0;
    BYTE Celsius = 1;
    DWORD HumidityFactoryAltA = 0;
    DWORD HumidityFactoryAltB = 0;
    BYTE UserSensorSlot = 0xFF;      // 0-14; 15 or more: none
    BYTE LoggingState = 0;           // 0 stopped, 1 logging, 2 cyclic, 3 waiting to start
    BYTE CyclicMode = 0;
    BYTE StatusFlags = 0;
    BYTE IRPrintEnabled = 0;
    BYTE IRPrintInterval = 0;
    BYTE PushToRun = 0;
    CPreciseTime LastSampleTime {2002, 6, 17, 16, 58, 0};
    DWORD NumberOfSamples = 0;
    BYTE RFirmware = 0;
    ExternalSensorInfo ExternalSensor;
    BYTE MatchedExternalType = 199;
    BYTE CalibrationBytes[4] = {};
    DWORD HumidityFactoryA = 0;
    DWORD HumidityFactoryB = 0;
    BYTE LinearTemperatureScale = 0;
    BYTE BatteryPercent = 0;
    BYTE BrisolaneMode = 0;          // the small logger model is connected
    float LowAlarmInUnit = 0.0f;
    float HighAlarmInUnit = 0.0f;
    BYTE MemoryCode = 0;
    BYTE FirmwareCode = 0;
    double TemperatureOffset = 0.0;
    BYTE SetupEchoNibble = 0;
    BYTE SetupEchoFlag = 0;
    BYTE AcknowledgeFlag = 0;
};

struct CradleStatusInfo {
    BYTE CradleType = 0;             // type byte of the last BE 09 frame
    BYTE CradleModel = 0;            // 0-4
    BYTE CradleId = 1;
    BYTE SensorByte = 0;
    WORD Interval = 0;
    float AlarmLevels[ALARM_LEVEL_COUNT] = {999999.0f, 50.0f, 100.0f, -999999.0f, -50.0f, 0.0f};
    WORD RawAlarmLevels[ALARM_LEVEL_COUNT] = {};
    float SupplyVoltage = 0.0f;
    float BatteryLevel = 0.0f;
    BYTE AlarmDelay = 0;
    BYTE AlarmDuration = 0;
    BYTE WorkdayFromHour = 0;
    BYTE WorkdayFromMinute = 0;
    BYTE WorkdayToHour = 0;
    BYTE WorkdayToMinute = 0;
    BYTE DailyDownloadHour = 0;
    BYTE DailyDownloadMinute = 0;
    BYTE DailyDownloadTimeKnown = 0;
    std::string Comment;
    DWORD NumberOfSamples = 0;
    DWORD SerialNumber = 0;
    BYTE CurrentPacketNumber = 0;
    BYTE CradleContactAlarmOn = 0;
    BYTE CradleContactAlarmState = 0;
    CPreciseTime CradleClock;
    BYTE CradleContactOn = 0;
    BYTE DailyDownloadFlag = 0;
    BYTE TenBitSamples = 0;
    BYTE CradleFirmware = 0;
    ExternalSensorInfo ExternalSensor;
    BYTE CradleLinearTemperatureScale = 0;
};

// Kinds of wireless unit.
constexpr BYTE WIRELESS_RECEIVER = 0;
constexpr BYTE WIRELESS_TRANSMITTER = 1;
constexpr BYTE WIRELESS_REPEATER = 2;

struct WirelessUnitStatusInfo {
    double FirmwareVersion = 0.0;
    BYTE UnitId = 0;
    BYTE Flags = 0;
    BYTE CelsiusUnits = 0;
    BYTE BeeperOn = 0;
    CPreciseTime Clock;
    BYTE UnitKind = WIRELESS_RECEIVER;
    BYTE TransmissionsEnabled = 0;
};

// One downloaded channel: sample numbers, values and the runs of missing samples. The
// arrays pass to whoever takes them; a record without arrays has none.
struct ChannelDataInfo {
    std::optional<std::vector<float>> Times;
    std::optional<std::vector<float>> Values;
    std::vector<PlotGapStruct> Gaps;
};
