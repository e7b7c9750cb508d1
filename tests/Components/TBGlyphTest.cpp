/*
 * Tests TButtonGlyph and the drawing helpers beside it by rendering into 32-bit bitmaps and
 * reading pixels back. Strip builds glyph strips in which each cell has one fill colour and a
 * magenta bottom-left pixel. Draw paints one button state over the Back colour, so any pixel still
 * equal to Back was left untouched. The tests cover how many images a strip holds, which cell each
 * state uses, how disabled images are embossed, and how equal-sized glyphs share one global list
 * and its slots.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Components/TBGlyph.h"
#include "Platform/GdiGuards.h"

namespace {

constexpr COLORREF Magenta = RGB(255, 0, 255);
constexpr COLORREF Back = RGB(10, 200, 30);  // the surface glyphs are drawn on in these tests

// GdiFlush makes pending GDI drawing reach the bitmap before ScanLine reads its bytes.
void Fill(TBitmap& b, RECT r, COLORREF c) {
    Gdi::Owned<HBRUSH> brush(CreateSolidBrush(c));
    FillRect(b.DC(), &r, brush.Get());
    GdiFlush();
}

// Valid only for pf32bit bitmaps, whose pixels are four bytes stored blue, green, red; the bytes
// are swapped back into an RGB COLORREF.
COLORREF PixelOf(TBitmap& b, int x, int y) {
    auto* row = static_cast<const unsigned char*>(b.ScanLine(y));
    return RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
}

// A strip of n images of size x size, each filled with its own colour, bottom-left pixel magenta.
std::unique_ptr<TBitmap> Strip(int n, int size, std::initializer_list<COLORREF> colours) {
    // The bitmap is n cells wide whatever the number of colours, and only as many cells as there
    // are colours get filled.
    auto p = std::make_unique<TBitmap>();
    TBitmap& b = *p;
    b.SetPixelFormat(pf32bit);
    b.SetSize(n * size, size);
    int i = 0;
    for (COLORREF c : colours) {
        Fill(b, RECT{i * size, 0, (i + 1) * size, size}, c);
        SetPixelV(b.DC(), i * size, size - 1, Magenta);
        ++i;
    }
    GdiFlush();
    return p;
}

struct Drawn {
    std::unique_ptr<TBitmap> surface = std::make_unique<TBitmap>();
    COLORREF at(int x, int y) { return PixelOf(*surface, x, y); }
};

Drawn Draw(TButtonGlyph& g, int state, int w = 24, int h = 24) {
    Drawn d;
    d.surface->SetPixelFormat(pf32bit);
    d.surface->SetSize(w, h);
    // Filling with Back first makes the glyph's transparent parts read as Back afterwards.
    Fill(*d.surface, RECT{0, 0, w, h}, Back);
    g.DrawStateGlyph(d.surface->DC(), POINT{0, 0}, state);
    GdiFlush();
    return d;
}

TEST(ButtonGlyph, NumGlyphsFollowsTheStripShapeUntilSetExplicitly) {
    struct Case {
        int width, height, expected;
    } cases[] = {{120, 30, 4}, {100, 30, 1}, {210, 30, 1}, {30, 30, 1}, {150, 30, 5}, {0, 0, 1}};
    for (const Case& c : cases) {
        TButtonGlyph g;
        TBitmap b;
        b.SetSize(c.width, c.height);
        g.SetGlyphStrip(b);
        EXPECT_EQ(g.NumGlyphs(), c.expected) << c.width << " x " << c.height;
    }
    TButtonGlyph g;
    TBitmap b;
    b.SetSize(120, 30);
    g.SetGlyphStrip(b);
    g.SetNumGlyphs(2);
    EXPECT_EQ(g.NumGlyphs(), 2);
    // Counts of 0 and 6 both read back as 1.
    g.SetNumGlyphs(0);
    EXPECT_EQ(g.NumGlyphs(), 1);
    g.SetNumGlyphs(6);
    EXPECT_EQ(g.NumGlyphs(), 1);
    TImageList list(nullptr, 16, 16);
    // With an image list as the source, the count stays 1 whatever is set.
    g.SetImages(&list);
    g.SetNumGlyphs(4);
    EXPECT_EQ(g.NumGlyphs(), 1);
}

TEST(ButtonGlyph, StatesWithoutAnImageOfTheirOwnShowTheUpImage) {
    TButtonGlyph g;
    // The cells in order are up, disabled (grey), down and exclusive.
    g.SetGlyphStrip(*Strip(4, 10, {RGB(200, 0, 0), RGB(128, 128, 128), RGB(0, 0, 200), RGB(0, 120, 0)}));
    ASSERT_EQ(g.NumGlyphs(), 4);
    EXPECT_EQ(Draw(g, bsUp).at(5, 5), RGB(200, 0, 0));
    EXPECT_EQ(Draw(g, bsDown).at(5, 5), RGB(0, 0, 200));
    EXPECT_EQ(Draw(g, bsExclusive).at(5, 5), RGB(0, 120, 0));
    EXPECT_EQ(Draw(g, bsMouseIn).at(5, 5), RGB(200, 0, 0));
    // Each image is transparent where it has the colour of its own bottom-left pixel.
    EXPECT_EQ(Draw(g, bsUp).at(0, 9), Back);
    // The mouse-over state shares the up image's slot.
    EXPECT_EQ(g.MakeStateImage(bsMouseIn), g.MakeStateImage(bsUp));
}

TEST(ButtonGlyph, AStripWithItsOwnDisabledImageGetsSystemColoursAndATransparentExtraEdge) {
    // The second cell serves as the strip's own disabled image. A white pixel and a near-black
    // pixel are drawn into it below, on its grey fill.
    auto stripHolder = Strip(2, 10, {RGB(200, 0, 0), RGB(128, 128, 128)});
    TBitmap& strip = *stripHolder;
    SetPixelV(strip.DC(), 10 + 3, 3, RGB(255, 255, 255));
    SetPixelV(strip.DC(), 10 + 4, 4, RGB(7, 7, 7));
    GdiFlush();
    TButtonGlyph g;
    g.SetGlyphStrip(strip);
    ASSERT_EQ(g.NumGlyphs(), 2);
    Drawn d = Draw(g, bsDisabled);
    // White becomes the highlight colour, the grey fill becomes the shadow colour, and other
    // colours are kept.
    EXPECT_EQ(d.at(3, 3), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(d.at(5, 5), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(d.at(4, 4), RGB(7, 7, 7));
    EXPECT_EQ(d.at(0, 9), Back);  // the strip's transparent colour
    EXPECT_EQ(d.at(10, 5), Back);  // the extra column
    EXPECT_EQ(d.at(5, 10), Back);  // the extra row
    ASSERT_NE(g.List(0), nullptr);
    // The 10 x 10 images sit in 11 x 11 cells, and the extra column and row stay transparent.
    EXPECT_EQ(g.List(0)->Width(), 11);
    EXPECT_EQ(g.List(0)->Height(), 11);
}

// Black lines on silver, a dark-blue pixel, a white pixel, magenta at the bottom left.
std::unique_ptr<TBitmap> LinesOnSilver() {
    auto p = std::make_unique<TBitmap>();
    TBitmap& b = *p;
    b.SetPixelFormat(pf32bit);
    b.SetSize(12, 12);
    Fill(b, RECT{0, 0, 12, 12}, RGB(192, 192, 192));
    Fill(b, RECT{2, 2, 10, 3}, RGB(0, 0, 0));
    Fill(b, RECT{2, 6, 10, 7}, RGB(0, 0, 0));
    SetPixelV(b.DC(), 5, 9, RGB(0, 0, 128));
    SetPixelV(b.DC(), 8, 9, RGB(255, 255, 255));
    SetPixelV(b.DC(), 0, 11, Magenta);
    GdiFlush();
    return p;
}

TEST(ButtonGlyph, NewStyleDisabledEmbossesEveryPixelThatIsNotWhiteSilverOrTransparent) {
    TButtonGlyph g;
    g.SetGlyphStrip(*LinesOnSilver());
    ASSERT_EQ(g.NumGlyphs(), 1);
    Drawn d = Draw(g, bsDisabled);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(d.at(2, 2), shadow);
    EXPECT_EQ(d.at(9, 6), shadow);
    EXPECT_EQ(d.at(10, 3), highlight);  // the highlight copy one pixel right and down
    EXPECT_EQ(d.at(3, 3), highlight);
    EXPECT_EQ(d.at(5, 9), shadow);      // dark blue is embossed too
    EXPECT_EQ(d.at(6, 10), highlight);
    EXPECT_EQ(d.at(1, 1), Back);        // silver
    EXPECT_EQ(d.at(8, 9), Back);        // white
    EXPECT_EQ(d.at(0, 11), Back);       // magenta
    // This pixel lies beyond the 12 x 12 image, where the highlight copy of the transparent
    // magenta corner would fall.
    EXPECT_EQ(d.at(12, 12), Back);
}

TEST(ButtonGlyph, OldStyleDisabledEmbossesOnlyPureBlack) {
    TButtonGlyph g;
    g.SetGlyphStrip(*LinesOnSilver());
    g.SetOldDisabledStyle(true);
    Drawn d = Draw(g, bsDisabled);
    EXPECT_EQ(d.at(2, 2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(d.at(3, 3), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(d.at(5, 9), Back);  // the dark-blue pixel disappears
    EXPECT_EQ(d.at(1, 1), Back);
}

TEST(ButtonGlyph, ButtonsOfOneSizeShareAListUntilTheLastGoes) {
    // SharedGlyphCache is global, so the counts below hold only while these are the only glyphs
    // with images. The glyphs are deleted by hand so the test can watch the cache shrink.
    auto* a = new TButtonGlyph;
    auto* b = new TButtonGlyph;
    a->SetGlyphStrip(*Strip(1, 16, {RGB(200, 0, 0)}));
    b->SetGlyphStrip(*Strip(1, 16, {RGB(0, 0, 200)}));
    auto ia = a->MakeStateImage(bsUp);
    auto ib = b->MakeStateImage(bsUp);
    ASSERT_NE(ia.second, -1);
    ASSERT_NE(ib.second, -1);
    // Both 16 x 16 glyphs land in one list, in different slots.
    EXPECT_EQ(a->List(1), b->List(1));
    EXPECT_NE(ia.second, ib.second);
    TGlyphList* shared = a->List(1);
    EXPECT_EQ(shared->UsedCount(), 2);
    delete a;
    ASSERT_NE(SharedGlyphCache(), nullptr);
    EXPECT_EQ(SharedGlyphCache()->ListCount(), 1);
    EXPECT_EQ(shared->UsedCount(), 1);
    // A new button takes the freed slot again.
    auto* c = new TButtonGlyph;
    c->SetGlyphStrip(*Strip(1, 16, {RGB(0, 200, 0)}));
    EXPECT_EQ(c->MakeStateImage(bsUp).second, ia.second);
    delete c;
    delete b;
    // Once the last glyph is gone, the cache itself is gone.
    EXPECT_EQ(SharedGlyphCache(), nullptr);
}

TEST(ButtonGlyph, MissingSourcesDrawNothingAndTakeNoSlot) {
    TButtonGlyph g;
    // With neither a strip nor an image list there is no image, so the slot is -1.
    EXPECT_EQ(g.MakeStateImage(bsUp).second, -1);
    TImageList list(nullptr, 8, 8);
    TBitmap one;
    one.SetSize(8, 8);
    list.AddMasked(one, clWhite);
    g.SetImages(&list);
    EXPECT_EQ(g.MakeStateImage(bsUp).second, -1);  // ImageIndex -1
    g.SetImageIndex(1);
    EXPECT_EQ(g.MakeStateImage(bsUp).second, -1);  // not below the count
    g.SetImageIndex(0);
    EXPECT_NE(g.MakeStateImage(bsUp).second, -1);
    EXPECT_NE(g.MakeStateImage(bsDisabled).second, -1);
}

TEST(ButtonGlyph, MoreImagesThanTheStripIsWideMeansNoImage) {
    TButtonGlyph g;
    TBitmap narrow;
    narrow.SetSize(3, 10);
    g.SetGlyphStrip(narrow);
    g.SetNumGlyphs(5);
    // 3 / 5 rounds down to a glyph width of 0, so nothing can be cut from the strip.
    EXPECT_EQ(g.GlyphSize().cx, 0);
    EXPECT_EQ(g.MakeStateImage(bsUp).second, -1);
    EXPECT_EQ(g.MakeStateImage(bsDisabled).second, -1);
    EXPECT_EQ(g.List(1), nullptr);
}

TEST(ButtonGlyph, ImagesFromAListKeepTheirMask) {
    TImageList list(nullptr, 10, 10);
    auto pic = Strip(1, 10, {RGB(0, 0, 200)});
    // Magenta is the list's mask colour, so the list masks the corner out.
    list.AddMasked(*pic, static_cast<TColor>(Magenta));
    TButtonGlyph g;
    g.SetImages(&list);
    g.SetImageIndex(0);
    Drawn d = Draw(g, bsUp);
    EXPECT_EQ(d.at(5, 5), RGB(0, 0, 200));
    EXPECT_EQ(d.at(0, 9), Back);
    Drawn dis = Draw(g, bsDisabled);
    // A disabled image taken from a list is embossed too, and its masked corner stays transparent.
    EXPECT_EQ(dis.at(5, 5), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(dis.at(0, 9), Back);
    // A change of the list drops the images.
    list.Change();
    EXPECT_EQ(g.List(1), nullptr);
}

TEST(ButtonGlyph, DisabledCaptionAndArrowHaveAHighlightCopyBehind) {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(40, 20);
    Fill(b, RECT{0, 0, 40, 20}, Back);
    DrawDropArrow(b.Canvas(), 0, 0, bsDisabled);
    GdiFlush();
    // The disabled arrow is drawn in the shadow colour with a highlight copy one pixel right and
    // down, for example (6,2) and (7,3).
    EXPECT_EQ(PixelOf(b, 4, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelOf(b, 6, 2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelOf(b, 9, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(b, 7, 3), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(b, 3, 0), Back);

    // Text may be smoothed, so the caption is compared by the area it covers: the disabled one
    // covers the enabled one's area grown by one pixel to the right and down.
    auto inked = [&](int state) {
        Fill(b, RECT{0, 0, 40, 20}, Back);
        DrawButtonCaption(b.Canvas(), "I", RECT{0, 0, 40, 20}, state, false, taCenter);
        GdiFlush();
        // The box starts inverted, so the first inked pixel sets all four edges. If nothing is
        // inked the box stays inverted, which the ASSERT below catches.
        RECT box{40, 20, -1, -1};
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                if (PixelOf(b, x, y) != Back) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    };
    RECT normal = inked(bsUp), disabled = inked(bsDisabled);
    ASSERT_LT(normal.left, normal.right);
    EXPECT_EQ(disabled.left, normal.left);
    EXPECT_EQ(disabled.top, normal.top);
    EXPECT_EQ(disabled.right, normal.right + 1);
    EXPECT_EQ(disabled.bottom, normal.bottom + 1);
}

TEST(ButtonGlyph, TheExclusivePatternIsACheckerboardStartingWithHighlight) {
    // The same brush comes back while the system colours stay unchanged.
    HBRUSH brush = ExclusivePatternBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(ExclusivePatternBrush(), brush);  // kept while the colours stay
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(8, 8);
    RECT all{0, 0, 8, 8};
    FillRect(b.DC(), &all, brush);
    GdiFlush();
    // Pixels with an even x + y get the highlight colour, odd ones the face colour.
    EXPECT_EQ(PixelOf(b, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(b, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(b, 1, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelOf(b, 0, 1), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
