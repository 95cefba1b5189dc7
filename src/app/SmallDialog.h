#pragma once
// What the program's small dialogs share: the OK and Cancel buttons in one row at the
// bottom (right aligned, objectNames "1" and "2", OK the default button), and a dialog
// that sets its title and texts from its members when it is first shown, so that the
// caller's setters run before.
#include <QDialog>
#include <QHBoxLayout>

class QPushButton;

struct DialogButtonRow {
    QHBoxLayout* Row = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
};

// Makes the row; the caller places it in the dialog's layout and connects the buttons.
DialogButtonRow MakeOkCancelRow(QDialog* dialog);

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
