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
    // overlay: drawn over the graph every frame (cursors, annotations), so that a change
    // of it leaves alone what the control keeps of the rest of the picture.
    explicit CGraphObject(CGraphControl* owner, bool overlay = false) : Owner(owner), Overlay(overlay) {}
    // Asks the control for a repaint (QWidget::update, so repaints coalesce).
    void Changed() const;

    CGraphControl* Owner;
    const bool Overlay;
};
