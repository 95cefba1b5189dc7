#pragma once
// The running program's timer service: one periodic QTimer per (host, id). Arming an armed
// id restarts it; Qt never re-enters a timer's own handler and delivers missed periods as
// one tick, as the program's timers expect.
#include "platform/Timer.h"

#include <map>
#include <utility>

class QTimer;

class CQtTimerService : public ITimerService {
public:
    CQtTimerService() = default;
    ~CQtTimerService() override;
    CQtTimerService(const CQtTimerService&) = delete;
    CQtTimerService& operator=(const CQtTimerService&) = delete;

    // Makes this the installed timer service; the destructor uninstalls it.
    void Install();

    BOOL Arm(CTimerHost* host, UINT id, UINT periodMs) override;
    BOOL Disarm(CTimerHost* host, UINT id) override;
    void DisarmAll(CTimerHost* host) override;
    BOOL IsArmed(const CTimerHost* host, UINT id) const override;

private:
    using Key = std::pair<const CTimerHost*, UINT>;
    static void Release(QTimer* timer);
    std::map<Key, QTimer*> Timers;
    bool Installed = false;
};
