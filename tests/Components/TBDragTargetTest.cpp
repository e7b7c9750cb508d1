/*
 * Checks the drag-target geometry with no windows involved. DragGrabShare scales a grab offset
 * onto another length. ComputeDragTarget returns the index of the dock candidate that takes the
 * drag, or -1 to float, together with the outline to draw. Each test changes the fixture's
 * candidates or drag state and compares dock indexes and outline edges.
 */
#include <gtest/gtest.h>

#include "Components/TBDragTarget.h"

namespace {

// A top dock 800 wide at y 100..130 and a left dock at x 0..30, y 130..600 on the screen.
struct DragFixture : testing::Test {
    // Each candidate holds the dock's screen rectangle, a flag set only on the left dock, the size
    // the window takes when docked there, and an accept callback. The tests show that an empty
    // callback never refuses.
    std::vector<TDragDockCandidate> docks{
        {RECT{0, 100, 800, 130}, false, SIZE{100, 30}, {}},
        {RECT{0, 130, 30, 600}, true, SIZE{30, 100}, {}},
    };
    // The fields are the grab point inside the window, the window's own size, the floating outline
    // size (110 wide in the Ctrl test) and the work area that the floating outline is kept inside.
    TDragState state{POINT{0, 0}, SIZE{100, 30}, SIZE{110, 50}, RECT{0, 0, 1280, 1000}};
};

TEST_F(DragFixture, GrabShareGuardsWindowsOnePixelLong) {
    EXPECT_EQ(DragGrabShare(32, 0, 100), 0);
    EXPECT_EQ(DragGrabShare(32, 99, 100), 32);
    // The expected values fit total * pos / (len - 1), truncated: 20 * 14 / 29 is 9.65, so 9.
    EXPECT_EQ(DragGrabShare(20, 14, 30), 9);
    // A length of 1 or 0 leaves no divisor, so the share is 0.
    EXPECT_EQ(DragGrabShare(32, 0, 1), 0);
    EXPECT_EQ(DragGrabShare(20, 0, 0), 0);
}

TEST_F(DragFixture, ToleranceBandsFollowTheGrabPoint) {
    // Grabbed at the top-left: up to 32 pixels left and 20 above the dock still dock.
    struct Case {
        POINT grab;
        POINT cursor;
        int dock;
    } cases[] = {
        {{0, 0}, {400, 80}, 0},   {{0, 0}, {400, 79}, -1},  {{0, 0}, {400, 129}, 0},
        {{0, 0}, {10, 130}, 1},  // below the top dock it is the left dock's turn
        {{99, 29}, {400, 100}, 0}, {{99, 29}, {400, 99}, -1}, {{99, 29}, {400, 149}, 0},
        {{0, 0}, {831, 110}, -1}, {{99, 29}, {831, 110}, 0}, {{99, 29}, {832, 110}, -1},
    };
    for (const Case& c : cases) {
        state.grab = c.grab;
        TDragTarget t = ComputeDragTarget(docks, state, c.cursor, false);
        EXPECT_EQ(t.dock, c.dock) << c.grab.x << "," << c.grab.y << " at " << c.cursor.x << "," << c.cursor.y;
    }
}

TEST_F(DragFixture, ALeftDockNeedsTheCursorWithinItsHeight) {
    // Once the top dock is erased, the left dock becomes index 0.
    docks.erase(docks.begin());
    EXPECT_EQ(ComputeDragTarget(docks, state, POINT{10, 129}, false).dock, -1);
    EXPECT_EQ(ComputeDragTarget(docks, state, POINT{10, 130}, false).dock, 0);
    EXPECT_EQ(ComputeDragTarget(docks, state, POINT{10, 599}, false).dock, 0);
    EXPECT_EQ(ComputeDragTarget(docks, state, POINT{10, 600}, false).dock, -1);
}

TEST_F(DragFixture, TheDockedOutlineKeepsTheGrabPointsShare) {
    state.grab = POINT{50, 15};
    TDragTarget t = ComputeDragTarget(docks, state, POINT{15, 300}, false);
    ASSERT_EQ(t.dock, 1);
    // 30 x 100 docked there: the grab share 50/99 and 15/29 of 29 and 99.
    EXPECT_EQ(t.outline.left, 15 - 14);
    EXPECT_EQ(t.outline.top, 300 - 51);
    EXPECT_EQ(t.outline.right - t.outline.left, 30);
    EXPECT_EQ(t.outline.bottom - t.outline.top, 100);
}

TEST_F(DragFixture, ARefusingDockIsPassedOver) {
    int asked = 0;
    docks[0].accept = [&] {
        ++asked;
        return false;
    };
    docks.push_back(TDragDockCandidate{RECT{0, 100, 800, 130}, false, SIZE{100, 30}, [] { return true; }});
    // Candidates are tried in order. The first refuses after being asked once, and the identical
    // one after it takes the drag.
    TDragTarget t = ComputeDragTarget(docks, state, POINT{400, 110}, false);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(t.dock, 2);
}

TEST_F(DragFixture, CtrlAlwaysFloatsAndTheFloatingOutlineStaysInTheWorkArea) {
    int asked = 0;
    docks[0].accept = [&] {
        ++asked;
        return true;
    };
    state.grab = POINT{10, 5};
    // With Ctrl the accept callback is never called and the outline uses the floating size.
    TDragTarget t = ComputeDragTarget(docks, state, POINT{400, 110}, true);
    EXPECT_EQ(t.dock, -1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(t.outline.left, 400 - 11);  // 109 x 10 / 99
    EXPECT_EQ(t.outline.right - t.outline.left, 110);

    // An outline placed at 1275, 998 would cross the work area's right and bottom edges, so it is
    // pushed back inside.
    t = ComputeDragTarget(docks, state, POINT{1275, 998}, true);
    EXPECT_EQ(t.outline.right, 1280);
    EXPECT_EQ(t.outline.bottom, 1000);
    t = ComputeDragTarget(docks, state, POINT{-40, -40}, true);
    EXPECT_EQ(t.outline.left, 0);
    EXPECT_EQ(t.outline.top, 0);
}

TEST_F(DragFixture, AnEmptyDockIsOnePixelThickForTheOverlapTest) {
    std::vector<TDragDockCandidate> empty{{RECT{0, 100, 800, 100}, false, SIZE{100, 30}, {}}};
    state.grab = POINT{0, 29};  // the outline ends right on the dock's line
    EXPECT_EQ(ComputeDragTarget(empty, state, POINT{400, 100}, false).dock, 0);
}

TEST_F(DragFixture, AOnePixelWindowDragsWithoutDividingByZero) {
    state.outer = SIZE{1, 1};
    state.grab = POINT{0, 0};
    // A 1-pixel window gives a grab share of 0, so the outline starts at the cursor.
    TDragTarget t = ComputeDragTarget(docks, state, POINT{400, 110}, false);
    EXPECT_EQ(t.dock, 0);
    EXPECT_EQ(t.outline.left, 400);
}

}  // namespace
