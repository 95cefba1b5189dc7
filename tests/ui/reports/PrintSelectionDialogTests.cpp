// "Print options": the range offered from the graph's first plot and time axis, the
// corrections of From and To, the controls that Graph and Table switch, and the rows that
// Print hands back.
#include "app/DataFixture.h"

#include "reports/PrintSelectionDialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

// The time of sample 0. With one sample a minute, a row number is the number of minutes after this
// time.
const CPreciseTime TEN(2008, 7, 4, 10, 0, 0);

class PrintSelection : public DataProgram {
protected:
    void SetUp() override
    {
        DataProgram::SetUp();
        ASSERT_TRUE(Start());
        // Samples 0 to 120 of a recording that starts at 10:00, one a minute.
        ASSERT_NE(ShowRecording("Fridge", TEN, 60, {Channel(121)}), nullptr);
        ASSERT_EQ(Graph().PlotCount, 1);
        // The axis runs in minutes from the start of the recording, so 0 to 120 is 10:00 to 12:00,
        // and the 121 samples include both ends.
        Graph().SetAxisRange(1, 0.0, 120.0);
        Dialog.SetGraphView(&Graph());
        // Called directly instead of showing the dialog. The graph view has to be set before this,
        // because the offered range is taken from it.
        Dialog.OnInitDialog();
    }

    static PlotSpec Channel(int samples)
    {
        PlotSpec channel;
        // Only the number of samples matters to these tests, so they all share one value.
        channel.Values = std::vector<float>(static_cast<std::size_t>(samples), 5.0f);
        return channel;
    }

    void SetFrom(int hour, int minute)
    {
        // setTime raises the same signal as an edit by the user, so the dialog corrects the entry
        // before the test reads it back.
        Dialog.FromTimeEdit->setTime(QTime(hour, minute, 0));   // the picker's change notification
    }
    void SetTo(int hour, int minute) { Dialog.ToTimeEdit->setTime(QTime(hour, minute, 0)); }

    CPrintSelectionDialog Dialog;
};

}  // namespace

TEST_F(PrintSelection, OpensOnTheTableWithAllDataAndTheGraphsRange)
{
    EXPECT_EQ(Dialog.windowTitle(), "Print options");
    EXPECT_TRUE(Dialog.TableButton->isChecked());
    EXPECT_FALSE(Dialog.GraphButton->isChecked());
    EXPECT_TRUE(Dialog.AllDataBox->isChecked());
    EXPECT_FALSE(Dialog.FromDate->isEnabled());
    EXPECT_FALSE(Dialog.ToTimeEdit->isEnabled());
    EXPECT_TRUE(Dialog.FromTime() == TEN);
    EXPECT_TRUE(Dialog.ToTime() == CPreciseTime(2008, 7, 4, 12, 0, 0));

    Dialog.OnPrint();
    EXPECT_EQ(Dialog.result(), IDOK);
    EXPECT_TRUE(Dialog.PrintTable);
    EXPECT_TRUE(Dialog.AllRows);
    // With AllRows set the indexes stay 0, so a caller has to look at AllRows before using them.
    EXPECT_EQ(Dialog.FirstIndex, 0);
    EXPECT_EQ(Dialog.LastIndex, 0);
}

TEST_F(PrintSelection, ARangeGivesItsRowsAndTheFirstSampleAloneIsOneRow)
{
    Dialog.AllDataBox->click();
    EXPECT_TRUE(Dialog.FromTimeEdit->isEnabled());
    SetFrom(10, 30);
    SetTo(11, 0);
    Dialog.OnPrint();
    EXPECT_FALSE(Dialog.AllRows);
    // 10:30 and 11:00 are 30 and 60 minutes after the first sample. Both rows belong to the range.
    EXPECT_EQ(Dialog.FirstIndex, 30);
    EXPECT_EQ(Dialog.LastIndex, 60);

    // From = To = the first sample: row 0 alone, not every row.
    SetFrom(10, 0);
    // From has to be lowered first. With From still at 10:30, a To of 10:00 would be moved up to
    // 10:30.
    SetTo(10, 0);
    Dialog.OnPrint();
    EXPECT_FALSE(Dialog.AllRows);
    EXPECT_EQ(Dialog.FirstIndex, 0);
    EXPECT_EQ(Dialog.LastIndex, 0);
}

TEST_F(PrintSelection, FromAndToAreKeptInsideTheAxisAndInOrder)
{
    Dialog.AllDataBox->click();
    SetFrom(9, 0);
    EXPECT_TRUE(Dialog.FromTime() == TEN);
    SetTo(12, 30);
    EXPECT_TRUE(Dialog.ToTime() == CPreciseTime(2008, 7, 4, 12, 0, 0));
    SetFrom(10, 45);
    // The field being edited gives way: a To before From becomes equal to From, 10:45, and below a
    // From after To becomes equal to To.
    SetTo(10, 15);
    EXPECT_TRUE(Dialog.ToTime() == CPreciseTime(2008, 7, 4, 10, 45, 0));
    SetFrom(11, 0);
    EXPECT_TRUE(Dialog.FromTime() == CPreciseTime(2008, 7, 4, 10, 45, 0));
}

TEST_F(PrintSelection, GraphDisablesTheRangeAndTableBringsItBack)
{
    Dialog.GraphButton->click();
    EXPECT_FALSE(Dialog.PrintTable);
    EXPECT_FALSE(Dialog.TableButton->isChecked());
    EXPECT_FALSE(Dialog.AllDataBox->isEnabled());
    EXPECT_FALSE(Dialog.FromDate->isEnabled());

    Dialog.TableButton->click();
    EXPECT_TRUE(Dialog.PrintTable);
    EXPECT_TRUE(Dialog.AllDataBox->isEnabled());
    EXPECT_FALSE(Dialog.FromDate->isEnabled());  // the box is still ticked
    Dialog.AllDataBox->click();
    // Now with the box unticked: going to Graph and back must enable the range again, where the
    // earlier round left it disabled.
    Dialog.GraphButton->click();
    Dialog.TableButton->click();
    EXPECT_TRUE(Dialog.FromDate->isEnabled());
    EXPECT_TRUE(Dialog.ToTimeEdit->isEnabled());
}

// Tests the row calculation alone, without a dialog, always against a recording that starts at
// 10:00.
TEST(PrintRows, WholeSecondsOverTheIntervalTruncated)
{
    struct Case {
        CPreciseTime From;
        CPreciseTime To;
        WORD Interval;
        int First;
        int Last;
        BYTE All;
    };
    // Row = whole seconds since the start divided by the interval. 10:01:30 is 90 s, 90 / 60 gives
    // row 1; 10:02:59 is 179 s, row 2. A time before the start gives a negative row, -60 / 60 =
    // -1. In the last case 20 and 48 hours are 72000 and 172800 s, so 36000 s gives rows 2 and 4.
    const Case cases[] = {
        {CPreciseTime(2008, 7, 4, 10, 1, 30), CPreciseTime(2008, 7, 4, 10, 2, 59), 60, 1, 2, FALSE},
        {CPreciseTime(2008, 7, 4, 10, 30, 0), CPreciseTime(2008, 7, 4, 11, 0, 0), 60, 30, 60, FALSE},
        {CPreciseTime(2008, 7, 4, 9, 59, 0), CPreciseTime(2008, 7, 4, 10, 0, 0), 60, -1, 0, FALSE},
        {CPreciseTime(2008, 7, 4, 10, 30, 0), CPreciseTime(2008, 7, 4, 11, 0, 0), 0, 0, 0, TRUE},  // no interval
        // An interval beyond 32767 s (ten hours) still gives the range's rows.
        {CPreciseTime(2008, 7, 5, 6, 0, 0), CPreciseTime(2008, 7, 6, 10, 0, 0), 36000, 2, 4, FALSE},
    };
    for (const Case& c : cases) {
        // 99 is not expected in any case, so an output that the function leaves unset makes the
        // comparison fail.
        int first = 99;
        int last = 99;
        BYTE all = 99;
        ComputePrintRows(TEN, c.Interval, c.From, c.To, &first, &last, &all);
        EXPECT_EQ(first, c.First);
        EXPECT_EQ(last, c.Last);
        EXPECT_EQ(all, c.All);
    }
}
