// The document's side of the logger operations (src/logger/LoggerOperations.h): the
// command handlers that start them, the host that gives them the status bar, the main
// frame's commands, the progress windows and the dialogs, and the logger commands that need
// no poll (the modem link and the receiver beeper).
#include "app/CorvantaDoc.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "graph/GraphView.h"
#include "logger/dialogs/EnterPhoneNumberDialog.h"

#include <array>
#include <cstddef>

using namespace operation_codes;

namespace {

// The Logger menu: the fourth top-level menu of the document menu.
constexpr int LOGGER_MENU_POSITION = 3;

// The eight commands a delayed Run keeps off while it waits.
std::array<BOOL*, 8> LoggerCommandFlags(CMainFrame& frame)
{
    return {&frame.AllowCalibration, &frame.AllowComSetup, &frame.AllowDailyDownload, &frame.AllowDefineSensors,
            &frame.AllowDownload, &frame.AllowRun, &frame.AllowSetup, &frame.AllowStop};
}

} // namespace

// ---------------------------------------------------------------- the host of the operations

CCommView* CCorvantaDocLoggerHost::CommView() const
{
    return Document.CommView;
}

void CCorvantaDocLoggerHost::SetStatusText(const std::string& text)
{
    Document.SetStatusText(text);
}

bool CCorvantaDocLoggerHost::ReplayRunning() const
{
    return Document.GraphView && Document.GraphView->ProgressiveDisplay;
}

void CCorvantaDocLoggerHost::HoldLoggerCommands()
{
    CMainFrame* frame = Document.MainFrame;
    if (!frame)
        return;
    const std::array<BOOL*, 8> flags = LoggerCommandFlags(*frame);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        SavedLoggerFlags[i] = *flags[i];
        *flags[i] = 0;
    }
    frame->UpdateCommandUI();
}

void CCorvantaDocLoggerHost::RestoreLoggerCommands()
{
    CMainFrame* frame = Document.MainFrame;
    if (!frame)
        return;
    const std::array<BOOL*, 8> flags = LoggerCommandFlags(*frame);
    for (std::size_t i = 0; i < flags.size(); ++i)
        *flags[i] = SavedLoggerFlags[i];
    frame->UpdateCommandUI();
}

void CCorvantaDocLoggerHost::ShowDeviceCommands(const DeviceCommandFlags& flags)
{
    CMainFrame* frame = Document.MainFrame;
    if (!frame)
        return;
    frame->IRPrintEnabled = flags.IRPrintEnabled;
    frame->DefineSensorsAvailable = flags.DefineSensorsAvailable;
    frame->DailyDownloadAvailable = flags.DailyDownloadAvailable;
    frame->CalibrationAvailable = flags.CalibrationAvailable;
    frame->RepeaterSetupAvailable = flags.RepeaterSetupAvailable;
    frame->ReceiverBeeperEnabled = flags.ReceiverBeeperEnabled;
    frame->ReceiverBeeperChecked = flags.ReceiverBeeperChecked;
}

void CCorvantaDocLoggerHost::ShowUnitItems(bool shown)
{
    Document.SetLoggerUnitItems(shown ? TRUE : FALSE);
}

void CCorvantaDocLoggerHost::ShowModemCommands(BOOL connectEnabled, BOOL disconnectEnabled)
{
    if (CMainFrame* frame = Document.MainFrame) {
        frame->ConnectModemEnabled = connectEnabled;
        frame->DisconnectModemEnabled = disconnectEnabled;
    }
}

void CCorvantaDocLoggerHost::UpdateCommands()
{
    if (CMainFrame* frame = Document.MainFrame)
        frame->UpdateCommandUI();
}

std::unique_ptr<IDetectionWindow> CCorvantaDocLoggerHost::CreateDetectionWindow()
{
    return Document.CreateDetectionWindow ? Document.CreateDetectionWindow() : nullptr;
}

std::unique_ptr<IStatusWindow> CCorvantaDocLoggerHost::CreateStatusWindow()
{
    return Document.CreateStatusWindow ? Document.CreateStatusWindow() : nullptr;
}

bool CCorvantaDocLoggerHost::RunSetupDialog(bool smallLogger)
{
    return Document.RunSetupDialog(smallLogger);
}

void CCorvantaDocLoggerHost::RunCalibration()
{
    Document.OpenCalibration();
}

void CCorvantaDocLoggerHost::RunRepeaterSetup()
{
    Document.OpenRepeaterSetup();
}

void CCorvantaDocLoggerHost::RunIRPrintSettings()
{
    Document.OpenIRPrintSettings();
}

void CCorvantaDocLoggerHost::OpenDailyDownloadSettings()
{
    Document.OpenDailyDownloadSettings();
}

// ---------------------------------------------------------------- the dialogs the operations end at

// Calibration, the repeater set-up and the infrared print settings: CorvantaDocDialogs.cpp.

// ---------------------------------------------------------------- the command handlers

void CCorvantaDoc::OnLoggerSetup()
{
    Operations.StartSetup();
}

void CCorvantaDoc::OnLoggerDownload()
{
    StartLoggerCommand(LOGGER_OP_DOWNLOAD);
}

void CCorvantaDoc::OnLoggerStop()
{
    StartLoggerCommand(LOGGER_OP_STOP);
}

void CCorvantaDoc::OnSetCelsius()
{
    StartLoggerCommand(LOGGER_OP_SET_CELSIUS);
}

void CCorvantaDoc::OnSetFahrenheit()
{
    StartLoggerCommand(LOGGER_OP_SET_FAHRENHEIT);
}

void CCorvantaDoc::OnCalibration()
{
    StartLoggerCommand(LOGGER_OP_CALIBRATION);
}

void CCorvantaDoc::OnRepeaterSetup()
{
    StartLoggerCommand(LOGGER_OP_REPEATER_SETUP);
}

void CCorvantaDoc::OnIRPrintSettings()
{
    StartLoggerCommand(LOGGER_OP_IR_PRINT_SETTINGS);
}

void CCorvantaDoc::OnLoggerRun()
{
    Operations.Run();
}

// ---------------------------------------------------------------- the Logger menu

void CCorvantaDoc::SetLoggerUnitItems(BOOL shown)
{
    if (!MainFrame)
        return;
    MainFrame->RemoveMenuItem(ID_LOGGER_SET_CELSIUS);
    MainFrame->RemoveMenuItem(ID_LOGGER_SET_FAHRENHEIT);
    if (!shown)
        return;
    // ... "Set Fahrenheit", "Set Celsius", "Tarsenix Pro IR Print Settings" ...
    MainFrame->InsertMenuItem(LOGGER_MENU_POSITION, ID_LOGGER_IR_PRINT_SETTINGS, ID_LOGGER_SET_CELSIUS);
    MainFrame->InsertMenuItem(LOGGER_MENU_POSITION, ID_LOGGER_SET_CELSIUS, ID_LOGGER_SET_FAHRENHEIT);
}

// ---------------------------------------------------------------- commands without a poll

void CCorvantaDoc::OnConnectModem()
{
    CEnterPhoneNumberDialog dialog(MainFrame);
    dialog.SetPhoneNumber(Settings.ModemPhoneNumber);
    if (dialog.DoModal() != IDOK)
        return;
    // The number is checked before it is dialled.
    Settings.ModemPhoneNumber = dialog.PhoneNumber;
    Settings.Save();
    Logger.SetModemMode(1);
    Logger.StartDetection(FALSE);
    Operations.SyncModemCommands();
}

void CCorvantaDoc::OnDisconnectModem()
{
    Logger.StartModemHangUp();
    Operations.SyncModemCommands();
}

void CCorvantaDoc::OnReceiverBeeper()
{
    const BOOL beeperChecked = MainFrame ? MainFrame->ReceiverBeeperChecked : FALSE;
    Logger.RepeaterReceiverSetup(1, 1, beeperChecked ? FALSE : TRUE, 1);
}
