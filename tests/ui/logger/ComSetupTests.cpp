// Communication setup, the detection box and the port table's arrivals and removals, in the
// started program with simulated devices on the virtual clock.
#include "LoggerDialogFixture.h"

#include "app/CommandIds.h"
#include "logger/dialogs/ComSetup.h"
#include "platform/PortTable.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

// Checks how the user's choices and ports coming and going steer the engine's search for a logger.
// Tests that use the setup command put a handler into Script under the dialog's id beforehand.
// That handler plays the user, and the test then reads the engine, the simulated ports and freshly
// built settings. Searches move on only as the clock is advanced, so a test waits with
// AdvanceUntil and a limit before it looks at the outcome. Tests of the detection box act on the
// box itself, found through ShownDetectionBox.
std::vector<std::string> Lines(const CComSetup& dialog)
{
    std::vector<std::string> lines;
    for (int row = 0; row < dialog.PortList->count(); ++row)
        lines.push_back(dialog.PortList->item(row)->text().toStdString());
    return lines;
}

// An empty list also gives true, so the caller has to check the lines separately.
bool AllTicked(const CComSetup& dialog)
{
    for (int row = 0; row < dialog.PortList->count(); ++row)
        if (dialog.PortList->item(row)->checkState() != Qt::Checked)
            return false;
    return true;
}

// Unticks the lines of the ports not given.
void TickOnly(QDialog& dialog, const std::vector<WORD>& ports)
{
    // The cast is unchecked: call this only from a handler registered for IDD_COM_SETUP, where the
    // dialog is a CComSetup.
    auto& setup = static_cast<CComSetup&>(dialog);
    for (int row = 0; row < setup.PortList->count(); ++row) {
        // ListPorts runs parallel to the rows. With ports 3 and 5 listed and {5} given, row 0 is
        // unticked and row 1 ticked; an empty vector unticks every row.
        const WORD port = setup.ListPorts[static_cast<std::size_t>(row)];
        const bool tick = std::find(ports.begin(), ports.end(), port) != ports.end();
        setup.PortList->item(row)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace

// ---------------------------------------------------------------- communication setup

TEST_F(LoggerDialogs, ComSetupListsEveryUsablePortTickedAndNamesTheDeviceInUse)
{
    AttachLogger(10.0, 3);
    Serial.SetPresent(5, true);   // a port with nothing on it
    ASSERT_TRUE(StartAndDetect());
    // Set in memory only, after the start; the ticked box at the end shows that the dialog reads
    // the settings object it is handed.
    Doc().Settings.GsmLoggerModeOnly = 1;

    // Built directly and shown without a modal loop, so Script plays no part and the controls can
    // be read at leisure.
    CComSetup dialog(Doc().Settings, Engine());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Communication Setup");
    // Port 5 is listed because it is present, but only the port in use gets a device name after
    // its number.
    EXPECT_EQ(Lines(dialog), (std::vector<std::string>{" COM3: Tarsenix is connected", " COM5"}));
    EXPECT_EQ(dialog.ListPorts, (std::vector<WORD>{3, 5}));
    EXPECT_TRUE(AllTicked(dialog));
    EXPECT_EQ(Control<QPushButton>(dialog, IDOK)->text(), "Try to connect");
    EXPECT_EQ(Control<QPushButton>(dialog, IDC_COM_WORK_OFFLINE)->text(), "Work offline");
    EXPECT_TRUE(Control<QCheckBox>(dialog, IDC_COM_SEARCH_RECEIVER)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(dialog, IDC_COM_GSM_ONLY)->isChecked());
}

TEST_F(LoggerDialogs, TheLineOfThePortInUseNamesWhatAnswered)
{
    struct Case {
        BYTE Brisolane, Wireless, Kind;
        double Version;
        BYTE Receiver, Cradle, Tarsenix;
        const char* Line;
    };
    // The rows also fix which flag wins and the exact text. A wireless receiver ends in a space
    // and shows no version, a cradle with a Tarsenix beats the Tarsenix alone, and with no flag
    // set the line falls back to the cradle. Versions print without padding: 2.5 stays "2.5" and
    // 2.125 keeps three decimals.
    const Case cases[] = {
        {1, 0, 0, 0.0, 0, 0, 1, " COM3: Brisolane is connected"},
        {0, 1, WIRELESS_REPEATER, 2.5, 0, 0, 0, " COM3: Repeater is connected (v.2.5)"},
        {0, 1, WIRELESS_RECEIVER, 1.0, 1, 0, 0, " COM3: Receiver is connected "},
        {0, 1, WIRELESS_TRANSMITTER, 2.125, 0, 0, 0, " COM3: Transmitter is connected (v.2.125)"},
        {0, 0, 0, 0.0, 1, 0, 0, " COM3: Receiver is connected"},
        {0, 0, 0, 0.0, 0, 1, 1, " COM3: Cradle with a Tarsenix is connected"},
        {0, 0, 0, 0.0, 0, 1, 0, " COM3: Cradle is connected"},
        {0, 0, 0, 0.0, 0, 0, 1, " COM3: Tarsenix is connected"},
        {0, 0, 0, 0.0, 0, 0, 0, " COM3: Cradle is connected"},
    };
    AttachLogger(10.0, 3);
    ASSERT_TRUE(StartAndDetect());
    CComSetup dialog(Doc().Settings, Engine());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        // One dialog serves all cases, so ConnectedLine has to read the engine's records at the
        // time of the call. Each case writes all seven fields; one left out would carry over from
        // the row before.
        CStatusRecords& records = CEngineInternals::Records(Engine());
        records.Found().Brisolane = c.Brisolane;
        records.Found().WirelessUnit = c.Wireless;
        records.Wireless().UnitKind = c.Kind;
        records.Wireless().FirmwareVersion = c.Version;
        records.Found().Receiver = c.Receiver;
        records.Found().Cradle = c.Cradle;
        records.Found().Tarsenix = c.Tarsenix;
        EXPECT_EQ(dialog.ConnectedLine(3), c.Line);
    }
}

TEST_F(LoggerDialogs, TryToConnectStoresTheOptionsAndSearchesOnlyTheTickedPorts)
{
    AttachLogger(10.0, 3);
    // The simulator is kept so that its comment can be set before the search reads it; the comment
    // later tells the two loggers apart.
    auto second = AttachLogger(10.0, 5);
    second->State().Comment = "Second";
    ASSERT_TRUE(StartAndDetect());
    // Both ports have a logger and port 3 wins the first search, so ending up on port 5 later can
    // only come from the ticks.
    ASSERT_EQ(Engine().CurrentPort(), 3);

    Script.Handlers[IDD_COM_SETUP] = [](QDialog& dialog) {
        TickOnly(dialog, {5});
        Control<QCheckBox>(dialog, IDC_COM_SEARCH_RECEIVER)->setChecked(false);
        return Press(dialog, IDOK);
    };
    ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_COM_SETUP));
    EXPECT_EQ(Script.Opened, std::vector<int>{IDD_COM_SETUP});
    // Stored and saved before the search starts; the search has its window.
    EXPECT_EQ(CSettings().SearchReceiverAndCradle, 0u);
    // Pressing OK drops the working connection at once, before anything is found on port 5. The
    // new search is not a quiet one, which is why the box is on screen.
    EXPECT_EQ(Engine().Connected(), 0);
    EXPECT_EQ(Engine().DetectionActive(), 1);
    EXPECT_EQ(Engine().QuietDetection(), 0);
    EXPECT_NE(ShownDetectionBox(), nullptr);

    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DetectionActive(); }, 20000));
    EXPECT_EQ(Engine().Connected(), 1);
    EXPECT_EQ(Engine().CurrentPort(), 5);
    // Only the first six characters are compared, so whatever may follow the text in the status
    // does not matter.
    EXPECT_EQ(Engine().LoggerStatus().Comment.substr(0, 6), "Second");
    EXPECT_FALSE(Serial.IsOpen(3));
}

TEST_F(LoggerDialogs, TryToConnectWithNoPortTickedChangesNothing)
{
    AttachLogger(10.0, 3);
    ASSERT_TRUE(StartAndDetect());
    Script.Handlers[IDD_COM_SETUP] = [](QDialog& dialog) {
        // With no port left to search, OK has no effect at all: the cleared search option is not
        // stored either, and the open connection stays up.
        TickOnly(dialog, {});
        Control<QCheckBox>(dialog, IDC_COM_SEARCH_RECEIVER)->setChecked(false);
        return Press(dialog, IDOK);
    };
    Doc().OnComSetup();
    EXPECT_EQ(Doc().Settings.SearchReceiverAndCradle, 1u);
    EXPECT_EQ(Engine().Connected(), 1);
    EXPECT_TRUE(Serial.IsOpen(3));
    EXPECT_EQ(Engine().DetectionActive(), 0);

    // Cancel stores nothing either.
    Script.Handlers[IDD_COM_SETUP] = [](QDialog& dialog) {
        Control<QCheckBox>(dialog, IDC_COM_SEARCH_RECEIVER)->setChecked(false);
        return Press(dialog, IDCANCEL);
    };
    Doc().OnComSetup();
    EXPECT_EQ(Doc().Settings.SearchReceiverAndCradle, 1u);
    EXPECT_TRUE(Serial.IsOpen(3));
}

TEST_F(LoggerDialogs, TryToConnectOverAModemLineProbesTheLineAgain)
{
    AttachLogger(10.0, 3);
    ASSERT_TRUE(StartAndDetect());
    CEngineInternals::SetModemConnected(Engine(), 1);   // the line to a distant logger is up
    Script.Handlers[IDD_COM_SETUP] = [](QDialog& dialog) {
        Control<QCheckBox>(dialog, IDC_COM_SEARCH_RECEIVER)->setChecked(false);
        Control<QCheckBox>(dialog, IDC_COM_GSM_ONLY)->setChecked(true);
        return Press(dialog, IDOK);
    };
    Doc().OnComSetup();
    // A newly built CSettings reads what was saved, so the checks do not depend on the document's
    // copy in memory.
    const CSettings reread;
    EXPECT_EQ(reread.SearchReceiverAndCradle, 0u);
    EXPECT_EQ(reread.GsmLoggerModeOnly, 0u);   // only the search option is taken
    // The ticked ports are not searched here. The port carrying the line stays open and detection
    // starts directly at the logger probe.
    EXPECT_TRUE(Serial.IsOpen(3));
    EXPECT_EQ(Engine().DetectionState(), DetectionStep::LoggerProbe);   // probing the logger on the line
    EXPECT_EQ(Engine().DetectionTimerRunning(), 1);
    CEngineInternals::SetModemConnected(Engine(), 0);
}

TEST_F(LoggerDialogs, WorkOfflineDuringADownloadClosesThePortForGood)
{
    auto logger = AttachLogger(10.0, 3);
    // 4000 samples keep the download going long enough for the dialog to open in the middle of it.
    logger->State().Samples.Temperature.assign(4000, 300);
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    // DownloadIdle drops to 0 once the download is running; opening the dialog earlier would not
    // test an interrupted one.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Engine().SampleMemory().DownloadIdle == 0; }, 5000));

    Script.Handlers[IDD_COM_SETUP] = [](QDialog& dialog) {
        // Unlike Cancel, working offline does store the options, so this tick is read back as 1
        // below.
        Control<QCheckBox>(dialog, IDC_COM_GSM_ONLY)->setChecked(true);
        return Press(dialog, IDC_COM_WORK_OFFLINE);
    };
    Doc().OnComSetup();
    EXPECT_FALSE(Serial.IsOpen(3));
    EXPECT_EQ(Engine().Connected(), 0);
    // Commands still waiting must go with the port, or they would be left over for a later
    // connection.
    EXPECT_TRUE(Engine().CommandQueue().empty());
    EXPECT_EQ(CSettings().GsmLoggerModeOnly, 1u);

    // Nothing opens the port again by itself; the download that stopped is told.
    Clock.Advance(20000);
    EXPECT_FALSE(Serial.IsOpen(3));
    // The client must not be told of a completed download; the user gets exactly one message
    // instead.
    EXPECT_TRUE(Client->DownloadsCompleted.empty());
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"Download failed"});
}

// ---------------------------------------------------------------- the detection box

TEST_F(LoggerDialogs, TheDetectionBoxFollowsTheSearchAndOkHidesItOnceFound)
{
    AttachLogger(10.0, 3);
    // Start alone leaves the search running, so the box can be examined before anything is found.
    ASSERT_TRUE(Start());
    Client = std::make_unique<CForwardingClient>(Doc());
    // The view gets a plain pointer while Client keeps ownership, so Client has to outlive the
    // view's use of it.
    Doc().CommView->Document = Client.get();
    CTarsenixDetectionDialog* box = ShownDetectionBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
    auto* ok = Control<QPushButton>(*box, IDOK);
    auto* offline = Control<QPushButton>(*box, IDCANCEL);
    // The two buttons take turns: only "Work offline" shows during the search, and only OK after a
    // find.
    EXPECT_TRUE(offline->isVisible());
    EXPECT_EQ(offline->text(), "Work offline");
    EXPECT_FALSE(ok->isVisible());
    // A long search line widens the box rather than being cut.
    const std::string line = "Scanning port 213 \n" + std::string(40, '.') + "TarsenixWakeUp" + std::string(40, '.');
    box->SetText(line);
    EXPECT_GE(box->width(), Control<QLabel>(*box, IDC_DETECTION_TEXT)->sizeHint().width());

    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DetectionActive(); }, 20000));
    // The same box object changes its text and buttons, so the control pointers fetched above are
    // still good.
    ASSERT_EQ(ShownDetectionBox(), box);
    EXPECT_EQ(Control<QLabel>(*box, IDC_DETECTION_TEXT)->text(), "Simulated Tarsenix\nwas detected ");
    EXPECT_TRUE(ok->isVisible());
    EXPECT_FALSE(offline->isVisible());
    ok->click();
    EXPECT_EQ(ShownDetectionBox(), nullptr);
    EXPECT_EQ(Engine().Connected(), 1);   // OK only hides the box
}

TEST_F(LoggerDialogs, WorkOfflineAndEnterBeforeAFindGiveTheSearchUp)
{
    // Both passes share one program: the first starts it, the second starts another search in it
    // with StartDetection.
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "Work offline");
        Serial.Attach(3, std::make_shared<CSimLogger>(10.0));
        if (!App->Document)
            ASSERT_TRUE(Start());
        else
            Engine().StartDetection(FALSE);
        // A QPointer turns null when the box is deleted; a plain pointer would dangle by the time
        // of the last check.
        QPointer<CTarsenixDetectionDialog> box = ShownDetectionBox();
        ASSERT_FALSE(box.isNull());
        ASSERT_EQ(Engine().DetectionActive(), 1);
        if (enter) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // sendEvent delivers at once and does not take ownership, so the event can live on the
            // stack.
            QCoreApplication::sendEvent(box.data(), &press);
        } else {
            Control<QPushButton>(*box, IDCANCEL)->click();
        }
        EXPECT_EQ(Engine().DetectionActive(), 0);
        EXPECT_FALSE(Serial.IsOpen(3));
        EXPECT_EQ(ShownDetectionBox(), nullptr);
        // The box goes once its own handler has returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull());
        // The logger is still attached to port 3, so a search that went on or restarted would find
        // it in this time.
        Clock.Advance(5000);
        EXPECT_EQ(Engine().Connected(), 0);
    }
}

TEST_F(LoggerDialogs, EscapeAfterAFindStillCancels)
{
    AttachLogger(10.0, 3);
    ASSERT_TRUE(StartAndDetect());
    CTarsenixDetectionDialog* box = ShownDetectionBox();
    ASSERT_NE(box, nullptr);
    // QDialog turns Escape into reject(). After a find OK would merely hide the box, but rejecting
    // it closes the port and clears what was found.
    box->reject();
    EXPECT_FALSE(Serial.IsOpen(3));
    EXPECT_EQ(Engine().TarsenixFound(), 0);
    EXPECT_EQ(Engine().Connected(), 0);
}

// ---------------------------------------------------------------- ports coming and going

TEST_F(LoggerDialogs, APortArrivingWithNoPortOpenIsSearchedQuietly)
{
    ASSERT_FALSE(StartAndDetect());   // nothing on any port
    // A box left from the failed search is closed first, so that a box seen later could only
    // belong to the quiet search.
    if (CTarsenixDetectionDialog* box = ShownDetectionBox())
        box->reject();
    ASSERT_EQ(ShownDetectionBox(), nullptr);
    // Emptied so that the text checked at the end must come from the new search.
    Frame().SetMessageText("");

    AttachLogger(10.0, 12);   // a USB adapter plugged in
    // The arrival is noticed only as the clock runs, so the search cannot be expected right after
    // attaching.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Engine().DetectionActive() != 0; }, 1500));
    EXPECT_EQ(Engine().QuietDetection(), 1);
    EXPECT_EQ(Engine().DetectionState(), DetectionStep::SmallLoggerProbe);
    EXPECT_EQ(Engine().CurrentPort(), 12);
    EXPECT_EQ(ShownDetectionBox(), nullptr);

    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DetectionActive(); }, 20000));
    EXPECT_EQ(Engine().Connected(), 1);
    EXPECT_EQ(Engine().TarsenixFound(), 1);
    // A quiet search reports in the status bar, on one line where the box breaks it in two.
    EXPECT_EQ(StatusBar(), "Simulated Tarsenix was detected");
    EXPECT_EQ(ShownDetectionBox(), nullptr);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(LoggerDialogs, TwoAdaptersPluggedInAtOnceAreBothSearched)
{
    ASSERT_FALSE(StartAndDetect());
    Serial.SetPresent(12, true);   // nothing answers on this one
    AttachLogger(10.0, 13);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Engine().DetectionActive() != 0; }, 1500));
    // Port 12 is tried first and stays silent. Connecting on port 13 shows that the search goes on
    // to the second arrival, which is also why the limit below is longer.
    EXPECT_EQ(Engine().CurrentPort(), 12);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DetectionActive(); }, 30000));
    EXPECT_EQ(Engine().Connected(), 1);
    EXPECT_EQ(Engine().CurrentPort(), 13);
}

TEST_F(LoggerDialogs, OnlyTheOpenPortGoingAwayClosesIt)
{
    AttachLogger(10.0, 3);
    ASSERT_TRUE(StartAndDetect());
    // IsOpen alone would miss a port closed and opened again; an unchanged count rules that out.
    const int opens = Serial.OpenCount(3);

    // A port that arrives while one is open, and then goes, changes nothing.
    AttachLogger(10.0, 12);
    Clock.Advance(1500);
    // Port 12 has a logger that would answer, so the missing search is due to port 3 being open.
    EXPECT_EQ(Engine().DetectionActive(), 0);
    Serial.SetPresent(12, false);
    Clock.Advance(1500);
    EXPECT_EQ(Engine().Connected(), 1);
    EXPECT_TRUE(Serial.IsOpen(3));
    EXPECT_EQ(Serial.OpenCount(3), opens);

    // The open port's adapter goes.
    Serial.SetPresent(3, false);
    Clock.Advance(1500);
    EXPECT_FALSE(Serial.IsOpen(3));
    EXPECT_EQ(Engine().Connected(), 0);
}
