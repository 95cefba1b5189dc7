/*
 * Checks that the archive writer and reader agree on one little-endian byte layout, and that
 * strings pass correctly between UTF-8, UTF-16LE and the Windows code page. Expected bytes are
 * spelled out for the writer, and the same bytes are then read back. Reads that fail must throw
 * and leave the position at the start of the field. MixedArchive and ReadMixed form a matching
 * pair that compares reading from memory with reading a file through a window, and the streaming
 * test sends the same items through a sink. The last tests call the text conversions directly.
 */
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Takes ints so that hex values and character literals can be mixed in one list. The cast keeps
// the low eight bits.
std::vector<BYTE> Bytes(std::initializer_list<int> list)
{
    std::vector<BYTE> out;
    for (int b : list)
        out.push_back(static_cast<BYTE>(b));
    return out;
}

// The count must not exceed the size, since the end iterator is computed unchecked. The callers
// compare sizes first or stay below the full size.
std::vector<BYTE> Prefix(const std::vector<BYTE>& bytes, std::size_t n)
{
    return std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

// ---------------------------------------------------------------------------- strings

struct StringFormCase {
    // The test text is plain ASCII, so this is both the number of characters and the number of
    // bytes behind the prefix.
    std::size_t Length;
    std::vector<BYTE> ExpectedPrefix;
};

class ArchiveStringForm : public ::testing::TestWithParam<StringFormCase> {};

TEST_P(ArchiveStringForm, PrefixAtEveryBoundaryBothWays)
{
    const auto& c = GetParam();
    std::string text(c.Length, 'x');
    if (c.Length > 0)
        text.back() = 'y';  // the last character lands where it should

    CArchiveWriter w;
    w.WriteString(text);
    const auto& out = w.Bytes();
    ASSERT_EQ(out.size(), c.ExpectedPrefix.size() + c.Length);
    EXPECT_EQ(Prefix(out, c.ExpectedPrefix.size()), c.ExpectedPrefix);
    if (c.Length > 0) {
        // In a string of one character the first is also the last, so 'y' is expected there, which
        // is 'x' + 1.
        EXPECT_EQ(out[c.ExpectedPrefix.size()], 'x' + (c.Length == 1 ? 1 : 0));
        EXPECT_EQ(out.back(), 'y');
    }

    CArchiveReader r(out);
    EXPECT_EQ(r.ReadString(), text);
    EXPECT_TRUE(r.AtEnd());
}

// Lengths up to 254 take one byte, then 0xFF and a WORD, then 0xFF 0xFFFF and a DWORD. The WORD
// form stops at 0xFFFD because 0xFFFE would be written as FF FE FF, which is the marker for
// sixteen-bit text.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ArchiveStringForm,
    ::testing::Values(StringFormCase{0, Bytes({0x00})}, StringFormCase{1, Bytes({0x01})},
                      StringFormCase{254, Bytes({0xFE})}, StringFormCase{255, Bytes({0xFF, 0xFF, 0x00})},
                      StringFormCase{0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
                      StringFormCase{0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
                      StringFormCase{0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
                      StringFormCase{0x10000, Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})}));

TEST(ArchiveString, WindowsCodePageBytes)
{
    CArchiveWriter w;
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // escape before it.
    w.WriteString("\xC2\xB0" "C");      // °C
    w.WriteString("\xE2\x82\xAC");      // €
    w.WriteString("\xE4\xB8\xAD" "a");  // a character the code page lacks
    // The prefix counts code page bytes, not UTF-8 bytes: the degree sign and C are three bytes in
    // UTF-8 but are stored as length 2. The euro sign shrinks from three bytes to the single 0x80.
    EXPECT_EQ(w.Bytes(), Bytes({0x02, 0xB0, 'C', 0x01, 0x80, 0x02, '?', 'a'}));

    CArchiveReader r(w.Bytes());
    EXPECT_EQ(r.ReadString(), "\xC2\xB0" "C");
    EXPECT_EQ(r.ReadString(), "\xE2\x82\xAC");
    // The replacement is final: the stored byte is a real question mark, so the original character
    // does not come back.
    EXPECT_EQ(r.ReadString(), "?a");
}

TEST(ArchiveString, SixteenBitMarkerIsConverted)
{
    // Short prefix: "A€" as UTF-16LE.
    CArchiveReader r1(Bytes({0xFF, 0xFE, 0xFF, 0x02, 'A', 0x00, 0xAC, 0x20, 0x7A}));
    EXPECT_EQ(r1.ReadString(), "A\xE2\x82\xAC");
    // Behind the marker the length counts 16-bit units: 3 marker bytes, 1 length byte and 2 units
    // of 2 bytes make 8. The 0x7A after them belongs to the next field.
    EXPECT_EQ(r1.Position(), 8u);
    EXPECT_EQ(r1.ReadByte(), 0x7A);

    // WORD prefix inside the marker: 300 characters, 600 bytes.
    auto wide = Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01});
    // Each pair is U+00B0, low byte first, which turns into two bytes of UTF-8.
    for (int i = 0; i < 300; ++i) {
        wide.push_back(0xB0);
        wide.push_back(0x00);
    }
    CArchiveReader r2(wide);
    std::string expected;
    for (int i = 0; i < 300; ++i)
        expected += "\xC2\xB0";
    EXPECT_EQ(r2.ReadString(), expected);
    EXPECT_TRUE(r2.AtEnd());

    // DWORD prefix inside the marker.
    CArchiveReader r3(Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 'Z', 0x00}));
    EXPECT_EQ(r3.ReadString(), "Z");
    EXPECT_TRUE(r3.AtEnd());
}

TEST(ArchiveString, LengthBeyondTheDataIsRefused)
{
    const std::vector<std::vector<BYTE>> cases = {
        Bytes({0x05, 'a', 'b'}),
        Bytes({0xFF, 0x00, 0x01, 'a'}),
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}),         // 4 GiB claimed
        Bytes({0xFF, 0xFE, 0xFF, 0x02, 'A', 0x00, 'B'}),                 // half a character short
        Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),   // 8 GiB claimed
        Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}),               // marker inside the marker
    };
    for (const auto& bytes : cases) {
        CArchiveReader r(bytes);
        EXPECT_THROW(r.ReadString(), CArchiveException);
        // The marker and length bytes already taken are given back as well, so the reader stands
        // where the string began.
        EXPECT_EQ(r.Position(), 0u);
    }
}

// ---------------------------------------------------------------------------- counts

TEST(ArchiveCount, FormsAtTheBoundary)
{
    struct Case {
        DWORD Count;
        std::vector<BYTE> Expected;
    };
    // 0xFFFF is the escape to the long form, so the count 0xFFFF itself has to be written long.
    // Unlike a string length, 0xFFFE still fits the short form, as counts have no sixteen-bit
    // marker to collide with.
    const std::vector<Case> cases = {
        {0, Bytes({0x00, 0x00})},
        {0xFFFE, Bytes({0xFE, 0xFF})},
        {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x12345678, Bytes({0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})},
    };
    for (const auto& c : cases) {
        CArchiveWriter w;
        w.WriteCount(c.Count);
        EXPECT_EQ(w.Bytes(), c.Expected) << c.Count;
        CArchiveReader r(w.Bytes());
        EXPECT_EQ(r.ReadCount(), c.Count);
        EXPECT_TRUE(r.AtEnd());
    }
}

// ---------------------------------------------------------------------------- numbers and time

TEST(ArchiveNumbers, LittleEndianLayout)
{
    CArchiveWriter w;
    w.WriteByte(0xAB);
    w.WriteWord(0x1234);
    w.WriteDword(0x89ABCDEF);
    w.WriteShort(-2);
    // A long takes four bytes in the archive, whatever its size on the platform: -3 is stored as
    // FD FF FF FF.
    w.WriteLong(-3);
    w.WriteInt64(0x0102030405060708LL);
    w.WriteFloat(1.0f);
    w.WriteDouble(-2.0);
    EXPECT_EQ(w.Bytes(), Bytes({0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF,
                                0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}));

    // There are no type tags between the fields, so they must be read with the same types and in
    // the same order as they were written.
    CArchiveReader r(w.Bytes());
    EXPECT_EQ(r.ReadByte(), 0xAB);
    EXPECT_EQ(r.ReadWord(), 0x1234);
    EXPECT_EQ(r.ReadDword(), 0x89ABCDEFu);
    EXPECT_EQ(r.ReadShort(), -2);
    EXPECT_EQ(r.ReadLong(), -3);
    EXPECT_EQ(r.ReadInt64(), 0x0102030405060708LL);
    EXPECT_EQ(r.ReadFloat(), 1.0f);
    EXPECT_EQ(r.ReadDouble(), -2.0);
    EXPECT_TRUE(r.AtEnd());
}

TEST(ArchiveTime, StatusThenHighThenLowWords)
{
    CArchiveWriter w;
    w.WriteTime(0, 864000000000LL);  // 1601-01-02 00:00
    w.WriteTime(2, -1);
    // The high half goes before the low half, so the ticks are not laid out like WriteInt64.
    // 864000000000 is 0xC9 2A69C000: first C9 00 00 00, then 00 C0 69 2A. With the status that
    // makes 12 bytes per time.
    EXPECT_EQ(w.Bytes(), Bytes({0x00, 0x00, 0x00, 0x00, 0xC9, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x69, 0x2A,
                                0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    CArchiveReader r(w.Bytes());
    // Starts at a value that is not in the archive, so a read that left the status alone would be
    // noticed.
    DWORD status = 99;
    std::int64_t ticks = 0;
    r.ReadTime(status, ticks);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(ticks, 864000000000LL);
    r.ReadTime(status, ticks);
    EXPECT_EQ(status, 2u);
    EXPECT_EQ(ticks, -1);
}

// ---------------------------------------------------------------------------- truncation

TEST(ArchiveTruncation, EveryFieldCutShortThrowsAndKeepsPosition)
{
    struct Item {
        const char* Name;
        std::function<void(CArchiveWriter&)> Write;
        std::function<void(CArchiveReader&)> Read;
    };
    // The sizes are chosen to reach every prefix form: 3, 300 and 0x10000 characters for strings,
    // 5 and 0x10000 for counts. The reader in each row must match its writer, or the uncut read at
    // the end of the loop fails.
    const std::vector<Item> items = {
        {"byte", [](CArchiveWriter& w) { w.WriteByte(1); }, [](CArchiveReader& r) { r.ReadByte(); }},
        {"word", [](CArchiveWriter& w) { w.WriteWord(1); }, [](CArchiveReader& r) { r.ReadWord(); }},
        {"dword", [](CArchiveWriter& w) { w.WriteDword(1); }, [](CArchiveReader& r) { r.ReadDword(); }},
        {"int64", [](CArchiveWriter& w) { w.WriteInt64(1); }, [](CArchiveReader& r) { r.ReadInt64(); }},
        {"float", [](CArchiveWriter& w) { w.WriteFloat(1); }, [](CArchiveReader& r) { r.ReadFloat(); }},
        {"double", [](CArchiveWriter& w) { w.WriteDouble(1); }, [](CArchiveReader& r) { r.ReadDouble(); }},
        {"bytes", [](CArchiveWriter& w) { w.WriteBytes("abc", 3); },
         [](CArchiveReader& r) { char b[3]; r.ReadBytes(b, 3); }},
        {"short string", [](CArchiveWriter& w) { w.WriteString("abc"); }, [](CArchiveReader& r) { r.ReadString(); }},
        {"word string", [](CArchiveWriter& w) { w.WriteString(std::string(300, 'a')); },
         [](CArchiveReader& r) { r.ReadString(); }},
        {"dword string", [](CArchiveWriter& w) { w.WriteString(std::string(0x10000, 'a')); },
         [](CArchiveReader& r) { r.ReadString(); }},
        {"count", [](CArchiveWriter& w) { w.WriteCount(5); }, [](CArchiveReader& r) { r.ReadCount(); }},
        {"long count", [](CArchiveWriter& w) { w.WriteCount(0x10000); }, [](CArchiveReader& r) { r.ReadCount(); }},
        {"time", [](CArchiveWriter& w) { w.WriteTime(0, 1); },
         [](CArchiveReader& r) { DWORD s; std::int64_t t; r.ReadTime(s, t); }},
    };
    for (const auto& item : items) {
        CArchiveWriter lead;
        // With this byte in front, a correct rollback ends at position 1. Without it, going back
        // to the field's start could not be told from going back to the start of the archive.
        lead.WriteByte(0x42);  // the item starts after a field that was read fine
        item.Write(lead);
        const auto full = lead.Bytes();
        // Every cut inside the prefix, and a few inside a long body.
        std::vector<std::size_t> cuts;
        // The cuts start at 1, which keeps the leading byte, and stay below the full size, so the
        // item is incomplete in each of them. The short string gives 1 + 1 + 3 = 5 bytes and is
        // cut at 1 to 4.
        for (std::size_t cut = 1; cut < full.size() && cut <= 16; ++cut)
            cuts.push_back(cut);
        // The string of 300 characters makes 1 + 3 + 300 = 304 bytes. It is also cut at 152 and at
        // 303, where just the last character is missing.
        if (full.size() > 17)
            cuts.insert(cuts.end(), {full.size() / 2, full.size() - 1});
        for (std::size_t cut : cuts) {
            const auto bytes = Prefix(full, cut);
            CArchiveReader r(bytes);
            ASSERT_EQ(r.ReadByte(), 0x42);
            EXPECT_THROW(item.Read(r), CArchiveException) << item.Name << " cut at " << cut;
            EXPECT_EQ(r.Position(), 1u) << item.Name << " cut at " << cut;
            // The bytes that did arrive stay available after the failure.
            EXPECT_EQ(r.Remaining(), cut - 1);
        }
        // Reading the uncut item shows that the exceptions above came from the cuts and not from a
        // reader that does not fit its writer.
        CArchiveReader whole(full);
        whole.ReadByte();
        EXPECT_NO_THROW(item.Read(whole)) << item.Name;
        EXPECT_TRUE(whole.AtEnd()) << item.Name;
    }
}

TEST(ArchiveTruncation, EmptyInput)
{
    const std::vector<BYTE> none;
    CArchiveReader r(none);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_THROW(r.ReadByte(), CArchiveException);
    EXPECT_THROW(r.ReadString(), CArchiveException);
    char b;
    // Asking for no bytes is no error, even at the end of the data.
    EXPECT_NO_THROW(r.ReadBytes(&b, 0));
    EXPECT_EQ(r.Position(), 0u);

    // A null pointer counts as empty input, whatever size is given with it.
    CArchiveReader nul(nullptr, 10);
    EXPECT_TRUE(nul.AtEnd());
    EXPECT_THROW(nul.ReadByte(), CArchiveException);
}

// ---------------------------------------------------------------------------- reading a file as it goes

namespace {

// Gives each test a new temporary folder with one archive path in it, so that tests do not meet
// each other's files.
class ArchiveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the six X characters, so it needs a string
        // it may change.
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvanta-archive-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Folder = tmpl;
        Path = Folder / "archive.bin";
    }
    void TearDown() override
    {
        // With the error code, a folder that cannot be removed raises no exception during
        // clean-up.
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
    void Write(const std::vector<BYTE>& bytes) { ASSERT_TRUE(ReplaceFileAtomically(Path, bytes)); }
    CArchiveReader OpenReader(std::size_t window) { return CArchiveReader(CFileReader::Open(Path), window); }

    std::filesystem::path Folder;
    std::filesystem::path Path;
};

// Items of every kind and of sizes around and above a small window, at odd offsets.
std::vector<BYTE> MixedArchive()
{
    CArchiveWriter w;
    w.WriteByte(7);
    // Round 0 gives an empty string and a count of zero. Round 5 gives 305 characters, enough for
    // the WORD prefix, and 185 floats, which are 740 bytes.
    for (int round = 0; round < 6; ++round) {
        w.WriteString(std::string(static_cast<std::size_t>(round * 61), static_cast<char>('a' + round)));
        w.WriteWord(static_cast<WORD>(0x1234 + round));
        w.WriteCount(static_cast<DWORD>(round * 37));
        for (int i = 0; i < round * 37; ++i)
            w.WriteFloat(static_cast<float>(round) + static_cast<float>(i) * 0.25f);
        w.WriteDouble(round * 1.5);
        w.WriteTime(static_cast<DWORD>(round), 0x0102030405060708LL + round);
        w.WriteString("\xC2\xB0" "C");
        // This count has no items behind it; it is there to put the long form into each round.
        w.WriteCount(0x10000 + static_cast<DWORD>(round));
    }
    return w.TakeBytes();
}

void ReadMixed(CArchiveReader& r)
{
    ASSERT_EQ(r.ReadByte(), 7);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(r.ReadString(), std::string(static_cast<std::size_t>(round * 61), static_cast<char>('a' + round)));
        ASSERT_EQ(r.ReadWord(), 0x1234 + round);
        const std::vector<float> values = r.ReadFloats(r.ReadCount());
        ASSERT_EQ(values.size(), static_cast<std::size_t>(round * 37));
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(values[i], static_cast<float>(round) + static_cast<float>(i) * 0.25f) << i;
        ASSERT_EQ(r.ReadDouble(), round * 1.5);
        DWORD status = 0;
        std::int64_t ticks = 0;
        r.ReadTime(status, ticks);
        ASSERT_EQ(status, static_cast<DWORD>(round));
        ASSERT_EQ(ticks, 0x0102030405060708LL + round);
        ASSERT_EQ(r.ReadString(), "\xC2\xB0" "C");
        ASSERT_EQ(r.ReadCount(), 0x10000u + static_cast<DWORD>(round));
    }
    EXPECT_TRUE(r.AtEnd());
}

}  // namespace

TEST_F(ArchiveFileTest, FileReaderGivesWhatTheMemoryReaderGives)
{
    const std::vector<BYTE> bytes = MixedArchive();
    Write(bytes);
    CArchiveReader inMemory(bytes);
    ReadMixed(inMemory);
    // The smallest window is shorter than the longest string and the largest float block, so both
    // have to be put together from several fills. The largest window holds the whole file.
    for (std::size_t window : {64u, 100u, 1000u, 1u << 20}) {
        SCOPED_TRACE(window);
        CArchiveReader fromFile = OpenReader(window);
        // The full size is known before anything has been read, not just the part inside the
        // window.
        EXPECT_EQ(fromFile.Remaining(), bytes.size());
        ReadMixed(fromFile);
        EXPECT_THROW(fromFile.ReadByte(), CArchiveException);
    }
}

namespace {

// Collects what a streaming writer hands over, and how.
class CCollectingSink : public IArchiveSink {
public:
    void Put(const BYTE* data, std::size_t size) override
    {
        // Lets FailAfter calls through and throws on the next one; a negative value turns this
        // off. The failing call records nothing.
        if (FailAfter >= 0 && static_cast<int>(Puts.size()) == FailAfter)
            throw CArchiveException("disk full");
        Bytes.insert(Bytes.end(), data, data + size);
        Puts.push_back(size);
    }
    std::vector<BYTE> Bytes;
    std::vector<std::size_t> Puts;
    int FailAfter = -1;
};

}  // namespace

TEST(ArchiveStreaming, StreamedBytesAreTheBytesOfTheMemoryWriter)
{
    const std::vector<BYTE> expected = MixedArchive();
    CCollectingSink sink;
    {
        // The 64 is the size of the writer's buffer, far below that of the larger items.
        CArchiveWriter w(sink, 64);
        // The same items as MixedArchive, written as a file writer writes them.
        CArchiveReader r(expected);
        w.WriteByte(r.ReadByte());
        for (int round = 0; round < 6; ++round) {
            w.WriteString(r.ReadString());
            w.WriteWord(r.ReadWord());
            const std::vector<float> values = r.ReadFloats(r.ReadCount());
            w.WriteCount(static_cast<DWORD>(values.size()));
            // Handed over as one block, where MixedArchive writes float by float. The bytes agree
            // because the machine's memory layout of a float is the archive's little-endian one.
            w.WriteBytes(values.data(), values.size() * sizeof(float));
            w.WriteDouble(r.ReadDouble());
            DWORD status = 0;
            std::int64_t ticks = 0;
            r.ReadTime(status, ticks);
            w.WriteTime(status, ticks);
            w.WriteString(r.ReadString());
            w.WriteCount(r.ReadCount());
        }
        // The size counts what was written, including bytes still waiting in the buffer, so
        // flushing must not change it.
        EXPECT_EQ(w.Size(), expected.size());
        w.Flush();
        EXPECT_EQ(w.Size(), expected.size());
    }
    EXPECT_EQ(sink.Bytes, expected);
    // Through the small buffer, but the largest float array (185 floats) handed over whole.
    EXPECT_GT(sink.Puts.size(), 10u);
    // 185 floats are 740 bytes. One call of exactly that size shows that the block was not chopped
    // into buffer-sized pieces.
    EXPECT_NE(std::find(sink.Puts.begin(), sink.Puts.end(), 185 * sizeof(float)), sink.Puts.end());

    CCollectingSink failing;
    // Two calls succeed and the third throws. The 100 DWORDs are 400 bytes, more than six buffers
    // of 64, so the third call is reached, and its exception has to come out of WriteDword.
    failing.FailAfter = 2;
    CArchiveWriter w(failing, 64);
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i)
                w.WriteDword(static_cast<DWORD>(i));
        },
        CArchiveException);
}

TEST_F(ArchiveFileTest, FloatArrayLongerThanTheFileIsRefusedBeforeAnyAllocation)
{
    CArchiveWriter w;
    w.WriteFloat(1.0f);
    w.WriteFloat(2.0f);
    Write(w.Bytes());
    CArchiveReader r = OpenReader(64);
    // Three floats need 12 bytes and the file has 8.
    EXPECT_THROW(r.ReadFloats(3), CArchiveException);
    // Four times this count does not fit into size_t, so the refusal must hold for an overflowing
    // byte size too.
    EXPECT_THROW(r.ReadFloats(SIZE_MAX / 2), CArchiveException);
    EXPECT_EQ(r.Position(), 0u);
    // Both refusals left the position at 0, so the two floats that are there can still be read.
    EXPECT_EQ(r.ReadFloats(2), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_TRUE(r.ReadFloats(0).empty());
}

TEST_F(ArchiveFileTest, FileThatShrinksWhileReadIsAShortArchive)
{
    CArchiveWriter w;
    w.WriteByte(0x42);
    w.WriteString(std::string(5000, 'z'));
    w.WriteCount(2000);
    for (int i = 0; i < 2000; ++i)
        w.WriteFloat(static_cast<float>(i));
    Write(w.Bytes());

    // The string ends at byte 1 + 3 + 5000 = 5004, well inside the file as it is when opened and
    // far beyond the 64-byte window.
    CArchiveReader r = OpenReader(64);
    ASSERT_EQ(r.ReadByte(), 0x42);
    // Another program cuts the file after it was opened: the string no longer arrives whole.
    std::filesystem::resize_file(Path, 3000);
    EXPECT_THROW(r.ReadString(), CArchiveException);
    // The position returns to the string's prefix, and a second try fails in the same way instead
    // of going on from the middle.
    EXPECT_EQ(r.Position(), 1u);
    EXPECT_THROW(r.ReadString(), CArchiveException);
}

// ---------------------------------------------------------------------------- text codec

TEST(TextCodec, WindowsCodePageHighRange)
{
    // Every byte survives a round trip, the undefined five included.
    std::string all;
    // Starts at 1, so the zero byte is left out of the round trip.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);

    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(Cp1252ToUtf8("\x9F"), "\xC5\xB8");        // Ÿ
    // Bytes the code page leaves undefined become the control character of the same number, 0x81
    // to U+0081. This is what lets them survive the way back.
    EXPECT_EQ(Cp1252ToUtf8("\x81\x9D"), "\xC2\x81\xC2\x9D");
    EXPECT_EQ(Cp1252ToUtf8("\xB0"), "\xC2\xB0");
    EXPECT_EQ(Cp1252ToUtf8("\xFF"), "\xC3\xBF");
    EXPECT_EQ(Utf8ToCp1252("\xC2\x80"), "?");           // U+0080 has no byte: 0x80 is the euro
}

TEST(TextCodec, MalformedUtf8BecomesQuestionMarks)
{
    // Malformed input gives one question mark per bad byte, while a valid character that the code
    // page lacks gives one in all: F4 90 80 80 becomes four, F0 9F 98 80 just one. After a lead
    // byte without its continuation, the next character is kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\x80" "b", "a?b"},                      // stray continuation byte
        {"\xC3", "?"},                             // cut short at the end
        {"\xC3" "A", "?A"},                        // continuation missing
        {"\xC0\xAF", "??"},                        // overlong
        {"\xED\xA0\x80", "???"},                   // surrogate
        {"\xF4\x90\x80\x80", "????"},              // beyond U+10FFFF
        {"\xF0\x9F\x98\x80", "?"},                 // valid, but not in the code page
        {"\xC3\xA9", "\xE9"},                      // é
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Utf8ToCp1252(in), out) << in;
}

TEST(TextCodec, Utf16)
{
    // The explicit length is needed because the text contains a zero byte, which would otherwise
    // end it after two bytes. The units D83D and DE00 combine to U+1F600.
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x3D\xD8\x00\xDE", 4)), "\xF0\x9F\x98\x80");  // surrogate pair
    // The unpaired half becomes U+FFFD, and the unit after it is still read as a character of its
    // own.
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x3D\xD8" "A\x00", 4)), "\xEF\xBF\xBD" "A");    // lone high surrogate
    EXPECT_EQ(Utf16LeToUtf8(std::string("A\x00" "B", 3)), "A");                          // odd byte dropped
}
