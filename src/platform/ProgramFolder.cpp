/*
 * Tries the environment, the executable's folder and the home folder in that order on every call.
 * Only the path given to SetExecutablePath is kept between calls, behind a mutex.
 */
#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
std::filesystem::path g_executable;

std::filesystem::path ExecutablePath()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_executable.empty())
            return g_executable;
    }
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An empty result makes GetProgramFolder pass over the executable's folder.
    return ec ? std::filesystem::path() : self;
}

std::filesystem::path HomeFolder()
{
    // A HOME that is set but empty counts as unset, and the user database is asked instead.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

bool IsWritableFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    // Making a file in a folder takes both write and search permission on it.
    return !folder.empty() && std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

void SetExecutablePath(const std::filesystem::path& exe)
{
    // An empty path drops the stored one, so ExecutablePath asks /proc/self/exe again.
    if (exe.empty()) {
        std::lock_guard lock(g_mutex);
        g_executable.clear();
        return;
    }
    std::error_code ec;
    // Links are resolved, so the parent folder is that of the real executable and not of a link to
    // it.
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(exe, ec), ec);
    std::lock_guard lock(g_mutex);
    g_executable = ec ? exe : resolved;
}

std::filesystem::path GetProgramFolder()
{
    std::error_code ec;
    if (const char* home = std::getenv("CORVANTA_HOME"); home && *home) {
        std::filesystem::path folder = std::filesystem::absolute(home, ec);
        if (ec)
            folder = home;
        std::filesystem::create_directories(folder, ec);
        return folder;
    }

    const auto exe = ExecutablePath();
    if (!exe.empty() && IsWritableFolder(exe.parent_path()))
        return exe.parent_path();

    std::filesystem::path folder = HomeFolder() / ".local" / "share" / "Corvanta";
    std::filesystem::create_directories(folder, ec);
    return folder;
}
