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
#include "logger/dialogs/SetupDialogBase.h"
#include "platform/Types.h"

#include <string>

class CBatteryGauge;
class CTarsenix;
class QLabel;
class QLineEdit;
struct LoggerStatusInfo;

constexpr int IDD_SETUP_BRISOLANE = 4974;

// The small logger's controls are those of both set-up dialogs; its alarm boxes are the
// temperature boxes.
namespace brisolaneid {
using namespace setupid;
constexpr int TEMPERATURE_LABEL = TEMPERATURE_ALARM_LABEL;
constexpr int LOW_ALARM = TEMPERATURE_LOW, HIGH_ALARM = TEMPERATURE_HIGH;
} // namespace brisolaneid

constexpr const char* TEXT_PRIOR_VERSION =
    "Logger was last run using a prior version of Corvanta Brisolane. Logger settings need to be adjusted.";
constexpr const char* TEXT_LOW_ABOVE_HIGH =
    "Low temperature alarm level cannot be higher than the High temperature alarm level.\nPlease enter new alarm "
    "level values.";

class CSetupBrisolaneDialog : public CSetupDialogBase {
    Q_OBJECT
public:
    explicit CSetupBrisolaneDialog(QWidget* parent = nullptr);
    ~CSetupBrisolaneDialog() override;

    void SetLogger(CTarsenix* logger) { Logger = logger; }

    CTarsenix* Logger = nullptr;
    BYTE Unit = 1;                    // 1 Celsius, 2 Fahrenheit
    short IntervalSeconds = 0;
    double LowAlarm = 0.0;
    double HighAlarm = 0.0;
    BYTE LowAlarmBytes[2] = {0, 0};   // whole part, hundredths (bit 7: below zero)
    BYTE HighAlarmBytes[2] = {0, 0};

    void OnInitDialog() override;
    void OnOK() override;
    BOOL ValidateSetup();
    void OnIntervalChanged() override;
    void OnTimerRun() override;
    void OnCelsius() override;
    void OnFahrenheit() override;
    void OnLowAlarmKillFocus();
    void OnHighAlarmKillFocus();
    void OnCancelAlarmLevels() override;
    // A box read as an alarm level: clamped to the unit's range, encoded, shown again.
    void ReadAlarmBox(QLineEdit* box);
    void UpdateRecordingTime();

    CBatteryGauge* Battery = nullptr;
    QLabel* TemperatureLabel = nullptr;
    QLineEdit* LowAlarmBox = nullptr;
    QLineEdit* HighAlarmBox = nullptr;

private:
    void BuildControls();
    void SetCaptions();
    // The unit's range of an alarm level.
    double ClampLevel(double value) const;
    // The two boxes rewritten in the other unit (the levels follow at the next read).
    void ConvertBoxes(BYTE unit);

    // ---- what the dialog reads of the engine
    const LoggerStatusInfo& Status() const;
    WORD MemorySamples() const;
};
