#pragma once
// What the document's logger operations share with the windows they drive: the operation
// codes, the two progress windows (device search and command status) as the document
// calls them, and a small timer host for the document's own one-shot waits.
#include "platform/Timer.h"
#include "platform/Types.h"

#include <functional>
#include <string>

// Logger operations (CCorvantaDoc::CurrentLoggerOperation).
constexpr BYTE LOGGER_OP_RUN = 1;
constexpr BYTE LOGGER_OP_SETUP = 2;
constexpr BYTE LOGGER_OP_STOP = 3;
constexpr BYTE LOGGER_OP_DOWNLOAD = 4;
constexpr BYTE LOGGER_OP_SET_CELSIUS = 5;
constexpr BYTE LOGGER_OP_SET_FAHRENHEIT = 6;
constexpr BYTE LOGGER_OP_SET_SERIAL_NUMBER = 13;
constexpr BYTE LOGGER_OP_WAKE_UP_AND_STOP = 14;
constexpr BYTE LOGGER_OP_CRADLE_COMMAND = 21;
constexpr BYTE LOGGER_OP_CALIBRATION = 27;
constexpr BYTE LOGGER_OP_REPEATER_SETUP = 31;
constexpr BYTE LOGGER_OP_IR_PRINT_SETTINGS = 32;
constexpr BYTE LOGGER_OP_SET_SERIAL_NUMBER_EX = 38;
constexpr BYTE LOGGER_OP_SET_TEST_MODE = 40;

// Periods of TIMER_LOGGER_COMMAND: the first tick, over a modem line, and the re-armed
// periods of the direct path (main model, small model).
constexpr UINT LOGGER_COMMAND_MS = 100;
constexpr UINT LOGGER_COMMAND_MODEM_MS = 500;
constexpr UINT LOGGER_COMMAND_DIRECT_MS = 200;
constexpr UINT LOGGER_COMMAND_SMALL_MS = 250;
// The Run that follows a Stop starts this long after it.
constexpr UINT RUN_AFTER_STOP_MS = 2500;

// The modeless window that shows a device search while it runs.
class IDetectionWindow {
public:
    virtual ~IDetectionWindow() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetDetected() = 0;
    virtual void BringToTop() = 0;
};

// The modeless window that follows a command list step by step.
class IStatusWindow {
public:
    virtual ~IStatusWindow() = default;
    virtual void SetMessage(const std::string& text) = 0;
    virtual void EnableClose() = 0;
    virtual void SetStepResult(int commandCode, BOOL succeeded) = 0;
    virtual void EnableResend() = 0;
    virtual void SetMode(int mode) = 0;
    virtual void AppendNewLine() = 0;
    virtual void AppendLoggerText(const std::string& text) = 0;
    virtual void BringToTop() = 0;
};

// A timer host whose ticks go to a function (the document is no timer host itself).
class CDocumentTimer : public CTimerHost {
public:
    std::function<void(UINT)> Tick;
    void OnTimer(UINT id) override
    {
        if (Tick)
            Tick(id);
    }
};
