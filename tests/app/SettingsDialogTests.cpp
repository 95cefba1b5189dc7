// The small settings dialogs on their own: display properties (decimals clamped by leaving
// an edit, by the arrows and by OK; the date-format buttons), export file settings, the
// full time-zone dialog, the folder browser and the reset of a recording's start.
#include "AppFixture.h"
#include "DialogFixture.h"

#include "app/CSVsettingDialog.h"
#include "app/DateFix.h"
#include "app/DecimalPointSettingDialog.h"
#include "app/TimeZoneDialog.h"
#include "app/UpDownControl.h"
#include "core/DataTree.h"
#include "platform/qt/FolderDialog.h"
#include "platform/qt/ModalRunner.h"
#include "platform/qt/QtPrompts.h"
#include "storage/Settings.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <climits>

namespace {

// Leaving an edit: its focus goes elsewhere.
void Leave(QLineEdit* edit)
{
    // Sends the event directly instead of moving the real focus, which would need an active
    // window. It is handled before sendEvent returns, so a local event object is enough.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

// Holds one dialog per test, filled with values before it is shown. The helpers reach the controls
// by number: edits 4938 to 4940, their arrows 4941 to 4943, date buttons 4944 to 4947.
class DisplayPropertiesDialog : public ::testing::Test {
protected:
    void Open(short t = 2, short h = 1, short e = 2, short format = 2)
    {
        Dialog.SetValues(t, h, e, format);
        Dialog.show();
    }
    QLineEdit* Edit(int id) { return Control<QLineEdit>(Dialog, id); }
    void Arrow(int spinId, bool up)
    {
        CUpDownControl* spin = Control<CUpDownControl>(Dialog, spinId);
        // Leaves only this helper when the control is missing; the test itself runs on with the
        // failure recorded.
        ASSERT_NE(spin, nullptr);
        (up ? spin->UpButton : spin->DownButton)->click();
    }
    // Needs the number of an edit that exists, because the pointer is used without a check.
    std::string Text(int id) { return Edit(id)->text().toStdString(); }

    CDecimalPointSettingDialog Dialog;
};

}  // namespace

// ---------------------------------------------------------------------------- display properties

TEST_F(DisplayPropertiesDialog, OpensWithItsTextsTheValuesAndTheDateFormat)
{
    Open(3, 0, 4, 2);
    EXPECT_EQ(Dialog.windowTitle(), "Display properties");
    EXPECT_EQ(Control<QGroupBox>(Dialog, 1262)->title(), "Decimal place settings");
    EXPECT_EQ(Control<QGroupBox>(Dialog, 1263)->title(), "Date format settings");
    EXPECT_EQ(Control<QLabel>(Dialog, 1264)->text(), "Temperature data:");
    EXPECT_EQ(Control<QLabel>(Dialog, 1265)->text(), "Humidity data:");
    EXPECT_EQ(Control<QLabel>(Dialog, 1266)->text(), "External data:");
    EXPECT_EQ(Text(4938), "3");
    EXPECT_EQ(Text(4939), "0");
    EXPECT_EQ(Text(4940), "4");
    const char* const texts[] = {"dd-mm-yy (24-03-02)", "mm-dd-yy (03-24-02)", "dd-mmm-yy (02-Mar-02)",
                                 "mmm-dd-yy (Mar-02-02)"};
    for (int i = 0; i < 4; ++i) {
        // The buttons follow the format numbers: format i has button 4944 + i, so format 2 checks
        // 4946.
        QRadioButton* button = Control<QRadioButton>(Dialog, 4944 + i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), texts[i]);
        EXPECT_EQ(button->isChecked(), i == 2) << i;  // "dd-mmm-yy (02-Mar-02)"
    }
    EXPECT_EQ(Control<QPushButton>(Dialog, 1)->text(), "OK");
    EXPECT_EQ(Control<QPushButton>(Dialog, 2)->text(), "Cancel");
}

// A stored format outside 0 to 3 must survive a visit to the dialog. With no button checked, OK
// hands back the 4 it was given; only a click replaces it.
TEST_F(DisplayPropertiesDialog, AFormatWithoutAButtonChecksNoneAndIsKeptUnlessOneIsClicked)
{
    Open(2, 1, 2, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Control<QRadioButton>(Dialog, 4944 + i)->isChecked()) << i;
    EXPECT_EQ(Press(Dialog, 1), QDialog::Accepted);
    EXPECT_EQ(Dialog.DateFormat, 4);

    // Uses a second dialog because the first one has been closed by OK. Button 4945 stands for
    // format 1.
    CDecimalPointSettingDialog again;
    again.SetValues(2, 1, 2, 4);
    again.show();
    Control<QRadioButton>(again, 4945)->click();
    Press(again, 1);
    EXPECT_EQ(again.DateFormat, 1);
}

TEST_F(DisplayPropertiesDialog, LeavingAnEditClampsItsNumber)
{
    Open();
    struct Case {
        const char* Typed;
        const char* Shown;
    };
    // An empty edit counts as 0, values above 4 become 4, and the text is rewritten from the
    // number, so "0004" turns into "4".
    const Case cases[] = {{"", "0"}, {"9", "4"}, {"3", "3"}, {"0004", "4"}, {"12345678", "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        // Setting the text does not clamp it yet; that happens when the focus leaves, on the next
        // line.
        Edit(4939)->setText(c.Typed);
        Leave(Edit(4939));
        EXPECT_EQ(Text(4939), c.Shown);
    }
    // Each edit on its own: the others kept their numbers.
    EXPECT_EQ(Text(4938), "2");
    EXPECT_EQ(Text(4940), "2");
}

TEST_F(DisplayPropertiesDialog, EditsTakeDigitsOnly)
{
    Open();
    Edit(4938)->clear();
    // The minus sign and the letter are dropped one by one, leaving "12". That is above the limit
    // but may stand while the user is typing; the limit is applied on leaving, by the arrows or by
    // OK.
    QTest::keyClicks(Edit(4938), "-1a2");
    EXPECT_EQ(Text(4938), "12");
}

TEST_F(DisplayPropertiesDialog, ArrowsStepTheirOwnEditWithinZeroToFour)
{
    // Starts with one edit at the upper limit and one at the lower, so an arrow pressed against
    // either end must leave the number as it is.
    Open(4, 0, 2);
    Arrow(4941, true);  // upper arrow at 4
    EXPECT_EQ(Text(4938), "4");
    Arrow(4942, false);  // lower arrow at 0
    EXPECT_EQ(Text(4939), "0");
    Arrow(4941, false);
    EXPECT_EQ(Text(4938), "3");
    Edit(4940)->clear();
    // An emptied edit reads as 0, so one step up gives 1.
    Arrow(4943, true);  // upper arrow on an emptied edit
    EXPECT_EQ(Text(4940), "1");
    Edit(4940)->setText("9");
    // The step is taken before the clamp. Clamping first would turn 9 into 4 and give 3 instead.
    Arrow(4943, false);  // 9 - 1 is 8, clamped
    EXPECT_EQ(Text(4940), "4");
    EXPECT_EQ(Text(4939), "0");

    // The Up and Down keys on the arrows do the same.
    CUpDownControl* spin = Control<CUpDownControl>(Dialog, 4942);
    // The humidity edit still stands at 0, so two steps up and one down leave 1.
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(Text(4939), "2");
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(Text(4939), "1");
}

// No edit is left before OK is pressed, so OK has to do the clamping itself. It writes the clamped
// numbers back into the edits as well as into the fields the caller reads.
TEST_F(DisplayPropertiesDialog, OkClampsEveryEditAndStoresTheNumbers)
{
    Open();
    Edit(4938)->setText("9");
    Edit(4939)->clear();
    Edit(4940)->setText("3");
    EXPECT_EQ(Press(Dialog, 1), QDialog::Accepted);
    EXPECT_EQ(Dialog.TemperatureDecimals, 4);
    EXPECT_EQ(Dialog.HumidityDecimals, 0);
    EXPECT_EQ(Dialog.ExternalDecimals, 3);
    EXPECT_EQ(Text(4938), "4");
    EXPECT_EQ(Text(4939), "0");
}

// Reads like atoi but with a defined overflow: leading blanks and one sign are accepted, reading
// stops at the first other character, and a number too large becomes INT_MAX. "- 3" gives 0
// because the blank after the sign ends it. The range 0 to 4 is not applied here.
TEST(DisplayPropertiesNumbers, AnEditIsReadAsADecimalNumber)
{
    const std::pair<const char*, int> cases[] = {
        {"3", 3}, {"  2", 2}, {"+4", 4}, {"-1", -1}, {"2x7", 2}, {"", 0}, {"abc", 0}, {"- 3", 0}, {"99999999999", INT_MAX},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(CDecimalPointSettingDialog::ReadNumber(text), number) << text;
}

// ---------------------------------------------------------------------------- export file settings

TEST(ExportFileSettingsDialog, TheBoxShowsAndHandsBackTheFlag)
{
    CCSVsettingDialog dialog;
    dialog.SetIgnoreRegionalSettings(TRUE);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Export file settings");
    QCheckBox* box = Control<QCheckBox>(dialog, 1267);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Ignore regional settings");
    EXPECT_TRUE(box->isChecked());
    box->click();
    // The field follows each click at once, before OK. It is therefore up to the caller to ignore
    // it after Cancel.
    EXPECT_EQ(dialog.IgnoreRegional, 0u);
    box->click();
    EXPECT_EQ(dialog.IgnoreRegional, 1u);
    box->click();
    EXPECT_EQ(Press(dialog, 1), QDialog::Accepted);
    EXPECT_EQ(dialog.IgnoreRegional, 0u);
}

// ---------------------------------------------------------------------------- time zone

TEST(TimeZoneDialogFullForm, OffersEveryZoneWithTheSettingsZoneAndCheck)
{
    // Declared ahead of the settings, so that they are built while the test's own program folder
    // is in force.
    ProgramFolderScope home;
    CSettings settings;
    settings.TimeZone = -5;
    settings.AutomaticTimeZone = 1;
    // Argument 1 asks for the full form with Cancel and the check box, 0 for the short one.
    CTimeZoneDialog dialog(1);
    dialog.SetSettings(&settings);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Time Zone Dialog");
    EXPECT_EQ(Control<QLabel>(dialog, 1316)->text(), "Time Zone");
    QComboBox* list = Control<QComboBox>(dialog, 1281);
    ASSERT_EQ(list->count(), 26);
    for (int i = 0; i < 26; ++i) {
        // There are 26 entries from -12 to 13, so the index is the zone plus 12; zone -5 is
        // therefore found at index 7 below.
        const int zone = i - 12;
        // The sign is written apart from the absolute value, so zone 0 gets a plus and reads
        // GMT+0.
        const QString expected = QString("GMT%1%2").arg(zone < 0 ? "-" : "+").arg(std::abs(zone));
        EXPECT_EQ(list->itemText(i), expected);
    }
    EXPECT_EQ(list->currentIndex(), 7);  // GMT-5
    QCheckBox* automatic = Control<QCheckBox>(dialog, 1317);
    EXPECT_TRUE(automatic->isVisible());
    EXPECT_EQ(automatic->text(), "Assign this time zone when opening old files.");
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_TRUE(Control<QPushButton>(dialog, 2)->isVisible());

    automatic->click();
    EXPECT_EQ(Press(dialog, 1), QDialog::Accepted);
    EXPECT_EQ(dialog.GetTimeZone(), -5);  // OK without a change
    // The one click cleared the box, and OK passes that on although the zone is the same as
    // before.
    EXPECT_EQ(dialog.Check, 0u);

    // Cancel yields no zone.
    CTimeZoneDialog cancelled(1);
    cancelled.SetSettings(&settings);
    cancelled.show();
    // Chooses GMT+13 and then cancels. The result is 0, neither the choice nor the stored -5. As 0
    // is also a real zone, a caller must look at the dialog's result to tell the two apart.
    Control<QComboBox>(cancelled, 1281)->setCurrentIndex(25);
    EXPECT_EQ(Press(cancelled, 2), QDialog::Rejected);
    EXPECT_EQ(cancelled.GetTimeZone(), 0);
}

// The two controls exist in the short form but are hidden. Escape still rejects the dialog without
// a Cancel button, and the zone is then 0.
TEST(TimeZoneDialogShortForm, HasNoCancelAndNoCheckBox)
{
    CTimeZoneDialog dialog(0);
    dialog.show();
    EXPECT_FALSE(Control<QPushButton>(dialog, 2)->isVisible());
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1317)->isVisible());
    EXPECT_EQ(Control<QComboBox>(dialog, 1281)->currentText(), "GMT+0");  // no settings given
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetTimeZone(), 0);
}

// ---------------------------------------------------------------------------- folders

TEST(FolderDialog, TheStatusLineShortensLongPaths)
{
    // 35 characters are the most that stay whole. From 36 on the first 35 are kept and three dots
    // added, so a shortened text is 38 long.
    const std::string thirtyFive(35, 'a');
    EXPECT_EQ(CFolderDialog::ShortenPath(thirtyFive), thirtyFive);
    EXPECT_EQ(CFolderDialog::ShortenPath(thirtyFive + "b"), thirtyFive + "...");
    EXPECT_EQ(CFolderDialog::ShortenPath(""), "");
}

TEST(FolderDialog, BrowsesFromTheInitialFolderAndGivesTheChosenOne)
{
    QTemporaryDir root;
    const QString base = root.path();
    // A folder name of 40 characters makes the path longer than 35 wherever the temporary folder
    // lies, so the status line has to shorten it.
    const QString initial = base + "/" + QString(40, 'x');
    const QString other = base + "/Daily";
    ASSERT_TRUE(QDir().mkpath(initial));
    ASSERT_TRUE(QDir().mkpath(other));

    CFolderDialog dialog(initial.toStdString().c_str(), 0);
    QString statusAtStart;
    QString statusAfter;
    QString title;
    CModalHandlerScope handler([&](QDialog& window) {
        // Casting to a reference throws when some other dialog opens, so the handler cannot go on
        // with the wrong window.
        auto& browser = dynamic_cast<CFolderBrowser&>(window);
        title = browser.Title->text();
        statusAtStart = browser.Status->text();
        EXPECT_EQ(browser.SelectedPath(), initial);
        // Selecting a folder must update the status line at once; it is read again just below,
        // before OK.
        EXPECT_TRUE(browser.SelectPath(other));
        statusAfter = browser.Status->text();
        return Press(window, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(title, "Current Selection");
    EXPECT_EQ(statusAtStart.toStdString(), initial.left(35).toStdString() + "...");
    EXPECT_EQ(statusAfter.toStdString(), CFolderDialog::ShortenPath(other.toStdString()));
    // The browser works with Qt's forward slashes, while the caller gets the path with the
    // platform's own separators.
    EXPECT_EQ(dialog.GetFolderPath(), QDir::toNativeSeparators(other).toStdString());
}

// The one handler cancels both windows: the dialog opened directly, which gives 2, and the one
// opened by the prompts, which turn that into an empty optional.
TEST(FolderDialog, CancelGivesTwoAndThePromptsNothing)
{
    QTemporaryDir root;
    CModalHandlerScope handler([](QDialog& window) { return Press(window, 2); });
    CFolderDialog dialog(root.path().toStdString().c_str(), 0);
    EXPECT_EQ(dialog.DoModal(), 2);
    CQtPrompts prompts;
    EXPECT_EQ(prompts.ChooseFolder("Daily download folder", root.path().toStdString()), std::nullopt);
}

// OK without choosing anything returns the folder the browser started in, and the text passed by
// the caller becomes the window title.
TEST(FolderDialog, ThePromptsChooseFoldersInTheBrowser)
{
    QTemporaryDir root;
    std::string caption;
    CModalHandlerScope handler([&](QDialog& window) {
        caption = window.windowTitle().toStdString();
        return Press(window, 1);
    });
    CQtPrompts prompts;
    EXPECT_EQ(prompts.ChooseFolder("Daily download folder", root.path().toStdString()),
              QDir::toNativeSeparators(root.path()).toStdString());
    EXPECT_EQ(caption, "Daily download folder");
}

// ---------------------------------------------------------------------------- reset time and date

namespace {

// The plot starts at 14:30:25. The odd seconds make it visible if a change of date or time drops
// them.
class DateFixDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Plot.StartTime = CPreciseTime(2008, 3, 5, 14, 30, 25);
        Plot.Times = FloatArray{0, 1};
        Plot.Values = FloatArray{1, 2};
    }
    CDataTreeBranch Plot;
};

}  // namespace

TEST_F(DateFixDialog, ShowsTheStartAndTakesItAsItOpened)
{
    DateFix dialog(Plot);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Reset logger session time and date");
    // The text puts the month first, so 5 March reads 03-05. The calendar and the time field below
    // must show the same moment.
    EXPECT_EQ(Control<QLineEdit>(dialog, 1282)->text(), "The current time/date stamp is: 03-05-08 14:30:25");
    EXPECT_TRUE(Control<QLineEdit>(dialog, 1282)->isReadOnly());
    EXPECT_EQ(Control<QLineEdit>(dialog, 1284)->text(),
              "Use the time field and calendar below to reset the time/date stamp.");
    EXPECT_EQ(Control<QCalendarWidget>(dialog, 1164)->selectedDate(), QDate(2008, 3, 5));
    EXPECT_EQ(Control<QTimeEdit>(dialog, 1328)->time(), QTime(14, 30, 25));
    EXPECT_EQ(Control<QTimeEdit>(dialog, 1328)->displayFormat(), "HH:mm:ss");

    // OK with nothing touched closes as Cancel.
    EXPECT_EQ(Press(dialog, 1), QDialog::Rejected);
}

TEST_F(DateFixDialog, TheDateAndTheTimeOfDayChangeOnTheirOwn)
{
    {
        // Each part gets a dialog of its own. The second one starts from 14:30:25 again, which
        // shows that the first gave its result in NewStartTime and left the plot alone.
        DateFix dialog(Plot);
        dialog.show();
        Control<QTimeEdit>(dialog, 1328)->setTime(QTime(9, 5, 7));
        EXPECT_EQ(Press(dialog, 1), QDialog::Accepted);
        EXPECT_EQ(dialog.NewStartTime, CPreciseTime(2008, 3, 5, 9, 5, 7));
    }
    DateFix dialog(Plot);
    dialog.show();
    Control<QCalendarWidget>(dialog, 1164)->setSelectedDate(QDate(2009, 12, 31));
    EXPECT_EQ(Press(dialog, 1), QDialog::Accepted);
    EXPECT_EQ(dialog.NewStartTime, CPreciseTime(2009, 12, 31, 14, 30, 25));  // the seconds kept
}

TEST_F(DateFixDialog, AnAlignedPlotShowsItsOwnStart)
{
    // Builds an aligned plot by hand. The own start has to be copied before StartTime is
    // overwritten with the shared 14:00:00.
    Plot.UnalignedStartTime = Plot.StartTime;
    Plot.TimesOverride = FloatArray{0, 1};
    Plot.StartTime = CPreciseTime(2008, 3, 5, 14, 0, 0);
    DateFix dialog(Plot);
    dialog.show();
    EXPECT_EQ(Control<QTimeEdit>(dialog, 1328)->time(), QTime(14, 30, 25));
    Control<QCalendarWidget>(dialog, 1164)->setSelectedDate(QDate(2008, 3, 6));
    Press(dialog, 1);
    // The new date is joined to the plot's own time of day; starting from the shared start would
    // have given 14:00:00.
    EXPECT_EQ(dialog.NewStartTime, CPreciseTime(2008, 3, 6, 14, 30, 25));
}

TEST_F(DateFixDialog, CancelChangesNothing)
{
    DateFix dialog(Plot);
    dialog.show();
    // Changes the time first, so that Cancel has something to discard.
    Control<QTimeEdit>(dialog, 1328)->setTime(QTime(1, 2, 3));
    EXPECT_EQ(Press(dialog, 2), QDialog::Rejected);
    EXPECT_EQ(Plot.StartTime, CPreciseTime(2008, 3, 5, 14, 30, 25));
}
