#pragma once
// The graph. Until the graph control joins it, the view keeps only the book-keeping the
// document and the data map rely on: the eight plot slots with the plot each shows, the
// data set whose plots are shown, the caption, and each plot's Displayed byte with its
// check image in the data map. Nothing is drawn yet. Its first update already finishes
// the main window's start-up (views ready, placement, layout, menu trimming).
#include "core/DataTree.h"
#include "platform/Types.h"

#include <QPointer>
#include <QWidget>

#include <string>

class CCorvantaDoc;

// One plot slot of the graph.
struct GraphPlotInfo {
    short ChannelIndex = -1;               // download channel the slot was made for; the data map stores the plot's channel word
    CDataTreeBranch* Branch = nullptr;     // the plot shown; null while a download's slot is not filled
    GraphLinesInfoStruct LineFormat;       // line and marker format of the slot
    short Decimals = 2;                    // decimals of the Y-axis labels (the plot's format word)
    std::string FormatText;                // the plot's format text
};

class CGraphView : public QWidget {
    Q_OBJECT
public:
    static constexpr int MAX_PLOTS = 8;

    explicit CGraphView(CCorvantaDoc* document, QWidget* parent = nullptr);

    BYTE ControlReady = 0;                 // the first update ran
    GraphPlotInfo Plots[MAX_PLOTS];
    short PlotCount = 0;                   // slots in use, 0 to 8
    DWORD ShownSessionItem = 0;            // data-map item (Id) of the data set whose plots are shown
    DWORD AlarmLevelsDataSetId = 0;        // Id of the plot whose alarm lines are shown, 0 none
    BYTE BarGraphMode = 0;                 // the graph shows a histogram
    BYTE ProgressiveDisplay = 0;
    BYTE RefreshTimerRunning = 0;
    BYTE StatisticsShown = 0;
    std::string Caption;                   // the graph's caption

    void OnInitialUpdate();

    // Takes every plot off (each plot's Displayed byte and check image cleared) and the
    // caption; with resetSlots the slots are emptied and ShownSessionItem cleared.
    void ClearGraph(BOOL resetSlots);
    // Loads the standard (FALSE) or bar-graph (TRUE) template; a change clears the graph.
    void LoadGraphTemplate(BOOL barGraph);
    // Claims a slot for the plot (null: a slot for download channel channelIndex): the slot
    // that already shows the plot, else the next free one. -1 when all eight are in use:
    // nothing is added.
    short CreateGraph(CDataTreeBranch* plot, short channelIndex);
    // Shows the plot held in the slot (a slot outside the used ones, or without a plot or
    // values, shows nothing).
    void AddPlot(short slot, BOOL fitTime);
    // Puts the plots of a download into the slots that CreateGraph(NULL, channel) made.
    void AddPlotFromDocument(CDataTreeBranch** plots, short count);
    void FormatPlot(int controlPlot, BOOL applyScale);
    void SetAxisValuePairs(int slot);
    // Takes a plot off the graph (slot -1: found by its Id); the later slots move down.
    void RemovePlot(DWORD plotId, short slot);
    void EnableGraphCommands(BOOL enable);
    void SetProgressiveDisplay(BOOL on);
    void StartRefreshTimer();
    void StopRefreshTimer();
    void ShowTimeRange();
    void UpdateTimeAxis(BOOL plotSync);
    void ShowAlarmLevelsForSensor(DWORD plotId);
    void SetGraphCaption(const std::string& caption) { Caption = caption; }

    // The plot's Displayed byte and its check image in the data map.
    void MarkPlotShown(DWORD plotId, BYTE shown);
    // The slot that shows the plot, -1 when none.
    short FindSlot(DWORD plotId) const;

private:
    QPointer<CCorvantaDoc> Document;
};
