// Corvanta: installs the Qt services of the platform layer, builds the application and
// runs its message loop.
#include "app/CorvantaApp.h"
#include "app/MainFrame.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtPrompts.h"
#include "platform/qt/QtTimerService.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName("Corvanta");
    QApplication::setQuitOnLastWindowClosed(false);
    SetExecutablePath(QApplication::applicationFilePath().toStdString());

    CQtTimerService timers;
    timers.Install();
    CQtPrompts prompts;
    CPromptsScope promptsScope(&prompts);
    CQtDesktop desktop;
    CDesktopScope desktopScope(&desktop);

    int result = 0;
    {
        CCorvantaApp app;
        QStringList arguments = QApplication::arguments();
        if (!arguments.isEmpty())
            arguments.removeFirst();
        if (app.InitInstance(arguments)) {
            QObject::connect(app.MainFrame.data(), &CMainFrame::ShutDownComplete, &qtApp, &QApplication::quit,
                             Qt::QueuedConnection);
            result = QApplication::exec();
        } else {
            result = 1;
        }
        app.ExitInstance();
    }
    return result;
}
