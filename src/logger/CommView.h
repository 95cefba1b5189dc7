#pragma once
// The hidden communication view: the "window" of the device traffic. Every timer of the
// protocol engine and of the document's logger work is set on it, and the protocol engine
// reports what it finds by sending it the program's own messages. The view passes the
// document's timers and every message on to the document through ICommViewClient; it
// also carries the members of the user session and the audit-trail hook.
//
// It has no window of its own: the application keeps it in a hidden child window.
#include "platform/Timer.h"
#include "platform/Types.h"

#include <string>

// The program's messages, sent by the protocol engine to the communication view.
constexpr UINT WM_COMMAND_PROGRESS = 0x67;
constexpr UINT WM_DETECTION_PROGRESS = 0x68;
constexpr UINT WM_LOGGER_STATUS_DECODED = 0x69;
constexpr UINT WM_DEVICE_STATUS = 0x99;
constexpr UINT WM_REALTIME_READING = 0xA3;
constexpr UINT WM_CHANNELS_ALLOCATED = 0xA5;
constexpr UINT WM_DOWNLOAD_COMPLETE = 0xA6;
constexpr UINT WM_DETECTION_FINISHED = 0x4F7;
constexpr UINT WM_FETCH_PROGRESS = 0x131B;

// Timers on the communication view: the protocol engine's ...
constexpr UINT TIMER_MODEM_DIAL = 50;
constexpr UINT TIMER_MODEM_HANGUP = 51;
constexpr UINT TIMER_DAILY_DOWNLOAD_POLL = 2001;
constexpr UINT TIMER_DOWNLOAD_WATCHDOG = 2002;
constexpr UINT TIMER_DETECTION = 2003;
constexpr UINT TIMER_COMMAND_DISPATCH = 4907;
constexpr UINT TIMER_SERIAL_POLL = 4974;
// ... the document's ...
constexpr UINT TIMER_LOGGER_COMMAND = 4857;
constexpr UINT TIMER_DAILY_FILE_ROLLOVER = 4858;
// ... and the view's own.
constexpr UINT TIMER_CALIBRATION_WATCHDOG = 4891;
constexpr UINT TIMER_INACTIVITY = 4960;

// Audit-trail event codes.
constexpr int AUDIT_LOGIN = 5;
constexpr int AUDIT_LOGIN_FAILED = 6;
constexpr int AUDIT_EXIT = 7;
constexpr int AUDIT_SIGNATURE = 8;
constexpr int AUDIT_CALIBRATION = 14;
constexpr int AUDIT_FILE_SAVED = 19;
constexpr int AUDIT_FILE_OPENED = 20;
constexpr int AUDIT_FILE_RENAMED = 24;

// What the communication view passes on: the document implements it.
class ICommViewClient {
public:
    virtual ~ICommViewClient() = default;
    // A tick of one of the document's timers (TIMER_LOGGER_COMMAND, TIMER_DAILY_FILE_ROLLOVER).
    virtual void OnCommViewTimer(UINT id) = 0;
    // One of the program's messages (WM_COMMAND_PROGRESS ... WM_FETCH_PROGRESS).
    virtual void OnCommViewMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

class CCommView : public CTimerHost {
public:
    explicit CCommView(ICommViewClient* document = nullptr);
    ~CCommView() override;

    // The document every notification goes to (set when the view is created).
    ICommViewClient* Document = nullptr;

    // Calibration watchdog.
    BYTE CalibrationTicks = 0;
    BYTE CalibrationTimerRunning = 0;

    // The user session. This program has no user accounts: nobody logs in, the inactivity
    // timer is never armed and the privilege string stays empty.
    int InactivityMinutes = 0;
    BYTE InactivityTimerRunning = 0;
    int SessionInactivityTimeout = 0;
    std::string SessionPrivileges;
    std::string SessionUserName;
    std::string SessionGroupName;
    long SessionUserIndex = -1;
    BYTE LoggedIn = 1;

    // The audit-trail hook: the one place the program reports exit, calibrations and data
    // files opened and saved. It records nothing.
    void AddAuditTrailEntry(int eventCode, long userIndex, std::string text, int number, std::string fileName,
                            std::string note);

    // One minute of TIMER_INACTIVITY; FALSE when the default timer processing is to be skipped.
    BOOL OnInactivityTick();

    void OnTimer(UINT id) override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
