#pragma once
// The real program (offscreen, on Qt's own timers and the real clock) with a simulated
// device on a pseudo-terminal that the termios serial device opens as a COM port, as in
// the running program, in a program folder of its own and with CORVANTA_PORTS cleared for
// the test (and put back after it). Prepare() names the device's port in the settings as
// the one used last, so that the start-up search tries it first; PrepareWithoutDevice()
// leaves the port table empty for a test that plugs a device in later. For the end-to-end
// tests that run in real time.
#include "DataFixture.h"

#include "platform/PortTable.h"
#include "platform/SerialDevice.h"
#include "platform/qt/QtTimerService.h"
#include "sim/PortsVariable.h"
#include "sim/Pty.h"
#include "sim/PtyDeviceRunner.h"
#include "sim/QuickSettings.h"
#include "storage/Settings.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

template <class Base = ::testing::Test>
class ProgramOnPty : public Base {
protected:
    // The device on the pseudo-terminal of COM com; the settings saved for the program
    // after edit has changed them.
    void Prepare(int com, std::shared_ptr<ISimDevice> device, const std::function<void(CSettings&)>& edit = nullptr)
    {
        UseRealSerialPorts();
        Pty.emplace();
        Pty->RegisterAsPort(com);
        Device = std::move(device);
        Runner.emplace(*Pty, Device);

        const std::unique_ptr<CSettings> settings = MakeQuickSettings();
        settings->ComPort = static_cast<BYTE>(com);
        settings->ComPortKnown = 1;
        if (edit)
            edit(*settings);
        ASSERT_TRUE(settings->Save());
        MakeApp();
    }

    // No device and no settings yet; the application made, not started.
    void PrepareWithoutDevice()
    {
        UseRealSerialPorts();
        MakeApp();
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
    std::vector<CDataTreeBranch*> DataSets() { return DataSetsOf(Doc().DataTree); }

    ProgramFolderScope Home;   // first: the settings above are written into it
    CQtTimerService Timers;
    CScriptedPrompts Prompts;
    CPromptsScope PromptsInstalled{&Prompts};
    CRecordingDesktop Desktop;
    CDesktopScope DesktopInstalled{&Desktop};
    std::optional<CPortsVariable> Ports;
    std::optional<CPtyPair> Pty;
    std::shared_ptr<ISimDevice> Device;
    std::optional<CPtyDeviceRunner> Runner;
    std::unique_ptr<CCorvantaApp> App;

private:
    void UseRealSerialPorts()
    {
        Ports.emplace(nullptr);
        SetSerialDevices(nullptr);   // the termios device, as in the running program
        Timers.Install();
    }

    // The application, not started yet.
    void MakeApp()
    {
        App = std::make_unique<CCorvantaApp>();
        App->SetRecentFileList(std::make_unique<CMemoryRecentFileList>());
    }
};
