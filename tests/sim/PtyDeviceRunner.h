#pragma once
// Plays a simulated device on the master side of a pseudo-terminal, in a background
// thread: what the program writes to the slave goes to the device, its answers go back.
// The line speed the program set on the slave is passed with each receive, and a change
// of it reaches OnBaudChange. The runner stops (and joins) on Stop or destruction, and by
// itself once the master is closed.
//
// Like the in-process line (CSimSerialFactory::SetReplyChunking), answers can go out in
// pieces with a pause between them, as a USB adapter's latency delivers them; junk between
// answers comes from the device itself (CSimDeviceBase::SetJunkBeforeEveryReply).
#include "sim/Pty.h"
#include "sim/SimDevice.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CPtyDeviceRunner {
public:
    CPtyDeviceRunner(CPtyPair& pty, std::shared_ptr<ISimDevice> device);
    ~CPtyDeviceRunner();
    CPtyDeviceRunner(const CPtyDeviceRunner&) = delete;
    CPtyDeviceRunner& operator=(const CPtyDeviceRunner&) = delete;

    void Stop();
    bool IsRunning() const { return Running.load(); }
    // Runs action with the device while the runner does not use it (to read or change the
    // device's state from the test thread).
    void WithDevice(const std::function<void(ISimDevice&)>& action);
    // The adapter is pulled out: stops the runner, then closes the master.
    void Unplug();
    // Answers go out in pieces of minBytes to maxBytes (drawn with the seed), each piece
    // intervalMs after the one before; 0 bytes: whole, as by default.
    void SetReplyChunking(std::size_t minBytes, std::size_t maxBytes, int intervalMs, std::uint32_t seed = 1);

private:
    void Run();
    // Writes an answer to the master, in pieces when chunking is set; false when stopped.
    bool SendAnswer(const std::vector<BYTE>& answer);

    CPtyPair& Pty;
    std::shared_ptr<ISimDevice> Device;
    std::mutex DeviceLock;
    std::size_t ChunkMin = 0;   // chunking, guarded by DeviceLock
    std::size_t ChunkMax = 0;
    int ChunkIntervalMs = 0;
    std::uint32_t ChunkState = 1;
    std::atomic<bool> StopRequested {false};
    std::atomic<bool> Running {true};
    int WakeRead = -1;
    int WakeWrite = -1;
    std::thread Worker;
};
