// Device detection: the search over the serial ports and the probe sequence run on each
// port by the 250 ms detection tick. Replies are recognised by the frame parser, which
// moves DetectionState to a found state; the next tick records the device, remembers the
// port in the settings and reports to the communication view.
#include "logger/Tarsenix.h"

#include "logger/BusyFlag.h"
#include "logger/CommView.h"
#include "logger/LoggerPackets.h"
#include "logger/SampleConversion.h"
#include "logger/StatusBytes.h"
#include "platform/SerialDevice.h"
#include "storage/Settings.h"

#include <cstdio>

namespace {

// Detection states that only the tick sets.
constexpr WORD DETECTION_LOGGER_PROBE = 3;
constexpr WORD DETECTION_CRADLE_PROBE = 4;
constexpr WORD DETECTION_SMALL_LOGGER_WAKE_UP = 9;
// A tick that finds a state above this value does nothing, so a new state with a higher number
// needs this raised as well as its own case.
constexpr WORD DETECTION_HIGHEST_HANDLED = 10;

constexpr int LAST_PORT = 255;

// Longer text is cut to fit the buffer. With "Scanning port" and 7 the result is "Scanning port 7
// " and a line break.
std::string Format(const char* text, int number)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %d \n", text, number);
    return buffer;
}

} // namespace

// ---------------------------------------------------------------- starting a search

void CTarsenix::StartDetection(CCommView* pNotifyWnd)
{
    SetNotifyWnd(pNotifyWnd);
    StartDetection(FALSE);
}

void CTarsenix::StartDetection(BOOL bQuiet)
{
    QuietDetection = bQuiet ? 1 : 0;
    DetectionActive = 1;
    DetectionTicks = 0;
    Parser.RestartForDetection();
    SampleMemory.ResetForDetection();
    Lines.Clear();
    ShowStatusBar(Lines.Text());
    StartPortSearch();
}

// Picks where the search begins, in this order: the modem, the port of a live modem connection,
// the candidate list, the port remembered in the settings, and last the scan upward from port 1.
// The probing itself then runs on the detection tick.
BOOL CTarsenix::StartPortSearch()
{
    if (ModemMode) {
        StartModemSearch();
        return TRUE;
    }
    if (ModemConnected) {
        StartProbing(CurrentPort);
        return TRUE;
    }
    if (SerialPort.IsOpen())
        SerialPort.Close();
    if (!QuietDetection) {
        Lines.Clear();
        Notify(WM_DETECTION_PROGRESS, DETECT_DLG_OPEN);
    }
    if (!CandidatePorts.empty()) {
        ProbeNextPort();
        return TRUE;
    }
    // ChooseNextPort adds one before it tests, so 0 makes port 1 the first of the scan. The
    // remembered port does not move this counter: if port 5 is tried first and stays silent, the
    // scan starts at 1 and comes to 5 again.
    ScanPort = 0;
    if (Settings && Settings->ComPortKnown && Settings->ComPort >= 1 && IsPortAvailable(Settings->ComPort)) {
        // The state must be set before StartProbing, which derives BrisolaneMode and the baud rate
        // from it.
        DetectionState = DETECTION_SMALL_LOGGER_PROBE;
        StartProbing(Settings->ComPort);
        if (!QuietDetection) {
            Lines.SetText("Searching last known port\n");
            Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        }
    } else {
        DetectionState = DETECTION_SMALL_LOGGER_PROBE;
        ProbeNextPort();
    }
    return TRUE;
}

// Leaves the chosen port in ScanPort and returns TRUE, or returns FALSE when the search has run
// out of ports. fromCandidates persists between calls and tells a search over the candidate list
// from a full scan.
BOOL CTarsenix::ChooseNextPort(BYTE& fromCandidates)
{
    // The system is asked once which ports have a device, not once for each number.
    const std::vector<int> present = SerialDevices().PresentPorts();
    if (!CandidatePorts.empty()) {
        fromCandidates = 1;
        while (!CandidatePorts.empty()) {
            // The candidate leaves the list before it is checked, so an absent port is skipped and
            // none is tried twice.
            const DWORD candidate = CandidatePorts.front();
            CandidatePorts.erase(CandidatePorts.begin());
            // A number beyond the port range must not wrap into it.
            if (candidate < LAST_PORT && IsPortAvailable(static_cast<WORD>(candidate), &present)) {
                ScanPort = static_cast<WORD>(candidate);
                return TRUE;
            }
        }
    }
    // A search that began with candidates ends when they run out; it does not go on to the full
    // scan.
    if (fromCandidates) {
        fromCandidates = 0;
        return FALSE;
    }
    // ScanPort keeps its place between calls: after a silent port 3 the next call begins with 4.
    while (ScanPort < 256) {
        ++ScanPort;
        if (IsPortAvailable(ScanPort, &present))
            return TRUE;
    }
    return FALSE;
}

// Goes on to the next port, or closes the search when there is none. The closing work is left to
// the tick, which finds DETECTION_SEARCH_OVER.
void CTarsenix::ProbeNextPort()
{
    if (ChooseNextPort(PortFromCandidates)) {
        StartProbing(ScanPort);
        return;
    }
    DetectionState = DETECTION_SEARCH_OVER;
    Records.Found().Connected = 0;
    if (!QuietDetection) {
        Lines.SetText(Records.Logger().BrisolaneMode ? "Brisolane was not found" : "Tarsenix was not found");
        Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    }
    if (Settings) {
        // StartProbing has overwritten ComPort with each port it tried, so the number no longer
        // names a port where a device answered. With the flag cleared, the next search does not
        // start from it.
        Settings->ComPortKnown = 0;
        Settings->Save();
    }
    // When no port was probed at all the tick was never armed; the search ends on its next
    // tick like any other.
    ArmTimer(TIMER_DETECTION);
}

void CTarsenix::OpenDetectionPort(DWORD baud)
{
    if (SerialPort.IsOpen())
        SerialPort.Close();
    SerialPort.SetBaudRate(baud);
    SerialPort.SetOpen(TRUE);
}

// Prepares one port and sends the first packet; the tick does the rest. On a serial port the
// caller must have set DetectionState, because the small-logger phase runs only if it is
// DETECTION_SMALL_LOGGER_PROBE.
BOOL CTarsenix::StartProbing(int nPort)
{
    ResetLoggerStatus();
    ResetCradleStatus();
    Records.Found().Brisolane = 0;
    Records.Found().Tarsenix = 0;
    Records.Found().Receiver = 0;
    Records.Found().Cradle = 0;

    ArmTimer(TIMER_SERIAL_POLL);
    // The tick stays off while the port and the state change, and is armed again once the first
    // packet is written.
    StopTimer(TIMER_DETECTION);

    const bool cradleSearch = Settings && Settings->SearchReceiverAndCradle;
    const bool gsm = Settings && Settings->GsmLoggerModeOnly;
    if (!ModemConnected) {
        if (SerialPort.IsOpen())
            SerialPort.Close();
        // This changes the settings in memory; RememberPort or a failed search saves them.
        if (Settings)
            Settings->ComPort = static_cast<BYTE>(nPort);
        CurrentPort = static_cast<WORD>(nPort);
        // In GSM mode the small-logger phase is left out. This has to come before BrisolaneMode is
        // derived from the state below.
        if (gsm)
            DetectionState = cradleSearch ? DETECTION_CRADLE_PROBE : DETECTION_LOGGER_PROBE;
        Records.Logger().BrisolaneMode = DetectionState == DETECTION_SMALL_LOGGER_PROBE ? 1 : 0;
        OpenDetectionPort(Records.Logger().BrisolaneMode ? BAUD_SMALL_LOGGER : gsm ? BAUD_GSM_MODEM : BAUD_DEFAULT);
        if (!QuietDetection)
            Lines.SetText(Format("Scanning port", nPort));
    } else {
        // Over a modem connection the port is neither closed nor reopened and its rate stays as it
        // is, so the small-logger phase, which needs other rates, is skipped.
        Records.Logger().BrisolaneMode = 0;
        DetectionState = cradleSearch ? DETECTION_CRADLE_PROBE : DETECTION_LOGGER_PROBE;
        Notify(WM_DETECTION_PROGRESS, DETECT_DLG_OPEN);
        Lines.Append("\n");
        Lines.Append("Scanning port");
    }
    if (!QuietDetection)
        Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);

    DetectionTicks = 0;
    // The first packet goes out at once, so a reply may already be there when the first tick
    // comes.
    WriteBytes(Records.Logger().BrisolaneMode ? BuildGetStatusPacket() : BuildProbePacket());
    ArmTimer(TIMER_DETECTION);
    return TRUE;
}

// ---------------------------------------------------------------- ending a search

void CTarsenix::CancelDetection()
{
    // A search over a modem is not cancelled here; the call then changes nothing.
    if (ModemConnected || ModemMode)
        return;
    StopTimer(TIMER_DETECTION);
    Records.Found().Connected = 0;
    // Ports left in the list would be the first ones tried by the next search.
    CandidatePorts.clear();
    DetectionState = DETECTION_IDLE;
    DetectionActive = 0;
    Records.Found().Brisolane = 0;
    Records.Found().Tarsenix = 0;
    Records.Found().Cradle = 0;
    Records.Found().Receiver = 0;
    if (SerialPort.IsOpen())
        SerialPort.Close();
    Notify(WM_DETECTION_PROGRESS, DETECT_DLG_CLOSE);
    RebuildSensorTypeList();
}

BOOL CTarsenix::EnsurePortOpen()
{
    if (ModemConnected)
        return TRUE;
    if (!SerialPort.IsOpen())
        return TRUE;
    SerialPort.Close();
    // The port is closed before this check. If its device is still present it is opened again with
    // the same settings object.
    if (IsPortAvailable(CurrentPort)) {
        SerialPort.SetOpen(TRUE);
        return TRUE;
    }
    // The device has gone from this port, so a new search starts at once. FALSE tells
    // SendCommandList not to start; the queued commands stay in the queue.
    StartPortSearch();
    return FALSE;
}

// ---------------------------------------------------------------- the detection tick

void CTarsenix::DetectionUpdate()
{
    Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
}

// The small-logger states pass true and stay silent in a quiet search. The cradle and logger
// probes pass false and add their dots in any case.
void CTarsenix::AddDetectionDot(bool skipWhenQuiet)
{
    if (skipWhenQuiet && QuietDetection)
        return;
    Lines.Append(".");
    DetectionUpdate();
}

// The port number itself was put into the settings by StartProbing, so the flag and the save are
// enough.
void CTarsenix::RememberPort()
{
    if (!Settings)
        return;
    Settings->ComPortKnown = 1;
    Settings->Save();
}

// Common end of the found states. The caller must have stopped the tick and set the result text
// first. DetectionActive is already 0 when WM_DETECTION_FINISHED goes out.
void CTarsenix::FinishFound()
{
    DetectionUpdate();
    Notify(WM_DETECTION_PROGRESS, DETECT_DLG_DETECTED);
    CandidatePorts.clear();
    DetectionActive = 0;
    Notify(WM_DETECTION_FINISHED, 1);
}

void CTarsenix::OnDetectionTimer()
{
    if (DetectionTickBusy)
        return;  // a tick pumped from inside the previous one
    CBusyFlag busy(DetectionTickBusy);
    RunDetectionTick();
}

// One step of the state machine. A silent serial port normally passes through the small-logger
// probe with its wake-up, then the cradle probe if the settings ask for it, then the logger probe,
// and then the next port is taken. DetectionTicks counts the ticks within a phase, so each change
// to a new phase resets it.
void CTarsenix::RunDetectionTick()
{
    const bool cradleSearch = Settings && Settings->SearchReceiverAndCradle;
    const bool gsm = Settings && Settings->GsmLoggerModeOnly;
    if (DetectionState > DETECTION_HIGHEST_HANDLED)
        return;

    switch (DetectionState) {
    case DETECTION_SMALL_LOGGER_PROBE:
        ++DetectionTicks;
        // Ticks 1 to 3 ask for the status and tick 4 switches to the wake-up at its own rate. The
        // wake-up state carries the same counter on to 8, tick 9 asks once more, and tick 10 gives
        // the small logger up: ten ticks, or about 2.5 seconds.
        if (DetectionTicks == 4) {
            SerialPort.SetBaudRate(BAUD_SMALL_LOGGER_STOP);
            WriteBytes(BuildWakeUpCommandPacket());
            DetectionState = DETECTION_SMALL_LOGGER_WAKE_UP;
        } else if (DetectionTicks >= 10) {
            // Stopping and arming the timer starts its period afresh, so the probe packet below
            // gets a full one for its reply.
            StopTimer(TIMER_DETECTION);
            ArmTimer(TIMER_DETECTION);
            Records.Logger().BrisolaneMode = 0;
            SerialPort.SetBaudRate(gsm ? BAUD_GSM_MODEM : BAUD_DEFAULT);
            WriteBytes(BuildProbePacket());
            DetectionTicks = 0;
            DetectionState = cradleSearch ? DETECTION_CRADLE_PROBE : DETECTION_LOGGER_PROBE;
        } else {
            WriteBytes(BuildGetStatusPacket());
            AddDetectionDot(true);
        }
        break;

    case DETECTION_SMALL_LOGGER_WAKE_UP:
        WriteBytes(BuildWakeUpCommandPacket());
        // The state is entered with the counter at 4, so it runs for 4, 5, 6 and 7. On the last of
        // these the normal rate returns before the status is asked for again.
        if (DetectionTicks > 6) {
            SerialPort.SetBaudRate(BAUD_SMALL_LOGGER);
            DetectionState = DETECTION_SMALL_LOGGER_PROBE;
        }
        ++DetectionTicks;
        AddDetectionDot(true);
        break;

    case DETECTION_CRADLE_PROBE:
        ++DetectionTicks;
        // The burst goes out once, ahead of the first of ten look-for-cradle packets. Tick 11
        // sends nothing and moves on to the logger.
        if (DetectionTicks == 1) {
            WriteBytes(CradleWakeUpBurst());
            Lines.Append("Cradle Wakeup");
        }
        if (DetectionTicks <= 10) {
            WriteBytes(BuildLookForCradlePacket());
            AddDetectionDot(false);
        } else {
            Lines.Append("\n");
            DetectionState = DETECTION_LOGGER_PROBE;
            DetectionTicks = 0;
        }
        break;

    case DETECTION_LOGGER_PROBE:
        ++DetectionTicks;
        // The status is asked for on 21 ticks, with a wake-up burst added on ticks 5, 10, 15 and
        // 20. Tick 22 gives the port up after about 5.5 seconds.
        if (DetectionTicks <= 21) {
            WriteBytes(BuildGetStatusPacket());
            if (DetectionTicks % 5 == 0) {
                WriteBytes(LoggerWakeUpBurst());
                Lines.Append("TarsenixWakeUp");
            }
            AddDetectionDot(false);
        } else if (cradleSearch && Records.Found().Cradle) {
            // The cradle answered but no logger in it did. The search ends on this port, and the
            // next tick reports the cradle as found.
            DetectionState = DETECTION_SEARCH_OVER;
        } else {
            // Set before ProbeNextPort so that the next port starts with the small-logger phase
            // again.
            DetectionState = DETECTION_SMALL_LOGGER_PROBE;
            ProbeNextPort();
        }
        break;

    case DETECTION_CRADLE_FOUND:
        RememberPort();
        Records.Found().Cradle = 1;
        Records.Found().Connected = 1;
        Lines.Append("\n");
        DetectionUpdate();
        // The search stays on this port from here on. The tick keeps running and the counter
        // starts at 0, so the logger in the cradle gets its full number of tries.
        CandidatePorts.clear();
        DetectionState = DETECTION_LOGGER_PROBE;
        DetectionTicks = 0;
        break;

    case DETECTION_TARSENIX_FOUND: {
        StopTimer(TIMER_DETECTION);
        RememberPort();
        Records.Found().Tarsenix = 1;
        Records.Found().Connected = 1;
        DetectionTicks = 0;
        const std::string name = statusbytes::TrimRight(Records.Logger().Comment);
        if (name.empty())
            Lines.SetText(Records.Found().Cradle ? "Cradle with a Tarsenix is connected" : "Tarsenix was detected ");
        else if (Records.Logger().FirmwareVersion == 2.0)
            Lines.SetText(Records.Found().Cradle ? "Cradle with Tarsenix\nwas detected " : "Tarsenix was detected ");
        else
            Lines.SetText(Records.Found().Cradle ? "\nCradle with\n" + name : name + "\nwas detected ");
        FinishFound();
        break;
    }

    case DETECTION_BRISOLANE_FOUND: {
        StopTimer(TIMER_DETECTION);
        RememberPort();
        Records.Found().Brisolane = 1;
        Records.Found().Connected = 1;
        DetectionTicks = 0;
        const std::string name = statusbytes::TrimRight(Records.Logger().Comment);
        Lines.SetText(name.empty() ? "Brisolane was detected" : name + "\nwas detected ");
        // A quiet search has not opened the dialog, so it is opened here before FinishFound sends
        // the result to it.
        if (QuietDetection)
            Notify(WM_DETECTION_PROGRESS, DETECT_DLG_OPEN);
        FinishFound();
        break;
    }

    case DETECTION_RECEIVER_FOUND:
    case DETECTION_WIRELESS_FOUND:
        // Without the receiver and cradle option, a wireless unit counts as a port without a
        // logger and the search goes on.
        if (!cradleSearch) {
            DetectionState = DETECTION_LOGGER_PROBE;
            ProbeNextPort();
            break;
        }
        RememberPort();
        Records.Found().Connected = 1;
        if (DetectionState == DETECTION_WIRELESS_FOUND && Records.Wireless().UnitKind == WIRELESS_TRANSMITTER)
            Lines.SetText("Transmitter was detected ");
        else if (DetectionState == DETECTION_WIRELESS_FOUND && Records.Wireless().UnitKind != WIRELESS_RECEIVER)
            Lines.SetText("Repeater was detected");
        else
            Lines.SetText("Receiver was detected");
        StopTimer(TIMER_DETECTION);
        FinishFound();
        break;

    case DETECTION_SEARCH_OVER: {
        StopTimer(TIMER_DETECTION);
        WPARAM result = 0;
        if (Records.Logger().BrisolaneMode) {
            Records.Found().Connected = 0;
            Lines.SetText("Brisolane was not found");
        } else if (!Records.Found().Cradle) {
            Records.Found().Connected = 0;
            Lines.SetText("Tarsenix was not found");
        } else {
            Lines.SetText("Cradle was found");
            result = 1;
        }
        // The status bar may still show what was written while the search ran: a search that
        // found nothing leaves its result there.
        if (!result)
            ShowStatusBar(Lines.Text());
        Notify(WM_DETECTION_FINISHED, result);
        DetectionUpdate();
        // A cradle that answered is reported found: its port stays open for the commands
        // that follow.
        if (!result && !ModemConnected && SerialPort.IsOpen())
            SerialPort.Close();
        CandidatePorts.clear();
        DetectionActive = 0;
        RebuildSensorTypeList();
        break;
    }

    default:
        break;  // state 2: no action
    }
}
