/*
 * Builds a right-aligned button row whose buttons belong to the dialog from the start.
 */
#include "platform/qt/DialogButtons.h"

#include <QPushButton>

DialogButtonRow MakeOkCancelRow(QDialog* dialog)
{
    DialogButtonRow made;
    // The row has no parent until the caller adds it to a layout.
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
