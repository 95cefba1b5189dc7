/*
 * Keeps received bytes in a circular array between the code that fills it and the code that parses
 * it. Writers ask FreeSpace for room and then Commit what they stored, or call Write, which
 * repeats that pair; readers look ahead with Peek or At and consume by advancing ReadIndex. Both
 * indices stay within 0 to 19999, and their distance is the unread count that the readers check
 * first. Skip, Read and ReadInto also stop in front of a frame header, so a damaged frame does not
 * swallow the next one.
 */
#include "logger/ReceiveRing.h"

#include <algorithm>

namespace {

void SetCut(bool* cut, bool value)
{
    // Callers that don't need to know about a cut may pass null.
    if (cut)
        *cut = value;
}

} // namespace

int CReceiveRing::BytesAvailable() const
{
    if (WriteIndex >= ReadIndex)
        return WriteIndex - ReadIndex;
    // The unread bytes wrap past the end: write position 5 and read position 19990 give 5 - 19990
    // + 20000 = 15.
    return WriteIndex - ReadIndex + RECEIVE_RING_SIZE;
}

int CReceiveRing::Peek(int ahead) const
{
    // Bytes not yet written are never part of a header, whatever the ring held before.
    if (ahead < 0 || ahead >= BytesAvailable())
        return -1;
    return At(ahead);
}

bool CReceiveRing::AtHeader(std::initializer_list<int> bytes) const
{
    int ahead = 0;
    for (int expected : bytes) {
        // Peek gives -1 past the unread bytes, which equals no header byte, so a header that has
        // only partly arrived does not match.
        if (Peek(ahead++) != expected)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

std::span<BYTE> CReceiveRing::FreeSpace(int wanted)
{
    const int room = std::min(wanted, RECEIVE_RING_CAPACITY - BytesAvailable());
    // The room ends at the array's end even when more is free at its start. With write position
    // 19990 and read position 100, 109 bytes are free but only 10 are offered; the next call
    // offers the other 99.
    const int contiguous = std::min(room, RECEIVE_RING_SIZE - WriteIndex);
    if (contiguous <= 0)
        return {};
    return std::span<BYTE>(Bytes.data() + WriteIndex, static_cast<std::size_t>(contiguous));
}

void CReceiveRing::Commit(int count)
{
    // The count is not checked against the free room, so it must not exceed what FreeSpace
    // returned.
    if (count > 0)
        WriteIndex = (WriteIndex + count) % RECEIVE_RING_SIZE;
}

int CReceiveRing::Write(std::span<const BYTE> bytes)
{
    int done = 0;
    // Two rounds are enough: one up to the end of the array, one from its start.
    while (done < static_cast<int>(bytes.size())) {
        const std::span<BYTE> room = FreeSpace(static_cast<int>(bytes.size()) - done);
        if (room.empty())
            break;
        std::copy_n(bytes.begin() + done, room.size(), room.begin());
        Commit(static_cast<int>(room.size()));
        done += static_cast<int>(room.size());
    }
    return done;
}

// ---------------------------------------------------------------- positions

void CReceiveRing::DiscardUnread()
{
    ReadIndex = WriteIndex;
}

void CReceiveRing::EmptyAt(int position)
{
    // The second remainder brings negative positions into range: -1 becomes 19999.
    const int at = ((position % RECEIVE_RING_SIZE) + RECEIVE_RING_SIZE) % RECEIVE_RING_SIZE;
    ReadIndex = WriteIndex = at;
}

void CReceiveRing::Drop(int count)
{
    Advance(std::clamp(count, 0, BytesAvailable()));
}

// ---------------------------------------------------------------- readers

DWORD CReceiveRing::Skip(int count, bool* cut)
{
    SetCut(cut, false);
    if (count <= 0 || BytesAvailable() < count)
        return 0;
    DWORD sum = 0;
    for (int i = 0; i < count; ++i) {
        // The last byte is taken without a test. Peek may look beyond count, so a header that
        // starts inside the skipped bytes and ends after them is still seen.
        if (count - i > 1) {
            const int b2 = Peek(2);
            if ((AtHeader({0xEB, 0x90}) && b2 >= 1 && b2 <= 4) || AtHeader({0xFF, 0x55, 0xAA})) {
                SetCut(cut, true);
                return 0;
            }
        }
        sum += At(0);
        Advance(1);
    }
    return sum;
}

std::optional<std::vector<BYTE>> CReceiveRing::Read(int count, DWORD* sum, RingHeaders headers, bool* cut)
{
    SetCut(cut, false);
    if (sum)
        *sum = 0;
    // A count of 0 passes and gives an empty vector, which differs from the nullopt of a failed
    // read.
    if (count < 0 || BytesAvailable() < count)
        return std::nullopt;
    std::vector<BYTE> out;
    out.reserve(static_cast<std::size_t>(count));
    DWORD total = 0;
    for (int i = 0; i < count; ++i) {
        // With count 10 the test runs before the first seven bytes, and the last three are taken
        // unchecked. On a cut, the bytes already consumed are lost to the caller and *sum stays 0.
        if (count - i > 3) {
            const int b2 = Peek(2);
            const bool loggerHeader = headers.MainDevice && ((AtHeader({0xEB, 0x90}) && b2 >= 0x01 && b2 <= 0x1F) ||
                                                             AtHeader({0xFF, 0x55, 0xAA}));
            const bool smallHeader = headers.SmallLogger && AtHeader({0xE5, 0xA5, 0x5A});
            if (loggerHeader || smallHeader) {
                SetCut(cut, true);
                return std::nullopt;
            }
        }
        const BYTE b = At(0);
        out.push_back(b);
        total += b;
        Advance(1);
    }
    if (sum)
        *sum = total;
    return out;
}

bool CReceiveRing::ReadInto(int count, std::span<BYTE> buffer, int* index, DWORD* sum, RingHeaders headers,
                            bool* cut)
{
    SetCut(cut, false);
    if (count < 0 || !index || BytesAvailable() < count)
        return false;
    // Checked before anything is consumed, so a refused read leaves ring, index and *sum
    // unchanged.
    if (*index < 0 || static_cast<std::size_t>(*index) + static_cast<std::size_t>(count) > buffer.size())
        return false;
    DWORD total = 0;
    if (sum)
        *sum = 0;
    // These depend on the whole count, not on what is left, unlike the test in Read.
    const bool loggerTest = headers.MainDevice && count > 4;
    const bool smallTest = headers.SmallLogger && count > 3;
    for (int i = 0; i < count; ++i) {
        if (loggerTest && AtHeader({0xEB, 0x90})) {
            const int b2 = Peek(2);
            const int b4 = Peek(4);
            // The lower bounds reject the -1 of bytes not yet received, so a header without its
            // fifth byte does not cut the read.
            if (b2 >= 0 && b2 < 0x0A && b4 >= 0 && b4 < 9) {
                SetCut(cut, true);
                return false;
            }
        }
        if (smallTest && AtHeader({0xE5, 0xA5, 0x5A})) {
            SetCut(cut, true);
            return false;
        }
        const BYTE b = At(0);
        buffer[static_cast<std::size_t>(*index)] = b;
        ++*index;
        total += b;
        if (sum)
            *sum = total;
        Advance(1);
    }
    return true;
}

bool CReceiveRing::MatchText(const std::string& text)
{
    const int length = static_cast<int>(text.size());
    // An empty text is refused, as it would match without consuming anything.
    if (length == 0 || BytesAvailable() < length)
        return false;
    for (int i = 0; i < length; ++i) {
        if (At(i) != static_cast<BYTE>(text[static_cast<std::size_t>(i)]))
            return false;
    }
    Advance(length);
    return true;
}

bool CReceiveRing::HoldsStartOf(const std::string& text) const
{
    const int available = BytesAvailable();
    // A text that could be there in full is MatchText's case. An empty ring counts as the start of
    // any non-empty text, so callers check for unread bytes first.
    if (available >= static_cast<int>(text.size()))
        return false;
    for (int i = 0; i < available; ++i) {
        if (At(i) != static_cast<BYTE>(text[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

bool CReceiveRing::ChecksumMatches(int length, DWORD preset) const
{
    if (length <= 0 || BytesAvailable() < length)
        return false;
    DWORD sum = preset;
    for (int i = 0; i + 1 < length; ++i)
        sum += At(i);
    // With preset 0 and the bytes F0 20 10, the sum is 0x110 and its low byte 0x10 matches.
    // Nothing is consumed.
    return static_cast<BYTE>(sum & 0xFF) == At(length - 1);
}

std::vector<BYTE> CReceiveRing::Take(int count)
{
    // A count above the unread bytes is cut down to them and a negative one to zero, so the result
    // may be shorter than asked.
    const int n = std::clamp(count, 0, BytesAvailable());
    std::vector<BYTE> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = At(i);
    Advance(n);
    return out;
}
