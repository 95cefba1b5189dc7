/*
 * Lets the user choose between two print formats and, for the second, a line count. The
 * constructor keeps only a reference to the caller's status, which must therefore still exist when
 * OnInitDialog copies it into the controls. The focus watcher's callbacks and OnOK all go through
 * NormaliseLines, so the edit and Lines show the same number afterwards. PrintFormat1 is written
 * only in OnOK and means nothing after a cancel.
 */
#include "logger/dialogs/IRPrintSettingsDialog.h"

#include "core/CommonHelpers.h"
#include "logger/LoggerStatus.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

CIRPrintSettingsDialog::CIRPrintSettingsDialog(const LoggerStatusInfo& status, QWidget* parent)
    : CLoggerDialog(IDD_IR_PRINT_SETTINGS, parent), Status(status)
{
    BuildControls();
}

void CIRPrintSettingsDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Format1 = new QRadioButton(this);
    Format1->setObjectName(QString::number(IDC_IR_PRINT_FORMAT1));
    Format2 = new QRadioButton(this);
    Format2->setObjectName(QString::number(IDC_IR_PRINT_FORMAT2));
    LinesEdit = MakeEdit(IDC_IR_PRINT_LINES);
    LinesEdit->setAlignment(Qt::AlignCenter);
    LinesEdit->setMaxLength(6);
    LinesEdit->setFixedWidth(60);
    LinesLabel = MakeLabel(IDC_IR_PRINT_LINES_LABEL);
    grid->addWidget(Format1, 0, 0, 1, 3);
    grid->addWidget(Format2, 1, 0);
    grid->addWidget(LinesEdit, 1, 1);
    grid->addWidget(LinesLabel, 1, 2);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    OkButton = MakeButton(IDOK, true, [this] { OnOK(); });
    CancelButton = MakeButton(IDCANCEL);
    AddButtonRow(layout, {OkButton, CancelButton});

    // The radio buttons exclude each other, so picking Format2 also toggles Format1 and one
    // connection covers both.
    connect(Format1, &QRadioButton::toggled, this, [this] { OnFormatChanged(); });
    Focus.Watch(LinesEdit, [this] { NormaliseLines(); }, [this] { NormaliseLines(); });
}

void CIRPrintSettingsDialog::OnInitDialog()
{
    setWindowTitle("IR print settings dialog");
    Format1->setText("Print format 1");
    Format2->setText("Print format 2");
    LinesLabel->setText("(1 - 127) lines");
    OkButton->setText("OK");
    CancelButton->setText("Cancel");
    LinesEdit->setText(QString::fromStdString(FormatNumber(Status.IRPrintInterval, 0)));
    // Brings a reported interval outside the range, such as 0, to a valid count before the user
    // sees it.
    NormaliseLines();
    if (Status.IRPrintEnabled)
        Format1->setChecked(true);
    else
        Format2->setChecked(true);
    // Checking Format2 from the unchecked start does not toggle Format1, so no signal would arrive
    // in that case.
    OnFormatChanged();
}

void CIRPrintSettingsDialog::NormaliseLines()
{
    // A whole number; text that is not one reads as 0.
    const double typed = std::trunc(LeadingNumber(LinesEdit->text()));
    // Clamped before the narrowing cast: 300 gives 127, 12.7 gives 12, and 0 gives 1.
    const BYTE lines = static_cast<BYTE>(std::clamp(typed, 1.0, static_cast<double>(IR_PRINT_MAX_LINES)));
    SetEditText(LinesEdit, FormatNumber(lines, 0));
    Lines = lines;
}

void CIRPrintSettingsDialog::OnFormatChanged()
{
    const bool lines = !Format1->isChecked();
    LinesEdit->setEnabled(lines);
    LinesLabel->setEnabled(lines);
}

void CIRPrintSettingsDialog::OnOK()
{
    NormaliseLines();
    PrintFormat1 = Format1->isChecked() ? 1 : 0;
    done(IDOK);
}
