// The set-up dialog's six alarm levels: each box read into the raw word the logger will
// receive and shown back as the value that word stands for, the order check of each pair,
// the external contact choice, the defaults, "Cancel alarm levels" and the unit switch.
//
// AlarmRaw is what Send Setup sends. A box whose text is still the one it showed when its
// word was set keeps that word: a level the user did not touch goes back to the logger as
// the logger reported it, whatever the calibration.
#include "logger/dialogs/SetupDialog.h"

#include "core/CommonHelpers.h"
#include "logger/Tarsenix.h"
#include "logger/dialogs/SetupShared.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdint>

namespace {

// Where each alarm index takes its level in a status's AlarmLevels.
constexpr int STATUS_POSITION[SETUP_ALARM_COUNT] = {3, 0, 5, 2, 4, 1};
// The order in which the boxes are read back: the highs, then the lows.
constexpr int READ_ORDER[SETUP_ALARM_COUNT] = {ALARM_TEMPERATURE_HIGH, ALARM_HUMIDITY_HIGH, ALARM_EXTERNAL_HIGH,
                                               ALARM_TEMPERATURE_LOW,  ALARM_HUMIDITY_LOW,  ALARM_EXTERNAL_LOW};

// The contact choices as raw words: external high, external low.
constexpr WORD CONTACT_WORDS[3][2] = {{0xFF, 0}, {0x80, 0}, {0xFF, 5}};

// Used both on what the user typed and on a text already shown: -58 becomes -50, 122 becomes 50.
double ToCelsius(double fahrenheit) { return (fahrenheit - 32.0) * 5.0 / 9.0; }

// Tells the types whose levels follow the chosen unit, for the defaults and the unit switch.
// ReadExternalAlarm tests the same three codes in its own condition, so a further temperature type
// has to be added in both places.
bool IsExternalTemperature(BYTE code)
{
    return code == SENSOR_EXTERNAL_TEMPERATURE || code == SENSOR_TEMPERATURE_MINUS10_10 ||
           code == SENSOR_TEMPERATURE_MINUS100_120;
}

bool IsExternal(int i) { return i == ALARM_EXTERNAL_LOW || i == ALARM_EXTERNAL_HIGH; }

// The order checks compare words as signed 16-bit numbers: 0xFFFF counts as -1 and stands below 0,
// where the unsigned value 65535 would stand above every other word.
short Signed(WORD w) { return static_cast<short>(static_cast<std::int16_t>(w)); }

} // namespace

// ---------------------------------------------------------------- boxes and words

void CSetupDialog::SetAlarmText(int i, double value)
{
    // ShowAlarmLevels and OnExternalTypeChanged compare a box's text with FormatNumber(..., 2) to
    // see whether a word stands for it. Another format here alone would make those comparisons
    // fail and the words be converted anew.
    AlarmBoxes[i]->setText(QString::fromStdString(FormatNumber(value, 2)));
}

void CSetupDialog::SetAlarmText(int i, const std::string& text)
{
    AlarmBoxes[i]->setText(QString::fromStdString(text));
}

// The comparison is on the characters, not the number: retyping the same text counts as untouched,
// while "5.0" over a remembered "5" counts as edited. With nothing remembered the answer is false,
// so the box gets read.
bool CSetupDialog::AlarmTextUntouched(int i) const
{
    return ShownAlarmText[i].has_value() && *ShownAlarmText[i] == AlarmBoxes[i]->text().toStdString();
}

// To be called when text and word belong together, because from then on reading the box leaves the
// word alone until the text differs.
void CSetupDialog::RememberAlarmText(int i)
{
    ShownAlarmText[i] = AlarmBoxes[i]->text().toStdString();
}

void CSetupDialog::ForgetAlarmText(int i)
{
    ShownAlarmText[i].reset();
}

// The rows of the list and the entries of ExternalTypeCodes have to run in parallel. No selection,
// or a row beyond the codes, gives 0.
BYTE CSetupDialog::SelectedExternalCode() const
{
    const int index = ExternalTypeList->currentIndex();
    if (index < 0 || index >= static_cast<int>(ExternalTypeCodes.size()))
        return 0;
    return ExternalTypeCodes[static_cast<std::size_t>(index)];
}

bool CSetupDialog::ExternalIsContact() const
{
    if (ExternalTypeCodes.empty())
        return false;
    const BYTE code = SelectedExternalCode();
    if (code < SENSOR_USER_DEFINED_FIRST)
        return code == SENSOR_EXTERNAL_CONTACT;
    // A user-defined code holds the sensor's slot as its distance from SENSOR_USER_DEFINED_FIRST;
    // whether it is a contact depends on its base type. A slot without a sensor counts as numeric.
    const DefinedSensorStruct* sensor = UserSensor(code - SENSOR_USER_DEFINED_FIRST);
    return sensor != nullptr && sensor->BaseType == SENSOR_EXTERNAL_CONTACT;
}

void CSetupDialog::ShowExternalContactList(bool shown)
{
    // The choice list and the two number boxes exclude each other. A hidden box keeps its text, so
    // callers must not take that text for a level.
    ExternalContactAlarmList->setVisible(shown);
    AlarmBoxes[ALARM_EXTERNAL_LOW]->setVisible(!shown);
    AlarmBoxes[ALARM_EXTERNAL_HIGH]->setVisible(!shown);
}

// ---------------------------------------------------------------- the three read functions

void CSetupDialog::ReadTemperatureAlarm(QLineEdit* box, WORD* raw)
{
    // The alarm index comes from the box pointer, and a box other than the low one is taken as the
    // high one. The raw pointer has to belong to the same alarm.
    const int i = box == AlarmBoxes[ALARM_TEMPERATURE_LOW] ? ALARM_TEMPERATURE_LOW : ALARM_TEMPERATURE_HIGH;
    if (AlarmTextUntouched(i))
        return;
    double v = ReadEditNumber(box);
    const SensorTypeCalibrationStruct& cal = TypeCalibration(SENSOR_TEMPERATURE);
    const double g = cal.Gain;
    const double o = cal.Offset;
    // The calibration applies in the displayed unit, so it comes off before the change to Celsius
    // and goes back on after the change to Fahrenheit. With gain 2, offset 1 and Fahrenheit, 101
    // gives (101 - 1) / 2 = 50 °F, thus 10 °C. A gain of 0 means no calibration and avoids the
    // division.
    if (g != 0.0)
        v = (v - o) / g;
    if (Unit == 2)
        v = ToCelsius(v);
    *raw = ToRaw(SENSOR_TEMPERATURE, v);
    // The word is converted back so that the box shows the level the logger will really use, which
    // can differ from the number typed when the word cannot hold it exactly.
    double b = ToValue(SENSOR_TEMPERATURE, *raw);
    if (Unit == 2)
        b = CelsiusToFahrenheit(b);
    if (g != 0.0)
        b = b * g + o;
    SetAlarmText(i, b);
    RememberAlarmText(i);
}

void CSetupDialog::ReadHumidityAlarm(QLineEdit* box, WORD* raw)
{
    const int i = box == AlarmBoxes[ALARM_HUMIDITY_LOW] ? ALARM_HUMIDITY_LOW : ALARM_HUMIDITY_HIGH;
    if (AlarmTextUntouched(i))
        return;
    *raw = ToRaw(SENSOR_HUMIDITY, ReadEditNumber(box));
    SetAlarmText(i, ToValue(SENSOR_HUMIDITY, *raw));
    RememberAlarmText(i);
}

void CSetupDialog::ReadExternalAlarm(QLineEdit* box, WORD* raw)
{
    const int i = box == AlarmBoxes[ALARM_EXTERNAL_LOW] ? ALARM_EXTERNAL_LOW : ALARM_EXTERNAL_HIGH;
    // Set ahead of the untouched test, so the index follows the list even when the word is kept.
    // No selection (-1) is stored as 0.
    ExternalTypeIndex = static_cast<BYTE>(std::max(0, ExternalTypeList->currentIndex()));
    if (AlarmTextUntouched(i))
        return;
    double v = ReadEditNumber(box);
    const BYTE selected = SelectedExternalCode();
    BYTE c = selected;
    const bool older = Firmware() < 10.0;
    // Below firmware 10 a user-defined sensor is set up as its base type, in the base unit.
    const DefinedSensorStruct* user =
        older && c >= SENSOR_USER_DEFINED_FIRST ? UserSensor(c - SENSOR_USER_DEFINED_FIRST) : nullptr;
    const bool userGain = user != nullptr && user->Gain != 0.0;
    if (user != nullptr) {
        // The sensor's own scaling is the outermost layer: first off here, last on again below.
        // With gain 10 and offset 5, a box showing 105 means 10 in the base type. With gain 0 the
        // number is used as it stands, still under the base type.
        if (userGain)
            v = (v - user->Offset) / user->Gain;
        c = user->BaseType;
    }
    if (ExternalTypeCodes.empty())
        return;

    double b = 0.0;
    if (c == SENSOR_EXTERNAL_TEMPERATURE || c == SENSOR_TEMPERATURE_MINUS10_10 || c == SENSOR_TEMPERATURE_MINUS100_120) {
        const SensorTypeCalibrationStruct& cal = TypeCalibration(c);
        const double g = cal.Gain;
        const double o = cal.Offset;
        // The external temperature's calibration is the dialog's below firmware 10 only;
        // the two further ranges carry theirs on every firmware.
        const bool calibrated = g != 0.0 && (c != SENSOR_EXTERNAL_TEMPERATURE || older);
        if (calibrated)
            v = (v - o) / g;
        if (Unit == 2)
            v = ToCelsius(v);
        // For the two further ranges the word is computed from the value at float precision; the
        // external temperature keeps the double.
        if (c != SENSOR_EXTERNAL_TEMPERATURE)
            v = static_cast<float>(v);
        *raw = ToRaw(c, v);
        b = ToValue(c, *raw);
        if (Unit == 2)
            b = CelsiusToFahrenheit(b);
        if (calibrated)
            b = b * g + o;
    } else if ((c >= SENSOR_CURRENT && c <= SENSOR_PH) || (c >= SENSOR_CONDUCTIVITY && c <= SENSOR_DISTANCE) ||
               (c >= SENSOR_EXTERNAL_CUSTOM && c <= SENSOR_USER_DEFINED_LAST)) {
        *raw = ToRaw(c, v);
        b = ToValue(c, *raw);
    } else {
        // A contact or a type without a conversion: the word stays, the box keeps the number.
        return;
    }
    // Undoes the step at the top in reverse, so the box again shows the user's own scale, not the
    // base type's.
    if (userGain)
        b = b * user->Gain + user->Offset;
    SetAlarmText(i, b);
    RememberAlarmText(i);
}

void CSetupDialog::ReadAlarm(int i)
{
    QLineEdit* box = AlarmBoxes[i];
    switch (i) {
    case ALARM_TEMPERATURE_LOW:
    case ALARM_TEMPERATURE_HIGH: ReadTemperatureAlarm(box, &AlarmRaw[i]); break;
    case ALARM_HUMIDITY_LOW:
    case ALARM_HUMIDITY_HIGH: ReadHumidityAlarm(box, &AlarmRaw[i]); break;
    default:
        // The words of a contact were set by OnExternalContactAlarm; reading the hidden boxes
        // would overwrite them with numbers that mean nothing for it.
        if (!ExternalIsContact())
            ReadExternalAlarm(box, &AlarmRaw[i]);
        break;
    }
}

void CSetupDialog::CheckAlarmPair(int i)
{
    // The check works on the words, so its direction depends on how the firmware codes a level.
    // Equal words pass. From firmware 10 on the external pair is not checked at all.
    const bool older = Firmware() < 10.0;
    bool ordered = true;
    switch (i) {
    case ALARM_TEMPERATURE_LOW:
    case ALARM_TEMPERATURE_HIGH: {
        // The 8-bit temperature code falls as the temperature rises.
        const short high = Signed(AlarmRaw[ALARM_TEMPERATURE_HIGH]);
        const short low = Signed(AlarmRaw[ALARM_TEMPERATURE_LOW]);
        ordered = older ? high <= low : high >= low;
        break;
    }
    case ALARM_HUMIDITY_LOW:
    case ALARM_HUMIDITY_HIGH:
        ordered = Signed(AlarmRaw[ALARM_HUMIDITY_HIGH]) >= Signed(AlarmRaw[ALARM_HUMIDITY_LOW]);
        break;
    default:
        ordered = !older || Signed(AlarmRaw[ALARM_EXTERNAL_HIGH]) >= Signed(AlarmRaw[ALARM_EXTERNAL_LOW]);
        break;
    }
    if (ordered)
        return;
    // Undone to what the box held when it got the focus, without a word.
    SetAlarmText(i, SavedAlarmText[i]);
    // One side alone goes back, the one just read; its partner keeps its word. The saved pair
    // comes from OnAlarmGotFocus or, before a box has had the focus, from ShowAlarmLevels.
    AlarmRaw[i] = SavedAlarmRaw[i];
    // The restored text stands for the restored word again, so the next read does not convert it.
    RememberAlarmText(i);
}

void CSetupDialog::ReadAlarmWithCheck(int i)
{
    if (IsExternal(i) && ExternalIsContact())
        return;   // a contact's words come from its choice list; the hidden boxes hold no level
    ReadAlarm(i);
    CheckAlarmPair(i);
}

void CSetupDialog::ReadAllAlarms()
{
    // Each box is checked against the partner's word as it is at that moment: a high meets the
    // low's word from before the low box is read.
    for (int i : READ_ORDER)
        ReadAlarmWithCheck(i);
}

void CSetupDialog::OnAlarmGotFocus(int i)
{
    // Word and text are saved together, because CheckAlarmPair puts both back and then treats them
    // as matching.
    SavedAlarmRaw[i] = AlarmRaw[i];
    SavedAlarmText[i] = AlarmBoxes[i]->text().toStdString();
}

void CSetupDialog::OnAlarmKillFocus(int i)
{
    ReadAlarmWithCheck(i);
}

// ---------------------------------------------------------------- at opening

void CSetupDialog::ShowAlarmLevels()
{
    // Levels and words have to come from the same status, or the comparison below would match one
    // device's text with the other's word.
    const bool cradle = CradleFound();
    const float* levels = cradle ? Cradle().AlarmLevels : Status().AlarmLevels;
    const WORD* words = cradle ? Cradle().RawAlarmLevels : Status().RawAlarmLevels;
    const BYTE external = SelectedExternalCode();
    for (int i = 0; i < SETUP_ALARM_COUNT; ++i) {
        // The two arrays are ordered differently: words are indexed by the alarm itself, levels
        // through STATUS_POSITION. Humidity low, alarm 2, takes words[2] but levels[5].
        SetAlarmText(i, levels[STATUS_POSITION[i]]);
        // The device's own word stands for the level shown: it is kept while the box is not
        // edited. A word that stands for another value (a status never read) is not.
        AlarmRaw[i] = words[i];
        const BYTE type = IsExternal(i) ? external
                          : i == ALARM_HUMIDITY_LOW || i == ALARM_HUMIDITY_HIGH ? static_cast<BYTE>(SENSOR_HUMIDITY)
                                                                                 : static_cast<BYTE>(SENSOR_TEMPERATURE);
        // Equality is tested as displayed, so a difference too small to show still counts as a
        // match and the device's word survives.
        if (FormatNumber(ToValue(type, words[i]), 2) == AlarmBoxes[i]->text().toStdString())
            RememberAlarmText(i);
        else
            ForgetAlarmText(i);
        // An order check that fails now undoes to these values, not to an earlier opening's.
        SavedAlarmRaw[i] = AlarmRaw[i];
        SavedAlarmText[i] = AlarmBoxes[i]->text().toStdString();
    }
    // After the loop, since the pair checks need both words of a pair. Boxes remembered above keep
    // their words; the others are converted from their text here.
    ReadAllAlarms();
}

// ---------------------------------------------------------------- the external type

void CSetupDialog::OnExternalTypeChanged()
{
    const int selection = ExternalTypeList->currentIndex();
    if (selection < 0)
        return;
    // Choosing the same type again must not reset levels the user has entered. At opening the
    // index may already match while boxes and list still need filling, so Initializing lets it
    // through.
    if (selection == ExternalTypeIndex && !Initializing)
        return;
    ExternalTypeIndex = static_cast<BYTE>(selection);
    ExternalReading->setText(TEXT_NOT_AVAILABLE);
    // The words of the last type say nothing about this one.
    ForgetAlarmText(ALARM_EXTERNAL_LOW);
    ForgetAlarmText(ALARM_EXTERNAL_HIGH);

    const double v = Firmware();
    BYTE c = SelectedExternalCode();
    // From firmware 10 on a numeric user-defined sensor keeps its own code; below that its base
    // type takes its place. A contact is handled alike on both, with the sensor's own texts.
    const DefinedSensorStruct* user = c >= SENSOR_USER_DEFINED_FIRST ? UserSensor(c - SENSOR_USER_DEFINED_FIRST) : nullptr;
    bool contact = false;
    bool userNumeric = false;
    if (c < SENSOR_USER_DEFINED_FIRST) {
        contact = c == SENSOR_EXTERNAL_CONTACT;
    } else if (user != nullptr) {
        if (user->BaseType == SENSOR_EXTERNAL_CONTACT)
            contact = true;
        else if (v < 10.0)
            c = user->BaseType;
        else
            userNumeric = true;
    }

    if (contact) {
        ExternalContactAlarmList->clear();
        const std::string close = user ? user->CloseText : TypeRow(c).CloseText;
        const std::string open = user ? user->OpenText : TypeRow(c).OpenText;
        ExternalContactAlarmList->addItem("No alarm");
        ExternalContactAlarmList->addItem(QString::fromStdString(close));
        // The rows have to stay in the order of CONTACT_WORDS, which is indexed by the row chosen.
        // Below firmware 6 the list ends after the second.
        if (v >= 6.0)
            ExternalContactAlarmList->addItem(QString::fromStdString(open));
        int choice = 0;
        // The reverse of CONTACT_WORDS: 0xFF with 0 gives row 0, 0x80 with 0 row 1, 0xFF with 5
        // row 2. Below firmware 6 the low word is ignored. Words that fit no row fall back to "No
        // alarm". A type chosen later by the user starts there too.
        if (Initializing) {
            const WORD high = AlarmRaw[ALARM_EXTERNAL_HIGH];
            const WORD low = AlarmRaw[ALARM_EXTERNAL_LOW];
            const bool lowClear = v < 6.0 || low == 0;
            if (high == 0xFF && lowClear)
                choice = 0;
            else if (high == 0x80 && lowClear)
                choice = 1;
            else if (v >= 6.0 && high == 0xFF && low == 5)
                choice = 2;
        }
        ExternalContactAlarmList->setCurrentIndex(choice);
        // Called directly because the list may already stand on this row after being filled, and
        // Qt then signals no change; the words would stay those of the last type.
        OnExternalContactAlarm();
        ShowExternalContactList(true);
        return;
    }

    ShowExternalContactList(false);
    if (userNumeric) {
        SetAlarmText(ALARM_EXTERNAL_HIGH, "999999");
        SetAlarmText(ALARM_EXTERNAL_LOW, "-999999");
        // Reading at once turns the wide limits into words and replaces the figures by the values
        // those words stand for.
        ReadExternalAlarm(AlarmBoxes[ALARM_EXTERNAL_HIGH], &AlarmRaw[ALARM_EXTERNAL_HIGH]);
        ReadExternalAlarm(AlarmBoxes[ALARM_EXTERNAL_LOW], &AlarmRaw[ALARM_EXTERNAL_LOW]);
        return;
    }
    if (Initializing) {
        const LoggerStatusInfo& status = Status();
        // Below firmware 6 the low level shown comes from the settings' type row, its Code put
        // through the conversion; from 6 on it is the status's level.
        const double low = v < 6.0 ? ToValue(c, TypeRow(c).Code) : status.AlarmLevels[3];
        SetAlarmText(ALARM_EXTERNAL_LOW, low);
        SetAlarmText(ALARM_EXTERNAL_HIGH, status.AlarmLevels[0]);
        // The logger's own words stand for these levels while the boxes are not edited.
        const WORD* words = Status().RawAlarmLevels;
        for (int i : {ALARM_EXTERNAL_LOW, ALARM_EXTERNAL_HIGH}) {
            // A match makes the read below return early and keep the word. With a cradle found the
            // logger's words are not taken over, and the texts are converted instead.
            if (!CradleFound() && FormatNumber(ToValue(c, words[i]), 2) == AlarmBoxes[i]->text().toStdString()) {
                AlarmRaw[i] = words[i];
                RememberAlarmText(i);
            }
        }
    } else {
        SetAlarmText(ALARM_EXTERNAL_HIGH, "999999");
        SetAlarmText(ALARM_EXTERNAL_LOW, "-999999");
    }
    // Read without the pair check: until both boxes are done, one of the two words may still
    // belong to the last type and comparing them would mean nothing.
    ReadExternalAlarm(AlarmBoxes[ALARM_EXTERNAL_LOW], &AlarmRaw[ALARM_EXTERNAL_LOW]);
    ReadExternalAlarm(AlarmBoxes[ALARM_EXTERNAL_HIGH], &AlarmRaw[ALARM_EXTERNAL_HIGH]);
}

void CSetupDialog::OnExternalContactAlarm()
{
    const int choice = ExternalContactAlarmList->currentIndex();
    // Clearing the list leaves it without a selection (-1), and the table has three rows, so
    // anything outside 0 to 2 leaves the words alone.
    if (choice < 0 || choice > 2)
        return;
    AlarmRaw[ALARM_EXTERNAL_HIGH] = CONTACT_WORDS[choice][0];
    AlarmRaw[ALARM_EXTERNAL_LOW] = CONTACT_WORDS[choice][1];
    // The boxes' texts do not stand for the contact words; forgotten, they are converted afresh if
    // a numeric type is read later.
    ForgetAlarmText(ALARM_EXTERNAL_LOW);
    ForgetAlarmText(ALARM_EXTERNAL_HIGH);
}

// ---------------------------------------------------------------- defaults

void CSetupDialog::SetDefaultExternalAlarms()
{
    ExternalReading->setText(TEXT_NOT_AVAILABLE);
    if (ExternalIsContact()) {
        ExternalContactAlarmList->setCurrentIndex(0);
        // Needed even after the row is set: if it was already 0, no change is signalled.
        OnExternalContactAlarm();
        return;
    }
    const BYTE selected = SelectedExternalCode();
    // Both texts have to be in place before this runs, as each read ends with the order check.
    auto readBoth = [this] {
        ReadAlarmWithCheck(ALARM_EXTERNAL_LOW);
        ReadAlarmWithCheck(ALARM_EXTERNAL_HIGH);
    };
    if (Firmware() < 10.0) {
        BYTE c = selected;
        if (c >= SENSOR_USER_DEFINED_FIRST) {
            const DefinedSensorStruct* user = UserSensor(c - SENSOR_USER_DEFINED_FIRST);
            c = user ? user->BaseType : 0;
        }
        const SensorTypeCalibrationStruct& cal = TypeCalibration(c);
        // Fahrenheit takes the calibration's limits as they are, converted. The other branch,
        // Celsius temperatures included, widens them by 1 below and 5 above: 0 to 100 becomes -1
        // to 105.
        if (IsExternalTemperature(c) && Unit == 2) {
            SetAlarmText(ALARM_EXTERNAL_LOW, CelsiusToFahrenheit(cal.Low));
            SetAlarmText(ALARM_EXTERNAL_HIGH, CelsiusToFahrenheit(cal.High));
        } else {
            SetAlarmText(ALARM_EXTERNAL_LOW, static_cast<double>(cal.Low) - 1.0);
            SetAlarmText(ALARM_EXTERNAL_HIGH, static_cast<double>(cal.High) + 5.0);
        }
    } else if (selected == SENSOR_EXTERNAL_TEMPERATURE) {
        if (Unit == 2) {
            // The same limits as in Celsius: -58 °F is -50 °C and 230 °F is 110 °C.
            SetAlarmText(ALARM_EXTERNAL_LOW, FormatNumber(-58.0, 3));
            SetAlarmText(ALARM_EXTERNAL_HIGH, FormatNumber(230.0, 3));
        } else {
            SetAlarmText(ALARM_EXTERNAL_LOW, "-50");
            SetAlarmText(ALARM_EXTERNAL_HIGH, "110");
        }
    } else {
        SetAlarmText(ALARM_EXTERNAL_LOW, "-9999");
        SetAlarmText(ALARM_EXTERNAL_HIGH, "9999");
    }
    readBoth();
}

void CSetupDialog::OnCancelAlarmLevels()
{
    const double v = Firmware();
    const bool fahrenheit = Unit == 2;
    // The widest levels depend on how the logger codes temperature: -30 to 50 °C on the linear
    // scale below firmware 10, -40 to 80 °C from 10 on, with the Fahrenheit texts equal to these.
    // Without the linear scale the figures are extreme in either unit, and the read brings them to
    // what a word can hold.
    if (v < 10.0 && Status().LinearTemperatureScale) {
        SetAlarmText(ALARM_TEMPERATURE_LOW, fahrenheit ? FormatNumber(-22.0, 3) : std::string("-30"));
        SetAlarmText(ALARM_TEMPERATURE_HIGH, fahrenheit ? FormatNumber(122.0, 3) : std::string("50"));
    } else if (v < 10.0) {
        SetAlarmText(ALARM_TEMPERATURE_LOW, "-999999");
        SetAlarmText(ALARM_TEMPERATURE_HIGH, "999999");
    } else {
        SetAlarmText(ALARM_TEMPERATURE_LOW, fahrenheit ? FormatNumber(-40.0, 3) : std::string("-40"));
        SetAlarmText(ALARM_TEMPERATURE_HIGH, fahrenheit ? FormatNumber(176.0, 3) : std::string("80"));
    }
    // A default whose text is the one remembered keeps its word. A read that fails the order check
    // returns to the saved level instead of the default.
    ReadAlarmWithCheck(ALARM_TEMPERATURE_HIGH);
    ReadAlarmWithCheck(ALARM_TEMPERATURE_LOW);
    SetAlarmText(ALARM_HUMIDITY_HIGH, "100");
    SetAlarmText(ALARM_HUMIDITY_LOW, "0");
    ReadAlarmWithCheck(ALARM_HUMIDITY_HIGH);
    ReadAlarmWithCheck(ALARM_HUMIDITY_LOW);
    SetDefaultExternalAlarms();
    CradleContactAlarmList->setCurrentIndex(0);
}

// ---------------------------------------------------------------- unit

void CSetupDialog::OnCelsius()
{
    // A repeated choice must not convert again: a text of 50 already in Celsius would turn into
    // 10.
    if (Unit == 1)
        return;
    // The new unit is passed as an argument because Unit still holds the old one here.
    ConvertAlarmTexts(1);
    if (Firmware() >= 6.0 && ReadingsShown)
        UpdateAlarmLevelTexts();
    Unit = 1;
}

void CSetupDialog::OnFahrenheit()
{
    // As for Celsius: a second pass would turn 122, already converted from 50, into 251.6.
    if (Unit == 2)
        return;
    ConvertAlarmTexts(2);
    if (Firmware() >= 6.0 && ReadingsShown)
        UpdateAlarmLevelTexts();
    Unit = 2;
}

void CSetupDialog::ConvertAlarmTexts(BYTE unit)
{
    std::vector<int> boxes = {ALARM_TEMPERATURE_HIGH, ALARM_TEMPERATURE_LOW};
    // Humidity has no unit to switch, and the external boxes take part only when the selected code
    // is itself one of the temperature types.
    if (IsExternalTemperature(SelectedExternalCode()) && !ExternalTypeCodes.empty()) {
        boxes.push_back(ALARM_EXTERNAL_HIGH);
        boxes.push_back(ALARM_EXTERNAL_LOW);
    }
    for (int i : boxes) {
        // The words stay (they are in the logger's unit): a text that stood for its word
        // still does in the other unit.
        const bool untouched = AlarmTextUntouched(i);
        const double value = ReadEditNumber(AlarmBoxes[i]);
        // This replaces the text, which is why the untouched test has to come first; afterwards it
        // would compare the new text with the old unit's.
        SetAlarmText(i, unit == 2 ? CelsiusToFahrenheit(value) : ToCelsius(value));
        // An edited text has no word yet, so it stays forgotten and the next read converts it, by
        // then in the new unit.
        if (untouched)
            RememberAlarmText(i);
        else
            ForgetAlarmText(i);
    }
}
