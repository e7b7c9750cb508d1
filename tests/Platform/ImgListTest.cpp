// Image lists: masked pictures drawn transparently, change links, a list that outlives no link.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/GdiGuards.h"
#include "Platform/ImgList.h"

namespace {

// Reads one pixel from a 32-bit bitmap, where each pixel takes four bytes stored blue, green, red.
// The bytes are swapped into COLORREF order so results compare directly with RGB(). For example, x
// = 3 reads bytes 12 to 14, with red at byte 14. This only holds for bitmaps set to pf32bit.
COLORREF PixelOf(TBitmap& b, int x, int y) {
    auto* row = static_cast<const unsigned char*>(b.ScanLine(y));
    return RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
}

void Fill(TBitmap& b, RECT r, COLORREF c) {
    Gdi::Owned<HBRUSH> brush(CreateSolidBrush(c));
    FillRect(b.DC(), &r, brush.Get());
    // GDI may batch drawing calls, so this flush makes the fill reach the pixel memory before a
    // later ScanLine read.
    GdiFlush();
}

// With 8x8 pictures, the 16x8 strip splits into two pictures. Magenta is the mask colour, so only
// the red square (columns 2 to 5) and the blue square (columns 10 to 13, i.e. 2 to 5 of the second
// picture) are opaque.
TEST(ImageList, AMaskedStripBecomesTransparentPictures) {
    TBitmap strip;
    strip.SetPixelFormat(pf32bit);
    strip.SetSize(16, 8);
    Fill(strip, RECT{0, 0, 16, 8}, RGB(255, 0, 255));
    Fill(strip, RECT{2, 2, 6, 6}, RGB(200, 0, 0));
    Fill(strip, RECT{10, 2, 14, 6}, RGB(0, 0, 200));
    TImageList list(nullptr, 8, 8);
    // The returned 0 is the index of the first picture the strip added.
    EXPECT_EQ(list.AddStripMasked(strip, static_cast<TColor>(RGB(255, 0, 255))), 0);
    EXPECT_EQ(list.Count(), 2);

    TBitmap surface;
    surface.SetPixelFormat(pf32bit);
    surface.SetSize(20, 10);
    Fill(surface, RECT{0, 0, 20, 10}, RGB(10, 200, 30));
    list.Draw(surface.Canvas(), 0, 0, 0);
    // The second picture is drawn at x = 10, so its blue square covers columns 12 to 15 and pixel
    // (13, 3) falls inside it.
    list.Draw(surface.Canvas(), 10, 0, 1);
    list.Draw(surface.Canvas(), 10, 0, 7);  // no such picture: nothing
    GdiFlush();
    EXPECT_EQ(PixelOf(surface, 3, 3), RGB(200, 0, 0));
    EXPECT_EQ(PixelOf(surface, 13, 3), RGB(0, 0, 200));
    // Pixels (0, 0) and (11, 7) lie in masked parts of the pictures, so the green background must
    // show through.
    EXPECT_EQ(PixelOf(surface, 0, 0), RGB(10, 200, 30));
    EXPECT_EQ(PixelOf(surface, 11, 7), RGB(10, 200, 30));

    // A disabled picture shows its shape in the shadow colour.
    Fill(surface, RECT{0, 0, 20, 10}, RGB(10, 200, 30));
    list.Draw(surface.Canvas(), 0, 0, 0, false);
    GdiFlush();
    EXPECT_EQ(PixelOf(surface, 3, 3), GetSysColor(COLOR_BTNSHADOW));
    // The square covers 2 to 5, so (6, 6) can only come from a highlight copy offset one pixel
    // down and right of the shape.
    EXPECT_EQ(PixelOf(surface, 6, 6), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelOf(surface, 0, 0), RGB(10, 200, 30));
}

TEST(ImageList, ChangeLinksHearOfChangesUntilEitherSideGoes) {
    // The link's handler captures this pointer by reference, so the handler must be unhooked
    // before the list goes or it would compare against a dead object.
    auto list = std::make_unique<TImageList>(nullptr, 8, 8);
    int heard = 0;
    auto link = std::make_unique<TChangeLink>();
    link->OnChange = [&](TCustomImageList* sender) {
        EXPECT_EQ(sender, list.get());
        ++heard;
    };
    link->SetSender(list.get());
    TBitmap one;
    one.SetSize(8, 8);
    list->AddMasked(one, clWhite);
    EXPECT_EQ(heard, 1);
    // Changing the picture size drops every picture and sends one more notice, which leaves
    // Delete(0) nothing to remove.
    list->SetSize(16, 16);  // empties the list
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_THROW(list->Delete(0), EInvalidOperation);
    link.reset();  // unhooks itself
    // The link has gone, so Clear must not reach its handler and the count stays at 2.
    list->Clear();
    EXPECT_EQ(heard, 2);

    auto second = std::make_unique<TChangeLink>();
    second->SetSender(list.get());
    list.reset();
    EXPECT_EQ(second->Sender(), nullptr);  // the list let it go
}

}  // namespace
