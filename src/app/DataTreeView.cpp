#include "app/DataTreeView.h"

#include "app/CorvantaDoc.h"
#include "app/MainFrame.h"

CDataTreeView::CDataTreeView(CCorvantaDoc* document, QWidget* parent) : QWidget(parent), Document(document) {}

void CDataTreeView::OnInitialUpdate()
{
    Initialized = 1;
    if (!Document)
        return;
    Document->DataTreeView = this;
    if (Document->MainFrame) {
        const QSize client = Document->MainFrame->ClientSize();
        Document->ArrangeViews(client.width(), client.height());
    }
}
