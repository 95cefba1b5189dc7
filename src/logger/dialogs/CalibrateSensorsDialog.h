#pragma once
// "Calibration": calibrates one sensor of the connected logger from two points (two
// reference values and the two values the logger gives for them), or the small logger's
// temperature from one point (an offset). Humidity, and the temperatures of a logger with
// the long status form, are calibrated in the logger (new factors in a command list); pH,
// the platinum sensors and the temperatures of the short status form in the program (a gain
// and an offset per logger and type in the calibration store); the small logger gets a
// temperature offset. "Default" restores the defaults, "Factory Default" the logger's
// factory humidity values. Modal; the commands run while it stays open.
//
// Controls by objectName: the sensor list "1193", the column heads "1194" and "1195", the
// row labels "1196" and "1197", the edits "1198" first reference, "1199" first logger
// value, "1200" second reference, "1201" second logger value; the buttons "1202" Default,
// "1203" Calibrate, "1204" Close, "1206" Factory Default and "1205" Cancel (not shown).
#include "logger/dialogs/EditNumbers.h"
#include "logger/dialogs/LoggerDialog.h"
#include "storage/TarsenixSensorsCalibrationInfo.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

class CSettings;
class CTarsenix;
struct LoggerStatusInfo;
class QComboBox;
class QGroupBox;

constexpr int IDD_CALIBRATE_SENSORS = 4937;
constexpr int IDC_CALIBRATE_SENSOR_LIST = 1193;
constexpr int IDC_CALIBRATE_REFERENCE1 = 1198;
constexpr int IDC_CALIBRATE_LOGGER1 = 1199;
constexpr int IDC_CALIBRATE_REFERENCE2 = 1200;
constexpr int IDC_CALIBRATE_LOGGER2 = 1201;
constexpr int IDC_CALIBRATE_DEFAULT = 1202;
constexpr int IDC_CALIBRATE_CALIBRATE = 1203;
constexpr int IDC_CALIBRATE_CLOSE = 1204;
constexpr int IDC_CALIBRATE_CANCEL = 1205;
constexpr int IDC_CALIBRATE_FACTORY = 1206;
// No sensor type at a list position.
constexpr BYTE CALIBRATE_NO_TYPE = 255;

constexpr const char* TEXT_RECALIBRATE_QUESTION = "Are you sure you want to recalibrate the sensor?";
constexpr const char* TEXT_CALIBRATION_UPDATED = "Calibration data was updated";
constexpr const char* TEXT_ENTER_NUMBER = "Please enter a number.";
constexpr const char* TEXT_CALIBRATION_REFUSED =
    "These values give no usable calibration. Check the reference and logger values and try again.";
constexpr const char* TEXT_LOGGER_FACTOR_ZERO =
    "The logger reports a calibration factor of 0. This sensor cannot be calibrated.";
constexpr const char* TEXT_NO_FACTORY_VALUES = "The factory calibration values of this logger are not known.";

// The gain and offset bytes of a calibration carried out in the logger.
struct CalibrationFactorPair {
    BYTE Gain = 128;    // 128 is a gain of 1.0
    BYTE Offset = 0;    // a signed byte
};

class CCalibrateSensorsDialog : public CLoggerDialog {
    Q_OBJECT
public:
    // The engine of the connected logger, the calibration store and the settings (unit and
    // factory humidity values).
    // The calibration store is read and changed through the engine.
    CCalibrateSensorsDialog(CTarsenix& logger, CSettings& settings, QWidget* parent = nullptr);

    float Reference1 = 0.0f;
    float LoggerValue1 = 0.0f;
    float Reference2 = 0.0f;
    float LoggerValue2 = 0.0f;
    BYTE SensorType = CALIBRATE_NO_TYPE;
    BYTE Ready = 0;
    // Raw humidity codes of the four edits while the type is humidity.
    std::array<WORD, 4> RawHumidity{};
    // The working copy of the logger's record of the calibration store.
    CTarsenixSensorsCalibrationInfo CalibrationInfo;
    // Called after each calibration that was sent or stored (the audit trail).
    std::function<void()> OnCalibrated;

    void OnInitDialog() override;
    // The sensor type of a list position (255 for none).
    BYTE TypeAt(int position) const;
    // The values of the chosen sensor into the edits.
    void ShowValues();
    // One edit (0-3: 1198 to 1201) read and shown again; humidity quantised to the logger's
    // resolution into RawHumidity.
    void NormaliseEdit(int index);
    void OnCalibrate();
    void OnDefault();
    void OnFactoryDefault();
    void OnClose();

    // The factor pair that maps the logger's two values onto the references, for a sensor
    // offset s and the logger's current gain and offset bytes; nothing when the pair does
    // not fit its bytes (or the logger's gain byte is 0).
    static std::optional<CalibrationFactorPair> FactorPair(double l1, double l2, double r1, double r2, double s,
                                                           BYTE gainByte, BYTE offsetByte);

    QComboBox* SensorList = nullptr;                 // 1193
    std::array<QLineEdit*, 4> Edits{};               // 1198, 1199, 1200, 1201
    QPushButton* DefaultButton = nullptr;            // 1202
    QPushButton* CalibrateButton = nullptr;          // 1203
    QPushButton* CloseButton = nullptr;              // 1204
    QPushButton* CancelButton = nullptr;             // 1205
    QPushButton* FactoryButton = nullptr;            // 1206
    QLabel* LoggerHead = nullptr;                    // 1195
    QLabel* FirstLabel = nullptr;                    // 1196
    QLabel* SecondLabel = nullptr;                   // 1197

private:
    void BuildControls();
    const LoggerStatusInfo& Status() const;
    bool Brisolane() const;
    // The edits in use hold numbers: read (after tidying) into the four floats.
    bool ReadValues();
    bool CalibrateBrisolane();
    bool CalibrateHumidity();
    bool CalibrateOther();
    // GetStatus, wake-up, stop, the command, run: what a calibration in the logger sends.
    void SendInLogger(const std::function<void()>& command);
    void StoreInProgram();

    CTarsenix& Logger;
    CSettings& Settings;
    CFocusWatcher Focus{this};
    QLabel* ChooseLabel = nullptr;
    QGroupBox* ValuesGroup = nullptr;
    QLabel* ReferenceHead = nullptr;
};
