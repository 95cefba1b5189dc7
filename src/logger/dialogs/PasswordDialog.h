#pragma once
// "Calibration Password": asks for the calibration password before the calibration opens
// (case-sensitive, any number of tries), and offers "Change Password" on the way. A
// password changed there is the one this dialog's OK accepts at once; the caller stores it
// (hashed) only when the dialog ends with OK. The dialog never holds the stored password:
// it is given the check of it.
//
// Controls by objectName: the text "1223", the label "1229", the masked edit "1224", the
// buttons "1" OK, "2" Cancel and "102" Change Password.
#include "logger/dialogs/ChangePassword.h"

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

constexpr int IDD_CALIBRATION_PASSWORD = 182;
constexpr int IDC_PASSWORD_CHANGE = 102;
constexpr int IDC_PASSWORD_PROMPT = 1223;

constexpr const char* TEXT_PASSWORD_WRONG = "Incorrect password. The password is case sensitive.";

class CPasswordDialog : public CLoggerDialog {
    Q_OBJECT
public:
    explicit CPasswordDialog(QWidget* parent = nullptr);

    // The check of the password in force when the dialog opens.
    void SetPasswordCheck(PasswordCheck check) { CheckStored = std::move(check); }
    // The password changed with Change Password, when it was.
    const std::optional<std::string>& GetChangedPassword() const { return Changed; }
    // TRUE when typed is the password in force now (a changed one replaces the stored one).
    bool IsPasswordInForce(const std::string& typed) const;

    void OnInitDialog() override;
    // The typed text against the password in force: OK, or the message and the dialog stays.
    void OnOK();
    void OnChangePassword();

    QLabel* Prompt = nullptr;           // 1223
    QLabel* PasswordLabel = nullptr;    // 1229
    QLineEdit* PasswordEdit = nullptr;  // 1224
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ChangeButton = nullptr;   // 102

private:
    void BuildControls();
    PasswordCheck CheckStored;
    std::optional<std::string> Changed;
};
