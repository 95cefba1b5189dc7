#pragma once
// The user-defined sensors: up to 15 external sensors, each read through a built-in
// analog input (its base type: 5 contact, 6 current 0-20 mA, 7 voltage 0-10 V) and
// described by two calibration points. A sensor in slot s has sensor type code 200 + s.
// Lives in "Defined Sensors.ds" in the program folder.
#include "platform/Types.h"
#include "storage/SensorTypes.h"
#include "storage/StoreFile.h"

#include <array>
#include <string>

class CArchiveReader;
class CArchiveWriter;

constexpr int DEFINED_SENSOR_SLOTS = 15;
// AddSensor: no free slot.
constexpr BYTE NO_FREE_SENSOR_SLOT = 255;

struct DefinedSensorStruct {
    std::string Name = "Empty";
    std::string Unit;
    BYTE BaseType = 0;         // built-in type the sensor is read through: 5, 6 or 7
    double BaseValue1 = 0.0;   // base-sensor readings of the two calibration points
    double BaseValue2 = 0.0;
    double Value1 = 0.0;       // user values of the two points
    double Value2 = 0.0;
    double Gain = 1.0;         // user value = base value x Gain + Offset
    double Offset = 0.0;
    std::string OpenText;      // state texts of a contact base
    std::string CloseText;
    BYTE IconMask = 0;         // GetIconMask(IconIndex)
    BYTE IconIndex = 0;        // icon 0-7
    double OffsetCopy = 0.0;   // Offset, kept beside Scale for the logger
    double Scale = 0.0;        // user value per raw step as the logger holds it
    WORD RawLow = 0;           // raw values of BaseValue1 and BaseValue2
    WORD RawHigh = 0;
};

class CSensorsDefinition {
public:
    static constexpr const char* FILE_NAME = "Defined Sensors.ds";

    // Every slot free, then the file from the program folder (written at once when missing).
    CSensorsDefinition();
    virtual ~CSensorsDefinition() = default;

    std::array<DWORD, DEFINED_SENSOR_SLOTS> Used{};   // nonzero: slot in use
    std::array<DefinedSensorStruct, DEFINED_SENSOR_SLOTS> Sensors;
    std::string FileName;   // program folder + "Defined Sensors.ds"

    // TRUE when nSlot is 0-14 and in use.
    BOOL SlotUsed(int nSlot) const;

    // Frees the slot and resets its fields (OffsetCopy and Scale keep their values).
    void RemoveSensor(BYTE nSlot);
    // nullptr for a slot outside 0-14.
    DefinedSensorStruct* GetSensor(int nSlot);
    const DefinedSensorStruct* GetSensor(int nSlot) const;
    // Takes the first free slot for a new sensor; 255 when all are used.
    BYTE AddSensor(const std::string& strName);
    // Sets the fields of a used slot; does not compute the coefficients.
    void SetSensor(WORD nSlot, const std::string& name, const std::string& unit, BYTE baseType,
                   double baseValue1, double baseValue2, double value1, double value2,
                   const std::string& openText, const std::string& closeText, BYTE iconIndex);
    // 0x01, 0x04, 0x08 ... 0x80 for icons 1-7, 0 for any other index.
    static BYTE GetIconMask(BYTE iconIndex);

    // Gain and Offset from the two points, then Scale, OffsetCopy and the raw limits.
    // FALSE, and the slot's coefficients unchanged, when the points share their base value
    // (no gain follows from them) or the slot is outside 0-14.
    BOOL ComputeCoefficients(short nSlot);
    // Scale, OffsetCopy and the raw limits of every used slot from its stored Gain and Offset.
    void RecomputeAll();

    // Writes the store when its bytes changed; the first failure of a run is told to the user.
    void Save();
    void Load();
    // Writing computes each used slot's coefficients first. Reading stops at the first
    // fault: slots read whole keep the file's values, the rest keep what they had.
    void Serialize(CArchiveWriter& ar);
    void Serialize(CArchiveReader& ar);

    // The sensor-type table whose Gain and Offset convert a base type's values into raw
    // counts (the settings' SensorTypes; it must outlive the store). Without one, the
    // table's built-in rows are used.
    void SetSensorTypes(const SensorTypeTable* rows) { SensorTypes = rows; }

private:
    void DeriveScaleAndLimits(DefinedSensorStruct& s) const;
    const SensorTypeStruct& SensorTypeRow(BYTE type) const;

    const SensorTypeTable* SensorTypes = nullptr;
    CStoreFile StoreFile{"The user-defined sensors", FileAccess::Shared};
};
