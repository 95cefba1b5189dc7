#pragma once
// Everything of the protocol engine that the status decoders and the sample conversions
// read or write, named explicitly: the three status records, the device flags they test
// or set, the connected logger's calibration record, the small-logger table in use, the
// settings (sensor-type table, logger-id records, CSV logging switch), the user-defined
// sensor store, and the engine services a decoder calls on its way (notifications, the
// calibration store, cradle logs, the daily-download poll).
//
// The engine builds a context over its own members (a handful of references, cheap to
// make for each call) and passes it to every decoder and conversion; the context itself
// holds no state.
#include "logger/CradleStatus.h"
#include "logger/LoggerStatus.h"
#include "platform/Types.h"
#include "storage/SensorTypes.h"
#include "storage/TarsenixSensorsCalibrationInfo.h"

#include <span>
#include <string>

class CSettings;
class CSensorsDefinition;

// A small-logger breakpoint table: raw reading at k - 40 degrees C for k = 0, 1, ...
using BrisolaneBreakpointTable = std::span<const WORD>;

// The engine's side of what a decoder sets off.
class IStatusDecodeHost {
public:
    virtual ~IStatusDecodeHost() = default;
    // A status reported a serial number other than the one held (WM_LOGGER_STATUS_DECODED,
    // wParam 0, lParam 0); sent before the new number is stored.
    virtual void OnLoggerStatusDecoded() {}
    // New real-time readings are in the logger status (WM_REALTIME_READING, 0, 0).
    virtual void OnRealTimeReading() {}
    // The calibration store's record for that serial number (created and saved when missing).
    virtual CTarsenixSensorsCalibrationInfo GetLoggerCalibration(DWORD serialNumber)
    {
        return CTarsenixSensorsCalibrationInfo(static_cast<int>(serialNumber));
    }
    // CSV logging is on: one line for the cradle log of that id (1-200).
    virtual void WriteCradleLog(short cradleId, const std::string& text)
    {
        (void)cradleId;
        (void)text;
    }
    // CSV logging is off: close every open cradle log file and end the logging period
    // (nothing to do when none is open).
    virtual void StopCradleLogging() {}
    // A cradle or the receiver offers a daily download (the cradle status is decoded).
    virtual void StartDailyDownloadPoll() {}
};

// What the sample conversions read, and nothing they could write: the two status records,
// the receiver flag, the connected logger's calibration, the small-logger table, the
// settings' sensor-type table and the user-defined sensors. Made from a StatusContext or
// from the engine's records read-only (CTarsenix::Conversion).
struct ConversionContext {
    const LoggerStatusInfo& LoggerStatus;
    const CradleStatusInfo& CradleStatus;
    const BYTE& ReceiverFound;
    const CTarsenixSensorsCalibrationInfo& CalibrationInfo;
    const BrisolaneBreakpointTable& BrisolaneTable;
    const CSettings* Settings;                          // may be null: built-in sensor types
    const CSensorsDefinition* SensorsDefinition;        // may be null: no user sensors
};

struct StatusContext {
    LoggerStatusInfo& LoggerStatus;
    CradleStatusInfo& CradleStatus;
    WirelessUnitStatusInfo& WirelessStatus;
    BYTE& ReceiverFound;               // the daily-download receiver answered
    BYTE& BrisolaneFound;              // the small logger answered (read only)
    BYTE& NoDailyData;                 // the receiver has no samples for a daily download
    CTarsenixSensorsCalibrationInfo& CalibrationInfo;   // of the connected logger
    BrisolaneBreakpointTable& BrisolaneTable;           // small-logger table in use
    WORD& BrisolaneMemorySize;
    std::string& BrisolaneSerialText;
    CSettings* Settings;               // may be null: built-in sensor types, no CSV logging
    const CSensorsDefinition* SensorsDefinition;        // may be null: no user sensors
    IStatusDecodeHost& Host;

    // The part of it the conversions read.
    operator ConversionContext() const
    {
        return ConversionContext{LoggerStatus,   CradleStatus, ReceiverFound,    CalibrationInfo,
                                 BrisolaneTable, Settings,     SensorsDefinition};
    }
};

// The sensor-type table the conversions use: the settings' table, or the built-in rows
// while no settings are known.
const SensorTypeTable& SensorTypesOf(const ConversionContext& ctx);
inline const SensorTypeTable& SensorTypesOf(const StatusContext& ctx)
{
    return SensorTypesOf(static_cast<ConversionContext>(ctx));
}
