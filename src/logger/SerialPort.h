#pragma once
// The program's one serial line: a synchronous port on the installed serial device
// (SerialDevice.h) with the few operations the logger protocol needs. The protocol engine
// owns exactly one, as CTarsenix::SerialPort; the serial poll reads it, the engine writes
// its command packets through it and switches its speed per device kind.
//
// The port number is never an argument: every open reads CSettings::ComPort through
// Settings at that moment. The line is always 8 data bits, no parity, one stop bit, with
// no flow control; reads and writes never wait for bytes that are not there (callers read
// only what BytesWaiting has just reported).
//
// Nothing here ever waits on the line. What the device does not take at once stays in the
// port's output queue, in order, and PumpOutput (the serial poll) offers it again; a speed
// change asked for while bytes wait (in the queue or in the driver) waits in the queue
// behind them, so that they leave at the old speed. A queue that does not move for the line
// time of what waits plus a second means the device is gone (IsGone).
#include "platform/SerialDevice.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSettings;

// Line forms accepted by Open (the only form the devices speak).
constexpr BYTE SERIAL_DATA_BITS = 8;
constexpr BYTE SERIAL_NO_PARITY = 0;
constexpr BYTE SERIAL_ONE_STOP_BIT = 0;
// Access argument of Open; the port is always opened for reading and writing.
constexpr DWORD SERIAL_ACCESS_READ = 0x80000000u;
constexpr DWORD SERIAL_ACCESS_WRITE = 0x40000000u;

// Line speeds the protocol uses.
constexpr DWORD BAUD_SMALL_LOGGER_STOP = 600;
constexpr DWORD BAUD_GSM_MODEM = 9600;
constexpr DWORD BAUD_DEFAULT = 19200;
constexpr DWORD BAUD_SMALL_LOGGER = 38400;

class CSerialPort {
public:
    CSerialPort();
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Speed used by SetOpen and SetOpenRaisingDtrRts; survives closing.
    DWORD Baud = BAUD_DEFAULT;
    // The document's settings; the owner stores it before the first open. Without it no
    // port can be opened.
    CSettings* Settings = nullptr;
    // "COM%d" of the port last opened by Open (empty until then).
    std::string PortName;
    // The open line; empty while closed.
    std::unique_ptr<ISerialDevice> Handle;
    // Why the last open failed (for diagnostics; never shown).
    std::string LastOpenError;

    virtual BOOL IsOpen() const;
    // Closes an open port; nothing on a closed one. Always TRUE.
    virtual BOOL Close();
    // Opens COM<Settings->ComPort> with the data line profile: DTR on, RTS off, both
    // directions purged. FALSE when the port cannot be opened or the form is not 8N1.
    virtual BOOL Open(DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits, DWORD access);
    // The same with the modem line profile: DTR and RTS raised. Leaves PortName alone.
    virtual BOOL OpenRaisingDtrRts(DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits, DWORD access);

    // FALSE: closes an open port and returns FALSE. TRUE: TRUE at once when open; else
    // opens at Baud, 8N1, then saves the settings whether or not the open worked, and
    // returns the open's result.
    BOOL SetOpen(BOOL bOpen);
    BOOL SetOpenRaisingDtrRts(BOOL bOpen);

    // Bytes read (at most count); 0 when closed or on a read error (IsGone then tells).
    WORD Read(void* buffer, WORD count);
    // Bytes accepted (at most count): what the device took at once and what joined the
    // output queue behind it. 0 when closed or gone; fewer than count only when the queue
    // is full (OUTPUT_QUEUE_LIMIT). Never waits.
    WORD Write(const void* buffer, WORD count);
    // Writes the whole packet in pieces of at most 0xFFFF bytes when the port is open;
    // nothing otherwise. Stops at a piece the device does not take whole.
    void WriteAll(const std::vector<BYTE>& packet);
    // One turn of the output queue (called by the serial poll): offers the waiting bytes to
    // the device and applies a waiting speed change once everything before it has left the
    // queue and the driver. Sets IsGone when the queue has not moved for too long.
    void PumpOutput();
    // Bytes of the output queue the device has not taken yet.
    std::size_t OutputQueued() const;
    // The queue holds bytes or a speed change that waits for them.
    BOOL OutputWaiting() const { return Output.empty() ? FALSE : TRUE; }
    // Bytes waiting in the driver; 0 when closed or gone.
    DWORD GetBytesWaiting();
    // As GetBytesWaiting, but -1 when the device is gone (unplugged, far end closed).
    int BytesWaiting();
    // Stores the speed for the next open. On an open port it applies at once when nothing
    // waits to be sent; otherwise it waits in the output queue behind those bytes.
    void SetBaudRate(DWORD baud);
    // The speed the open line runs at now (a change may still wait in the queue).
    DWORD LineBaud() const { return CurrentLineBaud; }
    // Raises or drops DTR on the open port (modem hang-up); FALSE on a closed port.
    BOOL SetDtr(BOOL bRaise);

    // The open line reported itself gone on a read, a write or a byte count; cleared by
    // every open. The owner closes the port when it sees it.
    BOOL IsGone() const { return Gone ? TRUE : FALSE; }

    // Called after every open and every close of the line (the owner drops what it holds of
    // the stream before: its receive ring and parser state).
    std::function<void()> LineReset;

    // The most the output queue holds; a write beyond it is cut.
    static constexpr std::size_t OUTPUT_QUEUE_LIMIT = 0x10000;
    // Beyond the line time of the waiting bytes, a queue that does not move for this long
    // means the device is gone.
    static constexpr std::uint64_t OUTPUT_STALL_MARGIN_MS = 1000;

private:
    enum class LineProfile { Data, Modem };
    BOOL OpenWithProfile(DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits, LineProfile profile);

    // One piece of the output queue: bytes (Sent of them already taken), or a speed change.
    struct OutputPiece {
        std::vector<BYTE> Bytes;
        std::size_t Sent = 0;
        DWORD NewBaud = 0;   // a speed change when not 0
    };
    void ResetLine();
    void ApplyBaud(DWORD baud);
    // The time on the line of what waits (queue and driver) plus the margin.
    std::uint64_t StallLimitMs(int driverPending) const;

    bool Gone = false;
    DWORD CurrentLineBaud = 0;
    std::deque<OutputPiece> Output;
    std::size_t OutputBytes = 0;
    std::uint64_t OutputMovedMs = 0;   // when the queue last moved (or filled)
    int DriverPendingSeen = 0;         // the driver's output count at the last look
};
