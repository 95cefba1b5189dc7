#pragma once
// What every simulated device shares: it hears only its own line speed, cuts the bytes it
// hears into request packets (prefix, command byte and the length its firmware gives that
// command), sleeps until woken, records what it heard, and answers with frames that pass
// through the fault injections before they go on the line.
//
// A device recognises requests from the bytes alone. Bytes that start no packet it knows
// are skipped one at a time; a packet whose checksum is wrong is not acted on (it is
// recorded as such and the device looks for the next packet from its second byte). A
// packet that is still incomplete waits for more bytes; with a clock given, a half packet
// older than the partial time-out is given up when new bytes arrive.
#include "platform/Clock.h"
#include "sim/SimDevice.h"
#include "sim/SimFrames.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The kinds of frame the devices send.
enum class ESimFrame {
    LoggerStatus,       // EB 90
    DownloadPacket,     // EB 93 or the headerless first / older packet
    Acknowledgement,    // the byte after a table string
    CradleStatus,       // BE 09
    DailyPacket,        // BE A5
    WirelessStatus,     // EB 80
    BrisolaneStatus,    // E5 A5 5A
    BrisolanePacket,    // E5 A5 6B
    BaudSwitch,         // E5 A5 7C
    RealTimeReading,    // FF 55 AA / FF 55 BB
};

struct SimFrame {
    ESimFrame Kind = ESimFrame::LoggerStatus;
    int Number = -1;          // packet number of a download or daily packet
    std::vector<BYTE> Bytes;
    int ChecksumAt = -1;      // index of the checksum byte in Bytes; -1 none
};

enum class ESimOutcome {
    Handled,       // acted on (answered or not, see Answered)
    Asleep,        // recognised while the device slept: ignored
    BadChecksum,   // the packet's checksum did not match: ignored
    Incomplete,    // a half packet given up after the partial time-out
};

struct SimRequest {
    std::vector<BYTE> Bytes;
    DWORD Baud = 0;
    std::uint64_t TimeMs = 0;   // on the given clock; 0 without one
    ESimOutcome Outcome = ESimOutcome::Handled;
    bool Answered = false;      // the device produced a reply (before faults)
};

// One chunk as it reached the device.
struct SimReceived {
    std::vector<BYTE> Bytes;
    DWORD Baud = 0;
    std::uint64_t TimeMs = 0;
    bool Heard = false;         // at a speed the device listens on
};

class CSimDeviceBase : public ISimDevice {
public:
    std::vector<BYTE> OnReceive(const BYTE* data, std::size_t size, DWORD baud) override;
    // A speed change garbles a packet on its way: what was half received is dropped.
    void OnBaudChange(DWORD baud) override;

    // Times of requests, the partial time-out, falling asleep when idle and the devices'
    // clocks come from this clock; without one, times read 0 and the clocks stay as set.
    void SetClock(IClock* clock) { DeviceClock = clock; }

    bool IsAsleep() const { return Asleep; }
    void SetAsleep(bool asleep) { Asleep = asleep; }
    // The device falls asleep when nothing addressed it for this long (needs a clock; 0 never).
    void SetSleepAfterIdle(std::uint64_t ms) { SleepAfterIdleMs = ms; }
    // A run of this many zero bytes wakes the device; 0: zero bytes never wake it.
    void SetWakeUpZeroRun(std::size_t count) { WakeUpZeroRun = count; }
    int WakeUps() const { return WakeUpCount; }

    // Records.
    const std::vector<SimRequest>& Requests() const { return RequestLog; }
    const std::vector<SimReceived>& Received() const { return ReceiveLog; }
    // Handled requests whose bytes start with the prefix.
    std::size_t CountHandled(const std::vector<BYTE>& prefix) const;
    std::size_t ZeroBytesHeard() const { return ZeroBytes; }
    void ClearRecords();
    int RepliesWithheld() const { return WithheldCount; }

    // Fault injection. The frame faults wait for the next frame that matches (any kind
    // when kind is empty; any number when number is -1) and act on that one frame.
    void SetSilent(bool silent) { Silent = silent; }
    // Answers the next count replies, then stays silent (-1: no limit).
    void StopAnsweringAfter(int count) { AnswerLimit = count < 0 ? -1 : RepliesCount + count; }
    void AddJunkBeforeNextReply(std::vector<BYTE> junk);
    void SetJunkBeforeEveryReply(std::vector<BYTE> junk) { JunkEveryReply = std::move(junk); }
    // The frame goes out cut to its first keep bytes.
    void CutFrame(std::size_t keep, std::optional<ESimFrame> kind = {}, int number = -1);
    // The checksum byte of the next matching frame that has one is wrong.
    void CorruptChecksum(std::optional<ESimFrame> kind = {}, int number = -1);
    void DropFrame(std::optional<ESimFrame> kind = {}, int number = -1);
    void DuplicateFrame(std::optional<ESimFrame> kind = {}, int number = -1);
    // Sees every frame before it goes out and may change it; FALSE drops it.
    void SetFrameFilter(std::function<bool(SimFrame&)> filter) { Filter = std::move(filter); }
    // Frames sent with the next reply after those it answers with (or sent on their own
    // by TakeQueuedFrames).
    void QueueFrames(std::vector<SimFrame> frames);
    // The queued frames now, through the faults (for a test to inject on the line).
    std::vector<BYTE> TakeQueuedFrames();

protected:
    struct SimPacketForm {
        std::size_t Length = 0;   // 0: the command byte is needed first
        bool Checksummed = false;
    };
    // The form of a request that starts with p0 p1 (command = the third byte, -1 while it
    // has not arrived); nothing when no such request is known to this device.
    virtual std::optional<SimPacketForm> FormOf(BYTE p0, BYTE p1, int command) const = 0;
    virtual bool HearsBaud(DWORD baud) const = 0;
    // Acts on a complete packet and returns the frames of the answer (none: no answer).
    virtual std::vector<SimFrame> Handle(const std::vector<BYTE>& packet, DWORD baud) = 0;
    // A packet that wakes the sleeping device (it is then handled).
    virtual bool WakesUp(const std::vector<BYTE>& packet, DWORD baud) const
    {
        (void)packet;
        (void)baud;
        return false;
    }
    // Called when a zero run or a packet woke the device.
    virtual void OnWokenUp() {}

    std::uint64_t NowMs() const { return DeviceClock ? DeviceClock->MonotonicMs() : 0; }
    // The local time on the given clock, or fallback without one.
    SimDateTime NowOr(const SimDateTime& fallback) const;

    // Applies silence, junk and frame faults; counts a reply when bytes go out.
    std::vector<BYTE> Deliver(std::vector<SimFrame> frames);

private:
    enum class EFault { Cut, Corrupt, Drop, Duplicate };
    struct Fault {
        EFault Type;
        std::optional<ESimFrame> Kind;
        int Number;
        std::size_t Keep;
    };
    void Record(std::vector<BYTE> bytes, DWORD baud, ESimOutcome outcome, bool answered);

    IClock* DeviceClock = nullptr;
    bool Asleep = false;
    std::uint64_t SleepAfterIdleMs = 0;
    std::uint64_t LastActivityMs = 0;
    std::size_t WakeUpZeroRun = 0;
    std::size_t ZeroRun = 0;
    std::size_t ZeroBytes = 0;
    int WakeUpCount = 0;
    // A packet left half received for longer than this is dropped.
    static constexpr std::uint64_t PartialTimeoutMs = 50;

    std::vector<BYTE> Pending;
    std::uint64_t PendingSinceMs = 0;

    std::vector<SimRequest> RequestLog;
    std::vector<SimReceived> ReceiveLog;

    bool Silent = false;
    int AnswerLimit = -1;
    int RepliesCount = 0;
    int WithheldCount = 0;
    std::vector<BYTE> JunkNextReply;
    std::vector<BYTE> JunkEveryReply;
    std::deque<Fault> Faults;
    std::function<bool(SimFrame&)> Filter;
    std::vector<SimFrame> Queued;
};
