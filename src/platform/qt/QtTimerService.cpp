#include "platform/qt/QtTimerService.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

CQtTimerService::~CQtTimerService()
{
    if (Installed && &TimerService() == static_cast<ITimerService*>(this))
        SetTimerService(nullptr);
    // Not inside a tick here (the service outlives the event loop): delete at once.
    for (auto& [key, timer] : Timers)
        delete timer;
    Timers.clear();
}

void CQtTimerService::Install()
{
    SetTimerService(this);
    Installed = true;
}

// A timer may be released from inside its own timeout (a handler killing its own timer or
// destroying its host): stop and disconnect it now, delete it once control is back in the
// event loop.
void CQtTimerService::Release(QTimer* timer)
{
    timer->stop();
    QObject::disconnect(timer, nullptr, nullptr, nullptr);
    timer->deleteLater();
}

BOOL CQtTimerService::Arm(CTimerHost* host, UINT id, UINT periodMs)
{
    if (!host || !QCoreApplication::instance())
        return FALSE;
    const int period = static_cast<int>(std::clamp<UINT>(periodMs, 1u, 0x7FFFFFFFu));
    const Key key{host, id};
    auto it = Timers.find(key);
    if (it == Timers.end()) {
        auto* timer = new QTimer;
        timer->setSingleShot(false);
        QObject::connect(timer, &QTimer::timeout, timer, [host, id] { host->OnTimer(id); });
        it = Timers.emplace(key, timer).first;
    }
    QTimer* timer = it->second;
    timer->start(period);  // restarts an active timer
    if (!timer->isActive()) {
        Release(timer);
        Timers.erase(it);
        return FALSE;
    }
    return TRUE;
}

BOOL CQtTimerService::Disarm(CTimerHost* host, UINT id)
{
    auto it = Timers.find(Key{host, id});
    if (it == Timers.end())
        return FALSE;
    QTimer* timer = it->second;
    Timers.erase(it);
    Release(timer);
    return TRUE;
}

void CQtTimerService::DisarmAll(CTimerHost* host)
{
    for (auto it = Timers.begin(); it != Timers.end();) {
        if (it->first.first == host) {
            QTimer* timer = it->second;
            it = Timers.erase(it);
            Release(timer);
        } else {
            ++it;
        }
    }
}

BOOL CQtTimerService::IsArmed(const CTimerHost* host, UINT id) const
{
    return Timers.count(Key{host, id}) ? TRUE : FALSE;
}
