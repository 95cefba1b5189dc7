#pragma once
// "Setup": the set-up dialog of the main logger, alone or standing in a cradle. It shows
// what the logger's (and the cradle's) last status reported, lets the user choose the
// sensors, the external sensor type, the interval, the unit, the alarm levels, the comment
// and the run mode, and for a cradle its ID, contact channel, workday hours, alarm delay
// and duration and the daily-download transmission time; Send Setup appends the command
// list the logger's firmware and the cradle's model need to the engine's queue. The
// document starts the list after the dialog has closed with IDOK.
//
// One object lives as long as the document and is opened again for every set-up: what an
// opening does not set keeps its value from the opening before. The dialog reads the
// engine's decoded records (through the few functions under "what the dialog reads of the
// engine") and changes the engine only through its operations.
//
// Every control has its id as objectName (see the Idc constants below).
#include "logger/dialogs/SetupDialogBase.h"
#include "platform/Types.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class CBatteryGauge;
class CSettings;
class CTarsenix;
class QComboBox;
struct CradleStatusInfo;
struct DefinedSensorStruct;
struct LoggerStatusInfo;
struct LoggerSetupStruct;
struct SensorTypeCalibrationStruct;
struct SensorTypeStruct;

constexpr int IDD_SETUP = 151;

// Ids of the dialog's own controls (those it shares with the small logger's dialog are in
// SetupDialogBase.h).
namespace setupid {
constexpr int CRADLE_GROUP = 1187;
constexpr int ID_LABEL = 1146, ID = 1142;
constexpr int CRADLE_FIRMWARE_LABEL = 1165, CRADLE_FIRMWARE = 1166;
constexpr int CRADLE_BATTERY_LABEL = 1185, CRADLE_BATTERY = 1161;
constexpr int TEMPERATURE = 1006, HUMIDITY = 1144, EXTERNAL = 1145;
constexpr int TEMPERATURE_READING = 1149, HUMIDITY_READING = 1150, EXTERNAL_READING = 1151;
constexpr int EXTERNAL_TYPE = 1179;
constexpr int CRADLE_CONTACT = 1153;
constexpr int DAILY_DOWNLOAD = 1247, TRANSMISSION_TIME = 1257, TRANSMISSION_LABEL = 1261;
constexpr int ALARM_GROUP = 1172;
constexpr int HUMIDITY_ALARM_LABEL = 1155, HUMIDITY_LOW = 4932, HUMIDITY_HIGH = 1089;
constexpr int EXTERNAL_ALARM_LABEL = 1156, EXTERNAL_LOW = 4931, EXTERNAL_HIGH = 4929;
constexpr int EXTERNAL_CONTACT_ALARM = 1193;
constexpr int CRADLE_CONTACT_LABEL = 1162, CRADLE_CONTACT_ALARM = 1194;
constexpr int CRADLE_ALARM_GROUP = 1184;
constexpr int WORKDAY_LABEL = 1231, FROM_LABEL = 1183, WORKDAY_FROM = 1180, TO_LABEL = 1182, WORKDAY_TO = 1181;
constexpr int DELAY_LABEL = 1232, DELAY_UNIT_LABEL = 1237, ALARM_DELAY = 1234;
constexpr int DURATION_LABEL = 1233, ALARM_DURATION = 1235, DURATION_UNIT_LABEL = 1236;
constexpr int SAVE_SETUP = 1258, LOAD_SETUP = 1259;
constexpr int DAILY_DOWNLOAD_SETTINGS = 1131;
} // namespace setupid

// Index of the six alarm levels in AlarmRaw, SavedAlarmRaw and SavedAlarmText.
enum SetupAlarm : int {
    ALARM_EXTERNAL_LOW = 0,
    ALARM_EXTERNAL_HIGH,
    ALARM_HUMIDITY_LOW,
    ALARM_HUMIDITY_HIGH,
    ALARM_TEMPERATURE_LOW,
    ALARM_TEMPERATURE_HIGH,
    SETUP_ALARM_COUNT
};

constexpr const char* TEXT_LOGGER_WAITING = "Tarsenix is waiting to start. Do you want to proceed with setup?";
constexpr const char* TEXT_SMALL_LOGGER_WAITING = "Brisolane is waiting to start. Do you wish to proceed with setup?";
constexpr const char* TEXT_CLEAR_MEMORY = "Setup will clear the Tarsenix memory. Do you want to continue?";
constexpr const char* TEXT_CLEAR_SMALL_MEMORY = "Setup will clear the Brisolane memory.\nDo you wish to proceed?";
constexpr const char* TEXT_NO_SENSOR = "At least one sensor must be selected.";
constexpr const char* TEXT_DAILY_DOWNLOAD_INTERVAL =
    "On daily download mode you have to set the sampling interval to at least\n1 minute when using 1 sensor,\n2 "
    "minutes when using 2 sensors and\n3 minutes when using 3 sensors.";
constexpr const char* TEXT_RESET_TRANSMISSION_TIME = "Do you want to reset daily download transmission time?";

class CSetupDialog : public CSetupDialogBase {
    Q_OBJECT
public:
    explicit CSetupDialog(QWidget* parent = nullptr);
    ~CSetupDialog() override;

    void SetLogger(CTarsenix* logger) { Logger = logger; }
    void SetSettings(CSettings* settings) { Settings = settings; }
    // The modal run; whatever closes the dialog, no reading goes into it afterwards.
    int DoModal();

    // ---- state
    CTarsenix* Logger = nullptr;
    CSettings* Settings = nullptr;
    WORD IntervalSeconds = 0;
    BYTE LoggerId = 1;
    BYTE Unit = 1;                   // 1 Celsius, 2 Fahrenheit
    std::array<WORD, SETUP_ALARM_COUNT> AlarmRaw{0, 0xFF, 0, 0xFF, 0xFF, 0};
    std::array<WORD, SETUP_ALARM_COUNT> SavedAlarmRaw{};
    std::array<std::string, SETUP_ALARM_COUNT> SavedAlarmText;
    std::vector<BYTE> ExternalTypeCodes;
    BYTE ExternalTypeIndex = 0;
    BYTE Initializing = 0;
    BYTE ShowReadings = 0;
    BYTE ReadingsShown = 0;
    BYTE TransmissionTimeChanged = 0;
    // The cradle's alarm delay (1-16) and duration index as the lists use them: taken from
    // the cradle status at opening and corrected there (a value outside the lists).
    BYTE CradleAlarmDelay = 1;
    BYTE CradleAlarmDurationIndex = 0;

    // ---- opening and the real-time readings
    void OnInitDialog() override;
    // A new real-time reading (the document calls it for every one): shown while open.
    void UpdateAlarmLevelTexts();

    // ---- run modes, interval, ID, daily download, comment
    void OnTimerRun() override;
    void OnCyclicRun();
    void OnTemperature();
    void OnHumidity();
    void OnExternal();
    void OnIntervalChanged() override;
    void OnTransmissionTimeChanged();
    void OnIdKillFocus();
    void OnCradleContact();
    void OnDailyDownload();
    void OnDailyDownloadSettings();
    void UpdateRecordingTime();
    void FillAlarmDelays();
    void FillAlarmDurations();
    void InitIntervalPicker();
    BYTE CountSensors() const;
    void ShowDailyDownload();
    void SetTransmissionTime();
    // The daily-download transmission time of an ID, from the settings' base time.
    void TransmissionSlot(int id, int& hour, int& minute) const;

    // ---- alarm levels
    void ReadTemperatureAlarm(QLineEdit* box, WORD* raw);
    void ReadHumidityAlarm(QLineEdit* box, WORD* raw);
    void ReadExternalAlarm(QLineEdit* box, WORD* raw);
    // The got-focus and lost-focus rules of alarm box i.
    void OnAlarmGotFocus(int i);
    void OnAlarmKillFocus(int i);
    void OnExternalTypeChanged();
    void OnExternalContactAlarm();
    void OnCancelAlarmLevels() override;
    void OnCelsius() override;
    void OnFahrenheit() override;
    void ShowAlarmLevels();
    void SetDefaultExternalAlarms();
    void ConvertAlarmTexts(BYTE unit);
    void FillExternalTypes();

    // ---- Send Setup and the saved setup
    void OnOK() override;
    BOOL ValidateSetup();
    BYTE BuildSensorByte();
    BYTE GetCradleContactAlarm(BYTE* state) const;
    void BuildSetupRecord(LoggerSetupStruct* rec);
    void OnSaveSetup();
    void OnLoadSetup();

    // ---- controls (besides those of CSetupDialogBase)
    CBatteryGauge* LoggerBattery = nullptr;
    QGroupBox* CradleGroup = nullptr;
    QLabel* IdLabel = nullptr;
    QLineEdit* IdBox = nullptr;
    QLabel* CradleFirmwareLabel = nullptr;
    QLabel* CradleFirmwareText = nullptr;
    QLabel* CradleBatteryLabel = nullptr;
    CBatteryGauge* CradleBattery = nullptr;
    QCheckBox* TemperatureBox = nullptr;
    QCheckBox* HumidityBox = nullptr;
    QCheckBox* ExternalBox = nullptr;
    QLabel* TemperatureReading = nullptr;
    QLabel* HumidityReading = nullptr;
    QLabel* ExternalReading = nullptr;
    QComboBox* ExternalTypeList = nullptr;
    QCheckBox* CradleContactBox = nullptr;
    QCheckBox* DailyDownloadBox = nullptr;
    QTimeEdit* TransmissionPicker = nullptr;
    QLabel* TransmissionLabel = nullptr;
    QGroupBox* AlarmGroup = nullptr;
    QLabel* TemperatureAlarmLabel = nullptr;
    QLabel* HumidityAlarmLabel = nullptr;
    QLabel* ExternalAlarmLabel = nullptr;
    std::array<QLineEdit*, SETUP_ALARM_COUNT> AlarmBoxes{};
    QComboBox* ExternalContactAlarmList = nullptr;
    QLabel* CradleContactLabel = nullptr;
    QComboBox* CradleContactAlarmList = nullptr;
    QGroupBox* CradleAlarmGroup = nullptr;
    QLabel* WorkdayLabel = nullptr;
    QLabel* FromLabel = nullptr;
    QTimeEdit* WorkdayFromPicker = nullptr;
    QLabel* ToLabel = nullptr;
    QTimeEdit* WorkdayToPicker = nullptr;
    QLabel* DelayLabel = nullptr;
    QLabel* DelayUnitLabel = nullptr;
    QComboBox* AlarmDelayList = nullptr;
    QLabel* DurationLabel = nullptr;
    QComboBox* AlarmDurationList = nullptr;
    QLabel* DurationUnitLabel = nullptr;
    QPushButton* SaveSetupButton = nullptr;
    QPushButton* LoadSetupButton = nullptr;
    QPushButton* DailyDownloadSettingsButton = nullptr;

private:
    void BuildControls();
    void ConnectHandlers();
    void SetCaptions();
    // Every control as a fresh opening finds it: enabled, shown, the run modes clear.
    void ResetControls();
    void ShowBatteryLevels();
    // The box and the raw word of alarm i, read with its function.
    void ReadAlarm(int i);
    // The pair check of alarm i's lost-focus rule; the box and word come back when it fails.
    void CheckAlarmPair(int i);
    // Read with the lost-focus rule (read, then the pair check).
    void ReadAlarmWithCheck(int i);
    // The six boxes in the order temperature high, humidity high, external high, then the lows.
    void ReadAllAlarms();
    void SetAlarmText(int i, double value);
    void SetAlarmText(int i, const std::string& text);
    // The external input takes a contact choice rather than two numbers.
    bool ExternalIsContact() const;
    void ShowExternalContactList(bool shown);
    BYTE SelectedExternalCode() const;
    // The box of alarm i keeps its text and raw word when the text is what the box showed
    // when the word was set (a level the user did not touch goes back to the logger as it
    // came). False: the text was edited, the box is read.
    bool AlarmTextUntouched(int i) const;
    void RememberAlarmText(int i);
    void ForgetAlarmText(int i);
    void AppendOlderForm(struct CommandParametersStruct& record);
    void AppendNewerForm(struct CommandParametersStruct& record);
    void AppendCradleSettings(struct CommandParametersStruct& record);
    void RecordCradleContact(struct CommandParametersStruct& record);
    void RecordDailyDownload(struct CommandParametersStruct& record, bool queueTime);

    // ---- what the dialog reads of the engine
    const LoggerStatusInfo& Status() const;
    const CradleStatusInfo& Cradle() const;
    bool CradleFound() const;
    double Firmware() const;
    // The engine's list of external sensor types (entry 0 is "Empty").
    std::vector<BYTE> EngineSensorTypes() const;
    const DefinedSensorStruct* UserSensor(int slot) const;
    const SensorTypeCalibrationStruct& TypeCalibration(BYTE type) const;
    float ToValue(BYTE type, WORD raw) const;
    WORD ToRaw(BYTE type, double value) const;
    // The settings' sensor-type row (an empty row for a type beyond the table).
    const SensorTypeStruct& TypeRow(BYTE type) const;

    // The text each alarm box showed when its raw word was set (none: the word came
    // otherwise, the next read converts the text).
    std::array<std::optional<std::string>, SETUP_ALARM_COUNT> ShownAlarmText;
};
