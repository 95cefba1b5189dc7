// The logger operations without a window, against simulated devices on in-process serial
// lines, on the virtual clock: the start of an operation and its checks, the poll on both
// paths, the device-status handling, the two progress windows and the Run question.
#include "logger/LoggerOperationFixture.h"

#include <algorithm>

using namespace command_codes;
using namespace operation_codes;

namespace {

// The tests compare prompt texts whole, so the blank before the line break and the closing full
// stop are part of what is checked.
const char* const RECEIVER_REFUSED = "This is a Tarsenix command. \nConnect a Tarsenix instead of the Receiver.";
// Run asks this text alone when the logger is stopped, and puts "Logger is already running. " in
// front of it when the logger is logging; the tests build both forms from this one constant.
const char* const NEW_SESSION =
    "Do you wish to proceed with a new logging session?\n\nNOTE: All previously logged data will be lost.";

// Turns each call into a line of text in a list that belongs to the test, so one comparison checks
// both the calls and their order. The list is held by reference because the destructor writes
// "closed" into it: the entry must survive the window, and the list must outlive the window.
class CRecordingDetectionWindow : public IDetectionWindow {
public:
    explicit CRecordingDetectionWindow(std::vector<std::string>& log) : Log(log) {}
    ~CRecordingDetectionWindow() override { Log.push_back("closed"); }
    void SetText(const std::string& text) override { Log.push_back("text " + text); }
    void SetDetected() override { Log.push_back("detected"); }
    // Leaves no entry, so the compared lists do not depend on how often a window is raised.
    void BringToTop() override {}
    std::vector<std::string>& Log;
};

// Works like the detection window above, on a list owned by the test. Step codes and modes are
// written as decimal numbers, so a finished CMD_STOP step appears as "step 3 ok" and a failed one
// as "step 3 failed".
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

// ---------------------------------------------------------------- Download, by what is on the port

TEST_F(LoggerOperationTest, DownloadFromALoggerThatAnswersAtOnce)
{
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    // With this setting at 0 the operation leaves out the cradle search and starts on path 2,
    // asking the logger directly. It is changed after the start-up search, which still runs with
    // the fixture's settings.
    Settings->SearchReceiverAndCradle = 0;
    // Drops what the start-up search sent, so that the single request counted below belongs to the
    // operation alone.
    logger->ClearRecords();

    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    // The first request is out at once, and the poll runs at 100 ms.
    EXPECT_EQ(StatusBar(), " Searching for Tarsenix");
    EXPECT_EQ(Operations->ConnectionPath(), 2);
    EXPECT_EQ(Operations->PortWasConnected(), 1);
    EXPECT_EQ(Operations->CommandTimerRunning(), 1);
    EXPECT_EQ(Operations->CommandTimerPeriod(), LOGGER_COMMAND_MS);
    ASSERT_EQ(logger->Requests().size(), 1u);
    // The same four bytes that the line-stall tests expect for Get status: the operation asks for
    // the status before it queues its own command.
    EXPECT_EQ(logger->Requests()[0].Bytes, (std::vector<BYTE>{0xEB, 0x92, 0xF0, 0x6D}));

    // The status arrives before the first tick; that tick queues the download.
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(Operations->CommandTimerRunning(), 0);
    EXPECT_EQ(Engine->TarsenixFound(), 1);
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    // NextPollTick also ends when the poll is no longer running. FALSE here means that no further
    // tick came after the one that queued the download, so nothing can queue it twice.
    EXPECT_FALSE(NextPollTick());

    // The result of the wait is not looked at; if the 20 virtual seconds run out, the list is
    // still empty and the comparison below fails.
    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    // Checks two things at once: exactly one completion was reported, and its Kind was 0.
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
    EXPECT_EQ(logger->Downloads(), 1);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(LoggerOperationTest, DownloadLooksForACradleFirstThenAsksTheLogger)
{
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    logger->ClearRecords();

    // The cradle search setting is left as the fixture's settings have it, so this start takes
    // path 1 and its first request differs from the direct one.
    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    EXPECT_EQ(StatusBar(), "Searching for a Receiver");
    EXPECT_EQ(Operations->ConnectionPath(), 1);
    ASSERT_FALSE(logger->Requests().empty());
    EXPECT_EQ(logger->Requests()[0].Bytes, (std::vector<BYTE>{0xEB, 0x01}));

    // Ticks 1 to 4 look for a cradle (the wake-up burst at tick 2); tick 5 asks the logger.
    const char* const texts[] = {"Searching for a Cradle.", "Searching for a Cradle.Wake up Cradle.",
                                 "Searching for a Cradle.Wake up Cradle..", "Searching for a Cradle.Wake up Cradle..."};
    // Each text is the whole status bar after that tick. Tick 1 replaces the Receiver text, tick 2
    // adds "Wake up Cradle." and ticks 3 and 4 add one dot each.
    for (const char* text : texts) {
        ASSERT_TRUE(NextPollTick());
        EXPECT_EQ(StatusBar(), text);
        EXPECT_EQ(Operations->ConnectionPath(), 1);
    }
    // The move to path 2 appends to the cradle text instead of replacing it. The blank before
    // "Searching for Tarsenix" separates the two, and is there too when an operation starts
    // directly on path 2.
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(StatusBar(), "Searching for a Cradle.Wake up Cradle... Searching for Tarsenix");
    EXPECT_EQ(Operations->ConnectionPath(), 2);
    // Tick 6 finds the status that the request of tick 5 brought in, queues the download and stops
    // the poll.
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    EXPECT_EQ(Operations->CommandTimerRunning(), 0);

    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
}

TEST_F(LoggerOperationTest, DownloadSearchesForALoggerThatIsNotConnected)
{
    ASSERT_FALSE(StartAndDetect());   // nothing on any port at start-up
    Settings->SearchReceiverAndCradle = 0;
    // The device appears only after the start-up search has ended without a result. The operation
    // therefore starts with no port connected and has to start a search of its own.
    auto logger = AttachLogger();

    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    EXPECT_EQ(Operations->PortWasConnected(), 0);
    EXPECT_EQ(Operations->DetectionStarted(), 1);
    EXPECT_EQ(Engine->DetectionActive(), 1);

    // The poll only waits while the search runs; the logger's status ends the wait.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !QueuedCodes().empty(); }, 10000));
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    EXPECT_EQ(Operations->CommandTimerRunning(), 0);
    // Tick 41 is where the poll gives up on a silent logger. Fewer ticks show that the status
    // ended the wait and not the limit.
    EXPECT_LT(PollTicks(), 41);
    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
}

TEST_F(LoggerOperationTest, ASearchThatFindsNothingLeavesItsResultInTheStatusBar)
{
    ASSERT_FALSE(StartAndDetect());   // nothing on any port

    // Logger > Download searches; the poll writes its own texts meanwhile.
    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    // Both conditions are needed: the poll writes to the status bar while the search runs, so the
    // final text is settled only when the search and the poll have both ended.
    ASSERT_TRUE(
        Clock.AdvanceUntil([&] { return !Engine->DetectionActive() && !Operations->CommandTimerRunning(); }, 60000));
    EXPECT_EQ(StatusBar(), "Tarsenix was not found");

    // A new search starts with an empty status bar, and the small model's search ends with
    // its own text.
    Host.StatusBar = "Ready";
    // The small model is chosen by writing the engine's record, with no device on any line; this
    // alone decides which name the closing text carries.
    CEngineInternals::Records(*Engine).Logger().BrisolaneMode = 1;
    Engine->StartDetection(View.get());
    EXPECT_EQ(StatusBar(), "");
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine->DetectionActive(); }, 60000));
    EXPECT_EQ(StatusBar(), "Brisolane was not found");
}

TEST_F(LoggerOperationTest, DownloadOnAnAdapterThatTakesNoBytesEndsAsForARemovedPort)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Settings->SearchReceiverAndCradle = 0;
    // The line stops taking bytes only after the search has connected it, so the operation starts
    // on an open port with a logger known to the engine.
    Serial.SetTakesBytes(Com, false);
    // The writes of the start-up search were taken by the line. They are subtracted at the end, so
    // that the remaining writes can be compared one to one with the refused ones.
    const int writesBefore = Serial.WriteCalls(Com);

    // The requests and the wake-up burst wait in the port's queue; none of the calls waits.
    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    EXPECT_TRUE(Engine->SerialPort().OutputWaiting());
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine->SerialPort().IsOpen(); }, 5000));
    EXPECT_EQ(Engine->Connected(), 0);

    // The poll gives the logger up and the search it started finds nothing.
    ASSERT_TRUE(
        Clock.AdvanceUntil([&] { return !Engine->DetectionActive() && !Operations->CommandTimerRunning(); }, 120000));
    EXPECT_EQ(StatusBar(), "Tarsenix was not found");
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(Client->DownloadsCompleted.empty());
    // Each offer to the stuck line was refused once; none was repeated in a wait.
    EXPECT_EQ(Serial.WriteCalls(Com) - writesBefore, Serial.RefusedWrites(Com));
}

TEST_F(LoggerOperationTest, DownloadThroughACradleGoesOnToTheLoggerInIt)
{
    auto cradle = std::make_shared<CSimCradle>(1);
    cradle->SetClock(&Clock);
    auto logger = std::make_shared<CSimLogger>(10.0);
    logger->State().SensorByte = 0x02;
    logger->State().Samples.Temperature = {200, 210, 220};
    // Only the cradle is attached to the line; the logger is reached through it. The cradle search
    // setting stays as it is, because this path begins with that search.
    cradle->HoldLogger(logger);
    Serial.Attach(Com, cradle);
    ASSERT_TRUE(StartAndDetect());

    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    EXPECT_EQ(Operations->ConnectionPath(), 1);
    // The cradle answers its search within the first ticks; the poll then asks the logger.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Operations->ConnectionPath() == 2; }, 1000, 1));
    EXPECT_EQ(Operations->CradleAnswered(), 1);
    EXPECT_EQ(Operations->CradleSearchTicks(), 2);   // the first look-for-cradle was answered
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !QueuedCodes().empty(); }, 2000, 1));
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
    // Counted at the logger itself, which shows that the download went through the cradle and was
    // served once.
    EXPECT_EQ(logger->Downloads(), 1);
}

TEST_F(LoggerOperationTest, DownloadFromAReceiverIsRefused)
{
    // With TRUE as second argument the simulated cradle is found as a receiver, which the check of
    // ReceiverFound below confirms before the operation starts.
    auto receiver = std::make_shared<CSimCradle>(1, true);
    receiver->SetClock(&Clock);
    Serial.Attach(Com, receiver);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Engine->ReceiverFound(), 1);

    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Operations->CommandTimerRunning(); }, 10000, 1));
    // Comparing the whole list also shows that the refusal is given once, although the poll could
    // have met the receiver at more than one tick.
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{RECEIVER_REFUSED});
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(Client->DownloadsCompleted.empty());
    // The refusal ends the poll for good: NextPollTick returns FALSE because the timer is off, so
    // the message cannot come again from a later tick.
    EXPECT_FALSE(NextPollTick());
}

TEST_F(LoggerOperationTest, DownloadWakesASleepingSmallLoggerAt600AndAsksAt38400Baud)
{
    auto logger = std::make_shared<CSimSmallLogger>();
    logger->SetClock(&Clock);
    logger->State().Samples = {500, 510, 520, 530};
    logger->State().FirstSampleTime = SimDateTime{2026, 1, 5, 11, 0, 0};
    Serial.Attach(Com, logger);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Engine->BrisolaneFound(), 1);
    // The logger must be awake for the start-up search to find it, and is put to sleep only
    // afterwards. The engine therefore knows the small model but gets no answer to its first
    // request.
    logger->SetAsleep(true);
    // Empties the record of received bytes, so that the baud rates collected below are those of
    // the operation and not of the search.
    logger->ClearRecords();

    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    EXPECT_EQ(Operations->ConnectionPath(), 2);   // no cradle search for the small model
    EXPECT_EQ(StatusBar(), " Searching for logger");
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(Operations->CommandTimerPeriod(), LOGGER_COMMAND_SMALL_MS);
    // The wait also ends when the poll gives up, so a logger that was not woken shows as a wrong
    // queue in the next line instead of using up the whole limit.
    ASSERT_TRUE(
        Clock.AdvanceUntil([&] { return !QueuedCodes().empty() || !Operations->CommandTimerRunning(); }, 5000, 1));
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    EXPECT_EQ(PollTicks(), 5);   // woken at tick 3, answered after tick 4

    // What reached the device: the wake-up command at 600 baud, then Get status at 38400.
    std::vector<DWORD> bauds;
    // Runs of chunks at the same speed become one entry. Chunks at 38400, 38400, 600 and 38400
    // baud, for example, give 38400, 600, 38400, so the check covers the changes of speed and not
    // the number of requests.
    for (const SimReceived& chunk : logger->Received())
        if (bauds.empty() || bauds.back() != chunk.Baud)
            bauds.push_back(chunk.Baud);
    EXPECT_EQ(bauds, (std::vector<DWORD>{BAUD_SMALL_LOGGER, BAUD_SMALL_LOGGER_STOP, BAUD_SMALL_LOGGER}));
    EXPECT_EQ(logger->WakeUps(), 1);
    Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000);
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
}

TEST_F(LoggerOperationTest, ALoggerThatNeverAnswersIsGivenUpAtTick41)
{
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Settings->SearchReceiverAndCradle = 0;
    // Silenced after it was found, so the engine still counts it as connected. It goes on hearing
    // bytes without answering, which is how the wake-up burst can be counted below.
    logger->SetSilent(true);

    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    for (int t = 1; t <= 11; ++t)
        ASSERT_TRUE(NextPollTick());
    // One dot per tick, the wake-up burst after the second.
    EXPECT_EQ(StatusBar(), " Searching for Tarsenix..Wake up Tarsenix........");
    // A logger that answers at once is polled at LOGGER_COMMAND_MS, as the first test shows; by
    // tick 11 without an answer the poll has changed to this period.
    EXPECT_EQ(Operations->CommandTimerPeriod(), LOGGER_COMMAND_DIRECT_MS);
    EXPECT_EQ(logger->ZeroBytesHeard(), 4000u);   // one wake-up burst, not repeated
    ASSERT_TRUE(NextPollTick());   // tick 12: a full search
    EXPECT_EQ(Operations->DetectionStarted(), 1);

    // The work is in the condition: each call advances the clock by one tick, and the loop ends
    // when the poll has stopped, or if a second passes without a tick.
    while (NextPollTick()) {
    }
    EXPECT_EQ(PollTicks(), 41);
    EXPECT_EQ(Operations->CommandTimerRunning(), 0);
    // The operation began on a connected port, so this value would be 1 if giving up had left it
    // alone.
    EXPECT_EQ(Operations->PortWasConnected(), 0);
    EXPECT_TRUE(QueuedCodes().empty());
    // Giving the logger up is silent: there is no prompt, and the search started at tick 12 is
    // what reports a result.
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(LoggerOperationTest, AnOperationWaitsForThePortThatVanishedAndRunsWhenTheSearchFindsALogger)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Settings->SearchReceiverAndCradle = 0;
    // The line goes away after the search, so the engine still holds a connection when the
    // operation starts, and the start is what meets the missing port.
    Serial.Unplug(Com);
    // A second logger on another line gives the new search something to find. CurrentPort below
    // tells the two apart.
    auto other = AttachLogger(10.0, 5);

    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    // The operation is kept as pending with its code, and its poll does not run yet. It is
    // restarted once the search has found a device, and the pending mark is cleared then.
    EXPECT_EQ(Operations->CommandPending(), 1);
    EXPECT_EQ(Operations->CurrentLoggerOperation(), LOGGER_OP_DOWNLOAD);
    EXPECT_EQ(Operations->CommandTimerRunning(), 0);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !QueuedCodes().empty(); }, 30000));
    EXPECT_EQ(Operations->CommandPending(), 0);
    EXPECT_EQ(Engine->CurrentPort(), 5);
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_DOWNLOAD});
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000));
    EXPECT_EQ(Client->DownloadsCompleted, std::vector<int>{0});
    EXPECT_EQ(other->Downloads(), 1);
}

TEST_F(LoggerOperationTest, AnOperationWaitingForThePortIsDroppedWhenTheSearchFindsNothing)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    // No other device is attached this time, so the search that follows ends without a result.
    Serial.Unplug(Com);
    Operations->StartLoggerCommand(LOGGER_OP_DOWNLOAD);
    EXPECT_EQ(Operations->CommandPending(), 1);
    // A fixed stretch of virtual time, long enough for the search to end. The checks after it show
    // that the pending mark is cleared and that no poll was started for the dropped operation.
    Clock.Advance(30000);
    EXPECT_EQ(Operations->CommandPending(), 0);
    EXPECT_EQ(Operations->CommandTimerRunning(), 0);
    EXPECT_TRUE(QueuedCodes().empty());
}

// ---------------------------------------------------------------- the checks of a start

TEST_F(LoggerOperationTest, StartChecksRefuseWithTheirMessageAndTouchNothing)
{
    // The three flags describe the state the engine and the host are put in before the start;
    // Message is the one prompt that the refusal must give.
    struct Case {
        BYTE Operation;
        bool SmallModel;
        bool Downloading;
        bool Replay;
        const char* Message;
    };
    // The texts are compared exactly, including the two blanks after "Brisolane" in the small
    // model's messages. Setup and Download word the same running download differently, so each
    // needs a row for each model.
    const Case cases[] = {
        {LOGGER_OP_DOWNLOAD, true, true, false,
         "Brisolane is downloading data. You should stop the Brisolane  before trying again."},
        {LOGGER_OP_DOWNLOAD, false, true, false,
         "Tarsenix is downloading data. You should stop the Tarsenix before trying again."},
        {LOGGER_OP_DOWNLOAD, false, false, true, "Stop replay before downloading"},
        {LOGGER_OP_SETUP, true, true, false, "Brisolane is running. You should stop the Brisolane  before trying again."},
        {LOGGER_OP_SETUP, false, true, false, "Tarsenix is running. You should stop the Tarsenix before trying again."},
    };
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        Prompts.Log.clear();
        logger->ClearRecords();
        // Each round writes all three conditions, including those that are off, so nothing is left
        // over from the row before and one device can serve every row.
        CEngineInternals::Records(*Engine).Logger().BrisolaneMode = c.SmallModel ? 1 : 0;
        // The engine stores the opposite of the table's flag: DownloadIdle is 0 while a download
        // runs.
        CEngineInternals::Memory(*Engine).DownloadIdle = c.Downloading ? 0 : 1;
        Host.Replay = c.Replay;
        // Setup is started through its own entry point, so these rows test the checks of
        // StartSetup and not those of StartLoggerCommand.
        if (c.Operation == LOGGER_OP_SETUP)
            Operations->StartSetup();
        else
            Operations->StartLoggerCommand(c.Operation);
        EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{c.Message});
        EXPECT_EQ(Operations->CommandTimerRunning(), 0);
        // No request was sent, which shows that the checks come before anything goes out on the
        // line.
        EXPECT_TRUE(logger->Requests().empty());
    }
}

TEST_F(LoggerOperationTest, TheCommandTimerRunsSlowerOverAModemAndItsFailureIsReported)
{
    auto logger = AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Settings->SearchReceiverAndCradle = 0;

    // The failure is set for the timer id of the poll. Without that timer nothing would ever
    // follow up the operation, so the start has to report it and leave the poll marked as stopped.
    Clock.FailSetTimer(TIMER_LOGGER_COMMAND);
    Operations->StartLoggerCommand(LOGGER_OP_STOP);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"SetTimer failed"});
    EXPECT_EQ(Operations->CommandTimerRunning(), 0);
    EXPECT_FALSE(NextPollTick());

    // The modem link is only a mark set in the engine, with no modem on the line; it is enough to
    // choose the slower period. It is taken back at the end, so that the teardown does not meet a
    // link that does not exist.
    CEngineInternals::SetModemConnected(*Engine, 1);
    Operations->StartLoggerCommand(LOGGER_OP_STOP);
    EXPECT_EQ(Operations->CommandTimerPeriod(), LOGGER_COMMAND_MODEM_MS);
    CEngineInternals::SetModemConnected(*Engine, 0);
}

// ---------------------------------------------------------------- Run, Stop, units

TEST_F(LoggerOperationTest, RunWhileLoggingStopsAtOnceAndRunsTwoAndAHalfSecondsLater)
{
    auto logger = AttachLogger();
    // Set before the search, because the engine learns the logging state from the status that the
    // search reads.
    logger->State().SetLoggingState(1);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Engine->LoggerStatus().LoggingState, LOGGING_RUNNING);
    Settings->SearchReceiverAndCradle = 0;

    Prompts.MessageAnswers = {IDYES};
    Operations->Run();
    // The size is asserted before the first entry is read; with an empty log the index would be
    // out of range.
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].Text, std::string("Logger is already running. ") + NEW_SESSION);
    EXPECT_EQ(Prompts.Log[0].Type, MSG_TYPE_YES_NO);
    // A confirmed Run on a running logger starts as a Stop operation. The logger commands are held
    // meanwhile, so that another one cannot be chosen between the Stop and the Run.
    EXPECT_EQ(Operations->CurrentLoggerOperation(), LOGGER_OP_STOP);
    EXPECT_TRUE(Host.LoggerCommandsHeld);

    // The Stop reaches the logger while the Run waits.
    Clock.Advance(RUN_AFTER_STOP_MS - 10);
    EXPECT_EQ(logger->State().LoggingState(), 0);
    EXPECT_EQ(Operations->CurrentLoggerOperation(), LOGGER_OP_STOP);
    EXPECT_TRUE(Host.LoggerCommandsHeld);

    Clock.Advance(20);
    EXPECT_EQ(Operations->CurrentLoggerOperation(), LOGGER_OP_RUN);
    EXPECT_FALSE(Host.LoggerCommandsHeld);
    // One hold and one restore: the commands are given back exactly once when the delayed Run
    // starts.
    EXPECT_EQ(Host.Holds, 1);
    EXPECT_EQ(Host.Restores, 1);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return logger->State().LoggingState() == 1; }, 10000));
    EXPECT_EQ(Prompts.Log.size(), 1u);   // no second question
}

TEST_F(LoggerOperationTest, ADelayedRunThatCannotBeTimedGivesTheCommandsBack)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Clock.FailSetTimer(1);   // the delayed Run's own timer
    // Called directly, without the question and the Stop that come before it in Run, so that the
    // refused timer is the only thing tested.
    Operations->RunAfterStop();
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"SetTimer failed"});
    // The commands were held although the timer could not be set. The restore must follow in the
    // same call, because the timer that would otherwise give them back does not exist.
    EXPECT_EQ(Host.Holds, 1);
    EXPECT_EQ(Host.Restores, 1);
    EXPECT_FALSE(Operations->RunAfterStopPending());
}

TEST_F(LoggerOperationTest, OnlyAnExplicitYesStartsARun)
{
    // The case of a running logger and Yes is missing from the table because it starts a Stop
    // first and has a test of its own above.
    struct Case {
        BYTE LoggingState;
        int Answer;          // IDCANCEL: the close box or Escape
        BYTE Operation;      // started, 0: none
    };
    const Case cases[] = {
        {LOGGING_RUNNING, IDNO, 0},  {LOGGING_RUNNING, IDCANCEL, 0}, {LOGGING_STOPPED, IDNO, 0},
        {LOGGING_STOPPED, IDCANCEL, 0}, {LOGGING_STOPPED, IDYES, LOGGER_OP_RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.LoggingState) << " " << c.Answer);
        Prompts.Log.clear();
        // Clears the operation by hand, so that the code checked below can only come from this
        // round's call of Run.
        COperationsInternals::SetCurrentOperation(*Operations, 0);
        // There is no device and no search in this test; Run takes the logging state from the
        // record written here.
        CEngineInternals::Records(*Engine).Logger().LoggingState = c.LoggingState;
        Prompts.MessageAnswers = {c.Answer};
        Operations->Run();
        ASSERT_EQ(Prompts.Log.size(), 1u);
        EXPECT_EQ(Prompts.Log[0].Text,
                  c.LoggingState == LOGGING_RUNNING ? std::string("Logger is already running. ") + NEW_SESSION
                                                    : std::string(NEW_SESSION));
        EXPECT_EQ(Operations->CurrentLoggerOperation(), c.Operation);
        EXPECT_FALSE(Operations->RunAfterStopPending());
        EXPECT_FALSE(Host.LoggerCommandsHeld);
        // Goes past the moment at which a delayed Run would fire, to show that a refused question
        // does not start one later.
        Clock.Advance(RUN_AFTER_STOP_MS + 100);
        EXPECT_EQ(Operations->CurrentLoggerOperation(), c.Operation);
    }
}

TEST_F(LoggerOperationTest, StopAndTheUnitCommandsReachTheLogger)
{
    auto logger = AttachLogger();
    logger->State().SetLoggingState(1);
    ASSERT_TRUE(StartAndDetect());
    Settings->SearchReceiverAndCradle = 0;

    Operations->StartLoggerCommand(LOGGER_OP_STOP);
    // The status is already there at the first tick, so each of the three commands is queued one
    // tick after its start.
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_STOP});
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return logger->State().LoggingState() == 0; }, 5000));
    // The device changes its state before the engine has finished with the command. Waiting for
    // the empty queue makes sure that the next comparison sees only the next command.
    Clock.AdvanceUntil([&] { return QueuedCodes().empty(); }, 5000);

    // Fahrenheit comes before Celsius so that the second wait has a change to see: the logger has
    // just left Celsius and must be brought back.
    Operations->StartLoggerCommand(LOGGER_OP_SET_FAHRENHEIT);
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_SET_FAHRENHEIT});
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !logger->State().Celsius(); }, 5000));
    Clock.AdvanceUntil([&] { return QueuedCodes().empty(); }, 5000);

    Operations->StartLoggerCommand(LOGGER_OP_SET_CELSIUS);
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_SET_CELSIUS});
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return logger->State().Celsius(); }, 5000));
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(LoggerOperationTest, TheOperationsWithoutACommandQueueTheirLists)
{
    // Queued is the complete command list in order, empty where the operation is refused; Message
    // is null where no prompt is expected.
    struct Case {
        BYTE Operation;
        double Firmware;
        std::vector<BYTE> Queued;
        const char* Message;
    };
    // The serial number and test mode lists begin with a Stop. Firmware 5.0 refuses the serial
    // number with a prompt and leaves the queue empty, so not even the Stop is sent.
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
        Settings->SearchReceiverAndCradle = 0;
        Operations->SetSerialNumberToSet(4242);
        Operations->StartLoggerCommand(c.Operation);
        ASSERT_TRUE(NextPollTick());
        EXPECT_EQ(QueuedCodes(), c.Queued);
        EXPECT_EQ(Prompts.Messages(), c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
        // Each row starts with new engine, settings and operations, so commands still queued
        // cannot reach the next row. Restart also makes new settings, which is why the cradle
        // search is turned off in every round.
        Restart();
        // The prompts belong to the fixture and are not replaced by Restart, so their log has to
        // be emptied separately.
        Prompts.Log.clear();
    }
}

// ---------------------------------------------------------------- operations that end at a dialog

TEST_F(LoggerOperationTest, TheAnsweredOperationOpensItsDialog)
{
    struct Case {
        BYTE Operation;
        double Firmware;
        const char* Dialog;
    };
    const Case cases[] = {
        {LOGGER_OP_SETUP, 10.0, "setup"},
        {LOGGER_OP_CALIBRATION, 10.0, "calibration"},
        {LOGGER_OP_IR_PRINT_SETTINGS, 10.0, "infrared print"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Dialog);
        AttachLogger(c.Firmware);
        ASSERT_TRUE(StartAndDetect());
        Settings->SearchReceiverAndCradle = 0;
        Operations->StartLoggerCommand(c.Operation);
        ASSERT_TRUE(NextPollTick());
        // Restart replaces the host, so the list holds only the dialog of this row.
        EXPECT_EQ(Host.Dialogs, std::vector<std::string>{c.Dialog});
        EXPECT_EQ(Operations->CommandTimerRunning(), 0);
        // The host answers the set-up dialog with false unless told otherwise. A dialog that is
        // not accepted leaves nothing to send, so the queue is empty for Setup as well.
        EXPECT_TRUE(QueuedCodes().empty());
        Restart();
    }
}

TEST_F(LoggerOperationTest, ASetupTheDialogAcceptsSendsItsListWithTheCopyForResend)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    Settings->SearchReceiverAndCradle = 0;
    Host.SetupAnswer = true;
    // Runs inside RunSetupDialog before its answer is returned, as the real dialog fills the list
    // while it is open. The operation therefore finds two commands in the list when it learns that
    // the dialog was accepted.
    Host.DuringSetup = [&] {
        Engine->AddGetStatus();
        Engine->AddSetCradleId(3);
    };
    Operations->StartSetup();
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(Host.Dialogs, std::vector<std::string>{"setup"});
    // The two commands added in the dialog are the two in the copy; the poll adds none of its own
    // to it.
    EXPECT_EQ(Engine->LastCommandList().size(), 2u);
}

TEST_F(LoggerOperationTest, InfraredPrintSettingsNeedTheLongStatusForm)
{
    AttachLogger(5.0);   // short status form
    ASSERT_TRUE(StartAndDetect());
    Settings->SearchReceiverAndCradle = 0;
    // The start itself is accepted. The refusal comes at the first tick, when the status has
    // arrived, and takes the place of the dialog that firmware 10.0 gets.
    Operations->StartLoggerCommand(LOGGER_OP_IR_PRINT_SETTINGS);
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(Prompts.Messages(),
              std::vector<std::string>{"This is a Tarsenix Pro feature.\nPlease connect Tarsenix Pro and try again."});
    EXPECT_EQ(Operations->CommandTimerRunning(), 0);
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(Host.Dialogs.empty());
}

TEST_F(LoggerOperationTest, RepeaterSetupRefusesATransmitterAndOpensForARepeater)
{
    for (const bool repeater : {false, true}) {
        SCOPED_TRACE(repeater);
        auto unit = std::make_shared<CSimWirelessUnit>();
        unit->SetClock(&Clock);
        // Without the transmitter flag the unit counts as a repeater here, so the two rounds
        // differ in this one value.
        unit->State().Flags = repeater ? 0 : SIM_UNIT_TRANSMITTER;
        Serial.Attach(Com, unit);
        Settings->SearchReceiverAndCradle = 1;   // the search finds wireless units
        ASSERT_TRUE(StartAndDetect());
        // Turned off again after the unit was found, so that the operation does not begin with a
        // search for a cradle.
        Settings->SearchReceiverAndCradle = 0;
        Operations->StartLoggerCommand(LOGGER_OP_REPEATER_SETUP);
        ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Operations->CommandTimerRunning(); }, 2000, 1));
        if (repeater) {
            EXPECT_TRUE(Prompts.Messages().empty());
            EXPECT_EQ(Host.Dialogs, std::vector<std::string>{"repeater"});
        } else {
            EXPECT_EQ(Prompts.Messages(),
                      std::vector<std::string>{"This is a Repeater command.\nPlease connect a Repeater and try again."});
            EXPECT_TRUE(Host.Dialogs.empty());
        }
        EXPECT_TRUE(QueuedCodes().empty());
        Restart();
        // Restart does not touch the prompts; without this the transmitter's refusal would still
        // be in the log when the repeater's round expects none.
        Prompts.Log.clear();
    }
}

// ---------------------------------------------------------------- device status

TEST_F(LoggerOperationTest, DeviceStatusAdaptsTheUnitItemsAndTheCommandFlags)
{
    // No device is attached: the test writes the engine's records through these references and
    // reports a status by hand. They stay valid because the engine is not replaced within the
    // test.
    LoggerStatusInfo& status = CEngineInternals::Records(*Engine).Logger();
    WirelessUnitStatusInfo& unit = CEngineInternals::Records(*Engine).Wireless();

    // A logger of firmware 10: the unit items come back; it offers every logger command.
    status.FirmwareVersion = 10.0;
    status.SerialNumber = 1001;
    Operations->OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_TRUE(Host.UnitItemsShown);
    EXPECT_EQ(Operations->LoggerAnswered(), 1);
    EXPECT_EQ(Host.Flags.IRPrintEnabled, TRUE);
    EXPECT_EQ(Host.Flags.DefineSensorsAvailable, TRUE);
    EXPECT_EQ(Host.Flags.DailyDownloadAvailable, TRUE);
    EXPECT_EQ(Host.Flags.CalibrationAvailable, TRUE);
    EXPECT_EQ(Host.Flags.RepeaterSetupAvailable, FALSE);

    // A receiver takes them out again and gets its beeper item.
    unit.UnitKind = WIRELESS_RECEIVER;
    unit.BeeperOn = 1;
    Operations->OnDeviceStatus(DEVICE_STATUS_WIRELESS);
    EXPECT_FALSE(Host.UnitItemsShown);
    EXPECT_EQ(Operations->WirelessUnitAnswered(), 1);
    EXPECT_EQ(Host.Flags.IRPrintEnabled, FALSE);
    EXPECT_EQ(Host.Flags.CalibrationAvailable, FALSE);
    EXPECT_EQ(Host.Flags.ReceiverBeeperEnabled, TRUE);
    EXPECT_EQ(Host.Flags.ReceiverBeeperChecked, TRUE);
    EXPECT_EQ(Host.Flags.RepeaterSetupAvailable, FALSE);
    // The beeper value is still 1 from the receiver, yet the item goes off: the kind of unit
    // decides, not the stored value.
    unit.UnitKind = WIRELESS_REPEATER;
    Operations->OnDeviceStatus(DEVICE_STATUS_WIRELESS);
    EXPECT_EQ(Host.Flags.ReceiverBeeperEnabled, FALSE);
    EXPECT_EQ(Host.Flags.RepeaterSetupAvailable, TRUE);

    // The same logger again (any firmware) puts them back.
    status.FirmwareVersion = 5.0;
    Operations->OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_TRUE(Host.UnitItemsShown);
    EXPECT_EQ(Host.Flags.IRPrintEnabled, FALSE);

    // The small model never gets them; it offers calibration only.
    CEngineInternals::Records(*Engine).Found().Brisolane = 1;
    status.FirmwareVersion = 2.01;
    status.SerialNumber = 500123;
    Operations->OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_FALSE(Host.UnitItemsShown);
    EXPECT_EQ(Host.Flags.CalibrationAvailable, TRUE);
    EXPECT_EQ(Host.Flags.DefineSensorsAvailable, FALSE);
    EXPECT_EQ(Host.Flags.DailyDownloadAvailable, FALSE);
}

TEST_F(LoggerOperationTest, TheFirstLoggerOfFirmware10RaisesTheHumidityDecimalsOnce)
{
    CSettings& settings = *Settings;
    settings.HumidityDecimals = 0;
    settings.TemperatureDecimals = 0;
    // Firmware10Seen makes the change happen once. It starts at 0 here and is set by the first
    // status with firmware 10.0.
    settings.Firmware10Seen = 0;
    LoggerStatusInfo& status = CEngineInternals::Records(*Engine).Logger();

    status.FirmwareVersion = 9.0;
    Operations->OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_EQ(settings.HumidityDecimals, 0);

    status.FirmwareVersion = 10.0;
    // Reported as a cradle status on purpose: the step looks at the logger record's firmware
    // whatever kind of device is reported.
    Operations->OnDeviceStatus(DEVICE_STATUS_CRADLE);
    EXPECT_EQ(settings.HumidityDecimals, 1);
    EXPECT_EQ(settings.TemperatureDecimals, 0);
    EXPECT_EQ(settings.Firmware10Seen, 1u);
    // A second settings object, made after the change, sees what was stored and not the values in
    // memory, so this shows that the new values were saved at once.
    CSettings saved;
    EXPECT_EQ(saved.HumidityDecimals, 1);
    EXPECT_EQ(saved.Firmware10Seen, 1u);

    // Later loggers leave the setting alone.
    settings.HumidityDecimals = 0;
    status.FirmwareVersion = 11.0;
    Operations->OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_EQ(settings.HumidityDecimals, 0);
}

TEST_F(LoggerOperationTest, TheFactoryHumidityPairIsStoredByFirmwareBandForANewSerialNumber)
{
    struct Case {
        double Firmware;
        bool AltPair;
    };
    // The table places the changes between neighbouring values: the alternative pair up to 7.1,
    // the other pair from 7.2, the alternative pair again from 10.0 to 12.5, and the other from
    // 13.0. What happens between 12.5 and 13.0 is not fixed by it.
    const Case cases[] = {{5.0, true}, {7.1, true}, {7.2, false}, {9.0, false},
                          {10.0, true}, {12.5, true}, {13.0, false}, {14.2, false}};
    CSettings& settings = *Settings;
    LoggerStatusInfo& status = CEngineInternals::Records(*Engine).Logger();
    DWORD serial = 7000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        status.FirmwareVersion = c.Firmware;
        // Each row needs a serial number the settings do not know yet, because a known one is not
        // stored again. The rows use 7001 to 7008.
        status.SerialNumber = ++serial;
        status.HumidityFactoryAltA = 204;
        status.HumidityFactoryAltB = 390225;
        status.HumidityFactoryA = 12;
        status.HumidityFactoryB = 34;
        Operations->OnDeviceStatus(DEVICE_STATUS_LOGGER);
        // Asserted before the last entry is read, since back() on an empty list is undefined.
        ASSERT_TRUE(settings.FindHumidityCalibrationFactoryDefaults(serial));
        const auto& entry = settings.HumidityFactoryDefaults.back();
        EXPECT_EQ(entry.SerialNumber, serial);
        // Firmware 7.1 gives 204 and 390225, firmware 7.2 gives 12 and 34; all four values differ,
        // so a mixed pair would be noticed.
        EXPECT_EQ(entry.FactorA, c.AltPair ? 204u : 12u);
        EXPECT_EQ(entry.FactorB, c.AltPair ? 390225u : 34u);
    }

    // A serial number the settings know keeps its pair; a cradle status stores nothing.
    const std::size_t count = settings.HumidityFactoryDefaults.size();
    // The number of the first row, now with a changed factor: the list must not grow by a second
    // entry for it.
    status.SerialNumber = 7001;
    status.HumidityFactoryAltA = 1;
    Operations->OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_EQ(settings.HumidityFactoryDefaults.size(), count);
    // A new serial number, which a logger status would store; reported as a cradle status it must
    // stay unknown.
    status.SerialNumber = 8000;
    Operations->OnDeviceStatus(DEVICE_STATUS_CRADLE);
    EXPECT_FALSE(settings.FindHumidityCalibrationFactoryDefaults(8000));
}

// ---------------------------------------------------------------- the windows and the modem commands

TEST_F(LoggerOperationTest, TheSearchWindowReportsTheMissingDeviceOfAWaitingOperation)
{
    struct Case {
        BYTE Operation;
        BYTE TarsenixFound;
        BYTE CradleFound;
        const char* Message;   // nullptr: none, the poll goes on
    };
    // In each pair of rows the first has only the device the operation does not need, and the
    // second the one it does. A search that found something can therefore still end the operation.
    const Case cases[] = {
        {LOGGER_OP_DOWNLOAD, 0, 1, "This is a Tarsenix command and no Tarsenix was detected."},
        {LOGGER_OP_DOWNLOAD, 1, 0, nullptr},
        {LOGGER_OP_CRADLE_COMMAND, 1, 0,
         "This is a Cradle command and no Cradle was detected.\nConnect a cradle before trying again"},
        {LOGGER_OP_CRADLE_COMMAND, 0, 1, nullptr},
    };
    std::vector<std::string> log;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Operation));
        Prompts.Log.clear();
        log.clear();
        // Without a window nothing is reported.
        Host.DetectionWindows = nullptr;
        // With no factory set the host returns no window, so the open leaves nothing behind and
        // the detected action that follows must neither prompt nor fail.
        Operations->DetectionDialog(DETECT_DLG_OPEN);
        COperationsInternals::SetCurrentOperation(*Operations, c.Operation);
        // Only the mark of a running poll is set, with no timer behind it. It makes the operation
        // look as if it were waiting for the search; the end of the round clears it again.
        COperationsInternals::SetCommandTimerRunning(*Operations, 1);
        CEngineInternals::Records(*Engine).Found().Tarsenix = c.TarsenixFound;
        CEngineInternals::Records(*Engine).Found().Cradle = c.CradleFound;
        Operations->DetectionDialog(DETECT_DLG_DETECTED);
        EXPECT_TRUE(Prompts.Messages().empty());

        Host.DetectionWindows = [&] { return std::make_unique<CRecordingDetectionWindow>(log); };
        Operations->DetectionDialog(DETECT_DLG_OPEN);
        Engine->SetStatusText("Tarsenix was detected ");
        Operations->DetectionDialog(DETECT_DLG_UPDATE);
        Operations->DetectionDialog(DETECT_DLG_DETECTED);
        // The window closes by itself after the detected action; no separate close action is sent.
        // The blank at the end of the text is passed on unchanged.
        EXPECT_EQ(log, (std::vector<std::string>{"text Tarsenix was detected ", "detected", "closed"}));
        if (c.Message) {
            EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{c.Message});
            EXPECT_EQ(Operations->CommandTimerRunning(), 0);
        } else {
            EXPECT_TRUE(Prompts.Messages().empty());
            EXPECT_EQ(Operations->CommandTimerRunning(), 1);
        }
        COperationsInternals::SetCommandTimerRunning(*Operations, 0);
    }
    // The host belongs to the fixture and outlives this function, while the factory refers to the
    // local list, so it is removed before the list goes.
    Host.DetectionWindows = nullptr;
}

TEST_F(LoggerOperationTest, TheStatusWindowFollowsTheEngineOnlyWhileOpen)
{
    std::vector<std::string> log;
    Operations->StatusDialog(STATUS_DLG_SHOW_STATUS, 0);   // no window: nothing
    Host.StatusWindows = [&] { return std::make_unique<CRecordingStatusWindow>(log); };
    Operations->StatusDialog(STATUS_DLG_OPEN, 0);
    Engine->SetStatusText("Get status.");
    CEngineInternals::Lines(*Engine).SetReply("OK");
    CEngineInternals::Records(*Engine).Logger().FirmwareVersion = 10.0;
    // All nine actions get the same code, but only the two step actions use it, which gives "step
    // 3 ok" and "step 3 failed". The status text and the reply come from the engine, where they
    // were put above.
    for (WPARAM action : {STATUS_DLG_SHOW_STATUS, STATUS_DLG_ENABLE_CLOSE, STATUS_DLG_STEP_DONE, STATUS_DLG_ENABLE_RESEND,
                          STATUS_DLG_SETUP_STEPS, STATUS_DLG_MESSAGE_ONLY, STATUS_DLG_NEW_LINE, STATUS_DLG_APPEND_REPLY,
                          STATUS_DLG_STEP_FAILED})
        Operations->StatusDialog(static_cast<int>(action), CMD_STOP);
    Operations->StatusDialog(STATUS_DLG_DESTROY, 0);
    // The window is gone, so this adds nothing: the list has one entry for each of the nine
    // actions, and "closed" as the last.
    Operations->StatusDialog(STATUS_DLG_SHOW_STATUS, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"message Get status.", "close", "step 3 ok", "resend", "mode 11", "mode 7",
                                             "new line", "reply OK", "step 3 failed", "closed"}));
}

TEST_F(LoggerOperationTest, TheModemCommandsFollowTheModemLink)
{
    ASSERT_EQ(Host.ConnectModemEnabled, TRUE);
    ASSERT_EQ(Host.DisconnectModemEnabled, FALSE);
    // In the other tests StartDetection gives the engine its view. Nothing is searched here, so
    // the view is set directly before the hang-up starts its timer.
    Engine->SetNotifyWnd(View.get());
    Engine->StartModemHangUp();
    Operations->SyncModemCommands();
    EXPECT_EQ(Host.ConnectModemEnabled, TRUE);
    EXPECT_EQ(Host.DisconnectModemEnabled, FALSE);
    // The hang-up is still under way when the commands are checked: they follow the link, which is
    // already absent, and do not wait for this timer.
    EXPECT_EQ(Engine->HangUpTimerRunning(), 1);
}

TEST_F(LoggerOperationTest, ThePollAndTheDelayedRunEndWithTheOperations)
{
    auto logger = AttachLogger();
    logger->State().SetLoggingState(1);
    ASSERT_TRUE(StartAndDetect());
    Prompts.MessageAnswers = {IDYES};
    Operations->Run();
    ASSERT_EQ(Operations->CommandTimerRunning(), 1);
    ASSERT_TRUE(Operations->RunAfterStopPending());
    // Ends the poll and the delayed Run together while both are pending. The teardown calls End
    // once more, so a second call must do no harm.
    Operations->End();
    const int ticks = PollTicks();
    // Twice the delay, so a delayed Run that was still armed would have fired. The operation would
    // then be Run and no longer Stop.
    Clock.Advance(RUN_AFTER_STOP_MS * 2);
    EXPECT_EQ(PollTicks(), ticks);
    EXPECT_EQ(Operations->CurrentLoggerOperation(), LOGGER_OP_STOP);
    EXPECT_FALSE(View->IsTimerArmed(TIMER_LOGGER_COMMAND));
}
