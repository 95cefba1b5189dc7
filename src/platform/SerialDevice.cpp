// The termios serial device and the default factory over the port table.
#include "platform/SerialDevice.h"

#include "platform/PortTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct SpeedEntry {
    DWORD Baud;
    speed_t Speed;
};

// Both opening a port and changing its speed look rates up here, so a rate missing from this table
// is refused before any device is touched.
constexpr SpeedEntry Speeds[] = {
    {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

bool SpeedFor(DWORD baud, speed_t* speed)
{
    for (const auto& entry : Speeds) {
        if (entry.Baud == baud) {
            *speed = entry.Speed;
            return true;
        }
    }
    return false;
}

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

std::string SystemText(int code)
{
    return std::strerror(code);
}

// Owns the descriptor from construction until it is closed in the destructor. Once Gone is set it
// is never cleared, and the calls that report a status then fail without touching the descriptor.
class CTermiosDevice : public ISerialDevice {
public:
    explicit CTermiosDevice(int fd) : Fd(fd) {}

    ~CTermiosDevice() override
    {
        // Clear the exclusive mark first: on a line that another descriptor keeps open (a
        // pseudo-terminal held by its owner) it would otherwise outlive this descriptor and
        // refuse every later open.
        ioctl(Fd, TIOCNXCL);
        flock(Fd, LOCK_UN);
        close(Fd);
    }

    BOOL SetBaudRate(DWORD baud) override
    {
        speed_t speed;
        if (Gone || !SpeedFor(baud, &speed))
            return FALSE;
        // Starting from the current settings keeps the raw 8N1 setup made by OpenSerialPath; only
        // the two speeds change.
        termios settings {};
        if (tcgetattr(Fd, &settings) != 0)
            return NoteFailure();
        cfsetispeed(&settings, speed);
        cfsetospeed(&settings, speed);
        if (tcsetattr(Fd, TCSANOW, &settings) != 0)
            return NoteFailure();
        return TRUE;
    }

    BOOL SetDtr(BOOL raise) override { return SetModemLine(TIOCM_DTR, raise); }
    BOOL SetRts(BOOL raise) override { return SetModemLine(TIOCM_RTS, raise); }

    void Purge() override
    {
        if (!Gone)
            tcflush(Fd, TCIOFLUSH);
    }

    int BytesWaiting() override
    {
        if (Gone)
            return -1;
        int count = 0;
        if (ioctl(Fd, FIONREAD, &count) != 0) {
            Gone = true;
            return -1;
        }
        // Bytes already received are reported before any hang-up, so the caller can still drain
        // them; the line is polled only when nothing waits.
        if (count > 0)
            return count;
        return HungUp() ? -1 : 0;
    }

    int Read(BYTE* buffer, std::size_t max) override
    {
        if (Gone)
            return -1;
        if (max == 0)
            return 0;
        // Repeats only when a signal interrupts the call. An empty non-blocking line gives 0, and
        // any other error marks the device as gone.
        for (;;) {
            const ssize_t count = read(Fd, buffer, max);
            // The clamp keeps a large count from turning negative in the int result, where -1
            // means gone.
            if (count > 0)
                return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), 0x7FFFFFFF));
            if (count == 0)  // raw mode with no minimum: nothing waits, or the line hung up
                return HungUp() ? -1 : 0;
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            Gone = true;
            return -1;
        }
    }

    int Write(const BYTE* data, std::size_t size) override
    {
        if (Gone)
            return -1;
        // The descriptor is non-blocking: what the driver has no room for now stays with
        // the caller, who offers it again later.
        std::size_t done = 0;
        // Goes on after a partial write until all is taken or the driver is full. If 100 bytes are
        // offered and 60 fit, the next write finds no room and the result is 60.
        while (done < size) {
            const ssize_t count = write(Fd, data + done, size - done);
            if (count > 0) {
                done += static_cast<std::size_t>(count);
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                Gone = true;
                return -1;
            }
            break;
        }
        return static_cast<int>(std::min<std::size_t>(done, 0x7FFFFFFF));
    }

    int OutputPending() override
    {
        if (Gone)
            return -1;
        int pending = 0;
        if (ioctl(Fd, TIOCOUTQ, &pending) != 0) {
            // Only the errors listed in NoteFailure mean the device is gone; with any other the
            // line merely keeps no count, so 0 is returned.
            NoteFailure();
            return Gone ? -1 : 0;
        }
        return pending > 0 ? pending : 0;
    }

private:
    // Sets or clears just the one line given, leaving the other modem lines as they are.
    BOOL SetModemLine(int line, BOOL raise)
    {
        if (Gone)
            return FALSE;
        int bits = line;
        if (ioctl(Fd, raise ? TIOCMBIS : TIOCMBIC, &bits) == 0)
            return TRUE;
        // A pseudo-terminal has no modem lines: the call is accepted as done.
        if (errno == ENOTTY || errno == EINVAL)
            return TRUE;
        return NoteFailure();
    }

    // Reads errno, so it must be called straight after the failed call, before anything else can
    // overwrite it. FALSE is returned either way; Gone is set only for errors that mean the
    // descriptor no longer reaches a device.
    BOOL NoteFailure()
    {
        if (errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF)
            Gone = true;
        return FALSE;
    }

    // The far end hung up: a USB adapter was unplugged, a pseudo-terminal's master closed.
    bool HungUp()
    {
        // A zero timeout makes this a check without waiting. The hang-up and error flags are
        // reported even though only POLLIN is requested.
        pollfd entry {Fd, POLLIN, 0};
        if (poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            Gone = true;
            return true;
        }
        return false;
    }

    int Fd;
    bool Gone = false;
};

class CTermiosFactory : public ISerialDeviceFactory {
public:
    std::unique_ptr<ISerialDevice> Open(int comNumber, DWORD baud, std::string* error) override
    {
        // Reloading on each call lets a changed port table take effect without restarting the
        // program.
        Table.Reload();
        const std::string path = Table.PathFor(comNumber);
        if (path.empty()) {
            SetError(error, PortName(comNumber) + " has no device");
            return nullptr;
        }
        std::string detail;
        auto device = OpenSerialPath(path, baud, &detail);
        if (!device)
            SetError(error, PortName(comNumber) + ": " + detail);
        return device;
    }

    std::vector<int> PresentPorts() override
    {
        Table.Reload();
        return Table.PresentPorts();
    }

private:
    CPortTable Table;
};

// Built on first use and kept until the program ends.
CTermiosFactory& TermiosFactory()
{
    static CTermiosFactory factory;
    return factory;
}

// Not owned: whoever installs a factory must keep it alive until another one or nullptr is set.
ISerialDeviceFactory* Installed = nullptr;

} // namespace

BOOL IsSupportedBaudRate(DWORD baud)
{
    speed_t speed;
    return SpeedFor(baud, &speed) ? TRUE : FALSE;
}

// The order matters: the speed is checked before opening, the path is proved to be a terminal
// before it is locked, and settings change only once the line is held exclusively, so a port in
// use elsewhere is not disturbed. The returned device owns the descriptor; each failure after the
// open closes it.
std::unique_ptr<ISerialDevice> OpenSerialPath(const std::string& path, DWORD baud, std::string* error)
{
    speed_t speed;
    if (!SpeedFor(baud, &speed)) {
        SetError(error, "unsupported speed " + std::to_string(baud) + " baud");
        return nullptr;
    }
    // O_NOCTTY keeps the line from becoming the controlling terminal, O_NONBLOCK keeps the open
    // from waiting for a carrier and makes reads and writes return at once, and O_CLOEXEC keeps
    // child programs from inheriting the port.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        SetError(error, code == EBUSY ? path + " is in use" : "cannot open " + path + ": " + SystemText(code));
        return nullptr;
    }
    auto fail = [&](const std::string& text) -> std::unique_ptr<ISerialDevice> {
        close(fd);
        SetError(error, text);
        return nullptr;
    };

    termios settings {};
    if (!isatty(fd) || tcgetattr(fd, &settings) != 0)
        return fail(path + " is not a serial device");
    // flock as well as TIOCEXCL: the exclusive mark does not stop a privileged process.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(path + " is in use");
    if (ioctl(fd, TIOCEXCL) != 0)
        return fail("cannot open " + path + " exclusively: " + SystemText(errno));

    cfmakeraw(&settings);
    // Stop bits and hardware flow control are cleared explicitly because cfmakeraw leaves them as
    // the last user set them. CLOCAL below ignores the carrier line, and CREAD enables the
    // receiver.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With both values 0 a read returns at once with 0 when nothing waits, which is why Read then
    // asks HungUp what the 0 meant.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        // Saved first, since the ioctl that lifts the exclusive mark may change errno.
        const int code = errno;
        ioctl(fd, TIOCNXCL);
        return fail("cannot set up " + path + ": " + SystemText(code));
    }
    // Drops bytes that arrived before the speed and format were set.
    tcflush(fd, TCIOFLUSH);
    return std::make_unique<CTermiosDevice>(fd);
}

ISerialDeviceFactory& SerialDevices()
{
    return Installed ? *Installed : TermiosFactory();
}

void SetSerialDevices(ISerialDeviceFactory* factory)
{
    Installed = factory;
}
