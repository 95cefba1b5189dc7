#pragma once
// The calibration store: one calibration record per logger the program has met and one
// row (axis range, gain, offset) per built-in sensor type. Lives in "Calibration.inf" in
// the program folder; files of versions 1.0 to 1.4 are read, 1.4 is written.
#include "platform/Types.h"
#include "storage/StoreFile.h"
#include "storage/TarsenixSensorsCalibrationInfo.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchiveReader;
class CArchiveWriter;

// Sensor types 0-15 have a row; types 0-14 are stored.
constexpr int SENSOR_TYPE_ROW_COUNT = 16;
// SetSensorTypeDefaults: every row.
constexpr BYTE ALL_SENSOR_TYPES = 0xFF;

struct SensorTypeCalibrationStruct {
    float Low = 0.0f;
    float High = 0.0f;
    float Gain = 1.0f;
    float Offset = 0.0f;
};

class CSensorCalibration {
public:
    // The file's name below the program folder and the header it is written with.
    static constexpr const char* FILE_NAME = "Calibration.inf";
    static constexpr const char* HEADER = "SensorCalibration 1.4";

    // Loads the file from the program folder, writing it at once when it is missing.
    CSensorCalibration();
    virtual ~CSensorCalibration() = default;

    double Version = 0.0;            // parsed from the header of the file read
    std::string FileName;            // program folder + "Calibration.inf"
    std::int32_t TypeCount = 15;     // rows written: types 0-14
    std::vector<CTarsenixSensorsCalibrationInfo> Loggers;   // in the order they were added
    SensorTypeCalibrationStruct TypeCalibrations[SENSOR_TYPE_ROW_COUNT];

    // The default row of type nType (0xFF: of every type); other values change nothing.
    void SetSensorTypeDefaults(BYTE nType);

    // Defaults for every type, then the file; a missing file is written at once. A file
    // that exists but cannot be read is left alone.
    void Load();
    // Writes the whole store when its bytes changed (atomically: a failed save leaves the
    // old file whole). The first failure of a run is told to the user.
    void Save();

    // The file in the archive's direction. Reading stops at the first fault: what was read
    // stays, the rest keeps what it had.
    void Serialize(CArchiveWriter& ar) const;
    void Serialize(CArchiveReader& ar);

    // The record of a logger (a copy); an unknown logger gets a default record, which is
    // appended and saved.
    CTarsenixSensorsCalibrationInfo GetLoggerCalibration(int nLoggerId);
    // Overwrites the logger's record in memory (the caller saves), or appends it and saves.
    void SetLoggerCalibration(int nLoggerId, const CTarsenixSensorsCalibrationInfo& rec);

private:
    void ReadCurrentRecords(CArchiveReader& ar);
    void ReadOlderRecords(CArchiveReader& ar);
    CStoreFile StoreFile{"The sensor calibrations", FileAccess::Shared};
};
