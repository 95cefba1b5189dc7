// The calibration password, its change and the calibration dialog, in the started program
// with simulated loggers on the virtual clock; at the end a humidity calibration carried out
// by the simulated logger from Logger > Calibration to the logger's confirmation.
#include "LoggerDialogFixture.h"

#include "app/CommandIds.h"
#include "logger/dialogs/CalibrateSensorsDialog.h"
#include "logger/dialogs/PasswordDialog.h"
#include "sim/SimSmallLogger.h"
#include "storage/PasswordHash.h"
#include "storage/SensorCalibration.h"
#include "storage/Settings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <memory>

using namespace command_codes;

namespace {

// Positions in the dialog's Edits, and for the logger values also in RawHumidity: reference and
// logger value alternate, first pair before second.
constexpr int REFERENCE1 = 0;
constexpr int LOGGER1 = 1;
constexpr int REFERENCE2 = 2;
constexpr int LOGGER2 = 3;

QLineEdit* Edit(QDialog& dialog, int id)
{
    return Control<QLineEdit>(dialog, id);
}

// Types the four values and leaves each edit, as the user would.
void EnterValues(CCalibrateSensorsDialog& dialog, const char* reference1, const char* logger1, const char* reference2,
                 const char* logger2)
{
    // Leaving the field matters, not just the text: for humidity that is when the value is
    // limited, rounded to the logger's step and stored as a raw number.
    TypeAndLeave(dialog.Edits[REFERENCE1], reference1);
    TypeAndLeave(dialog.Edits[LOGGER1], logger1);
    TypeAndLeave(dialog.Edits[REFERENCE2], reference2);
    TypeAndLeave(dialog.Edits[LOGGER2], logger2);
}

}  // namespace

// Drives the dialogs without a user. Script.Handlers holds, per dialog id, what is done once that
// dialog opens, and Script.Opened the order in which they came. Prompts supplies the answers to
// message boxes and records their texts, and QueuedCodes lists the commands waiting for the
// logger.
class Calibration : public LoggerDialogs {
protected:
    // A logger of that firmware found at start-up.
    std::shared_ptr<CSimLogger> StartWith(double firmware)
    {
        auto logger = AttachLogger(firmware);
        // EXPECT is used because ASSERT needs a function without a return value. The logger has to
        // be attached before this call to be found at start-up.
        EXPECT_TRUE(StartAndDetect());
        Doc().Settings.SearchReceiverAndCradle = 0;
        return logger;
    }

    // Opens the calibration dialog directly, past the password. The callback captures the fixture,
    // so the dialog must not outlive the test; the returned unique_ptr sees to that.
    std::unique_ptr<CCalibrateSensorsDialog> OpenDialog()
    {
        auto dialog = std::make_unique<CCalibrateSensorsDialog>(Engine(), Doc().Settings);
        dialog->OnCalibrated = [this] { ++Audits; };
        dialog->show();
        return dialog;
    }

    // Calibrate, answered Yes.
    void Calibrate(CCalibrateSensorsDialog& dialog)
    {
        // The answers have to be ready before the click, which runs through all message boxes
        // before it returns: Yes for the question, OK for a message that may follow. The log is
        // emptied so that Messages holds this calibration alone.
        Prompts.MessageAnswers = {IDYES, IDOK};
        Prompts.Log.clear();
        dialog.CalibrateButton->click();
    }

    // Counts the calibrations the dialog reports through OnCalibrated. Refused calibrations and
    // the two default buttons must not add to it.
    int Audits = 0;
};

// ---------------------------------------------------------------- the password

TEST_F(Calibration, AWrongPasswordIsRefusedUntilTheRightOneOpensTheCalibration)
{
    // The handler plays both attempts in one opening of the dialog: Press returns 0 while the
    // dialog stays open, so the second password is typed into the same window.
    StartWith(10.0);
    Doc().Settings.SetCalibrationPassword("Cold7");
    Script.Handlers[IDD_CALIBRATION_PASSWORD] = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Calibration Password");
        EXPECT_EQ(Edit(dialog, IDC_PASSWORD_EDIT)->echoMode(), QLineEdit::Password);
        Edit(dialog, IDC_PASSWORD_EDIT)->setText("cold7");   // another letter case
        EXPECT_EQ(Press(dialog, IDOK), 0);                    // stays open
        Edit(dialog, IDC_PASSWORD_EDIT)->setText("Cold7");
        return Press(dialog, IDOK);
    };
    Script.Handlers[IDD_CALIBRATE_SENSORS] = [](QDialog& dialog) { return Press(dialog, IDC_CALIBRATE_CLOSE); };
    Doc().OpenCalibration();
    // The calibration dialog appears once, after the password dialog, so the refused attempt
    // opened nothing.
    EXPECT_EQ(Script.Opened, (std::vector<int>{IDD_CALIBRATION_PASSWORD, IDD_CALIBRATE_SENSORS}));
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_PASSWORD_WRONG});
}

TEST_F(Calibration, AChangedPasswordOpensAtOnceAndIsStoredHashed)
{
    StartWith(10.0);
    Doc().Settings.SetCalibrationPassword("Cold7");
    Script.Handlers[IDD_CALIBRATION_PASSWORD] = [this](QDialog& dialog) {
        // Registered here because the change dialog opens from within the password dialog, when
        // its button is pressed below.
        Script.Handlers[IDD_CHANGE_CALIBRATION_PASSWORD] = [](QDialog& change) {
            Edit(change, IDC_PASSWORD_EDIT)->setText("Cold7");
            Edit(change, IDC_PASSWORD_NEW)->setText("Frost9");
            Edit(change, IDC_PASSWORD_CONFIRM)->setText("Frost9");
            return Press(change, IDOK);
        };
        // The result is not used: closing the change dialog leaves the password dialog open, and
        // the test goes on in it.
        Press(dialog, IDC_PASSWORD_CHANGE);
        Edit(dialog, IDC_PASSWORD_EDIT)->setText("Cold7");   // the old one no longer opens
        EXPECT_EQ(Press(dialog, IDOK), 0);
        Edit(dialog, IDC_PASSWORD_EDIT)->setText("Frost9");
        return Press(dialog, IDOK);
    };
    Script.Handlers[IDD_CALIBRATE_SENSORS] = [](QDialog& dialog) { return Press(dialog, IDC_CALIBRATE_CLOSE); };
    Doc().OpenCalibration();
    EXPECT_EQ(Script.Opened, (std::vector<int>{IDD_CALIBRATION_PASSWORD, IDD_CHANGE_CALIBRATION_PASSWORD,
                                               IDD_CALIBRATE_SENSORS}));
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_PASSWORD_WRONG});

    // In force, hashed, and in the file.
    const CSettings& settings = Doc().Settings;
    EXPECT_TRUE(settings.CheckCalibrationPassword("Frost9"));
    EXPECT_FALSE(settings.CheckCalibrationPassword("Cold7"));
    // rfind with start position 0 asks whether the text begins with the marker.
    EXPECT_EQ(settings.CalibrationPassword.rfind(PASSWORD_HASH_MARKER, 0), 0u);
    EXPECT_EQ(settings.CalibrationPassword.find("Frost9"), std::string::npos);
    // A newly built CSettings knows nothing of the running program's object, so it can accept the
    // new password only if that reached the file.
    const CSettings reread;
    EXPECT_TRUE(reread.CheckCalibrationPassword("Frost9"));
}

// OK in the change dialog is not yet final; the new password takes effect with OK in the password
// dialog that opened it. Cancelling there must keep the old one. No password is set in this test,
// so the default applies.
TEST_F(Calibration, APasswordChangedAndThenCancelledIsLost)
{
    StartWith(10.0);
    Script.Handlers[IDD_CALIBRATION_PASSWORD] = [this](QDialog& dialog) {
        Script.Handlers[IDD_CHANGE_CALIBRATION_PASSWORD] = [](QDialog& change) {
            Edit(change, IDC_PASSWORD_EDIT)->setText(CSettings::DEFAULT_CALIBRATION_PASSWORD);
            Edit(change, IDC_PASSWORD_NEW)->setText("Frost9");
            Edit(change, IDC_PASSWORD_CONFIRM)->setText("Frost9");
            return Press(change, IDOK);
        };
        Press(dialog, IDC_PASSWORD_CHANGE);
        return Press(dialog, IDCANCEL);
    };
    Doc().OpenCalibration();
    EXPECT_EQ(Script.Opened, (std::vector<int>{IDD_CALIBRATION_PASSWORD, IDD_CHANGE_CALIBRATION_PASSWORD}));
    EXPECT_TRUE(Doc().Settings.CheckCalibrationPassword(CSettings::DEFAULT_CALIBRATION_PASSWORD));
    EXPECT_FALSE(Doc().Settings.CheckCalibrationPassword("Frost9"));
}

TEST_F(Calibration, TheChangeChecksTheOldPasswordThenTheConfirmationThenTheLength)
{
    struct Case {
        const char* Old;
        const char* New;
        const char* Confirm;
        const char* Message;   // nullptr: accepted
    };
    // The second case has two faults, a wrong old password and a confirmation that differs, and
    // shows which check comes first. Three characters are too short and four are enough.
    const Case cases[] = {
        {"cold7", "abcd", "abcd", TEXT_OLD_PASSWORD_WRONG},
        {"wrong", "abcd", "abce", TEXT_OLD_PASSWORD_WRONG},   // only the first fault is told
        {"Cold7", "abcd", "abce", TEXT_PASSWORDS_DIFFER},
        {"Cold7", "abc", "abc", TEXT_PASSWORD_TOO_SHORT},
        {"Cold7", "", "", TEXT_PASSWORD_TOO_SHORT},
        {"Cold7", "abcd", "abcd", nullptr},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Old) + " " + c.New + " " + c.Confirm);
        Prompts.Log.clear();
        CChangePassword dialog;
        // The dialog asks this function about the old password, so it can be tested without the
        // stored settings.
        dialog.SetOldPasswordCheck([](const std::string& typed) { return typed == "Cold7"; });
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Change Password");
        Edit(dialog, IDC_PASSWORD_EDIT)->setText(c.Old);
        Edit(dialog, IDC_PASSWORD_NEW)->setText(c.New);
        Edit(dialog, IDC_PASSWORD_CONFIRM)->setText(c.Confirm);
        const int result = Press(dialog, IDOK);
        if (c.Message) {
            EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{c.Message});
            // 0 means that the dialog is still open, so the user can correct the entry.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Edit(dialog, IDC_PASSWORD_NEW)->text(), c.New);   // what was typed stays
        } else {
            EXPECT_TRUE(Prompts.Messages().empty());
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dialog.GetPassword(), "abcd");
        }
    }
}

// ---------------------------------------------------------------- calibration in the program

TEST_F(Calibration, PhFromLoggerValues41And69AgainstReferences40And70)
{
    // The calibration is the line through both pairs, reference = gain x logger + offset. The gain
    // is (7.0 - 4.0) / (6.9 - 4.1), about 1.0714, and the offset 1.1 / -2.8, about -0.3929. Put
    // in, 4.1 gives 4.0 and 6.9 gives 7.0.
    StartWith(10.0);
    auto dialog = OpenDialog();
    dialog->SensorList->setCurrentIndex(2);
    EXPECT_EQ(dialog->SensorList->currentText(), "pH 0 - 14ph");
    EXPECT_EQ(dialog->SensorType, SENSOR_PH);
    EnterValues(*dialog, "4.0", "4.1", "7.0", "6.9");
    Calibrate(*dialog);

    // The calibration is kept per logger, under its serial number.
    const DWORD serial = Engine().LoggerStatus().SerialNumber;
    const CTarsenixSensorsCalibrationInfo stored = Engine().LoggerCalibration(serial);
    EXPECT_NEAR(stored.Gains[SENSOR_PH], 3.0 / 2.8, 1e-6);
    EXPECT_NEAR(stored.Offsets[SENSOR_PH], (7.0 * 4.1 - 4.0 * 6.9) / (4.1 - 6.9), 1e-6);
    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{TEXT_RECALIBRATE_QUESTION, TEXT_CALIBRATION_UPDATED}));
    EXPECT_EQ(Audits, 1);
    EXPECT_TRUE(QueuedCodes().empty());   // nothing goes to the logger
    // The engine converts with it at once, and the file holds it.
    EXPECT_NEAR(Engine().CalibrationInfo().Gains[SENSOR_PH], 3.0 / 2.8, 1e-6);
    // Built anew so that the values come from the file and not from the engine's memory.
    CSensorCalibration reread;
    EXPECT_NEAR(reread.GetLoggerCalibration(static_cast<int>(serial)).Gains[SENSOR_PH], 3.0 / 2.8, 1e-6);
}

TEST_F(Calibration, ASecondCalibrationFollowsTheOneInForce)
{
    // The second entry is made with readings already corrected by the first, so the two lines must
    // be chained, not replaced. The gains multiply, 1.1 x 1.0714, and the offset becomes 1.1 x
    // -0.3929 - 0.2, about -0.6321. A raw 4.1 then ends at 4.2.
    StartWith(10.0);
    auto dialog = OpenDialog();
    dialog->SensorList->setCurrentIndex(2);
    EnterValues(*dialog, "4.0", "4.1", "7.0", "6.9");
    Calibrate(*dialog);
    // Copied now, because the second calibration overwrites CalibrationInfo in the dialog.
    const float gain1 = dialog->CalibrationInfo.Gains[SENSOR_PH];
    const float offset1 = dialog->CalibrationInfo.Offsets[SENSOR_PH];

    // Read through the first calibration, the logger now gives 4.0 and 7.0 for 4.2 and 7.5:
    // a raw reading b must end at 1.1 x (gain1 x b + offset1) - 0.2.
    EnterValues(*dialog, "4.2", "4.0", "7.5", "7.0");
    Calibrate(*dialog);
    const float gain2 = dialog->CalibrationInfo.Gains[SENSOR_PH];
    const float offset2 = dialog->CalibrationInfo.Offsets[SENSOR_PH];
    // Compares the two lines at several raw readings, so gain and offset are checked together
    // without fixing either number.
    for (double b : {0.0, 5.0, 14.0})
        EXPECT_NEAR(gain2 * b + offset2, 1.1 * (gain1 * b + offset1) - 0.2, 1e-5) << b;
    EXPECT_EQ(Audits, 2);
}

TEST_F(Calibration, RefusedAndIgnoredCalibrationsStoreAndSendNothing)
{
    struct Case {
        int Position;
        const char* Values[4];
        std::vector<std::string> Messages;   // after the question
    };
    // Equal logger values would mean a division by zero, and here the dialog stays silent after
    // the question. In the last case one degree on the logger stands for 100 on the reference; a
    // gain of 100, with 128 standing for 1, is far beyond a byte.
    const Case cases[] = {
        // equal logger values: nothing at all
        {2, {"4.0", "5.0", "7.0", "5.0"}, {}},
        // equal references would make the gain 0
        {2, {"7.0", "4.1", "7.0", "6.9"}, {TEXT_CALIBRATION_REFUSED}},
        // a value that is not a number
        {5, {"abc", "4.1", "7.0", "6.9"}, {TEXT_ENTER_NUMBER}},
        // a pair of logger factors that does not fit its bytes
        {1, {"20", "20", "120", "21"}, {TEXT_CALIBRATION_REFUSED}},
    };
    StartWith(10.0);
    const DWORD serial = Engine().LoggerStatus().SerialNumber;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Values[0]);
        auto dialog = OpenDialog();
        dialog->SensorList->setCurrentIndex(c.Position);
        for (int i = 0; i < 4; ++i)
            dialog->Edits[static_cast<std::size_t>(i)]->setText(c.Values[i]);
        const CTarsenixSensorsCalibrationInfo before = Engine().LoggerCalibration(serial);
        Calibrate(*dialog);
        // The question comes before the values are checked, so it is expected in each case, even
        // where nothing else is said.
        std::vector<std::string> expected{TEXT_RECALIBRATE_QUESTION};
        expected.insert(expected.end(), c.Messages.begin(), c.Messages.end());
        EXPECT_EQ(Prompts.Messages(), expected);
        EXPECT_TRUE(QueuedCodes().empty());
        EXPECT_EQ(Audits, 0);
        const CTarsenixSensorsCalibrationInfo after = Engine().LoggerCalibration(serial);
        EXPECT_EQ(after.Gains[SENSOR_PH], before.Gains[SENSOR_PH]);
    }
    // No on the question: nothing either.
    auto dialog = OpenDialog();
    // The same dialog with its starting values; No must end it before a command is queued.
    Prompts.MessageAnswers = {IDNO};
    dialog->CalibrateButton->click();
    EXPECT_TRUE(QueuedCodes().empty());
}

TEST_F(Calibration, DefaultPutsAProgramCalibrationBackToGainOneOffsetZero)
{
    StartWith(10.0);
    auto dialog = OpenDialog();
    dialog->SensorList->setCurrentIndex(2);
    EnterValues(*dialog, "4.0", "4.1", "7.0", "6.9");
    Calibrate(*dialog);
    // Emptied so that the later check covers the Default button alone, which asks no question.
    Prompts.Log.clear();

    dialog->DefaultButton->click();
    const CTarsenixSensorsCalibrationInfo stored =
        Engine().LoggerCalibration(static_cast<int>(Engine().LoggerStatus().SerialNumber));
    EXPECT_EQ(stored.Gains[SENSOR_PH], 1.0f);
    EXPECT_EQ(stored.Offsets[SENSOR_PH], 0.0f);
    // The fields are filled afresh with pairs that agree, which is what gain 1 and offset 0 mean.
    EXPECT_EQ(dialog->Edits[REFERENCE1]->text(), dialog->Edits[LOGGER1]->text());
    EXPECT_EQ(dialog->Edits[REFERENCE2]->text(), dialog->Edits[LOGGER2]->text());
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(Audits, 1);   // the calibration only, not the Default
}

// ---------------------------------------------------------------- calibration in the logger

TEST_F(Calibration, HumidityIsShownAtTheLoggersResolution)
{
    struct Case {
        double Firmware;
        const char* Typed;
        const char* Shown;
        WORD Raw;
    };
    // Up to firmware 9 the step is half a percent: 45.27 x 2 is 90.54, rounded to 91 and shown as
    // 45.5. From 10 it is a tenth: 452.7 becomes 453 and shows 45.3. Entries outside 0 to 100 are
    // moved to the nearer end.
    const Case cases[] = {
        {9.0, "45.27", "45.5", 91}, {10.0, "45.27", "45.3", 453}, {9.0, "120", "100", 200},
        {10.0, "120", "100", 1000}, {10.0, "-3", "0", 0},          {9.0, "45.2", "45", 90},
    };
    StartWith(10.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Firmware) + " " + c.Typed);
        // Changes the firmware in the engine's own record, before the dialog is built, instead of
        // detecting a new logger for each case.
        CEngineInternals::Records(Engine()).Logger().FirmwareVersion = c.Firmware;
        CCalibrateSensorsDialog dialog(Engine(), Doc().Settings);
        dialog.show();
        ASSERT_EQ(dialog.SensorType, SENSOR_HUMIDITY);
        EXPECT_EQ(dialog.Edits[REFERENCE1]->text(), "33");
        EXPECT_EQ(dialog.Edits[LOGGER2]->text(), "76");
        TypeAndLeave(dialog.Edits[LOGGER1], c.Typed);
        EXPECT_EQ(dialog.Edits[LOGGER1]->text(), c.Shown);
        // The raw value counts the logger's steps, not percent, so the same 100 percent is 200 in
        // one firmware and 1000 in the other.
        EXPECT_EQ(dialog.RawHumidity[LOGGER1], c.Raw);
    }
}

TEST_F(Calibration, HumidityGoesOutInTheFormOfTheLoggersFirmware)
{
    struct Case {
        double Firmware;
        BYTE Command;
        bool FactoryDefault;
    };
    // The form does not simply advance with the version: firmware 10 to 12.9 goes back to the
    // command of 6.0, between two ranges that use one-byte factors. The values 9.9 and 12.9 test
    // the upper ends of their ranges. Version 5.0 is the one here without a factory default.
    const Case cases[] = {
        {5.0, CMD_SET_RH_CALIBRATION, false},         {6.0, CMD_SET_RH_CALIBRATION_LEGACY, true},
        {7.2, CMD_SET_RH_CALIBRATION_HIGH, true},     {9.9, CMD_SET_RH_CALIBRATION_HIGH, true},
        {10.0, CMD_SET_RH_CALIBRATION_LEGACY, true},  {12.9, CMD_SET_RH_CALIBRATION_LEGACY, true},
        {13.0, CMD_SET_RH_CALIBRATION_LOW, true},
    };
    StartWith(10.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        Engine().WorkOffline();   // the list of the case before goes
        LoggerStatusInfo& status = CEngineInternals::Records(Engine()).Logger();
        status.FirmwareVersion = c.Firmware;
        status.HumidityFactoryA = 128;   // the one-byte factors of 7.2 to 9.x and from 13
        auto dialog = OpenDialog();
        EXPECT_EQ(dialog->FactoryButton->isEnabled(), c.FactoryDefault);
        EnterValues(*dialog, "35", "33", "75", "76");
        Calibrate(*dialog);
        // The calibration is wrapped in a fixed sequence: read the status, wake the logger, stop
        // it, send the factors, start it again.
        EXPECT_EQ(QueuedCodes(), (std::vector<BYTE>{CMD_GET_STATUS, CMD_WAKE_UP, CMD_STOP, c.Command, CMD_RUN}));
        // No message of success yet, unlike the pH calibration kept in the program: here the
        // logger still has to confirm.
        EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_RECALIBRATE_QUESTION});
    }
    EXPECT_EQ(Audits, 7);
}

TEST_F(Calibration, DefaultAndFactoryDefaultOfHumidityByFirmware)
{
    struct Case {
        double Firmware;
        BYTE Default;
        BYTE Factory;
    };
    // Default and factory default are different things: the first goes back to gain 1, the second
    // to the pair this logger came with. Firmware 6.0 has a command of its own for the first.
    // Firmware 10 uses the one-byte form for both, although its calibration goes out in the legacy
    // form.
    const Case cases[] = {
        {6.0, CMD_RESTORE_DEFAULT_RH_CALIBRATION, CMD_SET_RH_CALIBRATION_LEGACY},
        {9.0, CMD_SET_RH_CALIBRATION_HIGH, CMD_SET_RH_CALIBRATION_HIGH},
        {10.0, CMD_SET_RH_CALIBRATION_LOW, CMD_SET_RH_CALIBRATION_LOW},
    };
    StartWith(10.0);
    LoggerStatusInfo& status = CEngineInternals::Records(Engine()).Logger();
    // The factory pair the document kept when the logger was first seen.
    ASSERT_TRUE(Doc().Settings.FindHumidityCalibrationFactoryDefaults(status.SerialNumber));
    // Copied by value, as the member holds the result of the latest search and the dialog may
    // search again.
    const HumidityCalibrationFactoryDefaultsStruct factory = Doc().Settings.LastHumidityFactoryDefaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        Engine().WorkOffline();
        status.FirmwareVersion = c.Firmware;
        auto dialog = OpenDialog();
        dialog->DefaultButton->click();
        ASSERT_EQ(QueuedCodes(), (std::vector<BYTE>{CMD_GET_STATUS, CMD_WAKE_UP, CMD_STOP, c.Default, CMD_RUN}));
        if (c.Default != CMD_RESTORE_DEFAULT_RH_CALIBRATION) {
            // Entry 3 follows status, wake-up and stop. A gain byte of 128 stands for 1; the
            // restore command is left out of this check because it carries no factors of the
            // test's interest.
            EXPECT_EQ(Engine().CommandQueue()[3].HumidityGain, 128);
        }

        Engine().WorkOffline();
        dialog->FactoryButton->click();
        ASSERT_EQ(QueuedCodes(), (std::vector<BYTE>{CMD_GET_STATUS, CMD_WAKE_UP, CMD_STOP, c.Factory, CMD_RUN}));
        const CommandParametersStruct& sent = Engine().CommandQueue()[3];
        if (c.Factory == CMD_SET_RH_CALIBRATION_LEGACY) {
            EXPECT_EQ(sent.HumidityFactorA, factory.FactorA);
            EXPECT_EQ(sent.HumidityFactorB, factory.FactorB);
        } else {
            // This form has one byte per factor, so the low byte of the stored value is sent; the
            // legacy form above takes the values whole.
            EXPECT_EQ(sent.HumidityGain, factory.FactorA & 0xFF);
            EXPECT_EQ(sent.HumidityOffset, factory.FactorB & 0xFF);
        }
    }
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(Audits, 0);

    // A logger whose factory values were never kept gets none of another.
    Engine().WorkOffline();
    // Pretends to be a logger that was never seen before, so no factory pair is stored under this
    // number. Sending the pair of another logger would falsify its readings, hence a message and
    // an empty queue.
    status.SerialNumber = 99;
    auto dialog = OpenDialog();
    dialog->FactoryButton->click();
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TEXT_NO_FACTORY_VALUES});
    EXPECT_TRUE(QueuedCodes().empty());
}

TEST_F(Calibration, ALoggerThatReportsAGainOf0IsNotCalibrated)
{
    auto logger = AttachLogger(13.0);
    // Set before the start, so that the status read during detection already carries the 0. The
    // new gain is worked out from the one in the logger, and from 0 no usable gain can follow.
    logger->State().HumidityGain = 0;
    ASSERT_TRUE(StartAndDetect());
    auto dialog = OpenDialog();
    EnterValues(*dialog, "35", "33", "75", "76");
    Calibrate(*dialog);
    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{TEXT_RECALIBRATE_QUESTION, TEXT_LOGGER_FACTOR_ZERO}));
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_EQ(Audits, 0);
}

TEST_F(Calibration, TemperatureOfTheLongFormGoesToTheLoggerInEitherUnit)
{
    StartWith(10.0);
    for (bool celsius : {true, false}) {
        SCOPED_TRACE(celsius);
        Engine().WorkOffline();
        // The unit is switched before the logger is detected again and before the dialog is
        // opened, so both work in the new unit.
        Doc().Settings.Celsius = celsius ? 1 : 0;
        Engine().StartDetection(FALSE);
        // Runs the virtual clock until detection has ended, with a limit so that a failure ends
        // the test instead of hanging it.
        ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DetectionActive(); }, 20000));
        auto dialog = OpenDialog();
        dialog->SensorList->setCurrentIndex(1);
        EXPECT_EQ(dialog->SensorList->currentText(), "Internal Temperature");
        // 20 and 30 degrees read as 21 and 31: the logger's line moves by 1 degree.
        if (celsius)
            EnterValues(*dialog, "21", "20", "31", "30");
        else
            EnterValues(*dialog, "69.8", "68", "87.8", "86");
        Calibrate(*dialog);
        // A fatal check, because the next line reads entry 3 of the queue.
        ASSERT_EQ(QueuedCodes(),
                  (std::vector<BYTE>{CMD_GET_STATUS, CMD_WAKE_UP, CMD_STOP, CMD_CALIBRATE_INTERNAL_TEMPERATURE, CMD_RUN}));
        const CommandParametersStruct& command = Engine().CommandQueue()[3];
        // Both units must give the same bytes: 69.8 and 68 Fahrenheit are 21 and 20 degrees
        // Celsius. The slope is 1, so the gain stays 128, and the shift of one degree is an offset
        // of 10.
        EXPECT_EQ(command.InternalGain, 128);
        EXPECT_EQ(command.InternalOffset, 10);
    }
}

// Tests the arithmetic alone, without a dialog or a logger. The arguments are the two logger
// values, the two references, and at the end the gain and offset the logger now uses. An empty
// result means that the pair cannot be stored in its bytes.
TEST_F(Calibration, FactorPairsAreCheckedAgainstTheirBytes)
{
    // Gain 1 and offset 0 in the logger; the references one degree above.
    auto pair = CCalibrateSensorsDialog::FactorPair(20, 30, 21, 31, 40, 128, 0);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->Gain, 128);
    EXPECT_EQ(pair->Offset, 10);
    // A negative offset is a signed byte.
    pair = CCalibrateSensorsDialog::FactorPair(20, 30, 19, 29, 40, 128, 0);
    ASSERT_TRUE(pair);
    EXPECT_EQ(static_cast<std::int8_t>(pair->Offset), -10);
    // The logger's own offset byte counts signed (0xF6 is -10).
    pair = CCalibrateSensorsDialog::FactorPair(20, 30, 20, 30, 40, 128, 0xF6);
    ASSERT_TRUE(pair);
    EXPECT_EQ(static_cast<std::int8_t>(pair->Offset), -10);
    // Inverted references give a negative gain; a logger gain of 0; an offset beyond a byte.
    EXPECT_FALSE(CCalibrateSensorsDialog::FactorPair(20, 30, 30, 20, 40, 128, 0));
    EXPECT_FALSE(CCalibrateSensorsDialog::FactorPair(20, 30, 21, 31, 40, 0, 0));
    // A shift of 21 degrees needs an offset of 210, and a signed byte ends at 127.
    EXPECT_FALSE(CCalibrateSensorsDialog::FactorPair(20, 30, 41, 51, 40, 128, 0));
}

TEST_F(Calibration, TheSmallLoggerGetsATemperatureOffsetOnly)
{
    auto small = std::make_shared<CSimSmallLogger>();
    // The simulated logger needs the test's clock before it is attached, as its replies are timed
    // by the same virtual clock as the program.
    small->SetClock(&Clock);
    Serial.Attach(Com, small);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Engine().BrisolaneFound(), 1);

    auto dialog = OpenDialog();
    EXPECT_EQ(dialog->SensorList->currentText(), "Temperature");
    EXPECT_FALSE(dialog->SensorList->isEnabled());
    EXPECT_EQ(dialog->LoggerHead->text(), "Brisolane value");
    EXPECT_EQ(dialog->FirstLabel->text(), "Value:");
    // An offset needs one pair of values, so the second row is hidden, along with the factory
    // default that this logger does not offer.
    EXPECT_FALSE(dialog->Edits[REFERENCE2]->isVisible());
    EXPECT_FALSE(dialog->Edits[LOGGER2]->isVisible());
    EXPECT_FALSE(dialog->SecondLabel->isVisible());
    EXPECT_FALSE(dialog->FactoryButton->isVisible());
    EXPECT_EQ(dialog->Edits[REFERENCE1]->text(), "0");

    TypeAndLeave(dialog->Edits[REFERENCE1], "20.5");
    TypeAndLeave(dialog->Edits[LOGGER1], "20");
    Calibrate(*dialog);
    // The sequence is shorter than for the other loggers, with no wake-up and no start command, so
    // the offset command is entry 2 here.
    ASSERT_EQ(QueuedCodes(), (std::vector<BYTE>{CMD_GET_STATUS, CMD_STOP, CMD_SET_TEMPERATURE_OFFSET}));
    // Reference minus logger value: 20.5 - 20 is 0.5.
    EXPECT_NEAR(Engine().CommandQueue()[2].TemperatureOffset, 0.5, 1e-6);
    EXPECT_EQ(Audits, 1);
}

// ---------------------------------------------------------------- end to end

TEST_F(Calibration, LoggerCalibrationOfHumidityIsConfirmedByTheLoggersStatus)
{
    auto logger = StartWith(10.0);
    // A copy, so it keeps the old factors while the simulated logger changes its own.
    const SimLoggerState before = logger->State();
    Script.Handlers[IDD_CALIBRATION_PASSWORD] = [](QDialog& dialog) {
        Edit(dialog, IDC_PASSWORD_EDIT)->setText(CSettings::DEFAULT_CALIBRATION_PASSWORD);
        return Press(dialog, IDOK);
    };
    bool progressShown = false;
    Script.Handlers[IDD_CALIBRATE_SENSORS] = [&](QDialog& dialog) {
        // The cast holds because this handler is registered for the id of the calibration dialog.
        auto& calibration = static_cast<CCalibrateSensorsDialog&>(dialog);
        EnterValues(calibration, "35", "33", "75", "76");
        // Set directly instead of through Calibrate, which would also empty the log; the check at
        // the end is meant to cover the messages of the whole run.
        Prompts.MessageAnswers = {IDYES, IDOK};
        calibration.CalibrateButton->click();
        // The commands run while the dialog stays open.
        EXPECT_TRUE(Clock.AdvanceUntil(
            [&] {
                // Looked at on each step of the clock, because the progress window closes by
                // itself and would be gone by the time the wait is over.
                progressShown = progressShown || Doc().FetchProgress != nullptr;
                const std::vector<std::string> shown = Prompts.Messages();
                return std::find(shown.begin(), shown.end(), "Tarsenix Humidity was calibrated") != shown.end();
            },
            20000));
        return Press(dialog, IDC_CALIBRATE_CLOSE);
    };
    // Starts from the menu command, so the password dialog and the calibration dialog open in the
    // way they do for a user.
    Frame().OnCommand(ID_LOGGER_CALIBRATION);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return Script.Opened.size() == 2; }, 10000));
    // The confirmation can arrive before the last commands have gone out, so the queue is given
    // time to finish before the logger's state is compared.
    Clock.AdvanceUntil([&] { return !Engine().DispatcherRunning(); }, 10000);

    EXPECT_EQ(Prompts.Messages(),
              (std::vector<std::string>{TEXT_RECALIBRATE_QUESTION, "Tarsenix Humidity was calibrated"}));
    // The logger holds the new factors, and its status reports them.
    EXPECT_NE(logger->State().HumidityFactorA, before.HumidityFactorA);
    EXPECT_EQ(Engine().LoggerStatus().HumidityFactoryAltA, logger->State().HumidityFactorA);
    EXPECT_EQ(Engine().LoggerStatus().HumidityFactoryAltB, logger->State().HumidityFactorB);
    // The progress window of the calibration came and went, its watchdog with it.
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(Doc().FetchProgress, nullptr);
    EXPECT_EQ(Doc().CommView->CalibrationTimerRunning, 0);
    // Long enough in virtual time for a watchdog that was left running to fire and add a third
    // message.
    Clock.Advance(20000);
    EXPECT_EQ(Prompts.Messages().size(), 2u);   // no "Calibration failed " later
}
