/*
 * Builds three masked entries and, on OK, takes a new password only after the supplied check
 * accepts the current one, the two new entries agree and the length suffices. The check has to be
 * set before OK is pressed. Once the dialog has ended with IDOK, the caller reads the result
 * through GetPassword; nothing is stored here.
 */
#include "logger/dialogs/ChangePassword.h"

#include "platform/Prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* Masked(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(160);
    return edit;
}

}  // namespace

CChangePassword::CChangePassword(QWidget* parent) : CLoggerDialog(IDD_CHANGE_CALIBRATION_PASSWORD, parent)
{
    BuildControls();
}

void CChangePassword::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    OldLabel = MakeLabel(IDC_PASSWORD_LABEL);
    OldEdit = Masked(MakeEdit(IDC_PASSWORD_EDIT));
    NewLabel = MakeLabel(IDC_PASSWORD_NEW_LABEL);
    NewEdit = Masked(MakeEdit(IDC_PASSWORD_NEW));
    ConfirmLabel = MakeLabel(IDC_PASSWORD_CONFIRM_LABEL);
    ConfirmEdit = Masked(MakeEdit(IDC_PASSWORD_CONFIRM));
    form->addRow(OldLabel, OldEdit);
    form->addRow(NewLabel, NewEdit);
    form->addRow(ConfirmLabel, ConfirmEdit);
    layout->addLayout(form);

    OkButton = MakeButton(IDOK, true, [this] { OnOK(); });
    CancelButton = MakeButton(IDCANCEL);
    AddButtonRow(layout, {OkButton, CancelButton});
}

void CChangePassword::OnInitDialog()
{
    setWindowTitle("Change Password");
    OldLabel->setText("Current Password:");
    NewLabel->setText("New Password:");
    ConfirmLabel->setText("Confirm New Password:");
    OkButton->setText("OK");
    CancelButton->setText("Cancel");
    OldEdit->setFocus();
}

void CChangePassword::OnOK()
{
    const std::string old = OldEdit->text().toStdString();
    const std::string typed = NewEdit->text().toStdString();
    const std::string confirmed = ConfirmEdit->text().toStdString();
    // With no check set, the entry counts as wrong: calling an empty std::function would throw,
    // and skipping the test would let the password change unverified.
    if (!CheckOld || !CheckOld(old)) {
        ShowMessage(TEXT_OLD_PASSWORD_WRONG, MSG_TYPE_OK);
        return;
    }
    if (typed != confirmed) {
        ShowMessage(TEXT_PASSWORDS_DIFFER, MSG_TYPE_OK);
        return;
    }
    // Tested once both entries are known to be equal, so one length stands for both: "abc" typed
    // twice is refused, "abcd" typed twice passes.
    if (typed.size() < PASSWORD_MIN_LENGTH) {
        ShowMessage(TEXT_PASSWORD_TOO_SHORT, MSG_TYPE_OK);
        return;
    }
    // Assigned only here, so a refused attempt leaves GetPassword as it was.
    Password = typed;
    done(IDOK);
}
