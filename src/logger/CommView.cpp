#include "logger/CommView.h"

CCommView::CCommView(ICommViewClient* document) : Document(document) {}

CCommView::~CCommView() = default;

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

void CCommView::OnTimer(UINT id)
{
    switch (id) {
    case TIMER_LOGGER_COMMAND:
    case TIMER_DAILY_FILE_ROLLOVER:
        if (Document)
            Document->OnCommViewTimer(id);
        break;
    case TIMER_INACTIVITY:
        OnInactivityTick();
        break;
    default:
        // The protocol engine's timers reach the engine once it is built on this view.
        break;
    }
}

LRESULT CCommView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND_PROGRESS:
    case WM_DETECTION_PROGRESS:
    case WM_LOGGER_STATUS_DECODED:
    case WM_DEVICE_STATUS:
    case WM_REALTIME_READING:
    case WM_CHANNELS_ALLOCATED:
    case WM_DOWNLOAD_COMPLETE:
    case WM_DETECTION_FINISHED:
    case WM_FETCH_PROGRESS:
        if (Document)
            Document->OnCommViewMessage(msg, wParam, lParam);
        break;
    default:
        break;
    }
    return 0;
}
