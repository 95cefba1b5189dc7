// The communication view passes the document's timers and every notification of the
// protocol engine on to the document, and nothing else.
#include "logger/CommView.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class CRecordingClient : public ICommViewClient {
public:
    std::vector<UINT> Timers;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> Messages;
    void OnCommViewTimer(UINT id) override { Timers.push_back(id); }
    void OnCommViewMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Messages.emplace_back(msg, wParam, lParam);
    }
};

}  // namespace

TEST(CommView, DocumentTimersReachTheDocumentOnTheirTicks)
{
    CVirtualClock clock;
    clock.Install();
    CRecordingClient client;
    CCommView view(&client);

    ASSERT_TRUE(view.SetTimer(TIMER_LOGGER_COMMAND, 100));
    ASSERT_TRUE(view.SetTimer(TIMER_DAILY_FILE_ROLLOVER, 60000));
    ASSERT_TRUE(view.SetTimer(TIMER_SERIAL_POLL, 20));  // the engine's: not the document's
    clock.Advance(300);
    EXPECT_EQ(client.Timers, (std::vector<UINT>{TIMER_LOGGER_COMMAND, TIMER_LOGGER_COMMAND, TIMER_LOGGER_COMMAND}));

    client.Timers.clear();
    view.KillTimer(TIMER_LOGGER_COMMAND);
    clock.Advance(60000);
    EXPECT_EQ(client.Timers, std::vector<UINT>{TIMER_DAILY_FILE_ROLLOVER});
}

TEST(CommView, ProgramMessagesArePassedOnWithTheirParameters)
{
    CRecordingClient client;
    CCommView view(&client);
    const UINT programMessages[] = {WM_COMMAND_PROGRESS,   WM_DETECTION_PROGRESS, WM_LOGGER_STATUS_DECODED,
                                    WM_DEVICE_STATUS,      WM_REALTIME_READING,   WM_CHANNELS_ALLOCATED,
                                    WM_DOWNLOAD_COMPLETE,  WM_DETECTION_FINISHED, WM_FETCH_PROGRESS};
    for (UINT msg : programMessages)
        EXPECT_EQ(view.SendMessage(msg, 3, 2), 0);
    view.SendMessage(0x0400, 1, 1);  // not one of the program's

    ASSERT_EQ(client.Messages.size(), std::size(programMessages));
    for (std::size_t i = 0; i < client.Messages.size(); ++i)
        EXPECT_EQ(client.Messages[i], std::make_tuple(programMessages[i], WPARAM{3}, LPARAM{2}));
}

TEST(CommView, WithoutDocumentNothingHappens)
{
    CCommView view;
    EXPECT_EQ(view.SendMessage(WM_DEVICE_STATUS, 0, 0), 0);
    view.OnTimer(TIMER_LOGGER_COMMAND);
    view.AddAuditTrailEntry(AUDIT_EXIT, -1, "", -1, "", "");
    EXPECT_EQ(view.LoggedIn, 1);
    EXPECT_TRUE(view.SessionPrivileges.empty());
}
