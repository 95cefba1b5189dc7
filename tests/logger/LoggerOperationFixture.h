#pragma once
// Fixture of the logger-operation tests, without a window: the engine, its communication
// view and the logger operations as the program wires them, on the virtual clock, with
// simulated devices on in-process serial lines. The host records what the operations tell
// the document (status bar, frame commands, windows, dialogs); the view's client hands the
// operations their notifications, as the document does, and counts what it passed on.
#include "logger/CommView.h"
#include "logger/LoggerOperations.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "sim/EngineInternals.h"
#include "sim/QuickSettings.h"
#include "sim/OperationDevices.h"
#include "sim/SimCradle.h"
#include "sim/SimLogger.h"
#include "sim/SimSerial.h"
#include "sim/SimSmallLogger.h"
#include "sim/SimWirelessUnit.h"
#include "storage/Settings.h"
#include "storage/StoreTestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The operations' way to the state a test puts them in directly.
class COperationsInternals {
public:
    static void SetCurrentOperation(CLoggerOperations& operations, BYTE operation) { operations.Operation = operation; }
    static void SetCommandTimerRunning(CLoggerOperations& operations, BYTE running) { operations.TimerRunning = running; }
};

// The document as the operations see it.
class CRecordingOperationsHost : public ILoggerOperationsHost {
public:
    CCommView* View = nullptr;
    std::string StatusBar;
    bool Replay = false;
    // The commands the frame shows for the device found, the unit items of the Logger menu
    // (the program starts without them), the two modem commands.
    DeviceCommandFlags Flags;
    int FlagsShown = 0;
    bool UnitItemsShown = false;
    BOOL ConnectModemEnabled = TRUE;
    BOOL DisconnectModemEnabled = FALSE;
    // The eight logger commands are held by a delayed Run.
    bool LoggerCommandsHeld = false;
    int Holds = 0;
    int Restores = 0;
    // The windows made when the engine asks (none while empty), and the dialogs opened.
    std::function<std::unique_ptr<IDetectionWindow>()> DetectionWindows;
    std::function<std::unique_ptr<IStatusWindow>()> StatusWindows;
    std::vector<std::string> Dialogs;
    bool SetupAnswer = false;
    // Runs inside the set-up dialog (it fills the command list).
    std::function<void()> DuringSetup;

    CCommView* CommView() const override { return View; }
    void SetStatusText(const std::string& text) override { StatusBar = text; }
    bool ReplayRunning() const override { return Replay; }
    void HoldLoggerCommands() override
    {
        LoggerCommandsHeld = true;
        ++Holds;
    }
    void RestoreLoggerCommands() override
    {
        LoggerCommandsHeld = false;
        ++Restores;
    }
    void ShowDeviceCommands(const DeviceCommandFlags& flags) override
    {
        Flags = flags;
        ++FlagsShown;
    }
    void ShowUnitItems(bool shown) override { UnitItemsShown = shown; }
    void ShowModemCommands(BOOL connectEnabled, BOOL disconnectEnabled) override
    {
        ConnectModemEnabled = connectEnabled;
        DisconnectModemEnabled = disconnectEnabled;
    }
    void UpdateCommands() override {}
    std::unique_ptr<IDetectionWindow> CreateDetectionWindow() override
    {
        return DetectionWindows ? DetectionWindows() : nullptr;
    }
    std::unique_ptr<IStatusWindow> CreateStatusWindow() override { return StatusWindows ? StatusWindows() : nullptr; }
    bool RunSetupDialog(bool smallLogger) override
    {
        Dialogs.push_back(smallLogger ? "small setup" : "setup");
        if (DuringSetup)
            DuringSetup();
        return SetupAnswer;
    }
    void RunCalibration() override { Dialogs.push_back("calibration"); }
    void RunRepeaterSetup() override { Dialogs.push_back("repeater"); }
    void RunIRPrintSettings() override { Dialogs.push_back("infrared print"); }
    void OpenDailyDownloadSettings() override { Dialogs.push_back("daily download"); }
};

// The communication view's client: the operations' part of the document, with counts.
class COperationsClient : public ICommViewClient {
public:
    explicit COperationsClient(CLoggerOperations& operations) : Operations(operations) {}
    CLoggerOperations& Operations;
    std::vector<int> DownloadsCompleted;
    std::vector<int> DeviceStatuses;
    int CommandTicks = 0;

    void OnCommandTimer() override
    {
        ++CommandTicks;
        Operations.OnCommandTimer();
    }
    void OnDailyDownloadTimer() override {}
    void StatusDialog(int action, int code) override { Operations.StatusDialog(action, code); }
    void DetectionDialog(int action) override { Operations.DetectionDialog(action); }
    void OnDeviceStatus(int kind) override
    {
        DeviceStatuses.push_back(kind);
        Operations.OnDeviceStatus(kind);
    }
    void RefreshSetupDialog() override {}
    void OnDownloadComplete(DownloadCompleteInfo& download) override
    {
        DownloadsCompleted.push_back(static_cast<int>(download.Kind));
    }
    void ShowFetchProgress(int, int) override {}
    BOOL IsCommandPending() override { return Operations.IsCommandPending(); }
    void ClearCommandPending() override { Operations.ClearCommandPending(); }
    void RestartPendingCommand() override { Operations.RestartPendingCommand(); }
};

class LoggerOperationTest : public CStoreFolderTest {
protected:
    static constexpr int Com = 3;

    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        Clock.Install();
        Serial.Install();
        PromptsScope.emplace(&Prompts);
        Make();
    }
    void TearDown() override
    {
        Destroy();
        PromptsScope.reset();
        CStoreFolderTest::TearDown();
    }

    // The program's pieces, as its start-up wires them (the search not yet started).
    void Make()
    {
        Settings = MakeQuickSettings();
        Engine = std::make_unique<CTarsenix>();
        Engine->SetSettings(Settings.get());
        Operations = std::make_unique<CLoggerOperations>(Host, *Engine, *Settings);
        Client = std::make_unique<COperationsClient>(*Operations);
        View = std::make_unique<CCommView>(Client.get());
        Host.View = View.get();
    }
    // As the program ends: the operations first, then the rest.
    void Destroy()
    {
        if (Operations)
            Operations->End();
        Operations.reset();
        Engine.reset();
        View.reset();
        Client.reset();
        Settings.reset();
        Host.View = nullptr;
    }
    // The program ends and starts again on the same folder, clock and lines.
    void Restart()
    {
        Destroy();
        Host = CRecordingOperationsHost();
        Make();
    }

    std::shared_ptr<CSimLogger> AttachLogger(double firmware = 10.0, int com = Com)
    {
        auto logger = MakeEightTemperatureLogger(Clock, firmware);
        Serial.Attach(com, logger);
        return logger;
    }

    // The start-up search runs to its end; TRUE when it found a device.
    bool StartAndDetect()
    {
        Engine->StartDetection(View.get());
        Clock.AdvanceUntil([&] { return !Engine->DetectionActive(); }, 60000);
        return Engine->Connected() != 0;
    }

    // Advances to the next tick of the poll (TRUE), or until the poll has stopped (FALSE).
    bool NextPollTick(std::uint64_t maxMs = 1000)
    {
        const int before = PollTicks();
        Clock.AdvanceUntil([&] { return PollTicks() != before || !Operations->CommandTimerRunning(); }, maxMs, 1);
        return PollTicks() != before;
    }
    int PollTicks() const { return Client ? Client->CommandTicks : 0; }

    // The codes of the queued commands.
    std::vector<BYTE> QueuedCodes() const { return QueuedCodesOf(*Engine); }

    const std::string& StatusBar() const { return Host.StatusBar; }

    CVirtualClock Clock;
    CSimSerialFactory Serial;
    CScriptedPrompts Prompts;
    std::optional<CPromptsScope> PromptsScope;
    CRecordingOperationsHost Host;
    std::unique_ptr<CSettings> Settings;
    std::unique_ptr<CTarsenix> Engine;
    std::unique_ptr<CLoggerOperations> Operations;
    std::unique_ptr<COperationsClient> Client;
    std::unique_ptr<CCommView> View;
};
