/*
 * Pure layout helpers for docks. ArrangeDockSlots turns each bar's stored row, position, length
 * and thickness into rectangles in rows across the dock. It writes back the row and position used
 * and returns the row-then-position order, the row sizes and the total thickness. It works in
 * passes: sort and compact rows, give full-size bars a row of their own and remove overlaps, size
 * rows, pull overflowing rows back, then assign rectangles. DockRowOf maps a coordinate across the
 * dock to a row or the gap before one.
 */
#include "Components/TBDockArrange.h"

#include <algorithm>
#include <climits>
#include <numeric>

// Rows are ranked densely: stored rows {5, 2, 5, 9} become {1, 0, 1, 2}.
void CompactDockRows(std::vector<TDockSlot>& slots) {
    std::vector<int> rows;
    rows.reserve(slots.size());
    for (const TDockSlot& s : slots) rows.push_back(s.row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (TDockSlot& s : slots)
        s.row = static_cast<int>(std::lower_bound(rows.begin(), rows.end(), s.row) - rows.begin());
}

TDockArrangement ArrangeDockSlots(std::vector<TDockSlot>& slots, bool leftRight, int clientLength,
                                  bool limitToOneRow) {
    TDockArrangement out;
    out.bounds.assign(slots.size(), RECT{0, 0, 0, 0});
    if (slots.empty()) return out;

    out.order.resize(slots.size());
    std::iota(out.order.begin(), out.order.end(), size_t{0});
    if (limitToOneRow)
        for (TDockSlot& s : slots) s.row = 0;
    // A window not placed yet (position -1) goes after the placed ones of its row.
    auto key = [&](size_t i) { return slots[i].pos == -1 ? INT_MAX : slots[i].pos; };
    // A stable sort keeps bars with equal row and key in dockList_ order.
    std::stable_sort(out.order.begin(), out.order.end(), [&](size_t a, size_t b) {
        if (slots[a].row != slots[b].row) return slots[a].row < slots[b].row;
        return key(a) < key(b);
    });
    // Ranking keeps the rows dense whatever was stored, so the walks below stay short.
    CompactDockRows(slots);

    int highest = 0;
    for (const TDockSlot& s : slots) highest = std::max(highest, s.row);

    // Full-size windows get a row of their own; positions within a row never overlap.
    for (int row = 0; row <= highest; ++row) {
        int p = 0;
        for (size_t i : out.order) {
            TDockSlot& s = slots[i];
            if (s.row != row) continue;
            if (s.fullSize) {
                // A full-size slot that shares its row pushes every other slot of that row and of
                // later rows down one. The pushed slots then no longer match this row and are
                // skipped by this pass.
                bool shared = std::any_of(out.order.begin(), out.order.end(),
                                          [&](size_t j) { return j != i && slots[j].row == row; });
                if (shared) {
                    for (size_t j : out.order) {
                        if (j == i || slots[j].row < row) continue;
                        ++slots[j].row;
                        highest = std::max(highest, slots[j].row);
                    }
                }
            }
            // A slot starting before the running end moves up to it, while a later start keeps its
            // gap: extents of 50 at 0 and 30 put the second at 50.
            if (s.pos <= p)
                s.pos = p;
            else
                p = s.pos;
            p += s.extent;
        }
    }

    // Every row is at least 8 across, even if it holds only slots with smaller bar sizes.
    out.rowSizes.assign(static_cast<size_t>(highest) + 1, 8);
    for (const TDockSlot& s : slots)
        out.rowSizes[static_cast<size_t>(s.row)] = std::max(out.rowSizes[static_cast<size_t>(s.row)], s.barSize);

    // A row that overflows the dock moves left by the excess of its last overflowing window.
    for (size_t i : out.order) {
        TDockSlot& s = slots[i];
        if (s.fullSize) {
            s.pos = 0;
            continue;
        }
        // The reverse walk finds the last slot of the row ending past clientLength, and s moves
        // left by that excess, not below 0. With clientLength 100 and a row ending at 130, pos 20
        // becomes 0.
        for (auto it = out.order.rbegin(); it != out.order.rend(); ++it) {
            const TDockSlot& last = slots[*it];
            if (last.row != s.row) continue;
            long long end = static_cast<long long>(last.pos) + last.extent;
            if (end > clientLength) {
                s.pos = std::max(0, s.pos - static_cast<int>(end - clientLength));
                break;
            }
        }
    }

    int rowStart = 0;
    for (int row = 0; row <= highest; ++row) {
        const int across = out.rowSizes[static_cast<size_t>(row)] + 4;
        int p = 0;
        for (size_t i : out.order) {
            TDockSlot& s = slots[i];
            if (s.row != row) continue;
            // Clamping at 0 above can create overlaps again; this pushes each slot past the
            // previous one's end.
            s.pos = std::max(s.pos, p);
            // A full-size slot spans the whole client length whatever its own extent.
            const int along = s.fullSize ? clientLength : s.extent;
            out.bounds[i] = leftRight ? RECT{rowStart, s.pos, rowStart + across, s.pos + along}
                                      : RECT{s.pos, rowStart, s.pos + along, rowStart + across};
            p = s.pos + s.extent;
        }
        rowStart += across;
    }
    out.thickness = rowStart;
    return out;
}

// Each row band is rowSize + 4 wide, and a position within 5 of a band's start counts as before
// that row. With rowSizes {22}, pos 10 gives row 0, and pos 24 gives row 1 with before set. Empty
// sizes give row 0, not before.
int DockRowOf(const std::vector<int>& rowSizes, int pos, bool& before) {
    before = false;
    if (rowSizes.empty()) return 0;
    const int n = static_cast<int>(rowSizes.size());
    long long s = 0;
    for (int row = 0; row <= n; ++row) {
        long long e = row < n ? s + rowSizes[static_cast<size_t>(row)] + 4 : INT_MAX;
        if (pos <= s + 5) {
            before = true;
            return row;
        }
        if (pos <= e - 5) return row;
        s = e;
    }
    return n;
}

int ClampStoredDockRow(int row) { return std::clamp(row, 0, MaxStoredDockRow); }
int ClampStoredDockPos(int pos) { return std::clamp(pos, -1, MaxStoredCoordinate); }
int ClampStoredCoordinate(int value) { return std::clamp(value, -MaxStoredCoordinate, MaxStoredCoordinate); }

RECT MoveRectOnScreen(RECT r, const RECT& area, bool onlyIfFullyOff) {
    RECT common{};
    if (onlyIfFullyOff && IntersectRect(&common, &r, &area)) return r;
    // A side that misses the area comes back far enough for the whole window to show there.
    auto shift = [&](int dx, int dy) { OffsetRect(&r, dx, dy); };
    if (r.right <= area.left) shift(area.left - r.left, 0);
    if (r.bottom <= area.top) shift(0, area.top - r.top);
    if (r.left >= area.right) shift(area.right - r.right, 0);
    if (r.top >= area.bottom) shift(0, area.bottom - r.bottom);
    return r;
}
