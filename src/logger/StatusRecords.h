#pragma once
// The protocol engine's records of the devices it talks to: the last logger, cradle and
// wireless-unit statuses, the connected logger's calibration record, the sensor types the
// set-up offers, what the small logger's status set (its breakpoint table, memory size and
// serial text), and which devices answered on the open port.
//
// The status decoders and the sample conversions work on these records through a context
// made for each call (StatusContext.h); everything else reads them.
#include "logger/CradleStatus.h"
#include "logger/LoggerStatus.h"
#include "logger/SampleConversion.h"
#include "logger/StatusContext.h"
#include "platform/Types.h"
#include "storage/TarsenixSensorsCalibrationInfo.h"

#include <string>
#include <vector>

class CSettings;
class CSensorsDefinition;

// Which devices answered on the open port.
struct FoundDevices {
    BYTE Tarsenix = 0;
    BYTE Brisolane = 0;
    BYTE Cradle = 0;
    BYTE WirelessUnit = 0;
    BYTE Receiver = 0;
    BYTE Connected = 0;   // a device answered on the open port
};

class CStatusRecords {
public:
    CStatusRecords();
    CStatusRecords(const CStatusRecords&) = delete;
    CStatusRecords& operator=(const CStatusRecords&) = delete;

    const LoggerStatusInfo& Logger() const { return LoggerStatus; }
    LoggerStatusInfo& Logger() { return LoggerStatus; }
    const CradleStatusInfo& Cradle() const { return CradleStatus; }
    CradleStatusInfo& Cradle() { return CradleStatus; }
    const WirelessUnitStatusInfo& Wireless() const { return WirelessStatus; }
    WirelessUnitStatusInfo& Wireless() { return WirelessStatus; }
    const FoundDevices& Found() const { return Devices; }
    FoundDevices& Found() { return Devices; }

    // The calibration record of the connected logger.
    const CTarsenixSensorsCalibrationInfo& Calibration() const { return CalibrationInfo; }
    // Takes the calibration store's record of the logger the status names; its user-sensor
    // slot goes into the logger status.
    void TakeCalibration(const CTarsenixSensorsCalibrationInfo& record);

    // The sensor types the set-up offers (entry 0 "Empty").
    const SensorTypeList& SensorTypes() const { return Types; }
    void SetSensorTypes(SensorTypeList list) { Types = std::move(list); }

    // The receiver holds no samples for a daily download.
    BYTE NoDailyData() const { return NoDaily; }
    // What the small logger's status set.
    BrisolaneBreakpointTable BrisolaneTable() const { return SmallTable; }
    WORD BrisolaneMemorySize() const { return SmallMemorySize; }
    const std::string& BrisolaneSerialText() const { return SmallSerialText; }

    // The defaults of the two status records.
    void ResetLogger();
    void ResetCradle();

    // The decoders' context over these records.
    StatusContext Context(CSettings* settings, const CSensorsDefinition* sensors, IStatusDecodeHost& host);
    // The conversions' context, read-only.
    ConversionContext Conversion(const CSettings* settings, const CSensorsDefinition* sensors) const;

private:
    friend class CEngineInternals;

    LoggerStatusInfo LoggerStatus;
    CradleStatusInfo CradleStatus;
    WirelessUnitStatusInfo WirelessStatus;
    FoundDevices Devices;
    CTarsenixSensorsCalibrationInfo CalibrationInfo;
    SensorTypeList Types;
    BYTE NoDaily = 0;
    BrisolaneBreakpointTable SmallTable = BrisolaneFirstTable();
    WORD SmallMemorySize = 16000;
    std::string SmallSerialText;
};
