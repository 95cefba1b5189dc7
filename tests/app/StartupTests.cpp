// Start-up: the four child windows, the document's view pointers, the main menu after the
// first update, the child windows made again, the inactivity click filter and the About box.
#include "AppFixture.h"

#include "app/AboutDlg.h"
#include "app/CommViewHost.h"
#include "app/CommandIds.h"
#include "app/DataTreeView.h"
#include "graph/GraphView.h"
#include "platform/Files.h"
#include "platform/qt/ModalRunner.h"
#include "storage/StoreFile.h"
#include "table/TableView.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

namespace {

// The kind of view each child window holds, in creation order.
std::vector<std::string> ViewKinds(const QList<QMdiSubWindow*>& children)
{
    // A view of some other class, or a child window without one, becomes "?", so the list keeps
    // one entry per child and a mismatch shows its position.
    std::vector<std::string> kinds;
    for (QMdiSubWindow* child : children) {
        QWidget* view = child->widget();
        if (qobject_cast<CDataTreeView*>(view))
            kinds.push_back("data map");
        else if (qobject_cast<CTableView*>(view))
            kinds.push_back("table");
        else if (qobject_cast<CGraphView*>(view))
            kinds.push_back("graph");
        else if (qobject_cast<CCommViewHost*>(view))
            kinds.push_back("communication");
        else
            kinds.push_back("?");
    }
    return kinds;
}

// Expected both after the start and after the windows are made again, so the two ways of building
// them must agree.
const std::vector<std::string> StartOrder = {"data map", "table", "graph", "communication"};

std::vector<QString> MenuTitles(QMenuBar* bar)
{
    // Titles keep the & that marks the access key, so the expected lists have to contain it.
    std::vector<QString> titles;
    for (QAction* action : bar->actions())
        titles.push_back(action->text());
    return titles;
}

}  // namespace

using Startup = StartedProgram;

TEST_F(Startup, BuildsFourChildWindowsInOrderWithTheCommunicationWindowHidden)
{
    ASSERT_TRUE(Start());

    const QList<QMdiSubWindow*> children = Children();
    EXPECT_EQ(ViewKinds(children), StartOrder);
    // The indexes below need four children, so a wrong count must end the test here.
    ASSERT_EQ(children.size(), 4);
    EXPECT_FALSE(children[0]->isHidden());
    EXPECT_FALSE(children[1]->isHidden());
    EXPECT_FALSE(children[2]->isHidden());
    // isHidden() tells whether the window itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(children[3]->isHidden());

    // The data map's frame: no caption, and its system menu keeps Restore and Close only.
    EXPECT_TRUE(children[0]->windowFlags() & Qt::FramelessWindowHint);
    QStringList items;
    // Separators have no text to compare, and the & is taken out so that the plain words match.
    for (QAction* item : children[0]->systemMenu()->actions())
        if (!item->isSeparator())
            items << item->text().remove('&');
    EXPECT_TRUE(items.contains("Restore"));
    EXPECT_TRUE(items.contains("Close"));
    for (const char* gone : {"Move", "Size", "Minimize", "Maximize"})
        EXPECT_FALSE(items.contains(gone)) << gone;

    // The document must point at the very widgets inside the child windows, not at other views of
    // the same classes.
    EXPECT_EQ(Doc().DataTreeView.data(), children[0]->widget());
    EXPECT_EQ(Doc().TableView.data(), children[1]->widget());
    EXPECT_EQ(Doc().GraphView.data(), children[2]->widget());
    // The communication view is not the child's widget itself but the View member of the host
    // around it, hence the cast.
    EXPECT_EQ(Doc().CommView, &static_cast<CCommViewHost*>(children[3]->widget())->View);
    EXPECT_EQ(Doc().CommView->Document, &Doc());

    EXPECT_TRUE(Frame().isMaximized());
    EXPECT_EQ(Frame().ViewsReady, 1);
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Corvanta - Wendmark");
    ASSERT_NE(App->LastTemplate, nullptr);
    EXPECT_EQ(App->LastTemplate->ResourceId, 190u);
    EXPECT_EQ(App->Templates.size(), 3u);
}

TEST_F(Startup, DisplayModesStartAsGraphMainTableRightDataMapShown)
{
    ASSERT_TRUE(Start());
    // In the order of the test's name: 3 is the graph as main window, 2 the table at the right, 2
    // the data map shown. The menu ticks below have to agree with these modes.
    EXPECT_EQ(Doc().Settings.GraphDisplayMode, 3);
    EXPECT_EQ(Doc().Settings.TableDisplayMode, 2);
    EXPECT_EQ(Doc().Settings.DataMapDisplayMode, 2);
    EXPECT_TRUE(Frame().IsMenuItemChecked(ID_VIEW_DATA_MAP));
    EXPECT_TRUE(Frame().IsMenuItemChecked(ID_VIEW_GRAPH));
    EXPECT_TRUE(Frame().IsMenuItemChecked(ID_VIEW_TABLE));
}

TEST_F(Startup, CommandLineFileIsKeptInTheDocument)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Doc().CommandLineFile, "");
    EXPECT_TRUE(Prompts.Messages().empty());
    // The file is taken in at the start, so a second program is needed to try another command
    // line.
    Restart();
    ASSERT_TRUE(Start({"/data/Fridge 3.cvd"}));
    // The whole path is kept as given, while the name is cut after the last slash and the
    // extension is held without its dot. The blank in the name must not split it.
    EXPECT_EQ(Doc().CommandLineFile, "/data/Fridge 3.cvd");
    EXPECT_EQ(Doc().OpenFileName, "Fridge 3.cvd");
    EXPECT_EQ(Doc().OpenFileExt, "cvd");
}

TEST_F(Startup, MainMenuAfterTheFirstUpdate)
{
    ASSERT_TRUE(Start());
    // The frame has another, shorter menu for when no child window is open; the checks below hold
    // for the document menu only.
    ASSERT_TRUE(Frame().IsShowingDocumentMenu());
    EXPECT_EQ(MenuTitles(Frame().menuBar()),
              (std::vector<QString>{"&File", "&View", "&Graph", "&Logger", "&Analysis", "&Help"}));
    for (UINT removed : {ID_FILE_LOG_OFF, ID_LOGGER_SET_SERIAL_NUMBER, ID_LOGGER_SET_TABLES, ID_LOGGER_SET_CELSIUS,
                         ID_LOGGER_SET_FAHRENHEIT, ID_HELP_LOG_FILE_SETTINGS, ID_FILE_RESET_TIME_AND_DATE})
        EXPECT_FALSE(Frame().HasMenuItem(removed)) << removed;
    // These guard against a removal that takes too much.
    for (UINT kept : {ID_FILE_SAVE, ID_FILE_PRINT_SETUP, ID_APP_EXIT, ID_LOGGER_IR_PRINT_SETTINGS, ID_APP_ABOUT})
        EXPECT_TRUE(Frame().HasMenuItem(kept)) << kept;

    // Preparing a menu never brings the two items back.
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().HasMenuItem(ID_HELP_LOG_FILE_SETTINGS));
    EXPECT_FALSE(Frame().HasMenuItem(ID_FILE_RESET_TIME_AND_DATE));
}

TEST_F(Startup, GraphViewCommandBringsBackTheFourWindowsAfterAllWereClosed)
{
    ASSERT_TRUE(Start());
    for (QMdiSubWindow* child : Children())
        delete child;
    // Lets the frame handle the loss of its last child window, after which the short menu must be
    // in place.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame().IsShowingDocumentMenu());
    EXPECT_EQ(MenuTitles(Frame().menuBar()), (std::vector<QString>{"&File", "&View", "&Help"}));
    // Both view pointers must be null by now; one left on a deleted view would dangle.
    EXPECT_EQ(Doc().GraphView.data(), nullptr);
    EXPECT_EQ(Doc().CommView, nullptr);

    // The action is looked up by its command number while no child window exists, so the command
    // must be reachable in that state too.
    QAction* graphView = Frame().findChild<QAction*>("4771");
    ASSERT_NE(graphView, nullptr);
    graphView->trigger();
    QCoreApplication::processEvents();

    // One command brings back the whole set in the starting order, not just the graph.
    EXPECT_EQ(ViewKinds(Children()), StartOrder);
    EXPECT_TRUE(Frame().IsShowingDocumentMenu());
    EXPECT_NE(Doc().GraphView.data(), nullptr);
    // The first update again removes only what it removed before.
    EXPECT_EQ(MenuTitles(Frame().menuBar()),
              (std::vector<QString>{"&File", "&View", "&Graph", "&Logger", "&Analysis", "&Help"}));
}

TEST_F(Startup, LeftClickRestartsTheInactivityCountKeysDoNot)
{
    ASSERT_TRUE(Start());
    CCommView& comm = *Doc().CommView;
    // The clicks go to the frame's work area, not to the communication view that holds the count,
    // so this passes only if the filter sees input meant for other widgets.
    QWidget* target = Frame().MdiArea()->viewport();

    // 7 is just a value other than 0, so that a restart of the count shows.
    comm.InactivityMinutes = 7;
    QTest::keyClick(target, Qt::Key_A);
    QTest::mouseClick(target, Qt::RightButton);
    // Checked before the left click, as the reset to 0 would hide a change made by the key or the
    // right button.
    EXPECT_EQ(comm.InactivityMinutes, 7);

    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(comm.InactivityMinutes, 0);
}

TEST_F(Startup, AboutBoxTextsAndLink)
{
    ASSERT_TRUE(Start());
    std::string caption;
    std::string version;
    std::string okText;
    // The handler stands in for the user while the dialog is open, so it must be in place before
    // the command is triggered. It copies the texts out for the checks that come after the dialog.
    CModalHandlerScope handler([&](QDialog& dialog) {
        auto* about = qobject_cast<CAboutDlg*>(&dialog);
        // With any other dialog the texts stay empty, and the checks below fail instead of reading
        // labels that are not there.
        if (!about)
            return 0;
        caption = dialog.windowTitle().toStdString();
        version = dialog.findChild<QLabel*>("1203")->text().toStdString();
        okText = dialog.findChild<QPushButton*>("1205")->text().toStdString();
        // Follows the link without a mouse click; the address ends up in the fixture's
        // Desktop.Opened and no browser is needed.
        about->OnLinkActivated();
        return 1;
    });
    Frame().findChild<QAction*>("57664")->trigger();

    EXPECT_EQ(caption, "About Corvanta");
    EXPECT_EQ(version, "Corvanta Version 3.6.5");
    EXPECT_EQ(okText, "OK");
    ASSERT_EQ(Desktop.Opened.size(), 1u);
    EXPECT_EQ(Desktop.Opened[0], CAboutDlg::WebAddress);
}

TEST_F(Startup, NextAndPreviousPaneSkipTheHiddenCommunicationWindow)
{
    ASSERT_TRUE(Start());
    const QList<QMdiSubWindow*> children = Children();
    QMdiArea* area = Frame().MdiArea();
    // Positions are 0 data map, 1 table, 2 graph and 3 the hidden communication window, so the
    // graph is the last one that can be reached.
    area->setActiveSubWindow(children[2]);  // graph

    // From 2 the next would be 3; it is passed over and the order wraps round to 0.
    Frame().OnCommand(ID_NEXT_PANE);
    EXPECT_EQ(area->activeSubWindow(), children[0]);
    // Backwards from 0 the wrap meets 3 first and has to skip it again to reach 2. The step after
    // that, from 2 to 1, is a plain one.
    Frame().OnCommand(ID_PREV_PANE);
    EXPECT_EQ(area->activeSubWindow(), children[2]);
    Frame().OnCommand(ID_PREV_PANE);
    EXPECT_EQ(area->activeSubWindow(), children[1]);
}

TEST_F(Startup, AcceleratorsAreBoundToTheirCommands)
{
    ASSERT_TRUE(Start());
    struct Binding {
        UINT Id;
        const char* Keys;
    };
    // Undo, cut, copy and paste have two rows each because they have two key combinations. The
    // test therefore asks whether an action's shortcuts contain the keys, not whether they equal
    // them.
    const Binding bindings[] = {
        {ID_FILE_NEW, "Ctrl+N"},        {ID_FILE_OPEN, "Ctrl+O"},       {ID_FILE_SAVE, "Ctrl+S"},
        {ID_FILE_PRINT, "Ctrl+P"},      {ID_EDIT_UNDO, "Ctrl+Z"},       {ID_EDIT_UNDO, "Alt+Backspace"},
        {ID_EDIT_CUT, "Ctrl+X"},        {ID_EDIT_CUT, "Shift+Del"},     {ID_EDIT_COPY, "Ctrl+C"},
        {ID_EDIT_COPY, "Ctrl+Ins"},     {ID_EDIT_PASTE, "Ctrl+V"},      {ID_EDIT_PASTE, "Shift+Ins"},
        {ID_NEXT_PANE, "F6"},           {ID_PREV_PANE, "Shift+F6"},
    };
    for (const Binding& binding : bindings) {
        SCOPED_TRACE(binding.Keys);
        QAction* action = Frame().FindAction(binding.Id);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->shortcuts().contains(QKeySequence(binding.Keys)));
        // Qt offers a shortcut only through the widgets its action belongs to. With the action on
        // the frame itself, the keys do not depend on the menu in place.
        EXPECT_TRUE(Frame().actions().contains(action));  // active whatever menu is shown
    }
}


TEST_F(Startup, AStartThatChangesNothingLeavesTheSettingsFileAlone)
{
    // A port without a device: the search opens it, gives up and forgets the port, each
    // step saving the settings.
    Serial.SetPresent(1, true);
    // Engine() is asked anew at each call, so the same condition serves the program started after
    // Restart() as well.
    const auto searchOver = [this] { return Engine().DetectionState() == DetectionStep::SearchOver; };
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Clock.AdvanceUntil(searchOver, 60000));
    Clock.Advance(2000);   // the window placement of the start-up is written
    const std::string path = Doc().Settings.FileName;
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // The count of openings runs on over the restart. A higher one later proves that the second
    // run really searched the port, so the unchanged file is not due to a search that never took
    // place.
    const int opens = Serial.OpenCount(1);

    Restart();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Clock.AdvanceUntil(searchOver, 60000));
    // The same wait as in the first run, so that a placement write would have had time to happen
    // before the file is looked at.
    Clock.Advance(2000);
    EXPECT_GT(Serial.OpenCount(1), opens);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The inode and the time catch different writes: a file replaced by a new one gets another
    // inode, and one written in place gets another modification time.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(Startup, AProgramFolderThatCannotBeWrittenIsToldOnce)
{
    // A plain file stands where the folder should be. Unlike missing permissions, this stops every
    // user, root included, from creating files below it.
    const std::string plain = Home.Path() + "/not a folder";
    ASSERT_TRUE(ReplaceFileAtomically(plain, {'x'}));
    // Must come before Start(), since the message is expected from the start-up itself. The last
    // argument, 1, replaces a value already set.
    setenv("CORVANTA_HOME", plain.c_str(), 1);

    ASSERT_TRUE(Start());
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{ProgramFolderMessage(plain, "it is not a folder")});
    // What cannot be saved there is not told again store by store.
    Doc().Settings.SetCalibrationPassword("2468");
    // The second save that cannot succeed, after that of the password. The count of messages must
    // still be the 1 from the start-up.
    CEngineInternals::CalibrationStore(Doc().Logger).Save();
    EXPECT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_TRUE(Doc().Settings.CheckCalibrationPassword("2468"));   // kept for the run
}
