/*
 * Fills the dialog once, before its first show event is processed.
 */
#include "platform/qt/SmallDialog.h"

#include <QShowEvent>

void CSmallDialog::showEvent(QShowEvent* event)
{
    if (!Initialised) {
        Initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}
