// The document's layout of the data map, graph and table frames, and the view toggles.
#include "AppFixture.h"

#include "app/CommandIds.h"
#include "storage/Settings.h"

#include <QAction>
#include <QRect>

namespace {

// Frames are put on this rectangle before a layout. It equals none of the calculated places, so
// finding it afterwards proves that the frame was left alone.
const QRect NotMoved(7, 7, 33, 33);

struct LayoutCase {
    const char* Name;
    // In the cases below 0 leaves a frame out and 3 is the main area. 2 is the left column for the
    // data map and the right column for the graph or table; 1 puts the table in the lower half of
    // the right column.
    int DataMapMode, GraphMode, TableMode;
    int Cx, Cy;
    QRect DataMap, Graph, Table;  // NotMoved: the frame keeps its place
};

// Columns are cut at sevenths of the width with a gap of one pixel, and the height is Cy - 60. For
// 800 the data map gets 800 / 7 = 114, the main area starts at 115 and the table at 5 * 800 / 7 +
// 1 = 572. Its width is 2 * 800 / 7 - 1 = 227, so it ends one pixel short of 800.
const LayoutCase LayoutCases[] = {
    {"defaults 700x560", 2, 3, 2, 700, 560, {0, 0, 100, 500}, {101, 0, 399, 500}, {501, 0, 199, 500}},
    {"defaults 800x600 truncate", 2, 3, 2, 800, 600, {0, 0, 114, 540}, {115, 0, 456, 540}, {572, 0, 227, 540}},
    {"graph alone, no data map", 0, 3, 0, 700, 560, NotMoved, {0, 0, 700, 500}, NotMoved},
    {"graph alone beside data map", 2, 3, 0, 700, 560, {0, 0, 100, 500}, {101, 0, 599, 500}, NotMoved},
    {"table alone in the main area", 2, 0, 3, 700, 560, {0, 0, 100, 500}, NotMoved, {101, 0, 599, 500}},
    {"neither pane", 2, 0, 0, 700, 560, {0, 0, 100, 500}, NotMoved, NotMoved},
    {"table in the lower right half", 0, 3, 1, 700, 560, NotMoved, {0, 0, 500, 500}, {501, 250, 199, 250}},
    {"graph right, table main", 2, 2, 3, 700, 560, {0, 0, 100, 500}, {501, 0, 199, 500}, {101, 0, 399, 500}},
};

}  // namespace

using ViewLayout = StartedProgram;

TEST_F(ViewLayout, FramesFollowTheDisplayModes)
{
    ASSERT_TRUE(Start());
    const QList<QMdiSubWindow*> children = Children();
    ASSERT_EQ(children.size(), 4);
    // The tests in this file pick frames by their position in this list: data map, table, graph,
    // communication. Another creation order would mix up the expected rectangles.
    QMdiSubWindow* dataMap = children[0];
    QMdiSubWindow* table = children[1];
    QMdiSubWindow* graph = children[2];
    QMdiSubWindow* comm = children[3];
    const QRect commPlace = comm->geometry();

    for (const LayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from the same place, so a frame the layout skips cannot pass with the
        // rectangle of the case before.
        for (QMdiSubWindow* frame : {dataMap, table, graph})
            frame->setGeometry(NotMoved);
        Doc().Settings.DataMapDisplayMode = c.DataMapMode;
        Doc().Settings.GraphDisplayMode = c.GraphMode;
        Doc().Settings.TableDisplayMode = c.TableMode;

        Doc().ArrangeViews(c.Cx, c.Cy);

        EXPECT_EQ(dataMap->geometry(), c.DataMap);
        EXPECT_EQ(graph->geometry(), c.Graph);
        EXPECT_EQ(table->geometry(), c.Table);
        EXPECT_EQ(comm->geometry(), commPlace);
        // ArrangeViews also brings the menu's check mark in line with the mode, which was set here
        // without a toggle.
        EXPECT_EQ(Frame().IsMenuItemChecked(ID_VIEW_DATA_MAP), c.DataMapMode > 0);
    }
}

TEST_F(ViewLayout, GraphAndDataMapFramesWaitForTheirFirstUpdate)
{
    ASSERT_TRUE(Start());
    const QList<QMdiSubWindow*> children = Children();
    // With these two flags cleared ArrangeViews passes over both frames. Their columns stay
    // reserved all the same, so the table still lands at 501.
    Doc().DataTreeView->Initialized = 0;
    Doc().GraphView->ControlReady = 0;
    for (QMdiSubWindow* frame : children)
        frame->setGeometry(NotMoved);

    Doc().ArrangeViews(700, 560);

    EXPECT_EQ(children[0]->geometry(), NotMoved);  // data map
    EXPECT_EQ(children[2]->geometry(), NotMoved);  // graph
    EXPECT_EQ(children[1]->geometry(), QRect(501, 0, 199, 500));  // the table moves whenever it exists
}

TEST_F(ViewLayout, MissingViewsAreSkipped)
{
    ASSERT_TRUE(Start());
    // Deleting the frame takes its view along, and the document's pointer turns null by itself.
    // ArrangeViews and ToggleTable must both cope with that.
    delete Children()[1];  // the table
    ASSERT_EQ(Doc().TableView.data(), nullptr);
    Doc().ArrangeViews(700, 560);
    // The mode changes even though there is no view to hide, and that frees the right column for
    // the graph.
    Doc().ToggleTable();
    EXPECT_EQ(Doc().Settings.TableDisplayMode, 0);
    Doc().ArrangeViews(700, 560);
    // The list has closed up after the deletion, so index 1 is now the graph.
    EXPECT_EQ(Children()[1]->geometry(), QRect(101, 0, 599, 500));  // the graph alone
}

TEST_F(ViewLayout, HidingTheGraphShowsTheTableInTheMainArea)
{
    ASSERT_TRUE(Start());
    QMdiSubWindow* table = Children()[1];
    QMdiSubWindow* graph = Children()[2];
    // A reference to the live settings, so the checks below see what each toggle has changed.
    CSettings& settings = Doc().Settings;

    Doc().ToggleTable();  // table off, graph stays
    EXPECT_EQ(settings.TableDisplayMode, 0);
    EXPECT_EQ(settings.GraphDisplayMode, 3);
    EXPECT_TRUE(table->isHidden());
    EXPECT_FALSE(Frame().TableShownChecked);
    EXPECT_FALSE(Frame().IsMenuItemChecked(ID_VIEW_TABLE));

    Doc().ToggleGraph();  // graph off while the table is off: the table takes the main area
    EXPECT_EQ(settings.GraphDisplayMode, 0);
    EXPECT_EQ(settings.TableDisplayMode, 3);
    EXPECT_TRUE(graph->isHidden());
    EXPECT_FALSE(table->isHidden());
    EXPECT_TRUE(Frame().TableShownChecked);
    EXPECT_FALSE(Frame().GraphShownChecked);
    EXPECT_TRUE(Frame().IsMenuItemChecked(ID_VIEW_TABLE));
    EXPECT_FALSE(Frame().IsMenuItemChecked(ID_VIEW_GRAPH));

    Doc().ToggleGraph();  // graph back: the table moves to the right column
    EXPECT_EQ(settings.GraphDisplayMode, 3);
    EXPECT_EQ(settings.TableDisplayMode, 2);
    EXPECT_FALSE(graph->isHidden());
    EXPECT_TRUE(Frame().GraphShownChecked);

    const QSize client = Frame().ClientSize();
    const int cx = client.width();
    // The multiplication comes before the integer division. With a width of 800, 5 * 800 / 7 is
    // 571, while 5 * (800 / 7) would give 570.
    EXPECT_EQ(table->geometry().x(), 5 * cx / 7 + 1);
    EXPECT_EQ(graph->geometry().x(), cx / 7 + 1);

    // The modes are written to the settings file.
    CSettings stored;
    EXPECT_EQ(stored.GraphDisplayMode, 3);
    EXPECT_EQ(stored.TableDisplayMode, 2);
}

// The counterpart of the test above: whichever pane is hidden last, the toggle brings the other
// one back into the main area.
TEST_F(ViewLayout, HidingTheTableAlwaysShowsTheGraph)
{
    ASSERT_TRUE(Start());
    QMdiSubWindow* graph = Children()[2];
    Doc().ToggleGraph();  // graph off, table main
    ASSERT_TRUE(graph->isHidden());

    Doc().ToggleTable();  // table off: the graph comes back in the main area
    EXPECT_EQ(Doc().Settings.TableDisplayMode, 0);
    EXPECT_EQ(Doc().Settings.GraphDisplayMode, 3);
    EXPECT_FALSE(graph->isHidden());
    EXPECT_TRUE(Frame().GraphShownChecked);
    EXPECT_TRUE(Frame().IsMenuItemChecked(ID_VIEW_GRAPH));

    Doc().ToggleTable();  // table on beside a shown graph: right column
    EXPECT_EQ(Doc().Settings.TableDisplayMode, 2);
}

TEST_F(ViewLayout, DataMapToggleFromMenuAndToolBar)
{
    ASSERT_TRUE(Start());
    QMdiSubWindow* dataMap = Children()[0];
    QMdiSubWindow* graph = Children()[2];

    // Both actions are found by their object names. This one hides the data map and the one below
    // shows it again, so the two must work on the same mode.
    Frame().findChild<QAction*>("3811")->trigger();
    EXPECT_TRUE(dataMap->isHidden());
    EXPECT_EQ(Doc().Settings.DataMapDisplayMode, 0);
    EXPECT_FALSE(Frame().DataMapShownChecked);
    EXPECT_FALSE(Frame().IsMenuItemChecked(ID_VIEW_DATA_MAP));
    // With the data map shown, the graph would start at a seventh of the width plus 1.
    EXPECT_EQ(graph->geometry().x(), 0);  // the main area starts at the left edge

    Frame().findChild<QAction*>("3899")->trigger();
    EXPECT_FALSE(dataMap->isHidden());
    // Showing the data map again restores mode 2, its left column, and not merely some value above
    // 0.
    EXPECT_EQ(Doc().Settings.DataMapDisplayMode, 2);
    EXPECT_TRUE(Frame().DataMapShownChecked);
    EXPECT_TRUE(Frame().IsMenuItemChecked(ID_VIEW_DATA_MAP));
    EXPECT_EQ(Doc().LastRoutedCommand, ID_TOOLBAR_DATA_MAP);
}
