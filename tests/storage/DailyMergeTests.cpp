/*
 * Checks how the downloads of a day are joined into one stored file, first in memory and then on
 * disk. The plain tests hand two plots to MergeSamples, which moves download samples into the
 * stored plot by position, and look at values, gaps, times and the result. The fixture tests build
 * a download in Tree, merge a range of it into DayFile and read that file back into StoredTree, so
 * they check what reached the disk. Successive merges meet only through DayFile, because each
 * Merge uses a new CCorvantaFile; tests that loop over cases therefore remove or replace the file
 * for each case.
 */
#include "storage/DailyMerge.h"

#include "core/CommonHelpers.h"
#include "platform/Files.h"
#include "storage/CorvantaFile.h"
#include "storage/DataFileFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------- sample merge

struct MergeCase {
    // Shown through SCOPED_TRACE when a check of this row fails.
    const char* Name;
    int StoredCount;                          // stored values 0, 1, 2, ... at positions 0..n-1
    std::vector<PlotGapStruct> StoredGaps;    // their values are interpolated first
    FloatArray DownloadValues;                // at download positions 0, 1, 2, ...
    std::vector<PlotGapStruct> DownloadGaps;
    // Stored position on which download sample 0 lands; sample i lands on Offset + i. It may be
    // negative or lie past the stored end.
    int Offset;
    FloatArray Values;                        // the stored values afterwards
    std::vector<PlotGapStruct> Gaps;
    // The result expected from MergeSamples: TRUE only if the stored plot was altered, so a
    // download that brings nothing new gives FALSE.
    BOOL Changed;
};

// Fillers go in equal steps and the last one equals the sample after the gap: from 9 at position 9
// to 13 at 13, three fillers step by 4 / 3 and give 10.33, 11.67 and 13. With nothing before the
// gap they repeat the first sample. A stored sample outside a gap wins over the download: in the
// fourth row 50 and 54 land on positions 2 and 6 and are dropped. The 999 values lie in download
// gaps and must not turn up in a result.
const MergeCase MERGE_CASES[] = {
    {"appends at the next position without filler", 10, {}, {100, 101}, {}, 10,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101}, {}, TRUE},
    {"landing at 13 fills 10 to 12 as an interpolated gap", 10, {}, {13, 14}, {}, 13,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9 + 4 / 3.0f, 9 + 8 / 3.0f, 13, 13, 14}, {{10, 12}}, TRUE},
    {"repeating the last samples changes nothing", 10, {}, {70, 80, 90}, {}, 7,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, FALSE},
    {"a stored gap the download covers is filled", 8, {{3, 5}}, {50, 51, 52, 53, 54}, {}, 2,
     {0, 1, 2, 51, 52, 53, 6, 7}, {}, TRUE},
    // A one-sample gap takes the value after it.
    {"a gap inside the download stays a gap", 8, {{3, 5}}, {50, 51, 999, 53, 54}, {{2, 2}}, 2,
     {0, 1, 2, 51, 53, 53, 6, 7}, {{4, 4}}, TRUE},
    {"missing download samples are appended as a gap", 5, {}, {5, 999, 7}, {{1, 1}}, 5,
     {0, 1, 2, 3, 4, 5, 7, 7}, {{6, 6}}, TRUE},
    {"targets before the stored start are skipped", 4, {}, {8, 9, 10, 11}, {}, -2, {0, 1, 2, 3}, {}, FALSE},
    {"an empty stored plot starts with fillers", 0, {}, {5, 6}, {}, 2, {5, 5, 5, 6}, {{0, 1}}, TRUE},
};

// Time and value both equal the position, so a moved or overwritten sample shows at once. Gaps are
// only recorded; the values inside them stay on the ramp.
CDataTreeBranch MakePlot(int count, const std::vector<PlotGapStruct>& gaps)
{
    CDataTreeBranch plot;
    // Both arrays exist even for a count of 0, which keeps an empty plot, a valid merge target,
    // apart from a record without arrays, which MergeSamples refuses.
    plot.Times.emplace();
    plot.Values.emplace();
    for (int i = 0; i < count; ++i) {
        plot.Times->push_back(static_cast<float>(i));
        plot.Values->push_back(static_cast<float>(i));
    }
    plot.Gaps = gaps;
    return plot;
}

// Pairs bring the comparison and the printing that EXPECT_EQ relies on.
std::vector<std::pair<int, int>> AsPairs(const std::vector<PlotGapStruct>& gaps)
{
    std::vector<std::pair<int, int>> pairs;
    for (const auto& g : gaps)
        pairs.emplace_back(g.Start, g.End);
    return pairs;
}

TEST(MergeSamplesTest, MergesByPosition)
{
    for (const MergeCase& c : MERGE_CASES) {
        SCOPED_TRACE(c.Name);
        CDataTreeBranch stored = MakePlot(c.StoredCount, c.StoredGaps);
        // The count comes from DownloadValues, so the times keep the same length once the values
        // are replaced below.
        CDataTreeBranch downloaded = MakePlot(static_cast<int>(c.DownloadValues.size()), c.DownloadGaps);
        *downloaded.Values = c.DownloadValues;

        EXPECT_EQ(MergeSamples(&stored, &downloaded, c.Offset), c.Changed);
        // ASSERT rather than EXPECT, since the loop below indexes the stored values by the
        // expected size.
        ASSERT_EQ(stored.Values->size(), c.Values.size());
        for (std::size_t i = 0; i < c.Values.size(); ++i)
            EXPECT_NEAR((*stored.Values)[i], c.Values[i], 1e-4) << "at " << i;
        EXPECT_EQ(AsPairs(stored.Gaps), AsPairs(c.Gaps));
        // Times must grow along with the values and keep the step of one, fillers included.
        ASSERT_EQ(stored.Times->size(), stored.Values->size());
        for (std::size_t i = 0; i < stored.Times->size(); ++i)
            ASSERT_EQ((*stored.Times)[i], static_cast<float>(i));
    }
}

// When a plot holds both Times and TimesOverride, each array goes on from its own last entry: 4 is
// followed by 5 and 6 in the override, 7 by 8 and 9 in Times.
TEST(MergeSamplesTest, AnAlignedPlotGrowsInBothTimeArrays)
{
    CDataTreeBranch stored = MakePlot(5, {});
    stored.TimesOverride = *stored.Times;
    *stored.Times = FloatArray{3, 4, 5, 6, 7};
    CDataTreeBranch downloaded = MakePlot(2, {});
    ASSERT_TRUE(MergeSamples(&stored, &downloaded, 5));
    EXPECT_EQ(*stored.TimesOverride, (FloatArray{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(*stored.Times, (FloatArray{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(stored.Values->size(), 7u);
}

// A refusal returns FALSE and leaves the stored record at its old size. Refused are a record
// without arrays, a null record, arrays of unequal length and an offset that has reached the
// limit.
TEST(MergeSamplesTest, RefusesRecordsItCannotMergeInto)
{
    CDataTreeBranch dataSet;
    CDataTreeBranch downloaded = MakePlot(2, {});
    EXPECT_FALSE(MergeSamples(&dataSet, &downloaded, 0));
    EXPECT_FALSE(MergeSamples(nullptr, &downloaded, 0));

    CDataTreeBranch uneven = MakePlot(4, {});
    // Three values now face four times, so there is no single position at which to append.
    uneven.Values->pop_back();
    EXPECT_FALSE(MergeSamples(&uneven, &downloaded, 3));
    EXPECT_EQ(uneven.Values->size(), 3u);

    // Far beyond the stored samples nothing is stretched out to reach it.
    CDataTreeBranch stored = MakePlot(2, {});
    EXPECT_FALSE(MergeSamples(&stored, &downloaded, MERGE_POSITION_LIMIT));
    EXPECT_EQ(stored.Values->size(), 2u);
}

// ---------------------------------------------------------------------------- daily merge

class DailyMergeTest : public CDataFileTest {
protected:
    void SetUp() override
    {
        CDataFileTest::SetUp();
        // The folder and name are joined as plain text, so the folder setting has to end in a
        // separator.
        DayFile = Settings->DailyDownloadFolder + "Daily Download 05-Mar-08.cvj";
    }

    // A daily download: two plots (sensor types 1 and 2) of n samples from start.
    CDataTreeBranch* Download(const CPreciseTime& start, int n, const std::string& comment = "Box",
                              WORD interval = 60, BYTE cradle = 5)
    {
        // Each call adds three records to Tree: the data set and its two plots. The expected
        // values below rest on the ramps made here: the first plot runs 10, 11, 12 and so on, the
        // second 110, 111, 112.
        CDataTreeBranch* set = AddDataSet("Box", start, interval, 2, n, 123, comment);
        set->CradleId = cradle;
        return set;
    }

    // Both first and last are included, so 2 to 7 takes six samples. The result tells whether the
    // merge succeeded, not whether the file changed.
    BOOL Merge(CDataTreeBranch* set, int first, int last)
    {
        CCorvantaFile file(*Sink, *Settings);
        return file.MergeDailyDownload(DayFile, set, first, last);
    }

    // The day's file as the reader gives it.
    CDataTreeList& Stored()
    {
        // The returned list is the member itself, so the next call empties and refills what an
        // earlier caller still refers to.
        StoredTree.RemoveAll();
        // A sink of its own keeps the stored records out of Tree, whose count the tests check
        // separately.
        CDataTreeSink sink(StoredTree);
        CCorvantaFile file(sink, *Settings);
        // EXPECT is needed here because the ASSERT macros only work in functions that return void.
        EXPECT_TRUE(file.Load(DayFile, 0));
        EXPECT_EQ(file.DailyFlag, 1u);
        return StoredTree;
    }

    // A file that cannot be read gives an empty vector.
    std::vector<BYTE> DayBytes() const
    {
        auto bytes = ReadWholeFile(DayFile);
        return bytes ? *bytes : std::vector<BYTE>();
    }

    std::string DayFile;
    CDataTreeList StoredTree;
};

// At the default interval of 60 seconds, a download that starts n minutes after this time lands on
// position n of a data set that starts here.
const CPreciseTime TEN(2008, 3, 5, 10, 0, 0);

// The cast comes before the multiplication so that the tick count is worked out in 64 bits.
// Negative minutes go back in time.
CPreciseTime Minutes(const CPreciseTime& t, int minutes)
{
    return t + CPreciseTimeSpan(static_cast<std::int64_t>(minutes) * PRECISE_TICKS_PER_MINUTE);
}

// Taking samples 2 to 7 moves the start by two minutes and counts times from 0 again. The gap 1-3
// is cut to 2-3 and shifted by two, giving 0-1. Its samples keep the downloaded values 12 and 13
// instead of being interpolated.
TEST_F(DailyMergeTest, FirstDownloadOfTheDayWritesANewFileWithTheSamplesAsked)
{
    CDataTreeBranch* set = Download(TEN, 10);
    PlotsOf(set)[0]->Gaps = {{1, 3}};
    ASSERT_TRUE(Merge(set, 2, 7));

    CDataTreeList& stored = Stored();
    // Records lie in file order, each data set followed by its plots: the set at 0, its plots at 1
    // and 2. A second data set would start at 3.
    ASSERT_EQ(stored.GetCount(), 3);
    EXPECT_EQ(stored.GetAt(0)->StartTime, Minutes(TEN, 2));
    EXPECT_EQ(stored.GetAt(0)->SerialNumber, 123u);
    EXPECT_EQ(stored.GetAt(0)->CradleId, 5);
    EXPECT_EQ(*stored.GetAt(1)->Times, (FloatArray{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(*stored.GetAt(1)->Values, (FloatArray{12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(AsPairs(stored.GetAt(1)->Gaps), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(*stored.GetAt(2)->Values, (FloatArray{112, 113, 114, 115, 116, 117}));
    ASSERT_EQ(Sink->AuditEntries.size(), 1u);
    EXPECT_EQ(Sink->AuditEntries[0].EventCode, 19);
    EXPECT_EQ(Sink->AuditEntries[0].FileName, "Daily Download 05-Mar-08.cvj");

    // The data tree keeps the download as it was built.
    EXPECT_EQ(Tree.GetCount(), 3);
    EXPECT_EQ(PlotsOf(set)[0]->Values->size(), 10u);
    EXPECT_EQ(PlotsOf(set)[0]->Gaps.size(), 1u);
}

// The day's file keeps the gaps of the samples taken, so that it loads again: samples asked
// for past the end of a plot or an empty range leave no gap outside the samples.
TEST_F(DailyMergeTest, GapsStayInsideTheSamplesTaken)
{
    // In the first row the end 30 is cut to the last sample, 9, leaving eight samples. Gap 1-3
    // becomes 0-1, and 7-12 is cut to 7-9 and becomes 5-7. In the second row the range is empty,
    // yet the merge succeeds and stores plots without samples.
    const struct {
        int First;
        int Last;
        FloatArray Values;
        std::vector<std::pair<int, int>> Gaps;
    } cases[] = {
        {2, 30, {12, 13, 14, 15, 16, 17, 18, 19}, {{0, 1}, {5, 7}}},
        {6, 2, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.First);
        // Without this the second case would be merged into the file of the first.
        std::filesystem::remove(DayFile);
        CDataTreeBranch* set = Download(TEN, 10);
        PlotsOf(set)[0]->Gaps = {{1, 3}, {7, 12}};   // the second reaches past the last sample
        ASSERT_TRUE(Merge(set, c.First, c.Last));
        CDataTreeList& stored = Stored();
        ASSERT_EQ(stored.GetCount(), 3);
        EXPECT_EQ(*stored.GetAt(1)->Values, c.Values);
        EXPECT_EQ(AsPairs(stored.GetAt(1)->Gaps), c.Gaps);
    }
}

// The gap between the downloads takes positions 10 to 12. Its fillers step by (10 - 19) / 3 = -3,
// giving 16, 13 and 10, so the last one equals the first downloaded sample.
TEST_F(DailyMergeTest, ALaterDownloadIsAppendedWithFillersForTheMissingPositions)
{
    ASSERT_TRUE(Merge(Download(TEN, 10), 0, 9));            // positions 0-9
    CDataTreeBranch* later = Download(Minutes(TEN, 13), 3);  // lands on 13
    ASSERT_TRUE(Merge(later, 0, 2));

    CDataTreeList& stored = Stored();
    ASSERT_EQ(stored.GetCount(), 3);
    const CDataTreeBranch& plot = *stored.GetAt(1);
    EXPECT_EQ(plot.Values->size(), 16u);
    EXPECT_EQ(AsPairs(plot.Gaps), (std::vector<std::pair<int, int>>{{10, 12}}));
    // Fillers between the stored 19 at 9 and the downloaded 10 at 13, in equal steps.
    EXPECT_FLOAT_EQ((*plot.Values)[10], 16.0f);
    EXPECT_FLOAT_EQ((*plot.Values)[11], 13.0f);
    EXPECT_FLOAT_EQ((*plot.Values)[12], 10.0f);
    EXPECT_EQ((*plot.Values)[13], 10.0f);
    EXPECT_EQ((*plot.Values)[15], 12.0f);
    EXPECT_EQ(stored.GetAt(0)->StartTime, TEN);

    // The same download once more changes nothing: the file is not written again.
    const std::vector<BYTE> before = DayBytes();
    const std::size_t audits = Sink->AuditEntries.size();
    // Still TRUE although nothing is written: having nothing to add counts as success.
    ASSERT_TRUE(Merge(later, 0, 2));
    EXPECT_EQ(DayBytes(), before);
    EXPECT_EQ(Sink->AuditEntries.size(), audits);
}

// The download starts after the stored samples and would otherwise be appended, so the one
// differing property is what keeps it apart.
TEST_F(DailyMergeTest, ADownloadOfAnotherLayoutBecomesADataSetOfItsOwn)
{
    struct Case {
        const char* Name;
        // A function, so that the download is built inside the loop, after Tree has been emptied
        // for the case.
        std::function<CDataTreeBranch*()> Make;
    };
    const Case cases[] = {
        {"another comment", [this] { return Download(Minutes(TEN, 10), 3, "Fridge"); }},
        {"another interval", [this] { return Download(Minutes(TEN, 10), 3, "Box", 30); }},
        {"another cradle", [this] { return Download(Minutes(TEN, 10), 3, "Box", 60, 6); }},
        {"another sensor", [this] {
             CDataTreeBranch* set = Download(Minutes(TEN, 10), 3);
             // Only the second plot differs, which shows that a match on the first plot is not
             // enough.
             PlotsOf(set)[1]->SensorType = 4;
             return set;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(DayFile);
        Tree.RemoveAll();
        ASSERT_TRUE(Merge(Download(TEN, 10), 0, 9));
        ASSERT_TRUE(Merge(c.Make(), 0, 2));
        CDataTreeList& stored = Stored();
        ASSERT_EQ(stored.GetCount(), 6);
        EXPECT_EQ(stored.GetAt(1)->Values->size(), 10u);   // the first stays as it was
        EXPECT_EQ(stored.GetAt(4)->Values->size(), 3u);
    }
}

// MergeSamples skips targets before position 0, so merging such a download would lose its first
// samples. The second case runs from 9:58 to 10:02 and overlaps stored positions 0 to 2, but still
// keeps all five samples in its own data set. That set comes after the stored one, although it
// starts earlier.
TEST_F(DailyMergeTest, ADownloadThatStartsBeforeTheStoredDataSetBecomesOneOfItsOwn)
{
    const struct {
        const char* Name;
        int Minutes;   // start of the download after the stored start
        int Count;
    } cases[] = {{"wholly before it", -5, 3}, {"reaching into it", -2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(DayFile);
        Tree.RemoveAll();
        ASSERT_TRUE(Merge(Download(TEN, 10), 0, 9));
        ASSERT_TRUE(Merge(Download(Minutes(TEN, c.Minutes), c.Count), 0, c.Count - 1));
        CDataTreeList& stored = Stored();
        ASSERT_EQ(stored.GetCount(), 6);
        EXPECT_EQ(*stored.GetAt(1)->Values, Ramp(10, 10.0f));   // the stored one as it was
        EXPECT_EQ(stored.GetAt(3)->StartTime, Minutes(TEN, c.Minutes));
        EXPECT_EQ(*stored.GetAt(4)->Values, Ramp(c.Count, 10.0f));   // every sample of the download
        EXPECT_EQ(*stored.GetAt(5)->Values, Ramp(c.Count, 110.0f));
    }
}

TEST_F(DailyMergeTest, ADayFileOfTheOldestLayoutKeepsItsDataSet)
{
    // The old file is put in place by hand before any merge has run, so its folder has to be made
    // first.
    ASSERT_TRUE(CreateDataDirectories(Settings->DailyDownloadFolder));
    ASSERT_TRUE(ReplaceFileAtomically(DayFile, Version1Fixture("77", 1, 4, 4)));
    ASSERT_TRUE(Merge(Download(TEN, 3), 0, 2));
    EXPECT_EQ(Tree.GetCount(), 3);   // the data tree holds the download alone

    // The stored data set first, then the download as a data set of its own.
    CDataTreeList& stored = Stored();
    // Two records from the old file, a data set with one plot, and three from the download.
    ASSERT_EQ(stored.GetCount(), 5);
    EXPECT_EQ(stored.GetAt(0)->StartTime, CPreciseTime(2008, 2, 29, 23, 58, 0));
    EXPECT_EQ(stored.GetAt(0)->IntervalSeconds, 30);
    EXPECT_EQ(stored.GetAt(0)->SerialNumber, 77u);
    EXPECT_EQ(stored.GetAt(1)->Name, "Channel");
    EXPECT_EQ(stored.GetAt(1)->SerialNumber, 77u);
    EXPECT_EQ(*stored.GetAt(1)->Values, (FloatArray{20.25f, 21.25f, 22.25f, 23.25f}));
    EXPECT_EQ(stored.GetAt(2)->StartTime, TEN);
    EXPECT_EQ(*stored.GetAt(3)->Values, Ramp(3, 10.0f));
}

TEST_F(DailyMergeTest, ADayFileThatCannotBeReadIsLeftAlone)
{
    // A day file as the program writes it, with its tag's version made unreadable.
    auto retagged = [this](const char* version) {
        // Starting without a file makes the merge below write a fresh, valid one; only the version
        // is then altered.
        std::filesystem::remove(DayFile);
        EXPECT_TRUE(Merge(Download(TEN, 10), 0, 9));
        std::vector<BYTE> bytes = DayBytes();
        // The version starts at byte 10, after one leading byte and the nine characters of
        // "Corvanta ", and takes three bytes, so version must hold at least three characters.
        std::copy(version, version + 3, bytes.begin() + 10);   // "Corvanta " and the version
        // Undoes what the preparing merge left in memory, so that it does not count in the checks
        // below.
        Tree.RemoveAll();
        Sink->StatusTexts.clear();
        return bytes;
    };
    struct Case {
        const char* Name;
        std::vector<BYTE> Bytes;
    };
    // The retagged rows run merges of their own while this table is built and leave a day file
    // behind; the loop replaces it with the bytes of each case.
    const Case cases[] = {
        {"garbage after the tag", {0x0C, 'C', 'o', 'r', 'v', 'a', 'n', 't', 'a', ' ', '2', '.', '0', 0, 1}},
        {"a tag without a version", Version1Fixture("77", 1, 4, 4, "Corvanta x.y")},
        {"an infinite version", retagged("inf")},
        {"a version that is not a number", retagged("nan")},
    };
    ASSERT_TRUE(CreateDataDirectories(Settings->DailyDownloadFolder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(ReplaceFileAtomically(DayFile, c.Bytes));
        Tree.RemoveAll();
        Sink->StatusTexts.clear();
        CDataTreeBranch* set = Download(TEN, 10);
        EXPECT_FALSE(Merge(set, 0, 9));
        // The old bytes must survive, since writing a new file over them would lose whatever the
        // day file held.
        EXPECT_EQ(DayBytes(), c.Bytes);
        EXPECT_EQ(Sink->StatusTexts, std::vector<std::string>{"Cannot save file"});
        EXPECT_EQ(Tree.GetCount(), 3);   // the download stays in memory
    }
}

TEST_F(DailyMergeTest, AFailedWriteKeepsTheOldDayFile)
{
    ASSERT_TRUE(Merge(Download(TEN, 10), 0, 9));
    const std::vector<BYTE> before = DayBytes();
    // Set after the first merge, so that the single failure hits the write of the second one.
    InjectReplaceFailures(1);
    EXPECT_FALSE(Merge(Download(Minutes(TEN, 10), 3), 0, 2));
    EXPECT_EQ(DayBytes(), before);
    // Exactly one text, so the first merge reported nothing.
    EXPECT_EQ(Sink->StatusTexts, std::vector<std::string>{"Cannot save file"});
}

// An interval of zero gives no way to turn a start time into a position. The download is refused
// even with no day file to merge with, and none is created.
TEST_F(DailyMergeTest, AnIntervalOfZeroWritesNothing)
{
    CDataTreeBranch* set = Download(TEN, 10, "Box", 0);
    EXPECT_FALSE(Merge(set, 0, 9));
    EXPECT_FALSE(std::filesystem::exists(DayFile));
    EXPECT_EQ(Sink->StatusTexts, std::vector<std::string>{"Cannot save file"});
}

TEST_F(DailyMergeTest, WritesTheTextLogOfWhatWasStored)
{
    Settings->SaveTextFiles = 1;
    ASSERT_TRUE(Merge(Download(TEN, 10), 0, 9));
    ASSERT_TRUE(Merge(Download(Minutes(TEN, 10), 2), 0, 1));
    // Month and day are padded with a space to two places, so 5 March gives " 3- 5-2008".
    const std::filesystem::path log = std::filesystem::path(Settings->TextFilesFolder) / "TMP  3- 5-2008 Box #123.txt";
    const auto bytes = ReadWholeFile(log);
    ASSERT_TRUE(bytes.has_value());
    const std::string text(bytes->begin(), bytes->end());
    // Twelve samples of the merged data set, one line each.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
    // The last sample of the second download: eleven minutes after TEN, with 11 from the first
    // plot and 111 from the second.
    EXPECT_NE(text.find("10:11:00~11.00~111.00\r\n"), std::string::npos);
}

}  // namespace
