// Copies, rotation, mirror, tone changes, filters, colour depth and drawing of library handles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "Imaging/TestImages.h"
#include "support/DibSurface.h"

namespace {

// Every test first starts the library through StartImaging, whose assertion fails the test if
// ImgInit does not return 1.
class Operations : public testing::Test {
protected:
    void SetUp() override { StartImaging(); }
};

// Copies the handle's whole current DIB through DibOf and reads one pixel of that copy, so each
// probe costs a full image copy and sees every in-place change made before it.
Dib::Rgb At(HIMG h, int x, int y) { return Dib::Pixel(DibOf(h), x, y); }

void ExpectColour(Dib::Rgb p, int r, int g, int b, int tol, const char* what) {
    EXPECT_NEAR(p.r, r, tol) << what;
    EXPECT_NEAR(p.g, g, tol) << what;
    EXPECT_NEAR(p.b, b, tol) << what;
}

struct CopyArgs {
    int width, height;
    RECT source;
    bool ok;
};

TEST_F(Operations, CopyArgumentChecks) {
    Handle quad(Quadrants(10, 8));
    // The source corners are inclusive pixel indices: on the 10 x 8 picture right may reach 9 and
    // bottom 7, so {0, 0, 9, 7} is the whole picture and {3, 3, 3, 3} is one pixel. A corner at 10
    // or 8, a negative left, left past right, top past bottom, a zero or negative target side and
    // a 100000 x 100000 target are all refused.
    const CopyArgs cases[] = {
        {5, 4, {0, 0, 9, 7}, true},    {10, 8, {0, 0, 9, 7}, true},  {1, 1, {3, 3, 3, 3}, true},
        {0, 4, {0, 0, 9, 7}, false},   {5, 0, {0, 0, 9, 7}, false},  {-5, 4, {0, 0, 9, 7}, false},
        {5, 4, {0, 0, 10, 7}, false},  {5, 4, {0, 0, 9, 8}, false},  {5, 4, {-1, 0, 9, 7}, false},
        {5, 4, {5, 0, 4, 7}, false},   {5, 4, {0, 5, 9, 4}, false},  {100000, 100000, {0, 0, 9, 7}, false},
    };
    for (const CopyArgs& c : cases) {
        Handle copy(ImgCopy(quad.get(), c.width, c.height, &c.source, 4));
        EXPECT_EQ(bool(copy), c.ok) << c.width << "x" << c.height << " of " << c.source.left << ","
                                    << c.source.top << "," << c.source.right << "," << c.source.bottom;
        if (copy) {
            EXPECT_EQ(ImgGetDIBPtr(copy.get())->biWidth, c.width);
            EXPECT_EQ(ImgGetDIBPtr(copy.get())->biHeight, c.height);
        }
    }
    EXPECT_EQ(ImgCopy(0, 5, 5, nullptr, 4), 0u);
}

TEST_F(Operations, CopyScalesExactlyToOddTargets) {
    Handle quad(Quadrants(640, 480));
    // The targets are a one-pixel row, a one-pixel column, one pixel off the source either way and
    // about twice the source, each tried with both options, so any rounding in the scaling would
    // show up as a size one off.
    for (auto [w, h] : {std::pair{127, 95}, {333, 1}, {1, 333}, {641, 479}, {1280, 961}}) {
        for (int option : {0, 4}) {
            Handle copy(ImgCopy(quad.get(), w, h, nullptr, option));
            ASSERT_TRUE(copy) << w << "x" << h;
            EXPECT_EQ(ImgGetDIBPtr(copy.get())->biWidth, w);
            EXPECT_EQ(ImgGetDIBPtr(copy.get())->biHeight, h);
        }
    }
}

TEST_F(Operations, CopyOfAQuadrantHoldsItsColour) {
    Handle quad(Quadrants(20, 20));
    // In the 20 x 20 quadrants the right half starts at x 10 and the bottom half at y 10, so these
    // inclusive rectangles are exactly the green quadrant and the blue quadrant.
    RECT topRight{10, 0, 19, 9}, bottomLeft{0, 10, 9, 19};
    Handle a(ImgCopy(quad.get(), 5, 5, &topRight, 0)), b(ImgCopy(quad.get(), 30, 30, &bottomLeft, 4));
    ExpectColour(At(a.get(), 2, 2), 0, 255, 0, 0, "top right");
    ExpectColour(At(b.get(), 15, 15), 0, 0, 255, 2, "bottom left");
}

TEST_F(Operations, RotateQuarterTurnsAreExactAndClockwise) {
    Handle quad(Quadrants(20, 10));
    // Angles are in hundredths of a degree, so 9000 is a quarter turn, and the 20 x 10 picture
    // comes back 10 x 20.
    Handle r(ImgRotate(quad.get(), 9000, RGB(0, 0, 0)));
    ASSERT_TRUE(r);
    EXPECT_EQ(ImgGetDIBPtr(r.get())->biWidth, 10);
    EXPECT_EQ(ImgGetDIBPtr(r.get())->biHeight, 20);
    // Clockwise: the bottom-left quadrant (blue) comes to the top left.
    ExpectColour(At(r.get(), 1, 1), 0, 0, 255, 0, "top left after 90");
    Handle half(ImgRotate(quad.get(), 18000, RGB(0, 0, 0)));
    ExpectColour(At(half.get(), 1, 1), 255, 255, 255, 0, "top left after 180");
    Handle none(ImgRotate(quad.get(), 0, RGB(0, 0, 0)));
    ASSERT_TRUE(none);
    EXPECT_EQ(ImgGetDIBPtr(none.get())->biWidth, 20);
}

TEST_F(Operations, RotateByAnyAngleFillsTheCornersWithTheBackground) {
    Handle quad(Quadrants(40, 40));
    Handle r(ImgRotate(quad.get(), 4500, RGB(10, 200, 30)));
    ASSERT_TRUE(r);
    // A 40 x 40 square turned 45 degrees needs a box about 40 x 1.414 = 56.6 pixels wide.
    EXPECT_GE(ImgGetDIBPtr(r.get())->biWidth, 56);
    // The corner pixel lies outside the turned square, so it can only show the background colour
    // passed in.
    ExpectColour(At(r.get(), 0, 0), 10, 200, 30, 1, "corner");
    // Only 0 to 35999 hundredths is accepted: a negative angle, a full turn and anything beyond
    // are refused.
    for (int angle : {-1, 36000, 99999}) EXPECT_EQ(ImgRotate(quad.get(), angle, 0), 0u) << angle;
    // Any angle turns the same way as the quarter turns: 89.9 degrees brings blue to the top left.
    Handle almost(ImgRotate(quad.get(), 8990, RGB(0, 0, 0)));
    ASSERT_TRUE(almost);
    // Point (10, 10) lies deep inside the quadrant that lands at the top left, so the 0.1 degree
    // shortfall and the resampling stay within the tolerance of 40.
    ExpectColour(At(almost.get(), 10, 10), 0, 0, 255, 40, "top left after 89.9");
}

TEST_F(Operations, MirrorFlipsTheRightWay) {
    Handle h(Quadrants(10, 10));
    // Mirroring works in place on the handle, and the horizontal flip brings the green top-right
    // quadrant to the top left.
    ASSERT_EQ(ImgMirror(h.get(), 0, -1), 1);  // horizontal
    ExpectColour(At(h.get(), 1, 1), 0, 255, 0, 0, "after horizontal flip");
    ASSERT_EQ(ImgMirror(h.get(), -1, 0), 1);  // vertical
    ExpectColour(At(h.get(), 1, 1), 255, 255, 255, 0, "after both flips");
}

TEST_F(Operations, ToneChanges) {
    std::vector<uint8_t> grey(4 * 4 * 3, 100);
    Handle h(FromRgb(4, 4, grey));
    ASSERT_EQ(ImgBrightness(h.get(), 50), 1);
    // Brightness adds its amount to each channel, 100 + 50 = 150. Invert then gives 255 - 150 =
    // 105.
    ExpectColour(At(h.get(), 0, 0), 150, 150, 150, 0, "brighter");
    ASSERT_EQ(ImgInvert(h.get()), 1);
    ExpectColour(At(h.get(), 0, 0), 105, 105, 105, 0, "inverted");
    ASSERT_EQ(ImgGamma(h.get(), 10), 1);  // exponent 1.0 keeps the image
    ExpectColour(At(h.get(), 0, 0), 105, 105, 105, 0, "gamma 1.0");
    ASSERT_EQ(ImgGamma(h.get(), 20), 1);
    // An exponent of 2.0 lifts mid greys above their old value, while zero and negative amounts
    // are refused.
    EXPECT_GT(At(h.get(), 0, 0).r, 105);
    EXPECT_EQ(ImgGamma(h.get(), 0), 0);
    EXPECT_EQ(ImgGamma(h.get(), -10), 0);
    Handle c(FromRgb(4, 4, grey));
    ASSERT_EQ(ImgContrast(c.get(), 100, -1, 4), 1);  // red only, distance from mid grey doubled
    // Red moves to 128 - 2 x (128 - 100) = 72, while green and blue stay at 100.
    ExpectColour(At(c.get(), 0, 0), 72, 100, 100, 0, "contrast on red");
    EXPECT_EQ(ImgContrast(c.get(), 10, -1, 0), 0);
}

TEST_F(Operations, FiltersKeepTheSizeAndRefuseUnknownCodes) {
    Handle quad(Quadrants(16, 16));
    for (int code : {0, 8, 1, 2, 7}) {
        ASSERT_EQ(ImgFilter(quad.get(), code), 1) << code;
        EXPECT_EQ(ImgGetDIBPtr(quad.get())->biWidth, 16);
    }
    for (int code : {-1, 3, 4, 5, 6, 9}) EXPECT_EQ(ImgFilter(quad.get(), code), 0) << code;
    // Pictures thinner than the 3 x 3 window are filtered too.
    for (auto [w, h] : {std::pair{600, 1}, {1, 200}, {2, 2}, {1, 1}})
        for (int code : {0, 8, 1, 2, 7}) {
            Handle thin(Quadrants(w, h));
            ASSERT_EQ(ImgFilter(thin.get(), code), 1) << w << "x" << h << " code " << code;
            EXPECT_EQ(ImgGetDIBPtr(thin.get())->biWidth, w);
            // The height is compared as a magnitude because a filtered picture may carry a
            // negative, top-down height.
            EXPECT_EQ(std::abs(ImgGetDIBPtr(thin.get())->biHeight), h);
        }
    // A 3 x 3 median removes a lone speck.
    std::vector<uint8_t> rgb(9 * 9 * 3, 0);
    // Byte (4 x 9 + 4) x 3 = 120 is the red of pixel (4, 4), the centre of the 9 x 9 black
    // picture.
    rgb[(4 * 9 + 4) * 3] = 255;
    Handle speck(FromRgb(9, 9, rgb));
    ASSERT_EQ(ImgFilter(speck.get(), 7), 1);
    EXPECT_EQ(At(speck.get(), 4, 4).r, 0);
    // Blur spreads it.
    Handle blur(FromRgb(9, 9, rgb));
    ASSERT_EQ(ImgFilter(blur.get(), 1), 1);
    // Point (3, 3) is a diagonal neighbour of the speck, so an even 3 x 3 average gives 255 / 9 =
    // 28.3 there.
    EXPECT_NEAR(At(blur.get(), 3, 3).r, 28, 1);
}

TEST_F(Operations, ColourDepthChanges) {
    Handle quad(Quadrants(16, 16));
    // Four bits allow sixteen palette entries, more than the four quadrant colours, so no colour
    // has to change. Point (12, 3) lies in the green quadrant.
    Handle four(ImgReduceColors(quad.get(), 4, 32));
    ASSERT_TRUE(four);
    EXPECT_EQ(ImgGetDIBPtr(four.get())->biBitCount, 4);
    ExpectColour(At(four.get(), 12, 3), 0, 255, 0, 0, "four colours kept exactly");
    Handle eight(ImgIncreaseColors(four.get(), 8));
    ASSERT_TRUE(eight);
    EXPECT_EQ(ImgGetDIBPtr(eight.get())->biBitCount, 8);
    ExpectColour(At(eight.get(), 12, 3), 0, 255, 0, 0, "after increase");
    Handle full(ImgIncreaseColors(eight.get(), 24));
    EXPECT_EQ(ImgGetDIBPtr(full.get())->biBitCount, 24);
    Handle mono(OpenAndLoad(Fixture("mono.bmp")));
    Handle mono4(ImgIncreaseColors(mono.get(), 4));
    ASSERT_TRUE(mono4);
    EXPECT_EQ(ImgGetDIBPtr(mono4.get())->biBitCount, 4);
    ExpectColour(At(mono4.get(), 8, 2), 255, 255, 255, 0, "1 to 4 bits");
    ExpectColour(At(mono4.get(), 0, 0), 0, 0, 0, 0, "1 to 4 bits");
    // Only deeper targets are accepted: increasing to the same depth, reducing to 24 bits and
    // increasing a 24-bit picture to 8 bits each fail.
    EXPECT_EQ(ImgIncreaseColors(mono4.get(), 4), 0u);
    EXPECT_EQ(ImgReduceColors(quad.get(), 24, 32), 0u);
    EXPECT_EQ(ImgIncreaseColors(quad.get(), 8), 0u);
    // A smooth gradient has too many colours: it is quantised and dithered, never garbage.
    std::vector<uint8_t> rgb(64 * 64 * 3);
    // Red follows x and green follows y in steps of 4 with blue fixed, which gives 4096 colours,
    // far more than 8 bits can hold.
    for (int i = 0; i < 64 * 64; ++i) {
        rgb[size_t(i) * 3] = uint8_t(i % 64 * 4);
        rgb[size_t(i) * 3 + 1] = uint8_t(i / 64 * 4);
        rgb[size_t(i) * 3 + 2] = 128;
    }
    Handle grad(FromRgb(64, 64, rgb));
    Handle g8(ImgReduceColors(grad.get(), 8, 32));
    ASSERT_TRUE(g8);
    long err = 0;
    // Taking every seventh row and column gives 10 x 10 = 100 samples, so err / 100 is the mean
    // red error against x * 4.
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 7) err += std::abs(At(g8.get(), x, y).r - x * 4);
    EXPECT_LT(err / 100, 12);
}

// Drawing one quadrant into a memory DC stretches exactly that quadrant.
TEST_F(Operations, DrawPartOfAQuadrant) {
    Handle quad(Quadrants(20, 20));
    DibSurface surface(40, 40);
    const HDC dc = surface.dc();
    // Each source is one inclusive 10 x 10 quadrant stretched over the whole 40 x 40 surface, so
    // points by all four corners and at the centre must show only its colour.
    struct { RECT source; COLORREF colour; } cases[] = {
        {{0, 0, 9, 9}, RGB(255, 0, 0)}, {{10, 0, 19, 9}, RGB(0, 255, 0)},
        {{0, 10, 9, 19}, RGB(0, 0, 255)}, {{10, 10, 19, 19}, RGB(255, 255, 255)}};
    for (auto& c : cases) {
        RECT dest{0, 0, 39, 39};
        ASSERT_EQ(ImgDrawImage(quad.get(), dc, &dest, &c.source), 1);
        for (auto [x, y] : {std::pair{1, 1}, {38, 1}, {1, 38}, {38, 38}, {20, 20}})
            EXPECT_EQ(surface.At(x, y), c.colour) << c.source.left << "," << c.source.top << " at " << x << "," << y;
    }
    RECT dest{0, 0, 39, 39};
    // Without a source rectangle the whole picture is stretched, which puts red near the top left
    // and white near the bottom right.
    ASSERT_EQ(ImgDrawImage(quad.get(), dc, &dest, nullptr), 1);
    EXPECT_EQ(surface.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(surface.At(35, 35), RGB(255, 255, 255));
}

TEST_F(Operations, CallsOnNoImageFail) {
    EXPECT_EQ(ImgGetDIBPtr(0), nullptr);
    EXPECT_EQ(ImgMirror(0, 0, -1), 0);
    EXPECT_EQ(ImgInvert(0), 0);
    EXPECT_EQ(ImgLoad(0, 0), 0);
    EXPECT_EQ(ImgClose(0), 0);
    int pages = 5;
    EXPECT_EQ(ImgPageCount(0, &pages), 0);
    EXPECT_EQ(ImgSetPage(0, 0), 0);
}

}  // namespace
