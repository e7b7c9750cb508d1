// Mask making for button glyphs: exact colour masks read from a strip's pixels, masks by the
// platform's colour-to-monochrome conversion, painting through a mask. Shared by the glyph
// lists and the glyph objects; not for use elsewhere.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

#include "Platform/GdiGuards.h"
#include "Platform/Graphics.h"
#include "Platform/ImgList.h"

class TGlyphCache;

namespace GlyphMasks {

constexpr DWORD ropDSPDxax = 0x00E20746;  // brush where the source is set
constexpr DWORD ropPSDPxax = 0x00B8074A;  // brush where the source is clear
constexpr DWORD ropDSna = 0x00220326;
constexpr COLORREF Placeholder = 0xFFFFFFFF;  // the strip's own bottom-left colour

// The process's glyph cache (none until the first glyph object).
TGlyphCache*& Cache();

// The pixels of a bitmap, top-down, as COLORREF values.
std::vector<COLORREF> ReadPixels(TBitmap& bmp);
// A W x H monochrome bitmap from bits (true: white, transparent).
Gdi::Owned<HBITMAP> MonoFromBits(const std::vector<bool>& bits, int w, int h);
// Set where the W x H rectangle at (sx, 0) of the strip has one of the colours exactly.
Gdi::Owned<HBITMAP> MaskByColoursDIB(TBitmap& strip, int sx, int w, int h, std::initializer_list<COLORREF> colours);
// Set where the source has one of the colours, by the platform's conversion, OR-ed.
Gdi::Owned<HBITMAP> MaskByColoursBlt(HDC source, int sx, int w, int h, std::initializer_list<COLORREF> colours);
// Paints the colour where the mask is set (or, with ropPSDPxax, where it is clear).
void PaintThroughMask(HBITMAP mask, HDC dest, POINT at, int w, int h, COLORREF colour, DWORD rop = ropDSPDxax);
// The mask grown by one column and one row, both set.
Gdi::Owned<HBITMAP> GrowMask(HBITMAP mask, int w, int h);
void FillBitmap(TBitmap& bmp, COLORREF colour);
// The mask of a list's image: the pixels it leaves alone when drawn transparently.
Gdi::Owned<HBITMAP> ImageListMask(TCustomImageList& list, int index, int w, int h);

}  // namespace GlyphMasks
