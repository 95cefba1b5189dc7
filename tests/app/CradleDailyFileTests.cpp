// Daily downloads that a simulated cradle sends on its own, through the whole chain in the
// program: the serial line (in-process), the engine's parser and collector, the document's
// build of the data set and the day's project file.
#include "DownloadFixture.h"

#include "core/CommonHelpers.h"
#include "platform/Files.h"
#include "sim/SimCradle.h"
#include "sim/SimSerial.h"

#include <algorithm>
#include <memory>

class CradleDailyFile : public DownloadProgram {
protected:
    static constexpr int Com = 7;

    void SetUp() override
    {
        DownloadProgram::SetUp();
        Cradle = std::make_shared<CSimCradle>(1, true);
        SimCradleState& state = Cradle->State();
        state.CradleId = 7;
        state.SensorByte = 0x02;   // temperature
        state.Interval = 600;
        state.Comment = "Cold room";
        state.SerialNumber = 2100345;
        state.DailySamples.Temperature = {100, 110, 120};
        Serial.Attach(Com, Cradle);
    }

    // Starts the program with the engine on the receiver's line, as detection leaves it.
    void StartOnTheLine()
    {
        ASSERT_TRUE(Start());
        CTarsenix& engine = Engine();
        engine.SetNotifyWnd(Doc().CommView);
        ASSERT_TRUE(OpenLine(Com));
        CEngineInternals::Records(engine).Found().Receiver = 1;
        ASSERT_TRUE(engine.ArmTimer(TIMER_SERIAL_POLL));
    }

    // The cradle sends its daily download; TRUE once the document has taken it.
    bool Delivers(const std::vector<WORD>& samples)
    {
        Cradle->State().DailySamples.Temperature = samples;
        CEngineInternals::Daily(Engine()).DailyDone = 0;
        Serial.Inject(Com, Cradle->DailyDownloadTransmission());
        // The serial poll runs at this very instant (the clock stands still), then its
        // ticks follow for what a first one left.
        Engine().OnSerialPollTimer();
        for (int ms = 0; ms < 10000; ms += 20) {
            if (ms > 0)
                Clock.Advance(20);
            if (Engine().DailyDownload().DailyDone) {
                // The document built it inside that tick; the engine's poll then ends.
                Clock.Advance(4100);
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<CSimCradle> Cradle;
};

TEST_F(CradleDailyFile, TheDownloadLandsInTheFileOfItsDay)
{
    const std::vector<DayBoundaryCase>& cases = DayBoundaryCases();
    Clock.SetNow(cases[0].Now);
    StartOnTheLine();
    for (const DayBoundaryCase& c : cases) {
        SCOPED_TRACE(c.FileName);
        Doc().ClearData(FALSE);
        Doc().DailyFileName.clear();
        std::filesystem::remove_all(DailyFolder());
        Clock.SetNow(c.Now);
        ASSERT_TRUE(Delivers({100, 110, 120}));
        ASSERT_EQ(DataSets().size(), 1u);
        const CDataTreeBranch* set = DataSets()[0];
        EXPECT_EQ(set->Name, "Cold room");
        EXPECT_EQ(set->SerialNumber, 2100345u);
        EXPECT_EQ(set->CradleId, 7);
        const std::vector<float> values = ValuesOf(PlotsOf(set).at(0));
        EXPECT_EQ(values.size(), 3u);
        EXPECT_EQ(Doc().DailyFileName, c.FileName);
        EXPECT_EQ(Doc().DailyDayBoundary, c.Boundary);
        EXPECT_EQ(Doc().DataChanged, 0);
        EXPECT_EQ(Doc().ProjectDataLoaded, 1);
        const FileContents contents = Daily(c.FileName);
        ASSERT_TRUE(contents.Loaded);
        EXPECT_EQ(contents.DailyFlag, 1u);
        EXPECT_EQ(contents.DataSetNames, std::vector<std::string>{"Cold room"});
        EXPECT_EQ(contents.PlotValues, std::vector<std::vector<float>>{values});
    }
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(CradleDailyFile, TheNextDownloadOfTheDayIsAppended)
{
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    StartOnTheLine();
    ASSERT_TRUE(Delivers({100, 110, 120}));
    // Half an hour later the cradle sends the three samples since then.
    Clock.SetNow(At(2008, 3, 5, 10, 30));
    ASSERT_TRUE(Delivers({130, 140, 150}));
    ASSERT_EQ(DataSets().size(), 1u);
    const std::vector<float> values = ValuesOf(PlotsOf(DataSets()[0]).at(0));
    EXPECT_EQ(values.size(), 6u);
    EXPECT_EQ(Daily(File05).PlotValues, std::vector<std::vector<float>>{values});
}

TEST_F(CradleDailyFile, SamplesOfADamagedPacketGoToTheStatusBarAndTheTraceAndIntoTheDayFile)
{
    std::vector<std::string> traces;
    SetTraceSink([&](const std::string& text) { traces.push_back(text); });
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    StartOnTheLine();
    // 200 samples a minute apart (all of the day) and their contact bytes: 225 bytes,
    // packets 0 to 3. Packet 1 holds bytes 74-147; sample i lies at byte i + i / 8: samples
    // 66 to 131.
    Cradle->State().Interval = 60;
    std::vector<WORD> samples;
    for (WORD i = 0; i < 200; ++i)
        samples.push_back(static_cast<WORD>(100 + i % 50));
    Cradle->CorruptChecksum(ESimFrame::DailyPacket, 1);
    ASSERT_TRUE(Delivers(samples));
    SetTraceSink(nullptr);

    const std::string text = "66 samples could not be read (checksum errors) and are shown as gaps.";
    EXPECT_EQ(Frame().GetMessageText(), text);
    EXPECT_NE(std::find(traces.begin(), traces.end(), text), traces.end());
    EXPECT_TRUE(Prompts.Messages().empty());   // nobody waits at an unattended download
    ASSERT_EQ(DataSets().size(), 1u);
    const CDataTreeBranch* plot = PlotsOf(DataSets()[0]).at(0);
    ASSERT_EQ(plot->Gaps.size(), 1u);
    EXPECT_EQ(plot->Gaps[0].Start, 66);
    EXPECT_EQ(plot->Gaps[0].End, 131);
    // The day file keeps the gap.
    const FileContents saved = Daily(File05);
    ASSERT_EQ(saved.PlotGaps.size(), 1u);
    ASSERT_EQ(saved.PlotGaps[0].size(), 1u);
    EXPECT_EQ(saved.PlotGaps[0][0].Start, 66);
    EXPECT_EQ(saved.PlotGaps[0][0].End, 131);
}

TEST_F(CradleDailyFile, AfterThreeDaysAsleepTheDownloadGoesIntoTodaysFile)
{
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    StartOnTheLine();
    ASSERT_TRUE(Delivers({100, 110, 120}));
    Clock.SetNow(At(2008, 3, 8, 12, 0));
    for (int day = 6; day <= 8; ++day) {
        Tick();
        EXPECT_EQ(DataSets().size(), 0u);
    }
    EXPECT_EQ(Doc().DailyFileName, "Daily Download 08-Mar-08.cvj");
    ASSERT_TRUE(Delivers({100, 110, 120}));
    EXPECT_EQ(Daily("Daily Download 08-Mar-08.cvj").DataSetNames, std::vector<std::string>{"Cold room"});
    EXPECT_FALSE(Exists(DailyFolder() + File06));
    EXPECT_FALSE(Exists(DailyFolder() + "Daily Download 07-Mar-08.cvj"));
    EXPECT_EQ(Daily(File05).DataSetNames, std::vector<std::string>{"Cold room"});
}

TEST_F(CradleDailyFile, StartUpBeforeMidnightLoadsTodayAndTheDownloadWritesTomorrow)
{
    const std::string folder = Home.Path() + "/Corvanta Data/Daily Download/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteDayFile(folder + File05, "Cradle 3"));
    Clock.SetNow(At(2008, 3, 5, 23, 55));
    StartOnTheLine();
    ASSERT_EQ(DataSets().size(), 1u);
    EXPECT_EQ(DataSets()[0]->Name, "Cradle 3");

    ASSERT_TRUE(Delivers({100, 110, 120}));
    EXPECT_EQ(Doc().DailyFileName, File06);
    EXPECT_EQ(Daily(File06).DataSetNames, (std::vector<std::string>{"Cradle 3", "Cold room"}));
    EXPECT_EQ(Daily(File05).DataSetNames, std::vector<std::string>{"Cradle 3"});
}

TEST_F(CradleDailyFile, ARolloverSavesAnUnsavedLoggerDownloadFirst)
{
    Clock.SetNow(At(2008, 3, 5, 10, 0));
    StartOnTheLine();
    ASSERT_TRUE(Delivers({100, 110, 120}));
    // A logger downloaded by hand in the afternoon, not saved.
    Clock.SetNow(At(2008, 3, 5, 15, 0));
    DownloadSpec fridge;
    fridge.Comment = "Fridge";
    fridge.Start = CPreciseTime(2008, 3, 5, 12, 0, 0);
    Download(fridge);
    EXPECT_EQ(Doc().DataChanged, 1);

    Clock.SetNow(At(2008, 3, 5, 23, 55));
    Tick();
    EXPECT_EQ(DataSets().size(), 0u);
    EXPECT_EQ(Doc().DailyFileName, File06);
    EXPECT_EQ(Daily(File05).DataSetNames, (std::vector<std::string>{"Cold room", "Fridge"}));
    EXPECT_TRUE(Prompts.Messages().empty());
}
