// Graph > Graph Properties in the running program: the sheet and its two pages. The Scale
// page's texts and their °F conversions, fixed ranges applied and kept per sensor type, the
// time range From-To (over midnight), the default zoom and its dialog; the Lines page's
// interlocks, Restore defaults and what its OK changes in the graph, the slots and the plots.
#include "CommaLocale.h"
#include "DataFixture.h"
#include "DialogFixture.h"

#include "app/CommandIds.h"
#include "graph/TimeRangePickers.h"
#include "graph/control/GraphControl.h"
#include "graph/properties/ColorComboEx.h"
#include "graph/properties/DefaultZoomSettingDialog.h"
#include "graph/properties/GraphFormatProperty.h"
#include "platform/qt/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimeEdit>

#include <functional>
#include <string>
#include <vector>

namespace {

// With one sample a minute, positions on the time axis count minutes from this start: 22:00 on the
// same day is 750 and 06:00 on the next day is 1230. The expected axis values in the tests follow
// from it.
const CPreciseTime JULY_4(2008, 7, 4, 9, 30, 0);

// Drives the real sheet through the document's command. A test passes RunSheet a function that
// works on the open sheet and closes it with Press, where 1 is OK and 2 is Cancel, and checks the
// graph, slots, branches and settings afterwards.
class GraphProperties : public DataProgram {
protected:
    void SetUp() override
    {
        DataProgram::SetUp();
        // A fatal failure in SetUp makes GoogleTest leave out the test body, so no test works on a
        // program that did not start.
        ASSERT_TRUE(Start());
    }

    // Runs the sheet; act works on it and returns the result (Press OK or Cancel).
    int RunSheet(const std::function<int(CGraphFormatProperty&)>& act)
    {
        // Stays -1 when the command opens no sheet, so that case differs from OK (1) and Cancel
        // (2).
        int result = -1;
        CModalHandlerScope handler([&](QDialog& dialog) {
            auto* sheet = qobject_cast<CGraphFormatProperty*>(&dialog);
            // The same handler also receives dialogs opened from within the sheet. The cast gives
            // null for those, and they go to Nested, or are answered with 0 when the test has set
            // none.
            if (!sheet)
                return Nested ? Nested(dialog) : 0;
            result = act(*sheet);
            return result;
        });
        // The sheet is modal: act runs inside this call, and result is final when it returns. That
        // is why the lambdas may capture locals by reference.
        Doc().OnCommand(ID_GRAPH_PROPERTIES);
        return result;
    }

    // Picks an item as a user would. QComboBox emits activated only for user actions, not for
    // setCurrentIndex, so the signal is sent by hand after the index is set. It is also sent when
    // the index stays the same.
    static void Select(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Types a text into an edit and leaves it.
    static void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        // Has to follow setText, which clears the modified flag. Neither call emits
        // editingFinished, so leaving the edit is signalled separately below.
        edit->setModified(true);
        emit edit->editingFinished();
    }

    static CGraphFormatLines& LinesPage(CGraphFormatProperty& sheet)
    {
        // The widgets of a tab page that is not current report isVisible() as false whatever their
        // own state, so the page is brought to the front before a test looks at it.
        sheet.Tabs->setCurrentWidget(sheet.Lines);
        return *sheet.Lines;
    }

    // Item 1 is the time axis (the bins' axis in a histogram), and the axes of the plots follow:
    // slot 0 has item 2, slot 1 has item 3.
    CGraphAxis* Axis(short n) { return Graph().Graph().Axes().Item(n); }
    // Plots are numbered differently from axes: the tests reach the plot of slot 1 as item 4,
    // while its axis is item 3.
    CGraphPlot* ControlPlot(short n) { return Graph().Graph().Plots().Item(n); }

    // Must be set before RunSheet when the test opens a further dialog from the sheet. It stays
    // set for later RunSheet calls of the same test.
    std::function<int(QDialog&)> Nested;  // a dialog the sheet opens
};

}  // namespace

TEST_F(GraphProperties, TheSheetOpensOnlyWithPlotsAndHasTheScaleAndLinesPages)
{
    int opened = 0;
    // The comma expression counts the call and returns 0. With no plot shown the function must not
    // run at all, so the count stays 0.
    RunSheet([&](CGraphFormatProperty&) { return ++opened, 0; });
    EXPECT_EQ(opened, 0);

    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, {4, 5, 6})});
    RunSheet([&](CGraphFormatProperty& sheet) {
        ++opened;
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Graph properties");
        EXPECT_EQ(sheet.Tabs->tabText(0).toStdString(), "Scale");
        EXPECT_EQ(sheet.Tabs->tabText(1).toStdString(), "Lines");
        EXPECT_EQ(sheet.Ok->text().toStdString(), "OK");
        EXPECT_EQ(sheet.Scales->AxisCombo->count(), 2);
        EXPECT_EQ(sheet.Scales->AxisCombo->itemText(0).toStdString(), "Time");
        EXPECT_EQ(sheet.Scales->AxisCombo->itemText(1).toStdString(), "Temperature");
        return Press(sheet, 2);
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Doc().GraphFormatChanged, 0);  // cancelled
}

// ---------------------------------------------------------------------------- the Scale page

TEST(ScaleText, OnlyTheExactTextZeroSetsZeroAndFahrenheitIsTakenBackToCelsius)
{
    // Value counts only where Taken is true; for a refused text the test expects the caller's
    // variable to be unchanged.
    struct Case {
        const char* Text;
        BOOL Fahrenheit;
        bool Taken;
        double Value;
    };
    // The Fahrenheit rows follow (F - 32) * 5 / 9: "212" gives 100, and "0" gives -160/9, about
    // -17.78. So "0" is accepted as a text first and converted afterwards, while "0.0" is refused
    // although it is a number.
    const Case cases[] = {
        {"0", FALSE, true, 0.0},      {"abc", FALSE, false, 0.0},  {"0.0", FALSE, false, 0.0},
        {"0.00", FALSE, false, 0.0},  {"", FALSE, false, 0.0},     {"12.5", FALSE, true, 12.5},
        {"-3", FALSE, true, -3.0},    {"7 degrees", FALSE, true, 7.0}, {"inf", FALSE, false, 0.0},
        {"1e999", FALSE, false, 0.0}, {"nan", FALSE, false, 0.0},  {"212", TRUE, true, 100.0},
        {"32", TRUE, true, 0.0},      {"0", TRUE, true, -160.0 / 9.0}, {"-40", TRUE, true, -40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // A start value that no row expects, so a refused text that still wrote to the variable
        // would show up.
        double value = 55.0;
        EXPECT_EQ(CGraphFormatScales::ReadScaleText(c.Text, c.Fahrenheit, value) != FALSE, c.Taken);
        EXPECT_DOUBLE_EQ(value, c.Taken ? c.Value : 55.0);
    }
    EXPECT_EQ(CGraphFormatScales::ScaleText(0.0, TRUE), "32.00");
    // 50 * 9 / 5 + 32 = 122, always written with two decimals.
    EXPECT_EQ(CGraphFormatScales::ScaleText(50.0, TRUE), "122.00");
    EXPECT_EQ(CGraphFormatScales::ScaleText(-12.345, FALSE), "-12.35");
    // What a Fahrenheit edit shows is read back as the same degrees Celsius.
    for (double celsius : {-50.0, 0.0, 37.5, 121.1}) {
        double back = 0.0;
        ASSERT_TRUE(CGraphFormatScales::ReadScaleText(CGraphFormatScales::ScaleText(celsius, TRUE), TRUE, back));
        // Two decimals round by at most 0.005 °F, which is about 0.0028 °C, so the tolerance
        // covers what the text loses.
        EXPECT_NEAR(back, celsius, 0.005);
    }
}

// The edits show and read a decimal point whatever the user's locale, as the rest of the
// program does.
TEST(ScaleText, KeepsADecimalPointInACommaLocale)
{
    const CommaNumericLocale comma;
    // The test needs a locale installed on the machine. GTEST_SKIP leaves the test here and
    // reports it as skipped, not as passed.
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(CGraphFormatScales::ScaleText(-12.345, FALSE), "-12.35");
    double value = 0.0;
    // A reader that followed the locale, as strtod does, would stop at the point and give 12
    // instead of 12.5.
    ASSERT_TRUE(CGraphFormatScales::ReadScaleText("12.5", FALSE, value));
    EXPECT_EQ(value, 12.5);
}

// The range typed here has to arrive in four places: the axis of the control, the plot's slot, its
// branch in the data tree and the settings, where ranges are kept by sensor type. A new slot of
// the same type then takes it from the settings.
TEST_F(GraphProperties, AFixedRangeIsAppliedAndOfferedForTheNextPlotOfItsType)
{
    ShowRecording("Store", JULY_4, 60, {Channel("Humidity", 2, {40, 45, 50})});
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatScales& page = *sheet.Scales;
        // Entry 0 is the time axis, which shows the date and time pickers; entry 1 is the first
        // plot's axis, which shows the minimum and maximum edits instead.
        Select(page.AxisCombo, 1);
        EXPECT_TRUE(page.MinEdit->isVisible());
        EXPECT_FALSE(page.FromDate->isVisible());
        EXPECT_TRUE(page.RestoreDefaultsButton->isVisible());
        EXPECT_FALSE(page.UseDefaultZoomBox->isVisible());
        // Clicks only when the box is checked, so it ends unchecked from either state. click() is
        // used because setChecked() does not emit clicked.
        if (page.AutoscaleBox->isChecked())
            page.AutoscaleBox->click();
        EXPECT_TRUE(page.MinEdit->isEnabled());
        Type(page.MinEdit, "10");
        Type(page.MaxEdit, "abc");   // not a number: the maximum stays
        Type(page.MaxEdit, "30");
        Type(page.MinEdit, "0.0");   // reads as 0 but is not "0": the minimum stays 10
        return Press(sheet, 1);
    });
    EXPECT_EQ(Axis(2)->Minimum(), 10.0);
    EXPECT_EQ(Axis(2)->Maximum(), 30.0);
    EXPECT_EQ(Graph().Plots[0].Autoscale, 0);
    EXPECT_EQ(Graph().Plots[0].Minimum, 10.0);
    EXPECT_EQ(Graph().Plots[0].Branch->ScaleMaximum, 30.0f);
    // The index is the sensor type given to Channel, 2 for humidity, and not the slot or the axis
    // number.
    EXPECT_EQ(Doc().Settings.ScaleRanges[2].Min, 10.0);
    EXPECT_EQ(Doc().Settings.ScaleRanges[2].Max, 30.0);

    // The next humidity plot's slot starts with it.
    CDataTreeBranch* next = PlotsOf(AddRecording("Store 2", JULY_4, 60, {Channel("Humidity", 2, {60, 70, 80})}))[0];
    const short slot = Graph().CreateGraph(next, -1);
    ASSERT_EQ(slot, 1);
    // The new samples, 60 to 80, lie wholly outside 10 to 30, so this range cannot have come from
    // the data.
    EXPECT_EQ(Graph().Plots[slot].Autoscale, 0);
    EXPECT_EQ(Graph().Plots[slot].Minimum, 10.0);
    EXPECT_EQ(Graph().Plots[slot].Maximum, 30.0);
}

TEST_F(GraphProperties, AMinimumAtOrAboveTheMaximumKeepsTheSheetOpenAndTheRange)
{
    ShowRecording("Store", JULY_4, 60, {Channel("Humidity", 2, {40, 45, 50})});
    const double before = Axis(2)->Maximum();
    bool stayedOpen = false;
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatScales& page = *sheet.Scales;
        Select(page.AxisCombo, 1);
        if (page.AutoscaleBox->isChecked())
            page.AutoscaleBox->click();
        // Equal values are the edge of the rule: a minimum of 50 with a maximum of 50 is refused
        // just as a larger minimum would be.
        Type(page.MinEdit, "50");
        Type(page.MaxEdit, "50");
        // Leaves the axis at fault before OK is pressed, so the check below can tell that the
        // sheet itself went back to it.
        Select(page.AxisCombo, 0);
        Press(sheet, 1);
        // A rejected dialog has the result 0 too, so the result alone would not tell an open sheet
        // from a closed one; the visibility is needed as well.
        stayedOpen = sheet.isVisible() && sheet.result() == 0;
        EXPECT_EQ(page.AxisCombo->currentIndex(), 1);  // the axis at fault is shown
        // The refused OK left the sheet running, so it has to be cancelled here for the modal call
        // to end.
        return Press(sheet, 2);
    });
    EXPECT_TRUE(stayedOpen);
    // Comparing the whole list also checks that the message came exactly once.
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{SCALE_RANGE_MESSAGE});
    EXPECT_EQ(Axis(2)->Maximum(), before);
    EXPECT_NE(Doc().Settings.ScaleRanges[2].Min, 50.0);
}

TEST_F(GraphProperties, InFahrenheitATemperatureAxisShowsAndTakesDegreesFahrenheit)
{
    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, {4, 5, 6}), Channel("Humidity", 2, {40, 50, 60})});
    // Both axes get the same 0 to 50, so any difference in the texts comes from the conversion:
    // 32.00 to 122.00 for temperature, still 50.00 for humidity.
    Graph().SetAxisRange(2, 0.0, 50.0);
    Graph().SetAxisRange(3, 0.0, 50.0);
    Doc().ToggleTemperatureUnit();
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatScales& page = *sheet.Scales;
        Select(page.AxisCombo, 1);
        EXPECT_EQ(page.MinEdit->text().toStdString(), "32.00");
        EXPECT_EQ(page.MaxEdit->text().toStdString(), "122.00");
        if (page.AutoscaleBox->isChecked())
            page.AutoscaleBox->click();
        Type(page.MaxEdit, "212");
        Select(page.AxisCombo, 2);  // humidity is never converted
        EXPECT_EQ(page.MaxEdit->text().toStdString(), "50.00");
        return Press(sheet, 1);
    });
    // The axis and the settings keep degrees Celsius whatever unit is shown: (212 - 32) * 5 / 9 =
    // 100.
    EXPECT_EQ(Axis(2)->Maximum(), 100.0);
    EXPECT_EQ(Doc().Settings.ScaleRanges[1].Max, 100.0);
}

TEST_F(GraphProperties, TheTimeRangeRunsIntoTheNextDayAndStaysWithinTheVisibleRange)
{
    // 09:30 on 4 July to about 18:50 on 5 July, one sample a minute.
    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, Ramp(2000))});
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatScales& page = *sheet.Scales;
        EXPECT_TRUE(page.FromDate->isVisible());
        EXPECT_FALSE(page.MinEdit->isVisible());
        EXPECT_EQ(page.FromDate->date(), QDate(2008, 7, 4));
        EXPECT_EQ(page.FromTime->time(), QTime(9, 30, 0));
        // The last of the 2000 samples is 1999 minutes, or 33 h 19 min, after 09:30, which is
        // 18:49 on the next day.
        EXPECT_EQ(page.ToDate->date(), QDate(2008, 7, 5));
        EXPECT_EQ(page.ToTime->time(), QTime(18, 49, 0));

        // The pickers narrow the visible range, never widen it.
        page.FromDate->setDate(QDate(2008, 7, 3));
        // 09:30 on 3 July lies before the first sample, so the From pickers go back to the start
        // of the recording. Date and time are compared as one moment.
        EXPECT_EQ(PickerDateTime(page.FromDate->date(), page.FromTime->time()), JULY_4);
        page.ToDate->setDate(QDate(2008, 7, 9));
        EXPECT_EQ(page.ToDate->date(), QDate(2008, 7, 5));
        EXPECT_EQ(page.ToTime->time(), QTime(18, 49, 0));

        // To before From on the same date: To is taken on the next day.
        {
            // Setting three pickers one after another passes through half-set ranges. The blockers
            // keep the page from reacting to those; they end with the inner block, and the pickers
            // signal again.
            const QSignalBlocker from(page.FromTime);
            const QSignalBlocker toDate(page.ToDate);
            const QSignalBlocker to(page.ToTime);
            page.FromTime->setTime(QTime(22, 0, 0));
            page.ToDate->setDate(QDate(2008, 7, 4));
            page.ToTime->setTime(QTime(6, 0, 0));
        }
        // Called by hand because the blocked pickers told the page nothing. 06:00 on 4 July is 210
        // minutes before the start; moved on by a day of 1440 minutes it becomes 1230.
        page.ReadTimeRange();
        EXPECT_EQ(page.Scales[0].Minimum, 750.0);   // 12 h 30 min after the start
        EXPECT_EQ(page.Scales[0].Maximum, 1230.0);  // 06:00 on 5 July

        // A fixed range: 22:00 on 4 July to 06:00 on 5 July.
        page.AutoscaleBox->click();
        EXPECT_FALSE(page.AutoscaleBox->isChecked());
        page.ToDate->setDate(QDate(2008, 7, 5));
        // 06:00 on 5 July is before the visible end at 18:49, so changing the date leaves the time
        // alone, unlike the move to 9 July above.
        EXPECT_EQ(page.ToTime->time(), QTime(6, 0, 0));
        return Press(sheet, 1);
    });
    EXPECT_EQ(Graph().TimeAxisInfo.Autoscale, 0);
    EXPECT_EQ(Axis(1)->Minimum(), 750.0);
    EXPECT_EQ(Axis(1)->Maximum(), 1230.0);
}

TEST_F(GraphProperties, AnIntervalOfZeroGivesTheRangeZeroToOne)
{
    ShowRecording("Odd", JULY_4, 0, {Channel("Temperature", 1, {1, 2, 3})});
    RunSheet([&](CGraphFormatProperty& sheet) {
        // With 0 seconds between samples, a time cannot be divided by the interval to get a
        // position on the axis. The fixed range 0 to 1 still keeps the minimum below the maximum.
        sheet.Scales->ReadTimeRange();
        EXPECT_EQ(sheet.Scales->Scales[0].Minimum, 0.0);
        EXPECT_EQ(sheet.Scales->Scales[0].Maximum, 1.0);
        return Press(sheet, 2);
    });
}

TEST_F(GraphProperties, TheDefaultZoomIsSwitchedAtTheClickAndItsWindowSetByItsDialog)
{
    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, Ramp(2000))});
    // Answers the dialog behind the Set default zoom button. It takes over a window that runs over
    // midnight, 20:00 to 07:30, which the second opening of the sheet relies on.
    Nested = [](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName().toStdString(), "181");
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Default zoom setting");
        EXPECT_EQ(Control<QTimeEdit>(dialog, 1217)->time(), QTime(8, 0, 0));
        Control<QTimeEdit>(dialog, 1217)->setTime(QTime(20, 0, 0));
        Control<QTimeEdit>(dialog, 1218)->setTime(QTime(7, 30, 0));
        return Press(dialog, 1);
    };
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatScales& page = *sheet.Scales;
        EXPECT_TRUE(page.AutoscaleBox->isChecked());
        page.UseDefaultZoomBox->click();
        // Checked while the sheet is still open: the click changes the document at once and does
        // not wait for OK.
        EXPECT_EQ(Doc().DefaultZoomActive, 1u);
        EXPECT_FALSE(page.AutoscaleBox->isChecked());
        EXPECT_FALSE(page.AutoscaleBox->isEnabled());
        EXPECT_EQ(page.FromTime->time(), QTime(8, 0, 0));
        EXPECT_EQ(page.ToTime->time(), QTime(20, 0, 0));
        EXPECT_EQ(page.ToDate->date(), page.FromDate->date());
        // The window fixes the times of day, so only the day it is applied to remains to be
        // chosen.
        EXPECT_TRUE(page.FromDate->isEnabled());
        EXPECT_FALSE(page.FromTime->isEnabled());
        EXPECT_FALSE(page.ToTime->isEnabled());

        // The nested dialog runs and closes inside this click, so the pickers already show the new
        // window on the next line.
        page.SetDefaultZoomButton->click();
        EXPECT_EQ(page.FromTime->time(), QTime(20, 0, 0));
        EXPECT_EQ(page.ToTime->time(), QTime(7, 30, 0));
        return Press(sheet, 2);
    });
    // Both survive the Cancel; the window is kept on 1980-01-01 and saved.
    EXPECT_EQ(Doc().DefaultZoomActive, 1u);
    EXPECT_EQ(Doc().Settings.DefaultZoomStart, CPreciseTime(1980, 1, 1, 20, 0, 0));
    EXPECT_EQ(Doc().Settings.DefaultZoomEnd, CPreciseTime(1980, 1, 1, 7, 30, 0));
    // A second settings object reads the same file, which shows that the window was written to
    // disk and not just kept in memory. The file name must be set before Load.
    CSettings reread;
    reread.FileName = Doc().Settings.FileName;
    reread.Load();
    EXPECT_EQ(reread.DefaultZoomEnd, CPreciseTime(1980, 1, 1, 7, 30, 0));

    // With the default zoom on, OK shows the window from 20:00 into the next morning.
    RunSheet([&](CGraphFormatProperty& sheet) {
        EXPECT_TRUE(sheet.Scales->UseDefaultZoomBox->isChecked());
        return Press(sheet, 1);
    });
    // 20:00 is 10 h 30 min after the start, and 07:30 on the next day is 22 h after it. Until this
    // OK the axis had not been given the window by the test.
    EXPECT_EQ(Axis(1)->Minimum(), 630.0);   // 20:00 on 4 July
    EXPECT_EQ(Axis(1)->Maximum(), 1320.0);  // 07:30 on 5 July
}

TEST_F(GraphProperties, RestoreDefaultsOffersTheSensorTypesBuiltInRange)
{
    ShowRecording("Store", JULY_4, 60, {Channel("Humidity", 2, {40, 45, 50})});
    double minimum = 0.0;
    double maximum = 0.0;
    // The expected range is asked from the settings and not written out here, so the test holds
    // for whatever built-in range type 2 has.
    CSettings::GetDefaultScaleRange(2, &minimum, &maximum);
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatScales& page = *sheet.Scales;
        Select(page.AxisCombo, 1);
        Type(page.MinEdit, "-5");
        page.RestoreDefaultsButton->click();
        // The page's entries run parallel to the combo's items, so entry 1 belongs to the plot
        // selected above. The button changes this working entry and the edits; the sheet is then
        // cancelled.
        EXPECT_EQ(page.Scales[1].Minimum, minimum);
        EXPECT_EQ(page.Scales[1].Maximum, maximum);
        EXPECT_EQ(page.MinEdit->text().toStdString(), CGraphFormatScales::ScaleText(minimum, FALSE));
        return Press(sheet, 2);
    });
}

// ---------------------------------------------------------------------------- the Lines page

TEST_F(GraphProperties, TheTimeAxisEntryOffersOnlyItsColour)
{
    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, {4, 5, 6})});
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatLines& page = LinesPage(sheet);
        EXPECT_EQ(page.PlotCombo->count(), 2);
        EXPECT_EQ(page.PlotCombo->itemText(0).toStdString(), "Time");
        EXPECT_EQ(page.PlotCombo->itemText(1).toStdString(), "Temperature");
        EXPECT_EQ(page.LineGroup->title().toStdString(), "X Axis");
        EXPECT_TRUE(page.LineColor->isEnabled());
        EXPECT_TRUE(page.LineColorButton->isEnabled());
        // This says something only because the Lines page is in front. The same control turns
        // visible below once a plot is selected.
        EXPECT_FALSE(page.LineStyle->isVisible());
        EXPECT_FALSE(page.Weight->isVisible());
        EXPECT_FALSE(page.LineVisibleBox->isVisible());
        EXPECT_FALSE(page.MarkersVisibleBox->isEnabled());
        EXPECT_FALSE(page.MarkerColorButton->isEnabled());

        Select(page.PlotCombo, 1);
        EXPECT_EQ(page.LineGroup->title().toStdString(), "Line");
        EXPECT_TRUE(page.LineStyle->isVisible());
        EXPECT_TRUE(page.Weight->isEnabled());
        // Their labels come back as they were before the time axis was shown.
        EXPECT_TRUE(page.LineStyleLabel->isEnabled());
        EXPECT_TRUE(page.WeightLabel->isEnabled());
        EXPECT_TRUE(page.LineVisibleBox->isEnabled());
        return Press(sheet, 2);
    });
}

TEST_F(GraphProperties, LineAndMarkerControlsKeepTheirInterlocks)
{
    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, {4, 5, 6})});
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatLines& page = LinesPage(sheet);
        Select(page.PlotCombo, 1);
        // The page's working entry for the first plot; entry 0 is the time axis. Every control
        // writes to it at once, so each step can be checked before the sheet closes.
        GraphLinesInfoStruct& entry = page.Lines[1];

        // The weight items stand for the widths 1, 3 and 5, so index 2 gives 5.
        Select(page.Weight, 2);
        EXPECT_EQ(entry.LineWidth, 5);
        // Dashed: weight 1, not to be changed; solid again: free.
        Select(page.LineStyle, 1);
        EXPECT_EQ(entry.LineStyle, 4u);
        EXPECT_EQ(page.Weight->currentIndex(), 0);
        EXPECT_EQ(entry.LineWidth, 1);
        EXPECT_FALSE(page.Weight->isEnabled());
        Select(page.LineStyle, 0);
        EXPECT_EQ(entry.LineStyle, 1u);
        EXPECT_TRUE(page.Weight->isEnabled());

        // Markers on: weight 1, not to be changed, the marker style taken.
        Select(page.Weight, 1);
        page.MarkersVisibleBox->click();
        EXPECT_EQ(entry.MarkersVisible, 1);
        EXPECT_EQ(entry.LineWidth, 1);
        EXPECT_FALSE(page.Weight->isEnabled());
        EXPECT_EQ(entry.MarkerStyle, 10u);
        EXPECT_TRUE(page.MarkerStyle->isEnabled());
        Select(page.MarkerStyle, 2);
        EXPECT_EQ(entry.MarkerStyle, 6u);

        // The line off: the markers stay; the markers off too: the line comes back.
        page.LineVisibleBox->click();
        EXPECT_EQ(entry.LineVisible, 0);
        EXPECT_FALSE(page.LineStyle->isEnabled());
        // The line is already hidden, so this would leave the plot with nothing to draw. The page
        // prevents that by showing the line again, and the next block checks the same rule from
        // the other side.
        page.MarkersVisibleBox->click();
        EXPECT_EQ(entry.MarkersVisible, 0);
        EXPECT_EQ(entry.MarkerStyle, 0u);
        EXPECT_TRUE(page.LineVisibleBox->isChecked());
        EXPECT_EQ(entry.LineVisible, 1);
        // The weight is free only with a solid line and no markers; both hold again here.
        EXPECT_TRUE(page.Weight->isEnabled());

        // Markers off and the line off: the markers come on.
        page.LineVisibleBox->click();
        EXPECT_TRUE(page.MarkersVisibleBox->isChecked());
        EXPECT_EQ(entry.MarkersVisible, 1);
        EXPECT_EQ(entry.LineVisible, 0);
        return Press(sheet, 2);
    });
}

// Selecting a plot must also cope with stored values that match no item in the combos: an unknown
// width falls back to the first weight, and an unknown marker style leaves the combo as it was.
TEST_F(GraphProperties, StoredFormatsSelectTheirItems)
{
    CDataTreeBranch* set = ShowRecording("Fridge", JULY_4, 60,
                                         {Channel("Temperature", 1, {4, 5, 6}), Channel("Humidity", 2, {40, 50, 60})});
    std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    Graph().Plots[0].LineFormat.LineWidth = 7;   // a width no weight item has (from a file)
    Graph().Plots[0].LineFormat.MarkerStyle = 6;
    Graph().Plots[0].LineFormat.MarkersVisible = 1;
    Graph().Plots[1].LineFormat.LineWidth = 3;
    Graph().Plots[1].LineFormat.MarkerStyle = 0;   // no marker item: the combo stays
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatLines& page = LinesPage(sheet);
        Select(page.PlotCombo, 1);
        EXPECT_EQ(page.Weight->currentIndex(), 0);
        EXPECT_EQ(page.MarkerStyle->currentIndex(), 2);
        EXPECT_TRUE(page.MarkersVisibleBox->isChecked());
        EXPECT_FALSE(page.Weight->isEnabled());
        Select(page.PlotCombo, 2);
        EXPECT_EQ(page.Weight->currentIndex(), 1);
        // Style 0 has no item, so the combo still shows item 2 from the temperature plot's style
        // 6. The check depends on that plot having been selected just before.
        EXPECT_EQ(page.MarkerStyle->currentIndex(), 2);
        EXPECT_FALSE(page.MarkersVisibleBox->isChecked());
        return Press(sheet, 2);
    });
}

TEST_F(GraphProperties, OkAppliesEveryEntryToTheGraphTheSlotsAndThePlots)
{
    CDataTreeBranch* set = ShowRecording("Fridge", JULY_4, 60,
                                         {Channel("Temperature", 1, {4, 5, 6}), Channel("Humidity", 2, {40, 50, 60})});
    std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    // The colour dialogs take these answers in order, so the clicks below must keep theirs: the
    // time axis, the humidity line, the humidity markers.
    Prompts.ColorAnswers = {COLORREF(0x00AA00), COLORREF(0x123456), COLORREF(0x654321)};
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatLines& page = LinesPage(sheet);
        page.LineColorButton->click();  // the time axis
        Select(page.PlotCombo, 2);
        page.LineColorButton->click();
        Select(page.LineStyle, 1);
        page.MarkersVisibleBox->click();
        page.MarkerColorButton->click();
        Select(page.MarkerStyle, 3);
        // Has to come after the markers are on. Hiding the line first would switch them on by
        // itself, and the click on the marker box would then turn them off and bring the line
        // back.
        page.LineVisibleBox->click();  // markers only
        return Press(sheet, 1);
    });
    EXPECT_EQ(Axis(1)->Color(), 0x00AA00u);
    EXPECT_EQ(Graph().TimeAxisInfo.LineFormat.LineColor, 0x00AA00u);
    // The formats of the plots are stored by slot, and the element after the last possible slot
    // holds the time axis.
    EXPECT_EQ(Graph().LineFormats[CGraphView::MAX_PLOTS].LineColor, 0x00AA00u);

    CGraphPlot* humidity = ControlPlot(4);
    EXPECT_EQ(humidity->LineColor(), 0x123456u);
    EXPECT_EQ(Axis(3)->Color(), 0x123456u);
    EXPECT_EQ(humidity->LineStyle(), 0);     // no line
    EXPECT_EQ(humidity->PointStyle(), 16);   // plus signs
    EXPECT_EQ(humidity->PointColor(), 0x654321u);
    EXPECT_EQ(humidity->LineWidth(), 1);
    // The control is told style 0 to draw no line, but the slot keeps the chosen style 4 beside
    // LineVisible = 0, so the choice is not lost while the line is hidden.
    const GraphLinesInfoStruct& slot = Graph().Plots[1].LineFormat;
    EXPECT_EQ(slot.LineColor, 0x123456u);
    EXPECT_EQ(slot.LineStyle, 4u);
    EXPECT_EQ(slot.LineVisible, 0);
    EXPECT_EQ(slot.MarkersVisible, 1);
    EXPECT_EQ(plots[1]->LineFormatSet, 1u);
    EXPECT_EQ(plots[1]->LineFormat.MarkerStyle, 16u);
    EXPECT_EQ(plots[1]->LineFormat.LineVisible, 0);
    EXPECT_EQ(Graph().LineFormats[1].MarkerColor, 0x654321u);
    // The unchanged plot is written too.
    EXPECT_EQ(plots[0]->LineFormatSet, 1u);
    EXPECT_EQ(Doc().GraphFormatChanged, 1);

    // Opened again, the hidden line shows unchecked and OK keeps it hidden.
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatLines& page = LinesPage(sheet);
        Select(page.PlotCombo, 2);
        EXPECT_FALSE(page.LineVisibleBox->isChecked());
        EXPECT_TRUE(page.MarkersVisibleBox->isChecked());
        return Press(sheet, 1);
    });
    EXPECT_EQ(humidity->LineStyle(), 0);
    EXPECT_EQ(ControlPlot(4)->PointStyle(), 16);
}

TEST_F(GraphProperties, OkWithoutChangesStillMarksTheGraphFormatChanged)
{
    ShowRecording("Fridge", JULY_4, 60, {Channel("Temperature", 1, {4, 5, 6})});
    RunSheet([&](CGraphFormatProperty& sheet) {
        // Called just to bring the page to the front; nothing on it is touched.
        LinesPage(sheet);
        return Press(sheet, 1);
    });
    EXPECT_EQ(Doc().GraphFormatChanged, 1);
}

TEST_F(GraphProperties, RestoreDefaultsResetsTheFormatsAndTheColoursFollowThePlots)
{
    CDataTreeBranch* set = ShowRecording("Fridge", JULY_4, 60,
                                         {Channel("Temperature", 1, {4, 5, 6}), Channel("Probe", 15, {7, 8, 9})});
    EXPECT_EQ(ControlPlot(4)->LineColor(), 0x0000FFu);  // a new type-15 slot: the temperature colour
    // Slot 1 is the second plot, which the page lists as entry 2 because the time axis comes
    // first. The width 5 is set so that its return to 1 can be seen.
    Graph().LineFormats[1].LineWidth = 5;
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatLines& page = LinesPage(sheet);
        Select(page.PlotCombo, 2);
        page.RestoreDefaultsButton->click();
        EXPECT_EQ(page.PlotCombo->currentIndex(), 2);
        EXPECT_EQ(page.Lines[2].LineWidth, 1);
        EXPECT_EQ(page.Lines[2].LineColor, 0x4B964Bu);
        EXPECT_EQ(page.LineColor->CurrentColor(), 0x4B964Bu);
        return Press(sheet, 1);
    });
    EXPECT_EQ(Graph().LineFormats[1].LineWidth, 1);
    EXPECT_EQ(ControlPlot(4)->LineColor(), 0x4B964Bu);
    EXPECT_EQ(PlotsOf(set)[1]->LineFormat.LineColor, 0x4B964Bu);
}

TEST_F(GraphProperties, AHistogramsEntriesAreItsNameAndSamples)
{
    ShowRecording("Oven", JULY_4, 60, {Channel("Probe", 1, {1, 2, 3})});
    // Answers the dialog of the histogram command. It stays in place for the whole test, and the
    // handler RunSheet sets up takes over while the sheet is open.
    CModalHandlerScope bins([](QDialog& dialog) { return Press(dialog, 4964); });
    Doc().OnCommand(ID_ANALYSIS_HISTOGRAM);
    ASSERT_EQ(Graph().BarGraphMode, 1);
    // Fahrenheit is switched on so that a converted axis and an unconverted one give different
    // texts.
    Doc().ToggleTemperatureUnit();
    RunSheet([&](CGraphFormatProperty& sheet) {
        CGraphFormatScales& scales = *sheet.Scales;
        EXPECT_EQ(scales.AxisCombo->itemText(0).toStdString(), "Histogram(Probe)");
        EXPECT_EQ(scales.AxisCombo->itemText(1).toStdString(), "Samples");
        // The bins' axis holds degrees, edited as values; the share of samples is not converted.
        EXPECT_TRUE(scales.MinEdit->isVisible());
        EXPECT_FALSE(scales.FromDate->isVisible());
        EXPECT_EQ(scales.MinEdit->text().toStdString(), CGraphFormatScales::ScaleText(Axis(1)->Minimum(), TRUE));
        Select(scales.AxisCombo, 1);
        EXPECT_EQ(scales.MaxEdit->text().toStdString(), CGraphFormatScales::ScaleText(Axis(2)->Maximum(), FALSE));
        if (scales.AutoscaleBox->isChecked())
            scales.AutoscaleBox->click();
        Type(scales.MinEdit, "0");
        Type(scales.MaxEdit, "60");
        // Changing to the other page must not drop the range just typed: the one OK applies both
        // pages.
        CGraphFormatLines& lines = LinesPage(sheet);
        EXPECT_EQ(lines.PlotCombo->itemText(0).toStdString(), "Histogram(Probe)");
        EXPECT_EQ(lines.PlotCombo->itemText(1).toStdString(), "Samples");
        return Press(sheet, 1);
    });
    // A fixed share of samples is no range of the temperature sensors.
    EXPECT_EQ(Axis(2)->Maximum(), 60.0);
    // Type 1 is the sensor type of the plot the histogram was made from. Storing the 60 there
    // would give later temperature plots a range that was meant for a share of samples.
    EXPECT_NE(Doc().Settings.ScaleRanges[1].Max, 60.0);
}
