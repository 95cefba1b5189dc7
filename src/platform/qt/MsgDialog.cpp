/*
 * Shows a text with a chosen set of buttons and records which one was pressed. Build creates the
 * controls once; OnInitDialog, reached from the first showing or from ShowProgress, fills in the
 * texts and arranges the buttons for Type. Clicks, Escape and the close box lead to OnButton,
 * which stores Result before Finish either ends the modal loop or merely hides the window.
 */
#include "platform/qt/MsgDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace {

// The box is 285 x 86 dialog units, 427 x 140 pixels at the dialog font.
constexpr int DialogWidth = 427;
constexpr int DialogHeight = 140;

// Position and size, in pixels, of one button of a set.
struct Placement {
    int Id;
    int X, Y, W, H;
};

}  // namespace

CMsgDialog::CMsgDialog(const std::string& text, UINT type, BOOL showAgain, BOOL modal, QWidget* parent)
    : QDialog(parent), ShowAgain(showAgain), Type(type), Text(text), Modal(modal ? 1 : 0)
{
    Build();
}

CMsgDialog::CMsgDialog(QWidget* parent) : QDialog(parent), ShowAgain(TRUE), Type(MSG_TYPE_NONE), Modal(0)
{
    Build();
}

void CMsgDialog::Build()
{
    setObjectName("203");
    setFixedSize(DialogWidth, DialogHeight);

    auto makeButton = [this](int id) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::number(id));
        connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
        return button;
    };
    // All six stand in one row until the button set places them.
    OkButton = makeButton(IDOK);
    CancelButton = makeButton(IDCANCEL);
    NoButton = makeButton(IDNO);
    YesButton = makeButton(IDYES);
    DeleteButton = makeButton(ID_MSG_DELETE);
    SaveButton = makeButton(ID_MSG_SAVE);
    // Buttons 64 wide with gaps of 4: the left edges run from 11 in steps of 68 to 351, and the
    // last button ends at 415 of the 427 pixels.
    int x = 11;
    for (QPushButton* button : {OkButton, CancelButton, NoButton, YesButton, DeleteButton, SaveButton}) {
        button->setGeometry(x, 107, 64, 23);
        x += 68;
    }

    Label = new QLabel(this);
    Label->setObjectName(QString::number(IDC_MSG_TEXT));
    Label->setTextFormat(Qt::PlainText);  // messages quote file names and device texts
    Label->setWordWrap(true);
    Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label->setGeometry(14, 12, 399, 64);

    Check = new QCheckBox(this);
    Check->setObjectName(QString::number(IDC_MSG_CHECK));
    Check->setGeometry(14, 80, 399, 20);
    Check->hide();
    // Unlike toggled, clicked is not emitted by setChecked, so setting the box from code leaves
    // ShowAgain as it was.
    connect(Check, &QCheckBox::clicked, this, [this](bool checked) { OnCheckClicked(checked); });
}

QPushButton* CMsgDialog::Button(int id) const
{
    switch (id) {
    case IDOK: return OkButton;
    case IDCANCEL: return CancelButton;
    case IDNO: return NoButton;
    case IDYES: return YesButton;
    case ID_MSG_DELETE: return DeleteButton;
    case ID_MSG_SAVE: return SaveButton;
    default: return nullptr;
    }
}

void CMsgDialog::OnInitDialog()
{
    // Marks the single run as done, so later showings keep the text and layout they find.
    Initialised = true;
    setWindowTitle("Corvanta");
    YesButton->setText("Yes");
    OkButton->setText("OK");
    NoButton->setText("No");
    CancelButton->setText("Cancel");
    DeleteButton->setText("Delete");
    SaveButton->setText("Save");
    Check->setText("Don't show this message again in the current session");

    Check->setVisible(ShowAgain && Type != MSG_TYPE_NONE);

    std::vector<Placement> placements;
    int defaultId = 0;
    switch (Type) {
    case MSG_TYPE_OK:
        placements = {{IDOK, 177, 107, 75, 23}};
        defaultId = IDOK;
        break;
    case MSG_TYPE_YES_NO_CANCEL:
        // The sets are centred to within a few pixels: this one spans 80 to 350, leaving 80 on the
        // left and 77 on the right.
        placements = {{IDYES, 80, 107, 76, 23}, {IDNO, 177, 107, 75, 23}, {IDCANCEL, 274, 107, 76, 23}};
        defaultId = IDYES;
        break;
    case MSG_TYPE_YES_NO:
        placements = {{IDYES, 128, 107, 76, 23}, {IDNO, 225, 107, 76, 23}};
        defaultId = IDYES;
        break;
    case MSG_TYPE_DELETE_SAVE_CANCEL:
        placements = {{ID_MSG_DELETE, 80, 107, 76, 23}, {IDCANCEL, 177, 107, 75, 23}, {ID_MSG_SAVE, 274, 107, 76, 23}};
        defaultId = ID_MSG_SAVE;  // Enter keeps the data
        break;
    case MSG_TYPE_NONE:
        for (int id : {IDOK, IDCANCEL, IDNO, IDYES, ID_MSG_DELETE, ID_MSG_SAVE})
            Button(id)->hide();
        break;
    default:
        break;  // any other code keeps all six buttons
    }
    // Empty for the busy window and for unknown codes, whose buttons the switch has already
    // settled.
    if (!placements.empty()) {
        for (int id : {IDOK, IDCANCEL, IDNO, IDYES, ID_MSG_DELETE, ID_MSG_SAVE})
            Button(id)->hide();
        for (const Placement& p : placements) {
            QPushButton* button = Button(p.Id);
            button->setGeometry(p.X, p.Y, p.W, p.H);
            // Undoes the hide above; without it the button would stay hidden when the box appears.
            button->show();
        }
    }
    // With defaultId still 0, Button gives null and no default is set here.
    if (QPushButton* button = Button(defaultId)) {
        button->setDefault(true);
        button->setFocus();
    }

    Label->setText(QString::fromStdString(Text));
}

void CMsgDialog::OnButton(int id)
{
    switch (id) {
    case IDOK:
    case IDYES:
    case ID_MSG_SAVE:
    case ID_MSG_DELETE:
        // Stored before Finish, so it is ready when the modal loop returns. Delete counts as
        // accepted too; only Result tells these buttons apart.
        Result = id;
        Finish(true);
        break;
    case IDCANCEL:
    case IDNO:
        Result = id;
        Finish(false);
        break;
    default:
        break;
    }
}

void CMsgDialog::Finish(bool accepted)
{
    // Calls done directly: reject is overridden to go through OnButton and would come back here
    // without end.
    if (Modal)
        QDialog::done(accepted ? QDialog::Accepted : QDialog::Rejected);
    else
        hide();  // the busy window stays for its next use
}

void CMsgDialog::OnCheckClicked(bool checked)
{
    ShowAgain = checked ? FALSE : TRUE;
}

void CMsgDialog::ShowProgress(const std::string& text)
{
    // Must come before the label is set: OnInitDialog writes Text into the label, and left to
    // show() it would overwrite the progress text.
    if (!Initialised)
        OnInitDialog();
    Label->setText(QString::fromStdString(text) + "...");
    show();
}

void CMsgDialog::setVisible(bool visible)
{
    // Showing by show() or exec() passes through here, so the contents are ready before the box
    // first appears.
    if (visible && !Initialised)
        OnInitDialog();
    QDialog::setVisible(visible);
}

void CMsgDialog::reject()
{
    // Gives IDCANCEL even for a set without a Cancel button, such as Yes and No, so callers must
    // expect it.
    OnButton(IDCANCEL);
}

void CMsgDialog::closeEvent(QCloseEvent* event)
{
    // A box already hidden skips the Cancel, so the Result of the button that hid it survives.
    if (isVisible())
        reject();
    event->accept();
}
