#pragma once
// The images of the graph window: the graph tool bar's button images and the mouse
// pointer of the zoom mode, drawn by the program.
#include "platform/Types.h"

#include <QCursor>
#include <QIcon>

// The image of a graph tool-bar command (ID_GRAPHBAR_...); an empty icon for another id.
QIcon GraphBarIcon(UINT id);
// A magnifying glass with a plus, its hot spot in the middle of the lens.
QCursor ZoomModeCursor();
