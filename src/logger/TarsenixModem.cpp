// The modem link: finding a Hayes-command modem on the serial ports, dialling the number
// the user entered, running logger detection over the connected line, and hanging up.
// Both procedures are state machines on their own 250 ms timers; while one runs
// (ModemMode), the receive poll hands the received bytes to ParseModemReplies.
#include "logger/Tarsenix.h"

#include "logger/BusyFlag.h"
#include "logger/CommView.h"
#include "platform/Prompts.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Values of ModemState. A search goes from MODEM_PROBE to MODEM_ANSWERED or MODEM_NOT_FOUND; a
// call goes from MODEM_WAIT_CONNECT to MODEM_CONNECTED or MODEM_FAILED. ParseModemReplies and the
// tick both set it, but only RunModemTick acts on it.
constexpr WORD MODEM_PROBE = 11;
constexpr WORD MODEM_ANSWERED = 12;
constexpr WORD MODEM_NOT_FOUND = 13;
constexpr WORD MODEM_DIAL = 14;
constexpr WORD MODEM_CONNECTED = 15;
constexpr WORD MODEM_FAILED = 16;
constexpr WORD MODEM_WAIT_CONNECT = 19;

// Values of HangUpState, which is separate from ModemState: first the modem is escaped to command
// mode, then told to drop the line.
constexpr WORD HANGUP_ESCAPE = 17;
constexpr WORD HANGUP_HANG_UP = 18;

constexpr WORD PROBE_TICKS = 15;          // a port gets 16 ticks to answer "OK"
constexpr WORD CONNECT_TICKS = 150;       // 37.5 s for "CONNECT 96"
constexpr WORD ESCAPE_TICKS = 6;          // seven ticks for the "OK" to the escape
constexpr WORD HANG_UP_TICKS = 4;         // five ticks for the "OK" to "ATH"
constexpr WORD HANG_UP_RETRIES = 4;       // six attempts in all

const char* const REPLY_OK = "OK";
const char* const REPLY_NO_CARRIER = "NO CARRIER";
const char* const REPLY_CONNECT = "CONNECT 96";

} // namespace

// Accepts only a non-empty run of the digits 0 to 9, because the text goes into the ATD command
// unchanged. "0045" passes; "+45", "12 34" and an empty string are refused.
BOOL CTarsenix::IsDialableNumber(const std::string& number)
{
    if (number.empty())
        return FALSE;
    for (char c : number) {
        if (c < '0' || c > '9')
            return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- modem search

void CTarsenix::StartModemSearch()
{
    if (SerialPort.IsOpen())
        SerialPort.Close();
    Lines.Clear();
    Notify(WM_DETECTION_PROGRESS, DETECT_DLG_OPEN);
    // A prepared candidate list takes precedence over the last known port.
    if (!CandidatePorts.empty()) {
        ProbeNextModemPort();
        return;
    }
    ScanPort = 0;
    DetectionState = 11;
    if (Settings && Settings->ComPortKnown && Settings->ComPort >= 1 && IsPortAvailable(Settings->ComPort)) {
        StartModemProbe(Settings->ComPort);
        // Set after StartModemProbe, which puts its own "Scanning port" text into Lines.
        Lines.SetText("Searching last known port\n");
        Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    } else {
        ProbeNextModemPort();
    }
}

// Moves the search to the next port, or ends it when none is left. It is called both to begin a
// search and from the tick when a port stays silent.
void CTarsenix::ProbeNextModemPort()
{
    if (ChooseNextPort(ModemPortFromCandidates)) {
        StartModemProbe(ScanPort);
        return;
    }
    ModemState = MODEM_NOT_FOUND;
    Records.Found().Connected = 0;
    Lines.SetText("Modem was not found");
    Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    // The saved port is no longer marked as known, so a later search does not begin with it.
    if (Settings) {
        Settings->ComPortKnown = 0;
        Settings->Save();
    }
    // With no port at all the dial timer was never armed; its next tick ends the link.
    ArmTimer(TIMER_MODEM_DIAL);
}

// Starts the wait for an answer on one port and returns at once, with TRUE in every case. Whether
// a modem is there shows only later, when ParseModemReplies sees "OK" or the ticks run out.
BOOL CTarsenix::StartModemProbe(WORD nPort)
{
    ArmTimer(TIMER_SERIAL_POLL);
    StopTimer(TIMER_MODEM_DIAL);
    ModemMode = 1;
    if (SerialPort.IsOpen())
        SerialPort.Close();
    // The port being tried is stored already here, since the connected line is later probed on
    // Settings->ComPort.
    if (Settings)
        Settings->ComPort = static_cast<BYTE>(nPort);
    CurrentPort = nPort;
    SerialPort.SetBaudRate(BAUD_GSM_MODEM);
    SerialPort.SetOpenRaisingDtrRts(TRUE);
    char text[64];
    std::snprintf(text, sizeof text, "%s %d \n", "Scanning port", static_cast<int>(nPort));
    Lines.SetText(text);
    Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    ModemTicks = 0;
    ModemState = MODEM_PROBE;
    // One byte is enough to wake the reply scanner, as "OK" is shorter than the ten bytes awaited
    // while dialling.
    Parser.SetBytesNeeded(1);
    WriteString("AT\r\n");
    ArmTimer(TIMER_MODEM_DIAL);
    return TRUE;
}

void CTarsenix::StopModemDial()
{
    ModemMode = 0;
    StopTimer(TIMER_MODEM_DIAL);
}

// ---------------------------------------------------------------- hang-up

void CTarsenix::StartModemHangUp()
{
    ModemConnected = 0;
    if (!SerialPort.IsOpen())
        SerialPort.SetOpenRaisingDtrRts(TRUE);
    HangUpState = HANGUP_ESCAPE;
    Parser.SetBytesNeeded(1);
    ModemMode = 1;
    HangUpTicks = 0;
    HangUpRetries = 0;
    // Nothing is sent here. With HangUpTicks at zero, the first tick sends the escape.
    ArmTimer(TIMER_MODEM_HANGUP);
    ConnectModemEnabled = 1;
}

void CTarsenix::StopModemHangUp()
{
    ModemMode = 0;
    StopTimer(TIMER_MODEM_HANGUP);
}

void CTarsenix::ReopenModemPort()
{
    // The escape step lowered DTR, so it is raised again before the port is closed and reopened.
    SerialPort.SetDtr(TRUE);
    SerialPort.Close();
    SerialPort.SetOpenRaisingDtrRts(TRUE);
}

// ---------------------------------------------------------------- reply scanner

void CTarsenix::ParseModemReplies()
{
    static const char* const replies[] = {REPLY_OK, REPLY_NO_CARRIER, REPLY_CONNECT};
    CReceiveRing& ring = Parser.Ring();
    // ModemMode is tested on each round because a reply can end the procedure inside the loop; the
    // remaining bytes then stay in the ring.
    while (ModemMode && ring.BytesAvailable() > 0 && ring.BytesAvailable() >= Parser.BytesNeeded()) {
        if (ring.MatchText(REPLY_OK)) {
            // The same "OK" serves both procedures, so the running timer decides which one it
            // answers.
            if (ModemTimerRunning)
                ModemState = MODEM_ANSWERED;
            if (HangUpTimerRunning) {
                if (HangUpState == HANGUP_ESCAPE) {
                    HangUpState = HANGUP_HANG_UP;
                    // Zero ticks make the next hang-up tick send "ATH".
                    HangUpTicks = 0;
                } else if (HangUpState == HANGUP_HANG_UP) {
                    ModemMode = 0;
                    StopTimer(TIMER_MODEM_HANGUP);
                    ShowMessage("Modem was disconnected", MSG_TYPE_OK);
                }
            }
            continue;
        }
        if (ring.MatchText(REPLY_NO_CARRIER)) {
            ModemState = MODEM_FAILED;
            ShowMessage("NO CARRIER", MSG_TYPE_OK);
            continue;
        }
        if (ring.MatchText(REPLY_CONNECT)) {
            ModemState = MODEM_CONNECTED;
            continue;
        }
        // Unread bytes that begin a reply wait for the rest of it.
        const bool partial = std::any_of(std::begin(replies), std::end(replies),
                                         [&ring](const char* reply) { return ring.HoldsStartOf(reply); });
        // For example, "NO C" stays in the ring until "ARRIER" arrives, while the echo of "AT"
        // matches no reply and is dropped byte by byte.
        if (partial)
            break;
        ring.Drop(1);
    }
}

// ---------------------------------------------------------------- dial tick

void CTarsenix::OnModemTimer()
{
    if (ModemTickBusy)
        return;  // a tick pumped from inside the previous one
    CBusyFlag busy(ModemTickBusy);
    RunModemTick();
}

// Common end of a failed search or call: stops the timer, closes the port and enables connecting
// again. The candidate list is emptied so that the next search does not reuse it.
void CTarsenix::ModemDialFailed(const std::string& text)
{
    StopModemDial();
    Records.Found().Connected = 0;
    Lines.SetText(text);
    Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
    if (SerialPort.IsOpen())
        SerialPort.Close();
    ConnectModemEnabled = 1;
    CandidatePorts.clear();
    DetectionActive = 0;
    RebuildSensorTypeList();
}

void CTarsenix::RunModemTick()
{
    switch (ModemState) {
    case MODEM_PROBE:
        ++ModemTicks;
        Parser.SetBytesNeeded(1);
        if (ModemTicks > PROBE_TICKS) {
            ProbeNextModemPort();
            break;
        }
        // Ticks 5, 10 and 15 repeat the command, so with the one from StartModemProbe a silent
        // port gets four. Tick 16 moves on to the next port.
        if (ModemTicks % 5 == 0) {
            WriteString("AT\r\n");
            Lines.Append("AT");
            Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        }
        Lines.Append(".");
        Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        break;

    case MODEM_ANSWERED:
        Lines.SetText("Modem was found");
        Lines.Append("\n");
        Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        CandidatePorts.clear();
        [[fallthrough]];
    case MODEM_DIAL: {
        Lines.Append("Dialling");
        Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        // Without settings the number is empty, so it is refused below and the link ends as a
        // failed call.
        const std::string number = Settings ? Settings->ModemPhoneNumber : std::string();
        if (!IsDialableNumber(number)) {
            // Whatever else it holds would reach the modem as commands of its own.
            ShowMessage("The phone number may contain digits only.", MSG_TYPE_OK);
            ModemDialFailed("Failed to connect to phone number");
            break;
        }
        // "NO CARRIER" and "CONNECT 96" are both ten characters long.
        Parser.SetBytesNeeded(10);
        WriteString("ATD " + number + "\r\n");
        ModemTicks = 0;
        ModemState = MODEM_WAIT_CONNECT;
        break;
    }

    case MODEM_WAIT_CONNECT:
        ++ModemTicks;
        if (ModemTicks > CONNECT_TICKS) {
            // Only the state changes here; the following tick reports the failure and closes the
            // port.
            ModemState = MODEM_FAILED;
        } else if (ModemTicks % 4 == 0) {
            Lines.Append(".");
            Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        }
        break;

    case MODEM_CONNECTED:
        // Must come before StartProbing: it clears ModemMode, so that received bytes no longer go
        // to the modem reply scanner. The port stays open, as it now carries the call.
        StopModemDial();
        ModemConnected = 1;
        Lines.Append(" connected to phone number");
        Notify(WM_DETECTION_PROGRESS, DETECT_DLG_UPDATE);
        CandidatePorts.clear();
        ConnectModemEnabled = 0;
        DisconnectModemEnabled = 1;
        StartProbing(Settings ? Settings->ComPort : CurrentPort);
        break;

    case MODEM_FAILED:
        ModemDialFailed("Failed to connect to phone number");
        break;

    case MODEM_NOT_FOUND:
        ModemDialFailed("Modem was not found");
        break;

    default:
        break;
    }
}

// ---------------------------------------------------------------- hang-up tick

void CTarsenix::OnModemHangUpTimer()
{
    // A tick arriving while the previous one still runs is dropped, so no step is counted or sent
    // twice.
    if (HangUpTickBusy)
        return;
    CBusyFlag busy(HangUpTickBusy);
    RunHangUpTick();
}

void CTarsenix::RunHangUpTick()
{
    // A step that went unanswered: past the retries the hang-up gives up, else the port
    // is opened again and the escape starts over.
    auto retry = [this] {
        // The counter covers both steps. If the escape is never answered, six attempts of seven
        // ticks make 42 ticks, about 10.5 s, before the failure is shown.
        if (HangUpRetries > HANG_UP_RETRIES) {
            StopModemHangUp();
            ShowMessage("Failed to disconnect modem", MSG_TYPE_OK);
            return false;
        }
        ReopenModemPort();
        ++HangUpRetries;
        HangUpTicks = 0;
        return true;
    };
    if (HangUpState == HANGUP_ESCAPE) {
        // The escape is sent on the first tick of an attempt only; the other ticks just wait for
        // "OK".
        if (HangUpTicks == 0) {
            WriteString("|+++");
            SerialPort.SetDtr(FALSE);
        }
        ++HangUpTicks;
        if (HangUpTicks > ESCAPE_TICKS)
            retry();
    } else if (HangUpState == HANGUP_HANG_UP) {
        if (HangUpTicks == 0)
            WriteString("ATH\r\n");
        ++HangUpTicks;
        // An unanswered "ATH" goes back to the escape, because the port has been reopened. When
        // retry gives up, the state is left alone, as the timer is already stopped.
        if (HangUpTicks > HANG_UP_TICKS && retry())
            HangUpState = HANGUP_ESCAPE;
    }
}
