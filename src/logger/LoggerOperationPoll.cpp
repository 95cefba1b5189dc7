// The poll of a started logger operation: each tick of TIMER_LOGGER_COMMAND wakes and asks
// the device on the port, looks for a cradle or receiver first when that search is on,
// falls back to a full search when nothing answers, gives up after a fixed number of ticks
// and, once the right device answered, runs the operation (its dialog or its commands).
// The answers arrive as device-status notifications (OnDeviceStatus).
#include "logger/LoggerOperations.h"

#include "logger/SerialPort.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"

using namespace operation_codes;

namespace {

constexpr const char* TEXT_RECEIVER_REFUSED = "This is a Tarsenix command. \nConnect a Tarsenix instead of the Receiver.";
constexpr const char* TEXT_REPEATER_ONLY = "This is a Repeater command.\nPlease connect a Repeater and try again.";
constexpr const char* TEXT_NO_DAILY_DOWNLOAD = "This Cradle does not support the daily download feature";
constexpr const char* TEXT_PRO_ONLY = "This is a Tarsenix Pro feature.\nPlease connect Tarsenix Pro and try again.";
constexpr const char* TEXT_NO_SERIAL_NUMBER = "This version does not support Serial Number ";

// The cradle path: ticks spent looking for a cradle, and the give-up tick of a cradle
// operation. The direct path: the tick of the wake-up burst, the last tick that asks, the
// tick that starts a full search (main and small model), and the give-up tick.
constexpr BYTE CRADLE_SEARCH_TICKS = 4;
constexpr BYTE CRADLE_GIVE_UP_AFTER = 30;
constexpr BYTE DIRECT_WAKE_UP_TICK = 3;
constexpr BYTE DIRECT_SEARCH_TICK = 12;
constexpr BYTE SMALL_SEARCH_TICK = 8;
constexpr BYTE DIRECT_GIVE_UP_AFTER = 40;

// Operations that, with a cradle found, go on with the logger held in it.
bool GoesOnToLoggerInCradle(BYTE operation)
{
    switch (operation) {
    case LOGGER_OP_RUN:
    case LOGGER_OP_SETUP:
    case LOGGER_OP_STOP:
    case LOGGER_OP_DOWNLOAD:
    case LOGGER_OP_SET_CELSIUS:
    case LOGGER_OP_SET_FAHRENHEIT:
    case LOGGER_OP_SET_SERIAL_NUMBER:
    case LOGGER_OP_WAKE_UP_AND_STOP:
    case LOGGER_OP_CALIBRATION:
    case LOGGER_OP_IR_PRINT_SETTINGS:
    // These two stop the logger and write its serial number or test mode, as 13 does; a
    // cradle that answers must not leave their poll running without end.
    case LOGGER_OP_SET_SERIAL_NUMBER_EX:
    case LOGGER_OP_SET_TEST_MODE:
        return true;
    default:
        return false;
    }
}

} // namespace

void CLoggerOperations::OnCommandTimer()
{
    if (Path == 1)
        PollThroughCradle();
    else if (Path == 2)
        PollDirect();
}

// ---------------------------------------------------------------- through a receiver or cradle

void CLoggerOperations::PollThroughCradle()
{
    if (LoggerAnswer && Engine.ReceiverFound()) {
        KillCommandTimer();
        ShowMessage(TEXT_RECEIVER_REFUSED, MSG_TYPE_OK);
        return;
    }
    if (CradleTicks == 0) {
        Engine.SetStatusText("Searching for a Cradle");
        ShowLoggerStatusText();
    }
    int t = CradleTicks + 1;
    CradleTicks = static_cast<BYTE>(t);

    if (CradleAnswer) {
        if (GoesOnToLoggerInCradle(Operation)) {
            Path = 2;
            if (!SearchStarted)
                Engine.ResetLoggerStatus();
            Engine.SendGetStatus();
            DirectTicks = 0;
            Engine.ClearLoggerFound();
        } else if (Operation == LOGGER_OP_CRADLE_COMMAND) {
            Engine.SetStatusText(std::string());
            ShowLoggerStatusText();
            KillCommandTimer();
            if (Engine.CradleStatus().CradleModel == 0)
                ShowMessage(TEXT_NO_DAILY_DOWNLOAD, MSG_TYPE_OK);
            else
                Host.OpenDailyDownloadSettings();
        } else if (Operation == LOGGER_OP_REPEATER_SETUP) {
            KillCommandTimer();
            ShowMessage(TEXT_REPEATER_ONLY, MSG_TYPE_OK);
        }
        return;
    }

    if (t <= CRADLE_SEARCH_TICKS && WasConnected) {
        if (t == 2) {
            Engine.AppendStatusText("Wake up Cradle");
            Engine.SendCradleWakeUp();
        }
        Engine.AppendStatusText(".");
        Engine.SendLookForCradle();
        ShowLoggerStatusText();
        return;
    }

    if (Operation == LOGGER_OP_CRADLE_COMMAND) {
        if (t == CRADLE_SEARCH_TICKS + 1 && WasConnected) {
            if (SearchStarted)
                t = CRADLE_GIVE_UP_AFTER + 1;
            else if (!Engine.ModemConnected())
                StartEngineDetection();
            SearchStarted = 1;
            CradleTicks = static_cast<BYTE>(t);
        } else if (t > CRADLE_GIVE_UP_AFTER) {
            KillCommandTimer();
            WasConnected = 0;
        }
        return;
    }

    // No cradle: ask the logger itself.
    Engine.ClearLoggerFound();
    DirectTicks = 0;
    Path = 2;
    Engine.AppendStatusText(" ");
    Engine.AppendStatusText(Engine.LoggerStatus().BrisolaneMode ? "Searching for logger" : "Searching for Tarsenix");
    ShowLoggerStatusText();
    if (!SearchStarted)
        Engine.ResetLoggerStatus();
    Engine.SendGetStatus();
}

// ---------------------------------------------------------------- direct to the logger

void CLoggerOperations::PollDirect()
{
    int t = DirectTicks + 1;
    DirectTicks = static_cast<BYTE>(t);

    if (WirelessAnswer && Operation == LOGGER_OP_REPEATER_SETUP) {
        KillCommandTimer();
        // A repeater gets the repeater set-up dialog; any other unit is refused.
        if (Engine.WirelessStatus().UnitKind == WIRELESS_REPEATER)
            Host.RunRepeaterSetup();
        else
            ShowMessage(TEXT_REPEATER_ONLY, MSG_TYPE_OK);
        return;
    }

    if (LoggerAnswer && Operation != LOGGER_OP_REPEATER_SETUP) {
        WasConnected = 0;
        LoggerAnswer = 0;
        Engine.MarkTarsenixFound();
        KillCommandTimer();
        if (Engine.WirelessUnitFound())
            return;
        if (Engine.ReceiverFound()) {
            ShowMessage(TEXT_RECEIVER_REFUSED, MSG_TYPE_OK);
            return;
        }
        DetectionDialog(static_cast<int>(DETECT_DLG_CLOSE));
        Engine.SetStatusText(std::string());
        ShowLoggerStatusText();
        RunAnsweredOperation();
        return;
    }

    if (SmallModelAtStart)
        PollSmallModel(t);
    else
        PollMainModel(t);
}

void CLoggerOperations::PollSmallModel(int t)
{
    if (t == 1) {
        if (TimerRunning)
            ArmCommandTimer(LOGGER_COMMAND_SMALL_MS);
        Engine.SendGetStatus();
    }
    if (t == DIRECT_WAKE_UP_TICK && WasConnected) {
        Engine.SetBaudRate(BAUD_SMALL_LOGGER_STOP);
        Engine.SendWakeUpCommand();
    } else if (t == DIRECT_WAKE_UP_TICK + 1 && WasConnected) {
        Engine.SetBaudRate(BAUD_SMALL_LOGGER);
        Engine.SendGetStatus();
    } else if (t < SMALL_SEARCH_TICK && WasConnected) {
        Engine.SendGetStatus();
    } else if (t == SMALL_SEARCH_TICK && WasConnected) {
        if (SearchStarted)
            t = DIRECT_GIVE_UP_AFTER + 1;
        else
            StartEngineDetection();
        SearchStarted = 1;
    } else if (t > DIRECT_GIVE_UP_AFTER) {
        KillCommandTimer();
        WasConnected = 0;
    }
    DirectTicks = static_cast<BYTE>(t);
    if (WasConnected && t < DIRECT_SEARCH_TICK)
        Engine.AppendStatusText(".");
    ShowLoggerStatusText();
}

void CLoggerOperations::PollMainModel(int t)
{
    if (TimerRunning)
        ArmCommandTimer(LOGGER_COMMAND_DIRECT_MS);
    if (t == DIRECT_WAKE_UP_TICK && WasConnected && !Engine.BrisolaneFound()) {
        Engine.AppendStatusText("Wake up Tarsenix");
        Engine.SendLoggerWakeUp();
        ShowLoggerStatusText();
    } else if (t < DIRECT_SEARCH_TICK && WasConnected) {
        Engine.AppendStatusText(".");
        Engine.SendGetStatus();
        ShowLoggerStatusText();
    } else if (t == DIRECT_SEARCH_TICK && WasConnected) {
        if (SearchStarted)
            t = DIRECT_GIVE_UP_AFTER + 1;
        else if (!Engine.ModemConnected())
            StartEngineDetection();
        SearchStarted = 1;
    } else if (t > DIRECT_GIVE_UP_AFTER) {
        KillCommandTimer();
        WasConnected = 0;
    } else if (Engine.ModemConnected()) {
        Engine.SendGetStatus();
    }
    DirectTicks = static_cast<BYTE>(t);
}

// ---------------------------------------------------------------- the answered operation

void CLoggerOperations::RunAnsweredOperation()
{
    switch (Operation) {
    case LOGGER_OP_RUN: Engine.Run(TRUE); break;
    case LOGGER_OP_SETUP: {
        // The set-up dialog of the model found fills the command list; the main model's
        // list keeps its copy for Resend.
        const bool smallLogger = Engine.BrisolaneFound() != 0;
        if (Host.RunSetupDialog(smallLogger))
            Engine.SendCommandList(smallLogger ? FALSE : TRUE);
        break;
    }
    case LOGGER_OP_STOP: Engine.Stop(TRUE); break;
    case LOGGER_OP_DOWNLOAD:
        if (!Host.ReplayRunning())
            Engine.Download();
        break;
    case LOGGER_OP_SET_CELSIUS: Engine.SetCelsius(); break;
    case LOGGER_OP_SET_FAHRENHEIT: Engine.SetFahrenheit(); break;
    case LOGGER_OP_SET_SERIAL_NUMBER:
        if (Engine.LoggerStatus().FirmwareVersion >= 6.0 || Engine.BrisolaneFound()) {
            Engine.Stop(FALSE);
            Engine.SetSerialNumber(SerialToSet);
        } else {
            ShowMessage(TEXT_NO_SERIAL_NUMBER, MSG_TYPE_OK);
        }
        break;
    case LOGGER_OP_WAKE_UP_AND_STOP:
        Engine.AddGetStatus();
        Engine.WakeUp(FALSE);
        Engine.AddGetStatus();
        Engine.Stop(FALSE);
        Engine.RequestStatus();
        break;
    case LOGGER_OP_CALIBRATION: Host.RunCalibration(); break;
    case LOGGER_OP_IR_PRINT_SETTINGS: OpenIRPrintSettings(); break;
    case LOGGER_OP_SET_SERIAL_NUMBER_EX:
        Engine.Stop(FALSE);
        Engine.SetSerialNumberEx(SerialToSet, SerialExParameter);
        break;
    case LOGGER_OP_SET_TEST_MODE:
        Engine.Stop(FALSE);
        Engine.SetTestMode();
        break;
    default: break;
    }
}

void CLoggerOperations::OpenIRPrintSettings()
{
    if (Engine.LoggerStatus().ShortFormat) {
        ShowMessage(TEXT_PRO_ONLY, MSG_TYPE_OK);
        return;
    }
    Host.RunIRPrintSettings();
}
