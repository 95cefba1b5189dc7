#pragma once
// The style of the program's MDI child frames: no caption bar, no sizing border, no
// minimise or maximise box, deleted when closed; the system menu keeps Restore and Close
// (Maximize, Size, Move and Minimize leave it).
class QMdiSubWindow;

void ApplyChildFrameStyle(QMdiSubWindow& frame);
