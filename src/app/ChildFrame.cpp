#include "app/ChildFrame.h"

#include <QAction>
#include <QMenu>

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);

    // Maximize, Size, Move and Minimize leave the system menu.
    if (QMenu* menu = systemMenu()) {
        for (QAction* action : menu->actions()) {
            const QString text = action->text().remove('&');
            if (text == "Maximize" || text == "Size" || text == "Move" || text == "Minimize")
                menu->removeAction(action);
        }
    }
}
