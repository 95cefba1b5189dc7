/*
 * Covers the in-memory recent file list and the recording desktop. The list keeps at most four
 * distinct, non-empty paths with the newest first, and Load applies the same rules to what was
 * stored. CDesktopScope makes the recorder current for a block, after which Desktop() is the
 * default again.
 */
#include "platform/Desktop.h"
#include "platform/RecentFiles.h"

#include <gtest/gtest.h>

using Paths = std::vector<std::string>;

TEST(RecentFiles, MostRecentFirstFourAtMost)
{
    CMemoryRecentFileList list;
    for (const char* p : {"/a.cvd", "/b.cvd", "/c.cvd", "/d.cvd"})
        list.Add(p);
    EXPECT_EQ(list.Entries(), (Paths{"/d.cvd", "/c.cvd", "/b.cvd", "/a.cvd"}));

    list.Add("/e.cvj");  // the oldest drops off
    EXPECT_EQ(list.Entries(), (Paths{"/e.cvj", "/d.cvd", "/c.cvd", "/b.cvd"}));

    list.Add("/b.cvd");  // an existing entry moves to the top, nothing is lost
    EXPECT_EQ(list.Entries(), (Paths{"/b.cvd", "/e.cvj", "/d.cvd", "/c.cvd"}));

    list.Add("/b.cvd");
    list.Add("");
    EXPECT_EQ(list.Entries(), (Paths{"/b.cvd", "/e.cvj", "/d.cvd", "/c.cvd"}));
}

TEST(RecentFiles, RemoveAndSaveLoad)
{
    CMemoryRecentFileList list;
    for (const char* p : {"/a", "/b", "/c"})
        list.Add(p);
    list.Remove(1);
    EXPECT_EQ(list.Entries(), (Paths{"/c", "/a"}));
    // Two entries are left, so 1 is the last valid index.
    list.Remove(2);  // out of range
    EXPECT_EQ(list.Entries(), (Paths{"/c", "/a"}));

    list.Save();
    // Added after the save, so Load must drop it.
    list.Add("/z");
    list.Load();
    EXPECT_EQ(list.Entries(), (Paths{"/c", "/a"}));

    // Stored lists with gaps, repeats or too many entries are cleaned on load.
    list.Saved = {"", "/x", "/y", "/x", "/1", "/2", "/3"};
    list.Load();
    EXPECT_EQ(list.Entries(), (Paths{"/x", "/y", "/1", "/2"}));
}

TEST(Desktop, DefaultRecordsAndRefuses)
{
    CRecordingDesktop recorder;
    {
        CDesktopScope scope(&recorder);
        EXPECT_FALSE(Desktop().OpenPath("/tmp/export.txt"));
        recorder.Result = TRUE;
        EXPECT_TRUE(Desktop().OpenPath("https://example.com"));
    }
    EXPECT_EQ(recorder.Opened, (Paths{"/tmp/export.txt", "https://example.com"}));
    EXPECT_NE(&Desktop(), &recorder);
    EXPECT_FALSE(Desktop().OpenPath("x"));
}
