#pragma once
// The labels of an axis: on which side they stand and their colour. An axis stands on
// the side of its labels: a Y axis whose labels are on the opposite side only stands on
// the right of the plot area, stacked outward after the other right-hand axes.
#include "graph/control/GraphObject.h"
#include "platform/Types.h"

class CGraphLabels : public CGraphObject {
public:
    explicit CGraphLabels(CGraphControl* owner) : CGraphObject(owner) {}

    bool NormalSide() const { return Normal; }
    void SetNormalSide(bool on) { Normal = on; Changed(); }
    bool OppositeSide() const { return Opposite; }
    void SetOppositeSide(bool on) { Opposite = on; Changed(); }
    COLORREF Color() const { return Colour; }
    void SetColor(COLORREF color) { Colour = color; Changed(); }

private:
    bool Normal = true;
    bool Opposite = false;
    COLORREF Colour = 0x000000;
};
