/*
 * Turns numbers, strings, counts and times into little-endian bytes and back. Writes append to
 * Data; with a sink, Room first flushes if the next bytes would pass Limit, so Data stays a
 * bounded buffer while Size still counts what was flushed. Reads from memory and from files share
 * one path: a request is checked against the whole archive, then against the window from
 * WindowStart to WindowEnd, and At points at its bytes. A memory reader's window covers the whole
 * archive, while a file reader moves its window forward with Fill. Failures leave as
 * CArchiveException.
 */
#include "platform/Archive.h"

#include "platform/Files.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace {

// Little-endian floats in a byte buffer, read one by one without assuming alignment.
class CLittleEndianFloats {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = float;
    using difference_type = std::ptrdiff_t;
    using pointer = const float*;
    using reference = float;

    CLittleEndianFloats() = default;
    explicit CLittleEndianFloats(const BYTE* p) : P(p) {}

    float operator*() const { return (*this)[0]; }
    float operator[](difference_type i) const
    {
        std::uint32_t u;
        std::memcpy(&u, P + 4 * i, sizeof u);
        // The archive's bytes 00 00 80 3F load as 0x0000803F on a big-endian machine; the swap
        // gives 0x3F800000, which is 1.0f.
        if constexpr (std::endian::native == std::endian::big)
            u = (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
        return std::bit_cast<float>(u);
    }
    CLittleEndianFloats& operator++() { P += 4; return *this; }
    CLittleEndianFloats operator++(int) { auto old = *this; P += 4; return old; }
    CLittleEndianFloats& operator--() { P -= 4; return *this; }
    CLittleEndianFloats operator--(int) { auto old = *this; P -= 4; return old; }
    CLittleEndianFloats& operator+=(difference_type n) { P += 4 * n; return *this; }
    CLittleEndianFloats& operator-=(difference_type n) { P -= 4 * n; return *this; }
    friend CLittleEndianFloats operator+(CLittleEndianFloats a, difference_type n) { return a += n; }
    friend CLittleEndianFloats operator+(difference_type n, CLittleEndianFloats a) { return a += n; }
    friend CLittleEndianFloats operator-(CLittleEndianFloats a, difference_type n) { return a -= n; }
    // Counts floats, not bytes: addresses 12 bytes apart give 3. vector::insert uses this to size
    // the range before copying it.
    friend difference_type operator-(const CLittleEndianFloats& a, const CLittleEndianFloats& b) { return (a.P - b.P) / 4; }
    friend auto operator<=>(const CLittleEndianFloats&, const CLittleEndianFloats&) = default;

private:
    const BYTE* P = nullptr;
};

}  // namespace

// Restores the reader's position unless the item was read whole, so a failed read leaves
// the position at the start of the item that could not be read; meanwhile a refill of a
// file reader's window keeps the item's bytes.
class CArchiveItem {
public:
    // Items must not nest: the end of an inner one would reset ItemStart while the outer one still
    // relies on it.
    explicit CArchiveItem(CArchiveReader& reader) : Reader(reader), Start(reader.Pos) { Reader.ItemStart = Start; }
    ~CArchiveItem()
    {
        if (!Done)
            Reader.Pos = Start;
        // SIZE_MAX means no item is open, so the minimum taken in Fill is then simply Pos.
        Reader.ItemStart = SIZE_MAX;
    }
    CArchiveItem(const CArchiveItem&) = delete;
    CArchiveItem& operator=(const CArchiveItem&) = delete;
    void Commit() { Done = true; }

private:
    CArchiveReader& Reader;
    std::size_t Start;
    bool Done = false;
};

// Held by shared_ptr, so copies of a file reader have one file and one Buffer between them. Buffer
// grows past WindowBytes only when a single request needs more.
struct CArchiveReader::FileWindow {
    std::unique_ptr<CFileReader> Reader;
    std::vector<BYTE> Buffer;
    std::size_t WindowBytes = 0;
};

// ---------------------------------------------------------------------------- writer

void CFileReplacementSink::Put(const BYTE* data, std::size_t size)
{
    // Write reports failure by its result, but a sink must throw, so the file's error text is
    // carried over into the exception.
    if (!File.Write(data, size))
        throw CArchiveException(File.Error());
}

// With at least 64 bytes, any number (at most 4 bytes per Room call) and any block below Limit / 4
// fits the reserved buffer after a flush, so Data need not grow.
CArchiveWriter::CArchiveWriter(IArchiveSink& sink, std::size_t bufferBytes)
    : Sink(&sink), Limit(std::max<std::size_t>(bufferBytes, 64))
{
    Data.reserve(Limit);
}

void CArchiveWriter::Flush()
{
    // For a memory writer this does nothing, since Data is itself the result.
    if (!Sink || Data.empty())
        return;
    Sink->Put(Data.data(), Data.size());
    // Counted and cleared only after Put returns; if it throws, the bytes are still in Data and
    // Size is unchanged.
    Flushed += Data.size();
    Data.clear();
}

void CArchiveWriter::WriteByte(BYTE v)
{
    Room(1);
    Data.push_back(v);
}

void CArchiveWriter::WriteWord(WORD v)
{
    Room(2);
    Data.push_back(static_cast<BYTE>(v & 0xFF));
    Data.push_back(static_cast<BYTE>(v >> 8));
}

void CArchiveWriter::WriteDword(DWORD v)
{
    Room(4);
    for (int i = 0; i < 4; ++i)
        Data.push_back(static_cast<BYTE>((v >> (8 * i)) & 0xFF));
}

void CArchiveWriter::WriteShort(std::int16_t v)
{
    // The cast keeps the bit pattern: -2 is written as 0xFFFE, and ReadShort casts it back to -2.
    WriteWord(static_cast<WORD>(v));
}

void CArchiveWriter::WriteLong(std::int32_t v)
{
    WriteDword(static_cast<DWORD>(v));
}

void CArchiveWriter::WriteInt64(std::int64_t v)
{
    // The low half goes first here, the reverse of WriteTime. Shifting the unsigned copy keeps the
    // sign bit out of the arithmetic.
    const auto u = static_cast<std::uint64_t>(v);
    WriteDword(static_cast<DWORD>(u & 0xFFFFFFFFu));
    WriteDword(static_cast<DWORD>(u >> 32));
}

void CArchiveWriter::WriteFloat(float v)
{
    // The raw bits go into the archive, so a platform whose float is not 32-bit IEEE 754 must not
    // compile.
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
    // A large block skips the buffer, but the bytes already buffered precede it in the archive and
    // have to reach the sink first. With the default 256 KiB buffer this starts at 64 KiB.
    if (Sink && size >= Limit / 4) {
        Flush();
        Sink->Put(p, size);
        Flushed += size;
        return;
    }
    Room(size);
    Data.insert(Data.end(), p, p + size);
}

void CArchiveWriter::WriteString(const std::string& utf8)
{
    // The prefix counts converted bytes, so the conversion comes first: an accented letter of two
    // bytes in UTF-8 counts as one here.
    const std::string bytes = Utf8ToCp1252(utf8);
    const std::size_t len = bytes.size();
    // 254 bytes take the prefix FE, 255 take FF FF 00. A length of 0xFFFE already uses the DWORD
    // form, because ReadString takes that WORD as the marker for 16-bit text.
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
    // 65534 is written as FE FF; 65535 would look like the escape value, so it becomes FF FF FF FF
    // 00 00.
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

CArchiveReader::CArchiveReader(const std::vector<BYTE>& bytes)
    : Data(bytes.data()), Size(bytes.size()), WindowEnd(bytes.size())
{
}

// Owned is declared before Data and Size, so it is initialized first and they can refer to the
// moved vector.
CArchiveReader::CArchiveReader(std::vector<BYTE>&& bytes)
    : Owned(std::make_shared<const std::vector<BYTE>>(std::move(bytes))),
      Data(Owned->data()),
      Size(Owned->size()),
      WindowEnd(Owned->size())
{
}

// A null pointer makes an empty archive whatever size says.
CArchiveReader::CArchiveReader(const BYTE* data, std::size_t size)
    : Data(data), Size(data ? size : 0), WindowEnd(data ? size : 0)
{
}

// Nothing is read yet: the window is empty, so the first Need calls Fill. A null file gives size
// 0, and reading a value from it throws.
CArchiveReader::CArchiveReader(std::unique_ptr<CFileReader> file, std::size_t windowBytes)
    : File(std::make_shared<FileWindow>()), Data(nullptr), Size(0)
{
    if (file) {
        Size = static_cast<std::size_t>(std::min<std::uint64_t>(file->Size(), SIZE_MAX));
        File->Reader = std::move(file);
    }
    File->WindowBytes = std::max<std::size_t>(windowBytes, 64);
}

// Slides the window so that n bytes from Pos lie in one piece. The caller has already checked that
// Pos + n is within Size; the read loop depends on that.
void CArchiveReader::Fill(std::size_t n)
{
    if (!File || !File->Reader)
        throw CArchiveException("unexpected end of archive");
    // Keep what is still to be read, and the start of an item being read.
    const std::size_t keep = std::min(Pos, ItemStart);
    // With ItemStart 997, Pos 1000, WindowEnd 1001 and n 50, keep is 997, kept is 4 and needed is
    // 53.
    const std::size_t kept = WindowEnd - keep;
    const std::size_t needed = (Pos - keep) + n;
    std::vector<BYTE>& buffer = File->Buffer;
    if (buffer.size() < std::max(needed, File->WindowBytes)) {
        std::vector<BYTE> bigger(std::max(needed, File->WindowBytes));
        if (kept > 0)
            std::memcpy(bigger.data(), Data + (keep - WindowStart), kept);
        buffer.swap(bigger);
    } else if (kept > 0) {
        // The kept bytes move within the same buffer and may overlap their destination, hence
        // memmove.
        std::memmove(buffer.data(), Data + (keep - WindowStart), kept);
    }
    // The window is set to the kept bytes before any reading, so if a read throws, an open item
    // can still go back to its start.
    Data = buffer.data();
    WindowStart = keep;
    WindowEnd = keep + kept;
    // As much as the window takes, at least the n bytes asked for.
    while (WindowEnd < Pos + n) {
        // Limited by Size as well, so bytes added to the file after it was opened are not read.
        const std::size_t room = std::min(buffer.size() - (WindowEnd - WindowStart), Size - WindowEnd);
        const std::ptrdiff_t got = File->Reader->Read(buffer.data() + (WindowEnd - WindowStart), room);
        if (got < 0)
            throw CArchiveException("the file cannot be read");
        if (got == 0)
            throw CArchiveException("the file ended early");
        WindowEnd += static_cast<std::size_t>(got);
    }
}

BYTE CArchiveReader::ReadByte()
{
    Need(1);
    return Data[Pos++ - WindowStart];
}

WORD CArchiveReader::ReadWord()
{
    Need(2);
    const BYTE* p = At();
    const WORD v = static_cast<WORD>(p[0] | (p[1] << 8));
    Pos += 2;
    return v;
}

DWORD CArchiveReader::ReadDword()
{
    Need(4);
    const BYTE* p = At();
    DWORD v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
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
    // Checks both halves at once; otherwise a short archive could leave the position after the low
    // one.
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
    if (size == 0)
        return;
    // Checked for the whole block before copying, so a request longer than the archive leaves out
    // untouched.
    if (size > Size - Pos)
        throw CArchiveException("unexpected end of archive");
    auto* to = static_cast<BYTE*>(out);
    while (size > 0) {
        // The block passes through the window in pieces, without growing the buffer to its size.
        // From an empty window of 262144 bytes, 600000 bytes arrive as 262144, 262144 and 75712.
        if (WindowEnd == Pos)
            Fill(1);
        const std::size_t n = std::min(size, WindowEnd - Pos);
        std::memcpy(to, At(), n);
        Pos += n;
        to += n;
        size -= n;
    }
}

std::vector<float> CArchiveReader::ReadFloats(std::size_t count)
{
    // Dividing the bytes left avoids the overflow that count * 4 could have.
    if (count > Remaining() / sizeof(float))
        throw CArchiveException("float array longer than the archive");
    std::vector<float> values;
    values.reserve(count);
    while (values.size() < count) {
        // One to three bytes of a float may be left at the window's end; Fill keeps them and reads
        // the rest behind them.
        if (WindowEnd - Pos < sizeof(float))
            Fill(sizeof(float));
        const std::size_t n = std::min((WindowEnd - Pos) / sizeof(float), count - values.size());
        const CLittleEndianFloats first(At());
        values.insert(values.end(), first, first + static_cast<std::ptrdiff_t>(n));
        Pos += n * sizeof(float);
    }
    return values;
}

std::string CArchiveReader::ReadString()
{
    CArchiveItem item(*this);
    bool wide = false;
    std::size_t len = ReadByte();
    // For example, FF FE FF 02 41 00 42 00 gives the marker 0xFFFE, then a length of 2 characters,
    // so 4 bytes are read as "AB".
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
    // Halving the bytes left, rather than doubling len, keeps the check free of overflow and makes
    // len * 2 below fit.
    if (len > (wide ? Remaining() / 2 : Remaining()))
        throw CArchiveException("string longer than the archive");
    const std::size_t byteCount = wide ? len * 2 : len;
    // Brings the whole text into the window in one piece, since the conversion takes a single
    // contiguous view.
    Need(byteCount);
    const std::string_view raw(reinterpret_cast<const char*>(At()), byteCount);
    std::string text = wide ? Utf16LeToUtf8(raw) : Cp1252ToUtf8(raw);
    Pos += byteCount;
    item.Commit();
    return text;
}

DWORD CArchiveReader::ReadCount()
{
    CArchiveItem item(*this);
    DWORD count = ReadWord();
    if (count == 0xFFFF)
        count = ReadDword();
    item.Commit();
    return count;
}

void CArchiveReader::ReadTime(DWORD& status, std::int64_t& ticks)
{
    // A short archive throws here, before status is assigned or the position moves.
    Need(12);
    status = ReadDword();
    const std::uint64_t hi = ReadDword();
    const std::uint64_t lo = ReadDword();
    ticks = static_cast<std::int64_t>((hi << 32) | lo);
}
