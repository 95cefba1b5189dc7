/*
 * Keeps the engine's timers and notifications tied to one view. A fixed table gives the timers and
 * their periods, and a timer's row there is also the index of its running flag, which Arm, Stop
 * and Restart consult before they touch the view. SetWindow has to come before Arm, which fails
 * without a view; Notify then just returns 0.
 */
#include "logger/EngineWindow.h"

#include "logger/CommView.h"
#include "platform/Prompts.h"

namespace {

constexpr UINT SERIAL_POLL_MS = 20;
constexpr UINT DETECTION_MS = 250;
constexpr UINT COMMAND_DISPATCH_MS = 400;
constexpr UINT DOWNLOAD_WATCHDOG_MS = 300;
constexpr UINT DAILY_DOWNLOAD_POLL_MS = 4000;
constexpr UINT MODEM_MS = 250;

} // namespace

const std::array<EngineTimerEntry, CEngineWindow::TIMER_COUNT>& CEngineWindow::Timers()
{
    // Row i belongs to RunningFlags[i], so the row count must stay equal to TIMER_COUNT.
    // TIMER_DETECTION, for example, is row 1 and uses flag 1.
    static const std::array<EngineTimerEntry, TIMER_COUNT> table = {{
        {TIMER_SERIAL_POLL, SERIAL_POLL_MS},
        {TIMER_DETECTION, DETECTION_MS},
        {TIMER_COMMAND_DISPATCH, COMMAND_DISPATCH_MS},
        {TIMER_DOWNLOAD_WATCHDOG, DOWNLOAD_WATCHDOG_MS},
        {TIMER_DAILY_DOWNLOAD_POLL, DAILY_DOWNLOAD_POLL_MS},
        {TIMER_MODEM_DIAL, MODEM_MS},
        {TIMER_MODEM_HANGUP, MODEM_MS},
    }};
    return table;
}

int CEngineWindow::IndexOf(UINT id)
{
    const auto& table = Timers();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].Id == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool CEngineWindow::IsEngineTimer(UINT id)
{
    return IndexOf(id) >= 0;
}

void CEngineWindow::SetWindow(CCommView* view)
{
    if (view == View)
        return;
    // The kill goes through View, so it must happen before the pointer is replaced.
    if (View)
        StopAll();
    View = view;
}

void CEngineWindow::WindowGone()
{
    // No KillTimer here, unlike StopAll: only the pointer and the flags are cleared, so a later
    // Arm on a new view starts afresh.
    View = nullptr;
    RunningFlags.fill(false);
}

bool CEngineWindow::Running(UINT id) const
{
    const int index = IndexOf(id);
    return index >= 0 && RunningFlags[static_cast<std::size_t>(index)];
}

BOOL CEngineWindow::Arm(UINT id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return FALSE;
    bool& running = RunningFlags[static_cast<std::size_t>(index)];
    if (running)
        return TRUE;
    if (!View || !View->SetTimer(id, Timers()[static_cast<std::size_t>(index)].PeriodMs)) {
        ShowMessage(SET_TIMER_FAILED_MESSAGE);
        return FALSE;
    }
    running = true;
    return TRUE;
}

void CEngineWindow::Restart(UINT id)
{
    const int index = IndexOf(id);
    if (index < 0 || !RunningFlags[static_cast<std::size_t>(index)] || !View)
        return;
    // SetTimer with an id already in use on the window replaces that timer, so no KillTimer is
    // needed first.
    if (!View->SetTimer(id, Timers()[static_cast<std::size_t>(index)].PeriodMs)) {
        // The old timer is gone with the failed re-arm.
        RunningFlags[static_cast<std::size_t>(index)] = false;
        ShowMessage(SET_TIMER_FAILED_MESSAGE);
    }
}

void CEngineWindow::Stop(UINT id)
{
    const int index = IndexOf(id);
    if (index < 0 || !RunningFlags[static_cast<std::size_t>(index)])
        return;
    if (View)
        View->KillTimer(id);
    RunningFlags[static_cast<std::size_t>(index)] = false;
}

void CEngineWindow::StopAll()
{
    for (const EngineTimerEntry& timer : Timers())
        Stop(timer.Id);
}

bool CEngineWindow::SetPeriod(UINT id, UINT periodMs)
{
    // Neither the flag nor the table changes, so a later Restart goes back to the table's period.
    return View && View->SetTimer(id, periodMs);
}

LRESULT CEngineWindow::Notify(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return View ? View->SendMessage(msg, wParam, lParam) : 0;
}

DWORD CEngineWindow::Ticks(UINT id) const
{
    const auto found = TickCounts.find(id);
    return found == TickCounts.end() ? 0 : found->second;
}
