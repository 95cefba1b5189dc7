#pragma once
// The protocol engine's window: the communication view that owns every timer of the engine
// and receives every notification it sends, and the running flag of each of the engine's
// timers, so that none is armed twice. The engine routes the ticks (CTarsenix::OnTimer).
#include "logger/EngineMessages.h"
#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <map>

class CCommView;

// One of the engine's timers.
struct EngineTimerEntry {
    UINT Id;
    UINT PeriodMs;
};

class CEngineWindow {
public:
    static constexpr std::size_t TIMER_COUNT = 7;
    // The engine's timers and their periods.
    static const std::array<EngineTimerEntry, TIMER_COUNT>& Timers();
    static bool IsEngineTimer(UINT id);

    // The window of every timer and notification (null until detection stores it).
    CCommView* Window() const { return View; }
    // Makes view the window; the timers armed on an earlier window are killed first.
    void SetWindow(CCommView* view);
    // The window is going away: its timers went with it.
    void WindowGone();

    // The timer's flag: it is armed.
    bool Running(UINT id) const;
    // Arms the timer at its period unless it runs. When the window refuses (or there is
    // none) shows "SetTimer failed", leaves the flag cleared and returns FALSE.
    BOOL Arm(UINT id);
    // Kills it when it runs.
    void Stop(UINT id);
    // Kills every timer that runs.
    void StopAll();
    // A running timer starts its period again from now (nothing when it does not run).
    void Restart(UINT id);
    // The running timer set once to another period; false when there is no window or it
    // refuses (the flag stays as it was).
    bool SetPeriod(UINT id, UINT periodMs);
    // SendMessage to the window; nothing while there is none.
    LRESULT Notify(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Ticks handled, per timer id.
    void CountTick(UINT id) { ++TickCounts[id]; }
    DWORD Ticks(UINT id) const;

private:
    friend class CEngineInternals;

    static int IndexOf(UINT id);

    CCommView* View = nullptr;
    std::array<bool, TIMER_COUNT> RunningFlags{};
    std::map<UINT, DWORD> TickCounts;
};
