// End to end on the platform's termios serial device: the engine opens a pseudo-terminal
// through the port table, asks a simulated logger for its status, and the logger's status
// frame reaches the status decoder. Real time, kept short and bounded.
#include "logger/CommView.h"
#include "logger/LoggerPackets.h"
#include "logger/Tarsenix.h"
#include "platform/PortTable.h"
#include "platform/SerialDevice.h"
#include "sim/PortsVariable.h"
#include "sim/Pty.h"
#include "sim/PtyDeviceRunner.h"
#include "sim/QuickSettings.h"
#include "storage/Settings.h"
#include "storage/StoreTestFolder.h"
#include "sim/EngineInternals.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Bytes = std::vector<BYTE>;
constexpr int Com = 203;

// Answers Get status with a status of kind 2 (the answer to a command), 49 body bytes.
class CStatusLogger : public ISimDevice {
public:
    std::vector<BYTE> OnReceive(const BYTE* data, std::size_t size, DWORD baud) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        Received.insert(Received.end(), data, data + size);
        const Bytes request = BuildGetStatusPacket();
        if (baud != 19200 || std::search(Received.begin(), Received.end(), request.begin(), request.end()) ==
                                 Received.end())
            return {};
        Received.clear();
        // A temperature logger without samples; the other bytes count up.
        Bytes frame = {0xEB, 0x90, 0x02};
        for (int i = 0; i < 49; ++i)
            frame.push_back(static_cast<BYTE>(0x30 + i));
        frame[3 + 0] = 0x02;
        frame[3 + 10] = frame[3 + 11] = 0x00;   // no samples
        ++Answers;
        return frame;
    }
    std::mutex Lock;
    Bytes Received;
    int Answers = 0;
};

class TarsenixPtySlow : public CStoreFolderTest {
protected:
    void SetUp() override
    {
        CStoreFolderTest::SetUp();
        Ports.emplace(nullptr);
        SetSerialDevices(nullptr);
        Pty.emplace();
        Pty->RegisterAsPort(Com);
    }
    void TearDown() override
    {
        Pty.reset();
        Ports.reset();
        CStoreFolderTest::TearDown();
    }

    std::optional<CPtyPair> Pty;
    std::optional<CPortsVariable> Ports;   // CORVANTA_PORTS cleared for the test, then put back
};

TEST_F(TarsenixPtySlow, StatusFrameOfASimulatedLoggerReachesTheDecoder)
{
    auto logger = std::make_shared<CStatusLogger>();
    CPtyDeviceRunner runner(*Pty, logger);

    const std::unique_ptr<CSettings> quickSettings = MakeQuickSettings();
    CSettings& settings = *quickSettings;
    settings.ComPort = Com;
    CTarsenix engine;
    engine.SetSettings(&settings);
    CCommView view;
    engine.SetNotifyWnd(&view);

    ASSERT_TRUE(engine.IsPortAvailable(Com));
    ASSERT_TRUE(CEngineInternals::Port(engine).SetOpen(TRUE)) << engine.SerialPort().LastOpenError;
    engine.WriteBytes(BuildGetStatusPacket());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (engine.FrameEntries()[FrameEntry::LoggerStatus].Calls == 0 && std::chrono::steady_clock::now() < deadline) {
        engine.OnSerialPollTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    ASSERT_EQ(engine.FrameEntries()[FrameEntry::LoggerStatus].Calls, 1u);
    const Bytes& body = engine.FrameEntries()[FrameEntry::LoggerStatus].Last;
    ASSERT_EQ(body.size(), 49u);
    EXPECT_EQ(body.front(), 0x02);
    EXPECT_EQ(body.back(), 0x30 + 48);
    EXPECT_EQ(engine.DetectionState(), DetectionStep::TarsenixFound);
    EXPECT_EQ(engine.FrameEntries()[FrameEntry::LoggerEcho].Calls, 1u);
    EXPECT_EQ(engine.RingBytesAvailable(), 0);
    {
        std::lock_guard<std::mutex> guard(logger->Lock);
        EXPECT_EQ(logger->Answers, 1);   // one Get status, one answer
    }

    // The adapter is pulled out: the poll closes the port.
    runner.Unplug();
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (engine.SerialPort().IsOpen() && std::chrono::steady_clock::now() < gone) {
        engine.OnSerialPollTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(engine.SerialPort().IsOpen());
    EXPECT_EQ(engine.Connected(), 0);
}

} // namespace
