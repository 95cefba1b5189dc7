/*
 * Common base for modal dialogs that fill their controls only when they open. DoModal and
 * setVisible both lead to InitialiseOnce, so OnInitDialog of the derived class runs a single time
 * whichever comes first. Escape arrives through reject and ends in the virtual OnCancel, the same
 * place an IDCANCEL button without its own callback goes.
 */
#include "logger/dialogs/LoggerDialog.h"

#include "platform/Prompts.h"
#include "platform/qt/ModalRunner.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CLoggerDialog::CLoggerDialog(int dialogId, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(dialogId));
}

void CLoggerDialog::InitialiseOnce()
{
    if (Initialised)
        return;
    // Set before OnInitDialog, so a show triggered from inside it cannot start the initialisation
    // again.
    Initialised = true;
    OnInitDialog();
    // Has to follow OnInitDialog, because the size hints depend on the button texts set there.
    PadButtons(*this);
}

void PadButtons(QWidget& window)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        const int padding = 2 * button->fontMetrics().averageCharWidth();
        button->setMinimumWidth(button->sizeHint().width() + padding);
    }
}

void CLoggerDialog::OnCancel()
{
    done(IDCANCEL);
}

int CLoggerDialog::DoModal()
{
    InitialiseOnce();
    return RunModal(*this);
}

void CLoggerDialog::setVisible(bool visible)
{
    if (visible)
        InitialiseOnce();
    QDialog::setVisible(visible);
}

void CLoggerDialog::reject()
{
    OnCancel();
}

QPushButton* CLoggerDialog::MakeButton(int id, bool isDefault, std::function<void()> onClick)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QString::number(id));
    button->setDefault(isDefault);
    // Qt makes buttons in a dialog auto-default; switching that off keeps Enter on the intended
    // button even when another has the focus.
    button->setAutoDefault(isDefault);
    if (!onClick && id == IDCANCEL)
        onClick = [this] { OnCancel(); };
    // A button with neither a callback nor the id IDCANCEL stays unconnected.
    if (onClick)
        connect(button, &QPushButton::clicked, this, std::move(onClick));
    return button;
}

void CLoggerDialog::AddButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> right,
                                 std::initializer_list<QPushButton*> left)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* button : left)
        row->addWidget(button);
    row->addStretch(1);
    for (QPushButton* button : right)
        row->addWidget(button);
    layout->addLayout(row);
}

QLabel* CLoggerDialog::MakeLabel(int id, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), this);
    if (id)
        label->setObjectName(QString::number(id));
    return label;
}

QLineEdit* CLoggerDialog::MakeEdit(int id)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    return edit;
}
