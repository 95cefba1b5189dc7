/*
 * Holds the status records and lends them out by reference, so decoders write straight into them
 * while conversions only read.
 */
#include "logger/StatusRecords.h"

CStatusRecords::CStatusRecords()
{
    ResetLogger();
    ResetCradle();
}

void CStatusRecords::TakeCalibration(const CTarsenixSensorsCalibrationInfo& record)
{
    CalibrationInfo = record;
    // Keeps the status's slot in step with the calibration record just stored.
    LoggerStatus.UserSensorSlot = CalibrationInfo.Flag;
}

void CStatusRecords::ResetLogger()
{
    ::ResetLoggerStatus(LoggerStatus);
}

void CStatusRecords::ResetCradle()
{
    ::ResetCradleStatus(CradleStatus);
}

StatusContext CStatusRecords::Context(CSettings* settings, const CSensorsDefinition* sensors, IStatusDecodeHost& host)
{
    // Filled by position, so the order must match StatusContext's members; the references must not
    // outlive this object.
    return StatusContext{LoggerStatus,    CradleStatus,     WirelessStatus,  Devices.Receiver, Devices.Brisolane,
                         NoDaily,         CalibrationInfo,  SmallTable,      SmallMemorySize,  SmallSerialText,
                         settings,        sensors,          host};
}

ConversionContext CStatusRecords::Conversion(const CSettings* settings, const CSensorsDefinition* sensors) const
{
    // Binds const references only, which lets a const object supply it.
    return ConversionContext{LoggerStatus, CradleStatus, Devices.Receiver, CalibrationInfo,
                             SmallTable,   settings,     sensors};
}
