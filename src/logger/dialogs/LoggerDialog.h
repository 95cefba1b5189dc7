#pragma once
// What the modal logger dialogs share: they set their title and texts from their members
// when they open (at the first show, or DoModal), run through RunModal, and take Escape
// and the close box as Cancel. Controls carry their ids as objectName.
#include "platform/Types.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class CLoggerDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Title, texts and the members into the controls; runs once.
    virtual void OnInitDialog() = 0;
    // Cancel, Escape and the close box: the dialog ends with IDCANCEL.
    virtual void OnCancel();
    // The modal run; the dialog's result (IDOK, IDCANCEL).
    int DoModal();

    void setVisible(bool visible) override;
    void reject() override;

protected:
    bool IsInitialised() const { return Initialised; }
    // Controls with their ids.
    QPushButton* MakeButton(int id, bool isDefault = false);
    QLabel* MakeLabel(int id, const char* text = "");
    QLineEdit* MakeEdit(int id);

private:
    void InitialiseOnce();
    bool Initialised = false;
};
