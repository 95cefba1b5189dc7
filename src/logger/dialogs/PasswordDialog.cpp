/*
 * Asks for a password and ends with IDOK only when the typed text passes IsPasswordInForce. That
 * test compares with the password changed in this dialog, if there is one, and otherwise asks
 * CheckStored, which the caller has to supply beforehand. The change dialog gets the same test for
 * its old password, so a second change must start from the result of the first.
 */
#include "logger/dialogs/PasswordDialog.h"

#include "platform/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPasswordDialog::CPasswordDialog(QWidget* parent) : CLoggerDialog(IDD_CALIBRATION_PASSWORD, parent)
{
    BuildControls();
}

void CPasswordDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    Prompt = MakeLabel(IDC_PASSWORD_PROMPT);
    layout->addWidget(Prompt);

    auto* row = new QHBoxLayout;
    PasswordLabel = MakeLabel(IDC_PASSWORD_LABEL);
    PasswordEdit = MakeEdit(IDC_PASSWORD_EDIT);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setMinimumWidth(180);
    row->addWidget(PasswordLabel);
    row->addWidget(PasswordEdit, 1);
    layout->addLayout(row);

    ChangeButton = MakeButton(IDC_PASSWORD_CHANGE, false, [this] { OnChangePassword(); });
    OkButton = MakeButton(IDOK, true, [this] { OnOK(); });
    CancelButton = MakeButton(IDCANCEL);
    AddButtonRow(layout, {OkButton, CancelButton}, {ChangeButton});
}

void CPasswordDialog::OnInitDialog()
{
    setWindowTitle("Calibration Password");
    Prompt->setText("Insert password to enable calibration");
    PasswordLabel->setText("Password:");
    ChangeButton->setText("Change Password");
    OkButton->setText("OK");
    CancelButton->setText("Cancel");
    PasswordEdit->setFocus();
}

bool CPasswordDialog::IsPasswordInForce(const std::string& typed) const
{
    // Whole and case-sensitive, no blanks trimmed.
    if (Changed)
        return typed == *Changed;
    // Without a supplied check the function object tests false and the entry is refused.
    return CheckStored && CheckStored(typed);
}

void CPasswordDialog::OnOK()
{
    if (!IsPasswordInForce(PasswordEdit->text().toStdString())) {
        ShowMessage(TEXT_PASSWORD_WRONG, MSG_TYPE_OK);
        return;
    }
    done(IDOK);
}

void CPasswordDialog::OnChangePassword()
{
    CChangePassword change(this);
    change.SetOldPasswordCheck([this](const std::string& typed) { return IsPasswordInForce(typed); });
    // Only IDOK replaces the password in force. Changed stays set even if this dialog is cancelled
    // afterwards, so the caller has to look at the dialog's result before using it.
    if (change.DoModal() == IDOK)
        Changed = change.GetPassword();
}
