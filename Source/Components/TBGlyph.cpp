#include "Components/TBGlyph.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

namespace {

constexpr DWORD ropDSPDxax = 0x00E20746;  // brush where the source is set
constexpr DWORD ropPSDPxax = 0x00B8074A;  // brush where the source is clear
constexpr DWORD ropDSna = 0x00220326;
constexpr COLORREF Placeholder = 0xFFFFFFFF;  // the strip's own bottom-left colour

TGlyphCache* cache = nullptr;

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
HBITMAP MonoFromBits(const std::vector<bool>& bits, int w, int h) {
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
    HBITMAP mono = CreateBitmap(w, h, 1, 1, nullptr);
    if (!mono) throw EOutOfResources("Cannot create a mask bitmap");
    Gdi::MemoryDC dc(nullptr);
    SetDIBits(dc.Get(), mono, 0, static_cast<UINT>(h), packed.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
    return mono;
}

// The exact mask: a bit is set where the pixel in the W x H rectangle at (sx, 0) of the strip
// equals one of the colours; Placeholder stands for the strip's bottom-left pixel.
HBITMAP MaskByColoursDIB(TBitmap& strip, int sx, int w, int h, std::initializer_list<COLORREF> colours) {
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
HBITMAP MaskByColoursBlt(HDC source, int sx, int w, int h, std::initializer_list<COLORREF> colours) {
    HBITMAP mono = CreateBitmap(w, h, 1, 1, nullptr);
    if (!mono) throw EOutOfResources("Cannot create a mask bitmap");
    Gdi::MemoryDC dc(nullptr);
    Gdi::SelectGuard sel(dc.Get(), mono);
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

void PaintThroughMask(HBITMAP mask, HDC dest, POINT at, int w, int h, COLORREF colour, DWORD rop = ropDSPDxax) {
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
HBITMAP GrowMask(HBITMAP mask, int w, int h) {
    HBITMAP grown = CreateBitmap(w + 1, h + 1, 1, 1, nullptr);
    if (!grown) throw EOutOfResources("Cannot create a mask bitmap");
    Gdi::MemoryDC to(nullptr), from(nullptr);
    Gdi::SelectGuard a(to.Get(), grown);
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
HBITMAP ImageListMask(TCustomImageList& list, int index, int w, int h) {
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

}  // namespace

// ---- TGlyphList ---------------------------------------------------------------------

TGlyphList::TGlyphList(int width, int height) : TCustomImageList(nullptr, width, height) {}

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

void TGlyphList::FreeSlot(int slot) {
    if (slot < 0 || slot >= static_cast<int>(slots_.size()) || !slots_[static_cast<size_t>(slot)]) return;
    slots_[static_cast<size_t>(slot)] = false;
    --used_;
}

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
    try {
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
                COLORREF c = px[static_cast<size_t>(y) * image.Width() + x];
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

TGlyphList* TGlyphCache::ListForSize(int width, int height) {
    for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if ((*it)->Width() == width && (*it)->Height() == height) return *it;
    lists_.push_back(new TGlyphList(width, height));
    return lists_.back();
}

void TGlyphCache::GiveBack(TGlyphList* list) {
    if (!list || list->UsedCount() != 0) return;
    auto it = std::find(lists_.begin(), lists_.end(), list);
    if (it == lists_.end()) return;
    lists_.erase(it);
    delete list;
}

TGlyphCache* SharedGlyphCache() { return cache; }

// ---- TButtonGlyph -------------------------------------------------------------------

TButtonGlyph::TButtonGlyph() {
    for (auto& entry : slots_) std::fill(std::begin(entry), std::end(entry), -1);
    strip_.SetPixelFormat(pf32bit);
    mask_.SetPixelFormat(pf32bit);
    strip_.OnChange = [this](TObject* s) { StripChanged(s); };
    mask_.OnChange = [this](TObject* s) { StripChanged(s); };
    if (!cache) cache = new TGlyphCache;
}

TButtonGlyph::~TButtonGlyph() {
    strip_.OnChange = nullptr;
    mask_.OnChange = nullptr;
    link_.reset();
    OnChange = nullptr;
    DropStateImages();
    if (cache && cache->IsEmpty()) FreeAndNil(cache);
}

void TButtonGlyph::DropStateImages() {
    for (int k = 0; k < 2; ++k) {
        for (int s = 0; s < ButtonStateCount; ++s) {
            if (slots_[k][s] != -1 && lists_[k]) lists_[k]->FreeSlot(slots_[k][s]);
            slots_[k][s] = -1;
        }
        if (lists_[k] && cache) cache->GiveBack(lists_[k]);
        lists_[k] = nullptr;
    }
}

void TButtonGlyph::DoChange() {
    if (OnChange) OnChange(this);
}

void TButtonGlyph::StripChanged(TObject* sender) {
    if (sender == &strip_ && strip_.Width() >= 1 && strip_.Height() >= 1) {
        auto* row = static_cast<const unsigned char*>(strip_.ScanLine(strip_.Height() - 1));
        transparent_ = RGB(row[2], row[1], row[0]);
    }
    DropStateImages();
    DoChange();
}

void TButtonGlyph::SetGlyphStrip(const TBitmap& bitmap) {
    DropStateImages();
    strip_.OnChange = nullptr;  // the pixels arrive after the size changed
    strip_.SetPixelFormat(pf32bit);
    TBitmap copy;
    copy.SetPixelFormat(pf32bit);
    copy.SetSize(bitmap.Width(), bitmap.Height());
    if (!bitmap.Empty()) {
        BitBlt(copy.DC(), 0, 0, bitmap.Width(), bitmap.Height(), const_cast<TBitmap&>(bitmap).DC(), 0, 0, SRCCOPY);
        GdiFlush();
    }
    strip_.Assign(copy);
    strip_.OnChange = [this](TObject* s) { StripChanged(s); };
    StripChanged(&strip_);
    AutoNumGlyphs();
}

void TButtonGlyph::SetMaskStrip(const TBitmap& bitmap) {
    DropStateImages();
    mask_.OnChange = nullptr;
    mask_.Assign(bitmap);
    mask_.OnChange = [this](TObject* s) { StripChanged(s); };
    StripChanged(&mask_);
}

void TButtonGlyph::AutoNumGlyphs() {
    int n = 1;
    int w = strip_.Width(), h = strip_.Height();
    if (w > 0 && h > 0 && w % h == 0 && w / h <= 5) n = w / h;
    SetNumGlyphs(n);
}

void TButtonGlyph::SetNumGlyphs(int n) {
    DropStateImages();
    numGlyphs_ = (!images_ && n >= 1 && n <= 5) ? n : 1;
    StripChanged(nullptr);
}

void TButtonGlyph::SetOldDisabledStyle(bool v) {
    oldDisabledStyle_ = v;
    DropStateImages();
    DoChange();
}

void TButtonGlyph::SetImages(TCustomImageList* list) {
    if (list == images_) return;
    images_ = list;
    if (list) {
        if (!link_) {
            link_ = std::make_unique<TChangeLink>();
            link_->OnChange = [this](TCustomImageList*) { StripChanged(nullptr); };
        }
        link_->SetSender(list);
    } else {
        link_.reset();
    }
    AutoNumGlyphs();
}

void TButtonGlyph::SetImageIndex(int index) {
    if (index == imageIndex_) return;
    imageIndex_ = index;
    if (images_) StripChanged(nullptr);
}

SIZE TButtonGlyph::GlyphSize() const {
    if (images_) return SIZE{images_->Width(), images_->Height()};
    if (strip_.Width() <= 0 || strip_.Height() <= 0) return SIZE{0, 0};
    int w = strip_.Width() / numGlyphs_;
    if (w < 1) return SIZE{0, 0};
    return SIZE{w, strip_.Height()};
}

std::pair<int, int> TButtonGlyph::MakeStateImage(int state) {
    if (state < 0 || state >= ButtonStateCount) state = bsUp;
    if (state != bsDisabled && state >= numGlyphs_) state = bsUp;
    if (slots_[1][state] != -1) return {1, slots_[1][state]};
    if (slots_[0][state] != -1) return {0, slots_[0][state]};
    int k = state == bsDisabled ? 0 : 1;
    return {k, MakeImage(state)};
}

int TButtonGlyph::MakeImage(int s) {
    if (images_) {
        if (imageIndex_ < 0 || imageIndex_ >= images_->Count()) return -1;
    } else if (strip_.Width() <= 0 || strip_.Height() <= 0) {
        return -1;
    }
    const SIZE size = GlyphSize();
    const int W = size.cx, H = size.cy;
    // A strip narrower than its number of images has no image at all.
    if (W < 1 || H < 1) return -1;
    const bool hasMask = !images_ && mask_.Width() >= 1 && mask_.Height() >= 1;
    const int e = s == bsDisabled ? 1 : 0;
    const int k = s == bsDisabled ? 0 : 1;
    if (!cache) cache = new TGlyphCache;
    if (!lists_[k]) lists_[k] = cache->ListForSize(W + e, H + e);
    TGlyphList* list = lists_[k];

    TBitmap work;
    work.SetPixelFormat(pf32bit);
    work.SetSize(W + e, H + e);
    const int sx = (s < numGlyphs_ ? s : 0) * W;
    Gdi::Owned<HBITMAP> listMask;
    if (images_) listMask.Reset(ImageListMask(*images_, imageIndex_, W, H));

    int slot = -1;
    if (s != bsDisabled) {
        if (images_) {
            FillBitmap(work, RGB(0, 0, 0));
            images_->Draw(work.DC(), 0, 0, imageIndex_, ILD_TRANSPARENT);
            GdiFlush();
            slot = list->AddImage(work, listMask.Get());
        } else {
            BitBlt(work.DC(), 0, 0, W, H, strip_.DC(), sx, 0, SRCCOPY);
            GdiFlush();
            if (hasMask) {
                Gdi::Owned<HBITMAP> mono(MaskByColoursBlt(mask_.DC(), sx, W + e, H + e, {RGB(255, 255, 255)}));
                slot = list->AddImage(work, mono.Get());
            } else {
                auto* row = static_cast<const unsigned char*>(work.ScanLine(H - 1));
                slot = list->AddMaskedImage(work, RGB(row[2], row[1], row[0]));
            }
        }
        slots_[1][s] = slot;
        return slot;
    }

    // The disabled look. The source copy: the strip, or the list's picture.
    TBitmap source;
    source.SetPixelFormat(pf32bit);
    int srcX = sx;
    if (images_) {
        source.SetSize(W, H);
        FillBitmap(source, RGB(0, 0, 0));
        images_->Draw(source.DC(), 0, 0, imageIndex_, ILD_TRANSPARENT);
        srcX = 0;
    } else {
        source.Assign(strip_);
    }
    GdiFlush();
    const COLORREF face = GetSysColor(COLOR_BTNFACE), highlight = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW);

    if (numGlyphs_ >= 2 && !images_) {
        BitBlt(work.DC(), 0, 0, W, H, source.DC(), srcX, 0, SRCCOPY);
        GdiFlush();
        Gdi::Owned<HBITMAP> m1(MaskByColoursDIB(strip_, sx, W, H, {RGB(255, 255, 255)}));
        Gdi::Owned<HBITMAP> m2(MaskByColoursDIB(strip_, sx, W, H, {RGB(128, 128, 128)}));
        PaintThroughMask(m1.Get(), work.DC(), POINT{0, 0}, W, H, highlight);
        PaintThroughMask(m2.Get(), work.DC(), POINT{0, 0}, W, H, shadow);
        Gdi::Owned<HBITMAP> t(hasMask ? MaskByColoursBlt(mask_.DC(), sx, W, H, {RGB(255, 255, 255)})
                                      : MaskByColoursDIB(strip_, sx, W, H, {Placeholder}));
        Gdi::Owned<HBITMAP> grown(GrowMask(t.Get(), W, H));
        GdiFlush();
        slot = list->AddImage(work, grown.Get());
    } else {
        Gdi::Owned<HBITMAP> d;
        if (oldDisabledStyle_) {
            if (images_) {
                TBitmap white;
                white.SetPixelFormat(pf32bit);
                white.SetSize(W, H);
                FillBitmap(white, RGB(255, 255, 255));
                images_->Draw(white.DC(), 0, 0, imageIndex_, ILD_TRANSPARENT);
                d.Reset(MaskByColoursBlt(white.DC(), 0, W, H, {RGB(0, 0, 0)}));
            } else if (hasMask) {
                // Pixels the mask marks transparent turn white first, so only drawn black counts.
                BitBlt(source.DC(), sx, 0, W, H, mask_.DC(), sx, 0, ropDSna);
                BitBlt(source.DC(), sx, 0, W, H, mask_.DC(), sx, 0, SRCPAINT);
                GdiFlush();
                d.Reset(MaskByColoursBlt(source.DC(), sx, W, H, {RGB(0, 0, 0)}));
            } else {
                d.Reset(MaskByColoursDIB(strip_, sx, W, H, {RGB(0, 0, 0)}));
            }
        } else if (images_ || hasMask) {
            d.Reset(images_ ? MaskByColoursBlt(source.DC(), 0, W, H, {RGB(255, 255, 255), RGB(192, 192, 192)})
                            : MaskByColoursDIB(strip_, sx, W, H, {RGB(255, 255, 255), RGB(192, 192, 192)}));
            Gdi::Owned<HBITMAP> extra(images_ ? nullptr : MaskByColoursBlt(mask_.DC(), sx, W, H, {RGB(255, 255, 255)}));
            HBITMAP other = images_ ? listMask.Get() : extra.Get();
            Gdi::MemoryDC to(nullptr), from(nullptr);
            Gdi::SelectGuard a(to.Get(), d.Get());
            Gdi::SelectGuard b(from.Get(), other);
            BitBlt(to.Get(), 0, 0, W, H, from.Get(), 0, 0, SRCPAINT);
        } else {
            d.Reset(MaskByColoursDIB(strip_, sx, W, H, {Placeholder, RGB(255, 255, 255), RGB(192, 192, 192)}));
        }
        const DWORD rop = oldDisabledStyle_ ? ropDSPDxax : ropPSDPxax;
        FillBitmap(work, face);
        PaintThroughMask(d.Get(), work.DC(), POINT{1, 1}, W, H, highlight, rop);
        PaintThroughMask(d.Get(), work.DC(), POINT{0, 0}, W, H, shadow, rop);
        GdiFlush();
        slot = list->AddMaskedImage(work, face);
    }
    slots_[0][bsDisabled] = slot;
    return slot;
}

void TButtonGlyph::DrawStateGlyph(HDC dc, POINT at, int state) {
    auto [k, slot] = MakeStateImage(state);
    if (slot == -1 || !lists_[k]) return;
    ImageList_DrawEx(lists_[k]->Handle(), slot, dc, at.x, at.y, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
}

// ---- caption, arrow, pattern -----------------------------------------------------------

void DrawButtonCaption(TCanvas& canvas, const std::string& caption, RECT bounds, int state, bool wordWrap,
                       TAlignment alignment) {
    unsigned flags = (alignment == taLeftJustify ? DT_LEFT : alignment == taRightJustify ? DT_RIGHT : DT_CENTER) |
                     DT_VCENTER | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    if (state == bsDisabled) {
        TColor old = canvas.Font().Color();
        RECT moved = bounds;
        OffsetRect(&moved, 1, 1);
        canvas.Font().SetColor(clBtnHighlight);
        canvas.DrawText(caption, moved, flags);
        canvas.Font().SetColor(clBtnShadow);
        canvas.DrawText(caption, bounds, flags);
        canvas.Font().SetColor(old);
    } else {
        canvas.DrawText(caption, bounds, flags);
    }
}

namespace {

void Triangle(HDC dc, int x, int y, COLORREF colour) {
    Gdi::Owned<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    Gdi::Owned<HBRUSH> brush(CreateSolidBrush(colour));
    Gdi::SelectGuard p(dc, pen.Get());
    Gdi::SelectGuard b(dc, brush.Get());
    POINT pts[3] = {{x + 4, y}, {x + 8, y}, {x + 6, y + 2}};
    Polygon(dc, pts, 3);
}

}  // namespace

void DrawDropArrow(TCanvas& canvas, int x, int y, int state) {
    HDC dc = canvas.Handle();
    if (state == bsDisabled) {
        Triangle(dc, x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        Triangle(dc, x, y, GetSysColor(COLOR_BTNSHADOW));
    } else {
        Triangle(dc, x, y, ColorToRGB(canvas.Font().Color()));
    }
}

HBRUSH ExclusivePatternBrush() {
    static HBRUSH brush = nullptr;
    static COLORREF face = CLR_INVALID, highlight = CLR_INVALID;
    COLORREF f = GetSysColor(COLOR_BTNFACE), h = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (brush && f == face && h == highlight) return brush;
    face = f;
    highlight = h;
    TBitmap pattern;
    pattern.SetSize(8, 8);
    FillBitmap(pattern, f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x % 2) == (y % 2)) SetPixelV(pattern.DC(), x, y, h);
    GdiFlush();
    Gdi::Owned<HBITMAP> ddb(static_cast<HBITMAP>(CopyImage(pattern.Handle(), IMAGE_BITMAP, 8, 8, 0)));
    HBRUSH fresh = CreatePatternBrush(ddb ? ddb.Get() : pattern.Handle());
    if (!fresh) throw EOutOfResources("Cannot create the pattern brush");
    if (brush) DeleteObject(brush);
    brush = fresh;
    return brush;
}
