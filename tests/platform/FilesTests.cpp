#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "corvanta-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Folder = tmpl;
    }
    void TearDown() override
    {
        InjectReplaceFailures(0);
        std::error_code ec;
        fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(Folder, ec);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static std::vector<BYTE> B(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

    fs::path Folder;
};

}  // namespace

TEST_F(FilesTest, ReplaceWritesNewAndOverwritesOld)
{
    const auto file = Folder / "settings.dat";
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(file, B("first"), &error)) << error;
    EXPECT_EQ(ReadWholeFile(file), B("first"));
    ASSERT_TRUE(ReplaceFileAtomically(file, B("2nd"), &error)) << error;
    EXPECT_EQ(ReadWholeFile(file), B("2nd"));
    ASSERT_TRUE(ReplaceFileAtomically(file, {}, &error)) << error;
    EXPECT_EQ(ReadWholeFile(file), std::vector<BYTE>());
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.dat"});
}

TEST_F(FilesTest, FailedWriteLeavesOldFileWholeAndNoTemporary)
{
    const auto file = Folder / "data.cvd";
    ASSERT_TRUE(ReplaceFileAtomically(file, B("the old contents")));

    InjectReplaceFailures(2);
    for (int i = 0; i < 2; ++i) {
        std::string error;
        EXPECT_FALSE(ReplaceFileAtomically(file, B("new contents that never land"), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadWholeFile(file), B("the old contents"));
        EXPECT_EQ(Names(), std::vector<std::string>{"data.cvd"});
    }
    // The injected failures are used up.
    EXPECT_TRUE(ReplaceFileAtomically(file, B("now")));
    EXPECT_EQ(ReadWholeFile(file), B("now"));
}

TEST_F(FilesTest, FailedFirstWriteCreatesNothing)
{
    InjectReplaceFailures(1);
    EXPECT_FALSE(ReplaceFileAtomically(Folder / "new.cvd", B("abc")));
    EXPECT_TRUE(Names().empty());
}

TEST_F(FilesTest, MissingFolderFailsWithoutCreatingIt)
{
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(Folder / "nowhere" / "f.dat", B("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(Folder / "nowhere"));
}

TEST_F(FilesTest, FolderAsTargetIsRefused)
{
    fs::create_directory(Folder / "sub");
    EXPECT_FALSE(ReplaceFileAtomically(Folder / "sub", B("x")));
    EXPECT_TRUE(fs::is_directory(Folder / "sub"));
}

TEST_F(FilesTest, UnwritableFolderKeepsOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const auto file = Folder / "calib.dat";
    ASSERT_TRUE(ReplaceFileAtomically(file, B("kept")));
    fs::permissions(Folder, fs::perms::owner_write, fs::perm_options::remove);
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(file, B("lost"), &error));
    EXPECT_FALSE(error.empty());
    fs::permissions(Folder, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(ReadWholeFile(file), B("kept"));
    EXPECT_EQ(Names(), std::vector<std::string>{"calib.dat"});
}

TEST_F(FilesTest, ReplacementKeepsPermissions)
{
    const auto file = Folder / "users.dat";
    ASSERT_TRUE(ReplaceFileAtomically(file, B("a")));
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(ReplaceFileAtomically(file, B("b")));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, ReadWholeFileMissingFolderAndEmpty)
{
    EXPECT_EQ(ReadWholeFile(Folder / "missing.cvd"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(Folder), std::nullopt);
    ASSERT_TRUE(ReplaceFileAtomically(Folder / "empty", {}));
    const auto empty = ReadWholeFile(Folder / "empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    std::vector<BYTE> big(200000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<BYTE>(i * 7);
    ASSERT_TRUE(ReplaceFileAtomically(Folder / "big", big));
    EXPECT_EQ(ReadWholeFile(Folder / "big"), big);
}
