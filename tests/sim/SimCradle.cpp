/*
 * Simulates a cradle of models 0 to 4, optionally with a receiver and with a logger placed in it.
 * FormOf tells how long a command is for the current model, and Handle reads a complete packet at
 * fixed offsets into the Cradle state. Known cradle commands are answered with a status frame
 * built after the change, so the reply shows the new values. A daily download is sent as a status
 * frame followed by numbered data packets. The lengths in FormOf and the offsets in Handle must be
 * changed together.
 */
#include "sim/SimCradle.h"

namespace {

// Takes two bits of highs as bits 8 and 9 above low: highs 0x90 with shift 6 gives 2, and with low
// 0x2C the result is 0x22C, or 556.
WORD TenBit(BYTE highs, int shift, BYTE low)
{
    return static_cast<WORD>((((highs >> shift) & 0x03) << 8) | low);
}

} // namespace

CSimCradle::CSimCradle(BYTE model, bool receiver) : Receiver(receiver)
{
    // Models above 4 count as 4, the highest one that the command forms distinguish.
    Cradle.Model = model > 4 ? 4 : model;
    SetWakeUpZeroRun(100);
}

std::vector<BYTE> CSimCradle::OnReceive(const BYTE* data, std::size_t size, DWORD baud)
{
    std::vector<BYTE> answer = CSimDeviceBase::OnReceive(data, size, baud);
    // A held logger gets the same bytes as the cradle, and its answer follows the cradle's in one
    // reply.
    if (Held) {
        const std::vector<BYTE> logger = Held->OnReceive(data, size, baud);
        answer.insert(answer.end(), logger.begin(), logger.end());
    }
    return answer;
}

// Gives the full packet length, header and command included, and whether a checksum ends it. A
// negative command stands for one not known yet: a recognised header then gets length 0. Without a
// value, the header or command is not one this cradle takes.
std::optional<CSimDeviceBase::SimPacketForm> CSimCradle::FormOf(BYTE p0, BYTE p1, int command) const
{
    if (p0 == 0xEB) {
        // Without a receiver the 0xEB headers are not recognised at all.
        if (!Receiver)
            return std::nullopt;
        if (p1 == 0x01)
            return SimPacketForm {2, false};
        if (p1 != 0x92)
            return std::nullopt;
        if (command < 0)
            return SimPacketForm {0, false};
        if (command == 0xF0)
            return SimPacketForm {4, true};
        return std::nullopt;
    }
    if (p0 != 0xBE || p1 != 0x29)
        return std::nullopt;
    if (command < 0)
        return SimPacketForm {0, false};

    const BYTE model = Cradle.Model;
    switch (command) {
    case 0xF0:   // look for cradle
        return SimPacketForm {3, false};
    case 0x0A:   // alarm levels (and the alarm schedule from model 1)
        // Three bytes of header and command plus six levels make 9; the schedule adds six more,
        // which makes 15.
        return SimPacketForm {model == 0 ? std::size_t {9} : std::size_t {15}, false};
    case 0x0F:   // sensors and interval (model 0), set-up (models 1-3, model 4)
        if (model == 0)
            return SimPacketForm {13, false};
        // In the form for models 1 to 3 the comment starts at byte 30 and takes 32 bytes, which
        // makes 62. The model 4 form has another layout and ends in a checksum.
        return model == 4 ? SimPacketForm {73, true} : SimPacketForm {62, false};
    case 0x22:   // daily-download time
        // Models 1 to 3 send a clock of seven bytes after the hour and minute (5 + 7 = 12), model
        // 4 one of six (5 + 6 = 11).
        if (model >= 1)
            return SimPacketForm {model == 4 ? std::size_t {11} : std::size_t {12}, false};
        break;
    case 0x44:   // reset daily download
        if (model >= 1)
            return SimPacketForm {3, false};
        break;
    case 0x33:   // cradle id
        if (model == 0)
            return SimPacketForm {4, false};
        break;
    case 0xAB:   // comment
        if (model == 0)
            return SimPacketForm {35, false};
        break;
    case 0xA1:   // external-sensor definition
        if (model == 4)
            return SimPacketForm {62, true};
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Does not check the size of p, so a packet must have at least the length FormOf gives for the
// current model.
std::vector<SimFrame> CSimCradle::Handle(const std::vector<BYTE>& p, DWORD baud)
{
    (void)baud;
    // Has to come before the switch: the receiver form 0xEB 0x01 is only two bytes long and has no
    // p[2].
    if (p[0] == 0xEB) {
        // The receiver answers a logger's status request with its fixed reply.
        const BYTE type = 0x02;
        return {SimFrame {ESimFrame::LoggerStatus, -1, SimLoggerStatusFrame(type, SimReceiverFixedReply()), -1}};
    }

    const BYTE model = Cradle.Model;
    auto& alarms = Cradle.AlarmWords;
    switch (p[2]) {
    // The search command changes nothing; it only brings the status reply.
    case 0xF0:
        break;
    case 0x0A:
        for (std::size_t i = 0; i < 6; ++i)
            alarms[i] = p[3 + i];
        if (model >= 1) {
            Cradle.AlarmDelay = p[9];
            Cradle.AlarmDuration = p[10];
            Cradle.WorkdayFromHour = p[11];
            Cradle.WorkdayFromMinute = p[12];
            Cradle.WorkdayToHour = p[13];
            Cradle.WorkdayToMinute = p[14];
        }
        break;
    case 0x22:
        Cradle.DailyDownloadHour = p[3];
        Cradle.DailyDownloadMinute = p[4];
        // The clock layout depends on the model, matching the two lengths in FormOf.
        ClockSet = model == 4 ? SimReadTimeA(p, 5) : SimReadTimeB(p, 5);
        Cradle.DailyDownloadTimeKnown = true;
        // Setting a time also turns the daily download on; command 0x44 clears this flag but keeps
        // the time.
        Cradle.DailyDownloadFlag = true;
        break;
    case 0x44:
        Cradle.DailyDownloadFlag = false;
        break;
    case 0x33:
        Cradle.CradleId = p[3];
        break;
    case 0xAB:
        Cradle.Comment = SimTextAt(p, 3, 32);
        break;
    case 0xA1:
        // The three bytes skipped are the header and the command.
        Cradle.ExternalSensorBlock.assign(p.begin() + 3, p.begin() + 3 + SIM_EXTERNAL_BLOCK_LENGTH);
        break;
    case 0x0F:
        if (model == 0) {
            Cradle.SensorByte = p[3];
            Cradle.Interval = SimWordAt(p, 4);
            ClockSet = SimReadTimeB(p, 6);
        } else if (model < 4) {
            Cradle.SensorByte = p[3];
            Cradle.Interval = SimWordAt(p, 4);
            Cradle.SerialNumber = SimDwordAt(p, 6);
            Cradle.CradleId = p[10];
            ClockSet = SimReadTimeB(p, 11);
            for (std::size_t i = 0; i < 6; ++i)
                alarms[i] = p[18 + i];
            Cradle.AlarmDelay = p[24];
            // Bits 6 and 7 of the delay byte are also the contact alarm's switch and state: 0xC5
            // sets both, 0x45 only the switch.
            Cradle.ContactAlarmOn = (p[24] & 0x40) != 0;
            Cradle.ContactAlarmState = (p[24] & 0x80) != 0;
            Cradle.AlarmDuration = p[25];
            // Bit 7 is not part of the hour: 0x88 means hour 8, and on model 3 it also turns the
            // cradle contact on. Models 1 and 2 leave that setting as it was.
            Cradle.WorkdayFromHour = static_cast<BYTE>(p[26] & 0x7F);
            if (model == 3)
                Cradle.CradleContactOn = (p[26] & 0x80) != 0;
            Cradle.WorkdayFromMinute = p[27];
            Cradle.WorkdayToHour = p[28];
            Cradle.WorkdayToMinute = p[29];
            Cradle.Comment = SimTextAt(p, 30, 32);
        } else {
            Cradle.CradleId = p[3];
            // Model 4 gathers the switches in one byte: 0x22 turns on the daily download and
            // ten-bit samples and clears the other four.
            const BYTE flags = p[4];
            Cradle.DailyDownloadFlag = (flags & 0x02) != 0;
            Cradle.CradleContactOn = (flags & 0x04) != 0;
            Cradle.ContactAlarmOn = (flags & 0x08) != 0;
            Cradle.ContactAlarmState = (flags & 0x10) != 0;
            Cradle.TenBitSamples = (flags & 0x20) != 0;
            Cradle.LinearTemperatureScale = (flags & 0x40) != 0;
            Cradle.SensorByte = p[5];
            Cradle.Interval = SimWordAt(p, 6);
            // p[8] holds the upper two bits of the three high levels, external in bits 7-6,
            // temperature in 5-4 and humidity in 3-2; p[12] does the same for the low levels. The
            // low bytes follow in that order.
            alarms[SIM_EXTERNAL_HIGH] = TenBit(p[8], 6, p[9]);
            alarms[SIM_TEMPERATURE_HIGH] = TenBit(p[8], 4, p[10]);
            alarms[SIM_HUMIDITY_HIGH] = TenBit(p[8], 2, p[11]);
            alarms[SIM_EXTERNAL_LOW] = TenBit(p[12], 6, p[13]);
            alarms[SIM_TEMPERATURE_LOW] = TenBit(p[12], 4, p[14]);
            alarms[SIM_HUMIDITY_LOW] = TenBit(p[12], 2, p[15]);
            Cradle.AlarmDelay = p[16];
            Cradle.AlarmDuration = p[17];
            Cradle.WorkdayFromHour = p[18];
            Cradle.WorkdayFromMinute = p[19];
            Cradle.WorkdayToHour = p[20];
            Cradle.WorkdayToMinute = p[21];
            Cradle.DailyDownloadHour = p[22];
            Cradle.DailyDownloadMinute = p[23];
            Cradle.DailyDownloadTimeKnown = true;
            Cradle.SerialNumber = SimDwordAt(p, 24);
            Cradle.Comment = SimTextAt(p, 28, 32);
            ClockSet = SimReadTimeA(p, 60);
        }
        break;
    default:
        // An unknown command gets no reply at all.
        return {};
    }
    return {StatusFrame(AnswerKind())};
}

SimFrame CSimCradle::StatusFrame(BYTE kind) const
{
    // Works on a copy, so that filling in the current time leaves the stored clock as it is.
    SimCradleState now = Cradle;
    now.Clock = NowOr(Cradle.Clock);
    const BYTE type = SimCradleStatusType(Cradle.Model, kind);
    std::vector<BYTE> bytes = SimCradleStatusFrame(type, SimCradleStatusBody(now, type));
    // The index of the checksum, which is the last byte, or -1 for a status type that has none.
    const int checksumAt = SimCradleStatusHasChecksum(type) ? static_cast<int>(bytes.size()) - 1 : -1;
    return SimFrame {ESimFrame::CradleStatus, -1, std::move(bytes), checksumAt};
}

std::vector<SimFrame> CSimCradle::DailyDownloadFrames() const
{
    // The status frame goes first, with kind 7 in place of the AnswerKind() used for command
    // replies; the packets after it are numbered from 0.
    std::vector<SimFrame> frames {StatusFrame(7)};
    const std::vector<std::vector<BYTE>> packets = SimDailyPackets(Cradle.DailyImage());
    for (std::size_t k = 0; k < packets.size(); ++k) {
        const int checksumAt = static_cast<int>(packets[k].size()) - 1;
        frames.push_back(SimFrame {ESimFrame::DailyPacket, static_cast<int>(k), packets[k], checksumAt});
    }
    return frames;
}

std::vector<BYTE> CSimCradle::DailyDownloadTransmission()
{
    // The frames pass through the queue instead of being joined here, and the caller gets the
    // bytes the queue hands out.
    QueueFrames(DailyDownloadFrames());
    return TakeQueuedFrames();
}
