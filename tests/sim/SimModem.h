#pragma once
// A simulated Hayes-command modem on one port of CSimSerialFactory. In command mode it
// echoes what it receives and answers each command line ending in CR: "AT" and "ATH" with
// "OK", "ATD<number>" (after the dial delay, on the virtual clock) with "CONNECT 9600" or
// "NO CARRIER", as set. Connected, it passes every byte to the remote device behind the
// line and returns that device's answers, until the escape "|+++" followed by a DTR drop,
// which it answers with "OK" and returns to command mode. A silent modem answers nothing.
#include "platform/Timer.h"
#include "sim/SimDevice.h"

#include <memory>
#include <string>
#include <vector>

class CSimSerialFactory;

class CSimModem : public ISimDevice {
public:
    enum class DialResult { Connect, NoCarrier, Nothing };

    CSimModem(CSimSerialFactory& serial, int com);
    ~CSimModem() override;

    void SetSilent(bool silent) { Silent = silent; }
    void SetEcho(bool echo) { Echo = echo; }
    void SetDialResult(DialResult result) { Result = result; }
    void SetDialDelay(UINT ms) { DialDelayMs = ms; }
    // Whether the escape and "ATH" are answered (they are unless set).
    void SetAnswersHangUp(bool answers) { AnswersHangUp = answers; }
    // The device at the far end of a connected line.
    void SetRemote(std::shared_ptr<ISimDevice> remote) { Remote = std::move(remote); }

    bool IsConnected() const { return Connected; }
    // Command lines received, without the CR.
    const std::vector<std::string>& Commands() const { return CommandLog; }
    int Escapes() const { return EscapeCount; }

    std::vector<BYTE> OnReceive(const BYTE* data, std::size_t size, DWORD baud) override;
    void OnDtr(BOOL raised) override;

private:
    class CDialTimer : public CTimerHost {
    public:
        explicit CDialTimer(CSimModem& modem) : Modem(modem) {}
        void OnTimer(UINT id) override;

    private:
        CSimModem& Modem;
    };
    void DialAnswered();
    void Send(const std::string& text);
    std::vector<BYTE> Command(const std::string& line);

    CSimSerialFactory& Serial;
    int Com;
    CDialTimer DialTimer;
    bool Silent = false;
    bool Echo = true;
    bool AnswersHangUp = true;
    DialResult Result = DialResult::Connect;
    UINT DialDelayMs = 3000;
    std::shared_ptr<ISimDevice> Remote;
    bool Connected = false;
    bool EscapeSeen = false;
    std::string Line;
    std::string Recent;   // the last bytes of a connected line, for the escape
    std::vector<std::string> CommandLog;
    int EscapeCount = 0;
};
