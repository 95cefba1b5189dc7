// The command operations that fill the command queue (CommandDispatcher.h sends it), and
// the engine's side of the dispatcher: the line, the dispatch timer and what goes with a
// command.
#include "logger/Tarsenix.h"

#include "logger/LoggerPackets.h"
#include "logger/LoggerStatus.h"
#include "logger/SampleConversion.h"
#include "logger/SetupPackets.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace command_codes;

namespace {

// Built anew on each call from the engine's current records, so a packet follows the latest
// decoded status. Connected and BrisolaneFound are reduced to true or false: a nonzero value
// counts as true.
PacketContext MakePacketContext(const CTarsenix& engine)
{
    PacketContext context;
    context.FirmwareVersion = engine.LoggerStatus().FirmwareVersion;
    context.Connected = engine.Connected() != 0;
    context.BrisolaneFound = engine.BrisolaneFound() != 0;
    context.CradleModel = engine.CradleStatus().CradleModel;
    return context;
}

// Sets nothing but the code. The calling operation must fill in the parameters its command carries
// before it queues the record, because the echo check later compares those same fields with the
// status.
CommandParametersStruct MakeCommand(BYTE code)
{
    CommandParametersStruct record;
    record.CommandCode = code;
    return record;
}

// The integer part of value when it lies in [0, limit]; nothing otherwise (NaN included).
std::optional<DWORD> CheckedTruncate(double value, double limit)
{
    // The test is negated because comparisons with NaN are false, which sends NaN down the
    // refusing path. It must come before the cast, since converting a double that DWORD can't hold
    // is undefined. The limit is inclusive: with 0xFFFF, 65535.0 gives 65535, while 65535.5 gives
    // nothing.
    if (!(value >= 0.0 && value <= limit))
        return std::nullopt;
    return static_cast<DWORD>(std::trunc(value));
}

} // namespace

// ---------------------------------------------------------------- the dispatcher's host

PacketContext CTarsenix::DispatchHostAdapter::Packets() const
{
    return MakePacketContext(Engine);
}

// Without settings the answer is false, so the search counts as switched on.
bool CTarsenix::DispatchHostAdapter::CradleSearchOff() const
{
    return Engine.EngineSettings && Engine.EngineSettings->SearchReceiverAndCradle == 0;
}

void CTarsenix::DispatchHostAdapter::OnStopSent()
{
    // A download in progress ends here; the parser waits for a header again.
    Engine.Parser.EnterHunt();
    // Set together with the parser's return to hunting, so that parser and memory agree that no
    // download is running.
    Engine.Memory.DownloadDone = 1;
}

// The leading :: in the body is needed to reach the free function, which this member of the same
// name would otherwise hide.
void CTarsenix::DispatchHostAdapter::RecordSentAlarmLevels(const CommandParametersStruct& record,
                                                           const PacketContext& context)
{
    // The levels are converted as the logger's next status will report them.
    ::RecordSentAlarmLevels(Engine.MakeStatusContext(), record, context);
}

// ---------------------------------------------------------------- command operations

void CTarsenix::Download()
{
    CommandParametersStruct record = MakeCommand(CMD_DOWNLOAD);
    // A fixed constant rather than the current clock, so two Download records carry the same time.
    record.Time = CPreciseTime(2002, 6, 17, 16, 58, 0);
    record.Text.clear();
    Dispatcher.Enqueue(record, TRUE);
}

// The echo check confirms this once a status reports LOGGING_STOPPED; with firmware below 6.0 the
// next logger status confirms it whatever its state.
void CTarsenix::Stop(BOOL bStart)
{
    Dispatcher.Enqueue(MakeCommand(CMD_STOP), bStart);
}

void CTarsenix::WakeUp(BOOL bStart)
{
    Dispatcher.Enqueue(MakeCommand(CMD_WAKE_UP), bStart);
}

void CTarsenix::Run(BOOL bStart)
{
    // The choice of code also decides which state the echo check waits for: LOGGING_CYCLIC for
    // CMD_CYCLIC_RUN, LOGGING_RUNNING for CMD_RUN. Below firmware 10.0 the CyclicMode flag is
    // ignored and the plain run is sent.
    const bool cyclic = Records.Logger().FirmwareVersion >= 10.0 && Records.Logger().CyclicMode;
    Dispatcher.Enqueue(MakeCommand(cyclic ? CMD_CYCLIC_RUN : CMD_RUN), bStart);
}

void CTarsenix::SetSerialNumber(DWORD serial)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_SERIAL_NUMBER);
    record.SerialNumber = serial;
    Dispatcher.Enqueue(record, TRUE);
}

// From firmware 6.0 on, the confirming status must report Celsius as 0, and for SetCelsius as
// nonzero. Older firmware is taken at its next status.
void CTarsenix::SetFahrenheit()
{
    Dispatcher.Enqueue(MakeCommand(CMD_SET_FAHRENHEIT), TRUE);
}

void CTarsenix::SetCelsius()
{
    Dispatcher.Enqueue(MakeCommand(CMD_SET_CELSIUS), TRUE);
}

// This one is confirmed by a cradle status with a cleared DailyDownloadFlag, not by a logger
// status.
void CTarsenix::ResetDailyDownload()
{
    Dispatcher.Enqueue(MakeCommand(CMD_RESET_DAILY_DOWNLOAD), TRUE);
}

void CTarsenix::RestoreDefaultRHCalibration(BOOL bStart)
{
    Dispatcher.Enqueue(MakeCommand(CMD_RESTORE_DEFAULT_RH_CALIBRATION), bStart);
}

void CTarsenix::CancelDownload()
{
    // From firmware 6.0 on nothing happens at all: memory and queue stay as they are and no
    // command is sent.
    if (Records.Logger().FirmwareVersion >= 6.0)
        return;
    Memory.CancelDownload();
    // The download is over: a Download still being tried goes, or the start below would
    // make its next try a first one again and begin a new download.
    Dispatcher.RemoveQueuedDownload();
    Dispatcher.Enqueue(MakeCommand(CMD_CANCEL_DOWNLOAD), TRUE);
}

// The user's cancel is recorded in memory for newer firmware too, where CancelDownload itself
// returns without doing anything.
void CTarsenix::CancelDownloadByUser()
{
    CancelDownload();
    Memory.CancelByUser();
}

// a1 and a2 are two humidity readings, a3 and a4 the readings they should have been. TRUE means
// that a command was queued, not that the logger took it; FALSE means that nothing was queued.
// From firmware 6.0 on, new factors are worked out here in three steps: convert the readings to
// values, undo the factors now in the logger, and lay a line through the two resulting points.
BOOL CTarsenix::SetRHCalibration(WORD a1, WORD a2, WORD a3, WORD a4, BOOL bStart)
{
    const double firmware = Records.Logger().FirmwareVersion;
    if (firmware < 6.0) {
        // The older logger takes the four readings themselves, one byte each.
        if (a1 > 0xFF || a2 > 0xFF || a3 > 0xFF || a4 > 0xFF)
            return FALSE;
        CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION);
        record.RHCalibration[0] = static_cast<BYTE>(a1);
        record.RHCalibration[1] = static_cast<BYTE>(a2);
        record.RHCalibration[2] = static_cast<BYTE>(a3);
        record.RHCalibration[3] = static_cast<BYTE>(a4);
        Dispatcher.Enqueue(record, bStart);
        return TRUE;
    }

    // The conversion goes through the engine's current records, so a logger status must have been
    // decoded before the results mean anything.
    const double h1 = ConvertRawToValue(SENSOR_HUMIDITY, static_cast<short>(a1), RAW_READING);
    const double h2 = ConvertRawToValue(SENSOR_HUMIDITY, static_cast<short>(a2), RAW_READING);
    const double t1 = ConvertRawToValue(SENSOR_HUMIDITY, static_cast<short>(a3), RAW_READING);
    const double t2 = ConvertRawToValue(SENSOR_HUMIDITY, static_cast<short>(a4), RAW_READING);
    const double fa = static_cast<double>(Records.Logger().HumidityFactoryAltA);
    const double fb = static_cast<double>(Records.Logger().HumidityFactoryAltB);
    // Two equal readings leave the line through them undefined; a zero factor divides by 0.
    if (h1 == h2 || fa == 0.0)
        return FALSE;

    double factorA = 0.0;
    double factorB = 0.0;
    if (firmware < 10.0) {
        // r1 and r2 undo the present factors, which give h = (fa * r - fb) / 1250. The new pair
        // must satisfy the same equation with t1 and t2 in place of h1 and h2.
        const double r1 = (1250.0 * h1 + fb) / fa;
        const double r2 = (1250.0 * h2 + fb) / fa;
        if (r2 == r1)
            return FALSE;
        // The integer part of the exact quotient: a result the arithmetic leaves a hair
        // below a whole number (10249.999999 for 10250) is that whole number.
        auto wholePart = [](double v) { return std::trunc(v + std::copysign(1e-9 * std::max(1.0, std::fabs(v)), v)); };
        factorA = wholePart(1250.0 * (t2 - t1) / (r2 - r1));
        factorB = wholePart(1250.0 * (t2 * r1 - t1 * r2) / (r2 - r1));
    } else {
        // Here A is scaled by 10000 and B by 1250, and results are rounded to the nearest whole
        // number instead of cut. With fa = 10000 and fb = 0, readings of 20 and 80 that should be
        // 15 and 81 give p1 = 20 and p2 = 80, so A = 10000 * 66 / 60 = 11000 and B = 1250 * 420 /
        // 60 = 8750. Check: 1.1 * 20 - 7 = 15.
        const double a = fa / 10000.0;
        const double b = fb / 1250.0;
        const double p1 = (h1 + b) / a;
        const double p2 = (h2 + b) / a;
        // Different readings can still round to the same quotient, and the divisions below need a
        // nonzero difference.
        if (p2 == p1)
            return FALSE;
        factorA = std::trunc(10000.0 * (t2 - t1) / (p2 - p1) + 0.5);
        factorB = std::trunc(1250.0 * (p1 * t2 - p2 * t1) / (p2 - p1) + 0.5);
    }
    // The packet carries A in two bytes and B in three.
    const std::optional<DWORD> encodedA = CheckedTruncate(factorA, 0xFFFF);
    const std::optional<DWORD> encodedB = CheckedTruncate(factorB, 0xFFFFFF);
    // Negative factors are refused as well. With fa = 10000 and fb = 0, correcting 20 and 80 to 25
    // and 75 gives B near -10416, which the packet can't carry.
    if (!encodedA || !encodedB)
        return FALSE;

    CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION_LEGACY);
    record.HumidityFactorA = *encodedA;
    record.HumidityFactorB = *encodedB;
    Dispatcher.Enqueue(record, bStart);
    return TRUE;
}

// Takes finished factors and makes no range test: a has to fit two bytes and b three, as in
// SetRHCalibration, for the echo to match.
void CTarsenix::SetRHCalibrationLegacy(DWORD a, DWORD b, BOOL bStart)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION_LEGACY);
    record.HumidityFactorA = a;
    record.HumidityFactorB = b;
    Dispatcher.Enqueue(record, bStart);
}

// Queues one record per table string, told apart by AckIndex, and starts the list once after the
// last, so the strings go out as one run.
void CTarsenix::SetTables()
{
    for (BYTE index = 0; index < TABLE_STRING_COUNT; ++index) {
        CommandParametersStruct record = MakeCommand(CMD_SET_TABLE_STRING);
        record.AckIndex = index;
        Dispatcher.Append(record);
    }
    Dispatcher.SendCommandList(TRUE);
}

void CTarsenix::RepeaterReceiverSetup(BYTE unit, BOOL celsius, BOOL beeperOn, BOOL transmissionsOn)
{
    const bool newerUnit = Records.Wireless().FirmwareVersion > 2.2;
    // Starts from the flags the unit last reported, so bits this function doesn't manage survive.
    // Newer units have three low bits cleared, older ones two: a reported 0x47 becomes 0x40 or
    // 0x44. On an older unit the third bit stays as reported and transmissionsOn has no effect.
    BYTE flags = static_cast<BYTE>(Records.Wireless().Flags & (newerUnit ? 0xF8 : 0xFC));
    if (!celsius)
        flags |= UNIT_FLAG_FAHRENHEIT;
    if (!beeperOn)
        flags |= UNIT_FLAG_BEEPER_OFF;
    if (newerUnit && !transmissionsOn)
        flags |= UNIT_FLAG_TRANSMISSIONS_OFF;
    CommandParametersStruct record = MakeCommand(CMD_REPEATER_RECEIVER_SETUP);
    record.UnitId = unit;
    record.UnitFlags = flags;
    Dispatcher.Enqueue(record, TRUE);
}

// Encodes offset and scale as unsigned digits, with their signs and decimal shift in the flags,
// and appends the definition for the logger and, when one was found, the cradle. FALSE means that
// a number wasn't finite or didn't fit its digits, and nothing was queued.
BOOL CTarsenix::ExternalSensorSetup(const std::string& name, const std::string& unit, double offset, double scale,
                                    BYTE iconMask, BYTE baseType, WORD rawLow, WORD rawHigh,
                                    const std::string& openText, const std::string& closeText, BOOL flag5,
                                    BOOL flag6, BOOL bStart)
{
    if (!std::isfinite(offset) || !std::isfinite(scale))
        return FALSE;
    // The decimal shift that keeps the full-range value (883 counts) within the digits sent.
    const double range = std::fabs((883.0 * scale + offset) - offset);
    double shift = 1.0;
    if (range + 0.5 < 10.0)
        shift = 1000.0;
    else if (range + 0.5 < 100.0)
        shift = 100.0;
    else if (range + 0.5 < 1000.0)
        shift = 10.0;

    // Offset gets three bytes and scale two. With offset -40 and scale 0.1 the range is 88.3, the
    // shift 100, and the digits are 4000000 and 10000. A small range with a large offset can fail:
    // scale 0.001 and offset 20 need 20000000, more than three bytes hold.
    const std::optional<DWORD> offsetDigits = CheckedTruncate(std::fabs(offset * 1000.0 * shift) + 0.5, 0xFFFFFF);
    const std::optional<DWORD> scaleDigits = CheckedTruncate(std::fabs(scale * 1000.0 * shift) + 0.5, 0xFFFF);
    if (!offsetDigits || !scaleDigits)
        return FALSE;

    CommandParametersStruct record = MakeCommand(CMD_EXTERNAL_SENSOR_SETUP);
    record.ExternalName = name;
    record.ExternalUnit = unit;
    record.IconMask = iconMask;
    record.BaseType = baseType;
    record.RawLow = rawLow;
    record.RawHigh = rawHigh;
    record.OpenText = openText;
    record.CloseText = closeText;
    record.OffsetDigits[0] = static_cast<BYTE>(*offsetDigits >> 16);
    record.OffsetDigits[1] = static_cast<BYTE>(*offsetDigits >> 8);
    record.OffsetDigits[2] = static_cast<BYTE>(*offsetDigits);
    record.ScaleDigits[0] = static_cast<BYTE>(*scaleDigits >> 8);
    record.ScaleDigits[1] = static_cast<BYTE>(*scaleDigits);
    // Stores the values as the digits express them, rounding included, because the echo check
    // compares the reported numbers with these. They are magnitudes; the sign is in ExternalFlags.
    record.Offset = static_cast<double>(*offsetDigits) / shift / 1000.0;
    record.Scale = static_cast<double>(*scaleDigits) / shift / 1000.0;
    BYTE flags = 0;
    if (shift == 10.0)
        flags |= EXTERNAL_FLAG_SHIFT_10;
    else if (shift == 100.0)
        flags |= EXTERNAL_FLAG_SHIFT_100;
    else if (shift == 1000.0)
        flags |= EXTERNAL_FLAG_SHIFT_1000;
    if (offset < 0.0)
        flags |= EXTERNAL_FLAG_OFFSET_NEGATIVE;
    if (scale < 0.0)
        flags |= EXTERNAL_FLAG_SCALE_NEGATIVE;
    if (flag5)
        flags |= EXTERNAL_FLAG_5;
    if (flag6)
        flags |= EXTERNAL_FLAG_6;
    record.ExternalFlags = flags;

    Dispatcher.Append(record);
    // The cradle gets the same definition under its own code, and its own status confirms it.
    if (Records.Found().Cradle) {
        CommandParametersStruct cradle = record;
        cradle.CommandCode = CMD_CRADLE_EXTERNAL_SENSOR_SETUP;
        Dispatcher.Append(cradle);
    }
    // Without bStart the records wait in the queue, which lets SetupExternalSensors leave the
    // start to its caller.
    if (bStart)
        Dispatcher.SendCommandList(FALSE);
    return TRUE;
}

void CTarsenix::IRPrintSetup(BYTE enabled, BYTE interval)
{
    CommandParametersStruct record = MakeCommand(CMD_IR_PRINT_SETUP);
    record.IRPrintEnabled = enabled;
    record.IRPrintInterval = interval;
    Dispatcher.Enqueue(record, TRUE);
}

// Gain and offset are echoed in the first two calibration bytes of the status; the external pair
// comes back in the next two.
void CTarsenix::CalibrateInternalTemperature(BYTE gain, BYTE offset)
{
    CommandParametersStruct record = MakeCommand(CMD_CALIBRATE_INTERNAL_TEMPERATURE);
    record.InternalGain = gain;
    record.InternalOffset = offset;
    Dispatcher.Enqueue(record, TRUE);
}

void CTarsenix::CalibrateExternalTemperature(BYTE gain, BYTE offset)
{
    CommandParametersStruct record = MakeCommand(CMD_CALIBRATE_EXTERNAL_TEMPERATURE);
    record.ExternalGain = gain;
    record.ExternalOffset = offset;
    Dispatcher.Enqueue(record, TRUE);
}

// The low and high points use the same two record fields, so the command code alone tells them
// apart.
void CTarsenix::SetRHCalibrationLow(BYTE gain, BYTE offset)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION_LOW);
    record.HumidityGain = gain;
    record.HumidityOffset = offset;
    Dispatcher.Enqueue(record, TRUE);
}

void CTarsenix::SetRHCalibrationHigh(BYTE gain, BYTE offset)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_RH_CALIBRATION_HIGH);
    record.HumidityGain = gain;
    record.HumidityOffset = offset;
    Dispatcher.Enqueue(record, TRUE);
}

// Unlike SetSerialNumber, this is confirmed only if the status repeats the memory code as well as
// the serial number.
void CTarsenix::SetSerialNumberEx(DWORD serial, BYTE memoryCode)
{
    CommandParametersStruct record = MakeCommand(CMD_SET_SERIAL_NUMBER_EX);
    record.SerialNumber = serial;
    record.MemoryCode = memoryCode;
    Dispatcher.Enqueue(record, TRUE);
}

void CTarsenix::SetTestMode()
{
    Dispatcher.Enqueue(MakeCommand(CMD_SET_TEST_MODE), TRUE);
}

// ---------------------------------------------------------------- append only

void CTarsenix::AddCradleWakeUp()
{
    // The Add functions queue without starting, so a caller can line up several commands and must
    // start the list afterwards.
    Dispatcher.Append(MakeCradleWakeUpCommand());
}

void CTarsenix::AddLookForCradle()
{
    Dispatcher.Append(MakeLookForCradleCommand());
}

void CTarsenix::AddGetStatus()
{
    Dispatcher.Append(MakeGetStatusCommand());
}

void CTarsenix::AddDailyDownloadTime(BYTE hour, BYTE minute)
{
    Dispatcher.Append(MakeDailyDownloadTimeCommand(hour, minute));
}

void CTarsenix::AddSetCradleId(BYTE id)
{
    Dispatcher.Append(MakeSetCradleIdCommand(id));
}

void CTarsenix::AddSetCradleComment(const std::string& comment)
{
    Dispatcher.Append(MakeSetCradleCommentCommand(comment));
}

// FALSE means that no record could be made for this offset, and the queue is unchanged.
BOOL CTarsenix::AddSetTemperatureOffset(double offset)
{
    std::optional<CommandParametersStruct> record = MakeSetTemperatureOffsetCommand(offset);
    if (!record)
        return FALSE;
    Dispatcher.Append(*record);
    return TRUE;
}
