#pragma once
// The bytes of one fuzz input, taken from the front as the feeds need them: numbers
// little-endian (as CArchiveWriter writes them, which the seed builders use), and a read
// past the end gives zeros, so that every input means something.
//
// FuzzCheck states what a feed expects of the program beyond "no sanitizer report"; a
// failed check prints what failed and aborts, which the fuzzer reports as a crash.
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class CFuzzInput {
public:
    CFuzzInput(const BYTE* data, std::size_t size) : Data(data), Size(size) {}

    BYTE Byte() { return Pos < Size ? Data[Pos++] : BYTE{0}; }
    // The low part is read first (the operands of | are read in no set order).
    WORD Word()
    {
        const BYTE low = Byte();
        return static_cast<WORD>(low | (Byte() << 8));
    }
    DWORD Dword()
    {
        const WORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    std::uint64_t Qword()
    {
        const DWORD low = Dword();
        return low | (static_cast<std::uint64_t>(Dword()) << 32);
    }
    float Float()
    {
        const DWORD bits = Dword();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Up to count bytes (fewer at the end).
    std::vector<BYTE> Bytes(std::size_t count)
    {
        const std::size_t take = count < Size - Pos ? count : Size - Pos;
        std::vector<BYTE> out(Data + Pos, Data + Pos + take);
        Pos += take;
        return out;
    }
    std::vector<BYTE> Rest() { return Bytes(Size - Pos); }
    std::size_t Remaining() const { return Size - Pos; }

private:
    const BYTE* Data;
    std::size_t Size;
    std::size_t Pos = 0;
};

[[noreturn]] void FuzzFault(const char* what);

inline void FuzzCheck(bool holds, const char* what)
{
    if (!holds)
        FuzzFault(what);
}
