// Where the printed image and its file-name line go, by the numbers and on a metafile's device
// context; the print dialog without a printer or an image; the sample picture's placing.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "Imaging/FitGeometry.h"
#include "Show/PrintImage.h"
#include "Show/PrintImageLayout.h"
#include "Show/PrintSample.h"
#include "ShowTestImages.h"
#include "support/DibSurface.h"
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

// Below the name line the picture keeps its own proportions: it moves down by the line, and is
// fitted again into what is left when it would run off the page. Taking the line's height from the
// picture's own rectangle instead would squash it (a small picture at its own size to a fraction
// of its height, one lower than the line upside down).
TEST(PrintLayout, EveryStyleWithAndWithoutTheNameLine) {
    // A 1000 x 800 page, a name line 300 wide and 50 high.
    const Expect cases[] = {
        {isNone, 200, 100, false, false, {0, 0, 199, 99}},
        {isNone, 200, 100, true, false, {0, 50, 199, 149}},
        {isNone, 200, 30, true, false, {0, 50, 199, 79}},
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
        // A strip far wider than the page keeps one row, not none: a page with nothing on it
        // would pass for a printed picture.
        {isFit, 5000, 2, false, false, {0, 0, 999, 0}},
        {isShrink, 5000, 2, true, false, {0, 50, 999, 50}},
        {isFit, 2, 5000, false, false, {0, 0, 0, 799}},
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
            EXPECT_TRUE(layout.imageDrawn);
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

// A device that takes no picture (a printer gone from under the job, a driver refusing the
// bitmap) leaves the page blank: the page says so, so that the job is not finished as printed.
TEST(PrintLayout, APictureTheDeviceDoesNotTakeIsNotDrawn) {
    StartShowImaging();
    auto image = QuadrantImage(60, 120);
    HDC gone = CreateCompatibleDC(nullptr);
    ASSERT_NE(gone, nullptr);
    DeleteDC(gone);
    EXPECT_FALSE(PrintLayout::DrawPage(gone, *image, "photo.jpg", isFit, true, false).imageDrawn);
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

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The colours at the middles of the picture's four quadrants, where they lie on the page.
void ExpectQuadrants(const std::function<COLORREF(int, int)>& at, const RECT& image, const RECT& page) {
    const int midX = (image.left + image.right) / 2, midY = (image.top + image.bottom) / 2;
    const std::pair<POINT, COLORREF> quadrants[] = {
        {Middle(RECT{image.left, image.top, midX, midY}), kRed},
        {Middle(RECT{midX, image.top, image.right, midY}), kGreen},
        {Middle(RECT{image.left, midY, midX, image.bottom}), kBlue},
        {Middle(RECT{midX, midY, image.right, image.bottom}), kWhite},
    };
    for (const auto& [p, colour] : quadrants)
        if (PtInRect(&page, p)) { EXPECT_EQ(at(p.x, p.y), colour) << p.x << "," << p.y; }
}

}  // namespace

namespace {

bool Bounds(const TControl& c, int left, int top, int width, int height) {
    return c.Left() == left && c.Top() == top && c.Width() == width && c.Height() == height;
}

// Aligned to the panel's client area (inside its bevel).
bool Fills(const TControl& c, const TWinControl& panel) {
    return c.Align() == alClient && c.Left() >= 0 && c.Top() >= 0 && c.Left() + c.Width() <= panel.ClientWidth() &&
           c.Top() + c.Height() <= panel.ClientHeight() && c.Width() >= panel.ClientWidth() - 4 &&
           c.Height() >= panel.ClientHeight() - 4;
}

}  // namespace

TEST(PrintSample, EachPlacingRoutinePutsThePictureInItsContainer) {
    StartShowImaging();
    TfrmPrintImage form(nullptr);
    auto image = QuadrantImage(200, 100);
    form.SetPrintImage(*image);
    form.Show();
    TPanel& panel = *form.pnlPrint;
    TPrintSample& sample = *form.imgPrint;
    const int cw = panel.ClientWidth(), ch = panel.ClientHeight();
    ASSERT_GT(cw, 100);
    PlaceImageFitWidth(panel, sample);
    const int fitted = MulDiv(100, cw, 200);
    EXPECT_TRUE(Bounds(sample, 0, (ch - fitted) / 2, cw, fitted));
    PlaceImageCentered(panel, sample);
    EXPECT_TRUE(Bounds(sample, (cw - 200) / 2, (ch - 100) / 2, 200, 100));
    PlaceImageFill(panel, sample);
    EXPECT_TRUE(Fills(sample, panel));
    // Drawn over its whole rectangle, the quadrants where they belong.
    DibSurface canvas(sample.Width(), sample.Height());
    const RECT area{0, 0, sample.Width(), sample.Height()};
    sample.DrawOn(canvas.dc(), area);
    ExpectQuadrants([&](int x, int y) { return canvas.At(x, y); }, area, area);
    // A picture larger than the panel, at its own size, runs past it on both sides.
    auto wide = QuadrantImage(2400, 600);
    form.SetPrintImage(*wide);
    PlaceImageCentered(panel, sample);
    EXPECT_TRUE(Bounds(sample, (cw - 2400) / 2, (ch - 600) / 2, 2400, 600));
    EXPECT_LT(sample.Left(), 0);
    form.Hide();
}

TEST(PrintDialog, TheSampleIsPlacedByTheChosenStyle) {
    StartShowImaging();
    auto previous = PrintJob::SetPrinterSource([] { return HDC(nullptr); });
    TfrmPrintImage form(nullptr);
    auto image = QuadrantImage(300, 100);
    form.SetPrintImage(*image);
    form.PrintName = "a rather long file name for the line.jpg";
    form.rgStretch->SetItemIndex(0);
    form.Show();
    const int cw = form.pnlPrint->ClientWidth(), ch = form.pnlPrint->ClientHeight();
    const TPrintSample& sample = *form.imgPrint;
    // Original Size at the first show: the picture's own size, centred.
    EXPECT_TRUE(Bounds(sample, (cw - 300) / 2, (ch - 100) / 2, 300, 100));
    const int fitted = MulDiv(100, cw, 300);
    const struct {
        int item;
        int left, top, width, height;  // width 0: fills the panel
    } styles[] = {{1, 0, (ch - fitted) / 2, cw, fitted},
                  {2, 0, (ch - fitted) / 2, cw, fitted},
                  {3, 0, (ch - fitted) / 2, cw, fitted},
                  {4, 0, 0, 0, 0},
                  {0, (cw - 300) / 2, (ch - 100) / 2, 300, 100}};
    for (const auto& s : styles) {
        SCOPED_TRACE(s.item);
        form.rgStretch->Buttons(s.item)->SetChecked(true);
        EXPECT_EQ(form.rgStretch->ItemIndex(), s.item);
        EXPECT_TRUE(s.width ? Bounds(sample, s.left, s.top, s.width, s.height) : Fills(sample, *form.pnlPrint))
            << sample.Left() << "," << sample.Top() << " " << sample.Width() << "x" << sample.Height();
        PumpMessagesUntil([&] { return !GetUpdateRect(form.pnlPrint->Handle(), nullptr, FALSE); }, 5000);
        SaveWindowShot(form.Handle(), "print-style-" + std::to_string(s.item + 1));
        EXPECT_EQ(CutOffControls(form.Handle()), std::vector<std::string>{});
    }
    // The name options leave the sample where it is.
    form.chkFilename->SetChecked(true);
    form.chkOverlay->SetChecked(true);
    EXPECT_TRUE(Bounds(sample, (cw - 300) / 2, (ch - 100) / 2, 300, 100));
    form.Hide();
    PrintJob::SetPrinterSource(std::move(previous));
}

TEST(PrintDialog, PrintWithoutAnImageClosesWithOKAndPrintsNothing) {
    StartShowImaging();
    int asked = 0;
    auto previous = PrintJob::SetPrinterSource([&] {
        ++asked;
        return HDC(nullptr);
    });
    Boxes().shown.clear();
    TfrmPrintImage form(nullptr);
    form.PrintName = "gone.jpg";
    form.btnPrint->Click();
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Boxes().shown.empty());
    PrintJob::SetPrinterSource(std::move(previous));
}
