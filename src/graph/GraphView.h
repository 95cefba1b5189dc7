#pragma once
// The graph. An empty window until the graph's own work lands; its first update already
// finishes the main window's start-up (views ready, placement, layout, menu trimming).
#include "platform/Types.h"

#include <QPointer>
#include <QWidget>

class CCorvantaDoc;

class CGraphView : public QWidget {
    Q_OBJECT
public:
    explicit CGraphView(CCorvantaDoc* document, QWidget* parent = nullptr);

    BYTE ControlReady = 0;  // the first update ran

    void OnInitialUpdate();

private:
    QPointer<CCorvantaDoc> Document;
};
