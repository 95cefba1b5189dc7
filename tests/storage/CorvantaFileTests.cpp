/*
 * Checks that data sets are written to and read from their binary file format byte for byte,
 * across its older versions and with damaged input. Tests build a tree through a sink, save it
 * with CCorvantaFile, and load it into the same or a second tree to compare. Hand-written byte
 * streams stand beside the saved ones, so a mistake made alike in writing and reading still shows.
 * Settings supplies the time zone for display, and scripted prompts record each question asked.
 * Most tests use a new CCorvantaFile for each load or save and read its Version or LoadFailed
 * afterwards.
 */
#include "storage/CorvantaFile.h"

#include "platform/Archive.h"
#include "platform/Files.h"
#include "storage/DataFileFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const CPreciseTime START(2008, 3, 5, 14, 30, 0);
const CPreciseTime DAILY_TIME(2000, 1, 2, 6, 15, 0);

// The hours are widened to 64 bits before the multiplication, so the tick count is not computed in
// int. Negative hours move the time back, as the version test does with -5.
CPreciseTime PlusHours(const CPreciseTime& t, int hours)
{
    return t + CPreciseTimeSpan(static_cast<std::int64_t>(hours) * PRECISE_TICKS_PER_HOUR);
}

// BuildFullDataSet and ExpectedFullFile describe the same data twice, once as tree fields and once
// as bytes. A change to a field in one needs the same change in the other, or both the writing and
// the reading test fail.
class CorvantaFileTest : public CDataFileTest {
protected:
    // A data set with every stored field set, a logged plot with every channel field set,
    // a histogram and a dew-point plot.
    CDataTreeBranch* BuildFullDataSet()
    {
        CDataTreeBranch* set = Sink->AddNewDataSet("Freezer");
        set->StartTime = START;
        set->IntervalSeconds = 60;
        // Text is UTF-8 in memory, where the degree sign is the two bytes C2 B0. The file holds
        // one byte per character, so the expected bytes have B0 alone and a string length one
        // smaller.
        set->Comment = "Box \xC2\xB0";
        set->SerialNumber = 123;
        set->CradleSupplyVoltage = 12.5f;
        set->CradleId = 7;
        set->CradleTimes[0] = 8;
        set->CradleTimes[1] = 30;
        set->CradleTimes[2] = 17;
        set->CradleTimes[3] = 45;
        set->BatteryLevel = 3.25f;
        set->VersionByte = 9;
        set->StatusFlag = 0x55;
        set->DailyDownloadTime = DAILY_TIME;
        // Differs from the settings' zone, 0, so that a start time written without the shift would
        // be noticed.
        set->TimeZone = 2;
        set->BrisolaneSession = 1;

        // The last three arguments become ChannelWord, SensorIndex and SensorType, in that order.
        // The file stores the sensor type before the sensor index, so the distinct values 1 and
        // 0xFF catch a swap.
        CDataTreeBranch* p = Sink->AddDataSetToTree(set->Id, {0, 1, 2}, {20.5f, 21.25f, 999997.0f}, "Temperature",
                                                    60, "\xC2\xB0" "C", START, 0xFFFF, 0xFF, 1);
        p->ChannelValue2 = 0x01020304;
        p->FormatWord = 3;
        p->ChannelValue3 = 0x0A0B0C0D;
        p->FormatText = "0.0";
        p->HighAlarm = 25.5f;
        p->LineFormatSet = 1;
        p->LowAlarm = -5.25f;
        p->PlotColor = 0x00112233;
        // Here the width, 3, comes before the visible flag, 1, while the file has the flag first
        // and the width after it. Unequal values make a mix-up of the two visible.
        p->LineFormat = GraphLinesInfoStruct{0x00445566, 4, 3, 1, 0x00778899, 2, 0};
        p->ScaleMaximum = 50.0f;
        p->ScaleMinimum = -30.0f;
        p->ChannelValue1 = 0xCAFEBABE;
        p->FormatFlag = 1;
        p->Gaps = {{1, 1}};
        p->LoggerSensorName = "Probe";
        p->LoggerSensorUnit = "degC";
        p->Annotations = {GraphTextAnnotation{2, "Door", -0.75, 12.5, 1}};

        CDataTreeBranch* h = Sink->AddDataSetToTree(set->Id, {0, 1}, {4.0f, 6.0f}, "Histogram", 60, "", START, 0,
                                                    0xFF, 1);
        h->PlotColor = 0x80;
        h->AnalysisKind = ANALYSIS_HISTOGRAM;
        h->HistogramFirstBin = -50.0;
        h->HistogramBinWidth = 10.0;
        h->HistogramLastBin = 120.0;
        h->HistogramFirstIndex = 0.0;
        h->HistogramLastIndex = 2.0;

        // A dew-point plot is never written, so this branch must add neither bytes nor a record to
        // the count. That is why the expected header says 3 records although the tree holds four
        // branches.
        CDataTreeBranch* d = Sink->AddDataSetToTree(set->Id, {0, 1, 2}, {1, 2, 3}, "Dew point", 60, "", START,
                                                    0xFFFF, 0xFF, 1);
        d->DewPointSource = 1;
        return set;
    }

    // The file BuildFullDataSet must give, written out from the layout.
    static std::vector<BYTE> ExpectedFullFile()
    {
        CFixtureBytes b;
        // The header is the tag, a kind byte, the daily flag as four bytes and the record count as
        // two. The count covers the data-set record and both kept plots.
        b.Text("Corvanta 2.0").Byte(0).Dword(0).Word(3);
        // Data-set record; the start is stored in the data set's zone (+2 h from the settings' 0).
        b.Byte(1).Text("Freezer").Time(PlusHours(START, 2)).Word(60).Text("Box \xB0").Dword(123).Float(12.5f);
        b.Byte(7).Byte(8).Byte(30).Byte(17).Byte(45);
        b.Float(3.25f).Byte(9).Dword(0x55).Time(DAILY_TIME).Word(2).Dword(1);
        // Logged plot.
        b.Byte(0).Dword(0x01020304).Word(3).Dword(0x0A0B0C0D).Text("Temperature").Text("0.0");
        b.Float(25.5f).Dword(1).Float(-5.25f).Dword(0x00112233);
        b.Dword(0x00445566).Dword(4).Dword(1).Word(3).Dword(0x00778899).Dword(2).Dword(0);
        b.Float(50.0f).Float(-30.0f).Dword(0xCAFEBABE).Word(0xFFFF).Word(1).Byte(0xFF).Text("\xB0" "C").Dword(1);
        b.Floats({0, 1, 2}).Floats({20.5f, 21.25f, 999997.0f}).Gaps({{1, 1}}).Text("Probe").Text("degC");
        // One annotation. The stored order is distance, point index, side flag, slope and caption,
        // which differs from the order of the struct's initializer.
        b.Dword(1).Double(12.5).Dword(2).Dword(1).Double(-0.75).Text("Door");
        // The analysis kind closes a plot record. For a logged plot, 0 is the last byte; the
        // histogram below has 2 here, followed by its five doubles.
        b.Byte(0);
        // Histogram (the fields it was not given keep the data tree's defaults).
        b.Byte(0).Dword(1).Word(2).Dword(0).Text("Histogram").Text("");
        b.Float(0.0f).Dword(0).Float(0.0f).Dword(0x80);
        b.Dword(0).Dword(1).Dword(1).Word(1).Dword(0).Dword(0).Dword(0);
        b.Float(9999999.0f).Float(-9999999.0f).Dword(0).Word(0).Word(1).Byte(0xFF).Text("").Dword(0);
        b.Floats({0, 1}).Floats({4.0f, 6.0f}).Gaps({}).Text("").Text("").Dword(0);
        b.Byte(2).Double(-50.0).Double(10.0).Double(120.0).Double(0.0).Double(2.0);
        return b.Data;
    }

    // The reader is gone when this returns, so it suits tests that look only at the tree. Tests
    // that need Version, LoadFailed or CurrentDataSet create their own CCorvantaFile.
    BOOL LoadInto(CDataTreeSink& sink, const std::string& path)
    {
        CCorvantaFile file(sink, *Settings);
        return file.Load(path, 0);
    }
};

// ---------------------------------------------------------------------------- writing

TEST_F(CorvantaFileTest, WritesEveryFieldAsTheLayoutGivesIt)
{
    CDataTreeBranch* set = BuildFullDataSet();
    CCorvantaFile file(*Sink, *Settings);
    ASSERT_TRUE(file.Save(PathOf("a.cvd"), set, FALSE, 0, "", 0));

    const std::vector<BYTE> bytes = FileBytes("a.cvd");
    // The string length 12 (0x0C) and the twelve characters of the tag, thirteen bytes in all,
    // which puts the kind byte at offset 13.
    const std::vector<BYTE> head = {0x0C, 0x43, 0x6F, 0x72, 0x76, 0x61, 0x6E, 0x74, 0x61, 0x20, 0x32, 0x2E, 0x30};
    ASSERT_GE(bytes.size(), head.size() + 7);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // These single checks repeat part of the whole comparison below, so that a header mistake is
    // reported by field and not only as two unequal byte arrays.
    EXPECT_EQ(bytes[13], 0);                 // kind
    EXPECT_EQ(DwordAt(bytes, 14), 0u);       // daily flag
    EXPECT_EQ(WordAt(bytes, 18), 3);         // the dew-point plot is left out
    EXPECT_EQ(bytes[20], 1);                 // a data-set record comes first
    EXPECT_EQ(bytes, ExpectedFullFile());
    // Saving also ties the data set in memory to the file it now lives in.
    EXPECT_EQ(set->SourceKey, PathOf("a.cvd"));
}

// The input is the hand-made stream and not a saved file, so this tests the reader alone. Settings
// keep zone 0 while the file says zone 2, so the stored start must come back two hours earlier.
TEST_F(CorvantaFileTest, ReadsBackEveryFieldOfTheHandMadeFile)
{
    WriteFile("full.cvd", ExpectedFullFile());
    ASSERT_TRUE(LoadInto(*Sink, PathOf("full.cvd")));

    // One data set and two plots, in file order: index 0 is the set, 1 the logged plot and 2 the
    // histogram.
    ASSERT_EQ(Tree.GetCount(), 3);
    const CDataTreeBranch& set = *Tree.GetAt(0);
    EXPECT_TRUE(set.IsDataSet());
    EXPECT_EQ(set.Name, "Freezer");
    EXPECT_EQ(set.StartTime, START);          // back in the settings' zone
    EXPECT_EQ(set.IntervalSeconds, 60);
    EXPECT_EQ(set.Comment, "Box \xC2\xB0");
    EXPECT_EQ(set.SerialNumber, 123u);
    EXPECT_EQ(set.CradleSupplyVoltage, 12.5f);
    EXPECT_EQ(set.CradleId, 7);
    EXPECT_EQ(std::vector<int>(set.CradleTimes, set.CradleTimes + 4), (std::vector<int>{8, 30, 17, 45}));
    EXPECT_EQ(set.BatteryLevel, 3.25f);
    EXPECT_EQ(set.VersionByte, 9);
    EXPECT_EQ(set.StatusFlag, 0x55u);
    EXPECT_EQ(set.DailyDownloadTime, DAILY_TIME);
    EXPECT_EQ(set.TimeZone, 2);
    EXPECT_EQ(set.BrisolaneSession, 1u);
    EXPECT_EQ(set.SourceKey, PathOf("full.cvd"));
    // A load also makes the data set it read the displayed one.
    EXPECT_EQ(Sink->DisplayedDataSet, Tree.GetAt(0));

    const CDataTreeBranch& p = *Tree.GetAt(1);
    EXPECT_EQ(p.ChannelValue2, 0x01020304u);
    EXPECT_EQ(p.FormatWord, 3);
    EXPECT_EQ(p.ChannelValue3, 0x0A0B0C0Du);
    EXPECT_EQ(p.Name, "Temperature");
    EXPECT_EQ(p.FormatText, "0.0");
    EXPECT_EQ(p.HighAlarm, 25.5f);
    EXPECT_EQ(p.LineFormatSet, 1u);
    EXPECT_EQ(p.LowAlarm, -5.25f);
    EXPECT_EQ(p.PlotColor, 0x00112233u);
    EXPECT_EQ(p.LineFormat.LineColor, 0x00445566u);
    EXPECT_EQ(p.LineFormat.LineStyle, 4u);
    EXPECT_EQ(p.LineFormat.LineVisible, 1);
    EXPECT_EQ(p.LineFormat.LineWidth, 3);
    EXPECT_EQ(p.LineFormat.MarkerColor, 0x00778899u);
    EXPECT_EQ(p.LineFormat.MarkerStyle, 2u);
    EXPECT_EQ(p.LineFormat.MarkersVisible, 0);
    EXPECT_EQ(p.ScaleMaximum, 50.0f);
    EXPECT_EQ(p.ScaleMinimum, -30.0f);
    EXPECT_EQ(p.ChannelValue1, 0xCAFEBABEu);
    // 0xFFFF marks no channel here, whereas the histogram below has channel word 0.
    EXPECT_EQ(p.ChannelWord, 0xFFFF);
    EXPECT_EQ(p.SensorType, 1);
    EXPECT_EQ(p.SensorIndex, 0xFF);
    EXPECT_EQ(p.Unit, "\xC2\xB0" "C");
    EXPECT_EQ(p.FormatFlag, 1u);
    EXPECT_EQ(*p.Times, (FloatArray{0, 1, 2}));
    EXPECT_EQ(*p.Values, (FloatArray{20.5f, 21.25f, 999997.0f}));
    ASSERT_EQ(p.Gaps.size(), 1u);
    EXPECT_EQ(p.Gaps[0].Start, 1);
    EXPECT_EQ(p.Gaps[0].End, 1);
    EXPECT_EQ(p.LoggerSensorName, "Probe");
    EXPECT_EQ(p.LoggerSensorUnit, "degC");
    ASSERT_EQ(p.Annotations.size(), 1u);
    EXPECT_EQ(p.Annotations[0].Distance, 12.5);
    EXPECT_EQ(p.Annotations[0].PointIndex, 2u);
    EXPECT_EQ(p.Annotations[0].LeftOfPoint, 1u);
    EXPECT_EQ(p.Annotations[0].Slope, -0.75);
    EXPECT_EQ(p.Annotations[0].Caption, "Door");
    EXPECT_EQ(p.AnalysisKind, ANALYSIS_LOGGED);
    // Taken from the data set.
    EXPECT_EQ(p.StartTime, START);
    EXPECT_EQ(p.IntervalSeconds, 60);
    EXPECT_EQ(p.Comment, "Box \xC2\xB0");
    EXPECT_EQ(p.SerialNumber, 123u);
    EXPECT_EQ(p.CradleId, 7);
    EXPECT_EQ(p.TimeZone, 2);

    const CDataTreeBranch& h = *Tree.GetAt(2);
    EXPECT_EQ(h.AnalysisKind, ANALYSIS_HISTOGRAM);
    EXPECT_EQ(h.HistogramFirstBin, -50.0);
    EXPECT_EQ(h.HistogramBinWidth, 10.0);
    EXPECT_EQ(h.HistogramLastBin, 120.0);
    EXPECT_EQ(h.HistogramFirstIndex, 0.0);
    EXPECT_EQ(h.HistogramLastIndex, 2.0);
    EXPECT_EQ(h.SourcePlotId, 0u);   // channel word 0: no source link
}

TEST_F(CorvantaFileTest, SavesOneDataSetOrAllWithoutDewPointPlots)
{
    BuildFullDataSet();
    // Two plots at a 10 s interval with four samples each, so this data set alone needs 3 records:
    // itself and its plots.
    CDataTreeBranch* second = AddDataSet("Second", START, 10, 2, 4);

    CCorvantaFile one(*Sink, *Settings);
    ASSERT_TRUE(one.Save(PathOf("one.cvd"), second, FALSE, 0, "", 0));
    EXPECT_EQ(WordAt(FileBytes("one.cvd"), 18), 3);

    CCorvantaFile all(*Sink, *Settings);
    // With the third argument TRUE every data set is saved and the null pointer is accepted. The
    // fourth argument, 1, is the daily flag found at offset 14.
    ASSERT_TRUE(all.Save(PathOf("all.cvj"), nullptr, TRUE, 1, "", 0));
    const std::vector<BYTE> bytes = FileBytes("all.cvj");
    EXPECT_EQ(DwordAt(bytes, 14), 1u);
    // Freezer gives 3 records, its dew-point plot being skipped, and Second gives 3 more.
    EXPECT_EQ(WordAt(bytes, 18), 6);
    EXPECT_EQ(Tree.GetAt(0)->SourceKey, PathOf("all.cvj"));
    EXPECT_EQ(second->SourceKey, PathOf("all.cvj"));

    CDataTreeList reread;
    CDataTreeSink sink(reread);
    ASSERT_TRUE(LoadInto(sink, PathOf("all.cvj")));
    ASSERT_EQ(reread.GetCount(), 6);
    // Freezer and its two kept plots take indexes 0 to 2, so the second data set follows at 3 and
    // its last plot is at 5.
    EXPECT_EQ(reread.GetAt(3)->Name, "Second");
    EXPECT_EQ(*reread.GetAt(5)->Values, (FloatArray{110, 111, 112, 113}));

    // No data set and no request for all of them leaves nothing to save, which counts as a failure
    // and not as an empty file.
    CCorvantaFile none(*Sink, *Settings);
    EXPECT_FALSE(none.Save(PathOf("none.cvd"), nullptr, FALSE, 0, "", 0));
}

TEST_F(CorvantaFileTest, OneDataSetIsSavedWithItsFirstPlotsOwnStartAndTimes)
{
    CDataTreeBranch* set = AddDataSet("Aligned", START, 60, 1, 3);
    set->StartTime = CPreciseTime(2001, 1, 1);   // stale; the first plot's start is the data set's
    CDataTreeBranch* plot = PlotsOf(set)[0];
    // The table shows the plot aligned to an earlier data set.
    plot->TimesOverride = *plot->Times;
    // The line above has already copied the plot's own positions, 0 to 2, into TimesOverride. That
    // copy must be made before Times is overwritten below, or the original positions would be
    // lost.
    plot->UnalignedStartTime = START;
    // Half an hour before START. At 60 s a sample, the plot's first sample now sits at position
    // 30, hence the positions 30 to 32 set below; both describe the same moments as before.
    plot->StartTime = CPreciseTime(2008, 3, 5, 14, 0, 0);
    *plot->Times = FloatArray{30, 31, 32};

    CCorvantaFile file(*Sink, *Settings);
    ASSERT_TRUE(file.Save(PathOf("aligned.cvd"), set, FALSE, 0, "", 0));
    // Saving also corrects the start of the data set in memory, from the year 2001 to the plot's
    // own start.
    EXPECT_EQ(set->StartTime, START);

    CDataTreeList reread;
    CDataTreeSink sink(reread);
    ASSERT_TRUE(LoadInto(sink, PathOf("aligned.cvd")));
    EXPECT_EQ(reread.GetAt(0)->StartTime, START);
    // The file holds the plot's own positions, not the aligned ones. The alignment itself is not
    // stored, so the reread plot has no override.
    EXPECT_EQ(*reread.GetAt(1)->Times, (FloatArray{0, 1, 2}));
    EXPECT_FALSE(reread.GetAt(1)->TimesOverride.has_value());
}

TEST_F(CorvantaFileTest, AFailedSaveLeavesTheOldFileWhole)
{
    // The value changed below makes the second save differ from the first, so any part of it that
    // reached the file would show in the byte comparison.
    CDataTreeBranch* set = AddDataSet("Set", START, 60, 1, 5);
    CCorvantaFile first(*Sink, *Settings);
    ASSERT_TRUE(first.Save(PathOf("keep.cvd"), set, FALSE, 0, "", 0));
    const std::vector<BYTE> before = FileBytes("keep.cvd");

    (*PlotsOf(set)[0]->Values)[0] = 99.0f;
    // Makes the next replacement of a file fail, which is the step that would put the new contents
    // in place of the old.
    InjectReplaceFailures(1);
    CCorvantaFile second(*Sink, *Settings);
    EXPECT_FALSE(second.Save(PathOf("keep.cvd"), set, FALSE, 0, "", 0));
    EXPECT_EQ(FileBytes("keep.cvd"), before);
    ASSERT_FALSE(Traces.empty());
    // rfind with start 0 looks only at the beginning of the text, so this checks that the last
    // trace starts with the prefix.
    EXPECT_EQ(Traces.back().rfind("Error (Bytes2String): ", 0), 0u);

    // A folder that does not exist must make Save return FALSE, not throw.
    CCorvantaFile missingFolder(*Sink, *Settings);
    EXPECT_FALSE(missingFolder.Save(PathOf("no/such/folder/x.cvd"), set, FALSE, 0, "", 0));
}

// The fifth argument of Save is the former file name. Empty, it gives event 19 with the bare file
// name and no note. Filled in, it gives event 24 with the full path, and the note carries the old
// name.
TEST_F(CorvantaFileTest, AuditEntryNamesTheFileOrTheRename)
{
    CDataTreeBranch* set = AddDataSet("Set", START, 60, 1, 2);
    CCorvantaFile a(*Sink, *Settings);
    ASSERT_TRUE(a.Save(PathOf("new.cvd"), set, FALSE, 0, "", 0));
    CCorvantaFile b(*Sink, *Settings);
    ASSERT_TRUE(b.Save(PathOf("renamed.cvd"), set, FALSE, 0, PathOf("new.cvd"), 0));

    ASSERT_EQ(Sink->AuditEntries.size(), 2u);
    EXPECT_EQ(Sink->AuditEntries[0].EventCode, 19);
    EXPECT_EQ(Sink->AuditEntries[0].FileName, "new.cvd");
    EXPECT_EQ(Sink->AuditEntries[0].Note, "");
    EXPECT_EQ(Sink->AuditEntries[1].EventCode, 24);
    EXPECT_EQ(Sink->AuditEntries[1].FileName, PathOf("renamed.cvd"));
    EXPECT_EQ(Sink->AuditEntries[1].Note, "Old file name: " + PathOf("new.cvd"));
}

// ---------------------------------------------------------------------------- time zones

TEST_F(CorvantaFileTest, StartTimeIsStoredInTheDataSetsZoneAndShownInTheSettingsZone)
{
    // The start is moved by the difference between the two zones when it is written and moved back
    // when it is read. With the set in zone 2 and the settings in zone 0, the file holds START
    // plus two hours.
    CDataTreeBranch* set = AddDataSet("Zone", START, 60, 1, 2);
    set->TimeZone = 2;
    Settings->TimeZone = 0;
    CCorvantaFile file(*Sink, *Settings);
    ASSERT_TRUE(file.Save(PathOf("zone.cvd"), set, FALSE, 0, "", 0));
    EXPECT_EQ(set->StartTime, START);   // the record in memory is not shifted

    const std::vector<BYTE> bytes = FileBytes("zone.cvd");
    // The header takes 20 bytes, the record type one, the length of the name one and the name
    // four, so the start time begins at offset 26.
    const std::size_t at = 20 + 1 + 1 + 4;   // type, name "Zone"
    const CPreciseTime stored = PlusHours(START, 2);
    // A time is three double words: a zero, then the high half and the low half of the 64-bit tick
    // count.
    EXPECT_EQ(DwordAt(bytes, at), 0u);
    EXPECT_EQ(DwordAt(bytes, at + 4), static_cast<DWORD>(static_cast<std::uint64_t>(stored.Ticks) >> 32));
    EXPECT_EQ(DwordAt(bytes, at + 8), static_cast<DWORD>(stored.Ticks & 0xFFFFFFFF));

    // Read with the settings at 3 the stored time is shown one hour later.
    for (const auto& [zone, shown] : {std::pair{0, START}, std::pair{3, PlusHours(stored, 1)}}) {
        // Only the settings change between the two loads. Zone 0 takes the two hours off again and
        // gives START, while zone 3 adds one to the time stored for zone 2. The plot must follow
        // its data set both times.
        Settings->TimeZone = static_cast<short>(zone);
        CDataTreeList reread;
        CDataTreeSink sink(reread);
        ASSERT_TRUE(LoadInto(sink, PathOf("zone.cvd")));
        EXPECT_EQ(reread.GetAt(0)->StartTime, shown) << "settings zone " << zone;
        EXPECT_EQ(reread.GetAt(1)->StartTime, shown) << "settings zone " << zone;
    }
}

// ---------------------------------------------------------------------------- older versions

struct VersionCase {
    // Tag is the text put at the start of the file and Version the number Load must make of it.
    // The flags below say which fields that version holds, and so which values the test expects to
    // be read and which to be defaults.
    const char* Tag;
    double Version;
    bool Kind;          // the kind byte is read
    bool StatusFields;  // fields 10 to 13
    bool Gaps;
    bool LoggerTexts;
    bool Annotations;
    bool OwnZone;       // the file holds the zone; else the time-zone question
    bool SmallLogger;
};

// A field that appears in one version stays in all later ones, so each flag column changes from
// false to true once. Version 1.8 expects the same as 1.7.
const VersionCase VERSION_CASES[] = {
    {"Corvanta 1.1", 1.1, false, false, false, false, false, false, false},
    {"Corvanta 1.2", 1.2, false, false, true, false, false, false, false},
    {"Corvanta 1.3", 1.3, true, false, true, false, false, false, false},
    {"Corvanta 1.4", 1.4, true, true, true, false, false, false, false},
    {"Corvanta 1.5", 1.5, true, true, true, true, false, false, false},
    {"Corvanta 1.6", 1.6, true, true, true, true, true, false, false},
    {"Corvanta 1.7", 1.7, true, true, true, true, true, true, false},
    {"Corvanta 1.8", 1.8, true, true, true, true, true, true, false},
    {"Corvanta 1.9", 1.9, true, true, true, true, true, true, true},
    {"Corvanta 2.0", 2.0, true, true, true, true, true, true, true},
};

// Fields that a version lacks must neither be read nor disturb the ones after them. The checks on
// the plot's name and values, which come late in the file, show that the reader kept its place.
TEST_F(CorvantaFileTest, ReadsEveryVersionWithItsOwnFields)
{
    const CPreciseTime start(2009, 6, 1, 10, 0, 0);
    Settings->TimeZone = 0;
    // With automatic zones off, a file without its own zone makes the reader ask. Each sink below
    // answers 5.
    Settings->AutomaticTimeZone = 0;
    Sink->FileTimeZone = 5;
    for (const VersionCase& c : VERSION_CASES) {
        SCOPED_TRACE(c.Tag);
        WriteFile("v.cvd", VersionFixture(c.Tag, c.Version, start));
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        sink.FileTimeZone = 5;
        // Prompts and sink are new for each version, so the counts of questions are per file and
        // start at zero.
        CScriptedPrompts prompts;
        CPromptsScope scope(&prompts);
        CCorvantaFile file(sink, *Settings);
        ASSERT_TRUE(file.Load(PathOf("v.cvd"), 0));
        EXPECT_DOUBLE_EQ(file.Version, c.Version);
        ASSERT_EQ(tree.GetCount(), 2);
        const CDataTreeBranch& set = *tree.GetAt(0);
        const CDataTreeBranch& plot = *tree.GetAt(1);

        EXPECT_EQ(set.SerialNumber, 4711u);
        EXPECT_EQ(set.CradleTimes[3], 30);
        // A battery level that was not in the file is -1, so that it differs from a measured 0.
        // The other two status fields stay 0.
        EXPECT_EQ(set.BatteryLevel, c.StatusFields ? 2.75f : -1.0f);
        EXPECT_EQ(set.VersionByte, c.StatusFields ? 10 : 0);
        EXPECT_EQ(set.StatusFlag, c.StatusFields ? 0x21u : 0u);
        EXPECT_EQ(set.BrisolaneSession, c.SmallLogger ? 1u : 0u);
        if (c.OwnZone) {
            EXPECT_EQ(set.TimeZone, -3);
            // The file says zone -3 and the settings say 0, so 10:00 is shown as 13:00. Without a
            // zone in the file, the answer 5 makes the same 10:00 appear as 05:00.
            EXPECT_EQ(set.StartTime, PlusHours(start, 3));
            EXPECT_EQ(sink.TimeZoneQuestions, 0);
            EXPECT_TRUE(prompts.Messages().empty());
        } else {
            EXPECT_EQ(set.TimeZone, 5);
            EXPECT_EQ(set.StartTime, PlusHours(start, -5));
            EXPECT_EQ(sink.TimeZoneQuestions, 1);
            EXPECT_EQ(prompts.Messages(), std::vector<std::string>{TIME_ZONE_QUESTION});
        }

        EXPECT_EQ(plot.Name, "Temp 0");
        EXPECT_EQ(*plot.Values, (FloatArray{20, 21, 22, 23}));
        EXPECT_EQ(plot.StartTime, set.StartTime);
        EXPECT_EQ(plot.Gaps.size(), c.Gaps ? 1u : 0u);
        EXPECT_EQ(plot.LoggerSensorName, c.LoggerTexts ? "LName" : "");
        EXPECT_EQ(plot.Annotations.size(), c.Annotations ? 1u : 0u);
        if (c.Annotations) {
            EXPECT_EQ(plot.Annotations[0].Caption, "Note");
        }
    }
}

TEST_F(CorvantaFileTest, OldFilesTakeTheSettingsZoneWhenTimeZonesAreAutomatic)
{
    // The zone is not 0, so the result proves that the file took over the settings' zone. File and
    // settings then agree, and the start is not shifted.
    Settings->TimeZone = 4;
    Settings->AutomaticTimeZone = 1;
    const CPreciseTime start(2009, 6, 1, 10, 0, 0);
    WriteFile("v16.cvd", VersionFixture("Corvanta 1.6", 1.6, start));
    ASSERT_TRUE(LoadInto(*Sink, PathOf("v16.cvd")));
    EXPECT_EQ(Sink->TimeZoneQuestions, 0);
    EXPECT_TRUE(Answers.Messages().empty());
    EXPECT_EQ(Tree.GetAt(0)->TimeZone, 4);
    EXPECT_EQ(Tree.GetAt(0)->StartTime, start);
}

// The samples fall at 23:58, 23:59, 00:00 and 00:01, so the set crosses the end of the leap day.
// Yes moves the start back by one whole day, No leaves it, and a 2.0 file is not asked about even
// though an answer is waiting.
TEST_F(CorvantaFileTest, LeapDayQuestionForFilesBeforeTwoPointZero)
{
    // Four samples at one minute from 23:58 on 29 February 2008 reach 1 March.
    const CPreciseTime start(2008, 2, 29, 23, 58, 0);
    const CPreciseTime dayBefore(2008, 2, 28, 23, 58, 0);
    struct Case {
        const char* Tag;
        double Version;
        int Answer;
        bool Asked;
        CPreciseTime Start;
    };
    const Case cases[] = {
        {"Corvanta 1.9", 1.9, IDYES, true, dayBefore},
        {"Corvanta 1.9", 1.9, IDNO, true, start},
        {"Corvanta 2.0", 2.0, IDYES, false, start},
    };
    Settings->TimeZone = -3;   // the 1.9 and 2.0 fixtures hold zone -3: no shift
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Tag) + (c.Answer == IDYES ? " yes" : " no"));
        WriteFile("leap.cvd", VersionFixture(c.Tag, c.Version, start));
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        CScriptedPrompts prompts;
        // The answer is scripted for every case. In the 2.0 case it stays unused, and the message
        // count of 0 shows it.
        prompts.MessageAnswers = {c.Answer};
        CPromptsScope scope(&prompts);
        CCorvantaFile file(sink, *Settings);
        ASSERT_TRUE(file.Load(PathOf("leap.cvd"), 0));
        EXPECT_EQ(prompts.Messages().size(), c.Asked ? 1u : 0u);
        if (c.Asked) {
            EXPECT_EQ(prompts.Messages()[0], LEAP_DAY_QUESTION);
        }
        EXPECT_EQ(tree.GetAt(0)->StartTime, c.Start);
        EXPECT_EQ(tree.GetAt(1)->StartTime, c.Start);
    }
}

TEST_F(CorvantaFileTest, LeapDayYesKeepsTheLayoutOfTheRestOfTheFile)
{
    // A 1.6 file (no zone, no analysis kind) with two data sets that both span the leap day:
    // Yes asks no more, and the second data set is still read with the 1.6 layout.
    const CPreciseTime start(2008, 2, 29, 23, 58, 0);
    // The last two arguments ask for four samples in each plot and two data sets.
    WriteFile("leap16.cvd", VersionFixture("Corvanta 1.6", 1.6, start, 4, 2));
    Answers.MessageAnswers = {IDYES};
    CCorvantaFile file(*Sink, *Settings);
    ASSERT_TRUE(file.Load(PathOf("leap16.cvd"), 0));
    EXPECT_EQ(Answers.Messages().size(), 1u);
    // The version must survive the Yes. Treating the file as a later one after the answer would
    // make the reader expect fields that a 1.6 file lacks, and the second data set would be
    // misread.
    EXPECT_DOUBLE_EQ(file.Version, 1.6);
    ASSERT_EQ(Tree.GetCount(), 4);
    EXPECT_EQ(Tree.GetAt(0)->StartTime, CPreciseTime(2008, 2, 28, 23, 58, 0));
    EXPECT_EQ(Tree.GetAt(2)->StartTime, start);   // later data sets stay as they are
    EXPECT_EQ(Tree.GetAt(3)->Name, "Temp 1");
    EXPECT_EQ(*Tree.GetAt(3)->Values, (FloatArray{120, 121, 122, 123}));
    EXPECT_EQ(Tree.GetAt(3)->Annotations.size(), 1u);
}

TEST_F(CorvantaFileTest, ReadsVersionOneFiles)
{
    struct Case {
        std::string Serial;
        WORD StoredType;
        DWORD SerialNumber;
        WORD SensorType;
    };
    // The serial number is stored as text and its leading digits count: "77x" gives 77 and an
    // empty text gives 0. The stored types 1 and 2 are kept, while 3 becomes 4 and 7 becomes 8.
    const Case cases[] = {{"00123", 2, 123, 2}, {"", 3, 0, 4}, {"77x", 7, 77, 8}, {"5", 1, 5, 1}};
    Settings->AutomaticTimeZone = 0;   // neither question is asked for these files
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Serial);
        // The fixture holds four times but five values. The value without a time is dropped, so
        // four of each are expected below. The opposite case, fewer values than times, is among
        // the damaged files.
        WriteFile("old.cvd", Version1Fixture(c.Serial, c.StoredType, 4, 5));
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        ASSERT_TRUE(LoadInto(sink, PathOf("old.cvd")));
        ASSERT_EQ(tree.GetCount(), 2);
        const CDataTreeBranch& set = *tree.GetAt(0);
        const CDataTreeBranch& plot = *tree.GetAt(1);
        EXPECT_EQ(set.Name, "old.cvd");   // the path has a folder: the file's own name
        EXPECT_EQ(set.Comment, "Comment");
        EXPECT_EQ(set.StartTime, CPreciseTime(2008, 2, 29, 23, 58, 0));
        EXPECT_EQ(set.IntervalSeconds, 30);
        EXPECT_EQ(set.SerialNumber, c.SerialNumber);   // kept when the data set is saved again
        EXPECT_EQ(plot.SerialNumber, c.SerialNumber);
        EXPECT_EQ(plot.SensorType, c.SensorType);
        EXPECT_EQ(plot.HighAlarm, 30.5f);
        EXPECT_EQ(plot.LowAlarm, -4.5f);
        EXPECT_EQ(plot.ScaleMaximum, 60.0f);
        EXPECT_EQ(plot.PlotColor, 0x123456u);
        EXPECT_EQ(plot.LineFormat.MarkerStyle, 3u);
        EXPECT_EQ(*plot.Times, (FloatArray{0, 1, 2, 3}));
        EXPECT_EQ(*plot.Values, (FloatArray{20.25f, 21.25f, 22.25f, 23.25f}));
        EXPECT_TRUE(plot.Gaps.empty());
        EXPECT_EQ(sink.TimeZoneQuestions, 0);
    }
    EXPECT_TRUE(Answers.Messages().empty());

    // A file name without a folder keeps the stored name.
    CCorvantaFile file(*Sink, *Settings);
    // Calls the version 1 reader directly, so the test does by hand what must come first: the tag
    // is taken off the archive and FileName is set. Tree is still empty, because the loop above
    // loaded into trees of its own.
    CArchiveReader ar(Version1Fixture("1", 1, 2, 2));
    ar.ReadString();   // the tag
    file.FileName = "plain.cvd";
    file.ReadVersion1File(ar);
    EXPECT_EQ(Tree.GetAt(0)->Name, "Old name");
}

TEST_F(CorvantaFileTest, TagVersionIsReadFromItsEightBitCharactersAsAtofReadsIt)
{
    const CPreciseTime start(2009, 6, 1, 10, 0, 0);
    struct Case {
        const char* Name;
        std::vector<BYTE> Bytes;
        double Version;   // 0: the file is refused
    };
    // The literal with 0xFF is split in two because a hex escape takes in every hex digit that
    // follows it; unsplit, the 0 would become part of the escape. The exponent case shows that a
    // version above 2.0 is accepted and read with the 2.0 layout.
    const Case cases[] = {
        // A byte 0xFF is one character: the last three are "2", 0xFF, "0".
        {"a non-ASCII character", VersionFixture("Corvanta 2\xFF" "0", 2.0, start), 2.0},
        {"an exponent", VersionFixture("Corvanta 1e1", 2.0, start), 10.0},
        {"no number", Version1Fixture("1", 1, 2, 2, "Corvanta x.y"), 0.0},
        {"infinite", VersionFixture("Corvanta inf", 2.0, start), 0.0},
        {"not a number", VersionFixture("Corvanta nan", 1.1, start), 0.0},
    };
    Settings->AutomaticTimeZone = 1;
    // The checks are in a lambda because a failed ASSERT returns from the enclosing function. Here
    // it ends only the case at hand, and the loop goes on to the next.
    auto check = [this](const Case& c) {
        WriteFile("tag.cvd", c.Bytes);
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        CScriptedPrompts prompts;
        CPromptsScope scope(&prompts);
        CCorvantaFile file(sink, *Settings);
        const BOOL loaded = file.Load(PathOf("tag.cvd"), 0);
        // Version 0.0 serves as the mark for a file that must be refused. No accepted case has it,
        // so the comparison is exact.
        if (c.Version == 0.0) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(file.LoadFailed, 1);
            EXPECT_EQ(tree.GetCount(), 0);
            EXPECT_TRUE(prompts.Messages().empty());   // refused as no data file, silently
            return;
        }
        ASSERT_TRUE(loaded);
        EXPECT_DOUBLE_EQ(file.Version, c.Version);
        ASSERT_EQ(tree.GetCount(), 2);
        EXPECT_EQ(*tree.GetAt(1)->Values, (FloatArray{20, 21, 22, 23}));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        check(c);
    }
}

TEST_F(CorvantaFileTest, SampleTimesBeyondTheTimeRangeRefuseAnOlderFile)
{
    // A 1.9 file whose channel holds 14.1 million times at 65,535 s: its last sample would
    // lie about 29,000 years after its start.
    constexpr DWORD samples = 14100000;
    // The start, 1 February 2008, and the huge span put the leap day inside the data. The file
    // must therefore be refused before the leap-day question can come up.
    CFixtureBytes b;
    b.Text("Corvanta 1.9").Byte(0).Dword(0).Word(2);
    b.Byte(1).Text("Set").Time(CPreciseTime(2008, 2, 1)).Word(65535).Text("Cmt").Dword(1).Float(0);
    b.Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Float(0).Byte(0).Dword(0).Time(DAILY_TIME).Word(0).Dword(0);
    b.Byte(0).Dword(1).Word(2).Dword(0).Text("p").Text("").Float(0).Dword(0).Float(0).Dword(0);
    b.Dword(0).Dword(1).Dword(1).Word(1).Dword(0).Dword(0).Dword(0);
    b.Float(0).Float(0).Dword(0).Word(0).Word(1).Byte(0xFF).Text("").Dword(0);
    // A count in its long form: the word 0xFFFF says that the real count follows in four bytes.
    b.Word(0xFFFF).Dword(samples);
    // Appends 56.4 million zero bytes, four for each time, because a float of 0.0 is all zero
    // bits. The count is thus backed by real data, and the refusal cannot come from a file that is
    // too short.
    b.Data.resize(b.Data.size() + 4u * samples);   // times of 0.0
    b.Floats({}).Gaps({}).Text("").Text("").Dword(0).Byte(0);
    WriteFile("long.cvd", b.Data);

    CCorvantaFile file(*Sink, *Settings);
    EXPECT_FALSE(file.Load(PathOf("long.cvd"), 0));
    EXPECT_EQ(Tree.GetCount(), 0);
    EXPECT_TRUE(Answers.Messages().empty());   // no leap-day question for it
}

// ---------------------------------------------------------------------------- refusals

TEST_F(CorvantaFileTest, RefusesOtherTagsAndReportFiles)
{
    // A null Message stands for a refusal without any prompt. Every case loads into the same Tree,
    // whose count must stay 0 throughout.
    struct Case {
        std::vector<BYTE> Bytes;
        const char* Message;
    };
    // No kind byte is written, because these files must be turned away on the tag alone.
    auto tagged = [](const std::string& tag) { return CFixtureBytes().Text(tag).Dword(0).Word(0).Data; };
    auto ofKind = [](BYTE kind) { return CFixtureBytes().Text("Corvanta 2.0").Byte(kind).Dword(0).Word(0).Data; };
    // The tag must have all twelve characters to be recognised. Cut to eleven, even the tag that
    // otherwise brings up a message is refused silently.
    const Case cases[] = {
        {tagged("CFRCrvnt 2.0"), PART11_FILE_MESSAGE},
        {tagged("Corvanta 2."), nullptr},   // 11 characters
        {tagged("CFRCrvnt 2."), nullptr},
        {tagged("Something else"), nullptr},
        {ofKind(FILE_KIND_DATA_REPORT), REPORT_FILE_MESSAGE},
        {ofKind(FILE_KIND_LOGGER_REPORT), REPORT_FILE_MESSAGE},
        {{}, nullptr},   // empty file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message ? c.Message : "silent");
        WriteFile("r.cvd", c.Bytes);
        CScriptedPrompts prompts;
        CPromptsScope scope(&prompts);
        CCorvantaFile file(*Sink, *Settings);
        EXPECT_FALSE(file.Load(PathOf("r.cvd"), 0));
        EXPECT_EQ(Tree.GetCount(), 0);
        if (c.Message) {
            EXPECT_EQ(prompts.Messages(), std::vector<std::string>{c.Message});
        } else {
            EXPECT_TRUE(prompts.Messages().empty());
        }
    }
    CCorvantaFile missing(*Sink, *Settings);
    EXPECT_FALSE(missing.Load(PathOf("missing.cvd"), 0));
}

// A failed load must take out every branch it added and leave those that were there. The two data
// sets in the file make many cuts fall after one set has been read in full, so that removal is
// tested with several branches present.
TEST_F(CorvantaFileTest, EveryTruncationIsRefusedAndTakesBackWhatItAdded)
{
    AddDataSet("Kept", START, 60, 1, 3);
    CDataTreeList source;
    CDataTreeSink sourceSink(source);
    {
        CDataTreeBranch* a = sourceSink.AddNewDataSet("A");
        a->IntervalSeconds = 60;
        sourceSink.AddDataSetToTree(a->Id, {0, 1, 2}, {1, 2, 3}, "a", 60, "", START, 0xFFFF, 0xFF, 1);
        CDataTreeBranch* b = sourceSink.AddNewDataSet("B");
        b->IntervalSeconds = 60;
        CDataTreeBranch* p = sourceSink.AddDataSetToTree(b->Id, {0, 1}, {4, 5}, "b", 60, "", START, 0xFFFF, 0xFF, 2);
        // The annotation and the gap give the last plot entries in both lists, so that some cuts
        // fall in the middle of them.
        p->Annotations = {GraphTextAnnotation{1, "x", 0, 0, 0}};
        p->Gaps = {{0, 0}};
        CCorvantaFile file(sourceSink, *Settings);
        ASSERT_TRUE(file.Save(PathOf("whole.cvj"), nullptr, TRUE, 0, "", 0));
    }
    const std::vector<BYTE> whole = FileBytes("whole.cvj");
    ASSERT_GT(whole.size(), 100u);
    // Every proper prefix except the empty one is tried; the empty file is among the refusals
    // tested above.
    for (std::size_t n = 1; n < whole.size(); ++n) {
        WriteFile("cut.cvj", std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        CCorvantaFile file(*Sink, *Settings);
        ASSERT_FALSE(file.Load(PathOf("cut.cvj"), 0)) << n << " bytes";
        ASSERT_EQ(Tree.GetCount(), 2) << n << " bytes";
        ASSERT_EQ(Tree.GetAt(0)->Name, "Kept");
        // The pointer must be cleared as well, since the data set it referred to has been removed
        // from the tree.
        EXPECT_EQ(file.CurrentDataSet, nullptr);
    }
    EXPECT_EQ(Sink->DisplayedDataSet, nullptr);
    // The same bytes uncut load on top of the kept set: 2 branches from before and 4 from the file
    // give 6. This proves that the refusals came from the cuts and not from the file.
    CCorvantaFile file(*Sink, *Settings);
    EXPECT_TRUE(file.Load(PathOf("whole.cvj"), 0));
    EXPECT_EQ(Tree.GetCount(), 6);
}

TEST_F(CorvantaFileTest, DamagedFilesAreRefusedWithNothingLeftInTheTree)
{
    // A data set and a plot whose arrays and gaps the cases below bend out of shape.
    auto file = [](const std::function<void(CFixtureBytes&)>& channel, bool dataSetFirst = true, WORD records = 2) {
        CFixtureBytes b;
        b.Text("Corvanta 2.0").Byte(0).Dword(0).Word(records);
        if (dataSetFirst) {
            b.Byte(1).Text("S").Time(START).Word(60).Text("").Dword(1).Float(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);
            b.Float(0).Byte(0).Dword(0).Time(START).Word(0).Dword(0);
        }
        b.Byte(0).Dword(1).Word(2).Dword(0).Text("p").Text("").Float(0).Dword(0).Float(0).Dword(0);
        b.Dword(0).Dword(1).Dword(1).Word(1).Dword(0).Dword(0).Dword(0);
        b.Float(0).Float(0).Dword(0).Word(0).Word(1).Byte(0xFF).Text("").Dword(0);
        channel(b);
        return b.Data;
    };
    // Ends a plot record: two empty sensor texts, no annotations and analysis kind 0.
    auto tail = [](CFixtureBytes& b) { b.Text("").Text("").Dword(0).Byte(0); };
    struct Case {
        const char* Name;
        std::vector<BYTE> Bytes;
    };
    // Gap ends are inclusive sample indexes, so with two values the gap {1, 2} reaches one too
    // far. The float count 0x40000000 times four bytes is 0x100000000, which is 0 in 32 bits, so
    // the size must be compared in wider arithmetic to be refused.
    const Case cases[] = {
        {"channel record before any data set",
         file([&](CFixtureBytes& b) { b.Floats({0}).Floats({1}).Gaps({}); tail(b); }, false, 1)},
        {"gap past the last value",
         file([&](CFixtureBytes& b) { b.Floats({0, 1}).Floats({1, 2}).Gaps({{1, 2}}); tail(b); })},
        {"gap before the first value",
         file([&](CFixtureBytes& b) { b.Floats({0, 1}).Floats({1, 2}).Gaps({{-1, 0}}); tail(b); })},
        {"gap ending before it starts",
         file([&](CFixtureBytes& b) { b.Floats({0, 1}).Floats({1, 2}).Gaps({{1, 0}}); tail(b); })},
        {"float count beyond the file",
         file([&](CFixtureBytes& b) { b.Word(0xFFFF).Dword(0x40000000).Float(1); })},
        {"gap count beyond the file",
         file([&](CFixtureBytes& b) { b.Floats({0}).Floats({1}).Word(0xFFFF).Dword(0x10000000); })},
        {"annotation count beyond the file",
         file([&](CFixtureBytes& b) { b.Floats({0}).Floats({1}).Gaps({}).Text("").Text("").Dword(0xFFFFFFFF); })},
        {"string longer than the file",
         file([&](CFixtureBytes& b) { b.Floats({0}).Floats({1}).Gaps({}).Byte(0xFF).Word(0x2000); })},
        {"version 1.0 with fewer values than times", Version1Fixture("1", 1, 5, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("bad.cvd", c.Bytes);
        CCorvantaFile load(*Sink, *Settings);
        EXPECT_FALSE(load.Load(PathOf("bad.cvd"), 0));
        EXPECT_EQ(Tree.GetCount(), 0);
        // The same bytes again with the second argument 1, where loaded branches are collected in
        // LoadedBranches. That list must also be empty after a failure.
        CCorvantaFile merge(*Sink, *Settings);
        EXPECT_FALSE(merge.Load(PathOf("bad.cvd"), 1));
        EXPECT_TRUE(merge.LoadedBranches.empty());
    }
}

// ---------------------------------------------------------------------------- analysis plots

TEST_F(CorvantaFileTest, HistogramFindsItsSourcePlotByPosition)
{
    // A histogram's channel word tells which plot of its data set it was made from. Word 1 leads
    // to the plot at index 2 of the reread tree, the second one. Word 0 gives no link, and neither
    // does 9, which lies past the last plot.
    CDataTreeBranch* set = AddDataSet("Set", START, 60, 2, 3);
    CDataTreeBranch* fromSecond =
        Sink->AddDataSetToTree(set->Id, {0, 1}, {1, 2}, "Histogram 1", 60, "", START, 1, 0xFF, 1);
    fromSecond->AnalysisKind = ANALYSIS_HISTOGRAM;
    CDataTreeBranch* fromFirst =
        Sink->AddDataSetToTree(set->Id, {0, 1}, {1, 2}, "Histogram 0", 60, "", START, 0, 0xFF, 1);
    fromFirst->AnalysisKind = ANALYSIS_HISTOGRAM;
    CDataTreeBranch* beyond =
        Sink->AddDataSetToTree(set->Id, {0, 1}, {1, 2}, "Histogram 9", 60, "", START, 9, 0xFF, 1);
    beyond->AnalysisKind = ANALYSIS_HISTOGRAM;
    CCorvantaFile save(*Sink, *Settings);
    ASSERT_TRUE(save.Save(PathOf("h.cvd"), set, FALSE, 0, "", 0));

    CDataTreeList reread;
    CDataTreeSink sink(reread);
    // New ids start at 500, so they differ from those in the saved tree. The link can then be
    // right only if it was found by position and not by a stored id.
    sink.NextId = 500;
    ASSERT_TRUE(LoadInto(sink, PathOf("h.cvd")));
    ASSERT_EQ(reread.GetCount(), 6);
    EXPECT_EQ(reread.GetAt(3)->SourcePlotId, reread.GetAt(2)->Id);
    EXPECT_EQ(reread.GetAt(4)->SourcePlotId, 0u);
    EXPECT_EQ(reread.GetAt(5)->SourcePlotId, 0u);
}

}  // namespace

// ---------------------------------------------------------------------------- annotations, starts

TEST_F(CorvantaFileTest, AnAnnotationOutsideItsPlotsSamplesIsDroppedOnLoad)
{
    CDataTreeBranch* set = Sink->AddNewDataSet("Fridge");
    set->StartTime = START;
    set->IntervalSeconds = 60;
    CDataTreeBranch* p = Sink->AddDataSetToTree(set->Id, {0, 1, 2}, {4.0f, 5.0f, 6.0f}, "Temperature", 60, "C",
                                                START, 0xFFFF, 0xFF, 1);
    // With three samples the valid point indexes are 0 to 2, so 3 is the first one out of range.
    // It stands between two good annotations, to show that the one after it is still read.
    p->Annotations = {GraphTextAnnotation{1, "Door open", 1.0, 100.0, 0}, GraphTextAnnotation{3, "Past the end", 1.0, 100.0, 0},
                      GraphTextAnnotation{2, "Last", -1.0, 60.0, 1}};
    CCorvantaFile file(*Sink, *Settings);
    ASSERT_TRUE(file.Save(PathOf("a.cvd"), set, FALSE, 0, "", 0));

    CDataTreeList tree;
    CDataTreeSink sink(tree);
    // Cleared after the save, so that the single trace expected below belongs to the load.
    Traces.clear();
    ASSERT_TRUE(LoadInto(sink, PathOf("a.cvd")));
    ASSERT_EQ(tree.GetCount(), 2);
    const CDataTreeBranch& loaded = *tree.GetAt(1);
    EXPECT_EQ(*loaded.Values, (FloatArray{4.0f, 5.0f, 6.0f}));
    ASSERT_EQ(loaded.Annotations.size(), 2u);
    EXPECT_EQ(loaded.Annotations[0].Caption, "Door open");
    EXPECT_EQ(loaded.Annotations[1].Caption, "Last");
    EXPECT_EQ(loaded.Annotations[1].PointIndex, 2u);
    ASSERT_EQ(Traces.size(), 1u);
    EXPECT_NE(Traces[0].find("Past the end"), std::string::npos) << Traces[0];
    EXPECT_NE(Traces[0].find("dropped"), std::string::npos) << Traces[0];
}

TEST_F(CorvantaFileTest, APlotStartingLaterThanItsDataSetReadsBackAtItsOwnTimes)
{
    // A cropped plot starts two intervals after its data set; the file keeps one start.
    CDataTreeBranch* set = Sink->AddNewDataSet("Fridge");
    set->StartTime = START;
    set->IntervalSeconds = 60;
    // The span is two minutes, two intervals of 60 s. The plot's own positions 0 and 1 are
    // therefore 2 and 3 when counted from the start of the data set, and those are what the file
    // must hold.
    CDataTreeBranch* cropped = Sink->AddDataSetToTree(set->Id, {0, 1}, {7.0f, 8.0f}, "Temperature", 60, "C",
                                                      START + CPreciseTimeSpan(0, 0, 2, 0), 0xFFFF, 0xFF, 1);
    // This plot starts with the data set, so its positions must stay 0 to 3: the shift is worked
    // out for each plot and not once for the set.
    Sink->AddDataSetToTree(set->Id, {0, 1, 2, 3}, {40, 41, 42, 43}, "Humidity", 60, "%", START, 0xFFFF, 0xFF, 2);
    (void)cropped;
    CCorvantaFile file(*Sink, *Settings);
    ASSERT_TRUE(file.Save(PathOf("a.cvd"), set, FALSE, 0, "", 0));

    CDataTreeList tree;
    CDataTreeSink sink(tree);
    ASSERT_TRUE(LoadInto(sink, PathOf("a.cvd")));
    ASSERT_EQ(tree.GetCount(), 3);
    const CDataTreeBranch& temperature = *tree.GetAt(1);
    // Sample i stands at the data set's start + its position: the same moments as before.
    EXPECT_EQ(*temperature.Times, (FloatArray{2, 3}));
    EXPECT_EQ(*temperature.Values, (FloatArray{7.0f, 8.0f}));
    // Position 2 at 60 s is 120 s after the start, the moment at which the cropped plot began
    // before it was saved.
    EXPECT_EQ(SampleTimeAt(temperature.StartTime, 60, static_cast<std::int64_t>((*temperature.Times)[0])),
              START + CPreciseTimeSpan(0, 0, 2, 0));
    EXPECT_EQ(*tree.GetAt(2)->Times, (FloatArray{0, 1, 2, 3}));
}
