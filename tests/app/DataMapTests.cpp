// The data map: adding data sets and plots with their items, the names of new data sets,
// showing a data set, toggling one plot, the context menus and the removals.
#include "DataFixture.h"

#include "app/DataTreeView.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTest>

namespace {

// Chooses the first action of every context menu and records what was offered.
struct MenuRecorder {
    // Each menu that runs adds one entry to Texts and one to Checked, so the same index in both
    // describes the same menu.
    std::vector<std::string> Texts;
    std::vector<bool> Checked;
    // With false the menu is still recorded, but the handler returns null, as when the user closes
    // a menu without choosing.
    bool Choose = true;

    void Install(CDataTreeView& map)
    {
        // The lambda keeps a pointer to this recorder, so the recorder must not move or go away
        // while the map can still open a menu.
        map.RunMenu = [this](QMenu& menu, const QPoint&) -> QAction* {
            // value(0) gives null on an empty action list, so a menu without actions is recorded
            // as unchecked with no text, and still counts as one entry.
            QAction* first = menu.actions().value(0);
            Texts.push_back(first ? first->text().toStdString() : std::string());
            // The check state is read before the choice is returned, so it shows the plot as it
            // was before the command ran.
            Checked.push_back(first && first->isChecked());
            return Choose ? first : nullptr;
        };
    }
};

}  // namespace

using DataMap = DataProgram;

TEST_F(DataMap, NewDataSetsAndPlotsGetTheirItems)
{
    ASSERT_TRUE(Start());
    // The specs give only name and sensor type. Values and AnalysisKind keep their defaults, so
    // both are logged plots of four values.
    CDataTreeBranch* set = AddRecording("Fridge", March5(), 60, {PlotSpec{"Temperature", 1}, PlotSpec{"Humidity", 2}});
    ASSERT_NE(set, nullptr);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    ASSERT_EQ(plots.size(), 2u);

    // Each record's Id is the handle of its item, in the tree's shape.
    EXPECT_EQ(Map().GetItemText(Map().RootItem), "Data sets");
    EXPECT_EQ(Map().GetItemImage(Map().RootItem), DATAMAP_IMAGE_ROOT);
    EXPECT_EQ(Map().GetParentItem(set->Id), Map().RootItem);
    EXPECT_EQ(Map().GetItemText(set->Id), "Fridge");
    EXPECT_EQ(Map().GetItemImage(set->Id), DATAMAP_IMAGE_DATA_SET);
    // A data set's item has no shown state of its own: it reports 0, while the plots below report
    // one of the DATAMAP_CHECK values.
    EXPECT_EQ(Map().GetItemCheck(set->Id), 0);
    for (CDataTreeBranch* plot : plots) {
        EXPECT_EQ(Map().GetParentItem(plot->Id), set->Id);
        EXPECT_EQ(Map().GetItemImage(plot->Id), DATAMAP_IMAGE_PLOT);
        EXPECT_EQ(Map().GetItemCheck(plot->Id), DATAMAP_CHECK_NOT_SHOWN);
    }
    EXPECT_EQ(Map().GetItemText(plots[1]->Id), "Humidity");

    // A plot for a data set that does not exist is not added.
    EXPECT_EQ(Doc().AddDataSetToTree(99999, {0}, {1}, "x", 60, "", March5(), 0, 0xFF, 1), nullptr);
}

TEST(DataMapWithoutView, NothingIsAddedWithoutTheDataMap)
{
    // A plain TEST without the started program, so the document has no data map. The folder scope
    // is declared first and therefore outlives the document.
    ProgramFolderScope home;
    CCorvantaDoc doc;
    EXPECT_EQ(doc.AddNewDataSet("Fridge"), nullptr);
    // The null result alone is not enough: a refused call must not leave a record in the tree that
    // has no item.
    EXPECT_EQ(doc.DataTree.GetCount(), 0);
}

TEST_F(DataMap, ScaleRangeOfNewPlotsBySensorType)
{
    ASSERT_TRUE(Start());
    struct Case {
        WORD Type;
        BYTE Brisolane;
        float Min;
        float Max;
    };
    // Type 1 appears twice, with Brisolane 0 and 1, because the connected logger changes its range
    // from -30..50 to -40..80. Type 255 is tried with the flag at 1 and still gets the wide range.
    const Case cases[] = {
        {1, 0, -30.0f, 50.0f},           // the calibration store's row
        {2, 0, 0.0f, 100.0f},
        {1, 1, -40.0f, 80.0f},           // the small logger is connected
        {200, 0, -9999999.0f, 9999999.0f},
        {255, 1, -9999999.0f, 9999999.0f},
        {207, 0, -9999999.0f, 9999999.0f},  // no row of its own
        {199, 0, -9999999.0f, 9999999.0f},
        {40, 0, -9999999.0f, 9999999.0f},
    };
    // An empty list of plots creates the data set alone; the loop then adds one plot for each row
    // to it.
    CDataTreeBranch* set = AddRecording("Lab", March5(), 10, {});
    ASSERT_NE(set, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        // The range is checked on the plot just added, so the flag has to be set before the plot
        // is made. Writing it on every pass keeps the 1 of the third row out of the fourth.
        CEngineInternals::Records(Doc().Logger).Found().Brisolane = c.Brisolane;
        CDataTreeBranch* plot = Doc().AddDataSetToTree(set->Id, {0}, {1}, "p", 10, "", March5(), 0, 0xFF, c.Type);
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->ScaleMinimum, c.Min);
        EXPECT_EQ(plot->ScaleMaximum, c.Max);
    }
}

TEST_F(DataMap, UniqueDataSetNames)
{
    ASSERT_TRUE(Start());
    AddRecording("Room 1", March5(), 60);
    // Takes the first numbered name as well, so the search below has to go past 2.
    AddRecording("Room 1 2", March5(), 60);
    // The outer spaces are dropped first. "Room 1" and "Room 1 2" are both taken, so the result is
    // "Room 1 3". A free name such as "Freezer" comes back without a number.
    EXPECT_EQ(Doc().MakeUniqueDataSetName("  Room 1  "), "Room 1 3");
    EXPECT_EQ(Doc().MakeUniqueDataSetName("Freezer"), "Freezer");
    EXPECT_EQ(Doc().MakeUniqueDataSetName("    "), "");
    AddRecording("", March5(), 60);
    EXPECT_EQ(Doc().MakeUniqueDataSetName("    "), " 2");
}

TEST_F(DataMap, DoubleClickOnADataSetShowsOnlyItsLoggedPlots)
{
    ASSERT_TRUE(Start());
    CDataTreeBranch* first = AddRecording("Fridge", March5(), 60, {PlotSpec{"Temperature", 1}});
    // The third plot is an F0 result, which must stay off when the whole data set is shown. The
    // closing 0 is the serial number, which the caption below shows as N/A.
    CDataTreeBranch* second = AddRecording(
        "Freezer", March5(), 60,
        {PlotSpec{"Temperature", 1}, PlotSpec{"Humidity", 2}, PlotSpec{"F0", 1, {1, 2}, ANALYSIS_F0}}, 0);
    // Expanded here so that the later IsExpanded check proves that showing the other data set
    // collapses this one.
    Map().Expand(first->Id);
    Map().OnDoubleClick(first->Id);
    ASSERT_EQ(Graph().PlotCount, 1);

    // Showing a data set replaces what was on the views: the count goes from 1 to 2, not to 3, and
    // the first data set's plot loses its shown state.
    Map().OnDoubleClick(second->Id);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(second);
    EXPECT_EQ(Graph().PlotCount, 2);
    // Branch is compared by address: the graph refers to the records of the tree, in tree order.
    EXPECT_EQ(Graph().Plots[0].Branch, plots[0]);
    EXPECT_EQ(Graph().Plots[1].Branch, plots[1]);
    EXPECT_EQ(Graph().ShownSessionItem, second->Id);
    // The comment part is the data set's name, because AddRecording stores the name as the comment
    // too.
    EXPECT_EQ(Graph().Caption, "Comment: Freezer     S/N: N/A");
    EXPECT_EQ(Table().ShownDataSetCount, 2);
    EXPECT_EQ(Map().GetItemCheck(plots[0]->Id), DATAMAP_CHECK_SHOWN);
    EXPECT_EQ(Map().GetItemCheck(plots[2]->Id), DATAMAP_CHECK_NOT_SHOWN);
    EXPECT_EQ(PlotsOf(first)[0]->Displayed, 0);
    EXPECT_EQ(Map().GetItemCheck(PlotsOf(first)[0]->Id), DATAMAP_CHECK_NOT_SHOWN);
    EXPECT_FALSE(Map().IsExpanded(first->Id));
    EXPECT_EQ(Frame().DataSaveEnabled, 1);

    // The root does nothing.
    Map().OnDoubleClick(Map().RootItem);
    EXPECT_EQ(Graph().ShownSessionItem, second->Id);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(DataMap, DisplayDataTogglesAPlotAndItsMenuShowsTheState)
{
    ASSERT_TRUE(Start());
    // Switches the time scale note off, so that the check for no messages at the end is about
    // refusals only.
    Doc().Settings.ShowTimeScaleNote = 0;
    CDataTreeBranch* set = AddRecording("Fridge", March5(), 60, {PlotSpec{"Temperature", 1}, PlotSpec{"Humidity", 2}});
    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    MenuRecorder menus;
    menus.Install(Map());

    // Added to an empty graph: never refused.
    Map().OnRightClick(plots[1]->Id, QPoint());
    EXPECT_EQ(Map().LastMenuShown, IDR_DATAMAP_DISPLAY_DATA_MENU);
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(plots[1]->Displayed, 1);
    EXPECT_EQ(Map().GetItemCheck(plots[1]->Id), DATAMAP_CHECK_SHOWN);
    EXPECT_EQ(Table().ShownDataSetCount, 1);
    // The shown item is the data set's Id even though only one of its plots was put on the graph.
    EXPECT_EQ(Graph().ShownSessionItem, set->Id);

    // The menu of a shown plot is checked; choosing it takes the plot off both views.
    Map().OnRightClick(plots[1]->Id, QPoint());
    EXPECT_EQ(menus.Texts, (std::vector<std::string>{"Display Data", "Display Data"}));
    // Each state was taken before its toggle: not shown at the first menu, shown at the second.
    EXPECT_EQ(menus.Checked, (std::vector<bool>{false, true}));
    EXPECT_EQ(Graph().PlotCount, 0);
    EXPECT_EQ(plots[1]->Displayed, 0);
    EXPECT_EQ(Map().GetItemCheck(plots[1]->Id), DATAMAP_CHECK_NOT_SHOWN);
    EXPECT_EQ(Table().ShownDataSetCount, 0);

    // A double click on a plot runs the same toggle.
    Map().OnDoubleClick(plots[0]->Id);
    EXPECT_EQ(plots[0]->Displayed, 1);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(DataMap, APlotOfAnotherSamplingRateIsRefused)
{
    ASSERT_TRUE(Start());
    CDataTreeBranch* tenSeconds = AddRecording("Fast", March5(), 10);
    CDataTreeBranch* minute = AddRecording("Slow", March5(), 60);
    // The first plot on the graph sets the rate that later ones must match, here 10 seconds
    // against the 60 of the other recording.
    Map().OnDoubleClick(tenSeconds->Id);

    Map().OnDoubleClick(PlotsOf(minute)[0]->Id);
    // Graph and table both stay as they were, but the user gets one message, not one for each
    // view.
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{DATAMAP_SAMPLING_RATE_MESSAGE});
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Table().ShownDataSetCount, 1);
    EXPECT_EQ(PlotsOf(minute)[0]->Displayed, 0);
}

TEST_F(DataMap, TimeScaleNoteUntilItsBoxIsTicked)
{
    ASSERT_TRUE(Start());
    CDataTreeBranch* shown = AddRecording("A", March5(), 60);
    // The span's arguments are days, hours, minutes and seconds, so B starts one hour after A. The
    // different start is what brings up the note.
    CDataTreeBranch* later = AddRecording("B", March5() + CPreciseTimeSpan(0, 1, 0, 0), 60,
                                          {PlotSpec{"T1", 1}, PlotSpec{"T2", 1}, PlotSpec{"T3", 1}});
    Map().OnDoubleClick(shown->Id);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(later);

    // The answers are used in order. After TRUE the next plot still brings a note; after FALSE
    // ShowTimeScaleNote is 0 and the third plot brings none.
    Prompts.CheckAnswers = {TRUE, FALSE};
    Map().OnDoubleClick(plots[0]->Id);
    // Setting the frame's flag is enough to change the wording: the second note is the one for
    // synced data.
    Frame().PlotSyncChecked = 1;
    Map().OnDoubleClick(plots[1]->Id);  // ticked this time
    Map().OnDoubleClick(plots[2]->Id);  // no note any more

    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{DATAMAP_TIME_SCALE_NOTE, DATAMAP_SYNC_NOTE}));
    EXPECT_TRUE(Prompts.Log[0].CheckBox);
    EXPECT_EQ(Doc().Settings.ShowTimeScaleNote, 0u);
    // The notes only inform. One plot of A and three of B make four on the graph, and the table
    // holds the same number.
    EXPECT_EQ(Graph().PlotCount, 4);  // every plot was added
    EXPECT_EQ(Table().ShownDataSetCount, 4);
}

TEST_F(DataMap, ANinthPlotIsRefusedByGraphAndTable)
{
    ASSERT_TRUE(Start());
    // All nine share the default sensor type, values and interval, so the number of plots is the
    // only reason for a refusal.
    std::vector<PlotSpec> nine(9);
    for (int i = 0; i < 9; ++i)
        nine[i].Name = "Channel " + std::to_string(i + 1);
    CDataTreeBranch* set = AddRecording("Many", March5(), 60, nine);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);

    // The whole data set: eight plots are shown, the ninth neither on the graph nor in the table.
    Map().OnDoubleClick(set->Id);
    // One message for the whole data set: the first eight plots stay shown and only index 8 is
    // left out.
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{DATAMAP_TOO_MANY_PLOTS_MESSAGE});
    EXPECT_EQ(Graph().PlotCount, 8);
    EXPECT_EQ(Table().ShownDataSetCount, 8);
    EXPECT_EQ(plots[8]->Displayed, 0);
    EXPECT_EQ(Map().GetItemCheck(plots[8]->Id), DATAMAP_CHECK_NOT_SHOWN);

    // The single plot: the same refusal, nothing changes.
    Map().OnDoubleClick(plots[8]->Id);
    // The log still holds the first message, so 2 means one new refusal.
    EXPECT_EQ(Prompts.Messages().size(), 2u);
    EXPECT_EQ(Graph().PlotCount, 8);
    // The first plot must keep its place: a refused plot must not clear the graph or push another
    // one out.
    EXPECT_EQ(Graph().Plots[0].Branch, plots[0]);
    EXPECT_EQ(Table().ShownDataSetCount, 8);
}

TEST_F(DataMap, AClickOnTheCheckImageTogglesTheDisplay)
{
    ASSERT_TRUE(Start());
    Frame().resize(1000, 700);
    CDataTreeBranch* set = AddRecording("Fridge", March5(), 60);
    CDataTreeBranch* plot = PlotsOf(set)[0];
    // A row below a collapsed parent has no place on the screen, so both parents are opened before
    // the rectangle is asked for.
    Map().Expand(Map().RootItem);
    Map().Expand(set->Id);
    Map().Tree->resize(300, 300);
    // Lets Qt deliver the pending resize and layout events, so the rectangle read next matches the
    // final geometry.
    QCoreApplication::processEvents();
    QTreeWidgetItem* item = Map().ItemFromHandle(plot->Id);
    const QRect check = Map().Tree->CheckImageRect(item);
    ASSERT_FALSE(check.isEmpty());

    // The click goes to the viewport, the widget that receives a tree's mouse events and in whose
    // coordinates item rectangles are given.
    QTest::mouseClick(Map().Tree->viewport(), Qt::LeftButton, Qt::NoModifier, check.center());
    EXPECT_EQ(plot->Displayed, 1);
    EXPECT_EQ(Map().GetItemCheck(plot->Id), DATAMAP_CHECK_SHOWN);
    EXPECT_EQ(Graph().PlotCount, 1);

    // The same rectangle is used again, so this also counts on the row not moving when its plot is
    // shown.
    QTest::mouseClick(Map().Tree->viewport(), Qt::LeftButton, Qt::NoModifier, check.center());
    EXPECT_EQ(plot->Displayed, 0);
    EXPECT_EQ(Map().GetItemCheck(plot->Id), DATAMAP_CHECK_NOT_SHOWN);
    EXPECT_EQ(Graph().PlotCount, 0);

    // A click beside the check image changes nothing.
    const QRect row = Map().Tree->visualItemRect(item);
    // Two pixels inside the right end of the same row: the click still hits the item, but not its
    // check image.
    QTest::mouseClick(Map().Tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.right() - 2, row.center().y()));
    EXPECT_EQ(plot->Displayed, 0);
}

TEST_F(DataMap, AnalysisResultsAreShownAloneAndHistogramsStayOutOfTheTable)
{
    ASSERT_TRUE(Start());
    Doc().Settings.ShowTimeScaleNote = 0;
    CDataTreeBranch* set = AddRecording(
        "Oven", March5(), 60,
        {PlotSpec{"Temperature", 1}, PlotSpec{"F0", 1, {1, 2}, ANALYSIS_F0}, PlotSpec{"Histogram", 1, {3, 4}, ANALYSIS_HISTOGRAM}});
    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    Map().OnDoubleClick(set->Id);
    // Only the logged plot reached the table, so the count of 1 further down has to be read
    // together with its Branch.
    ASSERT_EQ(Table().ShownDataSetCount, 1);

    // The count stays at 1 because the F0 result takes the place of the logged plot on both views
    // instead of joining it.
    Map().OnDoubleClick(plots[1]->Id);
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().Plots[0].Branch, plots[1]);
    EXPECT_EQ(Table().ShownDataSetCount, 1);
    EXPECT_EQ(Table().ShownDataSets[0].Branch, plots[1]);
    EXPECT_EQ(plots[0]->Displayed, 0);

    Map().OnDoubleClick(plots[2]->Id);
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().Plots[0].Branch, plots[2]);
    // Zero rather than one: the F0 column has to go as well when the histogram takes over the
    // graph.
    EXPECT_EQ(Table().ShownDataSetCount, 0);
}

TEST_F(DataMap, ContextMenusByItem)
{
    ASSERT_TRUE(Start());
    MenuRecorder menus;
    // The menus open without running their commands, so the tree is still complete for the next
    // right click.
    menus.Choose = false;
    menus.Install(Map());

    Map().OnRightClick(Map().RootItem, QPoint());  // empty tree: no menu
    Map().OnRightClick(0, QPoint());               // no item: no menu
    CDataTreeBranch* empty = AddRecording("Empty", March5(), 60, {});
    Map().OnRightClick(empty->Id, QPoint());       // a data set without plots: no menu
    // The recorder adds an entry even for a menu without actions, so an empty list proves that no
    // menu was run at all.
    EXPECT_TRUE(menus.Texts.empty());

    CDataTreeBranch* set = AddRecording("Fridge", March5(), 60);
    Map().OnRightClick(Map().RootItem, QPoint());
    EXPECT_EQ(Map().LastMenuShown, IDR_DATAMAP_REMOVE_ALL_MENU);
    Map().OnRightClick(set->Id, QPoint());
    EXPECT_EQ(Map().LastMenuShown, IDR_DATAMAP_REMOVE_DATA_MENU);
    Map().OnRightClick(PlotsOf(set)[0]->Id, QPoint());
    EXPECT_EQ(Map().LastMenuShown, IDR_DATAMAP_DISPLAY_DATA_MENU);
    EXPECT_EQ(menus.Texts, (std::vector<std::string>{"Remove all Data", "Remove Data", "Display Data"}));
    EXPECT_EQ(DataSetCount(), 2);  // nothing was chosen
}

TEST_F(DataMap, RemoveDataTakesTheDataSetOffTheViewsOnlyWhenShown)
{
    ASSERT_TRUE(Start());
    Doc().Settings.ShowTimeScaleNote = 0;
    CDataTreeBranch* shown = AddRecording("Shown", March5(), 60);
    CDataTreeBranch* other = AddRecording("Other", March5(), 60);
    // The ids are copied first because the removals free the branches; afterwards only the ids may
    // be used to look for them.
    const DWORD shownId = shown->Id;
    const DWORD otherId = other->Id;
    const DWORD otherPlot = PlotsOf(other)[0]->Id;
    MenuRecorder menus;
    menus.Install(Map());
    Map().OnDoubleClick(shownId);

    // The recorder picks Remove Data at once. This data set is not on the views, so the graph, its
    // shown item and the table must stay as they are.
    Map().OnRightClick(otherId, QPoint());
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().ShownSessionItem, shownId);
    EXPECT_EQ(Table().ShownDataSetCount, 1);
    EXPECT_EQ(Doc().DataTree.FindBranch(otherId), nullptr);
    // The plots are separate records of the tree, and they have to go together with their data
    // set.
    EXPECT_EQ(Doc().DataTree.FindBranch(otherPlot), nullptr);
    EXPECT_EQ(Map().ItemFromHandle(otherId), nullptr);

    Map().OnRightClick(shownId, QPoint());
    EXPECT_EQ(Graph().PlotCount, 0);
    EXPECT_EQ(Graph().ShownSessionItem, 0u);
    EXPECT_EQ(Table().ShownDataSetCount, 0);
    EXPECT_EQ(Doc().DataTree.GetCount(), 0);
    EXPECT_TRUE(Prompts.Messages().empty());  // no question, whatever was unsaved
}

TEST_F(DataMap, ARemovedPlotShownBesideAnotherDataSetLeavesGraphAndTableFirst)
{
    ASSERT_TRUE(Start());
    Doc().Settings.ShowTimeScaleNote = 0;
    CDataTreeBranch* shown = AddRecording("Shown", March5(), 60);
    CDataTreeBranch* added = AddRecording("Added", March5(), 60);
    const DWORD addedId = added->Id;
    Map().OnDoubleClick(shown->Id);
    // Both recordings have the same start and interval, so this plot joins the graph instead of
    // being refused.
    Map().OnDoubleClick(PlotsOf(added)[0]->Id);  // the graph now names "Added" as its data set
    Map().OnDoubleClick(PlotsOf(shown)[0]->Id);  // off again
    Map().OnDoubleClick(PlotsOf(shown)[0]->Id);  // on again: "Shown" is the shown data set
    ASSERT_EQ(Graph().PlotCount, 2);
    ASSERT_EQ(Graph().ShownSessionItem, shown->Id);

    // The command works on the current item, so that is set by hand here; no menu takes part.
    Map().CurrentItem = addedId;
    Map().OnCommand(ID_DATAMAP_REMOVE_DATA);
    // An assertion that stops the test, because the next line reads Plots[0]. The table's count is
    // guarded in the same way.
    ASSERT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().Plots[0].Branch, PlotsOf(shown)[0]);
    ASSERT_EQ(Table().ShownDataSetCount, 1);
    EXPECT_EQ(Table().ShownDataSets[0].Branch, PlotsOf(shown)[0]);
    Table().FillVisibleRows(-1);  // no column refers to a freed plot
}

TEST_F(DataMap, RemoveAllDataAsksAndThenClearsWithTheSaveQuestion)
{
    ASSERT_TRUE(Start());
    AddRecording("Fridge", March5(), 60);
    MenuRecorder menus;
    menus.Install(Map());

    for (int answer : {IDNO, IDCANCEL}) {
        // One answer for each pass: No and Cancel both end at the first question and keep the data
        // set.
        Prompts.MessageAnswers = {answer};
        Map().OnRightClick(Map().RootItem, QPoint());
        EXPECT_EQ(DataSetCount(), 1);
    }

    // The save question comes only for changed data. Yes confirms the removal, No declines the
    // save, and the data is still cleared.
    Doc().DataChanged = 1;
    Prompts.MessageAnswers = {IDYES, IDNO};
    Map().OnRightClick(Map().RootItem, QPoint());
    EXPECT_EQ(DataSetCount(), 0);
    // Three removal questions, answered No, Cancel and Yes, and the save question once after the
    // Yes.
    EXPECT_EQ(Prompts.Messages(),
              (std::vector<std::string>{DATAMAP_REMOVE_ALL_QUESTION, DATAMAP_REMOVE_ALL_QUESTION,
                                        DATAMAP_REMOVE_ALL_QUESTION, CHANGED_DATA_QUESTION}));
    // A fresh root takes new data.
    EXPECT_EQ(Map().GetItemText(Map().RootItem), "Data sets");
    EXPECT_NE(AddRecording("Next", March5(), 60), nullptr);
}

TEST_F(DataMap, ANarrowPaneScrollsSidewaysToALongNameInsteadOfCuttingIt)
{
    ASSERT_TRUE(Start());
    const std::string name = "Cold room beside the loading bay, north wall";
    CDataTreeBranch* set = AddRecording(name, March5(), 60, {PlotSpec{"Temperature", 1}});
    ASSERT_NE(set, nullptr);
    CDataTreeCtrl& tree = *Map().Tree;
    tree.expandAll();
    // Far narrower than the name needs, so the tree must either cut the text or offer to scroll.
    Map().resize(90, 300);
    QCoreApplication::processEvents();

    const QTreeWidgetItem* item = tree.topLevelItem(0)->child(0);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->text(0).toStdString(), name);
    const QRect shown = tree.visualItemRect(item);
    const int needed = tree.fontMetrics().horizontalAdvance(item->text(0));
    // The difference of the two left edges is the extra indent of the child row, and it cancels
    // any scroll offset. The column has to hold that indent plus the full width of the text.
    EXPECT_GE(tree.columnWidth(0), shown.left() - tree.visualItemRect(tree.topLevelItem(0)).left() + needed);
    // A maximum above 0 means that the contents are wider than the viewport, so the end of the
    // name can be reached.
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
}
