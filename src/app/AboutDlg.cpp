/*
 * Builds a box from a column of labels and an OK button, then fills in the texts as the last step
 * of the constructor. OnInitDialog writes through the control pointers, so it can run only once
 * they have been made. A click on the link comes back through linkActivated and is passed to the
 * desktop.
 */
#include "app/AboutDlg.h"

#include "platform/Desktop.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    auto label = [&](const char* id) {
        auto* item = new QLabel(this);
        item->setObjectName(id);
        layout->addWidget(item);
        return item;
    };
    Blank = label("1202");
    Version = label("1203");
    Maker = label("1206");
    Link = label("1204");
    Link->setTextFormat(Qt::RichText);
    Link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With false, QLabel emits linkActivated instead of opening the address itself.
    // OnLinkActivated relies on that signal.
    Link->setOpenExternalLinks(false);
    connect(Link, &QLabel::linkActivated, this, [this](const QString&) { OnLinkActivated(); });

    Ok = new QPushButton(this);
    Ok->setObjectName("1205");
    Ok->setDefault(true);
    layout->addWidget(Ok, 0, Qt::AlignRight);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);

    OnInitDialog();
}

void CAboutDlg::OnInitDialog()
{
    setWindowTitle("About Corvanta");
    Blank->setText(QString());
    Version->setText("Corvanta Version 3.6.5");
    Maker->setText("Made by Wendmark Ltd.");
    Link->setText(QString("<a href=\"%1\">%1</a>").arg(WebAddress));
    Ok->setText("OK");
}

void CAboutDlg::OnLinkActivated()
{
    Desktop().OpenPath(WebAddress);
}
