/*
 * Loads, holds and saves the sensor type rows and the logger records. Load resets the type rows
 * and passes Save and the reading Serialize to LoadOrCreateStore as callbacks. Reading branches on
 * the header's version, from 1.4 on to ReadCurrentRecords and below that to ReadOlderRecords;
 * archive exceptions from either end in Serialize as a trace line. Writing uses the fixed HEADER,
 * so data read from an older file is saved in the 1.4 form.
 */
#include "storage/SensorCalibration.h"

#include "core/CommonHelpers.h"
#include "platform/Archive.h"
#include "platform/ProgramFolder.h"
#include "storage/HeaderVersion.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <filesystem>

namespace {

// The framework's cause numbers in the trace text.
constexpr double CAUSE_GENERIC = 1;
constexpr double CAUSE_END_OF_FILE = 3;

struct TypeRange {
    float Low;
    float High;
};

// Low and high by sensor type. These are separate from the axis ranges in SensorTypes.cpp: type 1
// has -30 to 50 here but 0 to 10 there.
constexpr TypeRange DEFAULT_RANGES[SENSOR_TYPE_ROW_COUNT] = {
    {0, 0},    {-30, 50}, {0, 100},  {0, 1},      {-50, 100}, {0, 1},  {0, 20}, {0, 10},
    {0, 5000}, {0, 14},   {-10, 10}, {-100, 120}, {0, 20},    {-5, 5}, {0, 6},  {-40, 80},
};

void TraceCrash(double cause)
{
    TraceLog("Sensor calibration serialize crash : " + FormatNumber(cause, 3));
}

// The number in the header's last three characters ("1.4"), as atof reads it: 0 when
// there is none.
double ParseVersion(const std::string& header)
{
    std::string_view tail(header);
    // "SensorCalibration 1.4" leaves "1.4"; a header of three characters or fewer is parsed whole.
    if (tail.size() > 3)
        tail.remove_prefix(tail.size() - 3);
    return ParseVersionNumber(tail).value_or(0.0);
}

}  // namespace

CSensorCalibration::CSensorCalibration()
{
    FileName = (GetProgramFolder() / FILE_NAME).string();
    SetSensorTypeDefaults(ALL_SENSOR_TYPES);
    Load();
}

void CSensorCalibration::SetSensorTypeDefaults(BYTE nType)
{
    if (nType == ALL_SENSOR_TYPES) {
        // Calls itself with 0 to 15, never with the all-types value again, so the recursion is one
        // level deep.
        for (int t = 0; t < SENSOR_TYPE_ROW_COUNT; ++t)
            SetSensorTypeDefaults(static_cast<BYTE>(t));
        return;
    }
    if (nType >= SENSOR_TYPE_ROW_COUNT)
        return;
    // Gain 1 and offset 0 are the neutral pair.
    TypeCalibrations[nType] = {DEFAULT_RANGES[nType].Low, DEFAULT_RANGES[nType].High, 1.0f, 0.0f};
}

void CSensorCalibration::Load()
{
    // Only the type rows are reset here. Loggers keeps its records until one of the record readers
    // replaces them.
    SetSensorTypeDefaults(ALL_SENSOR_TYPES);
    LoadOrCreateStore(
        FileName, [this] { Save(); }, [this](CArchiveReader& ar) { Serialize(ar); },
        [] { TraceCrash(CAUSE_GENERIC); });
}

void CSensorCalibration::Save()
{
    CArchiveWriter ar;
    Serialize(ar);
    StoreFile.Write(FileName, ar.TakeBytes());
}

void CSensorCalibration::Serialize(CArchiveWriter& ar) const
{
    // TypeCount is a public field, so it is clamped to the table. The clamped number is also the
    // one written, which keeps the stored count equal to the rows that follow.
    const int rows = std::clamp<std::int32_t>(TypeCount, 0, SENSOR_TYPE_ROW_COUNT);
    ar.WriteString(HEADER);
    ar.WriteLong(rows);
    for (int t = 0; t < rows; ++t) {
        const auto& row = TypeCalibrations[t];
        // The stored order is gain, offset, high, low, unlike the order in the struct. The reading
        // Serialize has to follow the same order.
        ar.WriteFloat(row.Gain);
        ar.WriteFloat(row.Offset);
        ar.WriteFloat(row.High);
        ar.WriteFloat(row.Low);
    }
    ar.WriteCount(static_cast<DWORD>(Loggers.size()));
    for (const auto& rec : Loggers)
        rec.Write(ar);
}

void CSensorCalibration::Serialize(CArchiveReader& ar)
{
    try {
        const std::string header = HeaderCharacters(ar.ReadString());
        const double version = ParseVersion(header);
        // A foreign header, or a version that is not finite, is no calibration file.
        if (header.compare(0, 17, "SensorCalibration") != 0 || !std::isfinite(version)) {
            // Version and Loggers stay as they were. A header with the right name but no number
            // does not end here: it counts as version 0 and is read in the oldest form.
            SetSensorTypeDefaults(ALL_SENSOR_TYPES);
            return;
        }
        Version = version;

        // Rows past the table's 16 are read and dropped, so the records after them still load.
        const std::int32_t rows = ar.ReadLong();
        for (std::int32_t t = 0; t < rows; ++t) {
            // Read into a local row first, so an archive that ends midway leaves the table's row
            // whole.
            SensorTypeCalibrationStruct row;
            row.Gain = ar.ReadFloat();
            row.Offset = ar.ReadFloat();
            row.High = ar.ReadFloat();
            row.Low = ar.ReadFloat();
            if (t < SENSOR_TYPE_ROW_COUNT)
                TypeCalibrations[t] = row;
        }

        if (Version >= 1.4)
            ReadCurrentRecords(ar);
        else
            ReadOlderRecords(ar);
    } catch (const CArchiveException&) {
        TraceCrash(CAUSE_END_OF_FILE);
    }
}

// The array form: a count, then the 128-byte records. The records that are there whole
// are kept even when the count promises more.
void CSensorCalibration::ReadCurrentRecords(CArchiveReader& ar)
{
    const DWORD count = ar.ReadCount();
    const std::size_t present = ar.Remaining() / CTarsenixSensorsCalibrationInfo::RECORD_SIZE;
    // With a count of 10 and 300 bytes left, 300 / 128 gives 2 whole records. Taking the smaller
    // number also stops a damaged count from sizing the vector.
    const std::size_t take = std::min<std::size_t>(count, present);
    std::vector<CTarsenixSensorsCalibrationInfo> records(take);
    for (auto& rec : records)
        rec.Read(ar);
    Loggers = std::move(records);
    // Thrown only after the whole records have been stored, so they survive while Serialize still
    // traces the fault.
    if (take < count)
        throw CArchiveException("calibration records cut short");
}

// Versions before 1.4: a 32-bit count and records of their own forms.
void CSensorCalibration::ReadOlderRecords(CArchiveReader& ar)
{
    const std::int32_t count = ar.ReadLong();
    // Runs after the type rows were read, so whatever an older file held for types 10 to 14 gives
    // way to the defaults.
    for (int t = 10; t < 15; ++t)
        SetSensorTypeDefaults(static_cast<BYTE>(t));
    Loggers.clear();
    for (std::int32_t r = 0; r < count; ++r) {
        CTarsenixSensorsCalibrationInfo rec;
        if (Version > 1.1) {
            // A record is a 4-byte id, a flag byte and 8 bytes per gain and offset pair: 125 bytes
            // from 1.3 on, 117 for versions between 1.1 and 1.3.
            const int pairs = Version >= 1.3 ? 15 : 14;
            if (ar.Remaining() < 5u + 8u * pairs)
                throw CArchiveException("calibration record cut short");
            rec.LoggerId = ar.ReadLong();
            rec.Flag = ar.ReadByte();
            for (int t = 0; t < pairs; ++t) {
                rec.Gains[t] = ar.ReadFloat();
                rec.Offsets[t] = ar.ReadFloat();
            }
        } else {
            // The oldest records hold an id and the pairs of types 1 and 4 only, 20 bytes
            // together. Above 1.0 a flag byte follows, at the end rather than after the id.
            const bool hasFlag = Version > 1.0;
            if (ar.Remaining() < 20u + (hasFlag ? 1u : 0u))
                throw CArchiveException("calibration record cut short");
            rec.LoggerId = ar.ReadLong();
            rec.Gains[1] = ar.ReadFloat();
            rec.Offsets[1] = ar.ReadFloat();
            rec.Gains[4] = ar.ReadFloat();
            rec.Offsets[4] = ar.ReadFloat();
            if (hasFlag)
                rec.Flag = ar.ReadByte();
        }
        if (!CTarsenixSensorsCalibrationInfo::IsValidFlag(rec.Flag))
            rec.Flag = CALIBRATION_NO_USER_SENSOR;
        // Appended one at a time, so the records before a short one are kept.
        Loggers.push_back(rec);
    }
}

// Changes to the returned copy reach the store only through SetLoggerCalibration.
CTarsenixSensorsCalibrationInfo CSensorCalibration::GetLoggerCalibration(int nLoggerId)
{
    for (const auto& rec : Loggers) {
        if (rec.LoggerId == nLoggerId)
            return rec;
    }
    CTarsenixSensorsCalibrationInfo rec(nLoggerId);
    Loggers.push_back(rec);
    Save();
    return rec;
}

// The search goes by nLoggerId but rec is stored with its own LoggerId, so the two must agree for
// later lookups to find it.
void CSensorCalibration::SetLoggerCalibration(int nLoggerId, const CTarsenixSensorsCalibrationInfo& rec)
{
    for (auto& existing : Loggers) {
        if (existing.LoggerId == nLoggerId) {
            existing = rec;
            return;
        }
    }
    Loggers.push_back(rec);
    Save();
}
