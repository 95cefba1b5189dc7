#pragma once
// The receive ring: a fixed array of 20000 bytes that the serial poll fills and the frame
// parser drains. The read position equal to the write position means empty, so the ring
// tells at most 19999 unread bytes apart. Nothing here allocates per byte.
//
// The readers take only bytes that are there (a read of more bytes than are unread takes
// none), and each gives way to a new frame header by its own rule: it stops in front of
// the header, leaving the header unread for the parser's hunt, and tells its caller so.
#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr int RECEIVE_RING_SIZE = 20000;
// A ring of that size tells at most this many unread bytes apart from an empty one.
constexpr int RECEIVE_RING_CAPACITY = RECEIVE_RING_SIZE - 1;

// The headers that make a read give way, by what has answered on the port.
struct RingHeaders {
    bool MainDevice = false;    // a logger, cradle, receiver or wireless unit was found
    bool SmallLogger = false;   // the small logger was found, or detection probes for it
};

class CReceiveRing {
public:
    // ---- what is there

    // Unread bytes.
    int BytesAvailable() const;
    int ReadPosition() const { return ReadIndex; }
    int WritePosition() const { return WriteIndex; }
    // The byte `ahead` places after the read position, or -1 when it is not written yet.
    int Peek(int ahead) const;
    // The unread bytes start with these.
    bool AtHeader(std::initializer_list<int> bytes) const;

    // ---- writing

    // Contiguous room at the write position, at most `wanted` bytes (never more than the
    // ring can take without overwriting unread bytes).
    std::span<BYTE> FreeSpace(int wanted);
    // `count` bytes were written into the room FreeSpace gave.
    void Commit(int count);
    // Appends as many of the bytes as there is room for; returns how many.
    int Write(std::span<const BYTE> bytes);

    // ---- positions

    // Every unread byte is dropped.
    void DiscardUnread();
    // Nothing is unread and both positions stand at position (the bytes stored stay).
    void EmptyAt(int position);
    // Drops up to count unread bytes.
    void Drop(int count);

    // ---- readers; *cut tells that a read stopped in front of a header

    // Consumes count bytes and returns their sum; 0, nothing consumed, when fewer are
    // there. Stops at EB 90 with a third byte 1-4 or at FF 55 AA while more than one byte
    // is still to be consumed (the bytes before stay consumed; 0 is returned).
    DWORD Skip(int count, bool* cut);
    // Takes count bytes and sets *sum to their sum (0 when nothing was read); nothing when
    // fewer are there. Stops, returning nothing, while more than 3 bytes are still to be
    // read: at EB 90 with a third byte 0x01-0x1F or at FF 55 AA while headers.MainDevice,
    // and at E5 A5 5A while headers.SmallLogger.
    std::optional<std::vector<BYTE>> Read(int count, DWORD* sum, RingHeaders headers, bool* cut);
    // Copies count bytes to buffer[*index] on, advancing *index, *sum set to their running
    // sum; true when all were copied. false without reading when fewer are there or the
    // buffer cannot take them. Stops (bytes copied so far stay) at EB 90 with a third byte
    // below 0x0A and a fifth below 9 while headers.MainDevice and count is above 4, and at
    // E5 A5 5A while headers.SmallLogger and count is above 3; the test runs before every
    // byte.
    bool ReadInto(int count, std::span<BYTE> buffer, int* index, DWORD* sum, RingHeaders headers, bool* cut);
    // true, consuming it, when the unread bytes start with text; nothing consumed otherwise.
    bool MatchText(const std::string& text);
    // The unread bytes, fewer than the text has, are its beginning.
    bool HoldsStartOf(const std::string& text) const;
    // The low byte of preset plus the sum of the first length - 1 unread bytes equals the
    // byte after them (length bytes must be there).
    bool ChecksumMatches(int length, DWORD preset) const;
    // Takes count unread bytes as they are (all must be there).
    std::vector<BYTE> Take(int count);

private:
    friend class CEngineInternals;

    BYTE At(int ahead) const { return Bytes[static_cast<std::size_t>((ReadIndex + ahead) % RECEIVE_RING_SIZE)]; }
    void Advance(int count) { ReadIndex = (ReadIndex + count) % RECEIVE_RING_SIZE; }

    std::array<BYTE, RECEIVE_RING_SIZE> Bytes{};
    int ReadIndex = 0;
    int WriteIndex = 0;
};
