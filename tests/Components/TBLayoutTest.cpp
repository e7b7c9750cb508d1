/*
 * Tests the toolbar layout functions on plain TLayoutItem lists. OrderToolbarControls places every
 * item for a dock orientation and an optional wrap width, and reports the total size and the
 * etched line separators. ToolbarBarSize gives a docked bar's thickness, and FloatingToolbarSizes
 * lists the sizes a floating bar can take. The expected rectangles pin down margins, separator
 * widths and the wrap rules with concrete numbers.
 */
#include <gtest/gtest.h>

#include "Components/TBLayout.h"

namespace {

TLayoutItem Button(int w = 23, int h = 22) {
    TLayoutItem it;
    it.width = w;
    it.height = h;
    return it;
}
TLayoutItem Sep(bool blank = false) {
    TLayoutItem it;
    it.separator = true;
    it.blank = blank;
    return it;
}
void ExpectRect(const RECT& r, int l, int t, int rr, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

TEST(ToolbarLayout, DockedTopIsOneRowWithoutMarginsAndCentresControls) {
    std::vector<TLayoutItem> items{Button(), Button(30, 30), Sep(), Button()};
    TToolbarLayout l = OrderToolbarControls(items, dtTopBottom, 0);
    // The line is 30 high because of the tallest button, so a 22-high button is centred at (30 -
    // 22) / 2 = 4.
    ExpectRect(l.bounds[0], 0, 4, 23, 26);
    ExpectRect(l.bounds[1], 23, 0, 53, 30);
    ExpectRect(l.bounds[2], 53, 0, 59, 30);  // separator: SizeHorz wide, line high
    ExpectRect(l.bounds[3], 59, 4, 82, 26);
    EXPECT_EQ(l.width, 82);
    EXPECT_EQ(l.height, 30);
    EXPECT_TRUE(l.lineSeparators.empty());
}

TEST(ToolbarLayout, DockedLeftSwapsTheAxes) {
    std::vector<TLayoutItem> items{Button(23, 22), Button(19, 22), Sep(), Button(23, 22)};
    items[2].sizeVert = 8;
    TToolbarLayout l = OrderToolbarControls(items, dtLeftRight, 0);
    ExpectRect(l.bounds[0], 0, 0, 23, 22);
    // A 19-wide button in a 23-wide column starts at (23 - 19) / 2 = 2, and the separator takes
    // its sizeVert of 8.
    ExpectRect(l.bounds[1], 2, 22, 21, 44);
    ExpectRect(l.bounds[2], 0, 44, 23, 52);
    ExpectRect(l.bounds[3], 0, 52, 23, 74);
    EXPECT_EQ(l.width, 23);
    EXPECT_EQ(l.height, 74);
}

TEST(ToolbarLayout, DockedUsesTheRowHeightForCentring) {
    std::vector<TLayoutItem> items{Button()};
    TToolbarLayout l = OrderToolbarControls(items, dtTopBottom, 0, 30);
    ExpectRect(l.bounds[0], 0, 4, 23, 26);
    EXPECT_EQ(l.height, 22);  // the thickness is still the bar size
}

TEST(ToolbarLayout, FloatingWithoutWrapWidthKeepsEveryGroupOnOneLine) {
    std::vector<TLayoutItem> items{Button(), Button(), Sep(), Button(), Sep(), Button()};
    TToolbarLayout l = OrderToolbarControls(items, dtNotDocked, 0);
    // Floating adds margins of 4 on the left and 2 on top. The width is the last right edge plus 4
    // (108 + 4 = 112), and the height is the last bottom plus 1 (24 + 1 = 25).
    ExpectRect(l.bounds[0], 4, 2, 27, 24);
    ExpectRect(l.bounds[5], 85, 2, 108, 24);
    EXPECT_EQ(l.width, 112);
    EXPECT_EQ(l.height, 25);
}

TEST(ToolbarLayout, AWrapAtASeparatorMakesAnEtchedLineAndMovesTheNextGroupDownByBarPlusSix) {
    std::vector<TLayoutItem> items{Button(), Button(), Sep(true), Button(), Button()};
    TToolbarLayout l = OrderToolbarControls(items, dtNotDocked, 60);
    ExpectRect(l.bounds[0], 4, 2, 27, 24);
    ExpectRect(l.bounds[1], 27, 2, 50, 24);
    ExpectRect(l.bounds[2], 50, 2, 50, 24);  // the separator lost its width
    // After two buttons x is 50, and the next button would end at 73, past 60. The next line
    // starts at 2 + 22 + 6 = 30.
    ExpectRect(l.bounds[3], 4, 30, 27, 52);
    ExpectRect(l.bounds[4], 27, 30, 50, 52);
    ASSERT_EQ(l.lineSeparators.size(), 1u);
    EXPECT_EQ(l.lineSeparators[0].y, 30);
    EXPECT_TRUE(l.lineSeparators[0].blank);
    EXPECT_EQ(l.height, 53);
}

TEST(ToolbarLayout, AWrapInsideAGroupMovesDownByTheBarOnlyAndForcesTheNextGroupOntoANewLine) {
    std::vector<TLayoutItem> items{Button(), Button(), Button(), Sep(), Button()};
    TToolbarLayout l = OrderToolbarControls(items, dtNotDocked, 60);
    ExpectRect(l.bounds[0], 4, 2, 27, 24);
    ExpectRect(l.bounds[1], 27, 2, 50, 24);
    // The third button goes 22 lower and the separator after it gets zero width. The last group
    // then starts another 22 + 6 down, at 52.
    ExpectRect(l.bounds[2], 4, 24, 27, 46);
    ExpectRect(l.bounds[3], 27, 24, 27, 46);
    ExpectRect(l.bounds[4], 4, 52, 27, 74);
    ASSERT_EQ(l.lineSeparators.size(), 1u);
    EXPECT_EQ(l.lineSeparators[0].y, 52);
    EXPECT_EQ(l.height, 75);
}

TEST(ToolbarLayout, TheWrapWidthIsNeverBelowTheWidestControlPlusEight) {
    std::vector<TLayoutItem> items{Button(40, 22), Button(40, 22)};
    TToolbarLayout l = OrderToolbarControls(items, dtNotDocked, 1);
    // A wrap width of 1 is raised to 40 + 8 = 48, so the second button, which would end at 84,
    // wraps.
    ExpectRect(l.bounds[0], 4, 2, 44, 24);
    ExpectRect(l.bounds[1], 4, 24, 44, 46);
    EXPECT_EQ(l.width, 48);
}

TEST(ToolbarLayout, NoVisibleControlStillMeasuresEightPixelsPlusMargins) {
    std::vector<TLayoutItem> items{Button()};
    items[0].visible = false;
    TToolbarLayout floating = OrderToolbarControls(items, dtNotDocked, 0);
    // The 8 x 8 empty size plus floating margins gives 4 + 8 + 4 = 16 and 2 + 8 + 1 = 11.
    EXPECT_EQ(floating.width, 16);
    EXPECT_EQ(floating.height, 11);
    EXPECT_FALSE(floating.placed[0]);
    TToolbarLayout docked = OrderToolbarControls(items, dtTopBottom, 0);
    EXPECT_EQ(docked.width, 8);
    EXPECT_EQ(docked.height, 8);
    TToolbarLayout left = OrderToolbarControls({}, dtLeftRight, 0);
    EXPECT_EQ(left.width, 8);
    EXPECT_EQ(left.height, 8);
}

TEST(ToolbarLayout, BarSizeIgnoresSeparatorsAndHiddenControls) {
    std::vector<TLayoutItem> items{Button(23, 22), Sep(), Button(40, 50)};
    items[1].sizeHorz = 100;
    // Top and bottom bars use the tallest control and left and right bars the widest; the 100-wide
    // separator counts in neither.
    EXPECT_EQ(ToolbarBarSize(items, dtTopBottom), 50);
    EXPECT_EQ(ToolbarBarSize(items, dtLeftRight), 40);
    items[2].visible = false;
    EXPECT_EQ(ToolbarBarSize(items, dtTopBottom), 22);
    EXPECT_EQ(ToolbarBarSize({}, dtTopBottom), 8);
}

TEST(ToolbarLayout, FloatingSizesStartWithTheOneLineSizeAndNeverGrowWider) {
    std::vector<TLayoutItem> items{Button(), Button(), Sep(), Button(), Button(), Sep(), Button()};
    std::vector<TFloatingSize> sizes = FloatingToolbarSizes(items, 3, 12);
    ASSERT_GE(sizes.size(), 3u);
    TToolbarLayout one = OrderToolbarControls(items, dtNotDocked, 0);
    EXPECT_EQ(sizes[0].wrapWidth, 0);
    // With these arguments the outer size adds 6 to the layout width and 6 + 12 to its height.
    EXPECT_EQ(sizes[0].outer.cx, one.width + 6);
    EXPECT_EQ(sizes[0].outer.cy, one.height + 6 + 12);
    for (size_t i = 1; i < sizes.size(); ++i) {
        EXPECT_LT(sizes[i].outer.cx, sizes[0].outer.cx);
        EXPECT_GT(sizes[i].outer.cy, sizes[i - 1].outer.cy);
        // Each size is what the layout gives for its wrap width.
        TToolbarLayout l = OrderToolbarControls(items, dtNotDocked, sizes[i].wrapWidth);
        EXPECT_EQ(l.width + 6, sizes[i].outer.cx);
        EXPECT_EQ(l.height + 18, sizes[i].outer.cy);
    }
    // The narrowest is one control per line; a group's closing separator still counts on its line.
    EXPECT_EQ(sizes.back().outer.cx, 4 + 23 + 6 + 4 + 6);
}

}  // namespace
