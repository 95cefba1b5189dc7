#pragma once
// The frame of the data-map, graph and communication windows: an MDI child without
// caption bar, sizing border or minimise and maximise boxes; its system menu keeps Restore
// and Close (ApplyChildFrameStyle).
#include <QMdiSubWindow>

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);
};
