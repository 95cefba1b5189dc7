#pragma once
// Window timers and messages. An object that the program's design gives a window (the
// communication view, the document, a view) derives from CTimerHost: SetTimer(id, ms)
// arms a periodic timer, arming an armed id restarts it, KillTimer stops it, and OnTimer
// receives each tick. A timer's first tick comes one period after it is armed; missed
// periods are coalesced into one tick, never delivered as a burst. SendMessage delivers a
// message synchronously to OnMessage.
//
// The ticks come from the installed timer service: the Qt one (one QTimer per id) in the
// running program, the virtual clock (VirtualClock.h) in tests.
#include "platform/Types.h"

class CTimerHost;

// What the program says when a timer it needs cannot be armed.
constexpr const char* SET_TIMER_FAILED_MESSAGE = "SetTimer failed";

class ITimerService {
public:
    virtual ~ITimerService() = default;
    // FALSE when the timer could not be armed.
    virtual BOOL Arm(CTimerHost* host, UINT id, UINT periodMs) = 0;
    // FALSE when that id was not armed.
    virtual BOOL Disarm(CTimerHost* host, UINT id) = 0;
    virtual void DisarmAll(CTimerHost* host) = 0;
    virtual BOOL IsArmed(const CTimerHost* host, UINT id) const = 0;
};

ITimerService& TimerService();
void SetTimerService(ITimerService* service);  // nullptr: a service whose Arm always fails

class CTimerHost {
public:
    CTimerHost() = default;
    virtual ~CTimerHost();
    CTimerHost(const CTimerHost&) = delete;
    CTimerHost& operator=(const CTimerHost&) = delete;

    BOOL SetTimer(UINT id, UINT periodMs);
    BOOL KillTimer(UINT id);
    BOOL IsTimerArmed(UINT id) const;

    virtual void OnTimer(UINT id) { (void)id; }

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return OnMessage(msg, wParam, lParam); }
    virtual LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        (void)msg; (void)wParam; (void)lParam;
        return 0;
    }
};
