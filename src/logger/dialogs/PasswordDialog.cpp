#include "logger/dialogs/PasswordDialog.h"

#include "platform/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPasswordDialog::CPasswordDialog(QWidget* parent) : CLoggerDialog(parent)
{
    setObjectName(QString::number(IDD_CALIBRATION_PASSWORD));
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

    auto* buttons = new QHBoxLayout;
    ChangeButton = MakeButton(IDC_PASSWORD_CHANGE);
    buttons->addWidget(ChangeButton);
    buttons->addStretch(1);
    OkButton = MakeButton(IDOK, true);
    CancelButton = MakeButton(IDCANCEL);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    connect(OkButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(ChangeButton, &QPushButton::clicked, this, [this] { OnChangePassword(); });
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
    if (change.DoModal() == IDOK)
        Changed = change.GetPassword();
}
