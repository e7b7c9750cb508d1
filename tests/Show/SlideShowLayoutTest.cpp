// The layout rules: the grid of every layout, the digit keys that lock panes, the keypad zoom
// step and how many panes a refill takes.
#include <gtest/gtest.h>

#include "Show/SlideShowLayout.h"

using namespace SlideShowLayout;

TEST(SlideShowLayoutTest, LockKeysFollowTheKeypadInEveryLayout) {
    // Rows: layout; columns: digits 1..9; -1 does nothing.
    const int expected[5][9] = {
        {-1, -1, -1, -1, -1, -1, 0, -1, -1},
        {-1, -1, -1, -1, -1, -1, 0, 1, -1},
        {-1, -1, -1, 2, 3, -1, 0, 1, -1},
        {-1, -1, -1, 3, 4, 5, 0, 1, 2},
        {6, 7, 8, 3, 4, 5, 0, 1, 2},
    };
    for (int layout = 0; layout < 5; ++layout)
        for (int digit = 1; digit <= 9; ++digit)
            EXPECT_EQ(LockKeyPane(layout, digit), expected[layout][digit - 1]) << layout << " " << digit;
    EXPECT_EQ(LockKeyPane(4, 0), -1);
}

TEST(SlideShowLayoutTest, PanesTileTheCanvasRowByRow) {
    EXPECT_STREQ(Layout(3).name, "3 x 2");
    const TPaneBounds whole = PaneBounds(0, 0, 1001, 700);
    EXPECT_EQ(whole.width, 1001);
    EXPECT_EQ(whole.height, 700);
    const TPaneBounds p4 = PaneBounds(3, 4, 1001, 700);  // second row, middle column
    EXPECT_EQ(p4.left, 333);
    EXPECT_EQ(p4.top, 350);
    EXPECT_EQ(p4.width, 333);
    EXPECT_EQ(p4.height, 350);
    const TPaneBounds p8 = PaneBounds(4, 8, 900, 600);
    EXPECT_EQ(p8.left, 600);
    EXPECT_EQ(p8.top, 400);
}

TEST(SlideShowLayoutTest, ZoomStepsAndPaneFills) {
    EXPECT_DOUBLE_EQ(ZoomStep(false, false, false), 0.1);
    EXPECT_DOUBLE_EQ(ZoomStep(false, true, false), 0.01);
    EXPECT_DOUBLE_EQ(ZoomStep(true, true, false), 0.005);
    EXPECT_DOUBLE_EQ(ZoomStep(true, false, false), 0);
    EXPECT_DOUBLE_EQ(ZoomStep(false, false, true), 0);
    EXPECT_EQ(PaneFills(0, false, false), 0);
    EXPECT_EQ(PaneFills(0, true, true), 1);
    EXPECT_EQ(PaneFills(2, false, false), 3);
    EXPECT_EQ(PaneFills(2, true, true), 4);
    EXPECT_EQ(PaneFills(4, true, false), 8);
}
