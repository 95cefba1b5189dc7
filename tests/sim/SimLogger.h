#pragma once
// A simulated Tarsenix logger. Its firmware version picks one of three profiles, and with
// it the length of each request and the form of its status:
//   below 6.0        short status (EB 90 0x), Run/Stop/Download as 3 bytes, older set-up;
//   6.0 to below 10  middle status (EB 90 1x), six-level alarm packet;
//   10.0 and later   long status (EB 90 2x), checksummed Run/Stop/Download, the combined
//                    set-up, calibration, infrared print and external-sensor packets.
//
// It listens at one line speed (19200 unless set), answers Get status and the probe EB 01
// with its status, applies every command it knows to its state and answers with the status
// that shows it (the program checks each command against that echo), answers a table
// string with a status of kind 4 and the acknowledgement byte, and a download with its
// sample memory in download packets. Asleep, it ignores everything until a run of zero
// bytes as long as the wake-up burst (4000 unless set) has arrived.
#include "sim/SimDeviceBase.h"

#include <array>
#include <optional>

class CSimLogger : public CSimDeviceBase {
public:
    explicit CSimLogger(double firmwareVersion = 10.0);

    SimLoggerState& State() { return Logger; }
    const SimLoggerState& State() const { return Logger; }

    // 19200; 9600 for a logger behind a GSM modem.
    void SetBaud(DWORD baud) { Baud = baud; }
    DWORD GetBaud() const { return Baud; }
    // Whether the probe EB 01 is answered with the status (it is unless set).
    void SetAnswersProbe(bool answers) { AnswersProbe = answers; }

    // The memory image a download sends instead of the one packed from the samples
    // (nothing: pack the samples again).
    void SetMemoryImage(std::optional<std::vector<BYTE>> image) { ImageOverride = std::move(image); }
    // The image a download sends now: 8-bit below firmware 10, 10-bit from 10.
    std::vector<BYTE> MemoryImage() const;

    // The answers as they would go out now, before faults.
    SimFrame StatusFrame(BYTE kind = 2) const;
    std::vector<SimFrame> DownloadFrames() const;

    // What the logger kept of requests its status does not show.
    const std::array<std::vector<BYTE>, 12>& TableStrings() const { return Tables; }
    const std::optional<SimDateTime>& ClockSetTo() const { return ClockSet; }
    const std::optional<SimDateTime>& TimerStart() const { return Timer; }
    const std::vector<BYTE>& RHCalibration() const { return RHBytes; }
    int Downloads() const { return DownloadCount; }

protected:
    std::optional<SimPacketForm> FormOf(BYTE p0, BYTE p1, int command) const override;
    bool HearsBaud(DWORD baud) const override { return baud == Baud; }
    std::vector<SimFrame> Handle(const std::vector<BYTE>& packet, DWORD baud) override;

private:
    // 0 below 6.0, 1 below 10.0, 2 from 10.0.
    int Profile() const;

    SimLoggerState Logger;
    DWORD Baud = 19200;
    bool AnswersProbe = true;
    std::optional<std::vector<BYTE>> ImageOverride;
    std::array<std::vector<BYTE>, 12> Tables;
    std::optional<SimDateTime> ClockSet;
    std::optional<SimDateTime> Timer;
    std::vector<BYTE> RHBytes;
    int DownloadCount = 0;
};
