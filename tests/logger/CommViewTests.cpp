// The communication view routes the engine's timers to the engine, the document's timers
// and every notification to the document, and runs the calibration watchdog.
#include "logger/EngineFixture.h"

#include <tuple>
#include <type_traits>

using namespace command_codes;

namespace {

using Call = CRecordingDocument::Call;
using Calls = std::vector<Call>;

using CommView = EngineTest;

// Each timer fires once per full period of the clock. In 200 ms an engine timer set to 50 ms ticks
// four times, the command timer at 100 ms twice and the rollover timer at 200 ms once. The
// recorded calls are compared in order, so at 200 ms the command tick must come before the
// rollover tick.
TEST_F(CommView, EngineTimersReachTheEngineAndDocumentTimersTheDocument)
{
    CEngineInternals::Detection(*Engine).SetDetectionState(DetectionStep::Idle);  // no search: the detection tick does nothing
    // Looping over the engine's own timer table means that an entry added there is covered here
    // too.
    for (const CTarsenix::TimerEntry& timer : CTarsenix::EngineTimers())
        ASSERT_TRUE(View->SetTimer(timer.Id, 50));
    ASSERT_TRUE(View->SetTimer(TIMER_LOGGER_COMMAND, 100));
    ASSERT_TRUE(View->SetTimer(TIMER_DAILY_FILE_ROLLOVER, 200));
    Clock.Advance(200);

    for (const CTarsenix::TimerEntry& timer : CTarsenix::EngineTimers())
        EXPECT_EQ(Engine->TimerTicks(timer.Id), 4u) << timer.Id;
    EXPECT_EQ(Document.Calls, (Calls{{"OnCommandTimer"}, {"OnCommandTimer"}, {"OnDailyDownloadTimer"}}));
    // The command timer must go to the document alone; a count here would mean that it was routed
    // to both sides.
    EXPECT_EQ(Engine->TimerTicks(TIMER_LOGGER_COMMAND), 0u);
}

// The port must be open and the frame injected before the tick. OnTimer is called directly,
// without the clock, so reading the frame, decoding it and notifying the document all have to
// happen inside that one call.
TEST_F(CommView, SerialPollTickRunsThePoll)
{
    ASSERT_TRUE(CEngineInternals::Port(*Engine).SetOpen(TRUE));
    Serial.Inject(Com, LoggerStatusFrame(0x05));
    View->OnTimer(TIMER_SERIAL_POLL);
    EXPECT_EQ(Engine->FrameEntries()[FrameEntry::LoggerStatus].Calls, 1u);
    EXPECT_EQ(Document.Calls, (Calls{{"OnDeviceStatus", 0}}));
}

// This view has a document but no engine. An engine timer must then be dropped, not passed to the
// document as a substitute.
TEST_F(CommView, WithoutAnEngineEngineTimersGoNowhere)
{
    CRecordingDocument document;
    CCommView lone(&document);
    lone.OnTimer(TIMER_SERIAL_POLL);
    lone.OnTimer(TIMER_COMMAND_DISPATCH);
    EXPECT_TRUE(document.Calls.empty());
}

TEST_F(CommView, MessagesReachTheirDocumentCalls)
{
    struct Case {
        UINT Msg;
        WPARAM W;
        LPARAM L;
        Calls Expected;
    };
    // An empty Expected list means that the message is accepted, returns 0 and leaves the document
    // alone. The detection row also shows that its LPARAM 9 is not forwarded, while the command
    // and fetch rows do pass theirs on.
    const Case cases[] = {
        {WM_COMMAND_PROGRESS, STATUS_DLG_STEP_DONE, CMD_SET_CELSIUS, {{"StatusDialog", 4, CMD_SET_CELSIUS}}},
        {WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE, 9, {{"DetectionDialog", 2}}},
        {WM_LOGGER_STATUS_DECODED, 1, 1, {}},
        {WM_DEVICE_STATUS, 0, DEVICE_STATUS_WIRELESS, {{"OnDeviceStatus", 2}}},
        {WM_REALTIME_READING, 0, 0, {{"RefreshSetupDialog"}}},
        {WM_CHANNELS_ALLOCATED, 0, 0, {}},
        {WM_DOWNLOAD_COMPLETE, 1, 0, {}},   // no download handed over: nothing to take
        {WM_FETCH_PROGRESS, FETCH_PROGRESS_STEP, 17, {{"ShowFetchProgress", 2, 17}}},
        {0x0400, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Msg);
        // The recording document keeps adding to its list, so it is emptied before each case.
        Document.Calls.clear();
        EXPECT_EQ(View->SendMessage(c.Msg, c.W, c.L), 0);
        EXPECT_EQ(Document.Calls, c.Expected);
    }
}

TEST_F(CommView, DetectionFinishedRestartsOnlyAPendingOperationThatFoundADevice)
{
    struct Case {
        BYTE Pending;
        WPARAM Found;
        Calls Expected;
        BYTE PendingAfter;
    };
    // Only a pending operation together with a found device leads to a restart, and the pending
    // flag then stays 1. The other three combinations clear it, even where it was 0 already.
    const Case cases[] = {
        {1, 1, {{"RestartPendingCommand"}}, 1},
        {1, 0, {{"ClearCommandPending"}}, 0},
        {0, 1, {{"ClearCommandPending"}}, 0},
        {0, 0, {{"ClearCommandPending"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Pending) << " " << c.Found);
        Document.Calls.clear();
        Document.CommandPending = c.Pending;
        View->SendMessage(WM_DETECTION_FINISHED, c.Found, 0);
        EXPECT_EQ(Document.Calls, c.Expected);
        EXPECT_EQ(Document.CommandPending, c.PendingAfter);
    }
}

// The watchdog ticks every 150 ms and reports its count before raising it, so ticks 1 to 101 show
// steps 0 to 100. Tick 102 still reports step 101, then closes the progress display, shows the
// message and stops the timer.
TEST_F(CommView, CalibrationWithoutAnswerStepsThenFails)
{
    View->StartCalibrationTimer();
    EXPECT_EQ(View->CalibrationTimerRunning, 1);
    Clock.Advance(150 * 101);
    const auto steps = Document.Named("ShowFetchProgress");
    ASSERT_EQ(steps.size(), 101u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(steps[static_cast<std::size_t>(i)], (Call{"ShowFetchProgress", int(FETCH_PROGRESS_STEP), i}));
    EXPECT_TRUE(Prompts.Messages().empty());

    Clock.Advance(150);   // the 102nd tick
    EXPECT_EQ(Document.Calls.back(), (Call{"ShowFetchProgress", int(FETCH_PROGRESS_CLOSE), 0}));
    EXPECT_EQ(Document.Calls[Document.Calls.size() - 2], (Call{"ShowFetchProgress", int(FETCH_PROGRESS_STEP), 101}));
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"Calibration failed "});
    EXPECT_EQ(View->CalibrationTimerRunning, 0);
    EXPECT_FALSE(View->IsTimerArmed(TIMER_CALIBRATION_WATCHDOG));
    Clock.Advance(1000);
    // 102 steps and one close make 103 calls; another second of clock time must add none.
    EXPECT_EQ(Document.Named("ShowFetchProgress").size(), 103u);
}

// A restart while the timer runs only sets the count back to 0. The refused SetTimer proves this:
// had the restart armed the timer again, the failure message would appear.
TEST_F(CommView, RestartingTheWatchdogCountsAgainWithoutArmingTwice)
{
    View->StartCalibrationTimer();
    Clock.Advance(150 * 50);
    Clock.FailSetTimer(TIMER_CALIBRATION_WATCHDOG);   // a second arming would fail
    View->StartCalibrationTimer();
    EXPECT_EQ(View->CalibrationTicks, 0);
    Clock.Advance(150);
    EXPECT_EQ(Document.Calls.back(), (Call{"ShowFetchProgress", int(FETCH_PROGRESS_STEP), 0}));
    EXPECT_TRUE(Prompts.Messages().empty());

    View->StopCalibrationTimer();
    EXPECT_FALSE(View->IsTimerArmed(TIMER_CALIBRATION_WATCHDOG));
    // Stopping a watchdog that is already stopped has to be harmless.
    View->StopCalibrationTimer();
}

// When the timer is refused, the running flag must stay 0, so that a later start tries to arm it
// again.
TEST_F(CommView, RefusedWatchdogTimerShowsSetTimerFailed)
{
    Clock.FailSetTimer(TIMER_CALIBRATION_WATCHDOG);
    View->StartCalibrationTimer();
    EXPECT_EQ(View->CalibrationTimerRunning, 0);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"SetTimer failed"});
}

TEST_F(CommView, ADownloadCompleteHandsItsChannelsOverToTheDocument)
{
    DownloadCompleteInfo daily;
    daily.Kind = DOWNLOAD_KIND_DAILY;
    DownloadCompleteInfo damaged;
    damaged.GapSamples = 208;
    ChannelInfo channel;
    channel.Values = std::vector<float>{1.0f, 2.0f};
    damaged.Channels.emplace_back(channel);
    // The message carries a pointer to a local variable of this test, so the receiver may take the
    // contents but must not delete the object.
    for (DownloadCompleteInfo* download : {&daily, &damaged})
        EXPECT_EQ(View->SendMessage(WM_DOWNLOAD_COMPLETE, download->Kind, reinterpret_cast<LPARAM>(download)), 0);
    EXPECT_EQ(Document.Calls, (Calls{{"OnDownloadComplete", 1}, {"OnDownloadComplete", 0, 208}}));
    ASSERT_EQ(Document.Downloads.size(), 2u);
    ASSERT_EQ(Document.Downloads[1].Channels.size(), 1u);
    EXPECT_EQ(Document.Downloads[1].Channels[0]->Values, (std::vector<float>{1.0f, 2.0f}));
}

// The document has a typed call for every timer and message of the view, and no other way
// in: a client that lacks one does not compile.
static_assert(std::is_abstract_v<ICommViewClient>);

// A view built without a document or an engine must still answer: the audit call has only to
// return, and a device status yields 0 with nobody to receive it.
TEST_F(CommView, SessionMembersOfAProgramWithoutUsers)
{
    CCommView view;
    EXPECT_EQ(view.LoggedIn, 1);
    EXPECT_TRUE(view.SessionPrivileges.empty());
    EXPECT_EQ(view.CalibrationTimerRunning, 0);
    EXPECT_TRUE(view.OnInactivityTick());
    view.AddAuditTrailEntry(AUDIT_EXIT, -1, "", -1, "", "");
    EXPECT_EQ(view.SendMessage(WM_DEVICE_STATUS, 0, 0), 0);
}

} // namespace
