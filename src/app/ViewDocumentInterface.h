#pragma once
// What the graph and the table views are given of the document: the settings and the data
// tree they show, the main window's commands they keep, and the calls by which a view
// tells the document what it did. The document implements it and tells the views what
// changed; a view never drives another view.
//
// The graph and the table include this header (and app/ViewFrameInterface.h) and nothing
// else of app/; it includes nothing of app/ but that interface.
#include "app/ViewFrameInterface.h"
#include "core/DataTree.h"
#include "core/PreciseTime.h"
#include "platform/Types.h"
#include "storage/Settings.h"

class CGraphView;
class CSensorsDefinition;
class CTableView;

class IViewDocument {
public:
    // The settings the views show the data by: unit, decimals, date format, scale ranges,
    // the sensor-type texts, the default zoom window.
    virtual const CSettings& GetSettings() const = 0;
    // The data tree the shown plots belong to.
    virtual const CDataTreeList& GetDataTree() const = 0;
    // The main window, nullptr while there is none.
    virtual IViewFrame* GetViewFrame() const = 0;
    // The graph's time axis shows the default zoom window.
    virtual BOOL IsDefaultZoomActive() const = 0;
    // The user-defined sensors whose units and contact texts plots of their slots show;
    // nullptr when there are none.
    virtual const CSensorsDefinition* GetDefinedSensors() const = 0;

    // The view finished its first update: the document keeps it and lays the views out
    // (the graph's also places the main window and trims its menu).
    virtual void GraphViewReady(CGraphView& view) = 0;
    virtual void TableViewReady(CTableView& view) = 0;
    // The graph now shows the plot (1) or no longer shows it (0): the plot's Displayed byte
    // and its check mark in the data map follow.
    virtual void PlotShownChanged(DWORD plotId, BYTE shown) = 0;
    // The graph took its alarm-level lines away: the tool bar's button and combo box follow.
    virtual void AlarmLevelsHidden() = 0;
    // The graph's cursor 1 stands on sample `sample` of the plot: the table shows that row
    // at its top when it shows the plot.
    virtual void CursorSampleChanged(DWORD plotId, int sample) = 0;
    // The graph tool bar's "Graph properties": the same as Graph > Graph Properties.
    virtual void OpenGraphProperties() = 0;
    // The graph changed what a shown plot holds (its annotations): the data are to be saved.
    virtual void ShownDataChanged() = 0;

    // What the graph's property pages change in the document and its settings: the default
    // zoom switched on or off (at once, whatever the sheet ends with), the default zoom
    // window and a sensor type's fixed scale range (each stored and saved at once), and
    // the line formats applied (closing the program then offers to save).
    virtual void SetDefaultZoomActive(BOOL active) = 0;
    virtual void SetDefaultZoomWindow(const CPreciseTime& start, const CPreciseTime& end) = 0;
    virtual void StoreScaleRange(WORD sensorType, double minimum, double maximum) = 0;
    virtual void MarkGraphFormatChanged() = 0;

protected:
    ~IViewDocument() = default;
};
