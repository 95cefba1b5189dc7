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

class CFileReplacement;

// Where a streaming writer's bytes go: Put throws CArchiveException when they cannot be
// written.
class IArchiveSink {
public:
    virtual ~IArchiveSink() = default;
    virtual void Put(const BYTE* data, std::size_t size) = 0;
};

// The bytes of a streaming writer into a file being replaced.
class CFileReplacementSink : public IArchiveSink {
public:
    explicit CFileReplacementSink(CFileReplacement& file) : File(file) {}
    void Put(const BYTE* data, std::size_t size) override;

private:
    CFileReplacement& File;
};

class CArchiveWriter {
public:
    // Collects the bytes in memory (Bytes, TakeBytes).
    CArchiveWriter() = default;
    // Streams the bytes to sink through a buffer of bufferBytes; a block of bytes at least
    // a quarter of that size goes to the sink straight from the caller's memory. Flush at
    // the end.
    explicit CArchiveWriter(IArchiveSink& sink, std::size_t bufferBytes = 256 * 1024);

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

    // A streaming writer's buffered bytes to its sink.
    void Flush();

    // The bytes of a memory writer (of a streaming one, those not yet flushed).
    const std::vector<BYTE>& Bytes() const { return Data; }
    // The bytes written, handed over without a copy; the writer is empty afterwards.
    std::vector<BYTE> TakeBytes() { return std::move(Data); }
    // Bytes written so far.
    std::size_t Size() const { return Flushed + Data.size(); }

private:
    void Room(std::size_t n)
    {
        if (Sink && Data.size() + n > Limit)
            Flush();
    }
    std::vector<BYTE> Data;
    IArchiveSink* Sink = nullptr;
    std::size_t Limit = 0;
    std::size_t Flushed = 0;
};

class CFileReader;

class CArchiveReader {
public:
    // Reads the caller's bytes in place: they must outlive the reader.
    explicit CArchiveReader(const std::vector<BYTE>& bytes);
    // A temporary vector is kept by the reader (and shared by its copies).
    explicit CArchiveReader(std::vector<BYTE>&& bytes);
    CArchiveReader(const BYTE* data, std::size_t size);
    // Reads an open file as it goes, through a window of about windowBytes, so the file's
    // bytes are never all held at once. Its length is the one the file had when opened; a
    // file that ends sooner, or a read error, raises CArchiveException like a short
    // archive. Copies of such a reader share the file and must not both be read.
    explicit CArchiveReader(std::unique_ptr<CFileReader> file, std::size_t windowBytes = 256 * 1024);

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
    // count little-endian floats, decoded straight into the new array (no zero-filling
    // first); the count is checked against the bytes left before anything is allocated.
    std::vector<float> ReadFloats(std::size_t count);

    std::size_t Position() const { return Pos; }
    std::size_t Remaining() const { return Size - Pos; }
    bool AtEnd() const { return Pos >= Size; }

private:
    friend class CArchiveItem;
    struct FileWindow;
    // Makes n bytes from the position readable, or throws.
    void Need(std::size_t n)
    {
        if (n > Size - Pos)
            throw CArchiveException("unexpected end of archive");
        if (n > WindowEnd - Pos)
            Fill(n);
    }
    void Fill(std::size_t n);
    const BYTE* At() const { return Data + (Pos - WindowStart); }

    std::shared_ptr<const std::vector<BYTE>> Owned;
    std::shared_ptr<FileWindow> File;
    const BYTE* Data;                   // the bytes from WindowStart to WindowEnd
    std::size_t Size;                   // of the whole archive
    std::size_t Pos = 0;                // in the whole archive
    std::size_t WindowStart = 0;
    std::size_t WindowEnd = 0;
    std::size_t ItemStart = SIZE_MAX;   // start of the item being read, which a refill keeps
};
