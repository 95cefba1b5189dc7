#pragma once
// "Setup" of the small logger: shows what its last status reported (comment, serial
// number, firmware and memory, battery, unit, interval, run mode, alarm levels) and lets
// the user change the comment, the unit, the interval, the run mode and the two
// temperature alarm levels. Send Setup checks the entries, warns that the memory will be
// cleared and appends get status, stop and the small logger's set-up to the engine's
// queue; the document starts the list after the dialog has closed with IDOK.
//
// One object lives as long as the document and is opened again for every set-up. It reads
// the engine's records through the few functions at its end and changes the engine only
// through its operations. Every control has its id as objectName.
#include "platform/Types.h"

#include <QDialog>

#include <string>

class CBatteryGauge;
class CFocusWatcher;
class CTarsenix;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
struct LoggerStatusInfo;

constexpr int IDD_SETUP_BRISOLANE = 4974;

namespace brisolaneid {
constexpr int INFO_GROUP = 1175;
constexpr int COMMENT_LABEL = 1140, COMMENT = 1141;
constexpr int SERIAL_LABEL = 1143, SERIAL = 1174;
constexpr int FIRMWARE_LABEL = 1148, FIRMWARE = 1160;
constexpr int BATTERY_LABEL = 1173, BATTERY = 1147;
constexpr int SETUP_GROUP = 1169;
constexpr int UNIT_LABEL = 1159, CELSIUS = 2018, FAHRENHEIT = 2019;
constexpr int TEMPERATURE_LABEL = 1154, LOW_LABEL = 1171, HIGH_LABEL = 1170;
constexpr int LOW_ALARM = 4930, HIGH_ALARM = 1088;
constexpr int CANCEL_ALARM_LEVELS = 1130;
constexpr int INTERVAL_LABEL = 1152, INTERVAL = 1176;
constexpr int RECORDING_LABEL = 1177, RECORDING_TIME = 1178;
constexpr int TIMER_RUN = 1157, TIMER_DATE = 1168, TIMER_TIME = 1167;
constexpr int CYCLIC_RUN = 1158;
constexpr int PUSH_TO_RUN = 1164;
constexpr int SEND_SETUP = 1, CANCEL = 2;
} // namespace brisolaneid

constexpr const char* TEXT_PRIOR_VERSION =
    "Logger was last run using a prior version of Corvanta Brisolane. Logger settings need to be adjusted.";
constexpr const char* TEXT_LOW_ABOVE_HIGH =
    "Low temperature alarm level cannot be higher than the High temperature alarm level.\nPlease enter new alarm "
    "level values.";

class CSetupBrisolaneDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSetupBrisolaneDialog(QWidget* parent = nullptr);
    ~CSetupBrisolaneDialog() override;

    void SetLogger(CTarsenix* logger) { Logger = logger; }
    // Opens the dialog and runs it modally: IDOK after Send Setup queued the commands.
    int DoModal();

    CTarsenix* Logger = nullptr;
    BYTE Unit = 1;                    // 1 Celsius, 2 Fahrenheit
    short IntervalSeconds = 0;
    std::string Comment;
    double LowAlarm = 0.0;
    double HighAlarm = 0.0;
    BYTE LowAlarmBytes[2] = {0, 0};   // whole part, hundredths (bit 7: below zero)
    BYTE HighAlarmBytes[2] = {0, 0};

    void OnInitDialog();
    void OnOK();
    void OnCancel();
    BOOL ValidateSetup();
    void OnIntervalChanged();
    void OnTimerRun();
    void OnPushToRun();
    void OnCelsius();
    void OnFahrenheit();
    void OnLowAlarmKillFocus();
    void OnHighAlarmKillFocus();
    void OnCommentKillFocus();
    void OnCancelAlarmLevels();
    // A box read as an alarm level: clamped to the unit's range, encoded, shown again.
    void ReadAlarmBox(QLineEdit* box);
    void UpdateRecordingTime();

    void reject() override;

    QGroupBox* InfoGroup = nullptr;
    QLabel* CommentLabel = nullptr;
    QLineEdit* CommentBox = nullptr;
    QLabel* SerialLabel = nullptr;
    QLabel* SerialText = nullptr;
    QLabel* FirmwareLabel = nullptr;
    QLabel* FirmwareText = nullptr;
    QLabel* BatteryLabel = nullptr;
    CBatteryGauge* Battery = nullptr;
    QGroupBox* SetupGroup = nullptr;
    QLabel* UnitLabel = nullptr;
    QRadioButton* CelsiusRadio = nullptr;
    QRadioButton* FahrenheitRadio = nullptr;
    QLabel* TemperatureLabel = nullptr;
    QLabel* LowLabel = nullptr;
    QLabel* HighLabel = nullptr;
    QLineEdit* LowAlarmBox = nullptr;
    QLineEdit* HighAlarmBox = nullptr;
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

private:
    void BuildControls();
    void SetCaptions();
    void EndDialog(int result);
    // The unit's range of an alarm level.
    double ClampLevel(double value) const;
    // The two boxes rewritten in the other unit (the levels follow at the next read).
    void ConvertBoxes(BYTE unit);

    // ---- what the dialog reads of the engine
    const LoggerStatusInfo& Status() const;
    WORD MemorySamples() const;

    CFocusWatcher* Focus = nullptr;
    QButtonGroup* UnitGroup = nullptr;
    int Result = 0;
};
