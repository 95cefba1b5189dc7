#pragma once
// What the running program installs into the platform layer for its whole run, once its
// QApplication exists: the application's name, the executable's path (for the program
// folder), and the Qt timer service, message box and desktop.
#include "platform/Desktop.h"
#include "platform/Prompts.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtPrompts.h"
#include "platform/qt/QtTimerService.h"

class CQtProgramServices {
public:
    CQtProgramServices();
    CQtProgramServices(const CQtProgramServices&) = delete;
    CQtProgramServices& operator=(const CQtProgramServices&) = delete;

private:
    CQtTimerService Timers;
    CQtPrompts Prompts;
    CPromptsScope PromptsScope{&Prompts};
    CQtDesktop Desktop;
    CDesktopScope DesktopScope{&Desktop};
};
