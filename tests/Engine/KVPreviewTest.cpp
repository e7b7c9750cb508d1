// The preview control painted onto a memory DC and sampled, with its image ownership, zoom,
// pan and selection.
#include <gtest/gtest.h>

#include <windows.h>

#include "Engine/KVPreview.h"
#include "Imaging/ImgLib.h"
#include "Imaging/PcxCodec.h"
#include "KVMetaTestSupport.h"
#include "Platform/Forms.h"
#include "Platform/GdiGuards.h"
#include "support/DibSurface.h"

namespace {

// Four quadrants as the image shows them: red, green over blue, white (memory rows bottom-up).
uint32_t Quadrant(int x, int y, int w, int h) {
    // Rows are bottom-up, so y at or above h / 2 is the upper half as shown; for a 40x20 image,
    // rows 10..19 are the top.
    const bool top = y >= h / 2, left = x < w / 2;
    if (top) return left ? 0xFF0000u : 0x00FF00u;
    return left ? 0x0000FFu : 0xFFFFFFu;
}
// Fixed-size adapters, because MakeBmpFile takes a plain function of (x, y) that cannot carry the
// size.
uint32_t Quad40x20(int x, int y) { return Quadrant(x, y, 40, 20); }
uint32_t Quad40x40(int x, int y) { return Quadrant(x, y, 40, 40); }

std::unique_ptr<TKVImage> Picture(int w, int h, uint32_t (*pixel)(int, int)) {
    std::vector<uint8_t> bmp = MakeBmpFile(w, h, pixel);
    auto image = std::make_unique<TKVImage>();
    // The image is decoded from the bytes of a .bmp file. The load's result is not checked here;
    // the pixel samples in the tests show whether it worked.
    image->LoadFromMemory(bmp.data(), bmp.size(), "picture.bmp");
    return image;
}

// RGB puts red in the low byte. kGrey is the background colour the tests set.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128);

using Surface = DibSurface;

class KVPreviewTest : public ::testing::Test {
protected:
    // Every preview test needs the imaging library running; a failure here skips the test.
    void SetUp() override { ASSERT_EQ(ImgInit(), 1); }
};

}  // namespace

TEST_F(KVPreviewTest, PaintsTheFittedImageOverItsBackgroundInEveryQuality) {
    for (TPreviewQuality q : {pqNone, pqLow, pqHigh}) {
        SCOPED_TRACE(int(q));
        // The expected dest implies a 100x100 control: 40x20 scaled by 2.5 is 100x50, with (100 -
        // 50) / 2 = 25 rows above.
        TKVPreview preview(nullptr);
        preview.SetColor(TColor(kGrey));
        preview.SetQuality(q);
        preview.SetImage(Picture(40, 20, Quad40x20));
        // Only pqLow and pqHigh keep a scaled display copy; with pqNone the image itself is drawn.
        EXPECT_EQ(preview.HasDisplayCopy(), q != pqNone);
        EXPECT_EQ(preview.Layout().dest, (TPreviewRect{0, 25, 99, 74}));
        Surface s(100, 100);
        preview.PaintTo(s.dc());
        EXPECT_EQ(s.At(10, 30), kRed);
        EXPECT_EQ(s.At(90, 30), kGreen);
        EXPECT_EQ(s.At(10, 70), kBlue);
        EXPECT_EQ(s.At(90, 70), kWhite);
        EXPECT_EQ(s.At(50, 5), kGrey);
        // The image covers rows 25..74, so row 24 is the last background row above it and row 75
        // the first below it.
        EXPECT_EQ(s.At(50, 24), kGrey);
        EXPECT_EQ(s.At(50, 95), kGrey);
        EXPECT_EQ(s.At(50, 75), kGrey);
    }
}

TEST_F(KVPreviewTest, ZoomedViewPansToEachCorner) {
    TKVPreview preview(nullptr);
    preview.SetImage(Picture(40, 40, Quad40x40));
    preview.SetZoom(5.0L);  // 20 image pixels across: one quadrant
    // Setting a zoom switches the style to isCustom.
    EXPECT_EQ(preview.Stretch(), isCustom);
    ASSERT_TRUE(preview.CanPan());
    Surface s(100, 100);
    // A large positive pan stops at the top-left edge, so source.left is 0 rather than beyond it.
    preview.Pan(1000, 1000);  // to the top-left corner
    EXPECT_EQ(preview.Layout().source.left, 0);
    preview.PaintTo(s.dc());
    EXPECT_EQ(s.At(5, 5), kRed);
    EXPECT_EQ(s.At(95, 95), kRed) << "a quarter of the image fills the control";
    // A large negative pan stops at the bottom-right, and the last column and row, 39, are
    // reachable.
    preview.Pan(-1000, -1000);  // to the bottom-right corner
    EXPECT_EQ(preview.Layout().source.right, 39);
    EXPECT_EQ(preview.Layout().source.bottom, 39);
    preview.PaintTo(s.dc());
    EXPECT_EQ(s.At(95, 95), kWhite);
    EXPECT_EQ(s.At(5, 5), kWhite);
}

TEST_F(KVPreviewTest, TheImageItHoldsIsLaidOutAgainNotFreed) {
    TKVPreview preview(nullptr);
    std::unique_ptr<TKVImage> owned = Picture(40, 20, Quad40x20);
    TKVImage* image = owned.get();
    preview.SetImage(std::move(owned));
    const int layouts = preview.LayoutCount();
    // Handing back the image the control already owns only lays it out again, counted as one more
    // layout. The object must not be freed.
    preview.SetImage(image);
    EXPECT_EQ(preview.Image(), image);
    EXPECT_EQ(image->Width(), 40) << "still alive";
    EXPECT_EQ(preview.LayoutCount(), layouts + 1);

    // An image is shown by one control only.
    TKVPreview other(nullptr);
    // A second control refuses the image with EImageError, and the refusal leaves both controls as
    // they were.
    try {
        other.SetImage(image);
        ADD_FAILURE();
    } catch (const EImageError& e) {
        EXPECT_EQ(e.Message(), "Image already has a control.");
    }
    EXPECT_EQ(other.Image(), nullptr);
    EXPECT_EQ(preview.Image(), image);
}

TEST_F(KVPreviewTest, ZoomStyleAndQualityLayOutOnlyWhenChanged) {
    TKVPreview preview(nullptr);
    preview.SetImage(Picture(40, 20, Quad40x20));
    int n = preview.LayoutCount();
    preview.SetZoom(3.0L);
    // Setting the same zoom twice lays out only once.
    preview.SetZoom(3.0L);
    EXPECT_EQ(preview.LayoutCount(), n + 1);
    // The style is already isCustom after SetZoom, and a change of quality alone lays nothing out,
    // so the count stays the same.
    preview.SetStretch(isCustom);
    preview.SetQuality(pqHigh);
    EXPECT_EQ(preview.LayoutCount(), n + 1);
    preview.SetStretch(isFit);
    // Fitting 40 pixels into 100 gives 2.5. After SetBounds to 200x100 the fit becomes min(200/40,
    // 100/20) = 5.
    EXPECT_DOUBLE_EQ(double(preview.Zoom()), 2.5);
    EXPECT_EQ(preview.LayoutCount(), n + 2);
    preview.SetBounds(0, 0, 200, 100);
    EXPECT_EQ(preview.LayoutCount(), n + 3) << "a new size lays out";
    EXPECT_DOUBLE_EQ(double(preview.Zoom()), 5.0);
}

TEST_F(KVPreviewTest, NoSizeKeepsTheZoomAndPaintsNothing) {
    TKVPreview preview(nullptr);
    preview.SetImage(Picture(40, 20, Quad40x20));
    const long double zoom = preview.Zoom();
    // With zero size the zoom is kept and nothing is laid out to paint. PaintTo and Pan below must
    // simply return.
    preview.SetBounds(0, 0, 0, 0);
    EXPECT_EQ(double(preview.Zoom()), double(zoom));
    EXPECT_TRUE(preview.Layout().dest.Empty());
    EXPECT_FALSE(preview.HasDisplayCopy());
    EXPECT_FALSE(preview.BeginSelection(POINT{0, 0}));
    Surface s(10, 10);
    preview.PaintTo(s.dc());
    preview.Pan(5, 5);
}

TEST_F(KVPreviewTest, SelectionInImagePixels) {
    TKVPreview preview(nullptr);
    preview.SetImage(Picture(40, 20, Quad40x20));  // 2.5 control pixels per image pixel, at (0, 25)
    // y 10 lies above the image, which starts at row 25.
    EXPECT_FALSE(preview.BeginSelection(POINT{50, 10})) << "above the image";
    // (99, 74) maps to 99 / 2.5 = 39.6, taken as column 39, which is still inside the image.
    EXPECT_TRUE(preview.BeginSelection(POINT{99, 74})) << "the last column and row are part of the image";
    EXPECT_EQ(preview.GetSelection().left, 39);
    ASSERT_TRUE(preview.BeginSelection(POINT{50, 50}));
    // (50, 50) maps to 50 / 2.5 = 20 and (50 - 25) / 2.5 = 10.
    EXPECT_EQ(preview.GetSelection().left, 20);
    EXPECT_EQ(preview.GetSelection().top, 10);
    preview.ExtendSelection(POINT{-30, 500});  // outside: clamped to the image
    const RECT sel = preview.GetSelection();
    EXPECT_EQ(sel.left, 0);
    EXPECT_EQ(sel.top, 10);
    // The anchor column 20 becomes the right edge once the moving point is to its left, and y 500
    // clamps to the last row, 19.
    EXPECT_EQ(sel.right, 20);
    EXPECT_EQ(sel.bottom, 19);
    preview.SetStretch(isNone);
    // All four coordinates are non-negative, so a zero sum means every one of them is zero.
    const RECT cleared = preview.GetSelection();
    EXPECT_EQ(cleared.left + cleared.top + cleared.right + cleared.bottom, 0) << "a layout clears it";
}

TEST_F(KVPreviewTest, WheelReachesItsListener) {
    TKVPreview preview(nullptr);
    int total = 0;
    preview.OnMouseWheel = [&](TObject* sender, TShiftState, int delta, POINT, bool& handled) {
        EXPECT_EQ(sender, &preview);
        total += delta;
        handled = true;
    };
    // The wheel delta travels in the high word of wParam. +120 then -240 must add up to
    // -WHEEL_DELTA, so the sign has to survive the packing.
    preview.Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(10, 10));
    preview.Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), MAKELPARAM(10, 10));
    EXPECT_EQ(total, -WHEEL_DELTA);
}

TEST_F(KVPreviewTest, ItsWindowPaintsTheImageThroughItsCanvas) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 300);
    auto* preview = new TKVPreview(&form);
    // With a parent the control gets a real window handle, and its layout still matches the
    // 100x100 size.
    preview->SetParent(&form);
    preview->SetColor(TColor(kGrey));
    preview->SetImage(Picture(40, 20, Quad40x20));
    preview->HandleNeeded();
    ASSERT_TRUE(preview->HandleAllocated());
    EXPECT_EQ(preview->Layout().dest, (TPreviewRect{0, 25, 99, 74}));
    Surface s(100, 100);
    // Erase paints the background and WM_PRINTCLIENT paints the client area into the memory DC.
    // The image therefore reaches the DC through the window's messages rather than PaintTo.
    preview->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(s.dc()), 0);
    preview->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(s.dc()), PRF_CLIENT);
    EXPECT_EQ(s.At(10, 30), kRed);
    EXPECT_EQ(s.At(90, 70), kWhite);
    EXPECT_EQ(s.At(50, 5), kGrey);
}

TEST_F(KVPreviewTest, PagesOfAMultiPageImageStepRoundWhilePagingIsOn) {
    // Capture-free lambdas convert to the plain function pointer MakeDib24 takes. Each page is a
    // single colour, so one sample tells which page is shown.
    std::vector<uint8_t> red = MakeDib24(20, 20, [](int, int) -> uint32_t { return 0xFF0000; });
    std::vector<uint8_t> blue = MakeDib24(20, 20, [](int, int) -> uint32_t { return 0x0000FF; });
    // Packs both bitmaps as the two pages of one DCX file.
    std::vector<uint8_t> dcx = PcxCodec::WriteDcx({red, blue});
    auto image = std::make_unique<TKVImage>();
    image->LoadFromMemory(dcx.data(), dcx.size(), "pages.dcx");
    ASSERT_EQ(image->PageCount(), 2);
    TKVPreview preview(nullptr);
    preview.SetImage(std::move(image));
    EXPECT_FALSE(preview.PageTimerRunning()) << "off until asked for";
    preview.SetPaging(true);
    EXPECT_TRUE(preview.PageTimerRunning());
    Surface s(100, 100);
    preview.PaintTo(s.dc());
    EXPECT_EQ(s.At(50, 50), kRed);
    // NextPage advances the image's page index, and the timer keeps running across pages.
    preview.NextPage();
    EXPECT_EQ(preview.Image()->Page(), 1);
    EXPECT_TRUE(preview.PageTimerRunning());
    preview.PaintTo(s.dc());
    EXPECT_EQ(s.At(50, 50), kBlue);
    preview.NextPage();
    EXPECT_EQ(preview.Image()->Page(), 0) << "after the last page comes the first";
    preview.SetPaging(false);
    EXPECT_FALSE(preview.PageTimerRunning());

    // A single page never starts the timer.
    preview.SetImage(Picture(40, 20, Quad40x20));
    preview.SetPaging(true);
    // With one page, turning paging on starts no timer, and NextPage stays on page 0.
    EXPECT_FALSE(preview.PageTimerRunning());
    preview.NextPage();
    EXPECT_EQ(preview.Image()->Page(), 0);
}

TEST_F(KVPreviewTest, AFailedDisplayCopyLeavesTheImageToBeDrawnDirectly) {
    TKVPreview preview(nullptr);
    preview.SetBounds(0, 0, 60000, 30000);  // a copy of 5.4 GB: more than a 32-bit process can address
    EXPECT_NO_THROW(preview.SetImage(Picture(40, 20, Quad40x20)));
    // Making the copy fails without an exception escaping. The image is still laid out over the
    // whole control, to be drawn directly.
    EXPECT_FALSE(preview.HasDisplayCopy());
    EXPECT_EQ(preview.Layout().dest, (TPreviewRect{0, 0, 59999, 29999}));
    // Back to a size a copy can be made for.
    preview.SetBounds(0, 0, 100, 100);
    // A new size tries the copy again.
    EXPECT_TRUE(preview.HasDisplayCopy());
}

TEST_F(KVPreviewTest, ADisplayCopyMadeAheadIsUsedOnlyWhileItStillFits) {
    TKVPreview preview(nullptr);
    preview.SetStretch(isFit);
    // Made for the control as it is: taken as it stands, nothing is scaled here, and it paints.
    {
        std::unique_ptr<TKVImage> image = Picture(40, 20, Quad40x20);
        // preview.Fit() describes the control's current size, style and quality, so the copy
        // matches them: 40x20 fitted to 100x100 is 100x50.
        TPreparedDisplay prepared = PrepareDisplay(*image, preview.Fit());
        ASSERT_NE(prepared.copy, nullptr);
        const TKVImage* copy = prepared.copy.get();
        EXPECT_EQ(copy->Width(), 100);
        EXPECT_EQ(copy->Height(), 50);
        preview.SetImage(std::move(image), std::move(prepared));
        // The control made no copy of its own, because the prepared one is used.
        EXPECT_EQ(preview.CopiesMade(), 0);
        EXPECT_TRUE(preview.HasDisplayCopy());
        Surface s(100, 100);
        preview.PaintTo(s.dc());
        EXPECT_EQ(s.At(10, 30), kRed);
        EXPECT_EQ(s.At(90, 70), kWhite);
    }
    // Made for another size, style or quality: the control scales the image itself.
    struct Case {
        const char* name;
        TPreviewFit fit;
    } const cases[] = {{"size", TPreviewFit{60, 60, isFit, 1.0L, pqHigh}},
                       {"style", TPreviewFit{100, 100, isFill, 1.0L, pqHigh}},
                       {"quality", TPreviewFit{100, 100, isFit, 1.0L, pqLow}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = preview.CopiesMade();
        std::unique_ptr<TKVImage> image = Picture(40, 20, Quad40x20);
        TPreparedDisplay prepared = PrepareDisplay(*image, c.fit);
        preview.SetImage(std::move(image), std::move(prepared));
        EXPECT_EQ(preview.CopiesMade(), before + 1);
        // The layout still follows the control, not the prepared fit.
        EXPECT_EQ(preview.Layout().dest, (TPreviewRect{0, 25, 99, 74}));
    }
    // A fit that draws unscaled prepares nothing.
    std::unique_ptr<TKVImage> image = Picture(40, 20, Quad40x20);
    // pqNone and a zero-sized control both draw without a copy.
    EXPECT_EQ(PrepareDisplay(*image, TPreviewFit{100, 100, isFit, 1.0L, pqNone}).copy, nullptr);
    EXPECT_EQ(PrepareDisplay(*image, TPreviewFit{0, 0, isFit, 1.0L, pqHigh}).copy, nullptr);
}
