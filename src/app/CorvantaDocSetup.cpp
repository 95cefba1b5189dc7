// Logger > Setup once the logger answered: the set-up dialog of the model found, the
// real-time readings it shows while it is open, and the status window that follows the
// command list.
#include "app/CorvantaDoc.h"

#include "logger/dialogs/SetupBrisolaneDialog.h"
#include "logger/dialogs/SetupDialog.h"
#include "logger/dialogs/StatusDialog.h"

#include <QGuiApplication>
#include <QPointer>

namespace {

// The document's status window: it drives one CStatusDialog, which goes with it, later
// when the dialog's own Resend asked for the replacement.
class CStatusWindowHandle final : public IStatusWindow {
public:
    explicit CStatusWindowHandle(CStatusDialog* dialog) : Dialog(dialog) {}
    ~CStatusWindowHandle() override
    {
        if (!Dialog)
            return;
        Dialog->hide();
        if (Dialog->InOwnHandler())
            Dialog->deleteLater();
        else
            delete Dialog;
    }
    CStatusWindowHandle(const CStatusWindowHandle&) = delete;
    CStatusWindowHandle& operator=(const CStatusWindowHandle&) = delete;

    void SetMessage(const std::string& text) override { Dialog->SetMessage(text); }
    void EnableClose() override { Dialog->EnableClose(); }
    void SetStepResult(int commandCode, BOOL succeeded) override
    {
        if (commandCode >= 0 && commandCode <= 0xFF)
            Dialog->SetStepResult(static_cast<BYTE>(commandCode), succeeded);
    }
    void EnableResend() override { Dialog->EnableResend(); }
    void SetMode(int mode) override { Dialog->SetMode(static_cast<BYTE>(mode)); }
    void AppendNewLine() override { Dialog->AppendNewLine(); }
    void AppendLoggerText(const std::string& text) override { Dialog->AppendLoggerText(text); }
    void BringToTop() override
    {
        // The offscreen platform has no stacking of windows to change.
        if (Dialog->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
            Dialog->raise();
    }

private:
    QPointer<CStatusDialog> Dialog;
};

} // namespace

std::unique_ptr<IStatusWindow> CCorvantaDoc::NewStatusWindow()
{
    auto* dialog = new CStatusDialog(StatusCradle);
    dialog->SetLogger(&Logger);
    dialog->OnInitDialog();
    return std::make_unique<CStatusWindowHandle>(dialog);
}

bool CCorvantaDoc::RunSetupDialog(bool smallLogger)
{
    if (smallLogger) {
        if (!SetupBrisolaneDialog)
            SetupBrisolaneDialog = std::make_unique<CSetupBrisolaneDialog>();
        SetupBrisolaneDialog->SetLogger(&Logger);
        return SetupBrisolaneDialog->DoModal() == IDOK;
    }
    if (!SetupDialog)
        SetupDialog = std::make_unique<CSetupDialog>();
    SetupDialog->SetSettings(&Settings);
    SetupDialog->SetLogger(&Logger);
    return SetupDialog->DoModal() == IDOK;
}

void CCorvantaDoc::RefreshSetupDialog()
{
    if (SetupDialog)
        SetupDialog->UpdateAlarmLevelTexts();
}
