#pragma once
// Port arrival and removal: polls the installed serial-device factory's present ports
// about once a second and reports the COM numbers that appeared or vanished since the last
// poll. The first poll after Start only records what is there.
#include "platform/Timer.h"

#include <functional>
#include <vector>

class CPortWatcher : public CTimerHost {
public:
    static constexpr UINT TimerId = 1;
    static constexpr UINT PeriodMs = 1000;

    std::function<void(int com)> OnArrival;
    std::function<void(int com)> OnRemoval;

    ~CPortWatcher() override;

    // Records the ports present now and arms the poll timer; FALSE when the timer could
    // not be armed (the ports are recorded all the same).
    BOOL Start();
    // Disarms the timer and forgets what was recorded.
    void Stop();
    // One poll: removals first, then arrivals, each in ascending order. A handler may call
    // Poll again; one that calls Start or Stop ends the reports of this poll.
    void Poll();

    // The ports present at the last poll, ascending.
    const std::vector<int>& KnownPorts() const { return Known; }

    void OnTimer(UINT id) override;

private:
    std::vector<int> Known;
    bool Recorded = false;
    unsigned Generation = 0;
};
