#pragma once
// Fixture of the download tests: the engine's records (StatusFixture), the virtual clock,
// a host that records what the downloads set off, and builders of memory images and
// packets laid out byte by byte as the loggers send them.
#include "logger/DailyDownload.h"
#include "logger/SampleMemory.h"
#include "logger/StatusTestFixture.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    void DownloadComplete(WPARAM kind) override { Completions.push_back(kind); }
    void ShowDownloadMessage(const std::string& text) override { Messages.push_back(text); }
    void CancelInLogger() override { ++Cancels; }
    void StopWatchdog() override { ++WatchdogStops; }
    void ResetReceiver() override { ++ReceiverResets; }
    void StopDailyPoll() override { ++PollStops; }

    std::vector<Progress> Steps;
    std::vector<WPARAM> Completions;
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

inline BYTE Low(int v) { return static_cast<BYTE>(v & 0xFF); }
inline BYTE High2(int v) { return static_cast<BYTE>((v >> 8) & 0x03); }

// Raw test values of an input: a pattern over the whole 10-bit or 8-bit range.
inline std::vector<int> RawPattern(std::size_t n, int seed, int range)
{
    std::vector<int> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<int>((i * 37 + static_cast<std::size_t>(seed) * 101 + 11) % static_cast<std::size_t>(range));
    return v;
}

// 10-bit images. One input: 5 bytes per 4 samples (high parts of samples 1-4 in bits 0-1,
// 2-3, 4-5, 6-7 of byte 0); two inputs: 5 bytes per 2 samples (A1 B1 A2 B2); a short last
// group keeps its width. contact: a contact byte after every 8 samples and after the last.
inline Bytes Pack10Bit(const std::vector<int>& a, const std::vector<int>* b = nullptr,
                       const std::vector<int>* contact = nullptr)
{
    Bytes image;
    const std::size_t n = a.size();
    const std::size_t perGroup = b ? 2 : 4;
    std::size_t contactFrom = 0;
    for (std::size_t first = 0; first < n; first += perGroup) {
        std::array<int, 4> slots{};
        for (std::size_t k = 0; k < perGroup && first + k < n; ++k) {
            if (b) {
                slots[2 * k] = a[first + k];
                slots[2 * k + 1] = (*b)[first + k];
            } else {
                slots[k] = a[first + k];
            }
        }
        image.push_back(static_cast<BYTE>(High2(slots[0]) | (High2(slots[1]) << 2) | (High2(slots[2]) << 4) |
                                          (High2(slots[3]) << 6)));
        for (int s : slots)
            image.push_back(Low(s));
        const std::size_t reached = std::min(first + perGroup, n);
        if (contact && (reached % 8 == 0 || reached == n)) {
            BYTE bits = 0;
            for (std::size_t k = contactFrom; k < reached; ++k)
                bits = static_cast<BYTE>(bits | (((*contact)[k] & 1) << (k - contactFrom)));
            image.push_back(bits);
            contactFrom = reached;
        }
    }
    return image;
}

// Three inputs: 4 bytes per sample (high parts external 0-1, temperature 2-3, humidity
// 4-5, contact bit 6; then the three low bytes).
inline Bytes Pack10Bit3(const std::vector<int>& external, const std::vector<int>& temperature,
                        const std::vector<int>& humidity, const std::vector<int>* contact = nullptr)
{
    Bytes image;
    for (std::size_t i = 0; i < external.size(); ++i) {
        const int c = contact ? ((*contact)[i] & 1) : 0;
        image.push_back(static_cast<BYTE>(High2(external[i]) | (High2(temperature[i]) << 2) |
                                          (High2(humidity[i]) << 4) | (c << 6)));
        image.push_back(Low(external[i]));
        image.push_back(Low(temperature[i]));
        image.push_back(Low(humidity[i]));
    }
    return image;
}

// 8-bit images: per sample the logged inputs in the order external, temperature, humidity
// (empty vectors are not logged); contactBytes: one byte of contact bits after every 8
// samples and after the last.
inline Bytes Pack8Bit(const std::vector<int>& external, const std::vector<int>& temperature,
                      const std::vector<int>& humidity, bool contactBytes = false,
                      const std::vector<int>& contact = {})
{
    Bytes image;
    const std::size_t n = std::max({external.size(), temperature.size(), humidity.size()});
    std::size_t contactFrom = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (const auto* input : {&external, &temperature, &humidity}) {
            if (!input->empty())
                image.push_back(Low((*input)[i]));
        }
        if (contactBytes && ((i + 1) % 8 == 0 || i + 1 == n)) {
            BYTE bits = 0;
            for (std::size_t k = contactFrom; k <= i; ++k)
                bits = static_cast<BYTE>(bits | (((k < contact.size() ? contact[k] : 0) & 1) << (k - contactFrom)));
            image.push_back(bits);
            contactFrom = i + 1;
        }
    }
    return image;
}

inline BYTE LowByteOfSum(const Bytes& bytes, unsigned start)
{
    unsigned sum = start;
    for (BYTE b : bytes)
        sum += b;
    return static_cast<BYTE>(sum & 0xFF);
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

// Firmware 10: number (2 bytes, high first), data, checksum over EB 93, the number and the data.
inline Bytes Fw10Packet(WORD number, const Bytes& data, bool goodChecksum = true)
{
    Bytes p{static_cast<BYTE>(number >> 8), static_cast<BYTE>(number)};
    p.insert(p.end(), data.begin(), data.end());
    BYTE sum = LowByteOfSum(p, 0xEB + 0x93);
    p.push_back(goodChecksum ? sum : static_cast<BYTE>(sum + 1));
    return p;
}

// Older firmware: number, data, checksum continuing startSum.
inline Bytes LegacyPacket(BYTE number, const Bytes& data, unsigned startSum, bool goodChecksum = true)
{
    Bytes p{number};
    p.insert(p.end(), data.begin(), data.end());
    BYTE sum = LowByteOfSum(p, startSum);
    p.push_back(goodChecksum ? sum : static_cast<BYTE>(sum ^ 0x5A));
    return p;
}

// Small logger: number, data, checksum from 0x154.
inline Bytes BrisolanePacket(BYTE number, const Bytes& data, bool goodChecksum = true)
{
    Bytes p{number};
    p.insert(p.end(), data.begin(), data.end());
    BYTE sum = LowByteOfSum(p, 0x154);
    p.push_back(goodChecksum ? sum : static_cast<BYTE>(sum + 3));
    return p;
}

// Daily download: number, 74 data bytes, checksum of BE A5 and everything before it.
inline Bytes DailyPacket(BYTE number, const Bytes& data74, bool goodChecksum = true)
{
    Bytes p{number};
    p.insert(p.end(), data74.begin(), data74.end());
    BYTE sum = LowByteOfSum(p, 0xBE + 0xA5);
    p.push_back(goodChecksum ? sum : static_cast<BYTE>(sum + 1));
    return p;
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
