/*
 * Plays the logger's side of the line: FormOf tells how long a request is and whether it ends in a
 * checksum, and Handle applies the request to the logger state and returns the answer frames.
 * Handle reads fixed offsets without testing the size, so a packet must have the length FormOf
 * gave for the same firmware. Most commands change the state first and then build the status from
 * it, so the answer shows the new values. Downloads take another path: the samples, or an image
 * set in their place, are cut into pieces of 256 bytes and framed according to the profile.
 */
#include "sim/SimLogger.h"

namespace {

// Command 0x75 restores this pair, and 0x34 puts it in place of two zeros. The second factor does
// not fit in 16 bits (390225 is above 65535), hence the DWORD.
constexpr WORD DefaultHumidityFactorA = 204;
constexpr DWORD DefaultHumidityFactorB = 390225;

// The range must lie inside the bytes, as nothing is checked here; a count of 0 gives an empty
// vector.
std::vector<BYTE> Slice(const std::vector<BYTE>& bytes, std::size_t from, std::size_t count)
{
    return std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                             bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

} // namespace

CSimLogger::CSimLogger(double firmwareVersion)
{
    Logger.FirmwareVersion = firmwareVersion;
    SetWakeUpZeroRun(4000);
}

// Worked out from the state at each call, so a version changed through State() takes effect with
// the next packet.
int CSimLogger::Profile() const
{
    if (Logger.FirmwareVersion < 6.0)
        return 0;
    return Logger.FirmwareVersion < 10.0 ? 1 : 2;
}

// Gives nullopt for bytes that start no request this firmware knows. The lengths count the two
// header bytes, the command and any checksum.
std::optional<CSimDeviceBase::SimPacketForm> CSimLogger::FormOf(BYTE p0, BYTE p1, int command) const
{
    if (p0 != 0xEB)
        return std::nullopt;
    if (p1 == 0x01)
        return SimPacketForm {2, false};
    if (p1 != 0x92)
        return std::nullopt;
    // The length depends on the command byte, which is not known yet. Length 0 says so, while
    // nullopt would reject the header.
    if (command < 0)
        return SimPacketForm {0, false};

    const int profile = Profile();
    const bool from6 = profile >= 1;
    const bool from10 = profile == 2;
    // Three bytes are header and command alone; the fourth is the checksum.
    const SimPacketForm shortOrChecked = from10 ? SimPacketForm {4, true} : SimPacketForm {3, false};
    switch (command) {
    case 0xF0:   // Get status
    case 0x72:   // Celsius
    case 0x73:   // Fahrenheit
        return SimPacketForm {4, true};
    case 0xAA:   // Run
    case 0x44:   // Stop
    case 0x55:   // Download
        return shortOrChecked;
    case 0x0F:   // set-up
        // The 64 bytes are 3 of header and command, 6 clock, 1 flags, 1 sensor, 2 interval, 12
        // alarm levels, 32 comment, 6 timer start and 1 checksum. Handle's offsets follow this
        // layout, so change both together.
        return from10 ? SimPacketForm {64, true} : SimPacketForm {13, false};
    case 0xAB:   // comment
        return SimPacketForm {35, false};
    case 0xA5:   // timer run
        // The two time forms differ in size: 6 bytes follow the command from firmware 10, 7 below
        // it.
        return from10 ? SimPacketForm {9, false} : SimPacketForm {10, false};
    case 0xAF:   // cyclic run (from 10 the Run packet serves)
        if (!from10)
            return SimPacketForm {3, false};
        break;
    case 0x75:   // default humidity calibration, below 6.0
        if (!from6)
            return SimPacketForm {3, false};
        break;
    case 0x34:   // humidity factors (zeros: the defaults)
        if (from6)
            return from10 ? SimPacketForm {14, true} : SimPacketForm {13, false};
        break;
    case 0x70:   // humidity calibration bytes
        return SimPacketForm {7, false};
    case 0x0A:   // three high alarm levels, below 6.0
        if (!from6)
            return SimPacketForm {6, false};
        break;
    case 0x35:   // six alarm levels (6.0 to 9.x), internal temperature calibration (from 10)
        if (from6)
            return from10 ? SimPacketForm {6, true} : SimPacketForm {9, false};
        break;
    case 0x36:   // external temperature calibration
        if (from10)
            return SimPacketForm {6, true};
        break;
    case 0x33:   // humidity calibration, low and high point
    case 0x41:
        if (from6)
            return SimPacketForm {6, true};
        break;
    case 0x37:   // serial number
        return from10 ? SimPacketForm {8, true} : SimPacketForm {7, false};
    case 0x07:   // table string
        return SimPacketForm {36, false};
    case 0x69:   // cancel download, below 6.0
        if (!from6)
            return SimPacketForm {3, false};
        break;
    case 0x38:   // timer cyclic run
        return SimPacketForm {3, false};
    case 0x76:   // infrared print setting
        if (from10)
            return SimPacketForm {5, true};
        break;
    case 0xA1:   // external-sensor definition
        if (from10)
            return SimPacketForm {62, true};
        break;
    default:
        break;
    }
    // Commands that belong to another profile break out of the switch to here and are refused like
    // unknown ones.
    return std::nullopt;
}

std::vector<SimFrame> CSimLogger::Handle(const std::vector<BYTE>& p, DWORD baud)
{
    (void)baud;
    // The probe is only two bytes long, so it has to be dealt with before p[2] is read.
    if (p[1] == 0x01)
        return AnswersProbe ? std::vector<SimFrame> {StatusFrame()} : std::vector<SimFrame> {};

    const int profile = Profile();
    BYTE& flags = Logger.StatusFlags;
    switch (p[2]) {
    case 0xF0:
        break;
    case 0xAA:
        // Below 10 Run is a plain run; from 10 the logger keeps its cyclic mode.
        flags = static_cast<BYTE>(flags & ~(SIM_FLAG_STOPPED | SIM_FLAG_TIMER | (profile < 2 ? SIM_FLAG_CYCLIC : 0)));
        break;
    case 0x44:
        // The cyclic flag survives a stop; only a pending timer start is dropped.
        flags = static_cast<BYTE>((flags | SIM_FLAG_STOPPED) & ~SIM_FLAG_TIMER);
        break;
    case 0x55:
        // Counted even when there are no samples and the answer is a lone status.
        ++DownloadCount;
        return DownloadFrames();
    case 0x72:
        flags = static_cast<BYTE>(flags & ~SIM_FLAG_FAHRENHEIT);
        break;
    case 0x73:
        flags = static_cast<BYTE>(flags | SIM_FLAG_FAHRENHEIT);
        break;
    case 0x0F:
        // The older set-up leaves the status flags alone. The newer one replaces them all with the
        // request's byte, storing the humidity bit as 0 whatever was sent.
        if (profile < 2) {
            Logger.SensorByte = p[3];
            Logger.Interval = SimWordAt(p, 4);
            ClockSet = SimReadTimeB(p, 6);
        } else {
            ClockSet = SimReadTimeA(p, 3);
            flags = static_cast<BYTE>(p[9] & ~SIM_FLAG_HUMIDITY);
            Logger.SensorByte = p[10];
            Logger.Interval = SimWordAt(p, 11);
            for (std::size_t i = 0; i < 6; ++i)
                Logger.AlarmWords[i] = SimWordAt(p, 13 + 2 * i);
            Logger.Comment = SimTextAt(p, 25, 32);
            // Without the timer flag the bytes at 57 are ignored and an earlier timer start stays
            // stored.
            if (p[9] & SIM_FLAG_TIMER)
                Timer = SimReadTimeA(p, 57);
        }
        break;
    case 0xAB:
        Logger.Comment = SimTextAt(p, 3, 32);
        break;
    case 0xA5:
        Timer = profile < 2 ? SimReadTimeB(p, 3) : SimReadTimeA(p, 3);
        flags = static_cast<BYTE>((flags | SIM_FLAG_TIMER) & ~SIM_FLAG_STOPPED);
        break;
    case 0xAF:
        flags = static_cast<BYTE>((flags | SIM_FLAG_CYCLIC) & ~(SIM_FLAG_STOPPED | SIM_FLAG_TIMER));
        break;
    case 0x38:
        flags = static_cast<BYTE>((flags | SIM_FLAG_TIMER | SIM_FLAG_CYCLIC) & ~SIM_FLAG_STOPPED);
        break;
    case 0x75:
        Logger.HumidityFactorA = DefaultHumidityFactorA;
        Logger.HumidityFactorB = DefaultHumidityFactorB;
        break;
    case 0x34: {
        const WORD a = SimWordAt(p, 3);
        // Three bytes, highest first: 05 F4 51 gives 390225. The defaults step in only when both
        // factors are zero; a single zero is stored as sent.
        const DWORD b = (static_cast<DWORD>(p[5]) << 16) | (static_cast<DWORD>(p[6]) << 8) | p[7];
        Logger.HumidityFactorA = (a == 0 && b == 0) ? DefaultHumidityFactorA : a;
        Logger.HumidityFactorB = (a == 0 && b == 0) ? DefaultHumidityFactorB : b;
        break;
    }
    case 0x70:
        RHBytes = Slice(p, 3, 4);
        break;
    case 0x0A:
        // Only the three high levels change; the other alarm words keep their values.
        Logger.AlarmWords[SIM_EXTERNAL_HIGH] = p[3];
        Logger.AlarmWords[SIM_TEMPERATURE_HIGH] = p[4];
        Logger.AlarmWords[SIM_HUMIDITY_HIGH] = p[5];
        break;
    case 0x35:
        // One command with two meanings. FormOf refuses it below 6.0, so the else branch serves
        // firmware 10 and later.
        if (profile == 1) {
            for (std::size_t i = 0; i < 6; ++i)
                Logger.AlarmWords[i] = p[3 + i];
        } else {
            Logger.CalibrationBytes[0] = p[3];
            Logger.CalibrationBytes[1] = p[4];
        }
        break;
    case 0x36:
        Logger.CalibrationBytes[2] = p[3];
        Logger.CalibrationBytes[3] = p[4];
        break;
    case 0x33:
    case 0x41:
        // This limit lies inside the newest profile, so the version itself is compared. Below it
        // only the low bytes change: with p[3] = 0x10 and p[4] = 0x20, the default factors 0x00CC
        // and 0x05F451 become 0x0010 and 0x05F420.
        if (Logger.FirmwareVersion >= 13.0) {
            Logger.HumidityGain = p[3];
            Logger.HumidityOffset = p[4];
        } else {
            // Older firmware reports the pair in the low bytes of its factory values.
            Logger.HumidityFactorA = static_cast<WORD>((Logger.HumidityFactorA & 0xFF00) | p[3]);
            Logger.HumidityFactorB = (Logger.HumidityFactorB & 0xFFFF00) | p[4];
        }
        break;
    case 0x37:
        Logger.SerialNumber = SimDwordAt(p, 3);
        break;
    case 0x07: {
        const BYTE index = p[3];
        const std::vector<BYTE> entry = Slice(p, 4, 32);
        // An index of 12 or more is not stored, but is acknowledged all the same.
        if (index < Tables.size())
            Tables[index] = entry;
        SimFrame ack {ESimFrame::Acknowledgement, index, {SimChecksum(entry, index)}, -1};
        return {StatusFrame(4), ack};
    }
    case 0x69:
        break;
    case 0x76:
        Logger.IRPrintByte = p[3];
        break;
    case 0xA1:
        Logger.ExternalSensorBlock = Slice(p, 3, SIM_EXTERNAL_BLOCK_LENGTH);
        break;
    default:
        return {};
    }
    return {StatusFrame()};
}

// The kind affects only the type byte; the body is the same for every kind.
SimFrame CSimLogger::StatusFrame(BYTE kind) const
{
    const BYTE type = SimLoggerStatusType(Logger, kind);
    return SimFrame {ESimFrame::LoggerStatus, -1, SimLoggerStatusFrame(type, SimLoggerStatusBody(Logger)), -1};
}

std::vector<BYTE> CSimLogger::MemoryImage() const
{
    // An override is returned as it is, even when empty. Otherwise the samples are packed anew at
    // each call, so changes to the state show at once.
    if (ImageOverride)
        return *ImageOverride;
    const SimSamples samples = Logger.LoggedSamples();
    return Profile() < 2 ? SimPack8Bit(samples, false) : SimPack10Bit(samples, false);
}

std::vector<SimFrame> CSimLogger::DownloadFrames() const
{
    const std::vector<BYTE> image = MemoryImage();
    // The sample count is tested for an override too, so a test that sets an image also needs
    // logged samples to get packets. This status has the default kind 2, not the kind 1 that opens
    // a download.
    if (image.empty() || Logger.LoggedSamples().Count() == 0)
        return {StatusFrame()};

    std::vector<SimFrame> frames;
    // Rounded up, so the last packet may be short: 600 bytes give 3 packets of 256, 256 and 88.
    const std::size_t packets = (image.size() + 255) / 256;
    auto chunk = [&](std::size_t k) {
        const std::size_t from = k * 256;
        return Slice(image, from, std::min<std::size_t>(256, image.size() - from));
    };
    if (Profile() == 2) {
        // One status, then the packets: the first follows it without a header.
        frames.push_back(StatusFrame(1));
        for (std::size_t k = 0; k < packets; ++k) {
            std::vector<BYTE> bytes = SimDownloadPacket(static_cast<WORD>(k), chunk(k), k > 0);
            // Taken before the bytes are moved into the frame, since their size is no longer
            // reliable afterwards.
            const int checksumAt = static_cast<int>(bytes.size()) - 1;
            frames.push_back(SimFrame {ESimFrame::DownloadPacket, static_cast<int>(k), std::move(bytes), checksumAt});
        }
        return frames;
    }
    // Older firmware: every packet follows a status of kind 1, whose byte sum its checksum
    // continues.
    const BYTE type = SimLoggerStatusType(Logger, 1);
    const std::vector<BYTE> body = SimLoggerStatusBody(Logger);
    // The sum covers the two header bytes, the type and the body. Type and body are fixed before
    // the loop so that the status sent with each packet matches this sum.
    const unsigned statusSum = 0xEB + 0x90 + type + SimSum(body);
    for (std::size_t k = 0; k < packets; ++k) {
        frames.push_back(SimFrame {ESimFrame::LoggerStatus, -1, SimLoggerStatusFrame(type, body), -1});
        std::vector<BYTE> bytes = SimLegacyDownloadPacket(static_cast<BYTE>(k), chunk(k), statusSum);
        const int checksumAt = static_cast<int>(bytes.size()) - 1;
        frames.push_back(SimFrame {ESimFrame::DownloadPacket, static_cast<int>(k), std::move(bytes), checksumAt});
    }
    return frames;
}
