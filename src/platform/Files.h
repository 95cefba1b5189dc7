#pragma once
// Whole-file reads and the atomic replacement every save of the program goes through:
// the bytes go to a temporary file in the same folder, are flushed, and the temporary
// file is renamed over the old one, so a failure mid-save leaves the old file whole.
#include "platform/Types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// nullopt when the file is missing or cannot be read.
std::optional<std::vector<BYTE>> ReadWholeFile(const std::filesystem::path& path);

// TRUE on success; on failure the old file (if any) is untouched and *error says why.
BOOL ReplaceFileAtomically(const std::filesystem::path& path, const std::vector<BYTE>& bytes,
                           std::string* error = nullptr);

// Test hook: the next N replacements fail after writing part of the temporary file.
void InjectReplaceFailures(int count);
