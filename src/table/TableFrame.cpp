#include "table/TableFrame.h"

#include "platform/qt/ChildFrameStyle.h"

#include <QAction>
#include <QBoxLayout>
#include <QToolBar>

CTableFrame::CTableFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    ApplyChildFrameStyle(*this);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QString::number(IDR_TABLEBAR));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 15));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->setStyleSheet("QToolBar { border: none; border-top: 1px solid palette(mid); }");
    UnusedButton = ToolBar->addAction(QString());
    UnusedButton->setObjectName(QString::number(ID_TABLEBAR_UNUSED));
    UnusedButton->setEnabled(false);

    // The frame's own layout holds the view (set later with setWidget); laid out from the
    // bottom up, the tool bar added first stays below the view.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->setDirection(QBoxLayout::BottomToTop);
        box->addWidget(ToolBar);
    }
}
