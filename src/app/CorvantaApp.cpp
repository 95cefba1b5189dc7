#include "app/CorvantaApp.h"

#include "app/AboutDlg.h"
#include "app/ChildFrame.h"
#include "app/CommViewHost.h"
#include "app/CommandIds.h"
#include "app/CorvantaDoc.h"
#include "app/DataTreeView.h"
#include "app/MainFrame.h"
#include "graph/GraphFrame.h"
#include "graph/GraphView.h"
#include "platform/qt/ModalRunner.h"
#include "platform/qt/QtRecentFileList.h"
#include "storage/StoreFile.h"
#include "table/TableFrame.h"
#include "table/TableView.h"

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

namespace {

CCorvantaApp* RunningApp = nullptr;

std::unique_ptr<CDocTemplate> MakeTemplate(UINT id, const char* resource, const char* frame, const char* view)
{
    auto made = std::make_unique<CDocTemplate>();
    made->ResourceId = id;
    made->ResourceString = resource;
    made->FrameClass = frame;
    made->ViewClass = view;
    return made;
}

}  // namespace

CCorvantaApp::CCorvantaApp()
{
    RunningApp = this;
}

CCorvantaApp::~CCorvantaApp()
{
    ExitInstance();
    if (RunningApp == this)
        RunningApp = nullptr;
}

CCorvantaApp* CCorvantaApp::Instance()
{
    return RunningApp;
}

void CCorvantaApp::SetRecentFileList(std::unique_ptr<IRecentFileList> list)
{
    RecentFileList = std::move(list);
}

BOOL CCorvantaApp::InitInstance(const QStringList& arguments)
{
    // A program folder that cannot be written is told once, before the stores that live in
    // it are read; the program still starts, and keeps what it changes until it ends.
    CheckProgramFolder();

    // 1-2. The communication view's and the graph's templates.
    Templates.push_back(MakeTemplate(IDR_COMMVIEW,
                                     "\nCommView\nCommVi\nCommVi Files (*.com)\n.com\nCommView.Document\nCommVi Document",
                                     "CMDIChildWnd", "CCommView"));
    LastTemplate = Templates.back().get();
    Templates.push_back(MakeTemplate(IDR_GRAPHVIEW,
                                     "\nGraphView\nGraphV\nGraphV Files (*.gra)\n.gra\nGraphView.Document\nGraphV Document",
                                     "CMDIChildWnd", "CGraphView"));
    LastTemplate = Templates.back().get();

    // 4. The recent-file list (kept under "Tarsenix"), four entries.
    if (!RecentFileList)
        RecentFileList = std::make_unique<CQtRecentFileList>();
    RecentFileList->Load();

    // 5. The default template: its menu is the main menu while child windows are open.
    Templates.push_back(MakeTemplate(IDR_CORVANTA_TYPE, "", "CChildFrame", "CCorvantaView"));
    LastTemplate = Templates.back().get();

    // 7-8. The main frame and the one document.
    MainFrame = new CMainFrame();
    MainFrame->Application = this;
    Document = new CCorvantaDoc();
    Document->SetTitle("Wendmark");

    // 9-10. The frame with its menus, tool bar and status bar.
    if (!MainFrame->Create())
        return FALSE;
    MainFrame->SetRecentFileList(RecentFileList.get());

    // 11. The file named on the command line.
    Document->CommandLineFile.clear();
    for (const QString& argument : arguments) {
        if (!argument.startsWith('-')) {
            Document->CommandLineFile = argument.toStdString();
            break;
        }
    }

    // 12-13.
    MainFrame->move(100, 100);
    MainFrame->resize(800, 600);
    MainFrame->show();
    MainFrame->SetDocument(Document);

    // 14. The four child windows; one that fails is skipped.
    CreateDataMapWindow();
    CreateTableWindow();
    CreateGraphWindow();
    CreateCommWindow();

    // 15. The views, then today's daily-download project file.
    Document->CacheViewPointers();
    Document->LoadTodaysDailyFile();

    // 16.
    MainFrame->showMaximized();

    if (!FilterInstalled && qApp) {
        qApp->installEventFilter(this);
        FilterInstalled = true;
    }

    // 17. Nothing can talk to a logger without the communication view. The protocol engine
    // sets its timers on it and reports to it from now on, and starts looking for a logger.
    if (!Document->CommView)
        return FALSE;
    Document->Logger.RecomputeUserSensors();
    Document->Logger.StartDetection(Document->CommView);
    Document->OpenCommandLineFile();
    return TRUE;
}

int CCorvantaApp::ExitInstance()
{
    if (FilterInstalled && qApp) {
        qApp->removeEventFilter(this);
        FilterInstalled = false;
    }
    delete MainFrame.data();
    MainFrame = nullptr;
    delete Document;
    Document = nullptr;
    return 0;
}

bool CCorvantaApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Document && Document->CommView)
        Document->CommView->InactivityMinutes = 0;
    return QObject::eventFilter(watched, event);
}

BOOL CCorvantaApp::CreateChildWindow(QMdiSubWindow* frame, QWidget* view, UINT resourceId, const char* title)
{
    if (!MainFrame || !MainFrame->MdiArea() || !Document) {
        delete view;
        delete frame;
        return FALSE;
    }
    frame->setWidget(view);
    frame->setWindowTitle(title);
    frame->setProperty("ResourceId", resourceId);
    MainFrame->MdiArea()->addSubWindow(frame);
    Document->AddView(view);
    QPointer<CMainFrame> mainFrame = MainFrame;
    connect(frame, &QObject::destroyed, MainFrame.data(), [mainFrame] {
        if (mainFrame)
            mainFrame->UpdateMenuBar();
    }, Qt::QueuedConnection);
    frame->show();
    MainFrame->UpdateMenuBar();
    return TRUE;
}

BOOL CCorvantaApp::CreateDataMapWindow()
{
    auto* view = new CDataTreeView(Document);
    if (!CreateChildWindow(new CChildFrame(), view, IDR_DATAMAP, "Data Map"))
        return FALSE;
    view->OnInitialUpdate();
    return TRUE;
}

BOOL CCorvantaApp::CreateTableWindow()
{
    auto* view = new CTableView(Document);
    view->SetDefinedSensors(&Document->Logger.SensorsDefinition());
    if (!CreateChildWindow(new CTableFrame(), view, IDR_TABLEVIEW, "Table"))
        return FALSE;
    view->OnInitialUpdate();
    return TRUE;
}

BOOL CCorvantaApp::CreateGraphWindow()
{
    // The graph's own frame, with its tool bar and information bar.
    auto* view = new CGraphView(Document);
    if (!CreateChildWindow(new CGraphFrame(), view, IDR_GRAPHVIEW, "Graph"))
        return FALSE;
    view->OnInitialUpdate();
    return TRUE;
}

BOOL CCorvantaApp::CreateCommWindow()
{
    auto* frame = new CChildFrame();
    frame->setProperty("CommunicationWindow", true);
    auto* view = new CCommViewHost(Document);
    if (!CreateChildWindow(frame, view, IDR_COMMVIEW, "CommView"))
        return FALSE;
    // It exists but is never seen; the layout never moves it.
    frame->setGeometry(0, 0, 1, 1);
    frame->hide();
    return TRUE;
}

void CCorvantaApp::RecreateChildWindows()
{
    CreateDataMapWindow();
    CreateTableWindow();
    CreateGraphWindow();
    CreateCommWindow();
}

void CCorvantaApp::OnCommand(UINT id)
{
    switch (id) {
    case ID_APP_ABOUT: OnAppAbout(); break;
    case ID_VIEW_GRAPHVIEW: RecreateChildWindows(); break;
    case ID_FILE_PRINT_SETUP: OnFilePrintSetup(); break;
    default:
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4 && RecentFileList && Document) {
            // The framework's open of a recent file: an entry whose file cannot be opened
            // leaves the list.
            const std::size_t index = id - ID_FILE_MRU_FILE1;
            const std::vector<std::string> entries = RecentFileList->Entries();
            if (index < entries.size() && !Document->OnOpenDocument(entries[index])) {
                RecentFileList->Remove(index);
                RecentFileList->Save();
            }
        }
        break;
    }
}

void CCorvantaApp::OnAppAbout()
{
    CAboutDlg about(MainFrame);
    RunModal(about);
}

QPrinter& CCorvantaApp::GetPrinter()
{
    if (!Printer)
        Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *Printer;
}

void CCorvantaApp::OnFilePrintSetup()
{
    QPrintDialog dialog(&GetPrinter(), MainFrame);
    dialog.setWindowTitle("Print Setup");
    dialog.setObjectName("PrintSetup");
    RunModal(dialog);
}
