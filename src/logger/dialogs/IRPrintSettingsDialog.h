#pragma once
// "IR print settings dialog": the infrared print format of a Tarsenix Pro. Format 1, or
// format 2 with a line count of 1 to 127. Opens on the logger's current setting; after OK
// the caller sends PrintFormat1 and Lines (the line count last shown, also with format 1).
//
// Controls by objectName: the radio buttons "2018" Print format 1 and "2019" Print format
// 2, the line-count edit "1282" with its label "1315", the buttons "1" OK and "2" Cancel.
#include "logger/dialogs/EditNumbers.h"
#include "logger/dialogs/LoggerDialog.h"

struct LoggerStatusInfo;
class QLabel;
class QLineEdit;
class QRadioButton;

constexpr int IDD_IR_PRINT_SETTINGS = 224;
constexpr int IDC_IR_PRINT_FORMAT1 = 2018;
constexpr int IDC_IR_PRINT_FORMAT2 = 2019;
constexpr int IDC_IR_PRINT_LINES = 1282;
constexpr int IDC_IR_PRINT_LINES_LABEL = 1315;
constexpr BYTE IR_PRINT_MAX_LINES = 127;

class CIRPrintSettingsDialog : public CLoggerDialog {
    Q_OBJECT
public:
    // The logger's status gives the setting shown at the opening.
    explicit CIRPrintSettingsDialog(const LoggerStatusInfo& status, QWidget* parent = nullptr);

    BYTE PrintFormat1 = 0;   // set on OK
    BYTE Lines = 1;          // 1..127

    void OnInitDialog() override;
    // The edit read as a whole number and clamped to 1..127 into Lines (and shown so).
    void NormaliseLines();
    // The edit and its label are enabled with format 2 only.
    void OnFormatChanged();
    void OnOK();

    QRadioButton* Format1 = nullptr;   // 2018
    QRadioButton* Format2 = nullptr;   // 2019
    QLineEdit* LinesEdit = nullptr;    // 1282
    QLabel* LinesLabel = nullptr;      // 1315
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void BuildControls();
    const LoggerStatusInfo& Status;
    CFocusWatcher Focus{this};
};
