// A finished download becomes a data set: its fields and plots from the engine's records,
// the caption, the leap-day correction, the day split of a daily download into the day
// files, and the merge of a daily download into a data set already in the tree.
#include "DownloadFixture.h"

#include "core/CommonHelpers.h"
#include "graph/control/GraphControl.h"
#include "platform/Files.h"

#include <fstream>

// Plays finished downloads into the started program and checks what the document makes of them in
// the tree, graph, table, data map and day files. A test describes a recording in a DownloadSpec;
// Download writes it into the engine's records and hands it to the document, and the results are
// read back through DataSets, PlotsOf, ValuesOf and Daily. The tree lives on between downloads of
// one test, so an earlier data set affects the naming and merging of the next, and tests that loop
// over cases clear it first. Tests that set the clock do so before Start, and settings or records
// outside the spec are written before Download.
class DownloadDataSet : public DownloadProgram {};

TEST_F(DownloadDataSet, FieldsOfTheDataSetAndItsPlotsComeFromTheEngine)
{
    ASSERT_TRUE(Start());
    // These fields are not part of DownloadSpec and FillDownload leaves them alone, so values
    // written here are still in place when the document reads the records.
    LoggerStatusInfo& status = CEngineInternals::Records(Engine()).Logger();
    status.AlarmLevels[0] = 9.0f;   // external high
    status.AlarmLevels[1] = 8.0f;   // temperature high
    status.AlarmLevels[2] = 80.0f;  // humidity high
    status.AlarmLevels[3] = -9.0f;  // external low
    status.AlarmLevels[4] = 2.0f;   // temperature low
    status.AlarmLevels[5] = 20.0f;  // humidity low
    status.BatteryLevel = 3.5f;
    status.RFirmware = 1;
    status.FirmwareCode = 7;
    status.ExternalSensor.Name = "Probe";
    status.ExternalSensor.Unit = "bar";
    status.ExternalSensor.Flags = 0xCD;
    CEngineInternals::Records(Engine()).Cradle().SupplyVoltage = 4.5f;
    CEngineInternals::Records(Engine()).Cradle().WorkdayFromHour = 8;
    CEngineInternals::Records(Engine()).Cradle().WorkdayToHour = 17;

    DownloadSpec spec;
    // A fractional version shows which source feeds which field: the plots' VersionByte is 10, the
    // whole part of 10.4, while the data set's is the FirmwareCode 7.
    spec.Firmware = 10.4;
    // Three sensor types with different sources: 1 and 2 take name and unit from the settings'
    // table, 199 takes them from the logger's ExternalSensor. Only the first channel has a gap,
    // covering sample 1 alone.
    spec.Channels = {{1, {4.0f, 4.5f, 5.0f}, {{1, 1}}}, {2, {50.0f, 51.0f, 52.0f}, {}}, {199, {1.0f, 2.0f, 3.0f}, {}}};
    Download(spec);

    ASSERT_EQ(DataSets().size(), 1u);
    CDataTreeBranch* set = DataSets()[0];
    EXPECT_EQ(set->Name, "Freezer");
    EXPECT_EQ(set->Comment, "Freezer");
    EXPECT_EQ(set->SerialNumber, 1234u);
    EXPECT_EQ(set->StartTime, spec.Start);
    EXPECT_EQ(set->IntervalSeconds, 600);
    EXPECT_EQ(set->StatusFlag, 1u);
    EXPECT_EQ(set->VersionByte, 7);
    EXPECT_FLOAT_EQ(set->BatteryLevel, 3.5f);
    EXPECT_FLOAT_EQ(set->CradleSupplyVoltage, 4.5f);
    EXPECT_EQ(set->CradleTimes[0], 8);
    EXPECT_EQ(set->CradleTimes[2], 17);

    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    ASSERT_EQ(plots.size(), 3u);
    const SensorTypeTable& types = Doc().Settings.SensorTypes;
    EXPECT_EQ(plots[0]->Name, types[1].Description);
    EXPECT_EQ(plots[0]->Unit, types[1].Unit);
    EXPECT_EQ(plots[1]->Name, types[2].Description);
    EXPECT_EQ(plots[2]->Name, "Probe");
    EXPECT_EQ(plots[2]->Unit, "bar");
    EXPECT_EQ(ValuesOf(plots[1]), (std::vector<float>{50.0f, 51.0f, 52.0f}));
    // Times are sample numbers, not seconds: at an interval of 600 s, time 2 means 20 minutes
    // after StartTime.
    EXPECT_EQ(TimesOf(plots[1]), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    ASSERT_EQ(plots[0]->Gaps.size(), 1u);
    EXPECT_EQ(plots[0]->Gaps[0].Start, 1);
    EXPECT_EQ(plots[0]->Gaps[0].End, 1);
    // Alarm levels follow the sensor type, not the channel's position. The low level sits three
    // places after the high one: temperature uses entries 1 and 4, humidity 2 and 5, and the
    // external sensor 0 and 3 although it is the last channel.
    EXPECT_FLOAT_EQ(plots[0]->LowAlarm, 2.0f);
    EXPECT_FLOAT_EQ(plots[0]->HighAlarm, 8.0f);
    EXPECT_FLOAT_EQ(plots[1]->LowAlarm, 20.0f);
    EXPECT_FLOAT_EQ(plots[1]->HighAlarm, 80.0f);
    EXPECT_FLOAT_EQ(plots[2]->LowAlarm, -9.0f);
    EXPECT_FLOAT_EQ(plots[2]->HighAlarm, 9.0f);
    for (const CDataTreeBranch* plot : plots) {
        SCOPED_TRACE(plot->Name);
        EXPECT_EQ(plot->StartTime, spec.Start);
        EXPECT_EQ(plot->IntervalSeconds, 600);
        EXPECT_EQ(plot->ChannelWord, 0xFFFF);
        EXPECT_EQ(plot->SensorIndex, 0xFF);
        EXPECT_EQ(plot->Comment, "Freezer");
        EXPECT_EQ(plot->SerialNumber, 1234u);
        EXPECT_EQ(plot->VersionByte, 10);
        EXPECT_EQ(plot->StatusFlag, 1u);
        EXPECT_EQ(plot->LoggerSensorName, "Probe");
        EXPECT_EQ(plot->LoggerSensorUnit, "bar");
    }
    EXPECT_EQ(plots[0]->SensorType, 1);
    EXPECT_EQ(plots[2]->SensorType, 199);
    // A type without a calibration row takes the wide scale range.
    EXPECT_FLOAT_EQ(plots[2]->ScaleMinimum, -9999999.0f);
    EXPECT_FLOAT_EQ(plots[2]->ScaleMaximum, 9999999.0f);

    // The engine's arrays passed to the plots.
    EXPECT_FALSE(Engine().SampleMemory().Channels[0].Times.has_value());

    // Shown at once: every plot on the graph and in the table, the data set in the map.
    EXPECT_EQ(Graph().PlotCount, 3);
    for (short k = 0; k < 3; ++k)
        EXPECT_EQ(Graph().Plots[k].Branch, plots[static_cast<std::size_t>(k)]);
    EXPECT_EQ(Graph().ShownSessionItem, set->Id);
    EXPECT_EQ(Graph().Caption, "Comment: Freezer    S/N: 1234");
    // The tree holds one data set, yet 3 is expected: this counter goes by plots.
    EXPECT_EQ(Table().ShownDataSetCount, 3);
    EXPECT_EQ(Map().GetParentItem(set->Id), Map().RootItem);
    EXPECT_EQ(Map().GetParentItem(plots[2]->Id), set->Id);
    EXPECT_EQ(Map().GetItemCheck(plots[0]->Id), DATAMAP_CHECK_SHOWN);
    for (short k = 0; k < 3; ++k)
        EXPECT_EQ(Doc().NewPlots[k], plots[static_cast<std::size_t>(k)]);
    EXPECT_EQ(Doc().NewPlotCount, 3);

    // A logger download is not written to a file by itself, so the data counts as changed. Compare
    // the daily download below, which ends with DataChanged 0 once its day files are written.
    EXPECT_EQ(Doc().DataChanged, 1);
    EXPECT_EQ(Doc().ProjectDataLoaded, 0);
    EXPECT_EQ(Doc().AwaitingFirstSamples, 1);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(DownloadDataSet, CaptionAndNamesOfRepeatedDownloads)
{
    ASSERT_TRUE(Start());
    DownloadSpec spec;
    spec.Comment = "Box";
    // A serial number of 0 is shown as "N/A" in the caption.
    spec.SerialNumber = 0;
    Download(spec);
    EXPECT_EQ(Graph().Caption, "Comment: Box    S/N: N/A");
    Download(spec);
    // Spaces around the comment test two rules. The name is trimmed, so this counts as a third
    // "Box" and becomes "Box 3". The caption keeps the two leading spaces (three after the colon)
    // but drops the trailing ones (still four before "S/N").
    spec.Comment = "  Box  ";
    spec.SerialNumber = 77;
    Download(spec);
    EXPECT_EQ(Graph().Caption, "Comment:   Box    S/N: 77");
    ASSERT_EQ(DataSets().size(), 3u);
    EXPECT_EQ(DataSets()[0]->Name, "Box");
    EXPECT_EQ(DataSets()[1]->Name, "Box 2");
    EXPECT_EQ(DataSets()[2]->Name, "Box 3");
    // The graph shows the last download only.
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().ShownSessionItem, DataSets()[2]->Id);
}

TEST_F(DownloadDataSet, NothingIsBuiltWithoutChannelsOrWhileABuildIsNotAwaited)
{
    ASSERT_TRUE(Start());
    DownloadSpec none;
    // With no channels FillDownload sets ChannelCount and ChannelsAllocated to 0. The document
    // then adds nothing and does not mark the data as changed.
    none.Channels.clear();
    Download(none);
    EXPECT_EQ(DataSets().size(), 0u);
    EXPECT_EQ(Doc().AwaitingFirstSamples, 1);
    EXPECT_EQ(Doc().DataChanged, 0);

    // The recording itself is valid here, so only the cleared AwaitingFirstSamples can stop the
    // build. BuildDownloadedDataSets is called directly to keep the flag at 0 up to the check.
    FillDownload(DownloadSpec());
    Doc().AwaitingFirstSamples = 0;
    DownloadCompleteInfo download = CEngineInternals::DownloadComplete(Engine(), DOWNLOAD_KIND_LOGGER, 0);
    Doc().BuildDownloadedDataSets(download);
    EXPECT_EQ(DataSets().size(), 0u);
    EXPECT_TRUE(Prompts.Messages().empty());
}

// The cases of the correction are in tests/core/DownloadSplitTests.cpp; here the data set
// and its plots take the corrected start.
TEST_F(DownloadDataSet, TheLeapDayCorrectionMovesTheStartOfTheDataSetAndItsPlots)
{
    ASSERT_TRUE(Start());
    DownloadSpec spec;
    spec.Start = CPreciseTime(2008, 2, 27, 10, 0, 0);
    spec.Interval = 3600;
    // The extra sample puts the last one a full 96 hours after the first: from 27 February 10:00
    // over 29 February to 2 March 10:00.
    const int samples = 4 * 24 + 1;  // to 2 March
    spec.Channels = {{1, Ramp(samples, 1.0f), {}}, {2, Ramp(samples, 1.0f), {}}, {4, Ramp(samples, 1.0f), {}}};
    Download(spec);
    ASSERT_EQ(DataSets().size(), 1u);
    // The recording runs past 29 February, so the start moves back by exactly one day while the
    // time of day stays.
    const CPreciseTime expected(2008, 2, 26, 10, 0, 0);
    EXPECT_EQ(DataSets()[0]->StartTime, expected);
    for (const CDataTreeBranch* plot : PlotsOf(DataSets()[0]))
        EXPECT_EQ(plot->StartTime, expected);
}

class DailyDataSet : public DownloadProgram {
protected:
    // A daily download from cradle 7 of the logger 2100345 (one temperature channel).
    DownloadSpec DailySpec(const CPreciseTime& start, WORD interval, std::vector<float> values,
                       std::vector<PlotGapStruct> gaps = {})
    {
        DownloadSpec spec;
        // Comment, serial number, cradle and sensor type are the same for every spec made here, so
        // two such downloads count as the same logger unless a test changes a field afterwards.
        spec.Comment = "Cold room";
        spec.SerialNumber = 2100345;
        spec.CradleId = 7;
        spec.Start = start;
        spec.Interval = interval;
        spec.Channels = {{1, std::move(values), std::move(gaps)}};
        return spec;
    }
};

TEST_F(DailyDataSet, ADownloadAcrossMidnightIsSplitIntoTheDayFiles)
{
    // The clock stands one hour after the last sample, at 02:00.
    Clock.SetNow(At(2008, 3, 6, 3, 0));
    ASSERT_TRUE(Start());
    CEngineInternals::Records(Engine()).Cradle().DailyDownloadHour = 2;
    CEngineInternals::Records(Engine()).Cradle().DailyDownloadMinute = 30;
    // 22:00, 23:00, 00:00, 01:00, 02:00; sample 1 to 3 missing.
    Download(DailySpec(CPreciseTime(2008, 3, 5, 22, 0, 0), 3600, {1, 2, 3, 4, 5}, {{1, 3}}), 1);

    // Samples 0-2 (midnight belongs to the day that ends there) went to the first day's file.
    const FileContents first = Daily("Daily Download 05-Mar-08.cvj");
    ASSERT_TRUE(first.Loaded);
    EXPECT_EQ(first.DailyFlag, 1u);
    EXPECT_EQ(first.PlotValues, (std::vector<std::vector<float>>{{1, 2, 3}}));

    // Samples 3-4 stay in the data set, which now starts at 01:00.
    ASSERT_EQ(DataSets().size(), 1u);
    CDataTreeBranch* set = DataSets()[0];
    EXPECT_EQ(set->StartTime, CPreciseTime(2008, 3, 6, 1, 0, 0));
    EXPECT_EQ(set->BatteryLevel, -1.0f);
    EXPECT_EQ(set->VersionByte, 0);
    EXPECT_EQ(set->CradleId, 7);
    // Only 02:30 comes from the cradle record. The date is not that of the recording, so the value
    // must be read as a time of day.
    EXPECT_EQ(set->DailyDownloadTime, CPreciseTime(2000, 1, 2, 2, 30, 0));
    const CDataTreeBranch* plot = PlotsOf(set)[0];
    EXPECT_EQ(plot->StartTime, CPreciseTime(2008, 3, 6, 1, 0, 0));
    // After the cut the samples are numbered from 0 again: old samples 3 and 4 become 0 and 1, and
    // the start moves by three hourly intervals from 22:00 to 01:00. The gap 1-3 loses the two
    // samples that left, and its end 3 becomes 0.
    EXPECT_EQ(TimesOf(plot), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(ValuesOf(plot), (std::vector<float>{4, 5}));
    ASSERT_EQ(plot->Gaps.size(), 1u);  // the gap's last sample, counted from the new start
    EXPECT_EQ(plot->Gaps[0].Start, 0);
    EXPECT_EQ(plot->Gaps[0].End, 0);

    // The second day's file holds them, as the day's file of the tree.
    const FileContents second = Daily("Daily Download 06-Mar-08.cvj");
    ASSERT_TRUE(second.Loaded);
    EXPECT_EQ(second.DataSetNames, std::vector<std::string>{"Cold room"});
    EXPECT_EQ(second.PlotValues, (std::vector<std::vector<float>>{{4, 5}}));
    EXPECT_EQ(Doc().DailyFileName, "Daily Download 06-Mar-08.cvj");
    // Both parts are on disk now, so nothing is left to save.
    EXPECT_EQ(Doc().DataChanged, 0);
    EXPECT_EQ(Doc().ProjectDataLoaded, 1);
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().Plots[0].Branch, plot);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(DailyDataSet, NoSplitWithinOneDayOrWithoutAdvancedFileManagement)
{
    // The first case starts exactly at midnight. A midnight sample closes the day before when a
    // recording crosses it, but as the first sample it must not create a file for 5 March.
    struct Case {
        const char* Name;
        CPreciseTime Start;
        DWORD Advanced;
    };
    const Case cases[] = {
        {"within one day", CPreciseTime(2008, 3, 6, 0, 0, 0), 1},   // 00:00 to 02:00
        {"advanced off", CPreciseTime(2008, 3, 5, 22, 0, 0), 0},    // 22:00 to 00:00 next day
    };
    Clock.SetNow(At(2008, 3, 6, 3, 0));
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // An earlier data set would take part in merging and naming, and an earlier day file could
        // satisfy the checks below, so both the tree and the folder are emptied for each case.
        Doc().ClearData(FALSE);
        std::filesystem::remove_all(DailyFolder());
        Doc().Settings.AdvancedFileManagement = c.Advanced;
        Download(DailySpec(c.Start, 3600, {1, 2, 3}), 1);
        ASSERT_EQ(DataSets().size(), 1u);
        EXPECT_EQ(DataSets()[0]->StartTime, c.Start);
        EXPECT_EQ(ValuesOf(PlotsOf(DataSets()[0])[0]), (std::vector<float>{1, 2, 3}));
        EXPECT_FALSE(Exists(DailyFolder() + "Daily Download 05-Mar-08.cvj"));
        EXPECT_EQ(Daily("Daily Download 06-Mar-08.cvj").PlotValues.size(), 1u);
    }
}

TEST_F(DailyDataSet, ADailyDownloadOfTheSameLoggerIsAppendedToItsDataSet)
{
    Clock.SetNow(At(2008, 3, 5, 12, 0));
    ASSERT_TRUE(Start());
    Download(DailySpec(CPreciseTime(2008, 3, 5, 10, 0, 0), 600, {1, 2, 3}), 1);
    ASSERT_EQ(DataSets().size(), 1u);
    // The Id is kept to prove that the second download went into this very data set and not into a
    // new one with the same name.
    const DWORD existing = DataSets()[0]->Id;

    // 10:29:50 is 2.98 samples after 10:00: it lands at sample 3.
    Download(DailySpec(CPreciseTime(2008, 3, 5, 10, 29, 50), 600, {4, 5}), 1);
    ASSERT_EQ(DataSets().size(), 1u);
    CDataTreeBranch* set = DataSets()[0];
    EXPECT_EQ(set->Id, existing);
    EXPECT_EQ(set->Name, "Cold room");
    EXPECT_EQ(ValuesOf(PlotsOf(set)[0]), (std::vector<float>{1, 2, 3, 4, 5}));
    // The appended samples get the whole numbers 3 and 4. The 10 seconds by which the second
    // download starts early are rounded away, so the plot keeps one even interval.
    EXPECT_EQ(TimesOf(PlotsOf(set)[0]), (std::vector<float>{0, 1, 2, 3, 4}));
    // The new data set left the data map; the merged one is shown.
    EXPECT_EQ(Map().GetItemText(Map().GetChildItem(Map().RootItem)), "Cold room");
    EXPECT_EQ(Map().ItemFromHandle(Map().RootItem)->childCount(), 1);
    EXPECT_EQ(Graph().ShownSessionItem, existing);
    EXPECT_EQ(Graph().PlotCount, 1);
    EXPECT_EQ(Graph().Plots[0].Branch, PlotsOf(set)[0]);
    // The plots of the second download left the tree with their data set, so the document must not
    // keep pointers to them.
    EXPECT_EQ(Doc().NewPlotCount, 0);
    EXPECT_EQ(Doc().NewPlots[0], nullptr);
    // The day file holds the merged series as one plot, not two data sets side by side.
    EXPECT_EQ(Daily("Daily Download 05-Mar-08.cvj").PlotValues,
              (std::vector<std::vector<float>>{{1, 2, 3, 4, 5}}));
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(DailyDataSet, ADownloadThatDiffersStaysADataSetOfItsOwn)
{
    // Each row changes one property compared with the first download. A single difference in
    // logger, cradle, interval, sensor type or number of plots is enough to prevent the merge.
    struct Case {
        const char* Name;
        DWORD Serial;
        BYTE Cradle;
        WORD Interval;
        BYTE SecondType;   // sensor type of the second download's channel
        int Channels;
    };
    const Case cases[] = {
        {"another logger", 999, 7, 600, 1, 1},
        {"another cradle", 2100345, 8, 600, 1, 1},
        {"another interval", 2100345, 7, 300, 1, 1},
        {"another sensor", 2100345, 7, 600, 2, 1},
        {"another plot count", 2100345, 7, 600, 1, 2},
    };
    Clock.SetNow(At(2008, 3, 5, 12, 0));
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc().ClearData(FALSE);
        Download(DailySpec(CPreciseTime(2008, 3, 5, 10, 0, 0), 600, {1, 2, 3}), 1);
        // 10:30 is exactly sample 3 of the first recording (10:00 plus 3 times 600 s), so the
        // start time would allow appending and only the changed property can prevent it.
        DownloadSpec second = DailySpec(CPreciseTime(2008, 3, 5, 10, 30, 0), c.Interval, {4, 5});
        second.SerialNumber = c.Serial;
        second.CradleId = c.Cradle;
        second.Channels[0].SensorType = c.SecondType;
        // The first channel still matches in this row; the additional one alone makes the plot
        // counts differ.
        if (c.Channels == 2)
            second.Channels.push_back({2, {40, 41}, {}});
        Download(second, 1);
        ASSERT_EQ(DataSets().size(), 2u);
        EXPECT_EQ(ValuesOf(PlotsOf(DataSets()[0])[0]), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(ValuesOf(PlotsOf(DataSets()[1])[0]), (std::vector<float>{4, 5}));
        // The number in the name depends on the comment only, so data sets from different loggers
        // or cradles are counted together.
        EXPECT_EQ(DataSets()[1]->Name, "Cold room 2");
        EXPECT_EQ(Graph().ShownSessionItem, DataSets()[1]->Id);
    }
}

TEST_F(DailyDataSet, AnEarlierDownloadIsNotMergedIntoALaterDataSet)
{
    // Samples before the stored start have no place in it: they stay a data set of their own.
    Clock.SetNow(At(2008, 3, 5, 12, 0));
    ASSERT_TRUE(Start());
    Download(DailySpec(CPreciseTime(2008, 3, 5, 11, 0, 0), 600, {1, 2, 3}), 1);
    // These samples lie at 10:00 and 10:10, before the stored start of 11:00. The tree keeps the
    // order of arrival, so the later recording remains at index 0.
    Download(DailySpec(CPreciseTime(2008, 3, 5, 10, 0, 0), 600, {7, 8}), 1);
    ASSERT_EQ(DataSets().size(), 2u);
    EXPECT_EQ(ValuesOf(PlotsOf(DataSets()[0])[0]), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(PlotsOf(DataSets()[1])[0]), (std::vector<float>{7, 8}));
}

TEST_F(DailyDataSet, ADailyFolderThatCannotBeMadeKeepsTheDataUnsaved)
{
    Clock.SetNow(At(2008, 3, 6, 3, 0));
    ASSERT_TRUE(Start());
    // A plain file stands where a parent folder is needed, so the daily folder cannot be created
    // below it. The temporary stream closes the file at the end of its statement.
    const std::string blocker = Home.Path() + "/blocker";
    std::ofstream(blocker) << "x";
    Doc().Settings.DailyDownloadFolder = blocker + "/Daily/";
    Download(DailySpec(CPreciseTime(2008, 3, 5, 22, 0, 0), 3600, {1, 2, 3, 4, 5}), 1);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{DATA_FOLDER_MESSAGE});
    ASSERT_EQ(DataSets().size(), 1u);
    // The recording crosses midnight, but without a folder there is no file to take the first day,
    // so it is not split: all five samples and the original start remain.
    EXPECT_EQ(ValuesOf(PlotsOf(DataSets()[0])[0]), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(DataSets()[0]->StartTime, CPreciseTime(2008, 3, 5, 22, 0, 0));
    // The flag and the empty file name go together: the data is in no day file, so it must still
    // count as unsaved.
    EXPECT_EQ(Doc().DataChanged, 1);
    EXPECT_EQ(Doc().DailyFileName, "");
    EXPECT_EQ(Graph().PlotCount, 1);
}

TEST_F(DailyDataSet, SamplesWhoseDayFileCannotBeUpdatedStayInTheDataSet)
{
    // 22:00 on 5 March to 02:00 on 7 March at one hour: 29 samples over three days.
    const CPreciseTime start(2008, 3, 5, 22, 0, 0);
    // Samples 0-2 (22:00 to 00:00) belong to 5 March, 3-26 (01:00 to 00:00) to 6 March, and 27-28
    // to 7 March. The ramp starts at 1 and rises by 1, so the first day holds 1, 2, 3.
    const std::vector<float> values = Ramp(29, 1.0f);
    const std::vector<BYTE> garbage = {0x0C, 'C', 'o', 'r', 'v', 'a', 'n', 't', 'a', ' ', '2', '.', '0', 0, 1};
    struct Case {
        const char* Name;
        const char* Damaged;     // the day file that holds garbage, if any
        int FailedWrites;        // replacements that fail, counted from the first
        const char* Failed;      // the day file the message names
        int Kept;                // the first sample the data set keeps
    };
    // Kept follows from the days written before the failure. If 5 March fails, nothing may be cut
    // and it is 0; if 6 March fails, the three samples of 5 March are already stored and it is 3.
    const Case cases[] = {
        {"the first day's file is garbage", File05, 0, File05, 0},
        {"the second day's file is garbage", File06, 0, File06, 3},
        {"the first day's file cannot be written", nullptr, 1, File05, 0},
    };
    Clock.SetNow(At(2008, 3, 7, 3, 0));
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc().ClearData(FALSE);
        // Each case expects exactly one message, so those of the case before must go.
        Prompts.Log.clear();
        std::filesystem::remove_all(DailyFolder());
        // The folder is made here because the damaged file has to be in it before the download
        // starts.
        ASSERT_TRUE(MakeFolders(DailyFolder()));
        if (c.Damaged) {
            ASSERT_TRUE(ReplaceFileAtomically(DailyFolder() + c.Damaged, garbage));
        }
        // Armed only after the damaged file is planted, so that the count applies to the program's
        // own replacements, and disarmed before the checks and the next case.
        InjectReplaceFailures(c.FailedWrites);
        Download(DailySpec(start, 3600, values), 1);
        InjectReplaceFailures(0);

        // Cut only up to the last day written; from the failed day on every sample is kept.
        ASSERT_EQ(DataSets().size(), 1u);
        const CDataTreeBranch* set = DataSets()[0];
        // For Kept 3 this is 22:00 plus 3 hours, 01:00 on 6 March. The cast makes the product of
        // hours and ticks a 64-bit one.
        const CPreciseTime kept = start + CPreciseTimeSpan(static_cast<std::int64_t>(c.Kept) * PRECISE_TICKS_PER_HOUR);
        EXPECT_EQ(set->StartTime, kept);
        EXPECT_EQ(ValuesOf(PlotsOf(set)[0]), std::vector<float>(values.begin() + c.Kept, values.end()));
        // The day before the failed one must be complete in its file; otherwise cutting its
        // samples from the data set would lose them.
        if (c.Kept > 0) {
            EXPECT_EQ(Daily(File05).PlotValues, (std::vector<std::vector<float>>{{1, 2, 3}}));
        }
        if (c.Damaged) {
            const auto bytes = ReadWholeFile(DailyFolder() + c.Damaged);
            // If the file cannot be read, an empty vector is compared instead, so the check fails
            // without dereferencing an empty optional.
            EXPECT_EQ(bytes ? *bytes : std::vector<BYTE>(), garbage);   // left as it was
        }
        EXPECT_EQ(Doc().DataChanged, 1);
        // Only the first day that fails is named, in a single message, even though later days are
        // held back too.
        const std::string message = std::string("The daily download could not be added to ") + c.Failed +
                                    ". Its samples are kept in the program: save them before you close it.";
        EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{message});
    }
}

// Intervals above 32767 s: a 12-hour interval and the longest a logger holds.
TEST_F(DownloadDataSet, LongIntervalsGiveTheTimesOfTheirSamples)
{
    // Neither interval fits a signed 16-bit number; 65535 would turn into -1. In hours, 65535 s is
    // 18:12:15, so sample 1 falls at 04:12:15 on the next day and sample 2, 36:24:30 after the
    // start, at 22:24:30.
    struct Case {
        WORD Interval;
        std::vector<std::string> Times;   // of samples 0, 1 and 2
    };
    const Case cases[] = {
        {43200, {"05-Mar-08 10:00:00", "05-Mar-08 22:00:00", "06-Mar-08 10:00:00"}},
        {65535, {"05-Mar-08 10:00:00", "06-Mar-08 04:12:15", "06-Mar-08 22:24:30"}},
    };
    ASSERT_TRUE(Start());
    // Format 2 is the day, month name, year pattern that the expected texts use.
    Doc().Settings.DateFormat = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Interval);
        Doc().ClearData(FALSE);
        DownloadSpec spec;
        spec.Interval = c.Interval;
        Download(spec);
        // The table's row times and the graph's time axis, after the download and after a
        // round trip through a data file.
        const auto expectShown = [&](const char* when) {
            SCOPED_TRACE(when);
            // A failed ASSERT leaves only this lambda, not the test, but it does keep the lines
            // below from indexing an empty tree.
            ASSERT_EQ(DataSets().size(), 1u);
            EXPECT_EQ(DataSets()[0]->IntervalSeconds, c.Interval);
            EXPECT_EQ(PlotsOf(DataSets()[0])[0]->IntervalSeconds, c.Interval);
            ASSERT_EQ(Table().ShownDataSetCount, 1);
            ASSERT_EQ(Graph().PlotCount, 1);
            for (int i = 0; i < 3; ++i) {
                // The table, the axis label and the time formatter are checked against the same
                // text, because each could narrow the interval on its own.
                EXPECT_EQ(Table().FormatRowTime(i), c.Times[static_cast<std::size_t>(i)]) << "row " << i;
                EXPECT_EQ(Graph().Graph().XAxis()->FormatLabel(i), c.Times[static_cast<std::size_t>(i)])
                    << "sample " << i;
                EXPECT_EQ(Graph().FormatTimeAxis(spec.Start, c.Interval, FALSE, 1, i, FALSE),
                          c.Times[static_cast<std::size_t>(i)]);
            }
        };
        expectShown("downloaded");
        const std::string path = Home.Path() + "/long.cvd";
        CCorvantaFile file(Doc().DataSink, Doc().Settings);
        // Saving has to come before ClearData, which removes the data set being written.
        ASSERT_TRUE(file.Save(path, DataSets()[0], FALSE, 0, "", FILE_KIND_DATA));
        // With the tree empty, the data set found by the second check can only have come from the
        // file.
        Doc().ClearData(FALSE);
        // OpenDataFile takes no argument, so the path must be set on the document first.
        Doc().OpenFilePath = path;
        Doc().OpenDataFile();
        expectShown("opened");
    }
}
