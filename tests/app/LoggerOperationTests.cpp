// The document's logger operations run through the started program against simulated
// devices on in-process serial lines, on the virtual clock: the start of an operation and
// its checks, the poll on both paths, the device-status handling and the Run question.
#include "LoggerOperationFixture.h"

#include "DataFixture.h"

#include "app/CommandIds.h"
#include "logger/SerialPort.h"
#include "platform/qt/ModalRunner.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

const char* const RECEIVER_REFUSED = "This is a Tarsenix command. \nConnect a Tarsenix instead of the Receiver.";
const char* const NEW_SESSION =
    "Do you wish to proceed with a new logging session?\n\nNOTE: All previously logged data will be lost.";

// The object names of the Logger menu's items, in order.
std::vector<std::string> LoggerMenuItems(CMainFrame& frame)
{
    std::vector<std::string> names;
    for (QAction* action : frame.DocumentMenus()[3]->actions())
        if (!action->isSeparator())
            names.push_back(action->objectName().toStdString());
    return names;
}

bool Has(const std::vector<std::string>& items, UINT id)
{
    return std::find(items.begin(), items.end(), std::to_string(id)) != items.end();
}

} // namespace

// ---------------------------------------------------------------- Download, by what is on the port

TEST_F(LoggerProgram, DownloadFromALoggerThatAnswersAtOnce)
{
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    logger->ClearRecords();

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    // The first request is out at once, and the poll runs at 100 ms.
    EXPECT_EQ(StatusBar(), " Searching for Tarsenix");
    EXPECT_EQ(Doc().ConnectionPath, 2);
    EXPECT_EQ(Doc().PortWasConnected, 1);
    EXPECT_EQ(Doc().CommandTimerRunning, 1);
    EXPECT_EQ(Doc().CommandTimerPeriod, LOGGER_COMMAND_MS);
    ASSERT_EQ(logger->Requests().size(), 1u);
    EXPECT_EQ(logger->Requests()[0].Bytes, (std::vector<BYTE>{0xEB, 0x92, 0xF0, 0x6D}));

    // The status arrives before the first tick; that tick queues the download.
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(Doc().CommandTimerRunning, 0);
    EXPECT_EQ(Engine().TarsenixFound, 1);
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    EXPECT_FALSE(NextPollTick());

    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
    EXPECT_EQ(logger->Downloads(), 1);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(LoggerProgram, SamplesOfAPacketThatFailedItsChecksumAreToldAndSavedAsGaps)
{
    auto logger = AttachLogger();
    std::vector<WORD>& raw = logger->State().Samples.Temperature;
    raw.clear();
    for (WORD i = 0; i < 1024; ++i)
        raw.push_back(static_cast<WORD>((i * 7) % 1024));
    // Packet 2 holds image bytes 512-767: groups 102 to 153, samples 408 to 615.
    logger->CorruptChecksum(ESimFrame::DownloadPacket, 2);
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000));
    EXPECT_EQ(Prompts.Messages(),
              std::vector<std::string>{"208 samples could not be read (checksum errors) and are shown as gaps."});
    const std::vector<CDataTreeBranch*> sets = DataSetsOf(Doc().DataTree);
    ASSERT_EQ(sets.size(), 1u);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(Doc().DataTree, sets[0]);
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0]->Gaps.size(), 1u);
    EXPECT_EQ(plots[0]->Gaps[0].Start, 408);
    EXPECT_EQ(plots[0]->Gaps[0].End, 615);

    // The data file keeps the gap.
    Frame().OnCommand(ID_FILE_SAVE);
    ASSERT_FALSE(Doc().LastSavedFile.empty());
    const FileContents saved = ReadFileContents(Doc().LastSavedFile);
    ASSERT_TRUE(saved.Loaded);
    ASSERT_EQ(saved.PlotGaps.size(), 1u);
    ASSERT_EQ(saved.PlotGaps[0].size(), 1u);
    EXPECT_EQ(saved.PlotGaps[0][0].Start, 408);
    EXPECT_EQ(saved.PlotGaps[0][0].End, 615);

    // A download without a damaged packet says nothing.
    const std::size_t told = Prompts.Messages().size();
    Client->DownloadsCompleted.clear();
    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000));
    EXPECT_EQ(Prompts.Messages().size(), told);
}

TEST_F(LoggerProgram, DownloadLooksForACradleFirstThenAsksTheLogger)
{
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    logger->ClearRecords();

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    EXPECT_EQ(StatusBar(), "Searching for a Receiver");
    EXPECT_EQ(Doc().ConnectionPath, 1);
    ASSERT_FALSE(logger->Requests().empty());
    EXPECT_EQ(logger->Requests()[0].Bytes, (std::vector<BYTE>{0xEB, 0x01}));

    // Ticks 1 to 4 look for a cradle (the wake-up burst at tick 2); tick 5 asks the logger.
    const char* const texts[] = {"Searching for a Cradle.", "Searching for a Cradle.Wake up Cradle.",
                                 "Searching for a Cradle.Wake up Cradle..", "Searching for a Cradle.Wake up Cradle..."};
    for (const char* text : texts) {
        ASSERT_TRUE(NextPollTick());
        EXPECT_EQ(StatusBar(), text);
        EXPECT_EQ(Doc().ConnectionPath, 1);
    }
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(StatusBar(), "Searching for a Cradle.Wake up Cradle... Searching for Tarsenix");
    EXPECT_EQ(Doc().ConnectionPath, 2);
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    EXPECT_EQ(Doc().CommandTimerRunning, 0);

    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
}

TEST_F(LoggerProgram, DownloadSearchesForALoggerThatIsNotConnected)
{
    ASSERT_FALSE(StartAndDetect());   // nothing on any port at start-up
    Doc().Settings.SearchReceiverAndCradle = 0;
    auto logger = AttachLogger();

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    EXPECT_EQ(Doc().PortWasConnected, 0);
    EXPECT_EQ(Doc().DetectionStarted, 1);
    EXPECT_EQ(Engine().DetectionActive, 1);

    // The poll only waits while the search runs; the logger's status ends the wait.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !QueuedCodes().empty(); }, 10000));
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    EXPECT_EQ(Doc().CommandTimerRunning, 0);
    EXPECT_LT(PollTicks(), 41);
    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
}

TEST_F(LoggerProgram, ASearchThatFindsNothingLeavesItsResultInTheStatusBar)
{
    ASSERT_FALSE(StartAndDetect());   // nothing on any port

    // Logger > Download searches; the poll writes its own texts meanwhile.
    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DetectionActive && !Doc().CommandTimerRunning; }, 60000));
    EXPECT_EQ(StatusBar(), "Tarsenix was not found");

    // A new search starts with an empty status bar, and the small model's search ends with
    // its own text.
    Frame().SetMessageText("Ready");
    Engine().LoggerStatus.BrisolaneMode = 1;
    Engine().StartDetection(Doc().CommView);
    EXPECT_EQ(StatusBar(), "");
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DetectionActive; }, 60000));
    EXPECT_EQ(StatusBar(), "Brisolane was not found");
}

TEST_F(LoggerProgram, DownloadOnAnAdapterThatTakesNoBytesEndsAsForARemovedPort)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    Serial.SetTakesBytes(Com, false);
    const int writesBefore = Serial.WriteCalls(Com);

    // The requests and the wake-up burst wait in the port's queue; none of the calls waits.
    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    EXPECT_TRUE(Engine().SerialPort.OutputWaiting());
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().SerialPort.IsOpen(); }, 5000));
    EXPECT_EQ(Engine().Connected, 0);

    // The poll gives the logger up and the search it started finds nothing.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DetectionActive && !Doc().CommandTimerRunning; }, 120000));
    EXPECT_EQ(StatusBar(), "Tarsenix was not found");
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(Client->DownloadsCompleted.empty());
    // Each offer to the stuck line was refused once; none was repeated in a wait.
    EXPECT_EQ(Serial.WriteCalls(Com) - writesBefore, Serial.RefusedWrites(Com));
}

TEST_F(LoggerProgram, DownloadThroughACradleGoesOnToTheLoggerInIt)
{
    auto cradle = std::make_shared<CSimCradle>(1);
    cradle->SetClock(&Clock);
    auto logger = std::make_shared<CSimLogger>(10.0);
    logger->State().SensorByte = 0x02;
    logger->State().Samples.Temperature = {200, 210, 220};
    cradle->HoldLogger(logger);
    Serial.Attach(Com, cradle);
    ASSERT_TRUE(StartAndDetect());

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    EXPECT_EQ(Doc().ConnectionPath, 1);
    // The cradle answers its search within the first ticks; the poll then asks the logger.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Doc().ConnectionPath == 2; }, 1000, 1));
    EXPECT_EQ(Doc().CradleAnswered, 1);
    EXPECT_EQ(Doc().CradleSearchTicks, 2);   // the first look-for-cradle was answered
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !QueuedCodes().empty(); }, 2000, 1));
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
    EXPECT_EQ(logger->Downloads(), 1);
}

TEST_F(LoggerProgram, DownloadFromAReceiverIsRefused)
{
    auto receiver = std::make_shared<CSimCradle>(1, true);
    receiver->SetClock(&Clock);
    Serial.Attach(Com, receiver);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Engine().ReceiverFound, 1);

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Doc().CommandTimerRunning; }, 10000, 1));
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{RECEIVER_REFUSED});
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(Client->DownloadsCompleted.empty());
    EXPECT_FALSE(NextPollTick());
}

TEST_F(LoggerProgram, DownloadWakesASleepingSmallLoggerAt600AndAsksAt38400Baud)
{
    auto logger = std::make_shared<CSimSmallLogger>();
    logger->SetClock(&Clock);
    logger->State().Samples = {500, 510, 520, 530};
    logger->State().FirstSampleTime = SimDateTime{2026, 1, 5, 11, 0, 0};
    Serial.Attach(Com, logger);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Engine().BrisolaneFound, 1);
    logger->SetAsleep(true);
    logger->ClearRecords();

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    EXPECT_EQ(Doc().ConnectionPath, 2);   // no cradle search for the small model
    EXPECT_EQ(StatusBar(), " Searching for logger");
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(Doc().CommandTimerPeriod, LOGGER_COMMAND_SMALL_MS);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !QueuedCodes().empty() || !Doc().CommandTimerRunning; }, 5000, 1));
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    EXPECT_EQ(PollTicks(), 5);   // woken at tick 3, answered after tick 4

    // What reached the device: the wake-up command at 600 baud, then Get status at 38400.
    std::vector<DWORD> bauds;
    for (const SimReceived& chunk : logger->Received())
        if (bauds.empty() || bauds.back() != chunk.Baud)
            bauds.push_back(chunk.Baud);
    EXPECT_EQ(bauds, (std::vector<DWORD>{BAUD_SMALL_LOGGER, BAUD_SMALL_LOGGER_STOP, BAUD_SMALL_LOGGER}));
    EXPECT_EQ(logger->WakeUps(), 1);
    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
}

TEST_F(LoggerProgram, ALoggerThatNeverAnswersIsGivenUpAtTick41)
{
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    logger->SetSilent(true);

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    for (int t = 1; t <= 11; ++t)
        ASSERT_TRUE(NextPollTick());
    // One dot per tick, the wake-up burst after the second.
    EXPECT_EQ(StatusBar(), " Searching for Tarsenix..Wake up Tarsenix........");
    EXPECT_EQ(Doc().CommandTimerPeriod, LOGGER_COMMAND_DIRECT_MS);
    EXPECT_EQ(logger->ZeroBytesHeard(), 4000u);   // one wake-up burst, not repeated
    ASSERT_TRUE(NextPollTick());   // tick 12: a full search
    EXPECT_EQ(Doc().DetectionStarted, 1);

    while (NextPollTick()) {
    }
    EXPECT_EQ(PollTicks(), 41);
    EXPECT_EQ(Doc().CommandTimerRunning, 0);
    EXPECT_EQ(Doc().PortWasConnected, 0);
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(LoggerProgram, AnOperationWaitsForThePortThatVanishedAndRunsWhenTheSearchFindsALogger)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    Serial.Unplug(Com);
    auto other = AttachLogger(10.0, 5);

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    EXPECT_EQ(Doc().CommandPending, 1);
    EXPECT_EQ(Doc().CurrentLoggerOperation, LOGGER_OP_DOWNLOAD);
    EXPECT_EQ(Doc().CommandTimerRunning, 0);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !QueuedCodes().empty(); }, 30000));
    EXPECT_EQ(Doc().CommandPending, 0);
    EXPECT_EQ(Engine().CurrentPort, 5);
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000));
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
    EXPECT_EQ(other->Downloads(), 1);
}

TEST_F(LoggerProgram, AnOperationWaitingForThePortIsDroppedWhenTheSearchFindsNothing)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Serial.Unplug(Com);
    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    EXPECT_EQ(Doc().CommandPending, 1);
    Clock.Advance(30000);
    EXPECT_EQ(Doc().CommandPending, 0);
    EXPECT_EQ(Doc().CommandTimerRunning, 0);
    EXPECT_TRUE(QueuedCodes().empty());
}

// ---------------------------------------------------------------- the checks of a start

TEST_F(LoggerProgram, StartChecksRefuseWithTheirMessageAndTouchNothing)
{
    struct Case {
        UINT Command;
        bool SmallModel;
        bool Downloading;
        bool Replay;
        const char* Message;
    };
    const Case cases[] = {
        {ID_LOGGER_DOWNLOAD, true, true, false,
         "Brisolane is downloading data. You should stop the Brisolane  before trying again."},
        {ID_LOGGER_DOWNLOAD, false, true, false,
         "Tarsenix is downloading data. You should stop the Tarsenix before trying again."},
        {ID_LOGGER_DOWNLOAD, false, false, true, "Stop replay before downloading"},
        {ID_LOGGER_SETUP, true, true, false, "Brisolane is running. You should stop the Brisolane  before trying again."},
        {ID_LOGGER_SETUP, false, true, false, "Tarsenix is running. You should stop the Tarsenix before trying again."},
    };
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        Prompts.Log.clear();
        logger->ClearRecords();
        Engine().LoggerStatus.BrisolaneMode = c.SmallModel ? 1 : 0;
        Engine().SampleMemory.DownloadIdle = c.Downloading ? 0 : 1;
        Doc().GraphView->ProgressiveDisplay = c.Replay ? 1 : 0;
        Doc().OnCommand(c.Command);
        EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{c.Message});
        EXPECT_EQ(Doc().CommandTimerRunning, 0);
        EXPECT_TRUE(logger->Requests().empty());
    }
    Engine().LoggerStatus.BrisolaneMode = 0;
    Engine().SampleMemory.DownloadIdle = 1;
    Doc().GraphView->ProgressiveDisplay = 0;
}

TEST_F(LoggerProgram, TheCommandTimerRunsSlowerOverAModemAndItsFailureIsReported)
{
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;

    Clock.FailSetTimer(TIMER_LOGGER_COMMAND);
    Frame().OnCommand(ID_LOGGER_STOP);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"SetTimer failed"});
    EXPECT_EQ(Doc().CommandTimerRunning, 0);
    EXPECT_FALSE(NextPollTick());

    Engine().ModemConnected = 1;
    Frame().OnCommand(ID_LOGGER_STOP);
    EXPECT_EQ(Doc().CommandTimerPeriod, LOGGER_COMMAND_MODEM_MS);
    Engine().ModemConnected = 0;
}

// ---------------------------------------------------------------- Run, Stop, units

TEST_F(LoggerProgram, RunWhileLoggingStopsAtOnceAndRunsTwoAndAHalfSecondsLater)
{
    auto logger = AttachLogger();
    logger->State().SetLoggingState(1);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Engine().LoggerStatus.LoggingState, LOGGING_RUNNING);
    Doc().Settings.SearchReceiverAndCradle = 0;

    Prompts.MessageAnswers = {IDYES};
    Frame().OnCommand(ID_LOGGER_RUN);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].Text, std::string("Logger is already running. ") + NEW_SESSION);
    EXPECT_EQ(Prompts.Log[0].Type, MSG_TYPE_YES_NO);
    EXPECT_EQ(Doc().CurrentLoggerOperation, LOGGER_OP_STOP);
    CMainFrame& frame = Frame();
    for (BOOL flag : {frame.AllowCalibration, frame.AllowComSetup, frame.AllowDailyDownload, frame.AllowDefineSensors,
                      frame.AllowDownload, frame.AllowRun, frame.AllowSetup, frame.AllowStop})
        EXPECT_EQ(flag, 0);
    EXPECT_FALSE(frame.FindAction(ID_LOGGER_DOWNLOAD)->isEnabled());

    // The Stop reaches the logger while the Run waits.
    Clock.Advance(RUN_AFTER_STOP_MS - 10);
    EXPECT_EQ(logger->State().LoggingState(), 0);
    EXPECT_EQ(Doc().CurrentLoggerOperation, LOGGER_OP_STOP);
    EXPECT_EQ(frame.AllowRun, 0);

    Clock.Advance(20);
    EXPECT_EQ(Doc().CurrentLoggerOperation, LOGGER_OP_RUN);
    for (BOOL flag : {frame.AllowCalibration, frame.AllowComSetup, frame.AllowDailyDownload, frame.AllowDefineSensors,
                      frame.AllowDownload, frame.AllowRun, frame.AllowSetup, frame.AllowStop})
        EXPECT_EQ(flag, 1);
    EXPECT_TRUE(frame.FindAction(ID_LOGGER_DOWNLOAD)->isEnabled());
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return logger->State().LoggingState() == 1; }, 10000));
    EXPECT_EQ(Prompts.Log.size(), 1u);   // no second question
}

TEST_F(LoggerProgram, OnlyAnExplicitYesStartsARun)
{
    struct Case {
        BYTE LoggingState;
        int Answer;          // IDCANCEL: the close box or Escape
        BYTE Operation;      // started, 0: none
    };
    const Case cases[] = {
        {LOGGING_RUNNING, IDNO, 0},  {LOGGING_RUNNING, IDCANCEL, 0}, {LOGGING_STOPPED, IDNO, 0},
        {LOGGING_STOPPED, IDCANCEL, 0}, {LOGGING_STOPPED, IDYES, LOGGER_OP_RUN},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.LoggingState) << " " << c.Answer);
        Prompts.Log.clear();
        Doc().CurrentLoggerOperation = 0;
        Engine().LoggerStatus.LoggingState = c.LoggingState;
        Prompts.MessageAnswers = {c.Answer};
        Frame().OnCommand(ID_LOGGER_RUN);
        ASSERT_EQ(Prompts.Log.size(), 1u);
        EXPECT_EQ(Prompts.Log[0].Text,
                  c.LoggingState == LOGGING_RUNNING ? std::string("Logger is already running. ") + NEW_SESSION
                                                    : std::string(NEW_SESSION));
        EXPECT_EQ(Doc().CurrentLoggerOperation, c.Operation);
        EXPECT_EQ(Doc().RunAfterStopPending, 0);
        EXPECT_EQ(Frame().AllowRun, 1);
        Clock.Advance(RUN_AFTER_STOP_MS + 100);
        EXPECT_EQ(Doc().CurrentLoggerOperation, c.Operation);
    }
}

TEST_F(LoggerProgram, StopAndTheUnitCommandsReachTheLogger)
{
    auto logger = AttachLogger();
    logger->State().SetLoggingState(1);
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;

    Frame().OnCommand(ID_LOGGER_STOP);
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_STOP});
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return logger->State().LoggingState() == 0; }, 5000));
    Clock.AdvanceUntil([&] { return QueuedCodes().empty(); }, 5000);

    Frame().OnCommand(ID_LOGGER_SET_FAHRENHEIT);
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_SET_FAHRENHEIT});
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !logger->State().Celsius(); }, 5000));
    Clock.AdvanceUntil([&] { return QueuedCodes().empty(); }, 5000);

    Frame().OnCommand(ID_LOGGER_SET_CELSIUS);
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_SET_CELSIUS});
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return logger->State().Celsius(); }, 5000));
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(LoggerProgram, TheOperationsWithoutACommandQueueTheirLists)
{
    struct Case {
        BYTE Operation;
        double Firmware;
        std::vector<BYTE> Queued;
        const char* Message;
    };
    const Case cases[] = {
        {LOGGER_OP_SET_SERIAL_NUMBER, 10.0, {CMD_STOP, CMD_SET_SERIAL_NUMBER}, nullptr},
        {LOGGER_OP_SET_SERIAL_NUMBER, 5.0, {}, "This version does not support Serial Number "},
        {LOGGER_OP_SET_SERIAL_NUMBER_EX, 10.0, {CMD_STOP, CMD_SET_SERIAL_NUMBER_EX}, nullptr},
        {LOGGER_OP_SET_TEST_MODE, 10.0, {CMD_STOP, CMD_SET_TEST_MODE}, nullptr},
        {LOGGER_OP_WAKE_UP_AND_STOP, 10.0, {CMD_GET_STATUS, CMD_WAKE_UP, CMD_GET_STATUS, CMD_STOP, CMD_GET_STATUS},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Operation) << " " << c.Firmware);
        AttachLogger(c.Firmware);
        ASSERT_TRUE(StartAndDetect());
        Doc().Settings.SearchReceiverAndCradle = 0;
        Doc().SerialNumberToSet = 4242;
        Doc().StartLoggerCommand(c.Operation);
        ASSERT_TRUE(NextPollTick());
        EXPECT_EQ(QueuedCodes(), c.Queued);
        EXPECT_EQ(Prompts.Messages(), c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
        Doc().CommView->Document = &Doc();
        Restart();
        Prompts.Log.clear();
    }
}

// ---------------------------------------------------------------- operations that end at a dialog

TEST_F(LoggerProgram, InfraredPrintSettingsNeedTheLongStatusForm)
{
    AttachLogger(5.0);   // short status form
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    Doc().OnCommand(ID_LOGGER_IR_PRINT_SETTINGS);
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(Prompts.Messages(),
              std::vector<std::string>{"This is a Tarsenix Pro feature.\nPlease connect Tarsenix Pro and try again."});
    EXPECT_EQ(Doc().CommandTimerRunning, 0);
    EXPECT_TRUE(QueuedCodes().empty());
}

TEST_F(LoggerProgram, RepeaterSetupRefusesATransmitter)
{
    auto unit = std::make_shared<CSimWirelessUnit>();
    unit->SetClock(&Clock);
    unit->State().Flags = SIM_UNIT_TRANSMITTER;
    Serial.Attach(Com, unit);
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    Doc().OnCommand(ID_LOGGER_REPEATER_SETUP);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Doc().CommandTimerRunning; }, 2000, 1));
    EXPECT_EQ(Prompts.Messages(),
              std::vector<std::string>{"This is a Repeater command.\nPlease connect a Repeater and try again."});
    EXPECT_TRUE(QueuedCodes().empty());
}

// ---------------------------------------------------------------- device status

TEST_F(LoggerProgram, DeviceStatusAdaptsTheLoggerMenuAndTheCommandFlags)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    CTarsenix& engine = Engine();
    // The graph view took Set Celsius and Set Fahrenheit out at start-up.
    ASSERT_FALSE(Has(LoggerMenuItems(frame), ID_LOGGER_SET_CELSIUS));

    // A logger of firmware 10: the items come back before the infrared print item,
    // Fahrenheit first.
    engine.LoggerStatus.FirmwareVersion = 10.0;
    engine.LoggerStatus.SerialNumber = 1001;
    Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
    std::vector<std::string> items = LoggerMenuItems(frame);
    auto at = std::find(items.begin(), items.end(), std::to_string(ID_LOGGER_SET_FAHRENHEIT));
    ASSERT_TRUE(items.end() - at >= 3);
    EXPECT_EQ(at[1], std::to_string(ID_LOGGER_SET_CELSIUS));
    EXPECT_EQ(at[2], std::to_string(ID_LOGGER_IR_PRINT_SETTINGS));
    EXPECT_EQ(Doc().LoggerAnswered, 1);
    EXPECT_EQ(frame.IRPrintEnabled, 1);
    EXPECT_EQ(frame.DefineSensorsAvailable, 1);
    EXPECT_EQ(frame.DailyDownloadAvailable, 1);
    EXPECT_EQ(frame.CalibrationAvailable, 1);
    EXPECT_EQ(frame.RepeaterSetupAvailable, 0);

    // A receiver takes them out again and gets its beeper item.
    engine.WirelessStatus.UnitKind = WIRELESS_RECEIVER;
    engine.WirelessStatus.BeeperOn = 1;
    Doc().OnDeviceStatus(DEVICE_STATUS_WIRELESS);
    items = LoggerMenuItems(frame);
    EXPECT_FALSE(Has(items, ID_LOGGER_SET_CELSIUS));
    EXPECT_FALSE(Has(items, ID_LOGGER_SET_FAHRENHEIT));
    EXPECT_EQ(Doc().WirelessUnitAnswered, 1);
    EXPECT_EQ(frame.IRPrintEnabled, 0);
    EXPECT_EQ(frame.CalibrationAvailable, 0);
    EXPECT_EQ(frame.ReceiverBeeperEnabled, 1);
    EXPECT_EQ(frame.ReceiverBeeperChecked, 1);
    EXPECT_EQ(frame.RepeaterSetupAvailable, 0);
    engine.WirelessStatus.UnitKind = WIRELESS_REPEATER;
    Doc().OnDeviceStatus(DEVICE_STATUS_WIRELESS);
    EXPECT_EQ(frame.ReceiverBeeperEnabled, 0);
    EXPECT_EQ(frame.RepeaterSetupAvailable, 1);

    // The same logger again (any firmware) puts them back.
    engine.LoggerStatus.FirmwareVersion = 5.0;
    Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_TRUE(Has(LoggerMenuItems(frame), ID_LOGGER_SET_CELSIUS));
    EXPECT_TRUE(Has(LoggerMenuItems(frame), ID_LOGGER_SET_FAHRENHEIT));
    EXPECT_EQ(frame.IRPrintEnabled, 0);

    // The small model never gets them; it offers calibration only.
    engine.BrisolaneFound = 1;
    engine.LoggerStatus.FirmwareVersion = 2.01;
    engine.LoggerStatus.SerialNumber = 500123;
    Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
    items = LoggerMenuItems(frame);
    EXPECT_FALSE(Has(items, ID_LOGGER_SET_CELSIUS));
    EXPECT_FALSE(Has(items, ID_LOGGER_SET_FAHRENHEIT));
    EXPECT_EQ(frame.CalibrationAvailable, 1);
    EXPECT_EQ(frame.DefineSensorsAvailable, 0);
    EXPECT_EQ(frame.DailyDownloadAvailable, 0);
    engine.BrisolaneFound = 0;
}

TEST_F(LoggerProgram, TheFirstLoggerOfFirmware10RaisesTheHumidityDecimalsOnce)
{
    ASSERT_TRUE(Start());
    CSettings& settings = Doc().Settings;
    settings.HumidityDecimals = 0;
    settings.TemperatureDecimals = 0;
    settings.Firmware10Seen = 0;

    Engine().LoggerStatus.FirmwareVersion = 9.0;
    Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_EQ(settings.HumidityDecimals, 0);

    Engine().LoggerStatus.FirmwareVersion = 10.0;
    Doc().OnDeviceStatus(DEVICE_STATUS_CRADLE);
    EXPECT_EQ(settings.HumidityDecimals, 1);
    EXPECT_EQ(settings.TemperatureDecimals, 0);
    EXPECT_EQ(settings.Firmware10Seen, 1u);
    CSettings saved;
    EXPECT_EQ(saved.HumidityDecimals, 1);
    EXPECT_EQ(saved.Firmware10Seen, 1u);

    // Later loggers leave the setting alone.
    settings.HumidityDecimals = 0;
    Engine().LoggerStatus.FirmwareVersion = 11.0;
    Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_EQ(settings.HumidityDecimals, 0);
}

TEST_F(LoggerProgram, TheFactoryHumidityPairIsStoredByFirmwareBandForANewSerialNumber)
{
    struct Case {
        double Firmware;
        bool AltPair;
    };
    const Case cases[] = {{5.0, true}, {7.1, true}, {7.2, false}, {9.0, false},
                          {10.0, true}, {12.5, true}, {13.0, false}, {14.2, false}};
    ASSERT_TRUE(Start());
    CSettings& settings = Doc().Settings;
    LoggerStatusInfo& status = Engine().LoggerStatus;
    DWORD serial = 7000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        status.FirmwareVersion = c.Firmware;
        status.SerialNumber = ++serial;
        status.HumidityFactoryAltA = 204;
        status.HumidityFactoryAltB = 390225;
        status.HumidityFactoryA = 12;
        status.HumidityFactoryB = 34;
        Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
        ASSERT_TRUE(settings.FindHumidityCalibrationFactoryDefaults(serial));
        const auto& entry = settings.HumidityFactoryDefaults.back();
        EXPECT_EQ(entry.SerialNumber, serial);
        EXPECT_EQ(entry.FactorA, c.AltPair ? 204u : 12u);
        EXPECT_EQ(entry.FactorB, c.AltPair ? 390225u : 34u);
    }

    // A serial number the settings know keeps its pair; a cradle status stores nothing.
    const std::size_t count = settings.HumidityFactoryDefaults.size();
    status.SerialNumber = 7001;
    status.HumidityFactoryAltA = 1;
    Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_EQ(settings.HumidityFactoryDefaults.size(), count);
    status.SerialNumber = 8000;
    Doc().OnDeviceStatus(DEVICE_STATUS_CRADLE);
    EXPECT_FALSE(settings.FindHumidityCalibrationFactoryDefaults(8000));
}

// ---------------------------------------------------------------- the windows, the receiver, the modem

namespace {

class CRecordingDetectionWindow : public IDetectionWindow {
public:
    explicit CRecordingDetectionWindow(std::vector<std::string>& log) : Log(log) {}
    ~CRecordingDetectionWindow() override { Log.push_back("closed"); }
    void SetText(const std::string& text) override { Log.push_back("text " + text); }
    void SetDetected() override { Log.push_back("detected"); }
    void BringToTop() override {}
    std::vector<std::string>& Log;
};

class CRecordingStatusWindow : public IStatusWindow {
public:
    explicit CRecordingStatusWindow(std::vector<std::string>& log) : Log(log) {}
    ~CRecordingStatusWindow() override { Log.push_back("closed"); }
    void SetMessage(const std::string& text) override { Log.push_back("message " + text); }
    void EnableClose() override { Log.push_back("close"); }
    void SetStepResult(int code, BOOL ok) override
    {
        Log.push_back("step " + std::to_string(code) + (ok ? " ok" : " failed"));
    }
    void EnableResend() override { Log.push_back("resend"); }
    void SetMode(int mode) override { Log.push_back("mode " + std::to_string(mode)); }
    void AppendNewLine() override { Log.push_back("new line"); }
    void AppendLoggerText(const std::string& text) override { Log.push_back("reply " + text); }
    void BringToTop() override {}
    std::vector<std::string>& Log;
};

} // namespace

TEST_F(LoggerProgram, TheSearchWindowReportsTheMissingDeviceOfAWaitingOperation)
{
    struct Case {
        BYTE Operation;
        BYTE TarsenixFound;
        BYTE CradleFound;
        const char* Message;   // nullptr: none, the poll goes on
    };
    const Case cases[] = {
        {LOGGER_OP_DOWNLOAD, 0, 1, "This is a Tarsenix command and no Tarsenix was detected."},
        {LOGGER_OP_DOWNLOAD, 1, 0, nullptr},
        {LOGGER_OP_CRADLE_COMMAND, 1, 0,
         "This is a Cradle command and no Cradle was detected.\nConnect a cradle before trying again"},
        {LOGGER_OP_CRADLE_COMMAND, 0, 1, nullptr},
    };
    ASSERT_TRUE(Start());
    std::vector<std::string> log;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Operation));
        Prompts.Log.clear();
        log.clear();
        // Without a window nothing is reported.
        Doc().CreateDetectionWindow = nullptr;
        Doc().DetectionDialog(DETECT_DLG_OPEN);
        Doc().CurrentLoggerOperation = c.Operation;
        Doc().CommandTimerRunning = 1;
        Engine().TarsenixFound = c.TarsenixFound;
        Engine().CradleFound = c.CradleFound;
        Doc().DetectionDialog(DETECT_DLG_DETECTED);
        EXPECT_TRUE(Prompts.Messages().empty());

        Doc().CreateDetectionWindow = [&] { return std::make_unique<CRecordingDetectionWindow>(log); };
        Doc().DetectionDialog(DETECT_DLG_OPEN);
        Engine().StatusText = "Tarsenix was detected ";
        Doc().DetectionDialog(DETECT_DLG_UPDATE);
        Doc().DetectionDialog(DETECT_DLG_DETECTED);
        EXPECT_EQ(log, (std::vector<std::string>{"text Tarsenix was detected ", "detected", "closed"}));
        if (c.Message) {
            EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{c.Message});
            EXPECT_EQ(Doc().CommandTimerRunning, 0);
        } else {
            EXPECT_TRUE(Prompts.Messages().empty());
            EXPECT_EQ(Doc().CommandTimerRunning, 1);
        }
        Doc().CommandTimerRunning = 0;
    }
    Doc().CreateDetectionWindow = nullptr;
}

TEST_F(LoggerProgram, TheStatusWindowFollowsTheEngineOnlyWhileOpen)
{
    ASSERT_TRUE(Start());
    std::vector<std::string> log;
    Doc().StatusDialog(STATUS_DLG_SHOW_STATUS, 0);   // no window: nothing
    Doc().CreateStatusWindow = [&] { return std::make_unique<CRecordingStatusWindow>(log); };
    Doc().StatusDialog(STATUS_DLG_OPEN, 0);
    Engine().StatusText = "Get status.";
    Engine().ReplyText = "OK";
    Engine().LoggerStatus.FirmwareVersion = 10.0;
    for (WPARAM action : {STATUS_DLG_SHOW_STATUS, STATUS_DLG_ENABLE_CLOSE, STATUS_DLG_STEP_DONE, STATUS_DLG_ENABLE_RESEND,
                          STATUS_DLG_SETUP_STEPS, STATUS_DLG_MESSAGE_ONLY, STATUS_DLG_NEW_LINE, STATUS_DLG_APPEND_REPLY,
                          STATUS_DLG_STEP_FAILED})
        Doc().StatusDialog(static_cast<int>(action), CMD_STOP);
    Doc().StatusDialog(STATUS_DLG_DESTROY, 0);
    Doc().StatusDialog(STATUS_DLG_SHOW_STATUS, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"message Get status.", "close", "step 3 ok", "resend", "mode 11", "mode 7",
                                             "new line", "reply OK", "step 3 failed", "closed"}));
    Doc().CreateStatusWindow = nullptr;
}

TEST_F(LoggerProgram, ReceiverBeeperTogglesTheBeeperOfTheReceiver)
{
    auto unit = std::make_shared<CSimWirelessUnit>();
    unit->SetClock(&Clock);
    Serial.Attach(Com, unit);
    ASSERT_TRUE(StartAndDetect());
    CMainFrame& frame = Frame();
    ASSERT_EQ(frame.ReceiverBeeperEnabled, 1);
    ASSERT_EQ(frame.ReceiverBeeperChecked, 1);   // the beeper is on
    frame.UpdateCommandUI();
    ASSERT_TRUE(frame.FindAction(ID_LOGGER_RECEIVER_BEEPER)->isEnabled());

    frame.FindAction(ID_LOGGER_RECEIVER_BEEPER)->trigger();
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return (unit->State().Flags & 0x02) != 0; }, 5000));
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return frame.ReceiverBeeperChecked == 0; }, 5000));

    frame.FindAction(ID_LOGGER_RECEIVER_BEEPER)->trigger();
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return (unit->State().Flags & 0x02) == 0; }, 5000));
    EXPECT_EQ(unit->State().Flags & SIM_UNIT_RECEIVER, SIM_UNIT_RECEIVER);
}

TEST_F(LoggerProgram, ConnectToModemTakesTheNumberAndStartsTheModemSearch)
{
    ASSERT_TRUE(Start());
    Doc().Settings.ModemPhoneNumber = "123";
    std::string shownNumber;
    {
        // Cancel keeps everything as it was.
        CModalHandlerScope handler([&](QDialog& dialog) {
            shownNumber = dialog.findChild<QLineEdit*>("1282")->text().toStdString();
            return IDCANCEL;
        });
        Frame().FindAction(ID_LOGGER_CONNECT_MODEM)->trigger();
    }
    EXPECT_EQ(shownNumber, "123");
    EXPECT_EQ(Engine().ModemMode, 0);

    {
        CModalHandlerScope handler([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("1282")->setText("5551234");
            dialog.findChild<QPushButton*>("1")->click();
            return IDOK;
        });
        Frame().FindAction(ID_LOGGER_CONNECT_MODEM)->trigger();
    }
    EXPECT_EQ(Doc().Settings.ModemPhoneNumber, "5551234");
    EXPECT_EQ(CSettings().ModemPhoneNumber, "5551234");
    EXPECT_EQ(Engine().ModemMode, 1);
    EXPECT_EQ(Engine().DetectionActive, 1);

    // Disconnect hangs up: Connect is offered again, and Disconnect stays off, as no call
    // was ever made.
    Doc().OnCommand(ID_LOGGER_DISCONNECT_MODEM);
    EXPECT_EQ(Engine().HangUpTimerRunning, 1);
    EXPECT_EQ(Frame().ConnectModemEnabled, 1);
    EXPECT_EQ(Frame().DisconnectModemEnabled, 0);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().FindAction(ID_LOGGER_CONNECT_MODEM)->isEnabled());
    EXPECT_FALSE(Frame().FindAction(ID_LOGGER_DISCONNECT_MODEM)->isEnabled());
}

// ---------------------------------------------------------------- the end of the program

TEST_F(LoggerProgram, ThePollAndTheDelayedRunEndWithTheProgram)
{
    auto logger = AttachLogger();
    logger->State().SetLoggingState(1);
    ASSERT_TRUE(StartAndDetect());
    Prompts.MessageAnswers = {IDYES};
    Frame().OnCommand(ID_LOGGER_RUN);
    ASSERT_EQ(Doc().CommandTimerRunning, 1);
    ASSERT_EQ(Doc().RunAfterStopPending, 1);
    Doc().CommView->Document = &Doc();
    App->ExitInstance();
    App.reset();
    // Nothing ticks into what is gone, and nothing more reaches the logger.
    const std::size_t heard = logger->Received().size();
    Clock.Advance(RUN_AFTER_STOP_MS * 2);
    EXPECT_EQ(logger->Received().size(), heard);
}

TEST_F(LoggerProgram, ClosingTheMainWindowClosesTheSerialPort)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    ASSERT_TRUE(Serial.IsOpen(Com));
    Doc().CommView->Document = &Doc();
    EXPECT_TRUE(Frame().close());
    EXPECT_FALSE(Serial.IsOpen(Com));
    Clock.Advance(1000);   // the engine's timers went with the view
}
