#pragma once
// The OK and Cancel buttons of the program's dialogs: one row at the bottom, right
// aligned, objectNames "1" and "2", OK the default button.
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
