/*
 * Edits one caption string: showing the dialog loads Caption into the edit box, and TakeText
 * copies the box back on focus loss and on OK. Caption can therefore change before the dialog
 * closes, so the dialog result, not Caption, tells whether OK was pressed.
 */
#include "graph/AnnotationCaptionDialog.h"

#include "platform/qt/DialogButtons.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAnnotationCaptionDialog::CAnnotationCaptionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD_ANNOTATION_CAPTION));
    auto* layout = new QVBoxLayout(this);
    CaptionEdit = new QLineEdit(this);
    CaptionEdit->setObjectName(QString::number(IDC_ANNOTATION_CAPTION_EDIT));
    CaptionEdit->setMinimumWidth(280);
    CaptionEdit->installEventFilter(this);
    layout->addWidget(CaptionEdit);
    const DialogButtonRow buttons = MakeOkCancelRow(this);
    layout->addLayout(buttons.Row);
    // Enter can trigger OK while the box still has the focus, so the text is taken before accept()
    // returns control to the caller.
    connect(buttons.Ok, &QPushButton::clicked, this, [this] {
        TakeText();
        accept();
    });
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons.Ok->setText("OK");
    buttons.Cancel->setText("Cancel");
}

void CAnnotationCaptionDialog::showEvent(QShowEvent* event)
{
    setWindowTitle("New annotation caption");
    // Loading here rather than in the constructor lets the caller set Caption after construction,
    // before showing.
    CaptionEdit->setText(QString::fromStdString(Caption));
    CaptionEdit->selectAll();
    CaptionEdit->setFocus();
    QDialog::showEvent(event);
}

bool CAnnotationCaptionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CaptionEdit && event->type() == QEvent::FocusOut)
        TakeText();
    // The event is passed on, not consumed, so the edit box still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void CAnnotationCaptionDialog::TakeText()
{
    Caption = CaptionEdit->text().toStdString();
}
