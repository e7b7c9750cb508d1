#include "Components/TBGlyphMasks.h"

#include <algorithm>

#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

namespace GlyphMasks {

TGlyphCache*& Cache() {
    static TGlyphCache* cache = nullptr;
    return cache;
}

// The pixels of a bitmap, top-down, as COLORREF values.
std::vector<COLORREF> ReadPixels(TBitmap& bmp) {
    const int w = bmp.Width(), h = bmp.Height(), bpp = bmp.BitsPerPixel() / 8;
    std::vector<COLORREF> px(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<const unsigned char*>(bmp.ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row + static_cast<size_t>(x) * bpp;
            px[static_cast<size_t>(y) * w + x] = RGB(p[2], p[1], p[0]);
        }
    }
    return px;
}

// A W x H monochrome bitmap from bits (true: white) packed most significant bit first.
Gdi::Owned<HBITMAP> MonoFromBits(const std::vector<bool>& bits, int w, int h) {
    const int stride = ((w + 31) / 32) * 4;
    std::vector<unsigned char> packed(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bits[static_cast<size_t>(y) * w + x]) packed[static_cast<size_t>(y) * stride + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } bi{};
    bi.h.biSize = sizeof(bi.h);
    bi.h.biWidth = w;
    bi.h.biHeight = -h;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 1;
    bi.h.biCompression = BI_RGB;
    bi.colours[1] = RGBQUAD{255, 255, 255, 0};
    Gdi::Owned<HBITMAP> mono(CreateBitmap(w, h, 1, 1, nullptr));
    if (!mono) throw EOutOfResources("Cannot create a mask bitmap");
    Gdi::MemoryDC dc(nullptr);
    SetDIBits(dc.Get(), mono.Get(), 0, static_cast<UINT>(h), packed.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
    return mono;
}

// The exact mask: a bit is set where the pixel in the W x H rectangle at (sx, 0) of the strip
// equals one of the colours; Placeholder stands for the strip's bottom-left pixel.
Gdi::Owned<HBITMAP> MaskByColoursDIB(TBitmap& strip, int sx, int w, int h, std::initializer_list<COLORREF> colours) {
    const int sw = strip.Width(), sh = strip.Height();
    std::vector<COLORREF> px = ReadPixels(strip);
    std::vector<COLORREF> list(colours);
    for (COLORREF& c : list)
        if (c == Placeholder) c = px.empty() ? 0 : px[static_cast<size_t>(sh - 1) * sw];
    std::vector<bool> bits(static_cast<size_t>(w) * h, false);
    for (int y = 0; y < h && y < sh; ++y)
        for (int x = 0; x < w && sx + x < sw; ++x) {
            COLORREF c = px[static_cast<size_t>(y) * sw + sx + x];
            bits[static_cast<size_t>(y) * w + x] = std::find(list.begin(), list.end(), c) != list.end();
        }
    return MonoFromBits(bits, w, h);
}

// The converted mask: the source's pixels of each colour become set bits, OR-ed together.
Gdi::Owned<HBITMAP> MaskByColoursBlt(HDC source, int sx, int w, int h, std::initializer_list<COLORREF> colours) {
    Gdi::Owned<HBITMAP> mono(CreateBitmap(w, h, 1, 1, nullptr));
    if (!mono) throw EOutOfResources("Cannot create a mask bitmap");
    Gdi::MemoryDC dc(nullptr);
    Gdi::SelectGuard sel(dc.Get(), mono.Get());
    COLORREF oldBk = GetBkColor(source);
    bool first = true;
    for (COLORREF c : colours) {
        SetBkColor(source, c);
        BitBlt(dc.Get(), 0, 0, w, h, source, sx, 0, first ? SRCCOPY : SRCPAINT);
        first = false;
    }
    SetBkColor(source, oldBk);
    return mono;
}

void PaintThroughMask(HBITMAP mask, HDC dest, POINT at, int w, int h, COLORREF colour, DWORD rop) {
    Gdi::Owned<HBRUSH> brush(CreateSolidBrush(colour));
    Gdi::SelectGuard selBrush(dest, brush.Get());
    COLORREF oldText = SetTextColor(dest, RGB(0, 0, 0));
    COLORREF oldBk = SetBkColor(dest, RGB(255, 255, 255));
    {
        Gdi::MemoryDC mdc(nullptr);
        Gdi::SelectGuard sel(mdc.Get(), mask);
        BitBlt(dest, at.x, at.y, w, h, mdc.Get(), 0, 0, rop);
    }
    SetTextColor(dest, oldText);
    SetBkColor(dest, oldBk);
}

// Grows a W x H mask by one column and one row, both set (transparent).
Gdi::Owned<HBITMAP> GrowMask(HBITMAP mask, int w, int h) {
    Gdi::Owned<HBITMAP> grown(CreateBitmap(w + 1, h + 1, 1, 1, nullptr));
    if (!grown) throw EOutOfResources("Cannot create a mask bitmap");
    Gdi::MemoryDC to(nullptr), from(nullptr);
    Gdi::SelectGuard a(to.Get(), grown.Get());
    Gdi::SelectGuard b(from.Get(), mask);
    PatBlt(to.Get(), 0, 0, w + 1, h + 1, WHITENESS);
    BitBlt(to.Get(), 0, 0, w, h, from.Get(), 0, 0, SRCCOPY);
    return grown;
}

void FillBitmap(TBitmap& bmp, COLORREF colour) {
    Gdi::Owned<HBRUSH> brush(CreateSolidBrush(colour));
    RECT all{0, 0, bmp.Width(), bmp.Height()};
    FillRect(bmp.DC(), &all, brush.Get());
    GdiFlush();
}

// The mask of a list's image (set: transparent): the pixels the image leaves alone when drawn
// transparently over black and over white. Reading the list's own mask bitmap would need it
// out of the list's device context.
Gdi::Owned<HBITMAP> ImageListMask(TCustomImageList& list, int index, int w, int h) {
    TBitmap over[2];
    for (int i = 0; i < 2; ++i) {
        over[i].SetPixelFormat(pf32bit);
        over[i].SetSize(w, h);
        FillBitmap(over[i], i == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        list.Draw(over[i].DC(), 0, 0, index, ILD_TRANSPARENT);
    }
    GdiFlush();
    std::vector<COLORREF> dark = ReadPixels(over[0]), light = ReadPixels(over[1]);
    std::vector<bool> bits(dark.size());
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = dark[i] == RGB(0, 0, 0) && light[i] == RGB(255, 255, 255);
    return MonoFromBits(bits, w, h);
}

}  // namespace GlyphMasks
