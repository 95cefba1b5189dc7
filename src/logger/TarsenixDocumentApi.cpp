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
    if (Records.Found().Connected)
        WriteBytes(BuildProbePacket());
}

void CTarsenix::SendLookForCradle()
{
    if (Records.Found().Connected)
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
    Records.SetSensorTypes(std::move(list));
}

void CTarsenix::LoadSensorCalibration()
{
    Records.TakeCalibration(CalibrationStore.GetLoggerCalibration(static_cast<int>(Records.Logger().SerialNumber)));
}

void CTarsenix::ClearFoundDevices()
{
    FoundDevices& found = Records.Found();
    found.Receiver = 0;
    found.Cradle = 0;
    found.WirelessUnit = 0;
    found.Tarsenix = 0;
    found.Brisolane = 0;
}

void CTarsenix::ClearLoggerFound()
{
    Records.Found().Tarsenix = 0;
    Records.Found().Brisolane = 0;
}

void CTarsenix::SetSensorTypeCalibration(BYTE type, const SensorTypeCalibrationStruct& row)
{
    if (type < SENSOR_TYPE_ROW_COUNT)
        CalibrationStore.TypeCalibrations[type] = row;
}

void CTarsenix::ApplySummaryLogSettings(UINT maxEntries, const CSettings& settings)
{
    Logs.SummaryLog.ApplySettings(maxEntries, settings);
}

// ---------------------------------------------------------------- the host of detection and the modem link

void CTarsenix::LinkHostAdapter::RestartReceiveSide()
{
    Engine.Parser.RestartForDetection();
    Engine.Memory.ResetForDetection();
}

void CTarsenix::StartDetection(CCommView* pNotifyWnd)
{
    SetNotifyWnd(pNotifyWnd);
    Detection.StartDetection(FALSE);
}
