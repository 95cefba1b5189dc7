#pragma once
// The application object: builds the program at start-up (templates, recent files, main
// frame, the one document, the four child windows) and takes it down at exit. One
// instance exists while the program runs (CCorvantaApp::Instance()).
#include "platform/RecentFiles.h"
#include "platform/Types.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class CCorvantaDoc;
class CMainFrame;
class QMdiSubWindow;
class QPrinter;
class QWidget;

// A document template: the resource id that gives a frame its menu, icon and title.
// No document or window is ever created through one; the last one added (190) is the
// template of every child window.
struct CDocTemplate {
    UINT ResourceId = 0;
    std::string ResourceString;
    std::string FrameClass;
    std::string ViewClass;
};

class CCorvantaApp : public QObject {
    Q_OBJECT
public:
    CCorvantaApp();
    ~CCorvantaApp() override;
    CCorvantaApp(const CCorvantaApp&) = delete;
    CCorvantaApp& operator=(const CCorvantaApp&) = delete;

    // The running application (nullptr before one is made and after it is gone).
    static CCorvantaApp* Instance();

    CCorvantaDoc* Document = nullptr;      // owned, for the whole run
    QPointer<CMainFrame> MainFrame;        // owned
    const CDocTemplate* LastTemplate = nullptr;
    std::vector<std::unique_ptr<CDocTemplate>> Templates;

    // The recent-file list: the stored one unless a test gives its own before InitInstance.
    void SetRecentFileList(std::unique_ptr<IRecentFileList> list);
    IRecentFileList* RecentFiles() const { return RecentFileList.get(); }

    // Start-up; FALSE ends the program. arguments: the program's arguments after the
    // program name (Qt's own options already removed).
    BOOL InitInstance(const QStringList& arguments);
    // Deletes the main frame (when still there) and the document.
    int ExitInstance();

    BOOL CreateDataMapWindow();
    BOOL CreateTableWindow();
    BOOL CreateGraphWindow();
    BOOL CreateCommWindow();
    // View > GraphView: the four child windows again, in their start-up order.
    void RecreateChildWindows();

    // The application's commands: About, Print Setup, the recent files, View > GraphView.
    void OnCommand(UINT id);
    void OnAppAbout();
    void OnFilePrintSetup();
    // The printer of Print Setup and of every printout, made the first time it is needed:
    // its choice of printer and page stays for the whole run.
    QPrinter& GetPrinter();

protected:
    // A left click anywhere restarts the inactivity count; nothing else is looked at.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BOOL CreateChildWindow(QMdiSubWindow* frame, QWidget* view, UINT resourceId, const char* title);

    std::unique_ptr<IRecentFileList> RecentFileList;
    std::unique_ptr<QPrinter> Printer;
    bool FilterInstalled = false;
};
