/*
 * Tests the pure dock geometry helpers. ArrangeDockSlots renumbers the rows of docked windows and
 * resolves overlapping positions, returning each window's bounds, the row sizes, the left-to-right
 * order and the dock's thickness. DockRowOf and DockDropPosition map a position or a dragged
 * outline back to a row, or to a new row inserted before one. The clamp helpers bound stored rows,
 * positions and coordinates, and MoveRectOnScreen brings a window rect that misses the work area
 * back onto it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Components/TBDockArrange.h"
#include "Components/TBDragTarget.h"

namespace {

// Each test builds its windows from a row, a position and a length along the dock; the thickness
// across defaults to 22 and fullSize is off.
TDockSlot Slot(int row, int pos, int extent, int bar = 22, bool full = false) {
    TDockSlot s;
    s.row = row;
    s.pos = pos;
    s.extent = extent;
    s.barSize = bar;
    s.fullSize = full;
    return s;
}

// Windows in one row are pushed end to end in order, 0, 50 and 110. Each row is its largest bar
// plus 4 thick, so 22 gives 26.
TEST(DockArrange, ThreeWindowsAtPositionZeroEndUpSideBySide) {
    std::vector<TDockSlot> slots{Slot(0, 0, 50), Slot(0, 0, 60), Slot(0, 0, 70)};
    TDockArrangement a = ArrangeDockSlots(slots, false, 500, false);
    EXPECT_EQ(slots[0].pos, 0);
    EXPECT_EQ(slots[1].pos, 50);
    EXPECT_EQ(slots[2].pos, 110);
    EXPECT_EQ(a.bounds[2].left, 110);
    EXPECT_EQ(a.bounds[2].right, 180);
    EXPECT_EQ(a.bounds[2].top, 0);
    EXPECT_EQ(a.bounds[2].bottom, 26);
    EXPECT_EQ(a.thickness, 26);
}

TEST(DockArrange, AWindowNotPlacedYetGoesToTheEndOfItsRow) {
    std::vector<TDockSlot> slots{Slot(0, 0, 50), Slot(0, -1, 60), Slot(0, -8, 70)};
    TDockArrangement a = ArrangeDockSlots(slots, false, 500, false);
    EXPECT_EQ(slots[2].pos, 0);  // -8 puts a window first
    EXPECT_EQ(slots[0].pos, 70);
    EXPECT_EQ(slots[1].pos, 120);
    ASSERT_EQ(a.order.size(), 3u);
    EXPECT_EQ(a.order[0], 2u);
    EXPECT_EQ(a.order[2], 1u);
}

// The row ends at 250 in a dock 220 long, so everything moves back 30; the first window would
// start at -20 and is held at 0. A lone window at 400 in a length of 300 ends up at 300 - 100 =
// 200.
TEST(DockArrange, AnOverflowingRowShiftsLeftButNoWindowStartsBeforeZero) {
    std::vector<TDockSlot> slots{Slot(0, 10, 100), Slot(0, 150, 100)};
    ArrangeDockSlots(slots, false, 220, false);
    EXPECT_EQ(slots[0].pos, 0);    // 10 - 30, kept at 0
    EXPECT_EQ(slots[1].pos, 120);  // 150 - 30

    std::vector<TDockSlot> lone{Slot(0, 400, 100)};
    ArrangeDockSlots(lone, false, 300, false);
    EXPECT_EQ(lone[0].pos, 200);

    // A row that can not fit at all still never overlaps.
    std::vector<TDockSlot> wide{Slot(0, 0, 200), Slot(0, 0, 200)};
    // Together they need 400 of the 300 available, so the overflow is left past the end rather
    // than making them overlap.
    ArrangeDockSlots(wide, false, 300, false);
    EXPECT_EQ(wide[0].pos, 0);
    EXPECT_EQ(wide[1].pos, 200);
}

// Stored rows 0, 2 and 5 are compacted to 0, 1 and 2. Row sizes 22, 8 (raised from 5) and 30 each
// take 4 more, so the rows start at 0, 26 and 38, and the thickness is 26 + 12 + 34.
TEST(DockArrange, RowsAreCompactedAndSizedByTheirLargestWindow) {
    std::vector<TDockSlot> slots{Slot(5, 0, 40, 30), Slot(0, 0, 40, 22), Slot(2, 0, 40, 5)};
    TDockArrangement a = ArrangeDockSlots(slots, false, 500, false);
    EXPECT_EQ(slots[0].row, 2);
    EXPECT_EQ(slots[1].row, 0);
    EXPECT_EQ(slots[2].row, 1);
    ASSERT_EQ(a.rowSizes.size(), 3u);
    EXPECT_EQ(a.rowSizes[0], 22);
    EXPECT_EQ(a.rowSizes[1], 8);  // never below 8
    EXPECT_EQ(a.rowSizes[2], 30);
    EXPECT_EQ(a.bounds[2].top, 26);
    EXPECT_EQ(a.bounds[0].top, 38);
    EXPECT_EQ(a.thickness, 26 + 12 + 34);
}

// Rows are numbered by rank among the distinct stored values, so INT_MAX and -7 become 1 and 0
// with no loop over the gap between them.
TEST(DockArrange, HugeAndNegativeStoredRowsAreRankedNotWalked) {
    std::vector<TDockSlot> slots{Slot(INT_MAX, 0, 40), Slot(-7, 0, 40), Slot(INT_MAX, 0, 40)};
    TDockArrangement a = ArrangeDockSlots(slots, false, 500, false);
    EXPECT_EQ(slots[0].row, 1);
    EXPECT_EQ(slots[1].row, 0);
    EXPECT_EQ(slots[2].row, 1);
    EXPECT_EQ(a.rowSizes.size(), 2u);
}

// The full-size window gets row 0 alone and starts at 0 whatever its stored position, so the
// window that shared its row moves down to row 1 and later rows follow.
TEST(DockArrange, AFullSizeWindowTakesARowOfItsOwnAndTheWholeLength) {
    std::vector<TDockSlot> slots{Slot(0, 30, 100, 22, true), Slot(0, 200, 50), Slot(1, 0, 50)};
    TDockArrangement a = ArrangeDockSlots(slots, false, 400, false);
    EXPECT_EQ(slots[0].row, 0);
    EXPECT_EQ(slots[0].pos, 0);
    EXPECT_EQ(slots[1].row, 1);
    EXPECT_EQ(slots[2].row, 2);
    EXPECT_EQ(a.bounds[0].left, 0);
    EXPECT_EQ(a.bounds[0].right, 400);
}

// On a side dock the axes swap: a row's size runs across (23 + 4 = 27, then 30 + 4 up to 61) and
// the window's length runs down to 60. Limiting to one row packs both into row 0, one after the
// other, with thickness 30 + 4 = 34.
TEST(DockArrange, LeftDocksStackRowsSidewaysAndLimitToOneRowJoinsThem) {
    std::vector<TDockSlot> slots{Slot(0, 0, 60, 23), Slot(1, 0, 80, 30)};
    TDockArrangement a = ArrangeDockSlots(slots, true, 400, false);
    EXPECT_EQ(a.bounds[0].left, 0);
    EXPECT_EQ(a.bounds[0].right, 27);
    EXPECT_EQ(a.bounds[0].bottom, 60);
    EXPECT_EQ(a.bounds[1].left, 27);
    EXPECT_EQ(a.bounds[1].right, 61);
    EXPECT_EQ(a.thickness, 61);

    TDockArrangement one = ArrangeDockSlots(slots, true, 400, true);
    EXPECT_EQ(slots[0].row, 0);
    EXPECT_EQ(slots[1].row, 0);
    EXPECT_EQ(slots[1].pos, 60);
    EXPECT_EQ(one.thickness, 34);
}

TEST(DockArrange, AnEmptyDockHasNoRows) {
    std::vector<TDockSlot> none;
    TDockArrangement a = ArrangeDockSlots(none, false, 400, false);
    EXPECT_EQ(a.thickness, 0);
    EXPECT_TRUE(a.rowSizes.empty());
}

TEST(DockArrange, RowOfPositionAcrossTheRows) {
    // Within about 4 pixels before a row's start and 5 after it, the result is that row with
    // before set (22 and 31 give row 1 before, 32 gives row 1 inside). Past the last row, 56 gives
    // a new row 2 before and 5000 gives row 2 with before cleared.
    std::vector<int> rows{22, 30};  // row 0: 0..26, row 1: 26..60
    struct Case {
        int pos;
        int row;
        bool before;
    } cases[] = {
        {-3, 0, true}, {0, 0, true}, {5, 0, true}, {6, 0, false}, {21, 0, false}, {22, 1, true},
        {31, 1, true}, {32, 1, false}, {55, 1, false}, {56, 2, true}, {5000, 2, false},
    };
    for (const Case& c : cases) {
        bool before = false;
        EXPECT_EQ(DockRowOf(rows, c.pos, before), c.row) << c.pos;
        EXPECT_EQ(before, c.before) << c.pos;
    }
    bool before = true;
    // With no rows every position is row 0 and before is cleared, which is why it starts as true
    // here.
    EXPECT_EQ(DockRowOf({}, 100, before), 0);
    EXPECT_FALSE(before);
}

TEST(DockArrange, StoredValuesAreClamped) {
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // an int. Rows are clamped to 0..MaxStoredDockRow, positions to -1..MaxStoredCoordinate, and
    // coordinates to plus or minus MaxStoredCoordinate.
    EXPECT_EQ(ClampStoredDockRow(2147483647), MaxStoredDockRow);
    EXPECT_EQ(ClampStoredDockRow(-5), 0);
    EXPECT_EQ(ClampStoredDockRow(3), 3);
    EXPECT_EQ(ClampStoredDockPos(-2147483647 - 1), -1);
    EXPECT_EQ(ClampStoredDockPos(2147483647), MaxStoredCoordinate);
    EXPECT_EQ(ClampStoredCoordinate(-2147483647 - 1), -MaxStoredCoordinate);
    EXPECT_EQ(ClampStoredCoordinate(-120), -120);
}

// A rect that misses the area on a side is moved just inside that edge with its size kept; one far
// off on both axes lands in the bottom-right corner. A rect that still touches the area is left
// alone in both modes.
TEST(DockArrange, MoveOnScreenBringsAWindowThatMissesTheWorkAreaBack) {
    RECT area{0, 0, 1280, 1000};
    struct Case {
        RECT in;
        bool onlyIfOff;
        RECT out;
    } cases[] = {
        {{-300, 10, -100, 60}, true, {0, 10, 200, 60}},
        {{10, -90, 110, -10}, true, {10, 0, 110, 80}},
        {{1400, 10, 1500, 60}, true, {1180, 10, 1280, 60}},
        {{10, 1200, 110, 1250}, true, {10, 950, 110, 1000}},
        {{5000, 5000, 5100, 5050}, true, {1180, 950, 1280, 1000}},
        {{-50, 10, 50, 60}, true, {-50, 10, 50, 60}},  // still touches the area
        {{-50, 10, 50, 60}, false, {-50, 10, 50, 60}},  // misses on no side
    };
    for (const Case& c : cases) {
        RECT r = MoveRectOnScreen(c.in, area, c.onlyIfOff);
        EXPECT_TRUE(EqualRect(&r, &c.out)) << c.in.left << "," << c.in.top << " -> " << r.left << "," << r.top;
    }
}

TEST(DockDrop, TheOutlineCentreChoosesTheRowAndItsEdgeThePosition) {
    std::vector<int> rows{22, 22};  // rows 0..26 and 26..52
    // The outline's centre across the dock is (28 + 54) / 2 = 41, well inside row 1 (26..52), so
    // the window joins that row at the outline's leading edge, 40. A centre of 27 lies just past
    // row 1's start, so a new row goes in before it. On a side dock the centre comes from left and
    // right, and the position from the top.
    TDockDrop d = DockDropPosition(rows, RECT{40, 28, 140, 54}, false);  // centre 41
    EXPECT_EQ(d.row, 1);
    EXPECT_FALSE(d.insertRow);
    EXPECT_EQ(d.pos, 40);
    d = DockDropPosition(rows, RECT{40, 14, 140, 40}, false);  // centre 27: a new row before row 1
    EXPECT_EQ(d.row, 1);
    EXPECT_TRUE(d.insertRow);
    d = DockDropPosition(rows, RECT{14, 70, 40, 170}, true);  // centre 27 across, top along
    EXPECT_EQ(d.row, 1);
    EXPECT_TRUE(d.insertRow);
    EXPECT_EQ(d.pos, 70);
}

}  // namespace
