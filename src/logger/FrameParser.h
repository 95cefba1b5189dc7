#pragma once
// The reply framing: the receive state machine that cuts the receive ring into the frames
// the devices send, checks them where their kind carries a checksum, and hands each whole
// frame, as a bounded span, to the engine's handler of its kind (IFrameHost). One function
// per receive state; a turn runs the current state once, and a parse runs turns while the
// ring holds the bytes the state waits for.
//
// The parser owns the ring, its state, the bytes it waits for, the running checksum of the
// frame in progress, the parse-running guard and the tallies of what it delivered and
// dropped. What a frame means (status records, found flags, echo checks, notifications)
// belongs to the engine behind IFrameHost.
#include "core/PreciseTime.h"
#include "logger/ReceiveRing.h"
#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// States of the frame parser.
enum class ReceiveStep : WORD {
    Hunt = 1,                 // waiting for a frame header
    AfterEb = 2,
    AfterFf = 3,
    TypeByte = 4,
    LoggerStatus = 5,
    DownloadPacket = 6,
    RealTimeReading = 7,
    Acknowledgement = 8,
    AfterBe = 9,
    CradleType = 10,
    CradleStatus = 11,
    DailyPacket = 12,
    WirelessStatus = 13,
    BrisolaneStatus = 14,
    BrisolanePacket = 15,
    AfterE5 = 16,
    AfterE5A5 = 17,
    BrisolaneLength = 18,
};

// Lengths of the reply frames after their headers (the status bodies: LoggerStatus.h and
// CradleStatus.h).
constexpr int REALTIME_SHORT_LENGTH = 10;         // after FF 55 AA; reading at byte 7
constexpr int REALTIME_LONG_LENGTH = 22;          // after FF 55 BB; reading at byte 13
constexpr int DAILY_PACKET_LENGTH = 76;           // after BE A5
constexpr int ACKNOWLEDGEMENT_WAIT = 2;           // bytes awaited after a status of kind 4

// Headers and presets of the running checksums.
constexpr int LOGGER_STATUS_PRESET = 0xEB + 0x90;
constexpr int WIRELESS_STATUS_PRESET = 0xEB + 0x80;
constexpr int CRADLE_STATUS_PRESET = 0xBE + 0x09;
constexpr int DAILY_PACKET_PRESET = 0xBE + 0xA5;
constexpr int BRISOLANE_STATUS_PRESET = 0xE5 + 0xA5 + 0x5A;

// Where the parser hands a frame, and the other entry points whose calls it counts.
enum class FrameEntry : int {
    LoggerStatus,               // DecodeLoggerStatus: EB 90, type below 0x20
    LoggerStatusLong,           // DecodeLoggerStatusLong: EB 90, type 0x20 and above
    DownloadPacket,             // OnDownloadPacket: firmware 10.0 and later
    DownloadPacketLegacy,       // OnDownloadPacketLegacy: firmware below 10.0
    WirelessStatus,             // DecodeWirelessUnitStatus: EB 80
    RealTimeReading,            // DecodeRealTimeReading: FF 55 AA/BB, cradle kind 5
    CradleStatus,               // DecodeCradleStatus: BE 09, models 0-3
    CradleStatusLong,           // DecodeCradleStatusLong: BE 09, model 4
    DailyDownloadPacket,        // OnDailyDownloadPacket: BE A5
    BrisolaneStatus,            // DecodeBrisolaneStatus: E5 A5 5A
    BrisolaneDownloadPacket,    // OnBrisolaneDownloadPacket: E5 A5 6B
    LoggerEcho,                 // CheckLoggerEcho
    CradleEcho,                 // CheckCradleEcho
    ModemReplies,               // ParseModemReplies
    CradleLog,                  // WriteCradleLog
};
constexpr std::size_t FRAME_ENTRY_COUNT = static_cast<std::size_t>(FrameEntry::CradleLog) + 1;

// What the parser did with each kind: frames (or calls) delivered to the entry point, the
// frames of that kind it dropped (cut by a new header, bad checksum, too short, or a
// cradle status during a daily download), and the bytes last delivered.
struct FrameEntryTally {
    DWORD Calls = 0;
    DWORD Dropped = 0;
    std::vector<BYTE> Last;
};

// One tally per entry point.
struct FrameEntryTallies {
    std::array<FrameEntryTally, FRAME_ENTRY_COUNT> Tallies;
    FrameEntryTally& operator[](FrameEntry entry) { return Tallies[static_cast<std::size_t>(entry)]; }
    const FrameEntryTally& operator[](FrameEntry entry) const { return Tallies[static_cast<std::size_t>(entry)]; }
};

// The engine's side of the framing: what the states read of the engine, and the handler of
// each frame kind. Every span is the whole checked frame (without its header) and valid for
// the call only.
class IFrameHost {
public:
    virtual ~IFrameHost() = default;

    // ---- what the framing reads
    // The headers that cut a read short, by what has answered.
    virtual RingHeaders HeadersThatCut() const = 0;
    // Packet number, data and checksum of a download packet and of a small-logger packet.
    virtual int DownloadPacketLength() const = 0;
    virtual int BrisolanePacketLength() const = 0;
    // Firmware 10.0 and later: download packets carry two-byte numbers and their checksum
    // starts at EB + 93 (also the first, which comes without the header).
    virtual bool CurrentDownloadForm() const = 0;
    // A daily download is being collected: cradle statuses are not looked at.
    virtual bool DailyDownloadRunning() const = 0;
    // The daily-download receiver answered: a logger status it relays is an answer of its own.
    virtual bool ReceiverAnswered() const = 0;
    // A modem procedure runs: the bytes go to the modem reply scanner instead.
    virtual bool ModemReplies() const = 0;
    // The wireless flag: set on EB 80 (the frame is a wireless-unit status), cleared on the
    // other EB headers, given back when a wireless status fails.
    virtual BYTE WirelessUnitFlag() const = 0;
    virtual void SetWirelessUnitFlag(BYTE flag) = 0;
    // FF 55 AA (short) or FF 55 BB (long).
    virtual void SetShortFormat(BYTE shortFormat) = 0;

    // ---- the frames
    // A logger status passed its checks: its type byte is recorded, it is decoded and told.
    virtual void OnLoggerStatus(BYTE type, FrameEntry entry, std::span<const BYTE> body) = 0;
    // After a logger status: the receiver relayed it; a status of kind 1 announced the
    // memory (the first packet follows); a status of kind 2 answered a probe.
    virtual void OnReceiverAnswer() = 0;
    virtual void OnDownloadAnnounced() = 0;
    virtual void OnLoggerAnswer() = 0;
    // runningSum: the running sum of the status frame before the packet (older form).
    virtual void OnDownloadPacket(bool currentForm, int runningSum, std::span<const BYTE> packet) = 0;
    // Three raw bytes (short format) or three raw words.
    virtual void OnRealTimeReading(std::span<const BYTE> reading) = 0;
    // The byte after a status of kind 4.
    virtual void OnAcknowledgement(BYTE acknowledgement) = 0;
    // A cradle status failed its checksum (the body as it came).
    virtual void OnCradleStatusRefused(std::span<const BYTE> body) = 0;
    virtual void OnCradleStatus(BYTE type, BYTE model, FrameEntry entry, std::span<const BYTE> body) = 0;
    // packet: the number, 74 data bytes and the checksum.
    virtual void OnDailyPacket(std::span<const BYTE> packet) = 0;
    virtual void OnWirelessStatus(std::span<const BYTE> body) = 0;
    virtual void OnBrisolaneStatus(BYTE type, std::span<const BYTE> body) = 0;
    // After a small-logger status of kind 1 or 2.
    virtual void OnBrisolaneAnswer(BYTE kind) = 0;
    virtual void OnBrisolanePacket(std::span<const BYTE> packet) = 0;
    // E5 A5 7C: the small logger asks for the faster line.
    virtual void OnSmallLoggerSpeedRequest() = 0;
    // The modem reply scanner, while ModemReplies.
    virtual void ParseModemReplies() = 0;
};

class CFrameParser {
public:
    explicit CFrameParser(IFrameHost& host);
    CFrameParser(const CFrameParser&) = delete;
    CFrameParser& operator=(const CFrameParser&) = delete;

    // ---- state
    const CReceiveRing& Ring() const { return ReceiveRing; }
    CReceiveRing& Ring() { return ReceiveRing; }
    ReceiveStep ReceiveState() const { return State; }
    WORD BytesNeeded() const { return Needed; }
    bool Parsing() const { return ParseRunning; }
    // Times the line was opened or closed (ResetReceiveSide).
    DWORD ReceiveResets() const { return Resets; }
    // When the last poll found bytes waiting.
    const CPreciseTime& LastReceiveTime() const { return LastReceived; }
    void MarkReceived(const CPreciseTime& time) { LastReceived = time; }
    const FrameEntryTallies& FrameEntries() const { return Entries; }

    // ---- control
    // Back to the hunt for a frame header, one byte needed.
    void EnterHunt();
    // The bytes a scanner waits for (the modem reply scanner).
    void SetBytesNeeded(WORD bytes) { Needed = bytes; }
    // The line was opened or closed: the unread bytes belong to the stream before, and the
    // parser hunts for a header again.
    void ResetReceiveSide();
    // A detection starts: the hunt, and no parse counts as running.
    void RestartForDetection();

    // ---- the ring reads, each sending the parser to the hunt when it stops at a header
    DWORD SkipRingBytes(int count);
    std::optional<std::vector<BYTE>> ReadRingBytes(int count, DWORD* sum);
    BOOL ReadRingBytesInto(int count, std::span<BYTE> buffer, int* index, DWORD* sum);
    BOOL MatchRingText(const std::string& text);

    // ---- parsing
    // Runs the parser (the modem reply scanner in modem mode) when enough bytes wait and no
    // parse runs.
    void ParseAvailable();
    // Drains every complete frame in the ring.
    void ParseReceived();

    // ---- tallies (the engine counts the calls of its echo checks and cradle logs here)
    void Deliver(FrameEntry entry, const BYTE* data, std::size_t size);
    void Drop(FrameEntry entry);
    void CountCall(FrameEntry entry) { ++Entries[entry].Calls; }

private:
    friend class CEngineInternals;

    void Expect(ReceiveStep state, WORD bytes);
    // One turn of the parser; false when the parse is to stop.
    bool RunReceiveState();
    bool OnHunt();
    bool OnAfterEb();
    bool OnAfterFf();
    bool OnTypeByte();
    bool OnLoggerStatus();
    bool OnDownloadPacket();
    bool OnRealTimeReading();
    bool OnAcknowledgement();
    bool OnAfterBe();
    bool OnCradleType();
    bool OnCradleStatus();
    bool OnDailyPacket();
    bool OnWirelessStatus();
    bool OnBrisolaneStatus();
    bool OnBrisolanePacket();
    bool OnAfterE5();
    bool OnAfterE5A5();
    bool OnBrisolaneLength();

    bool ReadSmall(int count, BYTE* out);
    // A packet of length bytes (number, data, checksum) whose checksum starts at preset: whole
    // when the checksum matches, else through the resynchronising ring read. false: cut by a
    // header (the parser then hunts there).
    bool ReadPacket(int length, DWORD preset, std::vector<BYTE>& packet);

    IFrameHost& Host;
    CReceiveRing ReceiveRing;
    ReceiveStep State = ReceiveStep::Hunt;
    WORD Needed = 1;
    bool ParseRunning = false;
    DWORD Resets = 0;
    CPreciseTime LastReceived;
    // Kept from one frame to the next: the running sum of the frame being parsed (a packet
    // after a status of kind 1 continues it), the type byte of the frame in progress (EB 90,
    // BE 09) and the wireless flag held before EB 80.
    int RunningSum = 0;
    BYTE PendingType = 0;
    BYTE WirelessFlagBeforeFrame = 0;
    FrameEntryTallies Entries;
};

// An exception inside the poll or the parse: traced and shown; the tick or parse ends.
void ReportReceiveException(const char* what);
