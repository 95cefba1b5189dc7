#pragma once
// An annotation of the graph control: a caption, an arrow (the line from the annotated
// point to the caption) and a shape (a line, rectangle, polygon or oval through its
// coordinates). Coordinates are in the axis units of the annotation's plot (the X axis
// and the plot's Y axis; the first Y axis without a plot).
//
// Snap modes: 5 the annotation is anchored to sample PointIndex of its plot (the arrow
// runs from that sample to the caption); any other value leaves it fixed.
// Drag modes: 0 fixed; any other value lets the caption be dragged in track mode 9.
// Caption alignment: the point of the caption's box that sits at (X, Y), 0 top left,
// 1 top centre, 2 top right, 3 left, 4 centre, 5 right, 6 bottom left, 7 bottom centre,
// 8 bottom right.
// Shape types: 0 none, 1 points, 2 line (through every coordinate), 3 rectangle (the
// first two coordinates are corners), 4 polygon, 5 oval (in the rectangle).
#include "graph/control/GraphAnnotationArrow.h"
#include "graph/control/GraphAnnotationCaption.h"
#include "graph/control/GraphAnnotationShape.h"
#include "graph/control/GraphObject.h"
#include "platform/Types.h"

#include <string>
#include <vector>

class CGraphPlot;

class CGraphAnnotation : public CGraphObject {
public:
    explicit CGraphAnnotation(CGraphControl* owner)
        : CGraphObject(owner, true), CaptionPart(owner), ArrowPart(owner), ShapePart(owner)
    {
    }

    const std::string& Name() const { return AnnotationName; }
    void SetName(const std::string& name);
    bool Visible() const { return Shown; }
    void SetVisible(bool visible);

    // 0 axis units of the plot's axes (the only coordinate type).
    short CoordinateType() const { return Coordinates; }
    void SetCoordinateType(short type);
    short SnapMode() const { return Snap; }
    void SetSnapMode(short mode);
    short DragMode() const { return Drag; }
    void SetDragMode(short mode);

    // The plot whose axes carry the coordinates; FALSE for a plot of another control.
    CGraphPlot* Plot() const { return AnnotatedPlot; }
    BOOL SetPlot(CGraphPlot* plot);
    // The annotated sample; FALSE for a negative index or one outside the plot's samples.
    int PointIndex() const { return Index; }
    BOOL SetPointIndex(int index);

    CGraphAnnotationCaption& Caption() { return CaptionPart; }
    const CGraphAnnotationCaption& Caption() const { return CaptionPart; }
    CGraphAnnotationArrow& Arrow() { return ArrowPart; }
    const CGraphAnnotationArrow& Arrow() const { return ArrowPart; }
    CGraphAnnotationShape& Shape() { return ShapePart; }
    const CGraphAnnotationShape& Shape() const { return ShapePart; }

private:
    friend class CGraphControl;
    void Detach() { AnnotatedPlot = nullptr; }

    std::string AnnotationName;
    bool Shown = true;
    short Coordinates = 0;
    short Snap = 3;
    short Drag = 0;
    CGraphPlot* AnnotatedPlot = nullptr;
    int Index = 0;
    CGraphAnnotationCaption CaptionPart;
    CGraphAnnotationArrow ArrowPart;
    CGraphAnnotationShape ShapePart;
};
