/*
 * Strips an MDI child frame of its decorations and drops the system menu entries that would move
 * or resize it.
 */
#include "platform/qt/ChildFrameStyle.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

void ApplyChildFrameStyle(QMdiSubWindow& frame)
{
    frame.setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    frame.setAttribute(Qt::WA_DeleteOnClose);
    if (QMenu* menu = frame.systemMenu()) {
        for (QAction* action : menu->actions()) {
            // Mnemonic markers go first, so "&Size" compares equal to "Size".
            const QString text = action->text().remove('&');
            if (text == "Maximize" || text == "Size" || text == "Move" || text == "Minimize")
                menu->removeAction(action);
        }
    }
}
