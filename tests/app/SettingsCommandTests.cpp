// The document's settings commands with their dialogs: display properties, export file
// settings, time zone settings and the reset of a recording's start, which saves and
// reloads the file just written.
#include "DataFixture.h"
#include "DialogFixture.h"

#include "app/CommandIds.h"
#include "platform/Locale.h"
#include "platform/qt/ModalRunner.h"
#include "table/grid/GridCtrl.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

// The span takes days, hours, minutes and seconds. Negative hours move the time back, as the time
// zone tests need.
CPreciseTime PlusHours(const CPreciseTime& t, int hours)
{
    return t + CPreciseTimeSpan(0, hours, 0, 0);
}

// The start the file holds for its first data set, read as the program reads it.
CPreciseTime StartInFile(const std::string& path)
{
    // Loads into a tree and settings of its own, so reading the file back does not touch the
    // document's data.
    CDataTreeList tree;
    CDataTreeSink sink(tree);
    CSettings settings;
    CCorvantaFile file(sink, settings);
    // A file that fails to load or holds no data set gives a default time, which then fails the
    // comparison with the expected start.
    if (!file.Load(path, FALSE) || tree.GetCount() == 0)
        return CPreciseTime();
    return tree.GetAt(0)->StartTime;
}

// Ties the override to a scope: the destructor also runs when an ASSERT leaves the test early, so
// one test's decimal sign does not carry over into the next.
struct LocaleScope {
    explicit LocaleScope(const std::string& decimal) { SetLocaleOverride(decimal); }
    ~LocaleScope() { SetLocaleOverride(""); }
};

}  // namespace

class SettingsCommands : public DataProgram {
protected:
    // Rows and columns are those of the grid itself: the first sample stands in row 2, its time in
    // column 1, and the plots follow from column 2 on.
    std::string Cell(int gridRow, int column) { return Table().Grid->GetItemText(gridRow, column); }

    // Counts .cvd files directly in the data folder. With the error code overload, a folder that
    // cannot be opened gives an empty range and so a count of 0 instead of an exception.
    int CountDataFiles()
    {
        std::error_code error;
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder(), error))
            count += entry.path().extension() == ".cvd" ? 1 : 0;
        return count;
    }

    // A recording of a temperature and a humidity plot, shown on the graph and in the table.
    CDataTreeBranch* ShowFridge(const CPreciseTime& start)
    {
        // Humidity gets values of its own, so its column can be told from the temperature column:
        // 40 against 4 in the first row.
        CDataTreeBranch* set =
            AddRecording("Fridge", start, 60, {PlotSpec{"Temperature", 1}, PlotSpec{"Humidity", 2, {40, 41, 42, 43}}});
        // A double click on a data set puts its plots on the graph, and the table follows. Without
        // it the cells read by the tests would have nothing to show.
        Map().OnDoubleClick(set->Id);
        return set;
    }
};

// ---------------------------------------------------------------------------- display properties

TEST_F(SettingsCommands, DisplayPropertiesAreStoredSavedAndShown)
{
    ASSERT_TRUE(Start());
    ShowFridge(March5());
    // The starting point is date format 2 with two temperature decimals. The cancelled run must
    // leave exactly this, and the accepted one must change it.
    ASSERT_EQ(Cell(2, 1), "05-Mar-08 14:30:00");
    ASSERT_EQ(Cell(2, 2), "4.00");

    // Cancel: nothing changes, whatever was touched.
    {
        // The block ends this handler's scope before the next one is installed. Button 2 is Cancel
        // and button 1 is OK in these dialogs.
        CModalHandlerScope handler([](QDialog& dialog) {
            Control<QLineEdit>(dialog, 4938)->setText("0");
            Control<QRadioButton>(dialog, 4947)->click();
            return Press(dialog, 2);
        });
        Doc().OnCommand(ID_FILE_DISPLAY_PROPERTIES);
        EXPECT_EQ(Doc().Settings.DateFormat, 2);
        EXPECT_EQ(Doc().Settings.TemperatureDecimals, 2);
        EXPECT_EQ(Cell(2, 1), "05-Mar-08 14:30:00");
    }

    std::vector<std::string> shown;
    CModalHandlerScope handler([&](QDialog& dialog) {
        // The three edits hold the temperature, humidity and external decimals, in that order, and
        // are read before anything is typed, so they show the stored values.
        for (int id : {4938, 4939, 4940})
            shown.push_back(Control<QLineEdit>(dialog, id)->text().toStdString());
        EXPECT_TRUE(Control<QRadioButton>(dialog, 4946)->isChecked());
        Control<QLineEdit>(dialog, 4938)->setText("1");
        // 9 is above the limit of 4 and is clamped by OK, which is why the humidity setting
        // becomes 4 and its cell reads 40.0000.
        Control<QLineEdit>(dialog, 4939)->setText("9");
        // The date buttons are numbered from 4944 in the order of the formats, so this one selects
        // format 0.
        Control<QRadioButton>(dialog, 4944)->click();
        return Press(dialog, 1);
    });
    Doc().OnCommand(ID_FILE_DISPLAY_PROPERTIES);
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "2"}));
    EXPECT_EQ(Doc().Settings.TemperatureDecimals, 1);
    EXPECT_EQ(Doc().Settings.HumidityDecimals, 4);
    EXPECT_EQ(Doc().Settings.ExternalDecimals, 2);
    EXPECT_EQ(Doc().Settings.DateFormat, 0);
    // A newly built settings object reads what was stored, which proves that OK saved the values
    // and did not only change the document's copy.
    const CSettings saved;
    EXPECT_EQ(saved.TemperatureDecimals, 1);
    EXPECT_EQ(saved.HumidityDecimals, 4);
    EXPECT_EQ(saved.DateFormat, 0);
    // The one chosen format is kept in two notations: the plain one for export, and one whose
    // separators are quoted as literal text.
    EXPECT_EQ(Doc().ExportDateFormat, "dd-mm-yy");
    EXPECT_EQ(Doc().DateFormatPattern, "dd\"-\"mm\"-\"yy");
    EXPECT_EQ(Graph().TemperatureDecimals, 1);
    EXPECT_EQ(Graph().HumidityDecimals, 4);
    // The table shows the new format and decimals at once.
    EXPECT_EQ(Cell(2, 1), "05-03-08 14:30:00");
    EXPECT_EQ(Cell(2, 2), "4.0");
    EXPECT_EQ(Cell(2, 3), "40.0000");
}

// ---------------------------------------------------------------------------- export settings

TEST_F(SettingsCommands, ExportSettingsChooseTheSeparators)
{
    // Must be in force before the separators are worked out. With a decimal comma the list
    // separator is a semicolon, since a comma could not serve as both.
    LocaleScope comma(",");
    ASSERT_TRUE(Start());
    Doc().ApplyRegionalSeparators();
    ASSERT_EQ(Doc().ExportListSeparator, ";");

    // Starts as true so that the first check for false also proves that the handler ran.
    bool wasChecked = true;
    // Builds a handler that notes the box as it was offered, flips it and presses the given
    // button. The button is captured by value because the handler outlives this call; the note
    // goes out by reference.
    auto clickAndPress = [&](int button) {
        return [&wasChecked, button](QDialog& dialog) {
            QCheckBox* box = Control<QCheckBox>(dialog, 1267);
            wasChecked = box->isChecked();
            box->click();
            return Press(dialog, button);
        };
    };
    {
        CModalHandlerScope handler(clickAndPress(1));
        Doc().OnCommand(ID_FILE_EXPORT_SETTINGS);
    }
    EXPECT_FALSE(wasChecked);
    EXPECT_EQ(Doc().Settings.IgnoreRegionalSettings, 1u);
    // Ignoring the regional settings gives a comma between fields and a decimal point, whatever
    // the locale override says.
    EXPECT_EQ(Doc().ExportListSeparator, ",");
    EXPECT_EQ(Doc().ExportDecimalPoint, ".");
    EXPECT_EQ(CSettings().IgnoreRegionalSettings, 1u);

    {
        CModalHandlerScope handler(clickAndPress(2));  // Cancel hands nothing over
        Doc().OnCommand(ID_FILE_EXPORT_SETTINGS);
    }
    // The box was offered checked, so the dialog starts from the stored setting. The click cleared
    // it, but Cancel left the setting and the separators alone.
    EXPECT_TRUE(wasChecked);
    EXPECT_EQ(Doc().Settings.IgnoreRegionalSettings, 1u);
    EXPECT_EQ(Doc().ExportListSeparator, ",");

    {
        CModalHandlerScope handler(clickAndPress(1));
        Doc().OnCommand(ID_FILE_EXPORT_SETTINGS);
    }
    EXPECT_EQ(Doc().Settings.IgnoreRegionalSettings, 0u);
    // With the box cleared and accepted, the separators are taken from the locale again at once,
    // with no restart.
    EXPECT_EQ(Doc().ExportListSeparator, ";");
    EXPECT_EQ(Doc().ExportDecimalPoint, ",");
    EXPECT_EQ(CSettings().IgnoreRegionalSettings, 0u);
}

// ---------------------------------------------------------------------------- time zone

TEST_F(SettingsCommands, AnotherTimeZoneMovesEveryStartTime)
{
    ASSERT_TRUE(Start());
    // Going from zone 2 to zone -1 is a difference of -3 hours, which has to reach the data sets,
    // their plots and the hidden own start of an aligned plot.
    Doc().Settings.TimeZone = 2;
    Doc().Settings.AutomaticTimeZone = 1;
    Doc().Settings.PlotSync = 1;
    const TwoStarts shown = ShowTwoStarts();
    CDataTreeBranch* latePlot = shown.LatePlot;
    // An override of the times marks a plot as aligned. Its StartTime is then the shared start,
    // and its own start waits in UnalignedStartTime.
    ASSERT_TRUE(latePlot->TimesOverride.has_value());  // aligned in the table

    std::string offered;
    CModalHandlerScope handler([&](QDialog& dialog) {
        QComboBox* list = Control<QComboBox>(dialog, 1281);
        offered = list->currentText().toStdString();
        // The list begins at GMT-12, so the zone is the index less 12: 11 gives -1.
        list->setCurrentIndex(11);  // GMT-1
        Control<QCheckBox>(dialog, 1317)->click();
        return Press(dialog, 1);
    });
    Doc().OnCommand(ID_FILE_TIME_ZONE_SETTINGS);
    EXPECT_EQ(offered, "GMT+2");
    EXPECT_EQ(Doc().Settings.TimeZone, -1);
    EXPECT_EQ(Doc().Settings.AutomaticTimeZone, 0u);
    const CSettings saved;
    EXPECT_EQ(saved.TimeZone, -1);
    EXPECT_EQ(saved.AutomaticTimeZone, 0u);

    EXPECT_EQ(shown.Early->StartTime, PlusHours(March5(), -3));
    EXPECT_EQ(PlotsOf(shown.Early)[0]->StartTime, PlusHours(March5(), -3));
    // The late data set keeps its distance of two minutes: only the plot is aligned, not the set
    // above it.
    EXPECT_EQ(shown.Late->StartTime, PlusHours(March5() + CPreciseTimeSpan(0, 0, 2, 0), -3));
    EXPECT_EQ(latePlot->StartTime, PlusHours(March5(), -3));  // aligned
    // Both starts of the aligned plot must move together. If this one stayed behind, switching the
    // alignment off would bring back a time in the old zone.
    EXPECT_EQ(latePlot->UnalignedStartTime, PlusHours(March5() + CPreciseTimeSpan(0, 0, 2, 0), -3));
    EXPECT_EQ(Cell(2, 1), "05-Mar-08 11:30:00");

    // Its own start comes back moved as well.
    Doc().OnCommand(ID_GRAPH_PLOT_SYNC);
    // Switching plot sync off restores the plot's own start, 14:32 less three hours, and not the
    // shared 11:30.
    EXPECT_EQ(latePlot->StartTime, PlusHours(March5() + CPreciseTimeSpan(0, 0, 2, 0), -3));
}

// The zone and the check box are stored independently. OK with the zone still at 3 gives a
// difference of 0, so no start moves, while the flag goes from 0 to 1.
TEST_F(SettingsCommands, TheSameTimeZoneMovesNothingButStoresTheCheckBox)
{
    ASSERT_TRUE(Start());
    Doc().Settings.TimeZone = 3;
    Doc().Settings.AutomaticTimeZone = 0;
    CDataTreeBranch* set = AddRecording("A", March5(), 60);
    CModalHandlerScope handler([](QDialog& dialog) {
        Control<QCheckBox>(dialog, 1317)->click();
        return Press(dialog, 1);
    });
    Doc().OnCommand(ID_FILE_TIME_ZONE_SETTINGS);
    EXPECT_EQ(Doc().Settings.TimeZone, 3);
    EXPECT_EQ(Doc().Settings.AutomaticTimeZone, 1u);
    EXPECT_EQ(CSettings().AutomaticTimeZone, 1u);
    EXPECT_EQ(set->StartTime, March5());
}

// The list covers -12 to 13. A stored zone of 20 has no entry and is offered as GMT+0, but the
// setting itself is replaced only when the user presses OK.
TEST_F(SettingsCommands, AZoneOutsideTheListIsOfferedAsGmt)
{
    ASSERT_TRUE(Start());
    Doc().Settings.TimeZone = 20;
    CDataTreeBranch* set = AddRecording("A", March5(), 60);
    std::string offered;
    {
        CModalHandlerScope handler([&](QDialog& dialog) {
            offered = Control<QComboBox>(dialog, 1281)->currentText().toStdString();
            return Press(dialog, 2);  // Cancel: nothing changes
        });
        Doc().OnCommand(ID_FILE_TIME_ZONE_SETTINGS);
    }
    EXPECT_EQ(offered, "GMT+0");
    EXPECT_EQ(Doc().Settings.TimeZone, 20);
    EXPECT_EQ(set->StartTime, March5());

    CModalHandlerScope handler([](QDialog& dialog) { return Press(dialog, 1); });
    Doc().OnCommand(ID_FILE_TIME_ZONE_SETTINGS);
    EXPECT_EQ(Doc().Settings.TimeZone, 0);
    // The shift is taken from the stored zone, not from the one offered: 0 less 20 moves the start
    // back 20 hours, although the user changed nothing in the list.
    EXPECT_EQ(set->StartTime, PlusHours(March5(), -20));
}

// ---------------------------------------------------------------------------- reset time and date

namespace {

// Sets the dialog's time field and presses OK.
ModalHandler SetTimeAndOk(QTime time)
{
    // The time is captured by value because the handler runs only after this function has
    // returned. The calendar is left alone, so the date stays as it was.
    return [time](QDialog& dialog) {
        Control<QTimeEdit>(dialog, 1328)->setTime(time);
        return Press(dialog, 1);
    };
}

}  // namespace

// The command has no menu item, neither before nor after it is used, yet the frame carries it out
// when its id is sent.
TEST_F(SettingsCommands, ResetTimeAndDateIsReachedByItsIdOnly)
{
    ASSERT_TRUE(Start());
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().HasMenuItem(ID_FILE_RESET_TIME_AND_DATE));

    // Without a plot on the graph there is nothing to reset.
    int opened = 0;
    CModalHandlerScope handler([&](QDialog& dialog) {
        ++opened;
        return Press(dialog, 2);
    });
    Frame().OnCommand(ID_FILE_RESET_TIME_AND_DATE);
    // The check for a plot comes before the dialog: an empty graph gives one message and opens no
    // window.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{NO_DATA_MESSAGE});
    EXPECT_FALSE(Frame().HasMenuItem(ID_FILE_RESET_TIME_AND_DATE));

    ShowFridge(March5());
    Frame().OnCommand(ID_FILE_RESET_TIME_AND_DATE);
    // With a plot on the graph the same id opens the dialog once; the handler cancels it.
    EXPECT_EQ(opened, 1);
}

TEST_F(SettingsCommands, ResetUntouchedAsksNothing)
{
    ASSERT_TRUE(Start());
    CDataTreeBranch* set = ShowFridge(March5());
    // Cleared first, because the recording was only just added; the last check then sees nothing
    // but the effect of the command.
    Doc().DataChanged = 0;
    // OK with date and time as they were offered counts as no change, so no question about
    // reloading follows and the start stays.
    CModalHandlerScope handler([](QDialog& dialog) { return Press(dialog, 1); });
    Doc().OnCommand(ID_FILE_RESET_TIME_AND_DATE);
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(PlotsOf(set)[0]->StartTime, March5());
    EXPECT_EQ(Doc().DataChanged, 0);
}

// Answering No still applies the new start, but only to the plot in the graph's first slot. The
// second plot and the data set keep theirs, the data is marked as changed, and no file is written.
TEST_F(SettingsCommands, ResetAnsweredNoChangesThePlotInMemoryOnly)
{
    ASSERT_TRUE(Start());
    CDataTreeBranch* set = ShowFridge(March5());
    Prompts.MessageAnswers = {IDNO};
    CModalHandlerScope handler(SetTimeAndOk(QTime(8, 15, 0)));
    Doc().OnCommand(ID_FILE_RESET_TIME_AND_DATE);

    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{RELOAD_DATA_QUESTION});
    const std::vector<CDataTreeBranch*> plots = PlotsOf(set);
    EXPECT_EQ(plots[0]->StartTime, CPreciseTime(2008, 3, 5, 8, 15, 0));
    EXPECT_EQ(plots[1]->StartTime, March5());
    EXPECT_EQ(set->StartTime, March5());
    EXPECT_EQ(Doc().DataChanged, 1);
    EXPECT_EQ(CountDataFiles(), 0);
    EXPECT_EQ(Cell(2, 1), "05-Mar-08 08:15:00");  // the table follows the first plot
}

TEST_F(SettingsCommands, ResetOfAnAlignedPlotEditsItsOwnStart)
{
    ASSERT_TRUE(Start());
    Doc().Settings.PlotSync = 1;
    // Gives two recordings that start two minutes apart. With plot sync on, the late plot is drawn
    // from the early start.
    const TwoStarts shown = ShowTwoStarts();
    CDataTreeBranch* latePlot = shown.LatePlot;
    ASSERT_TRUE(latePlot->TimesOverride.has_value());

    QTime opened;
    Prompts.MessageAnswers = {IDNO};
    CModalHandlerScope handler([&](QDialog& dialog) {
        opened = Control<QTimeEdit>(dialog, 1328)->time();
        Control<QTimeEdit>(dialog, 1328)->setTime(QTime(14, 34, 0));
        return Press(dialog, 1);
    });
    Doc().OnCommand(ID_FILE_RESET_TIME_AND_DATE);
    EXPECT_EQ(opened, QTime(14, 32, 0));  // its own start, not the aligned one
    ASSERT_TRUE(latePlot->TimesOverride.has_value());
    // The user's 14:34 lands in the plot's own start, four minutes after March5(). The shared
    // StartTime does not move, so the plot stays aligned.
    EXPECT_EQ(latePlot->UnalignedStartTime, March5() + CPreciseTimeSpan(0, 0, 4, 0));
    EXPECT_EQ(latePlot->StartTime, March5());
    // Samples are a minute apart, so a start four minutes later moves the first value from row 2
    // to row 6.
    EXPECT_EQ(Cell(6, 2), "4.00");  // its first sample four rows down
}

// Yes saves the data set and loads the written file in its place. The setup makes two mix-ups
// visible: another file is the current one, and the plot being edited is not the first of its data
// set.
TEST_F(SettingsCommands, ResetAnsweredYesSavesAndReloadsTheDataSetWithItsNewStart)
{
    ASSERT_TRUE(Start());
    // Another file is the one opened last; the file just saved is the one reloaded.
    CDataTreeBranch* other = AddRecording("Other", March5(), 60);
    ASSERT_TRUE(Doc().SaveData(FALSE, other, FALSE, 0, 0));
    const std::string otherPath = Doc().LastSavedFile;
    // Opening the saved file makes it the current one, so a reload that simply took the current
    // name from before the command would fetch the wrong data.
    ASSERT_TRUE(Doc().OnOpenDocument(otherPath));
    EXPECT_EQ(Doc().CurrentFileName, otherPath);

    CDataTreeBranch* set = AddRecording("Fridge", March5(), 60, {PlotSpec{"Temperature", 1}, PlotSpec{"Humidity", 2}});
    // The data set's second plot is the one in the graph's first slot.
    Map().OnDoubleClick(set->Id);
    // The first double click brought in both plots; this one, on a plot already shown, takes it
    // off again. The humidity plot is then left in slot 0, the slot that the command edits.
    Map().OnDoubleClick(PlotsOf(set)[0]->Id);  // off the graph
    ASSERT_EQ(Graph().Plots[0].Branch, PlotsOf(set)[1]);

    Prompts.MessageAnswers = {IDYES};
    CModalHandlerScope handler([](QDialog& dialog) {
        // Only the date is changed. The time 14:30:00 must come through untouched, as the expected
        // start and the file name show.
        Control<QCalendarWidget>(dialog, 1164)->setSelectedDate(QDate(2008, 3, 7));
        return Press(dialog, 1);
    });
    Doc().OnCommand(ID_FILE_RESET_TIME_AND_DATE);

    const CPreciseTime moved(2008, 3, 7, 14, 30, 0);
    // The file name is built from the new start, not the old one: the data set's name, the date,
    // and the time with dots for colons.
    const std::string path = DataFolder() + "Fridge 07-Mar-08 14.30.00.cvd";
    ASSERT_TRUE(Exists(path));
    // Reads the file from disk on its own, so the check does not depend on what the document holds
    // in memory.
    EXPECT_EQ(StartInFile(path), moved);
    EXPECT_EQ(Doc().CurrentFileName, path);
    EXPECT_EQ(Doc().DataChanged, 0);

    // The file came back in place of the data set: one of each, every plot at the new start.
    int fridges = 0;
    // Goes through the document's current data sets instead of using the pointer from before: the
    // reload puts a set read from the file in place of the old one.
    for (CDataTreeBranch* dataSet : DataSets()) {
        if (dataSet->Name != "Fridge")
            continue;
        ++fridges;
        // The source key ties the data set to the saved file, which shows that it came from the
        // reload and is not the old one left in memory.
        EXPECT_EQ(dataSet->SourceKey, path);
        EXPECT_EQ(dataSet->StartTime, moved);
        // Before the save only one plot had been edited, but the start belongs to the whole data
        // set once reloaded, so both plots must show it.
        for (CDataTreeBranch* plot : PlotsOf(dataSet))
            EXPECT_EQ(plot->StartTime, moved);
    }
    EXPECT_EQ(fridges, 1);
    // "Other" and "Fridge". A reload that added its set without removing the old one would make
    // three.
    EXPECT_EQ(DataSetCount(), 2);
    // Must hold before slot 0 is used on the next line.
    ASSERT_GT(Graph().PlotCount, 0);
    EXPECT_EQ(Graph().Plots[0].Branch->StartTime, moved);
    EXPECT_EQ(Cell(2, 1), "07-Mar-08 14:30:00");
}

TEST_F(SettingsCommands, TheCurrentFileIsTheOneOpenedOrSavedLast)
{
    ASSERT_TRUE(Start());
    CDataTreeBranch* a = AddRecording("A", March5(), 60);
    CDataTreeBranch* b = AddRecording("B", March5(), 60);
    ASSERT_TRUE(Doc().SaveData(FALSE, a, FALSE, 0, 0));
    const std::string aPath = Doc().LastSavedFile;
    EXPECT_EQ(Doc().CurrentFileName, aPath);

    // With TRUE the save asks for a path, which the scripted prompt answers. The earlier save with
    // FALSE chose its path itself, and LastSavedFile told which.
    Prompts.PathAnswers = {DataFolder() + "B.cvd"};
    ASSERT_TRUE(Doc().SaveData(TRUE, b, FALSE, 0, 0));
    EXPECT_EQ(Doc().CurrentFileName, DataFolder() + "B.cvd");

    Prompts.PathAnswers = {aPath};
    // Opening takes its path from the same prompt. It goes back to the first file, so the current
    // name must change although B was saved later.
    Doc().OnFileOpen();
    EXPECT_EQ(Doc().CurrentFileName, aPath);

    // A file that cannot be read is not the current file.
    Doc().OnOpenDocument(DataFolder() + "missing.cvd");
    EXPECT_EQ(Doc().CurrentFileName, aPath);
}
