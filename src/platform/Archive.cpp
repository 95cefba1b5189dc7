#include "platform/Archive.h"

#include "platform/TextCodec.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace {

// Restores the reader's position unless the item was read whole, so a failed read leaves
// the position at the start of the item that could not be read.
class CPositionGuard {
public:
    explicit CPositionGuard(std::size_t& pos) : PosRef(pos), Start(pos) {}
    ~CPositionGuard()
    {
        if (!Done)
            PosRef = Start;
    }
    void Commit() { Done = true; }

private:
    std::size_t& PosRef;
    std::size_t Start;
    bool Done = false;
};

}  // namespace

// ---------------------------------------------------------------------------- writer

void CArchiveWriter::WriteByte(BYTE v)
{
    Data.push_back(v);
}

void CArchiveWriter::WriteWord(WORD v)
{
    Data.push_back(static_cast<BYTE>(v & 0xFF));
    Data.push_back(static_cast<BYTE>(v >> 8));
}

void CArchiveWriter::WriteDword(DWORD v)
{
    for (int i = 0; i < 4; ++i)
        Data.push_back(static_cast<BYTE>((v >> (8 * i)) & 0xFF));
}

void CArchiveWriter::WriteShort(std::int16_t v)
{
    WriteWord(static_cast<WORD>(v));
}

void CArchiveWriter::WriteLong(std::int32_t v)
{
    WriteDword(static_cast<DWORD>(v));
}

void CArchiveWriter::WriteInt64(std::int64_t v)
{
    const auto u = static_cast<std::uint64_t>(v);
    WriteDword(static_cast<DWORD>(u & 0xFFFFFFFFu));
    WriteDword(static_cast<DWORD>(u >> 32));
}

void CArchiveWriter::WriteFloat(float v)
{
    static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    WriteDword(u);
}

void CArchiveWriter::WriteDouble(double v)
{
    static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559);
    std::int64_t u;
    std::memcpy(&u, &v, sizeof u);
    WriteInt64(u);
}

void CArchiveWriter::WriteBytes(const void* data, std::size_t size)
{
    if (size == 0)
        return;
    const auto* p = static_cast<const BYTE*>(data);
    Data.insert(Data.end(), p, p + size);
}

void CArchiveWriter::WriteString(const std::string& utf8)
{
    const std::string bytes = Utf8ToCp1252(utf8);
    const std::size_t len = bytes.size();
    if (len < 0xFF) {
        WriteByte(static_cast<BYTE>(len));
    } else if (len < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<WORD>(len));
    } else {
        if (len > std::numeric_limits<DWORD>::max())
            throw CArchiveException("string too long for the archive");
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<DWORD>(len));
    }
    WriteBytes(bytes.data(), len);
}

void CArchiveWriter::WriteCount(DWORD count)
{
    if (count < 0xFFFF) {
        WriteWord(static_cast<WORD>(count));
    } else {
        WriteWord(0xFFFF);
        WriteDword(count);
    }
}

void CArchiveWriter::WriteTime(DWORD status, std::int64_t ticks)
{
    const auto u = static_cast<std::uint64_t>(ticks);
    WriteDword(status);
    WriteDword(static_cast<DWORD>(u >> 32));
    WriteDword(static_cast<DWORD>(u & 0xFFFFFFFFu));
}

// ---------------------------------------------------------------------------- reader

CArchiveReader::CArchiveReader(const std::vector<BYTE>& bytes) : Data(bytes.data()), Size(bytes.size()) {}

CArchiveReader::CArchiveReader(std::vector<BYTE>&& bytes)
    : Owned(std::make_shared<const std::vector<BYTE>>(std::move(bytes))), Data(Owned->data()), Size(Owned->size())
{
}

CArchiveReader::CArchiveReader(const BYTE* data, std::size_t size) : Data(data), Size(data ? size : 0) {}

void CArchiveReader::Need(std::size_t n) const
{
    if (n > Size - Pos)
        throw CArchiveException("unexpected end of archive");
}

BYTE CArchiveReader::ReadByte()
{
    Need(1);
    return Data[Pos++];
}

WORD CArchiveReader::ReadWord()
{
    Need(2);
    const WORD v = static_cast<WORD>(Data[Pos] | (Data[Pos + 1] << 8));
    Pos += 2;
    return v;
}

DWORD CArchiveReader::ReadDword()
{
    Need(4);
    DWORD v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | Data[Pos + i];
    Pos += 4;
    return v;
}

std::int16_t CArchiveReader::ReadShort()
{
    return static_cast<std::int16_t>(ReadWord());
}

std::int32_t CArchiveReader::ReadLong()
{
    return static_cast<std::int32_t>(ReadDword());
}

std::int64_t CArchiveReader::ReadInt64()
{
    Need(8);
    const std::uint64_t lo = ReadDword();
    const std::uint64_t hi = ReadDword();
    return static_cast<std::int64_t>((hi << 32) | lo);
}

float CArchiveReader::ReadFloat()
{
    const DWORD u = ReadDword();
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

double CArchiveReader::ReadDouble()
{
    const std::int64_t u = ReadInt64();
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

void CArchiveReader::ReadBytes(void* out, std::size_t size)
{
    Need(size);
    if (size == 0)
        return;
    std::memcpy(out, Data + Pos, size);
    Pos += size;
}

std::string CArchiveReader::ReadString()
{
    CPositionGuard guard(Pos);
    bool wide = false;
    std::size_t len = ReadByte();
    if (len == 0xFF) {
        len = ReadWord();
        if (len == 0xFFFE) {
            // 16-bit text: a second prefix follows, counting 16-bit characters.
            wide = true;
            len = ReadByte();
            if (len == 0xFF) {
                len = ReadWord();
                if (len == 0xFFFE)
                    throw CArchiveException("malformed string prefix in archive");
                if (len == 0xFFFF)
                    len = ReadDword();
            }
        } else if (len == 0xFFFF) {
            len = ReadDword();
        }
    }
    if (len > (wide ? Remaining() / 2 : Remaining()))
        throw CArchiveException("string longer than the archive");
    const std::size_t byteCount = wide ? len * 2 : len;
    const std::string_view raw(reinterpret_cast<const char*>(Data + Pos), byteCount);
    std::string text = wide ? Utf16LeToUtf8(raw) : Cp1252ToUtf8(raw);
    Pos += byteCount;
    guard.Commit();
    return text;
}

DWORD CArchiveReader::ReadCount()
{
    CPositionGuard guard(Pos);
    DWORD count = ReadWord();
    if (count == 0xFFFF)
        count = ReadDword();
    guard.Commit();
    return count;
}

void CArchiveReader::ReadTime(DWORD& status, std::int64_t& ticks)
{
    Need(12);
    status = ReadDword();
    const std::uint64_t hi = ReadDword();
    const std::uint64_t lo = ReadDword();
    ticks = static_cast<std::int64_t>((hi << 32) | lo);
}
