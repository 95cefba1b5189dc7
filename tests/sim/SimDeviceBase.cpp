/*
 * Cuts the raw bytes written to a simulated line into request packets, hands each complete one to
 * the derived device and turns the frames it returns into reply bytes. Unconsumed bytes wait in
 * Pending between calls; FormOf gives the length of the packet at its head and Handle produces the
 * answer. Answers and queued frames leave through Deliver, which applies silence, junk, the
 * one-shot faults and the filter in that order. Chunks and recognised packets are logged on the
 * way, so tests can check what was heard as well as what was answered.
 */
#include "sim/SimDeviceBase.h"

#include <algorithm>

namespace {

bool MayStartPacket(BYTE b)
{
    // A byte other than these two is skipped without asking FormOf, so a derived device can only
    // know requests that start with EB or BE.
    return b == 0xEB || b == 0xBE;
}

bool Matches(const std::optional<ESimFrame>& kind, int number, const SimFrame& frame)
{
    return (!kind || *kind == frame.Kind) && (number < 0 || number == frame.Number);
}

} // namespace

std::vector<BYTE> CSimDeviceBase::OnReceive(const BYTE* data, std::size_t size, DWORD baud)
{
    const std::uint64_t now = NowMs();
    const bool heard = HearsBaud(baud);
    ReceiveLog.push_back(SimReceived {std::vector<BYTE>(data, data + size), baud, now, heard});
    if (!heard) {
        // At another speed the bytes are noise: nothing is recognised, and a half packet or
        // a zero run in progress is broken.
        Pending.clear();
        ZeroRun = 0;
        return {};
    }

    // Judged before the new bytes are appended, so a stale half packet cannot swallow the start of
    // a fresh one. An age of exactly 50 ms still counts as in time.
    if (!Pending.empty() && DeviceClock && now - PendingSinceMs > PartialTimeoutMs) {
        Record(Pending, baud, ESimOutcome::Incomplete, false);
        Pending.clear();
    }
    // LastActivityMs moves only when a packet is handled or a zero run wakes the device, so noise
    // and bad checksums do not keep it awake.
    if (!Asleep && SleepAfterIdleMs > 0 && DeviceClock && now - LastActivityMs > SleepAfterIdleMs)
        Asleep = true;

    const bool hadPending = !Pending.empty();
    Pending.insert(Pending.end(), data, data + size);
    // Tracks whether the oldest waiting byte is new. Bytes that merely extend the same half packet
    // leave its age alone, so a slow trickle still runs into the time-out.
    bool headMoved = !hadPending;

    std::vector<SimFrame> frames;
    std::size_t at = 0;
    auto dropHead = [&](std::size_t count) {
        at += count;
        headMoved = true;
    };
    while (at < Pending.size()) {
        const BYTE first = Pending[at];
        // Zeros count only at the head; those inside a packet are taken with it. ZeroRun outlives
        // the call, so two chunks of 50 zeros wake a device that needs 100.
        if (first == 0x00) {
            ++ZeroRun;
            ++ZeroBytes;
            dropHead(1);
            if (Asleep && WakeUpZeroRun > 0 && ZeroRun >= WakeUpZeroRun) {
                Asleep = false;
                ++WakeUpCount;
                LastActivityMs = now;
                OnWokenUp();
            }
            continue;
        }
        ZeroRun = 0;
        const std::size_t available = Pending.size() - at;
        if (!MayStartPacket(first)) {
            dropHead(1);
            continue;
        }
        if (available < 2)
            break;
        const int command = available > 2 ? Pending[at + 2] : -1;
        const std::optional<SimPacketForm> form = FormOf(first, Pending[at + 1], command);
        if (!form) {
            dropHead(1);
            continue;
        }
        // Length 0 with the third byte present means an unknown command; without it the two bytes
        // stay in Pending until more arrive.
        if (form->Length == 0) {
            if (command >= 0) {   // the device knows no such command
                dropHead(1);
                continue;
            }
            break;
        }
        if (available < form->Length)
            break;

        std::vector<BYTE> packet(Pending.begin() + static_cast<std::ptrdiff_t>(at),
                                 Pending.begin() + static_cast<std::ptrdiff_t>(at + form->Length));
        if (form->Checksummed && packet.back() != SimChecksum(packet.data(), packet.size() - 1)) {
            Record(std::move(packet), baud, ESimOutcome::BadChecksum, false);
            // Only the first byte goes, so a good packet that begins inside the damaged one is
            // still found.
            dropHead(1);
            continue;
        }
        dropHead(form->Length);
        if (Asleep) {
            if (!WakesUp(packet, baud)) {
                Record(std::move(packet), baud, ESimOutcome::Asleep, false);
                continue;
            }
            Asleep = false;
            ++WakeUpCount;
            OnWokenUp();
        }
        LastActivityMs = now;
        std::vector<SimFrame> answer = Handle(packet, baud);
        // The packet is moved into the log only after Handle has read it. Answered reflects what
        // Handle returned, even if Deliver then withholds it.
        Record(std::move(packet), baud, ESimOutcome::Handled, !answer.empty());
        frames.insert(frames.end(), std::make_move_iterator(answer.begin()), std::make_move_iterator(answer.end()));
    }
    Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(at));
    if (!Pending.empty() && headMoved)
        PendingSinceMs = now;

    // A request without an answer leaves the queued frames waiting for a later reply.
    if (frames.empty())
        return {};
    frames.insert(frames.end(), std::make_move_iterator(Queued.begin()), std::make_move_iterator(Queued.end()));
    // Cleared before Deliver runs, so queued frames are gone even when this reply is withheld.
    Queued.clear();
    return Deliver(std::move(frames));
}

void CSimDeviceBase::OnBaudChange(DWORD baud)
{
    (void)baud;
    Pending.clear();
    ZeroRun = 0;
}

std::size_t CSimDeviceBase::CountHandled(const std::vector<BYTE>& prefix) const
{
    return static_cast<std::size_t>(std::count_if(RequestLog.begin(), RequestLog.end(), [&](const SimRequest& r) {
        return r.Outcome == ESimOutcome::Handled && r.Bytes.size() >= prefix.size()
               && std::equal(prefix.begin(), prefix.end(), r.Bytes.begin());
    }));
}

void CSimDeviceBase::ClearRecords()
{
    // The reply, withheld and wake-up counters stay, because AnswerLimit is an absolute value of
    // RepliesCount.
    RequestLog.clear();
    ReceiveLog.clear();
    ZeroBytes = 0;
}

void CSimDeviceBase::AddJunkBeforeNextReply(std::vector<BYTE> junk)
{
    JunkNextReply.insert(JunkNextReply.end(), junk.begin(), junk.end());
}

void CSimDeviceBase::CutFrame(std::size_t keep, std::optional<ESimFrame> kind, int number)
{
    Faults.push_back(Fault {EFault::Cut, kind, number, keep});
}

void CSimDeviceBase::CorruptChecksum(std::optional<ESimFrame> kind, int number)
{
    Faults.push_back(Fault {EFault::Corrupt, kind, number, 0});
}

void CSimDeviceBase::DropFrame(std::optional<ESimFrame> kind, int number)
{
    Faults.push_back(Fault {EFault::Drop, kind, number, 0});
}

void CSimDeviceBase::DuplicateFrame(std::optional<ESimFrame> kind, int number)
{
    Faults.push_back(Fault {EFault::Duplicate, kind, number, 0});
}

void CSimDeviceBase::QueueFrames(std::vector<SimFrame> frames)
{
    Queued.insert(Queued.end(), std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end()));
}

std::vector<BYTE> CSimDeviceBase::TakeQueuedFrames()
{
    std::vector<SimFrame> frames;
    // The swap empties the queue first, so frames withheld by Deliver are not kept for another
    // try.
    frames.swap(Queued);
    return Deliver(std::move(frames));
}

SimDateTime CSimDeviceBase::NowOr(const SimDateTime& fallback) const
{
    return DeviceClock ? SimFromLocal(DeviceClock->Now()) : fallback;
}

std::vector<BYTE> CSimDeviceBase::Deliver(std::vector<SimFrame> frames)
{
    if (frames.empty())
        return {};
    // A withheld reply uses up neither junk nor faults. With 3 replies sent, StopAnsweringAfter(2)
    // sets the limit to 5, so two more go out.
    if (Silent || (AnswerLimit >= 0 && RepliesCount >= AnswerLimit)) {
        ++WithheldCount;
        return {};
    }
    std::vector<BYTE> out = JunkNextReply;
    JunkNextReply.clear();
    out.insert(out.end(), JunkEveryReply.begin(), JunkEveryReply.end());

    for (SimFrame& frame : frames) {
        int copies = 1;
        // Each kind of fault acts on one frame; two faults of a kind hit two frames.
        bool used[4] = {false, false, false, false};
        for (auto fault = Faults.begin(); fault != Faults.end();) {
            // Faults are tried in the order they were added. A Corrupt fault passes over frames
            // without a checksum and waits for one that has it.
            const bool applies = !used[static_cast<int>(fault->Type)] && Matches(fault->Kind, fault->Number, frame)
                                 && (fault->Type != EFault::Corrupt || frame.ChecksumAt >= 0);
            if (!applies) {
                ++fault;
                continue;
            }
            switch (fault->Type) {
            case EFault::Cut:
                frame.Bytes.resize(std::min(fault->Keep, frame.Bytes.size()));
                break;
            case EFault::Corrupt:
                // If a cut has already removed the checksum byte nothing is changed, yet the fault
                // is spent. Adding 1 gives a wrong byte even at FF, which wraps to 00.
                if (static_cast<std::size_t>(frame.ChecksumAt) < frame.Bytes.size())
                    frame.Bytes[static_cast<std::size_t>(frame.ChecksumAt)] += 1;
                break;
            case EFault::Drop:
                copies = 0;
                break;
            case EFault::Duplicate:
                // A drop wins over a duplicate whichever of the two was added first.
                copies = copies == 0 ? 0 : 2;
                break;
            }
            used[static_cast<int>(fault->Type)] = true;
            fault = Faults.erase(fault);
        }
        // The filter runs once per frame, after the faults, and also sees frames a fault has
        // dropped; it cannot bring those back.
        if (Filter && !Filter(frame))
            copies = 0;
        for (int i = 0; i < copies; ++i)
            out.insert(out.end(), frame.Bytes.begin(), frame.Bytes.end());
    }
    // When everything was dropped and there is no junk, the reply counts neither against the
    // answer limit nor as withheld.
    if (out.empty())
        return out;
    ++RepliesCount;
    return out;
}

void CSimDeviceBase::Record(std::vector<BYTE> bytes, DWORD baud, ESimOutcome outcome, bool answered)
{
    RequestLog.push_back(SimRequest {std::move(bytes), baud, NowMs(), outcome, answered});
}
