// The document's logger dialogs: each command or answered operation opens its dialog here
// and hands on what the dialog leaves (commands queued in the engine, settings stored). The
// detection window of a search and the port table's polling (a USB adapter plugged in or
// pulled out) join here too.
#include "app/CorvantaDoc.h"

#include "app/MainFrame.h"
#include "logger/dialogs/CalibrateSensorsDialog.h"
#include "logger/dialogs/ComSetup.h"
#include "logger/dialogs/DailyDownloadDialog.h"
#include "logger/dialogs/DailyStatusDialog.h"
#include "logger/dialogs/DefineNewSensor.h"
#include "logger/dialogs/IRPrintSettingsDialog.h"
#include "logger/dialogs/PasswordDialog.h"
#include "logger/dialogs/RepeaterSetupDialog.h"
#include "logger/dialogs/TarsenixDetectionDialog.h"
#include "platform/PortTable.h"
#include "platform/Prompts.h"

#include <QPointer>

namespace {

// The detection window as the document drives it. It may be closed from inside its own
// Work offline handler, so it is deleted once that handler has returned.
class CDetectionWindow final : public IDetectionWindow {
public:
    explicit CDetectionWindow(CTarsenix& logger) : Dialog(new CTarsenixDetectionDialog())
    {
        Dialog->show();
        Dialog->BringToTop();
        Dialog->SetLogger(&logger);
    }
    ~CDetectionWindow() override
    {
        if (Dialog) {
            Dialog->hide();
            Dialog->deleteLater();
        }
    }
    CDetectionWindow(const CDetectionWindow&) = delete;
    CDetectionWindow& operator=(const CDetectionWindow&) = delete;

    void SetText(const std::string& text) override
    {
        if (Dialog)
            Dialog->SetText(text);
    }
    void SetDetected() override
    {
        if (Dialog)
            Dialog->SetDetected();
    }
    void BringToTop() override
    {
        if (Dialog)
            Dialog->BringToTop();
    }

private:
    QPointer<CTarsenixDetectionDialog> Dialog;
};

}  // namespace

void CCorvantaDoc::StartLoggerWindows()
{
    CreateDetectionWindow = [this] { return MakeDetectionWindow(); };
    PortWatcher.OnArrival = [this](int com) { OnPortArrival(com); };
    PortWatcher.OnRemoval = [this](int com) { OnPortRemoval(com); };
    PortWatcher.Start();
}

std::unique_ptr<IDetectionWindow> CCorvantaDoc::MakeDetectionWindow()
{
    return std::make_unique<CDetectionWindow>(Logger);
}

// ---------------------------------------------------------------- ports coming and going

void CCorvantaDoc::OnPortArrival(int com)
{
    // Nothing before the engine reports to the communication view.
    if (!Logger.NotifyWnd())
        return;
    // Several adapters at once: the quiet search of the first tries the others after it.
    if (Logger.DetectionActive() && Logger.QuietDetection()) {
        Logger.AddCandidatePort(static_cast<DWORD>(com));
        return;
    }
    // Nothing while a port is open (a search with its window, or a device in use).
    if (Logger.SerialPort().IsOpen())
        return;
    Logger.AddCandidatePort(static_cast<DWORD>(com));
    Logger.ProbeSmallLoggerFirst();
    Logger.StartDetection(TRUE);
}

void CCorvantaDoc::OnPortRemoval(int com)
{
    if (!Logger.SerialPort().IsOpen() || Logger.SerialPort().PortName != PortName(com))
        return;
    Logger.PortRemoved();
}

// ---------------------------------------------------------------- commands

void CCorvantaDoc::OnComSetup()
{
    CComSetup dialog(Settings, Logger, MainFrame);
    dialog.DoModal();
}

void CCorvantaDoc::OnDefineNewSensors()
{
    // The bases come from the engine's sensor-type list, which the first logger builds.
    if (Logger.SensorTypeIds().empty())
        Logger.RebuildSensorTypeList();
    CDefineNewSensor dialog(Logger, Settings, MainFrame);
    if (dialog.DoModal() == IDOK)
        Logger.RebuildSensorTypeList();
}

void CCorvantaDoc::OpenDailyDownloadSettings()
{
    EditDailyDownloadSettings(Settings, MainFrame);
}

void CCorvantaDoc::ShowDailyStatus()
{
    CDailyStatusDialog dialog(DataTree, Settings, MainFrame);
    dialog.DoModal();
}

// ---------------------------------------------------------------- operations the poll runs

void CCorvantaDoc::OpenCalibration()
{
    CPasswordDialog password(MainFrame);
    password.SetPasswordCheck([this](const std::string& typed) { return Settings.CheckCalibrationPassword(typed) != 0; });
    if (password.DoModal() != IDOK)
        return;
    // A password changed on the way is stored now (hashed, and the settings saved).
    if (const std::optional<std::string>& changed = password.GetChangedPassword())
        Settings.SetCalibrationPassword(*changed);

    CCalibrateSensorsDialog dialog(Logger, Settings, MainFrame);
    dialog.OnCalibrated = [this] {
        if (CommView)
            CommView->AddAuditTrailEntry(AUDIT_CALIBRATION, -1, "", -1, "", "");
    };
    dialog.DoModal();
}

void CCorvantaDoc::OpenIRPrintSettings()
{
    // The operation has refused the short status form already.
    CIRPrintSettingsDialog dialog(Logger.LoggerStatus(), MainFrame);
    if (dialog.DoModal() == IDOK)
        Logger.IRPrintSetup(dialog.PrintFormat1, dialog.Lines);
}

void CCorvantaDoc::OpenRepeaterSetup()
{
    CRepeaterSetupDialog dialog(Logger, MainFrame);
    dialog.DoModal();
}
