/*
 * Builds a dialog's button row and runs a dialog's set-up once, on first show.
 */
#include "app/SmallDialog.h"

#include <QPushButton>
#include <QShowEvent>

DialogButtonRow MakeOkCancelRow(QDialog* dialog)
{
    DialogButtonRow made;
    // Created without a parent, so the caller must install it in a layout.
    made.Row = new QHBoxLayout;
    made.Row->addStretch(1);
    made.Ok = new QPushButton(dialog);
    made.Ok->setObjectName("1");
    made.Ok->setDefault(true);
    made.Cancel = new QPushButton(dialog);
    made.Cancel->setObjectName("2");
    made.Row->addWidget(made.Ok);
    made.Row->addWidget(made.Cancel);
    return made;
}

void CSmallDialog::showEvent(QShowEvent* event)
{
    if (!Initialised) {
        // Set before the call, so a nested show cannot repeat OnInitDialog.
        Initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}
