// The requests the document's logger operations write directly (outside the command
// queue) while they wait for a device, and the two refreshes the device-status handling
// asks for.
#include "logger/Tarsenix.h"

#include "logger/LoggerPackets.h"

using namespace command_codes;

void CTarsenix::SendGetStatus()
{
    // The status that answers it is checked as the echo of a Get status.
    Dispatcher.ExpectStatusEcho();
    WriteBytes(BuildGetStatusPacket());
}

void CTarsenix::SendProbe()
{
    if (Connected)
        WriteBytes(BuildProbePacket());
}

void CTarsenix::SendLookForCradle()
{
    if (Connected)
        WriteBytes(BuildLookForCradlePacket());
}

void CTarsenix::SendCradleWakeUp()
{
    WriteBytes(CradleWakeUpBurst());
}

void CTarsenix::SendLoggerWakeUp()
{
    WriteBytes(LoggerWakeUpBurst());
}

void CTarsenix::SendWakeUpCommand()
{
    WriteBytes(BuildWakeUpCommandPacket());
}

void CTarsenix::RequestStatus()
{
    AddGetStatus();
    SendCommandList(FALSE);
}

void CTarsenix::RebuildSensorTypeList()
{
    SensorTypeList list;
    BuildSensorTypeList(MakeStatusContext(), list);
    SensorTypeCount = list.SensorTypeCount;
    SensorTypeIds = std::move(list.SensorTypeIds);
    SensorTypeNames = std::move(list.SensorTypeNames);
}

void CTarsenix::LoadSensorCalibration()
{
    CalibrationInfo = SensorCalibration.GetLoggerCalibration(static_cast<int>(LoggerStatus.SerialNumber));
    LoggerStatus.UserSensorSlot = CalibrationInfo.Flag;
}
