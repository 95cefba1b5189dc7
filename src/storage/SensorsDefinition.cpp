/*
 * Keeps a fixed table of user-defined sensors in step with a binary file and turns each one's two
 * calibration points into linear coefficients and raw limits. The constructor frees the slots and
 * loads the file; AddSensor claims a slot, SetSensor fills it and ComputeCoefficients derives the
 * rest, which Save also does for used slots. Loading restores Gain and Offset but not what is
 * derived from them, so RecomputeAll has to follow a load, or a change of the sensor-type table,
 * before Scale and the raw limits are used. Used decides which slots count; a free one may still
 * hold old fields.
 */
#include "storage/SensorsDefinition.h"

#include "core/CommonHelpers.h"
#include "platform/Archive.h"
#include "platform/ProgramFolder.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace {

constexpr double CAUSE_GENERIC = 1;
constexpr double CAUSE_END_OF_FILE = 3;

constexpr BYTE BASE_CONTACT = 5;
constexpr BYTE BASE_CURRENT = 6;
constexpr BYTE BASE_VOLTAGE = 7;

void TraceCrash(double cause)
{
    TraceLog("Sensor definition serialize crash : " + FormatNumber(cause, 3));
}

bool IsBaseType(BYTE type)
{
    return type == BASE_CONTACT || type == BASE_CURRENT || type == BASE_VOLTAGE;
}

// A raw value truncated toward zero and kept in 16 bits, as the logger holds it.
WORD ToRawWord(double v)
{
    // Converting a non-finite or out-of-range double to an integer is undefined in C++, hence the
    // two exits with 0. The signed 64-bit step lets negatives wrap: -1.7 becomes -1 and then
    // 0xFFFF, while 65537.9 becomes 1.
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    constexpr double limit = 9.0e18;   // inside the 64-bit range
    if (v > limit || v < -limit)
        return 0;
    return static_cast<WORD>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) & 0xFFFFu);
}

}  // namespace

CSensorsDefinition::CSensorsDefinition()
{
    FileName = (GetProgramFolder() / FILE_NAME).string();
    for (int s = 0; s < DEFINED_SENSOR_SLOTS; ++s) {
        RemoveSensor(static_cast<BYTE>(s));
        Sensors[s].OffsetCopy = 0.0;
        Sensors[s].Scale = 0.0;
    }
    // Runs last: it needs FileName, and slots the file does not deliver keep the free state set
    // above.
    Load();
}

BOOL CSensorsDefinition::SlotUsed(int nSlot) const
{
    return nSlot >= 0 && nSlot < DEFINED_SENSOR_SLOTS && Used[nSlot] != 0;
}

void CSensorsDefinition::RemoveSensor(BYTE nSlot)
{
    if (nSlot >= DEFINED_SENSOR_SLOTS)
        return;
    DefinedSensorStruct& s = Sensors[nSlot];
    s.Name = "Empty";
    s.Unit.clear();
    s.BaseType = 0;
    s.BaseValue1 = s.BaseValue2 = 0.0;
    s.Value1 = s.Value2 = 0.0;
    s.Gain = 1.0;
    s.Offset = 0.0;
    s.OpenText.clear();
    s.CloseText.clear();
    s.IconMask = 0;
    s.IconIndex = 0;
    s.RawLow = s.RawHigh = 0;
    Used[nSlot] = 0;
}

DefinedSensorStruct* CSensorsDefinition::GetSensor(int nSlot)
{
    // The pointer leads into the fixed array and stays valid as long as this object lives. A free
    // slot yields one too, so SlotUsed has to be asked separately.
    return nSlot >= 0 && nSlot < DEFINED_SENSOR_SLOTS ? &Sensors[nSlot] : nullptr;
}

const DefinedSensorStruct* CSensorsDefinition::GetSensor(int nSlot) const
{
    return nSlot >= 0 && nSlot < DEFINED_SENSOR_SLOTS ? &Sensors[nSlot] : nullptr;
}

BYTE CSensorsDefinition::AddSensor(const std::string& strName)
{
    for (int slot = 0; slot < DEFINED_SENSOR_SLOTS; ++slot) {
        if (Used[slot] != 0)
            continue;
        DefinedSensorStruct& s = Sensors[slot];
        s.Name = strName;
        s.Unit.clear();
        s.OpenText.clear();
        s.CloseText.clear();
        s.BaseType = 0;
        // With both base values equal, ComputeCoefficients returns FALSE for the new sensor until
        // SetSensor supplies two different ones.
        s.BaseValue1 = s.BaseValue2 = 0.0;
        s.Value1 = s.Value2 = 0.0;
        Used[slot] = 1;
        return static_cast<BYTE>(slot);
    }
    return NO_FREE_SENSOR_SLOT;
}

void CSensorsDefinition::SetSensor(WORD nSlot, const std::string& name, const std::string& unit, BYTE baseType,
                                   double baseValue1, double baseValue2, double value1, double value2,
                                   const std::string& openText, const std::string& closeText, BYTE iconIndex)
{
    // A free slot is refused, so AddSensor has to come first. Gain, Offset and the raw limits
    // still belong to the previous points until ComputeCoefficients or Save runs.
    if (nSlot >= DEFINED_SENSOR_SLOTS || Used[nSlot] == 0)
        return;
    DefinedSensorStruct& s = Sensors[nSlot];
    s.Name = name;
    s.Unit = unit;
    s.BaseType = baseType;
    s.BaseValue1 = baseValue1;
    s.BaseValue2 = baseValue2;
    s.Value1 = value1;
    s.Value2 = value2;
    s.OpenText = openText;
    s.CloseText = closeText;
    s.IconIndex = iconIndex;
    s.IconMask = GetIconMask(iconIndex);
}

BYTE CSensorsDefinition::GetIconMask(BYTE iconIndex)
{
    // 0x02 is left out of the sequence, so the mask cannot be had by shifting 1 by the index.
    switch (iconIndex) {
    case 1: return 0x01;
    case 2: return 0x04;
    case 3: return 0x08;
    case 4: return 0x10;
    case 5: return 0x20;
    case 6: return 0x40;
    case 7: return 0x80;
    default: return 0;
    }
}

BOOL CSensorsDefinition::ComputeCoefficients(short nSlot)
{
    if (nSlot < 0 || nSlot >= DEFINED_SENSOR_SLOTS)
        return FALSE;
    DefinedSensorStruct& s = Sensors[nSlot];
    // Two points on one base value give no line: keep the coefficients the sensor had.
    const double span = s.BaseValue2 - s.BaseValue1;
    if (span == 0.0)
        return FALSE;
    // Example: 4 and 20 mA standing for 0 and 100 give a gain of 100 / 16 = 6.25 and an offset of
    // 0 - 4 x 6.25 = -25.
    const double gain = (s.Value2 - s.Value1) / span;
    const double offset = s.Value1 - s.BaseValue1 * gain;
    // A tiny span or huge values can overflow the division. The test comes before the first
    // assignment, so a failure leaves the sensor as it was.
    if (!std::isfinite(gain) || !std::isfinite(offset))
        return FALSE;
    s.Gain = gain;
    s.Offset = offset;
    DeriveScaleAndLimits(s);
    return TRUE;
}

void CSensorsDefinition::RecomputeAll()
{
    for (int slot = 0; slot < DEFINED_SENSOR_SLOTS; ++slot) {
        if (Used[slot] != 0)
            DeriveScaleAndLimits(Sensors[slot]);
    }
}

// Scale: the user value of one raw step (full scale over 883 steps), rounded to a decimal
// step that suits the size of the range. Raw limits: the base values in raw counts.
void CSensorsDefinition::DeriveScaleAndLimits(DefinedSensorStruct& s) const
{
    // Set ahead of the type check, so it follows Offset even for a type that gets no scale.
    s.OffsetCopy = s.Offset;
    if (!IsBaseType(s.BaseType)) {
        // Only contact, current and voltage inputs carry user-defined sensors.
        s.Scale = 0.0;
        s.RawLow = s.RawHigh = 0;
        return;
    }

    double fullScale = 1.0;
    if (s.BaseType == BASE_VOLTAGE)
        fullScale = s.Gain * 10.0 + s.Offset;
    else if (s.BaseType == BASE_CURRENT)
        fullScale = s.Gain * 20.0 + s.Offset;
    const double range = fullScale - s.Offset;
    const double magnitude = std::fabs(range);
    double factor = 1000.0;
    if (magnitude < 10.0)
        factor = 1000000.0;
    else if (magnitude < 100.0)
        factor = 100000.0;
    else if (magnitude < 1000.0)
        factor = 10000.0;
    // Example: gain 6.25 and offset -25 on a current base give a range of 125, so factor is 10000;
    // 1250000 / 883 + 0.5 truncates to 1416 steps and Scale becomes 0.1416.
    const double steps = std::trunc(range * factor / 883.0 + 0.5);
    s.Scale = steps / factor;
    // For current and voltage the range has the sign of Gain, so this turns the scale of a falling
    // line positive.
    if (s.Gain < 0.0)
        s.Scale = -s.Scale;

    if (s.BaseType == BASE_CONTACT) {
        s.RawLow = 0;
        s.RawHigh = 1;
        return;
    }
    const SensorTypeStruct& t = SensorTypeRow(s.BaseType);
    // The raw limits divide by this gain, so a row without one gets zero limits.
    if (t.Gain == 0.0) {
        s.RawLow = s.RawHigh = 0;
        return;
    }
    // Inverts the type row's own line, base value = raw x Gain + Offset.
    s.RawLow = ToRawWord((s.BaseValue1 - t.Offset) / t.Gain);
    s.RawHigh = ToRawWord((s.BaseValue2 - t.Offset) / t.Gain);
}

const SensorTypeStruct& CSensorsDefinition::SensorTypeRow(BYTE type) const
{
    // Built once, on the first call, and shared by all instances from then on.
    static const SensorTypeTable builtIn = [] {
        SensorTypeTable rows;
        BuildSensorTypeTable(rows, 6);
        return rows;
    }();
    const SensorTypeTable& rows = SensorTypes ? *SensorTypes : builtIn;
    return rows[type < SENSOR_TYPE_COUNT ? type : 0];
}

void CSensorsDefinition::Save()
{
    CArchiveWriter ar;
    Serialize(ar);
    StoreFile.Write(FileName, ar.TakeBytes());
}

void CSensorsDefinition::Load()
{
    // Serialize catches a CArchiveException itself and traces it as 3; the last callback here
    // traces 1.
    LoadOrCreateStore(
        FileName, [this] { Save(); }, [this](CArchiveReader& ar) { Serialize(ar); },
        [] { TraceCrash(CAUSE_GENERIC); });
}

void CSensorsDefinition::Serialize(CArchiveWriter& ar)
{
    for (int slot = 0; slot < DEFINED_SENSOR_SLOTS; ++slot) {
        if (Used[slot] == 0) {
            ar.WriteDword(0);
            continue;
        }
        // The result is ignored on purpose of the format: when no line follows from the points,
        // the Gain and Offset the sensor already had are written.
        ComputeCoefficients(static_cast<short>(slot));
        const DefinedSensorStruct& s = Sensors[slot];
        ar.WriteDword(1);
        ar.WriteString(s.Name);
        ar.WriteString(s.Unit);
        // The icon takes the top three bits and the base type the lower five: icon 3 on base 7
        // gives 96 + 7 = 103, which the reader splits back into 3 and 7.
        ar.WriteByte(static_cast<BYTE>(((s.IconIndex & 0x07) << 5) | (s.BaseType & 0x1F)));
        ar.WriteDouble(s.Value1);
        ar.WriteDouble(s.Value2);
        ar.WriteDouble(s.BaseValue1);
        ar.WriteDouble(s.BaseValue2);
        ar.WriteDouble(s.Gain);
        ar.WriteDouble(s.Offset);
        ar.WriteString(s.OpenText);
        ar.WriteString(s.CloseText);
    }
}

void CSensorsDefinition::Serialize(CArchiveReader& ar)
{
    try {
        for (int slot = 0; slot < DEFINED_SENSOR_SLOTS; ++slot) {
            const DWORD flag = ar.ReadDword();
            if (flag == 0) {
                Used[slot] = 0;
                continue;
            }
            // Read into a copy: the slot changes only once its entry was read whole.
            DefinedSensorStruct s = Sensors[slot];
            s.Name = ar.ReadString();
            s.Unit = ar.ReadString();
            const BYTE typeByte = ar.ReadByte();
            s.Value1 = ar.ReadDouble();
            s.Value2 = ar.ReadDouble();
            s.BaseValue1 = ar.ReadDouble();
            s.BaseValue2 = ar.ReadDouble();
            s.Gain = ar.ReadDouble();
            s.Offset = ar.ReadDouble();
            s.OpenText = ar.ReadString();
            s.CloseText = ar.ReadString();

            s.BaseType = typeByte & 0x1F;
            // Tested only after the whole entry was read, so the next slot's flag is found at the
            // right place even when this entry is dropped.
            if (!IsBaseType(s.BaseType)) {
                // No input of the logger carries such a sensor.
                Used[slot] = 0;
                continue;
            }
            s.IconIndex = static_cast<BYTE>(typeByte >> 5);
            s.IconMask = GetIconMask(s.IconIndex);
            // The limits are not in the file; zero stands until they are derived again.
            s.RawLow = s.RawHigh = 0;
            Sensors[slot] = std::move(s);
            Used[slot] = 1;
        }
    } catch (const CArchiveException&) {
        TraceCrash(CAUSE_END_OF_FILE);
    }
}
