// Logger > Setup end to end on the virtual clock: the program finds a simulated logger of
// each firmware profile, opens the set-up dialog of the model found, the user changes the
// interval and the comment and sends; the list goes out, the logger's next status shows
// the new set-up, and the status window ticks the row of every command the list held.
// Resend sends the same list again in a new window.
#include "LoggerOperationFixture.h"
#include "SetupDialogFixture.h"

#include "app/CommandIds.h"
#include "core/CommonHelpers.h"
#include "logger/dialogs/StatusDialog.h"

#include <QApplication>

using namespace command_codes;

namespace {

class SetupProgram : public LoggerProgram {
protected:
    // Logger > Setup; act runs in the dialog of the model found.
    bool RunSetup(const std::function<int(QDialog&)>& act)
    {
        bool opened = false;
        CModalHandlerScope handler([&](QDialog& dialog) {
            opened = true;
            return act(dialog);
        });
        Doc().OnCommand(ID_LOGGER_SETUP);
        Clock.AdvanceUntil([&] { return opened; }, 20000);
        return opened;
    }
    // The list is out: the dispatcher has ended it.
    bool ListSent()
    {
        return Clock.AdvanceUntil([&] { return Engine().CommandQueue().empty() && !Engine().DispatcherRunning(); },
                                  60000);
    }
    // The status windows that are shown.
    static std::vector<CStatusDialog*> StatusWindows()
    {
        std::vector<CStatusDialog*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* status = qobject_cast<CStatusDialog*>(widget); status && status->isVisible())
                windows.push_back(status);
        return windows;
    }
    static std::array<int, 7> Icons(const CStatusDialog& window)
    {
        std::array<int, 7> icons{};
        for (int row = 0; row < 7; ++row)
            icons[static_cast<std::size_t>(row)] = window.RowIcon(row);
        return icons;
    }
};

constexpr int PENDING = ICON_STEP_PENDING;
constexpr int DONE = ICON_STEP_DONE;

} // namespace

struct ProfileCase {
    const char* Name;
    double Firmware;
    BYTE Mode;
    std::array<int, 7> Icons;
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.Name; }

class SetupOfEachProfile : public SetupProgram, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(SetupOfEachProfile, IsSentConfirmedAndTicked)
{
    const ProfileCase& c = GetParam();
    auto logger = AttachLogger(c.Firmware);
    logger->State().Comment = "Freezer";
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;

    ASSERT_TRUE(RunSetup([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName().toStdString(), std::to_string(IDD_SETUP));
        Control<QTimeEdit>(dialog, setupid::INTERVAL)->setTime(QTime(0, 2, 0));
        Control<QLineEdit>(dialog, setupid::COMMENT)->setText("Walk-in 3");
        Prompts.MessageAnswers.push_back(IDYES);
        return Press(dialog, IDOK);
    }));
    ASSERT_TRUE(ListSent());
    EXPECT_EQ(logger->State().Interval, 120);
    EXPECT_EQ(TrimBlanks(logger->State().Comment), "Walk-in 3");
    // The program read the new set-up back from the logger.
    EXPECT_EQ(Engine().LoggerStatus().Interval, 120);
    EXPECT_EQ(TrimBlanks(Engine().LoggerStatus().Comment), "Walk-in 3");

    const std::vector<CStatusDialog*> windows = StatusWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->Mode, c.Mode);
    EXPECT_EQ(Icons(*windows[0]), c.Icons);
    EXPECT_EQ(windows[0]->StatusLine->text().toStdString(), "Completed...");
    EXPECT_TRUE(windows[0]->ResendButton->isEnabled());
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_CLEAR_MEMORY});
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SetupOfEachProfile,
    ::testing::Values(ProfileCase{"Short", 2.0, STATUS_MODE_SETUP, {DONE, DONE, DONE, DONE, DONE, PENDING, DONE}},
                      ProfileCase{"Middle", 7.2, STATUS_MODE_SETUP, {DONE, DONE, DONE, DONE, DONE, PENDING, DONE}},
                      ProfileCase{"Long", 10.0, STATUS_MODE_SETUP_PRO,
                                  {DONE, PENDING, PENDING, PENDING, DONE, DONE, PENDING}}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.Name); });

TEST_F(SetupProgram, ResendSendsTheListAgainInAFreshWindow)
{
    auto logger = AttachLogger(10.0);
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    ASSERT_TRUE(RunSetup([&](QDialog& dialog) {
        Prompts.MessageAnswers.push_back(IDYES);
        return Press(dialog, IDOK);
    }));
    ASSERT_TRUE(ListSent());
    const std::vector<BYTE> sent = [&] {
        std::vector<BYTE> codes;
        for (const CommandParametersStruct& record : Engine().LastCommandList())
            codes.push_back(record.CommandCode);
        return codes;
    }();
    EXPECT_EQ(sent, (std::vector<BYTE>{CMD_CRADLE_WAKE_UP, CMD_LOOK_FOR_CRADLE, CMD_GET_STATUS, CMD_STOP,
                                       CMD_SET_SENSORS_AND_INTERVAL}));

    // The logger changes its interval meanwhile; Resend puts the set-up back.
    logger->State().Interval = 600;
    std::vector<CStatusDialog*> windows = StatusWindows();
    ASSERT_EQ(windows.size(), 1u);
    QPointer<CStatusDialog> first(windows[0]);
    first->ResendButton->click();
    // The old window goes once its handler is over; a new one follows the list.
    EXPECT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(ListSent());
    windows = StatusWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(Icons(*windows[0]), (std::array<int, 7>{DONE, PENDING, PENDING, PENDING, DONE, DONE, PENDING}));
    EXPECT_EQ(logger->State().Interval, 60);

    // Asked to open again from outside the window, the document replaces it at once.
    QPointer<CStatusDialog> second(windows[0]);
    Doc().StatusDialog(STATUS_DLG_OPEN, 0);
    EXPECT_FALSE(second);
    EXPECT_EQ(StatusWindows().size(), 1u);
    Doc().StatusDialog(STATUS_DLG_DESTROY, 0);
    EXPECT_TRUE(StatusWindows().empty());
}

TEST_F(SetupProgram, TheSmallLoggerIsSetUpWithoutAStatusWindow)
{
    auto small = std::make_shared<CSimSmallLogger>();
    small->SetClock(&Clock);
    small->State().Interval = 60;
    Serial.Attach(Com, small);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Engine().BrisolaneFound(), 1);
    ASSERT_TRUE(RunSetup([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName().toStdString(), std::to_string(IDD_SETUP_BRISOLANE));
        Control<QTimeEdit>(dialog, brisolaneid::INTERVAL)->setTime(QTime(0, 5, 0));
        Control<QLineEdit>(dialog, brisolaneid::COMMENT)->setText("Milk tank");
        Prompts.MessageAnswers.push_back(IDYES);
        return Press(dialog, IDOK);
    }));
    ASSERT_TRUE(ListSent());
    EXPECT_EQ(small->State().Interval, 300);
    EXPECT_EQ(TrimBlanks(small->State().Comment), "Milk tank");
    EXPECT_TRUE(StatusWindows().empty());
    EXPECT_TRUE(Engine().LastCommandList().empty());
}

// A logger of the older forms in a cradle of model 2; one of firmware 10 in a cradle of
// model 4 with 10-bit samples (the status of an older cradle says firmware 6.0 for the
// logger it holds).
class SetupInACradle : public SetupProgram, public ::testing::WithParamInterface<double> {};

TEST_P(SetupInACradle, TheLoggerIsSetUpWithItsCradle)
{
    const bool newer = GetParam() >= 10.0;
    auto logger = std::make_shared<CSimLogger>(GetParam());
    logger->SetClock(&Clock);
    logger->State().SensorByte = 0x02;
    auto cradle = std::make_shared<CSimCradle>(newer ? 4 : 2);
    cradle->State().TenBitSamples = newer;
    cradle->SetClock(&Clock);
    cradle->State().CradleId = 3;
    cradle->HoldLogger(logger);
    Serial.Attach(Com, cradle);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Doc().Settings.SearchReceiverAndCradle, 1u);
    ASSERT_TRUE(RunSetup([&](QDialog& dialog) {
        EXPECT_TRUE(Control<QLineEdit>(dialog, setupid::ID)->isEnabled());
        TypeInto(Control<QLineEdit>(dialog, setupid::ID), "5");
        Control<QTimeEdit>(dialog, setupid::INTERVAL)->setTime(QTime(0, 3, 0));
        Prompts.MessageAnswers.push_back(IDYES);
        return Press(dialog, IDOK);
    }));
    ASSERT_TRUE(ListSent());
    EXPECT_EQ(logger->State().Interval, 180);
    EXPECT_EQ(cradle->State().CradleId, 5);
    const std::vector<CStatusDialog*> windows = StatusWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->StatusLine->text().toStdString(), "Completed...");
    if (newer) {
        EXPECT_EQ(Icons(*windows[0]), (std::array<int, 7>{DONE, PENDING, PENDING, DONE, DONE, DONE, PENDING}));
    } else {
        EXPECT_EQ(windows[0]->RowIcon(5), DONE);   // "Set Cradle"
    }
}

INSTANTIATE_TEST_SUITE_P(Firmware, SetupInACradle, ::testing::Values(7.2, 10.0));

TEST_F(SetupProgram, RealTimeReadingsOfTheLoggerReachTheOpenDialogOnly)
{
    auto logger = AttachLogger(10.0);
    logger->State().SensorByte = 0x06;
    logger->State().Samples.Humidity = {500, 510, 520, 530, 540, 550, 560, 570};
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    ASSERT_TRUE(RunSetup([&](QDialog& dialog) {
        // A reading arrives on the line while the dialog is open: 10-bit words 601 (30.1 C)
        // and 455 (45.5 %).
        Serial.Inject(Com, SimRealTimeFrame(false, 0, 601, 455));
        Clock.Advance(100);
        EXPECT_EQ(Control<QLabel>(dialog, setupid::TEMPERATURE_READING)->text().toStdString(), "30.10 \u00B0C");
        EXPECT_EQ(Control<QLabel>(dialog, setupid::HUMIDITY_READING)->text().toStdString(), "45.50 %");
        return Press(dialog, IDCANCEL);
    }));
    EXPECT_TRUE(Engine().CommandQueue().empty());
    // After Cancel a reading changes nothing in the dialog.
    Serial.Inject(Com, SimRealTimeFrame(false, 0, 700, 455));
    Clock.Advance(100);
    ASSERT_TRUE(Doc().OpenedSetupDialog());
    EXPECT_EQ(Doc().OpenedSetupDialog()->TemperatureReading->text().toStdString(), "30.10 \u00B0C");
    EXPECT_FLOAT_EQ(Engine().LoggerStatus().RealTimeTemperature, 40.0f);
}
