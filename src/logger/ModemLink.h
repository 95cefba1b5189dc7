#pragma once
// The modem link: finding a Hayes-command modem on the serial ports, dialling the number the
// user entered, running logger detection over the connected line, and hanging up. Both
// procedures are state machines on their own 250 ms timers; while one runs (ModemMode),
// the receive poll hands the received bytes to ParseModemReplies instead of the frame
// parser.
//
// The link owns its two state machines, their counters and the state of Connect To Modem
// and Disconnect Modem. It searches the ports through detection, whose port choice it
// shares, and reads the replies from the receive ring.
#include "logger/DeviceDetection.h"
#include "logger/EngineWindow.h"
#include "logger/FrameParser.h"
#include "logger/SerialPort.h"
#include "logger/StatusLine.h"
#include "logger/StatusRecords.h"
#include "platform/Types.h"

#include <string>

class CSettings;

// States of the dial state machine (0: no dial).
enum class ModemStep : WORD {
    None = 0,
    Probe = 11,
    Answered = 12,
    NotFound = 13,
    Dial = 14,
    Connected = 15,
    Failed = 16,
    WaitConnect = 19,
};

// States of the hang-up state machine (0: no hang-up).
enum class HangUpStep : WORD {
    None = 0,
    Escape = 17,
    HangUp = 18,
};

class IModemHost {
public:
    virtual ~IModemHost() = default;
    virtual CSettings* Settings() const = 0;
    // The sensor types the set-up offers, rebuilt after a failed link.
    virtual void RebuildSensorTypeList() = 0;
};

class CModemLink {
public:
    CModemLink(IModemHost& host, CEngineWindow& window, CSerialPort& port, CStatusRecords& records, CStatusLine& lines,
               CDeviceDetection& detection, CFrameParser& parser);
    CModemLink(const CModemLink&) = delete;
    CModemLink& operator=(const CModemLink&) = delete;

    // ---- state
    // A modem search, dial or hang-up runs.
    BYTE ModemMode() const { return Mode; }
    void SetModemMode(BYTE mode) { Mode = mode; }
    // The modem line is up.
    BYTE ModemConnected() const { return LineUp; }
    ModemStep ModemState() const { return State; }
    WORD ModemTicks() const { return Ticks; }
    HangUpStep HangUpState() const { return HangUp; }
    WORD HangUpTicks() const { return HangUpCount; }
    WORD HangUpRetries() const { return Retries; }
    // The last port of the modem search came from the candidate ports.
    BYTE ModemPortFromCandidates() const { return FromCandidates; }
    // Connect To Modem and Disconnect Modem of the main frame, as the link sets them.
    BYTE ConnectModemEnabled() const { return ConnectEnabled; }
    BYTE DisconnectModemEnabled() const { return DisconnectEnabled; }

    // ---- the search and the dial
    void StartModemSearch();
    void ProbeNextModemPort();
    BOOL StartModemProbe(WORD nPort);
    void StopModemDial();
    // ---- the hang-up
    void StartModemHangUp();
    void StopModemHangUp();
    // ---- the replies: "OK", "NO CARRIER", "CONNECT 96"; anything else dropped byte by byte
    void ParseModemReplies();
    // ---- the ticks
    void OnModemTimer();
    void OnModemHangUpTimer();

    // TRUE for a phone number that may go into the dial command: one or more digits.
    static BOOL IsDialableNumber(const std::string& number);

private:
    friend class CEngineInternals;

    void RunModemTick();
    void RunHangUpTick();
    void ModemDialFailed(const std::string& text);
    void ReopenModemPort();
    void WriteText(const std::string& text);

    IModemHost& Host;
    CEngineWindow& Window;
    CSerialPort& Port;
    CStatusRecords& Records;
    CStatusLine& Lines;
    CDeviceDetection& Detection;
    CFrameParser& Parser;

    BYTE Mode = 0;
    BYTE LineUp = 0;
    ModemStep State = ModemStep::None;
    WORD Ticks = 0;
    HangUpStep HangUp = HangUpStep::None;
    WORD HangUpCount = 0;
    WORD Retries = 0;
    BYTE FromCandidates = 0;
    bool TickBusy = false;
    bool HangUpBusy = false;
    BYTE ConnectEnabled = 1;
    BYTE DisconnectEnabled = 0;
};
