// The setup status window: the step list of each mode, the icon each command's outcome
// puts on its row (the "Set Cradle" row by its two flags of the whole run), the status
// line, the reply area, and Close.
#include "AppFixture.h"
#include "DialogFixture.h"

#include "logger/CommandParameters.h"
#include "logger/Tarsenix.h"
#include "logger/dialogs/StatusDialog.h"

#include <QLabel>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <array>
#include <vector>

using namespace command_codes;

namespace {

// Short names for the icon values that RowIcon returns, so that a row of seven expected icons fits
// on one line.
constexpr int PENDING = ICON_STEP_PENDING;
constexpr int DONE = ICON_STEP_DONE;
constexpr int FAILED = ICON_STEP_FAILED;

// Each Open replaces the window while Engine and Flags stay, so cradle state carries from one
// window to the next within a test. GoogleTest builds a new fixture for each test, so it carries
// no further.
class StatusWindowTest : public ::testing::Test {
protected:
    // Replaces the window with a new one in the given mode. The engine has to be set before
    // OnInitDialog, which closes a window that has none.
    void Open(BYTE mode)
    {
        Dialog = std::make_unique<CStatusDialog>(Flags);
        Dialog->SetLogger(&Engine);
        Dialog->OnInitDialog();
        // Template mode is what OnInitDialog leaves behind, so SetMode is skipped and the texts
        // can be read before it changes them.
        if (mode != STATUS_MODE_TEMPLATE)
            Dialog->SetMode(mode);
    }
    // Collects the icons of all seven rows, so that one comparison also catches a mark on a row
    // that should have stayed blank.
    std::array<int, 7> Icons() const
    {
        std::array<int, 7> icons{};
        for (int row = 0; row < 7; ++row)
            icons[static_cast<std::size_t>(row)] = Dialog->RowIcon(row);
        return icons;
    }
    std::string Text(int id) { return Control<QLabel>(*Dialog, id)->text().toStdString(); }

    // Members are destroyed in reverse order: the window goes first, while the flags and the
    // engine it was handed still exist, and the program folder goes last.
    ProgramFolderScope Home;
    CTarsenix Engine;
    StatusCradleFlags Flags;
    std::unique_ptr<CStatusDialog> Dialog;
};

struct Step {
    BYTE Code;
    BOOL Ok;
};

} // namespace

TEST_F(StatusWindowTest, EachOutcomeMarksTheRowOfItsCommand)
{
    struct Case {
        const char* Name;
        BYTE Mode;
        std::vector<Step> Steps;
        // Expected icon by row index. What an index stands for depends on the mode: the failed
        // CMD_SETUP_CRADLE crosses row 3 under STATUS_MODE_SETUP_PRO, while the cradle commands
        // use row 5 under STATUS_MODE_SETUP.
        std::array<int, 7> Icons;
    };
    // Commands without a row must leave no trace. In the first case CMD_GET_STATUS and
    // CMD_LOOK_FOR_CRADLE fail as well, yet the one cross is on row 4, from the alarm levels.
    const std::vector<Case> cases = {
        {"set-up below firmware 10",
         STATUS_MODE_SETUP,
         {{CMD_STOP, TRUE}, {CMD_SET_COMMENT, TRUE}, {CMD_SET_SENSORS_AND_INTERVAL, TRUE}, {CMD_SET_FAHRENHEIT, TRUE},
          {CMD_SET_ALARM_LEVELS, FALSE}, {CMD_TIMER_RUN, TRUE}, {CMD_GET_STATUS, FALSE}, {CMD_LOOK_FOR_CRADLE, FALSE}},
         {DONE, DONE, DONE, DONE, FAILED, PENDING, DONE}},
        // The combined set-up's acknowledgement reports 2, 0x0C, 7, 5 and 1: only Run has a row.
        {"set-up from firmware 10",
         STATUS_MODE_SETUP_PRO,
         {{CMD_STOP, TRUE}, {CMD_EXTERNAL_SENSOR_SETUP, TRUE}, {CMD_SET_SENSORS_AND_INTERVAL, TRUE},
          {CMD_SET_ALARM_LEVELS, TRUE}, {CMD_SET_COMMENT, TRUE}, {CMD_SET_CELSIUS, TRUE}, {CMD_RUN, TRUE},
          {CMD_SETUP_CRADLE, FALSE}},
         {DONE, DONE, PENDING, FAILED, DONE, DONE, PENDING}},
        {"message only", STATUS_MODE_MESSAGE_ONLY, {{CMD_STOP, TRUE}}, {PENDING, PENDING, PENDING, PENDING, PENDING, PENDING, PENDING}},
        {"template texts", STATUS_MODE_TEMPLATE, {{CMD_STOP, TRUE}}, {PENDING, PENDING, PENDING, PENDING, PENDING, PENDING, PENDING}},
        // The first cradle set-up of the run: only the alarm levels put the tick on "Set Cradle".
        {"cradle, model 0",
         STATUS_MODE_SETUP,
         {{CMD_SET_DAILY_DOWNLOAD_TIME, TRUE}, {CMD_SET_CRADLE_ID, TRUE}, {CMD_SET_CRADLE_COMMENT, TRUE},
          {CMD_SET_CRADLE_SENSORS_AND_INTERVAL, TRUE}, {CMD_SET_CRADLE_ALARM_LEVELS, TRUE}},
         {PENDING, PENDING, PENDING, PENDING, PENDING, DONE, PENDING}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Flags outlive a window, so they are reset here. Otherwise the result of a case could
        // depend on the cradle commands of the cases before it.
        Flags = StatusCradleFlags{};
        Open(c.Mode);
        for (const Step& step : c.Steps)
            Dialog->SetStepResult(step.Code, step.Ok);
        EXPECT_EQ(Icons(), c.Icons);
    }
}

// Walks one run through four windows that share Flags, so the order of the blocks matters: the
// second relies on the ID set in the first, the fourth on the failure left by the third.
TEST_F(StatusWindowTest, TheCradleRowFollowsFlagsThatOutliveTheWindow)
{
    // Cradle alarm levels before any cradle ID of the run: the row stays blank.
    Open(STATUS_MODE_SETUP);
    Dialog->SetStepResult(CMD_SET_CRADLE_ALARM_LEVELS, TRUE);
    EXPECT_EQ(Dialog->RowIcon(5), PENDING);
    // The ID command records its success for later and draws nothing itself, even though the alarm
    // levels were acknowledged before it.
    Dialog->SetStepResult(CMD_SET_CRADLE_ID, TRUE);
    EXPECT_EQ(Dialog->RowIcon(5), PENDING);

    // The next window of the run knows the ID was set.
    Open(STATUS_MODE_SETUP);
    Dialog->SetStepResult(CMD_SET_CRADLE_ALARM_LEVELS, TRUE);
    EXPECT_EQ(Dialog->RowIcon(5), DONE);

    // A failed daily-download time crosses the row and holds the cradle set-up back.
    Open(STATUS_MODE_SETUP);
    Dialog->SetStepResult(CMD_RESET_DAILY_DOWNLOAD, FALSE);
    EXPECT_EQ(Dialog->RowIcon(5), FAILED);
    Open(STATUS_MODE_SETUP);
    // The ID is known by now, yet a successful set-up still leaves the row blank, because the
    // failure from the previous window is remembered.
    Dialog->SetStepResult(CMD_SETUP_CRADLE, TRUE);
    EXPECT_EQ(Dialog->RowIcon(5), PENDING);
    // A successful time command ends the hold, after which the outcome of the cradle set-up shows
    // again, here as a cross.
    Dialog->SetStepResult(CMD_SET_DAILY_DOWNLOAD_TIME, TRUE);
    Dialog->SetStepResult(CMD_SETUP_CRADLE, FALSE);
    EXPECT_EQ(Dialog->RowIcon(5), FAILED);
}

TEST_F(StatusWindowTest, ModesShowTheirStepTextsAndTheReplyArea)
{
    using namespace statusid;
    Open(STATUS_MODE_TEMPLATE);
    EXPECT_EQ(Dialog->windowTitle().toStdString(), "Status");
    EXPECT_EQ(Text(ROW_TEXTS[0]), "Stop Brisolane");
    EXPECT_FALSE(Control<QPushButton>(*Dialog, CLOSE)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(*Dialog, RESEND)->isEnabled());

    // SetMode rewrites the rows of a window that is already open, so the same label on row 0
    // changes its text.
    Dialog->SetMode(STATUS_MODE_SETUP);
    EXPECT_EQ(Text(ROW_TEXTS[0]), "Stop Tarsenix");
    EXPECT_EQ(Text(ROW_TEXTS[3]), "Set Celsius/Fahrenheit");
    EXPECT_EQ(Text(ROW_TEXTS[6]), "Run/Timer/Cyclic");
    EXPECT_FALSE(Control<QLabel>(*Dialog, REPLY)->isVisible());

    Open(STATUS_MODE_SETUP_PRO);
    EXPECT_EQ(Text(ROW_TEXTS[1]), "Set Tarsenix external sensor");
    EXPECT_EQ(Text(ROW_TEXTS[4]), "Set Tarsenix");
    // The list of this mode is one step shorter, so the seventh row loses both its text and its
    // icon.
    EXPECT_FALSE(Control<QLabel>(*Dialog, ROW_TEXTS[6])->isVisible());
    EXPECT_FALSE(Control<QLabel>(*Dialog, ROW_ICONS[6])->isVisible());

    Open(STATUS_MODE_MESSAGE_ONLY);
    EXPECT_FALSE(Control<QLabel>(*Dialog, ROW_TEXTS[0])->isVisible());
    // Qt reports a widget as visible only when its parents are shown too, so this also proves that
    // OnInitDialog has shown the window.
    EXPECT_TRUE(Control<QLabel>(*Dialog, ROW_ICONS[0])->isVisible());
    EXPECT_TRUE(Control<QLabel>(*Dialog, REPLY)->isVisible());
    EXPECT_EQ(Text(REPLY), "");
    // AppendLoggerText adds no separator, so the two pieces join as "0OK"; the line break comes
    // from AppendNewLine.
    Dialog->AppendLoggerText("Set Table String # 0");
    Dialog->AppendLoggerText("OK");
    Dialog->AppendNewLine();
    EXPECT_EQ(Text(REPLY), "Set Table String # 0OK\n");
}

TEST_F(StatusWindowTest, RepliesOfALongListScrollInsideTheWindow)
{
    Open(STATUS_MODE_MESSAGE_ONLY);
    // Pending layout events are run before the height is read, and again after the replies are
    // added, so that the sizes and the scroll range have settled.
    QCoreApplication::processEvents();
    const int height = Dialog->height();
    for (int i = 0; i < 60; ++i) {
        Dialog->AppendLoggerText("Set Table String # " + std::to_string(i));
        Dialog->AppendLoggerText("OK");
        Dialog->AppendNewLine();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Dialog->height(), height);
    // The latest reply is the one in view.
    auto* area = Dialog->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QLabel* reply = Control<QLabel>(*Dialog, statusid::REPLY);
    // Proves that 60 replies overflow the view. Together with the check for a maximum above 0, it
    // keeps a bar resting at 0 of 0 from passing as scrolled to the end.
    EXPECT_GT(reply->height(), area->viewport()->height());
    EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
}

TEST_F(StatusWindowTest, ClosedWindowsKeepTheirStepsAndStatusLine)
{
    using namespace statusid;
    Open(STATUS_MODE_SETUP);
    Dialog->SetMessage("Stopping Tarsenix.");
    EXPECT_EQ(Text(STATUS_LINE), "Stopping Tarsenix.");
    Dialog->EnableResend();
    Dialog->EnableClose();
    EXPECT_TRUE(Control<QPushButton>(*Dialog, RESEND)->isEnabled());
    EXPECT_EQ(Press(*Dialog, CLOSE), 0);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->Initialized, 0);
    // Results that arrive after closing are dropped: in an open window of this mode CMD_STOP would
    // have ticked row 0.
    Dialog->SetStepResult(CMD_STOP, TRUE);
    Dialog->SetMessage("Completed...");
    EXPECT_EQ(Dialog->RowIcon(0), PENDING);
    EXPECT_EQ(Text(STATUS_LINE), "Stopping Tarsenix.");

    // Without an engine the window closes at once.
    Dialog = std::make_unique<CStatusDialog>(Flags);
    // Open is not used here because it sets the engine before it calls OnInitDialog.
    Dialog->OnInitDialog();
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->Initialized, 0);
}
