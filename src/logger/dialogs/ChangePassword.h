#pragma once
// "Change Password": changes the calibration password. The current password must be
// typed again (case-sensitive), the new one twice, at least 4 characters. The dialog never
// holds the stored password: it is given the check of the current one, and after OK it
// hands the new one to its caller, which stores it (hashed).
//
// Controls by objectName: the masked edits "1224" (current), "1225" (new) and "1227"
// (confirmation) with their labels "1229", "1226" and "1228", the buttons "1" OK and "2"
// Cancel.
#include "logger/dialogs/LoggerDialog.h"

#include <cstddef>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// TRUE when the typed text is the password in force.
using PasswordCheck = std::function<bool(const std::string& typed)>;

constexpr int IDD_CHANGE_CALIBRATION_PASSWORD = 4959;
constexpr int IDC_PASSWORD_NEW = 1225;
constexpr int IDC_PASSWORD_NEW_LABEL = 1226;
constexpr int IDC_PASSWORD_CONFIRM = 1227;
constexpr int IDC_PASSWORD_CONFIRM_LABEL = 1228;
constexpr int IDC_PASSWORD_EDIT = 1224;
constexpr int IDC_PASSWORD_LABEL = 1229;
constexpr std::size_t PASSWORD_MIN_LENGTH = 4;

constexpr const char* TEXT_OLD_PASSWORD_WRONG =
    "The old password is incorrect. The password is case sensitive - ensure that Caps Lock is not on.";
constexpr const char* TEXT_PASSWORDS_DIFFER =
    "The passwords you entered do not match. Enter the new password in both text boxes.";
constexpr const char* TEXT_PASSWORD_TOO_SHORT = "The password should be a minimum of 4 characters/digits.";

class CChangePassword : public CLoggerDialog {
    Q_OBJECT
public:
    explicit CChangePassword(QWidget* parent = nullptr);

    // How the "Current Password:" entry is checked.
    void SetOldPasswordCheck(PasswordCheck check) { CheckOld = std::move(check); }
    // The new password after OK; empty before.
    const std::string& GetPassword() const { return Password; }

    void OnInitDialog() override;
    // The three checks in order; the first that fails is told and the dialog stays open.
    void OnOK();

    QLabel* OldLabel = nullptr;       // 1229
    QLineEdit* OldEdit = nullptr;     // 1224
    QLabel* NewLabel = nullptr;       // 1226
    QLineEdit* NewEdit = nullptr;     // 1225
    QLabel* ConfirmLabel = nullptr;   // 1228
    QLineEdit* ConfirmEdit = nullptr; // 1227
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void BuildControls();
    PasswordCheck CheckOld;
    std::string Password;
};
