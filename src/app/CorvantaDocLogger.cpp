// The document's logger operations: the start of an operation with its state checks, the
// device-status handling that adapts the Logger menu and the frame's command flags to the
// device found, the routing of the engine's progress to the search and status windows, the
// Run question with its delayed Run, and the logger commands that need no poll. The poll
// itself is in CorvantaDocPolling.cpp.
#include "app/CorvantaDoc.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "graph/GraphView.h"
#include "logger/dialogs/EnterPhoneNumberDialog.h"
#include "platform/Prompts.h"

#include <array>
#include <cstddef>

namespace {

constexpr UINT RUN_AFTER_STOP_TIMER = 1;
// The Logger menu: the fourth top-level menu of the document menu.
constexpr int LOGGER_MENU_POSITION = 3;

constexpr const char* TEXT_SMALL_RUNNING = "Brisolane is running. You should stop the Brisolane  before trying again.";
constexpr const char* TEXT_RUNNING = "Tarsenix is running. You should stop the Tarsenix before trying again.";
constexpr const char* TEXT_SMALL_DOWNLOADING =
    "Brisolane is downloading data. You should stop the Brisolane  before trying again.";
constexpr const char* TEXT_DOWNLOADING =
    "Tarsenix is downloading data. You should stop the Tarsenix before trying again.";
constexpr const char* TEXT_STOP_REPLAY = "Stop replay before downloading";
constexpr const char* TEXT_NEW_SESSION =
    "Do you wish to proceed with a new logging session?\n\nNOTE: All previously logged data will be lost.";
constexpr const char* TEXT_ALREADY_RUNNING = "Logger is already running. ";
constexpr const char* TEXT_NO_CRADLE =
    "This is a Cradle command and no Cradle was detected.\nConnect a cradle before trying again";
constexpr const char* TEXT_NO_TARSENIX = "This is a Tarsenix command and no Tarsenix was detected.";

// The eight commands a delayed Run keeps off while it waits.
std::array<BOOL*, 8> LoggerCommandFlags(CMainFrame& frame)
{
    return {&frame.AllowCalibration, &frame.AllowComSetup, &frame.AllowDailyDownload, &frame.AllowDefineSensors,
            &frame.AllowDownload, &frame.AllowRun, &frame.AllowSetup, &frame.AllowStop};
}

} // namespace

// ---------------------------------------------------------------- starting an operation

void CCorvantaDoc::StartLoggerCommand(BYTE operation)
{
    CommandPending = 1;
    CurrentLoggerOperation = operation;
    // A port that vanished starts a new search; the operation waits for its result.
    if (!Logger.EnsurePortOpen())
        return;
    CommandPending = 0;

    const bool smallModel = Logger.LoggerStatus().BrisolaneMode != 0;
    const bool downloading = Logger.SampleMemory().DownloadIdle == 0;
    if ((operation == LOGGER_OP_RUN || operation == LOGGER_OP_SETUP) && downloading) {
        ShowMessage(smallModel ? TEXT_SMALL_RUNNING : TEXT_RUNNING, MSG_TYPE_OK);
        return;
    }
    if (operation == LOGGER_OP_DOWNLOAD) {
        if (downloading) {
            ShowMessage(smallModel ? TEXT_SMALL_DOWNLOADING : TEXT_DOWNLOADING, MSG_TYPE_OK);
            return;
        }
        if (GraphView && GraphView->ProgressiveDisplay) {
            ShowMessage(TEXT_STOP_REPLAY, MSG_TYPE_OK);
            return;
        }
    }

    Logger.SetStatusText(std::string());
    ShowLoggerStatusText();

    CradleAnswered = 0;
    LoggerAnswered = 0;
    WirelessUnitAnswered = 0;
    BrisolaneWasFound = Logger.BrisolaneFound();
    Logger.ClearFoundDevices();

    const bool cradleSearch = Settings.SearchReceiverAndCradle != 0;
    if (cradleSearch && !smallModel) {
        CradleSearchTicks = 0;
        ConnectionPath = 1;
        Logger.ResetCradleStatus();
    } else {
        DirectPathTicks = 0;
        ConnectionPath = 2;
        Logger.ResetLoggerStatus();
    }

    if (!Logger.Connected()) {
        PortWasConnected = 0;
        DetectionStarted = 1;
        Logger.StartDetection(Logger.NotifyWnd() ? Logger.NotifyWnd() : CommView);
    } else {
        PortWasConnected = 1;
        DetectionStarted = 0;
        if (smallModel) {
            Logger.SendGetStatus();
            Logger.SetStatusText(" Searching for logger");
        } else if (cradleSearch) {
            Logger.SendProbe();
            Logger.SetStatusText("Searching for a Receiver");
        } else {
            Logger.SendGetStatus();
            Logger.SetStatusText(" Searching for Tarsenix");
        }
        ShowLoggerStatusText();
    }

    if (!CommandTimerRunning) {
        if (!ArmCommandTimer(Logger.ModemConnected() ? LOGGER_COMMAND_MODEM_MS : LOGGER_COMMAND_MS)) {
            ShowMessage(SET_TIMER_FAILED_MESSAGE, MSG_TYPE_OK);
            return;
        }
        CommandTimerRunning = 1;
    }
}

BOOL CCorvantaDoc::ArmCommandTimer(UINT periodMs)
{
    if (!CommView || !CommView->SetTimer(TIMER_LOGGER_COMMAND, periodMs))
        return FALSE;
    CommandTimerPeriod = periodMs;
    return TRUE;
}

void CCorvantaDoc::KillCommandTimer()
{
    if (!CommandTimerRunning)
        return;
    if (CommView)
        CommView->KillTimer(TIMER_LOGGER_COMMAND);
    CommandTimerRunning = 0;
}

void CCorvantaDoc::ShowLoggerStatusText()
{
    SetStatusText(Logger.StatusText());
}

// ---------------------------------------------------------------- the command handlers

void CCorvantaDoc::OnLoggerSetup()
{
    Logger.SetStatusText("Opening setup dialog ");
    StartLoggerCommand(LOGGER_OP_SETUP);
}

void CCorvantaDoc::OnLoggerDownload()
{
    StartLoggerCommand(LOGGER_OP_DOWNLOAD);
}

void CCorvantaDoc::OnLoggerStop()
{
    StartLoggerCommand(LOGGER_OP_STOP);
}

void CCorvantaDoc::OnSetCelsius()
{
    StartLoggerCommand(LOGGER_OP_SET_CELSIUS);
}

void CCorvantaDoc::OnSetFahrenheit()
{
    StartLoggerCommand(LOGGER_OP_SET_FAHRENHEIT);
}

void CCorvantaDoc::OnCalibration()
{
    StartLoggerCommand(LOGGER_OP_CALIBRATION);
}

void CCorvantaDoc::OnRepeaterSetup()
{
    StartLoggerCommand(LOGGER_OP_REPEATER_SETUP);
}

void CCorvantaDoc::OnIRPrintSettings()
{
    StartLoggerCommand(LOGGER_OP_IR_PRINT_SETTINGS);
}

// ---------------------------------------------------------------- Run

void CCorvantaDoc::OnLoggerRun()
{
    // Run erases what the logger holds: only an explicit Yes goes on (the close box and
    // Escape answer as No does).
    if (Logger.LoggerStatus().LoggingState == LOGGING_RUNNING) {
        const std::string question = std::string(TEXT_ALREADY_RUNNING) + TEXT_NEW_SESSION;
        if (ShowMessage(question, MSG_TYPE_YES_NO) != IDYES)
            return;
        StartLoggerCommand(LOGGER_OP_STOP);
        RunAfterStop();
        return;
    }
    if (ShowMessage(TEXT_NEW_SESSION, MSG_TYPE_YES_NO) == IDYES)
        StartLoggerCommand(LOGGER_OP_RUN);
}

void CCorvantaDoc::RunAfterStop()
{
    // A second call while the Run is still to come keeps the flags saved by the first.
    if (!RunAfterStopPending && MainFrame) {
        const std::array<BOOL*, 8> flags = LoggerCommandFlags(*MainFrame);
        for (std::size_t i = 0; i < flags.size(); ++i) {
            SavedLoggerFlags[i] = *flags[i];
            *flags[i] = 0;
        }
        MainFrame->UpdateCommandUI();
    }
    RunAfterStopPending = 1;
    RunAfterStopTimer.Tick = [this](UINT) { StartRunAfterStop(); };
    if (!RunAfterStopTimer.SetTimer(RUN_AFTER_STOP_TIMER, RUN_AFTER_STOP_MS)) {
        // No Run follows: the logger stays stopped and the commands come back.
        ShowMessage(SET_TIMER_FAILED_MESSAGE, MSG_TYPE_OK);
        RestoreLoggerCommands();
    }
}

void CCorvantaDoc::StartRunAfterStop()
{
    // One tick only.
    RunAfterStopTimer.KillTimer(RUN_AFTER_STOP_TIMER);
    if (!RunAfterStopPending)
        return;
    StartLoggerCommand(LOGGER_OP_RUN);
    RestoreLoggerCommands();
}

void CCorvantaDoc::RestoreLoggerCommands()
{
    if (!RunAfterStopPending)
        return;
    RunAfterStopPending = 0;
    if (!MainFrame)
        return;
    const std::array<BOOL*, 8> flags = LoggerCommandFlags(*MainFrame);
    for (std::size_t i = 0; i < flags.size(); ++i)
        *flags[i] = SavedLoggerFlags[i];
    MainFrame->UpdateCommandUI();
}

// ---------------------------------------------------------------- device status

void CCorvantaDoc::SetLoggerUnitItems(BOOL shown)
{
    if (!MainFrame)
        return;
    MainFrame->RemoveMenuItem(ID_LOGGER_SET_CELSIUS);
    MainFrame->RemoveMenuItem(ID_LOGGER_SET_FAHRENHEIT);
    if (!shown)
        return;
    // ... "Set Fahrenheit", "Set Celsius", "Tarsenix Pro IR Print Settings" ...
    MainFrame->InsertMenuItem(LOGGER_MENU_POSITION, ID_LOGGER_IR_PRINT_SETTINGS, ID_LOGGER_SET_CELSIUS);
    MainFrame->InsertMenuItem(LOGGER_MENU_POSITION, ID_LOGGER_SET_CELSIUS, ID_LOGGER_SET_FAHRENHEIT);
}

void CCorvantaDoc::OnDeviceStatus(int kind)
{
    CMainFrame* frame = MainFrame;
    if (kind == DEVICE_STATUS_WIRELESS) {
        WirelessUnitAnswered = 1;
        LastSeenSerial = 0;
        SetLoggerUnitItems(FALSE);
        if (frame) {
            const bool receiver = Logger.WirelessStatus().UnitKind == WIRELESS_RECEIVER;
            frame->IRPrintEnabled = 0;
            frame->DefineSensorsAvailable = 0;
            frame->DailyDownloadAvailable = 0;
            frame->CalibrationAvailable = 0;
            frame->ReceiverBeeperChecked = Logger.WirelessStatus().BeeperOn ? 1 : 0;
            frame->ReceiverBeeperEnabled = receiver ? 1 : 0;
            frame->RepeaterSetupAvailable = receiver ? 0 : 1;
            frame->UpdateCommandUI();
        }
        return;
    }
    if (kind == DEVICE_STATUS_LOGGER)
        LoggerAnswered = 1;
    else if (kind == DEVICE_STATUS_CRADLE)
        CradleAnswered = 1;
    else
        return;

    const LoggerStatusInfo& status = Logger.LoggerStatus();
    if (status.FirmwareVersion != LastSeenFirmware) {
        LastSeenFirmware = status.FirmwareVersion;
        if (Logger.BrisolaneFound()) {
            Logger.RebuildSensorTypeList();
            if (frame) {
                frame->IRPrintEnabled = 0;
                frame->DefineSensorsAvailable = 0;
                frame->DailyDownloadAvailable = 0;
                frame->RepeaterSetupAvailable = 0;
                frame->ReceiverBeeperEnabled = 0;
                frame->ReceiverBeeperChecked = 0;
                frame->CalibrationAvailable = 1;
            }
        } else {
            const bool firmware10 = status.FirmwareVersion >= 10.0;
            if (firmware10 && !Settings.Firmware10Seen) {
                // The first logger of that firmware reports humidity with a decimal.
                if (Settings.HumidityDecimals < 1)
                    Settings.HumidityDecimals = 1;
                Settings.Firmware10Seen = 1;
                Settings.Save();
            }
            Logger.RebuildSensorTypeList();
            if (frame) {
                frame->IRPrintEnabled = firmware10 ? 1 : 0;
                frame->DefineSensorsAvailable = 1;
                frame->DailyDownloadAvailable = 1;
                frame->CalibrationAvailable = 1;
                frame->RepeaterSetupAvailable = 0;
                frame->ReceiverBeeperEnabled = 0;
                frame->ReceiverBeeperChecked = 0;
            }
        }
    }

    if (status.SerialNumber != LastSeenSerial) {
        SetLoggerUnitItems(Logger.BrisolaneFound() ? FALSE : TRUE);
        if (kind == DEVICE_STATUS_LOGGER && !Settings.FindHumidityCalibrationFactoryDefaults(status.SerialNumber)) {
            const double firmware = status.FirmwareVersion;
            const bool altPair = firmware < 7.2 || (firmware >= 10.0 && firmware < 13.0);
            if (altPair)
                Settings.AddHumidityCalibrationFactoryDefaults(status.SerialNumber, status.HumidityFactoryAltA,
                                                               status.HumidityFactoryAltB);
            else
                Settings.AddHumidityCalibrationFactoryDefaults(status.SerialNumber, status.HumidityFactoryA,
                                                               status.HumidityFactoryB);
        }
        LastSeenSerial = status.SerialNumber;
        Logger.LoadSensorCalibration();
    }
    if (frame)
        frame->UpdateCommandUI();
}

// ---------------------------------------------------------------- the two windows

void CCorvantaDoc::ShowEngineStatusBar()
{
    // The engine's status-bar line goes to the main window whenever the engine set it.
    if (Logger.StatusBarChanges() == EngineStatusBarSeen)
        return;
    EngineStatusBarSeen = Logger.StatusBarChanges();
    SetStatusText(Logger.StatusBarText());
}

void CCorvantaDoc::DetectionDialog(int action)
{
    ShowEngineStatusBar();
    SyncModemCommands();
    switch (action) {
    case static_cast<int>(DETECT_DLG_CLOSE):
        DetectionWindow.reset();
        return;
    case static_cast<int>(DETECT_DLG_OPEN):
        DetectionWindow.reset();
        if (CreateDetectionWindow)
            DetectionWindow = CreateDetectionWindow();
        if (DetectionWindow)
            DetectionWindow->BringToTop();
        return;
    case static_cast<int>(DETECT_DLG_UPDATE):
        if (!DetectionWindow)
            return;
        DetectionWindow->SetText(Logger.StatusText());
        DetectionWindow->BringToTop();
        return;
    case static_cast<int>(DETECT_DLG_DETECTED): {
        if (!DetectionWindow)
            return;
        DetectionWindow->SetDetected();
        DetectionWindow->BringToTop();
        if (!CommandTimerRunning)
            return;
        // An operation waits for this search: tell what is missing for it.
        DetectionWindow.reset();
        if (Logger.LoggerStatus().BrisolaneMode)
            return;
        const char* missing = nullptr;
        if (CurrentLoggerOperation == LOGGER_OP_CRADLE_COMMAND) {
            if (!Logger.CradleFound())
                missing = TEXT_NO_CRADLE;
        } else if (!Logger.TarsenixFound()) {
            missing = TEXT_NO_TARSENIX;
        }
        if (missing) {
            ShowMessage(missing, MSG_TYPE_OK);
            KillCommandTimer();
        }
        return;
    }
    default:
        return;
    }
}

void CCorvantaDoc::StatusDialog(int action, int commandCode)
{
    ShowEngineStatusBar();
    if (action == static_cast<int>(STATUS_DLG_DESTROY)) {
        StatusWindow.reset();
        return;
    }
    if (action == static_cast<int>(STATUS_DLG_OPEN)) {
        StatusWindow.reset();
        if (CreateStatusWindow)
            StatusWindow = CreateStatusWindow();
        if (StatusWindow)
            StatusWindow->BringToTop();
        return;
    }
    if (!StatusWindow)
        return;
    switch (action) {
    case static_cast<int>(STATUS_DLG_SHOW_STATUS): StatusWindow->SetMessage(Logger.StatusText()); break;
    case static_cast<int>(STATUS_DLG_ENABLE_CLOSE): StatusWindow->EnableClose(); break;
    case static_cast<int>(STATUS_DLG_STEP_DONE): StatusWindow->SetStepResult(commandCode, TRUE); break;
    case static_cast<int>(STATUS_DLG_ENABLE_RESEND): StatusWindow->EnableResend(); break;
    case static_cast<int>(STATUS_DLG_SETUP_STEPS):
        StatusWindow->SetMode(Logger.LoggerStatus().FirmwareVersion >= 10.0 ? 11 : 6);
        break;
    case static_cast<int>(STATUS_DLG_MESSAGE_ONLY): StatusWindow->SetMode(7); break;
    case static_cast<int>(STATUS_DLG_NEW_LINE): StatusWindow->AppendNewLine(); break;
    case static_cast<int>(STATUS_DLG_APPEND_REPLY): StatusWindow->AppendLoggerText(Logger.ReplyText()); break;
    case static_cast<int>(STATUS_DLG_STEP_FAILED): StatusWindow->SetStepResult(commandCode, FALSE); break;
    default: break;
    }
    StatusWindow->BringToTop();
}

// ---------------------------------------------------------------- commands without a poll

void CCorvantaDoc::SyncModemCommands()
{
    if (!MainFrame)
        return;
    MainFrame->ConnectModemEnabled = Logger.ConnectModemEnabled();
    MainFrame->DisconnectModemEnabled = Logger.DisconnectModemEnabled();
}

void CCorvantaDoc::OnConnectModem()
{
    CEnterPhoneNumberDialog dialog(MainFrame);
    dialog.SetPhoneNumber(Settings.ModemPhoneNumber);
    if (dialog.DoModal() != IDOK)
        return;
    // The number is checked before it is dialled.
    Settings.ModemPhoneNumber = dialog.PhoneNumber;
    Settings.Save();
    Logger.SetModemMode(1);
    Logger.StartDetection(FALSE);
    SyncModemCommands();
}

void CCorvantaDoc::OnDisconnectModem()
{
    Logger.StartModemHangUp();
    SyncModemCommands();
}

void CCorvantaDoc::OnReceiverBeeper()
{
    const BOOL beeperChecked = MainFrame ? MainFrame->ReceiverBeeperChecked : FALSE;
    Logger.RepeaterReceiverSetup(1, 1, beeperChecked ? FALSE : TRUE, 1);
}

// ---------------------------------------------------------------- the end of the document

void CCorvantaDoc::EndLoggerOperations()
{
    RunAfterStopTimer.KillTimer(RUN_AFTER_STOP_TIMER);
    RunAfterStopPending = 0;
    DetectionWindow.reset();
    StatusWindow.reset();
    // The view may outlive the document: nothing of it may reach the document any more.
    if (CommView) {
        CommView->KillTimer(TIMER_LOGGER_COMMAND);
        CommView->KillTimer(TIMER_DAILY_FILE_ROLLOVER);
        if (CommView->Document == this)
            CommView->Document = nullptr;
    }
    CommandTimerRunning = 0;
}
