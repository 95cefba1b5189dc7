#pragma once
// A pseudo-terminal pair standing in for a serial adapter. The program opens the slave
// path like any serial device; the test (or a CPtyDeviceRunner) plays the device on the
// master side. The pair keeps one descriptor of the slave open itself, in raw mode, so
// that the master stays usable while the program closes and reopens the line; closing the
// master is the adapter being pulled out.
//
// The master-side calls may come from a runner thread and the test thread at once.
#include "platform/Types.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class CPtyPair {
public:
    // Throws std::runtime_error when no pseudo-terminal can be had.
    CPtyPair();
    ~CPtyPair();
    CPtyPair(const CPtyPair&) = delete;
    CPtyPair& operator=(const CPtyPair&) = delete;

    const std::string& SlavePath() const { return Slave; }
    // -1 once the master is closed.
    int MasterFd() const;
    bool IsMasterOpen() const;

    // Writes all bytes to the master (waiting at most about a second for room); FALSE
    // when they did not all go.
    bool WriteMaster(const std::vector<BYTE>& bytes);
    // Waits up to timeoutMs for at least atLeast bytes and returns what arrived by then,
    // with whatever else was already waiting.
    std::vector<BYTE> ReadMaster(int timeoutMs, std::size_t atLeast = 1);
    // What waits on the master now, without waiting.
    std::vector<BYTE> ReadMasterAvailable();
    void CloseMaster();
    // The line stops taking what the program writes (a stuck adapter): output of the slave
    // is suspended, so writes find no room, until it is resumed.
    void StopOutput(bool stop);

    // Maps COM<com> to the slave path in CORVANTA_PORTS (keeping the other entries); the
    // destructor takes the entry out again.
    void RegisterAsPort(int com);

private:
    std::vector<BYTE> ReadLocked();

    mutable std::mutex Lock;
    int Master = -1;
    int HeldSlave = -1;
    std::string Slave;
    std::vector<int> Registered;
};
