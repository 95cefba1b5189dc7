/*
 * Reads files and replaces them so that the target name holds either the old content or the
 * complete new one. A replacement goes through CFileReplacement: Begin creates a temporary file
 * beside the target, Write fills it, and Commit syncs it and renames it over the target;
 * destroying the object without a successful Commit deletes the temporary file.
 * ReplaceFileAtomically runs that sequence, and UpdateFile skips it when the content is already
 * the same. Temporary names carry the process id, which lets a later save recognize and sweep
 * leftovers, while g_inFlight protects the files this process still has open for saving.
 */
#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> g_injectedFailures{0};
std::atomic<bool> g_injectedKill{false};
// Numbers the temporary and trial files, so that two of them in this process do not get the same
// name.
std::atomic<unsigned> g_tempCounter{0};

// The temporary files this process is writing now, so that a sweep never takes one of them.
std::mutex g_inFlightMutex;
// Filled by Begin and emptied by the destructor of CFileReplacement; access it only with
// g_inFlightMutex held.
std::set<std::string> g_inFlight;

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

void SetError(std::string* error, const std::string& text)
{
    // Callers that do not want the text pass a null pointer.
    if (error)
        *error = text;
}

// Writes everything or fails with errno set.
bool WriteAll(int fd, const BYTE* data, std::size_t size)
{
    // write may accept only part of the data, so the loop goes on from where it stopped. A call
    // interrupted by a signal (EINTR) is repeated.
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

// Reads up to size bytes, fewer only at the end of the file; -1 on an error.
std::ptrdiff_t ReadFull(int fd, BYTE* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes read before the error are not reported; the caller sees only the failure.
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(done);
}

// A rename is recorded in the folder, so the folder is synced too for the new name to survive a
// power loss. Errors are ignored because the file has already been replaced by then.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    // A bare name such as "a.dat" has no parent, and its folder is the current one.
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string TemporaryPrefix(const std::filesystem::path& path)
{
    // For "data.bin" this gives ".data.bin.tmp"; Begin adds the process id, a dash and a number.
    std::string prefix(1, '.');
    prefix += path.filename().string();
    prefix += ".tmp";
    return prefix;
}

// The process id of a temporary file name "<prefix><pid>-<n>"; 0 when the name is not one.
pid_t TemporaryOwner(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return 0;
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    // Both numbers must be present, and the process id may have nine digits at most, so that it
    // cannot overflow a 32-bit pid_t.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9)
        return 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i != dash && (rest[i] < '0' || rest[i] > '9'))
            return 0;
    }
    // From ".data.bin.tmp4711-3" the rest is "4711-3" with the dash at 4, which gives 4711.
    pid_t pid = 0;
    for (std::size_t i = 0; i < dash; ++i)
        pid = pid * 10 + (rest[i] - '0');
    return pid;
}

bool ProcessIsRunning(pid_t pid)
{
    // Signal 0 is not delivered; it only tests whether the process exists. Any error but ESRCH,
    // such as a missing permission, counts as running, so the file is kept in case of doubt.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Takes away the temporary files of this file that an interrupted save left: those of a
// process that has ended, and this process's own that no save is writing now.
void RemoveLeftoverTemporaries(const std::filesystem::path& path)
{
    const std::filesystem::path folder = FolderOf(path);
    const std::string prefix = TemporaryPrefix(path);
    const pid_t self = ::getpid();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const pid_t owner = TemporaryOwner(name, prefix);
        // Not a temporary name of this target. An owner of 0 must not go on to kill, where it
        // would mean the caller's own process group.
        if (owner <= 0)
            continue;
        if (owner == self) {
            std::lock_guard lock(g_inFlightMutex);
            if (g_inFlight.count(it->path().string()) != 0)
                continue;
        } else if (ProcessIsRunning(owner)) {
            continue;
        }
        // Kept apart from ec, which ends the loop: one file that cannot be removed does not stop
        // the sweep.
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

// TRUE when the file at path holds exactly bytes.
bool HoldsBytes(const std::filesystem::path& path, const struct stat& st, const std::vector<BYTE>& bytes)
{
    // A different size settles the question without opening the file.
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != bytes.size())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    BYTE buffer[16384];
    std::size_t at = 0;
    bool same = true;
    while (same) {
        const std::ptrdiff_t n = ReadFull(fd, buffer, sizeof buffer);
        if (n < 0) {
            same = false;
            break;
        }
        if (n == 0)
            break;
        const auto got = static_cast<std::size_t>(n);
        // The bound is tested before memcmp, so a file that has grown since stat is not compared
        // past the end of bytes. One that has shrunk fails the final test of at.
        same = at + got <= bytes.size() && std::memcmp(buffer, bytes.data() + at, got) == 0;
        at += got;
    }
    ::close(fd);
    return same && at == bytes.size();
}

bool TakeInjectedFailure()
{
    // A failed exchange reloads injected, so each pending failure is taken by one call only. With
    // a count of 2, two calls return true and the third returns false.
    int injected = g_injectedFailures.load();
    while (injected > 0 && !g_injectedFailures.compare_exchange_weak(injected, injected - 1)) {
    }
    return injected > 0;
}

}  // namespace

std::optional<std::vector<BYTE>> ReadWholeFile(const std::filesystem::path& path)
{
    auto reader = CFileReader::Open(path);
    if (!reader)
        return std::nullopt;
    // Straight into the buffer the caller keeps; a file that grew meanwhile is read on.
    std::vector<BYTE> bytes(static_cast<std::size_t>(reader->Size()));
    std::size_t filled = 0;
    for (;;) {
        // A full buffer grows even at the end of the file, since only a read of 0 bytes proves the
        // end. For 10000 bytes it grows to 20000, the next read returns 0, and the last resize
        // cuts it back to 10000.
        if (filled == bytes.size())
            bytes.resize(bytes.size() < 4096 ? 4096 : bytes.size() * 2);
        const std::ptrdiff_t n = reader->Read(bytes.data() + filled, bytes.size() - filled);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

std::unique_ptr<CFileReplacement> CFileReplacement::Begin(const std::filesystem::path& path, std::string* error,
                                                         FileAccess access)
{
    if (path.empty() || !path.has_filename()) {
        SetError(error, "no file name given");
        return nullptr;
    }
    const std::filesystem::path folder = FolderOf(path);

    struct stat old {};
    // If stat fails for whatever reason, the target is treated as new and there are no permissions
    // to carry over.
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) {
        SetError(error, path.string() + " is a folder");
        return nullptr;
    }

    RemoveLeftoverTemporaries(path);

    // A hidden temporary file next to the target, so the rename stays on one file system.
    const mode_t createMode = access == FileAccess::Private ? 0600 : 0666;
    std::filesystem::path temp;
    int fd = -1;
    // O_EXCL refuses a name that already exists, so no other file is overwritten. Only that case
    // is worth another number; any other error would come back each time and ends the loop.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / (TemporaryPrefix(path) + std::to_string(::getpid()) + "-" +
                         std::to_string(g_tempCounter.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in " + folder.string() + ": " + ErrnoText(errno));
        return nullptr;
    }
    {
        // From here on a sweep in this process leaves the file alone until its CFileReplacement is
        // destroyed.
        std::lock_guard lock(g_inFlightMutex);
        g_inFlight.insert(temp.string());
    }

    // A replaced file keeps its permissions; a private one loses its group and other bits.
    if (hadOld)
        ::fchmod(fd, access == FileAccess::Private ? (old.st_mode & 0700) : (old.st_mode & 07777));

    auto made = std::unique_ptr<CFileReplacement>(new CFileReplacement);
    made->Path = path;
    made->Temp = temp;
    made->Fd = fd;
    return made;
}

CFileReplacement::~CFileReplacement()
{
    if (Fd >= 0)
        ::close(Fd);
    // Every failure after Begin ends here: the temporary file goes and the target keeps its old
    // content. The name leaves g_inFlight only after that.
    if (!Committed)
        ::unlink(Temp.c_str());
    std::lock_guard lock(g_inFlightMutex);
    g_inFlight.erase(Temp.string());
}

BOOL CFileReplacement::Write(const BYTE* data, std::size_t size)
{
    // The first error is final: later writes are refused, since they would leave a gap, and Commit
    // reports the stored text.
    if (Fd < 0 || !LastError.empty())
        return FALSE;
    if (!WriteAll(Fd, data, size)) {
        LastError = "cannot write " + Path.string() + ": " + ErrnoText(errno);
        return FALSE;
    }
    Written += size;
    return TRUE;
}

BOOL CFileReplacement::Commit(std::string* error)
{
    if (Fd < 0 || Committed) {
        SetError(error, "cannot write " + Path.string() + ": the file is closed");
        return FALSE;
    }
    if (!LastError.empty()) {
        SetError(error, LastError);
        return FALSE;
    }
    if (TakeInjectedFailure()) {
        // As if the disk refused the rest: the bytes after the first half never arrive.
        ::ftruncate(Fd, static_cast<off_t>(Written / 2));
        // The kill skips the destructor, so the half-written temporary file stays on disk as after
        // a crash, for a later sweep to find.
        if (g_injectedKill.load()) {
            ::fsync(Fd);
            ::raise(SIGKILL);
        }
        SetError(error, "cannot write " + Path.string() + ": simulated write failure");
        return FALSE;
    }
    // The data must be on the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete content.
    if (::fsync(Fd) != 0) {
        SetError(error, "cannot write " + Path.string() + ": " + ErrnoText(errno));
        return FALSE;
    }
    const int fd = Fd;
    // Cleared before close, so the destructor does not close the descriptor again, even when close
    // reports an error.
    Fd = -1;
    if (::close(fd) != 0) {
        SetError(error, "cannot write " + Path.string() + ": " + ErrnoText(errno));
        return FALSE;
    }
    // rename swaps the name in one step: whoever opens the path gets the old file or the new one.
    // If it fails, Committed stays false and the destructor removes the temporary file.
    if (::rename(Temp.c_str(), Path.c_str()) != 0) {
        SetError(error, "cannot replace " + Path.string() + ": " + ErrnoText(errno));
        return FALSE;
    }
    Committed = true;
    SyncFolder(FolderOf(Path));
    return TRUE;
}

BOOL ReplaceFileAtomically(const std::filesystem::path& path, const std::vector<BYTE>& bytes, std::string* error,
                           FileAccess access)
{
    auto file = CFileReplacement::Begin(path, error, access);
    if (!file)
        return FALSE;
    // On a failure here or in Commit, leaving the function destroys file and with it the temporary
    // file.
    if (!file->Write(bytes.data(), bytes.size())) {
        SetError(error, file->Error());
        return FALSE;
    }
    return file->Commit(error);
}

FileUpdate UpdateFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes, std::string* error,
                      FileAccess access)
{
    struct stat st {};
    // Equal content is not written again, so the file keeps its modification time. An unreadable
    // file counts as different and goes on to the replacement.
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && HoldsBytes(path, st, bytes)) {
        RemoveLeftoverTemporaries(path);
        // A private file must lose its group and other bits even when its content stays: 0644
        // becomes 0600.
        if (access == FileAccess::Private && (st.st_mode & 077) != 0)
            ::chmod(path.c_str(), st.st_mode & 0700);
        return FileUpdate::Unchanged;
    }
    return ReplaceFileAtomically(path, bytes, error, access) ? FileUpdate::Written : FileUpdate::Failed;
}

BOOL IsWritableFolder(const std::filesystem::path& folder, std::string* error)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (folder.empty() || !std::filesystem::is_directory(status)) {
        SetError(error, folder.empty()                        ? "no folder given"
                        : !std::filesystem::exists(status) ? "it does not exist"
                                                            : "it is not a folder");
        return FALSE;
    }
    // A trial file, made and taken away again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path probe =
            folder / (".write-test" + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1)));
        // Actually creating a file also finds obstacles that the permission bits do not show, such
        // as a read-only file system.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return TRUE;
        }
        if (errno != EEXIST) {
            SetError(error, ErrnoText(errno));
            return FALSE;
        }
    }
    SetError(error, ErrnoText(EEXIST));
    return FALSE;
}

std::unique_ptr<CFileReader> CFileReader::Open(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Opening a folder for reading succeeds on POSIX systems, so folders are turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Pipes and devices have no useful size and report 0; ReadWholeFile then grows its buffer as
    // the data comes.
    const std::uint64_t length = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return std::unique_ptr<CFileReader>(new CFileReader(fd, length));
}

CFileReader::~CFileReader()
{
    ::close(Fd);
}

std::ptrdiff_t CFileReader::Read(BYTE* out, std::size_t size)
{
    return ReadFull(Fd, out, size);
}

void InjectReplaceFailures(int count, bool killed)
{
    // Stored before the count, so a Commit that takes one of the new failures already sees the
    // matching flag. A negative count is stored as 0, which turns the failures off.
    g_injectedKill.store(killed);
    g_injectedFailures.store(count < 0 ? 0 : count);
}
