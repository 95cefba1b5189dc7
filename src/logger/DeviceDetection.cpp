/*
 * Finds a device on the serial ports with a state machine driven by a timer. A search picks a
 * port, StartProbing opens it, sends the first probe and arms the timer, and each tick then sends
 * the next probe for the current State. State moves on when a step has used up its ticks, or is
 * set from outside through SetDetectionState when a reply is recognised. A found state leads to a
 * handler that remembers the port and mostly ends the search; a silent port leads through
 * ProbeNextPort to the next one or to SearchOver. The steps share the counter Ticks, so each
 * change of step must leave it at the value the next step expects.
 */
#include "logger/DeviceDetection.h"

#include "core/CommonHelpers.h"
#include "logger/BusyFlag.h"
#include "logger/LoggerPackets.h"
#include "logger/StatusBytes.h"
#include "platform/SerialDevice.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Both limits describe the same range, 0 to 254: IsPortAvailable refuses numbers above the first,
// and candidates must be below the second while they are still 32 bits wide.
constexpr int HIGHEST_PORT = 254;
constexpr int LAST_PORT = 255;

// A text too long for the buffer is cut, not written past its end.
std::string Format(const char* text, int number)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %d \n", text, number);
    return buffer;
}

} // namespace

CDeviceDetection::CDeviceDetection(IDetectionHost& host, CEngineWindow& window, CSerialPort& port,
                                   CStatusRecords& records, CStatusLine& lines)
    : Host(host), Window(window), Port(port), Records(records), Lines(lines)
{
    // IsPortAvailable consults both tables, so they are filled before any search can start.
    EnumerateSerialPorts(Excluded, Listed);
}

// ---------------------------------------------------------------- ports

BOOL CDeviceDetection::IsPortAvailable(WORD nPort, const std::vector<int>* present)
{
    // This check also keeps the number within the 256 entries of the two tables read next.
    if (nPort > HIGHEST_PORT)
        return FALSE;
    if (Excluded[nPort] && !Listed[nPort])
        return FALSE;
    // Only ports with a device behind them are tried: opening a phantom node can hang.
    std::vector<int> asked;
    if (!present) {
        asked = SerialDevices().PresentPorts();
        present = &asked;
    }
    if (std::find(present->begin(), present->end(), static_cast<int>(nPort)) == present->end())
        return FALSE;
    std::string error;
    // Opening is the real test, since a port that is present may be held by another program. The
    // probe is released on return, which lets the caller open the port itself.
    std::unique_ptr<ISerialDevice> probe = SerialDevices().Open(nPort, BAUD_DEFAULT, &error);
    return probe ? TRUE : FALSE;
}

// Candidates are used up from the front, and fromCandidates remembers that they were in use. With
// candidates 7 and 300 and port 7 available, the first call takes 7; the second discards 300,
// clears the flag and returns FALSE instead of going on to scan all ports. Only a call that starts
// with no candidates and a clear flag scans upwards from Scanned.
BOOL CDeviceDetection::ChooseNextPort(BYTE& fromCandidates)
{
    // The system is asked once which ports have a device, not once for each number.
    const std::vector<int> present = SerialDevices().PresentPorts();
    if (!Candidates.empty()) {
        fromCandidates = 1;
        while (!Candidates.empty()) {
            const DWORD candidate = Candidates.front();
            // Removed before it is tried, so an unavailable candidate is not met again.
            Candidates.erase(Candidates.begin());
            // A number beyond the port range must not wrap into it.
            if (candidate < LAST_PORT && IsPortAvailable(static_cast<WORD>(candidate), &present)) {
                Scanned = static_cast<WORD>(candidate);
                return TRUE;
            }
        }
    }
    // The candidates have run out: this ends the search once, and the cleared flag lets the next
    // search scan normally.
    if (fromCandidates) {
        fromCandidates = 0;
        return FALSE;
    }
    // Scanned is raised before the test, so a scan from 0 begins with port 1. It may reach 256,
    // which IsPortAvailable refuses before using it as an index; from there further calls return
    // FALSE at once.
    while (Scanned < 256) {
        ++Scanned;
        if (IsPortAvailable(Scanned, &present))
            return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------- starting a search

void CDeviceDetection::StartDetection(BOOL bQuiet)
{
    // Set before StartPortSearch, which already decides by it what to notify.
    Quiet = bQuiet ? 1 : 0;
    Active = 1;
    Ticks = 0;
    Host.RestartReceiveSide();
    Lines.Clear();
    Lines.ShowBar(Lines.Text());
    StartPortSearch();
}

// The order of the cases matters: a modem search or an established modem line comes before
// anything that closes the port, because the line runs over it.
BOOL CDeviceDetection::StartPortSearch()
{
    if (Host.ModemMode()) {
        Host.StartModemSearch();
        return TRUE;
    }
    if (Host.ModemConnected()) {
        StartProbing(PortInUse);
        return TRUE;
    }
    // IsPortAvailable tests a port by opening it, which a port still held here would normally
    // refuse.
    if (Port.IsOpen())
        Port.Close();
    if (!Quiet) {
        Lines.Clear();
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_OPEN);
    }
    // State is left as it stands on this path, and StartProbing derives the speed and the first
    // packet from it.
    if (!Candidates.empty()) {
        ProbeNextPort();
        return TRUE;
    }
    // The scan behind the last known port starts from the beginning: if port 5 was known but stays
    // silent, ports 1, 2 and so on follow, and 5 gets its turn again.
    Scanned = 0;
    CSettings* settings = Host.Settings();
    // The availability test stands last because it opens the port; the cheaper conditions spare
    // that.
    if (settings && settings->ComPortKnown && settings->ComPort >= 1 && IsPortAvailable(settings->ComPort)) {
        State = DetectionStep::SmallLoggerProbe;
        StartProbing(settings->ComPort);
        if (!Quiet) {
            // Set after StartProbing, whose own "Scanning port" text it replaces.
            Lines.SetText("Searching last known port\n");
            Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        }
    } else {
        State = DetectionStep::SmallLoggerProbe;
        ProbeNextPort();
    }
    return TRUE;
}

// When no port is left, this only sets the state and the message; the closing work is done by
// OnSearchOver on the next tick.
void CDeviceDetection::ProbeNextPort()
{
    if (ChooseNextPort(FromCandidates)) {
        StartProbing(Scanned);
        return;
    }
    State = DetectionStep::SearchOver;
    Records.Found().Connected = 0;
    if (!Quiet) {
        Lines.SetText(Records.Logger().BrisolaneMode ? "Brisolane was not found" : "Tarsenix was not found");
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    }
    if (CSettings* settings = Host.Settings()) {
        // With the flag cleared, the next search skips the last known port and scans straight
        // away.
        settings->ComPortKnown = 0;
        settings->Save();
    }
    // When no port was probed at all the tick was never armed; the search ends on its next
    // tick like any other.
    Window.Arm(TIMER_DETECTION);
}

void CDeviceDetection::OpenDetectionPort(DWORD baud)
{
    if (Port.IsOpen())
        Port.Close();
    // The speed is set while the port is closed, so that it opens at the right one.
    Port.SetBaudRate(baud);
    Port.SetOpen(TRUE);
}

// Expects State to be set already, since State decides what is sent first. Over a modem line nPort
// is not used: the port is open and keeps its speed, and the small logger step is left out.
BOOL CDeviceDetection::StartProbing(int nPort)
{
    // Whatever a previous port reported is wiped, so that it cannot be taken for an answer from
    // this one.
    Records.ResetLogger();
    Records.ResetCradle();
    FoundDevices& found = Records.Found();
    found.Brisolane = 0;
    found.Tarsenix = 0;
    found.Receiver = 0;
    found.Cradle = 0;

    Window.Arm(TIMER_SERIAL_POLL);
    // Stopped here and armed again only after the first packet is written, which gives the device
    // a full timer period to answer.
    Window.Stop(TIMER_DETECTION);

    CSettings* settings = Host.Settings();
    const bool cradleSearch = settings && settings->SearchReceiverAndCradle;
    const bool gsm = settings && settings->GsmLoggerModeOnly;
    LoggerStatusInfo& status = Records.Logger();
    if (!Host.ModemConnected()) {
        if (Port.IsOpen())
            Port.Close();
        // Only noted in memory here; RememberPort marks the port as known and saves it once a
        // device has answered.
        if (settings)
            settings->ComPort = static_cast<BYTE>(nPort);
        PortInUse = static_cast<WORD>(nPort);
        // A GSM logger is not a small logger, so this mode goes past the small logger step
        // whatever State was.
        if (gsm)
            State = cradleSearch ? DetectionStep::CradleProbe : DetectionStep::LoggerProbe;
        // This one flag picks both the speed and the first packet below, so the two always match.
        status.BrisolaneMode = State == DetectionStep::SmallLoggerProbe ? 1 : 0;
        OpenDetectionPort(status.BrisolaneMode ? BAUD_SMALL_LOGGER : gsm ? BAUD_GSM_MODEM : BAUD_DEFAULT);
        if (!Quiet)
            Lines.SetText(Format("Scanning port", nPort));
    } else {
        status.BrisolaneMode = 0;
        State = cradleSearch ? DetectionStep::CradleProbe : DetectionStep::LoggerProbe;
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_OPEN);
        Lines.Append("\n");
        Lines.Append("Scanning port");
    }
    if (!Quiet)
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);

    Ticks = 0;
    Port.WriteAll(status.BrisolaneMode ? BuildGetStatusPacket() : BuildProbePacket());
    Window.Arm(TIMER_DETECTION);
    return TRUE;
}

// ---------------------------------------------------------------- ending a search

void CDeviceDetection::CancelDetection()
{
    // While a modem is used the port belongs to the link, and closing it here would cut the line.
    if (Host.ModemConnected() || Host.ModemMode())
        return;
    // The timer goes first, so that no further tick writes to the port closed below.
    Window.Stop(TIMER_DETECTION);
    FoundDevices& found = Records.Found();
    found.Connected = 0;
    Candidates.clear();
    State = DetectionStep::Idle;
    Active = 0;
    found.Brisolane = 0;
    found.Tarsenix = 0;
    found.Cradle = 0;
    found.Receiver = 0;
    if (Port.IsOpen())
        Port.Close();
    Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_CLOSE);
    Host.RebuildSensorTypeList();
}

BOOL CDeviceDetection::EnsurePortOpen()
{
    if (Host.ModemConnected())
        return TRUE;
    if (!Port.IsOpen())
        return TRUE;
    // The port must be released before the test, which opens it itself. If it is gone, a new
    // search starts and FALSE tells the caller that the port is not ready for commands.
    Port.Close();
    if (IsPortAvailable(PortInUse)) {
        Port.SetOpen(TRUE);
        return TRUE;
    }
    StartPortSearch();
    return FALSE;
}

// ---------------------------------------------------------------- the detection tick

void CDeviceDetection::DetectionUpdate()
{
    Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
}

// The small logger steps pass true and stay silent in a quiet search; the cradle and logger steps
// pass false, so their dots appear regardless.
void CDeviceDetection::AddDetectionDot(bool skipWhenQuiet)
{
    if (skipWhenQuiet && Quiet)
        return;
    Lines.Append(".");
    DetectionUpdate();
}

void CDeviceDetection::RememberPort()
{
    CSettings* settings = Host.Settings();
    if (!settings)
        return;
    // StartProbing has already stored the port number; this flag makes the next search try that
    // port first.
    settings->ComPortKnown = 1;
    settings->Save();
}

// Common end of a successful search. Callers stop the timer and set the result text first, because
// the update sent here is what shows it. Active is cleared before the finished notification, whose
// value 1 means found.
void CDeviceDetection::FinishFound()
{
    DetectionUpdate();
    Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_DETECTED);
    Candidates.clear();
    Active = 0;
    Window.Notify(WM_DETECTION_FINISHED, 1);
}

void CDeviceDetection::OnDetectionTimer()
{
    if (TickBusy)
        return;  // a tick pumped from inside the previous one
    CBusyFlag busy(TickBusy);
    RunDetectionTick();
}

void CDeviceDetection::RunDetectionTick()
{
    // The settings are read anew on each tick, so a change during a search takes effect at the
    // next step.
    CSettings* settings = Host.Settings();
    const bool cradleSearch = settings && settings->SearchReceiverAndCradle;
    const bool gsm = settings && settings->GsmLoggerModeOnly;
    switch (State) {
    case DetectionStep::SmallLoggerProbe: OnSmallLoggerProbe(gsm, cradleSearch); break;
    case DetectionStep::SmallLoggerWakeUp: OnSmallLoggerWakeUp(); break;
    case DetectionStep::CradleProbe: OnCradleProbe(); break;
    case DetectionStep::LoggerProbe: OnLoggerProbe(cradleSearch); break;
    case DetectionStep::CradleFound: OnCradleFound(); break;
    case DetectionStep::TarsenixFound: OnTarsenixFound(); break;
    case DetectionStep::BrisolaneFound: OnBrisolaneFound(); break;
    case DetectionStep::ReceiverFound:
    case DetectionStep::WirelessFound: OnWirelessFound(cradleSearch); break;
    case DetectionStep::SearchOver: OnSearchOver(); break;
    default: break;  // no action; the modem search and idle are not the tick's
    }
}

// Ticks 1 to 3 ask for the status, and tick 4 drops to the wake-up speed and hands over to
// OnSmallLoggerWakeUp. That step returns with Ticks at 8, so one more request goes out at 9, and
// at 10 the port is tried for the other devices.
void CDeviceDetection::OnSmallLoggerProbe(bool gsm, bool cradleSearch)
{
    ++Ticks;
    if (Ticks == 4) {
        Port.SetBaudRate(BAUD_SMALL_LOGGER_STOP);
        Port.WriteAll(BuildWakeUpCommandPacket());
        State = DetectionStep::SmallLoggerWakeUp;
    } else if (Ticks >= 10) {
        // Stopping and arming restarts the period, so the probe at the new speed gets a full
        // interval before the next step writes.
        Window.Stop(TIMER_DETECTION);
        Window.Arm(TIMER_DETECTION);
        Records.Logger().BrisolaneMode = 0;
        Port.SetBaudRate(gsm ? BAUD_GSM_MODEM : BAUD_DEFAULT);
        Port.WriteAll(BuildProbePacket());
        // The following step counts from its own start; a leftover 10 would use up its attempts.
        Ticks = 0;
        State = cradleSearch ? DetectionStep::CradleProbe : DetectionStep::LoggerProbe;
    } else {
        Port.WriteAll(BuildGetStatusPacket());
        AddDetectionDot(true);
    }
}

// Runs four times, with Ticks 4 to 7 on entry. Together with the packet that OnSmallLoggerProbe
// sent, five wake-up packets go out.
void CDeviceDetection::OnSmallLoggerWakeUp()
{
    // Written before the check, so that the last packet is also handed over before the speed goes
    // back up.
    Port.WriteAll(BuildWakeUpCommandPacket());
    if (Ticks > 6) {
        Port.SetBaudRate(BAUD_SMALL_LOGGER);
        State = DetectionStep::SmallLoggerProbe;
    }
    ++Ticks;
    AddDetectionDot(true);
}

// Ten requests go out, the first right after a wake-up burst; the eleventh tick sends nothing and
// passes on to the logger step with a fresh counter.
void CDeviceDetection::OnCradleProbe()
{
    ++Ticks;
    if (Ticks == 1) {
        Port.WriteAll(CradleWakeUpBurst());
        Lines.Append("Cradle Wakeup");
    }
    if (Ticks <= 10) {
        Port.WriteAll(BuildLookForCradlePacket());
        AddDetectionDot(false);
    } else {
        Lines.Append("\n");
        State = DetectionStep::LoggerProbe;
        Ticks = 0;
    }
}

// Asks 21 times, with a wake-up burst added at ticks 5, 10, 15 and 20. Tick 22 gives up on this
// port.
void CDeviceDetection::OnLoggerProbe(bool cradleSearch)
{
    ++Ticks;
    if (Ticks <= 21) {
        Port.WriteAll(BuildGetStatusPacket());
        if (Ticks % 5 == 0) {
            Port.WriteAll(LoggerWakeUpBurst());
            Lines.Append("TarsenixWakeUp");
        }
        AddDetectionDot(false);
    } else if (cradleSearch && Records.Found().Cradle) {
        // A cradle answered but no logger in it did: the search stops on this port instead of
        // leaving the cradle for the next one.
        State = DetectionStep::SearchOver;
    } else {
        // Set before ProbeNextPort, so that the next port starts with the small logger again; if
        // no port is left, ProbeNextPort replaces it with SearchOver.
        State = DetectionStep::SmallLoggerProbe;
        ProbeNextPort();
    }
}

// A cradle does not end the search: the timer keeps running and the same port is now asked for a
// logger. Clearing the candidates and the counter gives that step its full 21 requests and no
// other ports to go to.
void CDeviceDetection::OnCradleFound()
{
    RememberPort();
    Records.Found().Cradle = 1;
    Records.Found().Connected = 1;
    Lines.Append("\n");
    DetectionUpdate();
    Candidates.clear();
    State = DetectionStep::LoggerProbe;
    Ticks = 0;
}

void CDeviceDetection::OnTarsenixFound()
{
    Window.Stop(TIMER_DETECTION);
    RememberPort();
    FoundDevices& found = Records.Found();
    found.Tarsenix = 1;
    found.Connected = 1;
    Ticks = 0;
    const LoggerStatusInfo& status = Records.Logger();
    // The device is announced by its own comment where it has one: "Lab 3" without a cradle gives
    // "Lab 3" and "was detected" on two lines. A comment that is empty after trimming, or firmware
    // 2.0, gets a general text instead.
    const std::string name = statusbytes::TrimRight(status.Comment);
    if (name.empty())
        Lines.SetText(found.Cradle ? "Cradle with a Tarsenix is connected" : "Tarsenix was detected ");
    else if (status.FirmwareVersion == 2.0)
        Lines.SetText(found.Cradle ? "Cradle with Tarsenix\nwas detected " : "Tarsenix was detected ");
    else
        Lines.SetText(found.Cradle ? "\nCradle with\n" + name : name + "\nwas detected ");
    FinishFound();
}

void CDeviceDetection::OnBrisolaneFound()
{
    Window.Stop(TIMER_DETECTION);
    RememberPort();
    Records.Found().Brisolane = 1;
    Records.Found().Connected = 1;
    Ticks = 0;
    const std::string name = statusbytes::TrimRight(Records.Logger().Comment);
    Lines.SetText(name.empty() ? "Brisolane was detected" : name + "\nwas detected ");
    // StartPortSearch sends no open notification in a quiet search, so it is made up for here,
    // before FinishFound sends the update and the result.
    if (Quiet)
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_OPEN);
    FinishFound();
}

void CDeviceDetection::OnWirelessFound(bool cradleSearch)
{
    // Without the receiver and cradle search a wireless unit is no match, and the search moves on.
    // Setting LoggerProbe makes the next port start there, without the small logger step.
    if (!cradleSearch) {
        State = DetectionStep::LoggerProbe;
        ProbeNextPort();
        return;
    }
    RememberPort();
    Records.Found().Connected = 1;
    const BYTE kind = Records.Wireless().UnitKind;
    // The unit kind counts only in the WirelessFound state; ReceiverFound always reads as a
    // receiver. In WirelessFound, a kind that is neither transmitter nor receiver is shown as a
    // repeater.
    if (State == DetectionStep::WirelessFound && kind == WIRELESS_TRANSMITTER)
        Lines.SetText("Transmitter was detected ");
    else if (State == DetectionStep::WirelessFound && kind != WIRELESS_RECEIVER)
        Lines.SetText("Repeater was detected");
    else
        Lines.SetText("Receiver was detected");
    Window.Stop(TIMER_DETECTION);
    FinishFound();
}

// Ends a search in which no logger answered. The result stays 0 unless a cradle was found, and it
// decides both whether the status bar is updated and whether the port is closed.
void CDeviceDetection::OnSearchOver()
{
    Window.Stop(TIMER_DETECTION);
    WPARAM result = 0;
    FoundDevices& found = Records.Found();
    // Tested before the cradle, so a search that ended in small logger mode reports that device as
    // missing.
    if (Records.Logger().BrisolaneMode) {
        found.Connected = 0;
        Lines.SetText("Brisolane was not found");
    } else if (!found.Cradle) {
        found.Connected = 0;
        Lines.SetText("Tarsenix was not found");
    } else {
        Lines.SetText("Cradle was found");
        result = 1;
    }
    // The status bar may still show what was written while the search ran: a search that
    // found nothing leaves its result there.
    if (!result)
        Lines.ShowBar(Lines.Text());
    Window.Notify(WM_DETECTION_FINISHED, result);
    DetectionUpdate();
    // A cradle that answered is reported found: its port stays open for the commands that
    // follow.
    if (!result && !Host.ModemConnected() && Port.IsOpen())
        Port.Close();
    Candidates.clear();
    Active = 0;
    // Rebuilt last, when the record of what was found is settled.
    Host.RebuildSensorTypeList();
}
