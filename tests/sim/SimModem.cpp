/*
 * Collects received bytes into command lines, or hands them to the remote device once connected.
 * Echo and direct answers go back as OnReceive's return value; dial results and the answer to a
 * hang-up come later, so they are injected into the port. Leaving a connection takes two steps in
 * order: the escape text, then a DTR drop.
 */
#include "sim/SimModem.h"

#include "sim/SimSerial.h"

namespace {
constexpr UINT DIAL_TIMER = 1;
}

CSimModem::CSimModem(CSimSerialFactory& serial, int com) : Serial(serial), Com(com), DialTimer(*this) {}

CSimModem::~CSimModem()
{
    DialTimer.KillTimer(DIAL_TIMER);
}

void CSimModem::Send(const std::string& text)
{
    Serial.Inject(Com, std::vector<BYTE>(text.begin(), text.end()));
}

void CSimModem::CDialTimer::OnTimer(UINT id)
{
    // Makes the timer fire once per dial.
    KillTimer(id);
    Modem.DialAnswered();
}

void CSimModem::DialAnswered()
{
    if (Result == DialResult::Connect) {
        Connected = true;
        // Bytes of an earlier connection must not complete an escape in this one.
        Recent.clear();
        Send("\r\nCONNECT 9600\r\n");
    } else if (Result == DialResult::NoCarrier) {
        Send("\r\nNO CARRIER\r\n");
    }
}

std::vector<BYTE> CSimModem::Command(const std::string& line)
{
    CommandLog.push_back(line);
    auto ok = [] { return std::string("\r\nOK\r\n"); };
    std::string answer;
    if (line == "AT") {
        answer = ok();
    } else if (line == "ATH") {
        if (AnswersHangUp)
            answer = ok();
    } else if (line.rfind("ATD", 0) == 0) {
        // Nothing is returned now; DialAnswered sends the result when the timer fires.
        if (Result != DialResult::Nothing)
            DialTimer.SetTimer(DIAL_TIMER, DialDelayMs);
    } else if (!line.empty()) {
        answer = "\r\nERROR\r\n";
    }
    return std::vector<BYTE>(answer.begin(), answer.end());
}

std::vector<BYTE> CSimModem::OnReceive(const BYTE* data, std::size_t size, DWORD baud)
{
    if (Silent)
        return {};
    if (Connected) {
        Recent.append(reinterpret_cast<const char*>(data), size);
        if (Recent.size() > 8)
            Recent.erase(0, Recent.size() - 8);
        // Recent joins successive writes, so an escape split as "|+" and "++" is still found. The
        // write that completes it is not passed on, but earlier parts have already reached the
        // remote.
        if (Recent.size() >= 4 && Recent.compare(Recent.size() - 4, 4, "|+++") == 0) {
            EscapeSeen = true;
            return {};
        }
        return Remote ? Remote->OnReceive(data, size, baud) : std::vector<BYTE>();
    }
    std::vector<BYTE> out;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (Echo)
            out.push_back(data[i]);
        if (c == '\r') {
            std::vector<BYTE> answer = Command(Line);
            out.insert(out.end(), answer.begin(), answer.end());
            Line.clear();
        } else if (c != '\n') {
            Line.push_back(c);
            if (Line.size() >= 4 && Line.compare(Line.size() - 4, 4, "|+++") == 0) {
                EscapeSeen = true;
                Line.clear();
            }
        }
    }
    return out;
}

void CSimModem::OnDtr(BOOL raised)
{
    // A drop without a preceding escape leaves the connection up.
    if (raised || !EscapeSeen)
        return;
    EscapeSeen = false;
    ++EscapeCount;
    Connected = false;
    if (AnswersHangUp && !Silent)
        Send("\r\nOK\r\n");
}
