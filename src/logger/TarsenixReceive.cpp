// The receive side of the protocol engine: the 20 ms serial poll that moves what the port
// holds into the receive ring, and the frame parser that cuts the ring into reply frames,
// checks them where their kind carries a checksum, and hands each whole frame, as a
// bounded span, to the entry point of its kind.
#include "logger/Tarsenix.h"

#include "logger/BusyFlag.h"
#include "core/CommonHelpers.h"
#include "logger/LoggerPackets.h"
#include "logger/LoggerStatus.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "storage/Settings.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

BYTE LowNibble(BYTE b) { return static_cast<BYTE>(b & 0x0F); }

// Model and body length of a cradle status by its type byte.
struct CradleForm {
    BYTE Model;
    int Length;
};

CradleForm CradleFormOf(BYTE type)
{
    if (type < 0x10)
        return {0, static_cast<int>(CRADLE_STATUS_MODEL0_SIZE)};
    if (type < 0x20)
        return {1, static_cast<int>(CRADLE_STATUS_MODEL1_SIZE)};
    if (type < 0x30)
        return {2, static_cast<int>(CRADLE_STATUS_MODEL23_SIZE)};
    if (type < 0x40)
        return {3, static_cast<int>(CRADLE_STATUS_MODEL23_SIZE)};
    return {4, static_cast<int>(LowNibble(type) == 7 ? RECEIVER_STATUS_SIZE : CRADLE_STATUS_MODEL4_SIZE)};
}

int LoggerStatusLength(BYTE type)
{
    if (type < 0x10)
        return static_cast<int>(LOGGER_STATUS_SHORT_SIZE);
    if (type < 0x20)
        return static_cast<int>(LOGGER_STATUS_MIDDLE_SIZE);
    return static_cast<int>(LOGGER_STATUS_LONG_SIZE);
}

} // namespace

// ---------------------------------------------------------------- poll

void CTarsenix::OnSerialPollTimer()
{
    try {
        if (!SerialPort.IsOpen())
            return;
        SerialPort.PumpOutput();
        if (SerialPort.IsGone()) {
            OnDeviceGone();
            return;
        }
        if (DispatchWaitingForLine && !SerialPort.OutputWaiting())
            ResumeDispatcher();
        const int waiting = SerialPort.BytesWaiting();
        if (waiting < 0) {
            OnDeviceGone();
            return;
        }
        if (waiting > 0) {
            LastReceiveTime = CPreciseTime::GetCurrentTime();
            // Take only what the ring has room for; the rest waits in the driver, so unread
            // bytes are never overwritten.
            int wanted = std::min(waiting, RECEIVE_RING_CAPACITY - RingBytesAvailable());
            while (wanted > 0) {
                const int contiguous = std::min(wanted, RECEIVE_RING_SIZE - WriteIndex);
                const WORD got = SerialPort.Read(&ReceiveRing[WriteIndex], static_cast<WORD>(contiguous));
                if (SerialPort.IsGone()) {
                    OnDeviceGone();
                    return;
                }
                WriteIndex = (WriteIndex + got) % RECEIVE_RING_SIZE;
                wanted -= got;
                if (got < contiguous)
                    break;
            }
        }
        // Also when nothing new came: a ring that filled while a parse was held off must
        // not stall.
        ParseAvailable();
    } catch (const std::exception& e) {
        ReportReceiveException(e.what());
    }
}

void CTarsenix::ReportReceiveException(const char* what)
{
    const std::string text = what ? what : "";
    TraceLog("Error (Bytes2String): " + text);
    ShowMessage(text);
}

void CTarsenix::ParseAvailable()
{
    if (Parsing)
        return;  // a nested tick: the bytes wait in the ring for the running parse
    if (RingBytesAvailable() < BytesNeeded)
        return;
    try {
        CBusyFlag busy(Parsing);
        if (ModemMode) {
            ++FrameEntries[ENTRY_MODEM_REPLIES].Calls;
            ParseModemReplies();
        } else {
            ParseReceived();
        }
    } catch (const std::exception& e) {
        ReportReceiveException(e.what());
    }
}

// ---------------------------------------------------------------- parser

void CTarsenix::ParseReceived()
{
    const DWORD resets = ReceiveResets;
    for (;;) {
        const bool more = RunReceiveState();
        if (ReceiveResets != resets) {
            // A handler reopened or closed the port: what the turn set up belongs to the
            // stream before it.
            EnterHunt();
            return;
        }
        if (!more)
            return;
        if (RingBytesAvailable() < BytesNeeded)
            return;
    }
}

void CTarsenix::Deliver(FrameEntry entry, const BYTE* data, std::size_t size)
{
    FrameEntryTally& tally = FrameEntries[entry];
    ++tally.Calls;
    tally.Last.assign(data, data + size);
}

void CTarsenix::Drop(FrameEntry entry)
{
    ++FrameEntries[entry].Dropped;
}

bool CTarsenix::ReadSmall(int count, BYTE* out)
{
    DWORD sum = 0;
    std::optional<std::vector<BYTE>> bytes = ReadRingBytes(count, &sum);
    if (!bytes || bytes->size() != static_cast<std::size_t>(count))
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = (*bytes)[static_cast<std::size_t>(i)];
    return true;
}

bool CTarsenix::ReadPacket(int length, DWORD preset, std::vector<BYTE>& packet)
{
    packet.clear();
    if (length <= 0 || RingBytesAvailable() < length)
        return false;
    // A packet whose checksum matches is taken whole, whatever its data bytes look like:
    // sample values may form any header. Only a packet that fails it may be a cut one that
    // a new frame follows; it is read with the resynchronising ring read, which stops at
    // such a header and leaves the parser hunting there.
    DWORD sum = preset;
    for (int i = 0; i + 1 < length; ++i)
        sum += ReceiveRing[(ReadIndex + i) % RECEIVE_RING_SIZE];
    const BYTE checksum = ReceiveRing[(ReadIndex + length - 1) % RECEIVE_RING_SIZE];
    packet.resize(static_cast<std::size_t>(length));
    if (static_cast<BYTE>(sum & 0xFF) == checksum) {
        for (int i = 0; i < length; ++i) {
            packet[static_cast<std::size_t>(i)] = ReceiveRing[ReadIndex];
            ReadIndex = (ReadIndex + 1) % RECEIVE_RING_SIZE;
        }
        return true;
    }
    int position = 0;
    DWORD read = 0;
    if (!ReadRingBytesInto(length, packet, &position, &read)) {
        packet.clear();
        return false;
    }
    return true;
}

bool CTarsenix::RunReceiveState()
{
    switch (ReceiveState) {
    case RECEIVE_HUNT: {
        BYTE b = 0;
        if (!ReadSmall(1, &b))
            return false;
        switch (b) {
        case 0xEB: ReceiveState = RECEIVE_AFTER_EB; BytesNeeded = 1; break;
        case 0xFF: ReceiveState = RECEIVE_AFTER_FF; BytesNeeded = 2; break;
        case 0xBE: ReceiveState = RECEIVE_AFTER_BE; BytesNeeded = 1; break;
        case 0xE5: ReceiveState = RECEIVE_AFTER_E5; BytesNeeded = 1; break;
        default: break;  // not a frame start: dropped
        }
        return true;
    }

    case RECEIVE_AFTER_EB: {
        BYTE b = 0;
        if (!ReadSmall(1, &b))
            return false;
        if (b == 0x90) {
            WirelessUnitFound = 0;
            ReceiveState = RECEIVE_TYPE_BYTE;
            BytesNeeded = 1;
        } else if (b == 0x93) {
            WirelessUnitFound = 0;
            RunningSum = static_cast<int>(DOWNLOAD_CHECKSUM_PRESET);
            ReceiveState = RECEIVE_DOWNLOAD_PACKET;
            BytesNeeded = static_cast<WORD>(DownloadPacketLength());
        } else if (b == 0x80) {
            // The flag marks the frame as a wireless-unit status; a frame that fails its
            // checksum gives the flag back as it was.
            WirelessFoundBeforeFrame = WirelessUnitFound;
            WirelessUnitFound = 1;
            ReceiveState = RECEIVE_TYPE_BYTE;
            BytesNeeded = 1;
        } else {
            WirelessUnitFound = 0;
            EnterHunt();
        }
        return true;
    }

    case RECEIVE_AFTER_FF: {
        BYTE pair[2] = {};
        if (!ReadSmall(2, pair))
            return false;
        if (pair[0] == 0x55 && pair[1] == 0xAA) {
            LoggerStatus.ShortFormat = 1;
            ReceiveState = RECEIVE_REALTIME_READING;
            BytesNeeded = REALTIME_SHORT_LENGTH;
        } else if (pair[0] == 0x55 && pair[1] == 0xBB) {
            LoggerStatus.ShortFormat = 0;
            ReceiveState = RECEIVE_REALTIME_READING;
            BytesNeeded = REALTIME_LONG_LENGTH;
        } else {
            EnterHunt();
        }
        return true;
    }

    case RECEIVE_TYPE_BYTE: {
        BYTE type = 0;
        if (!ReadSmall(1, &type))
            return false;
        PendingType = type;
        if (WirelessUnitFound) {
            RunningSum = type + WIRELESS_STATUS_PRESET;
            ReceiveState = RECEIVE_WIRELESS_STATUS;
            BytesNeeded = static_cast<WORD>(WIRELESS_STATUS_SIZE);
        } else {
            RunningSum = type + LOGGER_STATUS_PRESET;
            ReceiveState = RECEIVE_LOGGER_STATUS;
            BytesNeeded = static_cast<WORD>(LoggerStatusLength(type));
        }
        return true;
    }

    case RECEIVE_LOGGER_STATUS: {
        const BYTE type = PendingType;
        const FrameEntry entry = type < 0x20 ? ENTRY_LOGGER_STATUS : ENTRY_LOGGER_STATUS_LONG;
        DWORD sum = 0;
        std::optional<std::vector<BYTE>> body = ReadRingBytes(BytesNeeded, &sum);
        if (!body) {
            Drop(entry);
            EnterHunt();
            return false;
        }
        if (const std::optional<std::string> fault = LoggerStatusFault(type, *body)) {
            // Line noise that starts like a status: none of it reaches the records.
            TraceLog("Logger status dropped: " + *fault);
            Drop(entry);
            EnterHunt();
            return true;
        }
        RunningSum += static_cast<int>(sum);
        LoggerStatus.LoggerType = type;
        Deliver(entry, body->data(), body->size());
        if (entry == ENTRY_LOGGER_STATUS)
            DecodeLoggerStatus(body->data(), body->size());
        else
            DecodeLoggerStatusLong(body->data(), body->size());
        Notify(WM_DEVICE_STATUS, 0, DEVICE_STATUS_LOGGER);

        EnterHunt();
        if (ReceiverFound) {
            DetectionState = DETECTION_RECEIVER_FOUND;
            return true;
        }
        switch (LowNibble(type)) {
        case 1:  // the first download packet follows without a header
            ReceiveState = RECEIVE_DOWNLOAD_PACKET;
            BytesNeeded = static_cast<WORD>(DownloadPacketLength());
            // This status is the logger's answer to Download: without the acknowledgement the
            // dispatcher would send Download again while the memory is on its way.
            if (CurrentCommand.CommandCode == CMD_DOWNLOAD) {
                ++FrameEntries[ENTRY_LOGGER_ECHO].Calls;
                CheckLoggerEcho();
            }
            break;
        case 2:
            DetectionState = DETECTION_TARSENIX_FOUND;
            ++FrameEntries[ENTRY_LOGGER_ECHO].Calls;
            CheckLoggerEcho();
            break;
        case 4:  // an acknowledgement byte follows
            ReceiveState = RECEIVE_ACKNOWLEDGEMENT;
            BytesNeeded = ACKNOWLEDGEMENT_WAIT;
            break;
        default:
            break;
        }
        return true;
    }

    case RECEIVE_DOWNLOAD_PACKET: {
        const int length = BytesNeeded;
        const bool current = LoggerStatus.FirmwareVersion >= 10.0;
        const FrameEntry entry = current ? ENTRY_DOWNLOAD_PACKET : ENTRY_DOWNLOAD_PACKET_LEGACY;
        // From firmware 10.0 the checksum starts at EB + 93 (also for the first packet, which
        // comes without the header); below, it continues the status frame's running sum.
        const DWORD preset = current ? DOWNLOAD_CHECKSUM_PRESET : static_cast<DWORD>(RunningSum);
        std::vector<BYTE> packet;
        if (!ReadPacket(length, preset, packet)) {
            Drop(entry);
            EnterHunt();
            return true;
        }
        Deliver(entry, packet.data(), packet.size());
        if (current)
            OnDownloadPacket(packet.data(), packet.size());
        else
            OnDownloadPacketLegacy(RunningSum, packet.data(), packet.size());
        EnterHunt();
        return true;
    }

    case RECEIVE_REALTIME_READING: {
        const int length = BytesNeeded;
        DWORD sum = 0;
        std::optional<std::vector<BYTE>> record = ReadRingBytes(length, &sum);
        if (!record) {
            Drop(ENTRY_REALTIME_READING);
            EnterHunt();
            return true;
        }
        // Short form: three raw bytes from byte 7; long form: three words from byte 13.
        const std::size_t at = length == REALTIME_SHORT_LENGTH ? 7 : 13;
        const std::size_t size = length == REALTIME_SHORT_LENGTH ? REALTIME_READING_SHORT_SIZE : REALTIME_READING_LONG_SIZE;
        Deliver(ENTRY_REALTIME_READING, record->data() + at, size);
        DecodeRealTimeReading(record->data() + at, size);
        EnterHunt();
        return true;
    }

    case RECEIVE_ACKNOWLEDGEMENT: {
        BYTE b = 0;
        if (!ReadSmall(1, &b))
            return false;
        CommandReceived = 0;
        if (!CommandQueue.empty()) {
            // The logger answers a table string with the sum of what it took.
            const std::optional<BYTE> expected =
                GetTableStringAck(LoggerStatus.FirmwareVersion, CommandQueue.front().AckIndex);
            if (expected && *expected == b) {
                ReplyText = "OK";
                CommandReceived = 1;
                Notify(WM_COMMAND_PROGRESS, STATUS_DLG_APPEND_REPLY, 0);
                Notify(WM_COMMAND_PROGRESS, STATUS_DLG_NEW_LINE, 0);
            }
        }
        // The second byte waited for stays in the ring for the hunt.
        EnterHunt();
        return true;
    }

    case RECEIVE_AFTER_BE: {
        BYTE b = 0;
        if (!ReadSmall(1, &b))
            return false;
        if (b == 0x09) {
            ReceiveState = RECEIVE_CRADLE_TYPE;
            BytesNeeded = 1;
        } else if (b == 0xA5) {
            ReceiveState = RECEIVE_DAILY_PACKET;
            BytesNeeded = DAILY_PACKET_LENGTH;
        } else {
            EnterHunt();
        }
        return true;
    }

    case RECEIVE_CRADLE_TYPE: {
        BYTE type = 0;
        if (!ReadSmall(1, &type))
            return false;
        PendingType = type;
        RunningSum = type + CRADLE_STATUS_PRESET;
        ReceiveState = RECEIVE_CRADLE_STATUS;
        BytesNeeded = static_cast<WORD>(CradleFormOf(type).Length);
        return true;
    }

    case RECEIVE_CRADLE_STATUS: {
        const BYTE type = PendingType;
        const CradleForm form = CradleFormOf(type);
        const FrameEntry entry = form.Model < 4 ? ENTRY_CRADLE_STATUS : ENTRY_CRADLE_STATUS_LONG;
        DWORD sum = 0;
        std::optional<std::vector<BYTE>> body = ReadRingBytes(BytesNeeded, &sum);
        if (!body || body->empty()) {
            Drop(entry);
            EnterHunt();
            return false;
        }
        EnterHunt();
        const BYTE last = body->back();
        RunningSum += static_cast<int>(sum - last);   // the body but its checksum
        if (DailyPollRunning) {
            // A daily download is being collected: cradle statuses are not looked at.
            Drop(entry);
            return true;
        }
        const bool tested = form.Model > 0 || type == 0x05;
        if (tested && static_cast<BYTE>(RunningSum & 0xFF) != last) {
            Drop(entry);
            if (Settings && Settings->SummaryLogEnabled)
                WriteCradleLog(0, CCradleLogs::LogText(Clock().Now(), *body));
            return true;
        }

        CradleStatus.CradleType = type;
        CradleStatus.CradleModel = form.Model;
        if (LowNibble(type) == 5 || LowNibble(type) == 7) {
            ReceiverFound = 1;
            LoggerStatus.HumidityAvailable = 1;
        }
        Deliver(entry, body->data(), body->size());
        if (entry == ENTRY_CRADLE_STATUS)
            DecodeCradleStatus(body->data(), body->size());
        else
            DecodeCradleStatusLong(body->data(), body->size());
        Notify(WM_DEVICE_STATUS, 0, DEVICE_STATUS_CRADLE);

        if (LowNibble(type) == 2) {
            CradleFound = 1;
            DetectionState = DETECTION_CRADLE_FOUND;
            ++FrameEntries[ENTRY_CRADLE_ECHO].Calls;
            CheckCradleEcho();
        } else if (LowNibble(type) == 5) {
            // The reading inside the status; a body too short to hold it gives none.
            const std::size_t size = LoggerStatus.ShortFormat ? REALTIME_READING_SHORT_SIZE : REALTIME_READING_LONG_SIZE;
            if (body->size() >= CRADLE_REALTIME_OFFSET + size) {
                Deliver(ENTRY_REALTIME_READING, body->data() + CRADLE_REALTIME_OFFSET, size);
                DecodeRealTimeReading(body->data() + CRADLE_REALTIME_OFFSET, size);
            } else {
                Drop(ENTRY_REALTIME_READING);
            }
        }
        return true;
    }

    case RECEIVE_DAILY_PACKET: {
        const int length = BytesNeeded;
        RunningSum = DAILY_PACKET_PRESET;
        std::vector<BYTE> packet;
        if (!ReadPacket(length, DAILY_PACKET_PRESET, packet)) {
            Drop(ENTRY_DAILY_DOWNLOAD_PACKET);
            EnterHunt();
            return true;
        }
        Deliver(ENTRY_DAILY_DOWNLOAD_PACKET, packet.data(), packet.size());
        OnDailyDownloadPacket(DAILY_PACKET_PRESET, packet.data(), packet.size(), FALSE);
        EnterHunt();
        return true;
    }

    case RECEIVE_WIRELESS_STATUS: {
        DWORD sum = 0;
        std::optional<std::vector<BYTE>> body = ReadRingBytes(BytesNeeded, &sum);
        if (!body || body->size() != WIRELESS_STATUS_SIZE) {
            WirelessUnitFound = WirelessFoundBeforeFrame;
            Drop(ENTRY_WIRELESS_STATUS);
            EnterHunt();
            return false;
        }
        EnterHunt();
        const BYTE last = body->back();
        RunningSum += static_cast<int>(sum);
        if (static_cast<BYTE>((RunningSum - last) & 0xFF) != last) {
            WirelessUnitFound = WirelessFoundBeforeFrame;
            Drop(ENTRY_WIRELESS_STATUS);
            return true;
        }
        Deliver(ENTRY_WIRELESS_STATUS, body->data(), body->size());
        DecodeWirelessUnitStatus(body->data(), body->size());
        DetectionState = DETECTION_WIRELESS_FOUND;
        if (LastSentCommandCode == CMD_REPEATER_RECEIVER_SETUP) {
            // Status byte 2 is the unit id, byte 3 its flags.
            CommandReceived =
                ((*body)[2] == CurrentCommand.UnitId && (*body)[3] == CurrentCommand.UnitFlags) ? 1 : 0;
        }
        Notify(WM_DEVICE_STATUS, 0, DEVICE_STATUS_WIRELESS);
        return true;
    }

    case RECEIVE_BRISOLANE_STATUS: {
        DWORD sum = 0;
        const int length = BytesNeeded;
        std::optional<std::vector<BYTE>> body = ReadRingBytes(length, &sum);
        if (!body || body->empty()) {
            Drop(ENTRY_BRISOLANE_STATUS);
            EnterHunt();
            return false;
        }
        EnterHunt();
        const BYTE last = body->back();
        RunningSum += static_cast<int>(sum - last);   // the body but its checksum
        if (static_cast<BYTE>(RunningSum & 0xFF) != last) {
            Drop(ENTRY_BRISOLANE_STATUS);
            return true;
        }
        if (const std::optional<std::string> fault = BrisolaneStatusFault(*body)) {
            TraceLog("Logger status dropped: " + *fault);
            Drop(ENTRY_BRISOLANE_STATUS);
            return true;
        }
        const BYTE type = body->front();
        LoggerStatus.LoggerType = type;
        Deliver(ENTRY_BRISOLANE_STATUS, body->data(), body->size());
        DecodeBrisolaneStatus(body->data(), body->size());
        DetectionState = DETECTION_BRISOLANE_FOUND;
        BrisolaneFound = 1;
        Notify(WM_DEVICE_STATUS, 0, DEVICE_STATUS_LOGGER);
        switch (LowNibble(type)) {
        case 1:
            ++FrameEntries[ENTRY_LOGGER_ECHO].Calls;
            CheckLoggerEcho();
            break;
        case 2:
            DetectionState = DETECTION_BRISOLANE_FOUND;
            if (LastSentCommandCode == CMD_STOP && LoggerStatus.LoggingState == LOGGING_STOPPED) {
                CommandReceived = 1;  // the status shows the logger stopped
            } else {
                ++FrameEntries[ENTRY_LOGGER_ECHO].Calls;
                CheckLoggerEcho();
            }
            break;
        case 4:
            ReceiveState = RECEIVE_ACKNOWLEDGEMENT;
            BytesNeeded = ACKNOWLEDGEMENT_WAIT;
            break;
        default:
            break;
        }
        return true;
    }

    case RECEIVE_BRISOLANE_PACKET: {
        const int length = BytesNeeded;
        std::vector<BYTE> packet;
        if (!ReadPacket(length, BRISOLANE_CHECKSUM_PRESET, packet)) {
            Drop(ENTRY_BRISOLANE_DOWNLOAD_PACKET);
            EnterHunt();
            return true;
        }
        Deliver(ENTRY_BRISOLANE_DOWNLOAD_PACKET, packet.data(), packet.size());
        OnBrisolaneDownloadPacket(packet.data(), packet.size());
        EnterHunt();
        return true;
    }

    case RECEIVE_AFTER_E5: {
        BYTE b = 0;
        if (!ReadSmall(1, &b))
            return false;
        if (b == 0xA5 || b == 0x04) {
            ReceiveState = RECEIVE_AFTER_E5_A5;
            BytesNeeded = 1;
        }
        return true;  // any other byte is dropped and the state stays
    }

    case RECEIVE_AFTER_E5_A5: {
        BYTE b = 0;
        if (!ReadSmall(1, &b))
            return false;
        if (b == 0x5A) {
            ReceiveState = RECEIVE_BRISOLANE_LENGTH;
            BytesNeeded = 1;
        } else if (b == 0x6B) {
            ReceiveState = RECEIVE_BRISOLANE_PACKET;
            BytesNeeded = static_cast<WORD>(BrisolanePacketLength());
        } else if (b == 0x7C) {
            // The small logger asks for the faster line.
            SerialPort.SetBaudRate(BAUD_SMALL_LOGGER);
            DetectionState = DETECTION_SMALL_LOGGER_PROBE;
            EnterHunt();
        }
        return true;  // any other byte is dropped and the state stays
    }

    case RECEIVE_BRISOLANE_LENGTH: {
        BYTE length = 0;
        if (!ReadSmall(1, &length))
            return false;
        if (length < 2) {
            // Not even room for the type byte and the checksum.
            Drop(ENTRY_BRISOLANE_STATUS);
            EnterHunt();
            return true;
        }
        RunningSum = length + BRISOLANE_STATUS_PRESET;
        ReceiveState = RECEIVE_BRISOLANE_STATUS;
        BytesNeeded = static_cast<WORD>(length - 1);
        return true;
    }

    default:
        // A state no turn can reach: start over at a frame header.
        EnterHunt();
        return true;
    }
}
