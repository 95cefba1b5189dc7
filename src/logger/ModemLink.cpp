/*
 * Searches the serial ports for a modem that answers "AT" with "OK", dials the stored number and
 * later takes the line down. Two timers drive two state machines: a tick sends a command or counts
 * time, and ParseModemReplies moves State or HangUp on for the next tick to act on. Both machines
 * share Mode, the port and the parser's BytesNeeded, so each start sets Mode and BytesNeeded
 * again. A dial ends either in Detection.StartProbing over the open line or in ModemDialFailed,
 * which closes the port and ends detection.
 */
#include "logger/ModemLink.h"

#include "logger/BusyFlag.h"
#include "platform/Prompts.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

constexpr WORD PROBE_TICKS = 15;          // a port gets 16 ticks to answer "OK"
constexpr WORD CONNECT_TICKS = 150;       // 37.5 s for "CONNECT 96"
constexpr WORD ESCAPE_TICKS = 6;          // seven ticks for the "OK" to the escape
constexpr WORD HANG_UP_TICKS = 4;         // five ticks for the "OK" to "ATH"
constexpr WORD HANG_UP_RETRIES = 4;       // six attempts in all

const char* const REPLY_OK = "OK";
const char* const REPLY_NO_CARRIER = "NO CARRIER";
const char* const REPLY_CONNECT = "CONNECT 96";

} // namespace

CModemLink::CModemLink(IModemHost& host, CEngineWindow& window, CSerialPort& port, CStatusRecords& records,
                       CStatusLine& lines, CDeviceDetection& detection, CFrameParser& parser)
    : Host(host), Window(window), Port(port), Records(records), Lines(lines), Detection(detection), Parser(parser)
{
}

BOOL CModemLink::IsDialableNumber(const std::string& number)
{
    // An empty number is refused here because the loop below would let it pass. "030123" is
    // accepted, "+4930" is not.
    if (number.empty())
        return FALSE;
    for (char c : number) {
        if (c < '0' || c > '9')
            return FALSE;
    }
    return TRUE;
}

void CModemLink::WriteText(const std::string& text)
{
    // Adds no line end, so callers put "\r\n" after a command; the escape goes without one.
    Port.WriteAll(std::vector<BYTE>(text.begin(), text.end()));
}

// ---------------------------------------------------------------- modem search

void CModemLink::StartModemSearch()
{
    if (Port.IsOpen())
        Port.Close();
    Lines.Clear();
    Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_OPEN);
    // Ports already in the candidate list are tried first, and the scan is then not restarted.
    if (!Detection.CandidatePorts().empty()) {
        ProbeNextModemPort();
        return;
    }
    Detection.RestartScan();
    Detection.SetDetectionState(DetectionStep::ModemSearch);
    CSettings* settings = Host.Settings();
    if (settings && settings->ComPortKnown && settings->ComPort >= 1 && Detection.IsPortAvailable(settings->ComPort)) {
        StartModemProbe(settings->ComPort);
        // Set after StartModemProbe, whose own "Scanning port" text would otherwise replace this
        // one.
        Lines.SetText("Searching last known port\n");
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    } else {
        ProbeNextModemPort();
    }
}

void CModemLink::ProbeNextModemPort()
{
    if (Detection.ChooseNextPort(FromCandidates)) {
        StartModemProbe(Detection.ScanPort());
        return;
    }
    // No port is left; the next dial tick finds NotFound and finishes through ModemDialFailed.
    State = ModemStep::NotFound;
    Records.Found().Connected = 0;
    Lines.SetText("Modem was not found");
    Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    if (CSettings* settings = Host.Settings()) {
        // Keeps a later search from starting with the port that the last probe stored.
        settings->ComPortKnown = 0;
        settings->Save();
    }
    // With no port at all the dial timer was never armed; its next tick ends the link.
    Window.Arm(TIMER_MODEM_DIAL);
}

BOOL CModemLink::StartModemProbe(WORD nPort)
{
    Window.Arm(TIMER_SERIAL_POLL);
    // The dial timer stands still while the port changes and is armed again after the first "AT".
    Window.Stop(TIMER_MODEM_DIAL);
    Mode = 1;
    if (Port.IsOpen())
        Port.Close();
    // Stored before the modem has answered; the Connected step later reads the port from here.
    if (CSettings* settings = Host.Settings())
        settings->ComPort = static_cast<BYTE>(nPort);
    Detection.SetCurrentPort(nPort);
    Port.SetBaudRate(BAUD_GSM_MODEM);
    Port.SetOpenRaisingDtrRts(TRUE);
    char text[64];
    std::snprintf(text, sizeof text, "%s %d \n", "Scanning port", static_cast<int>(nPort));
    Lines.SetText(text);
    Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    Ticks = 0;
    State = ModemStep::Probe;
    // A dial leaves this at 10, which would keep a lone "OK" waiting in the ring.
    Parser.SetBytesNeeded(1);
    WriteText("AT\r\n");
    Window.Arm(TIMER_MODEM_DIAL);
    return TRUE;
}

void CModemLink::StopModemDial()
{
    // Clearing Mode ends the loop in ParseModemReplies and gives received bytes back to the frame
    // parser. State keeps its last value.
    Mode = 0;
    Window.Stop(TIMER_MODEM_DIAL);
}

// ---------------------------------------------------------------- hang-up

void CModemLink::StartModemHangUp()
{
    LineUp = 0;
    if (!Port.IsOpen())
        Port.SetOpenRaisingDtrRts(TRUE);
    HangUp = HangUpStep::Escape;
    Parser.SetBytesNeeded(1);
    Mode = 1;
    // A zero count tells the first tick to send the escape.
    HangUpCount = 0;
    Retries = 0;
    Window.Arm(TIMER_MODEM_HANGUP);
    ConnectEnabled = 1;
}

void CModemLink::StopModemHangUp()
{
    Mode = 0;
    Window.Stop(TIMER_MODEM_HANGUP);
}

void CModemLink::ReopenModemPort()
{
    // The escape step lowered DTR, so it is raised again before the port is closed and reopened.
    Port.SetDtr(TRUE);
    Port.Close();
    Port.SetOpenRaisingDtrRts(TRUE);
}

// ---------------------------------------------------------------- reply scanner

void CModemLink::ParseModemReplies()
{
    static const char* const replies[] = {REPLY_OK, REPLY_NO_CARRIER, REPLY_CONNECT};
    CReceiveRing& ring = Parser.Ring();
    // Mode is tested on each pass because the last "OK" of a hang-up clears it inside the loop.
    // With BytesNeeded at 10, "\r\nCONNECT 96" is 12 bytes: two drops leave ten, just enough for
    // the match.
    while (Mode && ring.BytesAvailable() > 0 && ring.BytesAvailable() >= Parser.BytesNeeded()) {
        if (ring.MatchText(REPLY_OK)) {
            // The running timer tells what the "OK" answers: the search's "AT" or a hang-up step.
            if (Window.Running(TIMER_MODEM_DIAL))
                State = ModemStep::Answered;
            if (Window.Running(TIMER_MODEM_HANGUP)) {
                if (HangUp == HangUpStep::Escape) {
                    HangUp = HangUpStep::HangUp;
                    HangUpCount = 0;
                } else if (HangUp == HangUpStep::HangUp) {
                    // Mode and timer are shut off before the message, so the hang-up does not go
                    // on ticking while it is shown.
                    Mode = 0;
                    Window.Stop(TIMER_MODEM_HANGUP);
                    ShowMessage("Modem was disconnected", MSG_TYPE_OK);
                }
            }
            continue;
        }
        if (ring.MatchText(REPLY_NO_CARRIER)) {
            State = ModemStep::Failed;
            ShowMessage("NO CARRIER", MSG_TYPE_OK);
            continue;
        }
        if (ring.MatchText(REPLY_CONNECT)) {
            State = ModemStep::Connected;
            continue;
        }
        // Unread bytes that begin a reply wait for the rest of it.
        const bool partial = std::any_of(std::begin(replies), std::end(replies),
                                         [&ring](const char* reply) { return ring.HoldsStartOf(reply); });
        // "NO CAR" stays in the ring until more bytes come, while an echoed "AT" is dropped byte
        // by byte.
        if (partial)
            break;
        ring.Drop(1);
    }
}

// ---------------------------------------------------------------- dial tick

void CModemLink::OnModemTimer()
{
    if (TickBusy)
        return;  // a tick pumped from inside the previous one
    CBusyFlag busy(TickBusy);
    RunModemTick();
}

void CModemLink::ModemDialFailed(const std::string& text)
{
    // The dial stops first, so its timer is off during the notification and clean-up below.
    StopModemDial();
    Records.Found().Connected = 0;
    Lines.SetText(text);
    Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    if (Port.IsOpen())
        Port.Close();
    ConnectEnabled = 1;
    Detection.ClearCandidatePorts();
    Detection.EndDetection();
    Host.RebuildSensorTypeList();
}

void CModemLink::RunModemTick()
{
    CSettings* settings = Host.Settings();
    switch (State) {
    case ModemStep::Probe:
        ++Ticks;
        Parser.SetBytesNeeded(1);
        // Ticks 1 to 15 wait and the sixteenth moves on; StartModemProbe sets Ticks back to zero
        // for the next port.
        if (Ticks > PROBE_TICKS) {
            ProbeNextModemPort();
            break;
        }
        // Repeats "AT" on ticks 5, 10 and 15, so a silent port gets it four times, counting the
        // one from StartModemProbe.
        if (Ticks % 5 == 0) {
            WriteText("AT\r\n");
            Lines.Append("AT");
            Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        }
        Lines.Append(".");
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        break;

    case ModemStep::Answered:
        Lines.SetText("Modem was found");
        Lines.Append("\n");
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        Detection.ClearCandidatePorts();
        [[fallthrough]];
    case ModemStep::Dial: {
        Lines.Append("Dialling");
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        // Without settings the number is empty, which IsDialableNumber refuses, so nothing is
        // dialled.
        const std::string number = settings ? settings->ModemPhoneNumber : std::string();
        if (!IsDialableNumber(number)) {
            // Whatever else it holds would reach the modem as commands of its own.
            ShowMessage("The phone number may contain digits only.", MSG_TYPE_OK);
            ModemDialFailed("Failed to connect to phone number");
            break;
        }
        // "CONNECT 96" and "NO CARRIER" are both ten characters long, so the scanner waits until a
        // whole one can be there.
        Parser.SetBytesNeeded(10);
        WriteText("ATD " + number + "\r\n");
        Ticks = 0;
        State = ModemStep::WaitConnect;
        break;
    }

    case ModemStep::WaitConnect:
        ++Ticks;
        // Tick 151 only marks the failure; the tick after it closes the port through
        // ModemDialFailed.
        if (Ticks > CONNECT_TICKS) {
            State = ModemStep::Failed;
        } else if (Ticks % 4 == 0) {
            Lines.Append(".");
            Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        }
        break;

    case ModemStep::Connected:
        // Mode must be cleared before StartProbing, or the logger's answers would go to the modem
        // reply scanner. The port is not closed here, since it carries the line.
        StopModemDial();
        LineUp = 1;
        Lines.Append(" connected to phone number");
        Window.Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        Detection.ClearCandidatePorts();
        ConnectEnabled = 0;
        DisconnectEnabled = 1;
        Detection.StartProbing(settings ? settings->ComPort : Detection.CurrentPort());
        break;

    case ModemStep::Failed:
        ModemDialFailed("Failed to connect to phone number");
        break;

    case ModemStep::NotFound:
        ModemDialFailed("Modem was not found");
        break;

    default:
        break;
    }
}

// ---------------------------------------------------------------- hang-up tick

void CModemLink::OnModemHangUpTimer()
{
    // A tick that arrives during the previous one is dropped, so HangUpCount and Retries do not
    // advance twice.
    if (HangUpBusy)
        return;
    CBusyFlag busy(HangUpBusy);
    RunHangUpTick();
}

void CModemLink::RunHangUpTick()
{
    // A step that went unanswered: past the retries the hang-up gives up, else the port
    // is opened again and the escape starts over.
    auto retry = [this] {
        // Retries 0 to 4 reopen the port and 5 gives up. An escape that is never answered takes
        // six attempts of seven ticks, 42 ticks or about 10.5 s.
        if (Retries > HANG_UP_RETRIES) {
            StopModemHangUp();
            ShowMessage("Failed to disconnect modem", MSG_TYPE_OK);
            return false;
        }
        ReopenModemPort();
        ++Retries;
        HangUpCount = 0;
        return true;
    };
    if (HangUp == HangUpStep::Escape) {
        // Zero marks the first tick of an attempt, so the escape is sent and DTR lowered once per
        // attempt.
        if (HangUpCount == 0) {
            WriteText("|+++");
            Port.SetDtr(FALSE);
        }
        ++HangUpCount;
        if (HangUpCount > ESCAPE_TICKS)
            retry();
    } else if (HangUp == HangUpStep::HangUp) {
        if (HangUpCount == 0)
            WriteText("ATH\r\n");
        ++HangUpCount;
        // After a reopen the escape must come before "ATH" again. An answered escape does not
        // reset Retries, so both steps share one limit.
        if (HangUpCount > HANG_UP_TICKS && retry())
            HangUp = HangUpStep::Escape;
    }
}
