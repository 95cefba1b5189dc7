/*
 * Edits three numbers of decimal places and the choice of a date format. SetValues must come
 * before OnInitDialog, which copies the members into the controls. From then on the numbers live
 * as text in the edits: arrows and loss of focus read that text, limit the number and write it
 * back, and OnOK does so once more before it fills the members. The date format takes the other
 * way, going into its member as soon as a button is clicked.
 */
#include "app/DecimalPointSettingDialog.h"

#include "app/UpDownControl.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

const char* const DateFormatTexts[DATE_FORMAT_BUTTONS] = {
    "dd-mm-yy (24-03-02)",
    "mm-dd-yy (03-24-02)",
    "dd-mmm-yy (02-Mar-02)",
    "mmm-dd-yy (Mar-02-02)",
};

}  // namespace

CDecimalPointSettingDialog::CDecimalPointSettingDialog(QWidget* parent) : CSmallDialog(parent)
{
    setObjectName(QString::number(IDD_DISPLAY_PROPERTIES));
    BuildControls();
}

void CDecimalPointSettingDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    layout->addLayout(groups);

    DecimalsGroup = new QGroupBox(this);
    DecimalsGroup->setObjectName(QString::number(IDC_DECIMALS_GROUP));
    auto* decimals = new QGridLayout(DecimalsGroup);
    // Builds one row of label, edit and arrows. The last three parameters are references to the
    // member pointers, so each call also fills the members of its row.
    auto addRow = [this, decimals](int row, int labelId, int editId, int spinId, QLabel*& label, QLineEdit*& edit,
                                   CUpDownControl*& spin) {
        label = new QLabel(DecimalsGroup);
        label->setObjectName(QString::number(labelId));
        edit = new QLineEdit(DecimalsGroup);
        edit->setObjectName(QString::number(editId));
        edit->setAlignment(Qt::AlignCenter);
        // The pattern accepts an empty text too, so the user can clear the edit before typing;
        // ReadNumber turns that into 0. The validator holds back typed signs and letters but not a
        // text put in by setText.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        edit->setMaxLength(9);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("0000") + 16);
        // Sends the edit's events through eventFilter, which is where a loss of focus is noticed.
        edit->installEventFilter(this);
        spin = new CUpDownControl(DecimalsGroup);
        spin->setObjectName(QString::number(spinId));
        spin->setFixedHeight(edit->sizeHint().height());
        label->setBuddy(edit);
        decimals->addWidget(label, row, 0);
        decimals->addWidget(edit, row, 1);
        decimals->addWidget(spin, row, 2);
        // The handler keeps its own copy of the pointer, so the arrows of a row stay tied to the
        // edit of that row.
        QLineEdit* stepped = edit;
        connect(spin, &CUpDownControl::DeltaPos, this, [this, stepped](int delta) { OnDeltaPos(stepped, delta); });
    };
    addRow(0, IDC_TEMPERATURE_DECIMALS_LABEL, IDC_TEMPERATURE_DECIMALS, IDC_TEMPERATURE_DECIMALS_SPIN,
           TemperatureLabel, TemperatureEdit, TemperatureSpin);
    addRow(1, IDC_HUMIDITY_DECIMALS_LABEL, IDC_HUMIDITY_DECIMALS, IDC_HUMIDITY_DECIMALS_SPIN, HumidityLabel,
           HumidityEdit, HumiditySpin);
    addRow(2, IDC_EXTERNAL_DECIMALS_LABEL, IDC_EXTERNAL_DECIMALS, IDC_EXTERNAL_DECIMALS_SPIN, ExternalLabel,
           ExternalEdit, ExternalSpin);
    decimals->setColumnStretch(0, 1);
    groups->addWidget(DecimalsGroup);

    DateGroup = new QGroupBox(this);
    DateGroup->setObjectName(QString::number(IDC_DATE_FORMAT_GROUP));
    auto* dates = new QVBoxLayout(DateGroup);
    DateGroupButtons = new QButtonGroup(this);
    DateGroupButtons->setExclusive(true);
    // The index i is at once the button's id in the group, its place in DateFormatTexts and the
    // value stored in DateFormat, so the order of the texts must match the format numbers.
    for (int i = 0; i < DATE_FORMAT_BUTTONS; ++i) {
        DateButtons[i] = new QRadioButton(DateGroup);
        DateButtons[i]->setObjectName(QString::number(IDC_DATE_FORMAT_FIRST + i));
        DateGroupButtons->addButton(DateButtons[i], i);
        dates->addWidget(DateButtons[i]);
        // clicked comes from the user and not from setChecked, so showing the current format in
        // OnInitDialog does not write to DateFormat.
        connect(DateButtons[i], &QRadioButton::clicked, this, [this, i](bool checked) { OnDateFormatClicked(i, checked); });
    }
    groups->addWidget(DateGroup);

    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Cancel = buttons.Cancel;
    layout->addLayout(buttons.Row);
    connect(Ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Stores the values as given, without limiting them. A count of 7 is shown as 7 and becomes 4 when
// its edit loses the focus or OK is pressed.
void CDecimalPointSettingDialog::SetValues(short temperatureDecimals, short humidityDecimals, short externalDecimals,
                                           short dateFormat)
{
    TemperatureDecimals = temperatureDecimals;
    HumidityDecimals = humidityDecimals;
    ExternalDecimals = externalDecimals;
    DateFormat = dateFormat;
}

void CDecimalPointSettingDialog::OnInitDialog()
{
    setWindowTitle("Display properties");
    DecimalsGroup->setTitle("Decimal place settings");
    TemperatureLabel->setText("Temperature data:");
    HumidityLabel->setText("Humidity data:");
    ExternalLabel->setText("External data:");
    DateGroup->setTitle("Date format settings");
    for (int i = 0; i < DATE_FORMAT_BUTTONS; ++i)
        DateButtons[i]->setText(DateFormatTexts[i]);
    Ok->setText("OK");
    Cancel->setText("Cancel");

    ShowNumber(TemperatureEdit, TemperatureDecimals);
    ShowNumber(HumidityEdit, HumidityDecimals);
    ShowNumber(ExternalEdit, ExternalDecimals);
    // A format no button stands for (the month/day/four-digit year format) checks none; it
    // is kept unless a button is clicked.
    if (DateFormat >= 0 && DateFormat < DATE_FORMAT_BUTTONS)
        DateButtons[DateFormat]->setChecked(true);
}

// Large numbers stop at INT_MAX: the sum is formed in long long and cut back after each digit, so
// a long row of digits cannot overflow. "12a" gives 12, "-3" gives -3 and "9999999999" gives
// INT_MAX.
int CDecimalPointSettingDialog::ReadNumber(const QString& text)
{
    int i = 0;
    const int length = static_cast<int>(text.size());
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long number = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        number = std::min<long long>(number * 10 + (text[i].unicode() - '0'), INT_MAX);
    return static_cast<int>(negative ? -number : number);
}

// Limiting comes before the cast, so the value fits a short whatever was typed.
short CDecimalPointSettingDialog::Clamped(int number)
{
    return static_cast<short>(std::clamp(number, 0, static_cast<int>(DISPLAY_DECIMALS_MAX)));
}

void CDecimalPointSettingDialog::ShowNumber(QLineEdit* edit, int number)
{
    edit->setText(QString::number(number));
}

// The delta is subtracted, so a positive one lowers the number: 3 with delta 1 gives 2. At the
// ends the limit holds: 4 with delta -1 would be 5 and stays 4.
void CDecimalPointSettingDialog::OnDeltaPos(QLineEdit* edit, int delta)
{
    ShowNumber(edit, Clamped(ReadNumber(edit->text()) - delta));
}

void CDecimalPointSettingDialog::NormaliseEdit(QLineEdit* edit)
{
    ShowNumber(edit, Clamped(ReadNumber(edit->text())));
}

// The event is only watched, not consumed: it goes on to the base class, so the edit still handles
// its own loss of focus.
bool CDecimalPointSettingDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit* edit : {TemperatureEdit, HumidityEdit, ExternalEdit})
            if (watched == edit)
                NormaliseEdit(edit);
    }
    return CSmallDialog::eventFilter(watched, event);
}

void CDecimalPointSettingDialog::OnDateFormatClicked(int index, bool checked)
{
    if (checked)
        DateFormat = static_cast<short>(index);
}

// Enter can press OK while an edit still has the focus, before any FocusOut has limited its text,
// so the edits are normalised here as well. The three counts are written only on this path;
// DateFormat may have changed before a Cancel, so the fields count only after OK.
void CDecimalPointSettingDialog::OnOK()
{
    NormaliseEdit(HumidityEdit);
    NormaliseEdit(ExternalEdit);
    NormaliseEdit(TemperatureEdit);
    TemperatureDecimals = Clamped(ReadNumber(TemperatureEdit->text()));
    HumidityDecimals = Clamped(ReadNumber(HumidityEdit->text()));
    ExternalDecimals = Clamped(ReadNumber(ExternalEdit->text()));
    accept();
}
