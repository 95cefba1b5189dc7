// Set Tables against the simulated logger: each of the twelve table strings goes out, the
// logger answers with its sum, and the answer confirms the string, for both tables.
#include "EngineFixture.h"

#include "logger/LoggerPackets.h"
#include "sim/SimLogger.h"

#include <memory>
#include <vector>

namespace {

// By the logger's firmware: the tables below 6.0 and from 6.0 differ in two entries.
class TableStringRoundTrip : public EngineTest, public ::testing::WithParamInterface<double> {};

TEST_P(TableStringRoundTrip, EveryStringIsTakenAndConfirmed)
{
    const double firmware = GetParam();
    auto logger = std::make_shared<CSimLogger>(firmware);
    logger->SetClock(&Clock);
    Serial.Attach(Com, logger);
    ConnectAndReadStatus();
    // (a logger below 6.0 sends the short status, which names no version)
    ASSERT_EQ(Engine->LoggerStatus().FirmwareVersion >= 6.0, firmware >= 6.0);
    Document.Calls.clear();

    Engine->SetTables();
    Clock.Advance(20000);

    EXPECT_TRUE(Engine->CommandQueue().empty());
    EXPECT_FALSE(Engine->LastStepFailed());
    int confirmed = 0;
    for (const auto& call : Document.Named("StatusDialog")) {
        EXPECT_NE(call.A, STATUS_DLG_STEP_FAILED);
        confirmed += call.A == STATUS_DLG_NEW_LINE ? 1 : 0;   // after each "OK"
    }
    EXPECT_EQ(confirmed, static_cast<int>(TABLE_STRING_COUNT));
    for (BYTE i = 0; i < TABLE_STRING_COUNT; ++i) {
        const std::span<const BYTE> sent = GetTableString(firmware, i);
        EXPECT_EQ(logger->TableStrings()[i], std::vector<BYTE>(sent.begin(), sent.end())) << "entry " << int(i);
    }
}

INSTANTIATE_TEST_SUITE_P(Firmware, TableStringRoundTrip, ::testing::Values(5.0, 10.0));

}  // namespace
