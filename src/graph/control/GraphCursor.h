#pragma once
// A cursor of the graph control: a position in axis units, drawn as lines across the plot
// area and a point marker. A cursor attached to a plot snaps to the plot's samples: its
// point index selects the sample and its X and Y are that sample's.
//
// Styles: 0 no lines (only the point marker), 1 vertical line, 2 horizontal line,
// 16 (and any other) cross hair. Point styles as a plot's.
#include "graph/control/GraphObject.h"
#include "platform/Types.h"

#include <string>

class CGraphPlot;

class CGraphCursor : public CGraphObject {
public:
    explicit CGraphCursor(CGraphControl* owner) : CGraphObject(owner, true) {}

    const std::string& Name() const { return CursorName; }
    void SetName(const std::string& name);

    // The position: the attached sample's when the cursor is on a plot that has it, else
    // the free position. Setting X on a plot moves to the sample nearest in X; setting Y
    // on a plot is ignored. FALSE for a value that is not finite.
    double X() const;
    double Y() const;
    BOOL SetX(double x);
    BOOL SetY(double y);

    // The sample on the plot. FALSE (nothing changes) without a plot or for an index
    // outside its samples.
    int PointIndex() const { return Index; }
    BOOL SetPointIndex(int index);

    // The plot it snaps to; nullptr frees it at its current position. FALSE for a plot of
    // another control. Attaching keeps the point index, brought inside the plot's samples.
    CGraphPlot* Plot() const { return SnapPlot; }
    BOOL SetPlot(CGraphPlot* plot);

    short Style() const { return CursorStyle; }
    void SetStyle(short style);
    short PointStyle() const { return Point; }
    void SetPointStyle(short style);
    bool Visible() const { return Shown; }
    void SetVisible(bool visible);
    COLORREF Color() const { return Colour; }
    void SetColor(COLORREF color);

private:
    friend class CGraphControl;
    // The plot's samples changed: keep the index inside them.
    void PlotChanged();
    void Detach();

    std::string CursorName;
    double FreeX = 0.0;
    double FreeY = 0.0;
    int Index = 0;
    CGraphPlot* SnapPlot = nullptr;
    short CursorStyle = 0;
    short Point = 0;
    bool Shown = false;
    COLORREF Colour = 0x000000;
};
