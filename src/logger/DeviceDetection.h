#pragma once
// Device detection: the search over the serial ports and the probe sequence run on each
// port by the 250 ms detection tick (first the small logger at 38400 baud with its own
// wake-up at 600 baud, then the cradle when enabled, then the logger with its wake-up
// bursts). Replies are recognised by the frame parser, whose handlers move the detection
// state to a found state; the next tick records the device, remembers the port in the
// settings and reports to the communication view.
//
// Detection owns its state, the tick counter, the candidate ports, the port it scanned
// last and the port in use, and the port list's exclusions. The port, the timers and the
// notifications, the records and the status line are the engine's parts it is given; the
// modem link and the receive side are reached through IDetectionHost.
#include "logger/EngineWindow.h"
#include "logger/SerialPort.h"
#include "logger/StatusLine.h"
#include "logger/StatusRecords.h"
#include "platform/Types.h"

#include <array>
#include <vector>

class CSettings;

// States of the detection state machine.
enum class DetectionStep : WORD {
    SearchOver = 0,           // search over, nothing (or only a cradle) found
    TarsenixFound = 1,        // a logger status arrived (the parser sets it)
    NoAction = 2,
    LoggerProbe = 3,
    CradleProbe = 4,
    CradleFound = 5,          // the parser sets it
    ReceiverFound = 6,        // the parser sets it
    WirelessFound = 7,        // the parser sets it
    SmallLoggerProbe = 8,     // at 38400 baud; also set by a port arrival and by E5 A5 7C
    SmallLoggerWakeUp = 9,    // at 600 baud
    BrisolaneFound = 10,      // the parser sets it
    ModemSearch = 11,         // the modem link's search
    Idle = 13,                // after CancelDetection
};

class IDetectionHost {
public:
    virtual ~IDetectionHost() = default;
    virtual CSettings* Settings() const = 0;
    // A modem search, dial or hang-up runs; the modem line is up.
    virtual bool ModemMode() const = 0;
    virtual bool ModemConnected() const = 0;
    virtual void StartModemSearch() = 0;
    // A search starts: the parser hunts again with no parse running, and the download is
    // no longer done.
    virtual void RestartReceiveSide() = 0;
    // The sensor types the set-up offers, rebuilt for what was found.
    virtual void RebuildSensorTypeList() = 0;
};

class CDeviceDetection {
public:
    CDeviceDetection(IDetectionHost& host, CEngineWindow& window, CSerialPort& port, CStatusRecords& records,
                     CStatusLine& lines);
    CDeviceDetection(const CDeviceDetection&) = delete;
    CDeviceDetection& operator=(const CDeviceDetection&) = delete;

    // ---- state
    DetectionStep DetectionState() const { return State; }
    void SetDetectionState(DetectionStep state) { State = state; }
    int DetectionTicks() const { return Ticks; }
    BYTE DetectionActive() const { return Active; }
    void EndDetection() { Active = 0; }
    // The running search sends no detection notifications.
    BYTE QuietDetection() const { return Quiet; }
    // Ports to search first (in order); a search that took them searches nothing else.
    const std::vector<DWORD>& CandidatePorts() const { return Candidates; }
    void AddCandidatePort(DWORD port) { Candidates.push_back(port); }
    void ClearCandidatePorts() { Candidates.clear(); }
    // The last port of the search came from the candidates; kept from one search to the
    // next, cleared when the candidates are used up.
    BYTE PortFromCandidates() const { return FromCandidates; }
    // The port in use and the port the search took last.
    WORD CurrentPort() const { return PortInUse; }
    void SetCurrentPort(WORD port) { PortInUse = port; }
    WORD ScanPort() const { return Scanned; }
    void RestartScan() { Scanned = 0; }
    // Ports the port list excludes and lists (by COM number).
    const std::array<BYTE, 256>& ExcludedPorts() const { return Excluded; }
    const std::array<BYTE, 256>& ListedPorts() const { return Listed; }

    // ---- the search
    // A new search; a quiet one sends no detection notifications.
    void StartDetection(BOOL bQuiet);
    // The candidate ports alone when there are any; else the last known port, then every
    // available port from 1 up. In modem mode the modem search instead.
    BOOL StartPortSearch();
    // The next port of the search, or the end of the search ("... was not found").
    void ProbeNextPort();
    // Opens the port (not over a modem line) and starts the probe sequence on it.
    BOOL StartProbing(int nPort);
    // Work offline: the search stops and the port is closed (nothing while a modem link is used).
    void CancelDetection();
    // Before a command list: reopens the port; FALSE, and a new search, when it vanished.
    BOOL EnsurePortOpen();
    // The next available port above ScanPort, or the next candidate; FALSE: none left.
    // fromCandidates: the search's own flag that its last port came from the candidates.
    BOOL ChooseNextPort(BYTE& fromCandidates);
    // FALSE above 254 and for a port the port list excludes without listing it (neither
    // touches the system); FALSE for a port the port table does not show present; else
    // TRUE when the port can be opened (it is closed again at once).
    // present: the ports with a device behind them, when the caller has asked already.
    BOOL IsPortAvailable(WORD nPort, const std::vector<int>* present = nullptr);

    // ---- the tick
    void OnDetectionTimer();

private:
    friend class CEngineInternals;

    // Port opened for detection at the speed of the device kind being probed.
    void OpenDetectionPort(DWORD baud);
    void DetectionUpdate();
    void AddDetectionDot(bool skipWhenQuiet);
    void RememberPort();
    void FinishFound();
    void RunDetectionTick();
    void OnSmallLoggerProbe(bool gsm, bool cradleSearch);
    void OnSmallLoggerWakeUp();
    void OnCradleProbe();
    void OnLoggerProbe(bool cradleSearch);
    void OnCradleFound();
    void OnTarsenixFound();
    void OnBrisolaneFound();
    void OnWirelessFound(bool cradleSearch);
    void OnSearchOver();

    IDetectionHost& Host;
    CEngineWindow& Window;
    CSerialPort& Port;
    CStatusRecords& Records;
    CStatusLine& Lines;

    DetectionStep State = DetectionStep::SearchOver;
    int Ticks = 0;
    BYTE Active = 0;
    BYTE Quiet = 0;
    bool TickBusy = false;
    std::vector<DWORD> Candidates;
    BYTE FromCandidates = 0;
    WORD PortInUse = 0;
    WORD Scanned = 0;
    std::array<BYTE, 256> Excluded{};
    std::array<BYTE, 256> Listed{};
};
