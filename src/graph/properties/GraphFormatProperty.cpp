/*
 * Builds the two-page dialog and makes its OK a check followed by an apply. The Scale page loads
 * its entries only when it is first shown, so OnOK() asks Initialised() before it touches a page.
 */
#include "graph/properties/GraphFormatProperty.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CGraphFormatProperty::CGraphFormatProperty(const QString& caption, QWidget* parent) : CSmallDialog(parent)
{
    setObjectName("GraphProperties");
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    Tabs->setObjectName("GraphPropertyTabs");
    Scales = new CGraphFormatScales(Tabs);
    Lines = new CGraphFormatLines(Tabs);
    Tabs->addTab(Scales, "Scale");
    Tabs->addTab(Lines, "Lines");
    layout->addWidget(Tabs);
    const DialogButtonRow buttons = MakeOkCancelRow(this);
    Ok = buttons.Ok;
    Cancel = buttons.Cancel;
    layout->addLayout(buttons.Row);
    connect(Ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CGraphFormatProperty::OnInitDialog()
{
    Ok->setText("OK");
    Cancel->setText("Cancel");
}

void CGraphFormatProperty::OnOK()
{
    // The check comes before either page applies, so a refused range leaves the graph untouched.
    // The Scale page is brought forward because it has selected the axis in question.
    if (Scales->Initialised() && !Scales->CheckScales()) {
        Tabs->setCurrentWidget(Scales);
        return;
    }
    if (Scales->Initialised())
        Scales->OnOK();
    if (Lines->Initialised())
        Lines->OnOK();
    accept();
}
