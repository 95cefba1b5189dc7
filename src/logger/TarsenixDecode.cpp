// Status decoding, the echo checks and the sensor configuration of the protocol engine.
//
// The parser hands each checked status body here; the free decoders of LoggerStatus.h and
// CradleStatus.h do the work over a StatusContext made of the engine's own members. Right
// after a status that answers a command has been decoded, the echo check compares it with
// the command being tried (CurrentCommand) and sets CommandReceived: the logger never
// acknowledges a command itself, its next status shows whether the command took effect.
#include "logger/Tarsenix.h"

#include "platform/Prompts.h"
#include "storage/SensorTypes.h"
#include "storage/Settings.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

using namespace command_codes;

namespace {

constexpr const char* TEXT_DEFAULT_CALIBRATION = "Tarsenix returned to default Calibration Values";
constexpr const char* TEXT_HUMIDITY_DEFAULT = "The humidity sensor returns to default.";
constexpr const char* TEXT_HUMIDITY_CALIBRATED = "Tarsenix Humidity was calibrated";

// Factory humidity values a logger reports after a restore to its defaults.
constexpr DWORD DEFAULT_HUMIDITY_FACTOR_A = 204;
constexpr DWORD DEFAULT_HUMIDITY_FACTOR_B = 390225;

// Offset and scale as reported may differ from what was sent by this much.
constexpr double DEFINITION_TOLERANCE = 1e-7;

// Index of the raw alarm words in the status records; the command's Values hold the same
// words one place later (Values[0] is the interval).
constexpr int RAW_EXT_LOW = 0;
constexpr int RAW_EXT_HIGH = 1;
constexpr int RAW_HUM_LOW = 2;
constexpr int RAW_HUM_HIGH = 3;
constexpr int RAW_TEMP_LOW = 4;
constexpr int RAW_TEMP_HIGH = 5;

// The shift by one skips the interval: RAW_TEMP_HIGH, index 5, is compared with Values[6].
bool SentWord(const CommandParametersStruct& cmd, const WORD* raw, int index)
{
    return raw[index] == cmd.Values[index + 1];
}

bool SentPair(const CommandParametersStruct& cmd, const WORD* raw, int low, int high)
{
    return SentWord(cmd, raw, low) && SentWord(cmd, raw, high);
}

// Used for cradle statuses, where the six words must match whatever sensors are present; the
// logger's check skips channels it doesn't have.
bool AllSixWords(const CommandParametersStruct& cmd, const WORD* raw)
{
    for (int i = 0; i < ALARM_LEVEL_COUNT; ++i)
        if (!SentWord(cmd, raw, i))
            return false;
    return true;
}

// The offset or scale the logger will report for what was sent: the magnitude the digits
// carry, with the sign the flags carry.
double Signed(double sent, BYTE flags, BYTE negativeFlag)
{
    // Taking the magnitude first makes the flag the sole source of the sign. An offset of -40 is
    // stored by ExternalSensorSetup as 40.0 with the negative flag set, and comes out here as
    // -40.0.
    return (flags & negativeFlag) ? -std::fabs(sent) : std::fabs(sent);
}

// The definition a status reports equals the one sent, texts exactly, offset and scale
// within the tolerance.
bool DefinitionEchoed(const ExternalSensorInfo& d, const CommandParametersStruct& cmd)
{
    // The tolerance absorbs rounding in the two conversions from digits to double. At the largest
    // shift, 1000, one digit is worth 0.000001, ten times the tolerance, so a difference of a
    // single digit is still noticed. Flags must match exactly, so another shift fails even where
    // the values agree.
    const double offset = Signed(cmd.Offset, cmd.ExternalFlags, EXTERNAL_FLAG_OFFSET_NEGATIVE);
    const double scale = Signed(cmd.Scale, cmd.ExternalFlags, EXTERNAL_FLAG_SCALE_NEGATIVE);
    return d.Name == cmd.ExternalName && d.Unit == cmd.ExternalUnit && d.IconMask == cmd.IconMask &&
           d.Flags == cmd.ExternalFlags && d.BaseType == cmd.BaseType && d.RawLow == cmd.RawLow &&
           d.RawHigh == cmd.RawHigh && d.OpenText == cmd.OpenText && d.CloseText == cmd.CloseText &&
           std::fabs(d.Offset - offset) <= DEFINITION_TOLERANCE && std::fabs(d.Scale - scale) <= DEFINITION_TOLERANCE;
}

bool WorkdayEchoed(const CradleStatusInfo& c, const CommandParametersStruct& cmd)
{
    return c.WorkdayFromHour == cmd.WorkdayFromHour && c.WorkdayFromMinute == cmd.WorkdayFromMinute &&
           c.WorkdayToHour == cmd.WorkdayToHour && c.WorkdayToMinute == cmd.WorkdayToMinute;
}

// Relies on the type codes from SENSOR_CURRENT to SENSOR_DISTANCE being contiguous: a new code
// placed between them would count as built in.
bool IsBuiltInExternal(BYTE type)
{
    return type == SENSOR_EXTERNAL_TEMPERATURE || (type >= SENSOR_CURRENT && type <= SENSOR_DISTANCE);
}

// Older firmware: the bits one channel type sets in the sensor byte.
BYTE ApplyOlderMaskBits(BYTE mask, BYTE type)
{
    // Bit 0 says that an external input is used and the top three bits say which kind, with 000
    // for external temperature. Temperature, humidity and current together give 0x02 | 0x04 | 0x41
    // = 0x47. Two external kinds would blend into a third: 0x21 | 0x41 is 0x61, the code for
    // light. That is why SetupExternalSensors refuses a second one. An unlisted type leaves the
    // mask unchanged.
    switch (type) {
    case SENSOR_TEMPERATURE: return static_cast<BYTE>(mask | 0x02);
    case SENSOR_HUMIDITY: return static_cast<BYTE>(mask | 0x04);
    case SENSOR_EXTERNAL_TEMPERATURE: return static_cast<BYTE>((mask & ~0xE1) | 0x01);
    case SENSOR_EXTERNAL_CONTACT: return static_cast<BYTE>(mask | 0x21);
    case SENSOR_CURRENT: return static_cast<BYTE>(mask | 0x41);
    case SENSOR_LIGHT: return static_cast<BYTE>(mask | 0x61);
    case SENSOR_VOLTAGE_10V: return static_cast<BYTE>(mask | 0x81);
    case SENSOR_PH: return static_cast<BYTE>(mask | 0xA1);
    case SENSOR_TEMPERATURE_MINUS100_120: return static_cast<BYTE>(mask | 0xC1);
    case SENSOR_TEMPERATURE_MINUS10_10: return static_cast<BYTE>(mask | 0xE1);
    default: return mask;
    }
}

}  // namespace

// ---------------------------------------------------------------- the decoders' view of the engine

StatusContext CTarsenix::MakeStatusContext()
{
    return Records.Context(EngineSettings, &SensorStore, *this);
}

ConversionContext CTarsenix::Conversion() const
{
    return Records.Conversion(EngineSettings, &SensorStore);
}

// SetRHCalibration turns its four readings into values through this. The :: in the body picks the
// free function; without it the member would hide that name.
float CTarsenix::ConvertRawToValue(BYTE sensorType, short raw, int flag) const
{
    return ::ConvertRawToValue(Conversion(), sensorType, raw, flag);
}

WORD CTarsenix::ConvertValueToRaw(BYTE sensorType, double value) const
{
    return ::ConvertValueToRaw(Conversion(), sensorType, value);
}

void CTarsenix::OnLoggerStatusDecoded()
{
    // The message carries no data, so the receiver has to read the engine's records for the new
    // status.
    Window.Notify(WM_LOGGER_STATUS_DECODED, 0, 0);
}

void CTarsenix::OnRealTimeReading()
{
    Window.Notify(WM_REALTIME_READING, 0, 0);
}

CTarsenixSensorsCalibrationInfo CTarsenix::GetLoggerCalibration(DWORD serialNumber)
{
    // The cast keeps all 32 bits: serial numbers above 2147483647 become negative keys but stay
    // distinct.
    return CalibrationStore.GetLoggerCalibration(static_cast<int>(serialNumber));
}

// ---------------------------------------------------------------- where the parser hands statuses

void CTarsenix::DecodeLoggerStatus(const BYTE* body, std::size_t size)
{
    ::DecodeLoggerStatus(MakeStatusContext(), std::span<const BYTE>(body, size));
}

void CTarsenix::DecodeLoggerStatusLong(const BYTE* body, std::size_t size)
{
    ::DecodeLoggerStatusLong(MakeStatusContext(), std::span<const BYTE>(body, size));
}

void CTarsenix::DecodeBrisolaneStatus(const BYTE* body, std::size_t size)
{
    // The small logger's channel is its own temperature type from its very first status.
    Records.Found().Brisolane = 1;
    ::DecodeBrisolaneStatus(MakeStatusContext(), std::span<const BYTE>(body, size));
}

void CTarsenix::DecodeRealTimeReading(const BYTE* reading, std::size_t size)
{
    ::DecodeRealTimeReading(MakeStatusContext(), std::span<const BYTE>(reading, size));
}

void CTarsenix::DecodeCradleStatus(const BYTE* body, std::size_t size)
{
    ::DecodeCradleStatus(MakeStatusContext(), std::span<const BYTE>(body, size));
}

void CTarsenix::DecodeCradleStatusLong(const BYTE* body, std::size_t size)
{
    ::DecodeCradleStatusLong(MakeStatusContext(), std::span<const BYTE>(body, size));
}

void CTarsenix::DecodeWirelessUnitStatus(const BYTE* body, std::size_t size)
{
    ::DecodeWirelessUnitStatus(MakeStatusContext(), std::span<const BYTE>(body, size));
}

// ---------------------------------------------------------------- echo checks

void CTarsenix::CheckLoggerEcho()
{
    const CommandParametersStruct& cmd = Dispatcher.CurrentCommand();
    const LoggerStatusInfo& s = Records.Logger();
    // For run, stop and unit commands, firmware below 6.0 is confirmed by the arrival of a status
    // alone, without looking at the state it reports.
    const bool older = s.FirmwareVersion < 6.0;
    // Three outcomes: empty means that this status says nothing about the command and
    // CommandReceived is left alone, false sets it to 0, true sets it to 1 and completes the
    // command.
    std::optional<bool> verdict;
    const char* message = nullptr;
    bool calibrated = false;

    switch (cmd.CommandCode) {
    // For these three the arrival of a logger status is the whole confirmation.
    case CMD_GET_STATUS:
    case CMD_DOWNLOAD:
    case CMD_CANCEL_DOWNLOAD: verdict = true; break;
    case CMD_RUN: verdict = older || s.LoggingState == LOGGING_RUNNING; break;
    // No exception for older firmware here: sensor byte and interval must both come back as sent.
    case CMD_SET_SENSORS_AND_INTERVAL: verdict = s.SensorByte == cmd.Sensors && s.Interval == cmd.Values[0]; break;
    case CMD_STOP: verdict = older || s.LoggingState == LOGGING_STOPPED; break;
    case CMD_SET_CELSIUS: verdict = older || s.Celsius != 0; break;
    case CMD_SET_FAHRENHEIT: verdict = older || s.Celsius == 0; break;
    case CMD_SET_COMMENT: verdict = s.Comment == cmd.Text; break;
    // A timer start is confirmed while the logger is still waiting, so both timer codes expect the
    // same state, whether the run to come is cyclic or not.
    case CMD_TIMER_RUN:
    case CMD_TIMER_CYCLIC_RUN: verdict = older || s.LoggingState == LOGGING_WAITING; break;
    case CMD_CYCLIC_RUN: verdict = older || s.LoggingState == LOGGING_CYCLIC; break;
    // Three ways to confirm: older firmware by the status itself, RFirmware loggers by their flag,
    // the rest by reporting both default factors. One matching factor alone counts as not
    // confirmed.
    case CMD_RESTORE_DEFAULT_RH_CALIBRATION:
        if (older) {
            verdict = true;
            message = TEXT_DEFAULT_CALIBRATION;
        } else if (s.RFirmware) {
            // The restore packet of such a logger carries no factors: the flag is the echo.
            verdict = true;
            message = TEXT_HUMIDITY_DEFAULT;
        } else if (s.HumidityFactoryAltA == DEFAULT_HUMIDITY_FACTOR_A &&
                   s.HumidityFactoryAltB == DEFAULT_HUMIDITY_FACTOR_B) {
            verdict = true;
            message = TEXT_DEFAULT_CALIBRATION;
        } else {
            verdict = false;
        }
        break;
    case CMD_SET_RH_CALIBRATION:
        // The four bytes sent aren't compared with anything in the status, so its arrival is
        // enough.
        verdict = true;
        calibrated = true;
        break;
    case CMD_SET_RH_CALIBRATION_LEGACY:
        verdict = s.HumidityFactoryAltA == cmd.HumidityFactorA && s.HumidityFactoryAltB == cmd.HumidityFactorB;
        // The calibration's completion is announced only when both factors came back as sent; on a
        // mismatch no message appears.
        calibrated = *verdict;
        break;
    case CMD_SET_ALARM_LEVELS: {
        // Older firmware is judged by its upper levels alone, newer by low and high pairs. A
        // channel the logger lacks is skipped, since its words needn't match: external when its
        // type is 0, and humidity, for newer firmware, when it isn't available. Temperature is
        // compared in both cases.
        const WORD* raw = s.RawAlarmLevels;
        if (older)
            verdict = (s.ExternalSensorType == 0 || SentWord(cmd, raw, RAW_EXT_HIGH)) &&
                      SentWord(cmd, raw, RAW_HUM_HIGH) && SentWord(cmd, raw, RAW_TEMP_HIGH);
        else
            verdict = (s.ExternalSensorType == 0 || SentPair(cmd, raw, RAW_EXT_LOW, RAW_EXT_HIGH)) &&
                      (s.HumidityAvailable == 0 || SentPair(cmd, raw, RAW_HUM_LOW, RAW_HUM_HIGH)) &&
                      SentPair(cmd, raw, RAW_TEMP_LOW, RAW_TEMP_HIGH);
        break;
    }
    case CMD_SET_SERIAL_NUMBER:
    case CMD_SET_SERIAL_NUMBER_EX:
        verdict = s.SerialNumber == cmd.SerialNumber &&
                  (cmd.CommandCode == CMD_SET_SERIAL_NUMBER || s.MemoryCode == cmd.MemoryCode);
        break;
    case CMD_EXTERNAL_SENSOR_SETUP:
        verdict = DefinitionEchoed(s.ExternalSensor, cmd);
        // The type list is rebuilt only once the logger reports the new definition, so a
        // definition that didn't take effect leaves the list alone.
        if (*verdict)
            RebuildSensorTypeList();
        break;
    case CMD_IR_PRINT_SETUP:
        verdict = s.IRPrintEnabled == cmd.IRPrintEnabled && s.IRPrintInterval == cmd.IRPrintInterval;
        break;
    case CMD_CALIBRATE_INTERNAL_TEMPERATURE:
        verdict = s.CalibrationBytes[0] == cmd.InternalGain && s.CalibrationBytes[1] == cmd.InternalOffset;
        break;
    case CMD_CALIBRATE_EXTERNAL_TEMPERATURE:
        verdict = s.CalibrationBytes[2] == cmd.ExternalGain && s.CalibrationBytes[3] == cmd.ExternalOffset;
        break;
    case CMD_SET_RH_CALIBRATION_LOW:
    case CMD_SET_RH_CALIBRATION_HIGH:
        verdict = s.HumidityFactoryA == cmd.HumidityGain && s.HumidityFactoryB == cmd.HumidityOffset;
        break;
    case CMD_SETUP_BRISOLANE:
        // Of the alarm words only the temperature pair is compared, as this logger's channel is a
        // temperature. The rest of the setup, comment included, must match too, so one differing
        // field leaves the command unconfirmed.
        verdict = s.Interval == cmd.Values[0] && s.RawAlarmLevels[RAW_TEMP_HIGH] == cmd.Values[RAW_TEMP_HIGH + 1] &&
                  s.RawAlarmLevels[RAW_TEMP_LOW] == cmd.Values[RAW_TEMP_LOW + 1] && s.StatusFlags == cmd.SetupFlags &&
                  s.SetupEchoNibble == cmd.SetupEchoNibble && s.SetupEchoFlag == cmd.SetupEchoFlag &&
                  s.Comment == cmd.Text;
        break;
    case CMD_SET_TEMPERATURE_OFFSET: verdict = s.TemperatureOffset == cmd.TemperatureOffset; break;
    case CMD_SET_TEST_MODE: verdict = s.AcknowledgeFlag != 0; break;
    // An unlisted command keeps the verdict empty, and a logger status that arrives meanwhile
    // doesn't disturb it.
    default: break;
    }
    if (!verdict)
        return;
    // Recorded before the texts below, which appear for a confirmed command and not for a failed
    // one.
    Dispatcher.SetCommandReceived(*verdict ? 1 : 0);
    if (!*verdict)
        return;
    if (message)
        ShowMessage(message);
    if (cmd.CommandCode == CMD_SET_SERIAL_NUMBER || cmd.CommandCode == CMD_SET_SERIAL_NUMBER_EX)
        ShowMessage("Serial Number " + std::to_string(cmd.SerialNumber) + " was updated ");
    if (calibrated)
        CompleteHumidityCalibration();
    FinishEcho(false);
}

// The cradle's counterpart of CheckLoggerEcho, with the same three outcomes. Logger commands fall
// to the default, so a cradle status arriving while one is being tried changes nothing.
void CTarsenix::CheckCradleEcho()
{
    const CommandParametersStruct& cmd = Dispatcher.CurrentCommand();
    const CradleStatusInfo& c = Records.Cradle();
    std::optional<bool> verdict;
    bool statusBar = false;

    switch (cmd.CommandCode) {
    case CMD_LOOK_FOR_CRADLE:
    case CMD_CRADLE_WAKE_UP: verdict = true; break;
    case CMD_SET_CRADLE_ALARM_LEVELS:
        // For model 0 the six levels suffice; delay, duration and workday are compared for the
        // other models.
        verdict = AllSixWords(cmd, c.RawAlarmLevels) &&
                  (c.CradleModel == 0 || (c.AlarmDelay == cmd.AlarmDelay && c.AlarmDuration == cmd.AlarmDuration &&
                                          WorkdayEchoed(c, cmd)));
        statusBar = true;
        break;
    case CMD_SET_DAILY_DOWNLOAD_TIME:
        verdict = c.DailyDownloadHour == cmd.DailyDownloadHour && c.DailyDownloadMinute == cmd.DailyDownloadMinute;
        statusBar = true;
        break;
    case CMD_SET_CRADLE_SENSORS_AND_INTERVAL:
        verdict = c.SensorByte == cmd.Sensors && c.Interval == cmd.Values[0];
        break;
    case CMD_SETUP_CRADLE:
        // Below model 4 the command's AlarmDelay byte holds three things: the delay in the low six
        // bits, contact alarm on in bit 6 and its state in bit 7. 0xCA thus means delay 10, on 1,
        // state 1. From model 4 on these are separate fields and the delay is compared whole. That
        // branch also checks the daily download and contact settings and wants TenBitSamples to
        // differ from the logger's ShortFormat, so it depends on the logger record as well.
        if (c.CradleModel < 4)
            verdict = c.SensorByte == cmd.Sensors && c.Interval == cmd.Values[0] && c.SerialNumber == cmd.SerialNumber &&
                      AllSixWords(cmd, c.RawAlarmLevels) && c.AlarmDelay == (cmd.AlarmDelay & 0x3F) &&
                      c.CradleContactAlarmOn == ((cmd.AlarmDelay >> 6) & 1) &&
                      c.CradleContactAlarmState == ((cmd.AlarmDelay >> 7) & 1) && c.AlarmDuration == cmd.AlarmDuration &&
                      WorkdayEchoed(c, cmd) && c.Comment == cmd.Text && c.CradleId == cmd.CradleId;
        else
            verdict = c.CradleId == cmd.CradleId && c.SensorByte == cmd.Sensors && c.Interval == cmd.Values[0] &&
                      c.DailyDownloadFlag == cmd.DailyDownloadOn && c.CradleContactOn == cmd.CradleContactOn &&
                      c.CradleContactAlarmOn == cmd.CradleContactAlarmOn &&
                      c.CradleContactAlarmState == cmd.CradleContactAlarmState && AllSixWords(cmd, c.RawAlarmLevels) &&
                      c.AlarmDelay == cmd.AlarmDelay && c.AlarmDuration == cmd.AlarmDuration && WorkdayEchoed(c, cmd) &&
                      c.DailyDownloadHour == cmd.DailyDownloadHour &&
                      c.DailyDownloadMinute == cmd.DailyDownloadMinute && c.SerialNumber == cmd.SerialNumber &&
                      c.Comment == cmd.Text && c.TenBitSamples != Records.Logger().ShortFormat;
        // Set whether or not the setup matched, but used only after a match.
        statusBar = true;
        break;
    case CMD_RESET_DAILY_DOWNLOAD:
        verdict = c.DailyDownloadFlag == 0;
        statusBar = true;
        break;
    case CMD_SET_CRADLE_ID: verdict = c.CradleId == cmd.CradleId; break;
    case CMD_SET_CRADLE_COMMENT: verdict = c.Comment == cmd.Text; break;
    // Same comparison as for the logger, made against the copy that the cradle reports.
    case CMD_CRADLE_EXTERNAL_SENSOR_SETUP: verdict = DefinitionEchoed(c.ExternalSensor, cmd); break;
    default: break;
    }
    if (!verdict)
        return;
    Dispatcher.SetCommandReceived(*verdict ? 1 : 0);
    if (*verdict)
        FinishEcho(statusBar);
}

void CTarsenix::FinishEcho(bool statusBar)
{
    // A second status confirming the same command adds nothing to the line.
    const std::string ok = "OK";
    // The length is tested first because size() is unsigned: for a one-character line, size() - 2
    // would wrap to a huge position and compare would throw.
    if (Lines.Text().size() < ok.size() || Lines.Text().compare(Lines.Text().size() - ok.size(), ok.size(), ok) != 0)
        Lines.Append(ok);
    // Comes after the append, so the status bar shows the line with its OK.
    if (statusBar)
        ShowStatusBar(Lines.Text());
}

// The progress is brought to 100 and closed before the message is shown, so the two don't stand on
// the screen together.
void CTarsenix::CompleteHumidityCalibration()
{
    Window.Notify(WM_FETCH_PROGRESS, FETCH_PROGRESS_CALIBRATION | FETCH_PROGRESS_STEP, 100);
    Window.Notify(WM_FETCH_PROGRESS, FETCH_PROGRESS_CALIBRATION | FETCH_PROGRESS_CLOSE, 0);
    ShowMessage(TEXT_HUMIDITY_CALIBRATED);
}

// ---------------------------------------------------------------- sensor configuration

BYTE CTarsenix::SetupExternalSensors(const BYTE types[3], BOOL bSend)
{
    BYTE mask = 0;
    bool externalSeen = false;

    if (Records.Logger().FirmwareVersion < 10.0) {
        // The older sensor byte; no definition is sent to such a logger.
        for (int i = 0; i < 3; ++i) {
            mask = ApplyOlderMaskBits(mask, types[i]);
            // This relies on the external types having codes from SENSOR_EXTERNAL_TEMPERATURE
            // upwards. Unlike in the newer branch, a contact in that range counts as the one
            // external input here, because it shares the top three bits with the others.
            if (types[i] >= SENSOR_EXTERNAL_TEMPERATURE) {
                if (externalSeen)
                    return 0;
                externalSeen = true;
            }
        }
        return mask;
    }

    for (int i = 0; i < 3; ++i) {
        const BYTE type = types[i];
        if (type == SENSOR_TEMPERATURE) {
            mask |= 0x02;
        } else if (type == SENSOR_HUMIDITY) {
            mask |= 0x04;
        } else if (type == SENSOR_EXTERNAL_CONTACT) {
            mask |= 0x11;   // not an external input of its own: nothing to define
        } else if (IsBuiltInExternal(type)) {
            if (externalSeen)
                return 0;
            externalSeen = true;
            // External temperature has a bit of its own beside the external bit. With temperature
            // and humidity, it gives 0x0F, while current gives 0x07.
            mask |= type == SENSOR_EXTERNAL_TEMPERATURE ? 0x09 : 0x01;
            // A logger already set to this type needs no new definition, so nothing is queued for
            // it.
            if (bSend && type != Records.Logger().ExternalSensorType)
                SetupBuiltInExternalSensor(type);
        } else if (type == SENSOR_EXTERNAL_CUSTOM) {
            if (externalSeen)
                return 0;
            externalSeen = true;
            mask |= 0x01;
            // The custom sensor's definition is the one the logger last reported, so sending it
            // repeats what the logger already told. A contact-based one isn't sent but still sets
            // its bit in the mask.
            const ExternalSensorInfo& d = Records.Logger().ExternalSensor;
            if (bSend && d.BaseType != SENSOR_EXTERNAL_CONTACT)
                ExternalSensorSetup(d.Name, d.Unit, d.Offset, d.Scale, d.IconMask, d.BaseType, d.RawLow,
                                              d.RawHigh, d.OpenText, d.CloseText, FALSE, TRUE, FALSE);
        } else if (type >= SENSOR_USER_DEFINED_FIRST && type <= SENSOR_USER_DEFINED_LAST &&
                   SensorStore.SlotUsed(type - SENSOR_USER_DEFINED_FIRST)) {
            if (externalSeen)
                return 0;
            externalSeen = true;
            // The slot is the type's distance from SENSOR_USER_DEFINED_FIRST, so the first such
            // type is slot 0. A type whose slot is unused doesn't get here and sets no bits.
            const DefinedSensorStruct* u = SensorStore.GetSensor(type - SENSOR_USER_DEFINED_FIRST);
            if (u == nullptr)
                continue;
            // A user-defined contact sets the same bits as the plain contact but, unlike it, takes
            // up the single external input.
            mask |= u->BaseType == SENSOR_EXTERNAL_CONTACT ? 0x11 : 0x01;
            if (bSend)
                ExternalSensorSetup(u->Name, u->Unit, u->OffsetCopy, u->Scale, u->IconMask, u->BaseType,
                                              u->RawLow, u->RawHigh, u->OpenText, u->CloseText, FALSE, TRUE, FALSE);
        }
    }
    return mask;
}

void CTarsenix::SetupBuiltInExternalSensor(BYTE type)
{
    // The type is used as a row index into the table, so a code past its end must stop here.
    if (type >= SENSOR_TYPE_COUNT)
        return;
    const SensorTypeStruct& row = SensorTypesOf(MakeStatusContext())[type];
    // Base type and raw limits go out as 0. The first flag is TRUE here and FALSE for custom and
    // user-defined sensors, and the second follows the row's Converted field. The final FALSE
    // queues the definition without starting the list.
    ExternalSensorSetup(row.LoggerName, row.LoggerUnit, row.Offset, row.Gain, row.HardwareCode, 0, 0, 0,
                                  row.OpenText, row.CloseText, TRUE, row.Converted != 0, FALSE);
}
