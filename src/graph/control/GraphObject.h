#pragma once
// Base of every object the graph control hands out (plots, axes and their parts, cursors,
// annotations): it knows its control, so that a change of a property asks the control to
// repaint. Repaints coalesce: many changes in a row paint once.
class CGraphControl;

class CGraphObject {
public:
    CGraphObject(const CGraphObject&) = delete;
    CGraphObject& operator=(const CGraphObject&) = delete;
    virtual ~CGraphObject() = default;

    CGraphControl* Control() const { return Owner; }

protected:
    explicit CGraphObject(CGraphControl* owner) : Owner(owner) {}
    // Asks the control for a repaint (QWidget::update, so repaints coalesce).
    void Changed() const;

    CGraphControl* Owner;
};
