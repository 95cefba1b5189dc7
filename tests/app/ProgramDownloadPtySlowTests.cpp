// End to end: the real program (offscreen, on Qt's own timers and the real clock) finds a
// simulated logger on a pseudo-terminal, downloads it through Logger > Download, shows the
// new data set with one plot per channel in the data map, and saves it as a data file
// that reads back with the same values. Real time, kept to a few seconds.
#include "ProgramPtyFixture.h"

#include "app/CommandIds.h"
#include "sim/SimLogger.h"

#include <chrono>
#include <memory>

namespace {

constexpr int Com = 213;

class ProgramDownloadPtySlow : public ProgramOnPty<> {
protected:
    void SetUp() override
    {
        Logger = std::make_shared<CSimLogger>(10.0);
        SimLoggerState& state = Logger->State();
        state.Comment = "Cold store";
        state.SerialNumber = 2100345;
        state.SensorByte = 0x06;   // temperature and humidity
        state.Interval = 60;
        state.Samples.Temperature = {400, 410, 420, 430, 440, 450, 460, 470, 480, 490};
        state.Samples.Humidity = {500, 510, 520, 530, 540, 550, 560, 570, 580, 590};
        Prepare(Com, Logger);
    }

    std::shared_ptr<CSimLogger> Logger;
};

TEST_F(ProgramDownloadPtySlow, DownloadShowsTheDataSetAndSavesADataFileThatReadsBack)
{
    ASSERT_TRUE(App->InitInstance({}));
    CTarsenix& engine = Doc().Logger;

    // The start-up search finds the logger on the port it knows.
    ASSERT_TRUE(RunUntil([&] { return engine.Connected() && !engine.DetectionActive(); }, std::chrono::seconds(5)))
        << engine.StatusText();
    EXPECT_EQ(engine.CurrentPort(), Com);

    // Logger > Download.
    ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_DOWNLOAD));
    ASSERT_TRUE(RunUntil([&] { return !DataSets().empty(); }, std::chrono::seconds(6)))
        << engine.StatusText() << " / " << App->MainFrame->GetMessageText();
    // The build is over once the engine's completion has gone through.
    RunUntil([&] { return Doc().AwaitingFirstSamples != 0; }, std::chrono::seconds(1));

    ASSERT_EQ(DataSets().size(), 1u);
    const CDataTreeBranch* set = DataSets()[0];
    EXPECT_EQ(set->Name, "Cold store");
    EXPECT_EQ(set->SerialNumber, 2100345u);
    EXPECT_EQ(set->IntervalSeconds, 60);
    CDataTreeView& map = *Doc().DataTreeView;
    EXPECT_EQ(map.GetParentItem(set->Id), map.RootItem);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(Doc().DataTree, set);
    ASSERT_EQ(plots.size(), 2u);   // one plot per channel
    EXPECT_EQ(map.ItemFromHandle(set->Id)->childCount(), 2);
    for (const CDataTreeBranch* plot : plots) {
        SCOPED_TRACE(plot->Name);
        ASSERT_TRUE(plot->Values.has_value());
        EXPECT_EQ(plot->Values->size(), 10u);
        EXPECT_EQ(map.GetParentItem(plot->Id), set->Id);
        EXPECT_EQ(map.GetItemCheck(plot->Id), DATAMAP_CHECK_SHOWN);
    }
    EXPECT_EQ(plots[0]->SensorType, 1);
    EXPECT_EQ(plots[1]->SensorType, 2);
    EXPECT_EQ(Doc().GraphView->PlotCount, 2);
    EXPECT_EQ(Doc().DataChanged, 1);

    // File > Save writes a data file that reads back with the same values.
    ASSERT_TRUE(Doc().OnCommand(ID_FILE_SAVE));
    const std::string path = Doc().LastSavedFile;
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).extension().string(), ".cvd");
    EXPECT_EQ(App->MainFrame->GetMessageText(), "File saved");
    const FileContents contents = ReadFileContents(path);
    ASSERT_TRUE(contents.Loaded);
    EXPECT_EQ(contents.DataSetNames, std::vector<std::string>{"Cold store"});
    ASSERT_EQ(contents.PlotValues.size(), 2u);
    EXPECT_EQ(contents.PlotValues[0], *plots[0]->Values);
    EXPECT_EQ(contents.PlotValues[1], *plots[1]->Values);
    EXPECT_TRUE(Prompts.Messages().empty()) << Prompts.Messages().front();
}

// A noisy, slow line: every answer comes in pieces of 1 to 7 bytes a few milliseconds
// apart, with junk before it. The Get status of the command path is then answered late, a
// second one goes out, and the Download list reopens the port while that answer is still
// arriving: what the reopen cut off must never be joined to the download's answer.
TEST_F(ProgramDownloadPtySlow, EveryDownloadOnANoisyLineCompletes)
{
    Logger->SetJunkBeforeEveryReply({0x00, 0x12, 0x34, 0x55});
    Runner->SetReplyChunking(1, 7, 5, 20260105);
    ASSERT_TRUE(App->InitInstance({}));
    CTarsenix& engine = Doc().Logger;
    ASSERT_TRUE(RunUntil([&] { return engine.Connected() && !engine.DetectionActive(); }, std::chrono::seconds(8)))
        << engine.StatusText();
    Doc().Settings.SearchReceiverAndCradle = 0;

    constexpr int Tries = 20;
    int completed = 0;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        SCOPED_TRACE(attempt);
        // The last download is over: nothing runs, nothing waits.
        ASSERT_TRUE(RunUntil([&] { return engine.SampleMemory().DownloadIdle && !engine.DispatcherRunning() &&
                                          !Doc().Operations.CommandTimerRunning(); },
                             std::chrono::seconds(3)));
        const std::size_t before = DataSets().size();
        const std::size_t messages = Prompts.Messages().size();
        ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_DOWNLOAD));
        RunUntil([&] { return DataSets().size() > before || Prompts.Messages().size() > messages; },
                 std::chrono::seconds(6));
        if (DataSets().size() > before)
            ++completed;
    }
    EXPECT_EQ(completed, Tries);
    EXPECT_TRUE(Prompts.Messages().empty()) << Prompts.Messages().front();
}

}  // namespace
