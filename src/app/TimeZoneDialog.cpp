#include "app/TimeZoneDialog.h"

#include "core/CommonHelpers.h"
#include "storage/Settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

CTimeZoneDialog::CTimeZoneDialog(BYTE fullForm, QWidget* parent) : QDialog(parent), FullForm(fullForm)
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

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Ok = new QPushButton(this);
    Ok->setObjectName("1");
    Ok->setDefault(true);
    Cancel = new QPushButton(this);
    Cancel->setObjectName("2");
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(Ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CTimeZoneDialog::showEvent(QShowEvent* event)
{
    if (!Initialised) {
        Initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CTimeZoneDialog::OnInitDialog()
{
    setWindowTitle("Time Zone Dialog");
    Label->setText("Time Zone");
    Ok->setText("OK");
    Cancel->setText("Cancel");
    Cancel->setVisible(FullForm != 0);
    FillTimeZones();
}

QString CTimeZoneDialog::ZoneText(short zone)
{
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
    List->setCurrentIndex(zone - TIME_ZONE_FIRST);
}

void CTimeZoneDialog::OnOK()
{
    const int index = List->currentIndex();
    Zone = index < 0 ? short(0) : static_cast<short>(index + TIME_ZONE_FIRST);
    accept();
}
