/*
 * Works out where a dragged tool window would land. ComputeDragTarget tries the dock candidates in
 * order. Around each dock it uses a tolerance band shaped by the grab point's share from
 * DragGrabShare, and it places the docked-size outline under the cursor. It takes the first dock
 * the outline touches whose accept callback agrees. Failing that, it places the floating-size
 * outline kept inside the work area. DockDropPosition turns a docked outline into a row, an
 * insert-in-front flag and a position along the row through DockRowOf.
 */
#include "Components/TBDragTarget.h"

#include <algorithm>

#include "Components/TBDockArrange.h"

int DragGrabShare(int limit, int grab, int length) {
    if (length <= 1) return 0;  // a window 1 pixel long has no share to divide
    // The product is taken in 64 bits so it cannot overflow int. Example: limit 32 and grab 50 in
    // a window 101 long give 32*50/100 = 16.
    return static_cast<int>(static_cast<long long>(limit) * grab / (length - 1));
}

namespace {

// Places a rectangle of `size` so that the grab point keeps its proportional place under the cursor.
RECT PlaceUnderCursor(const TDragState& st, SIZE size, POINT cursor) {
    // The grab point is scaled from the drag-start size to the new size so the cursor keeps the
    // same fraction. Example: grab.x 40 in an outer width of 81, placed as a 161-wide rectangle,
    // gives 160*40/80 = 80.
    int gx = st.outer.cx > 1 ? static_cast<int>(static_cast<long long>(size.cx - 1) * st.grab.x / (st.outer.cx - 1)) : 0;
    int gy = st.outer.cy > 1 ? static_cast<int>(static_cast<long long>(size.cy - 1) * st.grab.y / (st.outer.cy - 1)) : 0;
    int left = cursor.x - gx, top = cursor.y - gy;
    return RECT{left, top, left + size.cx, top + size.cy};
}

// Right and bottom are pulled in first and left and top last, so a rectangle larger than the area
// ends aligned to the area's left and top.
RECT KeepInside(RECT r, const RECT& area) {
    if (r.right > area.right) OffsetRect(&r, area.right - r.right, 0);
    if (r.bottom > area.bottom) OffsetRect(&r, 0, area.bottom - r.bottom);
    if (r.left < area.left) OffsetRect(&r, area.left - r.left, 0);
    if (r.top < area.top) OffsetRect(&r, 0, area.top - r.top);
    return r;
}

}  // namespace

TDragTarget ComputeDragTarget(const std::vector<TDragDockCandidate>& docks, const TDragState& st, POINT cursor,
                              bool ctrl) {
    if (!ctrl) {
        const int g = DragGrabShare(32, st.grab.x, st.outer.cx);
        const int h = DragGrabShare(20, st.grab.y, st.outer.cy);
        for (size_t i = 0; i < docks.size(); ++i) {
            const TDragDockCandidate& d = docks[i];
            const RECT& r = d.screen;
            // The band starts 32 - g pixels before the dock's left edge and ends g past its right.
            // With g = 16, a dock spanning x 100..199 is considered for cursor x from 84 to 215.
            if (cursor.x < r.left - (32 - g) || cursor.x > r.right - 1 + g) continue;
            // A left/right dock takes the cursor only within its own height; the vertical band
            // below applies to every dock.
            if (d.leftRight && (cursor.y < r.top || cursor.y >= r.bottom)) continue;
            if (cursor.y < r.top - (20 - h) || cursor.y > r.bottom - 1 + h) continue;
            RECT there = PlaceUnderCursor(st, d.dockedSize, cursor);
            RECT dockRect = r;
            if (d.leftRight) {
                // A dock with no rows has zero thickness, which IntersectRect would treat as
                // empty. Widening it by one pixel lets the outline still meet it.
                if (dockRect.right == dockRect.left) ++dockRect.right;
            } else if (dockRect.bottom == dockRect.top) {
                ++dockRect.bottom;
            }
            RECT common{};
            if (!IntersectRect(&common, &there, &dockRect)) continue;
            if (d.accept && !d.accept()) continue;
            return TDragTarget{static_cast<int>(i), there};
        }
    }
    return TDragTarget{-1, KeepInside(PlaceUnderCursor(st, st.floatSize, cursor), st.workArea)};
}

TDockDrop DockDropPosition(const std::vector<int>& rowSizes, const RECT& outline, bool leftRight) {
    TDockDrop drop;
    // The outline's centre across the rows picks the row; its leading edge along the row gives the
    // position.
    int centre = leftRight ? (outline.left + outline.right) / 2 : (outline.top + outline.bottom) / 2;
    bool before = false;
    drop.row = DockRowOf(rowSizes, centre, before);
    drop.insertRow = before;
    drop.pos = leftRight ? outline.top : outline.left;
    return drop;
}
