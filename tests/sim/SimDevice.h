#pragma once
// A simulated device on a serial line: it receives the bytes the program writes, at the
// line speed of the moment, and answers with the bytes it sends back (empty: no answer).
// The same device runs in-process behind CSimSerialFactory (SimSerial.h) for protocol
// tests and on a pseudo-terminal behind CPtyDeviceRunner (PtyDeviceRunner.h) for
// end-to-end runs of the real program.
#include "platform/Types.h"

#include <cstddef>
#include <vector>

class ISimDevice {
public:
    virtual ~ISimDevice() = default;
    virtual std::vector<BYTE> OnReceive(const BYTE* data, std::size_t size, DWORD baud) = 0;
    // The program changed the line speed of an open line.
    virtual void OnBaudChange(DWORD baud) { (void)baud; }
    // The program raised or dropped DTR (not seen on a pseudo-terminal, which has none).
    virtual void OnDtr(BOOL raised) { (void)raised; }
};
