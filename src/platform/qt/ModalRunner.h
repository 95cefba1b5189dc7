#pragma once
// Every modal dialog of the program runs through RunModal. In the running program that is
// the dialog's own modal loop; tests install a handler that acts on the dialog (finds its
// controls by objectName, presses buttons) and returns a result without any modal loop.
#include <functional>

class QDialog;

using ModalHandler = std::function<int(QDialog&)>;

// With no handler: dialog.exec(). With a handler: the dialog is shown (so that it opens
// as it would on screen), the handler runs, and a dialog the handler left open is hidden;
// the handler's return value is the result.
int RunModal(QDialog& dialog);

// An empty function restores exec().
void SetModalHandler(ModalHandler handler);

// Installs a handler for the lifetime of a scope and restores the previous one.
class CModalHandlerScope {
public:
    explicit CModalHandlerScope(ModalHandler handler);
    ~CModalHandlerScope();
    CModalHandlerScope(const CModalHandlerScope&) = delete;
    CModalHandlerScope& operator=(const CModalHandlerScope&) = delete;

private:
    ModalHandler Previous;
};
