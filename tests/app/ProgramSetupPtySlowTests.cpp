// End to end: the real program (offscreen, on Qt's own timers and the real clock) finds a
// simulated logger on a pseudo-terminal; Logger > Setup opens the dialog, the user changes
// the interval, the comment, the unit and the high temperature level and sends. The
// logger then holds exactly those values, and a download that follows gives a data set of
// the new interval and comment. Real time, kept to a few seconds.
#include "DialogFixture.h"
#include "ProgramPtyFixture.h"

#include "app/CommandIds.h"
#include "core/CommonHelpers.h"
#include "logger/dialogs/SetupDialog.h"
#include "platform/qt/ModalRunner.h"
#include "sim/SimLogger.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <chrono>
#include <memory>

namespace {

constexpr int Com = 214;

class ProgramSetupPtySlow : public ProgramOnPty<::testing::TestWithParam<double>> {
protected:
    void SetUp() override
    {
        Logger = std::make_shared<CSimLogger>(GetParam());
        SimLoggerState& state = Logger->State();
        state.Comment = "Cold store";
        state.SerialNumber = 2100345;
        state.SensorByte = 0x06;   // temperature and humidity
        state.Interval = 60;
        state.Samples.Temperature = {100, 110, 120, 130, 140, 150};
        state.Samples.Humidity = {50, 51, 52, 53, 54, 55};
        Prepare(Com, Logger, [](CSettings& settings) { settings.SearchReceiverAndCradle = 0; });
    }

    // The simulated logger's state, read while its runner leaves it alone.
    SimLoggerState LoggerState()
    {
        SimLoggerState copy;
        Runner->WithDevice([&](ISimDevice&) { copy = Logger->State(); });
        return copy;
    }

    std::shared_ptr<CSimLogger> Logger;
};

void Leave(QLineEdit* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

} // namespace

TEST_P(ProgramSetupPtySlow, SetupIsWrittenToTheLoggerAndTheNextDownloadShowsIt)
{
    ASSERT_TRUE(App->InitInstance({}));
    CTarsenix& engine = Doc().Logger;
    ASSERT_TRUE(RunUntil([&] { return engine.Connected() && !engine.DetectionActive(); }, std::chrono::seconds(5)))
        << engine.StatusText();

    // Logger > Setup: interval 2 minutes, a new comment, Fahrenheit, high temperature 86 F.
    bool opened = false;
    WORD temperatureHigh = 0;
    {
        CModalHandlerScope handler([&](QDialog& dialog) {
            opened = true;
            Control<QTimeEdit>(dialog, setupid::INTERVAL)->setTime(QTime(0, 2, 0));
            Control<QLineEdit>(dialog, setupid::COMMENT)->setText("Walk-in 3");
            Control<QRadioButton>(dialog, setupid::FAHRENHEIT)->click();
            QLineEdit* high = Control<QLineEdit>(dialog, setupid::TEMPERATURE_HIGH);
            high->setText("86");
            Leave(high);
            temperatureHigh = static_cast<CSetupDialog&>(dialog).AlarmRaw[ALARM_TEMPERATURE_HIGH];
            Prompts.MessageAnswers.push_back(IDYES);
            return Press(dialog, IDOK);
        });
        ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_SETUP));
        ASSERT_TRUE(RunUntil([&] { return opened; }, std::chrono::seconds(5))) << engine.StatusText();
    }
    ASSERT_TRUE(RunUntil([&] { return engine.CommandQueue().empty() && !engine.DispatcherRunning(); },
                         std::chrono::seconds(15)))
        << engine.StatusText();
    EXPECT_EQ(engine.StatusText(), "Completed...");

    const SimLoggerState state = LoggerState();
    EXPECT_EQ(state.Interval, 120);
    EXPECT_EQ(state.Comment, "Walk-in 3                       ");
    EXPECT_FALSE(state.Celsius());
    EXPECT_EQ(state.SensorByte, 0x06);
    // 86 F is 30 C: word 600 of the 10-bit scale; the older logger keeps the word's low byte.
    if (GetParam() >= 10.0) {
        EXPECT_EQ(temperatureHigh, 600);
    }
    EXPECT_EQ(state.AlarmWords[SIM_TEMPERATURE_HIGH], temperatureHigh & (GetParam() >= 10.0 ? 0xFFFF : 0xFF));

    // Logger > Download: the data set has the new interval and comment.
    ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_DOWNLOAD));
    ASSERT_TRUE(RunUntil([&] { return !DataSets().empty(); }, std::chrono::seconds(8)))
        << engine.StatusText();
    const CDataTreeBranch* set = DataSets()[0];
    EXPECT_EQ(set->Name, "Walk-in 3");
    EXPECT_EQ(set->IntervalSeconds, 120);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(Doc().DataTree, set);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0]->IntervalSeconds, 120);
    EXPECT_EQ(TrimBlanks(plots[0]->Comment), "Walk-in 3");
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_CLEAR_MEMORY});
}

INSTANTIATE_TEST_SUITE_P(Firmware, ProgramSetupPtySlow, ::testing::Values(10.0, 9.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param >= 10.0 ? std::string("Firmware10") : std::string("Firmware9");
                         });
