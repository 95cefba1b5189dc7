#pragma once
// The program's one serial line: a synchronous port on the installed serial device
// (SerialDevice.h) with the few operations the logger protocol needs. The protocol engine
// owns exactly one, as CTarsenix::SerialPort; the serial poll reads it, the engine writes
// its command packets through it and switches its speed per device kind.
//
// The port number is never an argument: every open reads CSettings::ComPort through
// Settings at that moment. The line is always 8 data bits, no parity, one stop bit, with
// no flow control; reads and writes never wait for bytes that are not there (callers read
// only what BytesWaiting has just reported), and a write that the device does not take
// within its bound returns with what went.
#include "platform/SerialDevice.h"
#include "platform/Types.h"

#include <memory>
#include <string>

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

    virtual BOOL IsOpen();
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
    // Bytes the device took (at most count); 0 when closed or gone.
    WORD Write(const void* buffer, WORD count);
    // Bytes waiting in the driver; 0 when closed or gone.
    DWORD GetBytesWaiting();
    // As GetBytesWaiting, but -1 when the device is gone (unplugged, far end closed).
    int BytesWaiting();
    // Stores the speed for the next open and applies it at once to an open port.
    void SetBaudRate(DWORD baud);
    // Raises or drops DTR on the open port (modem hang-up); FALSE on a closed port.
    BOOL SetDtr(BOOL bRaise);

    // The open line reported itself gone on a read, a write or a byte count; cleared by
    // every open. The owner closes the port when it sees it.
    BOOL IsGone() const { return Gone ? TRUE : FALSE; }

private:
    enum class LineProfile { Data, Modem };
    BOOL OpenWithProfile(DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits, LineProfile profile);

    bool Gone = false;
};
