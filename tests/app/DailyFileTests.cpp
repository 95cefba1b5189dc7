// The daily-download project file: its name by the day boundary, the 60-second rollover,
// the load at start-up, and that nothing unsaved is lost when a day ends.
#include "DataFixture.h"

#include "platform/Files.h"

#include <fstream>

class DailyFile : public DataProgram {
protected:
    // A daily download as the document files it: a new data set, then the daily save.
    BOOL DailyDownload(const std::string& name)
    {
        if (!AddRecording(name, CPreciseTime(2008, 3, 5, 9, 0, 0), 600))
            return FALSE;
        return Doc().SaveDailyFile();
    }
};

TEST_F(DailyFile, TheFirstSaveNamesTheFileByTheDayBoundary)
{
    ASSERT_TRUE(Start());
    for (const DayBoundaryCase& c : DayBoundaryCases()) {
        SCOPED_TRACE(c.FileName);
        Doc().ClearData(FALSE);
        Doc().DailyFileName.clear();
        Clock.SetNow(c.Now);
        Doc().DataChanged = 1;
        ASSERT_TRUE(DailyDownload("Cradle 7"));
        EXPECT_EQ(Doc().DailyFileName, c.FileName);
        EXPECT_EQ(Doc().DailyDayBoundary, c.Boundary);
        EXPECT_EQ(Doc().DataChanged, 0);
        const FileContents contents = Daily(c.FileName);
        ASSERT_TRUE(contents.Loaded);
        EXPECT_EQ(contents.DailyFlag, 1u);
        EXPECT_EQ(contents.DataSetNames, std::vector<std::string>{"Cradle 7"});
    }
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(DailyFile, EverySaveWritesTheWholeTreeIntoTheDaysFile)
{
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(DailyDownload("Cradle 7"));
    ASSERT_TRUE(DailyDownload("Cradle 8"));
    EXPECT_EQ(Daily(File05).DataSetNames, (std::vector<std::string>{"Cradle 7", "Cradle 8"}));
    EXPECT_EQ(Doc().DataTree.GetAt(0)->SourceKey, DailyFolder() + File05);
}

TEST_F(DailyFile, TheFirstTickAfterTheBoundaryStartsTheNextDay)
{
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(DailyDownload("Cradle 7"));
    EXPECT_EQ(Doc().DailyTimerArmed, 1);
    EXPECT_TRUE(Doc().CommView->IsTimerArmed(TIMER_DAILY_FILE_ROLLOVER));

    // 23:49 + 60 s is the boundary itself: not later, nothing happens.
    Clock.SetNow(At(2008, 3, 5, 23, 49));
    Tick();
    EXPECT_EQ(DataSetCount(), 1);
    EXPECT_EQ(Doc().DailyFileName, File05);

    Tick();
    EXPECT_EQ(DataSetCount(), 0);
    EXPECT_EQ(Doc().DailyFileName, File06);
    EXPECT_EQ(Doc().DailyDayBoundary, CPreciseTime(2008, 3, 6, 23, 50, 0));
    EXPECT_EQ(Frame().GetMessageText(), "Data cleared");
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(Daily(File05).DataSetNames, std::vector<std::string>{"Cradle 7"});

    // The next daily download goes into the new day's file only.
    ASSERT_TRUE(DailyDownload("Cradle 9"));
    EXPECT_EQ(Daily(File06).DataSetNames, std::vector<std::string>{"Cradle 9"});
    EXPECT_EQ(Daily(File05).DataSetNames, std::vector<std::string>{"Cradle 7"});
}

TEST_F(DailyFile, AfterThreeDaysAsleepEachTickMovesOneDay)
{
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(DailyDownload("Cradle 7"));
    Clock.SetNow(At(2008, 3, 8, 12, 0));

    const char* const names[] = {File06, "Daily Download 07-Mar-08.cvj", "Daily Download 08-Mar-08.cvj"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_NE(AddRecording("Loaded", CPreciseTime(2008, 3, 5, 9, 0, 0), 600), nullptr);
        Tick();
        EXPECT_EQ(Doc().DailyFileName, name);
        EXPECT_EQ(DataSetCount(), 0);
    }
    EXPECT_EQ(Doc().DailyDayBoundary, CPreciseTime(2008, 3, 8, 23, 50, 0));

    // Caught up: the fourth tick leaves the data alone.
    AddRecording("Kept", CPreciseTime(2008, 3, 8, 9, 0, 0), 600);
    Tick();
    EXPECT_EQ(DataSetCount(), 1);
    EXPECT_EQ(Doc().DailyFileName, "Daily Download 08-Mar-08.cvj");
}

TEST_F(DailyFile, StartUpBeforeMidnightLoadsTodayAndTheNextSaveWritesTomorrow)
{
    // Yesterday evening's program left today's file.
    const std::string folder = Home.Path() + "/Corvanta Data/Daily Download/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteDayFile(folder + File05, "Cradle 3"));

    Clock.SetNow(At(2008, 3, 5, 23, 55));
    ASSERT_TRUE(Start());
    ASSERT_EQ(DataSetCount(), 1);
    EXPECT_EQ(Doc().DataTree.GetAt(0)->Name, "Cradle 3");
    EXPECT_EQ(Doc().DailyFileName, "");
    EXPECT_EQ(Doc().DataChanged, 0);
    EXPECT_EQ(Map().GetParentItem(Doc().DataTree.GetAt(0)->Id), Map().RootItem);

    ASSERT_TRUE(DailyDownload("Cradle 4"));
    EXPECT_EQ(Doc().DailyFileName, File06);
    EXPECT_EQ(Daily(File06).DataSetNames, (std::vector<std::string>{"Cradle 3", "Cradle 4"}));
    EXPECT_EQ(Daily(File05).DataSetNames, std::vector<std::string>{"Cradle 3"});
}

TEST_F(DailyFile, ARolloverSavesUnsavedDataIntoTheEndingDayFirst)
{
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    ASSERT_TRUE(Start());
    Clock.Advance(2000);  // the window placement is written before the failure is set up
    ASSERT_TRUE(DailyDownload("Cradle 7"));
    // A download that has not been saved yet.
    AddRecording("Fridge", CPreciseTime(2008, 3, 5, 12, 0, 0), 60);
    Doc().DataChanged = 1;

    // The ending day's file cannot be written: nothing is cleared and the day goes on.
    Clock.SetNow(At(2008, 3, 5, 23, 55));
    InjectReplaceFailures(1);
    Tick();
    InjectReplaceFailures(0);
    EXPECT_EQ(DataSetCount(), 2);
    EXPECT_EQ(Doc().DataChanged, 1);
    EXPECT_EQ(Doc().DailyFileName, File05);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"Cannot save file"});

    // The next tick saves, then clears.
    Tick();
    EXPECT_EQ(Daily(File05).DataSetNames, (std::vector<std::string>{"Cradle 7", "Fridge"}));
    EXPECT_EQ(DataSetCount(), 0);
    EXPECT_EQ(Doc().DailyFileName, File06);
}

TEST_F(DailyFile, TheTimerIsArmedOnceAndAFailureIsReported)
{
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    Clock.FailSetTimer(TIMER_DAILY_FILE_ROLLOVER);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(DailyDownload("Cradle 7"));
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"SetTimer failed"});
    EXPECT_EQ(Doc().DailyTimerArmed, 0);
    EXPECT_TRUE(Daily(File05).Loaded);

    // The name is known now: later saves do not try again, and no day ends.
    ASSERT_TRUE(DailyDownload("Cradle 8"));
    EXPECT_EQ(Prompts.Messages().size(), 1u);
    Clock.SetNow(At(2008, 3, 6, 1, 0));
    Tick();
    EXPECT_EQ(DataSetCount(), 2);
}

TEST_F(DailyFile, AFolderThatCannotBeMadeSavesNothing)
{
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    ASSERT_TRUE(Start());
    const std::string blocker = Home.Path() + "/blocker";
    std::ofstream(blocker) << "x";
    Doc().Settings.DailyDownloadFolder = blocker + "/Daily/";
    AddRecording("Cradle 7", CPreciseTime(2008, 3, 5, 9, 0, 0), 600);
    Doc().DataChanged = 1;
    EXPECT_FALSE(Doc().SaveDailyFile());
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].rfind("Cannot access or create the Daily Download files directory.", 0), 0u);
    EXPECT_EQ(Doc().DataChanged, 1);
    EXPECT_EQ(Doc().DailyTimerArmed, 0);
    EXPECT_EQ(DataSetCount(), 1);
}
