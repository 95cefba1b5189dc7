/*
 * Builds, writes and reads the fixed-size calibration record of one logger; Write and Read must
 * keep the same field order, which adds up to 4 + 1 + 3 + 60 + 60 = 128 bytes.
 */
#include "storage/TarsenixSensorsCalibrationInfo.h"

#include "platform/Archive.h"

CTarsenixSensorsCalibrationInfo::CTarsenixSensorsCalibrationInfo() : CTarsenixSensorsCalibrationInfo(0) {}

CTarsenixSensorsCalibrationInfo::CTarsenixSensorsCalibrationInfo(int loggerId) : LoggerId(loggerId)
{
    for (int i = 0; i < CALIBRATION_TYPE_COUNT; ++i) {
        Gains[i] = 1.0f;
        Offsets[i] = 0.0f;
    }
}

void CTarsenixSensorsCalibrationInfo::Write(CArchiveWriter& ar) const
{
    ar.WriteLong(LoggerId);
    ar.WriteByte(Flag);
    for (int i = 0; i < 3; ++i)
        ar.WriteByte(0);
    for (float g : Gains)
        ar.WriteFloat(g);
    for (float o : Offsets)
        ar.WriteFloat(o);
}

void CTarsenixSensorsCalibrationInfo::Read(CArchiveReader& ar)
{
    if (ar.Remaining() < RECORD_SIZE)
        throw CArchiveException("calibration record cut short");
    // Filled apart and assigned at the end, so an exception on the way leaves this object as it
    // was.
    CTarsenixSensorsCalibrationInfo rec;
    rec.LoggerId = ar.ReadLong();
    rec.Flag = ar.ReadByte();
    for (int i = 0; i < 3; ++i)
        ar.ReadByte();
    for (float& g : rec.Gains)
        g = ar.ReadFloat();
    for (float& o : rec.Offsets)
        o = ar.ReadFloat();
    // Flags 15 to 254 name no slot; 20, for instance, becomes 0xFF.
    if (!IsValidFlag(rec.Flag))
        rec.Flag = CALIBRATION_NO_USER_SENSOR;
    *this = rec;
}
