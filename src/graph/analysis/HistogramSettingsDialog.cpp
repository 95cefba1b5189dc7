/*
 * Builds the three-field bin dialog, shows the caller's values as text and turns the edited text
 * back into numbers. The constructor creates the controls, OnInitDialog fills them from FirstBin,
 * BinWidth and LastBin, and OnOK writes these fields only when the set passes
 * CheckHistogramParameters. A refused entry or Cancel therefore leaves the caller's values as they
 * were.
 */
#include "graph/analysis/HistogramSettingsDialog.h"

#include "core/Analysis.h"
#include "core/CommonHelpers.h"
#include "platform/Prompts.h"
#include "storage/HeaderVersion.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


CHistogramSettingsDialog::CHistogramSettingsDialog(QWidget* parent) : CSmallDialog(parent)
{
    setObjectName(QString::number(IDD_HISTOGRAM_SETTINGS));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Label and edit come in by reference, so one lambda creates a pair, stores it in the members
    // and places it in grid row r.
    auto row = [&](int r, QLabel*& label, int labelId, QLineEdit*& edit, int editId) {
        label = new QLabel(this);
        label->setObjectName(QString::number(labelId));
        edit = new QLineEdit(this);
        edit->setObjectName(QString::number(editId));
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
    };
    row(0, FirstLabel, IDC_HISTOGRAM_FIRST_LABEL, FirstEdit, IDC_HISTOGRAM_FIRST);
    row(1, WidthLabel, IDC_HISTOGRAM_WIDTH_LABEL, WidthEdit, IDC_HISTOGRAM_WIDTH);
    row(2, LastLabel, IDC_HISTOGRAM_LAST_LABEL, LastEdit, IDC_HISTOGRAM_LAST);
    layout->addLayout(grid);
    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Ok->setObjectName(QString::number(IDC_HISTOGRAM_OK));
    Cancel = buttons.Cancel;
    Cancel->setObjectName(QString::number(IDC_HISTOGRAM_CANCEL));
    layout->addLayout(buttons.Row);
    connect(Ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CHistogramSettingsDialog::OnInitDialog()
{
    setWindowTitle("Histogram settings");
    FirstLabel->setText("First bin:");
    WidthLabel->setText("Bin width:");
    LastLabel->setText("Last bin:");
    Ok->setText("OK");
    Cancel->setText("Cancel");
    FirstEdit->setText(QString::fromStdString(FormatNumber(FirstBin, 3, FALSE)));
    WidthEdit->setText(QString::fromStdString(FormatNumber(BinWidth, 3, FALSE)));
    LastEdit->setText(QString::fromStdString(FormatNumber(LastBin, 3, FALSE)));
}

// A width field without a number reads as 0 here, which the check in OnOK then refuses.
double CHistogramSettingsDialog::ReadValue(const QString& text)
{
    // Read in the "C" locale: the edits show a decimal point whatever the user's locale.
    return ParseVersionNumber(text.toStdString()).value_or(0.0);
}

void CHistogramSettingsDialog::OnOK()
{
    const HistogramBinsStruct bins{ReadValue(FirstEdit->text()), ReadValue(WidthEdit->text()),
                                   ReadValue(LastEdit->text())};
    // All three values are checked together before a member changes; the early return skips
    // accept, so the dialog stays open with the typed text.
    if (!CheckHistogramParameters(bins)) {
        ShowMessage(HISTOGRAM_PARAMETERS_MESSAGE);
        return;
    }
    FirstBin = bins.FirstBin;
    BinWidth = bins.BinWidth;
    LastBin = bins.LastBin;
    accept();
}
