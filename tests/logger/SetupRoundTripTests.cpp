// A set-up goes out through the dispatcher to the simulated logger, which applies it, and
// the logger's next status confirms it: the list ends without a failed step.
#include "EngineFixture.h"

#include "logger/CommandParameters.h"
#include "sim/SimLogger.h"

#include <memory>

using namespace command_codes;

namespace {

class SetupRoundTrip : public EngineTest {};

TEST_F(SetupRoundTrip, IntervalSetUpIsAppliedAndConfirmedByTheNextStatus)
{
    auto logger = std::make_shared<CSimLogger>(10.0);
    logger->SetClock(&Clock);
    Serial.Attach(Com, logger);
    ConnectAndReadStatus();
    ASSERT_DOUBLE_EQ(Engine->LoggerStatus().FirmwareVersion, 10.0);

    CommandParametersStruct setup;
    setup.CommandCode = CMD_SET_SENSORS_AND_INTERVAL;
    setup.Sensors = 0x02;  // the internal temperature
    setup.Values[0] = 300;
    setup.Text = "Cold Room";
    Engine->AddCommand(setup);
    ASSERT_TRUE(Engine->SendCommandList(FALSE));
    Clock.Advance(6000);

    EXPECT_EQ(logger->State().Interval, 300);
    EXPECT_EQ(logger->State().SensorByte, 0x02);
    EXPECT_EQ(logger->State().Comment, std::string("Cold Room") + std::string(23, ' '));
    EXPECT_TRUE(Engine->CommandQueue().empty());
    EXPECT_FALSE(Engine->LastStepFailed());
    bool done = false;
    for (const auto& call : Document.Named("StatusDialog")) {
        EXPECT_NE(call.A, STATUS_DLG_STEP_FAILED) << "step " << call.B;
        done = done || (call.A == STATUS_DLG_STEP_DONE && call.B == CMD_SET_SENSORS_AND_INTERVAL);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(Engine->StatusBarText(), "Ready");
}

}  // namespace
