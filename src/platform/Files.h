#pragma once
// Whole-file reads and the atomic replacement every save of the program goes through:
// the bytes go to a temporary file in the same folder, are flushed, and the temporary
// file is renamed over the old one, so a failure mid-save leaves the old file whole.
#include "platform/Types.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// nullopt when the file is missing or cannot be read.
std::optional<std::vector<BYTE>> ReadWholeFile(const std::filesystem::path& path);

// TRUE on success; on failure the old file (if any) is untouched and *error says why.
BOOL ReplaceFileAtomically(const std::filesystem::path& path, const std::vector<BYTE>& bytes,
                           std::string* error = nullptr);

// The same replacement for a file written in pieces: Open makes the temporary file, Write
// appends to it, Commit flushes it and renames it over the file. A writer that is
// destroyed (or aborted) before a successful Commit removes its temporary file; the old
// file stays as it was. After a failure every later call fails too.
class CAtomicFileWriter {
public:
    explicit CAtomicFileWriter(std::filesystem::path path);
    ~CAtomicFileWriter();
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    BOOL Open(std::string* error = nullptr);
    BOOL Write(const void* data, std::size_t size, std::string* error = nullptr);
    BOOL Commit(std::string* error = nullptr);
    void Abort();

private:
    BOOL Fail(const std::string& why, std::string* error);

    std::filesystem::path Path;
    std::filesystem::path Folder;
    std::filesystem::path Temp;
    int Fd = -1;
    bool Failed = false;
    bool InjectedFailure = false;
};

// Test hook: the next N replacements fail after writing part of the temporary file.
void InjectReplaceFailures(int count);
