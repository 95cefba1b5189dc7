// The document's Analysis commands and the graph's properties: the statistics bar, the
// histogram and the F0 value of the plot selected on the graph, the functions' parameters,
// the dew-point plot, and the property sheet with what its pages change.
#include "app/CorvantaDoc.h"

#include "app/DataTreeView.h"
#include "app/MainFrame.h"
#include "core/Analysis.h"
#include "core/CommonHelpers.h"
#include "graph/GraphView.h"
#include "graph/StatisticsBar.h"
#include "graph/analysis/AnalysisMessages.h"
#include "graph/analysis/FunctionsParametersDialog.h"
#include "graph/analysis/HistogramSettingsDialog.h"
#include "graph/properties/GraphFormatProperty.h"
#include "platform/Prompts.h"
#include "platform/qt/ModalRunner.h"
#include "storage/OwnTimes.h"
#include "table/TableView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// NO_CHANNEL and NO_SENSOR_SLOT fill the channel and sensor index arguments of AddDataSetToTree
// for plots that have no such source. The two type constants mark the F0 and dew-point plots made
// below.
constexpr WORD NO_CHANNEL = 0xFFFF;
constexpr BYTE NO_SENSOR_SLOT = 0xFF;
constexpr WORD F0_SENSOR_TYPE = 255;
constexpr WORD DEW_POINT_SENSOR_TYPE = 200;

// Limits the value before narrowing it, because converting a double outside the range of float is
// undefined: 1e300 becomes FLT_MAX, -1e300 becomes -FLT_MAX.
float WithinFloat(double v)
{
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The plot's value range becomes the range of all its values.
void SetScaleFromValues(CDataTreeBranch& plot)
{
    // Both limits start at 0 so they are defined even if the call below writes nothing. The index
    // range is inclusive, hence ValueCount() - 1, and the null argument skips the average.
    double minimum = 0.0;
    double maximum = 0.0;
    plot.GetMinMaxAverage(0, plot.ValueCount() - 1, &minimum, &maximum, nullptr);
    plot.ScaleMinimum = WithinFloat(minimum);
    plot.ScaleMaximum = WithinFloat(maximum);
}

// The position of a plot among the plots of its data set, -1 when it is not one of them.
int PositionInDataSet(const CDataTreeList& tree, DWORD dataSetId, DWORD plotId)
{
    // The walk starts from the data set's own id and continues from each plot's id. The count is
    // zero-based, so the third plot gives 2.
    int position = 0;
    for (const CDataTreeBranch* plot = tree.GetNextPlot(dataSetId); plot; plot = tree.GetNextPlot(plot->Id), ++position)
        if (plot->Id == plotId)
            return position;
    return -1;
}

// A stored sample index (a double from a file) as an index; -1 for one that is none.
int StoredIndex(double index)
{
    // The test must come before the cast, since converting a NaN or a double beyond the range of
    // int is undefined. NaN needs isfinite, as both comparisons would be false for it. The cast
    // drops the fraction: 12.9 gives 12.
    if (!std::isfinite(index) || index < -1.0 || index > 2147483647.0)
        return -1;
    return static_cast<int>(index);
}

// What an analysis plot takes over from the plot it was made from.
void CopyRecordingTexts(CDataTreeBranch& made, const CDataTreeBranch& source)
{
    made.Comment = source.Comment;
    made.SerialNumber = source.SerialNumber;
}

}  // namespace

// ---------------------------------------------------------------------------- the property sheet

void CCorvantaDoc::SetDefaultZoomWindow(const CPreciseTime& start, const CPreciseTime& end)
{
    Settings.DefaultZoomStart = start;
    Settings.DefaultZoomEnd = end;
    Settings.Save();
}

// Remembers the scale limits for one sensor type and saves at once. The type is used directly as
// an array index and is unsigned, so the single upper check keeps it within ScaleRanges; other
// types are silently ignored.
void CCorvantaDoc::StoreScaleRange(WORD sensorType, double minimum, double maximum)
{
    if (sensorType >= SENSOR_TYPE_COUNT)
        return;
    Settings.ScaleRanges[sensorType].Min = minimum;
    Settings.ScaleRanges[sensorType].Max = maximum;
    Settings.Save();
}

// Does nothing without a graph or with an empty one. Both pages are given the graph before the
// sheet runs, and the scales page also gets this document. The settings are written only when the
// sheet is accepted.
void CCorvantaDoc::OnGraphProperties()
{
    CGraphView* graph = GraphView;
    if (!graph || graph->PlotCount < 1)
        return;
    CGraphFormatProperty sheet("Graph properties", MainFrame);
    sheet.Scales->SetGraphView(graph, this);
    sheet.Lines->SetGraphView(graph);
    if (RunModal(sheet) == QDialog::Accepted)
        Settings.Save();
}

// ---------------------------------------------------------------------------- statistics, parameters

void CCorvantaDoc::OnStatistics()
{
    CGraphView* graph = GraphView;
    if (!graph)
        return;
    // A toggle: a shown bar is hidden and the method ends there. Otherwise the flag is set before
    // UpdateStatistics, so the update already finds the bar marked as shown.
    if (graph->StatisticsShown == 1) {
        graph->ShowStatisticsBar(FALSE, STATISTICS_KEEP_ROWS);
        return;
    }
    graph->StatisticsShown = 1;
    graph->UpdateStatistics();
}

void CCorvantaDoc::OnAnalysisParameters()
{
    CFunctionsParametersDialog dialog(MainFrame);
    dialog.SetParameters(Settings.MKTActivationEnergy, Settings.MKTLowLimit, Settings.MKTHighLimit,
                         Settings.F0ReferenceTemperature, Settings.F0ZValue);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    // The array order is the contract with the dialog: activation energy, low limit, high limit,
    // then the F0 reference temperature and z-value, the same order as in SetParameters. Swapping
    // two indices would save wrong parameters without any error.
    double values[5];
    dialog.GetParameters(values);
    Settings.MKTActivationEnergy = values[0];
    Settings.MKTLowLimit = values[1];
    Settings.MKTHighLimit = values[2];
    Settings.F0ReferenceTemperature = values[3];
    Settings.F0ZValue = values[4];
    Settings.Save();
    // The bar shows the MKT of the new parameters.
    if (GraphView && GraphView->StatisticsShown)
        GraphView->UpdateStatistics();
}

// ---------------------------------------------------------------------------- histogram and F0

void CCorvantaDoc::OnHistogram()
{
    RunAnalysisFunction(0);
}

void CCorvantaDoc::OnF0()
{
    RunAnalysisFunction(1);
}

// Runs one function on the plot selected on the graph: 0 makes a histogram, 1 an F0 plot. The
// result is null when nothing is selected, the number is unknown or the function refuses. The F0
// source check is made here, while CreateHistogram checks its own sensor type.
CDataTreeBranch* CCorvantaDoc::RunAnalysisFunction(short function)
{
    CGraphView* graph = GraphView;
    if (!graph)
        return nullptr;
    int first = -1;
    int last = -1;
    CDataTreeBranch* plot = nullptr;
    graph->GetSelectedPlot(&first, &last, &plot);
    if (!plot)
        return nullptr;
    switch (function) {
    case 0: return CreateHistogram(plot, first, last);
    case 1:
        if (IsF0SourcePlot(*plot))
            return CreateF0Plot(plot, first, last);
        ShowMessage(F0_TEMPERATURE_MESSAGE);
        return nullptr;
    default: return nullptr;
    }
}

// Makes a histogram plot from a recording, or bins an existing histogram again in place. The
// returned plot is the new or refilled one, or the unchanged selection when the dialog is
// cancelled; null means a refusal. A non-null result therefore doesn't prove that anything was
// computed.
CDataTreeBranch* CCorvantaDoc::CreateHistogram(CDataTreeBranch* selected, int first, int last)
{
    if (!selected || !selected->Times || selected->ValueCount() == 0)
        return nullptr;
    if (IsContactSensorType(selected->SensorType)) {
        ShowMessage(HISTOGRAM_CONTACT_MESSAGE);
        return nullptr;
    }
    // A histogram is made again from its source, over the range it was made from.
    const bool rebinning = selected->IsHistogram();
    const CDataTreeBranch* source = selected;
    if (rebinning) {
        // A histogram holds only positions and percentages, so new bins need the readings of its
        // source, found again by id. The id may no longer lead to a plot with values, for example
        // after the source was deleted, and then the old bars stay as they are.
        source = selected->SourcePlotId ? DataTree.FindBranch(selected->SourcePlotId) : nullptr;
        if (!source || !source->IsPlot() || !source->Values) {
            ShowMessage(HISTOGRAM_SOURCE_GONE_MESSAGE);
            return nullptr;
        }
        // The stored range replaces the one passed in, because that one refers to the selection on
        // the histogram itself and not to samples of the source.
        first = StoredIndex(selected->HistogramFirstIndex);
        last = StoredIndex(selected->HistogramLastIndex);
    }

    // One flag serves both conversions, to the dialog and back. If the two calls disagreed, bins
    // confirmed without a change would be stored with other values.
    const BOOL fahrenheit = !Settings.Celsius && IsTemperatureSensorType(selected->SensorType) ? TRUE : FALSE;
    const HistogramBinsStruct shown = HistogramBinsToDisplay(
        {selected->HistogramFirstBin, selected->HistogramBinWidth, selected->HistogramLastBin}, fahrenheit);
    CHistogramSettingsDialog dialog(MainFrame);
    dialog.FirstBin = shown.FirstBin;
    dialog.BinWidth = shown.BinWidth;
    dialog.LastBin = shown.LastBin;
    if (RunModal(dialog) != QDialog::Accepted)
        return selected;
    const HistogramBinsStruct bins =
        HistogramBinsFromDisplay({dialog.FirstBin, dialog.BinWidth, dialog.LastBin}, fahrenheit);
    // The bins are stored on the selected plot before the computation, so the dialog offers them
    // again next time even when the histogram is refused below. When rebinning, this is also what
    // updates the histogram's own bins.
    selected->HistogramFirstBin = bins.FirstBin;
    selected->HistogramBinWidth = bins.BinWidth;
    selected->HistogramLastBin = bins.LastBin;

    HistogramStruct histogram = ComputeHistogram(*source->Values, first, last, bins);
    if (histogram.Status == HistogramStatus::InvalidParameters) {
        ShowMessage(HISTOGRAM_PARAMETERS_MESSAGE);
        return nullptr;
    }
    if (histogram.Status != HistogramStatus::Done) {
        ShowMessage(HISTOGRAM_NO_READINGS_MESSAGE);
        return nullptr;
    }

    const DWORD dataSetId = DataTree.GetDataSetId(selected->Id);
    CDataTreeBranch* made = selected;
    if (!rebinning) {
        // The channel of the new histogram is the position of its source in the data set: made
        // from the second plot, it gets 1. A source not found there gives NO_CHANNEL instead of -1
        // cast to a WORD.
        const int position = PositionInDataSet(DataTree, dataSetId, source->Id);
        made = AddDataSetToTree(dataSetId, std::move(histogram.Positions), std::move(histogram.Percentages),
                                std::string(HISTOGRAM_NAME) + "(" + source->Name + ")", source->IntervalSeconds,
                                source->Unit, source->StartTime,
                                position < 0 ? NO_CHANNEL : static_cast<WORD>(position), source->SensorIndex,
                                source->SensorType);
        if (!made)
            return nullptr;
        made->HistogramFirstBin = bins.FirstBin;
        made->HistogramBinWidth = bins.BinWidth;
        made->HistogramLastBin = bins.LastBin;
        made->AnalysisKind = ANALYSIS_HISTOGRAM;
        made->SourcePlotId = source->Id;
        // The range reported by the computation is kept, not the one asked for, and later
        // rebinning reads it back through StoredIndex.
        made->HistogramFirstIndex = histogram.First;
        made->HistogramLastIndex = histogram.Last;
        CopyRecordingTexts(*made, *source);
    } else {
        // Only the bars are replaced. The record keeps its id, name, source and range, so the tree
        // entry and the link to the source stay valid.
        made->Times = std::move(histogram.Positions);
        made->Values = std::move(histogram.Percentages);
    }
    // The bars' axis fits the new bars.
    SetScaleFromValues(*made);

    CGraphView* graph = GraphView;
    const short shownSlot = graph ? graph->FindPlotSlot(made->Id) : short(-1);
    // A histogram already on the graph is redrawn in its own slot, leaving the other plots and the
    // table alone. Any other one is shown by itself, after the graph and table are emptied.
    if (graph && made->Displayed && shownSlot >= 0) {
        graph->AddPlot(shownSlot, TRUE);
        return made;
    }
    if (graph)
        graph->ClearGraph(TRUE);
    if (TableView)
        TableView->ResetTable(TRUE);
    short slot = -1;
    // The record is already in the tree, so it is returned even when there is no graph or no slot
    // for it.
    if (!ClaimGraphSlot(graph, *made, -1, slot) || !graph)
        return made;
    graph->AddPlot(slot, TRUE);
    graph->ShownSessionItem = dataSetId;
    return made;
}

// Makes a new F0 plot from a temperature plot over the given range, using the F0 parameters in the
// settings at this moment. Each successful run adds another record; an earlier F0 plot isn't
// refilled. On success the graph and table are emptied to show the new plot.
CDataTreeBranch* CCorvantaDoc::CreateF0Plot(CDataTreeBranch* selected, int first, int last)
{
    if (!selected || !selected->Times || !selected->Values || selected->ValueCount() == 0)
        return nullptr;
    FloatArray times;
    FloatArray values;
    // The plot's own positions, not the copy the table may have aligned.
    if (!ComputeF0(OwnTimes(*selected), *selected->Values, first, last, Settings.F0ReferenceTemperature,
                   Settings.F0ZValue, times, values)) {
        const FunctionsParametersStruct parameters{Settings.MKTActivationEnergy, Settings.MKTLowLimit,
                                                   Settings.MKTHighLimit, Settings.F0ReferenceTemperature,
                                                   Settings.F0ZValue};
        // The computation only says that it failed. The parameters are checked again here to find
        // a message; when they are acceptable, the cause lies elsewhere and null is returned
        // silently.
        if (const char* refusal = CheckFunctionsParameters(parameters))
            ShowMessage(refusal);
        return nullptr;
    }
    const DWORD dataSetId = DataTree.GetDataSetId(selected->Id);
    // The sensor index argument carries the type of the source sensor here, while the plot's own
    // type is F0_SENSOR_TYPE. The type is limited before narrowing to a byte: 300 becomes 255,
    // where a bare cast would give 44.
    CDataTreeBranch* made = AddDataSetToTree(dataSetId, std::move(times), std::move(values),
                                             std::string(F0_NAME) + "(" + selected->Name + ")",
                                             selected->IntervalSeconds, selected->Unit, OwnStartTime(*selected),
                                             NO_CHANNEL, static_cast<BYTE>(std::min<WORD>(selected->SensorType, 0xFF)),
                                             F0_SENSOR_TYPE);
    if (!made)
        return nullptr;
    made->AnalysisKind = ANALYSIS_F0;
    SetScaleFromValues(*made);
    CopyRecordingTexts(*made, *selected);

    CGraphView* graph = GraphView;
    CTableView* table = TableView;
    if (graph)
        graph->ClearGraph(TRUE);
    if (table)
        table->ResetTable(TRUE);
    short slot = -1;
    // Without a slot the plot stays in the tree but is put neither on the graph nor in the table,
    // both already emptied above.
    if (!ClaimGraphSlot(graph, *made, -1, slot))
        return made;
    if (graph) {
        graph->AddPlot(slot, TRUE);
        graph->ShownSessionItem = dataSetId;
    }
    if (table) {
        table->AddDataSet(made, Settings.Celsius);
        table->RefreshIfShown(made->Id);
    }
    return made;
}

// ---------------------------------------------------------------------------- dew point

BOOL CCorvantaDoc::CreateDewPointBranch(CDataTreeBranch* temperature, CDataTreeBranch* humidity)
{
    FloatArray values;
    // Has to come first: the temperature plot is dereferenced right after, and this method has no
    // null check of its own. OnDewPoint passes on whatever plots the graph gave it.
    if (!ComputeDewPointValues(temperature, humidity, values))
        return FALSE;
    CGraphView* graph = GraphView;
    CTableView* table = TableView;
    const DWORD dataSetId = DataTree.GetDataSetId(temperature->Id);
    CDataTreeBranch* dew = DataTree.FindDewPointPlot(dataSetId);
    // A plot the graph cannot take is not made.
    if (graph && graph->PlotCount >= CGraphView::MAX_PLOTS && !(dew && graph->FindPlotSlot(dew->Id) >= 0)) {
        ShowMessage(DATAMAP_TOO_MANY_PLOTS_MESSAGE);
        return FALSE;
    }

    if (!dew) {
        dew = AddDataSetToTree(dataSetId, OwnTimes(*temperature), std::move(values), DEW_POINT_NAME,
                               temperature->IntervalSeconds, temperature->Unit, OwnStartTime(*temperature),
                               NO_CHANNEL, NO_SENSOR_SLOT, DEW_POINT_SENSOR_TYPE);
        if (!dew)
            return FALSE;
        dew->CradleSupplyVoltage = temperature->CradleSupplyVoltage;
        dew->CradleId = temperature->CradleId;
        std::copy(std::begin(temperature->CradleTimes), std::end(temperature->CradleTimes), std::begin(dew->CradleTimes));
        CopyRecordingTexts(*dew, *temperature);
        if (table)
            table->AddDataSet(dew, Settings.Celsius);
    } else {
        // Refilled in place: off the graph first, which forgets what it knew of the samples.
        if (graph)
            graph->RemovePlot(dew->Id, -1);
        dew->Values = std::move(values);
        // The temperature plot it was made from before no longer has a dew point.
        CDataTreeBranch* previous = DataTree.FindBranch(dew->DewPointPartner);
        // The link is cleared only if it still points to this dew-point plot. Going from internal
        // to external, the internal temperature plot is released here before the external one is
        // linked below.
        if (previous && previous != temperature && previous->DewPointPartner == dew->Id)
            previous->DewPointPartner = 0;
    }
    // Internal sensors (types 1 and 15) make an internal dew point, the others an external one.
    const WORD type = temperature->SensorType;
    // For example, type 15 gives source 1 and type 3 gives source 2.
    dew->DewPointSource = type == 1 || type == 15 ? 1 : 2;
    // The link is kept on both plots by id. OnDewPoint follows it from the dew-point plot to
    // release the temperature plot on removal, so both sides must be set together.
    dew->DewPointPartner = temperature->Id;
    temperature->DewPointPartner = dew->Id;

    // The result stays TRUE even when no slot is claimed, since the record has been made or
    // refilled by now.
    short slot = -1;
    if (ClaimGraphSlot(graph, *dew, -1, slot) && graph)
        graph->AddPlot(slot, TRUE);
    if (table)
        table->FillVisibleRows(-1);
    return TRUE;
}

// Switches the internal or external dew point on or off, as told by the frame's two check flags.
// Both commands share the one dew-point plot of a data set, so switching one on takes the plot
// over from the other.
void CCorvantaDoc::OnDewPoint(BOOL internal)
{
    CGraphView* graph = GraphView;
    if (!graph)
        return;
    CDataTreeBranch* temperature = nullptr;
    CDataTreeBranch* humidity = nullptr;
    CDataTreeBranch* external = nullptr;
    CDataTreeBranch* dew = nullptr;
    graph->GetDewPointPlots(&temperature, &humidity, &external, &dew);
    CMainFrame* frame = MainFrame;
    // Gives the two references something to bind to when there is no main frame. Own then reads 0,
    // so the command takes the creating path and the flags written are dropped.
    BOOL unused = 0;
    BOOL& own = frame ? (internal ? frame->DewPointInternalChecked : frame->DewPointExternalChecked) : unused;
    BOOL& other = frame ? (internal ? frame->DewPointExternalChecked : frame->DewPointInternalChecked) : unused;

    if (own) {
        // Shown: the dew-point plot goes, off the views before its record leaves the tree.
        if (dew) {
            // The partner must be released while the dew-point record still exists, because its id
            // is needed for the comparison. Otherwise the temperature plot would keep the id of a
            // removed plot.
            if (CDataTreeBranch* partner = DataTree.FindBranch(dew->DewPointPartner);
                partner && partner->DewPointPartner == dew->Id)
                partner->DewPointPartner = 0;
            TakePlotOffViews(dew);
            if (DataTreeView)
                DataTreeView->DeleteItem(dew->Id);
            DataTree.RemoveBranch(dew);
        }
        // Cleared even when the graph reported no dew-point plot, so the flag can't stay set
        // without one.
        own = 0;
        return;
    }
    // The flags change only on success; after a refusal both keep their state.
    if (CreateDewPointBranch(internal ? temperature : external, humidity)) {
        own = 1;
        other = 0;
    }
}

void CCorvantaDoc::OnDewPointInternal()
{
    OnDewPoint(TRUE);
}

void CCorvantaDoc::OnDewPointExternal()
{
    OnDewPoint(FALSE);
}
