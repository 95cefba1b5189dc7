#pragma once
// "CSV Log File Settings": switches the cradles' CSV logging on and off and limits the
// entries of the summary log. Controls by objectName: the check boxes "1157" (enable) and
// "1397" (limit), the label "1432", the entry count "1431", the buttons "1" OK and
// "2" Cancel. After OK the caller copies Limited, MaxEntries and Enabled into the settings.
#include "platform/Types.h"

#include <QDialog>

class CSettings;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

constexpr int IDD_CSV_LOGGING = 103;
constexpr int IDC_CSV_ENABLE = 1157;
constexpr int IDC_CSV_LIMIT = 1397;
constexpr int IDC_CSV_ENTRIES = 1431;
constexpr int IDC_CSV_ENTRIES_LABEL = 1432;

class CCSVLoggingDialog : public QDialog {
    Q_OBJECT
public:
    // The settings' SummaryLogLimited, SummaryLogMaxEntries and SummaryLogEnabled.
    explicit CCSVLoggingDialog(const CSettings& settings, QWidget* parent = nullptr);
    CCSVLoggingDialog(BOOL limited, DWORD maxEntries, BOOL enabled, QWidget* parent = nullptr);

    DWORD MaxEntries = 0;
    BOOL Limited = FALSE;
    BOOL Enabled = FALSE;

    // Caption, texts, the members into the controls and which controls are enabled.
    void OnInitDialog();
    // A click on the limit box: flips Limited; the entry count follows it.
    void OnLimitClicked();
    // A click on the enable box: flips Enabled; the other controls follow it.
    void OnEnableClicked();
    // The entry count changed: MaxEntries takes it.
    void OnEntriesChanged();
    // The boxes' states into Enabled and Limited, then the dialog ends with OK. The entry
    // count is not read again.
    void OnOK();
    void OnCancel();

    QGroupBox* Group = nullptr;
    QCheckBox* EnableBox = nullptr;     // 1157
    QCheckBox* LimitBox = nullptr;      // 1397
    QLabel* EntriesLabel = nullptr;     // 1432
    QSpinBox* Entries = nullptr;        // 1431
    QPushButton* Ok = nullptr;          // 1
    QPushButton* Cancel = nullptr;      // 2

private:
    void BuildControls();
    void UpdateEntriesEnabled();
};
