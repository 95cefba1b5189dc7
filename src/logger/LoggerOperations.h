#pragma once
// The logger operations: what runs when the user asks for Setup, Run, Stop, Download, Set
// Celsius, Set Fahrenheit, Calibration, Repeater Setup or the infrared print settings. An
// operation checks the state, makes sure a device is on the port (starting the engine's
// search when none is), arms TIMER_LOGGER_COMMAND on the communication view and polls
// until the right device answered (through a receiver or cradle, or direct to the logger);
// only then does it queue the protocol commands of the operation, or open its dialog.
//
// Also here: the device-status handling that adapts the Logger menu and the frame's
// command flags to the device found, the two progress windows the engine drives (device
// search and command status), and the Run question with its delayed Run.
//
// No window is touched here: the document implements ILoggerOperationsHost (the status
// bar, the frame's commands, the windows and the dialogs), and the user is asked through
// the program's prompts.
#include "platform/Timer.h"
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <string>

class CCommView;
class CSettings;
class CTarsenix;

// Logger operations (CLoggerOperations::CurrentLoggerOperation).
namespace operation_codes {

constexpr BYTE LOGGER_OP_RUN = 1;
constexpr BYTE LOGGER_OP_SETUP = 2;
constexpr BYTE LOGGER_OP_STOP = 3;
constexpr BYTE LOGGER_OP_DOWNLOAD = 4;
constexpr BYTE LOGGER_OP_SET_CELSIUS = 5;
constexpr BYTE LOGGER_OP_SET_FAHRENHEIT = 6;
constexpr BYTE LOGGER_OP_SET_SERIAL_NUMBER = 13;
constexpr BYTE LOGGER_OP_WAKE_UP_AND_STOP = 14;
constexpr BYTE LOGGER_OP_CRADLE_COMMAND = 21;
constexpr BYTE LOGGER_OP_CALIBRATION = 27;
constexpr BYTE LOGGER_OP_REPEATER_SETUP = 31;
constexpr BYTE LOGGER_OP_IR_PRINT_SETTINGS = 32;
constexpr BYTE LOGGER_OP_SET_SERIAL_NUMBER_EX = 38;
constexpr BYTE LOGGER_OP_SET_TEST_MODE = 40;

} // namespace operation_codes

// Periods of TIMER_LOGGER_COMMAND: the first tick, over a modem line, and the re-armed
// periods of the direct path (main model, small model).
constexpr UINT LOGGER_COMMAND_MS = 100;
constexpr UINT LOGGER_COMMAND_MODEM_MS = 500;
constexpr UINT LOGGER_COMMAND_DIRECT_MS = 200;
constexpr UINT LOGGER_COMMAND_SMALL_MS = 250;
// The Run that follows a Stop starts this long after it.
constexpr UINT RUN_AFTER_STOP_MS = 2500;

// The modeless window that shows a device search while it runs.
class IDetectionWindow {
public:
    virtual ~IDetectionWindow() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetDetected() = 0;
    virtual void BringToTop() = 0;
};

// The modeless window that follows a command list step by step.
class IStatusWindow {
public:
    virtual ~IStatusWindow() = default;
    virtual void SetMessage(const std::string& text) = 0;
    virtual void EnableClose() = 0;
    virtual void SetStepResult(int commandCode, BOOL succeeded) = 0;
    virtual void EnableResend() = 0;
    virtual void SetMode(int mode) = 0;
    virtual void AppendNewLine() = 0;
    virtual void AppendLoggerText(const std::string& text) = 0;
    virtual void BringToTop() = 0;
};

// A timer host whose ticks go to a function (the operations are no timer host themselves).
class CCallbackTimer : public CTimerHost {
public:
    explicit CCallbackTimer(std::function<void(UINT)> tick = nullptr) : Tick(std::move(tick)) {}
    void SetTick(std::function<void(UINT)> tick) { Tick = std::move(tick); }
    void OnTimer(UINT id) override
    {
        if (Tick)
            Tick(id);
    }

private:
    std::function<void(UINT)> Tick;
};

// What the main frame offers for the device that answered.
struct DeviceCommandFlags {
    BOOL IRPrintEnabled = FALSE;
    BOOL DefineSensorsAvailable = FALSE;
    BOOL DailyDownloadAvailable = FALSE;
    BOOL CalibrationAvailable = FALSE;
    BOOL RepeaterSetupAvailable = FALSE;
    BOOL ReceiverBeeperEnabled = FALSE;
    BOOL ReceiverBeeperChecked = FALSE;
};

// The document's side of the logger operations.
class ILoggerOperationsHost {
public:
    virtual ~ILoggerOperationsHost() = default;

    // The communication view: the window of TIMER_LOGGER_COMMAND and of the engine's
    // search (null while there is none).
    virtual CCommView* CommView() const = 0;
    // The main window's status bar.
    virtual void SetStatusText(const std::string& text) = 0;
    // The graph replays a data set: no download meanwhile, and a download's answer queues
    // nothing.
    virtual bool ReplayRunning() const = 0;

    // ---- the main frame's commands
    // The eight logger commands show disabled while a delayed Run waits (their states are
    // kept), and come back as they were.
    virtual void HoldLoggerCommands() = 0;
    virtual void RestoreLoggerCommands() = 0;
    // The frame's flags for the device that answered.
    virtual void ShowDeviceCommands(const DeviceCommandFlags& flags) = 0;
    // Set Celsius and Set Fahrenheit leave the Logger menu; with shown they come back
    // before the infrared print item, Fahrenheit first.
    virtual void ShowUnitItems(bool shown) = 0;
    // Connect To Modem and Disconnect Modem, as the modem link sets them.
    virtual void ShowModemCommands(BOOL connectEnabled, BOOL disconnectEnabled) = 0;
    // The frame shows its commands' states afresh.
    virtual void UpdateCommands() = 0;

    // ---- the windows the engine drives (none while the host makes none)
    virtual std::unique_ptr<IDetectionWindow> CreateDetectionWindow() = 0;
    virtual std::unique_ptr<IStatusWindow> CreateStatusWindow() = 0;

    // ---- the dialogs an operation ends at, once the device answered
    // The set-up dialog of the model found; it fills the command queue, the operation
    // starts it on OK (with the copy for Resend for the main model).
    virtual bool RunSetupDialog(bool smallLogger) = 0;
    virtual void RunCalibration() = 0;
    virtual void RunRepeaterSetup() = 0;
    virtual void RunIRPrintSettings() = 0;
    virtual void OpenDailyDownloadSettings() = 0;
};

class CLoggerOperations {
public:
    CLoggerOperations(ILoggerOperationsHost& host, CTarsenix& engine, CSettings& settings);
    ~CLoggerOperations();
    CLoggerOperations(const CLoggerOperations&) = delete;
    CLoggerOperations& operator=(const CLoggerOperations&) = delete;

    // ---- starting an operation
    // Starts operation LOGGER_OP_...: the state checks, the path (through a receiver or
    // cradle, or direct), the first request or a full search, and TIMER_LOGGER_COMMAND,
    // whose ticks then poll until the right device answered and run the operation.
    void StartLoggerCommand(BYTE operation);
    // Logger > Setup Logger: the status line reads "Opening setup dialog " first.
    void StartSetup();
    // Logger > Run: the Run question (with the Stop first while the logger logs).
    void Run();
    // Stop now, Run RUN_AFTER_STOP_MS later; the logger commands are off meanwhile.
    void RunAfterStop();
    // The serial number (and memory code) the serial-number operations write.
    void SetSerialNumberToSet(DWORD serial, BYTE memoryCode = 0);

    // ---- what the communication view passes on
    // TIMER_LOGGER_COMMAND: one tick of the poll of the path in use.
    void OnCommandTimer();
    // WM_DEVICE_STATUS: a logger (0), cradle (1) or wireless-unit (2) status arrived.
    void OnDeviceStatus(int kind);
    // WM_DETECTION_PROGRESS and WM_COMMAND_PROGRESS: the search and the status windows.
    void DetectionDialog(int action);
    void StatusDialog(int action, int commandCode);
    // WM_DETECTION_FINISHED: the operation that waited for the port.
    BOOL IsCommandPending() const { return Pending ? TRUE : FALSE; }
    void ClearCommandPending() { Pending = 0; }
    void RestartPendingCommand() { StartLoggerCommand(Operation); }
    // The modem link's state reaches the frame's two modem commands.
    void SyncModemCommands();

    // The operations end (the document goes): the poll, the delayed Run and both windows.
    void End();

    // ---- state
    BYTE CurrentLoggerOperation() const { return Operation; }
    BYTE CommandPending() const { return Pending; }
    // 1: through a receiver or cradle; 2: direct to the logger.
    BYTE ConnectionPath() const { return Path; }
    // A device was connected when the operation started, so the poll wakes it and asks it.
    BYTE PortWasConnected() const { return WasConnected; }
    // The operation has started a full detection.
    BYTE DetectionStarted() const { return SearchStarted; }
    BYTE LoggerAnswered() const { return LoggerAnswer; }
    BYTE CradleAnswered() const { return CradleAnswer; }
    BYTE WirelessUnitAnswered() const { return WirelessAnswer; }
    BYTE CradleSearchTicks() const { return CradleTicks; }
    BYTE CommandTimerRunning() const { return TimerRunning; }
    // The period TIMER_LOGGER_COMMAND was armed with last.
    UINT CommandTimerPeriod() const { return TimerPeriod; }
    // The Run of RunAfterStop is still to come.
    bool RunAfterStopPending() const { return RunPending; }

private:
    friend class COperationsInternals;

    BOOL ArmCommandTimer(UINT periodMs);
    void KillCommandTimer();
    void ShowLoggerStatusText();
    // Shows the engine's status-bar line when the engine changed it since the last look.
    void ShowEngineStatusBar();
    // The engine's search, on its window or the communication view.
    void StartEngineDetection();
    void PollThroughCradle();
    void PollDirect();
    void PollSmallModel(int t);
    void PollMainModel(int t);
    void RunAnsweredOperation();
    void OpenIRPrintSettings();
    void StartRunAfterStop();
    void RestoreLoggerCommands();
    void OnWirelessStatus();

    ILoggerOperationsHost& Host;
    CTarsenix& Engine;
    CSettings& Settings;

    BYTE Operation = 0;
    BYTE Pending = 0;
    BYTE Path = 0;
    BYTE WasConnected = 0;
    BYTE SearchStarted = 0;
    BYTE LoggerAnswer = 0;
    BYTE CradleAnswer = 0;
    BYTE WirelessAnswer = 0;
    BYTE SmallModelAtStart = 0;
    BYTE CradleTicks = 0;
    BYTE DirectTicks = 0;
    BYTE TimerRunning = 0;
    UINT TimerPeriod = 0;
    double SeenFirmware = 255.0;
    DWORD SeenSerial = 0;
    bool RunPending = false;
    DWORD SerialToSet = 0;
    BYTE SerialExParameter = 0;
    DWORD EngineStatusBarSeen = 0;   // the engine's status-bar changes shown so far
    std::unique_ptr<IDetectionWindow> SearchWindow;
    std::unique_ptr<IStatusWindow> ListWindow;
    CCallbackTimer RunAfterStopTimer;
};
