#pragma once
// The real program for end-to-end runs over pseudo-terminals: offscreen, on Qt's own
// timers, the real clock and the termios serial device, in a program folder of its own and
// with CORVANTA_PORTS cleared for the test (and put back after it). A simulated device plays
// on the master side of each pseudo-terminal.
#include "AppFixture.h"

#include "platform/SerialDevice.h"
#include "platform/qt/QtTimerService.h"
#include "sim/PortsVariable.h"
#include "sim/Pty.h"
#include "sim/PtyDeviceRunner.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class PtyProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ports.emplace(nullptr);
        SetSerialDevices(nullptr);   // the termios device, as in the running program
        Timers.Install();
    }

    void TearDown() override
    {
        if (App)
            App->ExitInstance();
        App.reset();
        Runner.reset();
        Pty.reset();
        Ports.reset();
    }

    // The application, not started yet.
    void MakeApp()
    {
        App = std::make_unique<CCorvantaApp>();
        App->SetRecentFileList(std::make_unique<CMemoryRecentFileList>());
    }

    // Runs the program's event loop until done() holds or the time is up.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    CCorvantaDoc& Doc() { return *App->Document; }

    ProgramFolderScope Home;   // first: settings a test writes before the start go into it
    CQtTimerService Timers;
    CScriptedPrompts Prompts;
    CPromptsScope PromptsInstalled{&Prompts};
    CRecordingDesktop Desktop;
    CDesktopScope DesktopInstalled{&Desktop};
    std::optional<CPortsVariable> Ports;
    std::optional<CPtyPair> Pty;
    std::optional<CPtyDeviceRunner> Runner;
    std::unique_ptr<CCorvantaApp> App;
};
