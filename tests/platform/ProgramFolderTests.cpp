/*
 * Checks how GetProgramFolder chooses a folder from process-wide state: the CORVANTA_HOME
 * variable, then the folder of the path given to SetExecutablePath, then a data folder under HOME.
 * Both tests build a fresh temporary tree and point that state at places inside it. CEnvScope
 * restores the variables when a block ends, but the executable path and the tree are reset by hand
 * in the last lines of a test.
 */
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for a test and puts the old value back.
class CEnvScope {
public:
    CEnvScope(const char* name, const char* value) : Name(name)
    {
        if (const char* old = std::getenv(name))
            Old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~CEnvScope()
    {
        if (Old)
            ::setenv(Name, Old->c_str(), 1);
        else
            ::unsetenv(Name);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; the tests pass string
    // literals.
    const char* Name;
    // Empty when the variable was not set before, so the destructor unsets it again.
    std::optional<std::string> Old;
};

fs::path MakeTempFolder()
{
    // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
    // string.
    std::string tmpl = (fs::temp_directory_path() / "corvanta-home-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        return {};
    return tmpl;
}

}  // namespace

TEST(ProgramFolder, HomeVariableIsUsedAndCreated)
{
    const fs::path base = MakeTempFolder();
    ASSERT_FALSE(base.empty());
    const fs::path home = base / "nested" / "home";
    {
        CEnvScope env("CORVANTA_HOME", home.c_str());
        EXPECT_EQ(GetProgramFolder(), home);
        EXPECT_TRUE(fs::is_directory(home));

        // Re-read on each call.
        CEnvScope env2("CORVANTA_HOME", base.c_str());
        EXPECT_EQ(GetProgramFolder(), base);
    }
    fs::remove_all(base);
}

TEST(ProgramFolder, ExecutableFolderWhenWritableElseUserData)
{
    const fs::path base = MakeTempFolder();
    ASSERT_FALSE(base.empty());
    CEnvScope noHome("CORVANTA_HOME", nullptr);
    CEnvScope userHome("HOME", (base / "user").c_str());

    fs::create_directories(base / "bin");
    SetExecutablePath(base / "bin" / "corvanta");
    EXPECT_EQ(GetProgramFolder(), base / "bin");

    // An executable folder that cannot take files sends the program to the user's data folder.
    const fs::path expected = base / "user" / ".local" / "share" / "Corvanta";
    SetExecutablePath(base / "gone" / "corvanta");
    EXPECT_EQ(GetProgramFolder(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_FALSE(fs::exists(base / "gone"));

    // Root may write whatever the permission bits say, so the check would fail for that user.
    if (::geteuid() != 0) {
        SetExecutablePath(base / "bin" / "corvanta");
        fs::permissions(base / "bin", fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(GetProgramFolder(), expected);
        fs::permissions(base / "bin", fs::perms::owner_write, fs::perm_options::add);
    }
    SetExecutablePath({});
    fs::remove_all(base);
}
