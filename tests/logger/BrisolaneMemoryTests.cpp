// The small logger's download: its packets, the 12-byte and 9-byte time-stamped memory
// records, samples placed by their stamps, and the memories that are refused as corrupted.
#include "logger/BrisolaneMemory.h"

#include "logger/DownloadFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace downloadtest;

namespace {

struct Stamp {
    int Year, Month, Day, Hour, Minute, Second;
};

// The logger's packing of a time stamp.
Bytes PackStamp(const Stamp& s)
{
    return {static_cast<BYTE>(((s.Year - 2000) << 2) | (s.Month >> 2)),
            static_cast<BYTE>(((s.Month & 3) << 6) | (s.Day << 1) | (s.Hour >> 4)),
            static_cast<BYTE>(((s.Hour & 0x0F) << 4) | (s.Minute >> 2)),
            static_cast<BYTE>(((s.Minute & 3) << 6) | s.Second)};
}

Stamp MinutesAfter(const Stamp& s, int minutes)
{
    Stamp t = s;
    const int total = s.Hour * 60 + s.Minute + minutes;
    t.Hour = total / 60;
    t.Minute = total % 60;
    return t;
}

const Stamp FIRST{2026, 2, 14, 9, 20, 0};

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
    // A record from firmware 2.0: the stamp and up to four 16-bit samples.
    static Bytes Record(const Stamp& stamp, const std::vector<int>& raws)
    {
        Bytes r = PackStamp(stamp);
        for (int raw : raws) {
            r.push_back(static_cast<BYTE>(raw >> 8));
            r.push_back(static_cast<BYTE>(raw));
        }
        return r;
    }
    // Records of four samples one after the other, a stamp every `step` minutes.
    Bytes Records(const std::vector<int>& raws, int step = 4, Stamp first = FIRST)
    {
        Bytes image;
        for (std::size_t at = 0; at < raws.size(); at += 4) {
            const std::vector<int> four(raws.begin() + static_cast<std::ptrdiff_t>(at),
                                        raws.begin() + static_cast<std::ptrdiff_t>(std::min(at + 4, raws.size())));
            const Bytes r = Record(MinutesAfter(first, static_cast<int>(at / 4) * step), four);
            image.insert(image.end(), r.begin(), r.end());
        }
        return image;
    }
    // The image sent as small-logger packets.
    void Download(const Bytes& image, int badPacket = -1)
    {
        const std::size_t length = Logger.FirmwareVersion >= 2.0 ? BRISOLANE_DATA_BYTES : BRISOLANE_OLD_DATA_BYTES;
        const std::vector<Bytes> chunks = Chunks(image, length);
        Memory->BeginDownload();
        for (std::size_t k = 0; k < chunks.size(); ++k)
            Memory->OnBrisolaneDownloadPacket(Ctx(), BrisolanePacket(static_cast<BYTE>(k), chunks[k],
                                                                     static_cast<int>(k) != badPacket));
    }
    float Temperature(int raw)
    {
        return ConvertBrisolaneRaw(Ctx(), static_cast<BYTE>(SENSOR_TEMPERATURE_BRISOLANE), static_cast<WORD>(raw));
    }
    std::vector<float> Temperatures(const std::vector<int>& raws)
    {
        std::vector<float> v;
        for (int r : raws)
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
    const std::vector<int> raws = RawPattern(10, 5, 30000);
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
    const std::vector<int> raws = RawPattern(203, 9, 32000);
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
    const Bytes later = Record(MinutesAfter(FIRST, 20), {2000, 2100, 2200, 2300});
    image.insert(image.end(), later.begin(), later.end());
    Download(image);
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_EQ(TimesOf(0), (std::vector<float>{0, 1, 2, 3, 20, 21, 22, 23}));
    EXPECT_EQ(ValuesOf(0), Temperatures({1000, 1100, 1200, 1300, 2000, 2100, 2200, 2300}));

    // Stamps that advance by less than four intervals never move a sample back, and the
    // records read are the ones the sample count asks for.
    Recorder = RecordingDownloadHost();
    SmallLogger(12);
    const std::vector<int> raws = RawPattern(12, 2, 30000);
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
    const Bytes last = PackStamp(MinutesAfter(FIRST, 4));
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
        Stamp Second;
    };
    const Case cases[] = {
        {"earlier than the first", MinutesAfter(FIRST, -4)},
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
    Memory->OnBrisolaneDownloadPacket(Ctx(), BrisolanePacket(0, Bytes(240, 0)));
    EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_CORRUPTED});

    // A packet before packet 0.
    Recorder = RecordingDownloadHost();
    SmallLogger(200);
    Memory->BeginDownload();
    Memory->OnBrisolaneDownloadPacket(Ctx(), BrisolanePacket(1, Bytes(240, 0)));
    EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_CORRUPTED});

    // An interval of 0 places nothing.
    Recorder = RecordingDownloadHost();
    SmallLogger(8, 2.1, 0);
    Download(Records(RawPattern(8, 1, 30000)));
    EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_FAILED});
    EXPECT_TRUE(Recorder.Completions.empty());
}

}  // namespace
