#pragma once
// The binary archive of the program's files: little-endian numbers, length-prefixed
// Windows-1252 strings and the framework's count form. Inside the program text is UTF-8;
// the conversion happens here and nowhere else.
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by a reader that would read past the end or meets a malformed item.
// Callers catch it around a whole file's load and keep what they held before.
class CArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CArchiveWriter {
public:
    void WriteByte(BYTE v);
    void WriteWord(WORD v);
    void WriteDword(DWORD v);
    void WriteShort(std::int16_t v);
    void WriteLong(std::int32_t v);
    void WriteInt64(std::int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteBytes(const void* data, std::size_t size);
    // UTF-8 in, Windows-1252 bytes out with the framework's length prefix.
    void WriteString(const std::string& utf8);
    // WORD below 0xFFFF, else 0xFFFF and a DWORD.
    void WriteCount(DWORD count);
    // The 12-byte time form: status (DWORD), high 32 bits, low 32 bits of the tick count.
    void WriteTime(DWORD status, std::int64_t ticks);

    const std::vector<BYTE>& Bytes() const { return Data; }
    std::size_t Size() const { return Data.size(); }

private:
    std::vector<BYTE> Data;
};

class CArchiveReader {
public:
    // Reads the caller's bytes in place: they must outlive the reader.
    explicit CArchiveReader(const std::vector<BYTE>& bytes);
    // A temporary vector is kept by the reader (and shared by its copies).
    explicit CArchiveReader(std::vector<BYTE>&& bytes);
    CArchiveReader(const BYTE* data, std::size_t size);

    BYTE ReadByte();
    WORD ReadWord();
    DWORD ReadDword();
    std::int16_t ReadShort();
    std::int32_t ReadLong();
    std::int64_t ReadInt64();
    float ReadFloat();
    double ReadDouble();
    void ReadBytes(void* out, std::size_t size);
    // Accepts every prefix form, and the 16-bit text marker; returns UTF-8.
    std::string ReadString();
    DWORD ReadCount();
    // Reads the 12-byte time form.
    void ReadTime(DWORD& status, std::int64_t& ticks);

    std::size_t Position() const { return Pos; }
    std::size_t Remaining() const { return Size - Pos; }
    bool AtEnd() const { return Pos >= Size; }

private:
    void Need(std::size_t n) const;
    std::shared_ptr<const std::vector<BYTE>> Owned;
    const BYTE* Data;
    std::size_t Size;
    std::size_t Pos = 0;
};
