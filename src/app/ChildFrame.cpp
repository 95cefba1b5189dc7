/*
 * Makes an MDI child frame and hands its styling to ApplyChildFrameStyle.
 */
#include "app/ChildFrame.h"

#include "platform/qt/ChildFrameStyle.h"

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    ApplyChildFrameStyle(*this);
}
