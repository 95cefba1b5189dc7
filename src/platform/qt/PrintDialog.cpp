/*
 * Puts the platform's print dialog on the caller's printer and reports whether it was accepted.
 */
#include "platform/qt/PrintDialog.h"

#include "platform/qt/ModalRunner.h"

#include <QPrintDialog>
#include <QPrinter>

bool RunPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("PrintDialog");
    dialog.setWindowTitle("Print");
    // Replaces the whole option set, which leaves page range and selection off.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return RunModal(dialog) == QDialog::Accepted;
}
