/*
 * Answers probes and status requests with the unit's current state, after first applying a set-up
 * if the packet is one.
 */
#include "sim/SimWirelessUnit.h"

CSimWirelessUnit::CSimWirelessUnit()
{
    SetWakeUpZeroRun(100);
}

std::optional<CSimDeviceBase::SimPacketForm> CSimWirelessUnit::FormOf(BYTE p0, BYTE p1, int command) const
{
    if (p0 != 0xEB)
        return std::nullopt;
    if (p1 == 0x01)
        return SimPacketForm {2, false};
    if (p1 != 0x92)
        return std::nullopt;
    if (command < 0)
        return SimPacketForm {0, false};
    if (command == 0xF0)
        return SimPacketForm {4, true};
    if (command == 0x79)
        return SimPacketForm {12, true};
    return std::nullopt;
}

std::vector<SimFrame> CSimWirelessUnit::Handle(const std::vector<BYTE>& p, DWORD baud)
{
    (void)baud;
    // The order matters: a probe has only two bytes, so p[2] may be read only once p[1] is known
    // to be 0x92.
    if (p[1] == 0x92 && p[2] == 0x79) {
        Unit.UnitId = p[3];
        Unit.Flags = p[4];
        ClockSet = SimReadTimeA(p, 5);
    }
    return {StatusFrame()};
}

SimFrame CSimWirelessUnit::StatusFrame() const
{
    // Works on a copy, so the reported time does not overwrite the one stored in Unit.
    SimWirelessState now = Unit;
    now.Clock = NowOr(Unit.Clock);
    std::vector<BYTE> bytes = SimWirelessStatusFrame(Unit.TypeByte, SimWirelessStatusBody(now));
    const int checksumAt = static_cast<int>(bytes.size()) - 1;
    return SimFrame {ESimFrame::WirelessStatus, -1, std::move(bytes), checksumAt};
}
