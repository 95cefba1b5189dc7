#pragma once
// The files of the program's stores (settings, sensor calibrations, user-defined sensors) in
// the program folder. A store's file is written only when its bytes changed, so a run that
// changes nothing leaves the files as they were. A save that fails is told to the user once
// per store and run; the program folder itself is checked once at start-up.
#include "platform/Files.h"
#include "platform/Types.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CArchiveReader;

class CStoreFile {
public:
    // what: the store as the user's message names it ("The settings"); access: who may read
    // the file.
    CStoreFile(std::string what, FileAccess access);

    // Brings the file at path up to these bytes. TRUE when the file holds them afterwards;
    // FALSE after a failed write, which the first time is told in the message box (unless
    // the start-up already told that the store's folder cannot be written).
    BOOL Write(const std::filesystem::path& path, const std::vector<BYTE>& bytes);

    // The write failure was told in this run.
    BOOL FailureTold() const { return Told; }

private:
    std::string What;
    FileAccess Access;
    BOOL Told = FALSE;
};

// How a store loads its file: a file that is missing is created at once (create writes what
// the store holds); a file that is there is read (read takes its bytes); a file that is
// there but cannot be read is left alone, and unreadable is told so (the store keeps what it
// holds).
void LoadOrCreateStore(const std::filesystem::path& path, const std::function<void()>& create,
                       const std::function<void(CArchiveReader&)>& read, const std::function<void()>& unreadable);

// The message of a store save that failed.
std::string StoreSaveFailedMessage(const std::string& what, const std::string& fileName, const std::string& reason);
// The message of a program folder that cannot be made or written.
std::string ProgramFolderMessage(const std::string& folder, const std::string& reason);

// Start-up: when the program folder cannot be made or written, tells so in the message box
// (once) and returns FALSE; the stores' save failures in that folder are then not told
// again.
BOOL CheckProgramFolder();
