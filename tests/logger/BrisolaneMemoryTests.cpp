// The small logger's download: its packets, the 12-byte and 9-byte time-stamped memory
// records, samples placed by their stamps, and the memories that are refused as corrupted.
#include "logger/BrisolaneMemory.h"

#include "logger/DownloadFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace downloadtest;

namespace {

// The four bytes of a record's time stamp.
Bytes PackStamp(const SimDateTime& stamp)
{
    Bytes bytes(4);
    SimPutDword(bytes, 0, SimBrisolaneStamp(stamp));
    return bytes;
}

const SimDateTime FIRST{2026, 2, 14, 9, 20, 0};

class BrisolaneMemoryTest : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        BrisolaneFound = 1;
        BrisolaneTable = BrisolaneSecondTable();
        BrisolaneMemory = 16000;
    }
    void SmallLogger(DWORD samples, double firmware = 2.1, WORD interval = 60)
    {
        Logger.ShortFormat = 0;
        Logger.FirmwareVersion = firmware;
        Logger.NumberOfSamples = samples;
        Logger.Interval = interval;
        DecodeSensorByte(Ctx(), 0x02, FALSE);
    }
    // A record from firmware 2.0: the stamp, kept as given even where it names no real
    // time, and up to four 16-bit samples.
    static Bytes Record(const SimDateTime& stamp, const std::vector<WORD>& raws)
    {
        Bytes record = SimPackBrisolaneMemory(raws, stamp, 60, true);
        SimPutDword(record, 0, SimBrisolaneStamp(stamp));
        return record;
    }
    // Records of four samples one after the other, a stamp every `step` minutes (four
    // samples of step * 15 s).
    static Bytes Records(const std::vector<WORD>& raws, int step = 4)
    {
        return SimPackBrisolaneMemory(raws, FIRST, static_cast<WORD>(step * 15), true);
    }
    // A small-logger packet as the download handler gets it (after E5 A5 6B).
    static Bytes Packet(BYTE number, const Bytes& data) { return WithoutHeader(SimBrisolanePacket(number, data), 3); }
    // The image sent as small-logger packets.
    void Download(const Bytes& image, int badPacket = -1)
    {
        const std::size_t length = Logger.FirmwareVersion >= 2.0 ? BRISOLANE_DATA_BYTES : BRISOLANE_OLD_DATA_BYTES;
        const std::vector<Bytes> chunks = Chunks(image, length);
        Memory->BeginDownload();
        for (std::size_t k = 0; k < chunks.size(); ++k) {
            Bytes packet = Packet(static_cast<BYTE>(k), chunks[k]);
            if (static_cast<int>(k) == badPacket)
                packet.back() = static_cast<BYTE>(packet.back() + 3);
            Memory->OnBrisolaneDownloadPacket(Ctx(), packet);
        }
    }
    float Temperature(int raw)
    {
        return ConvertBrisolaneRaw(Ctx(), static_cast<BYTE>(SENSOR_TEMPERATURE_BRISOLANE), static_cast<WORD>(raw));
    }
    std::vector<float> Temperatures(const std::vector<WORD>& raws)
    {
        std::vector<float> v;
        for (WORD r : raws)
            v.push_back(Temperature(r));
        return v;
    }
    bool Refused() const
    {
        return Recorder.Completions.empty() && Recorder.Messages == std::vector<std::string>{DOWNLOAD_TEXT_CORRUPTED} &&
               !Memory->Channels[0].Values.has_value();
    }
};

TEST_F(BrisolaneMemoryTest, ContiguousRecordsAndAPartialLastOne)
{
    // N = 10: two full records and one of two samples, 36 bytes in one packet.
    SmallLogger(10);
    const std::vector<WORD> raws = RawPattern(10, 5, 30000);
    const Bytes image = Records(raws);
    ASSERT_EQ(image.size(), 12u + 12u + 8u);
    Download(image);
    ASSERT_EQ(Recorder.Completions, std::vector<WPARAM>{DOWNLOAD_KIND_LOGGER});
    EXPECT_EQ(Recorder.Steps.front(), (RecordingDownloadHost::Progress{1, 0}));   // packets - 1
    EXPECT_EQ(TimesOf(0), Numbers(10));
    EXPECT_EQ(ValuesOf(0), Temperatures(raws));
    EXPECT_EQ(Memory->GetStartTime(), CPreciseTime(2026, 2, 14, 9, 20, 0));
    EXPECT_EQ(Memory->GetChannelCount(), 1);
}

TEST_F(BrisolaneMemoryTest, RecordsOverSeveralPackets)
{
    SmallLogger(203);   // 51 records: 612 bytes in 3 packets of 240
    const std::vector<WORD> raws = RawPattern(203, 9, 32000);
    Download(Records(raws));
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_EQ(ValuesOf(0), Temperatures(raws));
    EXPECT_EQ(TimesOf(0), Numbers(203));
}

TEST_F(BrisolaneMemoryTest, StampsPlaceTheSamples)
{
    // The second record is stamped 20 intervals after the first: its samples are 20-23.
    SmallLogger(8);
    Bytes image = Record(FIRST, {1000, 1100, 1200, 1300});
    const Bytes later = Record(SimAddSeconds(FIRST, 20 * 60), {2000, 2100, 2200, 2300});
    image.insert(image.end(), later.begin(), later.end());
    Download(image);
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_EQ(TimesOf(0), (std::vector<float>{0, 1, 2, 3, 20, 21, 22, 23}));
    EXPECT_EQ(ValuesOf(0), Temperatures({1000, 1100, 1200, 1300, 2000, 2100, 2200, 2300}));

    // Stamps that advance by less than four intervals never move a sample back, and the
    // records read are the ones the sample count asks for.
    Recorder = RecordingDownloadHost();
    SmallLogger(12);
    const std::vector<WORD> raws = RawPattern(12, 2, 30000);
    Bytes close = Records(raws, 1);
    close.resize(240, 0x77);   // bytes after the records are never read as records
    Download(close);
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_EQ(TimesOf(0), Numbers(12));
    EXPECT_EQ(ValuesOf(0), Temperatures(raws));
}

TEST_F(BrisolaneMemoryTest, NineByteRecordsBelowFirmware2)
{
    // High bits E4 (3, 2, 1, 0) and low bytes 10 20 30 40: raw 310, 220, 130, 040 (hex).
    SmallLogger(5, 1.9);
    Bytes image = PackStamp(FIRST);
    image.insert(image.end(), {0xE4, 0x10, 0x20, 0x30, 0x40});
    const Bytes last = PackStamp(SimAddSeconds(FIRST, 4 * 60));
    image.insert(image.end(), last.begin(), last.end());
    image.insert(image.end(), {0x80, 0x55});   // one sample: high bits 2
    Download(image);
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_EQ(ValuesOf(0), Temperatures({0x310, 0x220, 0x130, 0x040, 0x255}));
    EXPECT_EQ(TimesOf(0), Numbers(5));
}

TEST_F(BrisolaneMemoryTest, CorruptedMemoriesAreRefused)
{
    struct Case {
        const char* Name;
        SimDateTime Second;
    };
    const Case cases[] = {
        {"earlier than the first", SimAddSeconds(FIRST, -4 * 60)},
        {"same as the one before", FIRST},
        {"beyond the memory's end", {2026, 2, 26, 0, 0, 0}},   // 16000 minutes is about 11.1 days
        {"month 13", {2026, 13, 14, 9, 24, 0}},
        {"day 30 of February", {2026, 2, 30, 9, 24, 0}},
        {"hour 24", {2026, 2, 14, 24, 0, 0}},
        {"minute 60", {2026, 2, 14, 9, 60, 0}},
        {"second 60", {2026, 2, 14, 9, 24, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Recorder = RecordingDownloadHost();
        SmallLogger(8);
        Bytes image = Record(FIRST, {1, 2, 3, 4});
        const Bytes bad = Record(c.Second, {5, 6, 7, 8});
        image.insert(image.end(), bad.begin(), bad.end());
        Download(image);
        EXPECT_TRUE(Refused());
        Silence(4000);
        EXPECT_EQ(Recorder.Messages.size(), 1u);   // no "Download failed" after it
    }
}

TEST_F(BrisolaneMemoryTest, BadPacketsAndEmptyStatus)
{
    // A packet whose checksum fails: nothing half-decoded is handed on.
    SmallLogger(200);
    Download(Records(RawPattern(200, 1, 30000)), 1);
    EXPECT_TRUE(Refused());
    EXPECT_EQ(Recorder.Steps.back(), (RecordingDownloadHost::Progress{0, 0}));

    // A status with no samples.
    Recorder = RecordingDownloadHost();
    SmallLogger(0);
    Memory->BeginDownload();
    Memory->OnBrisolaneDownloadPacket(Ctx(), Packet(0, Bytes(240, 0)));
    EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_CORRUPTED});

    // A packet before packet 0.
    Recorder = RecordingDownloadHost();
    SmallLogger(200);
    Memory->BeginDownload();
    Memory->OnBrisolaneDownloadPacket(Ctx(), Packet(1, Bytes(240, 0)));
    EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_CORRUPTED});

    // An interval of 0 places nothing.
    Recorder = RecordingDownloadHost();
    SmallLogger(8, 2.1, 0);
    Download(Records(RawPattern(8, 1, 30000)));
    EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_FAILED});
    EXPECT_TRUE(Recorder.Completions.empty());
}

}  // namespace
