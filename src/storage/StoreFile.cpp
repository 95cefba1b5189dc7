/*
 * Writes and loads the stores' files and words the messages shown when a save fails.
 * CheckProgramFolder remembers a folder it has reported, and CStoreFile::Write looks there before
 * it speaks, so the check has to run before the first save to keep the user from hearing of the
 * same folder twice. The remembered folder is shared by every store and guarded by a mutex; the
 * Told flag belongs to one store.
 */
#include "storage/StoreFile.h"

#include "core/CommonHelpers.h"
#include "platform/Archive.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompts.h"

#include <mutex>
#include <system_error>
#include <utility>

namespace {

// The program folder the start-up told the user about.
std::mutex g_toldFolderMutex;
std::filesystem::path g_toldFolder;

// Resolves links and dots as far as the path exists, so two spellings of one folder compare equal;
// on an error only the text of the path is tidied.
std::filesystem::path Normal(const std::filesystem::path& folder)
{
    std::error_code ec;
    const std::filesystem::path made = std::filesystem::weakly_canonical(folder, ec);
    return (ec ? folder : made).lexically_normal();
}

bool FolderAlreadyTold(const std::filesystem::path& file)
{
    std::lock_guard lock(g_toldFolderMutex);
    return !g_toldFolder.empty() && Normal(file.parent_path()) == g_toldFolder;
}

}  // namespace

std::string StoreSaveFailedMessage(const std::string& what, const std::string& fileName, const std::string& reason)
{
    return what + " could not be saved to \"" + fileName + "\" (" + reason +
           ").\nChanges made now are kept only until the program ends.";
}

std::string ProgramFolderMessage(const std::string& folder, const std::string& reason)
{
    return "The program folder \"" + folder + "\" cannot be created or written (" + reason +
           ").\nSettings, sensor calibrations and user-defined sensors cannot be saved. Make the folder "
           "writable, or name another one in CORVANTA_HOME, and start the program again.";
}

CStoreFile::CStoreFile(std::string what, FileAccess access) : What(std::move(what)), Access(access) {}

BOOL CStoreFile::Write(const std::filesystem::path& path, const std::vector<BYTE>& bytes)
{
    std::string error;
    if (UpdateFile(path, bytes, &error, Access) != FileUpdate::Failed)
        return TRUE;
    TraceLog(What + " save failed : " + error);
    // Told is set before the box opens, so a further failure of this store stays silent even while
    // the box is up.
    if (!Told && !FolderAlreadyTold(path)) {
        Told = TRUE;
        ShowMessage(StoreSaveFailedMessage(What, path.string(), error), MSG_TYPE_OK);
    }
    return FALSE;
}

BOOL CheckProgramFolder()
{
    const std::filesystem::path folder = GetProgramFolder();
    std::string reason;
    if (IsWritableFolder(folder, &reason))
        return TRUE;
    {
        // The inner block releases the lock before the message box waits for the user.
        std::lock_guard lock(g_toldFolderMutex);
        g_toldFolder = Normal(folder);
    }
    ShowMessage(ProgramFolderMessage(folder.string(), reason), MSG_TYPE_OK);
    return FALSE;
}

void LoadOrCreateStore(const std::filesystem::path& path, const std::function<void()>& create,
                       const std::function<void(CArchiveReader&)>& read, const std::function<void()>& unreadable)
{
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    // An error from exists is not taken as "missing": create would then write over a file that may
    // be there.
    if (!exists && !ec) {
        create();
        return;
    }
    std::optional<std::vector<BYTE>> bytes = ReadWholeFile(path);
    if (!bytes) {
        // There but unreadable: keep what the store holds and do not write over it.
        unreadable();
        return;
    }
    CArchiveReader ar(std::move(*bytes));
    read(ar);
}
