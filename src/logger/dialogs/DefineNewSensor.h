#pragma once
// "Define New Sensor": the user-defined sensors, up to 15, each read through one of the
// logger's external inputs (its base: contact, current 0-20 mA or voltage 0-10 V) with a
// name, a unit, an icon and two points that map base readings to the sensor's values (a
// contact base has two state texts instead). Every edit goes straight into the store's
// records in memory, through the engine's operations on its store; OK writes the file,
// Cancel reads it again (dropping every change).
// The caller rebuilds the engine's sensor-type list after OK.
//
// Controls by objectName: the base list "1189", the sensor list "1057", the buttons "1102"
// Add and "1104" Remove, the edits "1082" name (11 characters) and "1084" unit (3), the icon
// list "1281", the value edits "1085" base #1, "1087" new #1, "1086" base #2, "1094" new #2,
// the buttons "1" OK and "2" Cancel.
#include "logger/dialogs/EditNumbers.h"
#include "logger/dialogs/LoggerDialog.h"

#include <array>
#include <string>
#include <vector>

class CSensorCalibration;
class CSensorsDefinition;
class CSettings;
class CTarsenix;
class QComboBox;
class QGroupBox;
class QListWidget;
struct DefinedSensorStruct;

constexpr int IDD_DEFINE_NEW_SENSOR = 137;
constexpr int IDC_SENSOR_BASE_LIST = 1189;
constexpr int IDC_SENSOR_LIST = 1057;
constexpr int IDC_SENSOR_ADD = 1102;
constexpr int IDC_SENSOR_REMOVE = 1104;
constexpr int IDC_SENSOR_NAME = 1082;
constexpr int IDC_SENSOR_UNIT = 1084;
constexpr int IDC_SENSOR_ICON = 1281;
constexpr int IDC_SENSOR_BASE_VALUE1 = 1085;
constexpr int IDC_SENSOR_NEW_VALUE1 = 1087;
constexpr int IDC_SENSOR_BASE_VALUE2 = 1086;
constexpr int IDC_SENSOR_NEW_VALUE2 = 1094;
constexpr BYTE SENSOR_NO_SELECTION = 255;

constexpr const char* TEXT_BASE_VALUES_ORDER = "The first volt value must be smaller than the second one.";
constexpr const char* TEXT_SENSOR_VALUES_EQUAL = "The two values of the new sensor must differ.";

class CDefineNewSensor : public CLoggerDialog {
    Q_OBJECT
public:
    // The store edited, the engine whose sensor-type list and status it reads, the
    // calibration store (the default points of the bases) and the settings (their names).
    CDefineNewSensor(CTarsenix& logger, const CSettings& settings, QWidget* parent = nullptr);

    BOOL LoadFromStore = FALSE;
    BYTE SelectedIndex = SENSOR_NO_SELECTION;
    BYTE SelectedBase = 0;
    std::vector<BYTE> BaseTypes;    // sensor type of each base-list position
    std::vector<BYTE> ListSlots;    // store slot of each sensor-list position

    void OnInitDialog() override;
    void OnListSelection(int position);
    void OnBaseChange();
    // The record of the sensor being edited into the controls.
    void DisplaySensor();
    // The controls into the record of the sensor being edited; FALSE (with its message)
    // when its values cannot be taken. TRUE when the list is empty.
    BOOL StoreSensor();
    void OnAdd();
    void OnRemove();
    void OnOK();
    void OnCancel() override;
    // Leaving an edit: the name renames the list entry; the values are tidied.
    void OnNameLeft();
    void OnUnitLeft();
    void OnValueLeft(QLineEdit* edit);

    QComboBox* BaseList = nullptr;          // 1189
    QListWidget* SensorList = nullptr;      // 1057
    QPushButton* AddButton = nullptr;       // 1102
    QPushButton* RemoveButton = nullptr;    // 1104
    QLineEdit* NameEdit = nullptr;          // 1082
    QLineEdit* UnitEdit = nullptr;          // 1084
    QComboBox* IconList = nullptr;          // 1281
    QLineEdit* BaseValue1 = nullptr;        // 1085
    QLineEdit* NewValue1 = nullptr;         // 1087
    QLineEdit* BaseValue2 = nullptr;        // 1086
    QLineEdit* NewValue2 = nullptr;         // 1094
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void BuildControls();
    BYTE ChosenBase() const;
    // The base-list position of a type (0 when not offered).
    int BasePosition(BYTE type) const;
    const DefinedSensorStruct* EditedSensor() const;
    void EnableEdits(bool enable);
    void SelectRow(int position);
    // The icon and base of the edited record chosen, and the record shown.
    void ShowEditedRecord();

    // The store is read here and changed through the engine's operations.
    CTarsenix& Logger;
    const CSensorsDefinition& Definitions;
    const CSensorCalibration& Calibration;
    const CSettings& Settings;
    CFocusWatcher Focus{this};
    bool Closing = false;
    QLabel* BaseLabel = nullptr;
    QLabel* NameLabel = nullptr;
    QLabel* UnitLabel = nullptr;
    QLabel* IconLabel = nullptr;
    QGroupBox* ValuesGroup = nullptr;
    QLabel* BaseHead = nullptr;
    QLabel* NewHead = nullptr;
    QLabel* Value1Label = nullptr;
    QLabel* Value2Label = nullptr;
};
