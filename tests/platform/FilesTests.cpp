/*
 * These tests run the file helpers against a real temporary folder, so results are judged by what
 * is left on disk: contents, permission bits and the list of names. Each test gets its own folder
 * from the fixture, which removes it afterwards and clears injected failures, a setting shared by
 * the whole process. Most tests save a file, disturb something (an injected failure, a mode, a
 * leftover temporary), save again, then check that the target is wholly old or wholly new with no
 * stray temporary beside it. The later ones cover the piecewise reader and the replacement object
 * that needs an explicit commit.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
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
        // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of
        // tmpl, which afterwards holds the real folder name.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Folder = tmpl;
    }
    void TearDown() override
    {
        // The failure count outlives a test, so any left over would break saves in the next test
        // of the same process.
        InjectReplaceFailures(0);
        std::error_code ec;
        // A test may end while the folder is still unwritable, and its entries could not be
        // deleted then. Errors go to ec so that cleaning up never throws.
        fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(Folder, ec);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // The iterator gives entries in no fixed order, so a test expecting several names must
        // sort them first.
        for (const auto& entry : fs::directory_iterator(Folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The bytes exclude the terminating zero, so B("") is an empty vector and B("abc") has three
    // bytes.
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
    // Empty contents are a valid save: the result is an existing file of zero bytes, which reads
    // back as an empty vector and not as nullopt.
    ASSERT_TRUE(ReplaceFileAtomically(file, {}, &error)) << error;
    EXPECT_EQ(ReadWholeFile(file), std::vector<BYTE>());
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.dat"});
}

TEST_F(FilesTest, FailedWriteLeavesOldFileWholeAndNoTemporary)
{
    const auto file = Folder / "data.cvd";
    ASSERT_TRUE(ReplaceFileAtomically(file, B("the old contents")));

    // Each failing save uses up one of the two injected failures, so the loop must run exactly
    // twice for the save after it to succeed.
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
    // With no earlier file to fall back on, a failed save must leave neither the target nor a
    // temporary.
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

// The target name is already taken by a folder, and the refused save must leave that folder in
// place.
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
    // Without the write bit no entry can be created or renamed in the folder, though files in it
    // stay readable. The save therefore fails even though calib.dat itself is writable.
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
    // The second save must carry over the 0640 set in between. The mask drops the file type bits
    // that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, ReadWholeFileMissingFolderAndEmpty)
{
    // A missing file and a folder both give nullopt, while the empty file below gives a vector of
    // size zero. Callers can thus tell "nothing to read" from "read nothing".
    EXPECT_EQ(ReadWholeFile(Folder / "missing.cvd"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(Folder), std::nullopt);
    ASSERT_TRUE(ReplaceFileAtomically(Folder / "empty", {}));
    const auto empty = ReadWholeFile(Folder / "empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    std::vector<BYTE> big(200000);
    // The values wrap at 256, for example i = 37 gives 259, stored as 3. Neighbouring bytes
    // differ, so a piece lost or shifted in a long read shows up.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<BYTE>(i * 7);
    ASSERT_TRUE(ReplaceFileAtomically(Folder / "big", big));
    EXPECT_EQ(ReadWholeFile(Folder / "big"), big);
}

TEST_F(FilesTest, PrivateFilesAreTheOwnersOnly)
{
    // A fixed umask makes the shared case at the end predictable: 0666 without the 022 bits is
    // 0644. The umask belongs to the process, so the old one is kept to be put back.
    const mode_t oldMask = ::umask(022);
    const auto file = Folder / "Settings.cvg";
    struct stat st {};

    // Made 0600 whatever the umask allows.
    ASSERT_TRUE(ReplaceFileAtomically(file, B("one"), nullptr, FileAccess::Private));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An existing file loses its group and other bits when it is next written...
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(UpdateFile(file, B("two"), nullptr, FileAccess::Private), FileUpdate::Written);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // ... and when a save finds its bytes unchanged.
    ::chmod(file.c_str(), 0664);
    // The bytes match, so the result is Unchanged, yet the mode must still drop from 0664 to 0600.
    // Skipping the write must not skip the permissions.
    EXPECT_EQ(UpdateFile(file, B("two"), nullptr, FileAccess::Private), FileUpdate::Unchanged);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A shared file still gets what the umask allows.
    ASSERT_TRUE(ReplaceFileAtomically(Folder / "shared.inf", B("x")));
    ASSERT_EQ(::stat((Folder / "shared.inf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ::umask(oldMask);
}

TEST_F(FilesTest, UpdateWritesOnlyChangedBytes)
{
    const auto file = Folder / "Calibration.inf";
    EXPECT_EQ(UpdateFile(file, B("abc")), FileUpdate::Written);   // no file yet
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    EXPECT_EQ(UpdateFile(file, B("abc")), FileUpdate::Unchanged);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // The same inode shows that no new file was renamed into place, and the same modification time
    // shows that the old one was not rewritten.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // Same length, other bytes; then a longer and a shorter content.
    for (const char* text : {"abd", "abcd", "a", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UpdateFile(file, B(text)), FileUpdate::Written);
        EXPECT_EQ(ReadWholeFile(file), B(text));
    }
    InjectReplaceFailures(1);
    std::string error;
    EXPECT_EQ(UpdateFile(file, B("lost"), &error), FileUpdate::Failed);
    EXPECT_FALSE(error.empty());
    // The loop ended with the empty text, so the old contents that must survive the failed update
    // are zero bytes.
    EXPECT_EQ(ReadWholeFile(file), B(""));
}

TEST_F(FilesTest, LeftoversOfASaveKilledPartWayAreRemovedByTheNextSave)
{
    const auto file = Folder / "Settings.cvg";
    ASSERT_TRUE(ReplaceFileAtomically(file, B("the old contents")));
    // The statement runs in a child process that dies by SIGKILL, so no destructor or cleanup code
    // runs and its temporary stays on disk. The failure is injected in the child only, so later
    // saves in this process are unaffected.
    EXPECT_EXIT(
        {
            InjectReplaceFailures(1, true);
            ReplaceFileAtomically(file, B("new contents cut short by a crash"));
        },
        ::testing::KilledBySignal(SIGKILL), "");
    std::vector<std::string> names = Names();
    // A dot sorts before a capital S, which puts the temporary at index 0 and the real file at
    // index 1.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(".Settings.cvg.tmp", 0), 0u);   // ".Settings.cvg.tmp<pid>-<n>"
    EXPECT_EQ(names[1], "Settings.cvg");
    EXPECT_EQ(ReadWholeFile(file), B("the old contents"));

    // Beside it: another file's leftover, and a temporary of a process still running (this
    // one's parent) that may be saving right now; neither is touched.
    const std::string other = ".Calibration.inf.tmp999999-0";
    const std::string running = ".Settings.cvg.tmp" + std::to_string(::getppid()) + "-7";
    // The text after ".tmp" does not start with a process id, so the name does not match the
    // pattern of a temporary and must be left alone.
    const std::string notOurs = ".Settings.cvg.tmpfoo-1";
    for (const std::string& name : {other, running, notOurs})
        ASSERT_TRUE(ReplaceFileAtomically(Folder / name, B("x")));

    // The killed child no longer runs, so this save may remove its temporary. Of the five names
    // then in the folder, four must remain.
    ASSERT_TRUE(ReplaceFileAtomically(file, B("now")));
    names = Names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {other, running, notOurs, "Settings.cvg"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadWholeFile(file), B("now"));
}

TEST_F(FilesTest, UnchangedSaveAlsoRemovesLeftovers)
{
    const auto file = Folder / "Defined Sensors.ds";
    ASSERT_TRUE(ReplaceFileAtomically(file, B("same")));
    // A temporary of this process that no save is writing is a leftover too (a process id
    // can come round again).
    const std::string own = ".Defined Sensors.ds.tmp" + std::to_string(::getpid()) + "-12345";
    ASSERT_TRUE(ReplaceFileAtomically(Folder / own, B("half")));
    // Nothing needs writing here, yet the cleanup must still happen. That the process id is alive
    // does not protect the file, since it is this process's own and no save is using it.
    EXPECT_EQ(UpdateFile(file, B("same")), FileUpdate::Unchanged);
    EXPECT_EQ(Names(), std::vector<std::string>{"Defined Sensors.ds"});
}

TEST_F(FilesTest, WritableFolderIsTriedNotGuessed)
{
    std::string error;
    EXPECT_TRUE(IsWritableFolder(Folder, &error)) << error;
    EXPECT_TRUE(Names().empty()) << "the trial file is taken away again";

    ASSERT_TRUE(ReplaceFileAtomically(Folder / "plain", B("x")));
    EXPECT_FALSE(IsWritableFolder(Folder / "plain", &error));
    // The same string serves several calls, so each failed call must replace the earlier message
    // and not append to it.
    EXPECT_EQ(error, "it is not a folder");
    EXPECT_FALSE(IsWritableFolder(Folder / "missing", &error));
    EXPECT_EQ(error, "it does not exist");
    // The superuser can write regardless of the mode bits, so this part would fail when run as
    // root.
    if (::geteuid() != 0) {
        fs::permissions(Folder, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_FALSE(IsWritableFolder(Folder, &error));
        EXPECT_FALSE(error.empty());
        fs::permissions(Folder, fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST_F(FilesTest, FileReaderReadsInPiecesAndKnowsItsLength)
{
    std::vector<BYTE> bytes(10000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 13);
    ASSERT_TRUE(ReplaceFileAtomically(Folder / "data.cvd", bytes));
    auto reader = CFileReader::Open(Folder / "data.cvd");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Size(), bytes.size());
    std::vector<BYTE> back(bytes.size() + 10);
    EXPECT_EQ(reader->Read(back.data(), 4000), 4000);
    // Of 10000 bytes 4000 are already read, so a request for 7000 returns the 6000 that are left.
    // A short count is not an error, and the next call returns 0 for the end of the file.
    EXPECT_EQ(reader->Read(back.data() + 4000, 7000), 6000);
    EXPECT_EQ(reader->Read(back.data(), 10), 0);
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(CFileReader::Open(Folder / "missing"), nullptr);
    EXPECT_EQ(CFileReader::Open(Folder), nullptr);
}

TEST_F(FilesTest, ReplacementWithoutCommitLeavesTheOldFile)
{
    const auto file = Folder / "project.cvj";
    ASSERT_TRUE(ReplaceFileAtomically(file, B("old")));
    {
        // The inner scope destroys the replacement without a commit, which must delete its
        // temporary and leave the target as it was.
        auto replacement = CFileReplacement::Begin(file);
        ASSERT_NE(replacement, nullptr);
        // The literal is 27 bytes long. The vector from B lives until the end of the full
        // expression, so its data is valid during the call.
        ASSERT_TRUE(replacement->Write(B("new, but the writer gave up").data(), 27));
        EXPECT_EQ(Names().size(), 2u);   // the file and its temporary
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"project.cvj"});
    EXPECT_EQ(ReadWholeFile(file), B("old"));

    auto replacement = CFileReplacement::Begin(file);
    ASSERT_NE(replacement, nullptr);
    const std::vector<BYTE> part1 = B("new "), part2 = B("bytes");
    ASSERT_TRUE(replacement->Write(part1.data(), part1.size()));
    ASSERT_TRUE(replacement->Write(part2.data(), part2.size()));
    std::string error;
    ASSERT_TRUE(replacement->Commit(&error)) << error;
    EXPECT_FALSE(replacement->Commit(&error)) << "once only";
    // Destroying a committed replacement must not undo it: the checks below find the new bytes
    // under the final name.
    replacement.reset();
    EXPECT_EQ(ReadWholeFile(file), B("new bytes"));
    EXPECT_EQ(Names(), std::vector<std::string>{"project.cvj"});
}
