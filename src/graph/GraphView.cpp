/*
 * Keeps the shown plots in a fixed row of slots and drives the chart control from them. Slot k
 * belongs to axis k + 2 and control plot k + 3, and much of the code counts on that numbering.
 * CreateGraph fills a slot and makes its control plot and axis, AddPlot sends the samples, and the
 * refresh timer sends what arrives later through UpdateTimeAxis; RemovePlot closes the gap and
 * builds the control's plots anew. Time ranges go through SetAxisRange, whose signal the
 * statistics bar follows.
 */
#include "graph/GraphView.h"

#include "app/ViewDocumentInterface.h"
#include "app/ViewFrameInterface.h"
#include "core/CommonHelpers.h"
#include "graph/GraphBarImages.h"
#include "graph/GraphFrame.h"
#include "graph/StatisticsBar.h"
#include "graph/control/GraphControl.h"
#include "platform/Prompts.h"
#include "storage/ContactTexts.h"
#include "storage/Settings.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char* DEGREES_CELSIUS = "\xC2\xB0" "C";
constexpr const char* DEGREES_FAHRENHEIT = "\xC2\xB0" "F";
constexpr COLORREF AXIS_GRID_COLOUR = 0xFFE6CC;

// These types show an open and a close text on their axis instead of numbers, and their caption
// carries no unit.
bool IsContactType(WORD type) { return type == 3 || type == 5; }

GraphLinesInfoStruct DefaultLineFormat(COLORREF colour)
{
    GraphLinesInfoStruct format;
    format.LineColor = colour;
    format.LineStyle = 1;
    format.LineWidth = 1;
    format.LineVisible = 1;
    format.MarkerColor = 0;
    format.MarkerStyle = 0;
    format.MarkersVisible = 0;
    return format;
}

// A slot emptied: its range, plot and counts back to their start, its channel kept.
void ResetSlot(GraphPlotInfo& slot, short k)
{
    // The minimum starts above the maximum, so the slot holds no usable range until one is stored.
    slot.Minimum = 9999999.0;
    slot.Maximum = -99999999.0;
    slot.Branch = nullptr;
    slot.PlottedCount = 0;
    slot.Autoscale = 1;
    slot.GridLines = k == 0 ? 1 : 0;
    slot.Decimals = 2;
    slot.FormatText.clear();
    slot.ScannedCount = 0;
}

}  // namespace

CGraphView::CGraphView(IViewDocument* document, QWidget* parent)
    : QWidget(parent), Document(document), ZoomPointer(ZoomModeCursor())
{
    GraphCtrl = new CGraphControl(this);
    Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(GraphCtrl, 1);
    ResetLineFormats(TRUE, 0);
    for (short k = 0; k < MAX_PLOTS; ++k)
        Plots[k].GridLines = k == 0 ? 1 : 0;
    TimeAxisInfo.GridLines = 1;
    InfoBarFont = QFont("Tahoma");
    InfoBarFont.setPointSizeF(8.5);
    // The statistics bar in its place under the control, in the information bar's font;
    // while it is shown it follows every change of the cursors, the range shown and the unit.
    StatsBar = new CStatisticsBar(this);
    StatsBar->SetRowFont(InfoBarFont);
    AttachStatisticsBar(StatsBar);
    // The test is needed because UpdateStatistics would switch a hidden bar on.
    const auto refresh = [this] {
        if (StatisticsShown)
            UpdateStatistics();
    };
    connect(this, &CGraphView::CursorsMoved, this, refresh);
    connect(this, &CGraphView::ShownRangeChanged, this, refresh);
    connect(this, &CGraphView::TemperatureUnitChanged, this, refresh);
    ConnectControl();
    GraphCtrl->installEventFilter(this);
}

CGraphView::~CGraphView()
{
    KillTimer(TIMER_GRAPH_REFRESH);
}

const CSettings* CGraphView::Settings() const
{
    // Null without a document; the callers then fall back on Celsius, the default date format or
    // default ranges.
    return Document ? &Document->GetSettings() : nullptr;
}

IViewFrame* CGraphView::Frame() const
{
    return Document ? Document->GetViewFrame() : nullptr;
}

CGraphFrame* CGraphView::ParentFrame() const
{
    return qobject_cast<CGraphFrame*>(parentWidget());
}

BOOL CGraphView::Celsius() const
{
    const CSettings* settings = Settings();
    return settings ? (settings->Celsius != 0 ? TRUE : FALSE) : TRUE;
}

short CGraphView::DateFormat() const
{
    const CSettings* settings = Settings();
    return static_cast<short>(settings ? settings->DateFormat : DefaultDateFormat());
}

// The view has to sit in its frame by now, since the information bar is reached through
// ParentFrame. The document is told last, when the graph is clear and the decimals are set.
void CGraphView::OnInitialUpdate()
{
    ControlReady = 1;
    EnableGraphCommands(FALSE);
    ClearGraph(TRUE);
    if (const CSettings* settings = Settings())
        UpdateDisplayProperties(static_cast<short>(settings->TemperatureDecimals),
                                static_cast<short>(settings->HumidityDecimals),
                                static_cast<short>(settings->ExternalDecimals), TRUE);
    if (CGraphFrame* frame = ParentFrame()) {
        frame->InfoBar->SpareStatic->setFont(InfoBarFont);
        frame->InfoBar->PositionStatic->setFont(InfoBarFont);
    }
    // The document keeps the view, places the main window and lays the views out.
    if (Document)
        Document->GraphViewReady(*this);
}

// ---------------------------------------------------------------------------- slots, formats

void CGraphView::ResetLineFormats(BOOL all, short slot)
{
    if (all) {
        for (int k = 0; k < MAX_PLOTS; ++k)
            LineFormats[k] = DefaultLineFormat(DefaultColours[k]);
        // The entry behind the last slot is the time axis's format; ApplyLineFormats reads it from
        // there.
        LineFormats[MAX_PLOTS] = GraphLinesInfoStruct{0, 0, 0, 0, 0, 0, 0};
    } else if (slot >= 0 && slot < MAX_PLOTS) {
        LineFormats[slot] = DefaultLineFormat(DefaultColours[slot]);
    }
}

void CGraphView::ResetTimeAxisInfo()
{
    // Passing 0 gives the time axis grid lines, as slot 0 has them.
    ResetSlot(TimeAxisInfo, 0);
    TimeAxisInfo.LineFormat = GraphLinesInfoStruct{0, 0, 0, 1, 0, 0, 0};
}

void CGraphView::ApplyLineFormats()
{
    for (short k = 0; k < MAX_PLOTS; ++k) {
        const GraphLinesInfoStruct& format = LineFormats[k];
        GraphLinesInfoStruct& slot = Plots[k].LineFormat;
        // The colour stored in the format counts only for a slot without a branch; a plot's colour
        // follows its sensor type.
        COLORREF colour = format.LineColor;
        if (const CDataTreeBranch* plot = Plots[k].Branch) {
            // A new slot gives type 15 the temperature colour; the formats applied do not.
            colour = plot->SensorType == 15 && plot->DewPointSource == 0 ? COLORREF(0x4B964B) : PlotColour(*plot);
        }
        slot = format;
        slot.LineColor = colour;
    }
    TimeAxisInfo.LineFormat = LineFormats[MAX_PLOTS];
}

void CGraphView::SetScaleRange(WORD sensorType, double min, double max)
{
    if (sensorType < SENSOR_TYPE_COUNT && Document)
        Document->StoreScaleRange(sensorType, min, max);
}

// Each output may be null. The first three are written only when a matching slot is found, so
// callers set them beforehand, and with several matches the last slot wins; dewPoint is cleared
// first.
void CGraphView::GetDewPointPlots(CDataTreeBranch** temperature, CDataTreeBranch** humidity,
                                  CDataTreeBranch** externalTemperature, CDataTreeBranch** dewPoint) const
{
    for (short k = 0; k < PlotCount; ++k) {
        CDataTreeBranch* plot = Plots[k].Branch;
        if (!plot)
            continue;
        const WORD type = plot->SensorType;
        if ((type == 1 || type == 15) && temperature)
            *temperature = plot;
        else if (type == 2 && humidity)
            *humidity = plot;
        else if ((type == 4 || type == 10 || type == 11) && externalTemperature)
            *externalTemperature = plot;
    }
    if (!dewPoint)
        return;
    *dewPoint = nullptr;
    // The dew-point plot is looked up in the document's tree, in the data set of slot 0, and not
    // among the slots.
    if (PlotCount > 0 && Plots[0].Branch && Document) {
        const CDataTreeList& tree = Document->GetDataTree();
        *dewPoint = tree.FindDewPointPlot(tree.GetDataSetId(Plots[0].Branch->Id));
    }
}

// Two cursors select the stretch between them on the first cursor's plot; one cursor selects its
// plot over the shown time range. Without a cursor a single plot is taken, while several make the
// choice unclear and the user is asked. The outputs must not be null; -1, -1 and null mean nothing
// selected.
void CGraphView::GetSelectedPlot(int* pFirst, int* pLast, CDataTreeBranch** ppPlot)
{
    *pFirst = -1;
    *pLast = -1;
    *ppPlot = nullptr;
    // The slot of a cursor: the number in its plot's name, minus 3.
    auto cursorSlot = [this](short cursor) {
        const CGraphCursor* item = Graph().Cursors().Item(cursor);
        const CGraphPlot* plot = item ? item->Plot() : nullptr;
        if (!plot)
            return -1;
        // MakeControlPlot names control plots by their number, so "5" is slot 2. A name that is no
        // number gives -3, which the range check further down rejects.
        return std::atoi(plot->Name().c_str()) - 3;
    };
    double x1 = 0.0;
    double x2 = 0.0;
    int slot = 0;
    if (CursorCount == 2) {
        const CGraphCursor* first = Graph().Cursors().Item(1);
        const CGraphCursor* second = Graph().Cursors().Item(2);
        x1 = first ? first->X() : 0.0;
        x2 = second ? second->X() : 0.0;
        slot = cursorSlot(1);
    } else if (CursorCount == 0 && PlotCount > 1) {
        ShowMessage(SELECT_PLOT_FIRST_MESSAGE);
        return;
    } else {
        x1 = GetAxisMinimum(1);
        x2 = GetAxisMaximum(1);
        slot = CursorCount == 1 ? cursorSlot(1) : 0;
    }
    if (slot < 0 || slot >= PlotCount)
        return;
    CDataTreeBranch* plot = Plots[slot].Branch;
    *ppPlot = plot;
    // A plot without times is still returned, with both indexes left at -1.
    if (plot && plot->Times) {
        *pFirst = FindFirstIndexNotBelow(*plot->Times, x1);
        *pLast = FindFirstIndexNotBelow(*plot->Times, x2);
    }
}

void CGraphView::NoteGraphFormatChanged()
{
    if (Document)
        Document->MarkGraphFormatChanged();
}

// A type outside the table, or a view without settings, gets 0 to 10. Either pointer may be null.
void CGraphView::GetScaleRange(WORD sensorType, double* pMin, double* pMax) const
{
    double lo = 0.0;
    double hi = 10.0;
    const CSettings* settings = Settings();
    if (sensorType < SENSOR_TYPE_COUNT && settings) {
        lo = settings->ScaleRanges[sensorType].Min;
        hi = settings->ScaleRanges[sensorType].Max;
    }
    if (pMin)
        *pMin = lo;
    if (pMax)
        *pMax = hi;
}

void CGraphView::MarkPlotShown(DWORD plotId, BYTE shown)
{
    if (Document)
        Document->PlotShownChanged(plotId, shown);
}

short CGraphView::FindPlotSlot(DWORD plotId) const
{
    for (short k = 0; k < PlotCount; ++k)
        if (Plots[k].Branch && Plots[k].Branch->Id == plotId)
            return k;
    return -1;
}

void CGraphView::SetProgressiveDisplay(BOOL on)
{
    // In this mode UpdateTimeAxis does not raise the counts itself. With the counts at zero,
    // RefreshPlotData sends nothing for a slot until its count has been raised.
    ProgressiveDisplay = on ? 1 : 0;
    if (on)
        for (short k = 0; k < PlotCount; ++k)
            Plots[k].PlottedCount = 0;
}

void CGraphView::StartRefreshTimer()
{
    // RefreshPlotData sets this flag once it has samples to send, so StopRefreshTimer fits the
    // time axis only if something came in between.
    FitPending = 0;
    if (RefreshTimerRunning)
        return;
    // If the timer cannot be had, RefreshTimerRunning stays 0 and a later call tries again.
    if (!SetTimer(TIMER_GRAPH_REFRESH, GRAPH_REFRESH_PERIOD_MS)) {
        ShowMessage(SET_TIMER_FAILED_MESSAGE);
        return;
    }
    RefreshTimerRunning = 1;
}

void CGraphView::StopRefreshTimer()
{
    // A last pass fetches the samples that came in after the last tick.
    UpdateTimeAxis(FALSE);
    if (RefreshTimerRunning)
        KillTimer(TIMER_GRAPH_REFRESH);
    RefreshTimerRunning = 0;
    if (FitPending)
        FitTimeAxis();
}

void CGraphView::OnTimer(UINT id)
{
    if (id == TIMER_GRAPH_REFRESH)
        UpdateTimeAxis(FALSE);
}

void CGraphView::UpdateDewPointCommands()
{
    IViewFrame* frame = Frame();
    if (!frame)
        return;
    bool internal = false;
    bool external = false;
    bool humidity = false;
    for (short k = 0; k < PlotCount; ++k) {
        const CDataTreeBranch* plot = Plots[k].Branch;
        if (!plot)
            continue;
        const WORD type = plot->SensorType;
        internal = internal || type == 1 || type == 15;
        external = external || type == 4 || type == 10 || type == 11;
        humidity = humidity || type == 2;
    }
    // A dew point needs humidity and at least one temperature, internal (types 1 and 15) or
    // external (4, 10 and 11). Without that both commands are switched off and unchecked.
    if ((!internal && !external) || !humidity) {
        for (ViewCommand command : {ViewCommand::DewPointInternal, ViewCommand::DewPointExternal}) {
            frame->EnableViewCommand(command, FALSE);
            frame->CheckViewCommand(command, FALSE);
        }
        return;
    }
    frame->EnableViewCommand(ViewCommand::DewPointInternal, internal);
    if (!internal)
        frame->CheckViewCommand(ViewCommand::DewPointInternal, FALSE);
    frame->EnableViewCommand(ViewCommand::DewPointExternal, external);
    if (!external)
        frame->CheckViewCommand(ViewCommand::DewPointExternal, FALSE);
    if (Plots[0].Branch) {
        // Document is not null here, because Frame() got the frame from it. The check mark follows
        // the dew-point plot's source: 1 internal, 2 external.
        const CDataTreeList& tree = Document->GetDataTree();
        if (const CDataTreeBranch* dew = tree.FindDewPointPlot(tree.GetDataSetId(Plots[0].Branch->Id))) {
            if (dew->DewPointSource == 1)
                frame->CheckViewCommand(ViewCommand::DewPointInternal, TRUE);
            else if (dew->DewPointSource == 2)
                frame->CheckViewCommand(ViewCommand::DewPointExternal, TRUE);
        }
    }
}

// ---------------------------------------------------------------------------- building

COLORREF CGraphView::PlotColour(const CDataTreeBranch& plot)
{
    // The source is tested before the sensor type, so a dew-point plot has its own colour whatever
    // type it carries.
    if (plot.DewPointSource != 0)
        return 0x3E9EFF;
    // A COLORREF holds blue, green, red from the high byte down: 0x0000FF is red and 0xFF0000 is
    // blue.
    switch (plot.SensorType) {
    case 1:
    case 15: return 0x0000FF;
    case 2: return 0xFF0000;
    case 3: return 0xDD22BC;
    default: return 0x4B964B;
    }
}

std::string CGraphView::GraphCaptionOf(const std::string& comment, DWORD serialNumber)
{
    const std::string serial = serialNumber == 0 ? std::string("N/A") : std::to_string(serialNumber);
    return "Comment: " + comment + "     S/N: " + serial;
}

std::string CGraphView::AxisCaptionOf(const CDataTreeBranch& plot)
{
    if (IsContactType(plot.SensorType))
        return plot.Name;
    return plot.Name + "(" + plot.Unit + ")";
}

std::string CGraphView::DecimalsFormat(short decimals)
{
    // Two decimals give ".##" and zero gives a lone point. Values outside 0 to 15 are pulled to
    // the nearer end.
    return "." + std::string(static_cast<std::size_t>(std::clamp<int>(decimals, 0, 15)), '#');
}

// Empties the control; resetSlots decides whether the slots go too. RemovePlot passes FALSE,
// because it builds the control anew from the slots that remain.
void CGraphView::ClearGraph(BOOL resetSlots)
{
    StatisticsSummaries.Clear();
    SetTimeAxisFormat(CPreciseTime::GetCurrentTime(), 10);
    EnableGraphCommands(FALSE);
    RemoveCursors();
    // Has to run before the slots are reset, while they still know which plots were shown.
    for (short k = 0; k < PlotCount; ++k)
        if (Plots[k].Branch)
            MarkPlotShown(Plots[k].Branch->Id, 0);
    ProgressiveDisplay = 0;
    if (resetSlots) {
        for (short k = 0; k < MAX_PLOTS; ++k)
            ResetSlot(Plots[k], k);
        PlotCount = 0;
        ShownSessionItem = 0;
    }
    // Cleared in both modes, so RemovePlot has to find a remaining dew-point pair again
    // afterwards.
    for (GraphPlotInfo& slot : Plots)
        slot.DewPartner = -1;

    CGraphControl& graph = Graph();
    graph.ClearData();
    // Two plots and two axes always stay in the control. That is why the first slot gets control
    // plot 3 and axis 2. Removing from the end keeps the lower numbers as they are.
    while (graph.Plots().Count() > 2)
        graph.Plots().Remove(graph.Plots().Count());
    FitTimeAxis();
    while (graph.Axes().Count() > 2)
        graph.Axes().Remove(graph.Axes().Count());
    SetAxisCaption(1, "");
    SetAxisCaption(2, "");
    if (CGraphAxis* y = graph.Axes().Item(2)) {
        y->Ticks().SetAutoDivisions(true);
        y->ValuePairs().RemoveAll();
    }
    graph.SetCaption("");
    Caption.clear();

    ShowAlarmLevels(0, FALSE);
    if (Document)
        Document->AlarmLevelsHidden();
    ShownAxis = 3;
    ActiveAxis = 3;
    // The bar no longer speaks of plots that left the graph.
    if (resetSlots && StatisticsShown)
        UpdateStatistics();
    ClearDrawnAnnotations();
}

void CGraphView::LoadGraphTemplate(BOOL barGraph)
{
    // Nothing happens when the wanted mode is already on, so the graph is not cleared for each
    // further plot of the same kind.
    if ((barGraph != FALSE) == (BarGraphMode != 0))
        return;
    ClearGraph(TRUE);
    std::string folder = GetApplicationDirectory();
    // The file names below bring their own separator.
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    Graph().ImportStyle(folder + (barGraph ? "\\BarGraph.cwx" : "\\StdGraph.cwx"));
    // Set after ClearGraph, which still has to clear in the old mode, and before
    // SetTimeAxisFormat, which chooses the labels by this flag.
    BarGraphMode = barGraph ? 1 : 0;
    if (!barGraph) {
        RemoveCursors();
        if (CGraphCursor* cursor = Graph().Cursors().Item(1)) {
            cursor->SetX(0.0);
            cursor->SetY(0.0);
        }
    }
    // The template brings its own axes: the time axis is labelled again for the clear graph.
    SetTimeAxisFormat(CPreciseTime::GetCurrentTime(), 10);
}

void CGraphView::SetPlotColour(short k)
{
    CGraphPlot* plot = Graph().Plots().Item(Plots[k].PlotNumber);
    if (!plot)
        return;
    const COLORREF colour = Plots[k].LineFormat.LineColor;
    // A histogram is painted as filled bars, so its colour is the fill; other plots carry theirs
    // in the line.
    if (BarGraphMode)
        plot->SetFillColor(colour);
    else
        plot->SetLineColor(colour);
}

// Adds the control plot of slot k with its axis. Slots have to come in order: slot 0 becomes plot
// 3 on the existing axis 2, slot 1 becomes plot 4 on a new visible axis 3, and later slots get
// hidden axes. The slot's line colour has to be set before the call.
void CGraphView::MakeControlPlot(short k)
{
    CGraphControl& graph = Graph();
    CGraphPlot* plot = graph.Plots().Add();
    if (!plot)
        return;
    const short n = graph.Plots().Count();
    // Set before AddAxis, which takes the colour of the newest plot for the new axis.
    plot->SetLineColor(Plots[k].LineFormat.LineColor);
    if (n - 1 == 2)
        SetAxisColour(2, plot->LineColor());
    else
        AddAxis(n - 1 == 3 ? TRUE : FALSE);
    plot->SetYAxis(graph.Axes().Item(static_cast<short>(n - 1)));
    // GetSelectedPlot and RemovePlot turn this name back into a slot, so it has to stay the plain
    // number.
    plot->SetName(std::to_string(n));
    Plots[k].PlotNumber = n;
    Plots[k].PlottedCount = 0;
}

// Returns the plot's slot, the slot it already has if it is on the graph, or -1 when all slots are
// taken. A null plot reserves a slot for channelIndex, which AddPlotFromDocument fills later; no
// samples are sent here.
short CGraphView::CreateGraph(CDataTreeBranch* plot, short channelIndex)
{
    // A histogram is known by its analysis kind (its source may be gone, or be the first
    // plot of its data set); an F0 result is an ordinary line plot.
    const bool histogram = plot && plot->IsHistogram();
    if (plot) {
        if (histogram)
            LoadGraphTemplate(TRUE);
        else if (BarGraphMode)
            LoadGraphTemplate(FALSE);
    }
    if (BarGraphMode && PlotCount > 0)
        ClearGraph(TRUE);  // a histogram is always alone on the graph
    if (plot) {
        const short shown = FindPlotSlot(plot->Id);
        if (shown >= 0)
            return shown;
    }
    // A ninth plot is refused: no slot is overwritten and the caller tells the user.
    if (PlotCount >= MAX_PLOTS)
        return -1;

    const short k = PlotCount;
    GraphPlotInfo& slot = Plots[k];
    slot.ChannelIndex = channelIndex;
    slot.Branch = plot;
    slot.DewPartner = -1;
    if (plot) {
        // The colour is written into the branch as well, so branch and slot agree.
        plot->LineFormat.LineColor = PlotColour(*plot);
        slot.LineFormat = plot->LineFormat;
    } else {
        slot.LineFormat = LineFormats[k];
    }
    MakeControlPlot(k);

    if (plot && !histogram) {
        // An ordinary plot starts with the fixed range kept in the settings for its sensor type.
        // Histograms and reserved slots scale themselves.
        slot.Autoscale = 0;
        GetScaleRange(plot->SensorType, &slot.Minimum, &slot.Maximum);
    } else {
        slot.Autoscale = 1;
        slot.Minimum = 999999.0;
        slot.Maximum = -999999.0;
    }
    slot.GridLines = k == 0 ? 1 : 0;
    slot.Decimals = 2;
    slot.FormatText.clear();
    slot.ScannedCount = 0;

    // Dew-point pairs: a dew-point plot and its temperature plot name each other.
    if (plot) {
        for (short i = 0; i < k; ++i) {
            const CDataTreeBranch* other = Plots[i].Branch;
            if (!other)
                continue;
            // Both branches have to name each other by id and at least one has to be a dew-point
            // plot. An id of zero means no partner and must not count as a match.
            if ((plot->DewPointSource != 0 || other->DewPointSource != 0) && plot->DewPointPartner != 0 &&
                plot->DewPointPartner == other->Id && plot->Id == other->DewPointPartner) {
                Plots[i].DewPartner = k;
                slot.DewPartner = i;
            }
        }
    }

    // Raised before EnableGraphCommands, whose dew-point check looks only at slots below PlotCount
    // and would otherwise pass over the new plot.
    PlotCount = static_cast<short>(k + 1);
    EnableGraphCommands(TRUE);
    return k;
}

// Fills the slots that CreateGraph reserved without a plot. A slot's ChannelIndex is the position
// in plots; slots that already have a branch, or whose channel has none, are left alone. The
// samples themselves are not sent here.
void CGraphView::AddPlotFromDocument(CDataTreeBranch** plots, short count)
{
    if (!plots)
        return;
    RemoveCursors();
    ClearTimeAxisFormat();
    for (short k = 0; k < PlotCount; ++k) {
        GraphPlotInfo& slot = Plots[k];
        const short c = slot.ChannelIndex;
        if (slot.Branch || c < 0 || c >= count || !plots[c])
            continue;
        CDataTreeBranch* plot = plots[c];
        slot.Branch = plot;
        slot.LineFormat = LineFormats[k];
        slot.LineFormat.LineColor = PlotColour(*plot);
        slot.Autoscale = 0;
        GetScaleRange(plot->SensorType, &slot.Minimum, &slot.Maximum);
        SetAxisCaption(static_cast<short>(k + 2), AxisCaptionOf(*plot));
        SetPlotColour(k);
        SetAxisColour(static_cast<short>(k + 2), slot.LineFormat.LineColor);
        if (CGraphAxis* axis = Graph().Axes().Item(static_cast<short>(k + 2)))
            axis->SetLabelFormat(DecimalsFormat(slot.Decimals));
        SetAxisValuePairs(k);
        // These two count slots from 1, while SetAxisValuePairs and SetPlotColour count from 0.
        ApplyPlotFormat(k + 1);
        ApplyScale(k + 1);
        if (plot->ValueCount() > 0)
            MarkPlotShown(plot->Id, 1);
    }
    ResetTimeAxisInfo();
    // The array therefore needs a first entry, though that entry may be null.
    TimeAxisInfo.Branch = plots[0];
    TimeAxisInfo.Caption = TIME_AXIS_CAPTION;
    TimeAxisInfo.Decimals = 2;
    if (Plots[0].Branch)
        SetTimeAxisFormat(Plots[0].Branch->StartTime, Plots[0].Branch->IntervalSeconds);
    SetAxisCaption(1, TIME_AXIS_CAPTION);
    SetAxisColour(1, 0);
    TimeAxisInfo.LineFormat.LineColor = 0;
    SetTemperatureUnit(Celsius(), -1);
    FillAlarmPlotCombo();
}

void CGraphView::AddPlot(short slot, BOOL fitTime)
{
    if (slot < 0 || slot >= PlotCount)
        return;
    ClearTimeAxisFormat();
    GraphPlotInfo& info = Plots[slot];
    CDataTreeBranch* plot = info.Branch;
    if (!plot)
        return;
    info.PlottedCount = plot->ValueCount();
    // The plot's samples are sent afresh: they may have been replaced in place.
    StatisticsSummaries.Forget(plot->Id);
    if (info.PlottedCount == 0)
        return;
    MarkPlotShown(plot->Id, 1);
    const short axisNumber = static_cast<short>(slot + 2);
    SetAxisCaption(axisNumber, AxisCaptionOf(*plot));
    SetPlotColour(slot);
    CGraphPlot* controlPlot = Graph().Plots().Item(info.PlotNumber);
    if (controlPlot && controlPlot->YAxis())
        controlPlot->YAxis()->SetLabelFormat(DecimalsFormat(info.Decimals));
    SetAxisColour(axisNumber, info.LineFormat.LineColor);

    TimeAxisInfo.Decimals = 2;
    TimeAxisInfo.Caption = TIME_AXIS_CAPTION;
    const CDataTreeBranch* first = Plots[0].Branch ? Plots[0].Branch : plot;
    // The axis starts at slot 0's start time, whichever slot is being sent, because all plots
    // share one time axis.
    SetTimeAxisFormat(first->StartTime, plot->IntervalSeconds);
    SetAxisCaption(1, TIME_AXIS_CAPTION);
    SetAxisColour(1, 0);

    if (controlPlot) {
        // X is the sample position; a plot whose arrays differ in length sends the common part.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(info.PlottedCount),
                                                    plot->Times ? plot->Times->size() : 0);
        // A plot without times has n = 0, so the null pointer goes along with a count of zero.
        controlPlot->PlotXvsY(plot->Times ? plot->Times->data() : nullptr, plot->Values->data(), n);
    }
    // While two cursors are set the time range stays, even when fitTime asks for a fit.
    if (fitTime && CursorCount != 2)
        FitTimeAxis();
    // Begins at the samples not scanned yet, and does nothing for a slot with a fixed range.
    AutoscaleAxis(axisNumber, info.ScannedCount, plot->ValueCount());
    FillAlarmPlotCombo();
    ApplyPlotFormat(slot + 1);
    RedrawPlotGaps();
    SetTemperatureUnit(Celsius(), -1);
}

void CGraphView::FormatPlot(int slotFrom1, BOOL applyScale)
{
    if (slotFrom1 < 1 || slotFrom1 > PlotCount)
        return;
    ApplyPlotFormat(slotFrom1);
    if (applyScale)
        ApplyScale(slotFrom1);
    // Covers the slots from 0 up to this one, not this one alone.
    SetTemperatureUnit(Celsius(), static_cast<short>(slotFrom1 - 1));
}

void CGraphView::CopyDisplaySettings(const CDataTreeBranch& plot, short slot)
{
    if (slot < 0 || slot >= MAX_PLOTS)
        return;
    GraphPlotInfo& info = Plots[slot];
    info.LineFormat = plot.LineFormat;
    // Without the flag the slot keeps its own decimals and format text.
    if (plot.FormatFlag != 0) {
        info.Decimals = static_cast<short>(plot.FormatWord);
        info.FormatText = plot.FormatText;
    }
}

void CGraphView::ApplyPlotFormat(int slotFrom1)
{
    const int s = slotFrom1 - 1;
    if (s < 0 || s >= PlotCount)
        return;
    // Counted from 1, slot 1 is control plot 3.
    CGraphPlot* plot = Graph().Plots().Item(static_cast<short>(slotFrom1 + 2));
    SetAxisColour(1, TimeAxisInfo.LineFormat.LineColor);
    if (!plot)
        return;
    const GraphLinesInfoStruct& format = Plots[s].LineFormat;
    if (BarGraphMode)
        plot->SetFillColor(format.LineColor);
    else
        plot->SetLineColor(format.LineColor);
    SetAxisColour(static_cast<short>(s + 2), format.LineColor);
    plot->SetLineWidth(static_cast<short>(std::min<WORD>(format.LineWidth, 50)));
    plot->SetPointColor(format.MarkerColor);
    plot->SetPointStyle(static_cast<short>(format.MarkerStyle));
    // A hidden line becomes style 0; the slot's format keeps the chosen style for when the line is
    // shown again. Bars have no line style to set.
    if (!BarGraphMode)
        plot->SetLineStyle(format.LineVisible ? static_cast<short>(format.LineStyle) : short(0));
    // Comes after the marker style above, so that switched-off markers win over it.
    if (!format.MarkersVisible)
        plot->SetPointStyle(0);
}

// Moves the later slots down by one, empties the control and adds all remaining plots again, so
// that slot, axis and control plot numbers match once more. A negative slot is looked up by the
// plot's id; an id not on the graph changes nothing.
void CGraphView::RemovePlot(DWORD plotId, short slot)
{
    // One cursor shown: it comes back on the same plot and sample afterwards.
    short cursorPlot = -1;
    int cursorPoint = 0;
    if (CursorCount == 1) {
        if (const CGraphCursor* cursor = Graph().Cursors().Item(1); cursor && cursor->Plot()) {
            cursorPlot = static_cast<short>(std::atoi(cursor->Plot()->Name().c_str()));
            cursorPoint = cursor->PointIndex();
        }
    }
    if (slot < 0)
        slot = FindPlotSlot(plotId);
    if (slot < 0 || slot >= PlotCount)
        return;
    StatisticsSummaries.Forget(plotId);
    if (slot == cursorPlot - 3)
        cursorPlot = -1;  // the cursor was on the plot taken away
    else if (cursorPlot > 3 && slot < cursorPlot - 3)
        --cursorPlot;

    // If the removed plot belonged to the dew-point pair there is none left to restore. Otherwise
    // the pair's slots may have moved and their old indexes would name the wrong plots.
    bool rebuildDewPairs = true;
    const short partner = Plots[slot].DewPartner;
    if (partner >= 0 && partner < PlotCount) {
        Plots[partner].DewPartner = -1;
        rebuildDewPairs = false;
    }
    if (slot + 1 < PlotCount) {
        for (short k = slot; k + 1 < PlotCount; ++k)
            Plots[k] = Plots[k + 1];
    } else {
        // PlotCount is not lowered yet, so PlotCount + 1 is the last slot's axis: with three
        // plots, slot 2 and axis 4.
        SetAxisColour(static_cast<short>(PlotCount + 1), 0);
        SetAxisRange(static_cast<short>(PlotCount + 1), 0.0, 10.0);
    }
    --PlotCount;
    // The freed slot takes no plot with it.
    ResetSlot(Plots[PlotCount], PlotCount);
    Plots[PlotCount].ChannelIndex = -1;
    Plots[PlotCount].PlotNumber = 0;
    // Runs after the slots have moved up. It also reports the remaining plots as not shown;
    // AddPlot reports them as shown again further down.
    ClearGraph(FALSE);

    // All control plots are made before any samples are sent, in slot order, which also renews
    // each PlotNumber.
    for (short k = 0; k < PlotCount; ++k) {
        MakeControlPlot(k);
        Plots[k].GridLines = k == 0 ? 1 : 0;
    }
    if (rebuildDewPairs) {
        short d = -1;
        for (short k = 0; k < PlotCount && d < 0; ++k)
            if (Plots[k].Branch && Plots[k].Branch->DewPointSource != 0)
                d = k;
        if (d >= 0) {
            const CDataTreeBranch* dew = Plots[d].Branch;
            for (short i = 0; i < PlotCount; ++i) {
                const CDataTreeBranch* other = Plots[i].Branch;
                if (i != d && other && other->DewPointPartner == dew->Id && dew->DewPointPartner == other->Id) {
                    Plots[i].DewPartner = d;
                    Plots[d].DewPartner = i;
                }
            }
        }
    }
    if (AlarmLevelsDataSetId == plotId)
        AlarmLevelsDataSetId = 0;
    MarkPlotShown(plotId, 0);

    for (short k = 0; k < PlotCount; ++k) {
        if (!Plots[k].Branch)
            continue;
        SetAxisValuePairs(k);
        AddPlot(k, TRUE);
        ApplyPlotFormat(k + 1);
        ApplyScale(k + 1);
        SetTemperatureUnit(Celsius(), k);
    }
    EnableGraphCommands(PlotCount > 0 ? TRUE : FALSE);
    FillAlarmPlotCombo();
    // ClearGraph took the cursor away, so it is started again from the remembered plot and sample.
    // A cursor that stood on the removed plot has -1 here and does not return.
    if (cursorPlot >= 3 && cursorPlot - 3 < PlotCount) {
        CursorStartPlot = cursorPlot;
        CursorStartPoint = cursorPoint;
        CycleCursors();
    }
    RestoreCaptionFromSlot0();
    RedrawAnnotationsAndGaps();
}

void CGraphView::RestoreCaptionFromSlot0()
{
    if (PlotCount > 0 && Plots[0].Branch)
        SetGraphCaption(GraphCaptionOf(Plots[0].Branch->Comment, Plots[0].Branch->SerialNumber));
}

void CGraphView::EnableGraphCommands(BOOL enable)
{
    if (IViewFrame* frame = Frame())
        frame->EnableViewCommand(ViewCommand::GraphProperties, enable);
    // Only flags are written here; the frame's timer or its next command carries them to the
    // buttons.
    if (CGraphFrame* frame = ParentFrame()) {
        frame->AutoscaleEnabled = enable;
        frame->PropertiesEnabled = enable;
        frame->PanEnabled = enable;
        frame->ZoomEnabled = enable;
        frame->CursorEnabled = enable;
    }
    UpdateDewPointCommands();
}

BOOL CGraphView::GraphPropertiesOffered() const
{
    const IViewFrame* frame = Frame();
    return frame && frame->IsViewCommandOffered(ViewCommand::GraphProperties) ? TRUE : FALSE;
}

void CGraphView::FillAlarmPlotCombo()
{
    // AlarmComboPlots holds, for each name handed to the frame, the slot it came from, so both
    // lists must grow together. Types 3 and 5 are left out when the alarm values tested are -1,
    // and dew-point plots in every case.
    AlarmComboPlots.clear();
    std::vector<std::string> names;
    for (short k = 0; k < PlotCount; ++k) {
        const CDataTreeBranch* plot = Plots[k].Branch;
        if (!plot)
            continue;
        if (plot->SensorType == 3 && plot->LowAlarm == -1.0f)
            continue;
        if (plot->SensorType == 5 && plot->HighAlarm == -1.0f && plot->LowAlarm == -1.0f)
            continue;
        if (plot->DewPointSource != 0)
            continue;
        AlarmComboPlots.push_back(k);
        names.push_back(plot->Name);
    }
    if (IViewFrame* frame = Frame())
        frame->SetAlarmPlotNames(names);
}

void CGraphView::SetGraphCaption(const std::string& caption)
{
    Caption = caption;
    Graph().SetCaption(caption);
}

// ---------------------------------------------------------------------------- axes

void CGraphView::SetTimeAxisFormat(const CPreciseTime& start, WORD intervalSeconds)
{
    CGraphAxis* axis = Graph().XAxis();
    if (!axis)
        return;
    // A histogram's X axis shows values and not times, so it gets no time mapping.
    if (BarGraphMode) {
        axis->SetLabelFormat("*1");
        return;
    }
    // If the control refuses the mapping, the format is emptied so that labels of an earlier plot
    // do not stay.
    if (!axis->SetTimeMapping(start, intervalSeconds, DateFormat()))
        axis->SetLabelFormat("");
}

void CGraphView::ClearTimeAxisFormat()
{
    if (CGraphAxis* axis = Graph().XAxis())
        axis->SetLabelFormat("");
}

// Two uses in one: with axisFormat set the result is the axis's label format; without it, mode 1
// gives the time of one sample as text. Other modes, or a start that cannot be mapped, give an
// empty text.
std::string CGraphView::FormatTimeAxis(const CPreciseTime& start, WORD intervalSeconds, BYTE axisFormat,
                                       short mode, int sampleIndex, BYTE fourDigitYear) const
{
    if (axisFormat) {
        if (BarGraphMode)
            return "*1";
        CGraphTimeMapping mapping;
        if (!start.IsValid() || !CGraphTimeMapping::Make(start.Ticks, intervalSeconds, DateFormat(), mapping))
            return "";
        return mapping.LabelFormatText();
    }
    if (mode != 1)
        return "";
    const CPreciseTime sample = SampleTimeAt(start, intervalSeconds, sampleIndex);
    return sample.Format(fourDigitYear ? short(4) : DateFormat(), false);
}

double CGraphView::GetAxisMinimum(short axis) const
{
    const CGraphAxis* item = Graph().Axes().Item(axis);
    return item ? item->Minimum() : 0.0;
}

double CGraphView::GetAxisMaximum(short axis) const
{
    const CGraphAxis* item = Graph().Axes().Item(axis);
    return item ? item->Maximum() : 0.0;
}

void CGraphView::AddAxis(BOOL visible)
{
    CGraphControl& graph = Graph();
    CGraphAxis* axis = graph.Axes().Add();
    if (!axis)
        return;
    const short a = graph.Axes().Count();
    // The newest plot gives the axis its colour, so the plot has to be added first.
    const CGraphPlot* plot = graph.Plots().Item(graph.Plots().Count());
    const COLORREF colour = plot ? plot->LineColor() : 0;
    axis->Ticks().SetOppositeSide(true);
    axis->Ticks().SetNormalSide(false);
    axis->Labels().SetOppositeSide(true);
    axis->Labels().SetNormalSide(false);
    axis->SetName(std::to_string(a));
    axis->Ticks().SetGridColor(AXIS_GRID_COLOUR);
    SetAxisColour(a, colour);
    axis->SetVisible(visible != FALSE);
}

void CGraphView::SetAxisColour(short axis, COLORREF colour)
{
    CGraphAxis* item = Graph().Axes().Item(axis);
    if (!item)
        return;
    item->SetColor(colour);
    item->Ticks().SetMajorTickColor(colour);
    item->Ticks().SetMinorTickColor(colour);
    item->Labels().SetColor(colour);
}

void CGraphView::SetAxisCaption(short axis, const std::string& caption)
{
    CGraphAxis* item = Graph().Axes().Item(axis);
    if (!item)
        return;
    // A histogram's X axis carries its values, its Y axis the share of samples.
    if (BarGraphMode && axis == 1 && PlotCount > 0 && Plots[0].Branch) {
        const CDataTreeBranch& plot = *Plots[0].Branch;
        const bool fahrenheit = IsTemperatureSensorType(plot.SensorType) && !Celsius();
        item->SetCaption(plot.Name + "(" + (fahrenheit ? std::string(DEGREES_FAHRENHEIT) : plot.Unit) + ")");
        return;
    }
    if (BarGraphMode && axis == 2) {
        item->SetCaption("%");
        return;
    }
    item->SetCaption(caption);
}

void CGraphView::SetAxisValuePairs(int slot)
{
    if (slot < 0 || slot >= PlotCount || !Plots[slot].Branch)
        return;
    CGraphAxis* axis = Graph().Axes().Item(static_cast<short>(slot + 2));
    if (!axis)
        return;
    const CDataTreeBranch& plot = *Plots[slot].Branch;
    // Old pairs go first; a second call would otherwise add the texts again, and a numeric plot
    // would keep the texts of a contact plot.
    axis->ValuePairs().RemoveAll();
    if (!IsContactType(plot.SensorType)) {
        axis->Ticks().SetAutoDivisions(true);
        return;
    }
    const ContactTextsStruct texts =
        GetPlotContactTexts(plot, Settings(), Document ? Document->GetDefinedSensors() : nullptr);
    axis->AddValuePair(texts.OpenText, 0.0);
    axis->AddValuePair(texts.CloseText, 1.0);
    axis->Ticks().SetMajorDivisions(0);
}

// A negative slot means all slots, any other the slots from 0 up to it. Only label formats,
// captions and format texts change; the samples are not converted here. An empty graph still emits
// the signal.
void CGraphView::SetTemperatureUnit(BOOL celsius, short slot)
{
    const short last = slot < 0 ? static_cast<short>(PlotCount - 1) : std::min<short>(slot, PlotCount - 1);
    for (short k = 0; k <= last; ++k) {
        GraphPlotInfo& info = Plots[k];
        if (!info.Branch || !IsTemperatureSensorType(info.Branch->SensorType))
            continue;
        // A histogram has its temperatures along the X axis.
        const short axisNumber = BarGraphMode ? short(1) : static_cast<short>(k + 2);
        CGraphAxis* axis = Graph().Axes().Item(axisNumber);
        if (celsius) {
            if (axis)
                axis->SetLabelFormat("");
            SetAxisCaption(axisNumber, info.Branch->Name + "(" + DEGREES_CELSIUS + ")");
            info.FormatText.clear();
        } else {
            if (axis)
                axis->SetLabelFormat(FAHRENHEIT_AXIS_FORMAT);
            SetAxisCaption(axisNumber, info.Branch->Name + "(" + DEGREES_FAHRENHEIT + ")");
            info.FormatText = FAHRENHEIT_FORMAT_TEXT;
        }
    }
    if (CursorCount > 0)
        UpdateCursorReadout();
    emit TemperatureUnitChanged();
}

void CGraphView::UpdateDisplayProperties(short temperatureDecimals, short humidityDecimals, short otherDecimals,
                                         BOOL apply)
{
    TemperatureDecimals = temperatureDecimals;
    HumidityDecimals = humidityDecimals;
    OtherDecimals = otherDecimals;
    if (apply && CursorCount > 0)
        UpdateCursorReadout();
    // With plots the time axis is labelled from slot 0; an empty graph gets the present time with
    // an interval of 10 seconds.
    if (apply && PlotCount > 0) {
        if (const CDataTreeBranch* plot = Plots[0].Branch)
            SetTimeAxisFormat(plot->StartTime, plot->IntervalSeconds);
        return;
    }
    SetTimeAxisFormat(CPreciseTime::GetCurrentTime(), 10);
}

void CGraphView::UpdateTimeAxis(BOOL force)
{
    for (short k = 0; k < PlotCount; ++k) {
        GraphPlotInfo& info = Plots[k];
        // In progressive mode each slot is offered again with the count it has. Otherwise a slot
        // is sent only when samples were added or force is set.
        if (ProgressiveDisplay) {
            RefreshPlotData(info, k);
        } else if (info.Branch && (info.Branch->ValueCount() > info.PlottedCount || force)) {
            // Raised before the call, because RefreshPlotData works on a copy of the slot.
            info.PlottedCount = info.Branch->ValueCount();
            RefreshPlotData(info, k);
        }
    }
    if (force && PlotCount > 0 && Plots[0].Branch)
        SetTimeAxisFormat(Plots[0].Branch->StartTime, Plots[0].Branch->IntervalSeconds);
    RedrawPlotGaps();
}

// The slot comes by value, so lasting changes have to be written to Plots[slot].
void CGraphView::RefreshPlotData(GraphPlotInfo slotCopy, short slot)
{
    const CDataTreeBranch* plot = slotCopy.Branch;
    if (slotCopy.PlottedCount <= 0 || !plot || slot < 0 || slot >= PlotCount)
        return;
    FitPending = 1;
    // The smallest of the three lengths is used, so no array is read past its end when one has
    // grown before the other.
    const std::size_t n = std::min({static_cast<std::size_t>(slotCopy.PlottedCount),
                                    static_cast<std::size_t>(plot->ValueCount()),
                                    plot->Times ? plot->Times->size() : std::size_t(0)});
    MarkPlotShown(plot->Id, 1);
    if (CGraphPlot* controlPlot = Graph().Plots().Item(slotCopy.PlotNumber))
        controlPlot->PlotXvsY(plot->Times->data(), plot->Values->data(), n);
    // Arriving samples switch the axis to scaling itself, even if it had a fixed range, so that
    // the curve stays in view.
    Plots[slot].Autoscale = 1;
    FitTimeAxis();
    AutoscaleAxis(static_cast<short>(slot + 2), slotCopy.ScannedCount, plot->ValueCount());
}

// Shows the daily stretch set as default zoom. The day is that of the sample at the axis's left
// edge; the two clock times are put on that day and turned into sample positions. With a start at
// 08:00 and one sample a minute, 09:00 to 17:00 becomes 60 to 540.
void CGraphView::ShowTimeRange()
{
    const CSettings* settings = Settings();
    if (PlotCount < 1 || !Plots[0].Branch || !settings)
        return;
    const CDataTreeBranch& plot = *Plots[0].Branch;
    const std::int64_t interval = plot.IntervalSeconds;
    if (interval == 0)
        return;
    const CPreciseTime& start = plot.StartTime;
    const double minimum = GetAxisMinimum(1);
    // Turning a double outside the integer's range into an integer is undefined, so such an axis
    // counts as starting at sample 0.
    const std::int64_t m =
        std::isfinite(minimum) && std::fabs(minimum) < 9.0e18 ? static_cast<std::int64_t>(minimum) : 0;
    const CPreciseTime first = SampleTimeAt(start, interval, m);
    PreciseTimeFields day;
    if (!first.GetFields(day))
        return;

    auto atTimeOf = [&day](const CPreciseTime& clock) {
        PreciseTimeFields fields = day;
        fields.Hour = clock.GetHour();
        fields.Minute = clock.GetMinute();
        fields.Second = clock.GetSecond();
        fields.Millisecond = fields.Microsecond = fields.Nanosecond = 0;
        std::int64_t ticks = 0;
        CPreciseTime::FieldsToTicks(fields, ticks);
        return CPreciseTime::FromTicks(ticks);
    };
    const CPreciseTime a = atTimeOf(settings->DefaultZoomStart);
    const CPreciseTime b = atTimeOf(settings->DefaultZoomEnd);
    const std::int64_t secondsA = (a - start).GetTotalSeconds();
    std::int64_t secondsB = (b - start).GetTotalSeconds();
    // A stretch past midnight ends on the next day. With a start at 20:00, 22:00 is 7200 seconds
    // and 06:00 is -50400, which becomes 36000.
    if (secondsA > secondsB)
        secondsB += 86400;
    // Keeps ApplyScale on this range once the default zoom is off, instead of fitting the axis
    // again.
    TimeAxisInfo.Autoscale = 0;
    SetAxisRange(1, static_cast<double>(secondsA / interval), static_cast<double>(secondsB / interval));
}

std::int64_t CGraphView::WholeSamples(double position)
{
    if (!std::isfinite(position))
        return 0;
    // Cut toward zero, so 12.9 gives 12 and -0.5 gives 0. The limits keep the conversion to an
    // integer defined; a position that is not finite gives 0.
    return static_cast<std::int64_t>(std::clamp(std::trunc(position), -1e12, 1e12));
}

BOOL CGraphView::GetVisibleTimeRange(CPreciseTime& minimum, CPreciseTime& maximum) const
{
    if (PlotCount < 1 || !Plots[0].Branch)
        return FALSE;
    const CDataTreeBranch& plot = *Plots[0].Branch;
    minimum = SampleTimeAt(plot.StartTime, plot.IntervalSeconds, WholeSamples(GetAxisMinimum(1)));
    maximum = SampleTimeAt(plot.StartTime, plot.IntervalSeconds, WholeSamples(GetAxisMaximum(1)));
    // Both outputs are written by now, so after FALSE they must not be used.
    return minimum.IsValid() && maximum.IsValid();
}

// ---------------------------------------------------------------------------- ranges

void CGraphView::ScanRange(const FloatArray* values, int first, int end, float* pMin, float* pMax)
{
    if (!values || !pMin || !pMax)
        return;
    // Only widens the range the caller put into pMin and pMax, and leaves it alone when nothing is
    // scanned. The bounds are cut to the array, and a NaN fails both comparisons and is passed
    // over.
    const int last = std::min<int>(end, static_cast<int>(values->size()));
    for (int i = std::max(first, 0); i < last; ++i) {
        const float v = (*values)[static_cast<std::size_t>(i)];
        if (v > *pMax)
            *pMax = v;
        if (v < *pMin)
            *pMin = v;
    }
}

// Scales a Y axis to the samples from first up to but not including end; an end of 0 means all
// samples. A slot with a fixed range is left alone.
void CGraphView::AutoscaleAxis(short axis, int first, int end)
{
    const int s = axis - 2;
    if (PlotCount < 1 || s < 0 || s >= PlotCount || !Plots[s].Branch || !Plots[s].Autoscale)
        return;
    GraphPlotInfo& info = Plots[s];
    CDataTreeBranch& plot = *info.Branch;
    // A plot without samples has nothing to scale to: its axis keeps its range.
    if (plot.ValueCount() == 0)
        return;
    // Starting from the range kept in the branch lets a call scan only what is new: with 100
    // samples scanned and 120 present, 100 to 119 are read.
    float lo = plot.ScaleMinimum;
    float hi = plot.ScaleMaximum;
    if (end == 0)
        end = plot.ValueCount();
    ScanRange(plot.Values ? &*plot.Values : nullptr, first, end, &lo, &hi);
    plot.ScaleMinimum = lo;
    plot.ScaleMaximum = hi;
    info.ScannedCount = end;

    // A dew-point pair shares one range, so the partner's samples widen it too; SetAxisRange then
    // gives the result to both axes.
    const short partner = info.DewPartner;
    if (partner >= 0 && partner < PlotCount && Plots[partner].Branch) {
        const CDataTreeBranch& other = *Plots[partner].Branch;
        float partnerLo = other.ScaleMinimum;
        float partnerHi = other.ScaleMaximum;
        ScanRange(other.Values ? &*other.Values : nullptr, first, other.ValueCount(), &partnerLo, &partnerHi);
        lo = std::min(lo, partnerLo);
        hi = std::max(hi, partnerHi);
    }

    const float upperFactor = 0.9f;
    const float lowerFactor = 0.1f;
    // Leaves room beyond the samples on either side of zero: a highest value of 45 gives 50 and -9
    // gives -8.1; a lowest value of 9 gives 8.1 and -9 gives -10.
    double top = hi > 0 ? hi / upperFactor : hi * upperFactor;
    double bottom = lo > 0 ? lo * upperFactor : lo / upperFactor;
    // A lowest value of 0 would lie on the axis's edge, so a tenth of the top goes below it: a top
    // of 50 gives -5. Histogram bars stand on 0 and keep it.
    if (!BarGraphMode && bottom == 0.0)
        bottom = -std::fabs(top * lowerFactor);
    if (!std::isfinite(bottom) || !std::isfinite(top))
        return;
    // A range of no width (or turned round) is widened around its middle.
    if (!(top > bottom)) {
        const double middle = (top + bottom) / 2.0;
        // If lowest and highest are both 0, top and bottom are 0 as well, and the axis runs from
        // -1 to 1.
        const double half = middle == 0.0 ? 1.0 : std::fabs(middle) * 0.1;
        bottom = middle - half;
        top = middle + half;
    }
    SetAxisRange(axis, bottom, top);
}

void CGraphView::AutoscaleAll()
{
    for (short k = 0; k < PlotCount; ++k) {
        Plots[k].Autoscale = 1;
        // The two zeros ask for a scan of all samples.
        AutoscaleAxis(static_cast<short>(k + 2), 0, 0);
    }
    TimeAxisInfo.Autoscale = 1;
    FitTimeAxis();
}

void CGraphView::FitTimeAxis()
{
    if (PlotCount < 1)
        return;
    // The default zoom goes before the fit, so every caller of FitTimeAxis gets the daily stretch
    // while it is active.
    if (Document && Document->IsDefaultZoomActive()) {
        ShowTimeRange();
        return;
    }
    // The range starts turned round. If no slot has sent a sample it stays so, which the test
    // after the loop recognises.
    float lo = 9999999.0f;
    float hi = -9999999.0f;
    for (short k = 0; k < PlotCount; ++k) {
        const CDataTreeBranch* plot = Plots[k].Branch;
        if (plot && plot->Times)
            ScanRange(&*plot->Times, 0, Plots[k].PlottedCount, &lo, &hi);
    }
    // Nothing sent yet: the time axis keeps its range.
    if (lo > hi)
        return;
    // Keeps the range in TimeAxisInfo and redraws the annotations and gap marks.
    SetAxisRange(1, lo, hi);
}

void CGraphView::SetAxisRange(short axis, double min, double max)
{
    CGraphAxis* item = Graph().Axes().Item(axis);
    if (item) {
        // Automatic scaling is switched off first, so that the control keeps the limits set next.
        item->SetAutoscale(false);
        item->SetMinMax(min, max);
    }
    if (axis == 1) {
        TimeAxisInfo.Minimum = min;
        TimeAxisInfo.Maximum = max;
        RedrawAnnotationsAndGaps();
        // The statistics bar listens to this signal. It goes out last, so a listener finds the new
        // range both on the axis and in TimeAxisInfo.
        emit ShownRangeChanged();
        return;
    }
    const int s = axis - 2;
    // Tested against MAX_PLOTS and not PlotCount, so a slot not counted yet can take a range too.
    if (s < 0 || s >= MAX_PLOTS)
        return;
    Plots[s].Minimum = min;
    Plots[s].Maximum = max;
    const short partner = Plots[s].DewPartner;
    if (partner >= 0 && partner < PlotCount) {
        // Written directly and not through SetAxisRange: each plot of the pair names the other, so
        // the calls would never end.
        Plots[partner].Minimum = min;
        Plots[partner].Maximum = max;
        if (CGraphAxis* other = Graph().Axes().Item(static_cast<short>(partner + 2))) {
            other->SetAutoscale(false);
            other->SetMinMax(min, max);
        }
    }
    RedrawAnnotationsAndGaps();
}

void CGraphView::SetAxisMaximum(short axis, double max)
{
    // The minimum stays as the axis shows it.
    SetAxisRange(axis, GetAxisMinimum(axis), max);
}

// Puts the kept ranges and grid lines of the time axis and of one slot, counted from 1, onto the
// control. A fixed time range is used only while the default zoom is off.
void CGraphView::ApplyScale(int slotFrom1)
{
    const int s = slotFrom1 - 1;
    if (s < 0 || s >= PlotCount)
        return;
    CGraphControl& graph = Graph();
    if (!TimeAxisInfo.Autoscale && !(Document && Document->IsDefaultZoomActive()))
        SetAxisRange(1, TimeAxisInfo.Minimum, TimeAxisInfo.Maximum);
    else
        FitTimeAxis();
    if (CGraphAxis* x = graph.XAxis())
        x->Ticks().SetGridLines(TimeAxisInfo.GridLines != 0);

    GraphPlotInfo& info = Plots[s];
    CGraphAxis* y = graph.Axes().Item(static_cast<short>(s + 2));
    if (info.Autoscale) {
        AutoscaleAxis(static_cast<short>(slotFrom1 + 1), 0, 0);
    } else if (y) {
        y->SetAutoscale(false);
        y->SetMinMax(info.Minimum, info.Maximum);
    }
    if (y)
        y->Ticks().SetGridLines(info.GridLines != 0);
    // The fixed Y range is set on the axis directly, so the annotations and gap marks still have
    // to be redrawn to match it.
    RedrawAnnotationsAndGaps();
}
