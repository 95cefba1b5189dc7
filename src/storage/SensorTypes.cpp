/*
 * Fills the table of sensor type texts and conversion values and the table of axis ranges, both
 * indexed by type code. BuildSensorTypeTable writes every row and finishes with
 * ApplySensorTypeVariant, which can also run alone to switch the texts of row 4. The free
 * functions work on the tables passed to them; the CSettings methods at the end apply them to the
 * settings' own tables.
 */
#include "storage/SensorTypes.h"
#include "storage/Settings.h"

namespace {

const char* const ROW4_DESCRIPTION_OLD = "Ext. Temperature -50 - 100°C";
const char* const ROW4_SHORT_NAME_OLD = "Temp. -50 - 100°C";
const char* const ROW4_DESCRIPTION_NEW = "Ext. Temperature -50 - 110°C";
const char* const ROW4_SHORT_NAME_NEW = "Temp. -50 - 110°C";
// Firmware from which the external temperature sensor reaches 110°C.
constexpr BYTE ROW4_NEW_RANGE_FIRMWARE = 10;

// Offset comes before gain in the parameter list, so take care when editing the number pairs in
// the table. The contact texts are left empty; ContactRow adds them.
SensorTypeStruct Row(const char* loggerName, const char* loggerUnit, const char* description, const char* shortName,
                     const char* unit, BYTE code, BYTE converted = 0, double offset = 0.0, double gain = 0.0,
                     BYTE hardwareCode = 0)
{
    SensorTypeStruct row;
    row.LoggerName = loggerName;
    row.LoggerUnit = loggerUnit;
    row.Description = description;
    row.ShortName = shortName;
    row.Unit = unit;
    row.Code = code;
    row.Converted = converted;
    row.Offset = offset;
    row.Gain = gain;
    row.HardwareCode = hardwareCode;
    return row;
}

SensorTypeStruct ContactRow(const char* description, const char* shortName)
{
    SensorTypeStruct row = Row("", "", description, shortName, "", 0);
    row.OpenText = "Open";
    row.CloseText = "Close";
    return row;
}

}  // namespace

// Each row is replaced as a whole, so Code values stored since the last build are lost. Use
// ApplySensorTypeVariant where they must survive.
void BuildSensorTypeTable(SensorTypeTable& rows, BYTE variant)
{
    rows[0] = Row("", "", "Empty", "Empty", "", 0);
    rows[1] = Row("", "", "Temperature", "", "°C", 0xF1);
    rows[2] = Row("", "", "Humidity", "", "%", 0);
    rows[3] = ContactRow("Cradle Contact", "");
    rows[4] = Row("", "", ROW4_DESCRIPTION_OLD, ROW4_SHORT_NAME_OLD, "°C", 0);
    rows[5] = ContactRow("Ext. Contact", "Contact");
    rows[6] = Row("Current", "mA", "Ext. Current 0 - 20mA", "Current", "mA", 0, 0, 0.0, 0.02281, 0x80);
    rows[7] = Row("Voltage", "V", "Ext. Voltage 0 - 10V", "Voltage 10V", "V", 0, 0, 0.0, 0.01152, 0x40);
    rows[8] = Row("Light", "lx", "Ext. Light 0 - 5000lx", "Light", "lx", 0x28, 1, 0.0, 6.0, 0);
    // With value = raw x Gain + Offset, a raw count of 400 gives 400 x 0.029 - 5.79 = 5.81 pH.
    rows[9] = Row("pH", "pH", "Ext. pH 0 - 14pH", "pH", "pH", 0x39, 1, -5.79, 0.029, 0x10);
    rows[10] = Row("Temp. -10 - 10°C", "°C", "Ext. Temperature -10 - 10°C", "Temp. -10 - 10°C", "°C", 0, 1, -18.8,
                   0.05391, 1);
    rows[11] = Row("Temp. -100 - 120°C", "°C", "Ext. Temperature -100 - 120°C", "Temp. -100 - 120°C", "°C", 0, 1,
                   -225.0, 0.5413, 1);
    rows[12] = Row("Conductivity", "mS", "Ext. Conductivity 0 - 20mS", "Conductivity", "mS", 0, 1, -0.3, 0.02302,
                   0x20);
    rows[13] = Row("Voltage -5 - 5V", "V", "Ext. Voltage -5 - 5", "Voltage 5V", "V", 0, 1, -5.0, 0.01134, 0x40);
    rows[14] = Row("Distance 0 - 6m", "m", "Ext. Distance 0 - 6m", "Distance", "m", 0, 0, 0.0, 0.00669, 0);
    // Holds the same values as row 1; only the index tells the two apart.
    rows[15] = Row("", "", "Temperature", "", "°C", 0xF1);
    // Has to come after the rows are filled, because row 4 is first written with the texts for the
    // lower range.
    ApplySensorTypeVariant(rows, variant);
}

// Works in both directions: a variant below 10 puts the "-50 - 100°C" texts back after a higher
// one had changed them.
void ApplySensorTypeVariant(SensorTypeTable& rows, BYTE variant)
{
    const bool newRange = variant >= ROW4_NEW_RANGE_FIRMWARE;
    rows[SENSOR_EXTERNAL_TEMPERATURE].Description = newRange ? ROW4_DESCRIPTION_NEW : ROW4_DESCRIPTION_OLD;
    rows[SENSOR_EXTERNAL_TEMPERATURE].ShortName = newRange ? ROW4_SHORT_NAME_NEW : ROW4_SHORT_NAME_OLD;
}

void GetDefaultSensorScaleRange(BYTE type, double* pMin, double* pMax)
{
    // The starting values serve types without a case, such as type 1, and each case sets only what
    // it needs: humidity changes just the upper end and becomes 0 to 100. Type 4 stays at -50 to
    // 100 whatever the firmware variant, since that affects only texts.
    double low = 0.0;
    double high = 10.0;
    switch (type) {
    case SENSOR_HUMIDITY: high = 100.0; break;
    case SENSOR_CRADLE_CONTACT:
    case SENSOR_EXTERNAL_CONTACT: high = 1.0; break;
    case SENSOR_EXTERNAL_TEMPERATURE: low = -50.0; high = 100.0; break;
    case SENSOR_CURRENT:
    case SENSOR_CONDUCTIVITY: high = 20.0; break;
    case SENSOR_LIGHT: high = 5000.0; break;
    case SENSOR_PH: high = 14.0; break;
    case SENSOR_TEMPERATURE_MINUS10_10: low = -10.0; high = 10.0; break;
    case SENSOR_TEMPERATURE_MINUS100_120: low = -100.0; high = 120.0; break;
    case SENSOR_VOLTAGE_5V: low = -5.0; high = 5.0; break;
    case SENSOR_DISTANCE: high = 6.0; break;
    case SENSOR_TEMPERATURE_BRISOLANE: low = -40.0; high = 80.0; break;
    default: break;
    }
    // Either pointer may be null when the caller wants just one end of the range.
    if (pMin)
        *pMin = low;
    if (pMax)
        *pMax = high;
}

void ResetSensorScaleRanges(ScaleRangeTable& ranges)
{
    // Starts at 1, so the range of the empty type 0 keeps whatever it held.
    for (int type = 1; type < SENSOR_TYPE_COUNT; ++type)
        GetDefaultSensorScaleRange(static_cast<BYTE>(type), &ranges[type].Min, &ranges[type].Max);
}

bool IsKnownSensorTypeCode(WORD type)
{
    // Codes 16 to 198 and those above 214 are refused. A code accepted here may still lie outside
    // the 16-row tables, so it must not be used as an index without a check of its own.
    return type < SENSOR_TYPE_COUNT || type == SENSOR_EXTERNAL_CUSTOM ||
           (type >= SENSOR_USER_DEFINED_FIRST && type <= SENSOR_USER_DEFINED_LAST);
}

// ---------------------------------------------------------------- the settings' tables

void CSettings::InitSensorTypes(BYTE nVariant)
{
    // Touches row 4 only, so the alarm levels kept in Code survive a change of variant.
    ApplySensorTypeVariant(SensorTypes, nVariant);
}

void CSettings::ResetSensorTypes()
{
    // Variant 6 is below the firmware limit of 10, so a reset leaves row 4 with the 100°C texts
    // until InitSensorTypes is called with a higher variant.
    BuildSensorTypeTable(SensorTypes, 6);
}

void CSettings::GetDefaultScaleRange(BYTE type, double* pMin, double* pMax)
{
    GetDefaultSensorScaleRange(type, pMin, pMax);
}

void CSettings::ResetScaleRanges()
{
    ResetSensorScaleRanges(ScaleRanges);
}
