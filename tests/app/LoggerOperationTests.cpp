// The document's side of the logger operations, through the started program against
// simulated devices on in-process serial lines, on the virtual clock: a download's data set
// with its gaps, the frame's eight commands held by a delayed Run, the Logger menu and the
// command flags of the device found, the receiver beeper, the modem dialog and the end of
// the program. The operations themselves are tested without a window (tests/logger).
#include "LoggerOperationFixture.h"

#include "DataFixture.h"

#include "app/CommandIds.h"
#include "logger/SerialPort.h"
#include "platform/qt/ModalRunner.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

using namespace command_codes;
using namespace operation_codes;

namespace {

const char* const NEW_SESSION =
    "Do you wish to proceed with a new logging session?\n\nNOTE: All previously logged data will be lost.";

// The object names of the Logger menu's items, in order.
std::vector<std::string> LoggerMenuItems(CMainFrame& frame)
{
    std::vector<std::string> names;
    for (QAction* action : frame.DocumentMenus()[3]->actions())
        if (!action->isSeparator())
            names.push_back(action->objectName().toStdString());
    return names;
}

bool Has(const std::vector<std::string>& items, UINT id)
{
    return std::find(items.begin(), items.end(), std::to_string(id)) != items.end();
}

} // namespace

// ---------------------------------------------------------------- a download's data set

TEST_F(LoggerProgram, SamplesOfAPacketThatFailedItsChecksumAreToldAndSavedAsGaps)
{
    auto logger = AttachLogger();
    std::vector<WORD>& raw = logger->State().Samples.Temperature;
    raw.clear();
    for (WORD i = 0; i < 1024; ++i)
        raw.push_back(static_cast<WORD>((i * 7) % 1024));
    // Packet 2 holds image bytes 512-767: groups 102 to 153, samples 408 to 615.
    logger->CorruptChecksum(ESimFrame::DownloadPacket, 2);
    ASSERT_TRUE(StartAndDetect());
    Doc().Settings.SearchReceiverAndCradle = 0;

    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000));
    EXPECT_EQ(Prompts.Messages(),
              std::vector<std::string>{"208 samples could not be read (checksum errors) and are shown as gaps."});
    const std::vector<CDataTreeBranch*> sets = DataSetsOf(Doc().DataTree);
    ASSERT_EQ(sets.size(), 1u);
    const std::vector<CDataTreeBranch*> plots = PlotsOf(Doc().DataTree, sets[0]);
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0]->Gaps.size(), 1u);
    EXPECT_EQ(plots[0]->Gaps[0].Start, 408);
    EXPECT_EQ(plots[0]->Gaps[0].End, 615);

    // The data file keeps the gap.
    Frame().OnCommand(ID_FILE_SAVE);
    ASSERT_FALSE(Doc().LastSavedFile.empty());
    const FileContents saved = ReadFileContents(Doc().LastSavedFile);
    ASSERT_TRUE(saved.Loaded);
    ASSERT_EQ(saved.PlotGaps.size(), 1u);
    ASSERT_EQ(saved.PlotGaps[0].size(), 1u);
    EXPECT_EQ(saved.PlotGaps[0][0].Start, 408);
    EXPECT_EQ(saved.PlotGaps[0][0].End, 615);

    // A download without a damaged packet says nothing.
    const std::size_t told = Prompts.Messages().size();
    Client->DownloadsCompleted.clear();
    Frame().OnCommand(ID_LOGGER_DOWNLOAD);
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return !Client->DownloadsCompleted.empty(); }, 20000));
    EXPECT_EQ(Prompts.Messages().size(), told);
}

// ---------------------------------------------------------------- the frame's commands

TEST_F(LoggerProgram, RunWhileLoggingStopsAtOnceAndRunsTwoAndAHalfSecondsLater)
{
    auto logger = AttachLogger();
    logger->State().SetLoggingState(1);
    ASSERT_TRUE(StartAndDetect());
    ASSERT_EQ(Engine().LoggerStatus().LoggingState, LOGGING_RUNNING);
    Doc().Settings.SearchReceiverAndCradle = 0;

    Prompts.MessageAnswers = {IDYES};
    Frame().OnCommand(ID_LOGGER_RUN);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].Text, std::string("Logger is already running. ") + NEW_SESSION);
    EXPECT_EQ(Prompts.Log[0].Type, MSG_TYPE_YES_NO);
    EXPECT_EQ(Doc().Operations.CurrentLoggerOperation(), LOGGER_OP_STOP);
    CMainFrame& frame = Frame();
    for (BOOL flag : {frame.AllowCalibration, frame.AllowComSetup, frame.AllowDailyDownload, frame.AllowDefineSensors,
                      frame.AllowDownload, frame.AllowRun, frame.AllowSetup, frame.AllowStop})
        EXPECT_EQ(flag, 0);
    EXPECT_FALSE(frame.FindAction(ID_LOGGER_DOWNLOAD)->isEnabled());

    // The Stop reaches the logger while the Run waits.
    Clock.Advance(RUN_AFTER_STOP_MS - 10);
    EXPECT_EQ(logger->State().LoggingState(), 0);
    EXPECT_EQ(Doc().Operations.CurrentLoggerOperation(), LOGGER_OP_STOP);
    EXPECT_EQ(frame.AllowRun, 0);

    Clock.Advance(20);
    EXPECT_EQ(Doc().Operations.CurrentLoggerOperation(), LOGGER_OP_RUN);
    for (BOOL flag : {frame.AllowCalibration, frame.AllowComSetup, frame.AllowDailyDownload, frame.AllowDefineSensors,
                      frame.AllowDownload, frame.AllowRun, frame.AllowSetup, frame.AllowStop})
        EXPECT_EQ(flag, 1);
    EXPECT_TRUE(frame.FindAction(ID_LOGGER_DOWNLOAD)->isEnabled());
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return logger->State().LoggingState() == 1; }, 10000));
    EXPECT_EQ(Prompts.Log.size(), 1u);   // no second question
}

TEST_F(LoggerProgram, DeviceStatusAdaptsTheLoggerMenuAndTheCommandFlags)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    CTarsenix& engine = Engine();
    // The graph view took Set Celsius and Set Fahrenheit out at start-up.
    ASSERT_FALSE(Has(LoggerMenuItems(frame), ID_LOGGER_SET_CELSIUS));

    // A logger of firmware 10: the items come back before the infrared print item,
    // Fahrenheit first.
    CEngineInternals::Records(engine).Logger().FirmwareVersion = 10.0;
    CEngineInternals::Records(engine).Logger().SerialNumber = 1001;
    Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
    std::vector<std::string> items = LoggerMenuItems(frame);
    auto at = std::find(items.begin(), items.end(), std::to_string(ID_LOGGER_SET_FAHRENHEIT));
    ASSERT_TRUE(items.end() - at >= 3);
    EXPECT_EQ(at[1], std::to_string(ID_LOGGER_SET_CELSIUS));
    EXPECT_EQ(at[2], std::to_string(ID_LOGGER_IR_PRINT_SETTINGS));
    EXPECT_EQ(Doc().Operations.LoggerAnswered(), 1);
    EXPECT_EQ(frame.IRPrintEnabled, 1);
    EXPECT_EQ(frame.DefineSensorsAvailable, 1);
    EXPECT_EQ(frame.DailyDownloadAvailable, 1);
    EXPECT_EQ(frame.CalibrationAvailable, 1);
    EXPECT_EQ(frame.RepeaterSetupAvailable, 0);

    // A receiver takes them out again and gets its beeper item.
    CEngineInternals::Records(engine).Wireless().UnitKind = WIRELESS_RECEIVER;
    CEngineInternals::Records(engine).Wireless().BeeperOn = 1;
    Doc().OnDeviceStatus(DEVICE_STATUS_WIRELESS);
    items = LoggerMenuItems(frame);
    EXPECT_FALSE(Has(items, ID_LOGGER_SET_CELSIUS));
    EXPECT_FALSE(Has(items, ID_LOGGER_SET_FAHRENHEIT));
    EXPECT_EQ(Doc().Operations.WirelessUnitAnswered(), 1);
    EXPECT_EQ(frame.IRPrintEnabled, 0);
    EXPECT_EQ(frame.CalibrationAvailable, 0);
    EXPECT_EQ(frame.ReceiverBeeperEnabled, 1);
    EXPECT_EQ(frame.ReceiverBeeperChecked, 1);
    EXPECT_EQ(frame.RepeaterSetupAvailable, 0);
    CEngineInternals::Records(engine).Wireless().UnitKind = WIRELESS_REPEATER;
    Doc().OnDeviceStatus(DEVICE_STATUS_WIRELESS);
    EXPECT_EQ(frame.ReceiverBeeperEnabled, 0);
    EXPECT_EQ(frame.RepeaterSetupAvailable, 1);

    // The same logger again (any firmware) puts them back.
    CEngineInternals::Records(engine).Logger().FirmwareVersion = 5.0;
    Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
    EXPECT_TRUE(Has(LoggerMenuItems(frame), ID_LOGGER_SET_CELSIUS));
    EXPECT_TRUE(Has(LoggerMenuItems(frame), ID_LOGGER_SET_FAHRENHEIT));
    EXPECT_EQ(frame.IRPrintEnabled, 0);

    // The small model never gets them; it offers calibration only.
    CEngineInternals::Records(engine).Found().Brisolane = 1;
    CEngineInternals::Records(engine).Logger().FirmwareVersion = 2.01;
    CEngineInternals::Records(engine).Logger().SerialNumber = 500123;
    Doc().OnDeviceStatus(DEVICE_STATUS_LOGGER);
    items = LoggerMenuItems(frame);
    EXPECT_FALSE(Has(items, ID_LOGGER_SET_CELSIUS));
    EXPECT_FALSE(Has(items, ID_LOGGER_SET_FAHRENHEIT));
    EXPECT_EQ(frame.CalibrationAvailable, 1);
    EXPECT_EQ(frame.DefineSensorsAvailable, 0);
    EXPECT_EQ(frame.DailyDownloadAvailable, 0);
    CEngineInternals::Records(engine).Found().Brisolane = 0;
}

TEST_F(LoggerProgram, ReceiverBeeperTogglesTheBeeperOfTheReceiver)
{
    auto unit = std::make_shared<CSimWirelessUnit>();
    unit->SetClock(&Clock);
    Serial.Attach(Com, unit);
    ASSERT_TRUE(StartAndDetect());
    CMainFrame& frame = Frame();
    ASSERT_EQ(frame.ReceiverBeeperEnabled, 1);
    ASSERT_EQ(frame.ReceiverBeeperChecked, 1);   // the beeper is on
    frame.UpdateCommandUI();
    ASSERT_TRUE(frame.FindAction(ID_LOGGER_RECEIVER_BEEPER)->isEnabled());

    frame.FindAction(ID_LOGGER_RECEIVER_BEEPER)->trigger();
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return (unit->State().Flags & 0x02) != 0; }, 5000));
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return frame.ReceiverBeeperChecked == 0; }, 5000));

    frame.FindAction(ID_LOGGER_RECEIVER_BEEPER)->trigger();
    ASSERT_TRUE(Clock.AdvanceUntil([&] { return (unit->State().Flags & 0x02) == 0; }, 5000));
    EXPECT_EQ(unit->State().Flags & SIM_UNIT_RECEIVER, SIM_UNIT_RECEIVER);
}

TEST_F(LoggerProgram, ConnectToModemTakesTheNumberAndStartsTheModemSearch)
{
    ASSERT_TRUE(Start());
    Doc().Settings.ModemPhoneNumber = "123";
    std::string shownNumber;
    {
        // Cancel keeps everything as it was.
        CModalHandlerScope handler([&](QDialog& dialog) {
            shownNumber = dialog.findChild<QLineEdit*>("1282")->text().toStdString();
            return IDCANCEL;
        });
        Frame().FindAction(ID_LOGGER_CONNECT_MODEM)->trigger();
    }
    EXPECT_EQ(shownNumber, "123");
    EXPECT_EQ(Engine().ModemMode(), 0);

    {
        CModalHandlerScope handler([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("1282")->setText("5551234");
            dialog.findChild<QPushButton*>("1")->click();
            return IDOK;
        });
        Frame().FindAction(ID_LOGGER_CONNECT_MODEM)->trigger();
    }
    EXPECT_EQ(Doc().Settings.ModemPhoneNumber, "5551234");
    EXPECT_EQ(CSettings().ModemPhoneNumber, "5551234");
    EXPECT_EQ(Engine().ModemMode(), 1);
    EXPECT_EQ(Engine().DetectionActive(), 1);

    // Disconnect hangs up: Connect is offered again, and Disconnect stays off, as no call
    // was ever made.
    Doc().OnCommand(ID_LOGGER_DISCONNECT_MODEM);
    EXPECT_EQ(Engine().HangUpTimerRunning(), 1);
    EXPECT_EQ(Frame().ConnectModemEnabled, 1);
    EXPECT_EQ(Frame().DisconnectModemEnabled, 0);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().FindAction(ID_LOGGER_CONNECT_MODEM)->isEnabled());
    EXPECT_FALSE(Frame().FindAction(ID_LOGGER_DISCONNECT_MODEM)->isEnabled());
}

// ---------------------------------------------------------------- the end of the program

TEST_F(LoggerProgram, ThePollAndTheDelayedRunEndWithTheProgram)
{
    auto logger = AttachLogger();
    logger->State().SetLoggingState(1);
    ASSERT_TRUE(StartAndDetect());
    Prompts.MessageAnswers = {IDYES};
    Frame().OnCommand(ID_LOGGER_RUN);
    ASSERT_EQ(Doc().Operations.CommandTimerRunning(), 1);
    ASSERT_TRUE(Doc().Operations.RunAfterStopPending());
    Doc().CommView->Document = &Doc();
    App->ExitInstance();
    App.reset();
    // Nothing ticks into what is gone, and nothing more reaches the logger.
    const std::size_t heard = logger->Received().size();
    Clock.Advance(RUN_AFTER_STOP_MS * 2);
    EXPECT_EQ(logger->Received().size(), heard);
}

TEST_F(LoggerProgram, ClosingTheMainWindowClosesTheSerialPort)
{
    AttachLogger();
    ASSERT_TRUE(StartAndDetect());
    ASSERT_TRUE(Serial.IsOpen(Com));
    Doc().CommView->Document = &Doc();
    EXPECT_TRUE(Frame().close());
    EXPECT_FALSE(Serial.IsOpen(Com));
    Clock.Advance(1000);   // the engine's timers went with the view
}
