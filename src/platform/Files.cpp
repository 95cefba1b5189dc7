#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> g_injectedFailures{0};
std::atomic<unsigned> g_tempCounter{0};

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Writes everything or fails with errno set.
bool WriteAll(int fd, const BYTE* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::optional<std::vector<BYTE>> ReadWholeFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<BYTE> bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    BYTE buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

BOOL ReplaceFileAtomically(const std::filesystem::path& path, const std::vector<BYTE>& bytes, std::string* error)
{
    if (path.empty() || !path.has_filename()) {
        SetError(error, "no file name given");
        return FALSE;
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";

    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) {
        SetError(error, path.string() + " is a folder");
        return FALSE;
    }

    // A hidden temporary file next to the target, so the rename stays on one file system.
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / ("." + path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                         std::to_string(g_tempCounter.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in " + folder.string() + ": " + ErrnoText(errno));
        return FALSE;
    }

    auto fail = [&](const std::string& why) {
        ::close(fd);
        ::unlink(temp.c_str());
        SetError(error, why);
        return FALSE;
    };

    if (hadOld)
        ::fchmod(fd, old.st_mode & 07777);

    int injected = g_injectedFailures.load();
    while (injected > 0 && !g_injectedFailures.compare_exchange_weak(injected, injected - 1)) {
    }
    if (injected > 0) {
        WriteAll(fd, bytes.data(), bytes.size() / 2);
        return fail("cannot write " + path.string() + ": simulated write failure");
    }

    if (!WriteAll(fd, bytes.data(), bytes.size()))
        return fail("cannot write " + path.string() + ": " + ErrnoText(errno));
    if (::fsync(fd) != 0)
        return fail("cannot write " + path.string() + ": " + ErrnoText(errno));
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        SetError(error, "cannot write " + path.string() + ": " + ErrnoText(err));
        return FALSE;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        SetError(error, "cannot replace " + path.string() + ": " + ErrnoText(err));
        return FALSE;
    }
    SyncFolder(folder);
    return TRUE;
}

void InjectReplaceFailures(int count)
{
    g_injectedFailures.store(count < 0 ? 0 : count);
}
