// Where the printed image and its file-name line go, by the numbers and on a metafile's device
// context; the print dialog without a printer.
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

TEST(PrintSample, ThePageShowsThePictureWhereEachStylePrintsIt) {
    StartShowImaging();
    auto image = QuadrantImage(200, 100);
    TPrintSample sample(nullptr);
    sample.SetPicture(image.get());
    // An 800 x 1000 page whose name line is 300 x 20.
    sample.SetPage(PrintLayout::TPageMetrics{800, 1000, 300, 20}, "photo.jpg");
    const RECT area{0, 0, 220, 240};
    struct Case {
        uint8_t style;
        bool includeName, overlay;
        int width, height;  // the picture on the page, in page pixels
    };
    const Case cases[] = {
        {isNone, false, false, 200, 100},   {isEnlarge, false, false, 800, 400}, {isShrink, false, false, 200, 100},
        {isFit, false, false, 800, 400},    {isFill, false, false, 800, 1000},   {isFit, true, false, 800, 400},
        {isFill, true, false, 800, 980},    {isFit, true, true, 800, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " name " << c.includeName << " overlay " << c.overlay);
        sample.SetOptions(c.style, c.includeName, c.overlay);
        const auto r = sample.LayoutIn(area);
        // The page keeps its proportions and fills the area's height within the margins.
        const double scale = double(r.page.right - r.page.left) / 800;
        EXPECT_NEAR(r.page.bottom - r.page.top, 1000 * scale, 1.0);
        EXPECT_GT(r.page.bottom - r.page.top, 200);
        const int top = c.includeName && !c.overlay ? 20 : 0;
        EXPECT_EQ(r.image.left, r.page.left);
        EXPECT_NEAR(r.image.top, r.page.top + top * scale, 1.0);
        EXPECT_NEAR(r.image.right - r.image.left, c.width * scale, 1.0);
        EXPECT_NEAR(r.image.bottom - r.image.top, c.height * scale, 1.0);
        EXPECT_EQ(r.drawName, c.includeName);

        DibSurface canvas(area.right, area.bottom);
        sample.DrawOn(canvas.dc(), area);
        const auto at = [&](int x, int y) { return canvas.At(x, y); };
        ExpectQuadrants(at, r.image, r.page);
        // Outside the page the background; on the page below the picture, paper.
        const COLORREF back = GetSysColor(COLOR_APPWORKSPACE);
        EXPECT_EQ(at(1, 1), back);
        if (r.image.bottom + 2 < r.page.bottom - 2) { EXPECT_EQ(at(r.page.left + 3, r.page.bottom - 3), kWhite); }
        if (c.includeName) {
            // The name line, a grey bar at this size, centred at the top of the page.
            const POINT p = Middle(r.name);
            EXPECT_NEAR((r.name.left + r.name.right) / 2.0, (r.page.left + r.page.right) / 2.0, 1.5);
            EXPECT_EQ(r.name.top, r.page.top);
            EXPECT_EQ(at(p.x, p.y), RGB(96, 96, 96));
        }
    }

    // A picture larger than the page at its own size runs off the page, which clips it.
    auto wide = QuadrantImage(2400, 600);
    sample.SetPicture(wide.get());
    sample.SetOptions(isNone, false, false);
    const auto r = sample.LayoutIn(area);
    EXPECT_GT(r.image.right, r.page.right + 20);
    DibSurface canvas(area.right, area.bottom);
    sample.DrawOn(canvas.dc(), area);
    const COLORREF back = GetSysColor(COLOR_APPWORKSPACE);
    EXPECT_EQ(canvas.At(r.page.right + 5, r.page.top + 5), back);
    EXPECT_EQ(canvas.At(r.page.right - 3, r.page.top + 3), kRed);  // the page ends in the left half
}

TEST(PrintDialog, TheSampleFollowsTheChosenOptions) {
    StartShowImaging();
    // A memory context stands in for the printer: its page is the screen's.
    auto previous = PrintJob::SetPrinterSource([] { return CreateCompatibleDC(nullptr); });
    TfrmPrintImage form(nullptr);
    auto image = QuadrantImage(300, 100);
    form.SetPrintImage(*image);
    form.PrintName = "a rather long file name for the line.jpg";
    form.Show();  // the page is asked for as the dialog shows
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(form.imgPrint->Page().width, GetDeviceCaps(screen, HORZRES));
    EXPECT_EQ(form.imgPrint->Page().height, GetDeviceCaps(screen, VERTRES));
    ReleaseDC(nullptr, screen);
    EXPECT_GT(form.imgPrint->Page().textWidth, 0);

    const HWND panel = form.pnlPrint->Handle();
    const RECT area{0, 0, form.imgPrint->Width(), form.imgPrint->Height()};
    auto settled = [&] { return PumpMessagesUntil([&] { return !GetUpdateRect(panel, nullptr, FALSE); }, 5000); };
    std::vector<RECT> places;
    auto check = [&](const std::string& shot) {
        // The change asks for a repaint of the sample, which then shows the page as it will print.
        EXPECT_TRUE(GetUpdateRect(panel, nullptr, FALSE));
        ASSERT_TRUE(settled());
        const auto r = form.imgPrint->LayoutIn(area);
        places.push_back(r.image);
        DibSurface canvas(area.right, area.bottom);
        form.imgPrint->DrawOn(canvas.dc(), area);
        ExpectQuadrants([&](int x, int y) { return canvas.At(x, y); }, r.image, r.page);
        SaveWindowShot(form.Handle(), shot);
    };
    ASSERT_TRUE(settled());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        form.rgStretch->Buttons(i)->SetChecked(true);
        EXPECT_EQ(form.rgStretch->ItemIndex(), i);
        check("print-style-" + std::to_string(i + 1));
    }
    // Original Size is the picture's own size, Fill the whole page; Enlarge and Best Fit agree here.
    const auto page = form.imgPrint->LayoutIn(area).page;
    EXPECT_LT(places[0].right - places[0].left, (page.right - page.left) / 2);
    EXPECT_TRUE(EqualRect(&places[4], &page));
    EXPECT_TRUE(EqualRect(&places[1], &places[3]));

    // The name's line pushes the picture down; over it, the picture goes back to the top.
    form.rgStretch->Buttons(3)->SetChecked(true);
    ASSERT_TRUE(settled());
    form.chkFilename->SetChecked(true);
    check("print-name-line");
    const auto withName = form.imgPrint->LayoutIn(area);
    EXPECT_TRUE(withName.drawName);
    EXPECT_EQ(withName.image.top, withName.name.bottom);
    form.chkOverlay->SetChecked(true);
    check("print-name-overlay");
    EXPECT_EQ(form.imgPrint->LayoutIn(area).image.top, page.top);
    form.Hide();
    PrintJob::SetPrinterSource(std::move(previous));
}
