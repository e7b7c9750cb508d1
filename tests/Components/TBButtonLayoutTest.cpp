/*
 * Checks CalcButtonLayout, which turns a client rect, glyph size, caption measure, layout, margin
 * and spacing into the glyph's top-left point, the caption's rect and the drop arrow's point.
 * Input builds every case. The table test compares whole results. The other tests change one
 * setting (pressed, arrow) or record the width the layout asks the caption to fit in.
 */
#include <gtest/gtest.h>

#include "Components/TBButtonLayout.h"

namespace {

// A margin or spacing of -1 lets the layout share out the free room itself; the defaults give an
// automatic margin and a fixed 4-pixel gap.
TButtonLayoutInput Input(RECT client, SIZE glyph, SIZE text, TButtonLayout layout, int margin = -1, int spacing = 4) {
    TButtonLayoutInput in;
    in.client = client;
    in.glyph = glyph;
    in.layout = layout;
    in.margin = margin;
    in.spacing = spacing;
    // The measure ignores the width it is offered and always reports the given size, so every
    // expected position can be worked out by hand.
    in.measureCaption = [text](int) { return text; };
    return in;
}

// Glyph left on 100x22: the group is 16 + 4 + 20 = 40 wide, so the margin is (100 - 40 + 1) / 2 =
// 30 and the caption starts at 30 + 16 + 4 = 50. With spacing -1 too, the free 100 - 36 = 64 is
// split in three, giving 21. With no caption the gap is not added, so a lone glyph on 30x30 sits
// at (30 - 16 + 1) / 2 = 7.
TEST(ButtonLayout, Table) {
    struct Case {
        const char* what;
        TButtonLayoutInput in;
        POINT glyph;
        RECT caption;
    } cases[] = {
        {"glyph only, top layout, centred", Input({0, 0, 30, 30}, {16, 16}, {0, 0}, blGlyphTop), {7, 7}, {15, 23, 15, 23}},
        {"glyph left, group centred", Input({0, 0, 100, 22}, {16, 16}, {20, 13}, blGlyphLeft), {30, 3}, {50, 5, 70, 18}},
        {"glyph right", Input({0, 0, 100, 22}, {16, 16}, {20, 13}, blGlyphRight), {54, 3}, {30, 5, 50, 18}},
        {"glyph top with caption", Input({0, 0, 40, 40}, {16, 16}, {20, 13}, blGlyphTop), {12, 4}, {10, 24, 30, 37}},
        {"glyph bottom with caption", Input({0, 0, 40, 40}, {16, 16}, {20, 13}, blGlyphBottom), {12, 20}, {10, 3, 30, 16}},
        {"margin and spacing each a third", Input({0, 0, 100, 22}, {16, 16}, {20, 13}, blGlyphLeft, -1, -1), {21, 3}, {58, 5, 78, 18}},
        {"given margin, spacing half the rest", Input({0, 0, 100, 22}, {16, 16}, {20, 13}, blGlyphLeft, 2, -1), {2, 3}, {49, 5, 69, 18}},
        {"no glyph: a top layout is a left one", Input({0, 0, 60, 22}, {0, 0}, {20, 13}, blGlyphTop), {20, 11}, {20, 5, 40, 18}},
        {"client offset", Input({2, 3, 32, 33}, {16, 16}, {0, 0}, blGlyphTop), {9, 10}, {17, 26, 17, 26}},
    };
    for (const Case& c : cases) {
        TButtonLayoutResult r = CalcButtonLayout(c.in);
        EXPECT_EQ(r.glyph.x, c.glyph.x) << c.what;
        EXPECT_EQ(r.glyph.y, c.glyph.y) << c.what;
        // EqualRect compares all four edges, so the message prints the rect actually produced to
        // show which edge differs.
        EXPECT_TRUE(EqualRect(&r.caption, &c.caption))
            << c.what << ": " << r.caption.left << "," << r.caption.top << "," << r.caption.right << "," << r.caption.bottom;
    }
}

TEST(ButtonLayout, ThePressedLookMovesEverythingByOnePixel) {
    TButtonLayoutInput in = Input({0, 0, 100, 22}, {16, 16}, {20, 13}, blGlyphLeft);
    TButtonLayoutResult up = CalcButtonLayout(in);
    in.pressed = true;
    TButtonLayoutResult down = CalcButtonLayout(in);
    EXPECT_EQ(down.glyph.x, up.glyph.x + 1);
    EXPECT_EQ(down.glyph.y, up.glyph.y + 1);
    EXPECT_EQ(down.caption.left, up.caption.left + 1);
    EXPECT_EQ(down.caption.top, up.caption.top + 1);
}

TEST(ButtonLayout, TheDropArrowSitsBesideTheGlyphAndTakesPartInTheCentring) {
    TButtonLayoutInput in = Input({0, 0, 40, 30}, {16, 16}, {0, 0}, blGlyphTop);
    in.arrow = true;
    TButtonLayoutResult r = CalcButtonLayout(in);
    EXPECT_EQ(r.glyph.x, 8);  // (40 - 25 + 1) / 2
    EXPECT_EQ(r.arrow.x, 24);
    EXPECT_EQ(r.arrow.y, r.glyph.y + 7);

    in = Input({0, 0, 100, 22}, {16, 16}, {20, 13}, blGlyphRight);
    in.arrow = true;
    r = CalcButtonLayout(in);
    EXPECT_EQ(r.arrow.x + DropArrowWidth, 100 - 26);  // margin (100 - 49 + 1) / 2
    // The arrow follows the glyph directly even in a right layout, so glyph and arrow are centred
    // as one 25-wide block.
    EXPECT_EQ(r.glyph.x + 16, r.arrow.x);
}

TEST(ButtonLayout, TheCaptionIsMeasuredInTheRoomLeftBesideTheGlyph) {
    int asked = -1;
    TButtonLayoutInput in = Input({0, 0, 100, 22}, {16, 16}, {0, 0}, blGlyphLeft);
    in.measureCaption = [&](int w) {
        asked = w;
        return SIZE{0, 0};
    };
    CalcButtonLayout(in);
    // The room offered is the client less the glyph, the spacing and a further 8; a top layout
    // stacks the glyph above, so only the 8 comes off: 100 - 8 = 92.
    EXPECT_EQ(asked, 100 - 16 - 4 - 8);
    in.layout = blGlyphTop;
    CalcButtonLayout(in);
    EXPECT_EQ(asked, 92);
}

}  // namespace
