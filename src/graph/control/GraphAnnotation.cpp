/*
 * Stores an annotation's settings and reports each accepted change through Changed; the plot and
 * the sample index are checked first.
 */
#include "graph/control/GraphAnnotation.h"

#include "graph/control/GraphControl.h"
#include "graph/control/GraphPlot.h"

void CGraphAnnotation::SetName(const std::string& name)
{
    AnnotationName = name;
    Changed();
}

void CGraphAnnotation::SetVisible(bool visible)
{
    Shown = visible;
    Changed();
}

void CGraphAnnotation::SetCoordinateType(short type)
{
    Coordinates = type;
    Changed();
}

void CGraphAnnotation::SetSnapMode(short mode)
{
    Snap = mode;
    Changed();
}

void CGraphAnnotation::SetDragMode(short mode)
{
    Drag = mode;
    Changed();
}

BOOL CGraphAnnotation::SetPlot(CGraphPlot* plot)
{
    // A null plot is accepted and unties the annotation; IndexOf gives 0 for a plot outside the
    // owner's collection.
    if (plot && (!Owner || Owner->Plots().IndexOf(plot) == 0))
        return FALSE;
    AnnotatedPlot = plot;
    Changed();
    return TRUE;
}

BOOL CGraphAnnotation::SetPointIndex(int index)
{
    // Tested before the cast below, which would turn -1 into a huge number.
    if (index < 0)
        return FALSE;
    if (AnnotatedPlot && static_cast<std::size_t>(index) >= AnnotatedPlot->PointCount())
        return FALSE;
    Index = index;
    Changed();
    return TRUE;
}
