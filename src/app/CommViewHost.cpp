/*
 * Wraps the communication view in a tiny widget that leaves the document's views when destroyed.
 */
#include "app/CommViewHost.h"

#include "app/CorvantaDoc.h"

CCommViewHost::CCommViewHost(CCorvantaDoc* document, QWidget* parent)
    : QWidget(parent), View(document), Document(document)
{
    setFixedSize(1, 1);
}

CCommViewHost::~CCommViewHost()
{
    if (Document)
        Document->RemoveView(this);
}
