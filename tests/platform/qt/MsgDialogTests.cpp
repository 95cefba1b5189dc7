// The program's message box: button sets and their places, results, the close box and
// Escape, the show-again box through the prompts, and the modeless busy window.
#include "platform/qt/MsgDialog.h"
#include "platform/qt/ModalRunner.h"
#include "platform/qt/QtPrompts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const int AllButtons[] = {IDOK, IDCANCEL, IDNO, IDYES, ID_MSG_DELETE, ID_MSG_SAVE};

// Each button carries its command id in decimal as its Qt object name. The result is null when the
// dialog has no such button, and the tests that click it directly rely on it being there.
QPushButton* FindButton(QDialog& dialog, int id)
{
    return dialog.findChild<QPushButton*>(QString::number(id));
}

// Buttons of AllButtons that are missing from Shown must be hidden for this type.
struct ButtonSet {
    UINT Type;
    std::vector<std::pair<int, QRect>> Shown;
};

// Places in a box 427 wide. A single button is centred (177 + 75 / 2 = 214.5, close to half of
// 427), and neighbours stand 97 pixels apart, as in 80, 177 and 274.
const ButtonSet ButtonSets[] = {
    {MSG_TYPE_OK, {{IDOK, QRect(177, 107, 75, 23)}}},
    {MSG_TYPE_YES_NO_CANCEL,
     {{IDYES, QRect(80, 107, 76, 23)}, {IDNO, QRect(177, 107, 75, 23)}, {IDCANCEL, QRect(274, 107, 76, 23)}}},
    {MSG_TYPE_YES_NO, {{IDYES, QRect(128, 107, 76, 23)}, {IDNO, QRect(225, 107, 76, 23)}}},
    {MSG_TYPE_DELETE_SAVE_CANCEL,
     {{ID_MSG_DELETE, QRect(80, 107, 76, 23)}, {IDCANCEL, QRect(177, 107, 75, 23)},
      {ID_MSG_SAVE, QRect(274, 107, 76, 23)}}},
};

TEST(MsgDialog, OpensWithCaptionTextsAndTheButtonSetInPlace)
{
    for (const ButtonSet& set : ButtonSets) {
        SCOPED_TRACE(set.Type);
        CMsgDialog dialog("Question?", set.Type, FALSE, TRUE);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.windowTitle(), "Corvanta");
        EXPECT_EQ(dialog.findChild<QLabel*>("207")->text(), "Question?");
        // isHidden tells an explicitly hidden widget from one whose window is simply not shown
        // yet; isVisible would be false for both.
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("206")->isHidden());
        EXPECT_EQ(dialog.size(), QSize(427, 140));
        for (int id : AllButtons) {
            QPushButton* button = FindButton(dialog, id);
            ASSERT_NE(button, nullptr) << id;
            auto shown = std::find_if(set.Shown.begin(), set.Shown.end(), [&](auto& s) { return s.first == id; });
            if (shown == set.Shown.end()) {
                EXPECT_TRUE(button->isHidden()) << id;
            } else {
                EXPECT_FALSE(button->isHidden()) << id;
                EXPECT_EQ(button->geometry(), shown->second) << id;
            }
        }
    }

    CMsgDialog dialog("x", MSG_TYPE_YES_NO_CANCEL, TRUE, TRUE);
    dialog.OnInitDialog();
    const std::pair<int, const char*> texts[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {IDNO, "No"},
                                                 {IDYES, "Yes"}, {ID_MSG_DELETE, "Delete"}, {ID_MSG_SAVE, "Save"}};
    // Texts are set on all six buttons, also on the three this set hides.
    for (auto [id, text] : texts)
        EXPECT_EQ(FindButton(dialog, id)->text(), text);
    QCheckBox* check = dialog.findChild<QCheckBox*>("206");
    EXPECT_FALSE(check->isHidden());
    EXPECT_EQ(check->text(), "Don't show this message again in the current session");
}

TEST(MsgDialog, AnyOtherTypeKeepsAllSixButtons)
{
    // Type 1 belongs to none of the four sets, so no button is hidden.
    CMsgDialog dialog("x", 1, FALSE, TRUE);
    dialog.OnInitDialog();
    for (int id : AllButtons)
        EXPECT_FALSE(FindButton(dialog, id)->isHidden()) << id;
}

TEST(MsgDialog, EachButtonGivesItsResultAndEndsTheModalBox)
{
    for (const ButtonSet& set : ButtonSets) {
        for (const auto& [id, rect] : set.Shown) {
            SCOPED_TRACE(std::to_string(set.Type) + "/" + std::to_string(id));
            CMsgDialog dialog("x", set.Type, FALSE, TRUE);
            // show() instead of exec() leaves control with the test, and click() runs the button's
            // slots before it returns, so the result can be read at once.
            dialog.show();
            FindButton(dialog, id)->click();
            EXPECT_EQ(dialog.Result, id);
            EXPECT_FALSE(dialog.isVisible());
            // Result keeps the exact button, while Qt's own code only tells accept from reject: No
            // and Cancel reject, the other four accept.
            const bool accepted = id == IDOK || id == IDYES || id == ID_MSG_DELETE || id == ID_MSG_SAVE;
            EXPECT_EQ(dialog.result(), accepted ? QDialog::Accepted : QDialog::Rejected);
        }
    }
}

TEST(MsgDialog, CloseBoxAndEscapeGiveCancelEvenForYesNo)
{
    {
        CMsgDialog dialog("Overwrite?", MSG_TYPE_YES_NO, FALSE, TRUE);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // IDCANCEL is given although this box shows no Cancel button, so a caller can tell a
        // dismissed question from an answered No.
        EXPECT_EQ(dialog.Result, IDCANCEL);
        EXPECT_FALSE(dialog.isVisible());
    }
    {
        CMsgDialog dialog("Overwrite?", MSG_TYPE_YES_NO, FALSE, TRUE);
        dialog.show();
        dialog.close();
        EXPECT_EQ(dialog.Result, IDCANCEL);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(MsgDialog, EnterDoesNotAnswerOkForAQuestion)
{
    // OK is hidden in a Yes/No box: Enter must press a button of the set.
    CMsgDialog dialog("Stop the logger?", MSG_TYPE_YES_NO, FALSE, TRUE);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.Result, IDYES);

    CMsgDialog save("Save changes?", MSG_TYPE_DELETE_SAVE_CANCEL, FALSE, TRUE);
    save.show();
    QTest::keyClick(&save, Qt::Key_Return);
    // Enter picks Save, not Delete, which stands first from the left in this set.
    EXPECT_EQ(save.Result, ID_MSG_SAVE);
}

TEST(MsgDialog, LineBreaksShowOnSeveralLines)
{
    CMsgDialog one("First line", MSG_TYPE_OK, FALSE, TRUE);
    CMsgDialog three("First line\nSecond line\nThird line", MSG_TYPE_OK, FALSE, TRUE);
    one.OnInitDialog();
    three.OnInitDialog();
    QLabel* label = three.findChild<QLabel*>("207");
    // In plain text a newline starts a new line; rich text would treat it as a space.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    const int lineHeight = label->fontMetrics().lineSpacing();
    // Both labels are measured at the same width, so the difference of the heights drops what they
    // share and leaves the two extra lines, with one pixel of slack.
    const int h1 = one.findChild<QLabel*>("207")->heightForWidth(399);
    const int h3 = label->heightForWidth(399);
    EXPECT_GE(h3, 3 * lineHeight);
    EXPECT_GE(h3 - h1, 2 * lineHeight - 1);
}

TEST(MsgDialog, CheckBoxClickSetsShowAgainToTheOpposite)
{
    CMsgDialog dialog("x", MSG_TYPE_OK, TRUE, TRUE);
    dialog.show();
    QCheckBox* check = dialog.findChild<QCheckBox*>("206");
    check->click();
    // The box says not to show the message again, so ticking it clears ShowAgain.
    EXPECT_EQ(dialog.ShowAgain, FALSE);
    check->click();
    EXPECT_EQ(dialog.ShowAgain, TRUE);
    // Two clicks have left the box unticked, yet passing true still clears ShowAgain: the argument
    // decides, not the state of the widget.
    dialog.OnCheckClicked(true);
    EXPECT_EQ(dialog.ShowAgain, FALSE);
}

TEST(MsgDialog, ModelessBoxOnlyHidesAndStaysForTheNextUse)
{
    CMsgDialog box("Working", MSG_TYPE_YES_NO, FALSE, FALSE);
    box.show();
    FindButton(box, IDNO)->click();
    EXPECT_EQ(box.Result, IDNO);
    EXPECT_FALSE(box.isVisible());
    // The same object is shown a second time, and its new answer must replace the IDNO left from
    // the first use.
    box.show();
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(box.Result, IDCANCEL);
    EXPECT_FALSE(box.isVisible());
}

TEST(MsgDialog, BusyWindowShowsProgressText)
{
    CMsgDialog busy(nullptr);
    EXPECT_EQ(busy.ShowAgain, TRUE);
    EXPECT_EQ(busy.Modal, 0);
    EXPECT_FALSE(busy.isVisible());
    busy.ShowProgress("Writing the text log");
    EXPECT_TRUE(busy.isVisible());
    EXPECT_EQ(busy.findChild<QLabel*>("207")->text(), "Writing the text log...");
    busy.hide();
    busy.ShowProgress("Again");
    EXPECT_TRUE(busy.isVisible());
    EXPECT_EQ(busy.findChild<QLabel*>("207")->text(), "Again...");
    busy.close();
    EXPECT_FALSE(busy.isVisible());
}

class QtPromptsTest : public ::testing::Test {
protected:
    // Declared before Scope, which takes its address: members are built in this order and
    // destroyed in reverse, so the prompts outlive the scope that refers to them.
    CQtPrompts QtPrompts;
    CPromptsScope Scope{&QtPrompts};
};

TEST_F(QtPromptsTest, ShowMessageRunsTheBoxAndReturnsThePressedButton)
{
    std::string seenText;
    bool sawCheck = true;
    // Stands in for the modal loop: ShowMessage ends up handing its dialog to this function, which
    // looks at it and presses a button.
    CModalHandlerScope handler([&](QDialog& d) {
        seenText = d.findChild<QLabel*>("207")->text().toStdString();
        // isVisibleTo asks whether the check box would show once the dialog does, so the answer
        // does not depend on the dialog being on screen.
        sawCheck = d.findChild<QCheckBox*>("206")->isVisibleTo(&d);
        EXPECT_TRUE(FindButton(d, IDYES)->isVisibleTo(&d));
        EXPECT_FALSE(FindButton(d, IDOK)->isVisibleTo(&d));
        FindButton(d, IDNO)->click();
        return 0;
    });
    EXPECT_EQ(ShowMessage("Delete all?", MSG_TYPE_YES_NO), IDNO);
    EXPECT_EQ(seenText, "Delete all?");
    EXPECT_FALSE(sawCheck);
}

TEST_F(QtPromptsTest, BoxLeftWithoutAnswerGivesCancel)
{
    // The handler reports Accepted without pressing anything. The answer still is IDCANCEL, so
    // ShowMessage goes by the button pressed and not by the modal return value.
    CModalHandlerScope handler([](QDialog&) { return QDialog::Accepted; });
    EXPECT_EQ(ShowMessage("Overwrite?", MSG_TYPE_YES_NO), IDCANCEL);
}

TEST_F(QtPromptsTest, ShowAgainFlagThroughTheCheckBox)
{
    struct Case {
        BOOL Flag;
        int Clicks;          // clicks on the check box, when shown
        bool CheckShown;
        BOOL FlagAfter;
    };
    // Each click flips the flag: one click turns TRUE to FALSE, two bring it back. With a FALSE
    // flag the check box is not offered and the flag stays as it was.
    const Case cases[] = {
        {FALSE, 0, false, FALSE},
        {TRUE, 0, true, TRUE},
        {TRUE, 1, true, FALSE},
        {TRUE, 2, true, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Flag) + "/" + std::to_string(c.Clicks));
        bool shown = false;
        CModalHandlerScope handler([&](QDialog& d) {
            QCheckBox* check = d.findChild<QCheckBox*>("206");
            shown = check->isVisibleTo(&d);
            for (int i = 0; i < c.Clicks && shown; ++i)
                check->click();
            FindButton(d, IDOK)->click();
            return 0;
        });
        BOOL flag = c.Flag;
        EXPECT_EQ(ShowMessageWithCheck("The data range is limited.", MSG_TYPE_OK, &flag), IDOK);
        EXPECT_EQ(shown, c.CheckShown);
        EXPECT_EQ(flag, c.FlagAfter);
    }
}

TEST_F(QtPromptsTest, ChooseColorKeepsTheByteOrder)
{
    QColor initial;
    CModalHandlerScope handler([&](QDialog& d) {
        auto& colors = dynamic_cast<QColorDialog&>(d);
        initial = colors.currentColor();
        colors.setCurrentColor(QColor(0x12, 0x34, 0x56));
        colors.accept();
        return static_cast<int>(QDialog::Accepted);
    });
    const auto chosen = QtPrompts.ChooseColor(MakeRgb(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(initial, QColor(0xAA, 0xBB, 0xCC));
    ASSERT_TRUE(chosen);
    // Red is the low byte: 0x12, 0x34 and 0x56 give 0x56 << 16 | 0x34 << 8 | 0x12. Three different
    // values make a swapped channel visible.
    EXPECT_EQ(*chosen, 0x00563412u);
}

TEST_F(QtPromptsTest, FileDialogsAnswerTheChosenPathOrNothing)
{
    {
        CModalHandlerScope handler([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
        EXPECT_FALSE(QtPrompts.OpenFile("Open", {{"Data Files (*.cvd)", "*.cvd"}}, "/tmp"));
        EXPECT_FALSE(QtPrompts.ChooseFolder("Folder", "/tmp"));
        EXPECT_FALSE(QtPrompts.ChooseColor(0));
    }
    CModalHandlerScope handler([](QDialog& d) {
        auto& files = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
        // The first name already ends in its pattern and stays as it is; Text has none, so its
        // patterns are added in brackets with a space for the semicolon.
        EXPECT_EQ(files.nameFilters(), QStringList({"Data Files (*.cvd)", "Text (*.txt *.csv)"}));
        files.selectFile("/tmp/corvanta-test-save.cvd");
        return static_cast<int>(QDialog::Accepted);
    });
    const auto path = QtPrompts.SaveFile("Save", {{"Data Files (*.cvd)", "*.cvd"}, {"Text", "*.txt;*.csv"}}, "/tmp");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "/tmp/corvanta-test-save.cvd");
}

TEST(QtPromptsFilter, BuildsQtFilterStrings)
{
    EXPECT_EQ(CQtPrompts::FilterString({{"Corvanta Data Files (*.cvd)", "*.cvd"}, {"All Files (*.*)", "*.*"}}),
              "Corvanta Data Files (*.cvd);;All Files (*.*)");
    EXPECT_EQ(CQtPrompts::FilterString({{"Text Files", "*.txt;*.csv"}}), "Text Files (*.txt *.csv)");
    EXPECT_EQ(CQtPrompts::FilterString({{"", "*.cvp"}}), "*.cvp (*.cvp)");
    EXPECT_EQ(CQtPrompts::FilterString({}), "");
}

}  // namespace
