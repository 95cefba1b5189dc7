/*
 * Routes the timer ticks and messages of the logger traffic to whoever handles them, and runs the
 * calibration watchdog. A timer id is offered to the protocol engine first; the other ids go to
 * the document or to a handler here. A message code selects a handler that turns its parameters
 * into a typed call on the document where one is needed. Document and Logger may both be null, in
 * which case the event is dropped. The watchdog's start, stop and tick functions share its tick
 * count and running flag.
 */
#include "logger/CommView.h"

#include "platform/Prompts.h"

CCommView::CCommView(ICommViewClient* document) : Document(document) {}

CCommView::~CCommView()
{
    // The engine's timers die with this window; it must not kill or arm them here again.
    if (Logger)
        Logger->OnNotifyWndDestroyed(this);
}

void CCommView::AddAuditTrailEntry(int eventCode, long userIndex, std::string text, int number,
                                   std::string fileName, std::string note)
{
    (void)eventCode;
    (void)userIndex;
    (void)text;
    (void)number;
    (void)fileName;
    (void)note;
}

BOOL CCommView::OnInactivityTick()
{
    // Without user accounts there is nobody to log off.
    return TRUE;
}

// ---------------------------------------------------------------- calibration watchdog

void CCommView::StartCalibrationTimer()
{
    // The count returns to 0 even when the timer already runs, so a second start gives the wait
    // its full length again.
    CalibrationTicks = 0;
    if (CalibrationTimerRunning)
        return;
    if (!SetTimer(TIMER_CALIBRATION_WATCHDOG, CALIBRATION_WATCHDOG_MS)) {
        ShowMessage(SET_TIMER_FAILED_MESSAGE);
        return;
    }
    // Set only once the timer is armed; after a refusal it stays 0, so the next start tries again.
    CalibrationTimerRunning = 1;
}

void CCommView::StopCalibrationTimer()
{
    if (!CalibrationTimerRunning)
        return;
    KillTimer(TIMER_CALIBRATION_WATCHDOG);
    CalibrationTimerRunning = 0;
}

void CCommView::OnCalibrationTick()
{
    // The count before the increment is both shown and tested. The ticks see 0, 1, 2 and so on;
    // the first value above 100 is 101, on the 102nd tick, about 15.3 seconds after the start at
    // 150 ms each.
    const BYTE before = CalibrationTicks;
    if (Document)
        Document->ShowFetchProgress(static_cast<int>(FETCH_PROGRESS_STEP), before);
    if (CalibrationTicks < 0xFF)
        ++CalibrationTicks;
    if (before > CALIBRATION_WATCHDOG_TICKS) {
        // Stopped before the message is raised, so a tick arriving while it is shown cannot report
        // the failure twice.
        StopCalibrationTimer();
        if (Document)
            Document->ShowFetchProgress(static_cast<int>(FETCH_PROGRESS_CLOSE), 0);
        ShowMessage("Calibration failed ", MSG_TYPE_OK);
    }
}

// ---------------------------------------------------------------- timers

void CCommView::OnTimer(UINT id)
{
    // Engine ids end here even when no engine is attached.
    if (CTarsenix::IsEngineTimer(id)) {
        if (Logger)
            Logger->OnTimer(id);
        return;
    }
    switch (id) {
    case TIMER_LOGGER_COMMAND:
        if (Document)
            Document->OnCommandTimer();
        break;
    case TIMER_DAILY_FILE_ROLLOVER:
        if (Document)
            Document->OnDailyDownloadTimer();
        break;
    case TIMER_CALIBRATION_WATCHDOG:
        OnCalibrationTick();
        break;
    case TIMER_INACTIVITY:
        OnInactivityTick();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- messages

LRESULT CCommView::OnCommandProgress(WPARAM wParam, LPARAM lParam)
{
    if (Document)
        Document->StatusDialog(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

LRESULT CCommView::OnDetectionProgress(WPARAM wParam, LPARAM)
{
    if (Document)
        Document->DetectionDialog(static_cast<int>(wParam));
    return 0;
}

LRESULT CCommView::OnLoggerStatusDecoded(WPARAM, LPARAM)
{
    return 0;  // the document's handler for it is empty
}

LRESULT CCommView::OnDeviceStatus(WPARAM, LPARAM lParam)
{
    if (Document)
        Document->OnDeviceStatus(static_cast<int>(lParam));
    return 0;
}

LRESULT CCommView::OnRealtimeReading(WPARAM, LPARAM)
{
    if (Document)
        Document->RefreshSetupDialog();
    return 0;
}

LRESULT CCommView::OnChannelsAllocated(WPARAM, LPARAM)
{
    return 0;
}

// lParam carries an address, so the sender must keep the download alive until this handler
// returns.
LRESULT CCommView::OnDownloadComplete(WPARAM, LPARAM lParam)
{
    // lParam: the download the engine hands over; without one there is nothing to take.
    if (Document && lParam)
        Document->OnDownloadComplete(*reinterpret_cast<DownloadCompleteInfo*>(lParam));
    return 0;
}

LRESULT CCommView::OnDetectionFinished(WPARAM wParam, LPARAM)
{
    if (!Document)
        return 0;
    // Only a result of 1 restarts the waiting operation. With any other result, such as 0, it is
    // dropped, so a later detection does not start it.
    if (Document->IsCommandPending() && wParam == 1)
        Document->RestartPendingCommand();
    else
        Document->ClearCommandPending();
    return 0;
}

LRESULT CCommView::OnFetchProgress(WPARAM wParam, LPARAM lParam)
{
    if (Document)
        Document->ShowFetchProgress(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

LRESULT CCommView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND_PROGRESS: return OnCommandProgress(wParam, lParam);
    case WM_DETECTION_PROGRESS: return OnDetectionProgress(wParam, lParam);
    case WM_LOGGER_STATUS_DECODED: return OnLoggerStatusDecoded(wParam, lParam);
    case WM_DEVICE_STATUS: return OnDeviceStatus(wParam, lParam);
    case WM_REALTIME_READING: return OnRealtimeReading(wParam, lParam);
    case WM_CHANNELS_ALLOCATED: return OnChannelsAllocated(wParam, lParam);
    case WM_DOWNLOAD_COMPLETE: return OnDownloadComplete(wParam, lParam);
    case WM_DETECTION_FINISHED: return OnDetectionFinished(wParam, lParam);
    case WM_FETCH_PROGRESS: return OnFetchProgress(wParam, lParam);
    default: return 0;
    }
}
