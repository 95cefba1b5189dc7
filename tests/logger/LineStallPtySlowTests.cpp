// The engine on a real pseudo-terminal through the termios device whose line stops taking
// bytes (a stuck USB adapter): no call into the engine waits for the line. The search and
// the download end with their usual messages once the stuck line counts as gone. Every
// call into the engine is timed; the longest is reported (LongestEngineCallMs), not
// asserted. The virtual clock runs ten times faster than real time; a few seconds at most.
#include "logger/DetectionTestFixture.h"
#include "platform/SerialDevice.h"
#include "sim/PortsVariable.h"
#include "sim/Pty.h"
#include "sim/PtyDeviceRunner.h"
#include "sim/SimLogger.h"

#include "storage/SensorCalibration.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

constexpr int PtyCom = 215;

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The termios device with every write timed: how long the engine spends handing bytes to
// the line, apart from the rest of its work (the settings saves every open makes).
class CTimedLine : public ISerialDevice {
public:
    CTimedLine(std::unique_ptr<ISerialDevice> line, double& longest) : Line(std::move(line)), Longest(longest) {}
    BOOL SetBaudRate(DWORD baud) override { return Line->SetBaudRate(baud); }
    BOOL SetDtr(BOOL raise) override { return Line->SetDtr(raise); }
    BOOL SetRts(BOOL raise) override { return Line->SetRts(raise); }
    void Purge() override { Line->Purge(); }
    int BytesWaiting() override { return Line->BytesWaiting(); }
    int Read(BYTE* buffer, std::size_t max) override { return Line->Read(buffer, max); }
    int OutputPending() override { return Line->OutputPending(); }
    int Write(const BYTE* data, std::size_t size) override
    {
        const auto start = std::chrono::steady_clock::now();
        const int written = Line->Write(data, size);
        Longest = std::max(Longest, MsSince(start));
        return written;
    }

private:
    std::unique_ptr<ISerialDevice> Line;
    double& Longest;
};

class CTimedFactory : public ISerialDeviceFactory {
public:
    CTimedFactory(ISerialDeviceFactory& termios, double& longest) : Termios(termios), Longest(longest) {}
    std::unique_ptr<ISerialDevice> Open(int com, DWORD baud, std::string* error) override
    {
        std::unique_ptr<ISerialDevice> line = Termios.Open(com, baud, error);
        return line ? std::make_unique<CTimedLine>(std::move(line), Longest) : nullptr;
    }
    std::vector<int> PresentPorts() override { return Termios.PresentPorts(); }

private:
    ISerialDeviceFactory& Termios;
    double& Longest;
};

class LineStallPtySlow : public DetectionTest {
protected:
    void SetUp() override
    {
        DetectionTest::SetUp();
        Ports.emplace(nullptr);
        Pty.emplace();
        Pty->RegisterAsPort(PtyCom);
        Logger = std::make_shared<CSimLogger>(10.0);
        SimLoggerState& state = Logger->State();
        state.SensorByte = 0x02;
        state.Samples.Temperature = {100, 110, 120, 130, 140, 150, 160, 170};
        Runner.emplace(*Pty, Logger);
        // The termios device, not the in-process simulation.
        SetSerialDevices(nullptr);
        Timed.emplace(SerialDevices(), LongestWrite);
        SetSerialDevices(&*Timed);
        Settings->ComPort = PtyCom;
        Settings->ComPortKnown = 1;
    }
    void TearDown() override
    {
        CEngineInternals::Port(*Engine).SetOpen(FALSE);
        SetSerialDevices(nullptr);
        Runner.reset();
        Pty.reset();
        Ports.reset();
        DetectionTest::TearDown();
    }

    // When the stores were last written (a save ends with an fsync of the file).
    std::vector<std::filesystem::file_time_type> StoreTimes() const
    {
        std::vector<std::filesystem::file_time_type> times;
        for (const char* name : {CSettings::FILE_NAME, CSensorCalibration::FILE_NAME}) {
            std::error_code ec;
            times.push_back(std::filesystem::last_write_time(Home / name, ec));
        }
        return times;
    }
    // One call into the engine, timed; a call that saved a store is counted apart.
    void Call(const std::function<void()>& call)
    {
        const auto stores = StoreTimes();
        const auto start = std::chrono::steady_clock::now();
        call();
        double& longest = StoreTimes() == stores ? Longest : LongestSaving;
        longest = std::max(longest, MsSince(start));
    }
    // Advances the virtual clock 10 ms per real millisecond until done() or the limit; every
    // step (the timers it fires) is one timed call.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Call([&] { Clock.Advance(10); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Lets the answers still on their way arrive (a search that found the logger may have
    // asked it twice), a fifth of a second.
    void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            Call([&] { Clock.Advance(10); });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A search on the pseudo-terminal alone, to its end: the port offered as a candidate,
    // starting with the small-logger probe, as the port-arrival window starts it.
    bool Search()
    {
        CEngineInternals::SetCandidatePorts(*Engine, {PtyCom});
        CEngineInternals::Detection(*Engine).SetDetectionState(DetectionStep::SmallLoggerProbe);
        Call([&] { Engine->StartDetection(View.get()); });
        return RunUntil([&] { return !Engine->DetectionActive(); }, std::chrono::seconds(5));
    }

    std::optional<CPortsVariable> Ports;   // CORVANTA_PORTS cleared for the test, then put back
    std::optional<CPtyPair> Pty;
    std::shared_ptr<CSimLogger> Logger;
    std::optional<CPtyDeviceRunner> Runner;
    std::optional<CTimedFactory> Timed;
    double Longest = 0.0;         // one call into the engine that saved no store
    double LongestSaving = 0.0;   // one call that saved the settings or the calibrations
    double LongestWrite = 0.0;    // one write to the line
};

TEST_F(LineStallPtySlow, NoCallWaitsOnALineThatTakesNoBytes)
{
    // The logger answers while the line works.
    ASSERT_TRUE(Search());
    ASSERT_EQ(Engine->Connected(), 1) << Engine->StatusText();

    // Start-up search on the stuck line: the wake-up bursts wait in the port's queue until
    // the line counts as gone; the search then ends as for a removed port.
    Settle();
    Pty->StopOutput(true);
    ASSERT_TRUE(Search());
    EXPECT_EQ(Engine->StatusText(), "Tarsenix was not found");
    EXPECT_EQ(Engine->Connected(), 0);
    EXPECT_FALSE(Engine->SerialPort().IsOpen());

    // A download that meets the stuck line ends with "Download failed".
    Pty->StopOutput(false);
    ASSERT_TRUE(Search());
    ASSERT_EQ(Engine->Connected(), 1) << Engine->StatusText();
    Settle();
    Call([&] { Engine->RequestStatus(); });
    ASSERT_TRUE(RunUntil([&] { return Engine->LoggerStatus().NumberOfSamples == 8 && !Engine->DispatcherRunning(); },
                         std::chrono::seconds(3)));
    Pty->StopOutput(true);
    Call([&] { Engine->Download(); });
    ASSERT_TRUE(RunUntil([&] { return !Prompts.Messages().empty(); }, std::chrono::seconds(3)));
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"Download failed"});
    EXPECT_EQ(Engine->Connected(), 0);
    EXPECT_FALSE(Engine->SerialPort().IsOpen());
    EXPECT_TRUE(Document.Named("OnDownloadComplete").empty());

    RecordProperty("LongestEngineCallMs", std::to_string(Longest));
    RecordProperty("LongestEngineCallSavingAStoreMs", std::to_string(LongestSaving));
    RecordProperty("LongestLineWriteMs", std::to_string(LongestWrite));
    std::printf("longest call into the engine: %.2f ms (%.2f ms with a store saved); longest write to the line: "
                "%.3f ms\n",
                Longest, LongestSaving, LongestWrite);
}

}  // namespace
