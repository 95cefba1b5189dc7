#pragma once
// Whole-file reads and the atomic replacement every save of the program goes through:
// the bytes go to a temporary file in the same folder, are flushed, and the temporary
// file is renamed over the old one, so a failure mid-save leaves the old file whole.
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// nullopt when the file is missing or cannot be read.
std::optional<std::vector<BYTE>> ReadWholeFile(const std::filesystem::path& path);

// Who may read a file the program writes.
enum class FileAccess {
    Shared,   // a new file gets 0666 less the umask; a replaced file keeps its permissions
    Private,  // the owner only: a new file is made 0600, a replaced one loses its group and other bits
};

// TRUE on success; on failure the old file (if any) is untouched and *error says why.
// The temporary file is ".<name>.tmp<process id>-<n>" beside the file; such files that a
// save of an earlier run left behind when it was killed part-way are removed first (those
// of a process still running are left alone, and this process's own while it writes them).
BOOL ReplaceFileAtomically(const std::filesystem::path& path, const std::vector<BYTE>& bytes,
                           std::string* error = nullptr, FileAccess access = FileAccess::Shared);

// A file being replaced, for a writer that makes its bytes as it goes: they go to the
// temporary file (".<name>.tmp<process id>-<n>") beside it, and Commit flushes them to the
// disk and renames the temporary file over the old one. Without a Commit (a failure or an
// exception on the way) the temporary file is taken away and the old file stays whole.
class CFileReplacement {
public:
    // nullptr when no temporary file can be made beside path (*error says why).
    static std::unique_ptr<CFileReplacement> Begin(const std::filesystem::path& path, std::string* error = nullptr,
                                                   FileAccess access = FileAccess::Shared);
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    // FALSE once a write failed; Error() then says why and Commit fails.
    BOOL Write(const BYTE* data, std::size_t size);
    BOOL Commit(std::string* error = nullptr);
    const std::string& Error() const { return LastError; }

private:
    CFileReplacement() = default;
    std::filesystem::path Path;
    std::filesystem::path Temp;
    int Fd = -1;
    std::uint64_t Written = 0;
    bool Committed = false;
    std::string LastError;
};

// What UpdateFile did.
enum class FileUpdate { Unchanged, Written, Failed };

// The file replaced atomically only when it does not already hold exactly these bytes, so an
// unchanged store keeps its inode and modification time. A Private file that holds them
// only loses its group and other bits.
FileUpdate UpdateFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes, std::string* error = nullptr,
                      FileAccess access = FileAccess::Shared);

// TRUE when folder exists and a file can be made in it (tried, not guessed from the mode).
BOOL IsWritableFolder(const std::filesystem::path& folder, std::string* error = nullptr);

// Sequential reads of one open file, for readers that decode a file as it arrives rather
// than holding all of its bytes.
class CFileReader {
public:
    // nullptr when the file is missing, a folder or cannot be opened.
    static std::unique_ptr<CFileReader> Open(const std::filesystem::path& path);
    ~CFileReader();
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    // The file's length when it was opened.
    std::uint64_t Size() const { return Length; }
    // Up to size bytes from where the last read ended; 0 at the end, -1 on a read error.
    std::ptrdiff_t Read(BYTE* out, std::size_t size);

private:
    CFileReader(int fd, std::uint64_t length) : Fd(fd), Length(length) {}
    int Fd;
    std::uint64_t Length;
};

// Test hooks: the next N replacements fail at their commit with half of their bytes in the
// temporary file; with killed, the process is killed there instead (as a crash would).
void InjectReplaceFailures(int count, bool killed = false);
