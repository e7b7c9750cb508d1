/*
 * Builds, caches and draws the per-state pictures of a button glyph, and draws button captions and
 * drop arrows. A glyph comes either from a strip of up to five equal images with an optional mask
 * strip, or from an image list and index. MakeImage makes each state's picture on first request
 * and stores it as a slot in one of two lists from the shared glyph cache: lists_[1] for normal
 * states, and lists_[0], one pixel larger each way, for the disabled look. A change to the strip,
 * mask, list, index, count or disabled style drops every slot through DropStateImages, so the
 * pictures are rebuilt on the next draw.
 */
#include "Components/TBGlyph.h"

#include <algorithm>

#include "Components/TBGlyphMasks.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

using namespace GlyphMasks;

// ---- TButtonGlyph -------------------------------------------------------------------

TButtonGlyph::TButtonGlyph() {
    // -1 marks a state that has no picture yet.
    for (auto& entry : slots_) std::fill(std::begin(entry), std::end(entry), -1);
    strip_.SetPixelFormat(pf32bit);
    mask_.SetPixelFormat(pf32bit);
    strip_.OnChange = [this](TObject* s) { StripChanged(s); };
    mask_.OnChange = [this](TObject* s) { StripChanged(s); };
    // Every glyph shares one cache. The first glyph creates it, and the destructor that finds it
    // empty frees it.
    if (!Cache()) Cache() = new TGlyphCache;
}

TButtonGlyph::~TButtonGlyph() {
    // Handlers are cleared first so that dropping the images raises no change notification during
    // destruction.
    strip_.OnChange = nullptr;
    mask_.OnChange = nullptr;
    link_.reset();
    OnChange = nullptr;
    DropStateImages();
    if (Cache() && Cache()->IsEmpty()) FreeAndNil(Cache());
}

void TButtonGlyph::DropStateImages() {
    for (int k = 0; k < 2; ++k) {
        for (int s = 0; s < ButtonStateCount; ++s) {
            // Slots are freed while their list is still held; each list then goes back to the
            // cache.
            if (slots_[k][s] != -1 && lists_[k]) lists_[k]->FreeSlot(slots_[k][s]);
            slots_[k][s] = -1;
        }
        if (lists_[k] && Cache()) Cache()->GiveBack(lists_[k]);
        lists_[k] = nullptr;
    }
}

void TButtonGlyph::DoChange() {
    if (OnChange) OnChange(this);
}

void TButtonGlyph::StripChanged(TObject* sender) {
    // The strip's transparent colour is its bottom-left pixel. In a 32-bit scan line the bytes run
    // blue, green, red.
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
    // The source is copied into a 32-bit bitmap of the same size, so the strip ends up 32-bit
    // whatever the source's format.
    copy.SetSize(bitmap.Width(), bitmap.Height());
    if (!bitmap.Empty()) {
        BitBlt(copy.DC(), 0, 0, bitmap.Width(), bitmap.Height(), const_cast<TBitmap&>(bitmap).DC(), 0, 0, SRCCOPY);
        GdiFlush();
    }
    strip_.Assign(copy);
    strip_.OnChange = [this](TObject* s) { StripChanged(s); };
    // The handler is restored, then called once by hand now that the final pixels are in place.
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
    // A strip whose width is a whole multiple of its height, at most five times, holds that many
    // square images. Example: 96x24 gives 4, while 100x24 and 144x24 give 1.
    if (w > 0 && h > 0 && w % h == 0 && w / h <= 5) n = w / h;
    SetNumGlyphs(n);
}

void TButtonGlyph::SetNumGlyphs(int n) {
    DropStateImages();
    // With an image list the count is always 1, and counts outside 1..5 also become 1.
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
    // The index only matters while a list is set.
    if (images_) StripChanged(nullptr);
}

SIZE TButtonGlyph::GlyphSize() const {
    if (images_) return SIZE{images_->Width(), images_->Height()};
    if (strip_.Width() <= 0 || strip_.Height() <= 0) return SIZE{0, 0};
    // One image is the strip width divided by the count. Example: a 50-wide strip with 4 images
    // gives 12, and the last 2 columns go unused.
    int w = strip_.Width() / numGlyphs_;
    if (w < 1) return SIZE{0, 0};
    return SIZE{w, strip_.Height()};
}

std::pair<int, int> TButtonGlyph::MakeStateImage(int state) {
    // Unknown states draw as up. A state past the strip's image count also draws as up, except
    // disabled, which MakeImage can build from the first image.
    if (state < 0 || state >= ButtonStateCount) state = bsUp;
    if (state != bsDisabled && state >= numGlyphs_) state = bsUp;
    // The normal list is searched first, then the disabled one. A new picture goes into list 0 for
    // disabled and list 1 for every other state.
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
    // The disabled picture is one pixel larger each way to make room for the highlight drawn
    // offset by (1,1).
    const int e = s == bsDisabled ? 1 : 0;
    const int k = s == bsDisabled ? 0 : 1;
    if (!Cache()) Cache() = new TGlyphCache;
    if (!lists_[k]) lists_[k] = Cache()->ListForSize(W + e, H + e);
    TGlyphList* list = lists_[k];

    TBitmap work;
    work.SetPixelFormat(pf32bit);
    work.SetSize(W + e, H + e);
    // sx is the x of this state's image in the strip; states past the count use the first image.
    const int sx = (s < numGlyphs_ ? s : 0) * W;
    Gdi::Owned<HBITMAP> listMask;
    if (images_) listMask = ImageListMask(*images_, imageIndex_, W, H);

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
                // Without a mask strip, the bottom-left pixel of the copied image is taken as its
                // transparent colour.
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

    // With two or more strip images, the image at sx is copied as it is. Its white pixels are then
    // repainted in the highlight colour and its mid-grey ones in the shadow colour.
    if (numGlyphs_ >= 2 && !images_) {
        BitBlt(work.DC(), 0, 0, W, H, source.DC(), srcX, 0, SRCCOPY);
        GdiFlush();
        Gdi::Owned<HBITMAP> m1(MaskByColoursDIB(strip_, sx, W, H, {RGB(255, 255, 255)}));
        Gdi::Owned<HBITMAP> m2(MaskByColoursDIB(strip_, sx, W, H, {RGB(128, 128, 128)}));
        PaintThroughMask(m1.Get(), work.DC(), POINT{0, 0}, W, H, highlight);
        PaintThroughMask(m2.Get(), work.DC(), POINT{0, 0}, W, H, shadow);
        // The transparent mask comes from the mask strip when there is one, otherwise from the
        // strip's Placeholder pixels; GrowMask then processes it before the image is added.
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
                d = MaskByColoursBlt(white.DC(), 0, W, H, {RGB(0, 0, 0)});
            } else if (hasMask) {
                // Pixels the mask marks transparent turn white first, so only drawn black counts.
                BitBlt(source.DC(), sx, 0, W, H, mask_.DC(), sx, 0, ropDSna);
                BitBlt(source.DC(), sx, 0, W, H, mask_.DC(), sx, 0, SRCPAINT);
                GdiFlush();
                d = MaskByColoursBlt(source.DC(), sx, W, H, {RGB(0, 0, 0)});
            } else {
                d = MaskByColoursDIB(strip_, sx, W, H, {RGB(0, 0, 0)});
            }
        } else if (images_ || hasMask) {
            // The mask covers white and light-grey pixels, combined by OR with the list's own mask
            // or with the mask strip's white pixels.
            d = images_ ? MaskByColoursBlt(source.DC(), 0, W, H, {RGB(255, 255, 255), RGB(192, 192, 192)})
                        : MaskByColoursDIB(strip_, sx, W, H, {RGB(255, 255, 255), RGB(192, 192, 192)});
            Gdi::Owned<HBITMAP> extra =
                images_ ? Gdi::Owned<HBITMAP>() : MaskByColoursBlt(mask_.DC(), sx, W, H, {RGB(255, 255, 255)});
            HBITMAP other = images_ ? listMask.Get() : extra.Get();
            Gdi::MemoryDC to(nullptr), from(nullptr);
            Gdi::SelectGuard a(to.Get(), d.Get());
            Gdi::SelectGuard b(from.Get(), other);
            BitBlt(to.Get(), 0, 0, W, H, from.Get(), 0, 0, SRCPAINT);
        } else {
            d = MaskByColoursDIB(strip_, sx, W, H, {Placeholder, RGB(255, 255, 255), RGB(192, 192, 192)});
        }
        // The raster operation used to paint through the mask depends on the chosen disabled
        // style.
        const DWORD rop = oldDisabledStyle_ ? ropDSPDxax : ropPSDPxax;
        FillBitmap(work, face);
        // Embossed look: on a face-coloured background, the mask is painted first in the highlight
        // colour one pixel down and right, then in the shadow colour at the origin.
        PaintThroughMask(d.Get(), work.DC(), POINT{1, 1}, W, H, highlight, rop);
        PaintThroughMask(d.Get(), work.DC(), POINT{0, 0}, W, H, shadow, rop);
        GdiFlush();
        // The face colour becomes the transparent colour of the disabled picture.
        slot = list->AddMaskedImage(work, face);
    }
    slots_[0][bsDisabled] = slot;
    return slot;
}

void TButtonGlyph::DrawStateGlyph(HDC dc, POINT at, int state) {
    auto [k, slot] = MakeStateImage(state);
    // Nothing is drawn when no picture could be made for the state.
    if (slot == -1 || !lists_[k]) return;
    ImageList_DrawEx(lists_[k]->Handle(), slot, dc, at.x, at.y, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
}

// ---- caption, arrow, pattern -----------------------------------------------------------

void DrawButtonCaption(TCanvas& canvas, const std::string& caption, RECT bounds, int state, bool wordWrap,
                       TAlignment alignment) {
    // Word wrap and single-line drawing are chosen either-or; the horizontal alignment follows the
    // TAlignment value.
    unsigned flags = (alignment == taLeftJustify ? DT_LEFT : alignment == taRightJustify ? DT_RIGHT : DT_CENTER) |
                     DT_VCENTER | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    // Disabled text is drawn twice, in the highlight colour one pixel down and right and then in
    // the shadow colour on top. The font colour is restored afterwards.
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
    // A small downward triangle: its base runs from x+4 to x+8 at y, and its tip sits at (x+6,
    // y+2).
    POINT pts[3] = {{x + 4, y}, {x + 8, y}, {x + 6, y + 2}};
    Polygon(dc, pts, 3);
}

}  // namespace

void DrawDropArrow(TCanvas& canvas, int x, int y, int state) {
    HDC dc = canvas.Handle();
    // A disabled arrow is embossed the same way as a disabled caption; otherwise it takes the font
    // colour.
    if (state == bsDisabled) {
        Triangle(dc, x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        Triangle(dc, x, y, GetSysColor(COLOR_BTNSHADOW));
    } else {
        Triangle(dc, x, y, ColorToRGB(canvas.Font().Color()));
    }
}
