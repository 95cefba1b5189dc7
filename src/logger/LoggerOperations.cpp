/*
 * Starts a logger operation and keeps the state its poll works on. StartLoggerCommand refuses what
 * cannot run now, clears the answer flags, picks the cradle or the direct path, sends the first
 * question and arms the command timer. Replies come in through OnDeviceStatus, which raises the
 * flag that the next tick tests before it runs the operation. Run on a logger that is already
 * logging becomes a Stop and a delayed Run, with the host's commands held in between.
 * DetectionDialog and StatusDialog turn the engine's action codes into calls on two windows owned
 * here.
 */
#include "logger/LoggerOperations.h"

#include "logger/CommView.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"
#include "storage/Settings.h"

using namespace operation_codes;

namespace {

constexpr UINT RUN_AFTER_STOP_TIMER = 1;

constexpr const char* TEXT_SMALL_RUNNING = "Brisolane is running. You should stop the Brisolane  before trying again.";
constexpr const char* TEXT_RUNNING = "Tarsenix is running. You should stop the Tarsenix before trying again.";
constexpr const char* TEXT_SMALL_DOWNLOADING =
    "Brisolane is downloading data. You should stop the Brisolane  before trying again.";
constexpr const char* TEXT_DOWNLOADING =
    "Tarsenix is downloading data. You should stop the Tarsenix before trying again.";
constexpr const char* TEXT_STOP_REPLAY = "Stop replay before downloading";
constexpr const char* TEXT_NEW_SESSION =
    "Do you wish to proceed with a new logging session?\n\nNOTE: All previously logged data will be lost.";
// Ends in a space because Run joins TEXT_NEW_SESSION straight on to it.
constexpr const char* TEXT_ALREADY_RUNNING = "Logger is already running. ";
constexpr const char* TEXT_NO_CRADLE =
    "This is a Cradle command and no Cradle was detected.\nConnect a cradle before trying again";
constexpr const char* TEXT_NO_TARSENIX = "This is a Tarsenix command and no Tarsenix was detected.";

} // namespace

CLoggerOperations::CLoggerOperations(ILoggerOperationsHost& host, CTarsenix& engine, CSettings& settings)
    : Host(host), Engine(engine), Settings(settings)
{
    RunAfterStopTimer.SetTick([this](UINT) { StartRunAfterStop(); });
}

CLoggerOperations::~CLoggerOperations()
{
    // The host may be going already: only what the operations own ends here (End, called
    // by the host first, also kills the poll on the view).
    RunAfterStopTimer.KillTimer(RUN_AFTER_STOP_TIMER);
}

void CLoggerOperations::End()
{
    // Clearing RunPending as well as the timer matters: StartRunAfterStop tests it, so a tick that
    // still arrives starts nothing.
    RunAfterStopTimer.KillTimer(RUN_AFTER_STOP_TIMER);
    RunPending = false;
    SearchWindow.reset();
    ListWindow.reset();
    // Kills the timer without looking at TimerRunning, unlike KillCommandTimer.
    if (CCommView* view = Host.CommView())
        view->KillTimer(TIMER_LOGGER_COMMAND);
    TimerRunning = 0;
}

// Only stores the values. RunAnsweredOperation reads them once the logger has answered, so they
// must be set before the operation is started.
void CLoggerOperations::SetSerialNumberToSet(DWORD serial, BYTE memoryCode)
{
    SerialToSet = serial;
    SerialExParameter = memoryCode;
}

// ---------------------------------------------------------------- starting an operation

void CLoggerOperations::StartLoggerCommand(BYTE operation)
{
    // Stays 1, with the operation's code beside it, when the port cannot be opened; it goes back
    // to 0 as soon as the port is there, even if a check below then refuses the operation.
    Pending = 1;
    Operation = operation;
    // A port that vanished starts a new search; the operation waits for its result.
    if (!Engine.EnsurePortOpen())
        return;
    Pending = 0;

    // Read before the resets below, as the messages, the path and the first question all depend on
    // which model was known when the command came.
    const bool smallModel = Engine.LoggerStatus().BrisolaneMode != 0;
    const bool downloading = Engine.SampleMemory().DownloadIdle == 0;
    if ((operation == LOGGER_OP_RUN || operation == LOGGER_OP_SETUP) && downloading) {
        ShowMessage(smallModel ? TEXT_SMALL_RUNNING : TEXT_RUNNING, MSG_TYPE_OK);
        return;
    }
    if (operation == LOGGER_OP_DOWNLOAD) {
        if (downloading) {
            ShowMessage(smallModel ? TEXT_SMALL_DOWNLOADING : TEXT_DOWNLOADING, MSG_TYPE_OK);
            return;
        }
        if (Host.ReplayRunning()) {
            ShowMessage(TEXT_STOP_REPLAY, MSG_TYPE_OK);
            return;
        }
    }

    Engine.SetStatusText(std::string());
    ShowLoggerStatusText();

    // Old answers have to go before the first question is sent, or the first tick would take one
    // of them for the reply and run the operation at once.
    CradleAnswer = 0;
    LoggerAnswer = 0;
    WirelessAnswer = 0;
    // Copied before the found devices are cleared. PollDirect picks the tick schedule by this
    // copy, not by what the engine finds later.
    SmallModelAtStart = Engine.BrisolaneFound();
    Engine.ClearFoundDevices();

    const bool cradleSearch = Settings.SearchReceiverAndCradle != 0;
    // Path decides which poll OnCommandTimer runs: 1 asks for a cradle first, 2 asks the logger
    // itself. A small logger goes direct even when the cradle search is on. Only the tick count of
    // the chosen path is reset here; PollThroughCradle clears DirectTicks itself when it changes
    // over to path 2.
    if (cradleSearch && !smallModel) {
        CradleTicks = 0;
        Path = 1;
        Engine.ResetCradleStatus();
    } else {
        DirectTicks = 0;
        Path = 2;
        Engine.ResetLoggerStatus();
    }

    if (!Engine.Connected()) {
        // With WasConnected at 0 the ticks skip their wake-up and search steps, and the full
        // search starts here instead of at a later tick. The poll then waits for its result: a
        // cradle command gives up at tick 31, the direct path at tick 41.
        WasConnected = 0;
        SearchStarted = 1;
        StartEngineDetection();
    } else {
        WasConnected = 1;
        SearchStarted = 0;
        if (smallModel) {
            Engine.SendGetStatus();
            Engine.SetStatusText(" Searching for logger");
        } else if (cradleSearch) {
            Engine.SendProbe();
            Engine.SetStatusText("Searching for a Receiver");
        } else {
            Engine.SendGetStatus();
            Engine.SetStatusText(" Searching for Tarsenix");
        }
        ShowLoggerStatusText();
    }

    // A timer still running from an earlier operation is kept and goes on with this one. When
    // arming fails, TimerRunning stays 0 and no tick follows, although the first question may
    // already be out.
    if (!TimerRunning) {
        if (!ArmCommandTimer(Engine.ModemConnected() ? LOGGER_COMMAND_MODEM_MS : LOGGER_COMMAND_MS)) {
            ShowMessage(SET_TIMER_FAILED_MESSAGE, MSG_TYPE_OK);
            return;
        }
        TimerRunning = 1;
    }
}

void CLoggerOperations::StartSetup()
{
    // StartLoggerCommand clears this text once its checks have passed, so it lasts no longer than
    // that.
    Engine.SetStatusText("Opening setup dialog ");
    StartLoggerCommand(LOGGER_OP_SETUP);
}

void CLoggerOperations::StartEngineDetection()
{
    Engine.StartDetection(Engine.NotifyWnd() ? Engine.NotifyWnd() : Host.CommView());
}

// Leaves TimerRunning to the caller: StartLoggerCommand sets it after the first success, while the
// polls call this again to change the period of a running timer. TimerPeriod changes only when the
// timer was really set.
BOOL CLoggerOperations::ArmCommandTimer(UINT periodMs)
{
    CCommView* view = Host.CommView();
    if (!view || !view->SetTimer(TIMER_LOGGER_COMMAND, periodMs))
        return FALSE;
    TimerPeriod = periodMs;
    return TRUE;
}

void CLoggerOperations::KillCommandTimer()
{
    if (!TimerRunning)
        return;
    if (CCommView* view = Host.CommView())
        view->KillTimer(TIMER_LOGGER_COMMAND);
    TimerRunning = 0;
}

void CLoggerOperations::ShowLoggerStatusText()
{
    Host.SetStatusText(Engine.StatusText());
}

// ---------------------------------------------------------------- Run

void CLoggerOperations::Run()
{
    // Run erases what the logger holds: only an explicit Yes goes on (the close box and
    // Escape answer as No does).
    if (Engine.LoggerStatus().LoggingState == LOGGING_RUNNING) {
        const std::string question = std::string(TEXT_ALREADY_RUNNING) + TEXT_NEW_SESSION;
        if (ShowMessage(question, MSG_TYPE_YES_NO) != IDYES)
            return;
        // This only starts the poll; the Stop command itself goes out from a later tick, after the
        // logger answers. The Run therefore waits on a timer of its own.
        StartLoggerCommand(LOGGER_OP_STOP);
        RunAfterStop();
        return;
    }
    if (ShowMessage(TEXT_NEW_SESSION, MSG_TYPE_YES_NO) == IDYES)
        StartLoggerCommand(LOGGER_OP_RUN);
}

// Holds the host's commands once per waiting Run, however often it is called, so that the one
// restore matches it. A further call only sets the timer again.
void CLoggerOperations::RunAfterStop()
{
    // A second call while the Run is still to come keeps the states held by the first.
    if (!RunPending)
        Host.HoldLoggerCommands();
    RunPending = true;
    if (!RunAfterStopTimer.SetTimer(RUN_AFTER_STOP_TIMER, RUN_AFTER_STOP_MS)) {
        // No Run follows: the logger stays stopped and the commands come back.
        ShowMessage(SET_TIMER_FAILED_MESSAGE, MSG_TYPE_OK);
        RestoreLoggerCommands();
    }
}

void CLoggerOperations::StartRunAfterStop()
{
    // One tick only.
    RunAfterStopTimer.KillTimer(RUN_AFTER_STOP_TIMER);
    if (!RunPending)
        return;
    // Goes straight to the operation, as the user already agreed in Run. The commands stay held
    // until the start has returned, including any message it shows.
    StartLoggerCommand(LOGGER_OP_RUN);
    RestoreLoggerCommands();
}

void CLoggerOperations::RestoreLoggerCommands()
{
    if (!RunPending)
        return;
    // Cleared before the host is called, so a second call finds nothing to give back.
    RunPending = false;
    Host.RestoreLoggerCommands();
}

// ---------------------------------------------------------------- device status

void CLoggerOperations::OnWirelessStatus()
{
    WirelessAnswer = 1;
    // With the serial number forgotten, the next logger or cradle status with a non-zero number
    // counts as a new unit and sets the unit items again.
    SeenSerial = 0;
    Host.ShowUnitItems(false);
    const WirelessUnitStatusInfo& unit = Engine.WirelessStatus();
    const bool receiver = unit.UnitKind == WIRELESS_RECEIVER;
    DeviceCommandFlags flags;
    flags.ReceiverBeeperChecked = unit.BeeperOn ? TRUE : FALSE;
    flags.ReceiverBeeperEnabled = receiver ? TRUE : FALSE;
    // Offered for any unit that is not a receiver; PollDirect still checks for a repeater before
    // it opens the set-up dialog.
    flags.RepeaterSetupAvailable = receiver ? FALSE : TRUE;
    Host.ShowDeviceCommands(flags);
    Host.UpdateCommands();
}

void CLoggerOperations::OnDeviceStatus(int kind)
{
    if (kind == DEVICE_STATUS_WIRELESS) {
        OnWirelessStatus();
        return;
    }
    // The flag is set before anything else, so the poll sees the answer even when firmware and
    // serial number are unchanged. Other kinds end here without touching the commands.
    if (kind == DEVICE_STATUS_LOGGER)
        LoggerAnswer = 1;
    else if (kind == DEVICE_STATUS_CRADLE)
        CradleAnswer = 1;
    else
        return;

    const LoggerStatusInfo& status = Engine.LoggerStatus();
    // The sensor list and the device commands are rebuilt only when the firmware version differs
    // from the last one seen, not at each status of the poll.
    if (status.FirmwareVersion != SeenFirmware) {
        SeenFirmware = status.FirmwareVersion;
        DeviceCommandFlags flags;
        if (Engine.BrisolaneFound()) {
            Engine.RebuildSensorTypeList();
            flags.CalibrationAvailable = TRUE;
        } else {
            const bool firmware10 = status.FirmwareVersion >= 10.0;
            if (firmware10 && !Settings.Firmware10Seen) {
                // The first logger of that firmware reports humidity with a decimal.
                if (Settings.HumidityDecimals < 1)
                    Settings.HumidityDecimals = 1;
                // Saved so that this happens once: a setting of 0 decimals becomes 1, 2 stays 2,
                // and a user who later goes back to 0 keeps it.
                Settings.Firmware10Seen = 1;
                Settings.Save();
            }
            Engine.RebuildSensorTypeList();
            flags.IRPrintEnabled = firmware10 ? TRUE : FALSE;
            flags.DefineSensorsAvailable = TRUE;
            flags.DailyDownloadAvailable = TRUE;
            flags.CalibrationAvailable = TRUE;
        }
        Host.ShowDeviceCommands(flags);
    }

    if (status.SerialNumber != SeenSerial) {
        Host.ShowUnitItems(!Engine.BrisolaneFound());
        // Factory values are stored the first time a serial number is met; an existing entry is
        // left as it is.
        if (kind == DEVICE_STATUS_LOGGER && !Settings.FindHumidityCalibrationFactoryDefaults(status.SerialNumber)) {
            const double firmware = status.FirmwareVersion;
            // The pair depends on the firmware range: 7.1 takes the Alt pair, 7.2 to below 10.0
            // the plain pair, 10.0 to below 13.0 the Alt pair again, and 13.0 the plain one.
            const bool altPair = firmware < 7.2 || (firmware >= 10.0 && firmware < 13.0);
            if (altPair)
                Settings.AddHumidityCalibrationFactoryDefaults(status.SerialNumber, status.HumidityFactoryAltA,
                                                               status.HumidityFactoryAltB);
            else
                Settings.AddHumidityCalibrationFactoryDefaults(status.SerialNumber, status.HumidityFactoryA,
                                                               status.HumidityFactoryB);
        }
        SeenSerial = status.SerialNumber;
        Engine.LoadSensorCalibration();
    }
    Host.UpdateCommands();
}

// ---------------------------------------------------------------- the two windows

void CLoggerOperations::ShowEngineStatusBar()
{
    // The engine's status-bar line goes to the main window whenever the engine set it.
    if (Engine.StatusBarChanges() == EngineStatusBarSeen)
        return;
    // A change count is compared, not the text, so a line set again with the same words is still
    // shown.
    EngineStatusBarSeen = Engine.StatusBarChanges();
    Host.SetStatusText(Engine.StatusBarText());
}

void CLoggerOperations::SyncModemCommands()
{
    Host.ShowModemCommands(Engine.ConnectModemEnabled(), Engine.DisconnectModemEnabled());
}

void CLoggerOperations::DetectionDialog(int action)
{
    ShowEngineStatusBar();
    SyncModemCommands();
    switch (action) {
    case static_cast<int>(DETECT_DLG_CLOSE):
        SearchWindow.reset();
        return;
    case static_cast<int>(DETECT_DLG_OPEN):
        // The old window is destroyed first; the assignment alone would create the new one while
        // the old still stood.
        SearchWindow.reset();
        SearchWindow = Host.CreateDetectionWindow();
        if (SearchWindow)
            SearchWindow->BringToTop();
        return;
    case static_cast<int>(DETECT_DLG_UPDATE):
        if (!SearchWindow)
            return;
        SearchWindow->SetText(Engine.StatusText());
        SearchWindow->BringToTop();
        return;
    case static_cast<int>(DETECT_DLG_DETECTED): {
        if (!SearchWindow)
            return;
        SearchWindow->SetDetected();
        SearchWindow->BringToTop();
        // Without a waiting operation the window stays open and shows the result.
        if (!TimerRunning)
            return;
        // An operation waits for this search: tell what is missing for it.
        SearchWindow.reset();
        if (Engine.LoggerStatus().BrisolaneMode)
            return;
        const char* missing = nullptr;
        // A cradle command needs a cradle; the other operations need the logger. If the needed
        // device was found, nothing is said and the timer runs on, so the next tick can take up
        // the answer.
        if (Operation == LOGGER_OP_CRADLE_COMMAND) {
            if (!Engine.CradleFound())
                missing = TEXT_NO_CRADLE;
        } else if (!Engine.TarsenixFound()) {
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

void CLoggerOperations::StatusDialog(int action, int commandCode)
{
    ShowEngineStatusBar();
    // Destroy and open come before the window test because they work without one; the remaining
    // actions are dropped when no window is open.
    if (action == static_cast<int>(STATUS_DLG_DESTROY)) {
        ListWindow.reset();
        return;
    }
    if (action == static_cast<int>(STATUS_DLG_OPEN)) {
        ListWindow.reset();
        ListWindow = Host.CreateStatusWindow();
        if (ListWindow)
            ListWindow->BringToTop();
        return;
    }
    if (!ListWindow)
        return;
    switch (action) {
    case static_cast<int>(STATUS_DLG_SHOW_STATUS): ListWindow->SetMessage(Engine.StatusText()); break;
    case static_cast<int>(STATUS_DLG_ENABLE_CLOSE): ListWindow->EnableClose(); break;
    case static_cast<int>(STATUS_DLG_STEP_DONE): ListWindow->SetStepResult(commandCode, TRUE); break;
    case static_cast<int>(STATUS_DLG_ENABLE_RESEND): ListWindow->EnableResend(); break;
    case static_cast<int>(STATUS_DLG_SETUP_STEPS):
        // Firmware 10.0 gets mode 11, 9.9 gets mode 6.
        ListWindow->SetMode(Engine.LoggerStatus().FirmwareVersion >= 10.0 ? 11 : 6);
        break;
    case static_cast<int>(STATUS_DLG_MESSAGE_ONLY): ListWindow->SetMode(7); break;
    case static_cast<int>(STATUS_DLG_NEW_LINE): ListWindow->AppendNewLine(); break;
    case static_cast<int>(STATUS_DLG_APPEND_REPLY): ListWindow->AppendLoggerText(Engine.ReplyText()); break;
    case static_cast<int>(STATUS_DLG_STEP_FAILED): ListWindow->SetStepResult(commandCode, FALSE); break;
    default: break;
    }
    ListWindow->BringToTop();
}
