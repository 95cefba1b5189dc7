/*
 * Builds and drives a modeless progress window in which the Cancel button, Escape and the close
 * box share one path, OnCancel. SetRange has to come before SetProgress, because it sets both the
 * divisor and the Active flag without which a step is ignored. The first cancel clears that flag,
 * stops the engine if one was set, and hides the window without deleting the object.
 * WindowDestroyed then turns further cancels into no-ops.
 */
#include "logger/dialogs/FetchProgressDialog.h"

#include "core/CommonHelpers.h"
#include "logger/Tarsenix.h"
#include "platform/Prompts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

CFetchProgressDialog::CFetchProgressDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD_FETCH_PROGRESS));
    setModal(false);
    BuildControls();
    setWindowTitle(FETCH_TITLE_DOWNLOAD);
    ActionText->setText(FETCH_TEXT_DOWNLOADING);
    PercentText->setText("0%");
    CancelButton->setText("Cancel");
}

void CFetchProgressDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    StatusLine = new QLabel(this);
    StatusLine->setObjectName(QString::number(IDC_FETCH_STATUS_TEXT));
    StatusLine->setAlignment(Qt::AlignCenter);
    // Characters that look like markup are shown as typed instead of being interpreted.
    StatusLine->setTextFormat(Qt::PlainText);  // the logger's comment
    layout->addWidget(StatusLine);

    ActionText = new QLabel(this);
    ActionText->setObjectName(QString::number(IDC_FETCH_ACTION_TEXT));
    ActionText->setAlignment(Qt::AlignCenter);
    layout->addWidget(ActionText);

    Bar = new QProgressBar(this);
    Bar->setObjectName(QString::number(IDC_FETCH_PROGRESS_BAR));
    Bar->setRange(0, 100);
    Bar->setValue(0);
    Bar->setTextVisible(false);
    layout->addWidget(Bar);

    PercentText = new QLabel(this);
    PercentText->setObjectName(QString::number(IDC_FETCH_PERCENT_TEXT));
    PercentText->setAlignment(Qt::AlignCenter);
    layout->addWidget(PercentText);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QString::number(IDCANCEL));
    buttons->addWidget(CancelButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CFetchProgressDialog::SetStatusText(const std::string& text)
{
    StatusLine->setText(QString::fromStdString(TrimBlanks(text)));
}

void CFetchProgressDialog::SetRange(int total)
{
    Bar->setRange(0, 100);
    // A total of zero or less becomes 1, so the division in SetProgress always has a positive
    // divisor.
    Total = total > 0 ? total : 1;
    Active = TRUE;
}

void CFetchProgressDialog::SetCalibrationMode()
{
    setWindowTitle(FETCH_TITLE_CALIBRATION);
    ActionText->setText(FETCH_TEXT_CALIBRATING);
    CalibrationMode = TRUE;
}

void CFetchProgressDialog::SetProgress(int value)
{
    if (!Active)
        return;
    // Wide arithmetic: a step beyond the announced total shows more than 100 %, never a
    // wrapped number.
    const std::int64_t percent = static_cast<std::int64_t>(value) * 100 / Total;
    // With Total 40, a value of 30 shows 75%, and 50 shows 125% while the bar stays at 100.
    PercentText->setText(QString::number(percent) + "%");
    // The bar itself stops at its ends, as a progress control does.
    Bar->setValue(static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100)));
}

void CFetchProgressDialog::OnCancel()
{
    if (WindowDestroyed)
        return;
    // Cleared before the engine is called, so a progress step reported during the cancel no longer
    // changes the display.
    Active = FALSE;
    if (Logger)
        Logger->CancelDownloadByUser();
    WindowDestroyed = 1;
    hide();
}

void CFetchProgressDialog::reject()
{
    // The base reject is not called: OnCancel does the hiding, and no dialog result is set.
    OnCancel();
}

void CFetchProgressDialog::closeEvent(QCloseEvent* event)
{
    OnCancel();
    event->accept();
}
