#pragma once
// A simulated cradle of model 0 to 4, or the daily-download receiver (the receiver
// variant). The model gives the requests it knows and their lengths:
//   all models     look for cradle BE 29 F0; alarm levels BE 29 0A (9 bytes on model 0,
//                  15 with the alarm schedule from model 1);
//   model 0        sensors and interval BE 29 0F (13), cradle id BE 29 33, comment BE 29 AB;
//   models 1-3     set-up BE 29 0F (62), daily-download time BE 29 22 (12), reset daily
//                  download BE 29 44;
//   model 4        set-up BE 29 0F (73, checksummed), daily-download time (11), reset,
//                  external-sensor definition BE 29 A1 (62, checksummed).
// It answers each with its BE 09 status of kind 2 (a receiver: kind 5, with a real-time
// reading), showing the applied command. A receiver also answers the probe EB 01 and Get
// status with the receiver's fixed reply in an EB 90 frame. It does not answer logger
// requests itself: a logger held in the cradle hears the line too and answers them.
// A daily download (the offer, a status of kind 7, and BE A5 packets of the day's samples)
// goes out with the next reply on demand, or is taken whole for the test to put on the line.
// Asleep, it ignores everything until a run of 100 zero bytes (the cradle wake-up).
#include "sim/SimDeviceBase.h"

#include <memory>
#include <optional>

class CSimCradle : public CSimDeviceBase {
public:
    explicit CSimCradle(BYTE model = 1, bool receiver = false);

    SimCradleState& State() { return Cradle; }
    const SimCradleState& State() const { return Cradle; }
    bool IsReceiver() const { return Receiver; }
    void SetReceiver(bool receiver) { Receiver = receiver; }
    void SetBaud(DWORD baud) { Baud = baud; }

    // A logger in the cradle: it hears every byte, and its answers follow the cradle's.
    void HoldLogger(std::shared_ptr<ISimDevice> logger) { Held = std::move(logger); }
    std::vector<BYTE> OnReceive(const BYTE* data, std::size_t size, DWORD baud) override;

    // Kind 2, or 5 for a receiver.
    BYTE AnswerKind() const { return Receiver ? 5 : 2; }
    SimFrame StatusFrame(BYTE kind) const;
    // The offer (kind 7, announcing the day's samples) and the packets of the day's image.
    std::vector<SimFrame> DailyDownloadFrames() const;
    // The daily download goes out after the next reply.
    void QueueDailyDownload() { QueueFrames(DailyDownloadFrames()); }
    // The daily download now, through the faults, for the test to put on the line.
    std::vector<BYTE> DailyDownloadTransmission();

    const std::optional<SimDateTime>& ClockSetTo() const { return ClockSet; }

protected:
    std::optional<SimPacketForm> FormOf(BYTE p0, BYTE p1, int command) const override;
    bool HearsBaud(DWORD baud) const override { return baud == Baud; }
    std::vector<SimFrame> Handle(const std::vector<BYTE>& packet, DWORD baud) override;

private:
    SimCradleState Cradle;
    bool Receiver = false;
    DWORD Baud = 19200;
    std::shared_ptr<ISimDevice> Held;
    std::optional<SimDateTime> ClockSet;
};
