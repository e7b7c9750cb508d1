// Colours, fonts and DIB bitmaps with their canvas.
#include <gtest/gtest.h>

#include "Platform/Graphics.h"

namespace {

TEST(Graphics, ColorToRGBResolvesSystemColours) {
    // System colours carry the high bit plus the system colour index: 8 for window text and 15 for
    // the button face.
    EXPECT_EQ(clWindowText, static_cast<TColor>(0x80000008u));
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0x8000000Fu));
    // ColorToRGB looks up system colours through GetSysColor and passes plain RGB values through
    // unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clHighlight), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
    EXPECT_EQ(ColorToRGB(RGBColor(1, 2, 3)), RGB(1, 2, 3));
}

TEST(Graphics, FontSizeInPointsAndHandleRemadeOnChange) {
    TFont font;
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    EXPECT_EQ(font.Size(), 8);
    // Height is the negative pixel height for the point size. At 96 pixels per inch, -MulDiv(8,
    // 96, 72) is -11.
    EXPECT_EQ(font.Height(), -MulDiv(8, ScreenPixelsPerInch(), 72));
    int changes = 0;
    HFONT seenByListener = nullptr;
    // The listener reads Handle inside OnChange. This checks that the new handle is already
    // available when the event fires.
    font.OnChange = [&](TGraphicsObject*) {
        ++changes;
        seenByListener = font.Handle();
    };
    HFONT first = font.Handle();
    font.SetStyle(fsBold | fsItalic);
    EXPECT_EQ(changes, 1);
    EXPECT_NE(seenByListener, nullptr);
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(font.Handle(), sizeof(lf), &lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    // The handle the listener received is the one kept, so a style change makes one handle, not a
    // second on the next read.
    EXPECT_EQ(font.Handle(), seenByListener);
    (void)first;
    font.SetColor(clRed);  // the colour is not part of the handle
    EXPECT_EQ(font.Handle(), seenByListener);
    // The colour change still fires OnChange, even though the handle stays the same.
    EXPECT_EQ(changes, 2);
}

// A 24-bit DIB stores each pixel's bytes in the order blue, green, red.
struct Pixel {
    unsigned char b, g, r;
};

TEST(Graphics, BitmapCanvasDrawsIntoTheScanLines) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(10, 4);
    EXPECT_EQ(bmp.BytesPerLine(), 32);  // 30 bytes rounded up to whole 32-bit words
    bmp.Canvas().Brush().SetColor(clRed);
    RECT topRow{0, 0, 10, 1};
    bmp.Canvas().FillRect(topRow);
    auto* row0 = static_cast<Pixel*>(bmp.ScanLine(0));
    auto* row1 = static_cast<Pixel*>(bmp.ScanLine(1));
    EXPECT_EQ(row0[3].r, 255);
    EXPECT_EQ(row0[3].b, 0);
    EXPECT_EQ(row1[3].r, 255);  // new bitmaps are white
    EXPECT_EQ(row1[3].b, 255);
    // Scan lines exist only for rows 0 to 3 of the four-row bitmap.
    EXPECT_THROW(bmp.ScanLine(4), EInvalidOperation);

    // Growing keeps the picture; drawing one bitmap on another copies it.
    bmp.SetSize(20, 8);
    // After growing to 20 by 8, pixel 9 of the top row is still red: its green byte is 0.
    EXPECT_EQ(static_cast<Pixel*>(bmp.ScanLine(0))[9].g, 0);
    TBitmap copy;
    copy.SetSize(20, 8);
    copy.Canvas().Draw(0, 0, bmp);
    EXPECT_EQ(copy.Canvas().Pixel(5, 0), static_cast<TColor>(RGB(255, 0, 0)));
    // Row 5 lies in the area added by growing the bitmap, and it reads white in the copy.
    EXPECT_EQ(copy.Canvas().Pixel(5, 5), static_cast<TColor>(RGB(255, 255, 255)));
}

TEST(Graphics, CanvasTextAndLines) {
    TBitmap bmp;
    bmp.SetSize(100, 40);
    TCanvas& c = bmp.Canvas();
    EXPECT_GT(c.TextWidth("Glimmora"), c.TextWidth("G"));
    EXPECT_GT(c.TextHeight("G"), 0);
    c.Pen().SetColor(clBlue);
    c.MoveTo(0, 20);
    c.LineTo(50, 20);
    // After LineTo, the pen rests at the line's end point.
    EXPECT_EQ(c.PenPos().x, 50);
    EXPECT_EQ(c.Pixel(10, 20), static_cast<TColor>(RGB(0, 0, 255)));
    c.Font().SetColor(clBlack);
    c.TextOut(60, 2, "Ab");
    bool inked = false;
    // The glyphs' exact position is unknown, so a 20 by 16 area from the text origin is searched
    // for any black pixel.
    for (int x = 60; x < 80 && !inked; ++x)
        for (int y = 2; y < 18 && !inked; ++y) inked = c.Pixel(x, y) == 0;
    EXPECT_TRUE(inked);
}

TEST(Graphics, BitmapsFromHandlesAndResources) {
    TBitmap bmp;
    // A resource name the module does not contain throws.
    EXPECT_THROW(bmp.LoadFromResourceName(GetModuleHandleW(nullptr), "NO SUCH BITMAP"), EInvalidOperation);
    // A device bitmap drawn red, taken over as a DIB of the bitmap's format.
    HDC screen = GetDC(nullptr);
    // A device bitmap compatible with the screen is filled red. It is then taken out of its DC, so
    // AssignHandle can read it.
    HBITMAP device = CreateCompatibleBitmap(screen, 6, 3);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, device);
    RECT all{0, 0, 6, 3};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    bmp.SetPixelFormat(pf24bit);
    bmp.AssignHandle(device);
    // The bitmap keeps its size and pixels after the device bitmap is deleted, as the following
    // checks show.
    DeleteObject(device);
    EXPECT_EQ(bmp.Width(), 6);
    EXPECT_EQ(bmp.Height(), 3);
    // Row 2 is the last row, and pixel 5 is its last pixel: the bottom-right corner is red.
    EXPECT_EQ(static_cast<Pixel*>(bmp.ScanLine(2))[5].r, 255);
    // Changing the pixel format keeps the picture.
    bmp.SetPixelFormat(pf32bit);
    EXPECT_EQ(bmp.BitsPerPixel(), 32);
    // In 32-bit rows each pixel takes 4 bytes, so byte 4*3+2 is the red byte of pixel 3.
    EXPECT_EQ(static_cast<unsigned char*>(bmp.ScanLine(1))[4 * 3 + 2], 255);
    TBitmap copy;
    copy.Assign(bmp);
    // Assign carries over both the pixel format and the picture.
    EXPECT_EQ(copy.PixelFormat(), pf32bit);
    EXPECT_EQ(copy.Canvas().Pixel(0, 0), static_cast<TColor>(RGB(255, 0, 0)));
}

}  // namespace
