#pragma once
// The ticks of an axis: on which side of the axis they stand, whether the numbers step
// by themselves (automatic divisions) or divide the range into a fixed number of parts
// (0 parts: only the value pairs are marked), grid lines and colours.
#include "graph/control/GraphObject.h"
#include "platform/Types.h"

class CGraphTicks : public CGraphObject {
public:
    explicit CGraphTicks(CGraphControl* owner) : CGraphObject(owner) {}

    // Ticks on the normal side (left of a Y axis, below an X axis) and on the opposite side.
    bool NormalSide() const { return Normal; }
    void SetNormalSide(bool on) { Normal = on; Changed(); }
    bool OppositeSide() const { return Opposite; }
    void SetOppositeSide(bool on) { Opposite = on; Changed(); }

    // Automatic divisions: ticks at 1-2-5 steps or at round clock times.
    bool AutoDivisions() const { return Auto; }
    void SetAutoDivisions(bool on) { Auto = on; Changed(); }
    // A fixed number of equal divisions (0 to 400); setting it switches automatic
    // divisions off, and 0 leaves only the value pairs. FALSE for a number outside 0 .. 400.
    short MajorDivisions() const { return Divisions; }
    BOOL SetMajorDivisions(short divisions)
    {
        if (divisions < 0 || divisions > 400)
            return FALSE;
        Divisions = divisions;
        Auto = false;
        Changed();
        return TRUE;
    }

    bool GridLines() const { return Grid; }
    void SetGridLines(bool on) { Grid = on; Changed(); }
    COLORREF GridColor() const { return GridColour; }
    void SetGridColor(COLORREF color) { GridColour = color; Changed(); }
    COLORREF MajorTickColor() const { return MajorColour; }
    void SetMajorTickColor(COLORREF color) { MajorColour = color; Changed(); }
    COLORREF MinorTickColor() const { return MinorColour; }
    void SetMinorTickColor(COLORREF color) { MinorColour = color; Changed(); }

private:
    bool Normal = true;
    bool Opposite = false;
    bool Auto = true;
    short Divisions = 5;
    bool Grid = false;
    COLORREF GridColour = 0xE0E0E0;
    COLORREF MajorColour = 0x000000;
    COLORREF MinorColour = 0x000000;
};
