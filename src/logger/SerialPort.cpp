/*
 * Holds one serial line open and puts an output queue between its callers and the device, so that
 * sending does not wait. Write offers bytes to the device directly while the queue is empty and
 * queues what is left over. PumpOutput, called again and again, offers the queue to the device and
 * carries out the speed changes waiting in it. OutputBytes counts the unsent bytes held in Output,
 * so the two must change together. A negative count from a read, a write or the pump sets Gone,
 * which stops further output until the next successful open; closing the line is left to the
 * owner.
 */
#include "logger/SerialPort.h"

#include "platform/Clock.h"
#include "platform/PortTable.h"
#include "storage/Settings.h"

#include <algorithm>

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort()
{
    // On a port still open this runs LineReset, so whatever that callback refers to must outlive
    // this object.
    Close();
}

BOOL CSerialPort::IsOpen() const
{
    return Handle ? TRUE : FALSE;
}

BOOL CSerialPort::Close()
{
    if (!Handle)
        return TRUE;
    // The handle goes first, so LineReset already finds the port closed. Waiting bytes and speed
    // changes are dropped, not flushed.
    Handle.reset();
    Output.clear();
    OutputBytes = 0;
    ResetLine();
    return TRUE;
}

void CSerialPort::ResetLine()
{
    // Calling an empty std::function would throw, so an owner that sets no callback is passed
    // over.
    if (LineReset)
        LineReset();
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
    // The old line is given up before anything is checked, so a failed reopen leaves the port
    // closed.
    if (IsOpen())
        Close();
    LastOpenError.clear();
    if (!Settings) {
        LastOpenError = "no settings";
        return FALSE;
    }
    const int com = Settings->ComPort;
    // Set before the form check and the open, so the name is there even when the attempt fails.
    if (profile == LineProfile::Data)
        PortName = ::PortName(com);
    if (byteSize != SERIAL_DATA_BITS || parity != SERIAL_NO_PARITY || stopBits != SERIAL_ONE_STOP_BIT) {
        LastOpenError = "the line is always 8N1";
        return FALSE;
    }

    std::string error;
    // The line stays local until its control lines are set and it is purged; a failed open
    // therefore leaves the queue alone and does not run LineReset.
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
    CurrentLineBaud = baud;
    Output.clear();
    OutputBytes = 0;
    DriverPendingSeen = 0;
    ResetLine();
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
    // An open line keeps the profile it was opened with: RTS is not raised here on a port opened
    // by SetOpen.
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

void CSerialPort::WriteAll(const std::vector<BYTE>& packet)
{
    if (!IsOpen())
        return;
    std::size_t done = 0;
    while (done < packet.size()) {
        // Write counts in a WORD, so 70000 bytes go as 65535 and then 4465. If the device takes
        // nothing, the first piece leaves room for one byte in the queue, the second is cut to it
        // and the loop ends.
        const WORD chunk = static_cast<WORD>(std::min<std::size_t>(packet.size() - done, 0xFFFF));
        const WORD written = Write(packet.data() + done, chunk);
        if (written < chunk)
            return;  // the device did not take it all within its bound
        done += written;
    }
}

WORD CSerialPort::Write(const void* buffer, WORD count)
{
    if (!Handle || Gone || count == 0 || !buffer)
        return 0;
    const BYTE* bytes = static_cast<const BYTE*>(buffer);
    std::size_t taken = 0;
    // Offered directly only when nothing waits; otherwise new bytes would overtake older ones or a
    // pending speed change.
    if (Output.empty()) {
        const int written = Handle->Write(bytes, count);
        if (written < 0) {
            Gone = true;
            return 0;
        }
        taken = std::min<std::size_t>(static_cast<std::size_t>(written), count);
        if (taken == count)
            return count;
        OutputMovedMs = Clock().MonotonicMs();   // the wait of the queue starts now
    }
    // Behind what already waits: the order on the line is the order of the writes.
    const std::size_t room = OUTPUT_QUEUE_LIMIT > OutputBytes ? OUTPUT_QUEUE_LIMIT - OutputBytes : 0;
    const std::size_t queued = std::min<std::size_t>(count - taken, room);
    if (queued > 0) {
        // Bytes may join the last piece even when it is partly sent, because Sent counts from its
        // front. After a speed change they need a piece of their own, or they would leave at the
        // old speed.
        if (Output.empty() || Output.back().NewBaud != 0)
            Output.emplace_back();
        std::vector<BYTE>& tail = Output.back().Bytes;
        tail.insert(tail.end(), bytes + taken, bytes + taken + queued);
        OutputBytes += queued;
    }
    return static_cast<WORD>(taken + queued);
}

std::size_t CSerialPort::OutputQueued() const
{
    return OutputBytes;
}

std::uint64_t CSerialPort::StallLimitMs(int driverPending) const
{
    // Ten bits a byte on an 8N1 line.
    const std::uint64_t bytes = OutputBytes + static_cast<std::uint64_t>(std::max(driverPending, 0));
    const std::uint64_t baud = CurrentLineBaud ? CurrentLineBaud : BAUD_DEFAULT;
    // 1920 waiting bytes at 19200 baud take 1920 * 10 * 1000 / 19200 = 1000 ms, so the limit is
    // 2000 ms with the margin.
    return bytes * 10 * 1000 / baud + OUTPUT_STALL_MARGIN_MS;
}

void CSerialPort::PumpOutput()
{
    if (!Handle || Gone || Output.empty())
        return;
    bool moved = false;
    while (!Output.empty()) {
        OutputPiece& piece = Output.front();
        if (piece.NewBaud != 0) {
            // The bytes before the change must have left the driver too.
            const int pending = Handle->OutputPending();
            if (pending < 0) {
                Gone = true;
                return;
            }
            // Leaves the loop but not the method: the stall test below still has to run while the
            // driver drains.
            if (pending > 0)
                break;
            ApplyBaud(piece.NewBaud);
            Output.pop_front();
            moved = true;
            continue;
        }
        const std::size_t left = piece.Bytes.size() - piece.Sent;
        const int written = Handle->Write(piece.Bytes.data() + piece.Sent, left);
        if (written < 0) {
            Gone = true;
            return;
        }
        const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(written), left);
        if (taken > 0) {
            moved = true;
            piece.Sent += taken;
            OutputBytes -= taken;
        }
        // A piece taken only in part means the device is full for now, so the rest waits for the
        // next call.
        if (piece.Sent < piece.Bytes.size())
            break;
        Output.pop_front();
    }
    const std::uint64_t now = Clock().MonotonicMs();
    if (Output.empty()) {
        OutputMovedMs = now;
        return;
    }
    const int pending = Handle->OutputPending();
    if (pending < 0) {
        Gone = true;
        return;
    }
    // The driver sending what it holds counts as movement while a speed change waits on it.
    if (pending < DriverPendingSeen)
        moved = true;
    // Stored on each look, so the next turn compares with the latest count and not with the
    // highest one.
    DriverPendingSeen = pending;
    if (moved)
        OutputMovedMs = now;
    else if (now - OutputMovedMs > StallLimitMs(pending))
        Gone = true;   // the device takes nothing: the owner closes the port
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
    if (!Handle)
        return;
    if (Output.empty()) {
        const int pending = Handle->OutputPending();
        if (pending <= 0) {
            ApplyBaud(baud);
            return;
        }
        // The driver still sends at the old speed; the change waits for the next poll.
        OutputMovedMs = Clock().MonotonicMs();
        DriverPendingSeen = pending;
    }
    // A change still waiting with nothing behind it is replaced by this one.
    if (!Output.empty() && Output.back().NewBaud != 0) {
        // Asking for 600 and then 38400 with no bytes in between applies only 38400.
        Output.back().NewBaud = baud;
        return;
    }
    OutputPiece change;
    // NewBaud 0 marks a piece of bytes, so only a nonzero speed can wait as a change.
    change.NewBaud = baud;
    Output.push_back(std::move(change));
}

void CSerialPort::ApplyBaud(DWORD baud)
{
    // Callers have already checked Handle. CurrentLineBaud follows the line and not the request,
    // because StallLimitMs times the waiting bytes with it.
    Handle->SetBaudRate(baud);
    CurrentLineBaud = baud;
}

BOOL CSerialPort::SetDtr(BOOL bRaise)
{
    if (!Handle)
        return FALSE;
    return Handle->SetDtr(bRaise);
}
