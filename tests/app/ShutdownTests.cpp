// The shut-down questions and what each answer keeps, and the window placement written
// about one second after the last move or resize.
#include "AppFixture.h"

#include "app/CommandIds.h"
#include "storage/Settings.h"

#include <QAction>
#include <QSignalSpy>

namespace {

// Both texts are compared whole with the messages the program showed, so they must match its
// wording letter for letter, spelling included.
const std::string ModemQuestion = "The modem is still connected. Would you like to exit anyway?";
const std::string SaveQuestion = "Do you want to save before quiting?";

// A document whose save of all data sets answers as told and counts the calls.
class CSaveCountingDoc : public CCorvantaDoc {
public:
    // A test sets this to FALSE to play a save that fails.
    BOOL SaveAllResult = TRUE;
    int SaveAllCalls = 0;
    BOOL SaveAll() override
    {
        ++SaveAllCalls;
        // A good save clears the changed mark and a failed one leaves it, so after a failure the
        // data still counts as unsaved.
        if (SaveAllResult)
            DataChanged = 0;
        return SaveAllResult;
    }
};

}  // namespace

using Shutdown = StartedProgram;

TEST_F(Shutdown, ModemQuestionNoOrCloseBoxKeepsTheProgramRunning)
{
    ASSERT_TRUE(Start());
    // The flag is set straight in the engine, so no modem has to be simulated.
    CEngineInternals::SetModemConnected(Doc().Logger, 1);
    QSignalSpy ended(&Frame(), &CMainFrame::ShutDownComplete);

    // The second pass also shows that a refused close leaves the program able to ask again. The
    // spy is made before the loop, so its count of 0 covers both passes.
    for (int answer : {IDNO, IDCANCEL}) {
        SCOPED_TRACE(answer);
        Prompts.MessageAnswers = {answer};
        EXPECT_FALSE(Frame().close());
        EXPECT_EQ(ended.count(), 0);
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_EQ(Children().size(), 4);
    }
    // One question per pass and no save question after it: a refusal ends the shut-down there.
    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{ModemQuestion, ModemQuestion}));
}

TEST_F(Shutdown, ModemYesWithUnchangedDataEnds)
{
    ASSERT_TRUE(Start());
    CEngineInternals::SetModemConnected(Doc().Logger, 1);
    QSignalSpy ended(&Frame(), &CMainFrame::ShutDownComplete);
    Prompts.MessageAnswers = {IDYES};

    // This test leaves through the Exit command instead of close(). The frame's actions carry
    // their command number as object name, which is how it is found.
    Frame().findChild<QAction*>(QString::number(ID_APP_EXIT))->trigger();

    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(Children().isEmpty());
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{ModemQuestion});
}

TEST_F(Shutdown, UnchangedDataAsksNothing)
{
    ASSERT_TRUE(Start());
    QSignalSpy ended(&Frame(), &CMainFrame::ShutDownComplete);
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(Shutdown, SaveQuestionCancelKeepsDataAndProgram)
{
    ASSERT_TRUE(Start());
    // The data set makes the outcome visible: a count of 1 afterwards means the data was kept, 0
    // that it was cleared.
    Doc().DataTree.AddDataSet(101, "Cold room");
    Doc().DataChanged = 1;
    QSignalSpy ended(&Frame(), &CMainFrame::ShutDownComplete);

    Prompts.MessageAnswers = {IDCANCEL};
    EXPECT_FALSE(Frame().close());
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(Doc().DataTree.GetCount(), 1);
    EXPECT_EQ(Doc().DataChanged, 1);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{SaveQuestion});
}

TEST_F(Shutdown, ChangedLineFormatsAlsoAsk)
{
    ASSERT_TRUE(Start());
    // The test leaves DataChanged alone, so the question here comes from the line formats.
    Doc().GraphFormatChanged = 1;
    Prompts.MessageAnswers = {IDCANCEL};
    EXPECT_FALSE(Frame().close());
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{SaveQuestion});
}

TEST_F(Shutdown, SaveQuestionNoDiscardsWithoutSaving)
{
    ASSERT_TRUE(Start());
    Doc().DataTree.AddDataSet(101, "Cold room");
    Doc().DataChanged = 1;
    QSignalSpy ended(&Frame(), &CMainFrame::ShutDownComplete);
    Prompts.MessageAnswers = {IDNO};

    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(ended.count(), 1);
    // No still empties the tree; the data is dropped although nothing was saved.
    EXPECT_EQ(Doc().DataTree.GetCount(), 0);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{SaveQuestion});
}

TEST_F(Shutdown, SaveQuestionYesThatCannotSaveKeepsDataAndProgram)
{
    ASSERT_TRUE(Start());
    Doc().DataTree.AddDataSet(101, "Cold room");
    Doc().DataChanged = 1;
    QSignalSpy ended(&Frame(), &CMainFrame::ShutDownComplete);
    // Yes runs the document's own SaveAll here, not the counting one.
    Prompts.MessageAnswers = {IDYES};

    EXPECT_FALSE(Frame().close());
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(Doc().DataTree.GetCount(), 1);
    const std::vector<std::string> shown = Prompts.Messages();
    // front() and back() are undefined on an empty vector, so the test has to stop here if nothing
    // was shown. Only the first and last messages are compared, which leaves room for others
    // between them.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), SaveQuestion);
    EXPECT_EQ(shown.back(), "No files were saved");
}

// The frame is built by hand, without the fixture, so that the counting document can be put in.
// The document is declared after the frame and is therefore destroyed before it.
TEST(ShutdownOrder, ModemQuestionComesBeforeTheSaveQuestionAndYesSaves)
{
    ProgramFolderScope home;
    CScriptedPrompts prompts;
    CPromptsScope installed(&prompts);
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    CSaveCountingDoc doc;
    frame.SetDocument(&doc);
    CEngineInternals::SetModemConnected(doc.Logger, 1);
    doc.DataChanged = 1;
    doc.DataTree.AddDataSet(7, "Freezer");
    // One answer for each question, in the order asked: modem first, then save.
    prompts.MessageAnswers = {IDYES, IDYES};

    // OnClose() is called directly, and the same frame is asked a second time below.
    EXPECT_TRUE(frame.OnClose());
    EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{ModemQuestion, SaveQuestion}));
    EXPECT_EQ(doc.SaveAllCalls, 1);
    EXPECT_EQ(doc.DataTree.GetCount(), 0);  // cleared after the save

    // A save that fails keeps the data and the program.
    doc.DataTree.AddDataSet(8, "Fridge");
    // The successful save set DataChanged back to 0, so it has to be set again for the save
    // question to come up.
    doc.DataChanged = 1;
    doc.SaveAllResult = FALSE;
    prompts.MessageAnswers = {IDYES, IDYES};
    EXPECT_FALSE(frame.OnClose());
    // The counter runs on from the first round: 2 means exactly one more call.
    EXPECT_EQ(doc.SaveAllCalls, 2);
    EXPECT_EQ(doc.DataTree.GetCount(), 1);
}

// ---------------------------------------------------------------------------- placement

using WindowPlacement = StartedProgram;

TEST_F(WindowPlacement, WrittenOnceOneSecondAfterTheLastMove)
{
    ASSERT_TRUE(Start());
    Clock.Advance(2000);  // the placement of the start-up is written
    CSettings& settings = Doc().Settings;
    // The program starts maximised, so the window is made normal before it gets a rectangle.
    Frame().showNormal();
    Frame().setGeometry(40, 50, 700, 500);
    // Delivers the pending move and resize events, so that the frame knows of them before the
    // virtual clock goes on.
    QCoreApplication::processEvents();
    Clock.Advance(600);
    Frame().setGeometry(60, 70, 720, 520);
    QCoreApplication::processEvents();
    // Now 600 + 900 = 1500 ms have passed since the first move but only 900 ms since the second,
    // so a wait that the second move did not restart would have ended already.
    Clock.Advance(900);
    EXPECT_NE(settings.WindowLeft, 60);  // not yet: less than a second since the last move

    // 900 + 200 = 1100 ms after the last move, just past the second.
    Clock.Advance(200);
    EXPECT_EQ(settings.WindowLeft, 60);
    EXPECT_EQ(settings.WindowTop, 70);
    // Right and bottom are stored as edges, not sizes: 60 + 720 = 780 and 70 + 520 = 590.
    EXPECT_EQ(settings.WindowRight, 780);
    EXPECT_EQ(settings.WindowBottom, 590);
    // 1 stands for a normal window; the maximised test below expects 3.
    EXPECT_EQ(settings.WindowShowMode, 1);
    // The timer stops once it has written and does not run on.
    EXPECT_EQ(Frame().PlacementTimerRunning, 0);

    CSettings stored;  // and it is in the settings file
    EXPECT_EQ(stored.WindowLeft, 60);
    EXPECT_EQ(stored.WindowRight, 780);
}

TEST_F(WindowPlacement, SmallWindowIsNeverWritten)
{
    ASSERT_TRUE(Start());
    Clock.Advance(2000);
    CSettings& settings = Doc().Settings;
    Frame().showNormal();
    Frame().setGeometry(30, 30, 400, 300);
    QCoreApplication::processEvents();
    // Well past the one-second wait, so it is the size of 400 x 300 that holds the write back, not
    // the time.
    Clock.Advance(1500);
    EXPECT_NE(settings.WindowLeft, 30);

    Frame().setGeometry(30, 30, 401, 301);  // one pixel more each way is written
    QCoreApplication::processEvents();
    Clock.Advance(1500);
    EXPECT_EQ(settings.WindowLeft, 30);
}

TEST_F(WindowPlacement, MaximisedKeepsTheRectangle)
{
    ASSERT_TRUE(Start());
    Frame().showNormal();
    Frame().setGeometry(60, 70, 720, 520);
    QCoreApplication::processEvents();
    Clock.Advance(1100);
    ASSERT_EQ(Doc().Settings.WindowLeft, 60);

    Frame().showMaximized();
    QCoreApplication::processEvents();
    Clock.Advance(1100);
    // Maximising is recorded in the show mode alone; the rectangle stays that of the normal
    // window, 60 to 780, not that of the full screen.
    EXPECT_EQ(Doc().Settings.WindowShowMode, 3);
    EXPECT_EQ(Doc().Settings.WindowLeft, 60);
    EXPECT_EQ(Doc().Settings.WindowRight, 780);
}
