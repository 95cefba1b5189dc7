#pragma once
// A pair of arrow buttons beside an edit that steps a number in it, like the up-down
// control of the dialogs this program's small settings dialogs follow. It holds no value
// and changes no edit itself: each press (a click on an arrow, or the Up or Down key while
// it has the focus) reports a delta, -1 for the upper arrow and +1 for the lower one, and
// the dialog changes its edit.
#include <QWidget>

class QToolButton;

class CUpDownControl : public QWidget {
    Q_OBJECT
public:
    explicit CUpDownControl(QWidget* parent = nullptr);

    QToolButton* UpButton = nullptr;    // objectName "up"
    QToolButton* DownButton = nullptr;  // objectName "down"

signals:
    // The position-change notification: the delta of the arrow pressed.
    void DeltaPos(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
