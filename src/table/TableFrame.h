#pragma once
// The frame of the table window: an MDI child in the style of the other child frames
// (ApplyChildFrameStyle), with a flat tool bar of its own docked at its bottom edge. The
// tool bar (148) holds one button (3887) that no command serves, so it shows disabled.
#include "platform/Types.h"

#include <QMdiSubWindow>

class QAction;
class QToolBar;

constexpr UINT IDR_TABLEBAR = 148;
constexpr UINT ID_TABLEBAR_UNUSED = 3887;

class CTableFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CTableFrame(QWidget* parent = nullptr);

    QToolBar* ToolBar = nullptr;        // "148"
    QAction* UnusedButton = nullptr;    // "3887"
};
