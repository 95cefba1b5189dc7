/*
 * Runs a simulated device behind a pseudo-terminal: a worker thread polls the master, hands what
 * arrives to the device and writes its answer back, whole or in pieces. DeviceLock guards the
 * device and the chunking values and is released while an answer is written. A pipe wakes the
 * worker from its waits when it has to stop, and the worker must have been joined before the pipe
 * or the master is closed.
 */
#include "sim/PtyDeviceRunner.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

struct SpeedName {
    speed_t Speed;
    DWORD Baud;
};

constexpr SpeedName Speeds[] = {
    {B300, 300},     {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},      {B9600, 9600},
    {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
};

// Termios calls on the master reach the slave's settings: the speed the program chose.
DWORD LineBaud(int masterFd)
{
    // Gives 0 when the settings cannot be read or the speed is not in the table; Run then keeps
    // the last known speed.
    termios settings {};
    if (masterFd < 0 || tcgetattr(masterFd, &settings) != 0)
        return 0;
    const speed_t speed = cfgetospeed(&settings);
    for (const auto& entry : Speeds) {
        if (entry.Speed == speed)
            return entry.Baud;
    }
    return 0;
}

} // namespace

CPtyDeviceRunner::CPtyDeviceRunner(CPtyPair& pty, std::shared_ptr<ISimDevice> device)
    : Pty(pty), Device(std::move(device))
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe2 failed");
    WakeRead = fds[0];
    WakeWrite = fds[1];
    // Started last, since Run uses the pipe at once.
    Worker = std::thread([this] { Run(); });
}

CPtyDeviceRunner::~CPtyDeviceRunner()
{
    Stop();
    // Only after the join, as the worker polls this descriptor.
    close(WakeRead);
    close(WakeWrite);
}

void CPtyDeviceRunner::Stop()
{
    // The flag is set before the byte is written, so a worker woken by it sees the request.
    // Nothing reads the byte, so later polls on the pipe return at once as well. Do not call this
    // from a WithDevice action: the worker may be waiting for DeviceLock, and the join would not
    // end.
    StopRequested = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(WakeWrite, &byte, 1);
    if (Worker.joinable())
        Worker.join();
    Running = false;
}

void CPtyDeviceRunner::Unplug()
{
    Stop();
    Pty.CloseMaster();
}

void CPtyDeviceRunner::SetReplyChunking(std::size_t minBytes, std::size_t maxBytes, int intervalMs, std::uint32_t seed)
{
    std::lock_guard<std::mutex> guard(DeviceLock);
    ChunkMin = minBytes;
    // Keeps the maximum from falling below the minimum, so that the modulus in SendAnswer is at
    // least 1.
    ChunkMax = std::max(minBytes, maxBytes);
    ChunkIntervalMs = intervalMs;
    ChunkState = seed ? seed : 1;
}

bool CPtyDeviceRunner::SendAnswer(const std::vector<BYTE>& answer)
{
    std::size_t low = 0;
    std::size_t high = 0;
    int interval = 0;
    {
        // Copied once per answer: a change of the sizes or the pause while pieces are going out
        // applies from the next answer.
        std::lock_guard<std::mutex> guard(DeviceLock);
        low = ChunkMin;
        high = ChunkMax;
        interval = ChunkIntervalMs;
    }
    if (low == 0) {
        Pty.WriteMaster(answer);
        return true;
    }
    for (std::size_t at = 0; at < answer.size() && !StopRequested;) {
        std::size_t size = low;
        {
            std::lock_guard<std::mutex> guard(DeviceLock);
            // A small linear congruential draw: the same pieces for the same seed.
            ChunkState = ChunkState * 1103515245u + 12345u;
            // For sizes 2 to 5 and seed 1 the state becomes 1103527590, its upper half is 16838,
            // and 16838 % 4 = 2 gives a first piece of 4 bytes.
            size += (ChunkState >> 16) % (high - low + 1);
        }
        // The last piece is cut to what remains and may be shorter than the minimum.
        size = std::min(size, answer.size() - at);
        Pty.WriteMaster(std::vector<BYTE>(answer.begin() + static_cast<std::ptrdiff_t>(at),
                                          answer.begin() + static_cast<std::ptrdiff_t>(at + size)));
        at += size;
        if (at < answer.size() && interval > 0) {
            // The pause ends early when the runner is stopped.
            pollfd wake {WakeRead, POLLIN, 0};
            poll(&wake, 1, interval);
        }
    }
    return !StopRequested;
}

void CPtyDeviceRunner::WithDevice(const std::function<void(ISimDevice&)>& action)
{
    std::lock_guard<std::mutex> guard(DeviceLock);
    action(*Device);
}

void CPtyDeviceRunner::Run()
{
    DWORD baud = LineBaud(Pty.MasterFd());
    while (!StopRequested) {
        const int master = Pty.MasterFd();
        if (master < 0)
            break;
        pollfd entries[2] = {{master, POLLIN, 0}, {WakeRead, POLLIN, 0}};
        // The 20 ms limit lets a change of speed or a closed master be noticed while no data
        // comes.
        const int ready = poll(entries, 2, 20);
        if (ready < 0 && errno != EINTR)
            break;
        if (StopRequested)
            break;

        // Checked before the read, so that the device learns of a new speed before it gets the
        // bytes now waiting.
        const DWORD now = LineBaud(Pty.MasterFd());
        if (now != 0 && now != baud) {
            baud = now;
            std::lock_guard<std::mutex> guard(DeviceLock);
            Device->OnBaudChange(baud);
        }
        if (ready <= 0 || !(entries[0].revents & POLLIN))
            continue;

        const std::vector<BYTE> received = Pty.ReadMasterAvailable();
        if (received.empty())
            continue;
        std::vector<BYTE> answer;
        {
            std::lock_guard<std::mutex> guard(DeviceLock);
            answer = Device->OnReceive(received.data(), received.size(), baud);
        }
        // Called without DeviceLock, which SendAnswer takes itself; WithDevice can also get in
        // between pieces.
        if (!answer.empty() && !SendAnswer(answer))
            break;
    }
    // Also reached when the loop ends by itself, so IsRunning turns false without a call to Stop.
    Running = false;
}
