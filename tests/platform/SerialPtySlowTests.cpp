// The termios serial device on pseudo-terminals, reached through the port table's
// CORVANTA_PORTS override as the running program reaches a USB adapter. Real time: every
// wait is short and bounded.
#include "platform/SerialDevice.h"

#include "platform/PortTable.h"
#include "sim/PortsVariable.h"
#include "sim/Pty.h"
#include "sim/PtyDeviceRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;
// Com + 1 must stay without a path, since a test opens it to see the refusal.
constexpr int Com = 201;

// Waits (briefly, in real time) until the line holds at least count bytes or is gone.
int WaitForBytes(ISerialDevice& line, int count, int timeoutMs = 500)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int waiting = line.BytesWaiting();
    // A negative count means the line is gone and ends the wait at once. On a timeout the last
    // count is returned, which may be below the one asked for, so callers compare the result.
    while (waiting >= 0 && waiting < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        waiting = line.BytesWaiting();
    }
    return waiting;
}

Bytes ReadBytes(ISerialDevice& line, std::size_t count)
{
    Bytes result(count);
    const int got = line.Read(result.data(), result.size());
    // A gone line (-1) and an idle one (0) both give an empty result here; tests that must tell
    // them apart call Read directly.
    result.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return result;
}

Bytes EveryByteValue()
{
    Bytes all;
    for (int value = 0; value < 256; ++value)
        all.push_back(static_cast<BYTE>(value));
    return all;
}

class SerialPtySlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the pair registers itself, since clearing the variable afterwards would
        // take the registration of Com away again.
        Ports.emplace(nullptr);
        // Null selects the termios factory, in case another test left a simulated one installed.
        SetSerialDevices(nullptr);
        Pty.emplace();
        Pty->RegisterAsPort(Com);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the pair goes first, then the variable gets its
        // old value back.
        Pty.reset();
        Ports.reset();
    }

    std::unique_ptr<ISerialDevice> OpenLine(DWORD baud = 19200)
    {
        std::string error;
        auto line = SerialDevices().Open(Com, baud, &error);
        // This check does not end the test, so callers still assert the pointer before they use
        // it.
        EXPECT_TRUE(line) << error;
        return line;
    }

    // The slave's settings as the program left them (termios calls on the master reach them).
    termios LineSettings()
    {
        termios settings {};
        EXPECT_EQ(tcgetattr(Pty->MasterFd(), &settings), 0);
        return settings;
    }

    std::optional<CPtyPair> Pty;
    std::optional<CPortsVariable> Ports;   // CORVANTA_PORTS cleared for the test, then put back
};

// Answers each receive with "OK" and counts what it got, at which speeds.
class CCountingDevice : public ISimDevice {
public:
    std::vector<BYTE> OnReceive(const BYTE* data, std::size_t size, DWORD baud) override
    {
        // Both callbacks hold Lock while they change the counters. The tests read them inside the
        // runner's WithDevice instead of taking it themselves.
        std::lock_guard<std::mutex> guard(Lock);
        for (std::size_t i = 0; i < size; ++i)
            Zeros += data[i] == 0 ? 1 : 0;
        Total += size;
        LastBaud = baud;
        // The probe may come in one read with the bytes before it.
        const BYTE probe[] = {0xEB, 0x92, 0xF0, 0x6D};
        // std::search returns the end of the data when the probe is absent. Nothing is carried
        // over between calls, so a probe split across two reads would get no answer.
        if (std::search(data, data + size, std::begin(probe), std::end(probe)) != data + size)
            return {'O', 'K'};
        return {};
    }
    void OnBaudChange(DWORD baud) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        BaudChanges.push_back(baud);
    }

    std::mutex Lock;
    std::size_t Zeros = 0;
    std::size_t Total = 0;
    DWORD LastBaud = 0;
    std::vector<DWORD> BaudChanges;
};

} // namespace

TEST_F(SerialPtySlow, OverriddenPortIsPresentAndCarriesEveryByteValueBothWays)
{
    const auto present = SerialDevices().PresentPorts();
    EXPECT_NE(std::find(present.begin(), present.end(), Com), present.end());

    auto line = OpenLine();
    ASSERT_TRUE(line);
    const Bytes all = EveryByteValue();

    // Program to device: raw, so CR, LF, XON, XOFF and ^C pass untouched.
    EXPECT_EQ(line->Write(all.data(), all.size()), 256);
    // Comparing the whole sequence catches added bytes as well as lost ones, such as an LF sent
    // out as CR LF.
    EXPECT_EQ(Pty->ReadMaster(500, all.size()), all);

    // Device to program.
    ASSERT_TRUE(Pty->WriteMaster(all));
    EXPECT_EQ(WaitForBytes(*line, 256), 256);
    // Asks for 1000 with 256 waiting: Read hands over what is there and does not wait for the
    // rest.
    EXPECT_EQ(ReadBytes(*line, 1000), all);
    EXPECT_EQ(line->BytesWaiting(), 0);
    BYTE spare[4];
    EXPECT_EQ(line->Read(spare, sizeof spare), 0) << "nothing waits: 0, not gone";
}

TEST_F(SerialPtySlow, LineIsRaw8N1AndTakesEverySupportedSpeed)
{
    auto line = OpenLine(600);
    ASSERT_TRUE(line);
    termios settings = LineSettings();
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B600));
    // CSIZE is a field of several bits, so it is masked and compared as a whole.
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // No parity, one stop bit and no RTS/CTS handshake.
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // CLOCAL makes the line ignore the modem status lines, and CREAD turns the receiver on.
    EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // With these on, XON and XOFF would be swallowed as flow control, CR and LF swapped for each
    // other, and the top bit of a byte cut off.
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
    // ICANON would hold input back until a line end, ECHO would send received bytes back to the
    // device, and ISIG would turn a 0x03 into a signal.
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);

    const struct {
        DWORD Baud;
        speed_t Speed;
    } speeds[] = {{600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},    {9600, B9600},
                  {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (const auto& s : speeds) {
        EXPECT_TRUE(line->SetBaudRate(s.Baud)) << s.Baud;
        settings = LineSettings();
        EXPECT_EQ(cfgetospeed(&settings), s.Speed) << s.Baud;
        EXPECT_EQ(cfgetispeed(&settings), s.Speed) << s.Baud;
    }
    // 31250 has no termios speed constant. The loop ended at 115200, so that is the speed that
    // must still be set.
    EXPECT_FALSE(line->SetBaudRate(31250));
    settings = LineSettings();
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B115200)) << "a refused speed changes nothing";

    std::string error;
    EXPECT_FALSE(SerialDevices().Open(Com + 1, 19200, &error)) << "COM202 has no path";
    EXPECT_FALSE(error.empty());
}

TEST_F(SerialPtySlow, ModemLinesAreAcceptedAndPurgeDropsWhatWaits)
{
    auto line = OpenLine();
    ASSERT_TRUE(line);
    // A pseudo-terminal has no modem lines to read back, so only the return values are checked.
    EXPECT_TRUE(line->SetDtr(TRUE));
    EXPECT_TRUE(line->SetRts(FALSE));
    EXPECT_TRUE(line->SetDtr(FALSE));
    EXPECT_TRUE(line->SetRts(TRUE));

    ASSERT_TRUE(Pty->WriteMaster({1, 2, 3, 4}));
    // The bytes must have arrived before the purge; otherwise a zero afterwards could just mean
    // that they were late.
    ASSERT_EQ(WaitForBytes(*line, 4), 4);
    line->Purge();
    EXPECT_EQ(line->BytesWaiting(), 0);
}

TEST_F(SerialPtySlow, SecondOpenIsRefusedUntilTheFirstCloses)
{
    auto first = OpenLine();
    ASSERT_TRUE(first);
    std::string error;
    // The first line is still open here, and the refusal has to name both the cause and the port.
    EXPECT_FALSE(SerialDevices().Open(Com, 19200, &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_NE(error.find("COM201"), std::string::npos) << error;

    first.reset();
    auto again = OpenLine();
    ASSERT_TRUE(again) << "closing ends the exclusive hold";
    // A byte sent through shows that the new line works, not just that the open succeeded.
    ASSERT_TRUE(Pty->WriteMaster({0x42}));
    EXPECT_EQ(WaitForBytes(*again, 1), 1);
}

TEST_F(SerialPtySlow, ClosingTheMasterIsTheDeviceGone)
{
    auto line = OpenLine();
    ASSERT_TRUE(line);
    Pty->CloseMaster();
    // Minus one stands for a gone device, as opposed to 0 for a line with nothing waiting.
    EXPECT_EQ(line->BytesWaiting(), -1);
    BYTE buffer[8];
    EXPECT_EQ(line->Read(buffer, sizeof buffer), -1);
    const BYTE byte = 0x55;
    EXPECT_EQ(line->Write(&byte, 1), -1);
    EXPECT_FALSE(line->SetBaudRate(9600));
}

TEST_F(SerialPtySlow, AWriteTakesWhatTheLineTakesNowAndNeverWaitsForRoom)
{
    auto line = OpenLine();
    ASSERT_TRUE(line);
    // The adapter stops taking bytes, and takes them again a little later: a write that
    // waited for room would then go out whole.
    Pty->StopOutput(true);
    // Lets output go on after half a second, so that even a write that waits comes back and the
    // test fails instead of hanging.
    std::thread resume([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Pty->StopOutput(false);
    });
    const Bytes burst(4000, 0);
    const int written = line->Write(burst.data(), burst.size());
    // Joined before the checks, so the line takes bytes again by the time of the second write.
    resume.join();
    EXPECT_EQ(written, 0) << "the write waited for the line";
    // Nothing of the refused burst may turn up late, or the device would get bytes the program
    // believes unsent.
    EXPECT_TRUE(Pty->ReadMasterAvailable().empty());

    // Taking again: the same write goes at once.
    EXPECT_EQ(line->Write(burst.data(), burst.size()), 4000);
    EXPECT_EQ(Pty->ReadMaster(500, burst.size()).size(), burst.size());
    // Once the master has read the burst, none of it is left in the output queue.
    EXPECT_EQ(line->OutputPending(), 0);
}

TEST_F(SerialPtySlow, PathsThatAreNotSerialDevicesAreRefused)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path()
        / ("corvanta-not-a-tty-" + std::to_string(getpid()));
    std::ofstream(file) << "x";
    std::string error;
    // OpenSerialPath takes a path directly, without the port table. An ordinary file opens well
    // enough, so the refusal has to come from the terminal check.
    EXPECT_FALSE(OpenSerialPath(file.string(), 19200, &error));
    EXPECT_NE(error.find("not a serial device"), std::string::npos) << error;
    std::filesystem::remove(file);

    EXPECT_FALSE(OpenSerialPath("/dev/corvanta-missing-port", 19200, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    // The path is a real terminal this time; only the speed is unsupported.
    EXPECT_FALSE(OpenSerialPath(Pty->SlavePath(), 31250, &error));
}

TEST_F(SerialPtySlow, RunnerPlaysADeviceForTheProgram)
{
    // Shared with the runner, so the test can still read the counters after handing the device
    // over.
    auto device = std::make_shared<CCountingDevice>();
    CPtyDeviceRunner runner(*Pty, device);
    auto line = OpenLine();
    ASSERT_TRUE(line);

    // A 4000-byte wake-up burst reaches the device whole, then a probe is answered.
    const Bytes burst(4000, 0);
    EXPECT_EQ(line->Write(burst.data(), burst.size()), 4000);
    // Speed changes are seen between reads: let the burst arrive at 19200 first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    bool arrived = false;
    while (!arrived && std::chrono::steady_clock::now() < deadline) {
        // The burst may come in several reads, so the total is polled until it reaches 4000 or the
        // deadline passes.
        runner.WithDevice([&](ISimDevice&) { arrived = device->Total >= burst.size(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(arrived);
    // Checked before the speed change below, which would replace the recorded speed.
    runner.WithDevice([&](ISimDevice&) { EXPECT_EQ(device->LastBaud, 19200u); });
    ASSERT_TRUE(line->SetBaudRate(38400));
    const Bytes probe {0xEB, 0x92, 0xF0, 0x6D};
    EXPECT_EQ(line->Write(probe.data(), probe.size()), 4);
    ASSERT_EQ(WaitForBytes(*line, 2), 2);
    EXPECT_EQ(ReadBytes(*line, 2), (Bytes {'O', 'K'}));

    runner.WithDevice([&](ISimDevice&) {
        EXPECT_EQ(device->Zeros, 4000u);
        // 4000 burst bytes plus the 4 of the probe. The probe holds no zero, so Zeros stays at
        // 4000.
        EXPECT_EQ(device->Total, 4004u);
        EXPECT_EQ(device->LastBaud, 38400u);
        ASSERT_FALSE(device->BaudChanges.empty());
        // Just the last change is compared, which leaves open whether the opening speed was
        // reported as well.
        EXPECT_EQ(device->BaudChanges.back(), 38400u);
    });

    runner.Unplug();
    EXPECT_FALSE(runner.IsRunning());
    // Unplugging looks to the program just like a closed master: gone, not idle.
    EXPECT_EQ(line->BytesWaiting(), -1);
}
