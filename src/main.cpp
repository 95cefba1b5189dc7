// Corvanta: installs the Qt services of the platform layer, builds the application and
// runs its message loop.
#include "app/CorvantaApp.h"
#include "app/MainFrame.h"
#include "platform/qt/QtProgramServices.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    CQtProgramServices services;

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
