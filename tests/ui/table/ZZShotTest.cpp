/*
 * Fills a table view with three data sets, two sharing a first label, and saves its rendering as
 * an image.
 */
#include "TableFixture.h"
TEST_F(TableViewTest, ZZShot)
{
    Doc->Settings.PlotSync = 0;
    auto* a = MakePlot("Freezer 3", "Temperature", 1, Ramp(200, 0.5f), CPreciseTime(2008,7,4,10,0,0), 60, "°C");
    a->LowAlarm = 2; a->HighAlarm = 8;
    View->AddDataSet(a, TRUE);
    View->AddDataSet(MakePlot("Freezer 3", "Humidity", 2, Ramp(200, 30.0f), CPreciseTime(2008,7,4,10,0,0), 60, "%"), TRUE);
    View->AddDataSet(MakePlot("Door", "Cradle Contact", 3, std::vector<float>(200, 1.0f)), TRUE);
    View->FillVisibleRows(3);
    Grid().SetFocusCell(4, 2);
    // Qt's save creates no directories and reports failure only by returning false, so /tmp/exp
    // must already exist.
    View->grab().save("/tmp/exp/table.png");
}
