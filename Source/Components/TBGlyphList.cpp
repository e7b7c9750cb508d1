// The shared image lists of button glyphs, one per image size, and the held-down pattern.
#include <algorithm>

#include "Components/TBGlyph.h"
#include "Components/TBGlyphMasks.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

using namespace GlyphMasks;

// ---- TGlyphList ---------------------------------------------------------------------

TGlyphList::TGlyphList(int width, int height) : TCustomImageList(nullptr, width, height) {}

// Reuses the lowest free slot, so with slots {taken, free, taken} it returns 1. Otherwise it grows
// the platform list by one image at its current image count. The slot is marked taken and counted
// only after growth succeeded.
int TGlyphList::TakeSlot() {
    auto it = std::find(slots_.begin(), slots_.end(), false);
    int slot;
    if (it != slots_.end()) {
        slot = static_cast<int>(it - slots_.begin());
    } else {
        HIMAGELIST h = Handle();
        slot = ImageList_GetImageCount(h);
        if (!ImageList_SetImageCount(h, static_cast<UINT>(slot + 1))) throw EInvalidOperation("Unable to Replace Image");
        slots_.resize(static_cast<size_t>(slot) + 1, false);
    }
    slots_[static_cast<size_t>(slot)] = true;
    ++used_;
    return slot;
}

// Out-of-range or already free slots are ignored, so used_ drops only once per taken slot. The
// picture stays in the list.
void TGlyphList::FreeSlot(int slot) {
    if (slot < 0 || slot >= static_cast<int>(slots_.size()) || !slots_[static_cast<size_t>(slot)]) return;
    slots_[static_cast<size_t>(slot)] = false;
    --used_;
}

// The slot is taken first so the replace has a target. If the replace fails, the slot is handed
// back so UsedCount doesn't count a slot with no image.
int TGlyphList::AddImage(TBitmap& image, HBITMAP mask) {
    int slot = TakeSlot();
    Gdi::Owned<HBITMAP> copy(CreateDetachedCopy(image));
    if (!ImageList_Replace(Handle(), slot, copy.Get(), mask)) {
        FreeSlot(slot);
        throw EInvalidOperation("Unable to Replace Image");
    }
    Change();
    return slot;
}

int TGlyphList::AddMaskedImage(TBitmap& image, COLORREF maskColor) {
    int slot = TakeSlot();
    // Everything after TakeSlot sits in the try, so a failed size check, mask creation or replace
    // returns the slot before the exception goes on.
    try {
        // Only the top-left Width() x Height() pixels are used. A larger image is cropped and a
        // smaller one is refused.
        if (image.Width() < Width() || image.Height() < Height()) throw EInvalidOperation("Invalid image size");
        // What the platform's masked add stores: a mask set where the picture has the mask
        // colour, and the picture black there.
        const int w = Width(), h = Height();
        std::vector<COLORREF> px = ReadPixels(image);
        std::vector<bool> bits(static_cast<size_t>(w) * h, false);
        TBitmap picture;
        picture.SetPixelFormat(pf32bit);
        picture.SetSize(w, h);
        for (int y = 0; y < h; ++y) {
            auto* out = static_cast<unsigned char*>(picture.ScanLine(y));
            for (int x = 0; x < w; ++x) {
                // Rows are indexed by the source image's width because px holds the whole image.
                // For example, a 20-wide image and a 16-wide list put pixel (3, 2) at 43.
                COLORREF c = px[static_cast<size_t>(y) * image.Width() + x];
                // Only an exact colour match is transparent. Near colours stay opaque.
                bool clear = c == maskColor;
                bits[static_cast<size_t>(y) * w + x] = clear;
                out[x * 4] = clear ? 0 : GetBValue(c);
                out[x * 4 + 1] = clear ? 0 : GetGValue(c);
                out[x * 4 + 2] = clear ? 0 : GetRValue(c);
                out[x * 4 + 3] = 0;
            }
        }
        Gdi::Owned<HBITMAP> mask(MonoFromBits(bits, w, h));
        Gdi::Owned<HBITMAP> copy(CreateDetachedCopy(picture));
        if (!ImageList_Replace(Handle(), slot, copy.Get(), mask.Get())) throw EInvalidOperation("Unable to Replace Image");
    } catch (...) {
        FreeSlot(slot);
        throw;
    }
    Change();
    return slot;
}

// ---- TGlyphCache --------------------------------------------------------------------

TGlyphCache::~TGlyphCache() {
    for (TGlyphList* l : lists_) delete l;
}

// A list is reused only on an exact width and height match, searching from the newest list;
// otherwise a new list is created and owned here.
TGlyphList* TGlyphCache::ListForSize(int width, int height) {
    for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if ((*it)->Width() == width && (*it)->Height() == height) return *it;
    lists_.push_back(new TGlyphList(width, height));
    return lists_.back();
}

// Null lists, lists still holding taken slots and lists not owned by this cache are left alone.
void TGlyphCache::GiveBack(TGlyphList* list) {
    if (!list || list->UsedCount() != 0) return;
    auto it = std::find(lists_.begin(), lists_.end(), list);
    if (it == lists_.end()) return;
    lists_.erase(it);
    delete list;
}

TGlyphCache* SharedGlyphCache() { return Cache(); }

HBRUSH ExclusivePatternBrush() {
    static HBRUSH brush = nullptr;
    static COLORREF face = CLR_INVALID, highlight = CLR_INVALID;
    // The colours are read on every call so a change of system colours is noticed. The old brush
    // is deleted only after a new one exists.
    COLORREF f = GetSysColor(COLOR_BTNFACE), h = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (brush && f == face && h == highlight) return brush;
    face = f;
    highlight = h;
    TBitmap pattern;
    pattern.SetSize(8, 8);
    FillBitmap(pattern, f);
    // Highlight goes where x and y have the same parity, such as (0,0), (1,1) and (2,0), giving 32
    // highlight pixels and 32 face pixels.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x % 2) == (y % 2)) SetPixelV(pattern.DC(), x, y, h);
    // Flushes the pixel writes so CopyImage sees the finished pattern. If the copy fails, the
    // pattern bitmap itself is used for the brush.
    GdiFlush();
    Gdi::Owned<HBITMAP> ddb(static_cast<HBITMAP>(CopyImage(pattern.Handle(), IMAGE_BITMAP, 8, 8, 0)));
    HBRUSH fresh = CreatePatternBrush(ddb ? ddb.Get() : pattern.Handle());
    if (!fresh) throw EOutOfResources("Cannot create the pattern brush");
    if (brush) DeleteObject(brush);
    brush = fresh;
    return brush;
}
