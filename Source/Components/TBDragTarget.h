// Where a dragged tool window would go: the first dock that takes it near the cursor, or a
// floating place. Pure geometry; the drag loop feeds it the cursor and draws the outline.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

struct TDragDockCandidate {
    RECT screen{};          // the dock's rectangle on the screen
    bool leftRight = false;
    SIZE dockedSize{};      // the window's outer size when docked on this dock
    // Asked once the geometry fits; returning false passes the dock over. May be empty.
    std::function<bool()> accept;
};

struct TDragState {
    POINT grab{};       // grab point relative to the window's outer top-left
    SIZE outer{};       // the window's outer size when the drag began
    SIZE floatSize{};   // its outer size when floating
    RECT workArea{};    // the outline of a floating window stays inside
};

struct TDragTarget {
    int dock = -1;          // index into the candidates, -1: floating
    RECT outline{};         // screen rectangle of the outline
};

// The grab point's share of a length for the tolerance bands: limit x grab / (length - 1),
// 0 for windows 1 pixel long.
int DragGrabShare(int limit, int grab, int length);

// The first accepting dock under the cursor, or the floating place. With ctrl down the window
// only floats.
TDragTarget ComputeDragTarget(const std::vector<TDragDockCandidate>& docks, const TDragState& state, POINT cursor,
                              bool ctrl);

// Where a window dropped with `outline` (in the dock's client coordinates) lands on a dock with
// these rows: its row, whether a new row is inserted in front, and its position along the row.
struct TDockDrop {
    int row = 0;
    bool insertRow = false;
    int pos = 0;
};
TDockDrop DockDropPosition(const std::vector<int>& rowSizes, const RECT& outline, bool leftRight);
