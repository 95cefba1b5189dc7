// Logger > Setup once the logger answered: the set-up dialog of the model found, and the
// real-time readings it shows while it is open.
#include "app/CorvantaDoc.h"

#include "logger/dialogs/SetupBrisolaneDialog.h"
#include "logger/dialogs/SetupDialog.h"

BOOL CCorvantaDoc::RunLoggerSetupDialog()
{
    if (Logger.BrisolaneFound) {
        if (!SetupBrisolaneDialog)
            SetupBrisolaneDialog = std::make_unique<CSetupBrisolaneDialog>();
        SetupBrisolaneDialog->SetLogger(&Logger);
        return SetupBrisolaneDialog->DoModal() == IDOK ? TRUE : FALSE;
    }
    if (!SetupDialog)
        SetupDialog = std::make_unique<CSetupDialog>();
    SetupDialog->SetSettings(&Settings);
    SetupDialog->SetLogger(&Logger);
    return SetupDialog->DoModal() == IDOK ? TRUE : FALSE;
}

void CCorvantaDoc::RefreshSetupDialog()
{
    if (SetupDialog)
        SetupDialog->UpdateAlarmLevelTexts();
}
