#pragma once
// In-process serial lines for protocol tests. Each COM number is a port that can be
// present or absent, held by another program, or unplugged. A port either has a simulated
// device attached (what the program writes goes to the device, and the device's answer
// waits to be read) or is raw: the test pushes bytes in with Inject and takes what the
// program wrote with TakeWritten (recorded with a device attached as well).
//
// Like a real line: opening purges what waited, raises DTR and RTS, and fails while the
// port is open elsewhere; closing drops DTR and RTS. OnDtr and OnBaudChange reach the
// device for the program's own SetDtr and SetBaudRate calls only. Answers become readable
// after the port's reply delay (0 by default) on Clock().MonotonicMs(), so with the virtual
// clock installed they arrive as the clock is advanced.
#include "platform/SerialDevice.h"
#include "sim/SimDevice.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSimSerialFactory : public ISerialDeviceFactory {
public:
    CSimSerialFactory() = default;
    ~CSimSerialFactory() override;
    CSimSerialFactory(const CSimSerialFactory&) = delete;
    CSimSerialFactory& operator=(const CSimSerialFactory&) = delete;

    // Installs itself as the serial-device factory; the destructor restores termios.
    void Install();

    // Attaches a device to the port and makes the port present.
    void Attach(int com, std::shared_ptr<ISimDevice> device);
    // Takes the device off the port (raw again).
    void Detach(int com);
    void SetPresent(int com, bool present);
    // The adapter is pulled out: an open line reports gone (-1) from now on, the port is
    // absent until SetPresent(com, true), and what waited to be read is lost.
    void Unplug(int com);
    // Another program holds the port: Open fails.
    void SetBusy(int com, bool busy);
    // Answers of the device become readable this long after the write.
    void SetReplyDelay(int com, std::uint64_t ms);
    // Answers arrive in pieces of chunkBytes, the first after the reply delay and each
    // further one intervalMs after the one before (0 bytes: whole, as by default).
    void SetReplyChunking(int com, std::size_t chunkBytes, std::uint64_t intervalMs);

    // A line that stops taking bytes (a stuck adapter): writes take nothing until it takes
    // again. With a limit, each write takes at most that many bytes (0: no limit).
    void SetTakesBytes(int com, bool takes);
    void SetBytesPerWrite(int com, std::size_t limit);
    // What the driver reports it still holds for the line (the program waits for 0 before a
    // speed change).
    void SetDriverOutput(int com, int pending);
    // Writes the program offered to the line, and those that found it taking nothing.
    int WriteCalls(int com) const;
    int RefusedWrites(int com) const;

    // Bytes that arrive for the program now (the port need not have a device).
    void Inject(int com, const std::vector<BYTE>& bytes);
    // What the program wrote to the port since the last call.
    std::vector<BYTE> TakeWritten(int com);

    bool IsOpen(int com) const;
    bool IsPresent(int com) const;
    DWORD Baud(int com) const;   // the speed of the open line, or of the last one
    BOOL Dtr(int com) const;
    BOOL Rts(int com) const;
    int OpenCount(int com) const;   // successful opens so far
    int PurgeCount(int com) const;  // Purge calls so far (opens not counted)

    // ISerialDeviceFactory
    std::unique_ptr<ISerialDevice> Open(int comNumber, DWORD baud, std::string* error) override;
    std::vector<int> PresentPorts() override;

    struct Chunk {
        std::uint64_t ReadyAt = 0;
        std::vector<BYTE> Bytes;
        std::size_t Offset = 0;
    };
    struct Port {
        bool Present = false;
        bool Busy = false;
        bool Open = false;
        unsigned Generation = 0;   // a line opened under an older generation is gone
        DWORD Baud = 0;
        BOOL Dtr = FALSE;
        BOOL Rts = FALSE;
        int OpenCount = 0;
        int PurgeCount = 0;
        std::uint64_t ReplyDelay = 0;
        std::size_t ChunkBytes = 0;
        std::uint64_t ChunkIntervalMs = 0;
        bool TakesBytes = true;
        std::size_t BytesPerWrite = 0;
        int DriverOutput = 0;
        int WriteCalls = 0;
        int RefusedWrites = 0;
        std::shared_ptr<ISimDevice> Device;
        std::deque<Chunk> Incoming;
        std::vector<BYTE> Written;

        void Queue(std::vector<BYTE> bytes, std::uint64_t readyAt);
    };

private:
    Port& At(int com);
    const Port* Find(int com) const;

    std::map<int, std::shared_ptr<Port>> Ports;
    bool Installed = false;
};
