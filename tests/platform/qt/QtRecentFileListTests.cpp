/*
 * Checks that the recent file list survives a round trip through an INI file, and how text given
 * to the desktop helper becomes a URL. The fixture first sends the user's QSettings folder to a
 * temporary one; a list built after that saves there, and the test opens the same file with its
 * own QSettings to read the numbered keys. Loading is also tried on a file whose keys the test
 * writes itself.
 */
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtRecentFileList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

using Paths = std::vector<std::string>;

namespace {

// Points the user's settings at a temporary folder so the real ones are never touched.
class QtRecentFileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        // This setting is static and affects QSettings objects made afterwards, so it must be in
        // place before a test builds its list.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Temp.path());
    }
    QString StoredFile() const { return Temp.path() + "/Tarsenix/Tarsenix.ini"; }

    QTemporaryDir Temp;
};

}  // namespace

TEST_F(QtRecentFileListTest, SavesUnderTarsenixKeys)
{
    CQtRecentFileList list;
    // The name is cut into two literals because C is a hex digit and would otherwise be read as
    // part of the escape before it.
    for (const char* p : {"/data/a.cvd", "/data/b.cvj", "/data/\xC2\xB0" "C.cvd"})
        list.Add(p);
    list.Save();

    ASSERT_TRUE(QFileInfo::exists(StoredFile()));
    QSettings stored(StoredFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Recent File List/File1").toString(), QString::fromUtf8("/data/\xC2\xB0" "C.cvd"));
    EXPECT_EQ(stored.value("Recent File List/File2").toString(), "/data/b.cvj");
    EXPECT_EQ(stored.value("Recent File List/File3").toString(), "/data/a.cvd");
    EXPECT_FALSE(stored.contains("Recent File List/File4"));

    CQtRecentFileList again;
    again.Load();
    EXPECT_EQ(again.Entries(), (Paths{"/data/\xC2\xB0" "C.cvd", "/data/b.cvj", "/data/a.cvd"}));
}

TEST_F(QtRecentFileListTest, ShorterListRemovesStaleKeys)
{
    CQtRecentFileList list;
    for (const char* p : {"/1", "/2", "/3", "/4", "/5"})
        list.Add(p);
    list.Save();
    // The list holds four entries, so adding /5 pushed out /1. Removing the first entry twice
    // drops /5 and /4 and leaves /3 and /2, and the old File3 and File4 must go.
    list.Remove(0);
    list.Remove(0);
    list.Save();

    QSettings stored(StoredFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Recent File List/File1").toString(), "/3");
    EXPECT_EQ(stored.value("Recent File List/File2").toString(), "/2");
    EXPECT_FALSE(stored.contains("Recent File List/File3"));
    EXPECT_FALSE(stored.contains("Recent File List/File4"));
}

TEST_F(QtRecentFileListTest, LoadSkipsGapsAndExplicitFile)
{
    const QString file = Temp.path() + "/other.ini";
    {
        QSettings stored(file, QSettings::IniFormat);
        // File1 is missing and /x appears twice: loading goes on past the gap and keeps the first
        // /x.
        stored.setValue("Recent File List/File2", "/x");
        stored.setValue("Recent File List/File3", "/y");
        stored.setValue("Recent File List/File4", "/x");
    }
    CQtRecentFileList list(file);
    list.Add("/replaced");
    list.Load();
    EXPECT_EQ(list.Entries(), (Paths{"/x", "/y"}));

    CQtRecentFileList empty;  // nothing stored yet
    empty.Load();
    EXPECT_TRUE(empty.Entries().empty());
}

TEST(QtDesktop, PathsBecomeFileUrlsAndOnlyKnownSchemesPassThrough)
{
    EXPECT_EQ(CQtDesktop::ToUrl("/tmp/export file.txt"), QUrl::fromLocalFile("/tmp/export file.txt"));
    EXPECT_EQ(CQtDesktop::ToUrl("https://example.com/help"), QUrl("https://example.com/help"));
    EXPECT_EQ(CQtDesktop::ToUrl("mailto:support@example.com").scheme(), "mailto");
    // A bare name is taken relative to the current folder.
    EXPECT_EQ(CQtDesktop::ToUrl("export.txt"), QUrl::fromLocalFile(QDir::current().absoluteFilePath("export.txt")));
    // A colon in a file name never selects another handler.
    const QUrl odd = CQtDesktop::ToUrl("javascript:alert(1)");
    EXPECT_TRUE(odd.isLocalFile());
    EXPECT_TRUE(CQtDesktop::ToUrl("").isEmpty());
    EXPECT_FALSE(CQtDesktop().OpenPath(""));
}
