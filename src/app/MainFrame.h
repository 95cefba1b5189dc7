#pragma once
// The program's main window: an MDI frame with the main menu, the main tool bar (with the
// alarm-plot combo box), a one-pane status bar and the accelerators. It handles no command
// of its own beyond routing: every menu, tool-bar and accelerator command goes to the
// document, the application, the table's grid or the frame's panes. It enables, checks or
// removes the commands from the state flags below, which the document, the views and the
// protocol engine's notifications write directly; the graph and the table keep theirs
// through IViewFrame. It remembers the window's placement in the settings about one second
// after the last move or resize and puts the window back there when the graph is up, and
// its close runs the program's shut-down.
//
// Each menu and tool-bar action has its command id as objectName ("57603").
#include "app/ViewFrameInterface.h"
#include "platform/Timer.h"
#include "platform/Types.h"

#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

#include <map>
#include <string>
#include <vector>

class CCorvantaApp;
class CCorvantaDoc;
class IRecentFileList;
class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

class CMainToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CMainToolBar(QWidget* parent = nullptr);
    QComboBox* AlarmPlotCombo = nullptr;
};

// Where a command goes.
enum class CommandRoute {
    None,         // nobody handles it (shows disabled)
    Frame,        // the frame itself: Exit, the panes, tool bar and status bar
    Application,  // About, Print Setup, the recent files, View > GraphView
    Document,     // the document's command table
    TableGrid,    // the Edit commands: the grid of the table view
};

class CMainFrame : public QMainWindow, public CTimerHost, public IViewFrame {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the menus, the tool bar, the status bar and the MDI area; FALSE on failure.
    BOOL Create();

    void* UsersConnection = nullptr;  // the users database (none in this program)
    BYTE ViewsReady = 0;              // the views exist: resizing re-arranges them
    CMainToolBar* ToolBar = nullptr;
    BYTE MovedRecently = 0;
    BYTE PlacementTimerRunning = 0;
    QPointer<CCorvantaDoc> Document;
    CCorvantaApp* Application = nullptr;
    UINT ToolbarBitmap = 169;         // tool-bar image: 169 Celsius, 170 Fahrenheit

    // ---- state flags
    BOOL GraphPropertiesEnabled = 0;
    BOOL GraphShownChecked = 1;
    BOOL TableShownChecked = 1;
    BOOL DataMapShownChecked = 1;
    BOOL AlarmLevelsChecked = 0;
    BOOL AlarmComboEnabled = 0;
    BOOL DewPointInternalEnabled = 0;
    BOOL DewPointExternalEnabled = 0;
    BOOL DewPointInternalChecked = 0;
    BOOL DewPointExternalChecked = 0;
    BOOL StatisticsChecked = 0;
    BYTE DataSaveEnabled = 0;
    BYTE DataPrintEnabled = 0;
    BYTE DataExportEnabled = 0;
    BYTE DataAlarmLevelsEnabled = 0;
    BYTE DataOpenEnabled = 1;
    BOOL AllowNew = 1;
    BOOL AllowSave = 1;
    BOOL AllowSaveAs = 1;
    BOOL AllowOpen = 1;
    BOOL AllowPrint = 1;
    BOOL AllowExport = 1;
    BOOL AllowCrop = 1;
    BOOL AllowCopyGraph = 1;
    BOOL AllowComSetup = 1;
    BOOL AllowDownload = 1;
    BOOL AllowSetup = 1;
    BOOL AllowRun = 1;
    BOOL AllowStop = 1;
    BOOL AllowCalibration = 1;
    BOOL AllowSetUnits = 1;
    BOOL AllowDailyDownload = 1;
    BOOL AllowDefineSensors = 1;
    BOOL AllowSignature = 1;
    BOOL AnnotationsShownChecked = 1;
    BOOL ShowAnnotationsEnabled = 1;
    BOOL AddAnnotationEnabled = 1;
    BOOL MoveAnnotationsEnabled = 1;
    BOOL DeleteAnnotationEnabled = 1;
    BOOL EditCaptionEnabled = 1;
    BOOL MoveAnnotationsChecked = 0;
    BOOL ReceiverBeeperChecked = 0;
    BOOL ReceiverBeeperEnabled = 0;
    BOOL PlotSyncChecked = 0;
    BOOL IRPrintEnabled = 0;
    BOOL DefineSensorsAvailable = 0;
    BOOL DailyDownloadAvailable = 0;
    BOOL RepeaterSetupAvailable = 0;
    BOOL CalibrationAvailable = 0;
    BOOL ConnectModemEnabled = 1;
    BOOL DisconnectModemEnabled = 0;

    // ---- interfaces
    void EnableDataCommands(BOOL on);
    // IViewFrame: the flags of the graph's commands and the alarm-plot combo box.
    void EnableViewCommand(ViewCommand command, BOOL enable) override;
    void CheckViewCommand(ViewCommand command, BOOL check) override;
    void SetAlarmPlotNames(const std::vector<std::string>& names) override;
    void SelectAlarmPlot(int index) override;
    BOOL IsViewCommandOffered(ViewCommand command) const override;
    // The selected entry of the alarm-plot combo box, -1 when none.
    int SelectedAlarmPlot() const;
    void SetViewsReady(BOOL ready = TRUE);
    void SetToolbarBitmap(BOOL celsius);
    void SetDocument(CCorvantaDoc* document);
    void SetRecentFileList(IRecentFileList* list);
    void UpdateFrameTitle();

    QMdiArea* MdiArea() const { return Mdi; }
    // The client area the views are laid out in (the window without its menu bar).
    QSize ClientSize() const;

    // The status bar's message pane.
    void SetMessageText(const std::string& text);
    std::string GetMessageText() const;

    // ---- commands
    struct CommandState {
        bool Enabled = true;
        bool Checkable = false;
        bool Checked = false;
    };
    // What the frame's rules give for a command, before NotYetAvailable is applied.
    CommandState GetCommandState(UINT id) const;
    // Commands whose work is not built yet: shown disabled whatever the flags say.
    static bool IsNotYetAvailable(UINT id);
    static std::vector<UINT> NotYetAvailable();

    CommandRoute RouteOf(UINT id) const;
    // A command from a menu, the tool bar, an accelerator or the combo box.
    void OnCommand(UINT id);
    // Applies the rules to every action (menus, tool bar, combo box) and removes the
    // items the program never offers.
    void UpdateCommandUI();

    QAction* FindAction(UINT id) const;

    // ---- the main menu (menu 190 while child windows are open, menu 119 without)
    bool IsShowingDocumentMenu() const { return ShowingDocumentMenu; }
    std::vector<QMenu*> DocumentMenus() const { return DocMenus; }
    std::vector<QMenu*> FrameMenus() const { return NoDocMenus; }
    // Switches between the two menus by whether a child window (other than the hidden
    // communication window) is open.
    void UpdateMenuBar();
    void CheckMenuItem(UINT id, BOOL checked);
    BOOL IsMenuItemChecked(UINT id) const;
    // Removes the item of that command from the document menu (wherever it is); FALSE
    // when it is not there.
    BOOL RemoveMenuItem(UINT id);
    // Inserts the command's item into the top-level menu at position, before the item of
    // beforeId (at the end when that item is not there).
    BOOL InsertMenuItem(int position, UINT beforeId, UINT id);
    BOOL HasMenuItem(UINT id) const;
    // Removes a whole top-level menu of the document menu by its position.
    BOOL RemoveTopLevelMenu(int position);
    // Takes out of the main menu what this program never offers: Logger > Set Celsius, Set
    // Fahrenheit (back when a logger's status arrives), Set Serial Number and Set Tables,
    // File > Log Off, and the Report menu.
    void RemoveUnofferedItems();

    // ---- placement and shut-down
    void SaveWindowPlacement();
    // The window where the settings say it was left, maximised or not.
    void RestoreWindowPlacement();
    void OnTimer(UINT id) override;
    // The shut-down sequence; TRUE when the program is to end, FALSE when it stays open.
    BOOL OnClose();

signals:
    // The close went through: the child windows are gone and the program ends.
    void ShutDownComplete();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QAction* MakeAction(UINT id, const QString& text);
    QMenu* BuildMenu(const QString& title, const std::vector<UINT>& ids);
    void BuildMenus();
    void BuildToolBar();
    void BuildAccelerators();
    void RefreshRecentFiles();
    void OnPlacementChanged();
    void ActivatePane(int step);
    bool HasChildWindows() const;
    QMenu* MenuHolding(UINT id) const;
    void ApplyState(QAction* action, UINT id);

    QMdiArea* Mdi = nullptr;
    std::map<UINT, QAction*> Actions;
    std::vector<QAction*> NoHandlerActions;   // tool-bar buttons without a handler
    std::vector<QMenu*> DocMenus;
    std::vector<QMenu*> NoDocMenus;
    bool ShowingDocumentMenu = false;
    IRecentFileList* RecentFiles = nullptr;
    QTimer* IdleUpdate = nullptr;
    bool Created = false;
};
