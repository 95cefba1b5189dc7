#pragma once
// Reading numbers and texts out of a status body, shared by the status decoders. Every
// reader takes the body as a span; callers check the body's size for the whole part they
// read before calling them; a byte outside the body reads as 0, never from outside it.
#include "platform/TextCodec.h"
#include "platform/Types.h"
#include "storage/SensorsDefinition.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace statusbytes {

// A byte of the body; 0 outside it.
inline BYTE Byte(std::span<const BYTE> b, std::size_t at) { return at < b.size() ? b[at] : 0; }

// Big-endian numbers.
inline WORD Word(std::span<const BYTE> b, std::size_t at)
{
    return static_cast<WORD>((Byte(b, at) << 8) | Byte(b, at + 1));
}
inline DWORD Triple(std::span<const BYTE> b, std::size_t at)
{
    return (static_cast<DWORD>(Byte(b, at)) << 16) | (static_cast<DWORD>(Byte(b, at + 1)) << 8) | Byte(b, at + 2);
}
inline DWORD Dword(std::span<const BYTE> b, std::size_t at)
{
    return (static_cast<DWORD>(Byte(b, at)) << 24) | Triple(b, at + 1);
}

// count bytes of Windows-1252 text as they stand (nothing trimmed).
inline std::string Text(std::span<const BYTE> b, std::size_t at, std::size_t count)
{
    if (at >= b.size())
        return std::string();
    if (count > b.size() - at)
        count = b.size() - at;
    return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(b.data() + at), count));
}

inline std::string TrimRight(std::string s)
{
    const std::size_t end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

inline std::string Trim(std::string s)
{
    s = TrimRight(std::move(s));
    const std::size_t start = s.find_first_not_of(' ');
    s.erase(0, start == std::string::npos ? s.size() : start);
    return s;
}

inline BYTE Bit(BYTE value, int bit) { return static_cast<BYTE>((value >> bit) & 1); }

// The user-defined sensor on the external input: the slot is below 15 and in use.
inline const DefinedSensorStruct* UserSensorOf(const CSensorsDefinition* store, BYTE slot)
{
    if (store == nullptr || slot >= DEFINED_SENSOR_SLOTS || !store->SlotUsed(slot))
        return nullptr;
    return store->GetSensor(slot);
}

}  // namespace statusbytes
