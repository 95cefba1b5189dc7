/*
 * Shows one flag as a check box and keeps the flag in step with each click. The constructor makes
 * the controls without texts; OnInitDialog fills them in and sets the box from IgnoreRegional, so
 * the caller's value must be set before it runs.
 */
#include "app/CSVsettingDialog.h"

#include "app/SmallDialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

CCSVsettingDialog::CCSVsettingDialog(QWidget* parent) : CSmallDialog(parent)
{
    setObjectName(QString::number(IDD_EXPORT_FILE_SETTINGS));
    auto* layout = new QVBoxLayout(this);
    IgnoreBox = new QCheckBox(this);
    IgnoreBox->setObjectName(QString::number(IDC_IGNORE_REGIONAL_SETTINGS));
    layout->addWidget(IgnoreBox);
    layout->addStretch(1);
    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Cancel = buttons.Cancel;
    layout->addLayout(buttons.Row);

    connect(IgnoreBox, &QCheckBox::clicked, this, [this](bool checked) { OnIgnoreClicked(checked); });
    connect(Ok, &QPushButton::clicked, this, [this] { accept(); });
    // Cancel does not restore IgnoreRegional, so the flag counts only after OK.
    connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CCSVsettingDialog::OnInitDialog()
{
    setWindowTitle("Export file settings");
    IgnoreBox->setText("Ignore regional settings");
    Ok->setText("OK");
    Cancel->setText("Cancel");
    IgnoreBox->setChecked(IgnoreRegional != 0);
}

void CCSVsettingDialog::OnIgnoreClicked(bool checked)
{
    IgnoreRegional = checked ? 1 : 0;
}
