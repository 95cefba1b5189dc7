#pragma once
// What the modal logger dialogs share: they set their title and texts from their members
// when they open (at the first show, or DoModal), run through RunModal, and take Escape
// and the close box as Cancel. Controls carry their ids as objectName.
#include "platform/Types.h"

#include <QDialog>

#include <functional>
#include <initializer_list>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Room either side of the text of each button of the window, once the texts are set (a text
// as wide as the style's smallest button would touch the button's edges).
void PadButtons(QWidget& window);

class CLoggerDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog's id becomes its objectName.
    CLoggerDialog(int dialogId, QWidget* parent);

    // Title, texts and the members into the controls; runs once.
    virtual void OnInitDialog() = 0;
    // Cancel, Escape and the close box: the dialog ends with IDCANCEL.
    virtual void OnCancel();
    // The modal run; the dialog's result (IDOK, IDCANCEL).
    int DoModal();

    void setVisible(bool visible) override;
    void reject() override;

protected:
    // Controls with their ids. A button runs onClick when pressed; Cancel (IDCANCEL)
    // without one runs OnCancel.
    QPushButton* MakeButton(int id, bool isDefault = false, std::function<void()> onClick = {});
    // A row of buttons at the bottom of the layout: left ones, a stretch, the right ones.
    void AddButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> right,
                      std::initializer_list<QPushButton*> left = {});
    QLabel* MakeLabel(int id, const char* text = "");
    QLineEdit* MakeEdit(int id);

private:
    void InitialiseOnce();
    bool Initialised = false;
};
