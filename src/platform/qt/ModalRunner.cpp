/*
 * Runs a dialog in its own modal loop or through one replaceable handler, kept in a single static
 * that the setter and the scope class share.
 */
#include "platform/qt/ModalRunner.h"

#include <QDialog>
#include <QPointer>

namespace {

ModalHandler& CurrentHandler()
{
    static ModalHandler handler;
    return handler;
}

}  // namespace

int RunModal(QDialog& dialog)
{
    if (!CurrentHandler())
        return dialog.exec();

    // A copy: the handler may itself install another one, or run a nested dialog.
    const ModalHandler handler = CurrentHandler();
    // Turns null if the dialog is destroyed while the handler runs, so it is not touched
    // afterwards.
    QPointer<QDialog> guard(&dialog);
    dialog.show();
    const int result = handler(dialog);
    if (guard && guard->isVisible())
        guard->hide();
    return result;
}

void SetModalHandler(ModalHandler handler)
{
    CurrentHandler() = std::move(handler);
}

CModalHandlerScope::CModalHandlerScope(ModalHandler handler) : Previous(std::move(CurrentHandler()))
{
    CurrentHandler() = std::move(handler);
}

CModalHandlerScope::~CModalHandlerScope()
{
    CurrentHandler() = std::move(Previous);
}
