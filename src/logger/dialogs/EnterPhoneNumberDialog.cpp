/*
 * Asks for a phone number and keeps it in PhoneNumber. The caller may set a number beforehand;
 * OnInitDialog copies it into the edit once, before the dialog is first shown, and OnOK copies the
 * edit back. Cancelling leaves PhoneNumber as it was.
 */
#include "logger/dialogs/EnterPhoneNumberDialog.h"

#include "platform/Prompts.h"
#include "platform/qt/ModalRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

CEnterPhoneNumberDialog::CEnterPhoneNumberDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD_ENTER_PHONE_NUMBER));
    BuildControls();
}

void CEnterPhoneNumberDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    Prompt = new QLabel(this);
    Prompt->setObjectName(QString::number(IDC_PHONE_NUMBER_PROMPT));
    layout->addWidget(Prompt);

    NumberEdit = new QLineEdit(this);
    NumberEdit->setObjectName(QString::number(IDC_PHONE_NUMBER_EDIT));
    // Only digits can be typed or pasted; the edit scrolls sideways for a long number.
    NumberEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), NumberEdit));
    layout->addWidget(NumberEdit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ConnectButton = new QPushButton(this);
    ConnectButton->setObjectName(QString::number(IDOK));
    ConnectButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QString::number(IDCANCEL));
    buttons->addWidget(ConnectButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    connect(ConnectButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Before the first show the number is only kept, and OnInitDialog puts it into the edit;
// afterwards the edit changes at once.
void CEnterPhoneNumberDialog::SetPhoneNumber(const std::string& number)
{
    PhoneNumber = number;
    if (Initialised)
        NumberEdit->setText(QString::fromStdString(PhoneNumber));
}

void CEnterPhoneNumberDialog::OnInitDialog()
{
    Initialised = true;
    setWindowTitle("Enter phone number");
    Prompt->setText("Please enter the phone number:");
    ConnectButton->setText("Connect");
    CancelButton->setText("Cancel");
    NumberEdit->setText(QString::fromStdString(PhoneNumber));
    NumberEdit->setFocus();
}

// show() comes through here, so the texts are set even without DoModal. Initialised keeps a later
// show from overwriting what was typed.
void CEnterPhoneNumberDialog::setVisible(bool visible)
{
    if (visible && !Initialised)
        OnInitDialog();
    QDialog::setVisible(visible);
}

void CEnterPhoneNumberDialog::OnOK()
{
    // The validator also accepts an empty edit, which gives an empty PhoneNumber.
    PhoneNumber = NumberEdit->text().toStdString();
    done(IDOK);
}

void CEnterPhoneNumberDialog::OnCancel()
{
    done(IDCANCEL);
}

// Qt brings Esc and the closing of the window here; going through OnCancel makes them end with
// IDCANCEL instead of QDialog's own Rejected code.
void CEnterPhoneNumberDialog::reject()
{
    OnCancel();
}

int CEnterPhoneNumberDialog::DoModal()
{
    if (!Initialised)
        OnInitDialog();
    return RunModal(*this);
}
