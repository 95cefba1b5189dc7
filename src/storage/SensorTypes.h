#pragma once
// The built-in sensor types: one row per type code 0-15 with its names, unit, contact
// texts, the raw low alarm level last sent for it and, for the external analog kinds, the
// texts by which a logger reports them and the conversion values their set-up sends; and
// one default axis range per type. The settings own both tables (CSettings::SensorTypes,
// CSettings::ScaleRanges); the functions here fill them.
#include "platform/Types.h"

#include <array>
#include <string>

// Sensor type codes.
constexpr WORD SENSOR_NONE = 0;
constexpr WORD SENSOR_TEMPERATURE = 1;
constexpr WORD SENSOR_HUMIDITY = 2;
constexpr WORD SENSOR_CRADLE_CONTACT = 3;
constexpr WORD SENSOR_EXTERNAL_TEMPERATURE = 4;
constexpr WORD SENSOR_EXTERNAL_CONTACT = 5;
constexpr WORD SENSOR_CURRENT = 6;
constexpr WORD SENSOR_VOLTAGE_10V = 7;
constexpr WORD SENSOR_LIGHT = 8;
constexpr WORD SENSOR_PH = 9;
constexpr WORD SENSOR_TEMPERATURE_MINUS10_10 = 10;
constexpr WORD SENSOR_TEMPERATURE_MINUS100_120 = 11;
constexpr WORD SENSOR_CONDUCTIVITY = 12;
constexpr WORD SENSOR_VOLTAGE_5V = 13;
constexpr WORD SENSOR_DISTANCE = 14;
constexpr WORD SENSOR_TEMPERATURE_BRISOLANE = 15;
constexpr WORD SENSOR_EXTERNAL_CUSTOM = 199;
constexpr WORD SENSOR_USER_DEFINED_FIRST = 200;   // user-defined sensor slot 0
constexpr WORD SENSOR_USER_DEFINED_LAST = 214;    // slot 14

// Rows of the sensor-type table and of the scale-range table (index = type code).
constexpr int SENSOR_TYPE_COUNT = 16;

// One row of the sensor-type table.
struct SensorTypeStruct {
    std::string LoggerName;    // name by which a logger reports an external sensor of this kind (6-14)
    std::string LoggerUnit;    // unit by which a logger reports it (6-14)
    std::string Description;   // name of the type, given to downloaded channels and shown in lists
    std::string ShortName;     // short name of the kind
    std::string Unit;          // unit of the type's values
    BYTE Code = 0;             // raw low alarm level last sent (loggers whose status has no low levels)
    std::string OpenText;      // text of contact state 0 (types 3 and 5)
    std::string CloseText;     // text of contact state 1
    BYTE Converted = 0;        // flag byte sent with the external-sensor set-up
    double Offset = 0.0;       // conversion from raw counts: value = raw x Gain + Offset
    double Gain = 0.0;
    BYTE HardwareCode = 0;     // hardware code sent with the external-sensor set-up
};

// The axis range of one sensor type.
struct ScaleRangeStruct {
    double Min = 0.0;
    double Max = 0.0;
};

using SensorTypeTable = std::array<SensorTypeStruct, SENSOR_TYPE_COUNT>;
using ScaleRangeTable = std::array<ScaleRangeStruct, SENSOR_TYPE_COUNT>;

// Every row to its built-in values; variant is the whole part of the logger's firmware
// (below 10: row 4 reads "-50 - 100°C", 10 or more: "-50 - 110°C").
void BuildSensorTypeTable(SensorTypeTable& rows, BYTE variant);

// Only the firmware-dependent texts of row 4 (Description and ShortName); every other
// field, stored codes and contact texts included, stays as it is.
void ApplySensorTypeVariant(SensorTypeTable& rows, BYTE variant);

// The built-in axis range of a sensor type (0 to 10 for any type without its own range).
void GetDefaultSensorScaleRange(BYTE type, double* pMin, double* pMax);

// Types 1 to 15 to their built-in ranges; entry 0 is not touched.
void ResetSensorScaleRanges(ScaleRangeTable& ranges);

// A code that names a sensor type: 0-15, 199 or a user-defined sensor 200-214.
bool IsKnownSensorTypeCode(WORD type);
