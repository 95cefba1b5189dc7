#pragma once
// The serial device under the program's serial port class: a raw 8N1 line on a COM number.
// The running program uses termios on the device path that the port table gives; protocol
// tests plug simulated devices in through the same interface.
#include "platform/Types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ISerialDevice {
public:
    virtual ~ISerialDevice() = default;
    virtual BOOL SetBaudRate(DWORD baud) = 0;
    virtual BOOL SetDtr(BOOL raise) = 0;   // a line that has no modem control (a pty) accepts it
    virtual BOOL SetRts(BOOL raise) = 0;
    virtual void Purge() = 0;              // drops what waits in both directions
    // Bytes waiting to be read; -1 when the device is gone (unplugged, far end closed).
    virtual int BytesWaiting() = 0;
    // Non-blocking; returns the count read, 0 when nothing waits, -1 when the device is gone.
    virtual int Read(BYTE* buffer, std::size_t max) = 0;
    // Non-blocking: hands the driver what it takes now and returns that count (0 when it
    // takes nothing at the moment), -1 when the device is gone. It never waits for room.
    virtual int Write(const BYTE* data, std::size_t size) = 0;
    // Bytes the driver has taken but not yet sent on the line; -1 when the device is gone.
    // A line that keeps no such count reports 0.
    virtual int OutputPending() { return 0; }
};

class ISerialDeviceFactory {
public:
    virtual ~ISerialDeviceFactory() = default;
    // Opens COM<number> exclusively at the given speed; nullptr and *error when it cannot.
    virtual std::unique_ptr<ISerialDevice> Open(int comNumber, DWORD baud, std::string* error) = 0;
    // The COM numbers whose device is present now, ascending.
    virtual std::vector<int> PresentPorts() = 0;
};

// The installed factory: the termios one unless a test set another. The termios factory
// finds the device path in the port table (PortTable.h) and re-reads CORVANTA_PORTS on
// every Open and PresentPorts.
ISerialDeviceFactory& SerialDevices();
void SetSerialDevices(ISerialDeviceFactory* factory);  // nullptr restores termios

// The line speeds the termios device offers: 600, 1200, 2400, 4800, 9600, 19200, 38400,
// 57600 and 115200.
BOOL IsSupportedBaudRate(DWORD baud);

// Opens a device path through termios as the factory does for a COM number: exclusive,
// raw 8N1 without flow control, both directions flushed. nullptr and *error when it cannot.
std::unique_ptr<ISerialDevice> OpenSerialPath(const std::string& path, DWORD baud, std::string* error);
