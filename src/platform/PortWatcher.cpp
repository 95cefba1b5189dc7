#include "platform/PortWatcher.h"

#include "platform/SerialDevice.h"

#include <algorithm>
#include <iterator>

CPortWatcher::~CPortWatcher()
{
    KillTimer(TimerId);
}

BOOL CPortWatcher::Start()
{
    ++Generation;
    Recorded = false;
    Poll();
    return SetTimer(TimerId, PeriodMs);
}

void CPortWatcher::Stop()
{
    KillTimer(TimerId);
    Known.clear();
    Recorded = false;
    ++Generation;
}

void CPortWatcher::OnTimer(UINT id)
{
    if (id == TimerId)
        Poll();
}

void CPortWatcher::Poll()
{
    std::vector<int> present = SerialDevices().PresentPorts();
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());

    if (!Recorded) {
        Known = std::move(present);
        Recorded = true;
        return;
    }

    std::vector<int> removed;
    std::vector<int> arrived;
    std::set_difference(Known.begin(), Known.end(), present.begin(), present.end(), std::back_inserter(removed));
    std::set_difference(present.begin(), present.end(), Known.begin(), Known.end(), std::back_inserter(arrived));
    // Recorded before the handlers run, so that a poll from inside a handler compares with
    // this one and reports nothing twice.
    Known = std::move(present);

    // A handler that stops or restarts the watcher ends this poll's reports. Each handler
    // is copied before the call, so a handler may replace itself.
    const unsigned generation = Generation;
    for (int com : removed) {
        if (Generation != generation)
            return;
        if (auto handler = OnRemoval)
            handler(com);
    }
    for (int com : arrived) {
        if (Generation != generation)
            return;
        if (auto handler = OnArrival)
            handler(com);
    }
}
