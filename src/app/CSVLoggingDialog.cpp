/*
 * Edits three values, the logging switch, the limit switch and the entry count, in the dialog's
 * own members, and leaves the settings object untouched. The constructor builds the controls and
 * then shows the members in them. After that, clicks and edits update the members at once, and OK
 * reads the two boxes a last time before accepting. The limit box depends on logging being on, and
 * the count on both switches.
 */
#include "app/CSVLoggingDialog.h"

#include "app/SmallDialog.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

CCSVLoggingDialog::CCSVLoggingDialog(const CSettings& settings, QWidget* parent)
    : CCSVLoggingDialog(settings.SummaryLogLimited, settings.SummaryLogMaxEntries, settings.SummaryLogEnabled, parent)
{
}

CCSVLoggingDialog::CCSVLoggingDialog(BOOL limited, DWORD maxEntries, BOOL enabled, QWidget* parent)
    : QDialog(parent), MaxEntries(maxEntries), Limited(limited), Enabled(enabled)
{
    BuildControls();
    OnInitDialog();
}

void CCSVLoggingDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    Group = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(Group);

    EnableBox = new QCheckBox(Group);
    EnableBox->setObjectName(QString::number(IDC_CSV_ENABLE));
    groupLayout->addWidget(EnableBox);

    LimitBox = new QCheckBox(Group);
    LimitBox->setObjectName(QString::number(IDC_CSV_LIMIT));
    groupLayout->addWidget(LimitBox);

    auto* entriesRow = new QHBoxLayout;
    EntriesLabel = new QLabel(Group);
    EntriesLabel->setObjectName(QString::number(IDC_CSV_ENTRIES_LABEL));
    Entries = new QSpinBox(Group);
    Entries->setObjectName(QString::number(IDC_CSV_ENTRIES));
    Entries->setRange(0, INT_MAX);
    entriesRow->addWidget(EntriesLabel);
    entriesRow->addWidget(Entries, 1);
    groupLayout->addLayout(entriesRow);
    layout->addWidget(Group);

    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Cancel = buttons.Cancel;
    layout->addLayout(buttons.Row);

    // The boxes use clicked, which setChecked does not emit, so filling them in OnInitDialog does
    // not flip the flags. The spin box's valueChanged is emitted by setValue too, which is why
    // that call is blocked there.
    connect(EnableBox, &QCheckBox::clicked, this, [this] { OnEnableClicked(); });
    connect(LimitBox, &QCheckBox::clicked, this, [this] { OnLimitClicked(); });
    connect(Entries, &QSpinBox::valueChanged, this, [this] { OnEntriesChanged(); });
    connect(Ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CCSVLoggingDialog::OnInitDialog()
{
    setWindowTitle("CSV Log File Settings ");
    EnableBox->setText("Enable CSV file logging");
    LimitBox->setText("Limit number of entries recorded in summary log file");
    EntriesLabel->setText("Number of entries: ");
    Ok->setText("OK");
    Cancel->setText("Cancel");

    EnableBox->setChecked(Enabled != FALSE);
    LimitBox->setChecked(Limited != FALSE);
    {
        // Showing the stored count is not a change by the user.
        const QSignalBlocker block(Entries);
        // The spin box holds an int, so a larger count is shown capped: 3,000,000,000 appears as
        // 2,147,483,647. MaxEntries keeps the full number until the user edits the field.
        Entries->setValue(static_cast<int>(std::min<DWORD>(MaxEntries, INT_MAX)));
    }
    LimitBox->setEnabled(Enabled != FALSE);
    UpdateEntriesEnabled();
}

void CCSVLoggingDialog::OnLimitClicked()
{
    // The box can be clicked only while logging is enabled, so Limited alone decides here.
    Limited = !Limited;
    EntriesLabel->setEnabled(Limited != FALSE);
    Entries->setEnabled(Limited != FALSE);
}

void CCSVLoggingDialog::OnEnableClicked()
{
    Enabled = !Enabled;
    LimitBox->setEnabled(Enabled != FALSE);
    UpdateEntriesEnabled();
}

void CCSVLoggingDialog::OnEntriesChanged()
{
    MaxEntries = static_cast<DWORD>(Entries->value());
}

void CCSVLoggingDialog::OnOK()
{
    Enabled = EnableBox->isChecked() ? TRUE : FALSE;
    Limited = LimitBox->isChecked() ? TRUE : FALSE;
    accept();
}

void CCSVLoggingDialog::OnCancel()
{
    // The members are not put back: after Cancel they may hold clicked values, so callers take
    // them only after OK.
    reject();
}

void CCSVLoggingDialog::UpdateEntriesEnabled()
{
    const bool on = Enabled && Limited;
    EntriesLabel->setEnabled(on);
    Entries->setEnabled(on);
}
