#pragma once
// What the program's small dialogs share: the OK and Cancel row (platform/qt/DialogButtons.h),
// and a dialog that sets its title and texts from its members when it is first shown, so
// that the caller's setters run before.
#include "platform/qt/DialogButtons.h"

#include <QDialog>

class CSmallDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Title, texts and the members into the controls; runs once, at the first show.
    virtual void OnInitDialog() = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Initialised = false;
};
