#pragma once
// The hidden communication view: the "window" of the device traffic. Every timer of the
// protocol engine and of the document's logger work is set on it, and the protocol engine
// reports what it finds by sending it the program's own messages (Tarsenix.h). The view
// passes each one on: the engine's timers to the engine that uses it as its notification
// window, the document's timers and every message to the document (ICommViewClient). It
// also owns the calibration watchdog and carries the members of the user session and the
// audit-trail hook.
//
// It has no window of its own: the application keeps it in a hidden child window.
#include "logger/DownloadComplete.h"
#include "logger/Tarsenix.h"
#include "platform/Timer.h"
#include "platform/Types.h"

#include <string>

// Audit-trail event codes (those of the file writers, 19 and 24, are beside the data-set
// sink in storage/DataSetSink.h).
constexpr int AUDIT_LOGIN = 5;
constexpr int AUDIT_LOGIN_FAILED = 6;
constexpr int AUDIT_EXIT = 7;
constexpr int AUDIT_SIGNATURE = 8;
constexpr int AUDIT_CALIBRATION = 14;
constexpr int AUDIT_FILE_OPENED = 20;

// Ticks of the calibration watchdog after which a calibration without an answer fails.
constexpr BYTE CALIBRATION_WATCHDOG_TICKS = 100;
constexpr UINT CALIBRATION_WATCHDOG_MS = 150;

// What the communication view passes on to the document: each timer id and message code of
// the engine's traffic has its typed call here, and nothing reaches the document any other
// way. Each call is the document function the view's table names.
class ICommViewClient {
public:
    virtual ~ICommViewClient() = default;

    // TIMER_LOGGER_COMMAND: the poll of a logger operation.
    virtual void OnCommandTimer() = 0;
    // TIMER_DAILY_FILE_ROLLOVER: the day of the daily-download file.
    virtual void OnDailyDownloadTimer() = 0;

    // WM_COMMAND_PROGRESS: the setup status window (action, command code).
    virtual void StatusDialog(int action, int commandCode) = 0;
    // WM_DETECTION_PROGRESS: the detection window.
    virtual void DetectionDialog(int action) = 0;
    // WM_DEVICE_STATUS: a status arrived (DEVICE_STATUS_LOGGER, _CRADLE, _WIRELESS).
    virtual void OnDeviceStatus(int kind) = 0;
    // WM_REALTIME_READING: the setup dialog refreshes its alarm-level texts.
    virtual void RefreshSetupDialog() = 0;
    // WM_DOWNLOAD_COMPLETE: a logger download or a daily download is complete; the document
    // takes the channels' arrays out of it.
    virtual void OnDownloadComplete(DownloadCompleteInfo& download) = 0;
    // WM_FETCH_PROGRESS and the calibration watchdog: the progress window.
    virtual void ShowFetchProgress(int action, int value) = 0;
    // WM_DETECTION_FINISHED: the operation that waited for a device.
    virtual BOOL IsCommandPending() = 0;
    virtual void ClearCommandPending() = 0;
    // Starts the pending operation again (StartLoggerCommand with the current operation).
    virtual void RestartPendingCommand() = 0;
};

class CCommView : public CTimerHost {
public:
    explicit CCommView(ICommViewClient* document = nullptr);
    ~CCommView() override;

    // The document every notification goes to (set when the view is created).
    ICommViewClient* Document = nullptr;
    // The protocol engine that uses this view as its notification window (set by
    // CTarsenix::SetNotifyWnd); it receives the engine's timer ids.
    CTarsenix* Logger = nullptr;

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

    // The calibration watchdog: counts from 0 again, arming TIMER_CALIBRATION_WATCHDOG
    // unless it runs ("SetTimer failed" when it cannot be armed).
    void StartCalibrationTimer();
    void StopCalibrationTimer();
    // One tick: a progress step with the ticks counted before it; after the 101st step the
    // wait is over: the timer stops, the progress window closes and "Calibration failed "
    // is shown.
    void OnCalibrationTick();

    // Message handlers; each returns 0.
    LRESULT OnCommandProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnDetectionProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoggerStatusDecoded(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceStatus(WPARAM wParam, LPARAM lParam);
    LRESULT OnRealtimeReading(WPARAM wParam, LPARAM lParam);
    LRESULT OnChannelsAllocated(WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadComplete(WPARAM wParam, LPARAM lParam);
    LRESULT OnDetectionFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnFetchProgress(WPARAM wParam, LPARAM lParam);

    void OnTimer(UINT id) override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
