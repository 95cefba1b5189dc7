// A whole logger download through the packet handlers and the memory decoders: a
// firmware-10 logger's full memory of 52,000 one-channel samples (65,000 bytes in 254
// packets), a three-channel memory of 16,000 samples, and an older logger's 16,000 8-bit
// samples. Reports the CPU time per byte on the line; at 19200 baud a byte takes 520 us
// on the line, at 38400 baud 260 us.
//
// The engine case feeds the bytes a simulated firmware-10 logger sends for its 52,000
// one-channel samples (the status, then 254 packets) through the protocol engine's receive
// ring, frame parser, packet handler and decoder, in the pieces one 20 ms poll finds at
// 19200 baud, up to the channels' values handed over to the document.
#include "BenchStatusRecords.h"
#include "logger/SampleMemory.h"

#include "logger/LoggerStatus.h"
#include "logger/SampleConversion.h"
#include "logger/Tarsenix.h"
#include "platform/VirtualClock.h"
#include "sim/EngineInternals.h"
#include "sim/QuietDocument.h"
#include "sim/SimLogger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class CQuietHost : public IDownloadHost {
public:
    void FetchProgress(WPARAM, LPARAM) override {}
    void ChannelsAllocated() override {}
    void DownloadComplete(WPARAM, DWORD) override { ++Completions; }
    void ShowDownloadMessage(const std::string&) override {}
    int Completions = 0;
};

using Engine = BenchStatusRecords;

// The packets a logger sends for a memory image of pseudo-random samples.
std::vector<std::vector<BYTE>> RecordedPackets(std::size_t imageBytes, bool current, unsigned startSum)
{
    std::vector<BYTE> image(imageBytes);
    unsigned x = 12345;
    for (BYTE& b : image) {
        x = x * 1103515245u + 12345u;
        b = static_cast<BYTE>(x >> 16);
    }
    std::vector<std::vector<BYTE>> packets;
    for (std::size_t at = 0, k = 0; at < image.size(); at += DOWNLOAD_DATA_BYTES, ++k) {
        std::vector<BYTE> p;
        unsigned sum = current ? DOWNLOAD_CHECKSUM_PRESET : startSum;
        if (current)
            p = {static_cast<BYTE>(k >> 8), static_cast<BYTE>(k)};
        else
            p = {static_cast<BYTE>(k)};
        for (std::size_t i = 0; i < DOWNLOAD_DATA_BYTES; ++i)
            p.push_back(at + i < image.size() ? image[at + i] : 0);
        for (BYTE b : p)
            sum += b;
        p.push_back(static_cast<BYTE>(sum));
        packets.push_back(std::move(p));
    }
    return packets;
}

void Download(benchmark::State& state, BYTE sensors, DWORD samples, bool current)
{
    Engine e;
    e.Logger.ShortFormat = current ? 0 : 1;
    e.Logger.FirmwareVersion = current ? 10.0 : 7.0;
    e.Logger.HumidityAvailable = 1;
    e.Logger.Interval = 60;
    e.Logger.NumberOfSamples = samples;
    e.Logger.ShortSampleCount = static_cast<WORD>(samples);
    DecodeSensorByte(e.Ctx(), sensors, FALSE);
    const std::size_t imageBytes =
        current ? CSampleMemory::TenBitImageBytes(e.Logger.ChannelCount, samples, FALSE) : e.Logger.ChannelCount * samples;
    const auto packets = RecordedPackets(imageBytes, current, 0x200);
    std::size_t lineBytes = 0;
    for (const auto& p : packets)
        lineBytes += p.size() + (current ? 2 : 51);   // the header, or the status frame before an older packet

    CQuietHost host;
    CSampleMemory memory(host);
    const StatusContext ctx = e.Ctx();
    for (auto _ : state) {
        memory.BeginDownload();
        for (const auto& p : packets) {
            if (current)
                memory.OnDownloadPacket(ctx, p);
            else
                memory.OnDownloadPacketLegacy(ctx, 0x200, p, FALSE);
        }
        benchmark::DoNotOptimize(memory.Channels[0].Values);
    }
    if (host.Completions != static_cast<int>(state.iterations()))
        state.SkipWithError("a download did not complete");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lineBytes));
    state.counters["line_bytes"] = static_cast<double>(lineBytes);
    state.counters["cpu_ns_per_byte"] =
        benchmark::Counter(static_cast<double>(state.iterations() * lineBytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The line bytes of the simulated logger's download.
std::vector<BYTE> RecordedLine(DWORD samples)
{
    CSimLogger logger(10.0);
    SimLoggerState& s = logger.State();
    s.SensorByte = 0x02;
    s.Samples.Temperature.resize(samples);
    unsigned x = 777;
    for (WORD& v : s.Samples.Temperature) {
        x = x * 1103515245u + 12345u;
        v = static_cast<WORD>((x >> 16) % 1024);
    }
    std::vector<BYTE> line;
    for (const SimFrame& frame : logger.DownloadFrames())
        line.insert(line.end(), frame.Bytes.begin(), frame.Bytes.end());
    return line;
}

// Counts the downloads handed over whole: one channel of 52,000 values.
class CCompletionCount : public CQuietDocument {
public:
    void OnDownloadComplete(DownloadCompleteInfo& download) override
    {
        if (!download.Channels.empty() && download.Channels[0] && download.Channels[0]->Values &&
            download.Channels[0]->Values->size() == 52000)
            ++Completions;
        benchmark::DoNotOptimize(download.Channels);
    }
    std::int64_t Completions = 0;
};

void EngineFw10OneChannel52000(benchmark::State& state)
{
    // The engine reads its calibration and sensor files from the program folder.
    const auto home = std::filesystem::temp_directory_path() / ("corvanta-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("CORVANTA_HOME", home.c_str(), 1);

    const std::vector<BYTE> line = RecordedLine(52000);
    constexpr std::size_t PollBytes = 38;   // one 20 ms poll at 19200 baud
    // The clock stands still: the download's watchdog never runs out.
    CVirtualClock clock;
    clock.Install();
    CCompletionCount document;
    CCommView view(&document);
    CTarsenix engine;
    engine.SetNotifyWnd(&view);
    CEngineInternals::Records(engine).Found().Tarsenix = 1;
    CSampleMemory& memory = CEngineInternals::Memory(engine);
    CReceiveRing& ring = CEngineInternals::Ring(engine);
    for (auto _ : state) {
        memory.BeginDownload();
        CEngineInternals::SetReceiveState(engine, ReceiveStep::Hunt, 1);
        for (std::size_t at = 0; at < line.size(); at += PollBytes) {
            const std::size_t take = std::min(PollBytes, line.size() - at);
            ring.Write(std::span<const BYTE>(line.data() + at, take));
            engine.ParseAvailable();
        }
    }
    if (static_cast<benchmark::IterationCount>(document.Completions) != state.iterations())
        state.SkipWithError("a download did not complete");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
    state.counters["line_bytes"] = static_cast<double>(line.size());
    state.counters["cpu_ns_per_byte"] = benchmark::Counter(static_cast<double>(state.iterations() * line.size()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(home);
}

void Fw10OneChannel52000(benchmark::State& s) { Download(s, 0x02, 52000, true); }
void Fw10ThreeChannels16000(benchmark::State& s) { Download(s, 0x0F, 16000, true); }
void OlderOneChannel16000(benchmark::State& s) { Download(s, 0x02, 16000, false); }

}  // namespace

BENCHMARK(EngineFw10OneChannel52000)->Unit(benchmark::kMillisecond);
BENCHMARK(Fw10OneChannel52000)->Unit(benchmark::kMillisecond);
BENCHMARK(Fw10ThreeChannels16000)->Unit(benchmark::kMillisecond);
BENCHMARK(OlderOneChannel16000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
