#pragma once
// The graph window's view: the program's graph control with up to eight data plots, each
// in a plot slot. Inside the control the data plot of slot s is plot s + 3 (plots 1 and 2
// are the alarm-level lines), named with its number, on Y axis s + 2; axis 1 is the time
// axis, whose positions are sample numbers turned into dates and times by an exact time
// mapping. Axis 2 stands on the left, axis 3 on the right, the others are hidden.
//
// The view sees the document and the main window only through the interfaces it is given
// (app/ViewDocumentInterface.h, app/ViewFrameInterface.h): it reads the settings and the
// data tree, keeps the state of the graph's commands in the main window, and tells the
// document which plots it shows. It never drives the data map or the table.
//
// Slots point at records of the document's data tree. The tree keeps each record at a
// stable address for as long as it holds it (adding records never moves one), and the
// document takes a plot off the graph before it removes the plot from the tree, so a
// slot's pointer is valid while the slot is in use.
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "core/RangeStatistics.h"
#include "platform/Timer.h"
#include "platform/Types.h"

#include <QCursor>
#include <QFont>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CGraphControl;
class CGraphFrame;
class CGraphPlot;
class CSettings;
class CStatisticsBar;
class IViewDocument;
class IViewFrame;
class QPainter;
class QPrinter;
class QVBoxLayout;
struct GraphPrintLayout;
struct StatisticsColumnsStruct;

// The document's text writer as the export hands it the plots: their ids in slot order and
// the path chosen; TRUE when the file was written.
using GraphTextExporter = std::function<BOOL(const std::vector<DWORD>& plotIds, const std::string& path)>;

constexpr UINT TIMER_GRAPH_REFRESH = 1;
constexpr UINT GRAPH_REFRESH_PERIOD_MS = 100;

// The label format of a temperature axis in Fahrenheit as the slot records it, and the
// transform the axis is given: v x 1.8 + 32 with 1.8 taken as a single-precision value.
constexpr const char* FAHRENHEIT_FORMAT_TEXT = "*1.8+32";
constexpr const char* FAHRENHEIT_AXIS_FORMAT = "*1.7999999523162842+32";
constexpr const char* TIME_AXIS_CAPTION = "Time";
constexpr const char* SELECT_PLOT_FIRST_MESSAGE = "Please first select a plot.";
// The fill colour of the histogram's bar under cursor 1 (light blue).
constexpr COLORREF HISTOGRAM_HIGHLIGHT_COLOUR = MakeRgb(155, 205, 255);

// FindCursorStartPoint: no sample to put a cursor on.
constexpr int CURSOR_POINT_NONE = -999;
constexpr const char* NO_CURSOR_POINT_MESSAGE =
    "No sample of the plot lies in the time range shown: the cursor cannot be placed there.";

// The graph tool bar's commands (they go to the graph view).
constexpr UINT ID_GRAPHBAR_ADD_ANNOTATION = 3917;
constexpr UINT ID_GRAPHBAR_MOVE_ANNOTATION = 3918;
constexpr UINT ID_GRAPHBAR_ZOOM_IN = 3866;
constexpr UINT ID_GRAPHBAR_PAN = 3871;
constexpr UINT ID_GRAPHBAR_AUTOSCALE = 3878;
constexpr UINT ID_GRAPHBAR_CURSOR = 3900;
constexpr UINT ID_GRAPHBAR_SECOND_CURSOR = 3931;
constexpr UINT ID_GRAPHBAR_PROPERTIES = 3877;

// Axis zones of the control (HitTestAxisZone).
constexpr short AXIS_ZONE_NONE = 0;
constexpr short AXIS_ZONE_TIME = 1;
constexpr short AXIS_ZONE_LEFT = 2;
constexpr short AXIS_ZONE_RIGHT = 3;

// Virtual-key codes of the control's key events.
constexpr short VK_LEFT_ARROW = 0x25;
constexpr short VK_RIGHT_ARROW = 0x27;

// One step of the zoom stack: the time-axis range and the Y range of each slot (entries of
// slots not in use are undefined).
struct ZoomDataStruct {
    double XMinimum = 0.0;
    double XMaximum = 0.0;
    double YMinimum[8] = {};
    double YMaximum[8] = {};
};

// A plot cut by Crop: the slot and the samples first..last it keeps.
struct PlotCropStruct {
    short Slot = -1;
    int First = 0;
    int Last = 0;
};

// One plot slot of the graph (and the record of the time axis).
struct GraphPlotInfo {
    short ChannelIndex = -1;               // download channel the slot was made for; the data map stores the plot's channel word
    CDataTreeBranch* Branch = nullptr;     // the plot shown; null while a download's slot is not filled
    short PlotNumber = 0;                  // number of the slot's plot in the control, 0 none
    int PlottedCount = 0;                  // samples sent to the control plot
    std::string Caption;                   // axis caption (the time-axis record's "Time")
    BOOL Autoscale = 1;                    // the record's axis scales to its data
    double Minimum = 9999999.0;            // last range set on the record's axis
    double Maximum = -99999999.0;
    BOOL GridLines = 0;                    // grid lines on the record's axis
    GraphLinesInfoStruct LineFormat;       // line and marker format of the slot
    short Decimals = 2;                    // decimals of the Y-axis labels (the plot's format word)
    std::string FormatText;                // temperature label format last applied ("*1.8+32" or empty)
    int ScannedCount = 0;                  // samples already taken into the autoscale range
    short DewPartner = -1;                 // slot of the other plot of a dew-point pair
};

class CGraphView : public QWidget, public CTimerHost {
    Q_OBJECT
public:
    static constexpr int MAX_PLOTS = 8;

    // The document outlives the view.
    explicit CGraphView(IViewDocument* document, QWidget* parent = nullptr);
    ~CGraphView() override;

    COLORREF DefaultColours[MAX_PLOTS] = {0x0000FF, 0x399350, 0xFF00FF, 0x800080,
                                          0xFF0000, 0x00B700, 0x3E9EFF, 0x008080};
    BYTE ControlReady = 0;                 // the first update ran
    GraphPlotInfo Plots[MAX_PLOTS];
    GraphLinesInfoStruct LineFormats[MAX_PLOTS + 1];  // per slot, the ninth for the time axis
    short PlotCount = 0;                   // slots in use, 0 to 8
    GraphPlotInfo TimeAxisInfo;            // record of the time axis (axis 1)
    short CursorCount = 0;                 // cursors shown: 0, 1 or 2
    short ActiveAxis = 3;                  // the Y axis the right-hand axis zone acts on
    short ShownAxis = 3;                   // the extra Y axis made visible for cursor 1's plot
    int DragX = 0;                         // last mouse position of an axis drag
    int DragY = 0;
    BYTE AxisDrag = 0;                     // an axis drag is under way
    int CursorStartPoint = 0;              // where a cursor is put when it is shown
    short CursorStartPlot = 0;             // control plot cursor 1 is put on (0: none clicked)
    std::vector<ZoomDataStruct> ZoomStack; // the ranges before each zoom, the newest last
    int ZoomPlotCount = 0;                 // data plots when the zoom mode began
    short ZoomState = 3;                   // 0: a zoom drag may begin; 3: none under way
    BYTE ZoomMode = 0;
    BYTE PanMode = 0;
    BYTE MoveAnnotationMode = 0;
    short CursorPlots[2] = {-1, -1};       // per cursor: 0 shown, -1 not
    DWORD ShownSessionItem = 0;            // data-map item (Id) of the data set whose plots are shown
    DWORD AlarmLevelsDataSetId = 0;        // Id of the plot whose alarm lines are shown, 0 none
    std::vector<short> AlarmComboPlots;    // slot of each entry of the alarm-plot combo box
    short TemperatureDecimals = 2;
    short HumidityDecimals = 1;
    short OtherDecimals = 2;
    BYTE AnnotationsShown = 1;
    BYTE BarGraphMode = 0;                 // the control holds the bar-graph template
    BYTE ProgressiveDisplay = 0;
    BYTE RefreshTimerRunning = 0;
    BYTE FitPending = 0;                   // plot data were re-sent while the refresh timer ran
    BYTE StatisticsShown = 0;
    std::string Caption;                   // the graph's caption
    QFont InfoBarFont;                     // "Tahoma" 8.5 points: the information bar's texts

    CGraphControl& Graph() const { return *GraphCtrl; }
    // The graph frame the view sits in; nullptr outside one.
    CGraphFrame* ParentFrame() const;

    // The first update: an empty graph with its commands off, the time axis labelled by the
    // settings; then the document is told the graph is there.
    void OnInitialUpdate();

    // ---- slots and line formats
    void ResetLineFormats(BOOL all, short slot);
    void ResetTimeAxisInfo();
    // Every slot takes the six format fields of LineFormats[s] and a colour: the plot's
    // colour (PlotColour, but type 15 as any other type) or, without a plot,
    // LineFormats[s]'s; the time-axis record takes the ninth format.
    void ApplyLineFormats();
    // The settings' scale range of a sensor type; 0 to 10 for type 16 and above.
    void GetScaleRange(WORD sensorType, double* pMin, double* pMax) const;
    // A fixed range of a sensor type below 16 becomes the range its plots are shown with
    // (stored and saved by the document); other types have none.
    void SetScaleRange(WORD sensorType, double min, double max);
    // Among the plots shown: the last of type 1 or 15, of type 2 and of type 4, 10 or 11
    // (an output keeps its value when there is none), and the dew-point plot of the data
    // set of slot 0's plot (nullptr when none). Null outputs are skipped.
    void GetDewPointPlots(CDataTreeBranch** temperature, CDataTreeBranch** humidity,
                          CDataTreeBranch** externalTemperature, CDataTreeBranch** dewPoint) const;
    // The plot and sample range an analysis works on: with two cursors the samples
    // between them on cursor 1's plot; with one cursor the visible time range of its plot;
    // with none the visible range of slot 0's plot, asking "Please first select a plot."
    // when more than one slot is in use. first, last -1 and no plot when there is none.
    void GetSelectedPlot(int* pFirst, int* pLast, CDataTreeBranch** ppPlot);
    // The Lines page applied its formats: the document offers to save when closing.
    void NoteGraphFormatChanged();
    // The plot's Displayed byte and its check image in the data map (the document's).
    void MarkPlotShown(DWORD plotId, BYTE shown);
    // The slot that shows the plot, -1 when none.
    short FindPlotSlot(DWORD plotId) const;
    void SetProgressiveDisplay(BOOL on);
    void StartRefreshTimer();
    void StopRefreshTimer();
    void OnTimer(UINT id) override;
    void UpdateDewPointCommands();

    // ---- building the graph
    // Takes every plot off the graph (each plot's Displayed byte and check image cleared)
    // and the caption; with resetSlots the slots are emptied and ShownSessionItem cleared.
    void ClearGraph(BOOL resetSlots);
    // Loads the standard (FALSE) or bar-graph (TRUE) template; a change clears the graph.
    void LoadGraphTemplate(BOOL barGraph);
    // Claims a slot for the plot (null: a slot for download channel channelIndex): the slot
    // that already shows the plot, else the next free one with its control plot and axis.
    // -1 when all eight are in use: nothing is added.
    short CreateGraph(CDataTreeBranch* plot, short channelIndex);
    // Sends the plot held in the slot to the control (a slot outside the used ones, or
    // without a plot or values, shows nothing).
    void AddPlot(short slot, BOOL fitTime);
    // Puts the plots of a download (indexed by channel) into the slots that
    // CreateGraph(NULL, channel) made; the refresh sends their samples.
    void AddPlotFromDocument(CDataTreeBranch** plots, short count);
    void FormatPlot(int slotFrom1, BOOL applyScale);
    // The plot's own line format (and, when it has one, its label format) into the slot.
    void CopyDisplaySettings(const CDataTreeBranch& plot, short slot);
    void ApplyPlotFormat(int slotFrom1);
    // Takes a plot off the graph (slot -1: found by its Id); the later slots move down and
    // the control's plots and axes are made again from the slots.
    void RemovePlot(DWORD plotId, short slot);
    void EnableGraphCommands(BOOL enable);
    void FillAlarmPlotCombo();
    void ShowAlarmLevelsForSensor(DWORD plotId);
    void SetGraphCaption(const std::string& caption);

    // The colour a plot is drawn in, and the caption of its axis.
    static COLORREF PlotColour(const CDataTreeBranch& plot);
    static std::string AxisCaptionOf(const CDataTreeBranch& plot);
    // The graph's caption for a recording: "Comment: ", the comment, five blanks and
    // "S/N: " with the serial number ("N/A" for none).
    static std::string GraphCaptionOf(const std::string& comment, DWORD serialNumber);
    // ".##" for 2 decimals.
    static std::string DecimalsFormat(short decimals);

    // ---- axes, time axis, temperature unit
    // bAxisFormat: the time axis's label-format text for start and interval ("*1" in the
    // bar graph). Else mode 1: the time of sample sampleIndex in the date format of the
    // settings (format 4 when fourDigitYear); any other mode "".
    std::string FormatTimeAxis(const CPreciseTime& start, WORD intervalSeconds, BYTE axisFormat, short mode,
                               int sampleIndex, BYTE fourDigitYear) const;
    double GetAxisMinimum(short axis) const;
    double GetAxisMaximum(short axis) const;
    void AddAxis(BOOL visible);
    void SetAxisColour(short axis, COLORREF colour);
    void SetAxisCaption(short axis, const std::string& caption);
    // A contact plot's axis shows its open text at 0 and its close text at 1; any other
    // plot's axis shows numbers.
    void SetAxisValuePairs(int slot);
    // °C or °F labels and captions on the temperature axes of slots 0 to slot (-1: all).
    void SetTemperatureUnit(BOOL celsius, short slot);
    void UpdateDisplayProperties(short temperatureDecimals, short humidityDecimals, short otherDecimals,
                                 BOOL apply);
    void UpdateTimeAxis(BOOL force);
    void RefreshPlotData(GraphPlotInfo slotCopy, short slot);
    // The default zoom window on the day of the first visible sample.
    void ShowTimeRange();
    // The moments of the time axis's ends: slot 0's start time plus its interval times the
    // whole sample positions of the axis minimum and maximum. FALSE without a plot in slot 0.
    BOOL GetVisibleTimeRange(CPreciseTime& minimum, CPreciseTime& maximum) const;
    // A sample position of the time axis as a whole number of samples (toward zero, within
    // +-1e12).
    static std::int64_t WholeSamples(double position);

    // ---- ranges
    void AutoscaleAxis(short axis, int first, int end);
    static void ScanRange(const FloatArray* values, int first, int end, float* pMin, float* pMax);
    void FitTimeAxis();
    void SetAxisRange(short axis, double min, double max);
    // Only the maximum; the minimum stays.
    void SetAxisMaximum(short axis, double max);
    void ApplyScale(int slotFrom1);
    // Every Y axis to its data with a margin, the time axis to every sample.
    void AutoscaleAll();

    // ---- mouse modes, zoom stack, crop (GraphViewModes.cpp)
    void ToggleZoomMode();
    void TogglePanMode();
    // Push: the ranges before a zoom (a step equal to the newest is not added again); pop:
    // back to the newest step. After the number of plots changed, the zoom mode is left.
    void UpdateZoomStack(BOOL push);
    // The track mode the modes imply: 6 zooming, 3 panning, 9 moving annotations, 2 with
    // cursor 1 shown, else 1.
    short ImpliedTrackMode() const;
    // The cuts Crop makes: each shown plot with a sample in the visible time window, cut
    // to the samples inside it. Read before the table gives aligned plots their own times.
    std::vector<PlotCropStruct> CropCuts() const;
    // Cuts the plots to the visible time window for good (the data in the document change);
    // TRUE when a plot was cut. The caller refills the table.
    BOOL Crop();
    BOOL Crop(const std::vector<PlotCropStruct>& cuts);

    // The control's events.
    void OnGraphMouseDown(short button, short shift, int x, int y);
    void OnGraphMouseMove(short button, short shift, int x, int y);
    void OnGraphMouseUp(short button, short shift, int x, int y);
    void OnGraphDblClick();
    void OnPlotMouseDown(short plotIndex, int pointIndex);
    // The axis zone at a position of the control: AXIS_ZONE_...
    short HitTestAxisZone(int x, int y) const;
    void DragAxis(short button, short shift, int x, int y);
    // The mouse pointer over a position of the control in the current mode.
    QCursor PointerAt(int x, int y) const;

    // ---- the graph tool bar (its frame asks the view for its commands)
    void OnGraphBarCommand(UINT id);
    // FALSE while the graph properties are not offered by the main window.
    BOOL GraphPropertiesOffered() const;

    // ---- cursors and read-out (GraphViewCursors.cpp)
    void UpdateCursorReadout();
    // The read-out as the information bar shows it.
    const std::string& CursorReadout() const { return ReadoutText; }
    // Where cursor c (1 or 2) is put on the plot of slot slotFrom1 (cursor 2: on cursor
    // 1's plot, after cursor 1); CURSOR_POINT_NONE without a sample in the window shown.
    int FindCursorStartPoint(short slotFrom1, short cursor) const;
    // One step of none -> cursor 1 -> both -> none.
    void CycleCursors();
    void OnDisplayCursor();
    void OnToggleSecondCursor();
    void HideSecondCursor();
    void OnGraphKeyDown(short keyCode);
    void MoveCursor(BOOL right);
    void RemoveCursors();
    void OnCursorChange();
    // The X positions of the two cursors; FALSE unless both are shown.
    BOOL GetCursorRange(double& first, double& second) const;
    // The slot (from 0) of the plot cursor 1 stands on, -1 when none or an alarm line.
    short CursorSlot() const;
    // The sample cursor n (1 or 2) stands on, -1 while it is hidden; its plot is cursor 1's
    // (CursorSlot). CursorsMoved tells when either changes.
    int CursorIndex(short n) const;

    // ---- annotations, alarm lines, gaps (GraphViewAnnotations.cpp)
    void AddAnnotation();
    void AddAnnotationAt(short slot, int pointIndex);
    // Draws (and with isNew first stores) an annotation of the slot's plot at the sample.
    void PlaceAnnotation(int pointIndex, short slot, const std::string& caption, BYTE isNew);
    void DrawAnnotation(CGraphPlot* plot, int pointIndex, const std::string& caption, double x, double y);
    void DrawPlotAnnotations(short slot);
    void ClearDrawnAnnotations();
    // The gap marks and, while annotations are shown, the captions, drawn again.
    void RedrawAnnotationsAndGaps();
    void RedrawPlotGaps();
    void DrawPlotGap(short slot, int first, int last);
    int FindAnnotation(short slot, DWORD pointIndex) const;
    void EditAnnotationCaption(short slot, DWORD pointIndex);
    void DeleteAnnotation(short slot, DWORD pointIndex);
    void ToggleAnnotations();
    void ToggleMoveAnnotationMode();
    void SetMoveAnnotationMode(BYTE on);
    void OnAnnotationChange(short annotation, bool tracking);
    void OnAnnotationMoved(short annotation);
    // comboIndex: an entry of the alarm-plot combo box.
    void ShowAlarmLevels(short comboIndex, BOOL show);
    void DrawAlarmLines(short slot, float high, float low);

    // ---- the statistics bar's place: a widget below the graph control
    // The view takes the widget (hidden) into its layout under the control.
    void AttachStatisticsBar(QWidget* bar);
    QWidget* StatisticsBar() const { return StatisticsBarWidget; }
    // Shows or hides the attached bar, height pixels high when shown; StatisticsShown and
    // the main window's Statistics check follow.
    void SetStatisticsBarShown(BOOL shown, int height);

signals:
    // The cursors were shown, hidden or moved (by the mouse, the keys or a command).
    void CursorsMoved();
    // The time window shown changed (a range set, a zoom, pan or axis drag ended).
    void ShownRangeChanged();
    // The temperature unit of the axes changed.
    void TemperatureUnitChanged();

public:

    // ---- the statistics bar and the histogram's bar (GraphStatistics.cpp)
    // Shows the bar with that many rows (STATISTICS_KEEP_ROWS: the rows remembered) under
    // the graph, or hides it; StatisticsShown and the commands' check mark follow.
    void ShowStatisticsBar(BOOL show, WORD rows);
    // The statistics of the shown plots over GetStatisticsRange into the bar, shown with
    // its rows (no height when no plot takes part); nothing while it is off and no plot
    // takes part.
    void UpdateStatistics();
    // The view's own bar, which it puts into the place above at construction.
    CStatisticsBar* OwnStatisticsBar() const { return StatsBar; }
    // Histogram: the bar of point i (its X values times, heights values) drawn filled in
    // light blue on the axes of the slot's plot, by the reserved annotation 1 (cursor 1's
    // read-out calls it with cursor 1's point index).
    void HighlightHistogramBar(const FloatArray& times, const FloatArray& values, short slot, int i);
    // The per-block summaries of the shown plots' samples; a plot whose samples were
    // replaced is forgotten (AddPlot and RemovePlot do it).
    CPlotSummaries& Summaries() { return StatisticsSummaries; }

    // ---- printing, copying and the text export (GraphOutput.cpp)
    // With forImage every Y axis is shown, axes 4, 6 and 8 beside axis 2 on the left and
    // 3, 5, 7 and 9 on the right; without, the normal display: the axes from 3 on stand
    // on the right and only ShownAxis of them is visible.
    void ArrangeAxesForImage(BOOL forImage);
    void PlaceAxis(short axis, BOOL normalSide, BOOL visible);
    // The plots of the slots in use, in slot order.
    std::vector<const CDataTreeBranch*> ShownPlots() const;
    // The X range (sample positions) the statistics bar and the printed statistics cover:
    // the two cursors' positions when both are shown, else the visible time axis.
    void GetStatisticsRange(double& a, double& b) const;
    // The columns of the shown plots over GetStatisticsRange in the unit and with the MKT
    // parameters of settings (without settings: Celsius and the default parameters).
    void BuildShownStatistics(const CSettings* settings, StatisticsColumnsStruct& columns,
                              CPlotSummaries* summaries) const;
    // File > Print with the graph chosen: the print dialog on printer, then the graph on
    // one page, with the statistics box while StatisticsShown. A refused job or page is
    // reported with "Printing failed.".
    void PrintGraph(QPrinter& printer, const CSettings& settings);
    // The page itself, on the printer as it is set; FALSE when the printer refused it.
    BOOL PrintGraphPage(QPrinter& printer, const CSettings& settings);
    // The statistics box of the printed page: FALSE (no box) while the bar is off; else the
    // bar's columns over the bar's range.
    BOOL GetPrintedStatistics(const CSettings& settings, StatisticsColumnsStruct& columns) const;
    void DrawStatisticsBox(QPainter& painter, const GraphPrintLayout& layout,
                           const StatisticsColumnsStruct& columns) const;
    // Graph > Copy Graph: the graph with every Y axis, as SVG and PNG; a clipboard that
    // does not take it is reported with "The graph could not be copied to the clipboard.".
    BOOL CopyGraphToClipboard();
    // Graph > Export Graph to Excel: the file is chosen in the data folder (the proposed
    // name from the data file opened last, else "Download" and the time), then the plots
    // of the slots go to exportToText with the absolute path chosen.
    void ExportToCSV(CSettings& settings, const std::string& openedFileName, const GraphTextExporter& exportToText);

protected:
    // The control changed size: the captions are placed again at their pixel offsets.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The time axis labelled from start and interval (the bar graph: "*1"), and emptied.
    void SetTimeAxisFormat(const CPreciseTime& start, WORD intervalSeconds);
    void ClearTimeAxisFormat();
    // Adds the control plot and axis of slot k (CreateGraph's and RemovePlot's common part).
    void MakeControlPlot(short k);
    void SetPlotColour(short k);
    void RestoreCaptionFromSlot0();
    BOOL Celsius() const;
    short DateFormat() const;
    const CSettings* Settings() const;
    IViewFrame* Frame() const;
    void ConnectControl();
    // Leaves the zoom mode with the control in that track mode.
    void LeaveZoomMode(short trackMode);
    void LeavePanMode(short trackMode);
    void UpdatePointer();
    // The control's ranges after the mouse changed them, into the slot records.
    void KeepMouseRanges();
    // The read-out's pieces.
    std::string ValueText(const CDataTreeBranch& plot, double value, bool withUnit) const;
    void SetReadout(const std::string& text);
    void EnableAnnotationCommands(BOOL enable);
    // Pixel scales of the slot's axes: axis units per pixel; FALSE for an area too small.
    BOOL PixelScales(short slot, double& ux, double& uy) const;

    IViewDocument* Document = nullptr;
    CGraphControl* GraphCtrl = nullptr;
    CStatisticsBar* StatsBar = nullptr;
    CPlotSummaries StatisticsSummaries;
    QVBoxLayout* Layout = nullptr;
    QWidget* StatisticsBarWidget = nullptr;
    std::string ReadoutText;
    int PressX = 0;                        // where the last mouse press was, in the control
    int PressY = 0;
    QCursor ZoomPointer;
};
