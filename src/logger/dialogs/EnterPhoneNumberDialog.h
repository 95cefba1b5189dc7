#pragma once
// "Enter phone number": asks for the telephone number before a modem connection. Modal,
// run through RunModal. Controls by objectName: the prompt "1326", the number edit "1282"
// (digits only), the buttons "1" Connect and "2" Cancel. After Connect (IDOK) PhoneNumber
// holds what the edit held, an empty number included; after Cancel nothing is taken.
#include "platform/Types.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

constexpr int IDD_ENTER_PHONE_NUMBER = 231;
constexpr int IDC_PHONE_NUMBER_EDIT = 1282;
constexpr int IDC_PHONE_NUMBER_PROMPT = 1326;

class CEnterPhoneNumberDialog : public QDialog {
    Q_OBJECT
public:
    explicit CEnterPhoneNumberDialog(QWidget* parent = nullptr);

    std::string PhoneNumber;

    // The number shown when the dialog opens.
    void SetPhoneNumber(const std::string& number);
    // Caption, texts and the number into the edit.
    void OnInitDialog();
    // Connect: the edit's text into PhoneNumber, the dialog ends with IDOK.
    void OnOK();
    void OnCancel();
    // The modal run (RunModal); IDOK or IDCANCEL.
    int DoModal();

    QLabel* Prompt = nullptr;            // 1326
    QLineEdit* NumberEdit = nullptr;     // 1282
    QPushButton* ConnectButton = nullptr;   // 1
    QPushButton* CancelButton = nullptr;    // 2

    void setVisible(bool visible) override;
    void reject() override;   // Escape and the close box: Cancel

private:
    void BuildControls();
    bool Initialised = false;
};
