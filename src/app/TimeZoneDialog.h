#pragma once
// "Time Zone Dialog": a list of the whole-hour offsets from GMT, "GMT-12" to "GMT+13".
// The data-file reader opens its short form (OK only) to ask the zone of a file written
// before files carried one.
//
// Controls by objectName: the label "1316", the list "1281", the buttons "1" OK and
// "2" Cancel.
#include "platform/Types.h"

#include <QDialog>

class CSettings;
class QComboBox;
class QLabel;
class QPushButton;

constexpr int IDD_TIME_ZONE = 225;
constexpr int IDC_TIME_ZONE_LIST = 1281;
constexpr int IDC_TIME_ZONE_LABEL = 1316;

// The zones offered, in hours from GMT; the list's entry i is the zone i + TIME_ZONE_FIRST.
constexpr short TIME_ZONE_FIRST = -12;
constexpr short TIME_ZONE_LAST = 13;

class CTimeZoneDialog : public QDialog {
    Q_OBJECT
public:
    // fullForm 0: the short form, OK only.
    explicit CTimeZoneDialog(BYTE fullForm, QWidget* parent = nullptr);

    BYTE FullForm = 0;
    const CSettings* Settings = nullptr;
    short Zone = 0;

    // The settings whose zone is selected when the dialog opens.
    void SetSettings(const CSettings* settings) { Settings = settings; }
    // After OK the chosen offset, otherwise 0.
    short GetTimeZone() const { return Zone; }

    // Title, texts, the form's controls and the list with the settings' zone selected (a
    // zone the list does not hold selects GMT+0).
    void OnInitDialog();
    // The 26 entries "GMT-12" ... "GMT+0" ... "GMT+13".
    void FillTimeZones();
    // Zone := the selected entry's offset, then the dialog ends with OK.
    void OnOK();

    // The entry of a zone: "GMT-5", "GMT+0", "GMT+13".
    static QString ZoneText(short zone);

    QLabel* Label = nullptr;         // 1316
    QComboBox* List = nullptr;       // 1281
    QPushButton* Ok = nullptr;       // 1
    QPushButton* Cancel = nullptr;   // 2

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    bool Initialised = false;
};
