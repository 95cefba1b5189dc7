// The installed timer service and the CTimerHost methods that go through it.
#include "platform/Timer.h"

#include <atomic>

namespace {

// Used while no service is installed: nothing can be armed.
class CNoTimerService : public ITimerService {
public:
    BOOL Arm(CTimerHost*, UINT, UINT) override { return FALSE; }
    BOOL Disarm(CTimerHost*, UINT) override { return FALSE; }
    void DisarmAll(CTimerHost*) override {}
    BOOL IsArmed(const CTimerHost*, UINT) const override { return FALSE; }
};

CNoTimerService& NoTimerService()
{
    static CNoTimerService service;
    return service;
}

std::atomic<ITimerService*> InstalledService{nullptr};

}  // namespace

ITimerService& TimerService()
{
    ITimerService* service = InstalledService.load();
    return service ? *service : NoTimerService();
}

void SetTimerService(ITimerService* service)
{
    InstalledService.store(service);
}

CTimerHost::~CTimerHost()
{
    TimerService().DisarmAll(this);
}

BOOL CTimerHost::SetTimer(UINT id, UINT periodMs)
{
    return TimerService().Arm(this, id, periodMs);
}

BOOL CTimerHost::KillTimer(UINT id)
{
    return TimerService().Disarm(this, id);
}

BOOL CTimerHost::IsTimerArmed(UINT id) const
{
    return TimerService().IsArmed(this, id);
}
