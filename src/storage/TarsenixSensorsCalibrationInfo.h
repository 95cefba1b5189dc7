#pragma once
// The calibration of one logger: a gain and an offset per built-in sensor type 0-14 and the
// user-defined sensor slot of its external input. Kept by the calibration store under the
// logger's serial number, copied into the protocol engine and the calibration dialog.
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>

class CArchiveReader;
class CArchiveWriter;

// No user-defined sensor on the external input.
constexpr BYTE CALIBRATION_NO_USER_SENSOR = 0xFF;
// Sensor types 0-14 carry a gain and an offset.
constexpr int CALIBRATION_TYPE_COUNT = 15;

class CTarsenixSensorsCalibrationInfo {
public:
    // Stored byte for byte in the calibration file.
    static constexpr std::size_t RECORD_SIZE = 128;

    CTarsenixSensorsCalibrationInfo();
    explicit CTarsenixSensorsCalibrationInfo(int loggerId);
    CTarsenixSensorsCalibrationInfo(const CTarsenixSensorsCalibrationInfo&) = default;
    CTarsenixSensorsCalibrationInfo& operator=(const CTarsenixSensorsCalibrationInfo&) = default;

    std::int32_t LoggerId = 0;                  // the logger's serial number
    BYTE Flag = CALIBRATION_NO_USER_SENSOR;      // user-defined sensor slot 0-14, 0xFF none
    float Gains[CALIBRATION_TYPE_COUNT];        // index = sensor type code
    float Offsets[CALIBRATION_TYPE_COUNT];

    // The 128 bytes: id, flag, three zero bytes, 15 gains, 15 offsets.
    void Write(CArchiveWriter& ar) const;
    // Reads the 128 bytes; a flag that names no slot becomes 0xFF. Throws CArchiveException
    // (and changes nothing) when fewer than 128 bytes remain.
    void Read(CArchiveReader& ar);

    // A slot byte is either a user-defined sensor slot or "none".
    static bool IsValidFlag(BYTE flag) { return flag < 15 || flag == CALIBRATION_NO_USER_SENSOR; }
};
