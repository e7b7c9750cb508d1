// Where the printed image and its file-name line go, by the numbers and on a metafile's device
// context; the print dialog without a printer.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "Imaging/FitGeometry.h"
#include "Show/PrintImage.h"
#include "Show/PrintImageLayout.h"
#include "ShowTestImages.h"
#include "support/TestSupport.h"

namespace {

struct Expect {
    uint8_t style;
    int imageWidth, imageHeight;
    bool includeName, overlay;
    RECT image;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(PrintLayout, EveryStyleWithAndWithoutTheNameLine) {
    // A 1000 x 800 page, a name line 300 wide and 50 high.
    const Expect cases[] = {
        {isNone, 200, 100, false, false, {0, 0, 199, 99}},
        {isNone, 200, 100, true, false, {0, 50, 199, 149}},
        {isNone, 3000, 2000, true, false, {0, 50, 2999, 2049}},  // own size, clipped by the page
        {isEnlarge, 200, 100, false, false, {0, 0, 999, 499}},
        {isEnlarge, 200, 100, true, false, {0, 50, 999, 549}},
        {isShrink, 200, 100, true, false, {0, 50, 199, 149}},
        {isShrink, 2000, 1000, false, false, {0, 0, 999, 499}},
        {isFit, 200, 100, false, false, {0, 0, 999, 499}},
        {isFit, 100, 200, false, false, {0, 0, 399, 799}},
        // A tall picture below the name line is fitted again into what is left, not squashed.
        {isFit, 100, 200, true, false, {0, 50, 374, 799}},
        {isFit, 100, 200, true, true, {0, 0, 399, 799}},
        {isFill, 200, 100, false, false, {0, 0, 999, 799}},  // fill stretches to the page
        {isFill, 200, 100, true, false, {0, 50, 999, 799}},
    };
    for (const Expect& c : cases) {
        const auto layout = PrintLayout::Compute(c.style, c.imageWidth, c.imageHeight, 1000, 800, c.includeName,
                                                 c.overlay, 300, 50);
        EXPECT_TRUE(SameRect(layout.image, c.image))
            << int(c.style) << " " << c.imageWidth << "x" << c.imageHeight << " name " << c.includeName << " overlay "
            << c.overlay << ": " << layout.image.left << "," << layout.image.top << "," << layout.image.right << ","
            << layout.image.bottom;
        EXPECT_EQ(layout.drawName, c.includeName);
        EXPECT_EQ(layout.name.x, 350);
        EXPECT_EQ(layout.name.y, 0);
    }
}

namespace {

struct Recorded {
    std::vector<RECT> images;
    std::vector<POINT> texts;
    int fontHeight = 0;
};

int CALLBACK Record(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM data) {
    auto& out = *reinterpret_cast<Recorded*>(data);
    if (r->iType == EMR_STRETCHDIBITS) {
        auto* s = reinterpret_cast<const EMRSTRETCHDIBITS*>(r);
        out.images.push_back(RECT{s->xDest, s->yDest, s->xDest + s->cxDest - 1, s->yDest + s->cyDest - 1});
    } else if (r->iType == EMR_EXTTEXTOUTW) {
        auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(r);
        out.texts.push_back(POINT{t->emrtext.ptlReference.x, t->emrtext.ptlReference.y});
    } else if (r->iType == EMR_EXTCREATEFONTINDIRECTW) {
        auto* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(r);
        out.fontHeight = f->elfw.elfLogFont.lfHeight;
    }
    return 1;
}

}  // namespace

TEST(PrintLayout, PagesDrawnOnAMetafile) {
    StartShowImaging();
    auto image = QuadrantImage(60, 120);
    for (uint8_t style = isNone; style <= isFill; ++style)
        for (int mode = 0; mode < 3; ++mode) {  // no name, name below, name over the image
            const bool includeName = mode > 0, overlay = mode == 2;
            HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(dc, nullptr);
            const auto layout = PrintLayout::DrawPage(dc, *image, "photo.jpg", style, includeName, overlay);
            const int pageHeight = GetDeviceCaps(dc, VERTRES), dpi = GetDeviceCaps(dc, LOGPIXELSY);
            HENHMETAFILE mf = CloseEnhMetaFile(dc);
            Recorded rec;
            EnumEnhMetaFile(nullptr, mf, Record, &rec, nullptr);
            DeleteEnhMetaFile(mf);
            SCOPED_TRACE(testing::Message() << "style " << int(style) << " mode " << mode);
            ASSERT_EQ(rec.images.size(), 1u);
            EXPECT_TRUE(SameRect(rec.images[0], layout.image));
            EXPECT_EQ(rec.texts.size(), includeName ? 1u : 0u);
            EXPECT_EQ(rec.fontHeight, -MulDiv(10, dpi, 72));
            if (mode == 1) {
                EXPECT_GT(layout.image.top, 0);  // one text line down
                if (style != isNone) {
                    EXPECT_LE(layout.image.bottom, pageHeight - 1);
                }
                if (style != isFill) {
                    // Proportions kept: 60 x 120 stays twice as high as wide (within a pixel).
                    const int w = RectWidthIncl(layout.image), h = RectHeightIncl(layout.image);
                    EXPECT_NEAR(h, 2 * w, 2);
                }
            } else {
                EXPECT_EQ(layout.image.top, 0);
            }
        }
}

TEST(PrintDialog, WithoutAPrinterItSaysSoAndPrintsNothing) {
    StartShowImaging();
    auto previous = PrintJob::SetPrinterSource([] { return HDC(nullptr); });
    Boxes().shown.clear();
    TfrmPrintImage form(nullptr);
    auto image = QuadrantImage(8, 8);
    form.SetPrintImage(*image);
    form.PrintName = "photo.jpg";
    EXPECT_FALSE(PrintJob::HasPrinter());
    EXPECT_FALSE(form.DoPrint());
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, PrintJob::kNoPrinterMessage);
    PrintJob::SetPrinterSource(std::move(previous));
}

TEST(PrintDialog, PrintsFromItsOwnCopy) {
    StartShowImaging();
    auto image = QuadrantImage(8, 8);
    TfrmPrintImage form(nullptr);
    form.SetPrintImage(*image);
    image.reset();  // the opener's picture goes; the dialog's copy stays
    ASSERT_NE(form.PrintImage(), nullptr);
    EXPECT_EQ(form.PrintImage()->Width(), 8);
    EXPECT_EQ(form.rgStretch->ItemIndex(), 3);
}
