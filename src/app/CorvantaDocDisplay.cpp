// What the graph and the table show, as the data map asks for it: a data set shown on a
// cleared graph and table, and one plot added to them or taken away. The document tells
// each view in turn; the data map only reports the user's double click, check image or
// context command.
#include "app/CorvantaDoc.h"

#include "app/DataTreeView.h"
#include "app/MainFrame.h"
#include "graph/GraphView.h"
#include "platform/Prompts.h"
#include "table/TableView.h"

// Without a graph this succeeds with slot -1, so the caller can still fill the table and must test
// the graph before using the slot. FALSE comes only when the graph has refused the plot and the
// user has been told.
bool CCorvantaDoc::ClaimGraphSlot(CGraphView* graph, CDataTreeBranch& plot, short channel, short& slot)
{
    slot = -1;
    if (!graph)
        return true;
    slot = graph->CreateGraph(&plot, channel);
    if (slot >= 0)
        return true;
    ShowMessage(DATAMAP_TOO_MANY_PLOTS_MESSAGE);
    return false;
}

void CCorvantaDoc::DisplayDataSet(DWORD dataSetId)
{
    CGraphView* graph = GraphView;
    CTableView* table = TableView;
    CDataTreeView* map = DataTreeView;
    if (MainFrame)
        MainFrame->EnableDataCommands(TRUE);

    // The plots and their order are taken from the map's items, not from the data tree, so without
    // a map there are none.
    const DWORD firstItem = map ? map->GetChildItem(dataSetId) : 0;
    const CDataTreeBranch* firstPlot = firstItem ? DataTree.FindBranch(firstItem) : nullptr;
    // A data set without items is ignored unless it is the one on the graph; then the graph is
    // still cleared and given the data set's own caption.
    if (!firstItem && (!graph || graph->ShownSessionItem != dataSetId))
        return;
    if (firstPlot && table)
        table->ResetTable(TRUE);
    if (graph) {
        graph->ClearGraph(TRUE);
        if (firstPlot) {
            graph->SetGraphCaption(CGraphView::GraphCaptionOf(firstPlot->Comment, firstPlot->SerialNumber));
        } else if (const CDataTreeBranch* set = DataTree.FindBranch(dataSetId)) {
            // No plot to take the texts from: the data set's own.
            graph->SetGraphCaption(CGraphView::GraphCaptionOf(set->Comment, set->SerialNumber));
        }
    }

    const std::vector<DWORD> items = map ? map->GetChildItems(dataSetId) : std::vector<DWORD>();
    for (DWORD item : items) {
        CDataTreeBranch* plot = DataTree.FindBranch(item);
        // Analysis results are left out here; ToggleDisplayedPlot shows them, each on a cleared
        // graph.
        if (!plot || !plot->IsPlot() || plot->AnalysisKind != ANALYSIS_LOGGED)
            continue;
        // The graph is asked first: a plot it cannot take gets no table column either.
        short slot = -1;
        // The first refusal ends the loop, so the user sees one message and not one for each
        // remaining plot.
        if (!ClaimGraphSlot(graph, *plot, static_cast<short>(plot->ChannelWord), slot))
            break;
        if (table)
            table->AddDataSet(plot, Settings.Celsius);
        if (graph) {
            graph->CopyDisplaySettings(*plot, slot);
            graph->AddPlot(slot, TRUE);
            // FormatPlot counts from 1 while the other calls count from 0: slot 0 is formatted as
            // plot 1.
            graph->FormatPlot(slot + 1, TRUE);
            graph->SetAxisValuePairs(slot);
        }
    }

    if (map) {
        map->CollapseAll();
        map->Collapse(dataSetId);
    }
    if (graph) {
        // ShownDataSet and RemoveDataSetFromTree read this id to tell which data set is on the
        // graph.
        graph->ShownSessionItem = dataSetId;
        graph->UpdateTimeAxis(TRUE);
    }
    if (table)
        table->FillVisibleRows(-1);
}

BOOL CCorvantaDoc::StartDiffersFromTable(const CDataTreeBranch& plot) const
{
    const CTableView* table = TableView;
    // Only the first data set in the table is compared; an empty table gives FALSE, so no note
    // appears.
    if (!table || table->ShownDataSetCount < 1 || !table->ShownDataSets[0].Branch)
        return FALSE;
    return plot.StartTime != table->ShownDataSets[0].Branch->StartTime ? TRUE : FALSE;
}

void CCorvantaDoc::ToggleDisplayedPlot(DWORD plotId)
{
    CDataTreeBranch* plot = DataTree.FindBranch(plotId);
    if (!plot || !plot->IsPlot())
        return;
    CGraphView* graph = GraphView;
    CTableView* table = TableView;

    // The plot's own flag decides the direction: a displayed plot is taken off both views, another
    // one is added.
    if (plot->Displayed) {
        if (table)
            table->RemoveDataSet(plot);
        if (graph)
            graph->RemovePlot(plotId, -1);
    } else {
        if (plot->AnalysisKind != ANALYSIS_LOGGED) {
            // An F0 or histogram result is always shown alone.
            if (graph) {
                graph->ClearGraph(TRUE);
                graph->ShownSessionItem = DataTree.GetDataSetId(plotId);
            }
            if (table)
                table->ResetTable(TRUE);
        }
        // Plots on the graph must share one sampling interval, and the first plot stands for all.
        // A plot with 300 seconds is refused beside one with 60.
        if (graph && graph->PlotCount > 0 && graph->Plots[0].Branch &&
            graph->Plots[0].Branch->IntervalSeconds != plot->IntervalSeconds) {
            ShowMessage(DATAMAP_SAMPLING_RATE_MESSAGE);
            return;
        }
        short slot = -1;
        // The slot is claimed before the time note, so the user is not told about the time scale
        // of a plot that cannot be shown.
        if (!ClaimGraphSlot(graph, *plot, static_cast<short>(plot->ChannelWord), slot))
            return;
        if (Settings.ShowTimeScaleNote && StartDiffersFromTable(*plot)) {
            const BOOL synced = MainFrame && MainFrame->PlotSyncChecked;
            BOOL showAgain = TRUE;
            ShowMessageWithCheck(synced ? DATAMAP_SYNC_NOTE : DATAMAP_TIME_SCALE_NOTE, MSG_TYPE_OK, &showAgain);
            if (!showAgain)
                Settings.ShowTimeScaleNote = 0;
        }
        if (graph) {
            // The graph now counts as showing this plot's data set, even if plots of another one
            // remain beside it.
            graph->ShownSessionItem = DataTree.GetDataSetId(plotId);
            graph->CopyDisplaySettings(*plot, slot);
            graph->AddPlot(slot, graph->BarGraphMode ? TRUE : FALSE);
            graph->SetAxisValuePairs(slot);
            graph->FormatPlot(slot + 1, TRUE);
        }
        // A histogram appears on the graph only and gets no table column.
        if (table && !plot->IsHistogram())
            table->AddDataSet(plot, Settings.Celsius);
    }

    if (graph && graph->AlarmLevelsDataSetId == plotId)
        graph->ShowAlarmLevelsForSensor(plotId);
    // Both directions end here, since adding and removing a plot can each change the time span and
    // the rows to show.
    if (graph)
        graph->UpdateTimeAxis(TRUE);
    if (table)
        table->FillVisibleRows(-1);
}
