// The engine's status decoding, the echo checks that confirm a command from the device's
// next status, and the sensor configuration of a set-up. Statuses come from the simulated
// devices' own frame builders and reach the engine through the serial poll on the virtual
// clock.
#include "EngineFixture.h"

#include "logger/CommandParameters.h"
#include "logger/SampleConversion.h"
#include "sim/SimFrames.h"
#include "sim/SimLogger.h"
#include "storage/SensorTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace command_codes;

namespace {

// The communication view, recording every message the engine sends it.
class CRecordingView : public CCommView {
public:
    using CCommView::CCommView;
    // Kept in order of arrival. It grows for the life of a test, so a test that loops over cases
    // clears it before it counts.
    std::vector<UINT> Messages;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The message is noted first and then passed on. Without the call to the base class the
        // recording view would swallow the engine's messages instead of handling them as CCommView
        // does.
        Messages.push_back(msg);
        return CCommView::OnMessage(msg, wParam, lParam);
    }
    int Count(UINT msg) const
    {
        int n = 0;
        for (UINT m : Messages)
            n += m == msg ? 1 : 0;
        return n;
    }
};

// Puts the recording view in place of the plain one from EngineTest and opens the line, so that a
// test can inject a status frame at once and look at the engine's records, the document's calls
// and the messages sent. The Receive helpers also let one poll period pass, so a frame has been
// taken in when they return.
class EngineDecodeTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The order matters. The engine is pointed at the new view before the assignment to View
        // destroys the old one, so it never holds a pointer to a deleted view. Moving the
        // unique_ptr does not move the object, so Recorder stays valid. The poll is armed last,
        // with the recording view already connected.
        auto view = std::make_unique<CRecordingView>(&Document);
        Recorder = view.get();
        Engine->SetNotifyWnd(view.get());
        View = std::move(view);
        OpenAndPoll();
    }

    // Kind 2 is the default because that is the kind the engine checks against the command being
    // tried. Another kind is passed to show that the check is left out.
    void ReceiveLoggerStatus(const CSimLogger& logger, BYTE kind = 2) { Receive(logger.StatusFrame(kind).Bytes); }
    void ReceiveCradleStatus(const SimCradleState& cradle, BYTE kind = 2)
    {
        // The type byte depends on both model and kind, and the body is laid out for that type, so
        // the same value has to go to both builders.
        const BYTE type = SimCradleStatusType(cradle.Model, kind);
        Receive(SimCradleStatusFrame(type, SimCradleStatusBody(cradle, type)));
    }
    void ReceiveBrisolaneStatus(const SimBrisolaneState& state, BYTE kind = 2)
    {
        Receive(SimBrisolaneStatusFrame(SimBrisolaneStatusBody(state, kind)));
    }
    // The command being tried, as the dispatcher leaves it after a send.
    void Trying(const CommandParametersStruct& cmd)
    {
        // Writes the engine's state directly, so no bytes go out. Both parts are needed to stand
        // in for a real send: the parameters the echo is compared with, and the code of the
        // command last sent.
        CEngineInternals::CurrentCommand(*Engine) = cmd;
        CEngineInternals::SetLastSentCommandCode(*Engine, cmd.CommandCode);
    }
    static CommandParametersStruct Command(BYTE code)
    {
        CommandParametersStruct cmd;
        cmd.CommandCode = code;
        return cmd;
    }

    // Not owned. It points at the object held by View and must not be used after TearDown has
    // reset that.
    CRecordingView* Recorder = nullptr;
};

// ---------------------------------------------------------------- decoding

TEST_F(EngineDecodeTest, LoggerStatusOfEachFirmwareProfileReachesTheRecord)
{
    // What one firmware profile is expected to leave in the record. No case sets a serial number,
    // so 2100345 is the one a fresh CSimLogger reports in its longer forms.
    struct Case {
        double Firmware;
        BYTE LoggingState;
        DWORD ExpectedSerial;   // the short form carries none
        double WantFirmware;    // the short form carries no version either
    };
    const Case cases[] = {{5.0, LOGGING_STOPPED, 0, 0.0},
                          {7.2, LOGGING_RUNNING, 2100345, 7.2},
                          {10.0, LOGGING_RUNNING, 2100345, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        // Each case must start without a known serial number. The second and third cases both
        // report 2100345, and a repeated number sends no WM_LOGGER_STATUS_DECODED, so the third
        // would fail if the number were left over from the second.
        Engine->ResetLoggerStatus();
        CEngineInternals::Records(*Engine).Logger().SerialNumber = 0;
        Recorder->Messages.clear();
        Document.Calls.clear();
        CSimLogger logger(c.Firmware);
        logger.State().Comment = "Pharmacy fridge";
        // The 5.0 logger is left as built, and its status must still read as LOGGING_STOPPED.
        if (c.Firmware >= 6.0)
            logger.State().SetLoggingState(c.LoggingState);

        ReceiveLoggerStatus(logger);

        const LoggerStatusInfo& s = Engine->LoggerStatus();
        EXPECT_EQ(s.SerialNumber, c.ExpectedSerial);
        EXPECT_DOUBLE_EQ(s.FirmwareVersion, c.WantFirmware);
        EXPECT_EQ(s.LoggingState, c.LoggingState);
        // The comment stays in the record at its full width of 32. "Pharmacy fridge" has 15
        // characters, so 17 of padding follow, and a comparison with the bare text would fail.
        EXPECT_EQ(s.Comment, PaddedText<std::string>("Pharmacy fridge", 32));
        EXPECT_EQ(Document.Named("OnDeviceStatus"), (std::vector<CRecordingDocument::Call>{{"OnDeviceStatus", 0}}));
        // A status that yields serial number 0 identifies no logger, so the short form sends no
        // decoded message although the document still gets its OnDeviceStatus call.
        EXPECT_EQ(Recorder->Count(WM_LOGGER_STATUS_DECODED), c.ExpectedSerial != 0 ? 1 : 0);
    }
}

// Two messages with different rules: WM_DEVICE_STATUS follows each of the two equal statuses,
// while WM_LOGGER_STATUS_DECODED is sent when the serial number differs from the one on record. So
// the counts are 2 and 1, and the changed number raises the second to 2.
TEST_F(EngineDecodeTest, StatusDecodedIsSentOnlyForANewSerialNumber)
{
    CSimLogger logger(10.0);
    ReceiveLoggerStatus(logger);
    ReceiveLoggerStatus(logger);
    EXPECT_EQ(Recorder->Count(WM_LOGGER_STATUS_DECODED), 1);
    EXPECT_EQ(Recorder->Count(WM_DEVICE_STATUS), 2);

    logger.State().SerialNumber = 2100346;
    ReceiveLoggerStatus(logger);
    EXPECT_EQ(Recorder->Count(WM_LOGGER_STATUS_DECODED), 2);
    EXPECT_EQ(Engine->LoggerStatus().SerialNumber, 2100346u);
    // The calibration record is the new logger's.
    EXPECT_EQ(Engine->CalibrationInfo().LoggerId, 2100346);
}

TEST_F(EngineDecodeTest, CradleStatusReachesTheCradleRecord)
{
    SimCradleState cradle;
    cradle.Model = 1;
    cradle.CradleId = 17;
    cradle.Interval = 300;
    cradle.SerialNumber = 2100999;
    ReceiveCradleStatus(cradle);

    const CradleStatusInfo& c = Engine->CradleStatus();
    EXPECT_EQ(c.CradleModel, 1);
    EXPECT_EQ(c.CradleId, 17);
    EXPECT_EQ(c.Interval, 300);
    EXPECT_EQ(c.SerialNumber, 2100999u);
    EXPECT_EQ(Engine->CradleFound(), 1);
    // The argument tells the document which record changed: 0 for a logger, small loggers
    // included, 1 for a cradle and 2 for a wireless unit.
    EXPECT_EQ(Document.Named("OnDeviceStatus"), (std::vector<CRecordingDocument::Call>{{"OnDeviceStatus", 1}}));
}

TEST_F(EngineDecodeTest, WirelessUnitStatusReachesItsRecord)
{
    SimWirelessState unit;
    unit.UnitId = 9;
    // The unit sends its version in tenths, so 23 must be read as 2.3.
    unit.FirmwareTimes10 = 23;
    // Two independent facts share this byte: the transmitter bit gives the UnitKind, and the set
    // low bit makes CelsiusUnits 0.
    unit.Flags = SIM_UNIT_TRANSMITTER | 0x01;   // Fahrenheit
    Receive(SimWirelessStatusFrame(unit.TypeByte, SimWirelessStatusBody(unit)));

    const WirelessUnitStatusInfo& w = Engine->WirelessStatus();
    EXPECT_EQ(w.UnitId, 9);
    EXPECT_DOUBLE_EQ(w.FirmwareVersion, 2.3);
    EXPECT_EQ(w.UnitKind, WIRELESS_TRANSMITTER);
    EXPECT_EQ(w.CelsiusUnits, 0);
    EXPECT_EQ(Document.Named("OnDeviceStatus"), (std::vector<CRecordingDocument::Call>{{"OnDeviceStatus", 2}}));
}

TEST_F(EngineDecodeTest, FirstSmallLoggerStatusGetsItsOwnTemperatureChannelAndTable)
{
    SimBrisolaneState state;
    // Code 0x21 must decode to 2.01, not 2.1 or 33.
    state.FirmwareCode = 0x21;
    state.SerialNumber = 500777;
    state.MemoryCode = 8;
    // A precondition, not a result: the test is about the first status, so no small logger may
    // have been found yet.
    ASSERT_EQ(Engine->BrisolaneFound(), 0);
    ReceiveBrisolaneStatus(state);

    const LoggerStatusInfo& s = Engine->LoggerStatus();
    EXPECT_EQ(s.SerialNumber, 500777u);
    EXPECT_DOUBLE_EQ(s.FirmwareVersion, 2.01);
    EXPECT_EQ(s.ChannelSensorTypes[0], SENSOR_TEMPERATURE_BRISOLANE);
    // Compares addresses, not contents: the engine must refer to the shared second table itself,
    // so a copy with equal values would fail here.
    EXPECT_EQ(Engine->BrisolaneTable().data(), BrisolaneSecondTable().data());
    EXPECT_EQ(Engine->BrisolaneMemorySize(), 8000);
    EXPECT_EQ(Engine->BrisolaneSerialText(), "500777");
    EXPECT_EQ(Recorder->Count(WM_LOGGER_STATUS_DECODED), 1);
    EXPECT_EQ(Document.Named("OnDeviceStatus"), (std::vector<CRecordingDocument::Call>{{"OnDeviceStatus", 0}}));
}

TEST_F(EngineDecodeTest, RealTimeReadingIsDecodedAndAnnounced)
{
    // The raw reading 801 must come out as 50.2 degrees, and the false in the first argument as a
    // ShortFormat of 0. The reading is announced twice over, by a message to the view and by a
    // refresh of the set-up dialog.
    Receive(SimRealTimeFrame(false, 0, 801, 0));
    EXPECT_EQ(Engine->LoggerStatus().ShortFormat, 0);
    EXPECT_FLOAT_EQ(Engine->LoggerStatus().RealTimeTemperature, 50.2f);
    EXPECT_EQ(Recorder->Count(WM_REALTIME_READING), 1);
    EXPECT_EQ(Document.Named("RefreshSetupDialog").size(), 1u);
}

// ---------------------------------------------------------------- logger echo

TEST_F(EngineDecodeTest, LoggerEchoTable)
{
    // A start value that the check itself does not write. A result of 0 means checked and not
    // confirmed, 1 means confirmed, and a 7 that survives shows that the command was not checked
    // at all.
    constexpr BYTE Unchanged = 7;
    struct Case {
        const char* Name;
        double Firmware;
        // Device shapes what the logger will report and Sent fills in what was asked for. The row
        // then tells whether the two count as a match, so a row with a difference must set just
        // one side or set both to different values.
        std::function<void(SimLoggerState&)> Device;
        std::function<void(CommandParametersStruct&)> Sent;
        BYTE Code;
        BYTE Expected;
        std::vector<std::string> Messages;
    };
    // Generic, so that one lambda fits both the Device and the Sent column, whose parameter types
    // differ.
    const auto nothing = [](auto&) {};
    const auto stopped = [](SimLoggerState& l) { l.SetLoggingState(LOGGING_STOPPED); };
    const auto running = [](SimLoggerState& l) { l.SetLoggingState(LOGGING_RUNNING); };
    // The same command can be judged differently by firmware. CMD_RUN is confirmed by the 5.0
    // status as it stands, but at 6.0 the logging state must have changed. Restoring the humidity
    // calibration is confirmed without conditions at 5.0 and 10.0, while at 7.2 the factors are
    // compared, so a HumidityFactorA of 205 fails. The calibration bytes 130, 2, 128, 0 hold the
    // internal pair first: 130 and 2 match as internal gain and offset, but fail as the external
    // pair, which is 128 and 0.
    const std::vector<Case> cases = {
        {"StatusAlways", 10.0, nothing, nothing, CMD_GET_STATUS, 1, {}},
        {"RunOlderAnyStatus", 5.0, nothing, nothing, CMD_RUN, 1, {}},
        {"RunStillStopped", 6.0, stopped, nothing, CMD_RUN, 0, {}},
        {"RunLogging", 6.0, running, nothing, CMD_RUN, 1, {}},
        {"StopLogging", 10.0, running, nothing, CMD_STOP, 0, {}},
        {"StopStopped", 10.0, stopped, nothing, CMD_STOP, 1, {}},
        {"FahrenheitStillCelsius", 10.0, nothing, nothing, CMD_SET_FAHRENHEIT, 0, {}},
        {"Fahrenheit", 10.0, [](SimLoggerState& l) { l.SetCelsius(false); }, nothing, CMD_SET_FAHRENHEIT, 1, {}},
        {"CommentDiffersInCase", 10.0, [](SimLoggerState& l) { l.Comment = "vaccines"; },
         [](CommandParametersStruct& c) { c.Text = PaddedText<std::string>("Vaccines", 32); }, CMD_SET_COMMENT, 0, {}},
        {"CommentEqual", 10.0, [](SimLoggerState& l) { l.Comment = "Vaccines"; },
         [](CommandParametersStruct& c) { c.Text = PaddedText<std::string>("Vaccines", 32); }, CMD_SET_COMMENT, 1, {}},
        {"SensorsAndInterval", 10.0, [](SimLoggerState& l) { l.SensorByte = 0x06; l.Interval = 120; },
         [](CommandParametersStruct& c) { c.Sensors = 0x06; c.Values[0] = 120; }, CMD_SET_SENSORS_AND_INTERVAL, 1, {}},
        {"IntervalDiffers", 10.0, [](SimLoggerState& l) { l.Interval = 60; },
         [](CommandParametersStruct& c) { c.Sensors = 0x06; c.Values[0] = 120; }, CMD_SET_SENSORS_AND_INTERVAL, 0, {}},
        {"SerialNumber", 10.0, [](SimLoggerState& l) { l.SerialNumber = 5001; },
         [](CommandParametersStruct& c) { c.SerialNumber = 5001; }, CMD_SET_SERIAL_NUMBER, 1,
         {"Serial Number 5001 was updated "}},
        {"SerialNumberNotYet", 10.0, nothing, [](CommandParametersStruct& c) { c.SerialNumber = 5001; },
         CMD_SET_SERIAL_NUMBER, 0, {}},
        // Without humidity sensor and with the external input off only the temperature pair counts.
        {"AlarmsTemperatureOnly", 10.0,
         [](SimLoggerState& l) {
             // With humidity missing and 0x02 as the sensor byte, the other alarm words have no
             // sensor behind them. They keep the simulator's own values here and must not spoil
             // the match.
             l.HumidityAvailable = false;
             l.SensorByte = 0x02;
             l.AlarmWords[SIM_TEMPERATURE_LOW] = 300;
             l.AlarmWords[SIM_TEMPERATURE_HIGH] = 700;
         },
         [](CommandParametersStruct& c) {
             // Values[0] is kept for the interval, so the alarm levels start at index 1. The 11 to
             // 44 have no counterpart set on the device, and 300 and 700 in the last two places
             // are the temperature pair that decides.
             c.Values[1] = 11; c.Values[2] = 22; c.Values[3] = 33; c.Values[4] = 44; c.Values[5] = 300; c.Values[6] = 700;
         },
         CMD_SET_ALARM_LEVELS, 1, {}},
        {"AlarmsTemperatureDiffers", 10.0,
         [](SimLoggerState& l) { l.AlarmWords[SIM_TEMPERATURE_LOW] = 300; l.AlarmWords[SIM_TEMPERATURE_HIGH] = 701; },
         [](CommandParametersStruct& c) { c.Values[5] = 300; c.Values[6] = 700; }, CMD_SET_ALARM_LEVELS, 0, {}},
        {"RestoreOlder", 5.0, nothing, nothing, CMD_RESTORE_DEFAULT_RH_CALIBRATION, 1,
         {"Tarsenix returned to default Calibration Values"}},
        {"RestoreLongForm", 10.0, nothing, nothing, CMD_RESTORE_DEFAULT_RH_CALIBRATION, 1,
         {"The humidity sensor returns to default."}},
        {"RestoreFactorsBack", 7.2, nothing, nothing, CMD_RESTORE_DEFAULT_RH_CALIBRATION, 1,
         {"Tarsenix returned to default Calibration Values"}},
        {"RestoreFactorsOther", 7.2, [](SimLoggerState& l) { l.HumidityFactorA = 205; }, nothing,
         CMD_RESTORE_DEFAULT_RH_CALIBRATION, 0, {}},
        {"LegacyCalibrationEchoed", 7.2, [](SimLoggerState& l) { l.HumidityFactorA = 1300; l.HumidityFactorB = 4000; },
         [](CommandParametersStruct& c) { c.HumidityFactorA = 1300; c.HumidityFactorB = 4000; },
         CMD_SET_RH_CALIBRATION_LEGACY, 1, {"Tarsenix Humidity was calibrated"}},
        {"LegacyCalibrationNotYet", 7.2, nothing,
         [](CommandParametersStruct& c) { c.HumidityFactorA = 1300; c.HumidityFactorB = 4000; },
         CMD_SET_RH_CALIBRATION_LEGACY, 0, {}},
        {"InternalCalibration", 10.0, [](SimLoggerState& l) { l.CalibrationBytes = {130, 2, 128, 0}; },
         [](CommandParametersStruct& c) { c.InternalGain = 130; c.InternalOffset = 2; },
         CMD_CALIBRATE_INTERNAL_TEMPERATURE, 1, {}},
        {"ExternalCalibrationDiffers", 10.0, [](SimLoggerState& l) { l.CalibrationBytes = {130, 2, 128, 0}; },
         [](CommandParametersStruct& c) { c.ExternalGain = 130; c.ExternalOffset = 2; },
         CMD_CALIBRATE_EXTERNAL_TEMPERATURE, 0, {}},
        {"WakeUpIsNotChecked", 10.0, nothing, nothing, CMD_WAKE_UP, Unchanged, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The engine lives through all rows, so what a confirmation leaves behind is reset here:
        // the prompt log, the status text and the received flag. Otherwise a row could pass on the
        // result of the one before.
        Prompts.Log.clear();
        Engine->SetStatusText("Sending");
        CEngineInternals::Dispatcher(*Engine).SetCommandReceived(Unchanged);
        CSimLogger logger(c.Firmware);
        c.Device(logger.State());
        CommandParametersStruct cmd = Command(c.Code);
        c.Sent(cmd);
        Trying(cmd);

        ReceiveLoggerStatus(logger);

        EXPECT_EQ(Engine->CommandReceived(), c.Expected);
        EXPECT_EQ(Prompts.Messages(), c.Messages);
        // A confirmation appends OK to whatever text stands there, hence SendingOK. A failed or
        // omitted check leaves the text alone.
        EXPECT_EQ(Engine->StatusText(), c.Expected == 1 ? "SendingOK" : "Sending");
    }
}

TEST_F(EngineDecodeTest, EchoOfADownloadStatusAndOfAnAcknowledgementKindIsNotChecked)
{
    // Only a status of kind 2 answers a command.
    CSimLogger logger(10.0);
    // CMD_GET_STATUS is confirmed by any status that is checked, so the kind alone decides here.
    // If the kind 0 status were checked, the flag would already be 1 after it.
    Trying(Command(CMD_GET_STATUS));
    CEngineInternals::Dispatcher(*Engine).SetCommandReceived(0);
    ReceiveLoggerStatus(logger, 0);
    EXPECT_EQ(Engine->CommandReceived(), 0);
    ReceiveLoggerStatus(logger, 2);
    EXPECT_EQ(Engine->CommandReceived(), 1);
}

// The logger repeats its status while the command is still the current one, so the second match
// must find the OK already there and not produce StopOKOK.
TEST_F(EngineDecodeTest, OkIsAppendedOnceWhenTwoStatusesConfirm)
{
    CSimLogger logger(10.0);
    Engine->SetStatusText("Stop");
    Trying(Command(CMD_STOP));
    ReceiveLoggerStatus(logger);
    ReceiveLoggerStatus(logger);
    EXPECT_EQ(Engine->StatusText(), "StopOK");
}

TEST_F(EngineDecodeTest, HumidityCalibrationConfirmationClosesTheProgressWindow)
{
    CSimLogger logger(5.0);
    Trying(Command(CMD_SET_RH_CALIBRATION));
    ReceiveLoggerStatus(logger);
    EXPECT_EQ(Engine->CommandReceived(), 1);
    // The vector is compared in order: the call with 0x102 and 100 has to come before the one with
    // 0x100 and 0, and there may be no other ShowFetchProgress call.
    EXPECT_EQ(Document.Named("ShowFetchProgress"),
              (std::vector<CRecordingDocument::Call>{{"ShowFetchProgress", 0x102, 100}, {"ShowFetchProgress", 0x100, 0}}));
    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{"Tarsenix Humidity was calibrated"}));
}

TEST_F(EngineDecodeTest, ExternalSensorDefinitionEcho)
{
    // pH as the logger holds it: offset -5.79 and scale 0.029 in hundredths of thousandths.
    SimExternalSensor block;
    block.Name = "pH";
    block.Unit = "pH";
    block.Flags = 0x02 | 0x08 | 0x20 | 0x40;
    // The digits count steps of 0.00001: 579000 gives 5.79 and 2900 gives 0.029. They carry no
    // sign, which is why the flags must match as well.
    block.OffsetDigits = 579000;
    block.ScaleDigits = 2900;
    block.IconMask = 0x10;
    CommandParametersStruct sent = Command(CMD_EXTERNAL_SENSOR_SETUP);
    sent.ExternalName = "pH";
    sent.ExternalUnit = "pH";
    sent.ExternalFlags = block.Flags;
    sent.IconMask = 0x10;
    sent.Offset = 5.79;   // the magnitude the digits carry; the sign is in the flags
    sent.Scale = 0.029;

    // The rows vary one field at a time around a definition that matches. The scale that is off by
    // 2e-7 differs by a fiftieth of one digit step, so the tolerance must be tighter than that,
    // and the name "PH" shows that case counts.
    struct Case {
        const char* Name;
        double ScaleSent;
        std::string NameSent;
        BYTE Expected;
    };
    const Case cases[] = {
        {"Equal", 0.029, "pH", 1},
        {"ScaleOffBy2e-7", 0.029 + 2e-7, "pH", 0},
        {"NameDiffers", 0.029, "PH", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CSimLogger logger(10.0);
        logger.State().ExternalSensorBlock = block.Block();
        CommandParametersStruct cmd = sent;
        cmd.Scale = c.ScaleSent;
        cmd.ExternalName = c.NameSent;
        Trying(cmd);
        CEngineInternals::Dispatcher(*Engine).SetCommandReceived(7);
        // Emptied before each status, so that a filled list afterwards can come from this row's
        // confirmation and not from an earlier one.
        CEngineInternals::Records(*Engine).SetSensorTypes(SensorTypeList());
        ReceiveLoggerStatus(logger);
        EXPECT_EQ(Engine->CommandReceived(), c.Expected);
        // A confirmed definition rebuilds the list of sensor types the set-up offers.
        EXPECT_EQ(Engine->SensorTypeIds().empty(), c.Expected == 0);
    }
}

TEST_F(EngineDecodeTest, SmallLoggerSetupEcho)
{
    SimBrisolaneState state;
    state.StatusFlags = SIM_FLAG_TIMER;
    state.Interval = 300;
    state.Comment = "Cold chain";
    state.SetupEchoNibble = 5;
    state.SetupEchoFlag = true;
    ReceiveBrisolaneStatus(state);   // what the set-up dialog reads first

    CommandParametersStruct cmd = Command(CMD_SETUP_BRISOLANE);
    cmd.Values[0] = 300;
    // Taken from the record that the first status has just filled, so the command asks for the
    // levels the logger already has. Index 4 goes to 5 and 5 to 6 because Values[0] holds the
    // interval.
    cmd.Values[5] = Engine->LoggerStatus().RawAlarmLevels[4];
    cmd.Values[6] = Engine->LoggerStatus().RawAlarmLevels[5];
    cmd.Text = PaddedText<std::string>("Cold chain", 32);
    cmd.SetupFlags = SIM_FLAG_TIMER;
    cmd.SetupEchoNibble = 5;
    cmd.SetupEchoFlag = 1;
    Trying(cmd);
    ReceiveBrisolaneStatus(state);
    EXPECT_EQ(Engine->CommandReceived(), 1);

    // The command still carries nibble 5, and all else in the status is as before. The nibble
    // alone must therefore turn the match into a mismatch, and the later status overrides the
    // earlier confirmation.
    state.SetupEchoNibble = 6;   // the logger did not take this set-up
    ReceiveBrisolaneStatus(state);
    EXPECT_EQ(Engine->CommandReceived(), 0);
}

// ---------------------------------------------------------------- cradle echo

TEST_F(EngineDecodeTest, CradleEchoTable)
{
    struct Case {
        const char* Name;
        BYTE Model;
        std::function<void(SimCradleState&)> Device;
        std::function<void(CommandParametersStruct&)> Sent;
        BYTE Code;
        BYTE Expected;
        // Whether the confirmation also shows in the status bar. It is a separate column because
        // being confirmed is not enough: CMD_SET_CRADLE_ID and CMD_LOOK_FOR_CRADLE end with 1 and
        // leave the bar empty.
        bool StatusBar;
    };
    const auto nothing = [](auto&) {};
    // Cradle statuses confirm cradle commands. CMD_RUN, which a logger status answers, must leave
    // the 7 set before the row untouched, so a cradle that reports in between does not settle a
    // logger's command.
    const std::vector<Case> cases = {
        {"LookForCradle", 1, nothing, nothing, CMD_LOOK_FOR_CRADLE, 1, false},
        {"DailyTime", 1, [](SimCradleState& c) { c.DailyDownloadHour = 6; c.DailyDownloadMinute = 30; },
         [](CommandParametersStruct& c) { c.DailyDownloadHour = 6; c.DailyDownloadMinute = 30; },
         CMD_SET_DAILY_DOWNLOAD_TIME, 1, true},
        {"DailyTimeDiffers", 1, [](SimCradleState& c) { c.DailyDownloadHour = 6; },
         [](CommandParametersStruct& c) { c.DailyDownloadHour = 7; }, CMD_SET_DAILY_DOWNLOAD_TIME, 0, false},
        {"CradleId", 1, [](SimCradleState& c) { c.CradleId = 44; }, [](CommandParametersStruct& c) { c.CradleId = 44; },
         CMD_SET_CRADLE_ID, 1, false},
        {"CradleIdDiffers", 1, [](SimCradleState& c) { c.CradleId = 44; },
         [](CommandParametersStruct& c) { c.CradleId = 45; }, CMD_SET_CRADLE_ID, 0, false},
        {"ResetDailyStillSet", 4, [](SimCradleState& c) { c.DailyDownloadFlag = true; }, nothing,
         CMD_RESET_DAILY_DOWNLOAD, 0, false},
        {"ResetDaily", 4, [](SimCradleState& c) { c.DailyDownloadFlag = false; }, nothing, CMD_RESET_DAILY_DOWNLOAD, 1,
         true},
        {"LoggerCommandIsNotChecked", 1, nothing, nothing, CMD_RUN, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine->SetStatusText("Cradle");
        // The bar keeps its text between rows, so without this the CradleOK of one row would still
        // stand in the next, which may expect an empty bar.
        CEngineInternals::ClearStatusBar(*Engine);
        CEngineInternals::Dispatcher(*Engine).SetCommandReceived(7);
        SimCradleState cradle;
        cradle.Model = c.Model;
        c.Device(cradle);
        CommandParametersStruct cmd = Command(c.Code);
        c.Sent(cmd);
        Trying(cmd);

        ReceiveCradleStatus(cradle);

        EXPECT_EQ(Engine->CommandReceived(), c.Expected);
        EXPECT_EQ(Engine->StatusBarText(), c.StatusBar ? "CradleOK" : "");
    }
}

// Copies a whole cradle status into the command, so that every compared field agrees, and then
// sends the same status twice. Between the two only the logger record's ShortFormat changes, so
// the different results can come from nothing else.
TEST_F(EngineDecodeTest, ModelFourSetupNeedsTheSampleFormToDifferFromTheLoggers)
{
    SimCradleState cradle;
    cradle.Model = 4;
    cradle.CradleId = 12;
    cradle.Interval = 600;
    cradle.TenBitSamples = true;
    cradle.AlarmDelay = 3;
    cradle.DailyDownloadHour = 5;
    ReceiveCradleStatus(cradle);
    // A reference into the engine's record, not a copy. The fields below are valid because the
    // status has been received just before.
    const CradleStatusInfo& c = Engine->CradleStatus();

    // The set-up that every field of this status echoes.
    CommandParametersStruct cmd = Command(CMD_SETUP_CRADLE);
    cmd.CradleId = c.CradleId;
    cmd.Sensors = c.SensorByte;
    cmd.Values[0] = c.Interval;
    // Shifted by one, since Values[0] already holds the interval.
    for (int i = 0; i < ALARM_LEVEL_COUNT; ++i)
        cmd.Values[i + 1] = c.RawAlarmLevels[i];
    cmd.DailyDownloadOn = c.DailyDownloadFlag;
    cmd.CradleContactOn = c.CradleContactOn;
    cmd.CradleContactAlarmOn = c.CradleContactAlarmOn;
    cmd.CradleContactAlarmState = c.CradleContactAlarmState;
    cmd.AlarmDelay = c.AlarmDelay;
    cmd.AlarmDuration = c.AlarmDuration;
    cmd.WorkdayFromHour = c.WorkdayFromHour;
    cmd.WorkdayFromMinute = c.WorkdayFromMinute;
    cmd.WorkdayToHour = c.WorkdayToHour;
    cmd.WorkdayToMinute = c.WorkdayToMinute;
    cmd.DailyDownloadHour = c.DailyDownloadHour;
    cmd.DailyDownloadMinute = c.DailyDownloadMinute;
    cmd.SerialNumber = c.SerialNumber;
    cmd.Text = c.Comment;
    Trying(cmd);

    CEngineInternals::Records(*Engine).Logger().ShortFormat = 0;   // 10-bit cradle, long-form logger: they differ
    ReceiveCradleStatus(cradle);
    EXPECT_EQ(Engine->CommandReceived(), 1);

    // Set by hand because no logger status arrives in this test. The cradle's ten-bit flag and
    // this one are now equal, and the check wants them to differ.
    CEngineInternals::Records(*Engine).Logger().ShortFormat = 1;   // both flags set
    ReceiveCradleStatus(cradle);
    EXPECT_EQ(Engine->CommandReceived(), 0);
}

// ---------------------------------------------------------------- sensor configuration

TEST_F(EngineDecodeTest, SensorMaskAndQueuedDefinitions)
{
    // One choice of up to three sensor types, the external type the logger last reported, and what
    // must come of it: the sensor mask and the codes of the commands queued, in order.
    struct Case {
        const char* Name;
        double Firmware;
        std::array<BYTE, 3> Types;
        BYTE ReportedExternal;
        BYTE Mask;
        std::vector<BYTE> Queued;
    };
    // The mask is the sum of bits per type, and the bits depend on firmware. Type 1 gives 0x02 and
    // type 2 gives 0x04, so {1, 2, 0} is 0x06. At 10.0, type 4 adds 0x09, making 0x0B, and type 5
    // adds 0x11, making 0x13. At 9.0, type 4 adds just 0x01, so {4, 1, 2} is 0x07, and type 5
    // alone is 0x21. Two external types yield 0x00 in both. Type 4 is queued when the logger
    // reported 6, but not when it reported 4.
    const std::vector<Case> cases = {
        {"TemperatureHumidity10", 10.0, {1, 2, 0}, 0, 0x06, {}},
        {"ExternalTemperatureAsReported", 10.0, {1, 0, 4}, 4, 0x0B, {}},
        {"ExternalTemperatureNew", 10.0, {1, 0, 4}, 6, 0x0B, {CMD_EXTERNAL_SENSOR_SETUP}},
        {"ExternalContact", 10.0, {1, 5, 0}, 0, 0x13, {}},
        {"TwoExternalInputs", 10.0, {4, 6, 0}, 0, 0x00, {CMD_EXTERNAL_SENSOR_SETUP}},
        {"OlderLight", 9.0, {1, 2, 8}, 0, 0x67, {}},
        {"OlderExternalTemperature", 9.0, {4, 1, 2}, 0, 0x07, {}},
        {"OlderContact", 9.0, {5, 0, 0}, 0, 0x21, {}},
        {"OlderTwoExternal", 9.0, {5, 6, 0}, 0, 0x00, {}},
        {"OlderPh", 9.0, {9, 0, 0}, 0, 0xA1, {}},
        {"UnusedUserSlot", 10.0, {1, 203, 0}, 0, 0x02, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows queue without sending, so commands from an earlier row would still be here and
        // be counted in this one.
        CEngineInternals::Queue(*Engine).clear();
        CEngineInternals::Records(*Engine).Logger().FirmwareVersion = c.Firmware;
        CEngineInternals::Records(*Engine).Logger().ExternalSensorType = c.ReportedExternal;
        EXPECT_EQ(Engine->SetupExternalSensors(c.Types.data(), TRUE), c.Mask);
        std::vector<BYTE> queued;
        for (const CommandParametersStruct& cmd : Engine->CommandQueue())
            queued.push_back(cmd.CommandCode);
        EXPECT_EQ(queued, c.Queued);
        EXPECT_EQ(Engine->DispatcherRunning(), 0);   // a built-in definition waits for the set-up's start
    }
}

TEST_F(EngineDecodeTest, BuiltInDefinitionComesFromTheSensorTypeTable)
{
    CEngineInternals::Records(*Engine).Logger().FirmwareVersion = 10.0;
    // With a cradle on record the definition goes to both devices: the logger's command is queued
    // first, the cradle's second. The rows of the mask table leave this unset and get one command
    // at most.
    CEngineInternals::Records(*Engine).Found().Cradle = 1;
    const BYTE types[3] = {1, 9, 0};
    // At firmware 10.0 type 9 adds just 0x01 to the 0x02 of type 1. The 9.0 row of the mask table
    // has 0xA1 for the same type alone.
    EXPECT_EQ(Engine->SetupExternalSensors(types, TRUE), 0x03);
    ASSERT_EQ(Engine->CommandQueue().size(), 2u);
    EXPECT_EQ(Engine->CommandQueue()[1].CommandCode, CMD_CRADLE_EXTERNAL_SENSOR_SETUP);
    const CommandParametersStruct& cmd = Engine->CommandQueue()[0];
    EXPECT_EQ(cmd.ExternalName, "pH");
    EXPECT_EQ(cmd.ExternalUnit, "pH");
    EXPECT_EQ(cmd.IconMask, 0x10);
    // Offset sign, the 100 factor, and both flags of a converted built-in type.
    EXPECT_EQ(cmd.ExternalFlags, 0x02 | 0x08 | 0x20 | 0x40);

    // Computing alone queues nothing.
    CEngineInternals::Queue(*Engine).clear();
    EXPECT_EQ(Engine->SetupExternalSensors(types, FALSE), 0x03);
    EXPECT_TRUE(Engine->CommandQueue().empty());
}

TEST_F(EngineDecodeTest, UserDefinedContactSensorIsQueuedForTheSetupsStart)
{
    const BYTE slot = CEngineInternals::SensorStore(*Engine).AddSensor("Door");
    // Stops the test before an unusable slot number reaches GetSensor, whose result is
    // dereferenced without a further check.
    ASSERT_LT(slot, DEFINED_SENSOR_SLOTS);
    DefinedSensorStruct* sensor = CEngineInternals::SensorStore(*Engine).GetSensor(slot);
    // The base type decides the mask. A user-defined sensor built on a contact must give 0x13, the
    // same as the built-in type 5 beside type 1.
    sensor->BaseType = SENSOR_EXTERNAL_CONTACT;
    sensor->OpenText = "Shut";
    sensor->CloseText = "Ajar";
    CEngineInternals::Records(*Engine).Logger().FirmwareVersion = 10.0;
    // The record now shows a connected logger, as it does before a real send, so the idle
    // dispatcher checked at the end is not merely due to there being no device.
    CEngineInternals::Records(*Engine).Found().Tarsenix = 1;
    CEngineInternals::Records(*Engine).Found().Connected = 1;
    // A user-defined type is coded as the first user number plus its slot, so the engine can find
    // the definition in the sensor store from this one byte.
    const BYTE types[3] = {1, static_cast<BYTE>(SENSOR_USER_DEFINED_FIRST + slot), 0};

    EXPECT_EQ(Engine->SetupExternalSensors(types, TRUE), 0x13);
    ASSERT_FALSE(Engine->CommandQueue().empty());
    EXPECT_EQ(Engine->CommandQueue().back().CommandCode, CMD_EXTERNAL_SENSOR_SETUP);
    EXPECT_EQ(Engine->CommandQueue().back().ExternalName, "Door");
    EXPECT_EQ(Engine->CommandQueue().back().BaseType, SENSOR_EXTERNAL_CONTACT);
    // It waits for the set-up's list: nothing is sent before the whole list is queued, so
    // that the copy kept for Resend holds it too.
    EXPECT_EQ(Engine->DispatcherRunning(), 0);
    // One command and no more: Found().Cradle is not set here, so no cradle definition follows the
    // logger's.
    EXPECT_EQ(Engine->CommandQueue().size(), 1u);
}

}  // namespace
