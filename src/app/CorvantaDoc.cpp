/*
 * Ties the views, the main frame, the settings and the logger engine together, and carries out
 * commands that arrive as ids. OnCommand finds the id in a table and calls the member function
 * stored there. Views join through AddView, report when they are ready, and are laid out by
 * ArrangeViews from the three display modes in Settings; the toggles change those modes first and
 * arrange afterwards. View and frame pointers can be null while windows are made or closed, so the
 * methods test them before use.
 */
#include "app/CorvantaDoc.h"

#include "app/CommViewHost.h"
#include "app/CommandIds.h"
#include "app/CorvantaApp.h"
#include "app/DataTreeView.h"
#include "app/MainFrame.h"
#include "graph/GraphView.h"
#include "logger/dialogs/SetupBrisolaneDialog.h"
#include "logger/dialogs/SetupDialog.h"
#include "platform/Desktop.h"
#include "platform/Locale.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"
#include "reports/PrintSelectionDialog.h"
#include "storage/CorvantaFile.h"
#include "storage/TextExport.h"
#include "table/TableView.h"

#include <QMdiSubWindow>

#include <algorithm>
#include <filesystem>

namespace {

// One row of the command map. Handler is a pointer to a member function, so it needs a document to
// be called on. Two ids may share a handler, as ID_FILE_PRINT and ID_TOOLBAR_PRINT share
// OnFilePrint, so Name does not identify a single command.
struct DocumentCommand {
    UINT Id;
    const char* Name;
    void (CCorvantaDoc::*Handler)();
};

// The document's command map: every command of the main menu and the main tool bar that
// the document handles. Handlers whose work is not built yet are kept disabled by the
// main frame (NotYetAvailableCommands in MainFrame.cpp).
const DocumentCommand DocumentCommands[] = {
    {ID_FILE_NEW, "OnFileNew", &CCorvantaDoc::OnFileNew},
    {ID_FILE_OPEN, "OnFileOpen", &CCorvantaDoc::OnFileOpen},
    {ID_TOOLBAR_OPEN, "OnFileOpen", &CCorvantaDoc::OnFileOpen},
    {ID_FILE_SAVE, "OnFileSave", &CCorvantaDoc::OnFileSave},
    {ID_TOOLBAR_SAVE_DISPLAYED, "OnFileSave", &CCorvantaDoc::OnFileSave},
    {ID_FILE_SAVE_AS, "OnFileSaveAs", &CCorvantaDoc::OnFileSaveAs},
    {ID_FILE_SAVE_ALL, "OnFileSaveAll", &CCorvantaDoc::OnFileSaveAll},
    {ID_FILE_SAVE_PROJECT, "OnFileSaveProject", &CCorvantaDoc::OnFileSaveProject},
    {ID_FILE_DISPLAY_PROPERTIES, "OnDisplayProperties", &CCorvantaDoc::OnDisplayProperties},
    {ID_FILE_EXPORT_SETTINGS, "OnExportSettings", &CCorvantaDoc::OnExportSettings},
    {ID_FILE_TIME_ZONE_SETTINGS, "OnTimeZoneSettings", &CCorvantaDoc::OnTimeZoneSettings},
    {ID_FILE_RESET_TIME_AND_DATE, "OnResetTimeAndDate", &CCorvantaDoc::OnResetTimeAndDate},
    {ID_FILE_PRINT, "OnFilePrint", &CCorvantaDoc::OnFilePrint},
    {ID_TOOLBAR_PRINT, "OnFilePrint", &CCorvantaDoc::OnFilePrint},
    {ID_FILE_LOG_OFF, "OnLogOff", &CCorvantaDoc::OnLogOff},
    {ID_VIEW_DATA_MAP, "ToggleDataMap", &CCorvantaDoc::ToggleDataMap},
    {ID_TOOLBAR_DATA_MAP, "ToggleDataMap", &CCorvantaDoc::ToggleDataMap},
    {ID_VIEW_GRAPH, "ToggleGraph", &CCorvantaDoc::ToggleGraph},
    {ID_TOOLBAR_GRAPH, "ToggleGraph", &CCorvantaDoc::ToggleGraph},
    {ID_VIEW_TABLE, "ToggleTable", &CCorvantaDoc::ToggleTable},
    {ID_TOOLBAR_TABLE, "ToggleTable", &CCorvantaDoc::ToggleTable},
    {ID_GRAPH_PROPERTIES, "OnGraphProperties", &CCorvantaDoc::OnGraphProperties},
    {ID_GRAPH_EXPORT_TO_EXCEL, "OnExportToExcel", &CCorvantaDoc::OnExportToExcel},
    {ID_TOOLBAR_EXPORT, "OnExportToExcel", &CCorvantaDoc::OnExportToExcel},
    {ID_GRAPH_ZOOM, "OnGraphZoom", &CCorvantaDoc::OnGraphZoom},
    {ID_GRAPH_AUTOSCALE, "OnGraphAutoscale", &CCorvantaDoc::OnGraphAutoscale},
    {ID_GRAPH_CROP, "OnGraphCrop", &CCorvantaDoc::OnGraphCrop},
    {ID_GRAPH_COPY, "OnCopyGraph", &CCorvantaDoc::OnCopyGraph},
    {ID_GRAPH_DEW_POINT_INTERNAL, "OnDewPointInternal", &CCorvantaDoc::OnDewPointInternal},
    {ID_GRAPH_DEW_POINT_EXTERNAL, "OnDewPointExternal", &CCorvantaDoc::OnDewPointExternal},
    {ID_GRAPH_SHOW_ANNOTATIONS, "OnShowAnnotations", &CCorvantaDoc::OnShowAnnotations},
    {ID_GRAPH_ADD_ANNOTATION, "OnAddAnnotation", &CCorvantaDoc::OnAddAnnotation},
    {ID_GRAPH_MOVE_ANNOTATIONS, "OnMoveAnnotations", &CCorvantaDoc::OnMoveAnnotations},
    {ID_GRAPH_EDIT_ANNOTATION_CAPTION, "OnEditAnnotationCaption", &CCorvantaDoc::OnEditAnnotationCaption},
    {ID_GRAPH_DELETE_ANNOTATION, "OnDeleteAnnotation", &CCorvantaDoc::OnDeleteAnnotation},
    {ID_GRAPH_PLOT_SYNC, "OnPlotSync", &CCorvantaDoc::OnPlotSync},
    {ID_LOGGER_SETUP, "OnLoggerSetup", &CCorvantaDoc::OnLoggerSetup},
    {ID_TOOLBAR_SETUP, "OnLoggerSetup", &CCorvantaDoc::OnLoggerSetup},
    {ID_LOGGER_DOWNLOAD, "OnLoggerDownload", &CCorvantaDoc::OnLoggerDownload},
    {ID_TOOLBAR_DOWNLOAD, "OnLoggerDownload", &CCorvantaDoc::OnLoggerDownload},
    {ID_LOGGER_RUN, "OnLoggerRun", &CCorvantaDoc::OnLoggerRun},
    {ID_TOOLBAR_RUN, "OnLoggerRun", &CCorvantaDoc::OnLoggerRun},
    {ID_LOGGER_STOP, "OnLoggerStop", &CCorvantaDoc::OnLoggerStop},
    {ID_TOOLBAR_STOP, "OnLoggerStop", &CCorvantaDoc::OnLoggerStop},
    {ID_LOGGER_IR_PRINT_SETTINGS, "OnIRPrintSettings", &CCorvantaDoc::OnIRPrintSettings},
    {ID_LOGGER_SET_CELSIUS, "OnSetCelsius", &CCorvantaDoc::OnSetCelsius},
    {ID_LOGGER_SET_FAHRENHEIT, "OnSetFahrenheit", &CCorvantaDoc::OnSetFahrenheit},
    {ID_LOGGER_CALIBRATION, "OnCalibration", &CCorvantaDoc::OnCalibration},
    {ID_LOGGER_DEFINE_NEW_SENSORS, "OnDefineNewSensors", &CCorvantaDoc::OnDefineNewSensors},
    {ID_LOGGER_COM_SETUP, "OnComSetup", &CCorvantaDoc::OnComSetup},
    {ID_LOGGER_SET_TABLES, "OnSetTables", &CCorvantaDoc::OnSetTables},
    {ID_LOGGER_SET_SERIAL_NUMBER, "OnSetSerialNumber", &CCorvantaDoc::OnSetSerialNumber},
    {ID_LOGGER_DAILY_DOWNLOAD, "OpenDailyDownloadSettings", &CCorvantaDoc::OpenDailyDownloadSettings},
    {ID_LOGGER_REPEATER_SETUP, "OnRepeaterSetup", &CCorvantaDoc::OnRepeaterSetup},
    {ID_LOGGER_RECEIVER_BEEPER, "OnReceiverBeeper", &CCorvantaDoc::OnReceiverBeeper},
    {ID_LOGGER_CONNECT_MODEM, "OnConnectModem", &CCorvantaDoc::OnConnectModem},
    {ID_LOGGER_DISCONNECT_MODEM, "OnDisconnectModem", &CCorvantaDoc::OnDisconnectModem},
    {ID_REPORT_DATA_REPORT, "OnDataReport", &CCorvantaDoc::OnDataReport},
    {ID_REPORT_LOGGER_REPORT, "OnLoggerReport", &CCorvantaDoc::OnLoggerReport},
    {ID_ANALYSIS_PARAMETERS, "OnAnalysisParameters", &CCorvantaDoc::OnAnalysisParameters},
    {ID_ANALYSIS_HISTOGRAM, "OnHistogram", &CCorvantaDoc::OnHistogram},
    {ID_ANALYSIS_F0, "OnF0", &CCorvantaDoc::OnF0},
    {ID_ANALYSIS_STATISTICS, "OnStatistics", &CCorvantaDoc::OnStatistics},
    {ID_TOOLBAR_STATISTICS, "OnStatistics", &CCorvantaDoc::OnStatistics},
    {ID_TOOLBAR_TEMPERATURE_UNIT, "ToggleTemperatureUnit", &CCorvantaDoc::ToggleTemperatureUnit},
    {ID_TOOLBAR_ALARM_LEVELS, "OnShowAlarmLevels", &CCorvantaDoc::OnShowAlarmLevels},
    {ID_TOOLBAR_ALARM_PLOT_COMBO, "OnAlarmPlotSelected", &CCorvantaDoc::OnAlarmPlotSelected},
    {ID_HELP_CONTENTS, "OnHelpContents", &CCorvantaDoc::OnHelpContents},
    {ID_HELP_LOG_FILE_SETTINGS, "OnLogFileSettings", &CCorvantaDoc::OnLogFileSettings},
};

// Searches from the top and stops at the first match, so a second row with the same id would never
// be reached. The pointer leads into the constant table and stays valid for the whole run; an
// unknown id gives nullptr.
const DocumentCommand* FindDocumentCommand(UINT id)
{
    for (const DocumentCommand& command : DocumentCommands)
        if (command.Id == id)
            return &command;
    return nullptr;
}

// Works on its own copy of the text. A text made only of blanks comes back empty, which
// ApplyRegionalSeparators treats as no value given.
std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

}  // namespace

CCorvantaDoc::CCorvantaDoc()
{
    // The engine and its port read the port number and the rest of their settings here.
    Logger.SetSettings(&Settings);
    BusyMessage.hide();
    // The display modes always start as graph in the main area, table in the right column
    // and data map shown, whatever the settings file held.
    Settings.GraphDisplayMode = 3;
    Settings.TableDisplayMode = 2;
    Settings.DataMapDisplayMode = 2;
    // This call and the next derive the date patterns and separators from Settings and store the
    // results. They do not follow later changes by themselves, so they have to run again after
    // DateFormat or IgnoreRegionalSettings changes.
    BuildDateFormatPatterns();
    ApplyRegionalSeparators();
    // The function captures this document by pointer and so must not be called once the document
    // is gone.
    CreateStatusWindow = [this] { return NewStatusWindow(); };
    StartLoggerWindows();
}

CCorvantaDoc::~CCorvantaDoc()
{
    PortWatcher.Stop();
    // The poll, the delayed Run and the two windows go first.
    Operations.End();
    // The view may outlive the document: nothing of it may reach the document any more.
    if (CommView) {
        CommView->KillTimer(TIMER_DAILY_FILE_ROLLOVER);
        // The back pointer is cleared only if it still leads here, so a view that has been given
        // another document keeps it.
        if (CommView->Document == this)
            CommView->Document = nullptr;
    }
}

void CCorvantaDoc::SetTitle(const std::string& title)
{
    Title = title;
    if (MainFrame)
        MainFrame->UpdateFrameTitle();
}

void CCorvantaDoc::SetStatusText(const std::string& text)
{
    if (MainFrame)
        MainFrame->SetMessageText(text);
}

// ---------------------------------------------------------------------------- views

void CCorvantaDoc::AddView(QWidget* view)
{
    // Null and a view already in the list are ignored, so adding a view twice has no effect. The
    // order of adding is kept, and the Find methods depend on it.
    if (view && std::find(Views.begin(), Views.end(), view) == Views.end())
        Views.emplace_back(view);
}

void CCorvantaDoc::RemoveView(QWidget* view)
{
    Views.erase(std::remove(Views.begin(), Views.end(), view), Views.end());
    // CommView points at a member inside the host widget, so it must be dropped before the host
    // dies. The host calls this from its own destructor, where the cast still recognises it and
    // View still exists. Another host's removal leaves the cached pointer alone.
    if (auto* host = qobject_cast<CCommViewHost*>(view); host && CommView == &host->View)
        CommView = nullptr;
}

// The entries are QPointers that turn null when their widget is deleted. Those are skipped, so
// callers get only live views, in the order they were added.
std::vector<QWidget*> CCorvantaDoc::GetViews() const
{
    std::vector<QWidget*> views;
    for (const QPointer<QWidget>& view : Views)
        if (view)
            views.push_back(view.data());
    return views;
}

// Gives the first table in the order of AddView. When the child windows have been created again
// and the older table still exists, the older one is found. The graph, data map and communication
// view are searched for in the same way.
CTableView* CCorvantaDoc::FindTableView() const
{
    for (QWidget* view : GetViews())
        if (auto* table = qobject_cast<CTableView*>(view))
            return table;
    return nullptr;
}

CGraphView* CCorvantaDoc::FindGraphView() const
{
    for (QWidget* view : GetViews())
        if (auto* graph = qobject_cast<CGraphView*>(view))
            return graph;
    return nullptr;
}

CDataTreeView* CCorvantaDoc::FindDataTreeView() const
{
    for (QWidget* view : GetViews())
        if (auto* map = qobject_cast<CDataTreeView*>(view))
            return map;
    return nullptr;
}

CCommView* CCorvantaDoc::FindCommView() const
{
    for (QWidget* view : GetViews())
        if (auto* host = qobject_cast<CCommViewHost*>(view))
            return &host->View;
    return nullptr;
}

// Fills in the table, graph and data map only where no pointer is held yet, so a view that has
// already reported itself ready is not replaced by an older one from the list. The communication
// view is looked up afresh each time and becomes null if there is none. The call also marks the
// data as unchanged.
void CCorvantaDoc::CacheViewPointers()
{
    DataChanged = 0;
    if (!TableView)
        TableView = FindTableView();
    if (!GraphView)
        GraphView = FindGraphView();
    if (!DataTreeView)
        DataTreeView = FindDataTreeView();
    CommView = FindCommView();
}

// QMdiSubWindow::setWidget makes the frame the view's parent, so the parent is the window to move,
// show or hide. The result is null for a null view and for a view that is not directly inside an
// MDI child window.
QWidget* CCorvantaDoc::FrameOf(QWidget* view) const
{
    return view ? qobject_cast<QMdiSubWindow*>(view->parentWidget()) : nullptr;
}

void CCorvantaDoc::MoveGraphFrame(int x, int y, int cx, int cy)
{
    // A request that comes before the graph's control is ready is dropped, not remembered.
    // GraphViewReady therefore arranges the panes again. The data map is handled alike through
    // Initialized and DataMapReady.
    if (GraphView && GraphView->ControlReady)
        if (QWidget* frame = FrameOf(GraphView))
            frame->setGeometry(x, y, cx, cy);
}

void CCorvantaDoc::MoveTableFrame(int x, int y, int cx, int cy)
{
    if (QWidget* frame = FrameOf(TableView))
        frame->setGeometry(x, y, cx, cy);
}

void CCorvantaDoc::MoveDataMapFrame(int x, int y, int cx, int cy)
{
    if (DataTreeView && DataTreeView->Initialized)
        if (QWidget* frame = FrameOf(DataTreeView))
            frame->setGeometry(x, y, cx, cy);
}

IViewFrame* CCorvantaDoc::GetViewFrame() const
{
    return MainFrame.data();
}

void CCorvantaDoc::GraphViewReady(CGraphView& view)
{
    // The pointer is stored even without a main frame; the rest of the method needs the frame. The
    // newest view to report ready replaces the one held before.
    GraphView = &view;
    if (!MainFrame)
        return;
    MainFrame->SetViewsReady(TRUE);
    // The main window comes back where it was left.
    MainFrame->RestoreWindowPlacement();
    // Must follow the restored placement, because the panes are sized from the client area as it
    // is at this moment.
    ArrangeViewsInMainWindow();

    const bool graphShown = Settings.GraphDisplayMode > 0;
    MainFrame->CheckMenuItem(ID_VIEW_GRAPH, graphShown);
    MainFrame->GraphShownChecked = graphShown;
    const bool tableShown = Settings.TableDisplayMode > 0;
    MainFrame->CheckMenuItem(ID_VIEW_TABLE, tableShown);
    MainFrame->TableShownChecked = tableShown;

    MainFrame->RemoveUnofferedItems();
    MainFrame->SetToolbarBitmap(Settings.Celsius);
}

void CCorvantaDoc::TableViewReady(CTableView& view)
{
    TableView = &view;
    ArrangeViewsInMainWindow();
}

void CCorvantaDoc::DataMapReady(CDataTreeView& view)
{
    DataTreeView = &view;
    ArrangeViewsInMainWindow();
}

void CCorvantaDoc::PlotShownChanged(DWORD plotId, BYTE shown)
{
    const int image = DataTree.SetDisplayed(plotId, shown);
    // An image of 0 means there is nothing to show for this plot, and the data map's item is left
    // as it is.
    if (image != 0 && DataTreeView)
        DataTreeView->SetItemCheck(plotId, static_cast<short>(image));
}

void CCorvantaDoc::CursorSampleChanged(DWORD plotId, int sample)
{
    if (TableView)
        TableView->ScrollToRowIfShown(plotId, sample);
}

// Resets only the flags of the document and the main frame. It does not touch the graph, so
// OnShowAlarmLevels tells the graph separately to remove the levels.
void CCorvantaDoc::AlarmLevelsHidden()
{
    AlarmLevelsShown = 0;
    if (MainFrame) {
        MainFrame->AlarmLevelsChecked = 0;
        MainFrame->AlarmComboEnabled = 0;
    }
}

void CCorvantaDoc::ArrangeViewsInMainWindow()
{
    if (!MainFrame)
        return;
    const QSize client = MainFrame->ClientSize();
    ArrangeViews(client.width(), client.height());
}

// Divides the client width into sevenths: one for the data map, four for the main area, two for
// the right column. With cx 1400 and cy 860, h is 800, the map gets x 0 and width 200, the main
// area x 201 and width 799, the right column x 1001 and width 399. Without the map the main area
// starts at 0 and is 1000 wide. The ones added and subtracted leave a one-pixel gap between panes.
void CCorvantaDoc::ArrangeViews(int cx, int cy)
{
    const int h = cy - 60;
    int left = 0;
    int mainWidth = 0;
    if (Settings.DataMapDisplayMode > 0) {
        if (MainFrame)
            MainFrame->CheckMenuItem(ID_VIEW_DATA_MAP, TRUE);
        MoveDataMapFrame(0, 0, cx / 7, h);
        left = cx / 7 + 1;
        mainWidth = 4 * cx / 7 - 1;
    } else {
        if (MainFrame)
            MainFrame->CheckMenuItem(ID_VIEW_DATA_MAP, FALSE);
        left = 0;
        mainWidth = 5 * cx / 7;
    }

    const int graphMode = Settings.GraphDisplayMode;
    const int tableMode = Settings.TableDisplayMode;
    // True when at least one of the two panes is hidden. Only a pane in mode 3 is moved here, so a
    // lone pane left in mode 1 or 2 would keep its old place. ToggleGraph and ToggleTable avoid
    // this by giving the remaining pane mode 3.
    if ((graphMode > 0 && tableMode == 0) || (graphMode == 0 && tableMode >= 0)) {
        // One pane: the one in the main area takes all the width right of the data map.
        if (graphMode == 3)
            MoveGraphFrame(left, 0, cx - left, h);
        if (tableMode == 3)
            MoveTableFrame(left, 0, cx - left, h);
        return;
    }

    const int rightX = 5 * cx / 7 + 1;
    const int rightWidth = 2 * cx / 7 - 1;
    // Turns a display mode into a rectangle: 1 is the lower half of the right column, 2 the whole
    // right column, 3 the main area. An unknown mode moves nothing. The move function is passed as
    // a member pointer so that graph and table share these rules.
    auto place = [&](int mode, void (CCorvantaDoc::*move)(int, int, int, int)) {
        switch (mode) {
        case 0: (this->*move)(0, 0, 0, 0); break;
        case 1: (this->*move)(rightX, h / 2, rightWidth, h / 2); break;
        case 2: (this->*move)(rightX, 0, rightWidth, h); break;
        case 3: (this->*move)(left, 0, mainWidth, h); break;
        default: break;
        }
    };
    place(graphMode, &CCorvantaDoc::MoveGraphFrame);
    place(tableMode, &CCorvantaDoc::MoveTableFrame);
}

void CCorvantaDoc::ToggleDataMap()
{
    QWidget* frame = FrameOf(DataTreeView);
    // The frame's own state decides, not the stored mode. isHidden is true only for a window that
    // was itself hidden, so a minimised main window does not make the map count as hidden. Without
    // a frame the other branch runs and sets the mode to shown.
    if (frame && !frame->isHidden()) {
        frame->hide();
        Settings.DataMapDisplayMode = 0;
        if (MainFrame) {
            MainFrame->CheckMenuItem(ID_VIEW_DATA_MAP, FALSE);
            MainFrame->DataMapShownChecked = 0;
        }
    } else {
        if (MainFrame) {
            MainFrame->CheckMenuItem(ID_VIEW_DATA_MAP, TRUE);
            MainFrame->DataMapShownChecked = 1;
        }
        if (frame)
            frame->show();
        Settings.DataMapDisplayMode = 2;
    }
    // ArrangeViews reads the mode from Settings, so it has to be changed before this call.
    ArrangeViewsInMainWindow();
    Settings.Save();
}

// Works with ToggleTable so that one of the two panes stays visible. From graph 3 and table 2,
// hiding the graph gives 0 and 3; showing it again gives 3 and 2.
void CCorvantaDoc::ToggleGraph()
{
    QWidget* graphFrame = FrameOf(GraphView);
    QWidget* tableFrame = FrameOf(TableView);
    if (Settings.GraphDisplayMode < 1) {
        Settings.GraphDisplayMode = 3;
        // The graph has just taken the main area, so a visible table must move to the right column
        // or both would get the same rectangle. A hidden table stays hidden.
        if (Settings.TableDisplayMode > 0)
            Settings.TableDisplayMode = 2;
        if (MainFrame)
            MainFrame->GraphShownChecked = 1;
        if (graphFrame)
            graphFrame->show();
        if (MainFrame)
            MainFrame->CheckMenuItem(ID_VIEW_GRAPH, TRUE);
    } else {
        // Hiding the graph always shows the table.
        if (MainFrame)
            MainFrame->GraphShownChecked = 0;
        Settings.GraphDisplayMode = 0;
        if (graphFrame)
            graphFrame->hide();
        if (MainFrame)
            MainFrame->CheckMenuItem(ID_VIEW_GRAPH, FALSE);
        // Set even when the table was already visible in the right column: it now has to fill the
        // space the graph leaves.
        Settings.TableDisplayMode = 3;
        if (tableFrame)
            tableFrame->show();
        if (MainFrame) {
            MainFrame->TableShownChecked = 1;
            MainFrame->CheckMenuItem(ID_VIEW_TABLE, TRUE);
        }
    }
    ArrangeViewsInMainWindow();
    Settings.Save();
}

void CCorvantaDoc::ToggleTable()
{
    QWidget* graphFrame = FrameOf(GraphView);
    QWidget* tableFrame = FrameOf(TableView);
    if (Settings.TableDisplayMode < 1) {
        // With no graph on show the table takes the main area; beside a graph it takes the right
        // column.
        Settings.TableDisplayMode = Settings.GraphDisplayMode < 1 ? 3 : 2;
        if (MainFrame)
            MainFrame->TableShownChecked = 1;
        if (tableFrame)
            tableFrame->show();
        if (MainFrame)
            MainFrame->CheckMenuItem(ID_VIEW_TABLE, TRUE);
    } else {
        // Hiding the table always shows the graph.
        if (MainFrame)
            MainFrame->TableShownChecked = 0;
        Settings.TableDisplayMode = 0;
        if (tableFrame)
            tableFrame->hide();
        if (MainFrame)
            MainFrame->CheckMenuItem(ID_VIEW_TABLE, FALSE);
        Settings.GraphDisplayMode = 3;
        if (graphFrame)
            graphFrame->show();
        if (MainFrame) {
            MainFrame->CheckMenuItem(ID_VIEW_GRAPH, TRUE);
            MainFrame->GraphShownChecked = 1;
        }
    }
    ArrangeViewsInMainWindow();
    Settings.Save();
}

// Sets the separators the text export uses. Trailing blanks are cut from the locale's texts, so ";
// " becomes ";". If nothing is left, for example when the separator is a single space, the earlier
// value stays in force.
void CCorvantaDoc::ApplyRegionalSeparators()
{
    if (Settings.IgnoreRegionalSettings) {
        ExportDecimalPoint = ".";
        ExportListSeparator = ",";
        return;
    }
    const std::string list = TrimRight(GetListSeparator());
    if (!list.empty())
        ExportListSeparator = list;
    const std::string decimal = TrimRight(GetDecimalSymbol());
    if (!decimal.empty())
        ExportDecimalPoint = decimal;
}

// Makes two forms of the chosen date format: the plain one for the export and one with each hyphen
// in quotation marks. Format 2 gives dd-mmm-yy and dd"-"mmm"-"yy. A format outside 0 to 3 leaves
// both empty, and OnExportToExcel handles format 4 itself.
void CCorvantaDoc::BuildDateFormatPatterns()
{
    std::string pattern;
    switch (Settings.DateFormat) {
    case 0: pattern = "dd-mm-yy"; break;
    case 1: pattern = "mm-dd-yy"; break;
    case 2: pattern = "dd-mmm-yy"; break;
    case 3: pattern = "mmm-dd-yy"; break;
    default: break;
    }
    ExportDateFormat = pattern;
    DateFormatPattern.clear();
    for (char c : pattern) {
        if (c == '-')
            DateFormatPattern += "\"-\"";
        else
            DateFormatPattern += c;
    }
    // Counts the plain pattern, so dd-mmm-yy gives 9 whatever the quotation marks add.
    DateFormatPatternLength = static_cast<short>(pattern.size());
}

// ---------------------------------------------------------------------------- commands

BOOL CCorvantaDoc::OnCommand(UINT id)
{
    const DocumentCommand* command = FindDocumentCommand(id);
    if (!command)
        return FALSE;
    // Set before the call, so a handler shared by a menu item and a tool bar button can already
    // see which id was used.
    LastRoutedCommand = id;
    (this->*(command->Handler))();
    return TRUE;
}

const char* CCorvantaDoc::CommandHandlerName(UINT id)
{
    const DocumentCommand* command = FindDocumentCommand(id);
    return command ? command->Name : nullptr;
}

// Lists the ids in table order, with both ids where a menu item and a button share a handler.
std::vector<UINT> CCorvantaDoc::CommandIds()
{
    std::vector<UINT> ids;
    for (const DocumentCommand& command : DocumentCommands)
        ids.push_back(command.Id);
    return ids;
}

// Handlers with work of their own.

void CCorvantaDoc::OnSetTables() {}        // does nothing: the item is offered by no logger
void CCorvantaDoc::OnSetSerialNumber() {}  // does nothing: no command sets a serial number

void CCorvantaDoc::OnHelpContents()
{
    // A failure is not reported.
    Desktop().OpenPath((GetProgramFolder() / "Corvanta.chm").string());
}

// The file commands are in CorvantaDocData.cpp, the display and settings commands in
// CorvantaDocSettings.cpp, the logger dialogs in CorvantaDocDialogs.cpp.

// ---------------------------------------------------------------------------- output

void CCorvantaDoc::OnFilePrint()
{
    if (!GraphView || GraphView->PlotCount < 1) {
        ShowMessage("No data available");
        return;
    }
    CPrintSelectionDialog dialog(MainFrame);
    dialog.SetGraphView(GraphView);
    if (dialog.DoModal() != IDOK)
        return;
    // The printer belongs to the application object and is the one Print Setup works on, so the
    // choices made there apply to this printout. Without an application nothing is printed.
    CCorvantaApp* app = CCorvantaApp::Instance();
    if (!app)
        return;
    if (!dialog.PrintTable)
        GraphView->PrintGraph(app->GetPrinter(), Settings);
    else if (TableView)
        TableView->Print("Corvanta report", dialog.FirstIndex, dialog.LastIndex, dialog.AllRows, app->GetPrinter());
}

void CCorvantaDoc::OnExportToExcel()
{
    if (!GraphView || GraphView->PlotCount < 1) {
        ShowMessage("No data available");
        return;
    }
    TextExportOptions options;
    options.Separator = ExportListSeparator;
    options.DecimalPoint = ExportDecimalPoint;
    // Date format 4 has no pattern of its own; its date column reads month/day/year.
    options.DatePattern = ExportDateFormat.empty() && Settings.DateFormat == 4 ? "mm/dd/yyyy" : ExportDateFormat;
    options.Settings = &Settings;
    options.Sensors = &Logger.SensorsDefinition();
    // The function holds options by reference, and options is a local of this method. ExportToCSV
    // must therefore call it before returning and must not keep it for later.
    GraphView->ExportToCSV(Settings, OpenFileName, [this, &options](const std::vector<DWORD>& ids,
                                                                    const std::string& path) {
        return ExportToText(DataTree, ids, path, options);
    });
}

void CCorvantaDoc::OnCopyGraph()
{
    if (GraphView)
        GraphView->CopyGraphToClipboard();
}

// Fills ReportDataSets with the shown data set in slot 0 and its plots after it, each found from
// the id of the one before. Three plots give a count of 4 and use slots 0 to 3.
BOOL CCorvantaDoc::PrepareReportDataSets()
{
    CDataTreeBranch* dataSet = ShownDataSet();
    if (!dataSet) {
        ShowMessage("There is not enough data in order to create the report.");
        return FALSE;
    }
    const int count = DataTree.GetPlotCount(dataSet->Id) + 1;
    // The data set and at most five plots are accepted. With more, the method gives FALSE without
    // a message and leaves the earlier report data as it was.
    if (count > 6)
        return FALSE;
    ReportDataSets[0] = dataSet;
    ReportDataSetCount = static_cast<WORD>(count);
    for (int i = 1; i < count; ++i)
        ReportDataSets[i] = DataTree.GetNextPlot(ReportDataSets[i - 1]->Id);
    return TRUE;
}

// The report commands check the data and make sure the data folder exists; saving a
// report kind writes nothing and gives FALSE, so no report dialog follows (this program
// has none).
void CCorvantaDoc::OnDataReport()
{
    if (!PrepareReportDataSets())
        return;
    ReportTime = CPreciseTime::GetCurrentTime();
    SaveData(FALSE, nullptr, FALSE, 0, FILE_KIND_DATA_REPORT);
}

void CCorvantaDoc::OnLoggerReport()
{
    if (!PrepareReportDataSets())
        return;
    ReportTime = CPreciseTime::GetCurrentTime();
    SaveData(FALSE, nullptr, FALSE, 0, FILE_KIND_LOGGER_REPORT);
}

// Handlers whose work is not built yet. Their commands stay disabled (NotYetAvailableCommands
// in MainFrame.cpp); each does nothing until its work lands.

void CCorvantaDoc::OnLogOff() {}              // the user session
// ---------------------------------------------------------------------------- the graph

void CCorvantaDoc::OnGraphZoom()
{
    if (GraphView)
        GraphView->ToggleZoomMode();
}

void CCorvantaDoc::OnGraphAutoscale()
{
    if (GraphView)
        GraphView->AutoscaleAll();
}

void CCorvantaDoc::OnGraphCrop()
{
    CGraphView* graph = GraphView;
    if (!graph)
        return;
    CTableView* table = TableView;
    // The window is read in the times shown; while plot sync aligns them the plots are cut
    // in their own times and aligned again afterwards.
    const std::vector<PlotCropStruct> cuts = graph->CropCuts();
    // True only when there is a table, plot sync is on and data sets are shown. The later steps
    // that use the table under this flag need no null test of their own.
    const bool aligned = table && Settings.PlotSync == 1 && table->ShownDataSetCount > 0;
    if (aligned)
        table->RestoreOriginalTimes();
    // The cuts were collected before the original times came back, since the visible window is
    // expressed in the times shown. Reading them after that step would select other samples.
    if (graph->Crop(cuts))
        DataChanged = 1;
    if (aligned) {
        // Undoes RestoreOriginalTimes whether or not anything was cut; otherwise the plots would
        // stay in their own times while sync is on. The axis and scales are then worked out again
        // from the aligned times.
        table->AlignDataSetTimes();
        graph->UpdateTimeAxis(TRUE);
        graph->AutoscaleAll();
    }
    if (table)
        table->FillVisibleRows(0);
}

void CCorvantaDoc::OnShowAnnotations()
{
    if (GraphView)
        GraphView->ToggleAnnotations();
}

void CCorvantaDoc::OnAddAnnotation()
{
    if (GraphView)
        GraphView->AddAnnotation();
}

void CCorvantaDoc::OnMoveAnnotations()
{
    if (GraphView)
        GraphView->ToggleMoveAnnotationMode();
}

// Edit and delete act on the annotation at cursor 1's sample; with cursor 1 hidden or on
// an alarm line they do nothing.
void CCorvantaDoc::OnEditAnnotationCaption()
{
    // A missing graph gives -1, the same as no usable cursor, so a point of 0 or more also proves
    // that GraphView is not null. Sample 0 is a valid point. Deleting uses the same test.
    if (const int point = GraphView ? GraphView->CursorIndex(1) : -1; point >= 0)
        GraphView->EditAnnotationCaption(GraphView->CursorSlot(), static_cast<DWORD>(point));
}

void CCorvantaDoc::OnDeleteAnnotation()
{
    if (const int point = GraphView ? GraphView->CursorIndex(1) : -1; point >= 0)
        GraphView->DeleteAnnotation(GraphView->CursorSlot(), static_cast<DWORD>(point));
}

void CCorvantaDoc::OnShowAlarmLevels()
{
    // The command is a switch: a second call takes the levels away again. This comes before the
    // test for plots, so the levels can be turned off even when the graph has become empty.
    if (AlarmLevelsShown) {
        AlarmLevelsHidden();
        if (GraphView)
            GraphView->ShowAlarmLevels(0, FALSE);
        return;
    }
    if (!GraphView || GraphView->PlotCount < 1)
        return;
    AlarmLevelsShown = 1;
    if (MainFrame) {
        MainFrame->AlarmLevelsChecked = 1;
        MainFrame->AlarmComboEnabled = 1;
    }
    // Draws the levels of the plot already selected in the combo box. If none is selected, the
    // flags stay on and the levels appear once a plot is chosen.
    OnAlarmPlotSelected();
}

void CCorvantaDoc::OnAlarmPlotSelected()
{
    // The entry's position in the combo box is passed to the graph as the plot to use; -1 stands
    // for no main frame. AlarmLevelsShown is not looked at here.
    const int entry = MainFrame ? MainFrame->SelectedAlarmPlot() : -1;
    if (GraphView && entry >= 0)
        GraphView->ShowAlarmLevels(static_cast<short>(entry), TRUE);
}
