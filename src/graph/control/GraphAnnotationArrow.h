#pragma once
// The arrow of a graph annotation: the line from the annotated sample to the caption.
#include "graph/control/GraphObject.h"
#include "platform/Types.h"

class CGraphAnnotationArrow : public CGraphObject {
public:
    explicit CGraphAnnotationArrow(CGraphControl* owner) : CGraphObject(owner, true) {}

    bool Visible() const { return Shown; }
    void SetVisible(bool visible) { Shown = visible; Changed(); }
    // 0 a plain line, any other value a line with an arrow head at the point.
    short HeadStyle() const { return Head; }
    void SetHeadStyle(short style) { Head = style; Changed(); }
    COLORREF Color() const { return Colour; }
    void SetColor(COLORREF color) { Colour = color; Changed(); }

private:
    bool Shown = true;
    short Head = 0;
    COLORREF Colour = 0x000000;
};
