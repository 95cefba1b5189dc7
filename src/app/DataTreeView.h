#pragma once
// The data map: the narrow left-hand pane that shows the document's data tree as a tree
// with one root item "Data sets", one item per data set and one item per plot. It is where
// the user chooses what the graph and the table show: a double click on a data set shows
// its logged plots on a cleared graph and table; a double click on a plot, its context
// command "Display Data" or a click on its check image adds the plot to what is shown or
// takes it away again. Its context menus remove one data set or all data.
//
// The view owns no data and drives no other view: what the user asks for goes to the
// document, which shows it on the graph and the table and tells the data map what to
// collapse and which check marks to set. Each item has a handle (a number never reused
// during a run), which is the Id of its record in the document's data tree. The check
// image of a plot item (unchecked: not shown, checked: shown) follows what the graph
// shows (SetItemCheck, called by the document).
#include "platform/Types.h"

#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class CCorvantaDoc;
class CDataTreeBranch;
class QLabel;
class QMenu;

// Context commands of the data map.
constexpr UINT ID_DATAMAP_DISPLAY_SELECTED = 3850;
constexpr UINT ID_DATAMAP_DISPLAY_DATA = 3852;
constexpr UINT ID_DATAMAP_REMOVE_DATA = 3897;
constexpr UINT ID_DATAMAP_REMOVE_ALL_DATA = 3898;

// Context menus.
constexpr UINT IDR_DATAMAP_REMOVE_DATA_MENU = 141;
constexpr UINT IDR_DATAMAP_DISPLAY_DATA_MENU = 143;
constexpr UINT IDR_DATAMAP_REMOVE_ALL_MENU = 173;

// Check images of plot items.
constexpr short DATAMAP_CHECK_NOT_SHOWN = 1;
constexpr short DATAMAP_CHECK_SHOWN = 2;

// Item images.
constexpr int DATAMAP_IMAGE_ROOT = 2;
constexpr int DATAMAP_IMAGE_DATA_SET = 3;
constexpr int DATAMAP_IMAGE_PLOT = 6;

// Texts.
constexpr const char* DATAMAP_SAMPLING_RATE_MESSAGE =
    "You are only able to add data recorded using the same sampling rate as the data currently displayed on "
    "the graph.";
constexpr const char* DATAMAP_TOO_MANY_PLOTS_MESSAGE = "The graph can show at most 8 plots.";
constexpr const char* DATAMAP_REMOVE_ALL_QUESTION = "Do you really want to remove all data?";
constexpr const char* DATAMAP_SYNC_NOTE =
    "When syncing the data on the graph, the time scale of the added data will be rounded to the same "
    "resolution i.e. in seconds, minutes or hours, of the time scale of the original data on the graph. This "
    "will explain any discrepancies between the real time scale of the added data and the time scale of this "
    "data after synced on the graph.";
constexpr const char* DATAMAP_TIME_SCALE_NOTE =
    "Please note that the data you are now adding to the graph will be displayed using the same time scale as "
    "data currently displayed on the graph. All data is displayed from the same starting point. To display "
    "data on their individual time scale, use the Sync function.";

// The tree control: reports a press on a plot item's check image instead of letting the
// tree toggle it itself.
class CDataTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CDataTreeCtrl(QWidget* parent = nullptr);

    // Where the check image of the item is drawn (empty for an item without one).
    QRect CheckImageRect(QTreeWidgetItem* item);

signals:
    void CheckImagePressed(QTreeWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class CDataTreeView : public QWidget {
    Q_OBJECT
public:
    explicit CDataTreeView(CCorvantaDoc* document, QWidget* parent = nullptr);
    ~CDataTreeView() override;

    QLabel* HeaderStatic = nullptr;        // control 1126, "Data map"
    CDataTreeCtrl* Tree = nullptr;         // control 1002
    DWORD CurrentItem = 0;                 // item of the last right click or double click
    DWORD RootItem = 0;                    // the "Data sets" root
    BYTE Initialized = 0;                  // the first update ran

    // Runs a context menu at a screen point and returns the chosen action (nullptr: none).
    // The default runs the menu's own modal loop; tests replace it.
    std::function<QAction*(QMenu&, const QPoint&)> RunMenu;
    UINT LastMenuShown = 0;                // 141, 143 or 173 of the last menu shown, 0 none

    // The first update: root item, images, layout; then the document is told the data map
    // is there.
    void OnInitialUpdate();

    // ---- operations of the document
    // A data-set item under the root; its handle, 0 when it cannot be inserted.
    DWORD InsertDataSet(const std::string& name);
    // A plot item under the data set, check image "not shown"; 0 when the data set has no item.
    DWORD InsertPlot(DWORD dataSet, const std::string& name, int unused = 0);
    void SetItemCheck(DWORD item, short stateImage);
    short GetItemCheck(DWORD item) const;
    void CollapseAll();
    void Expand(DWORD item);
    void Collapse(DWORD item);
    void DeleteItemAndChildren(DWORD item);
    void DeleteItem(DWORD item);
    void DeleteAllItems();
    void ResetTree();

    // ---- items
    QTreeWidgetItem* ItemFromHandle(DWORD handle) const;
    DWORD HandleOf(const QTreeWidgetItem* item) const;
    DWORD GetParentItem(DWORD item) const;
    DWORD GetChildItem(DWORD item) const;       // first child, 0 none
    std::vector<DWORD> GetChildItems(DWORD item) const;  // every child, in order
    BOOL ItemHasChildren(DWORD item) const;
    std::string GetItemText(DWORD item) const;
    int GetItemImage(DWORD item) const;
    BOOL IsExpanded(DWORD item) const;

    // ---- the user's actions
    void OnRightClick(DWORD item, const QPoint& screenPoint);
    void OnDoubleClick(DWORD item);
    // A press on the check image of a plot item: the same toggle as "Display Data".
    void OnCheckImagePressed(DWORD item);
    // The context commands (3850, 3852, 3897, 3898); FALSE for any other id.
    BOOL OnCommand(UINT id);
    // "Display Data" on CurrentItem: the document adds the plot to the graph and the
    // table, or takes it away.
    void OnDisplayData();
    void OnRemoveData();
    void OnRemoveAllData();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DWORD AddItem(QTreeWidgetItem* parent, const std::string& text, int image);
    void Forget(QTreeWidgetItem* item);
    void LayOut();
    QAction* TrackMenu(UINT menuId, const QPoint& screenPoint);

    QPointer<CCorvantaDoc> Document;
    std::unordered_map<DWORD, QTreeWidgetItem*> Items;
    DWORD NextHandle = 1;
};
