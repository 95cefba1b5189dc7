// What the set-up dialogs ask of the engine besides its command operations: a record of
// their own appended to the queue, the conversions of alarm levels between raw words and
// values, and the user-defined sensor slot of the external input.
#include "logger/Tarsenix.h"

#include "logger/SampleConversion.h"
#include "logger/StatusContext.h"

namespace {

// Copies of the records a conversion reads, with a status context over them: the
// conversions run on the engine's state as it is, and whatever they might touch is the
// copy's.
struct ConversionScope {
    LoggerStatusInfo LoggerStatus;
    CradleStatusInfo CradleStatus;
    WirelessUnitStatusInfo WirelessStatus;
    BYTE ReceiverFound;
    BYTE BrisolaneFound;
    BYTE NoDailyData;
    CTarsenixSensorsCalibrationInfo CalibrationInfo;
    BrisolaneBreakpointTable BrisolaneTable;
    WORD BrisolaneMemorySize;
    std::string BrisolaneSerialText;
    IStatusDecodeHost Host;
    StatusContext Ctx;

    explicit ConversionScope(const CTarsenix& engine)
        : LoggerStatus(engine.LoggerStatus),
          CradleStatus(engine.CradleStatus),
          WirelessStatus(engine.WirelessStatus),
          ReceiverFound(engine.ReceiverFound),
          BrisolaneFound(engine.BrisolaneFound),
          NoDailyData(engine.NoDailyData),
          CalibrationInfo(engine.CalibrationInfo),
          BrisolaneTable(engine.BrisolaneTable),
          BrisolaneMemorySize(engine.BrisolaneMemorySize),
          BrisolaneSerialText(engine.BrisolaneSerialText),
          Ctx{LoggerStatus,   CradleStatus,        WirelessStatus,       ReceiverFound,   BrisolaneFound,
              NoDailyData,    CalibrationInfo,     BrisolaneTable,       BrisolaneMemorySize,
              BrisolaneSerialText, engine.Settings, &engine.SensorsDefinition, Host}
    {
    }
};

} // namespace

void CTarsenix::AddCommand(const CommandParametersStruct& record)
{
    CommandQueue.push_back(record);
}

float CTarsenix::ConvertRawToValue(BYTE sensorType, short raw, int flag) const
{
    const ConversionScope scope(*this);
    return ::ConvertRawToValue(scope.Ctx, sensorType, raw, flag);
}

WORD CTarsenix::ConvertValueToRaw(BYTE sensorType, double value) const
{
    const ConversionScope scope(*this);
    return ::ConvertValueToRaw(scope.Ctx, sensorType, value);
}

void CTarsenix::SetUserSensorSlot(BYTE slot)
{
    CalibrationInfo.Flag = slot;
    LoggerStatus.UserSensorSlot = slot;
    SensorCalibration.SetLoggerCalibration(static_cast<int>(LoggerStatus.SerialNumber), CalibrationInfo);
    SensorCalibration.Save();
}
