/*
 * Lets the user pick a whole-hour offset from GMT and hands it back through Zone and Check. The
 * constructor only builds the controls; OnInitDialog later gives them texts, visibility and the
 * selected entry, so Settings must be set before it runs. OK copies the controls into the two
 * results before closing, while Cancel closes without touching them.
 */
#include "app/TimeZoneDialog.h"

#include "app/SmallDialog.h"
#include "core/CommonHelpers.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CTimeZoneDialog::CTimeZoneDialog(BYTE fullForm, QWidget* parent) : CSmallDialog(parent), FullForm(fullForm)
{
    setObjectName(QString::number(IDD_TIME_ZONE));
    BuildControls();
}

void CTimeZoneDialog::BuildControls()
{
    auto* layout = new QGridLayout(this);
    Label = new QLabel(this);
    Label->setObjectName(QString::number(IDC_TIME_ZONE_LABEL));
    List = new QComboBox(this);
    List->setObjectName(QString::number(IDC_TIME_ZONE_LIST));
    List->setEditable(false);
    List->setMaxVisibleItems(12);  // the rest through its scroll bar
    Label->setBuddy(List);
    layout->addWidget(Label, 0, 0);
    layout->addWidget(List, 0, 1);
    layout->setColumnStretch(1, 1);
    Automatic = new QCheckBox(this);
    Automatic->setObjectName(QString::number(IDC_TIME_ZONE_AUTOMATIC));
    layout->addWidget(Automatic, 1, 0, 1, 2);

    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Cancel = buttons.Cancel;
    layout->addLayout(buttons.Row, 2, 0, 1, 2);

    connect(Ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CTimeZoneDialog::OnInitDialog()
{
    setWindowTitle("Time Zone Dialog");
    Label->setText("Time Zone");
    Ok->setText("OK");
    Cancel->setText("Cancel");
    Automatic->setText("Assign this time zone when opening old files.");
    // The short form leaves the hidden box unchecked, so OnOK then stores 0 in Check.
    Automatic->setChecked(FullForm != 0 && Settings && Settings->AutomaticTimeZone != 0);
    Cancel->setVisible(FullForm != 0);
    Automatic->setVisible(FullForm != 0);
    FillTimeZones();
}

QString CTimeZoneDialog::ZoneText(short zone)
{
    // The sign flag puts a plus before 0 and the positive zones, which gives GMT+0.
    return QString::fromStdString("GMT" + FormatNumber(zone, 0, TRUE));
}

void CTimeZoneDialog::FillTimeZones()
{
    List->clear();
    for (short zone = TIME_ZONE_FIRST; zone <= TIME_ZONE_LAST; ++zone)
        List->addItem(ZoneText(zone));
    // A zone the list does not hold (a damaged or hand-edited settings file) selects GMT+0.
    short zone = Settings ? Settings->TimeZone : short(0);
    if (zone < TIME_ZONE_FIRST || zone > TIME_ZONE_LAST)
        zone = 0;
    // Zone -5 selects entry 7 and zone 0 entry 12; OnOK reverses this shift.
    List->setCurrentIndex(zone - TIME_ZONE_FIRST);
}

void CTimeZoneDialog::OnOK()
{
    const int index = List->currentIndex();
    // An index of -1 means that nothing is selected and gives zone 0; entry 7 gives -5.
    Zone = index < 0 ? short(0) : static_cast<short>(index + TIME_ZONE_FIRST);
    Check = Automatic->isChecked() ? 1 : 0;
    accept();
}
