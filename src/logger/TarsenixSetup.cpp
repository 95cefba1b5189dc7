// The set-up dialog's choice of user-defined sensor for the external input.
#include "logger/Tarsenix.h"

void CTarsenix::SetUserSensorSlot(BYTE slot)
{
    CTarsenixSensorsCalibrationInfo record = Records.Calibration();
    record.Flag = slot;
    Records.TakeCalibration(record);
    CalibrationStore.SetLoggerCalibration(static_cast<int>(Records.Logger().SerialNumber), record);
    CalibrationStore.Save();
}
