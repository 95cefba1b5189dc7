// Logger downloads: the 10-bit and 8-bit memory decoders, the download packets of
// firmware 10.0 and later and of older firmware (order, checksums, the last packet cut
// short, relayed packets), the download watchdog and cancel, and the channels as the
// document reads them.
#include "logger/SampleMemory.h"

#include "logger/DownloadFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace downloadtest;
using ::testing::ElementsAre;

namespace {

// Builds a memory image from known raw values, cuts it into packets and feeds them to Memory, so
// that a test can compare the decoded channels with the same raw values converted directly. The
// logger has to be configured first, because the helpers read its sensor flags and external sensor
// type at the moment they are called.
class SampleMemoryTest : public DownloadFixture {
protected:
    // The raw values of each logged input and the image a firmware-10 logger keeps of them.
    struct KnownMemory {
        // A vector stays empty when its input is not logged; Expected relies on that to leave the
        // channel out.
        std::vector<WORD> Temperature, Humidity, External;
        Bytes Image;
    };
    // Call it after LongFormLogger, since the On flags decide which inputs get values. The limits
    // of 1024 and 1000 keep the raw values within 10 bits.
    KnownMemory TenBitMemory(DWORD n)
    {
        KnownMemory m;
        if (Logger.TemperatureOn)
            m.Temperature = RawPattern(n, 1, 1024);
        if (Logger.HumidityOn)
            m.Humidity = RawPattern(n, 2, 1000);
        if (Logger.ExternalOn)
            m.External = RawPattern(n, 3, 1024);
        // The image keeps the inputs of a sample in the order external, temperature, humidity,
        // which differs from the channel order that Expected returns.
        m.Image = SimPack10Bit(Samples(m.External, m.Temperature, m.Humidity), false);
        return m;
    }
    // Expected values per channel in channel order (temperature, humidity, external).
    std::vector<std::vector<float>> Expected(const KnownMemory& m)
    {
        std::vector<std::vector<float>> out;
        // Skipping an absent input moves the later ones up, just as the logger numbers its
        // channels: with humidity and external logged, index 0 is humidity and index 1 is
        // external.
        auto add = [&](const std::vector<WORD>& raw, BYTE type) {
            if (raw.empty())
                return;
            std::vector<float> v;
            for (WORD r : raw)
                v.push_back(Convert(type, r));
            out.push_back(v);
        };
        add(m.Temperature, SENSOR_TEMPERATURE);
        add(m.Humidity, SENSOR_HUMIDITY);
        // The type is read from the logger now, not from m, so get the expected values before the
        // logger is set up for another case.
        add(m.External, Logger.ExternalSensorType);
        return out;
    }
    // Packet k carries chunk k, and the last chunk keeps its own length. With 256 data bytes a
    // 755-byte image gives chunks of 256, 256 and 243 bytes. Relayed downloads pass a smaller
    // dataBytes.
    std::vector<Bytes> Fw10Packets(const Bytes& image, int dataBytes = DOWNLOAD_DATA_BYTES)
    {
        std::vector<Bytes> packets;
        const std::vector<Bytes> chunks = Chunks(image, static_cast<std::size_t>(dataBytes));
        for (std::size_t k = 0; k < chunks.size(); ++k)
            packets.push_back(SimDownloadPacket(static_cast<WORD>(k), chunks[k], false, chunks[k].size()));
        return packets;
    }
    void Send(const Bytes& packet) { Memory->OnDownloadPacket(Ctx(), packet); }
    // startSum is the sum the checksum starts from. It must be the value the packet was built
    // with, or the checksum will not match.
    void SendLegacy(const Bytes& packet, unsigned startSum, BOOL wireless = FALSE)
    {
        Memory->OnDownloadPacketLegacy(Ctx(), startSum, packet, wireless);
    }
    // Counts whole lines that equal the text. Traces grows during a test, so a test that runs
    // several downloads and expects a count of 1 clears it between them.
    int Count(const std::string& trace) const { return static_cast<int>(std::count(Traces.begin(), Traces.end(), trace)); }
};

// ---------------------------------------------------------------- 10-bit memory

TEST_F(SampleMemoryTest, TenBitOneTemperatureChannelGroup)
{
    LongFormLogger(SENSORS_T, 4);
    Memory->AllocateChannels(Ctx(), FALSE);
    // A group is five bytes for four values: the first holds the top two bits of each, lowest pair
    // first, and the others hold the low eight bits. 0x1B has the pairs 3, 2, 1, 0, so the raw
    // values are 769, 514, 259 and 4.
    ASSERT_TRUE(Memory->Decode10BitMemory(Ctx(), Bytes{0x1B, 0x01, 0x02, 0x03, 0x04}, FALSE));
    EXPECT_THAT(TimesOf(0), ElementsAre(0.0f, 1.0f, 2.0f, 3.0f));
    ASSERT_EQ(ValuesOf(0).size(), 4u);
    // Raw 769, 514 and 259 give raw / 10 - 30, here 46.9.
    EXPECT_NEAR(ValuesOf(0)[0], 46.9, 1e-4);
    EXPECT_NEAR(ValuesOf(0)[1], 21.4, 1e-4);
    EXPECT_NEAR(ValuesOf(0)[2], -4.1, 1e-4);
    // Raw 4 would give -29.6 on the line of the first three values. The expected -39.2 shows that
    // the low end of the range has a conversion of its own.
    EXPECT_NEAR(ValuesOf(0)[3], -39.2, 1e-4);
}

TEST_F(SampleMemoryTest, TenBitThreeChannelSample)
{
    Logger.ExternalSensor.Scale = 1.0;   // type 199: the raw value itself
    LongFormLogger(0x07, 2);
    ASSERT_EQ(Logger.ExternalSensorType, SENSOR_EXTERNAL_CUSTOM);
    Memory->AllocateChannels(Ctx(), FALSE);
    // With three inputs a sample takes four bytes. 0x24 has the pairs 0, 1, 2 from the low end,
    // for external, temperature and humidity: 0 * 256 + 0x10 = 16, 256 + 0xC2 = 450 and 512 + 1 =
    // 513. These become 16.0, 15.0 and 51.3.
    ASSERT_TRUE(Memory->Decode10BitMemory(Ctx(), Bytes{0x24, 0x10, 0xC2, 0x01, 0x3F, 0xFF, 0xFF, 0xFF}, FALSE));
    EXPECT_NEAR(ValuesOf(0)[0], 15.0, 1e-4);    // temperature
    EXPECT_NEAR(ValuesOf(1)[0], 51.3, 1e-4);    // humidity
    EXPECT_NEAR(ValuesOf(2)[0], 16.0, 1e-4);    // external, raw
    // 3F FF FF FF: raw 1023 for all three inputs.
    EXPECT_EQ(ValuesOf(0)[1], Convert(SENSOR_TEMPERATURE, 1023));
    EXPECT_EQ(ValuesOf(1)[1], Convert(SENSOR_HUMIDITY, 1023));
    EXPECT_NEAR(ValuesOf(2)[1], 1023.0, 1e-4);
}

TEST_F(SampleMemoryTest, TenBitShortLastGroups)
{
    // One channel, 10 samples: 15 bytes, the last group holds two samples.
    LongFormLogger(SENSORS_T, 10);
    // Ten values need three groups of four, so 15 bytes are stored and the last two places of the
    // third group must not turn into samples.
    KnownMemory m = TenBitMemory(10);
    ASSERT_EQ(m.Image.size(), 15u);
    Memory->AllocateChannels(Ctx(), FALSE);
    ASSERT_TRUE(Memory->Decode10BitMemory(Ctx(), m.Image, FALSE));
    EXPECT_EQ(ValuesOf(0), Expected(m)[0]);
    EXPECT_EQ(TimesOf(0), Numbers(10));

    // Two channels, 3 samples: 10 bytes, the third sample from bytes 0-2 of the second group.
    for (BYTE sensors : {SENSORS_TH, SENSORS_TE, SENSORS_HE}) {
        LongFormLogger(sensors, 3);
        m = TenBitMemory(3);
        ASSERT_EQ(m.Image.size(), 10u);
        m.Image.resize(10);
        Memory->AllocateChannels(Ctx(), FALSE);
        ASSERT_TRUE(Memory->Decode10BitMemory(Ctx(), m.Image, FALSE)) << int(sensors);
        const auto want = Expected(m);
        EXPECT_EQ(ValuesOf(0), want[0]) << int(sensors);
        EXPECT_EQ(ValuesOf(1), want[1]) << int(sensors);
    }
}

TEST_F(SampleMemoryTest, ImageShorterThanItsSamplesDecodesNothing)
{
    LongFormLogger(SENSORS_TH, 4);
    Memory->AllocateChannels(Ctx(), FALSE);
    // Four samples of two inputs are eight values, two groups or 10 bytes. With one byte missing
    // the decoder refuses the whole image, so the first group, though complete, leaves no values
    // behind either.
    EXPECT_FALSE(Memory->Decode10BitMemory(Ctx(), Bytes(9, 0x11), FALSE));
    EXPECT_TRUE(ValuesOf(0).empty());
    EXPECT_TRUE(ValuesOf(1).empty());
}

// ---------------------------------------------------------------- 8-bit memory

TEST_F(SampleMemoryTest, EightBitOrderAndUserSensor)
{
    // Slot 3 has scale 2 and offset 1. They apply to the external input after its normal
    // conversion, as the last expectation of the loop shows; temperature and humidity stay as they
    // are.
    AddUserSensor(3, "Pressure", 2.0, 1.0);
    Logger.UserSensorSlot = 3;
    ShortFormLogger(0x27, 3);   // temperature, humidity, external current (kind 1 below firmware 10)
    ASSERT_EQ(Logger.ChannelCount, 3);
    const std::vector<WORD> e{10, 20, 30}, t{40, 50, 60}, h{70, 80, 90};
    const Bytes image = SimPack8Bit(Samples(e, t, h), false);
    // Checks the packed bytes before decoding: one byte per value, sample by sample, external
    // first. The first sample is 10, 40, 70 and comes back as channel 2, 0 and 1.
    ASSERT_EQ(image, (Bytes{10, 40, 70, 20, 50, 80, 30, 60, 90}));
    Memory->AllocateChannels(Ctx(), FALSE);
    ASSERT_TRUE(Memory->Decode8BitMemory(Ctx(), image, FALSE));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ValuesOf(0)[i], Convert(SENSOR_TEMPERATURE, t[i]));
        EXPECT_EQ(ValuesOf(1)[i], Convert(SENSOR_HUMIDITY, h[i]));
        EXPECT_FLOAT_EQ(ValuesOf(2)[i], Convert(Logger.ExternalSensorType, e[i]) * 2.0f + 1.0f);
    }
    EXPECT_EQ(TimesOf(2), Numbers(3));
}

// ---------------------------------------------------------------- firmware 10.0 downloads

struct Fw10Case {
    BYTE Sensors;
    DWORD Samples;
    // Values are rounded up to groups of four, each five bytes, when one or two inputs are logged;
    // three inputs take four bytes a sample. So 301 samples of two inputs are 602 values, 151
    // groups, 755 bytes.
    std::size_t ImageBytes;
    // The image size divided by 256 and rounded up: 65000 bytes need 254 packets.
    DWORD Packets;
};

TEST_F(SampleMemoryTest, Fw10DownloadsKnownMemory)
{
    // 1023 and 1024 samples both fill 1280 bytes, so the size alone cannot give the number of
    // samples; the decoder has to take it from the logger's status.
    const Fw10Case cases[] = {
        {SENSORS_T, 10, 15, 1},      {SENSORS_T, 1024, 1280, 5},   // exact multiple of the packet
        {SENSORS_T, 1023, 1280, 5},  {SENSORS_TE, 301, 755, 3},    // odd count in 10-bit groups
        {SENSORS_HE, 102, 255, 1},   {SENSORS_THE, 64, 256, 1},
        {SENSORS_THE, 500, 2000, 8}, {SENSORS_E, 52000, 65000, 254},
    };
    for (const Fw10Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sensors " << int(c.Sensors) << " samples " << c.Samples);
        // The fixture lives through all the cases, so the recorder and the traces are emptied
        // here. Otherwise the completions and the count of the trace line would add up from case
        // to case.
        Recorder = RecordingDownloadHost();
        Traces.clear();
        LongFormLogger(c.Sensors, c.Samples, 90);
        const KnownMemory m = TenBitMemory(c.Samples);
        ASSERT_EQ(m.Image.size(), c.ImageBytes);
        const std::vector<Bytes> packets = Fw10Packets(m.Image);
        ASSERT_EQ(packets.size(), c.Packets);

        Memory->BeginDownload();
        for (const Bytes& p : packets)
            Send(p);

        ASSERT_EQ(Recorder.Completions, std::vector<WPARAM>{DOWNLOAD_KIND_LOGGER});
        EXPECT_TRUE(Recorder.Messages.empty());
        ASSERT_EQ(Memory->GetChannelCount(), Logger.ChannelCount);
        const auto want = Expected(m);
        for (int ch = 0; ch < Logger.ChannelCount; ++ch) {
            EXPECT_EQ(ValuesOf(ch), want[static_cast<std::size_t>(ch)]) << "channel " << ch;
            // Times are sample numbers, not seconds: the interval of 90 does not appear in them.
            // It shows in the start time checked below.
            EXPECT_EQ(TimesOf(ch), Numbers(c.Samples)) << "channel " << ch;
            EXPECT_TRUE(Memory->Channels[ch].Gaps.empty());
        }
        // The start is worked back from the last sample. There is one interval fewer than there
        // are samples, so 10 samples lie 9 * 90 = 810 seconds apart from first to last.
        EXPECT_EQ(Memory->GetStartTime(),
                  Logger.LastSampleTime - CPreciseTimeSpan(0, 0, 0, static_cast<int>(90 * (c.Samples - 1))));
        // Progress: open with the total, one step per packet, close.
        ASSERT_EQ(Recorder.Steps.size(), c.Packets + 2);
        EXPECT_EQ(Recorder.Steps.front(), (RecordingDownloadHost::Progress{1, static_cast<LPARAM>(c.Packets)}));
        // Steps carry the packet number counted from 0. Five packets give {1, 5}, then {2, 0} to
        // {2, 4}, then {0, 0}, so entry 5 holds {2, 4}.
        EXPECT_EQ(Recorder.Steps[c.Packets], (RecordingDownloadHost::Progress{2, static_cast<LPARAM>(c.Packets - 1)}));
        EXPECT_EQ(Recorder.Steps.back(), (RecordingDownloadHost::Progress{0, 0}));
        EXPECT_EQ(Count("FetchDataArraySize = " + std::to_string(c.ImageBytes)), 1);
        // After completion the download is idle again and its buffer is released; the next
        // download relies on both.
        EXPECT_EQ(Memory->DownloadIdle, 1);
        EXPECT_FALSE(Memory->FetchBuffer.has_value());
    }
}

TEST_F(SampleMemoryTest, Fw10BadPacketBecomesAGapAndTheDownloadCompletes)
{
    LongFormLogger(SENSORS_T, 1024);
    const KnownMemory m = TenBitMemory(1024);
    std::vector<Bytes> packets = Fw10Packets(m.Image);
    // Flips one bit of the checksum, the last byte. The data stay intact, so the gap comes from
    // the failed check alone.
    packets[2].back() ^= 0x01;   // bytes 512-767
    Memory->BeginDownload();
    for (const Bytes& p : packets)
        Send(p);

    ASSERT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_EQ(Count(DOWNLOAD_TEXT_INVALID_CHECKSUM), 1);
    // Groups 102 (bytes 510-514) to 153 (765-769) touch packet 2: samples 408 to 615, told
    // with the completion.
    EXPECT_EQ(Recorder.GapSamples, std::vector<DWORD>{208});
    ASSERT_EQ(Memory->Channels[0].Gaps.size(), 1u);
    EXPECT_EQ(Memory->Channels[0].Gaps[0].Start, 408);
    EXPECT_EQ(Memory->Channels[0].Gaps[0].End, 615);
    const std::vector<float> want = Expected(m)[0];
    const std::vector<float>& got = ValuesOf(0);
    // The samples next to the gap and at both ends must be exact, which shows that the gap reaches
    // no further than the groups touching the bad packet.
    for (int i : {0, 407, 616, 1023})
        EXPECT_EQ(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]) << i;
    // Inside the gap the values are interpolated between its neighbours, not the bytes received.
    const double step = (static_cast<double>(want[616]) - want[407]) / 208.0;
    EXPECT_NEAR(got[408], want[407] + step, 1e-3);
    EXPECT_NEAR(got[615], want[407] + 208 * step, 1e-3);
    EXPECT_EQ(TimesOf(0), Numbers(1024));

    // A bad last packet (partial, 1023 samples) completes too, with its samples as a gap.
    Recorder = RecordingDownloadHost();
    LongFormLogger(SENSORS_T, 1023);
    packets = Fw10Packets(TenBitMemory(1023).Image);
    packets.back().back() ^= 0x01;
    Memory->BeginDownload();
    for (const Bytes& p : packets)
        Send(p);
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    ASSERT_EQ(Memory->Channels[0].Gaps.size(), 1u);
    EXPECT_EQ(Memory->Channels[0].Gaps[0].Start, 816);   // group 204 (1020-1024) starts in packet 3
    // The 256th group has room for sample 1023, which was never logged, so the gap stops at the
    // last real sample: 1022 - 816 + 1 = 207 samples.
    EXPECT_EQ(Memory->Channels[0].Gaps[0].End, 1022);
    EXPECT_EQ(Recorder.GapSamples, std::vector<DWORD>{207});
}

TEST_F(SampleMemoryTest, Fw10PacketOutOfOrderOrRepeatedEndsInDownloadFailed)
{
    LongFormLogger(SENSORS_T, 1024);
    const std::vector<Bytes> packets = Fw10Packets(TenBitMemory(1024).Image);
    // The three orders are a packet left out, a packet sent twice, and a download whose packet 0
    // never came.
    const std::vector<std::vector<int>> orders = {{0, 2, 3, 4}, {0, 1, 1, 2, 3, 4}, {1, 2, 3, 4}};
    for (const auto& order : orders) {
        Recorder = RecordingDownloadHost();
        Memory->BeginDownload();
        for (int k : order)
            Send(packets[static_cast<std::size_t>(k)]);
        // A wrong order is not reported when the packet arrives. The download merely stops getting
        // anywhere, and the watchdog reports it once the silence has lasted between 2900 and 3300.
        EXPECT_TRUE(Recorder.Completions.empty());
        Silence(2900);
        EXPECT_TRUE(Recorder.Messages.empty());
        Silence(400);
        EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_FAILED});
        EXPECT_EQ(Recorder.WatchdogStops, 1);
        EXPECT_EQ(Recorder.ReceiverResets, 1);
        EXPECT_EQ(Memory->DownloadIdle, 1);
        EXPECT_FALSE(Memory->FetchBuffer.has_value());
    }
    // The next Download starts clean.
    Recorder = RecordingDownloadHost();
    // Uses the same Memory as the failed runs, so this fails if an expected packet number or a
    // buffer is left over from them.
    Memory->BeginDownload();
    for (const Bytes& p : packets)
        Send(p);
    EXPECT_EQ(Recorder.Completions.size(), 1u);
}

TEST_F(SampleMemoryTest, WatchdogEndsAStalledDownloadUnlessItWasCancelled)
{
    LongFormLogger(SENSORS_T, 1024);
    const std::vector<Bytes> packets = Fw10Packets(TenBitMemory(1024).Image);
    Memory->BeginDownload();
    Send(packets[0]);
    // The two silences add up to 3900, beyond the limit, yet no message comes: packet 1 started
    // the wait anew.
    Silence(1000);
    Send(packets[1]);   // a packet keeps the download alive
    Silence(2900);
    EXPECT_TRUE(Recorder.Messages.empty());
    Silence(400);
    EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_FAILED});
    EXPECT_EQ(Recorder.Steps.back(), (RecordingDownloadHost::Progress{0, 0}));
    Send(packets[2]);   // late packets are skipped
    EXPECT_TRUE(Recorder.Completions.empty());

    Recorder = RecordingDownloadHost();
    Memory->BeginDownload();
    Send(packets[0]);
    // A cancel stops the watchdog at once, so the 4000 that follow bring no failure message. The
    // user already knows that the download ended.
    Memory->CancelByUser();
    Silence(4000);
    EXPECT_TRUE(Recorder.Messages.empty());
    EXPECT_EQ(Memory->DownloadIdle, 1);
    EXPECT_EQ(Recorder.WatchdogStops, 1);
}

TEST_F(SampleMemoryTest, Fw10StatusWithoutChannelsIntervalOrSamples)
{
    // No channel, or an interval of 0: the download ends at once, without data.
    struct Case {
        BYTE Sensors;
        WORD Interval;
    };
    for (const Case& c : {Case{0x00, 60}, Case{SENSORS_T, 0}}) {
        Recorder = RecordingDownloadHost();
        LongFormLogger(c.Sensors, 100, c.Interval);
        Memory->BeginDownload();
        // The packet has a full length and a number that is in order, so the status is the reason
        // for the failure. The second packet must not report it again.
        Send(SimDownloadPacket(0, Bytes(256, 0x55), false));
        Send(SimDownloadPacket(1, Bytes(256, 0x55), false));
        EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_FAILED});
        EXPECT_TRUE(Recorder.Completions.empty());
        EXPECT_EQ(Memory->DownloadIdle, 1);
        Silence(4000);
        EXPECT_EQ(Recorder.Messages.size(), 1u);   // the watchdog adds nothing
    }

    // No samples: packet 0 opens nothing and later packets find no buffer.
    Recorder = RecordingDownloadHost();
    LongFormLogger(SENSORS_T, 0);
    Memory->BeginDownload();
    // The data are long enough to decode, but with 0 samples there is nothing to allocate: no
    // progress is opened, and packet 1 has no buffer to be stored in.
    Send(SimDownloadPacket(0, Bytes(256, 0x55), false));
    Send(SimDownloadPacket(1, Bytes(256, 0x55), false));
    EXPECT_TRUE(Recorder.Steps.empty());
    EXPECT_FALSE(Memory->FetchBuffer.has_value());
}

TEST_F(SampleMemoryTest, PacketsOutsideADownloadAreSkipped)
{
    LongFormLogger(SENSORS_T, 10);
    const Bytes packet = Fw10Packets(TenBitMemory(10).Image)[0];
    // A packet does not start a download by itself; BeginDownload has to come first.
    Send(packet);   // no Download was asked for
    EXPECT_TRUE(Recorder.Steps.empty());

    Memory->BeginDownload();
    Send(packet);
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    const std::size_t steps = Recorder.Steps.size();
    Send(packet);   // a copy after the end opens no second download
    EXPECT_EQ(Recorder.Steps.size(), steps);
    EXPECT_EQ(Recorder.Completions.size(), 1u);
    // Completion also ends the watchdog. If it went on running, a finished download would be
    // reported as failed here.
    Silence(4000);
    EXPECT_TRUE(Recorder.Messages.empty());
}

TEST_F(SampleMemoryTest, RelayedPacketsCountAndStoreOneLength)
{
    // With a receiver in between, a packet carries 75 data bytes instead of 256, plus 3 bytes of
    // number and checksum, 78 in all.
    ReceiverFound = 1;
    LongFormLogger(SENSORS_T, 100);
    const KnownMemory m = TenBitMemory(100);   // 125 bytes: two packets of 75
    const std::vector<Bytes> packets = Fw10Packets(m.Image, RELAYED_DOWNLOAD_DATA_BYTES);
    ASSERT_EQ(packets.size(), 2u);
    ASSERT_EQ(packets[0].size(), 78u);
    Memory->BeginDownload();
    // This packet has the right number, 0, but a direct packet's length. It must not count as
    // packet 0, or the real one would be taken for a repeat and the download would never complete.
    Send(SimDownloadPacket(0, Bytes(256, 0), false));   // a packet of the wrong length stores nothing
    EXPECT_TRUE(Recorder.Completions.empty());
    for (const Bytes& p : packets)
        Send(p);
    ASSERT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_EQ(ValuesOf(0), Expected(m)[0]);
}

// ---------------------------------------------------------------- older firmware

TEST_F(SampleMemoryTest, LegacyDownloadWithAShortLastPacket)
{
    // Two channels, 300 samples: 600 bytes, two full packets and 88 bytes padded to 256.
    ShortFormLogger(SENSORS_TH, 300, 120);
    // The 700 milliseconds are there to show that the start time drops them.
    Logger.LastSampleTime = CPreciseTime(2026, 3, 10, 8, 30, 5, 700);
    const std::vector<WORD> t = RawPattern(300, 1, 256), h = RawPattern(300, 2, 200);
    const Bytes image = SimPack8Bit(Samples({}, t, h), false);
    ASSERT_EQ(image.size(), 600u);
    const std::vector<Bytes> chunks = Chunks(image, 256);
    // In this protocol the checksum of a packet goes on from the sum of the status frame, so
    // builder and receiver are given the same start value.
    const unsigned startSum = 0xEB + 0x90 + 0x11 + 0x0A3C;   // the status frame before each packet

    Memory->BeginDownload();
    for (std::size_t k = 0; k < chunks.size(); ++k)
        SendLegacy(SimLegacyDownloadPacket(static_cast<BYTE>(k), chunks[k], startSum), startSum);

    ASSERT_EQ(Recorder.Completions, std::vector<WPARAM>{DOWNLOAD_KIND_LOGGER});
    EXPECT_EQ(Logger.NumberOfSamples, 300u);
    // The total is the number of whole packets, 600 / 256 = 2, while the steps carry the packet
    // numbers 0 to 2. The short packet is therefore step 2 of 2.
    EXPECT_EQ(Recorder.Steps, (std::vector<RecordingDownloadHost::Progress>{{1, 2}, {2, 0}, {2, 1}, {2, 2}, {0, 0}}));
    for (std::size_t i = 0; i < 300; ++i) {
        ASSERT_EQ(ValuesOf(0)[i], Convert(SENSOR_TEMPERATURE, t[i])) << i;
        ASSERT_EQ(ValuesOf(1)[i], Convert(SENSOR_HUMIDITY, h[i])) << i;
    }
    EXPECT_EQ(TimesOf(1), Numbers(300));
    // The last sample's time to the second, less 299 intervals.
    EXPECT_EQ(Memory->GetStartTime(), CPreciseTime(2026, 3, 10, 8, 30, 5) - CPreciseTimeSpan(0, 0, 0, 120 * 299));
    EXPECT_EQ(Count("FetchDataArraySize = 600"), 1);
}

TEST_F(SampleMemoryTest, LegacyDownloadsKnownMemory)
{
    struct Case {
        BYTE Sensors;
        WORD Samples;
        // Left empty where the progress is not compared.
        std::vector<RecordingDownloadHost::Progress> Steps;
    };
    const Case cases[] = {
        // 512 bytes: two whole packets, packet 1 is the last and the steps count from 1.
        {SENSORS_T, 512, {{1, 2}, {2, 1}, {2, 2}, {0, 0}}},
        // 3000 bytes: 11 whole packets and 184 bytes.
        {SENSORS_THE, 1000, {}},
        {SENSORS_TE, 77, {{1, 0}, {2, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Sensors));
        Recorder = RecordingDownloadHost();
        ShortFormLogger(c.Sensors, c.Samples);
        const std::vector<WORD> e = Logger.ExternalOn ? RawPattern(c.Samples, 3, 256) : std::vector<WORD>{};
        const std::vector<WORD> t = RawPattern(c.Samples, 1, 256);
        const std::vector<WORD> h = Logger.HumidityOn ? RawPattern(c.Samples, 2, 256) : std::vector<WORD>{};
        const std::vector<Bytes> chunks = Chunks(SimPack8Bit(Samples(e, t, h), false), 256);
        Memory->BeginDownload();
        for (std::size_t k = 0; k < chunks.size(); ++k)
            SendLegacy(SimLegacyDownloadPacket(static_cast<BYTE>(k), chunks[k], 0x300), 0x300);
        ASSERT_EQ(Recorder.Completions.size(), 1u);
        if (!c.Steps.empty()) {
            EXPECT_EQ(Recorder.Steps, c.Steps);
        }
        // The external input comes last in channel order, whatever else is logged. Without one
        // this is a different channel, hence the test for an empty e in the loop.
        const int external = Logger.ChannelCount - 1;
        for (std::size_t i = 0; i < c.Samples; ++i) {
            ASSERT_EQ(ValuesOf(0)[i], Convert(SENSOR_TEMPERATURE, t[i])) << i;
            if (!e.empty()) {
                ASSERT_EQ(ValuesOf(external)[i], Convert(Logger.ExternalSensorType, e[i])) << i;
            }
        }
        EXPECT_EQ(TimesOf(Logger.ChannelCount - 1), Numbers(c.Samples));
    }
}

// Unlike a firmware-10 download, which turns a bad packet into a gap and goes on, this one is
// given up at the first bad or misnumbered packet.
TEST_F(SampleMemoryTest, LegacyBadPacketCancelsTheDownload)
{
    ShortFormLogger(SENSORS_T, 600);
    const std::vector<Bytes> chunks = Chunks(SimPack8Bit(Samples({}, RawPattern(600, 1, 256), {}), false), 256);
    // The packet with its checksum spoiled.
    auto badSum = [](Bytes packet) {
        packet.back() ^= 0x5A;
        return packet;
    };
    struct Case {
        const char* Name;
        Bytes Second;
    };
    const Case cases[] = {
        {"bad checksum", badSum(SimLegacyDownloadPacket(1, chunks[1], 0x200))},
        {"wrong number", SimLegacyDownloadPacket(2, chunks[2], 0x200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Recorder = RecordingDownloadHost();
        Memory->BeginDownload();
        SendLegacy(SimLegacyDownloadPacket(0, chunks[0], 0x200), 0x200);
        SendLegacy(c.Second, 0x200);
        // The cancel comes with the bad packet itself, and the packet sent afterwards is ignored.
        // The message still waits for the watchdog, because this abort is not a cancel by the
        // user.
        EXPECT_EQ(Recorder.Cancels, 1);
        EXPECT_EQ(Memory->DownloadAborted, 1);
        SendLegacy(SimLegacyDownloadPacket(2, chunks[2], 0x200), 0x200);
        EXPECT_TRUE(Recorder.Completions.empty());
        Silence(3300);
        EXPECT_EQ(Recorder.Messages, std::vector<std::string>{DOWNLOAD_TEXT_FAILED});
    }

    // Units of old wireless firmware are not held to the checksum.
    Recorder = RecordingDownloadHost();
    // The version of 0.0 goes with the wireless flag passed below. All three packets have a
    // spoiled checksum, and still the download completes without a cancel.
    Wireless.FirmwareVersion = 0.0;
    Memory->BeginDownload();
    for (std::size_t k = 0; k < chunks.size(); ++k)
        SendLegacy(badSum(SimLegacyDownloadPacket(static_cast<BYTE>(k), chunks[k], 0x200)), 0x200, TRUE);
    EXPECT_EQ(Recorder.Completions.size(), 1u);
    EXPECT_EQ(Recorder.Cancels, 0);
}

// ---------------------------------------------------------------- channels for the document

TEST_F(SampleMemoryTest, ChannelInfoForTheDocument)
{
    // The levels follow the storage order external, temperature, humidity: entries 0 to 2 are the
    // high levels and 3 to 5 the low ones, so an input's low level lies three after its high
    // level.
    Logger.AlarmLevels[1] = 30.0f;   // temperature high
    Logger.AlarmLevels[4] = 2.0f;    // temperature low
    Logger.AlarmLevels[2] = 80.0f;   // humidity high
    Logger.AlarmLevels[5] = 20.0f;   // humidity low
    LongFormLogger(SENSORS_TH, 3);
    Memory->AllocateChannels(Ctx(), FALSE);
    ASSERT_TRUE(Memory->Decode10BitMemory(Ctx(), TenBitMemory(3).Image, FALSE));

    ChannelInfo info;
    // A negative index is refused, while one past the end falls back to the last channel, here
    // humidity.
    EXPECT_FALSE(Memory->GetChannelInfo(Ctx(), -1, info, FALSE));
    ASSERT_TRUE(Memory->GetChannelInfo(Ctx(), 7, info, FALSE));   // beyond the last: the last
    EXPECT_EQ(info.SensorType, SENSOR_HUMIDITY);
    EXPECT_EQ(info.Name, "Humidity");
    EXPECT_EQ(info.Unit, "%");
    EXPECT_EQ(info.UserSensorSlot, USER_SLOT_NONE);
    EXPECT_EQ(info.LowAlarm, 20.0f);
    EXPECT_EQ(info.HighAlarm, 80.0f);
    ASSERT_TRUE(info.Values.has_value());
    EXPECT_EQ(info.Values->size(), 3u);
    // The arrays were handed over.
    ChannelInfo again;
    ASSERT_TRUE(Memory->GetChannelInfo(Ctx(), 1, again, FALSE));
    // The first call moved the values out to its caller. A second call still succeeds and
    // describes the channel, but without values, so a reader has to keep what it got.
    EXPECT_FALSE(again.Values.has_value());

    ASSERT_TRUE(Memory->GetChannelInfo(Ctx(), 0, info, FALSE));
    EXPECT_EQ(info.SensorType, SENSOR_TEMPERATURE);
    EXPECT_EQ(info.Name, "Temperature");
    EXPECT_EQ(info.LowAlarm, 2.0f);
    EXPECT_EQ(info.HighAlarm, 30.0f);

    // A user-defined sensor on the external input names the external channel only; a
    // definition of type 199 names it from the logger's definition.
    AddUserSensor(4, "Flow", 1.0, 0.0);
    Logger.UserSensorSlot = 4;
    Logger.AlarmLevels[0] = 9.0f;
    Logger.AlarmLevels[3] = -9.0f;
    LongFormLogger(SENSORS_TE, 2);
    Memory->AllocateChannels(Ctx(), FALSE);
    // The channels are allocated but not decoded; name, slot and alarm levels are available all
    // the same.
    ASSERT_TRUE(Memory->GetChannelInfo(Ctx(), 1, info, FALSE));
    EXPECT_EQ(info.UserSensorSlot, 4);
    EXPECT_EQ(info.Name, "Flow");
    EXPECT_EQ(info.LowAlarm, -9.0f);
    EXPECT_EQ(info.HighAlarm, 9.0f);
    ASSERT_TRUE(Memory->GetChannelInfo(Ctx(), 0, info, FALSE));
    // Temperature keeps no user slot although the logger has slot 4 set, since the slot belongs to
    // the external input.
    EXPECT_EQ(info.UserSensorSlot, USER_SLOT_NONE);

    Logger.UserSensorSlot = USER_SLOT_NONE;
    Logger.ExternalSensor.Name = "Tank level";
    Logger.ExternalSensor.Unit = "cm";
    LongFormLogger(0x01, 2);
    ASSERT_EQ(Logger.ExternalSensorType, SENSOR_EXTERNAL_CUSTOM);
    Memory->AllocateChannels(Ctx(), FALSE);
    ASSERT_TRUE(Memory->GetChannelInfo(Ctx(), 0, info, FALSE));
    EXPECT_EQ(info.Name, "Tank level");
    EXPECT_EQ(info.Unit, "cm");
}

// Packets of any length, number and content, in any order, with any status: nothing is
// read or written outside its buffer (the address sanitizer watches), and every channel
// handed on has one time per value and gaps inside its samples.
TEST_F(SampleMemoryTest, ArbitraryPacketsKeepTheMemorySound)
{
    // Shares Memory and the recorder with the logger downloads, so both kinds of download work on
    // the same channels in each round.
    CDailyDownloadCollector daily(*Memory, Recorder);
    // The fixed seed repeats the same rounds, so a failing round number can be run again. Adding
    // or removing a pick changes all the rounds after it.
    std::mt19937 random(20260105);
    // Both bounds are included: pick(0, 6) reaches all seven sensor bytes.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const BYTE sensorBytes[] = {0x00, SENSORS_T, SENSORS_TH, SENSORS_TE, SENSORS_THE, 0x07, 0x2F};
    for (int round = 0; round < 400; ++round) {
        const BYTE sensors = sensorBytes[pick(0, 6)];
        // Half of the rounds stay at 40 samples or fewer, so that a few packets can finish a
        // download; the others go up to 3000 and mostly stay incomplete.
        const DWORD samples = static_cast<DWORD>(pick(0, 1) ? pick(0, 40) : pick(0, 3000));
        ReceiverFound = static_cast<BYTE>(pick(0, 3) == 0);
        Cradle.CradleModel = static_cast<BYTE>(pick(0, 4));
        Cradle.TenBitSamples = static_cast<BYTE>(pick(0, 1));
        Cradle.CradleContactOn = static_cast<BYTE>(pick(0, 1));
        Cradle.SensorByte = sensors;
        Cradle.NumberOfSamples = samples;
        // An interval of 0 is among the choices, since a status like that has to be handled as
        // well.
        Cradle.Interval = static_cast<WORD>(pick(0, 2));
        const int form = pick(0, 3);
        if (form == 1)
            ShortFormLogger(sensors, static_cast<WORD>(samples), static_cast<WORD>(pick(0, 2)));
        else
            LongFormLogger(sensors, samples, static_cast<WORD>(pick(0, 2)), form == 2 ? 2.1 : 10.0);
        Memory->BeginDownload();
        daily.Start(Ctx());
        for (int k = 0, packets = pick(1, 40); k < packets; ++k) {
            // One number in six is random and may lie far beyond the image; the others follow on,
            // so that downloads get past their first packets.
            const int number = pick(0, 5) == 0 ? pick(0, 300) : k;
            // One packet in five gets a random length, which may be 0. The others have the usual
            // length of their form, or the length check would turn nearly all of them away.
            Bytes p(static_cast<std::size_t>(pick(0, 4) == 0 ? pick(0, 300) : (form == 2 ? 242 : form == 3 ? 76 : 259)));
            for (BYTE& b : p)
                b = static_cast<BYTE>(pick(0, 255));
            // The number takes up to two bytes, so shorter packets are left as they are.
            if (p.size() > 1) {
                // Form 0 sends the number in two bytes, high byte first: 300 is 0x01, 0x2C. The
                // other forms have one byte, where 300 becomes 44.
                p[0] = static_cast<BYTE>(form == 0 ? number >> 8 : number);
                if (form == 0)
                    p[1] = static_cast<BYTE>(number);
            }
            switch (form) {
            case 0: Memory->OnDownloadPacket(Ctx(), p); break;
            case 1: Memory->OnDownloadPacketLegacy(Ctx(), 0x17B, p, pick(0, 1)); break;
            case 2: Memory->OnBrisolaneDownloadPacket(Ctx(), p); break;
            default: daily.OnPacket(Ctx(), DAILY_HEADER_SUM, p); break;
            }
            if (pick(0, 9) == 0)
                daily.OnPollTick(Ctx());
        }
        daily.Finish(Ctx());
        for (const ChannelDataInfo& c : Memory->Channels) {
            // A channel without values has not been decoded, so there is nothing to compare.
            if (!c.Values)
                continue;
            ASSERT_TRUE(c.Times.has_value());
            ASSERT_EQ(c.Times->size(), c.Values->size()) << "round " << round;
            for (const PlotGapStruct& g : c.Gaps) {
                // Both ends of a gap are sample indexes and belong to it, so End has to stay below
                // the number of values, and a gap of one sample has Start equal to End.
                ASSERT_LE(0, g.Start);
                ASSERT_LE(g.Start, g.End);
                ASSERT_LT(static_cast<std::size_t>(g.End), c.Values->size()) << "round " << round;
            }
        }
        // Outlasts the watchdog, so a download left unfinished ends here and does not run into the
        // next round.
        Silence(3300);
    }
    // The checks above pass trivially when nothing is decoded. The recorder is not reset between
    // rounds, so this count covers all 400 and shows that enough downloads got to the end.
    EXPECT_GT(Recorder.Completions.size(), 20u);   // the decoders ran on many of them
}

}  // namespace
