// Dock geometry: arranging the rows of a dock, finding the row under a position and keeping
// stored row and position numbers within reason. Pure functions over plain records.
#pragma once

#include <windows.h>

#include <vector>

// One docked tool window as the arrangement sees it.
struct TDockSlot {
    int row = 0;
    int pos = -1;
    int extent = 0;    // size along the row (width on a top/bottom dock, height on a left/right one)
    int barSize = 0;   // size across the row the window asks for
    bool fullSize = false;
};

struct TDockArrangement {
    std::vector<size_t> order;  // slot indexes sorted by row, then position
    std::vector<int> rowSizes;  // one per row, at least 8
    std::vector<RECT> bounds;   // per slot, in the dock's client coordinates
    int thickness = 0;          // client size across the rows
};

// Arranges the slots of a dock whose client length along the rows is `clientLength`. Rows and
// positions of the slots are updated in place. A slot at position -1 is not placed yet and
// goes to the end of its row.
TDockArrangement ArrangeDockSlots(std::vector<TDockSlot>& slots, bool leftRight, int clientLength,
                                  bool limitToOneRow);

// Renumbers the rows 0, 1, 2 ... by ranking the distinct row values, keeping their order.
void CompactDockRows(std::vector<TDockSlot>& slots);

// The row a position across the rows falls in. `before` is true when the position is within
// 5 pixels of the row's start, so that a new row goes in front of it. Positions beyond the last
// row give the row after it.
int DockRowOf(const std::vector<int>& rowSizes, int pos, bool& before);

// Limits for values read from stored positions.
constexpr int MaxStoredDockRow = 255;
constexpr int MaxStoredCoordinate = 32767;
int ClampStoredDockRow(int row);
int ClampStoredDockPos(int pos);
int ClampStoredCoordinate(int value);

// Moves a floating window's rectangle back onto the work area, side by side as the window would
// move itself: right when it lies left of the area, down when above, left when beyond its right,
// up when below. With onlyIfFullyOff set it stays where it is while it touches the area.
RECT MoveRectOnScreen(RECT r, const RECT& workArea, bool onlyIfFullyOff);
