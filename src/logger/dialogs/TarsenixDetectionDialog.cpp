#include "logger/dialogs/TarsenixDetectionDialog.h"

#include "logger/Tarsenix.h"
#include "logger/dialogs/LoggerDialog.h"
#include "platform/Prompts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CTarsenixDetectionDialog::CTarsenixDetectionDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QString::number(IDD_TARSENIX_DETECTION));
    setModal(false);
    BuildControls();
    OnInitDialog();
}

void CTarsenixDetectionDialog::BuildControls()
{
    // Without a caption the box draws its own border.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    TextLabel = new QLabel(frame);
    TextLabel->setObjectName(QString::number(IDC_DETECTION_TEXT));
    TextLabel->setAlignment(Qt::AlignCenter);
    TextLabel->setTextFormat(Qt::PlainText);   // a logger's comment
    TextLabel->setMinimumSize(320, 64);
    layout->addWidget(TextLabel, 1);

    // Both buttons in one place.
    auto* place = new QGridLayout;
    OkButton = new QPushButton(frame);
    OkButton->setObjectName(QString::number(IDOK));
    OfflineButton = new QPushButton(frame);
    OfflineButton->setObjectName(QString::number(IDCANCEL));
    place->addWidget(OkButton, 0, 1);
    place->addWidget(OfflineButton, 0, 1);
    place->setColumnStretch(0, 1);
    place->setColumnStretch(2, 1);
    layout->addLayout(place);
    OkButton->hide();
    OfflineButton->hide();

    connect(OkButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(OfflineButton, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CTarsenixDetectionDialog::OnInitDialog()
{
    OfflineButton->setText("Work offline");
    OkButton->setText("OK");
    PadButtons(*this);
    OfflineButton->setEnabled(true);
    OfflineButton->show();
    OfflineButton->setDefault(true);
    Initialized = 1;
    TextLabel->setText(QString::fromStdString(Text));
}

void CTarsenixDetectionDialog::SetText(const std::string& text)
{
    Text = text;
    if (!Initialized)
        return;
    TextLabel->setText(QString::fromStdString(Text));
    // A search line grows dot by dot: the box grows with it, so nothing of it is cut.
    const QSize more = TextLabel->sizeHint() - TextLabel->size();
    if (more.width() > 0 || more.height() > 0)
        resize(size() + more.expandedTo(QSize(0, 0)));
}

void CTarsenixDetectionDialog::SetDetected()
{
    Detected = 1;
    OfflineButton->hide();
    OfflineButton->setDefault(false);
    OkButton->setEnabled(true);
    OkButton->show();
    OkButton->setDefault(true);
    OkButton->setFocus();
}

void CTarsenixDetectionDialog::BringToTop()
{
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void CTarsenixDetectionDialog::OnOK()
{
    if (Detected) {
        Initialized = 0;
        hide();
        return;
    }
    OnCancel();
}

void CTarsenixDetectionDialog::OnCancel()
{
    // The engine's cancel closes this window through the document: nothing of it may be
    // touched once the call returns.
    if (Logger)
        Logger->CancelDetection();
}

void CTarsenixDetectionDialog::accept()
{
    OnOK();
}

void CTarsenixDetectionDialog::reject()
{
    OnCancel();
}

void CTarsenixDetectionDialog::closeEvent(QCloseEvent* event)
{
    // A box without a caption has no close box; a window manager's close is Work offline.
    event->ignore();
    OnCancel();
}
