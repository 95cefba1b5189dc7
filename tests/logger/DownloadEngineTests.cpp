// Downloads end to end: the simulated devices send their memory over the in-process line,
// the serial poll and the frame parser hand the packets to the sample memory, the
// daily-download collector and the cradle logs, and the document sees progress, completion
// and, through GetChannelInfo, exactly the samples the device holds.
#include "logger/EngineFixture.h"
#include "logger/SampleConversion.h"
#include "sim/SimCradle.h"
#include "sim/SimFrames.h"
#include "sim/SimLogger.h"
#include "sim/SimSmallLogger.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Call = CRecordingDocument::Call;

constexpr const char* TEXT_FAILED = "Download failed";
constexpr const char* TEXT_CORRUPTED = "Download was aborted because of corrupted data";

// Sensor bytes: bit 1 temperature, bit 2 humidity, bit 0 the external input (from
// firmware 10 with its kind in bits 3 and up: 1, external temperature).
constexpr BYTE T = 0x02;
constexpr BYTE TH = 0x06;
constexpr BYTE TE10 = 0x0B;
constexpr BYTE THE10 = 0x0F;
constexpr BYTE THE9 = 0x07;

// Raw values that walk the whole range of the sample form.
std::vector<WORD> Pattern(std::size_t n, int seed, int range)
{
    std::vector<WORD> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<WORD>((i * 37 + static_cast<std::size_t>(seed) * 101 + 11) % static_cast<std::size_t>(range));
    return v;
}

// Gap runs as (first, last) sample numbers.
using Runs = std::vector<std::pair<int, int>>;

Runs RunsOf(const std::vector<PlotGapStruct>& gaps)
{
    Runs out;
    for (const PlotGapStruct& g : gaps)
        out.emplace_back(g.Start, g.End);
    return out;
}

// One channel as the document takes it.
struct TakenChannel {
    std::vector<float> Times;
    std::vector<float> Values;
    Runs Gaps;
    WORD SensorType = 0;
};


class DownloadEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Clock.SetNow(LocalDateTime{2026, 3, 9, 10, 15, 0, 0, 1});
    }

    // ---- the line

    void Attach(std::shared_ptr<CSimDeviceBase> device)
    {
        device->SetClock(&Clock);
        Serial.Attach(Com, device);
        OpenAndPoll();
    }
    // A main logger found and connected, as detection leaves it; its status read once.
    void AttachLogger(std::shared_ptr<CSimLogger> logger)
    {
        Logger = logger;
        Attach(logger);
        CEngineInternals::Records(*Engine).Found().Tarsenix = 1;
        CEngineInternals::Records(*Engine).Found().Connected = 1;
        AskStatus();
    }
    void AskStatus()
    {
        Engine->AddGetStatus();
        ASSERT_TRUE(Engine->SendCommandList(FALSE));
        Clock.AdvanceUntil([&] { return Engine->CommandQueue().empty(); }, 5000, 20);
        ASSERT_TRUE(Engine->CommandQueue().empty());
    }
    // Download, then time passes until the download completed or a message was shown.
    void Download(std::uint64_t maxMs = 20000)
    {
        Document.Calls.clear();
        Document.Downloads.clear();
        Engine->Download();
        Clock.AdvanceUntil([&] { return !Completions().empty() || !Prompts.Messages().empty(); }, maxMs, 20);
    }

    // ---- what the document saw

    std::vector<int> Completions() const
    {
        std::vector<int> kinds;
        for (const Call& c : Document.Named("OnDownloadComplete"))
            kinds.push_back(c.A);
        return kinds;
    }
    std::vector<Call> Progress() const { return Document.Named("ShowFetchProgress"); }

    // A channel as the last download-complete event handed it to the document (the event
    // of a daily download carries the cradle-contact channel as such).
    TakenChannel Take(short channel)
    {
        TakenChannel out;
        if (Document.Downloads.empty())
            return out;
        const DownloadCompleteInfo& download = Document.Downloads.back();
        if (channel < 0 || static_cast<std::size_t>(channel) >= download.Channels.size() ||
            !download.Channels[static_cast<std::size_t>(channel)])
            return out;
        const ChannelInfo& info = *download.Channels[static_cast<std::size_t>(channel)];
        if (info.Times)
            out.Times = *info.Times;
        if (info.Values)
            out.Values = *info.Values;
        out.Gaps = RunsOf(info.Gaps);
        out.SensorType = info.SensorType;
        return out;
    }

    // The value the engine gives a raw sample of the channel's type (the conversions have
    // tests of their own; here the point is which raw value lands where).
    float Converted(BYTE type, WORD raw)
    {
        return Engine->ConvertRawToValue(type, static_cast<short>(raw), RAW_READING);
    }

    // Every channel holds sample numbers 0..n-1 and the converted raw values, outside the
    // gaps given; the gap lists are exactly those given.
    void ExpectChannels(const std::vector<std::vector<WORD>>& raw, const Runs& gaps = {})
    {
        ASSERT_EQ(Engine->GetChannelCount(), raw.size());
        for (std::size_t c = 0; c < raw.size(); ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            const BYTE type = Engine->LoggerStatus().ChannelSensorTypes[c];
            const TakenChannel taken = Take(static_cast<short>(c));
            ASSERT_EQ(taken.Times.size(), raw[c].size());
            ASSERT_EQ(taken.Values.size(), raw[c].size());
            EXPECT_EQ(taken.SensorType, type);
            EXPECT_EQ(taken.Gaps, gaps);
            for (std::size_t i = 0; i < raw[c].size(); ++i) {
                ASSERT_EQ(taken.Times[i], static_cast<float>(i)) << i;
                bool inGap = false;
                for (const auto& [first, last] : gaps)
                    inGap = inGap || (static_cast<int>(i) >= first && static_cast<int>(i) <= last);
                if (!inGap) {
                    ASSERT_EQ(taken.Values[i], Converted(type, raw[c][i])) << "sample " << i;
                }
            }
        }
    }

    std::shared_ptr<CSimLogger> Logger;
};

// The raw inputs of a logger in channel order (temperature, humidity, external), each
// masked to the sample form.
std::vector<std::vector<WORD>> ChannelRaw(const SimLoggerState& s)
{
    const SimSamples logged = s.LoggedSamples();
    std::vector<std::vector<WORD>> out;
    for (const std::vector<WORD>* input : {&logged.Temperature, &logged.Humidity, &logged.External}) {
        if (input->empty())
            continue;
        std::vector<WORD> masked = *input;
        for (WORD& v : masked)
            v = static_cast<WORD>(v & (s.FirmwareVersion >= 10.0 ? 0x3FF : 0xFF));
        out.push_back(masked);
    }
    return out;
}

void FillSamples(SimLoggerState& s, BYTE sensors, std::size_t n)
{
    const int range = s.FirmwareVersion >= 10.0 ? 1024 : 256;
    s.SensorByte = sensors;
    s.Samples.Temperature = Pattern(n, 1, range);
    s.Samples.Humidity = Pattern(n, 2, range);
    s.Samples.External = Pattern(n, 3, range);
    s.LastSampleTime = SimDateTime{2026, 3, 9, 9, 0, 0};
    s.Interval = 30;
}

// ---------------------------------------------------------------- logger downloads

struct ImageCase {
    const char* Name;
    double Firmware;
    BYTE Sensors;
    std::size_t Samples;
    std::size_t Packets;     // packets the image takes on the line
};

std::ostream& operator<<(std::ostream& out, const ImageCase& c)
{
    return out << c.Name;
}

const ImageCase ImageCases[] = {
    // From firmware 10: 10-bit groups; packets of 256 data bytes.
    {"Fw10OneChannelTenSamples", 10.0, T, 10, 1},               // 15 bytes, a group of two
    {"Fw10OneChannelExactPackets", 10.0, T, 1023, 5},           // 1280 bytes: five whole packets
    {"Fw10OneChannelOddCount", 10.0, T, 1001, 5},               // 1255 bytes, one sample in the last group
    {"Fw10TwoChannelsThreeSamples", 10.0, TH, 3, 1},            // 10 bytes, the third sample alone
    {"Fw10TwoChannelsWithExternal", 10.0, TE10, 205, 3},        // 515 bytes
    {"Fw10ThreeChannelsExactPacket", 10.0, THE10, 64, 1},       // 256 bytes
    {"Fw10ThreeChannelsPartial", 10.0, THE10, 131, 3},          // 524 bytes
    // Below firmware 10: one byte per value; packets of 256 bytes, the last padded.
    {"Fw9OneChannelExactPackets", 9.0, T, 512, 2},
    {"Fw9TwoChannelsPartialLast", 9.0, TH, 300, 3},             // 600 bytes: 2 full and 88
    {"Fw9ThreeChannels", 9.0, THE9, 7, 1},
    {"Fw5TwoChannels", 5.0, TH, 129, 2},                        // 258 bytes: 1 full and 2
};

class LoggerImages : public DownloadEngine, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(LoggerImages, ChannelsHoldExactlyTheLoggersSamples)
{
    const ImageCase& c = GetParam();
    auto logger = std::make_shared<CSimLogger>(c.Firmware);
    FillSamples(logger->State(), c.Sensors, c.Samples);
    AttachLogger(logger);
    ASSERT_EQ((logger->MemoryImage().size() + 255) / 256, c.Packets);

    Download();
    ASSERT_EQ(Completions(), std::vector<int>{0});
    EXPECT_TRUE(Prompts.Messages().empty());
    ExpectChannels(ChannelRaw(logger->State()));
    EXPECT_EQ(Engine->GetInterval(), 30);
    const CPreciseTime last(2026, 3, 9, 9, 0, 0);
    EXPECT_EQ(Engine->GetStartTime(), last - SecondsSpan(30 * static_cast<std::int64_t>(c.Samples - 1)));
    // The event handed all of it over, with the records the data set takes its fields from;
    // the engine keeps no array of its own.
    const DownloadCompleteInfo& download = Document.Downloads.back();
    EXPECT_EQ(download.Interval, 30);
    EXPECT_EQ(download.StartTime, Engine->GetStartTime());
    EXPECT_EQ(download.Logger.SerialNumber, Engine->LoggerStatus().SerialNumber);
    EXPECT_EQ(download.Logger.Comment, Engine->LoggerStatus().Comment);
    EXPECT_EQ(download.Channels.size(), static_cast<std::size_t>(Engine->GetChannelCount()));
    for (const ChannelDataInfo& kept : Engine->SampleMemory().Channels)
        EXPECT_FALSE(kept.Values.has_value());

    // The progress window opened, stepped and closed; one set of channels was allocated.
    const std::vector<Call> progress = Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().A, static_cast<int>(FETCH_PROGRESS_OPEN));
    EXPECT_EQ(progress.back(), (Call{"ShowFetchProgress", static_cast<int>(FETCH_PROGRESS_CLOSE), 0}));
    EXPECT_EQ(Document.Named("ShowFetchProgress").size(), c.Packets + 2);

    // The Download command is tried again while the logger sends; the memory taken stays
    // as it is and no second completion follows.
    Clock.Advance(6000);
    EXPECT_EQ(Completions(), std::vector<int>{0});
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(Engine->SampleMemory().DownloadIdle, 1);
}

INSTANTIATE_TEST_SUITE_P(Download, LoggerImages, ::testing::ValuesIn(ImageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DownloadEngine, KnownGroupGivesItsTemperaturesThroughTheLine)
{
    // The samples 301, 202, 103 and 004 (hexadecimal) go out as the group 1B 01 02 03 04.
    auto logger = std::make_shared<CSimLogger>(10.0);
    FillSamples(logger->State(), T, 4);
    logger->State().Samples.Temperature = {0x301, 0x202, 0x103, 0x004};
    AttachLogger(logger);
    ASSERT_EQ(logger->MemoryImage(), (Bytes{0x1B, 0x01, 0x02, 0x03, 0x04}));
    Download();
    ASSERT_EQ(Completions(), std::vector<int>{0});
    const TakenChannel taken = Take(0);
    ASSERT_EQ(taken.Values.size(), 4u);
    const double expected[] = {46.9, 21.4, -4.1, -39.2};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(taken.Values[i], expected[i], 1e-4) << i;
}

// ---------------------------------------------------------------- faults on the line

struct FaultCase {
    const char* Name;
    double Firmware;
    std::function<void(CSimLogger&)> Inject;
    Runs Gaps;   // on a completed download
    bool Completes;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c)
{
    return out << c.Name;
}

// Every download of the logger (the Download command is tried again while it sends) loses
// what the filter refuses.
void DropEveryPacketFrom(CSimLogger& logger, int number)
{
    logger.SetFrameFilter([number](SimFrame& f) { return f.Kind != ESimFrame::DownloadPacket || f.Number < number; });
}

const FaultCase FaultCases[] = {
    // 1000 samples of one channel from firmware 10: 1250 bytes in five packets; packet 1
    // holds bytes 256-511, that is the groups 51 (bytes 255-259) to 102: samples 204-411.
    {"Fw10BadChecksumIsAGap", 10.0, [](CSimLogger& l) { l.CorruptChecksum(ESimFrame::DownloadPacket, 1); },
     {{204, 411}}, true},
    {"Fw10BadChecksumOfTheLastPacket", 10.0, [](CSimLogger& l) { l.CorruptChecksum(ESimFrame::DownloadPacket, 4); },
     {{816, 999}}, true},
    {"Fw10LostPacketFails", 10.0, [](CSimLogger& l) { l.DropFrame(ESimFrame::DownloadPacket, 2); }, {}, false},
    {"Fw10DuplicatePacketFails", 10.0, [](CSimLogger& l) { l.DuplicateFrame(ESimFrame::DownloadPacket, 2); }, {},
     false},
    {"Fw10StallFails", 10.0, [](CSimLogger& l) { DropEveryPacketFrom(l, 3); }, {}, false},
    {"Fw10CutPacketFails", 10.0, [](CSimLogger& l) { l.CutFrame(100, ESimFrame::DownloadPacket, 2); }, {}, false},
    {"Fw9BadChecksumCancels", 9.0, [](CSimLogger& l) { l.CorruptChecksum(ESimFrame::DownloadPacket, 1); }, {}, false},
    {"Fw9LostPacketCancels", 9.0, [](CSimLogger& l) { l.DropFrame(ESimFrame::DownloadPacket, 1); }, {}, false},
    {"Fw9StallFails", 9.0, [](CSimLogger& l) { DropEveryPacketFrom(l, 2); }, {}, false},
    // A status that no image can be decoded with ends the download at packet 0.
    {"Fw10IntervalZeroFails", 10.0, [](CSimLogger& l) { l.State().Interval = 0; }, {}, false},
    {"Fw9IntervalZeroFails", 9.0, [](CSimLogger& l) { l.State().Interval = 0; }, {}, false},
    // Nothing logged: the logger answers with a plain status and no packet comes.
    {"Fw10NothingLoggedFails", 10.0, [](CSimLogger& l) { l.State().SensorByte = 0; }, {}, false},
};

class LineFaults : public DownloadEngine, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LineFaults, GiveAGapOrTheFailureNeverWrongValues)
{
    const FaultCase& c = GetParam();
    auto logger = std::make_shared<CSimLogger>(c.Firmware);
    FillSamples(logger->State(), T, 1000);
    AttachLogger(logger);
    c.Inject(*logger);

    Download();
    if (c.Completes) {
        ASSERT_EQ(Completions(), std::vector<int>{0});
        EXPECT_TRUE(Prompts.Messages().empty());
        ExpectChannels(ChannelRaw(logger->State()), c.Gaps);
        return;
    }
    EXPECT_TRUE(Completions().empty());
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_FAILED});
    EXPECT_EQ(Engine->GetChannelCount(), 0);
    EXPECT_EQ(Progress().back(), (Call{"ShowFetchProgress", static_cast<int>(FETCH_PROGRESS_CLOSE), 0}));
    // The parser hunts for the next frame.
    EXPECT_EQ(Engine->ReceiveState(), ReceiveStep::Hunt);
}

INSTANTIATE_TEST_SUITE_P(Download, LineFaults, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DownloadEngine, StallEndsInDownloadFailedThreeToFourSecondsAfterTheLastPacket)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    FillSamples(logger->State(), T, 1000);
    AttachLogger(logger);
    logger->StopAnsweringAfter(1);   // the first download only (no later try), and it stops after packet 2
    logger->SetFrameFilter([](SimFrame& f) { return f.Kind != ESimFrame::DownloadPacket || f.Number < 3; });

    Engine->Download();
    Clock.AdvanceUntil([&] { return Engine->FrameEntries()[FrameEntry::DownloadPacket].Calls == 3; }, 2000, 20);
    ASSERT_EQ(Engine->FrameEntries()[FrameEntry::DownloadPacket].Calls, 3u);
    Clock.Advance(2900);
    EXPECT_TRUE(Prompts.Messages().empty());
    Clock.Advance(1100);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_FAILED});
    EXPECT_TRUE(Completions().empty());
    EXPECT_FALSE(View->IsTimerArmed(TIMER_DOWNLOAD_WATCHDOG));
}

TEST_F(DownloadEngine, Firmware5CancelsTheDownloadInTheLogger)
{
    auto logger = std::make_shared<CSimLogger>(5.0);
    FillSamples(logger->State(), T, 600);
    AttachLogger(logger);
    logger->CorruptChecksum(ESimFrame::DownloadPacket, 1);
    Download();
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_FAILED});
    Clock.Advance(8000);   // the cancel is queued behind the tries of Download
    EXPECT_EQ(logger->CountHandled({0xEB, 0x92, 0x69}), 1u);
}

TEST_F(DownloadEngine, UserCancelShowsNoFailure)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    FillSamples(logger->State(), T, 1000);
    AttachLogger(logger);
    DropEveryPacketFrom(*logger, 2);
    Engine->Download();
    Clock.Advance(500);
    Engine->CancelDownloadByUser();
    Clock.Advance(8000);
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_TRUE(Completions().empty());
    EXPECT_EQ(Engine->SampleMemory().DownloadIdle, 1);
}

// ---------------------------------------------------------------- framing of the packets

TEST_F(DownloadEngine, SampleBytesThatLookLikeHeadersAreData)
{
    // 1-channel groups: 00 EB 90 05 11, then 03 ...: EB 90 05 11 03 is a header the ring
    // read resynchronises on, inside a packet whose checksum is good.
    auto logger = std::make_shared<CSimLogger>(10.0);
    FillSamples(logger->State(), T, 600);
    std::vector<WORD>& t = logger->State().Samples.Temperature;
    const std::vector<WORD> header = {0xEB, 0x90, 0x05, 0x11, 0x3FF, 0x000, 0x000, 0x000};
    for (std::size_t at : {0u, 200u, 400u})   // in packets 0, 1 and 1 (after the first's end)
        std::copy(header.begin(), header.end(), t.begin() + static_cast<std::ptrdiff_t>(at));
    AttachLogger(logger);

    Download();
    ASSERT_EQ(Completions(), std::vector<int>{0});
    ExpectChannels(ChannelRaw(logger->State()));
    // The logger's status acknowledged the Download: it was sent once.
    Clock.Advance(6000);
    EXPECT_EQ(logger->Downloads(), 1);
    // The same memory arriving again after the download ended is skipped whole: no status
    // is read out of its sample bytes.
    Bytes replay;
    for (const SimFrame& frame : logger->DownloadFrames())
        replay.insert(replay.end(), frame.Bytes.begin(), frame.Bytes.end());
    for (int i = 0; i < 2; ++i) {
        Serial.Inject(Com, replay);
        Clock.Advance(1000);
    }
    EXPECT_EQ(Engine->FrameEntries()[FrameEntry::LoggerStatus].Calls, 0u);
    EXPECT_EQ(Engine->FrameEntries()[FrameEntry::LoggerStatusLong].Calls, 1u + 1u + 2u);
    EXPECT_EQ(Completions(), std::vector<int>{0});
}

TEST_F(DownloadEngine, PacketTailsArrivingLateAreWaitedFor)
{
    // 200-byte pieces a second apart: every packet, the first (259 bytes after the status)
    // included, arrives in two reads.
    auto logger = std::make_shared<CSimLogger>(10.0);
    FillSamples(logger->State(), TH, 205);
    AttachLogger(logger);
    Serial.SetReplyChunking(Com, 200, 1000);
    Download();
    ASSERT_EQ(Completions(), std::vector<int>{0});
    EXPECT_TRUE(Prompts.Messages().empty());
    ExpectChannels(ChannelRaw(logger->State()));
    EXPECT_EQ(Engine->FrameEntries()[FrameEntry::DownloadPacket].Dropped, 0u);
}

TEST_F(DownloadEngine, RelayedPacketsCountAndReadSeventyFiveDataBytes)
{
    // Through the receiver: EB 93 packets of 75 data bytes. 100 one-channel samples are
    // 125 bytes: two packets.
    OpenAndPoll();
    CEngineInternals::Records(*Engine).Found().Receiver = 1;
    SimLoggerState s;
    FillSamples(s, T, 100);
    Receive(SimLoggerStatusFrame(SimLoggerStatusType(s, 2), SimLoggerStatusBody(s)));
    ASSERT_EQ(Engine->LoggerStatus().NumberOfSamples, 100u);
    Engine->BeginDownload();
    const std::vector<BYTE> image = SimPack10Bit(s.LoggedSamples(), false);
    ASSERT_EQ(image.size(), 125u);
    for (WORD k = 0; k < 2; ++k) {
        std::vector<BYTE> data(image.begin() + k * 75, image.begin() + std::min<std::size_t>(image.size(), k * 75 + 75));
        data.resize(75, 0);
        Bytes packet = {0xEB, 0x93, 0x00, static_cast<BYTE>(k)};
        packet.insert(packet.end(), data.begin(), data.end());
        packet.push_back(SimChecksum(packet));
        Receive(packet);
    }
    ASSERT_EQ(Completions(), std::vector<int>{0});
    EXPECT_EQ(Engine->SampleMemory().PacketTotal, 2u);
    ExpectChannels(ChannelRaw(s));
}

// ---------------------------------------------------------------- the small logger

struct SmallCase {
    const char* Name;
    BYTE FirmwareCode;       // high nibble + low nibble / 100
    std::size_t Samples;
    std::size_t JumpAtRecord;   // records from this one on are stamped later (0: none)
    std::size_t JumpIntervals;
};

std::ostream& operator<<(std::ostream& out, const SmallCase& c)
{
    return out << c.Name;
}

const SmallCase SmallCases[] = {
    {"Firmware2Records", 0x21, 170, 0, 0},              // 12-byte records, 3 packets, 2 samples in the last record
    {"Firmware1Records", 0x19, 103, 0, 0},              // 9-byte records, 2 packets
    {"StampsPlaceTheSamples", 0x21, 40, 5, 12},         // record 5 stamped 12 intervals late
};

class SmallLoggerDownloads : public DownloadEngine, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(SmallLoggerDownloads, RecordsAreDecodedWithTheirTimeStamps)
{
    const SmallCase& c = GetParam();
    auto small = std::make_shared<CSimSmallLogger>();
    SimBrisolaneState& s = small->State();
    s.FirmwareCode = c.FirmwareCode;
    s.Interval = 60;
    s.FirstSampleTime = SimDateTime{2026, 3, 8, 22, 0, 0};
    s.Samples.clear();
    for (std::size_t i = 0; i < c.Samples; ++i)
        s.Samples.push_back(static_cast<WORD>(c.FirmwareCode >= 0x20 ? 0x6000 + i * 97 : (i * 37) % 1024));
    std::vector<std::size_t> index(c.Samples);
    for (std::size_t i = 0; i < c.Samples; ++i)
        index[i] = i;
    if (c.JumpAtRecord) {
        std::vector<BYTE> image =
            SimPackBrisolaneMemory(s.Samples, s.FirstSampleTime, s.Interval, s.Firmware2OrLater());
        for (std::size_t r = c.JumpAtRecord; r * 12 < image.size(); ++r) {
            const SimDateTime stamp = SimAddSeconds(s.FirstSampleTime, static_cast<std::int64_t>((4 * r + c.JumpIntervals) * s.Interval));
            SimPutDword(image, r * 12, SimBrisolaneStamp(stamp));
        }
        small->SetMemoryImage(image);
        for (std::size_t i = c.JumpAtRecord * 4; i < c.Samples; ++i)
            index[i] = i + c.JumpIntervals;
    }
    CEngineInternals::Port(*Engine).SetBaudRate(38400);
    Attach(small);
    CEngineInternals::Records(*Engine).Found().Brisolane = 1;
    CEngineInternals::Records(*Engine).Found().Connected = 1;
    AskStatus();
    ASSERT_EQ(Engine->LoggerStatus().NumberOfSamples, c.Samples);

    Download();
    ASSERT_EQ(Completions(), std::vector<int>{0});
    EXPECT_TRUE(Prompts.Messages().empty());
    ASSERT_EQ(Engine->GetChannelCount(), 1);
    const TakenChannel taken = Take(0);
    ASSERT_EQ(taken.Values.size(), c.Samples);
    const StatusContext ctx = CEngineInternals::Context(*Engine);
    for (std::size_t i = 0; i < c.Samples; ++i) {
        ASSERT_EQ(taken.Times[i], static_cast<float>(index[i])) << i;
        ASSERT_EQ(taken.Values[i], ConvertBrisolaneRaw(ctx, 15, s.Samples[i])) << i;
    }
    EXPECT_EQ(Engine->GetStartTime(), CPreciseTime(2026, 3, 8, 22, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Download, SmallLoggerDownloads, ::testing::ValuesIn(SmallCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DownloadEngine, SmallLoggerBadPacketAbortsAndHandsNothingOn)
{
    auto small = std::make_shared<CSimSmallLogger>();
    small->State().Interval = 60;
    small->State().Samples.assign(170, 0x6500);
    // The small logger's own header inside the data of a good packet is data as well.
    small->State().Samples[10] = 0xE5A5;
    small->State().Samples[11] = 0x5A00;
    CEngineInternals::Port(*Engine).SetBaudRate(38400);
    Attach(small);
    CEngineInternals::Records(*Engine).Found().Brisolane = 1;
    CEngineInternals::Records(*Engine).Found().Connected = 1;
    AskStatus();
    small->CorruptChecksum(ESimFrame::BrisolanePacket, 1);

    Download();
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_CORRUPTED});
    EXPECT_TRUE(Completions().empty());
    EXPECT_TRUE(Take(0).Values.empty());

    // The next download is whole.
    Prompts.Log.clear();
    Download();
    ASSERT_EQ(Completions(), std::vector<int>{0});
    EXPECT_EQ(Take(0).Values.size(), 170u);
}

// ---------------------------------------------------------------- daily downloads

struct DailyCase {
    const char* Name;
    std::function<void(CSimCradle&)> Inject;
    Runs Gaps;
};

std::ostream& operator<<(std::ostream& out, const DailyCase& c)
{
    return out << c.Name;
}

// 1000 one-channel 8-bit samples from a cradle of model 1: each 8 samples are followed by
// a contact byte, so sample i lies at byte i + i / 8; 1125 bytes in packets 0-15, the last
// carrying 15 bytes. Packet 5 (bytes 370-443) holds samples 329-394; packet 15 (bytes
// 1110-1124) samples 987-999.
const DailyCase DailyCases[] = {
    {"AllPackets", nullptr, {}},
    {"LostPacketIsAGap", [](CSimCradle& c) { c.DropFrame(ESimFrame::DailyPacket, 5); }, {{329, 394}}},
    {"DamagedPacketIsAGap", [](CSimCradle& c) { c.CorruptChecksum(ESimFrame::DailyPacket, 5); }, {{329, 394}}},
    {"DuplicatePacketIsTakenOnce", [](CSimCradle& c) { c.DuplicateFrame(ESimFrame::DailyPacket, 3); }, {}},
    {"LostLastPacketEndsOnThePoll", [](CSimCradle& c) { c.DropFrame(ESimFrame::DailyPacket, 15); }, {{987, 999}}},
    {"SampleBytesThatLookLikeHeaders",
     [](CSimCradle& c) {
         // EB 90 05 11 03 and BE A5 in the data of good packets.
         std::vector<WORD>& t = c.State().DailySamples.Temperature;
         const WORD bytes[] = {0xEB, 0x90, 0x05, 0x11, 0x03, 0xBE, 0xA5};
         std::copy(std::begin(bytes), std::end(bytes), t.begin() + 100);
     },
     {}},
};

class DailyDownloads : public DownloadEngine, public ::testing::WithParamInterface<DailyCase> {};

TEST_P(DailyDownloads, GapsOnExactlyThePacketsThatDidNotArrive)
{
    const DailyCase& c = GetParam();
    auto cradle = std::make_shared<CSimCradle>(1, true);
    SimCradleState& s = cradle->State();
    s.SensorByte = T;
    s.Interval = 300;
    s.DailySamples.Temperature = Pattern(1000, 4, 256);
    Attach(cradle);
    CEngineInternals::Records(*Engine).Found().Receiver = 1;
    if (c.Inject)
        c.Inject(*cradle);

    Receive(cradle->DailyDownloadTransmission());
    Clock.AdvanceUntil([&] { return !Completions().empty(); }, 12000, 20);
    ASSERT_EQ(Completions(), std::vector<int>{1});
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(Engine->DailyDownload().DailyTotalBytes, 1125u);
    EXPECT_EQ(Engine->DailyDownload().DailyPacketCount, 15);
    EXPECT_EQ(Engine->DailyDownload().DailyLastPacketBytes, 15);
    std::vector<WORD> raw = s.DailySamples.Temperature;
    ExpectChannels({raw}, c.Gaps);
    EXPECT_EQ(Progress().front(), (Call{"ShowFetchProgress", static_cast<int>(FETCH_PROGRESS_OPEN), 15}));
    EXPECT_EQ(Progress().back(), (Call{"ShowFetchProgress", static_cast<int>(FETCH_PROGRESS_CLOSE), 0}));

    // The collection is over: the poll stops and cradle statuses are read again.
    Clock.Advance(8000);
    EXPECT_FALSE(View->IsTimerArmed(TIMER_DAILY_DOWNLOAD_POLL));
    EXPECT_EQ(Completions(), std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(Download, DailyDownloads, ::testing::ValuesIn(DailyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- cradle logs

class CradleLogging : public DownloadEngine {
protected:
    fs::path LogRoot() const { return fs::path(GetApplicationDirectory()) / "Corvanta Log Files"; }
    static std::vector<std::string> Lines(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> lines;
        std::size_t from = 0;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
            lines.push_back(text.substr(from, at - from));
            from = at + 2;
        }
        return lines;
    }
};

TEST_F(CradleLogging, StatusFramesAreLoggedPerCradleWhileCsvLoggingIsOn)
{
    OpenAndPoll();
    Settings->SummaryLogEnabled = 1;
    SimCradleState s;
    s.Model = 0;
    s.CradleId = 3;
    const BYTE type = SimCradleStatusType(0, 2);
    const std::vector<BYTE> body = SimCradleStatusBody(s, type);
    ASSERT_EQ(body.size(), 45u);
    Receive(SimCradleStatusFrame(type, body));
    s.CradleId = 17;
    Receive(SimCradleStatusFrame(type, SimCradleStatusBody(s, type)));
    // A status that fails its checksum goes to cradle ID 0.
    s.Model = 1;
    const BYTE type1 = SimCradleStatusType(1, 2);
    std::vector<BYTE> bad = SimCradleStatusBody(s, type1);
    bad.back() = static_cast<BYTE>(bad.back() + 1);
    Receive(SimCradleStatusFrame(type1, bad));

    const fs::path folder = LogRoot() / "March-09-2026 10.15";
    const std::vector<std::string> lines3 = Lines(folder / "Cradle ID 3.csv");
    ASSERT_EQ(lines3.size(), 1u);
    EXPECT_EQ(lines3[0].size() + 1, 145u);   // "10:15:00," and three characters a byte, with its line end
    EXPECT_EQ(lines3[0].substr(0, 9), "10:15:00,");
    EXPECT_EQ(lines3[0].substr(9, 6), "03 02 ");
    EXPECT_EQ(Lines(folder / "Cradle ID 17.csv").size(), 1u);
    EXPECT_EQ(Lines(folder / "Cradle ID 0.csv").size(), 1u);
    EXPECT_EQ(Lines(folder / "Cradle ID 0.csv")[0].size(), 9u + 3 * 61);
    EXPECT_TRUE(fs::exists(LogRoot() / "March-09-2026 10.15 Summary Log.csv"));
    EXPECT_EQ(Engine->FrameEntries()[FrameEntry::CradleLog].Calls, 3u);

    // Logging off: the files close; on again a minute later: a new folder.
    Settings->SummaryLogEnabled = 0;
    s.Model = 0;
    Receive(SimCradleStatusFrame(type, SimCradleStatusBody(s, type)));
    EXPECT_EQ(Engine->CradleLogs().LogActive, 0);
    EXPECT_FALSE(Engine->CradleLogs().CradleLogFileOpen[3]);
    Settings->SummaryLogEnabled = 1;
    Clock.SetNow(LocalDateTime{2026, 3, 9, 10, 16, 30, 0, 1});
    s.CradleId = 3;
    Receive(SimCradleStatusFrame(type, SimCradleStatusBody(s, type)));
    EXPECT_EQ(Lines(LogRoot() / "March-09-2026 10.16" / "Cradle ID 3.csv").size(), 1u);
    EXPECT_EQ(Lines(folder / "Cradle ID 3.csv").size(), 1u);
}

}  // namespace
