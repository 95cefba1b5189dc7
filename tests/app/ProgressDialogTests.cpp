// The download progress window (percentages, Cancel stopping the download in the engine,
// its life from the document's open step to its close step) and the phone-number dialog.
#include "DownloadFixture.h"

#include "logger/LoggerPackets.h"
#include "logger/dialogs/EnterPhoneNumberDialog.h"
#include "logger/dialogs/FetchProgressDialog.h"
#include "platform/qt/ModalRunner.h"
#include "sim/SimSerial.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

std::string Text(QLabel* label)
{
    return label ? label->text().toStdString() : std::string("<none>");
}

}  // namespace

// The percentage is the step times 100 divided by the total, cut to a whole number: 2 of 3 gives
// 66, 999 of 1000 gives 99. Each step is the absolute position, not an increment. The text may
// pass 100, as 3 of 1 shows, while the bar stops at its maximum of 100.
TEST(FetchProgressDialog, PercentagesAreTruncatedAndNotLimited)
{
    struct Case {
        int Total;
        std::vector<int> Steps;
        // Runs parallel to Steps: entry i is the text expected right after step i, so both lists
        // need the same length.
        std::vector<std::string> Shown;
        int Bar;   // the bar after the last step
    };
    const Case cases[] = {
        {0, {3}, {"300%"}, 100},                        // a total of 0 counts as 1
        {3, {1, 2, 3}, {"33%", "66%", "100%"}, 100},
        {-5, {1}, {"100%"}, 100},
        {1000, {1, 999}, {"0%", "99%"}, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Total);
        CFetchProgressDialog dialog;
        EXPECT_EQ(Text(dialog.PercentText), "0%");
        dialog.SetProgress(1);  // before the range: nothing
        EXPECT_EQ(Text(dialog.PercentText), "0%");
        dialog.SetRange(c.Total);
        EXPECT_EQ(dialog.Active, TRUE);
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            dialog.SetProgress(c.Steps[i]);
            EXPECT_EQ(Text(dialog.PercentText), c.Shown[i]);
        }
        EXPECT_EQ(dialog.Bar->value(), c.Bar);
    }
}

TEST(FetchProgressDialog, TextsOfADownloadAndOfACalibration)
{
    CFetchProgressDialog dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Download Progress");
    EXPECT_EQ(Text(dialog.findChild<QLabel*>("1108")), "Downloading... Please wait");
    EXPECT_EQ(Text(dialog.findChild<QLabel*>("1110")), "0%");
    ASSERT_NE(dialog.findChild<QPushButton*>("2"), nullptr);
    EXPECT_EQ(dialog.findChild<QPushButton*>("2")->text().toStdString(), "Cancel");
    ASSERT_NE(dialog.findChild<QProgressBar*>("1107"), nullptr);
    EXPECT_EQ(dialog.findChild<QProgressBar*>("1107")->maximum(), 100);

    // The status text is trimmed at both ends, while the space inside the name stays.
    dialog.SetStatusText("   Freezer 3  ");
    EXPECT_EQ(Text(dialog.findChild<QLabel*>("1109")), "Freezer 3");
    // Calibration mode re-labels the window that is already open, so the title and the action text
    // are read again from the same dialog.
    dialog.SetCalibrationMode();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Calibration progress");
    EXPECT_EQ(Text(dialog.ActionText), "Calibrating... Please wait");
    EXPECT_EQ(dialog.CalibrationMode, TRUE);
}

// Makes port 7 present on the simulated serial side before a test starts the program. Only the
// cancel test opens the line; the others work on the window and the engine without it.
class ProgressWindow : public DownloadProgram {
protected:
    static constexpr int Com = 7;
    void SetUp() override
    {
        DownloadProgram::SetUp();
        Serial.SetPresent(Com, true);
    }
};

// Follows one window through its whole life: open, step, Cancel, late steps, close, next open.
// Cancel only hides and deactivates the window and tells the engine; the document goes on owning
// the object until the close step, so steps still on their way find something to land on.
TEST_F(ProgressWindow, CancelStopsTheDownloadAndOnlyTheCloseStepDeletesTheWindow)
{
    ASSERT_TRUE(Start());
    CTarsenix& engine = Engine();
    CEngineInternals::Records(engine).Logger().Comment = " Freezer ";
    CEngineInternals::Records(engine).Logger().FirmwareVersion = 5.0;  // this firmware takes the cancel command
    ASSERT_TRUE(OpenLine(Com));
    engine.BeginDownload();
    CEngineInternals::Records(engine).Found().Connected = 1;   // as detection leaves it
    // Takes away what was written while the line was opened and the download began, so the search
    // further down sees only bytes written after this point.
    Serial.TakeWritten(Com);

    // The value of an open step is the total, here 4, so the step to 1 below reads 25%. The
    // logger's comment " Freezer " becomes the status line, trimmed.
    Doc().ShowFetchProgress(FETCH_PROGRESS_OPEN, 4);
    // A plain pointer beside the document's owning one. It may be used up to the close step and
    // serves to prove that no other window took its place.
    CFetchProgressDialog* window = Doc().FetchProgress.get();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Logger, &engine);
    EXPECT_EQ(Text(window->StatusLine), "Freezer");
    Doc().ShowFetchProgress(FETCH_PROGRESS_STEP, 1);
    EXPECT_EQ(Text(window->PercentText), "25%");

    // The click runs the whole chain at once: the window goes inactive and hides, and the engine's
    // download is marked done, cancelled and aborted.
    QTest::mouseClick(window->CancelButton, Qt::LeftButton);
    EXPECT_EQ(window->Active, FALSE);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(engine.SampleMemory().DownloadDone, 1);
    EXPECT_EQ(engine.SampleMemory().DownloadCancelled, 1);
    EXPECT_EQ(engine.SampleMemory().DownloadAborted, 1);
    Clock.Advance(500);   // the dispatcher's next try, should one already run
    const std::vector<BYTE> written = Serial.TakeWritten(Com);
    const std::vector<BYTE> cancel = BuildCancelDownloadPacket();
    // Looks for the cancel packet as one unbroken run of bytes anywhere in the output, so other
    // traffic before or after it does not fail the test.
    EXPECT_NE(std::search(written.begin(), written.end(), cancel.begin(), cancel.end()), written.end());

    // Until the close step the object stays: steps change nothing, an open makes no window.
    Doc().ShowFetchProgress(FETCH_PROGRESS_STEP, 3);
    // Step 3 of 4 would read 75%; the unchanged 25% shows that an inactive window ignores
    // progress.
    EXPECT_EQ(Text(window->PercentText), "25%");
    Doc().ShowFetchProgress(FETCH_PROGRESS_OPEN, 9);
    // The open step is dropped while the cancelled object still exists: same pointer, still
    // hidden. Only a close step makes room for another window.
    EXPECT_EQ(Doc().FetchProgress.get(), window);
    EXPECT_FALSE(window->isVisible());
    Doc().ShowFetchProgress(FETCH_PROGRESS_CLOSE, 0);
    EXPECT_EQ(Doc().FetchProgress, nullptr);
    Doc().ShowFetchProgress(FETCH_PROGRESS_CLOSE, 0);  // none open: nothing
    Doc().ShowFetchProgress(FETCH_PROGRESS_STEP, 1);

    // The next download opens a new window.
    Doc().ShowFetchProgress(FETCH_PROGRESS_OPEN, 2);
    ASSERT_NE(Doc().FetchProgress, nullptr);
    EXPECT_TRUE(Doc().FetchProgress->isVisible());
    EXPECT_EQ(Doc().FetchProgress->Active, TRUE);
    // The full sequence, including the steps sent with no window open, must run without a message
    // box.
    EXPECT_TRUE(Prompts.Messages().empty());
}

// Escape has to take the same way as the Cancel button and not just hide the window: the engine
// must learn of it too. With firmware 10.0 the download is still marked as cancelled, but no
// command is queued for the logger.
TEST_F(ProgressWindow, EscapeIsCancel)
{
    ASSERT_TRUE(Start());
    CEngineInternals::Records(Engine()).Logger().FirmwareVersion = 10.0;   // the cancel command is for older loggers only
    Doc().ShowFetchProgress(FETCH_PROGRESS_OPEN, 2);
    ASSERT_NE(Doc().FetchProgress, nullptr);
    QTest::keyClick(Doc().FetchProgress.get(), Qt::Key_Escape);
    // The window can still be read here because Escape hides it without deleting it; the document
    // lets go of it only on the close step.
    EXPECT_FALSE(Doc().FetchProgress->isVisible());
    EXPECT_EQ(Engine().SampleMemory().DownloadCancelled, 1);
    EXPECT_TRUE(Engine().CommandQueue().empty());
}

// The calibration flag is combined by OR with the open or step code. Opening starts the watchdog
// timer, and the progress step of 50 out of 100 ends its running state. The close step works
// without the flag.
TEST_F(ProgressWindow, CalibrationProgressRunsTheWatchdog)
{
    ASSERT_TRUE(Start());
    const int calibration = static_cast<int>(FETCH_PROGRESS_CALIBRATION);
    Doc().ShowFetchProgress(calibration | FETCH_PROGRESS_OPEN, 100);
    ASSERT_NE(Doc().FetchProgress, nullptr);
    EXPECT_EQ(Doc().FetchProgress->windowTitle().toStdString(), "Calibration progress");
    EXPECT_EQ(Doc().CommView->CalibrationTimerRunning, 1);
    EXPECT_TRUE(Doc().CommView->IsTimerArmed(TIMER_CALIBRATION_WATCHDOG));
    Doc().ShowFetchProgress(calibration | FETCH_PROGRESS_STEP, 50);
    EXPECT_EQ(Text(Doc().FetchProgress->PercentText), "50%");
    EXPECT_EQ(Doc().CommView->CalibrationTimerRunning, 0);
    Doc().ShowFetchProgress(FETCH_PROGRESS_CLOSE, 0);
    EXPECT_EQ(Doc().FetchProgress, nullptr);
}

// Typing filters out everything but digits, so "01-23 a45+6" leaves "0123456". An empty number is
// accepted by OK, and Cancel keeps the number set before the dialog opened.
TEST(EnterPhoneNumberDialog, TakesDigitsOnlyAndAnEmptyNumber)
{
    struct Case {
        const char* Typed;
        const char* Shown;
        int Button;
        int Result;
        const char* Number;
    };
    const Case cases[] = {
        {"01-23 a45+6", "0123456", IDOK, IDOK, "0123456"},
        {"", "", IDOK, IDOK, ""},
        {"987", "987", IDCANCEL, IDCANCEL, "5551"},   // Cancel takes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        CEnterPhoneNumberDialog dialog;
        dialog.SetPhoneNumber("5551");
        std::string shown;
        // The handler plays the user while DoModal runs, so it has to be installed before that
        // call. It works on the open dialog and hands back the result that the button left.
        CModalHandlerScope scope([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Enter phone number");
            EXPECT_EQ(Text(d.findChild<QLabel*>("1326")), "Please enter the phone number:");
            auto* edit = d.findChild<QLineEdit*>("1282");
            auto* button = d.findChild<QPushButton*>(QString::number(c.Button));
            // Returns -1, which is neither IDOK nor IDCANCEL, so a missing control fails the case
            // without a null pointer being used.
            if (!edit || !button)
                return -1;
            EXPECT_EQ(edit->text().toStdString(), "5551");
            EXPECT_EQ(d.findChild<QPushButton*>("1")->text().toStdString(), "Connect");
            edit->clear();
            // Sends single key presses so that the edit's keyboard filtering takes part; setText
            // would put the text in without any key events.
            QTest::keyClicks(edit, c.Typed);
            shown = edit->text().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            return d.result();
        });
        EXPECT_EQ(dialog.DoModal(), c.Result);
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(dialog.PhoneNumber, c.Number);
    }
}

// The key goes to the dialog itself, not to a button, and must still end in IDCANCEL rather than
// in some other value.
TEST(EnterPhoneNumberDialog, EscapeIsCancel)
{
    CEnterPhoneNumberDialog dialog;
    CModalHandlerScope scope([](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
