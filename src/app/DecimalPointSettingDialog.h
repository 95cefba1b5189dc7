#pragma once
// "Display properties": the decimal places shown for temperature, humidity and external
// values (0 to 4 each) and which of four date formats the program uses. The caller fills
// it with SetValues and reads the four fields after OK.
//
// Controls by objectName: the group boxes "1262" and "1263", the labels "1264", "1265",
// "1266", the edits "4938" (temperature), "4939" (humidity), "4940" (external) with their
// arrow buttons "4941", "4942", "4943", the date-format buttons "4944" to "4947", the
// buttons "1" OK and "2" Cancel.
#include "app/SmallDialog.h"
#include "platform/Types.h"

#include <QString>

class CUpDownControl;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

constexpr int IDD_DISPLAY_PROPERTIES = 201;
constexpr int IDC_DECIMALS_GROUP = 1262;
constexpr int IDC_DATE_FORMAT_GROUP = 1263;
constexpr int IDC_TEMPERATURE_DECIMALS_LABEL = 1264;
constexpr int IDC_HUMIDITY_DECIMALS_LABEL = 1265;
constexpr int IDC_EXTERNAL_DECIMALS_LABEL = 1266;
constexpr int IDC_TEMPERATURE_DECIMALS = 4938;
constexpr int IDC_HUMIDITY_DECIMALS = 4939;
constexpr int IDC_EXTERNAL_DECIMALS = 4940;
constexpr int IDC_TEMPERATURE_DECIMALS_SPIN = 4941;
constexpr int IDC_HUMIDITY_DECIMALS_SPIN = 4942;
constexpr int IDC_EXTERNAL_DECIMALS_SPIN = 4943;
constexpr int IDC_DATE_FORMAT_FIRST = 4944;   // 4944 to 4947: date formats 0 to 3
constexpr int DATE_FORMAT_BUTTONS = 4;
constexpr short DISPLAY_DECIMALS_MAX = 4;

class CDecimalPointSettingDialog : public CSmallDialog {
    Q_OBJECT
public:
    explicit CDecimalPointSettingDialog(QWidget* parent = nullptr);

    short TemperatureDecimals = 0;
    short HumidityDecimals = 0;
    short ExternalDecimals = 0;
    short DateFormat = 0;  // the last date-format button checked; a value outside 0..3 checks none

    void SetValues(short temperatureDecimals, short humidityDecimals, short externalDecimals, short dateFormat);

    // Texts, the three numbers and the date-format button.
    void OnInitDialog() override;
    // An arrow of the edit's up-down control: the number minus delta, within 0..4.
    void OnDeltaPos(QLineEdit* edit, int delta);
    // The edit lost the focus: its number, within 0..4, is written back.
    void NormaliseEdit(QLineEdit* edit);
    // A date-format button reported itself checked.
    void OnDateFormatClicked(int index, bool checked);
    // The edits normalised and read, then the dialog ends with OK.
    void OnOK();

    // An edit's text as a number: leading blanks and one sign are taken, reading stops at
    // the first character that is not a digit; a text without digits is 0.
    static int ReadNumber(const QString& text);

    QGroupBox* DecimalsGroup = nullptr;      // 1262
    QGroupBox* DateGroup = nullptr;          // 1263
    QLabel* TemperatureLabel = nullptr;      // 1264
    QLabel* HumidityLabel = nullptr;         // 1265
    QLabel* ExternalLabel = nullptr;         // 1266
    QLineEdit* TemperatureEdit = nullptr;    // 4938
    QLineEdit* HumidityEdit = nullptr;       // 4939
    QLineEdit* ExternalEdit = nullptr;       // 4940
    CUpDownControl* TemperatureSpin = nullptr;  // 4941
    CUpDownControl* HumiditySpin = nullptr;     // 4942
    CUpDownControl* ExternalSpin = nullptr;     // 4943
    QRadioButton* DateButtons[DATE_FORMAT_BUTTONS] = {};  // 4944 to 4947
    QPushButton* Ok = nullptr;               // 1
    QPushButton* Cancel = nullptr;           // 2

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    static short Clamped(int number);
    static void ShowNumber(QLineEdit* edit, int number);
    QButtonGroup* DateGroupButtons = nullptr;
};
