/*
 * Turns request packets into state changes and reply frames for a simulated logger. FormOf tells
 * how long a packet is and whether it ends in a checksum, and Handle applies a whole packet to
 * Logger. Most commands are then answered with StatusFrame, which is built from the state just
 * changed, so the reply shows the new values. A download leaves Logger as it is: MemoryImage packs
 * the samples or takes the override, and DownloadFrames cuts the result into numbered packets
 * behind a leading status.
 */
#include "sim/SimSmallLogger.h"

namespace {

// The size test comes first, so the indexing is in range. The fourth byte is not compared here;
// its value would be D3, the low byte of EB + 92 + 56 = 1D3.
bool IsWakeUpCommand(const std::vector<BYTE>& packet)
{
    return packet.size() == 4 && packet[0] == 0xEB && packet[1] == 0x92 && packet[2] == 0x56;
}

} // namespace

CSimSmallLogger::CSimSmallLogger() = default;

std::optional<CSimDeviceBase::SimPacketForm> CSimSmallLogger::FormOf(BYTE p0, BYTE p1, int command) const
{
    if (p0 != 0xEB || p1 != 0x92)
        return std::nullopt;
    // A negative command means only the two prefix bytes can be judged. Length 0 says that the
    // prefix fits but the length depends on the command, unlike nullopt, which rejects the prefix.
    if (command < 0)
        return SimPacketForm {0, false};
    switch (command) {
    case 0xF0:   // Get status
    case 0x56:   // wake-up
    case 0xAA:   // Run
    case 0x44:   // Stop
    case 0x55:   // Download
    case 0x72:   // Celsius
    case 0x73:   // Fahrenheit
    case 0x70:   // test mode
        return SimPacketForm {4, true};
    // The last byte, index 59, is the checksum; Handle reads its fields from indexes 3 to 54.
    case 0x0F:   // set-up
        return SimPacketForm {60, true};
    case 0x37:   // serial number and memory code
        return SimPacketForm {9, true};
    case 0x39:   // temperature offset
        return SimPacketForm {6, true};
    // Three leading bytes and six of time, with no checksum.
    case 0xA5:   // timer run, time form A
        return SimPacketForm {9, false};
    case 0xAF:   // cyclic run
        return SimPacketForm {3, false};
    case 0xAB:   // comment
        return SimPacketForm {35, false};
    default:
        return std::nullopt;
    }
}

bool CSimSmallLogger::WakesUp(const std::vector<BYTE>& packet, DWORD baud) const
{
    return baud == WakeUpBaud && IsWakeUpCommand(packet);
}

std::vector<SimFrame> CSimSmallLogger::Handle(const std::vector<BYTE>& p, DWORD baud)
{
    // This test comes before the command switch, so if SetBauds makes both speeds equal, every
    // packet is treated as a wake-up attempt.
    if (baud == WakeUpBaud) {
        // At the wake-up speed only the wake-up command means anything.
        if (!IsWakeUpCommand(p))
            return {};
        return {SimFrame {ESimFrame::BaudSwitch, -1, SimBrisolaneBaudSwitch(), -1}};
    }
    // A reference, so each case edits the very byte that the closing StatusFrame reports.
    BYTE& flags = Logger.StatusFlags;
    switch (p[2]) {
    case 0xF0:
        break;
    case 0x56:   // heard at the command speed: nothing to do
        return {};
    case 0xAA:
        flags = static_cast<BYTE>(flags & ~(SIM_FLAG_STOPPED | SIM_FLAG_TIMER));
        break;
    case 0x44:
        flags = static_cast<BYTE>((flags | SIM_FLAG_STOPPED) & ~SIM_FLAG_TIMER);
        break;
    case 0x55:
        ++DownloadCount;
        return DownloadFrames();
    case 0x72:
        flags = static_cast<BYTE>(flags & ~SIM_FLAG_FAHRENHEIT);
        break;
    case 0x73:
        flags = static_cast<BYTE>(flags | SIM_FLAG_FAHRENHEIT);
        break;
    case 0x70:
        flags = static_cast<BYTE>(flags | SIM_FLAG_ACKNOWLEDGE);
        break;
    case 0x0F:
        ClockSet = SimReadTimeA(p, 3);
        // The flags are replaced whole, not merged, so a set-up also decides the stopped, timer
        // and Fahrenheit bits.
        flags = p[9];
        Logger.Interval = SimWordAt(p, 10);
        Logger.HighAlarm = {p[12], p[13]};
        Logger.LowAlarm = {p[14], p[15]};
        Logger.Comment = SimTextAt(p, 16, 32);
        Timer = SimReadTimeA(p, 48);
        // One byte carries two values: 0x13 gives nibble 3 and flag true.
        Logger.SetupEchoNibble = static_cast<BYTE>(p[54] & 0x0F);
        Logger.SetupEchoFlag = (p[54] & 0x10) != 0;
        break;
    case 0x37:
        Logger.SerialNumber = SimDwordAt(p, 3);
        Logger.MemoryCode = p[7];
        break;
    case 0x39:
        Logger.TemperatureOffset = {p[3], p[4]};
        break;
    case 0xA5:
        Timer = SimReadTimeA(p, 3);
        flags = static_cast<BYTE>((flags | SIM_FLAG_TIMER) & ~SIM_FLAG_STOPPED);
        break;
    case 0xAF:
        flags = static_cast<BYTE>((flags | SIM_FLAG_CYCLIC) & ~(SIM_FLAG_STOPPED | SIM_FLAG_TIMER));
        break;
    case 0xAB:
        Logger.Comment = SimTextAt(p, 3, 32);
        break;
    default:
        return {};
    }
    return {StatusFrame()};
}

SimFrame CSimSmallLogger::StatusFrame(BYTE kind) const
{
    std::vector<BYTE> bytes = SimBrisolaneStatusFrame(SimBrisolaneStatusBody(Logger, kind));
    const int checksumAt = static_cast<int>(bytes.size()) - 1;
    return SimFrame {ESimFrame::BrisolaneStatus, -1, std::move(bytes), checksumAt};
}

std::vector<BYTE> CSimSmallLogger::MemoryImage() const
{
    std::vector<BYTE> image = ImageOverride ? *ImageOverride
                                            : SimPackBrisolaneMemory(Logger.Samples, Logger.FirstSampleTime,
                                                                     Logger.Interval, Logger.Firmware2OrLater());
    const std::size_t length = PacketDataLength();
    std::size_t packets = (image.size() + length - 1) / length;
    if (!ImageOverride) {
        // The count the logger's own memory layout gives: 80 samples a packet from
        // firmware 2.0, nine bytes per four samples below.
        const std::size_t n = Logger.Samples.size();
        // Both forms round up. From 2.0, 81 samples give 160 / 80 = 2 packets; below it, 100
        // samples fill 25 * 9 = 225 bytes, one packet, and 101 need a second.
        packets = Logger.Firmware2OrLater() ? (n + 79) / 80 : (((n + 3) / 4) * 9 + 224) / 225;
    }
    // No samples give 0 packets and so an empty image, which DownloadFrames answers with a lone
    // status.
    image.resize(packets * length, 0);
    return image;
}

std::vector<SimFrame> CSimSmallLogger::DownloadFrames() const
{
    const std::vector<BYTE> image = MemoryImage();
    if (image.empty())
        return {StatusFrame()};
    std::vector<SimFrame> frames {StatusFrame(1)};
    const std::size_t length = PacketDataLength();
    // The image is a whole number of packets long, so the slice never passes its end.
    for (std::size_t k = 0; k * length < image.size(); ++k) {
        const auto from = image.begin() + static_cast<std::ptrdiff_t>(k * length);
        std::vector<BYTE> bytes
            = SimBrisolanePacket(static_cast<BYTE>(k), std::vector<BYTE>(from, from + static_cast<std::ptrdiff_t>(length)));
        const int checksumAt = static_cast<int>(bytes.size()) - 1;
        frames.push_back(SimFrame {ESimFrame::BrisolanePacket, static_cast<int>(k), std::move(bytes), checksumAt});
    }
    return frames;
}
