// The CSV log file settings dialog: what it shows when it opens, how the controls follow
// the two check boxes, and what OK hands back.
#include "app/CSVLoggingDialog.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Drives the CSV settings dialog through its real widgets and reads back both the widget state and
// the dialog's public fields. The tests reach controls by numeric id: the lookup turns the id into
// decimal text and searches for a child with that object name and type. It gives null when either
// differs, so the dialog must create its widgets under these names before a caller uses the
// result. The enabling helpers build on this lookup to compare the three dependent controls as one
// group.
template <class T>
T* Control(QDialog& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

struct Enabling {
    bool LimitBox;
    bool Label;
    bool Entries;
};

Enabling EnablingOf(QDialog& d)
{
    return {Control<QCheckBox>(d, IDC_CSV_LIMIT)->isEnabled(), Control<QLabel>(d, IDC_CSV_ENTRIES_LABEL)->isEnabled(),
            Control<QSpinBox>(d, IDC_CSV_ENTRIES)->isEnabled()};
}

// Uses EXPECT for the three controls, so one call reports each that differs, with its name.
void ExpectEnabling(QDialog& d, Enabling expected)
{
    const Enabling got = EnablingOf(d);
    EXPECT_EQ(got.LimitBox, expected.LimitBox) << "limit box";
    EXPECT_EQ(got.Label, expected.Label) << "label";
    EXPECT_EQ(got.Entries, expected.Entries) << "entry count";
}

}  // namespace

TEST(CSVLoggingDialog, OpensWithTextsValuesAndEnabling)
{
    struct Case {
        BOOL Enabled;
        BOOL Limited;
        Enabling Expected;
    };
    // Both flags must be set before the label and count come alive: with logging off, a set limit
    // still leaves all three controls grey.
    const Case cases[] = {
        {FALSE, FALSE, {false, false, false}},
        {FALSE, TRUE, {false, false, false}},
        {TRUE, FALSE, {true, false, false}},
        {TRUE, TRUE, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.Enabled << ", limited " << c.Limited);
        // The constructor takes the limit flag first and the enable flag last, the reverse of the
        // order in Case.
        CCSVLoggingDialog d(c.Limited, 16000, c.Enabled);
        EXPECT_EQ(d.windowTitle(), "CSV Log File Settings ");
        EXPECT_EQ(Control<QCheckBox>(d, IDC_CSV_ENABLE)->text(), "Enable CSV file logging");
        EXPECT_EQ(Control<QCheckBox>(d, IDC_CSV_LIMIT)->text(), "Limit number of entries recorded in summary log file");
        EXPECT_EQ(Control<QLabel>(d, IDC_CSV_ENTRIES_LABEL)->text(), "Number of entries: ");
        EXPECT_EQ(Control<QPushButton>(d, 1)->text(), "OK");
        EXPECT_EQ(Control<QPushButton>(d, 2)->text(), "Cancel");
        EXPECT_EQ(Control<QSpinBox>(d, IDC_CSV_ENTRIES)->value(), 16000);
        EXPECT_EQ(Control<QCheckBox>(d, IDC_CSV_ENABLE)->isChecked(), c.Enabled != FALSE);
        EXPECT_EQ(Control<QCheckBox>(d, IDC_CSV_LIMIT)->isChecked(), c.Limited != FALSE);
        ExpectEnabling(d, c.Expected);
        EXPECT_EQ(d.MaxEntries, 16000u);
    }
}

TEST(CSVLoggingDialog, ControlsFollowTheTwoBoxes)
{
    CCSVLoggingDialog d(TRUE, 500, TRUE);
    auto* enable = Control<QCheckBox>(d, IDC_CSV_ENABLE);
    auto* limit = Control<QCheckBox>(d, IDC_CSV_LIMIT);

    // click() toggles the box and sends its signals, which setting the field d.Enabled directly
    // would not do.
    enable->click();   // logging off: everything below it goes grey
    EXPECT_FALSE(d.Enabled);
    ExpectEnabling(d, {false, false, false});
    enable->click();   // on again, still limited
    EXPECT_TRUE(d.Enabled);
    ExpectEnabling(d, {true, true, true});

    limit->click();    // no limit: the count goes grey
    EXPECT_FALSE(d.Limited);
    ExpectEnabling(d, {true, false, false});
    enable->click();
    enable->click();   // on again without a limit: the count stays grey
    ExpectEnabling(d, {true, false, false});
    limit->click();
    ExpectEnabling(d, {true, true, true});
}

TEST(CSVLoggingDialog, OkHandsBackTheBoxesAndTheCount)
{
    CCSVLoggingDialog d(FALSE, 16000, FALSE);
    Control<QCheckBox>(d, IDC_CSV_ENABLE)->click();
    Control<QCheckBox>(d, IDC_CSV_LIMIT)->click();
    Control<QSpinBox>(d, IDC_CSV_ENTRIES)->setValue(250);
    // The field already holds 250 before OK is pressed, so it follows the spin box directly.
    EXPECT_EQ(d.MaxEntries, 250u);

    Control<QPushButton>(d, 1)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.Enabled);
    EXPECT_TRUE(d.Limited);
    EXPECT_EQ(d.MaxEntries, 250u);

    CCSVLoggingDialog cancelled(TRUE, 10, TRUE);
    Control<QPushButton>(cancelled, 2)->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST(CSVLoggingDialog, TakesItsValuesFromTheSettings)
{
    QTemporaryDir home;
    const char* old = std::getenv("CORVANTA_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv; nullopt keeps "not
    // set" apart from "set but empty".
    const std::optional<std::string> oldHome = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("CORVANTA_HOME", home.path().toLocal8Bit().constData(), 1);
    {
        // The inner block destroys the dialog and the settings while the temporary home is still
        // in force; only then is the variable restored.
        CSettings settings;
        settings.SummaryLogLimited = 1;
        settings.SummaryLogMaxEntries = 321;
        settings.SummaryLogEnabled = 0;
        CCSVLoggingDialog d(settings);
        EXPECT_TRUE(d.Limited);
        EXPECT_FALSE(d.Enabled);
        EXPECT_EQ(d.MaxEntries, 321u);
        EXPECT_TRUE(Control<QCheckBox>(d, IDC_CSV_LIMIT)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(d, IDC_CSV_ENABLE)->isChecked());
    }
    if (oldHome)
        ::setenv("CORVANTA_HOME", oldHome->c_str(), 1);
    else
        ::unsetenv("CORVANTA_HOME");
}
