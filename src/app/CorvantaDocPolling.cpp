// The poll of a started logger operation: each tick of TIMER_LOGGER_COMMAND wakes and asks
// the device on the port, looks for a cradle or receiver first when that search is on,
// falls back to a full search when nothing answers, gives up after a fixed number of ticks
// and, once the right device answered, runs the operation (its dialog or its commands).
// The answers arrive as device-status notifications (OnDeviceStatus).
#include "app/CorvantaDoc.h"

#include "graph/GraphView.h"
#include "logger/SerialPort.h"
#include "platform/Prompts.h"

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

void CCorvantaDoc::OnCommandTimer()
{
    if (ConnectionPath == 1)
        PollThroughCradle();
    else if (ConnectionPath == 2)
        PollDirect();
}

// ---------------------------------------------------------------- through a receiver or cradle

void CCorvantaDoc::PollThroughCradle()
{
    if (LoggerAnswered && Logger.ReceiverFound) {
        KillCommandTimer();
        ShowMessage(TEXT_RECEIVER_REFUSED, MSG_TYPE_OK);
        return;
    }
    if (CradleSearchTicks == 0) {
        Logger.StatusText = "Searching for a Cradle";
        ShowLoggerStatusText();
    }
    int t = CradleSearchTicks + 1;
    CradleSearchTicks = static_cast<BYTE>(t);

    if (CradleAnswered) {
        if (GoesOnToLoggerInCradle(CurrentLoggerOperation)) {
            ConnectionPath = 2;
            if (!DetectionStarted)
                Logger.ResetLoggerStatus();
            Logger.SendGetStatus();
            DirectPathTicks = 0;
            Logger.TarsenixFound = 0;
            Logger.BrisolaneFound = 0;
        } else if (CurrentLoggerOperation == LOGGER_OP_CRADLE_COMMAND) {
            Logger.StatusText.clear();
            ShowLoggerStatusText();
            KillCommandTimer();
            if (Logger.CradleStatus.CradleModel == 0)
                ShowMessage(TEXT_NO_DAILY_DOWNLOAD, MSG_TYPE_OK);
            else
                OpenDailyDownloadSettings();
        } else if (CurrentLoggerOperation == LOGGER_OP_REPEATER_SETUP) {
            KillCommandTimer();
            ShowMessage(TEXT_REPEATER_ONLY, MSG_TYPE_OK);
        }
        return;
    }

    if (t <= CRADLE_SEARCH_TICKS && PortWasConnected) {
        if (t == 2) {
            Logger.StatusText += "Wake up Cradle";
            Logger.SendCradleWakeUp();
        }
        Logger.StatusText += ".";
        Logger.SendLookForCradle();
        ShowLoggerStatusText();
        return;
    }

    if (CurrentLoggerOperation == LOGGER_OP_CRADLE_COMMAND) {
        if (t == CRADLE_SEARCH_TICKS + 1 && PortWasConnected) {
            if (DetectionStarted)
                t = CRADLE_GIVE_UP_AFTER + 1;
            else if (!Logger.ModemConnected)
                Logger.StartDetection(Logger.NotifyWnd ? Logger.NotifyWnd : CommView);
            DetectionStarted = 1;
            CradleSearchTicks = static_cast<BYTE>(t);
        } else if (t > CRADLE_GIVE_UP_AFTER) {
            KillCommandTimer();
            PortWasConnected = 0;
        }
        return;
    }

    // No cradle: ask the logger itself.
    Logger.TarsenixFound = 0;
    Logger.BrisolaneFound = 0;
    DirectPathTicks = 0;
    ConnectionPath = 2;
    Logger.StatusText += " ";
    Logger.StatusText += Logger.LoggerStatus.BrisolaneMode ? "Searching for logger" : "Searching for Tarsenix";
    ShowLoggerStatusText();
    if (!DetectionStarted)
        Logger.ResetLoggerStatus();
    Logger.SendGetStatus();
}

// ---------------------------------------------------------------- direct to the logger

void CCorvantaDoc::PollDirect()
{
    int t = DirectPathTicks + 1;
    DirectPathTicks = static_cast<BYTE>(t);

    if (WirelessUnitAnswered && CurrentLoggerOperation == LOGGER_OP_REPEATER_SETUP) {
        KillCommandTimer();
        // A repeater gets the repeater set-up dialog (built with the other logger dialogs);
        // any other unit is refused.
        if (Logger.WirelessStatus.UnitKind != WIRELESS_REPEATER)
            ShowMessage(TEXT_REPEATER_ONLY, MSG_TYPE_OK);
        return;
    }

    if (LoggerAnswered && CurrentLoggerOperation != LOGGER_OP_REPEATER_SETUP) {
        PortWasConnected = 0;
        LoggerAnswered = 0;
        Logger.TarsenixFound = 1;
        KillCommandTimer();
        if (Logger.WirelessUnitFound)
            return;
        if (Logger.ReceiverFound) {
            ShowMessage(TEXT_RECEIVER_REFUSED, MSG_TYPE_OK);
            return;
        }
        DetectionDialog(static_cast<int>(DETECT_DLG_CLOSE));
        Logger.StatusText.clear();
        ShowLoggerStatusText();
        RunAnsweredOperation();
        return;
    }

    if (BrisolaneWasFound) {
        if (t == 1) {
            if (CommandTimerRunning)
                ArmCommandTimer(LOGGER_COMMAND_SMALL_MS);
            Logger.SendGetStatus();
        }
        if (t == DIRECT_WAKE_UP_TICK && PortWasConnected) {
            Logger.SerialPort.SetBaudRate(BAUD_SMALL_LOGGER_STOP);
            Logger.SendWakeUpCommand();
        } else if (t == DIRECT_WAKE_UP_TICK + 1 && PortWasConnected) {
            Logger.SerialPort.SetBaudRate(BAUD_SMALL_LOGGER);
            Logger.SendGetStatus();
        } else if (t < SMALL_SEARCH_TICK && PortWasConnected) {
            Logger.SendGetStatus();
        } else if (t == SMALL_SEARCH_TICK && PortWasConnected) {
            if (DetectionStarted)
                t = DIRECT_GIVE_UP_AFTER + 1;
            else
                Logger.StartDetection(Logger.NotifyWnd ? Logger.NotifyWnd : CommView);
            DetectionStarted = 1;
        } else if (t > DIRECT_GIVE_UP_AFTER) {
            KillCommandTimer();
            PortWasConnected = 0;
        }
        DirectPathTicks = static_cast<BYTE>(t);
        if (PortWasConnected && t < DIRECT_SEARCH_TICK)
            Logger.StatusText += ".";
        ShowLoggerStatusText();
        return;
    }

    if (CommandTimerRunning)
        ArmCommandTimer(LOGGER_COMMAND_DIRECT_MS);
    if (t == DIRECT_WAKE_UP_TICK && PortWasConnected && !Logger.BrisolaneFound) {
        Logger.StatusText += "Wake up Tarsenix";
        Logger.SendLoggerWakeUp();
        ShowLoggerStatusText();
    } else if (t < DIRECT_SEARCH_TICK && PortWasConnected) {
        Logger.StatusText += ".";
        Logger.SendGetStatus();
        ShowLoggerStatusText();
    } else if (t == DIRECT_SEARCH_TICK && PortWasConnected) {
        if (DetectionStarted)
            t = DIRECT_GIVE_UP_AFTER + 1;
        else if (!Logger.ModemConnected)
            Logger.StartDetection(Logger.NotifyWnd ? Logger.NotifyWnd : CommView);
        DetectionStarted = 1;
    } else if (t > DIRECT_GIVE_UP_AFTER) {
        KillCommandTimer();
        PortWasConnected = 0;
    } else if (Logger.ModemConnected) {
        Logger.SendGetStatus();
    }
    DirectPathTicks = static_cast<BYTE>(t);
}

// ---------------------------------------------------------------- the answered operation

void CCorvantaDoc::RunAnsweredOperation()
{
    switch (CurrentLoggerOperation) {
    case LOGGER_OP_RUN: Logger.Run(TRUE); break;
    case LOGGER_OP_SETUP: {
        // The main model's list is kept for Resend and followed in the status window.
        const BOOL keepCopy = Logger.BrisolaneFound ? FALSE : TRUE;
        if (RunLoggerSetupDialog())
            Logger.SendCommandList(keepCopy);
        break;
    }
    case LOGGER_OP_STOP: Logger.Stop(TRUE); break;
    case LOGGER_OP_DOWNLOAD:
        if (!(GraphView && GraphView->ProgressiveDisplay))
            Logger.Download();
        break;
    case LOGGER_OP_SET_CELSIUS: Logger.SetCelsius(); break;
    case LOGGER_OP_SET_FAHRENHEIT: Logger.SetFahrenheit(); break;
    case LOGGER_OP_SET_SERIAL_NUMBER:
        if (Logger.LoggerStatus.FirmwareVersion >= 6.0 || Logger.BrisolaneFound) {
            Logger.Stop(FALSE);
            Logger.SetSerialNumber(SerialNumberToSet);
        } else {
            ShowMessage(TEXT_NO_SERIAL_NUMBER, MSG_TYPE_OK);
        }
        break;
    case LOGGER_OP_WAKE_UP_AND_STOP:
        Logger.AddGetStatus();
        Logger.WakeUp(FALSE);
        Logger.AddGetStatus();
        Logger.Stop(FALSE);
        Logger.RequestStatus();
        break;
    case LOGGER_OP_CALIBRATION: OpenCalibration(); break;
    case LOGGER_OP_IR_PRINT_SETTINGS: OpenIRPrintSettings(); break;
    case LOGGER_OP_SET_SERIAL_NUMBER_EX:
        Logger.Stop(FALSE);
        Logger.SetSerialNumberEx(SerialNumberToSet, SerialNumberExParameter);
        break;
    case LOGGER_OP_SET_TEST_MODE:
        Logger.Stop(FALSE);
        Logger.SetTestMode();
        break;
    default: break;
    }
}

void CCorvantaDoc::OpenCalibration()
{
    // The calibration password dialog, then the calibration dialog, open here; neither is
    // built yet, so nothing is asked and nothing is sent.
}

void CCorvantaDoc::OpenIRPrintSettings()
{
    if (Logger.LoggerStatus.ShortFormat) {
        ShowMessage(TEXT_PRO_ONLY, MSG_TYPE_OK);
        return;
    }
    // The infrared print dialog opens here; it is not built yet, so nothing is sent.
}
