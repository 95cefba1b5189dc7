#pragma once
// The program's one document. It owns the settings and the data tree, keeps pointers to
// the four views, lays the views out inside the main window, and handles every command of
// the main menu and the main tool bar (CMainFrame routes them here).
//
// The views do not drive each other: the document tells the data map, the graph and the
// table what changed (a data set shown, a plot added or taken away, the unit switched) in
// the order each operation needs, and each updates itself. The graph and the table see the document through
// IViewDocument; the graph tells it which plots it shows, and the document passes that on
// to the data map.
//
// It owns the protocol engine (Logger) and runs the logger operations on it, with the two
// logger set-up dialogs and the setup status window. The USB port window joins the
// document as its own work lands; until then the commands that need it are shown disabled
// by the main frame.
#include "app/ViewDocumentInterface.h"
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "logger/CommView.h"
#include "logger/LoggerOperations.h"
#include "logger/Tarsenix.h"
#include "platform/PortWatcher.h"
#include "logger/dialogs/StatusDialog.h"
#include "platform/Types.h"
#include "platform/qt/MsgDialog.h"
#include "storage/DataSetSink.h"
#include "storage/Settings.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCommViewHost;
class CCorvantaFile;
class CCorvantaDoc;
class CSensorCalibration;
class IRecentFileList;
class CDataTreeView;
class CFetchProgressDialog;
class CGraphView;
class CMainFrame;
class CSetupBrisolaneDialog;
class CSetupDialog;
class CTableView;

// One electronic signature of a report.
struct SignatureInfo {
    std::string GroupName;
    std::string UserName;
    CPreciseTime SignTime;
};

// What the data-file reader, the daily merge and the text log reach of the document: its
// data tree, the two calls that add data sets and plots with their data-map items, the
// removal that takes a data set off the views first, the status bar, the busy window and
// the audit trail.
class CCorvantaDocSink : public IDataSetSink {
public:
    explicit CCorvantaDocSink(CCorvantaDoc& document) : Document(document) {}

    CDataTreeList& DataTree() override;
    CDataTreeBranch* AddNewDataSet(const std::string& name) override;
    CDataTreeBranch* AddDataSetToTree(DWORD dataSetId, FloatArray times, FloatArray values, const std::string& name,
                                      WORD interval, const std::string& unit, const CPreciseTime& start,
                                      WORD channelWord, BYTE sensorIndex, WORD sensorType) override;
    void RemoveDataSet(DWORD dataSetId) override;
    short AskFileTimeZone() override;
    void DisplayLoadedDataSet(CDataTreeBranch* dataSet) override;
    void ResetReportDataSets() override;
    void SetStatusText(const std::string& text) override;
    void ShowBusyMessage(const std::string& text) override;
    void AddAuditTrailEntry(int eventCode, const std::string& fileName, const std::string& note) override;

private:
    CCorvantaDoc& Document;
};

// The document's side of the logger operations (CorvantaDocLogger.cpp): the status bar, the
// main frame's commands, the two progress windows and the dialogs the operations end at.
class CCorvantaDocLoggerHost : public ILoggerOperationsHost {
public:
    explicit CCorvantaDocLoggerHost(CCorvantaDoc& document) : Document(document) {}

    CCommView* CommView() const override;
    void SetStatusText(const std::string& text) override;
    bool ReplayRunning() const override;
    void HoldLoggerCommands() override;
    void RestoreLoggerCommands() override;
    void ShowDeviceCommands(const DeviceCommandFlags& flags) override;
    void ShowUnitItems(bool shown) override;
    void ShowModemCommands(BOOL connectEnabled, BOOL disconnectEnabled) override;
    void UpdateCommands() override;
    std::unique_ptr<IDetectionWindow> CreateDetectionWindow() override;
    std::unique_ptr<IStatusWindow> CreateStatusWindow() override;
    bool RunSetupDialog(bool smallLogger) override;
    void RunCalibration() override;
    void RunRepeaterSetup() override;
    void RunIRPrintSettings() override;
    void OpenDailyDownloadSettings() override;

private:
    CCorvantaDoc& Document;
    // The eight logger commands' states while a delayed Run holds them.
    BOOL SavedLoggerFlags[8] = {};
};

// File types and texts of saving and opening.
constexpr const char* DATA_FILE_EXTENSION = "cvd";
constexpr const char* PROJECT_FILE_EXTENSION = "cvj";
constexpr const char* REPORT_FILE_EXTENSION = "drp";
constexpr const char* DAILY_FILE_PREFIX = "Daily Download";
constexpr const char* CHANGED_DATA_QUESTION = "Data has changed. Do you want to save the changes?";
constexpr const char* OPEN_PROJECT_QUESTION =
    "You are about to open a Corvanta Project file\nDo you want to save all data in a new Corvanta Project file "
    "first?";
constexpr const char* OPEN_REPORT_QUESTION =
    "You are about to open a Report file\nDo you want to save all data in a new Corvanta Project file first?";
constexpr UINT DAILY_FILE_ROLLOVER_MS = 60000;
constexpr const char* NO_DATA_MESSAGE = "No data available";
constexpr const char* RELOAD_DATA_QUESTION = "Do you wish to reload the data now?";

class CCorvantaDoc : public QObject, public ICommViewClient, public IViewDocument {
    Q_OBJECT
public:
    CCorvantaDoc();
    ~CCorvantaDoc() override;
    CCorvantaDoc(const CCorvantaDoc&) = delete;
    CCorvantaDoc& operator=(const CCorvantaDoc&) = delete;

    // ---- members, in the order they are built
    CPreciseTime ReportTime;
    CMsgDialog BusyMessage;                       // hidden status window of the text logs
    CDataTreeBranch* ReportDataSets[6] = {};
    WORD ReportDataSetCount = 0;
    SignatureInfo Signatures[2];
    int SignatureCount = 0;
    BYTE DataChanged = 0;                         // data not saved
    BYTE AwaitingFirstSamples = 1;
    DWORD DefaultZoomActive = 0;
    CSettings Settings;
    std::string ExportListSeparator = ",";
    std::string ExportDecimalPoint = ".";
    CTarsenix Logger;                             // the protocol engine
    CCorvantaDocLoggerHost LoggerHost{*this};
    CLoggerOperations Operations{LoggerHost, Logger, Settings};   // what the Logger menu runs
    CDataTreeList DataTree;
    BYTE GraphFormatChanged = 0;                  // line formats of the graph changed
    CCommView* CommView = nullptr;                // owned by its hidden child window
    QPointer<CTableView> TableView;
    QPointer<CGraphView> GraphView;
    BYTE AlarmLevelsShown = 0;
    QPointer<CDataTreeView> DataTreeView;
    BYTE DailyStatusShown = 0;
    std::string CommandLineFile;
    std::string CurrentFileName;                  // the data file opened or saved last
    std::string DateFormatPattern;
    std::string ExportDateFormat;
    short DateFormatPatternLength = 0;
    CPreciseTime DailyDayBoundary;
    BYTE DailyTimerArmed = 0;
    std::string DailyFileName;

    // Saving and opening.
    BYTE ProjectDataLoaded = 0;
    std::string LastSavedFile;
    std::string OpenFilePath;
    std::string OpenFileName;
    std::string OpenFileExt;

    // What files reach of the document (see CCorvantaDocSink).
    CCorvantaDocSink DataSink{*this};

    // The main window, set by CMainFrame::SetDocument.
    QPointer<CMainFrame> MainFrame;

    // The last command that reached one of the handlers below (0 before the first).
    UINT LastRoutedCommand = 0;

    // ---- title and modified flag of the framework's document
    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return Title; }
    BOOL IsModified() const { return Modified; }
    void SetModifiedFlag(BOOL modified = TRUE) { Modified = modified; }

    // ---- views
    // The document's view list: every view created on it, in creation order.
    void AddView(QWidget* view);
    void RemoveView(QWidget* view);
    std::vector<QWidget*> GetViews() const;
    CTableView* FindTableView() const;
    CGraphView* FindGraphView() const;
    CDataTreeView* FindDataTreeView() const;
    CCommView* FindCommView() const;
    // Clears DataChanged, fills the missing view pointers and always refreshes CommView.
    void CacheViewPointers();

    // IViewDocument: what the graph and the table read of the document and tell it.
    const CSettings& GetSettings() const override { return Settings; }
    const CDataTreeList& GetDataTree() const override { return DataTree; }
    IViewFrame* GetViewFrame() const override;
    BOOL IsDefaultZoomActive() const override { return DefaultZoomActive != 0 ? TRUE : FALSE; }
    // The graph's first update ends the main window's start-up: it is placed where it was
    // left, the views are laid out, View > Display Graph and Display Table are checked by
    // the display modes, the items never offered leave the menu, and the tool bar shows
    // the unit.
    void GraphViewReady(CGraphView& view) override;
    void TableViewReady(CTableView& view) override;
    // The data map's first update: the document keeps it and lays the views out.
    void DataMapReady(CDataTreeView& view);
    void PlotShownChanged(DWORD plotId, BYTE shown) override;
    void AlarmLevelsHidden() override;
    // What the graph's property pages change: the default zoom at once, the default zoom
    // window and a sensor type's scale range stored and saved at once, the line formats.
    void SetDefaultZoomActive(BOOL active) override { DefaultZoomActive = active ? 1 : 0; }
    void SetDefaultZoomWindow(const CPreciseTime& start, const CPreciseTime& end) override;
    void StoreScaleRange(WORD sensorType, double minimum, double maximum) override;
    void MarkGraphFormatChanged() override { GraphFormatChanged = 1; }
    const CSensorsDefinition* GetDefinedSensors() const override { return &Logger.SensorsDefinition(); }
    // The table scrolls to the sample under the graph's cursor 1.
    void CursorSampleChanged(DWORD plotId, int sample) override;
    void OpenGraphProperties() override { OnGraphProperties(); }
    void ShownDataChanged() override { DataChanged = 1; }

    // Lays the data map, graph and table frames out in a client area of cx x cy.
    void ArrangeViews(int cx, int cy);
    // The same in the main window's client area (nothing without a main window).
    void ArrangeViewsInMainWindow();
    void MoveGraphFrame(int x, int y, int cx, int cy);
    void MoveTableFrame(int x, int y, int cx, int cy);
    void MoveDataMapFrame(int x, int y, int cx, int cy);

    void ToggleDataMap();
    void ToggleGraph();
    void ToggleTable();

    // Export separators: "," and "." when regional settings are ignored, else the locale's.
    void ApplyRegionalSeparators();
    // The date patterns of the graph's time axis and of the export's date column.
    void BuildDateFormatPatterns();

    // ---- data sets (CorvantaDocData.cpp)
    // The logger comment without its outer blanks, made unique among the names of the
    // tree by " 2", " 3", ... ("Freezer", "Freezer 2", "Freezer 3").
    std::string MakeUniqueDataSetName(const std::string& comment) const;
    // The only ways to add a data set or a plot: each gets its data-map item, whose handle
    // is its Id. nullptr (nothing added) without the data map or its item.
    CDataTreeBranch* AddNewDataSet(const std::string& name);
    CDataTreeBranch* AddDataSetToTree(DWORD dataSetId, FloatArray times, FloatArray values, const std::string& name,
                                      WORD interval, const std::string& unit, const CPreciseTime& start,
                                      WORD channelWord, BYTE sensorIndex, WORD sensorType);
    // The scale range a new plot of that sensor type gets.
    void GetNewPlotScaleRange(WORD sensorType, float& minimum, float& maximum);
    // Takes a data set off the graph and the table (those of its plots they show), out of
    // the data map and out of the data tree.
    void RemoveDataSetFromTree(DWORD dataSetId);
    // The data set the graph shows, nullptr when none.
    CDataTreeBranch* ShownDataSet() const;
    // The report check: the data set the graph shows and its plots go into ReportDataSets
    // (at most six entries). FALSE with "There is not enough data in order to create the
    // report." when the graph shows none, and without a message for more than five plots.
    BOOL PrepareReportDataSets();

    // ---- what the graph and the table show (CorvantaDocDisplay.cpp)
    // A data set's logged plots (no F0 or histogram result) on a cleared graph and table,
    // its item in the data map collapsed. A data set without plots clears them only while
    // the graph shows it.
    void DisplayDataSet(DWORD dataSetId);
    // "Display Data" on a plot: a shown plot leaves the graph and the table; another joins
    // them (an F0 or histogram result alone, a histogram not in the table), unless its
    // sampling rate differs from the graph's first plot or the graph is full.
    void ToggleDisplayedPlot(DWORD plotId);

    // ---- analysis (CorvantaDocAnalysis.cpp)
    // Histogram (0) or F0 (1) of the plot and range selected on the graph; the plot made or
    // re-binned, nullptr when nothing was made.
    CDataTreeBranch* RunAnalysisFunction(short function);
    // The histogram of plot's samples first..last with the bins the user confirms, as a new
    // plot of its data set shown alone on the graph (not in the table); a histogram given
    // is re-binned in place over the range it was made from. plot itself when the dialog is
    // cancelled, nullptr when nothing can be done.
    CDataTreeBranch* CreateHistogram(CDataTreeBranch* plot, int first, int last);
    // The running F0 value of plot's samples first..last as a new plot of its data set,
    // shown alone on the graph and in the table; nullptr when none was made.
    CDataTreeBranch* CreateF0Plot(CDataTreeBranch* plot, int first, int last);
    // The dew point of each sample of the two plots as the data set's dew-point plot (made,
    // or refilled in place when the data set has one), shown on the graph and in the table.
    // FALSE (nothing changes) when the plots do not fit each other or the graph is full.
    BOOL CreateDewPointBranch(CDataTreeBranch* temperature, CDataTreeBranch* humidity);

    // ---- saving and opening (CorvantaDocData.cpp)
    // Clears every data set, asking to save changed data first when ask is TRUE (Yes saves
    // every data set as Save All does); FALSE when the user cancelled or the save failed
    // (the data are then kept).
    BOOL ClearData(BOOL ask);
    // Saves every data set into its own data file; TRUE when nothing was left unsaved.
    virtual BOOL SaveAll();
    // Saves one data set (null: the one the graph shows), or all data as a project, into
    // the data folder; with showDialog the user picks the file. Kinds 1 and 2 (reports)
    // only make sure the data folder exists. FALSE when nothing was written.
    BOOL SaveData(BOOL showDialog, CDataTreeBranch* dataSet, BOOL project, int spare, BYTE kind);
    // The proposed name of a data set's file (without folder): its name and the first
    // plot's start, "A_B 05-Mar-08 14.30.00.cvd"; characters a file name cannot hold
    // become "_".
    static std::string MakeDefaultFileName(const CDataTreeBranch& dataSet, const CDataTreeBranch& firstPlot,
                                           BOOL project);
    // Opens OpenFilePath (File > Open and the command line). A file already loaded is
    // replaced by what it now holds once it has been read; a file that cannot be read
    // leaves the data as they were.
    void OpenDataFile();
    // The framework's open (recent files, shell): TRUE when the file could be opened at all.
    BOOL OnOpenDocument(const std::string& path);
    // Opens the file named on the command line, once, at start-up.
    void OpenCommandLineFile();
    // The recent-file list of the running application (nullptr without one).
    IRecentFileList* RecentFileList() const;
    // Opens CurrentFileName (the file opened or saved last) again in place of the data set
    // that came from it; nothing happens when no data set came from it.
    void ReloadCurrentFile();

    // ---- daily-download project file (CorvantaDocData.cpp)
    // "Daily Download 05-Mar-08.cvj" for the date of day.
    static std::string MakeDailyFileName(const CPreciseTime& day);
    // Start-up: loads the file of today's date; the first daily save computes its own name.
    void LoadTodaysDailyFile();
    // Writes the whole data tree into the current day's file; FALSE when nothing was written.
    BOOL SaveDailyFile();
    // A tick of TIMER_DAILY_FILE_ROLLOVER: past the day boundary the next day starts with an
    // empty data tree (unsaved data are first saved into the ending day's file).
    void OnDailyDownloadTimer();

    // ---- data sets from a download; the progress window (CorvantaDocDownload.cpp)
    // The plots the last download made, in channel order (kept until the next build).
    CDataTreeBranch* NewPlots[100] = {};
    WORD NewPlotCount = 0;
    // The one progress window of downloads and calibrations, from its open step to its
    // close step (its window may already be gone after Cancel).
    struct FetchProgressDeleter {
        void operator()(CFetchProgressDialog* dialog) const;
    };
    std::unique_ptr<CFetchProgressDialog, FetchProgressDeleter> FetchProgress;
    // The engine finished a download or a daily download and hands its channels over.
    // The download's data set is built; samples of damaged packets (shown as gaps) are told.
    void OnDownloadComplete(DownloadCompleteInfo& download) override;
    // One new data set with a plot per downloaded channel (their arrays taken from the
    // download), shown at once; a daily download also goes into the day's project files.
    void BuildDownloadedDataSets(DownloadCompleteInfo& download);
    // Appends a daily download to a data set of the tree from the same logger and cradle
    // with the same interval and the same sensors; the data set that took the samples, or
    // nullptr (the new data set stays).
    CDataTreeBranch* MergeIntoExistingDataSet(CDataTreeBranch* newSet);
    // WM_FETCH_PROGRESS: close (0), open (1, value the total), step (2); 0x100 calibration.
    void ShowFetchProgress(int action, int value) override;
    // (end of download block)

    // ---- logger operations (src/logger/LoggerOperations.h; the document is their host)
    // Starts operation LOGGER_OP_...; the poll then runs on TIMER_LOGGER_COMMAND.
    void StartLoggerCommand(BYTE operation) { Operations.StartLoggerCommand(operation); }
    // Stop now, Run RUN_AFTER_STOP_MS later; the logger commands are off meanwhile.
    void RunAfterStop() { Operations.RunAfterStop(); }
    // What the communication view passes on, handed to the operations.
    void OnCommandTimer() override { Operations.OnCommandTimer(); }
    void OnDeviceStatus(int kind) override { Operations.OnDeviceStatus(kind); }
    void DetectionDialog(int action) override { Operations.DetectionDialog(action); }
    void StatusDialog(int action, int commandCode) override { Operations.StatusDialog(action, commandCode); }
    BOOL IsCommandPending() override { return Operations.IsCommandPending(); }
    void ClearCommandPending() override { Operations.ClearCommandPending(); }
    void RestartPendingCommand() override { Operations.RestartPendingCommand(); }
    // The dialogs the operations end at.
    // Logger > Setup, once the logger answered (CorvantaDocSetup.cpp): the set-up dialog of
    // the model found, filled from the engine's records. TRUE when the dialog queued its
    // command list (the operation starts it, with a copy for Resend after the main model's
    // dialog).
    bool RunSetupDialog(bool smallLogger);
    // Built on first use, kept for the whole run (each opening refills them).
    const CSetupDialog* OpenedSetupDialog() const { return SetupDialog.get(); }

    // ---- the logger dialogs (CorvantaDocDialogs.cpp)
    // Operation 27: the calibration password, then the calibration dialog.
    void OpenCalibration();
    // Operation 32: the infrared print settings of a Tarsenix Pro, sent after OK.
    void OpenIRPrintSettings();
    // Operation 31 once a repeater answered: its set-up dialog.
    void OpenRepeaterSetup();
    // After a daily-download project file was opened: what it holds for each logger ID.
    void ShowDailyStatus();
    // The detection window of a search (the factory CreateDetectionWindow starts as this).
    std::unique_ptr<IDetectionWindow> MakeDetectionWindow();
    // The port table's polling: a port that arrived while none is open is searched at
    // once, quietly; the open port going away closes it.
    CPortWatcher PortWatcher;
    void OnPortArrival(int com);
    void OnPortRemoval(int com);
    // The detection window and the port polling of a new document.
    void StartLoggerWindows();

    // The two progress windows; each factory makes the window when the engine asks to open
    // it (no window while a factory is empty).
    std::function<std::unique_ptr<IDetectionWindow>()> CreateDetectionWindow;
    std::function<std::unique_ptr<IStatusWindow>()> CreateStatusWindow;

private:
    friend class CCorvantaDocLoggerHost;
    void SetLoggerUnitItems(BOOL shown);
    // The status window the factory makes: a setup status dialog on the engine.
    std::unique_ptr<IStatusWindow> NewStatusWindow();
    // The "Set Cradle" row of every status window of the run follows these.
    StatusCradleFlags StatusCradle;
    std::unique_ptr<CSetupDialog> SetupDialog;
    std::unique_ptr<CSetupBrisolaneDialog> SetupBrisolaneDialog;

public:
    // (end of logger operations block)

    // ---- commands
    // Runs the handler of a command of the document's command table; FALSE when the
    // document has no handler for that id.
    BOOL OnCommand(UINT id);
    // The name of the document's handler of a command, nullptr when it has none.
    static const char* CommandHandlerName(UINT id);
    static std::vector<UINT> CommandIds();

    // The main frame's status bar.
    void SetStatusText(const std::string& text);

    // The alarm-plot combo box of the main tool bar changed its selection.
    void OnAlarmPlotSelected();

    // ---- communication view
    // WM_REALTIME_READING: the set-up dialog of the main model refreshes its alarm-level
    // texts while it is open.
    void RefreshSetupDialog() override;

    // Command handlers.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileSaveAll();
    void OnFileSaveProject();
    void OnDisplayProperties();
    void OnExportSettings();
    void OnTimeZoneSettings();
    void OnResetTimeAndDate();
    void OnFilePrint();
    void OnLogOff();
    void OnGraphProperties();
    void OnExportToExcel();
    void OnGraphZoom();
    void OnGraphAutoscale();
    void OnGraphCrop();
    void OnCopyGraph();
    void OnDewPointInternal();
    void OnDewPointExternal();
    void OnShowAnnotations();
    void OnAddAnnotation();
    void OnMoveAnnotations();
    void OnEditAnnotationCaption();
    void OnDeleteAnnotation();
    void OnPlotSync();
    void OnLoggerSetup();
    void OnLoggerDownload();
    void OnLoggerRun();
    void OnLoggerStop();
    void OnIRPrintSettings();
    void OnSetCelsius();
    void OnSetFahrenheit();
    void OnCalibration();
    void OnDefineNewSensors();
    void OnComSetup();
    void OnSetTables();
    void OnSetSerialNumber();
    void OpenDailyDownloadSettings();
    void OnRepeaterSetup();
    void OnReceiverBeeper();
    void OnConnectModem();
    void OnDisconnectModem();
    void OnDataReport();
    void OnLoggerReport();
    void OnAnalysisParameters();
    void OnHistogram();
    void OnF0();
    void OnStatistics();
    void ToggleTemperatureUnit();
    void OnShowAlarmLevels();
    void OnHelpContents();
    void OnLogFileSettings();

private:
    QWidget* FrameOf(QWidget* view) const;
    const CSensorCalibration& Calibration() const;
    // Loads a file into the tree; data sets that came from the same file before are taken
    // out once the new ones are in. FALSE (nothing changed) when the file cannot be read.
    BOOL LoadReplacing(const std::string& path, CCorvantaFile& file);
    // Takes a plot off the graph and the table when they show it.
    void TakePlotOffViews(CDataTreeBranch* plot);
    // Graph > Dew Point > Internal Temperature (internal) or External Temp.
    void OnDewPoint(BOOL internal);
    // The graph's slot for the plot (-1 without a graph), made for that channel; false, and
    // the user told, when all eight slots are in use.
    static bool ClaimGraphSlot(CGraphView* graph, CDataTreeBranch& plot, short channel, short& slot);
    // TRUE when the table shows a column and its first column's plot starts elsewhere.
    BOOL StartDiffersFromTable(const CDataTreeBranch& plot) const;
    // After a save: the unsaved-data flag clears unless a data set never written remains.
    void ClearDataChangedIfAllSaved();
    // The save of the Open questions' Yes: all data as a project.
    BOOL SaveAllAsProject();
    // Every start time moves by that many hours (a change of the settings' time zone).
    void ShiftStartTimes(int hours);
    // The plot's own start (the unaligned one while the table aligns it) becomes start.
    void SetOwnStartTime(CDataTreeBranch& plot, const CPreciseTime& start);
    void AddToRecentFiles(const std::string& path);

    std::string Title;
    BOOL Modified = FALSE;
    std::vector<QPointer<QWidget>> Views;
};
