#pragma once
// What the two set-up dialogs (the main logger's and the small logger's) have in common:
// the controls both show, on the same ids, with their captions; the run-mode rule they
// share (Timer run and Push to Run exclude each other); the comment check when its box is
// left; and the modal run, which an opening may end before the dialog is shown.
#include "platform/Types.h"

#include <QDialog>

#include <string>

class CFocusWatcher;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// Ids of the set-up dialogs' controls; the main logger's dialog adds its own.
namespace setupid {
constexpr int INFO_GROUP = 1175;
constexpr int COMMENT_LABEL = 1140, COMMENT = 1141;
constexpr int FIRMWARE_LABEL = 1148, FIRMWARE = 1160;
constexpr int SERIAL_LABEL = 1143, SERIAL = 1174;
constexpr int BATTERY_LABEL = 1173, BATTERY = 1147;
constexpr int SETUP_GROUP = 1169;
constexpr int UNIT_LABEL = 1159, CELSIUS = 2018, FAHRENHEIT = 2019;
constexpr int LOW_LABEL = 1171, HIGH_LABEL = 1170;
constexpr int TEMPERATURE_ALARM_LABEL = 1154, TEMPERATURE_LOW = 4930, TEMPERATURE_HIGH = 1088;
constexpr int CANCEL_ALARM_LEVELS = 1130;
constexpr int INTERVAL_LABEL = 1152, INTERVAL = 1176;
constexpr int RECORDING_LABEL = 1177, RECORDING_TIME = 1178;
constexpr int TIMER_RUN = 1157, TIMER_DATE = 1168, TIMER_TIME = 1167;
constexpr int CYCLIC_RUN = 1158;
constexpr int PUSH_TO_RUN = 1164;
constexpr int SEND_SETUP = 1, CANCEL = 2;
} // namespace setupid

// A control of a dialog, named by its id.
template <class T>
T* MakeControl(QWidget* parent, int id)
{
    T* control = new T(parent);
    control->setObjectName(QString::number(id));
    return control;
}

class CSetupDialogBase : public QDialog {
    Q_OBJECT
public:
    // model: how the logger is named in the captions ("Tarsenix", "Brisolane").
    CSetupDialogBase(int templateId, const char* model, QWidget* parent);
    ~CSetupDialogBase() override;

    // Opens the dialog (OnInitDialog) and runs it modally: IDOK after Send Setup queued its
    // commands, else IDCANCEL.
    int DoModal();

    virtual void OnInitDialog() = 0;
    virtual void OnOK() = 0;
    virtual void OnCancel();
    virtual void OnTimerRun() = 0;
    virtual void OnIntervalChanged() = 0;
    virtual void OnCelsius() = 0;
    virtual void OnFahrenheit() = 0;
    virtual void OnCancelAlarmLevels() = 0;
    // Push to Run while Timer run is checked: refused with the message.
    void OnPushToRun();
    // The comment box was left: its text into Comment, checked for the characters a
    // comment cannot hold.
    void OnCommentKillFocus();

    void reject() override;   // Escape and the close box: Cancel

    std::string Comment;

    QGroupBox* InfoGroup = nullptr;
    QLabel* CommentLabel = nullptr;
    QLineEdit* CommentBox = nullptr;
    QLabel* FirmwareLabel = nullptr;
    QLabel* FirmwareText = nullptr;
    QLabel* SerialLabel = nullptr;
    QLabel* SerialText = nullptr;
    QLabel* BatteryLabel = nullptr;
    QGroupBox* SetupGroup = nullptr;
    QLabel* UnitLabel = nullptr;
    QRadioButton* CelsiusRadio = nullptr;
    QRadioButton* FahrenheitRadio = nullptr;
    QLabel* LowLabel = nullptr;
    QLabel* HighLabel = nullptr;
    QPushButton* CancelAlarmLevelsButton = nullptr;
    QLabel* IntervalLabel = nullptr;
    QTimeEdit* IntervalPicker = nullptr;
    QLabel* RecordingLabel = nullptr;
    QLabel* RecordingTimeText = nullptr;
    QCheckBox* TimerRunBox = nullptr;
    QDateEdit* TimerDatePicker = nullptr;
    QTimeEdit* TimerTimePicker = nullptr;
    QCheckBox* CyclicRunBox = nullptr;
    QCheckBox* PushToRunBox = nullptr;
    QPushButton* SendSetupButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    // The shared controls, made on the dialog (the layouts of each dialog place them) and
    // wired to the handlers; the derived dialog's constructor calls it first.
    void BuildCommonControls();
    // Their captions (the texts the dialog sets when it opens).
    void SetCommonCaptions();
    // The two unit radios, and the timer date and time pickers, side by side.
    QHBoxLayout* UnitRow();
    QHBoxLayout* TimerRow();
    // Timer run checked while Push to Run is: Timer run is cleared again (with the message
    // unless quiet) and TRUE is returned.
    bool RefuseTimerWithPushToRun(bool quiet);
    void EndDialog(int result);

    CFocusWatcher* Focus = nullptr;
    QButtonGroup* UnitGroup = nullptr;

private:
    const char* Model;
    int Result = 0;           // an opening that ended the dialog (IDCANCEL), else 0
};
