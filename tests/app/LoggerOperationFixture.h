#pragma once
// A started program with simulated devices on its serial lines, for the logger operations
// of the document: helpers to let the start-up search find a device, to run the virtual
// clock tick by tick of TIMER_LOGGER_COMMAND, and a view client that records what the
// communication view passes on while forwarding it to the document.
#include "AppFixture.h"

#include "logger/CommandParameters.h"
#include "sim/OperationDevices.h"
#include "sim/SimCradle.h"
#include "sim/SimLogger.h"
#include "sim/SimSmallLogger.h"
#include "sim/SimWirelessUnit.h"

#include <memory>
#include <string>
#include <vector>

// Between the view and the document: every call goes on to the document; the completed
// downloads and the device statuses are counted.
class CForwardingClient : public ICommViewClient {
public:
    explicit CForwardingClient(CCorvantaDoc& document) : Document(document) {}
    CCorvantaDoc& Document;
    std::vector<int> DownloadsCompleted;
    std::vector<int> DeviceStatuses;
    int CommandTicks = 0;

    void OnCommandTimer() override
    {
        ++CommandTicks;
        Document.OnCommandTimer();
    }
    void OnDailyDownloadTimer() override { Document.OnDailyDownloadTimer(); }
    void StatusDialog(int action, int code) override { Document.StatusDialog(action, code); }
    void DetectionDialog(int action) override { Document.DetectionDialog(action); }
    void OnDeviceStatus(int kind) override
    {
        DeviceStatuses.push_back(kind);
        Document.OnDeviceStatus(kind);
    }
    void RefreshSetupDialog() override { Document.RefreshSetupDialog(); }
    void OnDownloadComplete(DownloadCompleteInfo& download) override
    {
        DownloadsCompleted.push_back(static_cast<int>(download.Kind));
        Document.OnDownloadComplete(download);
    }
    void ShowFetchProgress(int action, int value) override { Document.ShowFetchProgress(action, value); }
    BOOL IsCommandPending() override { return Document.IsCommandPending(); }
    void ClearCommandPending() override { Document.ClearCommandPending(); }
    void RestartPendingCommand() override { Document.RestartPendingCommand(); }
};

class LoggerProgram : public StartedProgram {
protected:
    static constexpr int Com = 3;

    void TearDown() override
    {
        if (App && App->Document && Doc().CommView && Doc().CommView->Document == Client.get())
            Doc().CommView->Document = &Doc();
        StartedProgram::TearDown();
    }

    std::shared_ptr<CSimLogger> AttachLogger(double firmware = 10.0, int com = Com)
    {
        auto logger = MakeEightTemperatureLogger(Clock, firmware);
        Serial.Attach(com, logger);
        return logger;
    }

    // Starts the program and lets the start-up search run to its end; TRUE when it found
    // a device.
    bool StartAndDetect()
    {
        if (!Start())
            return false;
        Client = std::make_unique<CForwardingClient>(Doc());
        Doc().CommView->Document = Client.get();
        Clock.AdvanceUntil([&] { return !Engine().DetectionActive(); }, 60000);
        return Engine().Connected() != 0;
    }

    // Advances to the next tick of the poll (TRUE), or until the poll has stopped (FALSE).
    bool NextPollTick(std::uint64_t maxMs = 1000)
    {
        const int before = PollTicks();
        Clock.AdvanceUntil([&] { return PollTicks() != before || !Doc().Operations.CommandTimerRunning(); }, maxMs, 1);
        return PollTicks() != before;
    }
    int PollTicks() const { return Client ? Client->CommandTicks : 0; }

    // The codes of the queued commands.
    std::vector<BYTE> QueuedCodes() { return QueuedCodesOf(Engine()); }

    std::string StatusBar() { return Frame().GetMessageText(); }

    std::unique_ptr<CForwardingClient> Client;
};
