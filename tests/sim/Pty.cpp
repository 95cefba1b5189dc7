/*
 * Makes a pseudo-terminal pair, moves bytes on its master side and can enter its slave in the port
 * table's environment variable. The constructor sets both ends up or throws with neither left
 * open; afterwards only CloseMaster changes the descriptors, leaving -1 behind. Threads share
 * them, so they are used under Lock, except that ReadMaster waits on a copy outside it. The port
 * entries live in the process environment, which Lock does not guard.
 */
#include "sim/Pty.h"

#include "platform/PortTable.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

// Builds the list form of the variable in ascending port order: {3: /dev/pts/4, 7: /dev/pts/5}
// becomes "3=/dev/pts/4,7=/dev/pts/5".
std::string JoinOverrides(const std::map<int, std::string>& entries)
{
    std::string text;
    for (const auto& [com, path] : entries) {
        if (!text.empty())
            text += ',';
        text += std::to_string(com) + "=" + path;
    }
    return text;
}

std::map<int, std::string> CurrentOverrides()
{
    const char* text = std::getenv(CPortTable::EnvironmentVariable);
    return CPortTable::ParseOverrides(text ? text : "");
}

void StoreOverrides(const std::map<int, std::string>& entries)
{
    // With no entries left the variable is removed rather than set to an empty text.
    if (entries.empty())
        unsetenv(CPortTable::EnvironmentVariable);
    else
        setenv(CPortTable::EnvironmentVariable, JoinOverrides(entries).c_str(), 1);
}

} // namespace

CPtyPair::CPtyPair()
{
    Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Master < 0)
        throw std::runtime_error(std::string("posix_openpt: ") + std::strerror(errno));
    char name[128] = {};
    if (grantpt(Master) != 0 || unlockpt(Master) != 0 || ptsname_r(Master, name, sizeof name) != 0) {
        // Saved first, as close may overwrite errno before the message is built.
        const int code = errno;
        close(Master);
        throw std::runtime_error(std::string("pseudo-terminal set-up: ") + std::strerror(code));
    }
    Slave = name;
    // ReadLocked reads until nothing is left and WriteMaster polls for room with a deadline; a
    // blocking master would hang both while they hold Lock.
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);

    HeldSlave = open(Slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (HeldSlave < 0) {
        const int code = errno;
        // The destructor does not run for a constructor that throws, so the master has to be
        // closed here.
        close(Master);
        throw std::runtime_error("cannot open " + Slave + ": " + std::strerror(code));
    }
    termios settings {};
    if (tcgetattr(HeldSlave, &settings) == 0) {
        // Raw mode turns off echo, line editing and newline translation, which would alter binary
        // frames or send them back to the master.
        cfmakeraw(&settings);
        tcsetattr(HeldSlave, TCSANOW, &settings);
    }
}

CPtyPair::~CPtyPair()
{
    CloseMaster();
    if (!Registered.empty()) {
        auto entries = CurrentOverrides();
        for (int com : Registered) {
            const auto found = entries.find(com);
            // An entry that has since been pointed at another path belongs to someone else and
            // stays.
            if (found != entries.end() && found->second == Slave)
                entries.erase(found);
        }
        StoreOverrides(entries);
    }
}

int CPtyPair::MasterFd() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Master;
}

bool CPtyPair::IsMasterOpen() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Master >= 0;
}

void CPtyPair::StopOutput(bool stop)
{
    std::lock_guard<std::mutex> guard(Lock);
    if (HeldSlave >= 0)
        tcflow(HeldSlave, stop ? TCOOFF : TCOON);
}

void CPtyPair::CloseMaster()
{
    std::lock_guard<std::mutex> guard(Lock);
    if (Master >= 0) {
        close(Master);
        Master = -1;
    }
    // The held slave goes too, so that this object keeps neither end alive. A second call finds -1
    // in both and does nothing.
    if (HeldSlave >= 0) {
        close(HeldSlave);
        HeldSlave = -1;
    }
}

bool CPtyPair::WriteMaster(const std::vector<BYTE>& bytes)
{
    std::lock_guard<std::mutex> guard(Lock);
    using Steady = std::chrono::steady_clock;
    // One deadline covers the whole buffer, not each piece. Lock is held throughout, so other
    // master calls, CloseMaster included, can wait that long.
    const auto deadline = Steady::now() + std::chrono::seconds(1);
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (Master < 0)
            return false;
        const ssize_t count = write(Master, bytes.data() + done, bytes.size() - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // Reached when the terminal has no room: waits for POLLOUT for the time left, then tries
        // the rest from done on.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        if (left <= 0)
            return false;
        pollfd entry {Master, POLLOUT, 0};
        poll(&entry, 1, static_cast<int>(left));
    }
    return true;
}

// The caller must hold Lock, which is not recursive. An empty result can mean a closed master,
// nothing waiting or a read error.
std::vector<BYTE> CPtyPair::ReadLocked()
{
    std::vector<BYTE> result;
    if (Master < 0)
        return result;
    BYTE buffer[4096];
    for (;;) {
        const ssize_t count = read(Master, buffer, sizeof buffer);
        if (count > 0) {
            result.insert(result.end(), buffer, buffer + count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        return result;
    }
}

std::vector<BYTE> CPtyPair::ReadMasterAvailable()
{
    std::lock_guard<std::mutex> guard(Lock);
    return ReadLocked();
}

std::vector<BYTE> CPtyPair::ReadMaster(int timeoutMs, std::size_t atLeast)
{
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<BYTE> result;
    for (;;) {
        // Lock is held only for the read, so that writers and CloseMaster can get in during the
        // wait; the poll below uses the copied descriptor.
        int fd;
        {
            std::lock_guard<std::mutex> guard(Lock);
            const auto more = ReadLocked();
            result.insert(result.end(), more.begin(), more.end());
            fd = Master;
        }
        // Bytes are drained before this test, so a timeout of 0 still returns what was waiting,
        // and the result may exceed atLeast.
        if (fd < 0 || result.size() >= atLeast)
            return result;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        if (left <= 0)
            return result;
        // Short waits, so that a master closed meanwhile is noticed.
        pollfd entry {fd, POLLIN, 0};
        // With 50 ms left and no data, the waits are at most about 20, 20 and 10 ms.
        poll(&entry, 1, static_cast<int>(std::min<long long>(left, 20)));
    }
}

void CPtyPair::RegisterAsPort(int com)
{
    auto entries = CurrentOverrides();
    entries[com] = Slave;
    StoreOverrides(entries);
    Registered.push_back(com);
}
