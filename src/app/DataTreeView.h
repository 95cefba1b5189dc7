#pragma once
// The data map: the narrow left-hand pane that shows the document's data tree. An empty
// window until the data map's own work lands; its first update already takes its place
// in the document and the layout.
#include "platform/Types.h"

#include <QPointer>
#include <QWidget>

class CCorvantaDoc;

class CDataTreeView : public QWidget {
    Q_OBJECT
public:
    explicit CDataTreeView(CCorvantaDoc* document, QWidget* parent = nullptr);

    BYTE Initialized = 0;  // the first update ran

    // The first update: stores the view in the document and lays the views out.
    void OnInitialUpdate();

private:
    QPointer<CCorvantaDoc> Document;
};
