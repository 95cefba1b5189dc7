#pragma once
// The shape of a graph annotation, drawn through its coordinates (axis units).
#include "graph/control/GraphObject.h"
#include "platform/Types.h"

#include <vector>

class CGraphAnnotationShape : public CGraphObject {
public:
    explicit CGraphAnnotationShape(CGraphControl* owner) : CGraphObject(owner, true) {}

    short Type() const { return ShapeType; }
    void SetType(short type) { ShapeType = type; Changed(); }
    COLORREF Color() const { return Colour; }
    void SetColor(COLORREF color) { Colour = color; Changed(); }
    // 1 to 50 pixels; FALSE for others.
    short LineWidth() const { return Width; }
    BOOL SetLineWidth(short width)
    {
        if (width < 1 || width > 50)
            return FALSE;
        Width = width;
        Changed();
        return TRUE;
    }
    // Marker at each coordinate, as a plot's point styles.
    short PointStyle() const { return Point; }
    void SetPointStyle(short style) { Point = style; Changed(); }
    bool Filled() const { return Fill; }
    void SetFilled(bool filled) { Fill = filled; Changed(); }
    COLORREF FillColor() const { return FillColour; }
    void SetFillColor(COLORREF color) { FillColour = color; Changed(); }

    // FALSE (nothing changes) for arrays of different sizes.
    BOOL SetCoordinates(const std::vector<double>& x, const std::vector<double>& y)
    {
        if (x.size() != y.size())
            return FALSE;
        Xs = x;
        Ys = y;
        Changed();
        return TRUE;
    }
    const std::vector<double>& XCoordinates() const { return Xs; }
    const std::vector<double>& YCoordinates() const { return Ys; }

private:
    short ShapeType = 0;
    COLORREF Colour = 0x000000;
    short Width = 1;
    short Point = 0;
    bool Fill = false;
    COLORREF FillColour = 0xFFFFFF;
    std::vector<double> Xs;
    std::vector<double> Ys;
};
