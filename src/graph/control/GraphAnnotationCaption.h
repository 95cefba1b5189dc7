#pragma once
// The caption of a graph annotation: its text, the point where it stands (in the axis
// units of the annotation) and how its box sits on that point.
#include "graph/control/GraphObject.h"
#include "platform/Types.h"

#include <cmath>
#include <string>

class CGraphAnnotationCaption : public CGraphObject {
public:
    explicit CGraphAnnotationCaption(CGraphControl* owner) : CGraphObject(owner, true) {}

    const std::string& Text() const { return CaptionText; }
    void SetText(const std::string& text) { CaptionText = text; Changed(); }
    double X() const { return PosX; }
    double Y() const { return PosY; }
    // FALSE for a value that is not finite.
    BOOL SetX(double x) { return SetValue(PosX, x); }
    BOOL SetY(double y) { return SetValue(PosY, y); }
    short Alignment() const { return Align; }
    void SetAlignment(short alignment) { Align = alignment; Changed(); }
    COLORREF Color() const { return Colour; }
    void SetColor(COLORREF color) { Colour = color; Changed(); }

private:
    BOOL SetValue(double& field, double value)
    {
        if (!std::isfinite(value))
            return FALSE;
        field = value;
        Changed();
        return TRUE;
    }

    std::string CaptionText;
    double PosX = 0.0;
    double PosY = 0.0;
    short Align = 6;
    COLORREF Colour = 0x000000;
};
