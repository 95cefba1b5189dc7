// The engine on a line that takes its bytes slowly or not at all (a stuck USB adapter):
// nothing waits for the line, the dispatcher waits for its packet to leave before it counts
// the next try, and a line that takes nothing is the device gone: the search and the
// download end with their usual messages.
#include "logger/DetectionTestFixture.h"
#include "sim/SimLogger.h"

#include <algorithm>
#include <memory>

namespace {

class LineStall : public DetectionTest {
protected:
    std::shared_ptr<CSimLogger> AttachLogger()
    {
        auto logger = std::make_shared<CSimLogger>(10.0);
        logger->SetClock(&Clock);
        SimLoggerState& state = logger->State();
        state.SensorByte = 0x02;
        state.Samples.Temperature = {100, 110, 120, 130, 140, 150, 160, 170};
        Serial.Attach(Com, logger);
        return logger;
    }
};

TEST_F(LineStall, ASearchOnALineThatTakesNoBytesClosesThePortAndEndsNotFound)
{
    auto logger = AttachLogger();
    Serial.SetTakesBytes(Com, false);
    Settings->ComPortKnown = 1;

    Engine->StartDetection(View.get());
    // The first probe waits in the port's queue; the call returned without waiting.
    EXPECT_TRUE(Engine->SerialPort().IsOpen());
    EXPECT_EQ(Engine->SerialPort().OutputQueued(), 4u);
    EXPECT_EQ(Serial.RefusedWrites(Com), 1);

    // Four bytes at 38400 baud and a second: the poll after that finds the device gone.
    Clock.Advance(1000);
    EXPECT_TRUE(Engine->SerialPort().IsOpen());
    Clock.Advance(40);
    EXPECT_FALSE(Engine->SerialPort().IsOpen());
    EXPECT_EQ(Engine->Connected(), 0);

    ASSERT_TRUE(RunSearch());
    EXPECT_EQ(Engine->StatusText(), "Tarsenix was not found");
    EXPECT_EQ(Finished(), std::vector<WPARAM>{0});
    EXPECT_FALSE(Engine->SerialPort().IsOpen());
    EXPECT_TRUE(logger->Received().empty());
    // Each refused write was one offer, by a write or by a poll, never a wait.
    EXPECT_EQ(Serial.WriteCalls(Com), Serial.RefusedWrites(Com));
}

TEST_F(LineStall, ADownloadOnALineThatStopsTakingBytesEndsWithDownloadFailed)
{
    auto logger = AttachLogger();
    ConnectAndReadStatus();
    ASSERT_EQ(Engine->LoggerStatus().NumberOfSamples, 8u);
    Serial.SetTakesBytes(Com, false);

    Engine->Download();
    EXPECT_TRUE(Engine->SerialPort().OutputWaiting());
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Prompts.Messages().empty(); }, 10000));
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"Download failed"});
    EXPECT_FALSE(Engine->SerialPort().IsOpen());
    EXPECT_EQ(Engine->Connected(), 0);
    EXPECT_EQ(logger->Downloads(), 0);
    EXPECT_TRUE(Document.Named("OnDownloadComplete").empty());
}

TEST_F(LineStall, ATryCountsFromTheMomentItsPacketHasLeft)
{
    auto logger = AttachLogger();
    ConnectAndReadStatus();
    logger->ClearRecords();
    // A slow adapter: it takes 100 bytes at a time.
    Serial.SetBytesPerWrite(Com, 100);

    Engine->WakeUp(FALSE);
    Engine->AddGetStatus();
    ASSERT_TRUE(Engine->SendCommandList(FALSE));
    // The burst went out first; Get status is not tried while it is on its way.
    EXPECT_EQ(Engine->SerialPort().OutputQueued(), 3900u);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine->SerialPort().OutputWaiting(); }, 5000, 1));
    const std::uint64_t left = Clock.MonotonicMs();
    EXPECT_EQ(Engine->Tries(), 0);
    EXPECT_FALSE(Engine->DispatchWaitingForLine());
    EXPECT_EQ(logger->ZeroBytesHeard(), 4000u);
    EXPECT_TRUE(logger->Requests().empty());

    // The first try of Get status comes one dispatch period after the burst has left.
    Clock.Advance(399);
    EXPECT_EQ(Engine->Tries(), 0);
    Clock.Advance(1);
    EXPECT_EQ(Engine->Tries(), 1);
    ASSERT_EQ(logger->Requests().size(), 1u);
    EXPECT_EQ(logger->Requests()[0].Bytes, (Bytes{0xEB, 0x92, 0xF0, 0x6D}));
    EXPECT_EQ(logger->Requests()[0].TimeMs, left + 400);

    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Engine->CommandQueue().empty() && !Engine->DispatcherRunning(); }, 5000));
    EXPECT_EQ(Engine->ListFailed(), 0);
    EXPECT_EQ(logger->Requests().size(), 1u);   // answered at the first try
}

}  // namespace
