// One download on a real pseudo-terminal through the termios device: a simulated logger of
// firmware 10 sends its memory, the engine's poll and parser take it in as the bytes cross
// the line, and the channels hold the logger's samples. The virtual clock is advanced in
// small steps while real time passes; a few seconds at most.
#include "logger/EngineFixture.h"
#include "logger/SampleConversion.h"
#include "platform/SerialDevice.h"
#include "sim/Pty.h"
#include "sim/PtyDeviceRunner.h"
#include "sim/SimLogger.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int PtyCom = 214;

class DownloadPtySlow : public EngineTest {
protected:
    // Advances the virtual clock 10 ms per real millisecond until done() or the deadline.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Clock.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

TEST_F(DownloadPtySlow, Firmware10MemoryCrossesTheLineIntact)
{
    CPtyPair pty;
    pty.RegisterAsPort(PtyCom);
    auto logger = std::make_shared<CSimLogger>(10.0);
    SimLoggerState& s = logger->State();
    s.SensorByte = 0x06;   // temperature and humidity: 600 samples are 1500 bytes, six packets
    for (std::size_t i = 0; i < 600; ++i) {
        s.Samples.Temperature.push_back(static_cast<WORD>((i * 37 + 11) % 1024));
        s.Samples.Humidity.push_back(static_cast<WORD>((i * 53 + 7) % 1024));
    }
    CPtyDeviceRunner runner(pty, logger);
    SetSerialDevices(nullptr);   // the termios device, not the in-process simulation

    Settings->ComPort = PtyCom;
    ASSERT_TRUE(CEngineInternals::Port(*Engine).SetOpen(TRUE)) << Engine->SerialPort().LastOpenError;
    CEngineInternals::Detection(*Engine).SetCurrentPort(PtyCom);
    ASSERT_TRUE(Engine->ArmTimer(TIMER_SERIAL_POLL));
    CEngineInternals::Records(*Engine).Found().Tarsenix = 1;
    CEngineInternals::Records(*Engine).Found().Connected = 1;

    Engine->AddGetStatus();
    ASSERT_TRUE(Engine->SendCommandList(FALSE));
    ASSERT_TRUE(RunUntil([&] { return Engine->CommandQueue().empty(); }, std::chrono::seconds(3)));
    ASSERT_EQ(Engine->LoggerStatus().NumberOfSamples, 600u);

    Engine->Download();
    ASSERT_TRUE(RunUntil([&] { return !Document.Named("OnDownloadComplete").empty() || !Prompts.Messages().empty(); },
                         std::chrono::seconds(5)));
    EXPECT_EQ(Document.Named("OnDownloadComplete"), (std::vector<CRecordingDocument::Call>{{"OnDownloadComplete", 0}}));
    EXPECT_TRUE(Prompts.Messages().empty());

    // The channels as the download-complete event handed them over.
    ASSERT_EQ(Engine->GetChannelCount(), 2);
    ASSERT_EQ(Document.Downloads.size(), 1u);
    ASSERT_EQ(Document.Downloads[0].Channels.size(), 2u);
    const std::vector<WORD>* raw[] = {&s.Samples.Temperature, &s.Samples.Humidity};
    for (short c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(Document.Downloads[0].Channels[static_cast<std::size_t>(c)]);
        const ChannelInfo& info = *Document.Downloads[0].Channels[static_cast<std::size_t>(c)];
        ASSERT_TRUE(info.Values && info.Times);
        ASSERT_EQ(info.Values->size(), 600u);
        EXPECT_TRUE(info.Gaps.empty());
        const BYTE type = Engine->LoggerStatus().ChannelSensorTypes[c];
        for (std::size_t i = 0; i < 600; ++i) {
            ASSERT_EQ((*info.Times)[i], static_cast<float>(i));
            ASSERT_EQ((*info.Values)[i], Engine->ConvertRawToValue(type,
                                                           static_cast<short>((*raw[c])[i]), RAW_READING));
        }
    }
    CEngineInternals::Port(*Engine).SetOpen(FALSE);
    runner.Stop();
}

}  // namespace
