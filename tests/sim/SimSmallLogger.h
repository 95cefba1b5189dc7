#pragma once
// A simulated Brisolane (small) logger. It hears two line speeds: at the wake-up speed
// (600) it understands only the wake-up command EB 92 56 D3, which wakes it and which it
// answers with the baud-switch frame E5 A5 7C; at its command speed (38400) it answers
// Get status and every command it applies with its E5 A5 5A status, and a download with
// the status and its memory in E5 A5 6B packets. All its requests are the checksummed
// forms (Run, Stop, Download with their checksum; set-up 60 bytes; serial number with
// memory code; temperature offset; test mode), plus timer run, cyclic run and comment.
// Asleep, it ignores everything but the wake-up command at the wake-up speed.
#include "sim/SimDeviceBase.h"

#include <optional>

class CSimSmallLogger : public CSimDeviceBase {
public:
    CSimSmallLogger();

    SimBrisolaneState& State() { return Logger; }
    const SimBrisolaneState& State() const { return Logger; }

    void SetBauds(DWORD wakeUp, DWORD commands)
    {
        WakeUpBaud = wakeUp;
        CommandBaud = commands;
    }
    DWORD GetWakeUpBaud() const { return WakeUpBaud; }
    DWORD GetCommandBaud() const { return CommandBaud; }

    // The memory image a download sends instead of the records packed from the samples.
    void SetMemoryImage(std::optional<std::vector<BYTE>> image) { ImageOverride = std::move(image); }
    // The image as the packets carry it, padded to whole packets.
    std::vector<BYTE> MemoryImage() const;
    std::size_t PacketDataLength() const { return Logger.Firmware2OrLater() ? 240 : 225; }

    SimFrame StatusFrame(BYTE kind = 2) const;
    std::vector<SimFrame> DownloadFrames() const;

    const std::optional<SimDateTime>& ClockSetTo() const { return ClockSet; }
    const std::optional<SimDateTime>& TimerStart() const { return Timer; }
    int Downloads() const { return DownloadCount; }

protected:
    std::optional<SimPacketForm> FormOf(BYTE p0, BYTE p1, int command) const override;
    bool HearsBaud(DWORD baud) const override { return baud == WakeUpBaud || baud == CommandBaud; }
    std::vector<SimFrame> Handle(const std::vector<BYTE>& packet, DWORD baud) override;
    bool WakesUp(const std::vector<BYTE>& packet, DWORD baud) const override;

private:
    SimBrisolaneState Logger;
    DWORD WakeUpBaud = 600;
    DWORD CommandBaud = 38400;
    std::optional<std::vector<BYTE>> ImageOverride;
    std::optional<SimDateTime> ClockSet;
    std::optional<SimDateTime> Timer;
    int DownloadCount = 0;
};
