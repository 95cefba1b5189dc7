#pragma once
// The program's message box: caption "Corvanta", a text, one of four button sets and an
// optional "Don't show this message again" box. Shown modally by ShowMessage and
// ShowMessageWithCheck (through the installed prompts); created once and modeless it is
// also the document's busy window (ShowProgress).
//
// Each control's objectName is its id: buttons "1" OK, "2" Cancel, "7" No, "6" Yes,
// "204" Delete, "205" Save; the text "207"; the check box "206".
#include "platform/Prompts.h"
#include "platform/Types.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

// The busy window's code: no button set, no check box, only the text.
constexpr UINT MSG_TYPE_NONE = 0xFFFFFFFFu;

// Control ids.
constexpr int IDC_MSG_CHECK = 206;
constexpr int IDC_MSG_TEXT = 207;

class CMsgDialog : public QDialog {
    Q_OBJECT
public:
    // A message box: modal 1 lets the buttons end it, 0 lets them only hide it.
    CMsgDialog(const std::string& text, UINT type, BOOL showAgain, BOOL modal, QWidget* parent = nullptr);
    // The busy window: modeless, no text and no button set until ShowProgress.
    explicit CMsgDialog(QWidget* parent = nullptr);

    int Result = IDCANCEL;   // the button that closed or hid the box
    BOOL ShowAgain = TRUE;   // on entry: show the check box; afterwards FALSE once ticked
    UINT Type = MSG_TYPE_NONE;
    std::string Text;
    BYTE Modal = 0;

    // Sets caption, texts, check box and buttons from the members; runs once, when the
    // box is first shown, unless called before.
    void OnInitDialog();
    // A press of button id (IDOK, IDCANCEL, IDYES, IDNO, ID_MSG_DELETE, ID_MSG_SAVE).
    void OnButton(int id);
    // A click on the check box that left it in the given state.
    void OnCheckClicked(bool checked);
    // The busy window: shows "text..." and the window.
    void ShowProgress(const std::string& text);

    void setVisible(bool visible) override;
    void reject() override;   // Escape and the close box: Cancel

    QPushButton* Button(int id) const;
    QLabel* TextLabel() const { return Label; }
    QCheckBox* CheckBox() const { return Check; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void Finish(bool accepted);

    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* NoButton = nullptr;
    QPushButton* YesButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QLabel* Label = nullptr;
    QCheckBox* Check = nullptr;
    bool Initialised = false;
};
