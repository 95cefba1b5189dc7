#pragma once
// The hidden child window that holds the communication view. The view itself has no
// window; this widget gives it a place among the document's views and a lifetime tied
// to its child window.
#include "logger/CommView.h"

#include <QPointer>
#include <QWidget>

class CCorvantaDoc;

class CCommViewHost : public QWidget {
    Q_OBJECT
public:
    explicit CCommViewHost(CCorvantaDoc* document, QWidget* parent = nullptr);
    ~CCommViewHost() override;

    CCommView View;

private:
    QPointer<CCorvantaDoc> Document;
};
