// The display commands and the program's first settings dialogs: the zone question of an
// old data file, the °C/°F toggle, plot sync, the summary-log settings, and the engine's
// channels going with the data.
#include "DataFixture.h"
#include "DialogFixture.h"

#include "app/CommandIds.h"
#include "app/DataTreeView.h"
#include "platform/Files.h"
#include "platform/qt/ModalRunner.h"
#include "storage/DataFileFixtures.h"
#include "table/grid/GridCtrl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <fstream>

namespace {

CPreciseTime PlusHours(const CPreciseTime& t, int hours)
{
    return t + CPreciseTimeSpan(0, hours, 0, 0);
}

// Runs the command the way the user does: through its action, which must be enabled.
void Trigger(CMainFrame& frame, UINT id)
{
    // Brings the enabled states up to date with the current data first. Triggering a disabled
    // QAction does nothing, so a stale state would make the command seem to have no effect.
    frame.UpdateCommandUI();
    QAction* action = frame.FindAction(id);
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with its own
    // checks.
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
}

}  // namespace

class DisplayCommands : public DataProgram {
protected:
    // A file written before files carried their time zone.
    std::string WriteOldFile(const CPreciseTime& start)
    {
        const std::string path = Home.Path() + "/Old.cvd";
        const std::vector<BYTE> bytes = VersionFixture("Corvanta 1.6", 1.6, start);
        // Binary mode keeps the bytes unchanged. The stream is a temporary, closed at the end of
        // this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

// ---------------------------------------------------------------------------- time zone

TEST_F(DisplayCommands, AnOldFileAsksItsZoneInTheShortTimeZoneDialog)
{
    ASSERT_TRUE(Start());
    const CPreciseTime start(2009, 6, 1, 10, 0, 0);
    const std::string path = WriteOldFile(start);
    // Automatic detection is off so that the fixed zone 2 applies, both as the entry offered and
    // as the zone the times are moved into.
    Doc().Settings.AutomaticTimeZone = 0;
    Doc().Settings.TimeZone = 2;

    int opened = 0;
    // The handler stands in for the modal loop, and what it returns is the dialog's result. It
    // returns an int, so ASSERT cannot be used inside and the null check is written out.
    CModalHandlerScope handler([&](QDialog& dialog) {
        ++opened;
        EXPECT_EQ(dialog.windowTitle(), "Time Zone Dialog");
        QComboBox* list = Control<QComboBox>(dialog, 1281);
        EXPECT_NE(list, nullptr);
        if (!list)
            return static_cast<int>(QDialog::Rejected);
        // Entry i stands for GMT plus i - 12: index 7 is 7 - 12 = -5, and the last index, 25, is
        // +13.
        EXPECT_EQ(list->count(), 26);
        EXPECT_EQ(list->itemText(0), "GMT-12");
        EXPECT_EQ(list->itemText(12), "GMT+0");
        EXPECT_EQ(list->itemText(25), "GMT+13");
        EXPECT_EQ(list->currentText(), "GMT+2");  // the settings' zone
        // The short form: OK only.
        EXPECT_FALSE(Control<QWidget>(dialog, 2)->isVisible());
        list->setCurrentIndex(7);  // GMT-5
        return Press(dialog, 1);
    });
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{TIME_ZONE_QUESTION});
    ASSERT_EQ(DataSetCount(), 1);
    const CDataTreeBranch* set = DataSets()[0];
    // The data set keeps the zone that was answered, while its times are moved into the settings'
    // zone.
    EXPECT_EQ(set->TimeZone, -5);
    // The shift is 2 - (-5) = 7 hours, so the 10:00 of the file becomes 17:00.
    EXPECT_EQ(set->StartTime, PlusHours(start, 7));  // from GMT-5 into GMT+2
    EXPECT_EQ(PlotsOf(set)[0]->StartTime, set->StartTime);
}

TEST_F(DisplayCommands, TheShortTimeZoneDialogClosedWithoutOkGivesGmt)
{
    ASSERT_TRUE(Start());
    const CPreciseTime start(2009, 6, 1, 10, 0, 0);
    const std::string path = WriteOldFile(start);
    Doc().Settings.AutomaticTimeZone = 0;
    Doc().Settings.TimeZone = 20;  // no entry holds it: GMT+0 is offered

    std::string offered;
    CModalHandlerScope handler([&](QDialog& dialog) {
        offered = Control<QComboBox>(dialog, 1281)->currentText().toStdString();
        // The choice in the list does not count without OK; here the entry offered and the
        // fallback are both GMT+0.
        dialog.reject();  // Escape or the close box
        return dialog.result();
    });
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    EXPECT_EQ(offered, "GMT+0");
    ASSERT_EQ(DataSetCount(), 1);
    EXPECT_EQ(DataSets()[0]->TimeZone, 0);
    // The settings' zone is used for the shift although the list has no entry for it: 20 - 0 = 20
    // hours, so 10:00 on 1 June becomes 06:00 on 2 June.
    EXPECT_EQ(DataSets()[0]->StartTime, PlusHours(start, 20));
}

// ---------------------------------------------------------------------------- °C / °F

TEST_F(DisplayCommands, TheUnitButtonSwitchesTheDisplayAndTheStoredUnit)
{
    ASSERT_TRUE(Start());
    CDataTreeBranch* set = AddRecording("Fridge", March5(), 60, {PlotSpec{"Temperature", 1}, PlotSpec{"Humidity", 2}});
    Map().OnDoubleClick(set->Id);
    ASSERT_EQ(Table().ShownDataSetCount, 2);
    ASSERT_EQ(Doc().Settings.Celsius, 1u);

    Trigger(Frame(), ID_TOOLBAR_TEMPERATURE_UNIT);
    EXPECT_EQ(Doc().Settings.Celsius, 0u);
    EXPECT_EQ(Frame().ToolbarBitmap, IDB_TOOLBAR_FAHRENHEIT);
    EXPECT_EQ(Table().Grid->GetItemText(1, 2), "Temperature (°F)");
    // AddRecording gives each plot the unit "C", humidity included. The switch goes by what is
    // measured, so this heading keeps its text.
    EXPECT_EQ(Table().Grid->GetItemText(1, 3), "Humidity (C)");  // not a temperature
    // 4 * 9 / 5 + 32 = 39.2, shown with two decimals. Row 1 holds the headings, so row 2 is the
    // first sample.
    EXPECT_EQ(Table().Grid->GetItemText(2, 2), "39.20");         // 4 °C
    EXPECT_EQ(Graph().Plots[0].FormatText, FAHRENHEIT_FORMAT_TEXT);
    EXPECT_EQ(Graph().Plots[1].FormatText, "");
    // A newly built CSettings reads the stored values, so this checks what was saved and not the
    // document's copy in memory.
    EXPECT_EQ(CSettings().Celsius, 0u);  // saved

    Trigger(Frame(), ID_TOOLBAR_TEMPERATURE_UNIT);
    EXPECT_EQ(Doc().Settings.Celsius, 1u);
    EXPECT_EQ(Frame().ToolbarBitmap, IDB_TOOLBAR_CELSIUS);
    EXPECT_EQ(Table().Grid->GetItemText(1, 2), "Temperature (°C)");
    // Switching back has to give exactly 4.00 again, with nothing lost in the conversion.
    EXPECT_EQ(Table().Grid->GetItemText(2, 2), "4.00");
    EXPECT_EQ(Graph().Plots[0].FormatText, "");
    EXPECT_EQ(CSettings().Celsius, 1u);
}

// ---------------------------------------------------------------------------- plot sync

TEST_F(DisplayCommands, PlotSyncAlignsTheTableAndBack)
{
    ASSERT_TRUE(Start());
    // A starts at 14:30 and B at 14:32, both with one sample a minute. B was shown first, so its
    // values are in column 2.
    const TwoStarts shown = ShowTwoStarts();
    CDataTreeBranch* latePlot = shown.LatePlot;
    ASSERT_EQ(Table().ShownDataSetCount, 2);

    Trigger(Frame(), ID_GRAPH_PLOT_SYNC);
    EXPECT_EQ(Doc().Settings.PlotSync, 1);
    EXPECT_EQ(Frame().PlotSyncChecked, 1);
    EXPECT_TRUE(Frame().FindAction(ID_GRAPH_PLOT_SYNC)->isChecked());
    ASSERT_TRUE(latePlot->TimesOverride.has_value());
    // Sync gives the later plot the start of the earlier one, and TimesOverride marks it as
    // shifted.
    EXPECT_EQ(latePlot->StartTime, March5());
    EXPECT_EQ(Table().Grid->GetItemText(2, 1), "05-Mar-08 14:30:00");
    EXPECT_EQ(Table().Grid->GetItemText(2, 2), "");      // the later plot starts two rows down
    // Two minutes at 60 seconds a row are two rows, so B's first value moves from row 2 to row 4.
    EXPECT_EQ(Table().Grid->GetItemText(4, 2), "4.00");
    EXPECT_EQ(CSettings().PlotSync, 1);

    Trigger(Frame(), ID_GRAPH_PLOT_SYNC);
    EXPECT_EQ(Doc().Settings.PlotSync, 0);
    EXPECT_EQ(Frame().PlotSyncChecked, 0);
    EXPECT_FALSE(Frame().FindAction(ID_GRAPH_PLOT_SYNC)->isChecked());
    EXPECT_FALSE(latePlot->TimesOverride.has_value());
    // Switching sync off must restore the real start, 14:32, and not only drop the override.
    EXPECT_EQ(latePlot->StartTime, March5() + CPreciseTimeSpan(0, 0, 2, 0));
    EXPECT_EQ(Table().Grid->GetItemText(2, 2), "4.00");
    EXPECT_EQ(CSettings().PlotSync, 0);
}

TEST_F(DisplayCommands, PlotSyncWithAnEmptyTableChangesNothing)
{
    ASSERT_TRUE(Start());
    // Trigger insists on an enabled action, so the command can be run here; it is the command
    // itself that leaves everything unchanged without table data.
    Trigger(Frame(), ID_GRAPH_PLOT_SYNC);
    EXPECT_EQ(Doc().Settings.PlotSync, 0);
    EXPECT_EQ(Frame().PlotSyncChecked, 0);
}

TEST_F(DisplayCommands, PlotSyncReadFromTheSettingsIsCheckedAndCanBeSwitchedOff)
{
    {
        // Has to be saved before Start, because the program takes over its settings while
        // starting.
        CSettings stored;
        stored.PlotSync = 1;
        stored.Save();
    }
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().PlotSyncChecked, 1);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().FindAction(ID_GRAPH_PLOT_SYNC)->isChecked());

    // The data map's note is the one of synced data.
    CDataTreeBranch* shown = AddRecording("A", March5(), 60);
    CDataTreeBranch* later = AddRecording("B", March5() + CPreciseTimeSpan(0, 1, 0, 0), 60);
    Map().OnDoubleClick(shown->Id);
    Map().OnDoubleClick(PlotsOf(later)[0]->Id);
    EXPECT_EQ(Prompts.Messages(), std::vector<std::string>{DATAMAP_SYNC_NOTE});
    // A plot added while sync is on is aligned at once, without toggling the command again.
    EXPECT_TRUE(PlotsOf(later)[0]->TimesOverride.has_value());

    Trigger(Frame(), ID_GRAPH_PLOT_SYNC);
    EXPECT_EQ(Doc().Settings.PlotSync, 0);
    EXPECT_EQ(Frame().PlotSyncChecked, 0);
    EXPECT_FALSE(PlotsOf(later)[0]->TimesOverride.has_value());
}

// ---------------------------------------------------------------------------- summary log

TEST_F(DisplayCommands, LogFileSettingsReachTheSettingsAndTheSummaryLog)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Frame().HasMenuItem(ID_HELP_LOG_FILE_SETTINGS));  // the item stays removed
    CRotatingLog& log = CEngineInternals::Logs(Engine()).SummaryLog;
    const std::string logPath = Home.Path() + "/Summary Log.csv";
    log.Open(logPath, 16000, 25);
    ASSERT_TRUE(log.AddEntry("entry"));

    // Cancel writes nothing.
    {
        // The inner block removes this handler before the next one is installed for the OK case.
        CModalHandlerScope handler([](QDialog& dialog) {
            Control<QCheckBox>(dialog, 1157)->click();
            return Press(dialog, 2);
        });
        // Sent straight to the document, since there is no menu item to trigger. The command must
        // still be handled.
        ASSERT_TRUE(Doc().OnCommand(ID_HELP_LOG_FILE_SETTINGS));
        EXPECT_EQ(Doc().Settings.SummaryLogEnabled, 0u);
        EXPECT_EQ(log.MaxEntries, 16000u);
    }

    // OK: logging on with a limit of 250; the log starts again under the new limit.
    CModalHandlerScope handler([](QDialog& dialog) {
        // click toggles, so this relies on both boxes starting clear. The cancelled run before
        // must not have left the first one ticked.
        Control<QCheckBox>(dialog, 1157)->click();
        Control<QCheckBox>(dialog, 1397)->click();
        Control<QSpinBox>(dialog, 1431)->setValue(250);
        return Press(dialog, 1);
    });
    ASSERT_TRUE(Doc().OnCommand(ID_HELP_LOG_FILE_SETTINGS));
    EXPECT_EQ(Doc().Settings.SummaryLogEnabled, 1u);
    EXPECT_EQ(Doc().Settings.SummaryLogLimited, 1u);
    EXPECT_EQ(Doc().Settings.SummaryLogMaxEntries, 250u);
    const CSettings saved;
    EXPECT_EQ(saved.SummaryLogEnabled, 1u);
    EXPECT_EQ(saved.SummaryLogMaxEntries, 250u);
    // The log that is already open takes the new limit, without the program being restarted.
    EXPECT_EQ(log.MaxEntries, 250u);
    EXPECT_EQ(log.EntryCount, 0u);
    const auto bytes = ReadWholeFile(logPath);
    ASSERT_TRUE(bytes);
    // The file is read as well, because an entry count of 0 alone would not show that the old text
    // is gone from disk.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()).find("entry"), std::string::npos);
}

// ---------------------------------------------------------------------------- clearing

TEST_F(DisplayCommands, ClearingTheDataEmptiesTheEnginesChannels)
{
    ASSERT_TRUE(Start());
    CSampleMemory& memory = CEngineInternals::Memory(Engine());
    // The channels are filled directly in the engine's memory, so no logger or download is needed.
    memory.ChannelCount = 2;
    for (int i = 0; i < 2; ++i) {
        memory.Channels[i].Times = std::vector<float>{0, 1, 2};
        memory.Channels[i].Values = std::vector<float>{5, 6, 7};
        memory.Channels[i].Gaps = {{1, 1}};
    }
    ASSERT_TRUE(Doc().ClearData(FALSE));
    for (short channel = 0; channel < 2; ++channel) {
        // A new ChannelInfo for each channel, so nothing left over from the one before can hide or
        // fake a result.
        ChannelInfo info;
        Engine().GetChannelInfo(channel, info, FALSE);
        // Cleared means that the optional holds nothing at all; an empty list of times would not
        // pass.
        EXPECT_FALSE(info.Times.has_value()) << channel;
        EXPECT_FALSE(info.Values.has_value()) << channel;
        EXPECT_TRUE(info.Gaps.empty()) << channel;
    }
}
