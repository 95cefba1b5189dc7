#include "graph/GraphView.h"

#include "app/CommandIds.h"
#include "app/CorvantaDoc.h"
#include "app/DataTreeView.h"
#include "app/MainFrame.h"

#include <QMenu>

CGraphView::CGraphView(CCorvantaDoc* document, QWidget* parent) : QWidget(parent), Document(document) {}

void CGraphView::OnInitialUpdate()
{
    ControlReady = 1;
    if (!Document)
        return;
    Document->GraphView = this;
    EnableGraphCommands(FALSE);
    ClearGraph(TRUE);
    CMainFrame* frame = Document->MainFrame;
    if (!frame)
        return;
    frame->SetViewsReady(TRUE);

    // The main window comes back where it was left.
    const CSettings& settings = Document->Settings;
    frame->setGeometry(settings.WindowLeft, settings.WindowTop, settings.WindowRight - settings.WindowLeft,
                       settings.WindowBottom - settings.WindowTop);
    if (settings.WindowShowMode == 3)
        frame->showMaximized();
    else
        frame->showNormal();

    const QSize client = frame->ClientSize();
    Document->ArrangeViews(client.width(), client.height());

    const bool graphShown = settings.GraphDisplayMode > 0;
    frame->CheckMenuItem(ID_VIEW_GRAPH, graphShown);
    frame->GraphShownChecked = graphShown;
    const bool tableShown = settings.TableDisplayMode > 0;
    frame->CheckMenuItem(ID_VIEW_TABLE, tableShown);
    frame->TableShownChecked = tableShown;

    // Items this program never offers leave the main menu; Set Celsius and Set Fahrenheit
    // come back when a logger's status arrives.
    for (UINT id : {ID_LOGGER_SET_CELSIUS, ID_LOGGER_SET_FAHRENHEIT, ID_LOGGER_SET_SERIAL_NUMBER,
                    ID_LOGGER_SET_TABLES, ID_FILE_LOG_OFF})
        frame->RemoveMenuItem(id);
    const std::vector<QMenu*> menus = frame->DocumentMenus();
    for (int i = 0; i < static_cast<int>(menus.size()); ++i) {
        if (menus[i]->title() == "&Report") {
            frame->RemoveTopLevelMenu(i);
            break;
        }
    }

    frame->SetToolbarBitmap(settings.Celsius);
}

// ---------------------------------------------------------------------------- plot slots

void CGraphView::MarkPlotShown(DWORD plotId, BYTE shown)
{
    if (!Document)
        return;
    const int image = Document->DataTree.SetDisplayed(plotId, shown);
    if (image != 0 && Document->DataTreeView)
        Document->DataTreeView->SetItemCheck(plotId, static_cast<short>(image));
}

short CGraphView::FindSlot(DWORD plotId) const
{
    for (short k = 0; k < PlotCount; ++k)
        if (Plots[k].Branch && Plots[k].Branch->Id == plotId)
            return k;
    return -1;
}

void CGraphView::ClearGraph(BOOL resetSlots)
{
    EnableGraphCommands(FALSE);
    for (short k = 0; k < PlotCount; ++k)
        if (Plots[k].Branch)
            MarkPlotShown(Plots[k].Branch->Id, 0);
    ProgressiveDisplay = 0;
    if (resetSlots) {
        for (GraphPlotInfo& slot : Plots) {
            const short channel = slot.ChannelIndex < 0 ? short(-1) : slot.ChannelIndex;
            slot = GraphPlotInfo();
            slot.ChannelIndex = channel;
        }
        PlotCount = 0;
        ShownSessionItem = 0;
    }
    Caption.clear();
}

void CGraphView::LoadGraphTemplate(BOOL barGraph)
{
    if ((barGraph != FALSE) == (BarGraphMode != 0))
        return;
    ClearGraph(TRUE);
    BarGraphMode = barGraph ? 1 : 0;
}

short CGraphView::CreateGraph(CDataTreeBranch* plot, short channelIndex)
{
    if (plot)
        LoadGraphTemplate(plot->IsHistogram() != 0);
    if (BarGraphMode && PlotCount > 0)
        ClearGraph(TRUE);  // a histogram is always alone on the graph
    if (plot) {
        const short shown = FindSlot(plot->Id);
        if (shown >= 0)
            return shown;
    }
    if (PlotCount >= MAX_PLOTS)
        return -1;
    const short k = PlotCount;
    GraphPlotInfo& slot = Plots[k];
    slot = GraphPlotInfo();
    slot.ChannelIndex = channelIndex;
    slot.Branch = plot;
    if (plot)
        slot.LineFormat = plot->LineFormat;
    PlotCount = static_cast<short>(k + 1);
    EnableGraphCommands(TRUE);
    return k;
}

void CGraphView::AddPlot(short slot, BOOL fitTime)
{
    (void)fitTime;
    if (slot < 0 || slot >= PlotCount)
        return;
    CDataTreeBranch* plot = Plots[slot].Branch;
    if (!plot || plot->ValueCount() == 0)
        return;
    MarkPlotShown(plot->Id, 1);
}

void CGraphView::AddPlotFromDocument(CDataTreeBranch** plots, short count)
{
    if (!plots)
        return;
    for (short k = 0; k < PlotCount; ++k) {
        GraphPlotInfo& slot = Plots[k];
        const short c = slot.ChannelIndex;
        if (slot.Branch || c < 0 || c >= count || !plots[c])
            continue;
        slot.Branch = plots[c];
        if (slot.Branch->ValueCount() > 0)
            MarkPlotShown(slot.Branch->Id, 1);
    }
}

void CGraphView::FormatPlot(int controlPlot, BOOL applyScale)
{
    (void)controlPlot;
    (void)applyScale;
}

void CGraphView::SetAxisValuePairs(int slot)
{
    (void)slot;
}

void CGraphView::RemovePlot(DWORD plotId, short slot)
{
    if (slot < 0)
        slot = FindSlot(plotId);
    if (slot < 0 || slot >= PlotCount)
        return;
    for (short k = slot; k + 1 < PlotCount; ++k)
        Plots[k] = Plots[k + 1];
    --PlotCount;
    Plots[PlotCount] = GraphPlotInfo();
    if (AlarmLevelsDataSetId == plotId)
        AlarmLevelsDataSetId = 0;
    MarkPlotShown(plotId, 0);
    EnableGraphCommands(PlotCount > 0);
}

void CGraphView::EnableGraphCommands(BOOL enable)
{
    if (Document && Document->MainFrame)
        Document->MainFrame->GraphPropertiesEnabled = enable;
}

void CGraphView::SetProgressiveDisplay(BOOL on)
{
    ProgressiveDisplay = on ? 1 : 0;
}

void CGraphView::StartRefreshTimer()
{
    RefreshTimerRunning = 1;
}

void CGraphView::StopRefreshTimer()
{
    RefreshTimerRunning = 0;
}

void CGraphView::ShowTimeRange() {}

void CGraphView::UpdateTimeAxis(BOOL plotSync)
{
    (void)plotSync;
}

void CGraphView::ShowAlarmLevelsForSensor(DWORD plotId)
{
    AlarmLevelsDataSetId = plotId;
}
