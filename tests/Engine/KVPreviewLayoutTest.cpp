// The preview's layout as a pure function: the worked cases, fitting without spurious overflow,
// panning to both edges, re-centring on zoom, and sizes too small to show.
#include <gtest/gtest.h>

#include "Engine/KVPreviewLayout.h"
#include "Imaging/FitGeometry.h"

namespace {

// Lays out a fresh image in the fit style, with no earlier view (the empty layout and false). The
// zoom passed in is replaced by the fitted scale.
TPreviewLayout Fit(int w, int h, int cw, int ch) { return LayoutPreview({}, false, w, h, cw, ch, isFit, 1.0L); }

}  // namespace

TEST(KVPreviewLayout, FitWorkedCase) {
    // 400x300 in 200x200 scales by min(200/400, 200/300) = 0.5, giving 200x150. That is centred
    // with (200 - 150) / 2 = 25 rows above, and since rectangles are inclusive the rows run
    // 25..174.
    TPreviewLayout l = Fit(400, 300, 200, 200);
    EXPECT_DOUBLE_EQ(double(l.zoom), 0.5);
    EXPECT_EQ(l.source, (TPreviewRect{0, 0, 399, 299}));
    EXPECT_EQ(l.dest, (TPreviewRect{0, 25, 199, 174}));
    EXPECT_EQ(l.overflow, (TPreviewPoint{0, 0}));
    EXPECT_FALSE(l.CanPan());
}

TEST(KVPreviewLayout, ZoomTwoKeepsTheCentre) {
    TPreviewLayout fit = Fit(400, 300, 200, 200);
    // At zoom 2 the 200-pixel control shows 100x100 image pixels around the centre (200, 150),
    // hence 150..249 and 100..199. The overflow is image size minus window: 400 - 100 = 300 and
    // 300 - 100 = 200. The pan is overflow minus source.left: 300 - 150 = 150.
    TPreviewLayout l = LayoutPreview(fit, true, 400, 300, 200, 200, isCustom, 2.0L);
    EXPECT_EQ(l.source, (TPreviewRect{150, 100, 249, 199}));
    EXPECT_EQ(l.overflow, (TPreviewPoint{300, 200}));
    EXPECT_EQ(l.pan, (TPreviewPoint{150, 100}));
    EXPECT_EQ(l.dest, (TPreviewRect{0, 0, 199, 199}));
    EXPECT_TRUE(l.CanPan());
    EXPECT_DOUBLE_EQ(double(l.zoom), 2.0);
}

TEST(KVPreviewLayout, ZoomingAfterAPanKeepsThePointInTheMiddle) {
    TPreviewLayout l = LayoutPreview(Fit(400, 300, 200, 200), true, 400, 300, 200, 200, isCustom, 2.0L);
    ASSERT_TRUE(PanPreview(l, -100, 0));  // towards the right edge: source 250..349
    EXPECT_EQ(l.source.left, 250);
    // The window 250..349 has its middle at 300. At zoom 4 it is 50 pixels wide, so it starts at
    // 275 to keep that column in the middle.
    TPreviewLayout z = LayoutPreview(l, true, 400, 300, 200, 200, isCustom, 4.0L);
    EXPECT_EQ(z.source.left + z.source.Width() / 2, 300) << "the middle stays at image column 300";
    EXPECT_EQ(z.source.Width(), 50);
    // Zooming out near an edge keeps the view inside the image.
    TPreviewLayout edge = l;
    PanPreview(edge, -1000, -1000);
    // At zoom 1.5 the window is about 133 pixels wide. Re-centring alone would push it past column
    // 399, so it is held against the right and bottom edges.
    TPreviewLayout out = LayoutPreview(edge, true, 400, 300, 200, 200, isCustom, 1.5L);
    EXPECT_EQ(out.source.right, 399);
    EXPECT_EQ(out.source.bottom, 299);
    // A new image is centred whatever the old view was.
    TPreviewLayout fresh = LayoutPreview(edge, false, 400, 300, 200, 200, isCustom, 2.0L);
    EXPECT_EQ(fresh.source.left, 150);
}

TEST(KVPreviewLayout, PanReachesBothEdgesAndStops) {
    struct Case {
        int width;  // image width at zoom 1 in a 100-pixel control: overflow width - 100
    } cases[] = {{300}, {301}, {101}};
    for (const Case& c : cases) {
        TPreviewLayout l = LayoutPreview({}, false, c.width, 50, 100, 100, isNone, 1.0L);
        const int overflow = c.width - 100;
        ASSERT_EQ(l.overflow.x, overflow);
        // A positive pan moves the view towards the left edge, where the pan equals the whole
        // overflow.
        PanPreview(l, 100000, 0);
        EXPECT_EQ(l.source.left, 0) << c.width;
        EXPECT_EQ(l.pan.x, overflow);
        EXPECT_FALSE(PanPreview(l, 1, 0)) << "beyond the edge nothing changes";
        EXPECT_TRUE(PanPreview(l, -100000, 0));
        EXPECT_EQ(l.source.right, c.width - 1) << "the last column is reachable";
        EXPECT_EQ(l.pan.x, 0);
        EXPECT_FALSE(PanPreview(l, -1, 0));
        EXPECT_FALSE(PanPreview(l, 0, 5)) << "no overflow downwards";
    }
}

TEST(KVPreviewLayout, FittedImagesNeverOverflowByRounding) {
    // Sizes whose scale is not exact in binary: control / scale can come out a hair short.
    for (int w : {333, 999, 1001, 4097, 641})
        for (int cw : {100, 97, 333, 211}) {
            for (uint8_t style : {isFit, isShrink, isEnlarge}) {
                // Height w / 2 + 1 makes the last source row w / 2. For 333 in 97 the scale 97/333
                // is inexact in binary, yet the whole image must still be the source.
                TPreviewLayout l = LayoutPreview({}, false, w, w / 2 + 1, cw, cw, style, 1.0L);
                if (style == isEnlarge && w > cw) continue;  // kept at its own size: it may overflow
                EXPECT_EQ(l.overflow, (TPreviewPoint{0, 0})) << w << " in " << cw << " style " << int(style);
                EXPECT_EQ(l.source, (TPreviewRect{0, 0, w - 1, w / 2})) << w << " in " << cw;
            }
        }
}

TEST(KVPreviewLayout, FillStretchesOverTheControl) {
    TPreviewLayout l = LayoutPreview({}, false, 400, 300, 120, 80, isFill, 3.0L);
    EXPECT_EQ(l.source, (TPreviewRect{0, 0, 399, 299}));
    EXPECT_EQ(l.dest, (TPreviewRect{0, 0, 119, 79}));
    EXPECT_FALSE(l.CanPan());
    EXPECT_DOUBLE_EQ(double(l.zoom), 3.0) << "the zoom is left alone";
    // A style value outside the named ones also lays out over the whole control.
    EXPECT_EQ(LayoutPreview({}, false, 400, 300, 120, 80, 9, 1.0L).dest, (TPreviewRect{0, 0, 119, 79}));
}

TEST(KVPreviewLayout, TooSmallToShowIsEmptyAndKeepsTheZoom) {
    struct Case {
        const char* what;
        int w, h, cw, ch;
        uint8_t style;
        long double zoom;
    } cases[] = {
        {"no image", 0, 0, 200, 200, isFit, 1.5L},
        {"zero-width control", 400, 300, 0, 200, isFit, 1.5L},
        {"negative control", 400, 300, -5, -5, isCustom, 1.5L},
        {"fitted below a pixel", 10000, 1, 100, 100, isFit, 1.5L},
        {"zoom zero", 400, 300, 200, 200, isCustom, 0.0L},
        {"zoom far below a pixel", 400, 300, 200, 200, isCustom, 0.0001L},
    };
    for (const Case& c : cases) {
        TPreviewLayout l = LayoutPreview({}, false, c.w, c.h, c.cw, c.ch, c.style, c.zoom);
        EXPECT_TRUE(l.source.Empty()) << c.what;
        EXPECT_TRUE(l.dest.Empty()) << c.what;
        EXPECT_FALSE(l.CanPan()) << c.what;
        // The zoom the caller passed comes back unchanged even when nothing can be shown.
        EXPECT_EQ(double(l.zoom), double(c.zoom)) << c.what;
        EXPECT_FALSE(OnImage(l, 0, 0)) << c.what;
        EXPECT_FALSE(PanPreview(l, 5, 5)) << c.what;
        TPreviewPoint p = ControlToImage(l, 10, 10);  // no division by zero
        (void)p;
    }
}

TEST(KVPreviewLayout, MappingBothWays) {
    TPreviewLayout l = Fit(400, 300, 200, 200);  // half size at (0, 25)
    EXPECT_EQ(ControlToImage(l, 0, 25), (TPreviewPoint{0, 0}));
    // Control (199, 174) maps to 199 / 0.5 = 398 and (174 - 25) / 0.5 = 298, which is the start of
    // the last control pixel rather than image column 399.
    EXPECT_EQ(ControlToImage(l, 199, 174), (TPreviewPoint{398, 298}));
    EXPECT_EQ(ImageToControl(l, 398, 298), (TPreviewPoint{199, 174}));
    EXPECT_TRUE(OnImage(l, 199, 174)) << "the last column and row are on the image";
    EXPECT_FALSE(OnImage(l, 200, 100));
    EXPECT_FALSE(OnImage(l, 100, 24));
    TPreviewLayout z = LayoutPreview(l, true, 400, 300, 200, 200, isCustom, 2.0L);
    EXPECT_EQ(ControlToImage(z, 0, 0), (TPreviewPoint{150, 100}));
    // At zoom 2 from source (150, 100), control 199 lands at 150 + 199 / 2 = 249.5, kept as 249;
    // the same holds for the row.
    EXPECT_EQ(ControlToImage(z, 199, 199), (TPreviewPoint{249, 199}));
}
