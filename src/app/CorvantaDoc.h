#pragma once
// The program's one document. It owns the settings and the data tree, keeps pointers to
// the four views, lays the views out inside the main window, and handles every command of
// the main menu and the main tool bar (CMainFrame routes them here).
//
// The protocol engine, the logger set-up dialogs and the USB port window join the
// document as their own work lands; until then the commands that need them are shown
// disabled by the main frame.
#include "app/MsgDialog.h"
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "logger/CommView.h"
#include "platform/Types.h"
#include "storage/Settings.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class CCommViewHost;
class CDataTreeView;
class CGraphView;
class CMainFrame;
class CTableView;

// One electronic signature of a report.
struct SignatureInfo {
    std::string GroupName;
    std::string UserName;
    CPreciseTime SignTime;
};

class CCorvantaDoc : public QObject, public ICommViewClient {
    Q_OBJECT
public:
    CCorvantaDoc();
    ~CCorvantaDoc() override;
    CCorvantaDoc(const CCorvantaDoc&) = delete;
    CCorvantaDoc& operator=(const CCorvantaDoc&) = delete;

    // ---- members, in the order they are built
    BYTE BrisolaneWasFound = 0;
    CPreciseTime ReportTime;
    CMsgDialog BusyMessage;                       // hidden status window of the text logs
    CDataTreeBranch* ReportDataSets[6] = {};
    WORD ReportDataSetCount = 0;
    SignatureInfo Signatures[2];
    int SignatureCount = 0;
    BYTE CommandPending = 0;
    BYTE DataChanged = 0;                         // data not saved
    BYTE AwaitingFirstSamples = 1;
    BYTE DetectionStarted = 0;
    BYTE ConnectionPath = 0;
    BYTE CradleAnswered = 0;
    BYTE LoggerAnswered = 0;
    BYTE WirelessUnitAnswered = 0;
    DWORD DefaultZoomActive = 0;
    CSettings Settings;
    std::string ExportListSeparator = ",";
    std::string ExportDecimalPoint = ".";
    BYTE CradleSearchTicks = 0;
    BYTE CommandTimerRunning = 0;
    CDataTreeList DataTree;
    BYTE GraphFormatChanged = 0;                  // line formats of the graph changed
    CCommView* CommView = nullptr;                // owned by its hidden child window
    QPointer<CTableView> TableView;
    QPointer<CGraphView> GraphView;
    BYTE AlarmLevelsShown = 0;
    QPointer<CDataTreeView> DataTreeView;
    BYTE PortWasConnected = 0;
    BYTE DirectPathTicks = 0;
    BYTE CurrentLoggerOperation = 0;
    BYTE DailyStatusShown = 0;
    std::string CommandLineFile;
    std::string CurrentFileName;
    std::string DateFormatPattern;
    std::string ExportDateFormat;
    short DateFormatPatternLength = 0;
    CPreciseTime DailyDayBoundary;
    BYTE DailyTimerArmed = 0;
    std::string DailyFileName;
    DWORD SerialNumberToSet = 0;
    BYTE SerialNumberExParameter = 0;

    // Saving and opening.
    BYTE ProjectDataLoaded = 0;
    std::string LastSavedFile;
    std::string OpenFilePath;
    std::string OpenFileName;
    std::string OpenFileExt;

    // The modem line is up. The protocol engine owns this state once it is built; until
    // then nothing sets it but the tests.
    BYTE ModemConnected = 0;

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

    // Lays the data map, graph and table frames out in a client area of cx x cy.
    void ArrangeViews(int cx, int cy);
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

    // ---- data
    // Clears every data set, asking to save changed data first when ask is TRUE; FALSE
    // when the user cancelled or the save failed (the data are then kept).
    BOOL ClearData(BOOL ask);
    // Saves every data set into its own data file; TRUE when nothing was left unsaved.
    virtual BOOL SaveAll();
    // Saves one data set (or all data as a project); FALSE when nothing was written.
    BOOL SaveData(BOOL showDialog, CDataTreeBranch* dataSet, BOOL project, int spare, BYTE kind);
    // Opens OpenFilePath.
    void OpenDataFile();
    // Opens the file named on the command line, once, at start-up.
    void OpenCommandLineFile();

    // ---- commands
    // Runs the handler of a command of the document's command table; FALSE when the
    // document has no handler for that id.
    BOOL OnCommand(UINT id);
    // The name of the document's handler of a command, nullptr when it has none.
    static const char* CommandHandlerName(UINT id);
    static std::vector<UINT> CommandIds();

    // The alarm-plot combo box of the main tool bar changed its selection.
    void OnAlarmPlotSelected();

    // ---- communication view
    void OnCommViewTimer(UINT id) override;
    void OnCommViewMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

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
    void SetStatusText(const std::string& text);

    std::string Title;
    BOOL Modified = FALSE;
    std::vector<QPointer<QWidget>> Views;
};
