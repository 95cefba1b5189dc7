#pragma once
// A simulated wireless unit (receiver, repeater or transmitter, by its flags). It answers
// the probe EB 01 and Get status EB 92 F0 6D with its EB 80 status, and applies the
// receiver/repeater set-up EB 92 79 (unit id, flags, time, checksum; 12 bytes), answering
// with the status that shows the new id and flags. With a clock given, its status carries
// the clock's time. Asleep, it ignores everything until a run of 100 zero bytes.
#include "sim/SimDeviceBase.h"

#include <optional>

class CSimWirelessUnit : public CSimDeviceBase {
public:
    CSimWirelessUnit();

    SimWirelessState& State() { return Unit; }
    const SimWirelessState& State() const { return Unit; }
    void SetBaud(DWORD baud) { Baud = baud; }

    SimFrame StatusFrame() const;
    const std::optional<SimDateTime>& ClockSetTo() const { return ClockSet; }

protected:
    std::optional<SimPacketForm> FormOf(BYTE p0, BYTE p1, int command) const override;
    bool HearsBaud(DWORD baud) const override { return baud == Baud; }
    std::vector<SimFrame> Handle(const std::vector<BYTE>& packet, DWORD baud) override;

private:
    SimWirelessState Unit;
    DWORD Baud = 19200;
    std::optional<SimDateTime> ClockSet;
};
