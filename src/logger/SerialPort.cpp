#include "logger/SerialPort.h"

#include "platform/PortTable.h"
#include "storage/Settings.h"

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort()
{
    Close();
}

BOOL CSerialPort::IsOpen()
{
    return Handle ? TRUE : FALSE;
}

BOOL CSerialPort::Close()
{
    Handle.reset();
    return TRUE;
}

BOOL CSerialPort::Open(DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits, DWORD access)
{
    (void)access;  // always read and write
    return OpenWithProfile(baud, byteSize, parity, stopBits, LineProfile::Data);
}

BOOL CSerialPort::OpenRaisingDtrRts(DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits, DWORD access)
{
    (void)access;
    return OpenWithProfile(baud, byteSize, parity, stopBits, LineProfile::Modem);
}

BOOL CSerialPort::OpenWithProfile(DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits, LineProfile profile)
{
    if (IsOpen())
        Close();
    LastOpenError.clear();
    if (!Settings) {
        LastOpenError = "no settings";
        return FALSE;
    }
    const int com = Settings->ComPort;
    if (profile == LineProfile::Data)
        PortName = ::PortName(com);
    if (byteSize != SERIAL_DATA_BITS || parity != SERIAL_NO_PARITY || stopBits != SERIAL_ONE_STOP_BIT) {
        LastOpenError = "the line is always 8N1";
        return FALSE;
    }

    std::string error;
    std::unique_ptr<ISerialDevice> line = SerialDevices().Open(com, baud, &error);
    if (!line) {
        LastOpenError = error;
        return FALSE;
    }
    // Failures of the control lines and of the purge are of no consequence to the caller.
    if (profile == LineProfile::Data) {
        line->SetDtr(TRUE);
        line->SetRts(FALSE);
    } else {
        line->SetDtr(TRUE);
        line->SetRts(TRUE);
    }
    line->Purge();
    Handle = std::move(line);
    Gone = false;
    return TRUE;
}

BOOL CSerialPort::SetOpen(BOOL bOpen)
{
    if (!bOpen) {
        Close();
        return FALSE;
    }
    if (IsOpen())
        return TRUE;
    const BOOL opened = Open(Baud, SERIAL_DATA_BITS, SERIAL_NO_PARITY, SERIAL_ONE_STOP_BIT,
                             SERIAL_ACCESS_READ | SERIAL_ACCESS_WRITE);
    if (Settings)
        Settings->Save();
    return opened;
}

BOOL CSerialPort::SetOpenRaisingDtrRts(BOOL bOpen)
{
    if (!bOpen) {
        Close();
        return FALSE;
    }
    if (IsOpen())
        return TRUE;
    const BOOL opened = OpenRaisingDtrRts(Baud, SERIAL_DATA_BITS, SERIAL_NO_PARITY, SERIAL_ONE_STOP_BIT,
                                          SERIAL_ACCESS_READ | SERIAL_ACCESS_WRITE);
    if (Settings)
        Settings->Save();
    return opened;
}

WORD CSerialPort::Read(void* buffer, WORD count)
{
    if (!Handle || count == 0 || !buffer)
        return 0;
    const int got = Handle->Read(static_cast<BYTE*>(buffer), count);
    if (got < 0) {
        Gone = true;
        return 0;
    }
    return static_cast<WORD>(got > count ? count : got);
}

WORD CSerialPort::Write(const void* buffer, WORD count)
{
    if (!Handle || count == 0 || !buffer)
        return 0;
    const int written = Handle->Write(static_cast<const BYTE*>(buffer), count);
    if (written < 0) {
        Gone = true;
        return 0;
    }
    return static_cast<WORD>(written > count ? count : written);
}

int CSerialPort::BytesWaiting()
{
    if (!Handle)
        return 0;
    const int waiting = Handle->BytesWaiting();
    if (waiting < 0) {
        Gone = true;
        return -1;
    }
    return waiting;
}

DWORD CSerialPort::GetBytesWaiting()
{
    const int waiting = BytesWaiting();
    return waiting > 0 ? static_cast<DWORD>(waiting) : 0;
}

void CSerialPort::SetBaudRate(DWORD baud)
{
    Baud = baud;
    if (Handle)
        Handle->SetBaudRate(baud);
}

BOOL CSerialPort::SetDtr(BOOL bRaise)
{
    if (!Handle)
        return FALSE;
    return Handle->SetDtr(bRaise);
}
