// The repeater set-up, the infrared print settings and the two daily-download dialogs, in
// the started program with simulated devices on the virtual clock.
#include "LoggerDialogFixture.h"

#include "app/CommandIds.h"
#include "app/DataFixture.h"
#include "logger/dialogs/DailyDownloadDialog.h"
#include "logger/dialogs/DailyStatusDialog.h"
#include "logger/dialogs/IRPrintSettingsDialog.h"
#include "logger/dialogs/RepeaterSetupDialog.h"
#include "sim/SimWirelessUnit.h"
#include "storage/CorvantaFile.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>

#include <filesystem>

using namespace command_codes;

namespace {

// Shorthand for the fixture's Control lookup. Callers use the result at once and without a null
// check, so the id must belong to the dialog under test.
QLineEdit* Edit(QDialog& dialog, int id)
{
    return Control<QLineEdit>(dialog, id);
}

QRadioButton* Radio(QDialog& dialog, int id)
{
    return Control<QRadioButton>(dialog, id);
}

}  // namespace

// ---------------------------------------------------------------- the repeater

class Repeater : public LoggerDialogs {
protected:
    // Gives the unit its clock, firmware, flags and ID before it is attached and before detection
    // runs, so the program already meets a repeater in that state. The shared pointer goes back to
    // the test, which can then read what the device really took.
    std::shared_ptr<CSimWirelessUnit> StartWithRepeater(BYTE firmwareTimes10, BYTE flags)
    {
        auto unit = std::make_shared<CSimWirelessUnit>();
        unit->SetClock(&Clock);
        unit->State().FirmwareTimes10 = firmwareTimes10;
        unit->State().Flags = flags;   // neither receiver nor transmitter: a repeater
        unit->State().UnitId = 4;
        Serial.Attach(Com, unit);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed start is
        // recorded here and the test still runs on.
        EXPECT_TRUE(StartAndDetect());
        Doc().Settings.SearchReceiverAndCradle = 0;
        return unit;
    }
};

TEST_F(Repeater, RepeaterSetupOpensOnTheRepeaterAndSendsWhatWasChosen)
{
    // Firmware is held times ten, so 23 shows as "2.3". Flags of 0 stand for Celsius, beeper on
    // and transmissions on; each flag bit marks the opposite choice.
    auto unit = StartWithRepeater(23, 0x00);
    // The handler plays the user: it receives the opened dialog, checks and changes it, and
    // returns the result of the button it presses.
    Script.Handlers[IDD_REPEATER_SETUP] = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Repeater Setup Dialog");
        EXPECT_EQ(Edit(dialog, IDC_REPEATER_VERSION)->text(), "2.3");
        EXPECT_TRUE(Edit(dialog, IDC_REPEATER_VERSION)->isReadOnly());
        EXPECT_EQ(Edit(dialog, IDC_REPEATER_ID)->text(), "4");
        EXPECT_TRUE(Radio(dialog, IDC_REPEATER_CELSIUS)->isChecked());
        EXPECT_TRUE(Radio(dialog, IDC_REPEATER_BEEPER_ON)->isChecked());
        auto* transmissions = Control<QCheckBox>(dialog, IDC_REPEATER_TRANSMISSIONS);
        // Firmware 2.3 allows this box to be changed, while the next test finds it disabled at
        // 2.2; together the two tests hold the boundary from both sides.
        EXPECT_TRUE(transmissions->isEnabled());
        EXPECT_TRUE(transmissions->isChecked());
        Edit(dialog, IDC_REPEATER_ID)->setText("7");
        Radio(dialog, IDC_REPEATER_FAHRENHEIT)->setChecked(true);
        Radio(dialog, IDC_REPEATER_BEEPER_OFF)->setChecked(true);
        transmissions->setChecked(false);
        return Press(dialog, IDC_REPEATER_SEND);
    };
    ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_REPEATER_SETUP));
    // The dialog may open only after OnCommand has returned, so the virtual clock is moved on
    // until the script has recorded one, up to a limit of 3000.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Script.Opened.empty(); }, 3000));
    EXPECT_EQ(Script.Opened, std::vector<int>{IDD_REPEATER_SETUP});

    // The repeater takes it and its status shows it.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return unit->State().UnitId == 7; }, 5000));
    // Each of the three changes made in the handler sets one bit. Comparing the whole value also
    // shows that no other bit was sent.
    EXPECT_EQ(unit->State().Flags, UNIT_FLAG_FAHRENHEIT | UNIT_FLAG_BEEPER_OFF | UNIT_FLAG_TRANSMISSIONS_OFF);
    // The device having its new ID does not prove that the exchange is over. The dispatcher has to
    // stop before WirelessStatus, the engine's own copy, is compared.
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DispatcherRunning(); }, 5000));
    EXPECT_EQ(Engine().WirelessStatus().UnitId, 7);
    EXPECT_TRUE(Prompts.Messages().empty());
}

// Builds the dialog directly on the engine instead of through the menu command, so one open window
// can be sent again and again with different IDs.
TEST_F(Repeater, AnOlderRepeaterKeepsItsTransmissionsBitAndBadIdsAreRefused)
{
    // Firmware 2.2 with the transmissions bit already set: the box must show that state, refuse to
    // change it, and still pass the bit on when the set-up is sent.
    StartWithRepeater(22, UNIT_FLAG_TRANSMISSIONS_OFF);
    CRepeaterSetupDialog dialog(Engine());
    dialog.show();
    auto* transmissions = Control<QCheckBox>(dialog, IDC_REPEATER_TRANSMISSIONS);
    EXPECT_FALSE(transmissions->isEnabled());
    EXPECT_FALSE(transmissions->isChecked());

    // "300" and "-1" are integers outside the range and get the range message; "x" and the empty
    // text are no integers and get the other one. In all four cases Press returns 0, so the dialog
    // has not been accepted and the next ID can be typed into it.
    for (const char* id : {"300", "-1", "x", ""}) {
        SCOPED_TRACE(id);
        // Cleared in each round, since the check below expects exactly one message and would
        // otherwise also see those of earlier IDs.
        Prompts.Log.clear();
        Edit(dialog, IDC_REPEATER_ID)->setText(id);
        EXPECT_EQ(Press(dialog, IDC_REPEATER_SEND), 0);
        const bool number = std::string(id) == "300" || std::string(id) == "-1";
        EXPECT_EQ(Prompts.Messages(),
                  std::vector<std::string>{number ? TEXT_REPEATER_ID_RANGE : TEXT_ENTER_INTEGER});
        EXPECT_TRUE(QueuedCodes().empty());
    }
    // 255 is the largest value a byte can hold, and it is accepted where 300 was refused.
    Edit(dialog, IDC_REPEATER_ID)->setText("255");
    EXPECT_EQ(Press(dialog, IDC_REPEATER_SEND), IDOK);
    // This must be an ASSERT: the next two lines index the queue with [0], which needs an entry to
    // be there.
    ASSERT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_REPEATER_RECEIVER_SETUP});
    EXPECT_EQ(Engine().CommandQueue()[0].UnitId, 255);
    // The bit comes back although its box was disabled, and nothing is added to it, because
    // Celsius and beeper on are both stored as clear bits.
    EXPECT_EQ(Engine().CommandQueue()[0].UnitFlags, UNIT_FLAG_TRANSMISSIONS_OFF);

    // Cancel sends nothing.
    Engine().WorkOffline();
    // The set-up command asserted above was still queued, so the final check for an empty queue
    // holds only because WorkOffline comes before this second dialog.
    CRepeaterSetupDialog again(Engine());
    again.show();
    Press(again, IDCANCEL);
    EXPECT_TRUE(QueuedCodes().empty());
}

// ---------------------------------------------------------------- the infrared printer

TEST_F(LoggerDialogs, InfraredPrintSettingsOpenOnTheLoggersSettingAndSendTheChoice)
{
    auto logger = AttachLogger(10.0);
    // Bit 7 selects the format and the low seven bits hold the line count: 0x80 | 30 is 158, read
    // back as format 2 with 30 lines. Seven bits are also why no count above 127 fits.
    logger->State().IRPrintByte = 0x80 | 30;   // printing in format 2, 30 lines
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;
    Script.Handlers[IDD_IR_PRINT_SETTINGS] = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "IR print settings dialog");
        EXPECT_TRUE(Radio(dialog, IDC_IR_PRINT_FORMAT2)->isChecked());
        QLineEdit* lines = Edit(dialog, IDC_IR_PRINT_LINES);
        EXPECT_EQ(lines->text(), "30");
        EXPECT_TRUE(lines->isEnabled());
        EXPECT_EQ(Control<QLabel>(dialog, IDC_IR_PRINT_LINES_LABEL)->text(), "(1 - 127) lines");
        // The count is corrected when the field is left, not when OK is pressed, so the new text
        // can be checked while the dialog is still open.
        TypeAndLeave(lines, "200");
        EXPECT_EQ(lines->text(), "127");
        // Format 1 still passes the line count last shown.
        Radio(dialog, IDC_IR_PRINT_FORMAT1)->setChecked(true);
        EXPECT_FALSE(lines->isEnabled());
        return Press(dialog, IDOK);
    };
    ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_IR_PRINT_SETTINGS));
    // One poll tick is enough for the dialog to open, be answered and queue its command. The clock
    // must not run further yet, because the queue is read before the command has gone out.
    ASSERT_TRUE(NextPollTick());
    EXPECT_EQ(Script.Opened, std::vector<int>{IDD_IR_PRINT_SETTINGS});
    ASSERT_EQ(QueuedCodes(), std::vector<BYTE>{CMD_IR_PRINT_SETUP});
    // Format 1 is sent as IRPrintEnabled 1, with the line count beside it in IRPrintInterval,
    // although the lines field was disabled when OK was pressed.
    EXPECT_EQ(Engine().CommandQueue()[0].IRPrintEnabled, 1);
    EXPECT_EQ(Engine().CommandQueue()[0].IRPrintInterval, 127);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Engine().DispatcherRunning(); }, 5000));
    EXPECT_EQ(logger->State().IRPrintByte, 127);   // bit 7 clear: printing in format 1
}

// Works on a dialog built from the logger status alone, without the script, to follow the
// correction of the line count through several entries.
TEST_F(LoggerDialogs, TheLineCountIsHeldTo1To127)
{
    AttachLogger(10.0);
    ASSERT_TRUE(StartAndDetect());
    CIRPrintSettingsDialog dialog(Engine().LoggerStatus());
    dialog.show();
    EXPECT_TRUE(Radio(dialog, IDC_IR_PRINT_FORMAT2)->isChecked());   // the simulated logger prints in format 2
    // Typed text and the text expected after leaving the field: 200 comes down to 127, while 0, -5
    // and "abc" all end at 1. 64.7 loses its fraction instead of being rounded up, and the limit
    // 127 itself stays.
    const std::pair<const char*, const char*> cases[] = {{"200", "127"}, {"0", "1"},   {"abc", "1"},
                                                         {"-5", "1"},    {"64.7", "64"}, {"127", "127"}};
    for (const auto& [typed, shown] : cases) {
        SCOPED_TRACE(typed);
        TypeAndLeave(dialog.LinesEdit, typed);
        EXPECT_EQ(dialog.LinesEdit->text(), shown);
        // The number kept in the dialog must follow the corrected text, or the value sent could
        // differ from the one shown.
        EXPECT_EQ(std::to_string(dialog.Lines), shown);
    }
    // Cancel sends nothing.
    Press(dialog, IDCANCEL);
    EXPECT_TRUE(QueuedCodes().empty());
}

// ---------------------------------------------------------------- daily download settings

TEST_F(LoggerDialogs, DailyDownloadSettingsAreStoredOnOkOnly)
{
    ASSERT_TRUE(Start());
    // A reference, so the checks after each dialog read the document's live settings and not a
    // copy taken beforehand.
    CSettings& settings = Doc().Settings;
    // These starting values differ from the ones that the dialog run enters below, except for the
    // daily folder, which it leaves alone. A value that was wrongly kept or wrongly stored
    // therefore shows up.
    settings.DailyFileHour = 23;
    settings.DailyFileMinute = 50;
    settings.DailyDownloadBaseHour = 6;
    settings.DailyDownloadBaseMinute = 15;
    settings.DailyDownloadFolder = "/data/daily/";
    settings.TextFilesFolder = "/data/text/";
    settings.SaveTextFiles = 0;
    settings.AdvancedFileManagement = 1;

    // Used for both the Cancel and the OK run. On the second run its opening checks, 06:15, 23:50
    // and the unticked box, also show that the cancelled changes did not reach the next dialog.
    auto change = [this](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Daily download");
        auto* start = Control<QTimeEdit>(dialog, IDC_DAILY_START_TIME);
        auto* newFile = Control<QTimeEdit>(dialog, IDC_DAILY_NEW_FILE_TIME);
        EXPECT_EQ(start->displayFormat(), "HH:mm");
        EXPECT_EQ(start->time(), QTime(6, 15));
        EXPECT_EQ(newFile->time(), QTime(23, 50));
        EXPECT_EQ(Edit(dialog, IDC_DAILY_FILES_FOLDER)->text(), "/data/daily/");
        auto* saveText = Control<QCheckBox>(dialog, IDC_DAILY_SAVE_TEXT);
        auto* browseText = Control<QPushButton>(dialog, IDC_DAILY_BROWSE_TEXT);
        EXPECT_FALSE(saveText->isChecked());
        EXPECT_FALSE(browseText->isEnabled());
        start->setTime(QTime(7, 5));
        newFile->setTime(QTime(0, 30));
        saveText->click();
        EXPECT_TRUE(browseText->isEnabled());
        // The answer must be waiting before the click, because the browse button asks for a path
        // at once. It is given without a final slash, and the dialog adds one.
        Prompts.PathAnswers = {std::string("/data/logs")};
        browseText->click();
        EXPECT_EQ(Edit(dialog, IDC_DAILY_TEXT_FOLDER)->text(), "/data/logs/");
        // The setting started at 1, so this one click turns it off; the check after OK expects 0.
        Control<QCheckBox>(dialog, IDC_DAILY_AUTO_FILES)->click();
        return 0;
    };
    // Cancel after every change leaves the settings as they were.
    Script.Handlers[IDD_DAILY_DOWNLOAD] = [&](QDialog& dialog) {
        change(dialog);
        return Press(dialog, IDCANCEL);
    };
    // Unlike the repeater set-up, this dialog has been opened and closed by the time OnCommand
    // returns, so the settings can be checked without moving the clock.
    ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_DAILY_DOWNLOAD));
    EXPECT_EQ(settings.DailyDownloadBaseHour, 6);
    EXPECT_EQ(settings.TextFilesFolder, "/data/text/");
    EXPECT_EQ(settings.SaveTextFiles, 0u);

    // Replaces the Cancel handler under the same id. Both handlers capture locals by reference,
    // which works because they run inside OnCommand while those locals are alive.
    Script.Handlers[IDD_DAILY_DOWNLOAD] = [&](QDialog& dialog) {
        change(dialog);
        return Press(dialog, IDOK);
    };
    ASSERT_TRUE(Doc().OnCommand(ID_LOGGER_DAILY_DOWNLOAD));
    // A newly constructed CSettings loads the stored values. It must be created after the OK run,
    // or it would hold the old ones.
    const CSettings reread;   // saved as well
    // The same expectations are applied to the live settings and to the reread copy, so a value
    // changed only in memory or only in storage fails.
    for (const CSettings* s : {static_cast<const CSettings*>(&settings), &reread}) {
        EXPECT_EQ(s->DailyDownloadBaseHour, 7);
        EXPECT_EQ(s->DailyDownloadBaseMinute, 5);
        EXPECT_EQ(s->DailyFileHour, 0);
        EXPECT_EQ(s->DailyFileMinute, 30);
        EXPECT_EQ(s->SaveTextFiles, 1u);
        EXPECT_EQ(s->TextFilesFolder, "/data/logs/");
        EXPECT_EQ(s->DailyDownloadFolder, "/data/daily/");
        EXPECT_EQ(s->AdvancedFileManagement, 0u);
    }
}

TEST_F(LoggerDialogs, UncheckingSaveTextFilesDisablesItsBrowseAndKeepsTheFolder)
{
    ASSERT_TRUE(Start());
    CDailyDownloadDialog dialog;
    // Hour 30 and minute 70 are each brought down to their own limit, giving 23:59. QTime(30, 70)
    // would be an invalid time for the control.
    dialog.SetParams(30, 70, 1, 2, "/a/", "/b/", TRUE, FALSE);   // a stored time out of range
    dialog.show();
    EXPECT_EQ(Control<QTimeEdit>(dialog, IDC_DAILY_NEW_FILE_TIME)->time(), QTime(23, 59));
    EXPECT_TRUE(dialog.BrowseText->isEnabled());
    dialog.SaveText->click();
    EXPECT_FALSE(dialog.BrowseText->isEnabled());
    EXPECT_EQ(dialog.TextEdit->text(), "/b/");
    // The field follows the click itself; no OK has been pressed.
    EXPECT_EQ(dialog.SaveTextFiles, FALSE);
}

// ---------------------------------------------------------------- daily status

namespace {

// A daily data set of that logger ID with one plot of those values (alarm levels 0 to 10).
void AddDailySet(CDataTreeList& tree, DWORD id, BYTE cradleId, DWORD serial, const std::string& comment,
                 std::vector<float> values, float battery = -1.0f)
{
    CDataTreeBranch* set = tree.AddDataSet(id, comment);
    set->CradleId = cradleId;
    set->SerialNumber = serial;
    set->Comment = comment;
    // The default of -1 is not treated specially by the status table: it appears there as "-1.00".
    set->BatteryLevel = battery;
    // Without values the set exists but has no plot, which the status table must tell apart from
    // having no set at all.
    if (values.empty())
        return;
    // One time per value, simply its index: three values get the times 0, 1 and 2.
    std::vector<float> times;
    for (std::size_t i = 0; i < values.size(); ++i)
        times.push_back(static_cast<float>(i));
    // The plot takes the ID after its set's, so callers must leave a gap between set IDs, as with
    // 10, 20 and 30 below.
    CDataTreeBranch* plot = tree.AddPlot(id, id + 1, times, values, "Temperature", 600, "C",
                                         CPreciseTime(2008, 3, 5, 9, 0, 0), 0xFFFF, 0xFF, -30, 50, 1);
    plot->SetAlarmLimits(0.0f, 10.0f);
}

// Reads a row as plain text for comparison. A cell without an item counts as empty instead of
// being dereferenced.
std::vector<std::string> Row(const QTableWidget& table, int row)
{
    std::vector<std::string> cells;
    for (int column = 0; column < table.columnCount(); ++column)
        cells.push_back(table.item(row, column) ? table.item(row, column)->text().toStdString() : "");
    return cells;
}

// Needs an existing item in the cell, since there is no null check here as there is in Row.
bool RedCell(const QTableWidget& table, int row, int column)
{
    return table.item(row, column)->foreground().color() == CDailyStatusDialog::FaultColour();
}

}  // namespace

TEST_F(LoggerDialogs, TheDailyStatusTableHasARowPerConfiguredLoggerId)
{
    ASSERT_TRUE(Start());
    CSettings& settings = Doc().Settings;
    // The index is the logger ID that a data set's CradleId is matched against. The gaps between
    // 1, 2, 5 and 7 show that only configured IDs get a row.
    settings.LoggerIds[1] = {1001, "Fridge", 1};
    settings.LoggerIds[2] = {1002, "Freezer", 1};   // no data in the file
    settings.LoggerIds[5] = {0, "Spare", 1};        // no data, serial number unknown
    settings.LoggerIds[7] = {1007, "Hall", 1};
    CDataTreeList tree;
    AddDailySet(tree, 10, 1, 1001, "Fridge", {2, 3, 4}, 3.1f);
    AddDailySet(tree, 20, 7, 0, "Hall", {2, 11, 4});   // one value above its high level
    AddDailySet(tree, 30, 9, 1009, "Not configured", {});

    CDailyStatusDialog dialog(tree, settings);
    dialog.show();
    const QTableWidget& table = *Control<QTableWidget>(dialog, IDC_DAILY_STATUS_TABLE);
    ASSERT_EQ(table.columnCount(), 6);
    QStringList headings;
    for (int column = 0; column < 6; ++column)
        headings << table.horizontalHeaderItem(column)->text();
    EXPECT_EQ(headings, (QStringList{"ID", "S/N", "Comment", "Alarm", "Battery", "Trans."}));
    // IDs 1, 2, 5 and 7 give four rows. The set with ID 9 is in the tree but not in the settings,
    // so it gets none.
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(Row(table, 0), (std::vector<std::string>{"1", "1001", "Fridge", "OK", "3.10", "OK"}));
    EXPECT_EQ(Row(table, 1), (std::vector<std::string>{"2", "1002", "Freezer", "---", "---", "NOK"}));
    EXPECT_EQ(Row(table, 2), (std::vector<std::string>{"5", "N/A", "Spare", "---", "---", "NOK"}));
    // Found by its ID 7. The serial number comes from the data set, where it is 0, and not from
    // the configured 1007, hence N/A. The alarm is NOK because 11 lies above the limit of 10.
    EXPECT_EQ(Row(table, 3), (std::vector<std::string>{"7", "N/A", "Hall", "NOK", "-1.00", "OK"}));
    // A row with no data is red all the way across, while an alarm colours its own cell only:
    // column 3 in the row for Hall.
    for (int column = 0; column < 6; ++column) {
        EXPECT_FALSE(RedCell(table, 0, column));
        EXPECT_TRUE(RedCell(table, 1, column));
        EXPECT_EQ(RedCell(table, 3, column), column == 3);
    }
    EXPECT_EQ(table.item(0, 0)->textAlignment(), Qt::AlignCenter);
    EXPECT_NE(table.item(0, 2)->textAlignment(), Qt::AlignCenter);
}

TEST_F(LoggerDialogs, OpeningADailyFileShowsItsStatus)
{
    ASSERT_TRUE(Start());
    Doc().Settings.LoggerIds[3] = {2003, "Cellar", 1};
    const std::string path = Home.Path() + "/Daily Download 05-Mar-08.cvj";
    {
        // The inner block destroys the tree, the sink and the file object before the path is
        // opened again, so the status shown later can only come from what was saved.
        CDataTreeList tree;
        CDataTreeSink sink(tree);
        AddDailySet(tree, 1, 3, 2003, "Cellar", {}, 2.5f);   // a data set without plots is within its levels
        CCorvantaFile file(sink, Doc().Settings);
        ASSERT_TRUE(file.Save(path, nullptr, TRUE, 1, "", 0));
    }
    std::vector<std::string> shown;
    Script.Handlers[IDD_DAILY_STATUS] = [&](QDialog& dialog) {
        // Copies the texts out while the dialog is open; the table is not available once OnCommand
        // has returned.
        shown = Row(*Control<QTableWidget>(dialog, IDC_DAILY_STATUS_TABLE), 0);
        return Press(dialog, IDOK);
    };
    // Answers the path prompt that the open command brings up, so it has to be set first.
    Prompts.PathAnswers = {path};
    ASSERT_TRUE(Doc().OnCommand(ID_FILE_OPEN));
    EXPECT_EQ(Script.Opened, std::vector<int>{IDD_DAILY_STATUS});
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2003", "Cellar", "OK", "2.50", "OK"}));
    EXPECT_EQ(Doc().DailyStatusShown, 1);
}
