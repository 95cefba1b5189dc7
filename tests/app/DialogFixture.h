#pragma once
// Reaching a dialog's controls by their ids (objectName) and pressing its buttons, for the
// handlers that the modal runner hands each dialog in the tests.
#include <QAbstractButton>
#include <QDialog>
#include <QString>

#include <gtest/gtest.h>

template <class T>
T* Control(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

// Clicks the button with that id; the dialog's result afterwards (what the modal run
// returns).
inline int Press(QDialog& dialog, int id)
{
    QAbstractButton* button = Control<QAbstractButton>(dialog, id);
    EXPECT_NE(button, nullptr) << "button " << id;
    if (button) {
        EXPECT_TRUE(button->isVisible()) << "button " << id;
        button->click();
    }
    return dialog.result();
}
