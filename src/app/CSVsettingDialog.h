#pragma once
// "Export file settings": one check box, "Ignore regional settings", which decides whether
// the text export uses the locale's list separator and decimal symbol or always "," and
// ".". The caller gives the setting before the run and reads the flag after OK.
//
// Controls by objectName: the check box "1267", the buttons "1" OK and "2" Cancel.
#include "platform/Types.h"

#include "app/SmallDialog.h"

class QCheckBox;
class QPushButton;

constexpr int IDD_EXPORT_FILE_SETTINGS = 202;
constexpr int IDC_IGNORE_REGIONAL_SETTINGS = 1267;

class CCSVsettingDialog : public CSmallDialog {
    Q_OBJECT
public:
    explicit CCSVsettingDialog(QWidget* parent = nullptr);

    DWORD IgnoreRegional = 0;  // 1 while the box is checked

    void SetIgnoreRegionalSettings(BOOL ignore) { IgnoreRegional = ignore ? 1 : 0; }
    // Title, texts, and the box from the flag.
    void OnInitDialog() override;
    // A click on the box: the flag follows its new state.
    void OnIgnoreClicked(bool checked);

    QCheckBox* IgnoreBox = nullptr;  // 1267
    QPushButton* Ok = nullptr;       // 1
    QPushButton* Cancel = nullptr;   // 2
};
