#pragma once
// A started program for the window tests: its own program folder, the virtual clock as
// timer service, scripted prompts, a recording desktop, an in-memory recent-file list and
// in-process serial lines (no port is present unless a test attaches a device to Serial
// before Start), so that no test ever opens a real serial port.
#include "app/CorvantaApp.h"
#include "app/CorvantaDoc.h"
#include "app/DataTreeView.h"
#include "app/MainFrame.h"
#include "graph/GraphView.h"
#include "table/TableView.h"
#include "platform/Desktop.h"
#include "platform/Prompts.h"
#include "platform/VirtualClock.h"
#include "sim/EngineInternals.h"
#include "sim/SimSerial.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// count values rising by one from first.
inline std::vector<float> Ramp(int count, float first = 0.0f)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + static_cast<float>(i));
    return values;
}

class ProgramFolderScope {
public:
    ProgramFolderScope()
    {
        const char* old = std::getenv("CORVANTA_HOME");
        if (old) {
            HadOld = true;
            Old = old;
        }
        setenv("CORVANTA_HOME", Folder.path().toLocal8Bit().constData(), 1);
    }
    ~ProgramFolderScope()
    {
        if (HadOld)
            setenv("CORVANTA_HOME", Old.c_str(), 1);
        else
            unsetenv("CORVANTA_HOME");
    }
    std::string Path() const { return Folder.path().toStdString(); }

private:
    QTemporaryDir Folder;
    bool HadOld = false;
    std::string Old;
};

class StartedProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock.Install();
        Serial.Install();
        App = std::make_unique<CCorvantaApp>();
        App->SetRecentFileList(std::make_unique<CMemoryRecentFileList>());
    }

    void TearDown() override
    {
        if (App)
            App->ExitInstance();
        App.reset();
    }

    // Starts the program with these arguments (after the program name).
    BOOL Start(const QStringList& arguments = {})
    {
        const BOOL started = App->InitInstance(arguments);
        QCoreApplication::processEvents();
        return started;
    }

    // Ends the program and makes a new one on the same folder, clock and lines; the test
    // starts it.
    void Restart()
    {
        App->ExitInstance();
        App = std::make_unique<CCorvantaApp>();
        App->SetRecentFileList(std::make_unique<CMemoryRecentFileList>());
    }

    CMainFrame& Frame() { return *App->MainFrame; }
    CCorvantaDoc& Doc() { return *App->Document; }
    CTarsenix& Engine() { return Doc().Logger; }
    QList<QMdiSubWindow*> Children() { return Frame().MdiArea()->subWindowList(QMdiArea::CreationOrder); }

    ProgramFolderScope Home;
    CSimSerialFactory Serial;
    CVirtualClock Clock;
    CScriptedPrompts Prompts;
    CPromptsScope PromptsInstalled{&Prompts};
    CRecordingDesktop Desktop;
    CDesktopScope DesktopInstalled{&Desktop};
    std::unique_ptr<CCorvantaApp> App;
};
