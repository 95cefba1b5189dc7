#include "logger/dialogs/LoggerDialog.h"

#include "platform/Prompts.h"
#include "platform/qt/ModalRunner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void CLoggerDialog::InitialiseOnce()
{
    if (Initialised)
        return;
    Initialised = true;
    OnInitDialog();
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

QPushButton* CLoggerDialog::MakeButton(int id, bool isDefault)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QString::number(id));
    button->setDefault(isDefault);
    button->setAutoDefault(isDefault);
    return button;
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
