/*
 * Checks CalcFitSize and the inclusive rectangle measures. A table runs CalcFitSize through each
 * style and compares the new size, the scale written back and the return value, including exact
 * integer rounding and empty or negative sizes. A sweep over a grid of sizes checks that a best
 * fit stays inside the frame and meets it on at least one side. A last test checks that both edges
 * of a rectangle are counted.
 */
#include <gtest/gtest.h>

#include "Imaging/FitGeometry.h"

namespace {

// One row of the table: scaleIn is the scale passed in and scaleOut the one expected back, beside
// the expected size and return value.
struct FitCase {
    int style, w, h, fw, fh;
    long double scaleIn;
    int nw, nh;
    long double scaleOut;
    bool result;
};

TEST(CalcFitSize, Table) {
    const FitCase cases[] = {
        {isFit, 400, 300, 200, 200, 1, 200, 150, 0.5L, false},
        {isEnlarge, 400, 300, 200, 200, 3, 400, 300, 1.0L, true},
        {isEnlarge, 100, 50, 200, 200, 1, 200, 100, 2.0L, false},
        {isShrink, 100, 50, 200, 200, 3, 100, 50, 1.0L, true},
        {isShrink, 400, 300, 200, 200, 1, 200, 150, 0.5L, false},
        {isShrink, 200, 100, 200, 300, 1, 200, 100, 1.0L, false},  // one side fits exactly: scaled by 1
        {7, 400, 300, 200, 200, 1, 200, 200, 1.0L, false},
        {isFill, 10, 10, 640, 480, 2, 640, 480, 2.0L, false},
        {isNone, 400, 300, 200, 200, 3, 400, 300, 1.0L, true},
        {isCustom, 400, 300, 1, 1, 0.25L, 100, 75, 0.25L, true},
        // Exact integer arithmetic: a float product 0.9999... must not lose a pixel.
        {isFit, 3, 7, 300, 700, 1, 300, 700, 100.0L, false},
        {isFit, 49, 100, 98, 1000, 1, 98, 200, 2.0L, false},
        {isFit, 1000, 3, 10, 10, 1, 10, 0, 0.01L, false},
        {isFit, 1920, 1080, 1366, 768, 1, 1365, 768, 768.0L / 1080, false},
        // Guards: nothing to fit keeps the size, scale 1.
        {isFit, 0, 300, 200, 200, 5, 0, 300, 1.0L, true},
        {isFit, 400, -3, 200, 200, 5, 400, 0, 1.0L, true},
        {isEnlarge, 400, 300, 0, 200, 5, 400, 300, 1.0L, true},
        {isShrink, 400, 300, 200, -1, 5, 400, 300, 1.0L, true},
        {isFill, 400, 300, -5, 20, 1, 0, 20, 1.0L, false},
        {isCustom, 400, 300, 1, 1, -2, 0, 0, -2.0L, true},
    };
    for (const FitCase& c : cases) {
        long double scale = c.scaleIn;
        // Started at -1 so that a case which leaves the size unwritten fails.
        int nw = -1, nh = -1;
        bool r = CalcFitSize(uint8_t(c.style), c.w, c.h, c.fw, c.fh, scale, nw, nh);
        SCOPED_TRACE(testing::Message() << "style " << c.style << " " << c.w << "x" << c.h << " in " << c.fw << "x" << c.fh);
        EXPECT_EQ(nw, c.nw);
        EXPECT_EQ(nh, c.nh);
        // Compared with a tolerance: 1920 x 1080 in 1366 x 768 scales by 768/1080, giving 1365.33
        // wide, truncated to 1365.
        EXPECT_NEAR(double(scale), double(c.scaleOut), 1e-12);
        EXPECT_EQ(r, c.result);
    }
}

TEST(CalcFitSize, BestFitNeverExceedsTheFrameAndAlwaysTouchesIt) {
    for (int w = 1; w < 60; w += 7)
        for (int h = 1; h < 60; h += 5)
            for (int fw = 1; fw < 90; fw += 11)
                for (int fh = 1; fh < 90; fh += 13) {
                    long double s = 1;
                    int nw, nh;
                    CalcFitSize(isFit, w, h, fw, fh, s, nw, nh);
                    ASSERT_LE(nw, fw);
                    ASSERT_LE(nh, fh);
                    // If neither side met the frame, a larger scale would still have fitted.
                    ASSERT_TRUE(nw == fw || nh == fh) << w << "x" << h << " in " << fw << "x" << fh;
                }
}

TEST(InclusiveRects, Measures) {
    struct R { int left, top, right, bottom; };
    // Inclusive: {5,3,9,10} is 9-5+1 = 5 wide and 10-3+1 = 8 high, and an all-zero rectangle is
    // one pixel.
    EXPECT_EQ(RectWidthIncl(R{0, 0, 0, 0}), 1);
    EXPECT_EQ(RectHeightIncl(R{5, 3, 9, 10}), 8);
    EXPECT_EQ(RectWidthIncl(R{5, 3, 9, 10}), 5);
}

}  // namespace
