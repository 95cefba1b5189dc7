#pragma once
// "Time Zone Dialog": a list of the whole-hour offsets from GMT, "GMT-12" to "GMT+13".
// File > Time Zone Settings opens its full form, with Cancel and the check box "Assign
// this time zone when opening old files."; the data-file reader opens its short form (OK
// only) to ask the zone of a file written before files carried one.
//
// Controls by objectName: the label "1316", the list "1281", the check box "1317", the
// buttons "1" OK and "2" Cancel.
#include "platform/Types.h"

#include "app/SmallDialog.h"

class CSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

constexpr int IDD_TIME_ZONE = 225;
constexpr int IDC_TIME_ZONE_LIST = 1281;
constexpr int IDC_TIME_ZONE_LABEL = 1316;
constexpr int IDC_TIME_ZONE_AUTOMATIC = 1317;

// The zones offered, in hours from GMT; the list's entry i is the zone i + TIME_ZONE_FIRST.
constexpr short TIME_ZONE_FIRST = -12;
constexpr short TIME_ZONE_LAST = 13;

class CTimeZoneDialog : public CSmallDialog {
    Q_OBJECT
public:
    // fullForm 0: the short form, OK only.
    explicit CTimeZoneDialog(BYTE fullForm, QWidget* parent = nullptr);

    DWORD Check = 0;       // the check box's state after OK (the settings' AutomaticTimeZone)
    BYTE FullForm = 0;
    const CSettings* Settings = nullptr;
    short Zone = 0;

    // The settings whose zone is selected when the dialog opens.
    void SetSettings(const CSettings* settings) { Settings = settings; }
    // After OK the chosen offset, otherwise 0.
    short GetTimeZone() const { return Zone; }

    // Title, texts, the form's controls (the full form's check box from the settings) and
    // the list with the settings' zone selected (a zone the list does not hold selects
    // GMT+0).
    void OnInitDialog() override;
    // The 26 entries "GMT-12" ... "GMT+0" ... "GMT+13".
    void FillTimeZones();
    // Zone := the selected entry's offset, Check := the check box, then the dialog ends
    // with OK.
    void OnOK();

    // The entry of a zone: "GMT-5", "GMT+0", "GMT+13".
    static QString ZoneText(short zone);

    QLabel* Label = nullptr;         // 1316
    QComboBox* List = nullptr;       // 1281
    QCheckBox* Automatic = nullptr;  // 1317
    QPushButton* Ok = nullptr;       // 1
    QPushButton* Cancel = nullptr;   // 2

private:
    void BuildControls();
};
