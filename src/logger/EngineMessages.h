#pragma once
// The program's own window messages, which the protocol engine sends to the communication
// view, their parameter codes, and the timer ids set on that view.
#include "platform/Types.h"

// ---------------------------------------------------------------- messages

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

// wParam of WM_COMMAND_PROGRESS: what the setup status window does.
constexpr WPARAM STATUS_DLG_DESTROY = 0;
constexpr WPARAM STATUS_DLG_OPEN = 1;
constexpr WPARAM STATUS_DLG_SHOW_STATUS = 2;
constexpr WPARAM STATUS_DLG_ENABLE_CLOSE = 3;
constexpr WPARAM STATUS_DLG_STEP_DONE = 4;       // lParam: the command code
constexpr WPARAM STATUS_DLG_ENABLE_RESEND = 5;
constexpr WPARAM STATUS_DLG_SETUP_STEPS = 6;
constexpr WPARAM STATUS_DLG_MESSAGE_ONLY = 7;
constexpr WPARAM STATUS_DLG_NEW_LINE = 8;
constexpr WPARAM STATUS_DLG_APPEND_REPLY = 9;
constexpr WPARAM STATUS_DLG_STEP_FAILED = 10;    // lParam: the command code

// wParam of WM_DETECTION_PROGRESS.
constexpr WPARAM DETECT_DLG_CLOSE = 0;
constexpr WPARAM DETECT_DLG_OPEN = 1;
constexpr WPARAM DETECT_DLG_UPDATE = 2;
constexpr WPARAM DETECT_DLG_DETECTED = 3;

// lParam of WM_DEVICE_STATUS: whose status arrived.
constexpr LPARAM DEVICE_STATUS_LOGGER = 0;       // a logger or the small logger
constexpr LPARAM DEVICE_STATUS_CRADLE = 1;
constexpr LPARAM DEVICE_STATUS_WIRELESS = 2;

// ---------------------------------------------------------------- timers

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
