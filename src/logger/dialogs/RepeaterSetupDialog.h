#pragma once
// "Repeater Setup Dialog": the id, firmware version, temperature unit, beeper and (from
// firmware 2.3) transmissions of the repeater that answered, from its last status. Send
// queues one repeater set-up command with the edited values and starts it; Cancel sends
// nothing.
//
// Controls by objectName: the id edit "1282", the read-only version edit "1283", the radio
// buttons "2018" Celsius / "2019" Fahrenheit and "2020" On / "2021" Off, the check box
// "1325" Enable Repeater Transmissions, the buttons "1288" Send and "2" Cancel.
#include "logger/dialogs/LoggerDialog.h"

class CTarsenix;
class QCheckBox;
class QLineEdit;
class QRadioButton;

constexpr int IDD_REPEATER_SETUP = 214;
constexpr int IDC_REPEATER_ID = 1282;
constexpr int IDC_REPEATER_VERSION = 1283;
constexpr int IDC_REPEATER_CELSIUS = 2018;
constexpr int IDC_REPEATER_FAHRENHEIT = 2019;
constexpr int IDC_REPEATER_BEEPER_ON = 2020;
constexpr int IDC_REPEATER_BEEPER_OFF = 2021;
constexpr int IDC_REPEATER_TRANSMISSIONS = 1325;
constexpr int IDC_REPEATER_SEND = 1288;

constexpr const char* TEXT_ENTER_INTEGER = "Please enter an integer.";
constexpr const char* TEXT_REPEATER_ID_RANGE = "Please enter an integer between 0 and 255.";

class CRepeaterSetupDialog : public CLoggerDialog {
    Q_OBJECT
public:
    explicit CRepeaterSetupDialog(CTarsenix& logger, QWidget* parent = nullptr);

    int RepeaterId = 0;

    void OnInitDialog() override;
    // The id read as a whole number 0..255 (else a message and the dialog stays), then the
    // set-up command queued and started, and the dialog ends with OK.
    void OnSend();

    QLineEdit* IdEdit = nullptr;             // 1282
    QLineEdit* VersionEdit = nullptr;        // 1283
    QRadioButton* Celsius = nullptr;         // 2018
    QRadioButton* Fahrenheit = nullptr;      // 2019
    QRadioButton* BeeperOn = nullptr;        // 2020
    QRadioButton* BeeperOff = nullptr;       // 2021
    QCheckBox* Transmissions = nullptr;      // 1325
    QPushButton* SendButton = nullptr;       // 1288
    QPushButton* CancelButton = nullptr;     // 2

private:
    void BuildControls();
    CTarsenix& Logger;
    QLabel* IdLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* UnitLabel = nullptr;
    QLabel* BeeperLabel = nullptr;
};
