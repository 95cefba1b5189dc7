/*
 * Builds the main window and sends its commands to whoever carries them out. Menus, tool bar and
 * accelerators draw on one map of actions keyed by command number; a triggered action goes to
 * OnCommand, which asks RouteOf whether the frame, the application, the document or the table's
 * grid takes it. Methods such as EnableViewCommand set flags, GetCommandState turns the flags into
 * enabled and checked, and UpdateCommandUI puts that on the actions. Create must run before there
 * is anything to show, and SetDocument before the document's commands have an effect. Closing
 * passes through OnClose, which may refuse.
 */
#include "app/MainFrame.h"

#include "app/CommandIds.h"
#include "app/CorvantaApp.h"
#include "app/CorvantaDoc.h"
#include "logger/CommView.h"
#include "platform/Prompts.h"
#include "platform/RecentFiles.h"
#include "table/TableView.h"
#include "table/grid/GridCtrl.h"
#include "users/Privileges.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QWidgetAction>

#include <algorithm>

// The table's grid takes the Edit commands by the same numbers.
static_assert(ID_EDIT_COPY == static_cast<UINT>(GridEditCommand::Copy));
static_assert(ID_EDIT_CUT == static_cast<UINT>(GridEditCommand::Cut));
static_assert(ID_EDIT_PASTE == static_cast<UINT>(GridEditCommand::Paste));

namespace {

// Commands whose work is not built yet. Each stays disabled, whatever the state flags
// say, until the work it needs lands; remove its entry then. None of their handlers
// pretends to work.
const UINT NotYetAvailableCommands[] = {
    // the user session: there are no user accounts (the item is also taken off the menu)
    ID_FILE_LOG_OFF,
    // the logger dialogs (calibration, repeater, infrared print, user sensors, port, daily
    // download)
    ID_LOGGER_IR_PRINT_SETTINGS, ID_LOGGER_CALIBRATION,
    ID_LOGGER_DEFINE_NEW_SENSORS, ID_LOGGER_COM_SETUP, ID_LOGGER_DAILY_DOWNLOAD, ID_LOGGER_REPEATER_SETUP,
};

struct ItemText {
    UINT Id;
    const char* Text;
};

// Texts of every action the frame makes.
const ItemText ActionTexts[] = {
    {ID_FILE_NEW, "&New"},
    {ID_FILE_OPEN, "&Open..."},
    {ID_FILE_SAVE, "&Save"},
    {ID_FILE_SAVE_AS, "Save &As..."},
    {ID_FILE_SAVE_ALL, "Save A&ll"},
    {ID_FILE_SAVE_PROJECT, "Save &Project"},
    {ID_FILE_DISPLAY_PROPERTIES, "&Display properties"},
    {ID_FILE_EXPORT_SETTINGS, "&Export file settings"},
    {ID_FILE_TIME_ZONE_SETTINGS, "&Time Zone Settings"},
    {ID_FILE_RESET_TIME_AND_DATE, "&Reset time and date"},
    {ID_FILE_PRINT, "&Print..."},
    {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {ID_FILE_LOG_OFF, "Log &Off"},
    {ID_APP_EXIT, "E&xit"},
    {ID_VIEW_DATA_MAP, "Display &Data Map"},
    {ID_VIEW_GRAPH, "Display &Graph"},
    {ID_VIEW_TABLE, "Display &Table"},
    {ID_VIEW_TOOLBAR, "&Toolbar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar"},
    {ID_VIEW_GRAPHVIEW, "GraphView"},
    {ID_GRAPH_PROPERTIES, "Graph &Properties"},
    {ID_GRAPH_EXPORT_TO_EXCEL, "&Export Graph to Excel"},
    {ID_GRAPH_ZOOM, "&Zoom"},
    {ID_GRAPH_AUTOSCALE, "&Autoscale"},
    {ID_GRAPH_CROP, "&Crop"},
    {ID_GRAPH_COPY, "C&opy Graph"},
    {ID_GRAPH_DEW_POINT_INTERNAL, "&Internal Temperature"},
    {ID_GRAPH_DEW_POINT_EXTERNAL, "&External Temp."},
    {ID_GRAPH_SHOW_ANNOTATIONS, "&Show annotations"},
    {ID_GRAPH_ADD_ANNOTATION, "A&dd new annotation"},
    {ID_GRAPH_MOVE_ANNOTATIONS, "&Move annotations"},
    {ID_GRAPH_EDIT_ANNOTATION_CAPTION, "Edit annotation &caption"},
    {ID_GRAPH_DELETE_ANNOTATION, "De&lete annotation"},
    {ID_GRAPH_PLOT_SYNC, "Plot s&ync"},
    {ID_LOGGER_SETUP, "&Setup Logger"},
    {ID_LOGGER_DOWNLOAD, "&Download"},
    {ID_LOGGER_RUN, "&Run"},
    {ID_LOGGER_STOP, "S&top"},
    {ID_LOGGER_SET_FAHRENHEIT, "Set &Fahrenheit"},
    {ID_LOGGER_SET_CELSIUS, "Set &Celsius"},
    {ID_LOGGER_IR_PRINT_SETTINGS, "Tarsenix Pro &IR Print Settings"},
    {ID_LOGGER_CALIBRATION, "C&alibration"},
    {ID_LOGGER_DEFINE_NEW_SENSORS, "Define &New Sensors"},
    {ID_LOGGER_COM_SETUP, "C&om Setup"},
    {ID_LOGGER_SET_TABLES, "Set T&ables"},
    {ID_LOGGER_SET_SERIAL_NUMBER, "Set Serial &Number"},
    {ID_LOGGER_DAILY_DOWNLOAD, "Dai&ly download"},
    {ID_LOGGER_REPEATER_SETUP, "R&epeater Setup"},
    {ID_LOGGER_RECEIVER_BEEPER, "Receiver &Beeper On"},
    {ID_LOGGER_CONNECT_MODEM, "Connect To &Modem"},
    {ID_LOGGER_DISCONNECT_MODEM, "Dis&connect Modem"},
    {ID_REPORT_DATA_REPORT, "Create &Data Report"},
    {ID_REPORT_LOGGER_REPORT, "Create &Logger Report"},
    {ID_ANALYSIS_PARAMETERS, "Set &Functions' Parameters"},
    {ID_ANALYSIS_HISTOGRAM, "&Histogram"},
    {ID_ANALYSIS_F0, "F&O Pasteurization"},
    {ID_ANALYSIS_STATISTICS, "&Statistics"},
    {ID_HELP_CONTENTS, "Corvanta &Help"},
    {ID_HELP_LOG_FILE_SETTINGS, "&Log File Settings"},
    {ID_APP_ABOUT, "&About Corvanta..."},
    // tool bar
    {ID_TOOLBAR_OPEN, "Open"},
    {ID_TOOLBAR_SAVE_DISPLAYED, "Save displayed data"},
    {ID_TOOLBAR_PRINT, "Print"},
    {ID_TOOLBAR_EXPORT, "Export to Excel"},
    {ID_TOOLBAR_RUN, "Run"},
    {ID_TOOLBAR_STOP, "Stop"},
    {ID_TOOLBAR_SETUP, "Setup"},
    {ID_TOOLBAR_DOWNLOAD, "Download"},
    {ID_TOOLBAR_DATA_MAP, "Display Data Map"},
    {ID_TOOLBAR_GRAPH, "Display graph"},
    {ID_TOOLBAR_TABLE, "Display table"},
    {ID_TOOLBAR_STATISTICS, "Statistics"},
    {ID_TOOLBAR_TEMPERATURE_UNIT, "\xC2\xB0""C"},
    {ID_TOOLBAR_ALARM_LEVELS, "Show alarm levels"},
    // accelerators without a menu item
    {ID_EDIT_UNDO, "Undo"},
    {ID_EDIT_CUT, "Cut"},
    {ID_EDIT_COPY, "Copy"},
    {ID_EDIT_PASTE, "Paste"},
    {ID_NEXT_PANE, "Next Pane"},
    {ID_PREV_PANE, "Previous Pane"},
};

// A command missing from the table gets an empty text, not a null pointer, so an action can still
// be made from it.
const char* TextOf(UINT id)
{
    for (const ItemText& item : ActionTexts)
        if (item.Id == id)
            return item.Text;
    return "";
}

// Place markers for the lists given to BuildMenu. They share the value range of the command
// numbers and are tested first, so a command numbered 0, 1 or 2 could not be put on a menu.
constexpr UINT SEPARATOR = 0;
constexpr UINT MRU_PLACE = 1;       // the recent-file entries
constexpr UINT DEW_POINT_MENU = 2;  // the Dew Point submenu

// Needs the recent-file numbers to be consecutive, as do the loops in BuildMenu and
// RefreshRecentFiles.
bool IsRecentFileCommand(UINT id)
{
    return id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4;
}

}  // namespace

// ---------------------------------------------------------------------------- tool bar

CMainToolBar::CMainToolBar(QWidget* parent) : QToolBar(parent) {}

// ---------------------------------------------------------------------------- frame

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {}

// Runs before the base class deletes the frame's Qt children, so Mdi still points to a living
// area. subWindowList returns a copy, which can be walked while the windows are deleted.
CMainFrame::~CMainFrame()
{
    // The child windows go before the frame's members: their views may still ask the frame.
    if (Mdi) {
        for (QMdiSubWindow* child : Mdi->subWindowList())
            delete child;
    }
}

// Builds the window once; a second call finds Created set and changes nothing. The menus come
// first, as tool bar and accelerators ask for actions by number and MakeAction keeps the text of
// the first request.
BOOL CMainFrame::Create()
{
    if (Created)
        return TRUE;
    ViewsReady = 0;
    setWindowTitle("Corvanta");

    Mdi = new QMdiArea(this);
    Mdi->setObjectName("mdiArea");
    setCentralWidget(Mdi);
    // Opening the first child window or losing the last one changes the active window, and that is
    // when the menu bar may have to switch sets.
    connect(Mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { UpdateMenuBar(); });

    BuildMenus();
    BuildToolBar();
    BuildAccelerators();

    statusBar()->setObjectName("59393");
    statusBar()->showMessage("Ready");

    // The flags are plain members, and setting one does not tell the action. This tick carries a
    // change to the menus and buttons within about a quarter of a second.
    IdleUpdate = new QTimer(this);
    IdleUpdate->setInterval(250);
    connect(IdleUpdate, &QTimer::timeout, this, [this] { UpdateCommandUI(); });
    IdleUpdate->start();

    Created = true;
    UpdateMenuBar();
    UpdateCommandUI();
    return TRUE;
}

// Gives the one action of a command number and makes it on the first request. Later requests get
// the same object and their text is ignored, so a command on both File menus, such as New, has one
// enabled state for both places. The frame owns the actions.
QAction* CMainFrame::MakeAction(UINT id, const QString& text)
{
    auto found = Actions.find(id);
    if (found != Actions.end())
        return found->second;
    auto* action = new QAction(text, this);
    action->setObjectName(QString::number(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    Actions[id] = action;
    return action;
}

// Turns a list of command numbers and place markers into a menu owned by the frame. The menu is
// not put on the bar here; UpdateMenuBar does that.
QMenu* CMainFrame::BuildMenu(const QString& title, const std::vector<UINT>& ids)
{
    auto* menu = new QMenu(title, this);
    for (UINT id : ids) {
        if (id == SEPARATOR) {
            menu->addSeparator();
        } else if (id == MRU_PLACE) {
            // Both File menus pass through here and share these actions. Their texts start empty;
            // RefreshRecentFiles fills them and hides the unused ones.
            for (UINT mru = ID_FILE_MRU_FILE1; mru <= ID_FILE_MRU_FILE4; ++mru)
                menu->addAction(MakeAction(mru, QString()));
            menu->addSeparator();
        } else if (id == DEW_POINT_MENU) {
            QMenu* dew = menu->addMenu("De&w Point");
            dew->addAction(MakeAction(ID_GRAPH_DEW_POINT_INTERNAL, TextOf(ID_GRAPH_DEW_POINT_INTERNAL)));
            dew->addAction(MakeAction(ID_GRAPH_DEW_POINT_EXTERNAL, TextOf(ID_GRAPH_DEW_POINT_EXTERNAL)));
            connect(dew, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
        } else {
            menu->addAction(MakeAction(id, TextOf(id)));
        }
    }
    // Brings recent files and states up to date just before the menu opens, so the user does not
    // see what the last timer tick left.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        RefreshRecentFiles();
        UpdateCommandUI();
    });
    return menu;
}

void CMainFrame::BuildMenus()
{
    // The document menu (190): File, View, Graph, Logger, Report, Analysis, Help.
    DocMenus.push_back(BuildMenu("&File", {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                                           ID_FILE_SAVE_ALL, ID_FILE_SAVE_PROJECT, SEPARATOR,
                                           ID_FILE_DISPLAY_PROPERTIES, ID_FILE_EXPORT_SETTINGS,
                                           ID_FILE_TIME_ZONE_SETTINGS, ID_FILE_RESET_TIME_AND_DATE, SEPARATOR,
                                           ID_FILE_PRINT, ID_FILE_PRINT_SETUP, SEPARATOR, ID_FILE_LOG_OFF,
                                           SEPARATOR, MRU_PLACE, ID_APP_EXIT}));
    DocMenus.push_back(BuildMenu("&View", {ID_VIEW_DATA_MAP, ID_VIEW_GRAPH, ID_VIEW_TABLE}));
    DocMenus.push_back(BuildMenu("&Graph", {ID_GRAPH_PROPERTIES, ID_GRAPH_EXPORT_TO_EXCEL, SEPARATOR, ID_GRAPH_ZOOM,
                                            ID_GRAPH_AUTOSCALE, ID_GRAPH_CROP, ID_GRAPH_COPY, SEPARATOR,
                                            DEW_POINT_MENU, SEPARATOR, ID_GRAPH_SHOW_ANNOTATIONS,
                                            ID_GRAPH_ADD_ANNOTATION, ID_GRAPH_MOVE_ANNOTATIONS,
                                            ID_GRAPH_EDIT_ANNOTATION_CAPTION, ID_GRAPH_DELETE_ANNOTATION, SEPARATOR,
                                            ID_GRAPH_PLOT_SYNC}));
    DocMenus.push_back(BuildMenu("&Logger",
                                 {ID_LOGGER_SETUP, ID_LOGGER_DOWNLOAD, ID_LOGGER_RUN, ID_LOGGER_STOP, SEPARATOR,
                                  ID_LOGGER_SET_FAHRENHEIT, ID_LOGGER_SET_CELSIUS, ID_LOGGER_IR_PRINT_SETTINGS,
                                  ID_LOGGER_CALIBRATION, ID_LOGGER_DEFINE_NEW_SENSORS, SEPARATOR, ID_LOGGER_COM_SETUP,
                                  ID_LOGGER_SET_TABLES, ID_LOGGER_SET_SERIAL_NUMBER, SEPARATOR,
                                  ID_LOGGER_DAILY_DOWNLOAD, ID_LOGGER_REPEATER_SETUP, ID_LOGGER_RECEIVER_BEEPER,
                                  SEPARATOR, ID_LOGGER_CONNECT_MODEM, ID_LOGGER_DISCONNECT_MODEM}));
    DocMenus.push_back(BuildMenu("&Report", {ID_REPORT_DATA_REPORT, ID_REPORT_LOGGER_REPORT}));
    DocMenus.push_back(BuildMenu("&Analysis", {ID_ANALYSIS_PARAMETERS, SEPARATOR, ID_ANALYSIS_HISTOGRAM,
                                               ID_ANALYSIS_F0, ID_ANALYSIS_STATISTICS}));
    DocMenus.push_back(BuildMenu("&Help", {ID_HELP_CONTENTS, ID_HELP_LOG_FILE_SETTINGS, SEPARATOR, ID_APP_ABOUT}));

    // The frame's own menu (119), shown while no child window is open.
    NoDocMenus.push_back(BuildMenu("&File", {ID_FILE_NEW, ID_FILE_OPEN, SEPARATOR, ID_FILE_PRINT_SETUP, SEPARATOR,
                                             MRU_PLACE, ID_APP_EXIT}));
    NoDocMenus.push_back(BuildMenu("&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, SEPARATOR, ID_VIEW_GRAPHVIEW}));
    NoDocMenus.push_back(BuildMenu("&Help", {ID_APP_ABOUT}));

    // The index operator would insert a null pointer for an unknown number, so this loop must
    // follow both menu sets: the data map, graph and table items come from the first, the tool bar
    // and status bar items from the second.
    for (UINT id : {ID_VIEW_DATA_MAP, ID_VIEW_GRAPH, ID_VIEW_TABLE, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        Actions[id]->setCheckable(true);
        Actions[id]->setChecked(true);
    }
    // Log File Settings and Reset time and date are never offered.
    RemoveMenuItem(ID_HELP_LOG_FILE_SETTINGS);
    RemoveMenuItem(ID_FILE_RESET_TIME_AND_DATE);
}

// Buttons have command numbers of their own, apart from the menu items. Run on the menu and Run on
// the bar are therefore two actions, which agree because GetCommandState handles both numbers in
// one case.
void CMainFrame::BuildToolBar()
{
    ToolBar = new CMainToolBar(this);
    ToolBar->setObjectName("59392");
    ToolBar->setWindowTitle("Toolbar");
    ToolBar->setMovable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, ToolBar);

    // These actions are kept out of the Actions map and have no connection to OnCommand.
    // UpdateCommandUI does not reach them, so they stay disabled.
    auto noHandler = [this](UINT id) {
        auto* action = new QAction(QString(), this);
        action->setObjectName(QString::number(id));
        action->setEnabled(false);
        NoHandlerActions.push_back(action);
        return action;
    };
    auto spacer = [this] { ToolBar->addSeparator()->setObjectName(QString::number(ID_TOOLBAR_SPACER)); };

    for (UINT id : {ID_TOOLBAR_OPEN, ID_TOOLBAR_SAVE_DISPLAYED, ID_TOOLBAR_PRINT, ID_TOOLBAR_EXPORT})
        ToolBar->addAction(MakeAction(id, TextOf(id)));
    ToolBar->addAction(noHandler(ID_TOOLBAR_UNUSED_1));
    for (UINT id : {ID_TOOLBAR_RUN, ID_TOOLBAR_STOP, ID_TOOLBAR_SETUP, ID_TOOLBAR_DOWNLOAD})
        ToolBar->addAction(MakeAction(id, TextOf(id)));
    ToolBar->addAction(noHandler(ID_TOOLBAR_UNUSED_2));
    for (UINT id : {ID_TOOLBAR_DATA_MAP, ID_TOOLBAR_GRAPH, ID_TOOLBAR_TABLE})
        ToolBar->addAction(MakeAction(id, TextOf(id)));
    spacer();
    ToolBar->addAction(MakeAction(ID_TOOLBAR_STATISTICS, TextOf(ID_TOOLBAR_STATISTICS)));
    spacer();
    ToolBar->addAction(MakeAction(ID_TOOLBAR_TEMPERATURE_UNIT, TextOf(ID_TOOLBAR_TEMPERATURE_UNIT)));
    ToolBar->addAction(MakeAction(ID_TOOLBAR_ALARM_LEVELS, TextOf(ID_TOOLBAR_ALARM_LEVELS)));

    // Button 3893 becomes the alarm-plot combo box.
    auto* combo = new QComboBox(ToolBar);
    combo->setObjectName(QString::number(ID_TOOLBAR_ALARM_PLOT_COMBO));
    combo->setEditable(false);
    combo->setFixedWidth(140);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QAction* holder = ToolBar->addWidget(combo);
    holder->setObjectName(QString::number(ID_TOOLBAR_ALARM_PLOT_COMBO_SEPARATOR));
    // activated comes from a choice of the user, not from setCurrentIndex, so SelectAlarmPlot and
    // SetAlarmPlotNames can move the selection without sending a command.
    connect(combo, &QComboBox::activated, this, [this](int) { OnCommand(ID_TOOLBAR_ALARM_PLOT_COMBO); });
    ToolBar->AlarmPlotCombo = combo;

    for (UINT id : {ID_TOOLBAR_DATA_MAP, ID_TOOLBAR_GRAPH, ID_TOOLBAR_TABLE, ID_TOOLBAR_STATISTICS,
                    ID_TOOLBAR_ALARM_LEVELS})
        Actions[id]->setCheckable(true);
}

void CMainFrame::BuildAccelerators()
{
    // The accelerator table: always active while the frame has the focus.
    auto bind = [this](UINT id, const QList<QKeySequence>& keys) {
        // New, Open, Save and Print already have actions from the menus, and the keys are added to
        // those. The Edit and pane commands get their actions here, as no menu lists them.
        QAction* action = MakeAction(id, TextOf(id));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only while its action sits on a widget of the window. Adding it to the
        // frame makes the keys independent of the menu set on the bar.
        addAction(action);
    };
    bind(ID_FILE_NEW, {QKeySequence("Ctrl+N")});
    bind(ID_FILE_OPEN, {QKeySequence("Ctrl+O")});
    bind(ID_FILE_SAVE, {QKeySequence("Ctrl+S")});
    bind(ID_FILE_PRINT, {QKeySequence("Ctrl+P")});
    bind(ID_EDIT_UNDO, {QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")});
    bind(ID_EDIT_CUT, {QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")});
    bind(ID_EDIT_COPY, {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")});
    bind(ID_EDIT_PASTE, {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")});
    bind(ID_NEXT_PANE, {QKeySequence("F6")});
    bind(ID_PREV_PANE, {QKeySequence("Shift+F6")});
}

// Without a list, or with fewer entries than items, the leftover items are hidden and not removed,
// so they keep their place for a longer list later. Entries beyond the last item are not shown.
void CMainFrame::RefreshRecentFiles()
{
    const std::vector<std::string> none;
    const std::vector<std::string>& entries = RecentFiles ? RecentFiles->Entries() : none;
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id) {
        QAction* action = FindAction(id);
        if (!action)
            continue;
        const std::size_t index = id - ID_FILE_MRU_FILE1;
        if (index < entries.size()) {
            // Index 0 gives the text "&1 " and the path, so the digit is the mnemonic. The path
            // goes in with the last arg call, so a percent sign in it is not taken for a place
            // marker.
            action->setText(QString("&%1 %2").arg(index + 1).arg(QString::fromStdString(entries[index])));
            action->setVisible(true);
        } else {
            action->setText(QString());
            action->setVisible(false);
        }
    }
}

// The frame keeps only the pointer, so the list must live as long as the menus may be refreshed.
// Null is allowed and hides the entries.
void CMainFrame::SetRecentFileList(IRecentFileList* list)
{
    RecentFiles = list;
    RefreshRecentFiles();
}

// ---------------------------------------------------------------------------- interfaces

void CMainFrame::EnableDataCommands(BOOL on)
{
    // One switch for four flags. Save, print and export also need their Allow flags in
    // GetCommandState; the alarm levels depend on their flag alone.
    const BYTE value = on ? 1 : 0;
    DataSaveEnabled = value;
    DataPrintEnabled = value;
    DataExportEnabled = value;
    DataAlarmLevelsEnabled = value;
}

// Only stores the state; the action follows at the next UpdateCommandUI. A command that is not yet
// available stays disabled whatever is stored here, because ApplyState tests that as well.
void CMainFrame::EnableViewCommand(ViewCommand command, BOOL enable)
{
    switch (command) {
    case ViewCommand::GraphProperties: GraphPropertiesEnabled = enable; break;
    case ViewCommand::DewPointInternal: DewPointInternalEnabled = enable; break;
    case ViewCommand::DewPointExternal: DewPointExternalEnabled = enable; break;
    case ViewCommand::ShowAnnotations: ShowAnnotationsEnabled = enable; break;
    case ViewCommand::AddAnnotation: AddAnnotationEnabled = enable; break;
    case ViewCommand::MoveAnnotations: MoveAnnotationsEnabled = enable; break;
    case ViewCommand::EditAnnotationCaption: EditCaptionEnabled = enable; break;
    case ViewCommand::DeleteAnnotation: DeleteAnnotationEnabled = enable; break;
    case ViewCommand::Statistics: break;  // always enabled
    }
}

// The commands without a check mark are listed too and there is no default label, so a compiler
// can warn when a new ViewCommand is left out. The Statistics mark feeds both the menu item and
// the tool bar button.
void CMainFrame::CheckViewCommand(ViewCommand command, BOOL check)
{
    switch (command) {
    case ViewCommand::DewPointInternal: DewPointInternalChecked = check; break;
    case ViewCommand::DewPointExternal: DewPointExternalChecked = check; break;
    case ViewCommand::ShowAnnotations: AnnotationsShownChecked = check; break;
    case ViewCommand::MoveAnnotations: MoveAnnotationsChecked = check; break;
    case ViewCommand::Statistics: StatisticsChecked = check; break;
    case ViewCommand::GraphProperties:
    case ViewCommand::AddAnnotation:
    case ViewCommand::EditAnnotationCaption:
    case ViewCommand::DeleteAnnotation: break;  // no check mark
    }
}

// An index outside the list leaves the selection as it was: with three plots 0 to 2 are taken,
// while 3 and -1 are ignored.
void CMainFrame::SelectAlarmPlot(int index)
{
    QComboBox* combo = ToolBar ? ToolBar->AlarmPlotCombo : nullptr;
    if (combo && index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

// The result is -1 without a tool bar and also for an empty combo box, so it must be tested before
// it is used as an index.
int CMainFrame::SelectedAlarmPlot() const
{
    const QComboBox* combo = ToolBar ? ToolBar->AlarmPlotCombo : nullptr;
    return combo ? combo->currentIndex() : -1;
}

// Asks only whether the work behind the command is there. The enabled flags play no part, so a
// command can be offered and still be disabled at the moment.
BOOL CMainFrame::IsViewCommandOffered(ViewCommand command) const
{
    UINT id = 0;
    switch (command) {
    case ViewCommand::GraphProperties: id = ID_GRAPH_PROPERTIES; break;
    case ViewCommand::DewPointInternal: id = ID_GRAPH_DEW_POINT_INTERNAL; break;
    case ViewCommand::DewPointExternal: id = ID_GRAPH_DEW_POINT_EXTERNAL; break;
    case ViewCommand::ShowAnnotations: id = ID_GRAPH_SHOW_ANNOTATIONS; break;
    case ViewCommand::AddAnnotation: id = ID_GRAPH_ADD_ANNOTATION; break;
    case ViewCommand::MoveAnnotations: id = ID_GRAPH_MOVE_ANNOTATIONS; break;
    case ViewCommand::EditAnnotationCaption: id = ID_GRAPH_EDIT_ANNOTATION_CAPTION; break;
    case ViewCommand::DeleteAnnotation: id = ID_GRAPH_DELETE_ANNOTATION; break;
    case ViewCommand::Statistics: id = ID_ANALYSIS_STATISTICS; break;
    }
    return IsNotYetAvailable(id) ? FALSE : TRUE;
}

// Replaces the whole list and selects the first name. An earlier choice is lost, so a caller that
// wants to keep it must set it again with SelectAlarmPlot. An empty list leaves nothing selected.
void CMainFrame::SetAlarmPlotNames(const std::vector<std::string>& names)
{
    QComboBox* combo = ToolBar ? ToolBar->AlarmPlotCombo : nullptr;
    if (!combo)
        return;
    combo->clear();
    for (const std::string& name : names)
        combo->addItem(QString::fromStdString(name));
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

void CMainFrame::SetViewsReady(BOOL ready)
{
    (void)ready;
    ViewsReady = 1;
}

void CMainFrame::SetToolbarBitmap(BOOL celsius)
{
    ToolbarBitmap = celsius ? IDB_TOOLBAR_CELSIUS : IDB_TOOLBAR_FAHRENHEIT;
    // The literals are split after the two UTF-8 bytes of the degree sign because C and F are hex
    // digits and would otherwise be read as part of the escape.
    if (QAction* unit = FindAction(ID_TOOLBAR_TEMPERATURE_UNIT))
        unit->setText(celsius ? "\xC2\xB0""C" : "\xC2\xB0""F");
}

// Links frame and document in both directions. With null the frame lets go of its side and shows
// the plain title, and OnCommand then drops commands meant for the document.
void CMainFrame::SetDocument(CCorvantaDoc* document)
{
    Document = document;
    if (document) {
        document->MainFrame = this;
        // The settings were read when the document was built: the check mark of Plot sync
        // follows what they hold.
        PlotSyncChecked = document->Settings.PlotSync == 1 ? 1 : 0;
    }
    UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle()
{
    if (Document && !Document->GetTitle().empty())
        setWindowTitle(QString("Corvanta - %1").arg(QString::fromStdString(Document->GetTitle())));
    else
        setWindowTitle("Corvanta");
}

// The size handed to ArrangeViews. Only the menu bar is taken off, not the tool bar or the status
// bar: a frame of 800 by 600 with a menu bar 22 high gives 800 by 578.
QSize CMainFrame::ClientSize() const
{
    int menuHeight = 0;
    // menuBar() would create a bar when there is none, so the lookup goes through findChild. A
    // hidden bar takes no height.
    if (QMenuBar* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly); bar && !bar->isHidden())
        menuHeight = bar->height();
    return QSize(width(), std::max(0, height() - menuHeight));
}

// No timeout is passed, so the text does not vanish by itself.
void CMainFrame::SetMessageText(const std::string& text)
{
    statusBar()->showMessage(QString::fromStdString(text));
}

std::string CMainFrame::GetMessageText() const
{
    return statusBar()->currentMessage().toStdString();
}

// ---------------------------------------------------------------------------- commands

bool CMainFrame::IsNotYetAvailable(UINT id)
{
    return std::find(std::begin(NotYetAvailableCommands), std::end(NotYetAvailableCommands), id) !=
           std::end(NotYetAvailableCommands);
}

std::vector<UINT> CMainFrame::NotYetAvailable()
{
    return std::vector<UINT>(std::begin(NotYetAvailableCommands), std::end(NotYetAvailableCommands));
}

// Works out from the flags how a command should look and changes nothing itself. A case that calls
// only check leaves Enabled at the default of CommandState; a case that calls only enable leaves
// Checkable alone, and ApplyState then does not touch the check mark. Numbers sharing a case get
// the same state.
CMainFrame::CommandState CMainFrame::GetCommandState(UINT id) const
{
    CommandState state;
    auto enable = [&](bool on) { state.Enabled = on; };
    auto check = [&](bool on) {
        state.Checkable = true;
        state.Checked = on;
    };
    switch (id) {
    case ID_GRAPH_PROPERTIES: enable(GraphPropertiesEnabled); break;
    case ID_TOOLBAR_GRAPH: check(GraphShownChecked); break;
    case ID_TOOLBAR_TABLE: check(TableShownChecked); break;
    case ID_TOOLBAR_DATA_MAP: check(DataMapShownChecked); break;
    case ID_TOOLBAR_ALARM_LEVELS:
        enable(DataAlarmLevelsEnabled);
        check(AlarmLevelsChecked);
        break;
    case ID_TOOLBAR_ALARM_PLOT_COMBO: enable(AlarmComboEnabled); break;
    case ID_GRAPH_EXPORT_TO_EXCEL:
    // Both flags must be set: with AllowExport on but DataExportEnabled off, the menu item and the
    // button are grey. Save, open and print follow the same pattern.
    case ID_TOOLBAR_EXPORT: enable(AllowExport && DataExportEnabled); break;
    case ID_FILE_SAVE_AS: enable(AllowSaveAs && DataSaveEnabled); break;
    case ID_FILE_SAVE:
    case ID_TOOLBAR_SAVE_DISPLAYED:
    case ID_FILE_SAVE_ALL:
    case ID_FILE_SAVE_PROJECT: enable(AllowSave && DataSaveEnabled); break;
    case ID_FILE_OPEN:
    case ID_TOOLBAR_OPEN: enable(AllowOpen && DataOpenEnabled); break;
    case ID_FILE_NEW: enable(AllowNew); break;
    case ID_FILE_PRINT:
    case ID_TOOLBAR_PRINT: enable(AllowPrint && DataPrintEnabled); break;
    case ID_GRAPH_DEW_POINT_INTERNAL:
        enable(DewPointInternalEnabled);
        check(DewPointInternalChecked);
        break;
    case ID_GRAPH_DEW_POINT_EXTERNAL:
        enable(DewPointExternalEnabled);
        check(DewPointExternalChecked);
        break;
    case ID_GRAPH_CROP: enable(AllowCrop); break;
    case ID_GRAPH_COPY: enable(AllowCopyGraph); break;
    case ID_LOGGER_COM_SETUP: enable(AllowComSetup); break;
    case ID_LOGGER_DOWNLOAD:
    case ID_TOOLBAR_DOWNLOAD: enable(AllowDownload); break;
    case ID_LOGGER_SETUP:
    case ID_TOOLBAR_SETUP: enable(AllowSetup); break;
    case ID_LOGGER_RUN:
    case ID_TOOLBAR_RUN: enable(AllowRun); break;
    case ID_LOGGER_STOP:
    case ID_TOOLBAR_STOP: enable(AllowStop); break;
    case ID_LOGGER_CALIBRATION: enable(CalibrationAvailable && AllowCalibration); break;
    case ID_LOGGER_SET_CELSIUS:
    case ID_LOGGER_SET_FAHRENHEIT: enable(AllowSetUnits); break;
    case ID_LOGGER_DAILY_DOWNLOAD: enable(DailyDownloadAvailable && AllowDailyDownload); break;
    case ID_LOGGER_DEFINE_NEW_SENSORS: enable(DefineSensorsAvailable && AllowDefineSensors); break;
    // Shares AllowSetup with the Setup command, so a change of that flag moves both.
    case ID_LOGGER_REPEATER_SETUP: enable(RepeaterSetupAvailable && AllowSetup); break;
    case ID_GRAPH_SHOW_ANNOTATIONS:
        enable(ShowAnnotationsEnabled);
        check(AnnotationsShownChecked);
        break;
    case ID_GRAPH_ADD_ANNOTATION: enable(AddAnnotationEnabled); break;
    case ID_GRAPH_MOVE_ANNOTATIONS:
        enable(MoveAnnotationsEnabled);
        check(MoveAnnotationsChecked);
        break;
    case ID_GRAPH_EDIT_ANNOTATION_CAPTION: enable(EditCaptionEnabled); break;
    case ID_GRAPH_DELETE_ANNOTATION: enable(DeleteAnnotationEnabled); break;
    case ID_TOOLBAR_STATISTICS:
    case ID_ANALYSIS_STATISTICS: check(StatisticsChecked); break;
    case ID_LOGGER_RECEIVER_BEEPER:
        enable(ReceiverBeeperEnabled);
        check(ReceiverBeeperChecked);
        break;
    case ID_GRAPH_PLOT_SYNC: check(PlotSyncChecked); break;
    case ID_LOGGER_IR_PRINT_SETTINGS: enable(IRPrintEnabled); break;
    case ID_LOGGER_CONNECT_MODEM: enable(ConnectModemEnabled); break;
    case ID_LOGGER_DISCONNECT_MODEM: enable(DisconnectModemEnabled); break;
    case ID_TOOLBAR_UNUSED_1:
    case ID_TOOLBAR_UNUSED_2:
    case ID_TOOLBAR_SPACER: enable(false); break;
    // The marks of the two bars are read from the bars themselves, so no flag has to be kept in
    // step when OnCommand shows or hides them.
    case ID_VIEW_TOOLBAR: check(ToolBar && !ToolBar->isHidden()); break;
    case ID_VIEW_STATUS_BAR: check(!statusBar()->isHidden()); break;
    default:
        // A command with a handler and no rule is always enabled; one without a handler is not.
        enable(RouteOf(id) != CommandRoute::None);
        break;
    }
    return state;
}

// Decides who carries out a command. The fixed cases come first, then the recent files, and the
// document is asked last, so a number listed here does not reach it. GetCommandState uses the None
// result to disable a command that nobody handles.
CommandRoute CMainFrame::RouteOf(UINT id) const
{
    switch (id) {
    case ID_APP_EXIT:
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR: return CommandRoute::Frame;
    case ID_APP_ABOUT:
    case ID_VIEW_GRAPHVIEW:
    case ID_FILE_PRINT_SETUP: return CommandRoute::Application;
    case ID_EDIT_UNDO:
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE: return CommandRoute::TableGrid;
    default: break;
    }
    if (IsRecentFileCommand(id))
        return CommandRoute::Application;
    if (CCorvantaDoc::CommandHandlerName(id))
        return CommandRoute::Document;
    return CommandRoute::None;
}

// Meeting point of menus, tool bar, accelerators and the combo box. The command is passed on
// without a look at its state: Qt does not trigger a disabled action, but code that calls this
// directly has to ask GetCommandState itself. If the receiver is missing, the command is dropped
// without a message.
void CMainFrame::OnCommand(UINT id)
{
    switch (RouteOf(id)) {
    // The bars are toggled by isHidden, the state set explicitly, and not by isVisible, which is
    // also false while the frame itself is not on the screen.
    case CommandRoute::Frame:
        if (id == ID_APP_EXIT)
            close();
        else if (id == ID_NEXT_PANE)
            ActivatePane(1);
        else if (id == ID_PREV_PANE)
            ActivatePane(-1);
        else if (id == ID_VIEW_TOOLBAR && ToolBar)
            ToolBar->setVisible(ToolBar->isHidden());
        else if (id == ID_VIEW_STATUS_BAR)
            statusBar()->setVisible(statusBar()->isHidden());
        break;
    case CommandRoute::Application:
        if (Application)
            Application->OnCommand(id);
        break;
    case CommandRoute::Document:
        if (Document)
            Document->OnCommand(id);
        break;
    // The number goes to the grid unchanged, which works for Copy, Cut and Paste because the
    // static_asserts at the top tie them to the grid's own values.
    case CommandRoute::TableGrid:
        if (Document && Document->TableView)
            Document->TableView->OnCmdMsg(id);
        break;
    case CommandRoute::None: break;
    }
    // Qt flips a checkable action on the click itself. Updating after the handler has run puts the
    // mark back to what the flags say.
    UpdateCommandUI();
}

void CMainFrame::ApplyState(QAction* action, UINT id)
{
    const CommandState state = GetCommandState(id);
    bool enabled = state.Enabled && !IsNotYetAvailable(id);
    // For the Edit commands the grid alone decides, and its answer replaces the value above.
    // Without a document or a table view they are disabled.
    if (RouteOf(id) == CommandRoute::TableGrid)
        enabled = Document && Document->TableView && Document->TableView->IsCommandEnabled(id);
    action->setEnabled(enabled);
    // setChecked emits toggled and not triggered, so this does not lead back into OnCommand.
    if (state.Checkable) {
        action->setCheckable(true);
        action->setChecked(state.Checked);
    }
}

// Brings the actions in line with the flags. It runs on the timer, before a menu opens and after a
// command, so code added here must stand being repeated several times a second.
void CMainFrame::UpdateCommandUI()
{
    if (!Created && Actions.empty())
        return;
    // Items the program never offers: removed each time the menus are prepared.
    RemoveMenuItem(ID_HELP_LOG_FILE_SETTINGS);
    RemoveMenuItem(ID_FILE_RESET_TIME_AND_DATE);

    for (auto& [id, action] : Actions) {
        // The document checks these three in the menu itself.
        if (id == ID_VIEW_DATA_MAP || id == ID_VIEW_GRAPH || id == ID_VIEW_TABLE) {
            action->setEnabled(!IsNotYetAvailable(id));
            // Skipping ApplyState leaves the marks of these items alone, so a value set with
            // CheckMenuItem is not overwritten by the timer.
            continue;
        }
        ApplyState(action, id);
    }
    // The combo box is a widget and has no entry in the Actions map, so the loop does not reach
    // it.
    if (ToolBar && ToolBar->AlarmPlotCombo)
        ToolBar->AlarmPlotCombo->setEnabled(GetCommandState(ID_TOOLBAR_ALARM_PLOT_COMBO).Enabled &&
                                            !IsNotYetAvailable(ID_TOOLBAR_ALARM_PLOT_COMBO));
}

QAction* CMainFrame::FindAction(UINT id) const
{
    auto found = Actions.find(id);
    return found == Actions.end() ? nullptr : found->second;
}

// Activates the window that lies step places from the active one, counting the visible windows and
// wrapping at both ends. With no visible window it does nothing.
void CMainFrame::ActivatePane(int step)
{
    if (!Mdi)
        return;
    std::vector<QMdiSubWindow*> panes;
    for (QMdiSubWindow* child : Mdi->subWindowList())
        if (!child->isHidden())
            panes.push_back(child);
    if (panes.empty())
        return;
    // If no visible window is active, the first pane is taken, whichever way step points.
    auto current = std::find(panes.begin(), panes.end(), Mdi->activeSubWindow());
    int index = current == panes.end() ? 0 : static_cast<int>(current - panes.begin()) + step;
    const int count = static_cast<int>(panes.size());
    // In C++ the remainder of a negative number is negative or zero, hence the added count. With
    // three panes, index -1 gives -1, then 2, the last pane; index 3 gives 0, the first.
    index = ((index % count) + count) % count;
    Mdi->setActiveSubWindow(panes[index]);
}

// ---------------------------------------------------------------------------- menus

bool CMainFrame::HasChildWindows() const
{
    if (!Mdi)
        return false;
    // A window marked with this property does not count, so the document menus do not appear for
    // it alone. A window without the property gives an invalid value, which reads as false, and
    // counts.
    for (QMdiSubWindow* child : Mdi->subWindowList())
        if (!child->property("CommunicationWindow").toBool())
            return true;
    return false;
}

// Swaps the whole bar between the document menus and the frame's own. The bar is refilled only
// when the kind changes or the bar is still empty; the second test is what lets the first call
// through when ShowingDocumentMenu already has the wanted value.
void CMainFrame::UpdateMenuBar()
{
    if (DocMenus.empty())
        return;
    const bool wantDocument = HasChildWindows();
    if (wantDocument == ShowingDocumentMenu && !menuBar()->actions().isEmpty())
        return;
    // clear takes the menus off the bar without deleting them. They belong to the frame and are
    // used again at the next switch.
    menuBar()->clear();
    for (QMenu* menu : wantDocument ? DocMenus : NoDocMenus)
        menuBar()->addMenu(menu);
    ShowingDocumentMenu = wantDocument;
}

// Sets the mark on the action itself and not in a flag. It lasts for the three view items that
// UpdateCommandUI skips; for a command with a check rule in GetCommandState, the next update
// replaces it.
void CMainFrame::CheckMenuItem(UINT id, BOOL checked)
{
    if (QAction* action = FindAction(id)) {
        action->setCheckable(true);
        action->setChecked(checked != 0);
    }
}

BOOL CMainFrame::IsMenuItemChecked(UINT id) const
{
    QAction* action = FindAction(id);
    return action && action->isChecked();
}

// Searches the document menus and their submenus one level down, which is deep enough for Dew
// Point. The frame's own menus are not searched, so an item that stands only there, such as the
// tool bar item, counts as not found.
QMenu* CMainFrame::MenuHolding(UINT id) const
{
    QAction* action = FindAction(id);
    if (!action)
        return nullptr;
    for (QMenu* menu : DocMenus) {
        if (menu->actions().contains(action))
            return menu;
        for (QAction* item : menu->actions())
            if (QMenu* sub = item->menu(); sub && sub->actions().contains(action))
                return sub;
    }
    return nullptr;
}

// Takes the item off its menu but leaves the action in Actions, so InsertMenuItem can put it back.
// FALSE means that no document menu held it; this is why UpdateCommandUI can repeat the call on
// each tick.
BOOL CMainFrame::RemoveMenuItem(UINT id)
{
    QMenu* menu = MenuHolding(id);
    if (!menu)
        return FALSE;
    menu->removeAction(FindAction(id));
    return TRUE;
}

// The position counts the document menus as they stand now: once Report at 4 is gone, Analysis
// moves from 5 to 4. A bad position or an unknown number is refused before anything is moved.
BOOL CMainFrame::InsertMenuItem(int position, UINT beforeId, UINT id)
{
    if (position < 0 || position >= static_cast<int>(DocMenus.size()))
        return FALSE;
    QAction* action = FindAction(id);
    if (!action)
        return FALSE;
    // Qt lets one action sit on several menus, so the old place is cleared first; otherwise a
    // moved item could show twice.
    RemoveMenuItem(id);
    QMenu* menu = DocMenus[position];
    // If this item is unknown or not directly on the chosen menu, the new one goes to the end.
    QAction* before = FindAction(beforeId);
    if (before && menu->actions().contains(before))
        menu->insertAction(before, action);
    else
        menu->addAction(action);
    return TRUE;
}

BOOL CMainFrame::HasMenuItem(UINT id) const
{
    return MenuHolding(id) != nullptr;
}

// The single items lose only their menu places. Report goes as a whole and is found by its title,
// as its position depends on which menus were taken out before.
void CMainFrame::RemoveUnofferedItems()
{
    for (UINT id : {ID_LOGGER_SET_CELSIUS, ID_LOGGER_SET_FAHRENHEIT, ID_LOGGER_SET_SERIAL_NUMBER,
                    ID_LOGGER_SET_TABLES, ID_FILE_LOG_OFF})
        RemoveMenuItem(id);
    for (int i = 0; i < static_cast<int>(DocMenus.size()); ++i) {
        if (DocMenus[i]->title() == "&Report") {
            RemoveTopLevelMenu(i);
            // The removal has shifted the later positions, so the loop must not go on with its
            // index.
            break;
        }
    }
}

// Erasing the menu from DocMenus keeps it from coming back when UpdateMenuBar refills the bar, and
// removing its action takes it off the bar shown now. The positions of the menus behind it drop by
// one.
BOOL CMainFrame::RemoveTopLevelMenu(int position)
{
    if (position < 0 || position >= static_cast<int>(DocMenus.size()))
        return FALSE;
    QMenu* menu = DocMenus[position];
    DocMenus.erase(DocMenus.begin() + position);
    menuBar()->removeAction(menu->menuAction());
    return TRUE;
}

// ---------------------------------------------------------------------------- placement

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    OnPlacementChanged();
    // Resize events can arrive while the window is still being built, so the views are arranged
    // only after SetViewsReady has been called and a document is set.
    if (ViewsReady == 1 && Document) {
        const QSize client = ClientSize();
        Document->ArrangeViews(client.width(), client.height());
    }
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    OnPlacementChanged();
}

void CMainFrame::OnPlacementChanged()
{
    // Moving and resizing share this path. PlacementTimerRunning is set only if SetTimer
    // succeeded, so SaveWindowPlacement kills only a timer that was started.
    MovedRecently = 1;
    // Re-arming restarts the timer: it fires one second after the last move or resize.
    if (SetTimer(TIMER_SAVE_WINDOW_PLACEMENT, 1000))
        PlacementTimerRunning = 1;
}

void CMainFrame::OnTimer(UINT id)
{
    if (id == TIMER_SAVE_WINDOW_PLACEMENT)
        SaveWindowPlacement();
}

// The one-second delay turns a drag with its many move events into one write of the settings. The
// timer is stopped and the flags are cleared before the early returns, so they are reset even when
// nothing is stored.
void CMainFrame::SaveWindowPlacement()
{
    if (PlacementTimerRunning)
        KillTimer(TIMER_SAVE_WINDOW_PLACEMENT);
    PlacementTimerRunning = 0;
    MovedRecently = 0;
    if (!Document)
        return;

    // The window's rectangle as setGeometry takes it back, so that a restore puts the
    // window exactly where it was.
    const QRect rect = geometry();
    // A window too small in either direction is not stored, so a later start does not bring it
    // back that way: 500 by 300 is dropped, 401 by 301 is kept.
    if (rect.width() <= 400 || rect.height() <= 300)
        return;
    CSettings& settings = Document->Settings;
    // When maximised, only the mode is written; the stored rectangle stays that of the last normal
    // state, so there is a size to go back to. When minimised, neither is changed.
    // RestoreWindowPlacement reads 3 as maximised and any other mode as normal.
    if (isMaximized()) {
        settings.WindowShowMode = 3;
    } else if (!isMinimized()) {
        settings.WindowLeft = rect.left();
        settings.WindowTop = rect.top();
        // Left plus width is used because QRect::right() is one less for historical reasons. Left
        // 100 and width 800 store 900, and the restore gets 900 - 100 = 800 back; with right() the
        // window would shrink by one at each round.
        settings.WindowRight = rect.left() + rect.width();
        settings.WindowBottom = rect.top() + rect.height();
        settings.WindowShowMode = 1;
    }
    settings.Save();
}

// ---------------------------------------------------------------------------- shut-down

void CMainFrame::RestoreWindowPlacement()
{
    if (!Document)
        return;
    const CSettings& settings = Document->Settings;
    // The rectangle is set before the window is shown, so a maximised window has it as the size to
    // return to.
    setGeometry(settings.WindowLeft, settings.WindowTop, settings.WindowRight - settings.WindowLeft,
                settings.WindowBottom - settings.WindowTop);
    if (settings.WindowShowMode == 3)
        showMaximized();
    else
        showNormal();
}

// Puts the questions that can stop the exit before the steps that cannot be undone. FALSE keeps
// the program running, and closeEvent then ignores the event. The order is the exit privilege, the
// modem, unsaved changes, and last the data, the audit entry and the port. Without a document
// there is nothing to ask.
BOOL CMainFrame::OnClose()
{
    if (!Document)
        return TRUE;
    CCorvantaDoc& doc = *Document;
    const std::string privileges = doc.CommView ? doc.CommView->SessionPrivileges : std::string();

    // The cradle log files and the summary log close before any question.
    if (doc.Settings.SummaryLogEnabled)
        doc.Logger.CloseCradleLogs();

    if (!CheckPrivilege(privileges, PRIVILEGE_EXIT, 1))
        return FALSE;

    // Only Yes goes on: No, the close box and Escape keep the program running.
    if (doc.Logger.ModemConnected() &&
        ShowMessage("The modem is still connected. Would you like to exit anyway?", MSG_TYPE_YES_NO) != IDYES)
        return FALSE;

    // Changed data and a changed graph format are marked separately, and either one is enough for
    // the question.
    if (CheckPrivilege(privileges, PRIVILEGE_SAVE, 0) && (doc.DataChanged || doc.GraphFormatChanged)) {
        const int answer = ShowMessage("Do you want to save before quiting?", MSG_TYPE_YES_NO_CANCEL);
        if (answer == IDYES) {
            // Data that could not be saved are not thrown away: the program stays open.
            if (!doc.SaveAll())
                return FALSE;
        } else if (answer != IDNO) {
            // Cancel, or any other answer that is neither Yes nor No, keeps the program open
            // before any data are cleared.
            return FALSE;
        }
    }

    // Past this point nothing returns FALSE, so the data may go. A new check that can refuse the
    // exit belongs above this line.
    doc.ClearData(FALSE);
    if (doc.CommView)
        doc.CommView->AddAuditTrailEntry(AUDIT_EXIT, -1, "", -1, "", "");
    doc.Logger.ClosePort();
    return TRUE;
}

// A refused close returns before anything is taken down, so the timers and child windows go on as
// before.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!OnClose()) {
        event->ignore();
        return;
    }
    // Both timers stop before the child windows are deleted, so no tick can update commands or
    // save the placement halfway through the shut-down. IdleUpdate is null if Create never ran.
    if (IdleUpdate)
        IdleUpdate->stop();
    KillTimer(TIMER_SAVE_WINDOW_PLACEMENT);
    PlacementTimerRunning = 0;
    if (Mdi) {
        // The list is a copy, so deleting while walking it is allowed. The destructor later goes
        // over the same area and finds these windows gone.
        for (QMdiSubWindow* child : Mdi->subWindowList())
            delete child;
    }
    event->accept();
    // Sent last, so a listener finds the port closed, the child windows gone and the close event
    // accepted.
    emit ShutDownComplete();
}
