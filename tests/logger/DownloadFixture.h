#pragma once
// Fixture of the download tests: the engine's records (StatusFixture), the virtual clock,
// a host that records what the downloads set off, and the test values and chunks the
// memory images and packets (sim/SimFrames.h) are built from.
#include "logger/DailyDownload.h"
#include "logger/SampleMemory.h"
#include "logger/StatusTestFixture.h"
#include "platform/VirtualClock.h"
#include "sim/SimFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace downloadtest {

using Bytes = std::vector<BYTE>;

class RecordingDownloadHost : public IDownloadHost {
public:
    struct Progress {
        WPARAM Action;
        LPARAM Value;
        bool operator==(const Progress&) const = default;
    };
    void FetchProgress(WPARAM action, LPARAM value) override { Steps.push_back({action, value}); }
    void ChannelsAllocated() override { ++Allocations; }
    void DownloadComplete(WPARAM kind, DWORD gapSamples) override
    {
        Completions.push_back(kind);
        GapSamples.push_back(gapSamples);
    }
    void ShowDownloadMessage(const std::string& text) override { Messages.push_back(text); }
    void CancelInLogger() override { ++Cancels; }
    void StopWatchdog() override { ++WatchdogStops; }
    void ResetReceiver() override { ++ReceiverResets; }
    void StopDailyPoll() override { ++PollStops; }

    std::vector<Progress> Steps;
    std::vector<WPARAM> Completions;
    std::vector<DWORD> GapSamples;   // with each completion
    std::vector<std::string> Messages;
    int Allocations = 0;
    int Cancels = 0;
    int WatchdogStops = 0;
    int ReceiverResets = 0;
    int PollStops = 0;
};

// Sensor bytes: bit 1 temperature, bit 2 humidity, bit 0 external (from firmware 10 the
// kind in bits 3 and up: 1 external temperature).
constexpr BYTE SENSORS_T = 0x02;
constexpr BYTE SENSORS_H = 0x04;
constexpr BYTE SENSORS_TH = 0x06;
constexpr BYTE SENSORS_TE = 0x0B;
constexpr BYTE SENSORS_HE = 0x0D;
constexpr BYTE SENSORS_THE = 0x0F;
constexpr BYTE SENSORS_E = 0x09;

// Raw test values of an input: a pattern over the whole 10-bit or 8-bit range.
inline std::vector<WORD> RawPattern(std::size_t n, int seed, int range)
{
    std::vector<WORD> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<WORD>((i * 37 + static_cast<std::size_t>(seed) * 101 + 11) % static_cast<std::size_t>(range));
    return v;
}

// The samples of the inputs given (an empty input is not logged) and their contact states.
inline SimSamples Samples(const std::vector<WORD>& external, const std::vector<WORD>& temperature,
                          const std::vector<WORD>& humidity, const std::vector<BYTE>& contact = {})
{
    SimSamples samples;
    samples.External = external;
    samples.Temperature = temperature;
    samples.Humidity = humidity;
    samples.Contact = contact;
    return samples;
}

// The image cut into chunks of `length` bytes, the last padded with zeros.
inline std::vector<Bytes> Chunks(const Bytes& image, std::size_t length)
{
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < image.size(); at += length) {
        Bytes chunk(image.begin() + static_cast<std::ptrdiff_t>(at),
                    image.begin() + static_cast<std::ptrdiff_t>(std::min(at + length, image.size())));
        chunk.resize(length, 0);
        chunks.push_back(chunk);
    }
    return chunks;
}

// A packet as the download handlers get it: without its header bytes (BE A5 of a daily
// download packet, E5 A5 6B of a small-logger packet).
inline Bytes WithoutHeader(const Bytes& packet, std::size_t headerLength)
{
    return Bytes(packet.begin() + static_cast<std::ptrdiff_t>(std::min(headerLength, packet.size())), packet.end());
}

class DownloadFixture : public StatusFixture {
protected:
    void SetUp() override
    {
        StatusFixture::SetUp();
        VClock.Install();
        Memory = std::make_unique<CSampleMemory>(Recorder);
    }
    void TearDown() override
    {
        Memory.reset();
        StatusFixture::TearDown();
    }

    // A logger of the long form (firmware 10 and later) with these inputs and samples.
    void LongFormLogger(BYTE sensors, DWORD samples, WORD interval = 60, double firmware = 10.0)
    {
        Logger.ShortFormat = 0;
        Logger.FirmwareVersion = firmware;
        Logger.HumidityAvailable = 1;
        Logger.NumberOfSamples = samples;
        Logger.Interval = interval;
        Logger.LastSampleTime = CPreciseTime(2026, 3, 10, 8, 30, 0);
        DecodeSensorByte(Ctx(), sensors, FALSE);
    }
    // A logger of the short or middle form (below firmware 10): 8-bit samples.
    void ShortFormLogger(BYTE sensors, WORD samples, WORD interval = 60, double firmware = 7.0)
    {
        Logger.ShortFormat = 1;
        Logger.FirmwareVersion = firmware;
        Logger.HumidityAvailable = 1;
        Logger.ShortSampleCount = samples;
        Logger.Interval = interval;
        Logger.LastSampleTime = CPreciseTime(2026, 3, 10, 8, 30, 0);
        DecodeSensorByte(Ctx(), sensors, FALSE);
    }

    // Silence on the line while the watchdog ticks.
    void Silence(std::uint64_t ms)
    {
        for (std::uint64_t t = 0; t < ms; t += 100) {
            VClock.Advance(100);
            Memory->OnWatchdogTick();
        }
    }
    float Convert(BYTE type, int raw) { return ConvertRawToValue(Ctx(), type, static_cast<short>(raw), RAW_READING); }

    const std::vector<float>& TimesOf(int channel) { return *Memory->Channels[channel].Times; }
    const std::vector<float>& ValuesOf(int channel) { return *Memory->Channels[channel].Values; }

    // The sample numbers 0 .. n - 1.
    static std::vector<float> Numbers(std::size_t n)
    {
        std::vector<float> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = static_cast<float>(i);
        return v;
    }

    CVirtualClock VClock;
    RecordingDownloadHost Recorder;
    std::unique_ptr<CSampleMemory> Memory;
};

}  // namespace downloadtest
