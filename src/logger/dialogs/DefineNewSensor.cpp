/*
 * Keeps three things in step while a user edits sensors: the controls, the rows of the sensor list
 * and the records in the engine's store. ListSlots turns a list row into its store slot, and
 * SelectedIndex is the row whose record the edits belong to. Choosing a row runs OnListSelection,
 * which first writes the old record with StoreSensor and then shows the new one through
 * ShowEditedRecord, OnBaseChange and DisplaySensor. LoadFromStore tells DisplaySensor whether to
 * show the record's points or the chosen base's defaults. Code that moves the list selection
 * itself blocks the list's signals.
 */
#include "logger/dialogs/DefineNewSensor.h"

#include "core/CommonHelpers.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"
#include "storage/SensorCalibration.h"
#include "storage/SensorTypes.h"
#include "storage/SensorsDefinition.h"
#include "storage/Settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* NEW_SENSOR_NAME = "New Sensor";
constexpr int NAME_LENGTH = 11;
constexpr int UNIT_LENGTH = 3;
constexpr int VALUE_LENGTH = 10;
constexpr int CONTACT_TEXT_LENGTH = 5;
constexpr int VALUE_DECIMALS = 3;
// A record stores the position in this list as its IconIndex, so reordering the entries would
// change the icon of sensors already saved.
constexpr const char* ICONS[] = {"EXT", "°C", "°F", "%RH", "pH", "mS", "V", "mA"};

bool IsBase(BYTE type)
{
    return type == SENSOR_EXTERNAL_CONTACT || type == SENSOR_CURRENT || type == SENSOR_VOLTAGE_10V;
}

// A base reading as the logger's input resolves it: 0.05 V or 0.1 mA steps, 200 of them.
std::string QuantisedBaseText(double value, BYTE base)
{
    const bool voltage = base == SENSOR_VOLTAGE_10V;
    const double steps = voltage ? 20.0 : 10.0;
    // Adding 0.5 before truncating rounds to the nearest step: 3.14 V gives 63.3, so step 63 and
    // 3.15 V; 4.26 mA gives 43.1, so step 43 and 4.3 mA. Negative entries end at 0, large ones at
    // 10 V or 20 mA.
    const double raw = std::clamp(std::trunc(value * steps + 0.5), 0.0, 200.0);
    return FormatNumber(raw / steps, voltage ? 2 : 1);
}

}  // namespace

CDefineNewSensor::CDefineNewSensor(CTarsenix& logger, const CSettings& settings, QWidget* parent)
    : CLoggerDialog(IDD_DEFINE_NEW_SENSOR, parent), Logger(logger), Definitions(logger.SensorsDefinition()),
      Calibration(logger.SensorCalibration()), Settings(settings)
{
    BuildControls();
}

void CDefineNewSensor::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    BaseLabel = MakeLabel(1194);
    BaseList = new QComboBox(this);
    BaseList->setObjectName(QString::number(IDC_SENSOR_BASE_LIST));
    BaseList->setMinimumWidth(190);
    top->addWidget(BaseLabel);
    top->addWidget(BaseList, 1);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    SensorList = new QListWidget(this);
    SensorList->setObjectName(QString::number(IDC_SENSOR_LIST));
    // Row n must stay the sensor of ListSlots[n]; sorting would break that pairing.
    SensorList->setSortingEnabled(false);
    SensorList->setMinimumSize(130, 160);
    listColumn->addWidget(SensorList, 1);
    auto* listButtons = new QHBoxLayout;
    AddButton = MakeButton(IDC_SENSOR_ADD, false, [this] { OnAdd(); });
    RemoveButton = MakeButton(IDC_SENSOR_REMOVE, false, [this] { OnRemove(); });
    listButtons->addWidget(AddButton);
    listButtons->addWidget(RemoveButton);
    listColumn->addLayout(listButtons);
    middle->addLayout(listColumn);

    auto* fields = new QVBoxLayout;
    auto* form = new QGridLayout;
    NameLabel = MakeLabel(1081);
    NameEdit = MakeEdit(IDC_SENSOR_NAME);
    NameEdit->setMaxLength(NAME_LENGTH);
    UnitLabel = MakeLabel(1083);
    UnitEdit = MakeEdit(IDC_SENSOR_UNIT);
    UnitEdit->setMaxLength(UNIT_LENGTH);
    IconLabel = MakeLabel(1088);
    IconList = new QComboBox(this);
    IconList->setObjectName(QString::number(IDC_SENSOR_ICON));
    form->addWidget(NameLabel, 0, 0);
    form->addWidget(NameEdit, 0, 1);
    form->addWidget(UnitLabel, 1, 0);
    form->addWidget(UnitEdit, 1, 1);
    form->addWidget(IconLabel, 2, 0);
    form->addWidget(IconList, 2, 1);
    fields->addLayout(form);

    ValuesGroup = new QGroupBox(this);
    ValuesGroup->setObjectName("1101");
    auto* values = new QGridLayout(ValuesGroup);
    BaseHead = MakeLabel(1099);
    NewHead = MakeLabel(1100);
    Value1Label = MakeLabel(1097);
    Value2Label = MakeLabel(1098);
    BaseValue1 = MakeEdit(IDC_SENSOR_BASE_VALUE1);
    NewValue1 = MakeEdit(IDC_SENSOR_NEW_VALUE1);
    BaseValue2 = MakeEdit(IDC_SENSOR_BASE_VALUE2);
    NewValue2 = MakeEdit(IDC_SENSOR_NEW_VALUE2);
    for (QLineEdit* edit : {BaseValue1, NewValue1, BaseValue2, NewValue2})
        edit->setMaxLength(VALUE_LENGTH);
    values->addWidget(BaseHead, 0, 1);
    values->addWidget(NewHead, 0, 2);
    values->addWidget(Value1Label, 1, 0);
    values->addWidget(BaseValue1, 1, 1);
    values->addWidget(NewValue1, 1, 2);
    values->addWidget(Value2Label, 2, 0);
    values->addWidget(BaseValue2, 2, 1);
    values->addWidget(NewValue2, 2, 2);
    fields->addWidget(ValuesGroup);
    fields->addStretch(1);
    middle->addLayout(fields, 1);
    layout->addLayout(middle);

    OkButton = MakeButton(IDOK, true, [this] { OnOK(); });
    CancelButton = MakeButton(IDCANCEL);
    AddButtonRow(layout, {OkButton, CancelButton});

    connect(BaseList, &QComboBox::currentIndexChanged, this, [this] { OnBaseChange(); });
    connect(SensorList, &QListWidget::currentRowChanged, this, [this](int row) { OnListSelection(row); });
    // Leaving the name or the unit stores the whole record; leaving a value only tidies its text,
    // which is stored with the next StoreSensor.
    Focus.Watch(NameEdit, nullptr, [this] { OnNameLeft(); });
    Focus.Watch(UnitEdit, nullptr, [this] { OnUnitLeft(); });
    for (QLineEdit* edit : {NewValue1, NewValue2})
        Focus.Watch(edit, nullptr, [this, edit] { OnValueLeft(edit); });
    // A contact base has fixed base values: the focus goes on to the sensor's text.
    Focus.Watch(BaseValue1, [this] { if (ChosenBase() == SENSOR_EXTERNAL_CONTACT) NewValue1->setFocus(); },
                [this] { OnValueLeft(BaseValue1); });
    Focus.Watch(BaseValue2, [this] { if (ChosenBase() == SENSOR_EXTERNAL_CONTACT) NewValue2->setFocus(); },
                [this] { OnValueLeft(BaseValue2); });
}

void CDefineNewSensor::OnInitDialog()
{
    setWindowTitle("Define New Sensor");
    BaseLabel->setText("Based on:");
    AddButton->setText("Add");
    RemoveButton->setText("Remove");
    NameLabel->setText("Sensor name:");
    UnitLabel->setText("Sensor unit:");
    IconLabel->setText("Sensor Icon:");
    ValuesGroup->setTitle("Calibration values:");
    BaseHead->setText("Base Sensor");
    NewHead->setText("New Sensor");
    Value1Label->setText("Value #1:");
    Value2Label->setText("Value #2:");
    OkButton->setText("OK");
    CancelButton->setText("Cancel");

    // The bases among the engine's sensor types, in its order (after "Empty").
    const QSignalBlocker baseBlocker(BaseList);
    const std::vector<BYTE>& types = Logger.SensorTypeIds();
    for (std::size_t i = 1; i < types.size(); ++i)
        if (types[i] < SENSOR_USER_DEFINED_FIRST && IsBase(types[i]))
            BaseTypes.push_back(types[i]);
    // Before any logger was seen the engine has no list yet: the three bases all the same.
    if (BaseTypes.empty())
        BaseTypes = {SENSOR_EXTERNAL_CONTACT, SENSOR_CURRENT, SENSOR_VOLTAGE_10V};
    // The names go in in the order of BaseTypes, so a position in the list is also an index into
    // BaseTypes.
    for (BYTE type : BaseTypes)
        BaseList->addItem(QString::fromStdString(Settings.SensorTypes[type].Description));
    BaseList->setCurrentIndex(0);

    const QSignalBlocker iconBlocker(IconList);
    for (const char* icon : ICONS)
        IconList->addItem(QString::fromUtf8(icon));

    {
        const QSignalBlocker listBlocker(SensorList);
        for (int slot = 0; slot < DEFINED_SENSOR_SLOTS; ++slot) {
            if (!Definitions.SlotUsed(slot))
                continue;
            SensorList->addItem(QString::fromStdString(Definitions.GetSensor(slot)->Name));
            // Used slots can have gaps: with 0, 2 and 5 in use, row 1 edits slot 2.
            ListSlots.push_back(static_cast<BYTE>(slot));
        }
    }
    // With no selection, OnListSelection(0) below neither returns early as already selected nor
    // stores the still empty edits.
    SelectedIndex = SENSOR_NO_SELECTION;
    if (ListSlots.empty()) {
        EnableEdits(false);
        return;
    }
    // SelectRow sends no signal, so the record has to be shown by a direct call.
    SelectRow(0);
    OnListSelection(0);
}

BYTE CDefineNewSensor::ChosenBase() const
{
    const int position = BaseList->currentIndex();
    return position >= 0 && position < static_cast<int>(BaseTypes.size()) ? BaseTypes[static_cast<std::size_t>(position)]
                                                                            : SENSOR_NONE;
}

int CDefineNewSensor::BasePosition(BYTE type) const
{
    const auto found = std::find(BaseTypes.begin(), BaseTypes.end(), type);
    return found == BaseTypes.end() ? 0 : static_cast<int>(found - BaseTypes.begin());
}

// SENSOR_NO_SELECTION (255) lies past the end of ListSlots, so the size test also covers the case
// of nothing selected. Callers take nullptr as nothing to show.
const DefinedSensorStruct* CDefineNewSensor::EditedSensor() const
{
    if (SelectedIndex >= ListSlots.size())
        return nullptr;
    const BYTE slot = ListSlots[SelectedIndex];
    return Definitions.SlotUsed(slot) ? Definitions.GetSensor(slot) : nullptr;
}

// Moves the highlight without running OnListSelection, so the caller decides whether a record is
// stored or loaded.
void CDefineNewSensor::SelectRow(int position)
{
    const QSignalBlocker blocker(SensorList);
    SensorList->setCurrentRow(position);
}

// Disabling also empties the edits, so no text of a removed sensor stays on view. Enabling fills
// in nothing; the caller shows a record afterwards.
void CDefineNewSensor::EnableEdits(bool enable)
{
    for (QLineEdit* edit : {NameEdit, UnitEdit, BaseValue1, NewValue1, BaseValue2, NewValue2}) {
        if (!enable)
            edit->clear();
        edit->setEnabled(enable);
    }
}

void CDefineNewSensor::OnListSelection(int position)
{
    // The row already selected is not loaded again, which would overwrite edits that are not
    // stored yet.
    if (position < 0 || position >= static_cast<int>(ListSlots.size()) || position == SelectedIndex)
        return;
    // The old record is written while SelectedIndex still points at it. If its values are refused,
    // the highlight returns to the old row and the entries stay in the edits.
    if (SelectedIndex != SENSOR_NO_SELECTION && !StoreSensor()) {
        SelectRow(SelectedIndex);
        return;
    }
    SelectedIndex = static_cast<BYTE>(position);
    ShowEditedRecord();
}

// Sets icon and base with signals blocked and then calls OnBaseChange once by hand: the combo box
// would signal nothing when two sensors share a base, and otherwise it would signal before
// LoadFromStore is set.
void CDefineNewSensor::ShowEditedRecord()
{
    const DefinedSensorStruct* sensor = EditedSensor();
    if (!sensor)
        return;
    {
        const QSignalBlocker icons(IconList);
        IconList->setCurrentIndex(sensor->IconIndex < IconList->count() ? sensor->IconIndex : 0);
        const QSignalBlocker bases(BaseList);
        BaseList->setCurrentIndex(BasePosition(sensor->BaseType));
    }
    LoadFromStore = TRUE;
    OnBaseChange();
}

void CDefineNewSensor::OnBaseChange()
{
    if (!ListSlots.empty())
        SelectedBase = static_cast<BYTE>(std::max(0, BaseList->currentIndex()));
    const bool noIcon = ChosenBase() == SENSOR_EXTERNAL_CONTACT || Logger.LoggerStatus().ShortFormat;
    IconLabel->setVisible(!noIcon);
    IconList->setVisible(!noIcon);
    // StoreSensor reads the icon list even while it is hidden, so the index has to be reset here.
    if (noIcon)
        IconList->setCurrentIndex(0);
    DisplaySensor();
}

void CDefineNewSensor::DisplaySensor()
{
    const DefinedSensorStruct* sensor = EditedSensor();
    if (!sensor)
        return;
    NameEdit->setText(QString::fromStdString(sensor->Name));
    UnitEdit->setText(QString::fromStdString(sensor->Unit));
    // The flag serves one display and is then cleared, so a base picked later by the user brings
    // its default points instead of points entered for the old base.
    const bool fromStore = LoadFromStore != 0;
    LoadFromStore = FALSE;
    const BYTE base = ChosenBase();
    if (base == SENSOR_EXTERNAL_CONTACT) {
        BaseValue1->setText("Open");
        BaseValue2->setText("Close");
        BaseValue1->setReadOnly(true);
        BaseValue2->setReadOnly(true);
        NewValue1->setMaxLength(CONTACT_TEXT_LENGTH);
        NewValue2->setMaxLength(CONTACT_TEXT_LENGTH);
        NewValue1->setText(fromStore ? QString::fromStdString(sensor->OpenText) : QString("Open"));
        NewValue2->setText(fromStore ? QString::fromStdString(sensor->CloseText) : QString("Close"));
        UnitLabel->hide();
        UnitEdit->hide();
        return;
    }
    BaseValue1->setReadOnly(false);
    BaseValue2->setReadOnly(false);
    // Raised before the texts are set: under the contact limit of 5 a value such as -12.345 would
    // be cut to -12.3.
    NewValue1->setMaxLength(VALUE_LENGTH);
    NewValue2->setMaxLength(VALUE_LENGTH);
    UnitLabel->show();
    UnitEdit->show();
    // Without fromStore both columns get the same Low and High, so the sensor starts out reading
    // the same as its base.
    const SensorTypeCalibrationStruct& row = Calibration.TypeCalibrations[base];
    auto text = [](double v) { return QString::fromStdString(FormatNumber(v, VALUE_DECIMALS)); };
    BaseValue1->setText(text(fromStore ? sensor->BaseValue1 : row.Low));
    BaseValue2->setText(text(fromStore ? sensor->BaseValue2 : row.High));
    NewValue1->setText(text(fromStore ? sensor->Value1 : row.Low));
    NewValue2->setText(text(fromStore ? sensor->Value2 : row.High));
}

// Rewrites the text as a number and moves a base value to a step the input can resolve. Contact
// entries are words, which would be read as 0 and overwritten, so that base returns early.
void CDefineNewSensor::OnValueLeft(QLineEdit* edit)
{
    const BYTE base = ChosenBase();
    if (Closing || base == SENSOR_EXTERNAL_CONTACT)
        return;
    const double value = ReadEditNumber(edit, VALUE_DECIMALS);
    if (edit == BaseValue1 || edit == BaseValue2)
        SetEditText(edit, QuantisedBaseText(value, base));
}

// Checks the controls and writes them as one record through the engine. Nothing is written until
// both checks have passed, so a refused entry leaves the stored record as it was.
BOOL CDefineNewSensor::StoreSensor()
{
    if (ListSlots.empty() || SelectedIndex >= ListSlots.size())
        return TRUE;
    const std::string name = NameEdit->text().toStdString();
    const std::string unit = UnitEdit->text().toStdString();
    const BYTE base = ChosenBase();
    std::string openText;
    std::string closeText;
    double base1 = 0.0;
    double base2 = 1.0;
    double value1 = 0.0;
    double value2 = 1.0;
    if (base == SENSOR_EXTERNAL_CONTACT) {
        openText = NewValue1->text().toStdString();
        closeText = NewValue2->text().toStdString();
    } else {
        // What a user leaving the edits would have seen.
        for (QLineEdit* edit : {BaseValue1, BaseValue2, NewValue1, NewValue2})
            OnValueLeft(edit);
        base1 = LeadingNumber(BaseValue1->text());
        base2 = LeadingNumber(BaseValue2->text());
        // Compared after the values were moved to input steps: 3.13 V and 3.14 V both become 3.15
        // V and are refused.
        if (!(base1 < base2)) {
            ShowMessage(TEXT_BASE_VALUES_ORDER, MSG_TYPE_OK);
            return FALSE;
        }
        // value1 may be larger than value2, for a sensor whose value falls as its base reading
        // rises.
        value1 = LeadingNumber(NewValue1->text());
        value2 = LeadingNumber(NewValue2->text());
        // Equal values give a gain of 0, which the conversions back to raw counts divide by.
        if (value1 == value2) {
            ShowMessage(TEXT_SENSOR_VALUES_EQUAL, MSG_TYPE_OK);
            return FALSE;
        }
    }
    const BYTE icon = static_cast<BYTE>(std::max(0, IconList->currentIndex()));
    Logger.SetUserSensor(ListSlots[SelectedIndex], name, unit, base, base1, base2, value1, value2, openText,
                          closeText, icon);
    return TRUE;
}

// Renames the list row, then stores the record. Signals are blocked because taking out the current
// item moves the current row, which would run OnListSelection in the middle of the change;
// SelectRow puts the highlight back at the end.
void CDefineNewSensor::OnNameLeft()
{
    if (Closing || SelectedIndex >= ListSlots.size())
        return;
    {
        const QSignalBlocker blocker(SensorList);
        delete SensorList->takeItem(SelectedIndex);
        SensorList->insertItem(SelectedIndex, NameEdit->text());
    }
    StoreSensor();
    SelectRow(SelectedIndex);
}

void CDefineNewSensor::OnUnitLeft()
{
    if (!Closing)
        StoreSensor();
}

// Stores the current sensor before the selection moves, then adds a record, a row and a ListSlots
// entry together so that they stay paired. Without a free slot, list and selection stay as they
// are.
void CDefineNewSensor::OnAdd()
{
    const bool wasEmpty = ListSlots.empty();
    if (!wasEmpty)
        StoreSensor();
    const BYTE slot = Logger.AddUserSensor(NEW_SENSOR_NAME);
    if (slot == NO_FREE_SENSOR_SLOT || slot >= DEFINED_SENSOR_SLOTS)
        return;
    if (wasEmpty)
        EnableEdits(true);
    {
        const QSignalBlocker blocker(SensorList);
        SensorList->addItem(NEW_SENSOR_NAME);
    }
    ListSlots.push_back(slot);
    // Must name the new row before OnBaseChange runs, because DisplaySensor finds the record
    // through it.
    SelectedIndex = static_cast<BYTE>(ListSlots.size() - 1);
    SelectRow(SelectedIndex);
    NameEdit->setText(NEW_SENSOR_NAME);
    // The new record takes the base chosen; its other fields stay as they were added.
    const DefinedSensorStruct& added = *Definitions.GetSensor(slot);
    Logger.SetUserSensor(slot, added.Name, added.Unit, ChosenBase(), added.BaseValue1, added.BaseValue2, added.Value1,
                         added.Value2, added.OpenText, added.CloseText, added.IconIndex);
    // The edits show the default points of the base; these reach the new record with the next
    // StoreSensor.
    LoadFromStore = FALSE;
    OnBaseChange();
}

// Removes the sensor from the store first, since its slot number has to be read before the
// ListSlots entry is erased. The edits are not stored, as their record goes anyway.
void CDefineNewSensor::OnRemove()
{
    if (ListSlots.empty() || SelectedIndex >= ListSlots.size())
        return;
    Logger.RemoveUserSensor(ListSlots[SelectedIndex]);
    {
        const QSignalBlocker blocker(SensorList);
        delete SensorList->takeItem(SelectedIndex);
    }
    // The other entries keep their slot numbers: {0, 2, 5} without row 1 becomes {0, 5}.
    ListSlots.erase(ListSlots.begin() + SelectedIndex);
    SelectedIndex = 0;
    if (ListSlots.empty()) {
        EnableEdits(false);
        return;
    }
    SelectRow(0);
    // Called directly, since OnListSelection(0) would return early with SelectedIndex already 0.
    ShowEditedRecord();
}

// Stores what is still in the edits, since Enter can press OK without the focus leaving them.
// Refused values keep the dialog open and the file unwritten.
void CDefineNewSensor::OnOK()
{
    if (!ListSlots.empty() && !StoreSensor()) {
        SelectRow(SelectedIndex);
        return;
    }
    Logger.SaveUserSensors();
    // Set before done(): hiding the dialog can take the focus from an edit, whose handler would
    // otherwise store once more.
    Closing = true;
    done(IDOK);
}

void CDefineNewSensor::OnCancel()
{
    // Every change since the file was last written goes, additions and removals included;
    // leaving an edit as the dialog closes stores nothing any more.
    Logger.ReloadUserSensors();
    Closing = true;
    done(IDCANCEL);
}
