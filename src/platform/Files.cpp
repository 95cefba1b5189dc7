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
    CAtomicFileWriter writer(path);
    return writer.Open(error) && writer.Write(bytes.data(), bytes.size(), error) && writer.Commit(error);
}

CAtomicFileWriter::CAtomicFileWriter(std::filesystem::path path) : Path(std::move(path)) {}

CAtomicFileWriter::~CAtomicFileWriter()
{
    Abort();
}

void CAtomicFileWriter::Abort()
{
    if (Fd >= 0) {
        ::close(Fd);
        Fd = -1;
        ::unlink(Temp.c_str());
    }
}

BOOL CAtomicFileWriter::Fail(const std::string& why, std::string* error)
{
    Abort();
    Failed = true;
    SetError(error, why);
    return FALSE;
}

BOOL CAtomicFileWriter::Open(std::string* error)
{
    if (Failed || Fd >= 0)
        return Fail("the file is already being written", error);
    if (Path.empty() || !Path.has_filename())
        return Fail("no file name given", error);
    Folder = Path.parent_path();
    if (Folder.empty())
        Folder = ".";

    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    const bool hadOld = ::stat(Path.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode))
        return Fail(Path.string() + " is a folder", error);

    // A hidden temporary file next to the target, so the rename stays on one file system.
    for (int attempt = 0; attempt < 100 && Fd < 0; ++attempt) {
        std::string name = ".";
        name += Path.filename().string();
        name += ".tmp";
        name += std::to_string(::getpid());
        name += "-";
        name += std::to_string(g_tempCounter.fetch_add(1));
        Temp = Folder / name;
        Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd < 0 && errno != EEXIST)
            break;
    }
    if (Fd < 0)
        return Fail("cannot create a temporary file in " + Folder.string() + ": " + ErrnoText(errno), error);
    if (hadOld)
        ::fchmod(Fd, old.st_mode & 07777);

    int injected = g_injectedFailures.load();
    while (injected > 0 && !g_injectedFailures.compare_exchange_weak(injected, injected - 1)) {
    }
    InjectedFailure = injected > 0;
    return TRUE;
}

BOOL CAtomicFileWriter::Write(const void* data, std::size_t size, std::string* error)
{
    if (Failed || Fd < 0)
        return Fail("cannot write " + Path.string() + ": the file is not open", error);
    const BYTE* bytes = static_cast<const BYTE*>(data);
    if (InjectedFailure) {
        WriteAll(Fd, bytes, size / 2);
        return Fail("cannot write " + Path.string() + ": simulated write failure", error);
    }
    if (!WriteAll(Fd, bytes, size))
        return Fail("cannot write " + Path.string() + ": " + ErrnoText(errno), error);
    return TRUE;
}

BOOL CAtomicFileWriter::Commit(std::string* error)
{
    if (Failed || Fd < 0)
        return Fail("cannot write " + Path.string() + ": the file is not open", error);
    if (InjectedFailure)
        return Fail("cannot write " + Path.string() + ": simulated write failure", error);
    if (::fsync(Fd) != 0)
        return Fail("cannot write " + Path.string() + ": " + ErrnoText(errno), error);
    const int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(Temp.c_str());
        Failed = true;
        SetError(error, "cannot write " + Path.string() + ": " + ErrnoText(err));
        return FALSE;
    }
    if (::rename(Temp.c_str(), Path.c_str()) != 0) {
        const int err = errno;
        ::unlink(Temp.c_str());
        Failed = true;
        SetError(error, "cannot replace " + Path.string() + ": " + ErrnoText(err));
        return FALSE;
    }
    SyncFolder(Folder);
    return TRUE;
}

void InjectReplaceFailures(int count)
{
    g_injectedFailures.store(count < 0 ? 0 : count);
}
