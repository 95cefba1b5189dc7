/*
 * Calibrates one sensor at a time from reference values set against what the logger showed.
 * Choosing a sensor sets SensorType and fills the edits; NormaliseEdit tidies each entry and, for
 * humidity, keeps its raw code in RawHumidity. OnCalibrate reads the entries and takes one of
 * three routes: a temperature offset for a Brisolane, humidity factors, or another sensor's line.
 * Humidity and long-format temperature factors go to the logger as commands, while the remaining
 * sensors are corrected in the program's own record, CalibrationInfo. OnInitDialog must load that
 * record before ShowValues reads it.
 */
#include "logger/dialogs/CalibrateSensorsDialog.h"

#include "core/CommonHelpers.h"
#include "logger/SetupPackets.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"
#include "storage/SensorCalibration.h"
#include "storage/SensorTypes.h"
#include "storage/Settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

namespace {

// Firmware from which the logger reports humidity in tenths, and the other thresholds.
constexpr double FIRMWARE_TENTHS = 10.0;
// From this firmware on, the factory button is enabled for humidity.
constexpr double FIRMWARE_FACTORY_DEFAULT = 6.0;
// Picks the humidity command: below 7.2 the older forms, from 7.2 up to 10.0 the High pair, from
// 10.0 the Low pair. CalibrateHumidity differs in one range, sending raw codes from 10.0 up to
// 13.0 as well.
constexpr double FIRMWARE_FACTOR_HIGH = 7.2;
constexpr double FIRMWARE_FACTOR_LOW = 13.0;
// Gain bytes count in 1/128, so 128 is a factor of 1.0; with an offset of 0 it leaves a reading
// unchanged.
constexpr BYTE UNIT_GAIN = 128;

double ToCelsius(double fahrenheit)
{
    return (fahrenheit - 32.0) * 5.0 / 9.0;
}

// The resistance of a platinum sensor at t degrees.
double Pt100Resistance(double t)
{
    // Takes degrees Celsius: 0 gives 100.0 and 100 gives 100 + 39.083 - 0.5775 = 138.5055.
    // CalibrateOther fits the two platinum ranges on these resistances and not on degrees.
    return 100.0 + 0.39083 * t - 0.00005775 * t * t;
}

// Decides where a temperature calibration lives. True means the factors are sent to the logger;
// false leaves the sensor to the gains and offsets kept in the program.
bool OnLongForm(BYTE type, const LoggerStatusInfo& status)
{
    return (type == SENSOR_TEMPERATURE || type == SENSOR_TEMPERATURE_BRISOLANE || type == SENSOR_EXTERNAL_TEMPERATURE) &&
           status.ShortFormat == 0;
}

// The humidity raw code of a value and the text of what the code stands for.
struct QuantisedHumidity {
    WORD Raw = 0;
    std::string Text;
};

// Rounds to the step the firmware can hold, tenths from 10.0 and halves before. 33.3 becomes code
// 333 and text "33.3" on the newer firmware; on the older it is trunc(66.6 + 0.5) = 67, shown as
// "33.5".
QuantisedHumidity QuantiseHumidity(double value, double firmware)
{
    const bool tenths = firmware >= FIRMWARE_TENTHS;
    const WORD full = tenths ? 1000 : 200;
    WORD raw = 0;
    // Both ends are clamped before the cast, so the code stays within 0 to full. A value that is
    // not a number fails both tests and gives 0.
    if (value >= 100.0)
        raw = full;
    else if (value > 0.0)
        raw = static_cast<WORD>(std::trunc(value * (tenths ? 10.0 : 2.0) + 0.5));
    // Shown from the code itself, so that no rounding of the division shows.
    const WORD steps = tenths ? 10 : 2;
    std::string text = std::to_string(raw / steps);
    if (raw % steps != 0) {
        text.push_back('.');
        text.append(std::to_string(raw % steps * (10 / steps)));
    }
    return {raw, text};
}

BYTE LowByte(DWORD value)
{
    return static_cast<BYTE>(value & 0xFF);
}

}  // namespace

CCalibrateSensorsDialog::CCalibrateSensorsDialog(CTarsenix& logger, CSettings& settings, QWidget* parent)
    : CLoggerDialog(IDD_CALIBRATE_SENSORS, parent), Logger(logger), Settings(settings)
{
    BuildControls();
}

void CCalibrateSensorsDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ChooseLabel = MakeLabel(1230);
    SensorList = new QComboBox(this);
    SensorList->setObjectName(QString::number(IDC_CALIBRATE_SENSOR_LIST));
    SensorList->setMinimumWidth(200);
    top->addWidget(ChooseLabel);
    top->addWidget(SensorList, 1);
    layout->addLayout(top);

    ValuesGroup = new QGroupBox(this);
    ValuesGroup->setObjectName("1192");
    auto* grid = new QGridLayout(ValuesGroup);
    ReferenceHead = MakeLabel(1194);
    LoggerHead = MakeLabel(1195);
    FirstLabel = MakeLabel(1196);
    SecondLabel = MakeLabel(1197);
    // The order is reference, logger, reference, logger: even indexes hold references and odd ones
    // logger values. RawHumidity shares these indexes, and ReadValues and CalibrateHumidity depend
    // on them.
    const int ids[4] = {IDC_CALIBRATE_REFERENCE1, IDC_CALIBRATE_LOGGER1, IDC_CALIBRATE_REFERENCE2,
                        IDC_CALIBRATE_LOGGER2};
    for (int i = 0; i < 4; ++i) {
        Edits[i] = MakeEdit(ids[i]);
        Edits[i]->setMaxLength(12);
        Edits[i]->setText("0");
        // The index is captured by value because the callbacks run after this loop has ended.
        Focus.Watch(Edits[i], [this, i] { NormaliseEdit(i); }, [this, i] { NormaliseEdit(i); });
    }
    grid->addWidget(ReferenceHead, 0, 1);
    grid->addWidget(LoggerHead, 0, 2);
    grid->addWidget(FirstLabel, 1, 0);
    grid->addWidget(Edits[0], 1, 1);
    grid->addWidget(Edits[1], 1, 2);
    grid->addWidget(SecondLabel, 2, 0);
    grid->addWidget(Edits[2], 2, 1);
    grid->addWidget(Edits[3], 2, 2);
    layout->addWidget(ValuesGroup);

    DefaultButton = MakeButton(IDC_CALIBRATE_DEFAULT, false, [this] { OnDefault(); });
    FactoryButton = MakeButton(IDC_CALIBRATE_FACTORY, false, [this] { OnFactoryDefault(); });
    CalibrateButton = MakeButton(IDC_CALIBRATE_CALIBRATE, false, [this] { OnCalibrate(); });
    CloseButton = MakeButton(IDC_CALIBRATE_CLOSE, true, [this] { OnClose(); });
    CancelButton = MakeButton(IDC_CALIBRATE_CANCEL, false, [this] { OnCancel(); });
    CancelButton->hide();
    AddButtonRow(layout, {CalibrateButton, CloseButton, CancelButton}, {DefaultButton, FactoryButton});

    connect(SensorList, &QComboBox::currentIndexChanged, this, [this] { ShowValues(); });
}

const LoggerStatusInfo& CCalibrateSensorsDialog::Status() const
{
    return Logger.LoggerStatus();
}

bool CCalibrateSensorsDialog::Brisolane() const
{
    return Logger.BrisolaneFound() != 0;
}

void CCalibrateSensorsDialog::OnInitDialog()
{
    const LoggerStatusInfo& status = Status();
    const bool oneRow = status.BrisolaneMode != 0;
    setWindowTitle("Calibration");
    ChooseLabel->setText("Choose sensor:");
    ValuesGroup->setTitle("Calibration values:");
    ReferenceHead->setText("Reference value");
    LoggerHead->setText(oneRow ? "Brisolane value" : "Tarsenix value");
    FirstLabel->setText(oneRow ? "Value:" : "First value:");
    SecondLabel->setText("Second value:");
    DefaultButton->setText("Default");
    CalibrateButton->setText("Calibrate");
    CloseButton->setText("Close");
    FactoryButton->setText("Factory Default");
    CancelButton->setText("Cancel");
    if (oneRow) {
        Edits[2]->hide();
        Edits[3]->hide();
        SecondLabel->hide();
        FactoryButton->hide();
    }

    // Holds this logger's gains and offsets while the dialog is open. CalibrateOther and OnDefault
    // change it, and StoreInProgram hands it back under the same serial number.
    CalibrationInfo = Logger.LoggerCalibration(static_cast<int>(status.SerialNumber));

    // Adding the first entry to an empty combo box makes it current and would run ShowValues while
    // the list is still being filled. Signals stay blocked until the end of this method, and
    // ShowValues is called once by hand.
    const QSignalBlocker blocker(SensorList);
    const bool brisolane = Brisolane();
    SensorList->addItem("Humidity");
    SensorList->addItem(brisolane ? "Temperature" : "Internal Temperature");
    SensorList->addItem("pH 0 - 14ph");
    SensorList->addItem(QString::fromUtf8(status.ShortFormat ? "Temp. -50 - 100°C" : "Temp. -50 - 110°C"));
    SensorList->addItem(QString::fromUtf8("Temp. -10 - 10°C"));
    SensorList->addItem(QString::fromUtf8("Temp. -100 - 120°C"));
    SensorList->setCurrentIndex(brisolane ? 1 : 0);
    SensorList->setEnabled(!brisolane);
    ShowValues();
    // Set last, since OnCalibrate does nothing until the list, the record and the values are in
    // place.
    Ready = 1;
}

// The positions mirror the order in which OnInitDialog adds the entries, so an entry added or
// moved there needs the same change here. An index of -1, no selection, falls to the default, and
// ShowValues then stops.
BYTE CCalibrateSensorsDialog::TypeAt(int position) const
{
    switch (position) {
    case 0: return SENSOR_HUMIDITY;
    case 1: return Brisolane() ? SENSOR_TEMPERATURE_BRISOLANE : SENSOR_TEMPERATURE;
    case 2: return SENSOR_PH;
    case 3: return SENSOR_EXTERNAL_TEMPERATURE;
    case 4: return SENSOR_TEMPERATURE_MINUS10_10;
    case 5: return SENSOR_TEMPERATURE_MINUS100_120;
    default: return CALIBRATE_NO_TYPE;
    }
}

void CCalibrateSensorsDialog::ShowValues()
{
    SensorType = TypeAt(SensorList->currentIndex());
    if (SensorType == CALIBRATE_NO_TYPE)
        return;
    const LoggerStatusInfo& status = Status();
    if (Brisolane()) {
        SetEditText(Edits[0], "0");
        SetEditText(Edits[1], "0");
    } else if (SensorType == SENSOR_HUMIDITY) {
        SetEditText(Edits[0], "33");
        SetEditText(Edits[1], "33");
        SetEditText(Edits[2], "76");
        SetEditText(Edits[3], "76");
        FactoryButton->setEnabled(status.FirmwareVersion >= FIRMWARE_FACTORY_DEFAULT);
    } else {
        const SensorTypeCalibrationStruct& row = Logger.SensorCalibration().TypeCalibrations[SensorType];
        const bool calibrated = SensorType < CALIBRATION_TYPE_COUNT;
        const double gain = calibrated ? CalibrationInfo.Gains[SensorType] : 1.0;
        const double offset = calibrated ? CalibrationInfo.Offsets[SensorType] : 0.0;
        double low = row.Low;
        double high = row.High;
        if (SensorType != SENSOR_PH && Settings.Celsius == 0) {
            // The limits in the row are in Celsius. For a Fahrenheit user -50 becomes -58 and 110
            // becomes 230; pH has no such unit and is left alone.
            low = low * 1.8 + 32.0;
            high = high * 1.8 + 32.0;
        }
        SetEditText(Edits[1], FormatFixed(low, 2));
        SetEditText(Edits[0], FormatFixed(low * gain + offset, 2));
        SetEditText(Edits[3], FormatFixed(high, 2));
        SetEditText(Edits[2], FormatFixed(high * gain + offset, 2));
        FactoryButton->setEnabled(false);
    }
    // Run after filling so that RawHumidity matches the texts: calibrating without touching an
    // edit then uses the codes of the values on screen.
    for (int i = 0; i < 4; ++i)
        NormaliseEdit(i);
    Edits[0]->setFocus();
}

void CCalibrateSensorsDialog::NormaliseEdit(int index)
{
    if (index < 0 || index >= static_cast<int>(Edits.size()))
        return;
    QLineEdit* edit = Edits[static_cast<std::size_t>(index)];
    if (SensorType == SENSOR_HUMIDITY && !Brisolane()) {
        // The entry is rewritten to what its code stands for, so the user sees the value that will
        // be used and not the one typed.
        const QuantisedHumidity q = QuantiseHumidity(LeadingNumber(edit->text()), Status().FirmwareVersion);
        RawHumidity[static_cast<std::size_t>(index)] = q.Raw;
        SetEditText(edit, q.Text);
    } else {
        ReadEditNumber(edit, 2);
    }
    // The entry the user is in is selected whole, ready to be typed over.
    if (edit->hasFocus())
        edit->selectAll();
    else
        edit->deselect();
}

// Checks every entry in use before normalising any, so a refusal leaves the texts as the user
// typed them. The numbers are then read back from the normalised texts and agree with the screen.
// In one-row mode two entries are checked; CalibrateBrisolane needs the first pair alone.
bool CCalibrateSensorsDialog::ReadValues()
{
    const int used = Status().BrisolaneMode ? 2 : 4;
    for (int i = 0; i < used; ++i)
        if (!WholeNumber(Edits[static_cast<std::size_t>(i)]->text()))
            return false;
    for (int i = 0; i < used; ++i)
        NormaliseEdit(i);
    auto value = [this](int i) { return static_cast<float>(LeadingNumber(Edits[static_cast<std::size_t>(i)]->text())); };
    Reference1 = value(0);
    LoggerValue1 = value(1);
    Reference2 = value(2);
    LoggerValue2 = value(3);
    return true;
}

// Fits a line through two points in tenths and returns it as gain and offset bytes. The shift s is
// added to all four values; n1 and n2 also have the present gain divided out and the present
// offset subtracted. With gain byte 128, offset 0, s 40, logger values 0 and 50 and references 1
// and 51, n is 400 and 900 and x is 410 and 910: slope 1, intercept 10, so the pair is 128 and 10.
std::optional<CalibrationFactorPair> CCalibrateSensorsDialog::FactorPair(double l1, double l2, double r1, double r2,
                                                                         double s, BYTE gainByte, BYTE offsetByte)
{
    if (gainByte == 0)
        return std::nullopt;
    const double g = gainByte / 128.0;
    // The byte is read as signed: 0xFE means -2, not 254.
    const double o = static_cast<std::int8_t>(offsetByte);
    const double x1 = 10.0 * (r1 + s);
    const double x2 = 10.0 * (r2 + s);
    const double n1 = 10.0 * (l1 + s) / g - o;
    const double n2 = 10.0 * (l2 + s) / g - o;
    // Equal points would make the slope below divide by zero.
    if (n1 == n2)
        return std::nullopt;
    const double slope = (x2 - x1) / (n2 - n1);
    const double intercept = x2 - slope * n2;
    // In steps of 1/128 one byte reaches a slope of about 1.99. A slope of 2 gives 256 and is
    // refused by the range test, not wrapped to 0.
    const double a = std::round(128.0 * slope);
    const double b = std::round(intercept);
    // The gain byte is unsigned (128 is 1.0) and never 0; the offset byte is signed.
    if (!std::isfinite(a) || !std::isfinite(b) || a < 1.0 || a > 255.0 || b < -128.0 || b > 127.0)
        return std::nullopt;
    CalibrationFactorPair pair;
    pair.Gain = static_cast<BYTE>(a);
    // Goes through the signed type first, because converting a negative double straight to an
    // unsigned byte is undefined. An offset of -2 ends up as 0xFE, which reads back as -2.
    pair.Offset = static_cast<BYTE>(static_cast<std::int8_t>(b));
    return pair;
}

// Puts a calibration command between stopping the logger and starting it again. The callback runs
// at once, before this method returns, so callers may capture their locals by reference; it should
// add its own command and leave Stop and Run to this method.
void CCalibrateSensorsDialog::SendInLogger(const std::function<void()>& command)
{
    Logger.AddGetStatus();
    Logger.WakeUp(TRUE);
    Logger.Stop(FALSE);
    command();
    Logger.Run(TRUE);
}

void CCalibrateSensorsDialog::OnCalibrate()
{
    if (!Ready)
        return;
    if (ShowMessage(TEXT_RECALIBRATE_QUESTION, MSG_TYPE_YES_NO) != IDYES)
        return;
    if (!ReadValues()) {
        ShowMessage(TEXT_ENTER_NUMBER, MSG_TYPE_OK);
        return;
    }
    bool calibrated = false;
    if (Brisolane()) {
        calibrated = CalibrateBrisolane();
    } else {
        // Two equal logger values give no line through the points.
        if (LoggerValue1 == LoggerValue2)
            return;
        calibrated = SensorType == SENSOR_HUMIDITY ? CalibrateHumidity() : CalibrateOther();
    }
    // The callback is optional and runs for a successful route alone. For values bound for the
    // logger, success means that the commands were handed over, not that the logger has confirmed
    // them.
    if (calibrated && OnCalibrated)
        OnCalibrated();
}

bool CCalibrateSensorsDialog::CalibrateBrisolane()
{
    const LoggerStatusInfo& status = Status();
    double reference = Reference1;
    double shown = LoggerValue1;
    // The unit here comes from the logger's status, whereas CalibrateOther goes by the program's
    // settings.
    if (status.Celsius == 0) {
        reference = ToCelsius(reference);
        shown = ToCelsius(shown);
    }
    // The logger value already contains the offset in force, so the correction is added to it.
    // With 0.5 in force, a reference of 21.0 and a shown 20.0, the new offset is 21.0 + 0.5 - 20.0
    // = 1.5.
    const double offset = reference + status.TemperatureOffset - shown;
    // Checked before anything is queued: the offset must fit its packet.
    if (!MakeSetTemperatureOffsetCommand(offset)) {
        ShowMessage(TEXT_CALIBRATION_REFUSED, MSG_TYPE_OK);
        return false;
    }
    Logger.AddGetStatus();
    Logger.Stop(FALSE);
    Logger.AddSetTemperatureOffset(offset);
    Logger.SendCommandList(FALSE);
    return true;
}

bool CCalibrateSensorsDialog::CalibrateHumidity()
{
    const LoggerStatusInfo& status = Status();
    const double firmware = status.FirmwareVersion;
    // These firmware ranges take the four raw codes as they are; the others take a gain and offset
    // pair worked out here.
    if (firmware < FIRMWARE_FACTOR_HIGH || (firmware >= FIRMWARE_TENTHS && firmware < FIRMWARE_FACTOR_LOW)) {
        // The raw codes: the two logger values, then the two references.
        const WORD l1 = RawHumidity[1];
        const WORD l2 = RawHumidity[3];
        const WORD r1 = RawHumidity[0];
        const WORD r2 = RawHumidity[2];
        // Asked before SendInLogger, so refused codes queue nothing and the logger is not stopped
        // for them.
        if (!Logger.CheckRHCalibration(l1, l2, r1, r2)) {
            ShowMessage(TEXT_CALIBRATION_REFUSED, MSG_TYPE_OK);
            return false;
        }
        SendInLogger([&] { Logger.SetRHCalibration(l1, l2, r1, r2, FALSE); });
        return true;
    }
    // The low bytes of the two factory fields serve as the present gain and offset. A zero gain is
    // caught here to give its own message; FactorPair would refuse it too, but with the general
    // one.
    const BYTE gainByte = LowByte(status.HumidityFactoryA);
    if (gainByte == 0) {
        ShowMessage(TEXT_LOGGER_FACTOR_ZERO, MSG_TYPE_OK);
        return false;
    }
    const std::optional<CalibrationFactorPair> pair =
        FactorPair(LoggerValue1, LoggerValue2, Reference1, Reference2, 0.0, gainByte, LowByte(status.HumidityFactoryB));
    if (!pair) {
        ShowMessage(TEXT_CALIBRATION_REFUSED, MSG_TYPE_OK);
        return false;
    }
    SendInLogger([&] {
        if (firmware < FIRMWARE_TENTHS)
            Logger.SetRHCalibrationHigh(pair->Gain, pair->Offset);
        else
            Logger.SetRHCalibrationLow(pair->Gain, pair->Offset);
    });
    return true;
}

bool CCalibrateSensorsDialog::CalibrateOther()
{
    const LoggerStatusInfo& status = Status();
    const BYTE type = SensorType;
    double l1 = LoggerValue1;
    double l2 = LoggerValue2;
    double r1 = Reference1;
    double r2 = Reference2;
    // What follows works in Celsius: the shifts given to FactorPair, the platinum formula and the
    // line kept in the program. pH values pass through unchanged.
    if (type != SENSOR_PH && Settings.Celsius == 0) {
        l1 = ToCelsius(l1);
        l2 = ToCelsius(l2);
        r1 = ToCelsius(r1);
        r2 = ToCelsius(r2);
    }

    if (OnLongForm(type, status)) {
        const bool internal = type != SENSOR_EXTERNAL_TEMPERATURE;
        // Bytes 0 and 1 are the gain and offset of the internal sensor, bytes 2 and 3 those of the
        // external one.
        const BYTE gainByte = status.CalibrationBytes[internal ? 0 : 2];
        const BYTE offsetByte = status.CalibrationBytes[internal ? 1 : 3];
        if (gainByte == 0) {
            ShowMessage(TEXT_LOGGER_FACTOR_ZERO, MSG_TYPE_OK);
            return false;
        }
        // The shift brings the low end of the scale to zero before it is counted in tenths: -40
        // for the internal sensor, -50 for the external one.
        const std::optional<CalibrationFactorPair> pair =
            FactorPair(l1, l2, r1, r2, internal ? 40.0 : 50.0, gainByte, offsetByte);
        if (!pair) {
            ShowMessage(TEXT_CALIBRATION_REFUSED, MSG_TYPE_OK);
            return false;
        }
        SendInLogger([&] {
            if (internal)
                Logger.CalibrateInternalTemperature(pair->Gain, pair->Offset);
            else
                Logger.CalibrateExternalTemperature(pair->Gain, pair->Offset);
        });
        return true;
    }

    // For these two ranges the straight line is fitted between resistances, so the degrees are
    // converted first.
    if (type == SENSOR_TEMPERATURE_MINUS10_10 || type == SENSOR_TEMPERATURE_MINUS100_120) {
        l1 = Pt100Resistance(l1);
        l2 = Pt100Resistance(l2);
        r1 = Pt100Resistance(r1);
        r2 = Pt100Resistance(r2);
    }
    // The type bound protects the indexing of Gains and Offsets. Equality is tested again because
    // the values have been converted since OnCalibrate compared them, and the divisions below need
    // a difference.
    if (type >= CALIBRATION_TYPE_COUNT || l1 == l2)
        return false;
    // The values the user gave were read through the calibration in force: the new line
    // follows it (gain and offset both scaled by the slope).
    const double slope = (r1 - r2) / (l1 - l2);
    const double intercept = (r2 * l1 - r1 * l2) / (l1 - l2);
    const float gain = static_cast<float>(CalibrationInfo.Gains[type] * slope);
    const float offset = static_cast<float>(CalibrationInfo.Offsets[type] * slope + intercept);
    // Equal references give a gain of 0, which the conversions would divide by.
    if (!std::isfinite(gain) || !std::isfinite(offset) || gain == 0.0f) {
        ShowMessage(TEXT_CALIBRATION_REFUSED, MSG_TYPE_OK);
        return false;
    }
    // The record changes after the last check, so a refused calibration leaves the old factors in
    // force.
    CalibrationInfo.Gains[type] = gain;
    CalibrationInfo.Offsets[type] = offset;
    StoreInProgram();
    ShowMessage(TEXT_CALIBRATION_UPDATED, MSG_TYPE_OK);
    return true;
}

// The order matters: the record is set before the save so that the save includes it, and the
// reload comes last because an earlier one would bring back the previous values.
void CCalibrateSensorsDialog::StoreInProgram()
{
    Logger.SetLoggerCalibration(static_cast<int>(Status().SerialNumber), CalibrationInfo);
    Logger.SaveSensorCalibration();
    Logger.LoadSensorCalibration();
}

void CCalibrateSensorsDialog::OnDefault()
{
    const LoggerStatusInfo& status = Status();
    const double firmware = status.FirmwareVersion;
    if (Brisolane()) {
        Logger.AddGetStatus();
        Logger.Stop(FALSE);
        Logger.AddSetTemperatureOffset(0.0);
        Logger.SendCommandList(FALSE);
    } else if (SensorType == SENSOR_HUMIDITY) {
        SendInLogger([&] {
            // Firmware below 7.2 has a restore command of its own. Later firmware is reset by
            // writing the neutral pair, gain 128 and offset 0, in the form it accepts.
            if (firmware < FIRMWARE_FACTOR_HIGH)
                Logger.RestoreDefaultRHCalibration(FALSE);
            else if (firmware < FIRMWARE_TENTHS)
                Logger.SetRHCalibrationHigh(UNIT_GAIN, 0);
            else
                Logger.SetRHCalibrationLow(UNIT_GAIN, 0);
        });
    } else if (SensorType < CALIBRATION_TYPE_COUNT) {
        CalibrationInfo.Gains[SensorType] = 1.0f;
        CalibrationInfo.Offsets[SensorType] = 0.0f;
        Logger.SetSensorTypeDefaults(SensorType);
        if (OnLongForm(SensorType, status)) {
            Logger.SaveSensorCalibration();
            // Long-format temperatures are corrected with factors held in the logger, so the
            // neutral pair has to be sent there too.
            SendInLogger([&] {
                if (SensorType == SENSOR_EXTERNAL_TEMPERATURE)
                    Logger.CalibrateExternalTemperature(UNIT_GAIN, 0);
                else
                    Logger.CalibrateInternalTemperature(UNIT_GAIN, 0);
            });
        } else {
            StoreInProgram();
        }
    }
    // Refills the edits, which may still hold what the user typed before the reset.
    ShowValues();
}

void CCalibrateSensorsDialog::OnFactoryDefault()
{
    const LoggerStatusInfo& status = Status();
    // The pair the settings keep for this logger; none known sends nothing.
    if (!Settings.FindHumidityCalibrationFactoryDefaults(status.SerialNumber)) {
        ShowMessage(TEXT_NO_FACTORY_VALUES, MSG_TYPE_OK);
        return;
    }
    // The search leaves its result in LastHumidityFactoryDefaults, so this is read after it has
    // succeeded. The commands are built from a local copy.
    const HumidityCalibrationFactoryDefaultsStruct factory = Settings.LastHumidityFactoryDefaults;
    const double firmware = status.FirmwareVersion;
    SendInLogger([&] {
        // Firmware below 7.2 receives both factors whole. Later forms carry one byte each, so a
        // factor of 0x0180 would go out as 0x80, a gain of 1.0.
        if (firmware < FIRMWARE_FACTOR_HIGH)
            Logger.SetRHCalibrationLegacy(factory.FactorA, factory.FactorB, FALSE);
        else if (firmware < FIRMWARE_TENTHS)
            Logger.SetRHCalibrationHigh(LowByte(factory.FactorA), LowByte(factory.FactorB));
        else
            Logger.SetRHCalibrationLow(LowByte(factory.FactorA), LowByte(factory.FactorB));
    });
}

// Ends with IDOK whether or not anything was calibrated; OnCalibrated is what tells the owner of a
// calibration.
void CCalibrateSensorsDialog::OnClose()
{
    done(IDOK);
}
