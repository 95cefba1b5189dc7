/*
 * Sets up the Qt application and its timers; the members have hooked in prompts and desktop before
 * the constructor's body runs.
 */
#include "platform/qt/QtProgramServices.h"

#include "platform/ProgramFolder.h"

#include <QApplication>

CQtProgramServices::CQtProgramServices()
{
    QApplication::setApplicationName("Corvanta");
    QApplication::setQuitOnLastWindowClosed(false);
    SetExecutablePath(QApplication::applicationFilePath().toStdString());
    Timers.Install();
}
