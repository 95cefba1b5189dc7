/*
 * Splits the received byte stream into frames with a state machine and hands the accepted ones to
 * the host. ParseAvailable starts a turn once Needed bytes wait in the ring; the handler of the
 * current state reads them and either names the next state and byte count through Expect or
 * returns to the hunt for a header. Header handlers leave PendingType, RunningSum and the host's
 * wireless flag for the body handlers that follow. A host callback may reset the receive side in
 * the middle of a turn, which the loop notices by the Resets counter.
 */
#include "logger/FrameParser.h"

#include "core/CommonHelpers.h"
#include "logger/BusyFlag.h"
#include "logger/CradleStatus.h"
#include "logger/LoggerStatus.h"
#include "logger/SampleMemory.h"
#include "platform/Prompts.h"

#include <exception>

namespace {

BYTE LowNibble(BYTE b) { return static_cast<BYTE>(b & 0x0F); }

// Model and body length of a cradle status by its type byte.
struct CradleForm {
    BYTE Model;
    int Length;
};

// The high nibble picks the model and everything from 0x40 up is model 4. Only there does the low
// nibble matter: 0x47 gets the receiver's length, 0x42 the ordinary model 4 length, while 0x17 is
// simply model 1.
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

// The type byte alone fixes the body length, since the frame carries no length of its own: 0x0F is
// short, 0x10 to 0x1F middle, 0x20 and above long.
int LoggerStatusLength(BYTE type)
{
    if (type < 0x10)
        return static_cast<int>(LOGGER_STATUS_SHORT_SIZE);
    if (type < 0x20)
        return static_cast<int>(LOGGER_STATUS_MIDDLE_SIZE);
    return static_cast<int>(LOGGER_STATUS_LONG_SIZE);
}

std::span<const BYTE> Whole(const std::vector<BYTE>& bytes)
{
    return std::span<const BYTE>(bytes.data(), bytes.size());
}

} // namespace

void ReportReceiveException(const char* what)
{
    // A null pointer cannot be turned into a std::string, so it becomes an empty text.
    const std::string text = what ? what : "";
    TraceLog("Error (Bytes2String): " + text);
    ShowMessage(text);
}

CFrameParser::CFrameParser(IFrameHost& host) : Host(host) {}

// ---------------------------------------------------------------- control

void CFrameParser::EnterHunt()
{
    Expect(ReceiveStep::Hunt, 1);
}

// Sets the state and its byte count together, because the handlers read Needed as the length of
// their frame. A state paired with the wrong count would cut its frame at the wrong place.
void CFrameParser::Expect(ReceiveStep state, WORD bytes)
{
    State = state;
    Needed = bytes;
}

void CFrameParser::ResetReceiveSide()
{
    // What is unread belongs to the stream before the open or close: a frame it started
    // can never be completed by what comes next.
    ReceiveRing.DiscardUnread();
    EnterHunt();
    RunningSum = 0;
    PendingType = 0;
    // Tells a ParseReceived loop further up the call stack that the stream it was working on is
    // gone.
    ++Resets;
}

// Unlike ResetReceiveSide, this keeps the unread bytes and does not count as a reset. Clearing
// ParseRunning lets the next ParseAvailable run even if the flag was still set.
void CFrameParser::RestartForDetection()
{
    EnterHunt();
    ParseRunning = false;
}

// ---------------------------------------------------------------- ring reads

DWORD CFrameParser::SkipRingBytes(int count)
{
    bool cut = false;
    // A cut means the ring met the start of another frame within the bytes asked for, so the
    // parser has to hunt from there instead of going on with the old frame.
    const DWORD sum = ReceiveRing.Skip(count, &cut);
    if (cut)
        EnterHunt();
    return sum;
}

std::optional<std::vector<BYTE>> CFrameParser::ReadRingBytes(int count, DWORD* sum)
{
    bool cut = false;
    // The host decides which headers may interrupt a read. On a cut the state is already Hunt when
    // the caller gets its result, so a further EnterHunt in the caller changes nothing.
    std::optional<std::vector<BYTE>> bytes = ReceiveRing.Read(count, sum, Host.HeadersThatCut(), &cut);
    if (cut)
        EnterHunt();
    return bytes;
}

BOOL CFrameParser::ReadRingBytesInto(int count, std::span<BYTE> buffer, int* index, DWORD* sum)
{
    bool cut = false;
    const bool read = ReceiveRing.ReadInto(count, buffer, index, sum, Host.HeadersThatCut(), &cut);
    if (cut)
        EnterHunt();
    return read ? TRUE : FALSE;
}

BOOL CFrameParser::MatchRingText(const std::string& text)
{
    return ReceiveRing.MatchText(text) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- parsing

void CFrameParser::ParseAvailable()
{
    if (ParseRunning)
        return;  // a nested tick: the bytes wait in the ring for the running parse
    // Until the whole count has arrived nothing is consumed, so a frame split over several ticks
    // simply waits in the ring.
    if (ReceiveRing.BytesAvailable() < Needed)
        return;
    try {
        // The flag object lives inside the try block, so it is destroyed before the catch body
        // runs and the message is shown.
        CBusyFlag busy(ParseRunning);
        // While the host expects modem replies, the bytes go to its own parser and the frame
        // states are left alone.
        if (Host.ModemReplies()) {
            CountCall(FrameEntry::ModemReplies);
            Host.ParseModemReplies();
        } else {
            ParseReceived();
        }
    } catch (const std::exception& e) {
        ReportReceiveException(e.what());
    }
}

void CFrameParser::ParseReceived()
{
    // The count is taken once per turn; a handler that ends in ResetReceiveSide makes it differ
    // below.
    const DWORD resets = Resets;
    for (;;) {
        // The handler's result says whether the turn may go on. True is also returned after many
        // dropped frames, so that the bytes behind them are parsed in the same turn.
        const bool more = RunReceiveState();
        if (Resets != resets) {
            // A handler reopened or closed the port: what the turn set up belongs to the
            // stream before it.
            EnterHunt();
            return;
        }
        if (!more)
            return;
        // Needed was just set by the handler, so this tests for the next state's bytes, not those
        // of the one that has run.
        if (ReceiveRing.BytesAvailable() < Needed)
            return;
    }
}

// Only records the frame: it counts the call and keeps a copy of the bytes. The caller passes the
// frame to the host itself, afterwards, so the tally is already up to date when the host's handler
// runs.
void CFrameParser::Deliver(FrameEntry entry, const BYTE* data, std::size_t size)
{
    FrameEntryTally& tally = Entries[entry];
    ++tally.Calls;
    tally.Last.assign(data, data + size);
}

void CFrameParser::Drop(FrameEntry entry)
{
    ++Entries[entry].Dropped;
}

bool CFrameParser::ReadSmall(int count, BYTE* out)
{
    DWORD sum = 0;
    std::optional<std::vector<BYTE>> bytes = ReadRingBytes(count, &sum);
    // Fewer bytes than asked for count as a failure, and out is then left untouched. The callers
    // return false on it, which ends the turn.
    if (!bytes || bytes->size() != static_cast<std::size_t>(count))
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = (*bytes)[static_cast<std::size_t>(i)];
    return true;
}

// True means that length bytes were read, not that their checksum matched: a damaged packet
// without a cutting header in it still comes back whole and goes on to the host. Preset is the sum
// of what precedes the packet in its checksum. On false the packet is empty.
bool CFrameParser::ReadPacket(int length, DWORD preset, std::vector<BYTE>& packet)
{
    packet.clear();
    if (length <= 0 || ReceiveRing.BytesAvailable() < length)
        return false;
    // A packet whose checksum matches is taken whole, whatever its data bytes look like:
    // sample values may form any header. Only a packet that fails it may be a cut one that
    // a new frame follows; it is read with the resynchronising ring read, which stops at
    // such a header and leaves the parser hunting there.
    if (ReceiveRing.ChecksumMatches(length, preset)) {
        packet = ReceiveRing.Take(length);
        return true;
    }
    // ReadRingBytesInto fills an existing buffer, so the vector needs its full size first.
    packet.resize(static_cast<std::size_t>(length));
    int position = 0;
    DWORD read = 0;
    if (!ReadRingBytesInto(length, packet, &position, &read)) {
        packet.clear();
        return false;
    }
    return true;
}

bool CFrameParser::RunReceiveState()
{
    switch (State) {
    case ReceiveStep::Hunt: return OnHunt();
    case ReceiveStep::AfterEb: return OnAfterEb();
    case ReceiveStep::AfterFf: return OnAfterFf();
    case ReceiveStep::TypeByte: return OnTypeByte();
    case ReceiveStep::LoggerStatus: return OnLoggerStatus();
    case ReceiveStep::DownloadPacket: return OnDownloadPacket();
    case ReceiveStep::RealTimeReading: return OnRealTimeReading();
    case ReceiveStep::Acknowledgement: return OnAcknowledgement();
    case ReceiveStep::AfterBe: return OnAfterBe();
    case ReceiveStep::CradleType: return OnCradleType();
    case ReceiveStep::CradleStatus: return OnCradleStatus();
    case ReceiveStep::DailyPacket: return OnDailyPacket();
    case ReceiveStep::WirelessStatus: return OnWirelessStatus();
    case ReceiveStep::BrisolaneStatus: return OnBrisolaneStatus();
    case ReceiveStep::BrisolanePacket: return OnBrisolanePacket();
    case ReceiveStep::AfterE5: return OnAfterE5();
    case ReceiveStep::AfterE5A5: return OnAfterE5A5();
    case ReceiveStep::BrisolaneLength: return OnBrisolaneLength();
    }
    // A state no turn can reach: start over at a frame header.
    EnterHunt();
    return true;
}

// ---------------------------------------------------------------- headers

bool CFrameParser::OnHunt()
{
    BYTE b = 0;
    if (!ReadSmall(1, &b))
        return false;
    switch (b) {
    case 0xEB: Expect(ReceiveStep::AfterEb, 1); break;
    // Two bytes are awaited here because the handler tests them as a pair; the other headers are
    // told apart one byte at a time.
    case 0xFF: Expect(ReceiveStep::AfterFf, 2); break;
    case 0xBE: Expect(ReceiveStep::AfterBe, 1); break;
    case 0xE5: Expect(ReceiveStep::AfterE5, 1); break;
    default: break;  // not a frame start: dropped
    }
    return true;
}

bool CFrameParser::OnAfterEb()
{
    BYTE b = 0;
    if (!ReadSmall(1, &b))
        return false;
    if (b == 0x90) {
        // OnTypeByte reads this flag to choose between the two status forms that share the type
        // state, so it must be cleared for a logger status.
        Host.SetWirelessUnitFlag(0);
        Expect(ReceiveStep::TypeByte, 1);
    } else if (b == 0x93) {
        Host.SetWirelessUnitFlag(0);
        RunningSum = static_cast<int>(DOWNLOAD_CHECKSUM_PRESET);
        // The length is asked for when the header arrives and stays in Needed until the packet is
        // read.
        Expect(ReceiveStep::DownloadPacket, static_cast<WORD>(Host.DownloadPacketLength()));
    } else if (b == 0x80) {
        // The flag marks the frame as a wireless-unit status; a frame that fails its
        // checksum gives the flag back as it was.
        WirelessFlagBeforeFrame = Host.WirelessUnitFlag();
        Host.SetWirelessUnitFlag(1);
        Expect(ReceiveStep::TypeByte, 1);
    } else {
        Host.SetWirelessUnitFlag(0);
        EnterHunt();
    }
    return true;
}

bool CFrameParser::OnAfterFf()
{
    BYTE pair[2] = {};
    if (!ReadSmall(2, pair))
        return false;
    if (pair[0] == 0x55 && pair[1] == 0xAA) {
        // The host learns the form before the record has arrived, and OnRealTimeReading later
        // tells the two forms apart by Needed alone.
        Host.SetShortFormat(1);
        Expect(ReceiveStep::RealTimeReading, REALTIME_SHORT_LENGTH);
    } else if (pair[0] == 0x55 && pair[1] == 0xBB) {
        Host.SetShortFormat(0);
        Expect(ReceiveStep::RealTimeReading, REALTIME_LONG_LENGTH);
    } else {
        EnterHunt();
    }
    return true;
}

bool CFrameParser::OnTypeByte()
{
    BYTE type = 0;
    if (!ReadSmall(1, &type))
        return false;
    PendingType = type;
    // EB 90 and EB 80 both lead here; the flag set by OnAfterEb is all that separates them.
    if (Host.WirelessUnitFlag()) {
        // The type byte is consumed here but belongs to the checksum, so it is added to the preset
        // now and the body's sum is added later.
        RunningSum = type + WIRELESS_STATUS_PRESET;
        Expect(ReceiveStep::WirelessStatus, static_cast<WORD>(WIRELESS_STATUS_SIZE));
    } else {
        RunningSum = type + LOGGER_STATUS_PRESET;
        Expect(ReceiveStep::LoggerStatus, static_cast<WORD>(LoggerStatusLength(type)));
    }
    return true;
}

bool CFrameParser::OnAfterBe()
{
    BYTE b = 0;
    if (!ReadSmall(1, &b))
        return false;
    if (b == 0x09)
        Expect(ReceiveStep::CradleType, 1);
    else if (b == 0xA5)
        Expect(ReceiveStep::DailyPacket, DAILY_PACKET_LENGTH);
    else
        EnterHunt();
    return true;
}

bool CFrameParser::OnCradleType()
{
    BYTE type = 0;
    if (!ReadSmall(1, &type))
        return false;
    PendingType = type;
    RunningSum = type + CRADLE_STATUS_PRESET;
    // The body length follows from the type, so the type has to be read in a step of its own. Type
    // 0x25, for example, waits for CRADLE_STATUS_MODEL23_SIZE bytes.
    Expect(ReceiveStep::CradleStatus, static_cast<WORD>(CradleFormOf(type).Length));
    return true;
}

bool CFrameParser::OnAfterE5()
{
    BYTE b = 0;
    if (!ReadSmall(1, &b))
        return false;
    // Staying in the state lets a repeated start byte pass: in E5 E5 A5 the second E5 is dropped
    // and A5 still moves on.
    if (b == 0xA5 || b == 0x04)
        Expect(ReceiveStep::AfterE5A5, 1);
    return true;  // any other byte is dropped and the state stays
}

bool CFrameParser::OnAfterE5A5()
{
    BYTE b = 0;
    if (!ReadSmall(1, &b))
        return false;
    if (b == 0x5A) {
        Expect(ReceiveStep::BrisolaneLength, 1);
    } else if (b == 0x6B) {
        // 5A announces a status that carries its own length byte, while the length of a 6B packet
        // comes from the host.
        Expect(ReceiveStep::BrisolanePacket, static_cast<WORD>(Host.BrisolanePacketLength()));
    } else if (b == 0x7C) {
        Host.OnSmallLoggerSpeedRequest();
        EnterHunt();
    }
    return true;  // any other byte is dropped and the state stays
}

bool CFrameParser::OnBrisolaneLength()
{
    BYTE length = 0;
    if (!ReadSmall(1, &length))
        return false;
    if (length < 2) {
        // Not even room for the type byte and the checksum.
        Drop(FrameEntry::BrisolaneStatus);
        EnterHunt();
        return true;
    }
    RunningSum = length + BRISOLANE_STATUS_PRESET;
    // The length byte counts itself, so one less remains to be read. A length of 20 leaves 19
    // bytes: the type, 17 bytes of data and the checksum.
    Expect(ReceiveStep::BrisolaneStatus, static_cast<WORD>(length - 1));
    return true;
}

// ---------------------------------------------------------------- logger frames

bool CFrameParser::OnLoggerStatus()
{
    // The type byte was consumed by OnTypeByte and is not part of the body, so it is passed on
    // separately.
    const BYTE type = PendingType;
    const FrameEntry entry = type < 0x20 ? FrameEntry::LoggerStatus : FrameEntry::LoggerStatusLong;
    DWORD sum = 0;
    std::optional<std::vector<BYTE>> body = ReadRingBytes(Needed, &sum);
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
    // The sum must be kept after the status: an older logger's first download packet continues its
    // checksum from it.
    RunningSum += static_cast<int>(sum);
    Deliver(entry, body->data(), body->size());
    Host.OnLoggerStatus(type, entry, Whole(*body));

    // The hunt is the default; the cases below override it when the low nibble of the type
    // announces bytes that follow without a header.
    EnterHunt();
    // When the receiver has answered, the low nibble is not looked at, so neither a packet nor an
    // acknowledgement is awaited.
    if (Host.ReceiverAnswered()) {
        Host.OnReceiverAnswer();
        return true;
    }
    switch (LowNibble(type)) {
    case 1:  // the first download packet follows without a header
        // The state is set before the host is told, so a reset made by its handler has the last
        // word.
        Expect(ReceiveStep::DownloadPacket, static_cast<WORD>(Host.DownloadPacketLength()));
        Host.OnDownloadAnnounced();
        break;
    case 2:
        Host.OnLoggerAnswer();
        break;
    case 4:  // an acknowledgement byte follows
        Expect(ReceiveStep::Acknowledgement, ACKNOWLEDGEMENT_WAIT);
        break;
    default:
        break;
    }
    return true;
}

bool CFrameParser::OnDownloadPacket()
{
    const int length = Needed;
    const bool current = Host.CurrentDownloadForm();
    const FrameEntry entry = current ? FrameEntry::DownloadPacket : FrameEntry::DownloadPacketLegacy;
    // From firmware 10.0 the checksum starts at EB + 93 (also for the first packet, which
    // comes without the header); below, it continues the status frame's running sum.
    const DWORD preset = current ? DOWNLOAD_CHECKSUM_PRESET : static_cast<DWORD>(RunningSum);
    std::vector<BYTE> packet;
    // If a new header cut the packet, the ring now stands at that header, and returning true lets
    // the turn go on to parse it at once.
    if (!ReadPacket(length, preset, packet)) {
        Drop(entry);
        EnterHunt();
        return true;
    }
    Deliver(entry, packet.data(), packet.size());
    // The running sum goes along with the packet, so the host receives the same value the older
    // form's checksum starts from.
    Host.OnDownloadPacket(current, RunningSum, Whole(packet));
    EnterHunt();
    return true;
}

bool CFrameParser::OnRealTimeReading()
{
    const int length = Needed;
    DWORD sum = 0;
    std::optional<std::vector<BYTE>> record = ReadRingBytes(length, &sum);
    if (!record) {
        Drop(FrameEntry::RealTimeReading);
        EnterHunt();
        return true;
    }
    // Short form: three raw bytes from byte 7; long form: three words from byte 13.
    const std::size_t at = length == REALTIME_SHORT_LENGTH ? 7 : 13;
    const std::size_t size = length == REALTIME_SHORT_LENGTH ? REALTIME_READING_SHORT_SIZE : REALTIME_READING_LONG_SIZE;
    Deliver(FrameEntry::RealTimeReading, record->data() + at, size);
    Host.OnRealTimeReading(std::span<const BYTE>(record->data() + at, size));
    EnterHunt();
    return true;
}

bool CFrameParser::OnAcknowledgement()
{
    BYTE b = 0;
    if (!ReadSmall(1, &b))
        return false;
    // The byte is passed on as it is, without a checksum, and the state returns to the hunt after
    // the host's handler.
    Host.OnAcknowledgement(b);
    // The second byte waited for stays in the ring for the hunt.
    EnterHunt();
    return true;
}

// ---------------------------------------------------------------- cradle and wireless frames

bool CFrameParser::OnCradleStatus()
{
    const BYTE type = PendingType;
    const CradleForm form = CradleFormOf(type);
    const FrameEntry entry = form.Model < 4 ? FrameEntry::CradleStatus : FrameEntry::CradleStatusLong;
    DWORD sum = 0;
    std::optional<std::vector<BYTE>> body = ReadRingBytes(Needed, &sum);
    if (!body || body->empty()) {
        Drop(entry);
        EnterHunt();
        return false;
    }
    EnterHunt();
    const BYTE last = body->back();
    // The checksum byte is not part of its own sum. For a body of 10 20 35 in hex, sum is 65 and
    // last is 35, so 30 is added to the preset and type.
    RunningSum += static_cast<int>(sum - last);   // the body but its checksum
    // The body has been read by now, so the frame leaves the ring even though it is ignored.
    if (Host.DailyDownloadRunning()) {
        // A daily download is being collected: cradle statuses are not looked at.
        Drop(entry);
        return true;
    }
    // Model 0 statuses are compared with their checksum only for type 0x05; type 0x03, for
    // example, is passed on without the comparison.
    const bool tested = form.Model > 0 || type == 0x05;
    // Only the low byte of the sum counts: a RunningSum of 0x1234 matches a last byte of 0x34.
    if (tested && static_cast<BYTE>(RunningSum & 0xFF) != last) {
        Drop(entry);
        // The refused body goes to the host as well, through a separate call, so it can tell this
        // from a status that never came.
        Host.OnCradleStatusRefused(Whole(*body));
        return true;
    }
    Deliver(entry, body->data(), body->size());
    Host.OnCradleStatus(type, form.Model, entry, Whole(*body));
    return true;
}

bool CFrameParser::OnDailyPacket()
{
    const int length = Needed;
    RunningSum = DAILY_PACKET_PRESET;
    std::vector<BYTE> packet;
    // The preset is passed directly, so the checksum test in ReadPacket does not depend on
    // RunningSum.
    if (!ReadPacket(length, DAILY_PACKET_PRESET, packet)) {
        Drop(FrameEntry::DailyDownloadPacket);
        EnterHunt();
        return true;
    }
    Deliver(FrameEntry::DailyDownloadPacket, packet.data(), packet.size());
    Host.OnDailyPacket(Whole(packet));
    EnterHunt();
    return true;
}

bool CFrameParser::OnWirelessStatus()
{
    DWORD sum = 0;
    std::optional<std::vector<BYTE>> body = ReadRingBytes(Needed, &sum);
    if (!body || body->size() != WIRELESS_STATUS_SIZE) {
        // OnAfterEb raised the flag before the frame was proven, so both ways of failing have to
        // put the earlier value back.
        Host.SetWirelessUnitFlag(WirelessFlagBeforeFrame);
        Drop(FrameEntry::WirelessStatus);
        EnterHunt();
        return false;
    }
    EnterHunt();
    const BYTE last = body->back();
    // Here the sum takes in the checksum byte too, which is why the test below subtracts it. The
    // cradle status leaves it out from the start, and both compare the same value.
    RunningSum += static_cast<int>(sum);
    if (static_cast<BYTE>((RunningSum - last) & 0xFF) != last) {
        Host.SetWirelessUnitFlag(WirelessFlagBeforeFrame);
        Drop(FrameEntry::WirelessStatus);
        return true;
    }
    Deliver(FrameEntry::WirelessStatus, body->data(), body->size());
    Host.OnWirelessStatus(Whole(*body));
    return true;
}

// ---------------------------------------------------------------- small-logger frames

bool CFrameParser::OnBrisolaneStatus()
{
    DWORD sum = 0;
    const int length = Needed;
    std::optional<std::vector<BYTE>> body = ReadRingBytes(length, &sum);
    if (!body || body->empty()) {
        Drop(FrameEntry::BrisolaneStatus);
        EnterHunt();
        return false;
    }
    EnterHunt();
    const BYTE last = body->back();
    RunningSum += static_cast<int>(sum - last);   // the body but its checksum
    if (static_cast<BYTE>(RunningSum & 0xFF) != last) {
        Drop(FrameEntry::BrisolaneStatus);
        return true;
    }
    // A matching checksum is not enough: the contents are tested too, before the tally or the host
    // sees the status.
    if (const std::optional<std::string> fault = BrisolaneStatusFault(*body)) {
        TraceLog("Logger status dropped: " + *fault);
        Drop(FrameEntry::BrisolaneStatus);
        return true;
    }
    // In this frame the type is the first byte of the body rather than a byte read ahead, so
    // PendingType plays no part.
    const BYTE type = body->front();
    Deliver(FrameEntry::BrisolaneStatus, body->data(), body->size());
    Host.OnBrisolaneStatus(type, Whole(*body));
    switch (LowNibble(type)) {
    case 1:
    case 2:
        // Both answers share one call and the low nibble tells the host which it is: types 0x11
        // and 0x21 both pass 1.
        Host.OnBrisolaneAnswer(LowNibble(type));
        break;
    case 4:
        // The hunt set above is replaced, because the acknowledgement byte has no header by which
        // the hunt could find it.
        Expect(ReceiveStep::Acknowledgement, ACKNOWLEDGEMENT_WAIT);
        break;
    default:
        break;
    }
    return true;
}

bool CFrameParser::OnBrisolanePacket()
{
    const int length = Needed;
    std::vector<BYTE> packet;
    // The fixed preset makes the packet independent of any status before it, unlike the older
    // logger packets.
    if (!ReadPacket(length, BRISOLANE_CHECKSUM_PRESET, packet)) {
        Drop(FrameEntry::BrisolaneDownloadPacket);
        EnterHunt();
        return true;
    }
    Deliver(FrameEntry::BrisolaneDownloadPacket, packet.data(), packet.size());
    Host.OnBrisolanePacket(Whole(packet));
    // Each packet brings its own E5 header, so the parser goes back to the hunt instead of waiting
    // for another packet directly.
    EnterHunt();
    return true;
}
