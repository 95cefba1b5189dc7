// The table view: headings, cell texts and colours, row times, the row span and top row,
// plot sync, removal, the unit switch and the refresh timer.
#include "TableFixture.h"

#include "core/CommonHelpers.h"
#include "storage/SensorTypes.h"

#include <QScrollBar>

namespace {

// Exercises the table view from the outside: a test builds plots in the document, shows them,
// changes a setting, size, font or scroll position, and reads the result back from the grid. The
// grid is a fixed window of 60 rows on longer data, so nearly all checks go through
// FillVisibleRows, which picks the top row and rewrites the cells. Plot fields and settings are
// set before the fill that should pick them up. Row numbers are sample numbers, and TotalRows is
// the number of the last row, not a count. With PlotSync on, adding a plot also shifts sample
// numbers to a common start.
constexpr COLORREF RED = MakeRgb(255, 0, 0);
constexpr COLORREF BLUE = MakeRgb(0, 0, 255);
constexpr COLORREF BLACK = MakeRgb(0, 0, 0);

}  // namespace

// The state after SetUp, with no plot added: row number, time and filler columns, and 60 grid rows
// of which 2 are headings, leaving 58 for data.
TEST_F(TableViewTest, EmptyTableHasTheFixedColumnsAndFiller)
{
    EXPECT_EQ(Grid().GetColumnCount(), 3);
    EXPECT_EQ(Grid().ColumnLimit, 3);
    EXPECT_EQ(Grid().GetRowCount(), 60);
    EXPECT_EQ(Grid().GetFixedRowCount(), 2);
    EXPECT_EQ(Grid().GetFixedColumnCount(), 1);
    EXPECT_EQ(Text(1, 1), "Time (Date)");
    EXPECT_EQ(Grid().GetColumnWidth(0), 40);
    EXPECT_EQ(Grid().GetColumnWidth(1), 105);
    EXPECT_EQ(Grid().GetColumnWidth(2), 1200);
    EXPECT_EQ(Grid().GetItemFont(0, 0).family(), "Tahoma");
    EXPECT_EQ(Doc->TableView.data(), View.get());

    // A refill with nothing shown writes nothing and puts the bar at the top row.
    View->FillVisibleRows(5);
    EXPECT_EQ(Row(0, 0), "");
    EXPECT_EQ(Grid().GetScrollPos(), 0);
}

// Row 0 carries the data set's name and row 1 the plot's name with its unit in brackets; the two
// contact plots have an empty unit and get no brackets. Plot i stands in column 2 + i, so the
// fifth plot, index 4, is in column 6.
TEST_F(TableViewTest, HeadingsNameTheDataSetAndTheUnit)
{
    Show(MakePlot("Freezer 3", "Temperature", SENSOR_TEMPERATURE, {21.5f}, {}, 60, "°C"));
    Show(MakePlot("Freezer 3b", "Humidity", SENSOR_HUMIDITY, {45.0f}, {}, 60, "%"));
    Show(MakePlot("Door", "Cradle Contact", SENSOR_CRADLE_CONTACT, {0.0f}));
    Show(MakePlot("Ext", "Ext. Contact", SENSOR_EXTERNAL_CONTACT, {1.0f}));
    Show(MakePlot("Ext", "Current", SENSOR_CURRENT, {4.0f}, {}, 60, "mA"));

    EXPECT_EQ(Text(0, 2), "Freezer 3");
    EXPECT_EQ(Text(1, 2), "Temperature (°C)");
    EXPECT_EQ(Text(0, 3), "Freezer 3b");
    EXPECT_EQ(Text(1, 3), "Humidity (%)");
    EXPECT_EQ(Text(1, 4), "Cradle Contact");
    EXPECT_EQ(Text(1, 5), "Ext. Contact");
    EXPECT_EQ(Text(1, 6), "Current (mA)");
    EXPECT_GE(Grid().GetColumnWidth(6), 70);
    // The filler follows the last plot column and takes no text.
    EXPECT_EQ(Grid().ColumnLimit, 8);
    // Two fixed columns, five plots and the filler make 8, which puts the filler in column 7.
    EXPECT_EQ(Grid().GetColumnCount(), 8);
    EXPECT_EQ(Grid().GetColumnWidth(7), 1200);
    EXPECT_EQ(Row(0, 7), "");
    EXPECT_EQ(View->ShownDataSets[4].Column, 6);
}

TEST_F(TableViewTest, CellTextsAndAlarmColours)
{
    struct Case {
        WORD Type;
        float Value;
        float Low;
        float High;
        const char* Text;
        COLORREF Colour;
    };
    // Each case lists type, value, low level, high level, then the expected text and colour. For
    // measured values, above the high level is red and below the low level is blue: with levels 2
    // and 8, 21.5 is red, 1.25 blue and 5 black. Contacts are coloured when they equal a level,
    // and the cradle contact uses red for its low one.
    const Case cases[] = {
        {SENSOR_TEMPERATURE, 21.5f, 2.0f, 8.0f, "21.50", RED},
        {SENSOR_TEMPERATURE, 5.0f, 2.0f, 8.0f, "5.00", BLACK},
        {SENSOR_TEMPERATURE, 1.25f, 2.0f, 8.0f, "1.25", BLUE},
        {SENSOR_TEMPERATURE, 999999.0f, 2.0f, 8.0f, "999999.00", RED},   // reserved values are numbers here
        {SENSOR_HUMIDITY, 45.0f, 10.0f, 90.0f, "45.0", BLACK},
        {SENSOR_EXTERNAL_TEMPERATURE, 3.0f, 0.0f, 10.0f, "3.00", BLACK},  // external decimals
        {SENSOR_CURRENT, 25.0f, 4.0f, 20.0f, "25.00", RED},
        {SENSOR_CRADLE_CONTACT, 0.0f, 0.0f, 1.0f, "Open", RED},           // red at the low level
        {SENSOR_CRADLE_CONTACT, 1.0f, 0.0f, 1.0f, "Close", BLACK},
        {SENSOR_EXTERNAL_CONTACT, 1.0f, 0.0f, 1.0f, "Close", RED},        // high level red
        {SENSOR_EXTERNAL_CONTACT, 0.0f, 0.0f, 1.0f, "Open", BLUE},        // low level blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Empties the table so that each case lands in column 2 again. Without it the second plot
        // would go to column 3 and the checks would read the first case's cell.
        View->ResetTable(TRUE);
        CDataTreeBranch* plot = MakePlot("Set", "Plot", c.Type, {c.Value});
        // MakePlot sets levels of -1000 and 1000, so the case's own levels must be in place before
        // Show fills and colours the cells.
        plot->LowAlarm = c.Low;
        plot->HighAlarm = c.High;
        Show(plot);
        EXPECT_EQ(Row(0, 2), c.Text);
        EXPECT_EQ(Colour(2, 2), c.Colour);
    }
}

// 30 lies above the high level of 10 and would be red on an ordinary plot; a nonzero
// DewPointSource keeps it black.
TEST_F(TableViewTest, DewPointPlotsAreNeverColoured)
{
    CDataTreeBranch* plot = MakePlot("Set", "Dew Point", SENSOR_USER_DEFINED_FIRST, {30.0f});
    plot->LowAlarm = 0.0f;
    plot->HighAlarm = 10.0f;
    plot->DewPointSource = 1;
    Show(plot);
    EXPECT_EQ(Row(0, 2), "30.00");
    EXPECT_EQ(Colour(2, 2), BLACK);
}

// A row's time is the first plot's start plus the row number times its interval: row 5 at 60
// seconds is 10:00:00 + 300 s = 10:05:00. Ten samples fill rows 0 to 9, so row 10 is the first
// blank one.
TEST_F(TableViewTest, RowNumbersAndTimesFollowTheFirstPlot)
{
    CDataTreeBranch* plot = MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(10));
    plot->StartTime = CPreciseTime(2008, 7, 4, 10, 0, 0, 750);  // taken to whole seconds
    Show(plot);
    EXPECT_EQ(Row(0, 0), "0");
    EXPECT_EQ(Row(5, 0), "5");
    EXPECT_EQ(Row(5, 1), "04-Jul-08 10:05:00");
    // Past the last row everything is blank.
    EXPECT_EQ(Row(10, 0), "");
    EXPECT_EQ(Row(10, 1), "");
    EXPECT_EQ(Row(10, 2), "");

    Doc->Settings.DateFormat = 0;
    // -1 refills at the current top row, which rewrites the time texts in the new date format
    // without scrolling.
    View->FillVisibleRows(-1);
    EXPECT_EQ(Row(5, 1), "04-07-08 10:05:00");
}

// Without plot sync, a row joins samples of equal number, whatever their real time. Sample 5 of
// the 120-second plot falls at 10:10 by its own interval, yet it stands beside 10:05, because the
// time column follows the first plot.
TEST_F(TableViewTest, PlotsOfDifferentIntervalsLineUpBySampleNumber)
{
    const CPreciseTime start(2008, 7, 4, 10, 0, 0);
    Show(MakePlot("A", "Temperature", SENSOR_TEMPERATURE, Ramp(10), start, 60));
    Show(MakePlot("B", "Temperature", SENSOR_TEMPERATURE, Ramp(10, 100.0f), start, 120));
    EXPECT_EQ(Row(5, 1), "04-Jul-08 10:05:00");
    EXPECT_EQ(Row(5, 2), "5.00");
    EXPECT_EQ(Row(5, 3), "105.00");
}

TEST_F(TableViewTest, TopRowIsClampedToTheLastPage)
{
    Show(MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(30)));  // rows 0 to 29
    // Set by hand so that the limits below don't depend on the window's height.
    Grid().RowsPerPage = 20;
    struct Case {
        int Requested;
        int StartTop;
        int Top;
    };
    // The highest top row is 29 - 20 + 1 = 10, so requests for 29 and 25 both end at 10 while 5 is
    // taken as it is. -1 and 30, which is past the last row, keep the top row that was there, here
    // 7. 0 is a real request and moves back to the start.
    const Case cases[] = {{29, 0, 10}, {25, 0, 10}, {5, 0, 5}, {-1, 7, 7}, {30, 7, 7}, {0, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Requested);
        Grid().TopRow = c.StartTop;
        View->FillVisibleRows(c.Requested);
        EXPECT_EQ(Grid().TopRow, c.Top);
        EXPECT_EQ(Grid().GetScrollPos(), c.Top);
        EXPECT_EQ(Row(0, 0), std::to_string(c.Top));
    }
    View->FillVisibleRows(29);
    EXPECT_EQ(Row(0, 0), "10");
    // Top row 10 plus 19 is sample 29, the last; the grid row below it must be cleared.
    EXPECT_EQ(Row(19, 0), "29");
    EXPECT_EQ(Row(20, 0), "");
}

// The span comes from the sample numbers, not from how many samples there are: 51 samples numbered
// 100 to 150 give 150. Row 0 exists too, but this plot has no value for it.
TEST_F(TableViewTest, RowsAreSampleNumbersUpToTheLargestLast)
{
    // A plot over samples 100 to 150 alone: its rows are there, not blank ones.
    CDataTreeBranch* plot = MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(51, 1.0f), {}, 60, "",
                                     Ramp(51, 100.0f));
    Show(plot);
    EXPECT_EQ(View->ComputeRowSpan(), 150);
    EXPECT_EQ(Grid().TotalRows, 150);
    View->FillVisibleRows(100);
    EXPECT_EQ(Grid().TopRow, 100);
    EXPECT_EQ(Row(0, 0), "100");
    EXPECT_EQ(Row(0, 2), "1.00");
    View->FillVisibleRows(0);
    EXPECT_EQ(Row(0, 2), "");
}

TEST_F(TableViewTest, EmptyPlotsAndSingleSamples)
{
    // A plot without samples leaves its column blank; the others are filled.
    Show(MakePlot("A", "Temperature", SENSOR_TEMPERATURE, Ramp(3)));
    // Kept in a variable because the last part shows it again: ResetTable takes a plot off the
    // table but leaves its record in the document's tree.
    CDataTreeBranch* empty = MakePlot("B", "Humidity", SENSOR_HUMIDITY, {}, {}, 60, "%");
    Show(empty);
    EXPECT_EQ(Row(1, 2), "1.00");
    EXPECT_EQ(Row(1, 3), "");
    EXPECT_EQ(View->ComputeRowSpan(), 2);

    // A table of one sample has one row, row 0.
    View->ResetTable(TRUE);
    Show(MakePlot("C", "Temperature", SENSOR_TEMPERATURE, {7.0f}));
    EXPECT_EQ(View->ComputeRowSpan(), 0);
    EXPECT_EQ(Row(0, 0), "0");
    EXPECT_EQ(Row(0, 2), "7.00");
    EXPECT_EQ(Row(1, 0), "");

    // Only empty plots: row span 0 and nothing written.
    View->ResetTable(TRUE);
    Show(empty);
    // A span of 0 also describes a table with one sample, as above. The blank row number is what
    // tells the empty table apart.
    EXPECT_EQ(View->ComputeRowSpan(), 0);
    EXPECT_EQ(Row(0, 0), "");
    EXPECT_EQ(Row(0, 2), "");
}

// Ten sample numbers but three values: the shorter array decides, so the last row is 2 and row 3
// stays blank.
TEST_F(TableViewTest, MismatchedArraysAreReadOnlyAsFarAsBothGo)
{
    CDataTreeBranch* plot = MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(3));
    plot->Times = Ramp(10);  // more sample numbers than values
    Show(plot);
    EXPECT_EQ(View->ComputeRowSpan(), 2);
    EXPECT_EQ(Row(2, 2), "2.00");
    EXPECT_EQ(Row(3, 2), "");
}

// The same plot may be added repeatedly, and each time it takes the next index and a column of its
// own. Once MAX_SHOWN_PLOTS is reached, AddDataSet returns -1 and leaves the count and the columns
// as they were.
TEST_F(TableViewTest, TheHundredAndFirstPlotIsRefused)
{
    CDataTreeBranch* plot = MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(5));
    for (int i = 0; i < CTableView::MAX_SHOWN_PLOTS; ++i)
        ASSERT_EQ(View->AddDataSet(plot, TRUE), i);
    const int columns = Grid().GetColumnCount();
    EXPECT_EQ(View->AddDataSet(plot, TRUE), -1);
    EXPECT_EQ(View->ShownDataSetCount, CTableView::MAX_SHOWN_PLOTS);
    EXPECT_EQ(Grid().GetColumnCount(), columns);
    EXPECT_EQ(Grid().ColumnLimit, columns);
    EXPECT_EQ(View->AddDataSet(nullptr, TRUE), -1);
}

// The unit switch must rewrite headings and cells while keeping the scroll position. Row 500 is a
// valid top row for 600 samples, since even a full page of 58 rows allows tops up to 599 - 58 + 1
// = 542. The third plot shows that the other temperature type is converted as well.
TEST_F(TableViewTest, UnitSwitchReformatsTemperatureColumnsOnly)
{
    Show(MakePlot("A", "Temperature", SENSOR_TEMPERATURE, Ramp(600)));
    Show(MakePlot("A", "Humidity", SENSOR_HUMIDITY, Ramp(600), {}, 60, "%"));
    Show(MakePlot("A", "Ext", SENSOR_TEMPERATURE_MINUS10_10, Ramp(600)));
    View->FillVisibleRows(500);

    Doc->Settings.Celsius = 0;
    View->SetTemperatureUnit(FALSE);
    EXPECT_EQ(Text(1, 2), "Temperature (°F)");
    EXPECT_EQ(Text(1, 3), "Humidity (%)");
    EXPECT_EQ(Text(1, 4), "Ext (°F)");
    EXPECT_EQ(Grid().TopRow, 500);
    // 500 °C gives 932.00. The factor is the float 1.8 widened to double, which is not exactly
    // 1.8; a different precision could round differently at the last decimal.
    EXPECT_EQ(Row(0, 2), FormatFixed(500.0 * static_cast<double>(1.8f) + 32.0, 2));
    EXPECT_EQ(Row(0, 3), "500.0");
    EXPECT_EQ(Row(0, 4), FormatFixed(500.0 * static_cast<double>(1.8f) + 32.0, 2));

    Doc->Settings.Celsius = 1;
    View->SetTemperatureUnit(TRUE);
    EXPECT_EQ(Text(1, 2), "Temperature (°C)");
    EXPECT_EQ(Row(0, 2), "500.00");
}

// Removing the middle plot closes the gap: the third plot moves from index 2 to 1 and from column
// 4 to 3, with its headings and unit. Five columns remain: two fixed, two plots and the filler.
TEST_F(TableViewTest, RemovingAPlotKeepsTheOthersInOrder)
{
    Doc->Settings.Celsius = 0;
    CDataTreeBranch* a = MakePlot("A", "T1", SENSOR_TEMPERATURE, Ramp(5));
    CDataTreeBranch* b = MakePlot("B", "T2", SENSOR_TEMPERATURE, Ramp(5));
    CDataTreeBranch* c = MakePlot("C", "T3", SENSOR_TEMPERATURE, Ramp(5));
    View->AddDataSet(a, FALSE);
    View->AddDataSet(b, FALSE);
    View->AddDataSet(c, FALSE);
    View->RemoveDataSet(b);
    ASSERT_EQ(View->ShownDataSetCount, 2);
    EXPECT_EQ(View->ShownDataSets[0].Branch, a);
    EXPECT_EQ(View->ShownDataSets[1].Branch, c);
    EXPECT_EQ(View->ShownDataSets[1].Column, 3);
    EXPECT_EQ(Text(0, 3), "C");
    EXPECT_EQ(Text(1, 2), "T1 (°F)");
    EXPECT_EQ(Text(1, 3), "T3 (°F)");
    EXPECT_EQ(Grid().GetColumnCount(), 5);

    // The record can go now: nothing in the table refers to it.
    Doc->DataTree.RemoveBranch(b);
    View->FillVisibleRows(0);
    EXPECT_EQ(Row(1, 3), FormatFixed(1.0 * static_cast<double>(1.8f) + 32.0, 2));
}

// Every text the table shows fits its column, whatever the font, the date format, the unit
// and the decimals; no column is narrower than the layout's 40, 105 and 70 pixels.
TEST_F(TableViewTest, ColumnsHoldTheirWidestTextOnAnyFont)
{
    // The plots are chosen for width: a long data set name, a six-digit value, a long heading and
    // a long contact text. The 120 humidity samples also let the last step start at row 60 without
    // being clamped.
    Show(MakePlot("Cold room 4, north wall", "Temperature", SENSOR_TEMPERATURE, {-18.25f, 999999.0f, 4.0f},
                  CPreciseTime(2026, 12, 18, 8, 0, 0), 600));
    Show(MakePlot("Cold room 4", "Relative humidity", SENSOR_HUMIDITY, Ramp(120, 40.0f), {}, 600, "%RH"));
    CDataTreeBranch* door = MakePlot("Dock", "Door", SENSOR_CRADLE_CONTACT, {0.0f, 1.0f});
    // Changed before the plot is shown, so that the fill measures the long text; the door's second
    // sample, 1, displays it.
    Doc->Settings.SensorTypes[SENSOR_CRADLE_CONTACT].CloseText = "Closed and locked";
    Show(door);
    Show(MakePlot("Dock", "pH", SENSOR_PH, {7.0f}, {}, 60, ""));

    auto expectNothingCut = [&](const char* what) {
        SCOPED_TRACE(what);
        // Read anew on each call, because the last step changes the grid's font.
        const QFontMetrics metrics(Grid().font());
        const int minimum[] = {CTableView::ROW_NUMBER_WIDTH, CTableView::TIME_COLUMN_WIDTH};
        // Stops at the last plot column, leaving out the filler, which has a fixed width and no
        // text.
        const int lastColumn = View->ShownDataSets[View->ShownDataSetCount - 1].Column;
        for (int column = 0; column <= lastColumn; ++column) {
            const int width = Grid().GetColumnWidth(column);
            EXPECT_GE(width, column < 2 ? minimum[column] : CTableView::PLOT_COLUMN_WIDTH) << "column " << column;
            // Starts at row 0, so the two heading rows are measured along with the data.
            for (int row = 0; row < CTableView::GRID_ROWS; ++row) {
                const QString text = QString::fromStdString(Text(row, column));
                EXPECT_LE(metrics.horizontalAdvance(text) + 2 * GRID_CELL_MARGIN, width)
                    << "row " << row << " column " << column << ": " << text.toStdString();
            }
        }
    };

    for (short format = 0; format <= 4; ++format) {
        Doc->Settings.DateFormat = format;
        View->FillVisibleRows(0);
        expectNothingCut(("date format " + std::to_string(format)).c_str());
    }
    // Makes the widest number wider still: 999999 °C is about 1800030 °F, and four decimals bring
    // it to 12 characters against 9 for 999999.00.
    Doc->Settings.TemperatureDecimals = 4;
    Doc->Settings.Celsius = 0;
    View->SetTemperatureUnit(FALSE);
    expectNothingCut("Fahrenheit, 4 decimals");

    QFont large("DejaVu Serif", 17);
    large.setBold(true);
    Grid().SetGridFont(large);
    // The refill after the font change is what fits the columns to the new font.
    View->FillVisibleRows(60);  // rows 60 on: three-digit row numbers
    expectNothingCut("a large font");
}

// Turns plot sync on for the tests below. The base SetUp must run first because it creates the
// document, and the setting must be on before a plot is added, since adding is what aligns.
class TablePlotSyncTest : public TableViewTest {
protected:
    void SetUp() override
    {
        TableViewTest::SetUp();
        Doc->Settings.PlotSync = 1;
    }
};

// The later plot starts 60 s after the earlier one, which is one step of its interval, so its
// sample numbers move from 0..4 to 1..5 and its start becomes the common one. Times then holds the
// shifted numbers, while TimesOverride and UnalignedStartTime keep the plot's own values for the
// way back.
TEST_F(TablePlotSyncTest, PlotsOfDifferentStartsAreAlignedAndRestored)
{
    CDataTreeBranch* early = MakePlot("A", "T1", SENSOR_TEMPERATURE, Ramp(5), CPreciseTime(2008, 7, 4, 10, 0, 0), 60);
    CDataTreeBranch* late =
        MakePlot("B", "T2", SENSOR_TEMPERATURE, Ramp(5, 50.0f), CPreciseTime(2008, 7, 4, 10, 1, 0), 60);
    Show(late);  // shown first: the later plot gets shifted, the time column starts at the earlier start
    Show(early);

    ASSERT_TRUE(late->TimesOverride.has_value());
    EXPECT_FALSE(early->TimesOverride.has_value());
    EXPECT_EQ(late->StartTime, early->StartTime);
    EXPECT_EQ(late->UnalignedStartTime, CPreciseTime(2008, 7, 4, 10, 1, 0));
    EXPECT_EQ(*late->Times, Ramp(5, 1.0f));
    EXPECT_EQ(*late->TimesOverride, Ramp(5));

    EXPECT_EQ(Row(0, 1), "04-Jul-08 10:00:00");
    EXPECT_EQ(Row(0, 2), "");       // the later plot has nothing in row 0
    EXPECT_EQ(Row(1, 2), "50.00");  // its first sample
    EXPECT_EQ(Row(0, 3), "0.00");
    // The shifted plot ends at sample 5, one row beyond the earlier plot's last sample, 4.
    EXPECT_EQ(View->ComputeRowSpan(), 5);

    // Adding again keeps the alignment as it is.
    View->AlignDataSetTimes();
    // The shift is worked out from the plot's own start and times, so a second pass doesn't add
    // up; if it did, the numbers would now be 2 to 6.
    EXPECT_EQ(*late->Times, Ramp(5, 1.0f));

    View->RestoreOriginalTimes();
    EXPECT_FALSE(late->TimesOverride.has_value());
    EXPECT_EQ(late->StartTime, CPreciseTime(2008, 7, 4, 10, 1, 0));
    EXPECT_EQ(*late->Times, Ramp(5));
    EXPECT_EQ(early->StartTime, CPreciseTime(2008, 7, 4, 10, 0, 0));
    EXPECT_EQ(*early->Times, Ramp(5));
}

// The common start is the earliest one, and each plot moves by its gap in seconds divided by its
// own interval. An interval of 0 can't be divided by, so that plot's numbers stay, but it still
// takes the common start and keeps a saved copy to be restored from.
TEST_F(TablePlotSyncTest, ShiftIsCountedInEachPlotsOwnInterval)
{
    CDataTreeBranch* early = MakePlot("A", "T1", SENSOR_TEMPERATURE, Ramp(5), CPreciseTime(2008, 7, 4, 10, 0, 0), 60);
    CDataTreeBranch* late = MakePlot("B", "T2", SENSOR_TEMPERATURE, Ramp(5), CPreciseTime(2008, 7, 4, 10, 10, 0), 120);
    CDataTreeBranch* noInterval =
        MakePlot("C", "T3", SENSOR_TEMPERATURE, Ramp(5), CPreciseTime(2008, 7, 4, 10, 5, 0), 0);
    Show(early);
    Show(late);
    Show(noInterval);
    EXPECT_EQ(*late->Times, Ramp(5, 5.0f));    // 600 s / 120 s
    EXPECT_EQ(*noInterval->Times, Ramp(5));    // interval 0: no shift
    EXPECT_TRUE(noInterval->TimesOverride.has_value());
    EXPECT_EQ(noInterval->StartTime, early->StartTime);
}

TEST_F(TablePlotSyncTest, SameStartsShiftNothingAndPutSavedCopiesBack)
{
    const CPreciseTime start(2008, 7, 4, 10, 0, 0);
    CDataTreeBranch* a = MakePlot("A", "T1", SENSOR_TEMPERATURE, Ramp(5), start, 60);
    CDataTreeBranch* b = MakePlot("B", "T2", SENSOR_TEMPERATURE, Ramp(5), start, 60);
    Show(a);
    Show(b);
    EXPECT_FALSE(a->TimesOverride.has_value());
    EXPECT_FALSE(b->TimesOverride.has_value());

    // A plot aligned earlier whose partners now all share its own start is put back.
    b->TimesOverride = *b->Times;
    // Together with the saved times, this builds the state of an aligned plot by hand: its own
    // start of 10:00 is kept aside, the start in use is 9:00, and the numbers are 3600 / 60 = 60
    // steps higher.
    b->UnalignedStartTime = start;
    b->StartTime = CPreciseTime(2008, 7, 4, 9, 0, 0);
    *b->Times = Ramp(5, 60.0f);
    // The saved start has to be compared, not the one in use: 10:00 equals the other plot's start,
    // so nothing needs a shift and the plot's own values come back.
    View->AlignDataSetTimes();
    EXPECT_FALSE(b->TimesOverride.has_value());
    EXPECT_EQ(b->StartTime, start);
    EXPECT_EQ(*b->Times, Ramp(5));
}

TEST_F(TablePlotSyncTest, ResetAndRemoveGiveTheOwnTimesBack)
{
    CDataTreeBranch* early = MakePlot("A", "T1", SENSOR_TEMPERATURE, Ramp(5), CPreciseTime(2008, 7, 4, 10, 0, 0), 60);
    CDataTreeBranch* late = MakePlot("B", "T2", SENSOR_TEMPERATURE, Ramp(5), CPreciseTime(2008, 7, 4, 10, 2, 0), 60);
    Show(early);
    Show(late);
    ASSERT_TRUE(late->TimesOverride.has_value());
    // The later plot is now alone, with nothing to align to, so it must get its own times back
    // although it wasn't the one removed.
    View->RemoveDataSet(early);
    EXPECT_FALSE(late->TimesOverride.has_value());
    EXPECT_EQ(*late->Times, Ramp(5));
    EXPECT_EQ(late->StartTime, CPreciseTime(2008, 7, 4, 10, 2, 0));

    Show(early);
    ASSERT_TRUE(late->TimesOverride.has_value());
    // Showing the earlier plot again aligned the pair once more. A reset must undo that before it
    // lets go of the plots, because their records live on in the document.
    View->ResetTable(TRUE);
    EXPECT_FALSE(late->TimesOverride.has_value());
    EXPECT_EQ(*late->Times, Ramp(5));
    EXPECT_EQ(View->ShownDataSetCount, 0);
}

TEST_F(TableViewTest, RefreshTimerRefillsWhileADownloadIsBuilt)
{
    CDataTreeBranch* plot = MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(5));
    Show(plot);
    View->StartRefreshTimer();
    EXPECT_TRUE(View->RefreshTimerRunning);
    EXPECT_TRUE(View->IsTimerArmed(TIMER_TABLE_REFRESH));

    // The plot grows; each tick takes the new rows in.
    plot->Times = Ramp(50);
    plot->Values = Ramp(50);
    // The new samples don't show until a refill; 4 is still the last row of the first five.
    EXPECT_EQ(Grid().TotalRows, 4);
    Clock.Advance(TABLE_REFRESH_MS);
    EXPECT_EQ(Grid().TotalRows, 49);

    plot->Times = Ramp(60);
    plot->Values = Ramp(60);
    // The clock hasn't moved since the arrays grew, so the 59 below can come only from the refill
    // made on stopping.
    View->StopRefreshTimer();  // a last refill
    EXPECT_EQ(Grid().TotalRows, 59);
    EXPECT_FALSE(View->RefreshTimerRunning);
    EXPECT_FALSE(View->IsTimerArmed(TIMER_TABLE_REFRESH));
    EXPECT_TRUE(Prompts.Messages().empty());
}

// When the timer can't be set, the user gets one message and the running flag stays false.
// Stopping afterwards must be harmless.
TEST_F(TableViewTest, RefreshTimerFailureIsReported)
{
    Clock.FailSetTimer(TIMER_TABLE_REFRESH);
    View->StartRefreshTimer();
    EXPECT_FALSE(View->RefreshTimerRunning);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{"SetTimer failed"});
    View->StopRefreshTimer();
    EXPECT_FALSE(View->RefreshTimerRunning);
}

// The grid only reports where the user wants to go; the view answers with a refill that sets the
// top row and the bar. With rows 0 to 100 and 20 to a page, the last top row is 100 - 20 + 1 = 81,
// which is also the end of the bar's range.
TEST_F(TableViewTest, GridReportsScrollTheTable)
{
    Show(MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(101)));  // rows 0 to 100
    Grid().RowsPerPage = 20;
    View->FillVisibleRows(0);
    int minimum = -1, maximum = -1;
    Grid().GetScrollRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 81);

    Grid().OnVScroll(GRID_SCROLL_PAGE_DOWN);
    EXPECT_EQ(Grid().TopRow, 20);
    Grid().OnVScroll(GRID_SCROLL_LINE_DOWN);
    EXPECT_EQ(Grid().TopRow, 21);
    EXPECT_EQ(Row(0, 0), "21");
    // Dragging the box to the end shows rows 81 to 100.
    Grid().ReportScrollBar()->setSliderDown(true);
    Grid().ReportScrollBar()->setSliderPosition(81);
    Grid().ReportScrollBar()->setSliderDown(false);
    EXPECT_EQ(Grid().TopRow, 81);
    EXPECT_EQ(Row(19, 0), "100");
    // Page down at the end reports the last row; the view keeps the last page.
    Grid().OnVScroll(GRID_SCROLL_PAGE_DOWN);
    EXPECT_EQ(Grid().TopRow, 81);
    EXPECT_EQ(Grid().GetScrollPos(), 81);
}

// The call names a plot by its Id and is ignored unless the table shows that plot; Id + 1 belongs
// to none here. For a shown plot, the sample number becomes the top row.
TEST_F(TableViewTest, CursorScrollsTheTableToItsSample)
{
    CDataTreeBranch* plot = MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(200));
    Show(plot);
    Grid().RowsPerPage = 20;
    View->ScrollToRowIfShown(plot->Id + 1, 50);  // not shown
    EXPECT_EQ(Grid().TopRow, 0);
    View->ScrollToRowIfShown(plot->Id, 50);
    EXPECT_EQ(Grid().TopRow, 50);
    EXPECT_EQ(Row(0, 2), "50.00");
}

TEST_F(TableViewTest, AFillShowsTheFirstColumnsInAnInactiveWindowUnlessTheUserScrolledSideways)
{
    // The table in a narrow pane of a window that is not the active one.
    View->resize(260, 400);
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    // The case depends on the table's window being inactive, so the test stops here if another
    // window couldn't take over.
    ASSERT_FALSE(View->isActiveWindow());
    QScrollBar* sideways = Grid().horizontalScrollBar();

    // Each new column scrolls into view as it is added; the fill brings the time back.
    for (const char* name : {"Temperature", "Humidity", "Probe"})
        Show(MakePlot("Set", name, SENSOR_TEMPERATURE, Ramp(30)));
    QApplication::processEvents();
    EXPECT_EQ(sideways->value(), 0);
    EXPECT_TRUE(Grid().IsCellVisible(CTableView::HEADING_ROWS, 1));

    // Scrolled by the user, a refill (the graph's cursor, a refresh) leaves it there.
    sideways->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int scrolled = sideways->value();
    ASSERT_GT(scrolled, 0);
    View->FillVisibleRows(5);
    EXPECT_EQ(sideways->value(), scrolled);

    // A column added by the program: the first columns again.
    Show(MakePlot("Set", "Door", SENSOR_CRADLE_CONTACT, {0, 1, 0}));
    EXPECT_EQ(sideways->value(), 0);
}

// The page size follows the window's height but can't exceed the grid's data rows, however tall
// the window gets.
TEST_F(TableViewTest, ResizeSetsRowsPerPageFromTheWindow)
{
    Show(MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(500)));
    View->resize(700, 300);
    QApplication::processEvents();
    const int small = Grid().RowsPerPage;
    View->resize(700, 600);
    QApplication::processEvents();
    const int large = Grid().RowsPerPage;
    EXPECT_GT(small, 0);
    EXPECT_GT(large, small);
    EXPECT_LE(large, CTableView::GRID_ROWS - CTableView::HEADING_ROWS);
    // Each of those rows is wholly in view.
    EXPECT_TRUE(Grid().IsRowVisible(CTableView::HEADING_ROWS + large - 1));
}

// The cost of painting must depend on the page, not on the data. The counting model sits between
// the grid and its own model and notes each row asked for, with eight plots of 52000 samples
// behind it.
TEST_F(TableViewTest, OnlyTheRowsOnScreenAreAskedFor)
{
    CountingModel counting;
    counting.setSourceModel(Grid().GridModel());
    Grid().setModel(&counting);
    for (int i = 0; i < 8; ++i)
        Show(MakePlot("Set", "Temperature", SENSOR_TEMPERATURE, Ramp(52000)));
    View->resize(700, 400);
    QApplication::processEvents();
    const int perPage = Grid().RowsPerPage;
    ASSERT_GT(perPage, 0);

    // Visits six tops from 0 to 49865, all below the last allowed one, so none is clamped. The
    // record is cleared each time, leaving only this stop's requests.
    for (int top = 0; top < 52000; top += 9973) {
        counting.Forget();
        View->FillVisibleRows(top);
        // repaint paints at once, so the requests are recorded before the check.
        Grid().viewport()->repaint();
        ASSERT_FALSE(counting.RowsAsked.empty());
        // The heading rows, the page and a row that is partly in view, no more.
        EXPECT_LE(*counting.RowsAsked.rbegin(), CTableView::HEADING_ROWS + perPage);
        EXPECT_EQ(Row(0, 0), std::to_string(Grid().TopRow));
    }
    // The counting model ends with this test body, while the grid lives until TearDown, so the
    // grid gets its own model back first.
    Grid().setModel(Grid().GridModel());
}
