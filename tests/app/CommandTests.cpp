// Command routing (every command reaches the place it belongs to) and the main frame's
// enable/check rules over its state flags.
#include "AppFixture.h"

#include "app/CommandIds.h"
#include "platform/qt/ModalRunner.h"
#include "table/TableView.h"
#include "table/grid/GridCtrl.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>

#include <functional>
#include <optional>

namespace {

// Checks commands in two steps: where the frame sends each id, and whether its flags leave the
// matching action enabled and checked. The routing tests start the whole program and walk two
// tables, one for ids the document handles and one for the rest. The rule tests need only a bare
// frame: they set flags and ask for the command state, or refresh the actions and look at those.
// Flags do not reach the actions by themselves, so UpdateCommandUI has to run between a flag
// change and a check on an action.
struct DocumentRoute {
    UINT Id;
    const char* Handler;
};

// The document's command table; tool-bar buttons share the handler of their menu command.
const DocumentRoute DocumentRoutes[] = {
    {ID_FILE_NEW, "OnFileNew"},
    {ID_FILE_OPEN, "OnFileOpen"},
    {ID_TOOLBAR_OPEN, "OnFileOpen"},
    {ID_FILE_SAVE, "OnFileSave"},
    {ID_TOOLBAR_SAVE_DISPLAYED, "OnFileSave"},
    {ID_FILE_SAVE_AS, "OnFileSaveAs"},
    {ID_FILE_SAVE_ALL, "OnFileSaveAll"},
    {ID_FILE_SAVE_PROJECT, "OnFileSaveProject"},
    {ID_FILE_DISPLAY_PROPERTIES, "OnDisplayProperties"},
    {ID_FILE_EXPORT_SETTINGS, "OnExportSettings"},
    {ID_FILE_TIME_ZONE_SETTINGS, "OnTimeZoneSettings"},
    {ID_FILE_RESET_TIME_AND_DATE, "OnResetTimeAndDate"},
    {ID_FILE_PRINT, "OnFilePrint"},
    {ID_TOOLBAR_PRINT, "OnFilePrint"},
    {ID_FILE_LOG_OFF, "OnLogOff"},
    {ID_VIEW_DATA_MAP, "ToggleDataMap"},
    {ID_TOOLBAR_DATA_MAP, "ToggleDataMap"},
    {ID_VIEW_GRAPH, "ToggleGraph"},
    {ID_TOOLBAR_GRAPH, "ToggleGraph"},
    {ID_VIEW_TABLE, "ToggleTable"},
    {ID_TOOLBAR_TABLE, "ToggleTable"},
    {ID_GRAPH_PROPERTIES, "OnGraphProperties"},
    {ID_GRAPH_EXPORT_TO_EXCEL, "OnExportToExcel"},
    {ID_TOOLBAR_EXPORT, "OnExportToExcel"},
    {ID_GRAPH_ZOOM, "OnGraphZoom"},
    {ID_GRAPH_AUTOSCALE, "OnGraphAutoscale"},
    {ID_GRAPH_CROP, "OnGraphCrop"},
    {ID_GRAPH_COPY, "OnCopyGraph"},
    {ID_GRAPH_DEW_POINT_INTERNAL, "OnDewPointInternal"},
    {ID_GRAPH_DEW_POINT_EXTERNAL, "OnDewPointExternal"},
    {ID_GRAPH_SHOW_ANNOTATIONS, "OnShowAnnotations"},
    {ID_GRAPH_ADD_ANNOTATION, "OnAddAnnotation"},
    {ID_GRAPH_MOVE_ANNOTATIONS, "OnMoveAnnotations"},
    {ID_GRAPH_EDIT_ANNOTATION_CAPTION, "OnEditAnnotationCaption"},
    {ID_GRAPH_DELETE_ANNOTATION, "OnDeleteAnnotation"},
    {ID_GRAPH_PLOT_SYNC, "OnPlotSync"},
    {ID_LOGGER_SETUP, "OnLoggerSetup"},
    {ID_TOOLBAR_SETUP, "OnLoggerSetup"},
    {ID_LOGGER_DOWNLOAD, "OnLoggerDownload"},
    {ID_TOOLBAR_DOWNLOAD, "OnLoggerDownload"},
    {ID_LOGGER_RUN, "OnLoggerRun"},
    {ID_TOOLBAR_RUN, "OnLoggerRun"},
    {ID_LOGGER_STOP, "OnLoggerStop"},
    {ID_TOOLBAR_STOP, "OnLoggerStop"},
    {ID_LOGGER_IR_PRINT_SETTINGS, "OnIRPrintSettings"},
    {ID_LOGGER_SET_CELSIUS, "OnSetCelsius"},
    {ID_LOGGER_SET_FAHRENHEIT, "OnSetFahrenheit"},
    {ID_LOGGER_CALIBRATION, "OnCalibration"},
    {ID_LOGGER_DEFINE_NEW_SENSORS, "OnDefineNewSensors"},
    {ID_LOGGER_COM_SETUP, "OnComSetup"},
    {ID_LOGGER_SET_TABLES, "OnSetTables"},
    {ID_LOGGER_SET_SERIAL_NUMBER, "OnSetSerialNumber"},
    {ID_LOGGER_DAILY_DOWNLOAD, "OpenDailyDownloadSettings"},
    {ID_LOGGER_REPEATER_SETUP, "OnRepeaterSetup"},
    {ID_LOGGER_RECEIVER_BEEPER, "OnReceiverBeeper"},
    {ID_LOGGER_CONNECT_MODEM, "OnConnectModem"},
    {ID_LOGGER_DISCONNECT_MODEM, "OnDisconnectModem"},
    {ID_REPORT_DATA_REPORT, "OnDataReport"},
    {ID_REPORT_LOGGER_REPORT, "OnLoggerReport"},
    {ID_ANALYSIS_PARAMETERS, "OnAnalysisParameters"},
    {ID_ANALYSIS_HISTOGRAM, "OnHistogram"},
    {ID_ANALYSIS_F0, "OnF0"},
    {ID_ANALYSIS_STATISTICS, "OnStatistics"},
    {ID_TOOLBAR_STATISTICS, "OnStatistics"},
    {ID_TOOLBAR_TEMPERATURE_UNIT, "ToggleTemperatureUnit"},
    {ID_TOOLBAR_ALARM_LEVELS, "OnShowAlarmLevels"},
    {ID_TOOLBAR_ALARM_PLOT_COMBO, "OnAlarmPlotSelected"},
    {ID_HELP_CONTENTS, "OnHelpContents"},
    {ID_HELP_LOG_FILE_SETTINGS, "OnLogFileSettings"},
};

// Expected destination of a command that the document must not claim; None marks tool-bar entries
// that lead nowhere.
struct OtherRoute {
    UINT Id;
    CommandRoute Route;
};

const OtherRoute OtherRoutes[] = {
    {ID_FILE_PRINT_SETUP, CommandRoute::Application}, {ID_APP_EXIT, CommandRoute::Frame},
    {ID_FILE_MRU_FILE1, CommandRoute::Application},   {ID_FILE_MRU_FILE4, CommandRoute::Application},
    {ID_APP_ABOUT, CommandRoute::Application},        {ID_VIEW_GRAPHVIEW, CommandRoute::Application},
    {ID_EDIT_UNDO, CommandRoute::TableGrid},          {ID_EDIT_CUT, CommandRoute::TableGrid},
    {ID_EDIT_COPY, CommandRoute::TableGrid},          {ID_EDIT_PASTE, CommandRoute::TableGrid},
    {ID_NEXT_PANE, CommandRoute::Frame},              {ID_PREV_PANE, CommandRoute::Frame},
    {ID_VIEW_TOOLBAR, CommandRoute::Frame},           {ID_VIEW_STATUS_BAR, CommandRoute::Frame},
    {ID_TOOLBAR_UNUSED_1, CommandRoute::None},        {ID_TOOLBAR_UNUSED_2, CommandRoute::None},
    {ID_TOOLBAR_SPACER, CommandRoute::None},
};

// Sets every flag that can enable a command.
void AllowEverything(CMainFrame& frame)
{
    // These are the frame's own state flags; the Allow... rights are not touched here and keep the
    // values the frame already has.
    frame.GraphPropertiesEnabled = frame.AlarmComboEnabled = frame.DewPointInternalEnabled = 1;
    frame.DewPointExternalEnabled = frame.ReceiverBeeperEnabled = frame.IRPrintEnabled = 1;
    frame.DefineSensorsAvailable = frame.DailyDownloadAvailable = frame.RepeaterSetupAvailable = 1;
    frame.CalibrationAvailable = frame.ConnectModemEnabled = frame.DisconnectModemEnabled = 1;
    // The annotation commands wait for the graph's cursor 1.
    frame.AddAnnotationEnabled = frame.EditCaptionEnabled = frame.DeleteAnnotationEnabled = 1;
    // Covers the save, print, export and alarm-level data flags together; the open flag is not
    // among them.
    frame.EnableDataCommands(TRUE);
}

}  // namespace

using CommandRouting = StartedProgram;

// Checks the table in both directions: each row must resolve to its handler, and the document must
// list no more ids than there are rows.
TEST_F(CommandRouting, EveryDocumentCommandReachesItsHandler)
{
    ASSERT_TRUE(Start());
    for (const DocumentRoute& route : DocumentRoutes) {
        SCOPED_TRACE(route.Id);
        EXPECT_EQ(Frame().RouteOf(route.Id), CommandRoute::Document);
        const char* name = CCorvantaDoc::CommandHandlerName(route.Id);
        // Stops the test on an id without a handler, since the name is compared as a C string
        // next.
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, route.Handler);
    }
    // Adding a document command without a row in DocumentRoutes makes the two counts differ, so
    // the table has to grow with the document.
    EXPECT_EQ(CCorvantaDoc::CommandIds().size(), std::size(DocumentRoutes));

    // A handler with nothing to show runs for real through the frame.
    Doc().LastRoutedCommand = 0;
    // Goes through the frame instead of calling the document, so LastRoutedCommand shows that the
    // id was really passed on.
    Frame().OnCommand(ID_LOGGER_SET_TABLES);
    EXPECT_EQ(Doc().LastRoutedCommand, ID_LOGGER_SET_TABLES);
    Frame().OnCommand(ID_HELP_CONTENTS);
    EXPECT_EQ(Doc().LastRoutedCommand, ID_HELP_CONTENTS);
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(Desktop.Opened.size(), 1u);
    EXPECT_EQ(Desktop.Opened[0], Home.Path() + "/Corvanta.chm");
}

TEST_F(CommandRouting, CommandsTheDocumentDoesNotHandleGoElsewhere)
{
    ASSERT_TRUE(Start());
    for (const OtherRoute& route : OtherRoutes) {
        SCOPED_TRACE(route.Id);
        EXPECT_EQ(Frame().RouteOf(route.Id), route.Route);
        // The document must return null here; a name would mean that two places claim the same
        // command.
        EXPECT_EQ(CCorvantaDoc::CommandHandlerName(route.Id), nullptr);
    }

    // Print Setup reaches the application's page setup.
    std::string shown;
    // Receives the modal dialog in place of a user: it notes the dialog's object name and returns
    // 0, so the test does not wait for input.
    CModalHandlerScope handler([&](QDialog& dialog) {
        shown = dialog.objectName().toStdString();
        return 0;
    });
    // Actions carry their command id in decimal as object name, which is how this one is found.
    // Triggering it also covers the connection from the action to the command.
    Frame().findChild<QAction*>("57606")->trigger();
    EXPECT_EQ(shown, "PrintSetup");
}

// All enabling flags are raised first, so an action that is still disabled owes that to the
// NotYetAvailable list and not to a missing flag.
TEST_F(CommandRouting, CommandsNotYetBuiltStayDisabledWhateverTheFlags)
{
    ASSERT_TRUE(Start());
    AllowEverything(Frame());
    Frame().UpdateCommandUI();

    for (UINT id : CMainFrame::NotYetAvailable()) {
        SCOPED_TRACE(id);
        // An id in the list must still have a route; one that no longer leads anywhere should
        // leave the list.
        EXPECT_NE(Frame().RouteOf(id), CommandRoute::None);  // no stale entry
        QAction* action = Frame().FindAction(id);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isEnabled());
        // A disabled action does not reach its handler.
        Doc().LastRoutedCommand = 0;
        // Qt ignores trigger() on a disabled action, so the zero written just before must still be
        // there afterwards.
        action->trigger();
        EXPECT_EQ(Doc().LastRoutedCommand, 0u);
    }
    // The alarm-plot combo box follows its flag.
    EXPECT_TRUE(Frame().ToolBar->AlarmPlotCombo->isEnabled());

    // Every other document command is live.
    for (UINT id : CCorvantaDoc::CommandIds()) {
        // The combo box is skipped because its enabled state was checked on the widget itself
        // above; the listed ids were checked in the first loop.
        if (CMainFrame::IsNotYetAvailable(id) || id == ID_TOOLBAR_ALARM_PLOT_COMBO)
            continue;
        SCOPED_TRACE(id);
        QAction* action = Frame().FindAction(id);
        ASSERT_NE(action, nullptr);
        // Together with the first loop this splits the document's commands in two: listed ones are
        // off and the others are on once the flags allow them. A command that gets built must
        // therefore leave the list to pass here.
        EXPECT_TRUE(action->isEnabled());
    }
}

TEST_F(CommandRouting, ToolBarButtonsWithoutHandlerShowDisabled)
{
    ASSERT_TRUE(Start());
    Frame().UpdateCommandUI();
    // Counts the matches, because a loop that found neither button would otherwise pass without
    // checking anything.
    int found = 0;
    for (QAction* action : Frame().ToolBar->actions()) {
        const QString id = action->objectName();
        if (id == "3884" || id == "3885") {
            ++found;
            EXPECT_FALSE(action->isEnabled());
        }
    }
    EXPECT_EQ(found, 2);
    ASSERT_NE(Frame().ToolBar->AlarmPlotCombo, nullptr);
    EXPECT_EQ(Frame().ToolBar->AlarmPlotCombo->objectName(), "3893");
}

// ---------------------------------------------------------------------------- rules

namespace {

// One rule: Set changes flags on a new frame, then the state of Id is compared with the expected
// values.
struct RuleCase {
    const char* Name;
    // An empty function leaves the frame at its defaults, so such a row also fixes the starting
    // value of the flags involved.
    std::function<void(CMainFrame&)> Set;
    UINT Id;
    bool Enabled;
    // Empty means that the check mark is not examined; false means that the command must be
    // checkable and unchecked.
    std::optional<bool> Checked;
};

// Many rows come in pairs that separate two conditions. With data present and AllowSave at 0,
// ID_FILE_SAVE is off but ID_FILE_SAVE_AS stays on, so the two depend on different rights.
// Likewise calibration is off by default, on once CalibrationAvailable is 1, and off again when
// AllowCalibration is 0: both flags are needed. A row only sets what differs from the defaults, so
// changing a default in the frame can break rows that do not mention that flag.
const RuleCase RuleCases[] = {
    {"save needs the right", [](CMainFrame& f) { f.EnableDataCommands(TRUE); f.AllowSave = 0; }, ID_FILE_SAVE, false, {}},
    {"save all needs the right", [](CMainFrame& f) { f.EnableDataCommands(TRUE); f.AllowSave = 0; }, ID_FILE_SAVE_ALL, false, {}},
    {"save project needs the right", [](CMainFrame& f) { f.EnableDataCommands(TRUE); f.AllowSave = 0; }, ID_FILE_SAVE_PROJECT, false, {}},
    {"save displayed needs the right", [](CMainFrame& f) { f.EnableDataCommands(TRUE); f.AllowSave = 0; }, ID_TOOLBAR_SAVE_DISPLAYED, false, {}},
    {"save as follows its own right", [](CMainFrame& f) { f.EnableDataCommands(TRUE); f.AllowSave = 0; }, ID_FILE_SAVE_AS, true, {}},
    {"save as needs data", [](CMainFrame& f) { f.EnableDataCommands(FALSE); }, ID_FILE_SAVE_AS, false, {}},
    {"save with data and right", [](CMainFrame& f) { f.EnableDataCommands(TRUE); }, ID_FILE_SAVE, true, {}},
    {"open without data", [](CMainFrame& f) { f.EnableDataCommands(FALSE); }, ID_FILE_OPEN, true, {}},
    {"open needs the right", [](CMainFrame& f) { f.AllowOpen = 0; }, ID_TOOLBAR_OPEN, false, {}},
    {"print needs data", [](CMainFrame&) {}, ID_TOOLBAR_PRINT, false, {}},
    {"export needs both", [](CMainFrame& f) { f.EnableDataCommands(TRUE); f.AllowExport = 0; }, ID_TOOLBAR_EXPORT, false, {}},
    {"export with both", [](CMainFrame& f) { f.EnableDataCommands(TRUE); }, ID_GRAPH_EXPORT_TO_EXCEL, true, {}},
    {"calibration waits for a device", [](CMainFrame&) {}, ID_LOGGER_CALIBRATION, false, {}},
    {"calibration after a status", [](CMainFrame& f) { f.CalibrationAvailable = 1; }, ID_LOGGER_CALIBRATION, true, {}},
    {"calibration needs the right", [](CMainFrame& f) { f.CalibrationAvailable = 1; f.AllowCalibration = 0; }, ID_LOGGER_CALIBRATION, false, {}},
    {"repeater setup needs the setup right", [](CMainFrame& f) { f.RepeaterSetupAvailable = 1; f.AllowSetup = 0; }, ID_LOGGER_REPEATER_SETUP, false, {}},
    {"setup button follows the right", [](CMainFrame& f) { f.AllowSetup = 0; }, ID_TOOLBAR_SETUP, false, {}},
    {"daily download both", [](CMainFrame& f) { f.DailyDownloadAvailable = 1; }, ID_LOGGER_DAILY_DOWNLOAD, true, {}},
    {"define sensors both", [](CMainFrame& f) { f.AllowDefineSensors = 0; f.DefineSensorsAvailable = 1; }, ID_LOGGER_DEFINE_NEW_SENSORS, false, {}},
    {"units follow the right", [](CMainFrame& f) { f.AllowSetUnits = 0; }, ID_LOGGER_SET_FAHRENHEIT, false, {}},
    {"alarm levels", [](CMainFrame& f) { f.DataAlarmLevelsEnabled = 1; f.AlarmLevelsChecked = 1; }, ID_TOOLBAR_ALARM_LEVELS, true, true},
    {"alarm levels without data", [](CMainFrame&) {}, ID_TOOLBAR_ALARM_LEVELS, false, false},
    {"alarm combo", [](CMainFrame& f) { f.AlarmComboEnabled = 1; }, ID_TOOLBAR_ALARM_PLOT_COMBO, true, {}},
    {"graph button always on", [](CMainFrame& f) { f.GraphShownChecked = 0; }, ID_TOOLBAR_GRAPH, true, false},
    {"table button", [](CMainFrame&) {}, ID_TOOLBAR_TABLE, true, true},
    {"data map button", [](CMainFrame& f) { f.DataMapShownChecked = 0; }, ID_TOOLBAR_DATA_MAP, true, false},
    {"statistics menu", [](CMainFrame& f) { f.StatisticsChecked = 1; }, ID_ANALYSIS_STATISTICS, true, true},
    {"statistics button", [](CMainFrame&) {}, ID_TOOLBAR_STATISTICS, true, false},
    {"plot sync", [](CMainFrame& f) { f.PlotSyncChecked = 1; }, ID_GRAPH_PLOT_SYNC, true, true},
    {"dew point internal", [](CMainFrame& f) { f.DewPointInternalEnabled = 1; f.DewPointInternalChecked = 1; }, ID_GRAPH_DEW_POINT_INTERNAL, true, true},
    {"dew point external off", [](CMainFrame&) {}, ID_GRAPH_DEW_POINT_EXTERNAL, false, false},
    {"annotations shown", [](CMainFrame&) {}, ID_GRAPH_SHOW_ANNOTATIONS, true, true},
    {"move annotations", [](CMainFrame& f) { f.MoveAnnotationsEnabled = 0; }, ID_GRAPH_MOVE_ANNOTATIONS, false, false},
    {"receiver beeper", [](CMainFrame& f) { f.ReceiverBeeperEnabled = 1; f.ReceiverBeeperChecked = 1; }, ID_LOGGER_RECEIVER_BEEPER, true, true},
    {"graph properties", [](CMainFrame&) {}, ID_GRAPH_PROPERTIES, false, {}},
    {"ir print", [](CMainFrame& f) { f.IRPrintEnabled = 1; }, ID_LOGGER_IR_PRINT_SETTINGS, true, {}},
    {"connect modem", [](CMainFrame&) {}, ID_LOGGER_CONNECT_MODEM, true, {}},
    {"disconnect modem", [](CMainFrame&) {}, ID_LOGGER_DISCONNECT_MODEM, false, {}},
    {"new follows the right", [](CMainFrame& f) { f.AllowNew = 0; }, ID_FILE_NEW, false, {}},
    {"no update rule: always on", [](CMainFrame&) {}, ID_LOGGER_SET_TABLES, true, {}},
    {"unused button", [](CMainFrame&) {}, ID_TOOLBAR_UNUSED_1, false, {}},
    {"spacer", [](CMainFrame&) {}, ID_TOOLBAR_SPACER, false, {}},
};

}  // namespace

TEST(MainFrameRules, StateFlagsGiveEnableAndCheck)
{
    for (const RuleCase& c : RuleCases) {
        SCOPED_TRACE(c.Name);
        // A new frame for each row keeps the flags of one case from leaking into the next, so the
        // order of the table does not matter.
        CMainFrame frame;
        ASSERT_TRUE(frame.Create());
        c.Set(frame);
        // Asks the rule itself, without going through an action, so a command can be tested here
        // even while the NotYetAvailable list keeps its action disabled.
        const CMainFrame::CommandState state = frame.GetCommandState(c.Id);
        EXPECT_EQ(state.Enabled, c.Enabled);
        if (c.Checked) {
            EXPECT_TRUE(state.Checkable);
            EXPECT_EQ(state.Checked, *c.Checked);
        }
    }
}

TEST(MainFrameRules, EnableDataCommandsLeavesOpenAlone)
{
    CMainFrame frame;
    // Starts at 0 so that a call which wrongly raised the open flag would show; opening a file
    // must not depend on data being loaded. No window is created, as only flags are involved.
    frame.DataOpenEnabled = 0;
    frame.EnableDataCommands(TRUE);
    EXPECT_EQ(frame.DataSaveEnabled, 1);
    EXPECT_EQ(frame.DataPrintEnabled, 1);
    EXPECT_EQ(frame.DataExportEnabled, 1);
    EXPECT_EQ(frame.DataAlarmLevelsEnabled, 1);
    EXPECT_EQ(frame.DataOpenEnabled, 0);
    frame.EnableDataCommands(FALSE);
    // The flags hold 0 or 1, so the sum is 0 only when all four have been cleared.
    EXPECT_EQ(frame.DataSaveEnabled + frame.DataPrintEnabled + frame.DataExportEnabled + frame.DataAlarmLevelsEnabled, 0);
}

TEST(MainFrameRules, LiveCommandFollowsItsFlagOnTheAction)
{
    // The rules reach the actions: an always-live command with a check mark.
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    // The flag goes down and then up, with a refresh after each change, so the check mark is seen
    // to follow it both ways. The enabled state stays on even while the flag is 0.
    frame.GraphShownChecked = 0;
    frame.UpdateCommandUI();
    QAction* graph = frame.FindAction(ID_TOOLBAR_GRAPH);
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->isEnabled());
    EXPECT_FALSE(graph->isChecked());
    frame.GraphShownChecked = 1;
    frame.UpdateCommandUI();
    EXPECT_TRUE(graph->isChecked());
}

TEST(MainFrameRules, ToolbarBitmapFollowsTheUnit)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.SetToolbarBitmap(FALSE);
    EXPECT_EQ(frame.ToolbarBitmap, 170u);
    // Runs after the FALSE call, so 169 has to come from this call and cannot be left over from
    // the frame's creation.
    frame.SetToolbarBitmap(TRUE);
    EXPECT_EQ(frame.ToolbarBitmap, 169u);
}

// The Edit commands belong to the table's grid: its cells are read-only, so Cut, Paste and
// Undo stay off, and Copy follows the grid's selection.
TEST_F(CommandRouting, EditCommandsFollowTheTableGrid)
{
    ASSERT_TRUE(Start());
    // The table view must exist, because the Edit commands take their state from its grid and the
    // test selects cells in it below.
    ASSERT_NE(Doc().TableView, nullptr);
    Frame().UpdateCommandUI();
    // Nothing is selected yet, so Copy is off here along with the three commands that stay off.
    for (UINT id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_COPY}) {
        SCOPED_TRACE(id);
        QAction* action = Frame().FindAction(id);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isEnabled());
    }
    Doc().TableView->Grid->selectAll();
    // Selecting cells changes only the grid; this refresh carries the new state to the Copy
    // action.
    Frame().UpdateCommandUI();
    // Asks the table view first, so a failure shows whether the grid's own answer is wrong or the
    // frame did not pass it on to the action.
    ASSERT_TRUE(Doc().TableView->IsCommandEnabled(ID_EDIT_COPY));
    EXPECT_TRUE(Frame().FindAction(ID_EDIT_COPY)->isEnabled());
    // Paste stays off with the whole grid selected, so the selection opens Copy alone and not the
    // Edit group.
    EXPECT_FALSE(Frame().FindAction(ID_EDIT_PASTE)->isEnabled());
}
