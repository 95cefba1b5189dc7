// Daily downloads from a cradle: the size of a download per cradle model and sample form,
// the packets (lost, repeated, late, damaged, out of range), the finish on the last packet
// or by the 4 s poll, and the gaps and contact channel they leave in the channel records.
#include "logger/DailyDownload.h"

#include "logger/DownloadFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace downloadtest;
using ::testing::ElementsAre;

namespace {

class DailyDownloadTest : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        Collector = std::make_unique<CDailyDownloadCollector>(*Memory, Recorder);
    }
    void TearDown() override
    {
        Collector.reset();
        DownloadFixture::TearDown();
    }

    // The receiver announces a daily download of that cradle.
    void Announce(BYTE model, BYTE sensors, DWORD samples, bool tenBit = false, bool contact = false)
    {
        ReceiverFound = 1;
        Logger.HumidityAvailable = 1;
        Logger.FirmwareVersion = tenBit ? 10.0 : 6.0;
        Cradle.CradleModel = model;
        Cradle.SensorByte = sensors;
        Cradle.Interval = 60;
        Cradle.NumberOfSamples = samples;
        Cradle.TenBitSamples = tenBit ? 1 : 0;
        Cradle.CradleContactOn = contact ? 1 : 0;
        Cradle.CradleClock = CPreciseTime(2026, 1, 5, 11, 0, 0);
        Cradle.SerialNumber = 4711;
        Cradle.Comment = "Cold room 2";
        Collector->Start(Ctx());
    }
    // The image as the collector gets its packets: number, 74 data bytes, checksum.
    static std::vector<Bytes> Packets(const Bytes& image)
    {
        std::vector<Bytes> packets;
        for (const Bytes& packet : SimDailyPackets(image))
            packets.push_back(WithoutHeader(packet, 2));
        return packets;
    }
    static Bytes Packet(BYTE number, const Bytes& data) { return WithoutHeader(SimDailyPacket(number, data), 2); }
    void Send(const Bytes& packet) { Collector->OnPacket(Ctx(), DAILY_HEADER_SUM, packet); }
    void SendAll(const std::vector<Bytes>& packets, std::set<std::size_t> lost = {})
    {
        for (std::size_t k = 0; k < packets.size(); ++k)
            if (!lost.count(k))
                Send(packets[k]);
    }
    void Tick()
    {
        VClock.Advance(4000);
        Collector->OnPollTick(Ctx());
    }
    // Runs of consecutive indices, as gap lists hold them.
    static std::vector<std::pair<int, int>> Runs(const std::vector<PlotGapStruct>& gaps)
    {
        std::vector<std::pair<int, int>> runs;
        for (const PlotGapStruct& g : gaps)
            runs.emplace_back(g.Start, g.End);
        return runs;
    }

    std::unique_ptr<CDailyDownloadCollector> Collector;
};

TEST(DailyDownloadSize, ByCradleModelAndSampleForm)
{
    struct Case {
        BYTE Model;
        BOOL TenBit;
        BOOL Contact;
        BYTE Channels;
        DWORD Samples;
        std::optional<DWORD> Bytes;
    };
    const Case cases[] = {
        {0, FALSE, FALSE, 1, 1000, 1125},  // models 0-2 keep the contact bytes
        {1, FALSE, FALSE, 2, 100, 213},
        {2, FALSE, TRUE, 3, 9, 29},
        {3, FALSE, FALSE, 2, 100, 200},    // later models only with the contact on
        {3, FALSE, TRUE, 2, 100, 213},
        {4, FALSE, FALSE, 1, 10, 10},
        {4, TRUE, FALSE, 1, 10, 15},
        {4, TRUE, TRUE, 1, 10, 17},
        {4, TRUE, FALSE, 2, 3, 10},
        {4, TRUE, TRUE, 2, 3, 11},
        {4, TRUE, TRUE, 3, 5, 20},         // the contact is a bit of each sample
        {4, TRUE, FALSE, 0, 10, std::nullopt},
        {4, TRUE, FALSE, 4, 10, std::nullopt},
        {1, FALSE, FALSE, 0, 10, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyDownloadTotalBytes(c.Model, c.TenBit, c.Contact, c.Channels, c.Samples), c.Bytes)
            << "model " << int(c.Model) << " ten-bit " << c.TenBit << " contact " << c.Contact << " channels "
            << int(c.Channels) << " samples " << c.Samples;
}

TEST_F(DailyDownloadTest, ThousandSamplesWithOnePacketLost)
{
    // 1000 samples, one channel, 8-bit, cradle model 1: 1000 + 125 = 1125 bytes, packets 0
    // to 15, the last carrying 15 bytes.
    Announce(1, SENSORS_T, 1000);
    const std::vector<WORD> raw = RawPattern(1000, 3, 256);
    const Bytes image = SimPack8Bit(Samples({}, raw, {}), true);
    ASSERT_EQ(image.size(), 1125u);
    const std::vector<Bytes> packets = Packets(image);
    ASSERT_EQ(packets.size(), 16u);
    SendAll(packets, {5});

    EXPECT_EQ(Collector->DailyPacketCount, 15);
    EXPECT_EQ(Collector->DailyLastPacketBytes, 15);
    ASSERT_EQ(Recorder.Completions, std::vector<WPARAM>{DOWNLOAD_KIND_DAILY});
    EXPECT_EQ(Collector->DailyDone, 1);
    ASSERT_EQ(Memory->GetChannelCount(), 1);   // the contact bytes are skipped, no contact channel
    EXPECT_EQ(TimesOf(0), Numbers(1000));
    // Sample i lies at byte i + i / 8; packet 5 holds bytes 370-443: samples 329 to 394.
    EXPECT_EQ(Runs(Memory->Channels[0].Gaps), (std::vector<std::pair<int, int>>{{329, 394}}));
    EXPECT_EQ(Recorder.GapSamples, std::vector<DWORD>{66});   // told with the completion
    for (std::size_t i = 0; i < 1000; ++i) {
        if (i < 329 || i > 394) {
            ASSERT_EQ(ValuesOf(0)[i], Convert(SENSOR_TEMPERATURE, raw[i])) << i;
        }
    }
    EXPECT_EQ(Cradle.NumberOfSamples, 0u);
    EXPECT_EQ(Logger.Interval, 60);
    EXPECT_EQ(Logger.Comment, "Cold room 2");
    EXPECT_EQ(Logger.SerialNumber, 4711u);
    // Model 1: the PC's time at the announcement, back to the first sample.
    EXPECT_EQ(Memory->GetStartTime(), CPreciseTime(2026, 1, 5, 12, 0, 0) - CPreciseTimeSpan(0, 0, 0, 60 * 999));
    EXPECT_EQ(Recorder.Steps.front(), (RecordingDownloadHost::Progress{1, 15}));
    EXPECT_EQ(Recorder.Steps.back(), (RecordingDownloadHost::Progress{0, 0}));
    EXPECT_FALSE(Collector->DailyDownloadDataArray.has_value());

    // Later packets of the same transmission are skipped; the poll then stops.
    Send(packets[5]);
    EXPECT_EQ(Recorder.Completions.size(), 1u);
    Tick();
    EXPECT_EQ(Recorder.PollStops, 1);
}

TEST_F(DailyDownloadTest, TwentyEightFullPacketsFinishOnTheLast)
{
    Announce(3, SENSORS_T, 2072);
    const std::vector<Bytes> packets = Packets(SimPack8Bit(Samples({}, RawPattern(2072, 1, 256), {}), false));
    ASSERT_EQ(packets.size(), 28u);
    SendAll(std::vector<Bytes>(packets.begin(), packets.end() - 1));
    EXPECT_TRUE(Recorder.Completions.empty());
    Send(packets.back());   // number 27
    EXPECT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_TRUE(Memory->Channels[0].Gaps.empty());
    EXPECT_EQ(Recorder.GapSamples, std::vector<DWORD>{0});
}

TEST_F(DailyDownloadTest, RepeatedLateAndMissingPackets)
{
    Announce(1, SENSORS_TH, 400);   // 800 + 50 = 850 bytes: packets 0 to 11
    const std::vector<WORD> t = RawPattern(400, 1, 256), h = RawPattern(400, 2, 200);
    const std::vector<Bytes> packets = Packets(SimPack8Bit(Samples({}, t, h), true));
    ASSERT_EQ(packets.size(), 12u);

    // Packet 3 twice, then the rest: the copy changes nothing and nothing later is lost.
    for (int k : {0, 1, 2, 3, 3, 4, 5, 6})
        Send(packets[static_cast<std::size_t>(k)]);
    // Packets 7 and 8 lost so far: packet 9 goes to offset 666.
    Send(packets[9]);
    ASSERT_TRUE(Collector->DailyDownloadDataArray.has_value());
    const Bytes& buffer = *Collector->DailyDownloadDataArray;
    EXPECT_TRUE(std::equal(packets[9].begin() + 1, packets[9].end() - 1, buffer.begin() + 666));
    EXPECT_THAT(std::vector<BYTE>(Collector->DailyPacketOk.begin() + 6, Collector->DailyPacketOk.begin() + 10),
                ElementsAre(1, 0, 0, 1));
    // Packet 7 arrives late: it still has its place; packet 8 stays lost.
    Send(packets[7]);
    Send(packets[10]);
    Send(packets[11]);
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    // Packet 8 holds bytes 592-665; sample i's temperature byte is at 2i + i / 8 (a contact
    // byte after every 8 samples), its humidity byte right after it: each channel's gap
    // covers the samples whose own byte lay in the packet (sample 279 at 592 and 593,
    // 313 at 665 and 666).
    EXPECT_EQ(Runs(Memory->Channels[0].Gaps), (std::vector<std::pair<int, int>>{{279, 313}}));
    EXPECT_EQ(Runs(Memory->Channels[1].Gaps), (std::vector<std::pair<int, int>>{{279, 312}}));
    EXPECT_EQ(Recorder.GapSamples, std::vector<DWORD>{35});   // a sample in a gap of either channel
    const std::set<int> lost{279, 313};
    for (int i : {0, *lost.begin() - 1, *lost.rbegin() + 1, 399}) {
        EXPECT_EQ(ValuesOf(0)[static_cast<std::size_t>(i)], Convert(SENSOR_TEMPERATURE, t[static_cast<std::size_t>(i)]));
        EXPECT_EQ(ValuesOf(1)[static_cast<std::size_t>(i)], Convert(SENSOR_HUMIDITY, h[static_cast<std::size_t>(i)]));
    }
}

TEST_F(DailyDownloadTest, DamagedAndOutOfRangePackets)
{
    Announce(1, SENSORS_T, 1000);
    const std::vector<WORD> raw = RawPattern(1000, 3, 256);
    std::vector<Bytes> packets = Packets(SimPack8Bit(Samples({}, raw, {}), true));
    Bytes damaged = packets[2];
    damaged.back() ^= 0x40;
    Send(packets[0]);
    Send(packets[1]);
    Send(damaged);
    // Stored, but not marked intact.
    EXPECT_TRUE(std::equal(damaged.begin() + 1, damaged.end() - 1, Collector->DailyDownloadDataArray->begin() + 148));
    EXPECT_EQ(Collector->DailyPacketOk[2], 0);
    // Numbers beyond the download have no room: dropped.
    Bytes beyond = Packet(16, Bytes(74, 0xEE));
    Send(beyond);
    Send(Packet(200, Bytes(74, 0xEE)));
    EXPECT_EQ(Collector->DailyPacketOk.size(), 16u);
    for (std::size_t k = 3; k < packets.size(); ++k)
        Send(packets[k]);
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    // Packet 2 holds bytes 148-221: samples 132 (at 148) to 197 (at 221).
    EXPECT_EQ(Runs(Memory->Channels[0].Gaps), (std::vector<std::pair<int, int>>{{132, 197}}));
    EXPECT_EQ(ValuesOf(0)[999], Convert(SENSOR_TEMPERATURE, raw[999]));
}

TEST_F(DailyDownloadTest, PollFinishesWhenPacketsStop)
{
    Announce(1, SENSORS_T, 1000);
    std::vector<Bytes> packets = Packets(SimPack8Bit(Samples({}, RawPattern(1000, 3, 256), {}), true));
    for (std::size_t k = 0; k < 10; ++k)
        Send(packets[k]);
    Tick();   // packets came since the start
    EXPECT_TRUE(Recorder.Completions.empty());
    Tick();   // none in the last 4 s: finish with what is there
    ASSERT_EQ(Recorder.Completions, std::vector<WPARAM>{DOWNLOAD_KIND_DAILY});
    EXPECT_EQ(Recorder.PollStops, 1);
    EXPECT_EQ(Recorder.ReceiverResets, 1);
    // Packets 10 to 15 (bytes 740 on) never came: samples 658 to 999.
    EXPECT_EQ(Runs(Memory->Channels[0].Gaps), (std::vector<std::pair<int, int>>{{658, 999}}));
    EXPECT_EQ(ValuesOf(0).size(), 1000u);
    Send(packets[10]);   // too late
    EXPECT_EQ(Recorder.Completions.size(), 1u);

    // A damaged last packet leaves the finish to the poll; its samples become a gap.
    Recorder = RecordingDownloadHost();
    Announce(1, SENSORS_T, 1000);
    packets.back().back() ^= 0x01;
    SendAll(packets);
    EXPECT_TRUE(Recorder.Completions.empty());
    Tick();
    Tick();
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_EQ(Runs(Memory->Channels[0].Gaps), (std::vector<std::pair<int, int>>{{987, 999}}));   // bytes 1110 on

    // No packet at all: the collection ends without data.
    Recorder = RecordingDownloadHost();
    Announce(1, SENSORS_T, 1000);
    Tick();
    Tick();
    EXPECT_TRUE(Recorder.Completions.empty());
    EXPECT_EQ(Recorder.PollStops, 1);
    EXPECT_EQ(Collector->DailyEnded, 1);
}

TEST_F(DailyDownloadTest, AnnouncementsWithoutAUsableForm)
{
    // No samples: ends silently.
    Announce(1, SENSORS_T, 0);
    Send(Packet(0, Bytes(74, 1)));
    EXPECT_EQ(Collector->DailyEnded, 1);
    EXPECT_TRUE(Recorder.Messages.empty());
    EXPECT_TRUE(Recorder.Steps.empty());

    // No channel: "Download failed", nothing collected.
    Recorder = RecordingDownloadHost();
    Announce(4, 0x00, 10, true);
    Send(Packet(0, Bytes(74, 1)));
    Send(Packet(1, Bytes(74, 1)));
    EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_FAILED});
    Tick();
    EXPECT_TRUE(Recorder.Completions.empty());

    // An interval of 0.
    Recorder = RecordingDownloadHost();
    Announce(1, SENSORS_T, 10);
    Cradle.Interval = 0;
    Send(Packet(0, Bytes(74, 1)));
    EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_FAILED});

    // A daily image shorter than the announced samples decodes nothing.
    ReceiverFound = 1;
    Cradle.NumberOfSamples = 4;
    DecodeSensorByte(Ctx(), SENSORS_THE, TRUE);
    Memory->AllocateChannels(Ctx(), TRUE);
    EXPECT_FALSE(Memory->Decode8BitMemory(Ctx(), Bytes(12, 0x11), TRUE));
    EXPECT_TRUE(ValuesOf(0).empty());
}

TEST_F(DailyDownloadTest, TenBitFormsWithTheCradleContact)
{
    const std::vector<BYTE> contact{1, 0, 0, 1, 1, 1, 0, 1, 0, 1};
    struct Case {
        BYTE Sensors;
        DWORD Samples;
        std::size_t Bytes;
    };
    for (const Case& c : {Case{SENSORS_T, 10, 17}, Case{SENSORS_TH, 10, 27}, Case{SENSORS_THE, 10, 40}}) {
        SCOPED_TRACE(int(c.Sensors));
        Recorder = RecordingDownloadHost();
        Announce(4, c.Sensors, c.Samples, true, true);
        const std::vector<WORD> t = RawPattern(10, 1, 1024), h = RawPattern(10, 2, 1000), e = RawPattern(10, 3, 1024);
        SimSamples samples = Samples({}, t, {}, contact);
        if (c.Sensors != SENSORS_T)
            samples.Humidity = h;
        if (c.Sensors == SENSORS_THE)
            samples.External = e;
        const Bytes image = SimPack10Bit(samples, true);
        ASSERT_EQ(image.size(), c.Bytes);
        SendAll(Packets(image));
        ASSERT_EQ(Recorder.Completions.size(), 1u);
        const int channels = Logger.ChannelCount;
        ASSERT_EQ(Memory->GetChannelCount(), channels + 1);
        std::vector<float> wantContact(contact.begin(), contact.end());
        EXPECT_EQ(ValuesOf(channels), wantContact);
        EXPECT_EQ(TimesOf(channels), Numbers(10));
        EXPECT_EQ(ValuesOf(0)[9], Convert(SENSOR_TEMPERATURE, t[9]));
        // Model 4 keeps its own clock: the start is the cradle's time back to the first sample.
        EXPECT_EQ(Memory->GetStartTime(), CPreciseTime(2026, 1, 5, 11, 0, 0) - CPreciseTimeSpan(0, 0, 0, 60 * 9));

        ChannelInfo info;
        info.HighAlarm = 42.0f;
        Cradle.CradleContactAlarmOn = 1;
        Cradle.CradleContactAlarmState = 0;
        ASSERT_TRUE(Memory->GetChannelInfo(Ctx(), 9, info, TRUE));
        EXPECT_EQ(info.SensorType, SENSOR_CRADLE_CONTACT);
        EXPECT_EQ(info.Name, "Cradle Contact");
        EXPECT_EQ(info.LowAlarm, 0.0f);
        EXPECT_EQ(info.HighAlarm, 42.0f);   // left as it was
    }
}

TEST_F(DailyDownloadTest, TenBitLostPacketGapsValuesAndContact)
{
    // One channel with the contact: 11 bytes per 8 samples (two groups and a contact byte).
    Announce(4, SENSORS_T, 200, true, true);
    const std::vector<WORD> t = RawPattern(200, 1, 1024);
    std::vector<BYTE> contact(200);
    for (std::size_t i = 0; i < 200; ++i)
        contact[i] = static_cast<BYTE>(i % 3 == 0);
    const std::vector<Bytes> packets = Packets(SimPack10Bit(Samples({}, t, {}, contact), true));
    ASSERT_EQ(packets.size(), 4u);   // 275 bytes
    SendAll(packets, {1});           // bytes 74-147
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    // Group 52-55 (bytes 71-75) ends in packet 1, group 104-107 (143-147) lies in it; the
    // contact byte of samples 48-55 (76) lies in it, that of 104-111 (153) does not.
    EXPECT_EQ(Runs(Memory->Channels[0].Gaps), (std::vector<std::pair<int, int>>{{52, 107}}));
    EXPECT_EQ(Runs(Memory->Channels[1].Gaps), (std::vector<std::pair<int, int>>{{48, 107}}));
    EXPECT_EQ(ValuesOf(1)[108], 1.0f);   // 108 % 3 == 0
    EXPECT_EQ(ValuesOf(1)[47], 0.0f);
    EXPECT_EQ(ValuesOf(0)[51], Convert(SENSOR_TEMPERATURE, t[51]));
    EXPECT_EQ(ValuesOf(0)[108], Convert(SENSOR_TEMPERATURE, t[108]));
}

TEST_F(DailyDownloadTest, EightBitContactChannelOfLaterModels)
{
    Announce(3, SENSORS_TH, 10, false, true);   // 20 + 2 bytes
    const std::vector<WORD> t = RawPattern(10, 1, 256), h = RawPattern(10, 2, 200);
    const std::vector<BYTE> contact{0, 1, 1, 0, 0, 0, 1, 1, 1, 0};
    SendAll(Packets(SimPack8Bit(Samples({}, t, h, contact), true)));
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    ASSERT_EQ(Memory->GetChannelCount(), 3);
    EXPECT_EQ(ValuesOf(2), std::vector<float>(contact.begin(), contact.end()));
    EXPECT_EQ(ValuesOf(1)[9], Convert(SENSOR_HUMIDITY, h[9]));
}

}  // namespace
