#include "Engine/KVPreview.h"

#include <windowsx.h>

#include <algorithm>

#include "Platform/ExtCtrls.h"
#include "Platform/GdiGuards.h"

namespace {

RECT ToRect(const TPreviewRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

int CopyOption(TPreviewQuality q) { return q == pqHigh ? 4 : 0; }

bool CopyWanted(TPreviewQuality q, const TPreviewLayout& layout) {
    return q != pqNone && !layout.source.Empty() && !layout.dest.Empty();
}

}  // namespace

TPreparedDisplay PrepareDisplay(const TKVImage& image, const TPreviewFit& fit) {
    TPreparedDisplay prepared;
    const TPreviewLayout layout =
        LayoutPreview(TPreviewLayout{}, false, image.Width(), image.Height(), fit.width, fit.height, fit.stretch, fit.zoom);
    if (!CopyWanted(fit.quality, layout)) return prepared;
    prepared.source = layout.source;
    prepared.width = layout.dest.Width();
    prepared.height = layout.dest.Height();
    prepared.option = CopyOption(fit.quality);
    try {
        prepared.copy = TKVImage::CreateCopy(image, ToRect(layout.source), prepared.width, prepared.height, prepared.option);
    } catch (...) {
        prepared.copy.reset();  // the control scales it itself
    }
    return prepared;
}

void TPreparedSlot::Put(const TKVImage* image, TPreparedDisplay display) {
    std::lock_guard<std::mutex> lock(mutex_);
    image_ = image;
    display_ = std::move(display);
}

TPreparedDisplay TPreparedSlot::Take(const TKVImage* image) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!image || image != image_) return {};
    image_ = nullptr;
    return std::move(display_);
}

TKVPreview::TKVPreview(TComponent* owner) : TCustomControl(owner) {
    pageTimer_ = new TTimer(this);
    pageTimer_->SetEnabled(false);
    pageTimer_->SetInterval(250);
    pageTimer_->OnTimer = [this](TObject*) { NextPage(); };
    SetBounds(0, 0, 100, 100);
}

TKVPreview::~TKVPreview() {
    copy_.reset();
    if (image_) image_->SetOnChange(nullptr);
    image_.reset();
}

void TKVPreview::SetImage(TKVImage* image) {
    if (image && image == image_.get()) {  // already ours: never freed, only laid out again
        DoLayout(true);
        return;
    }
    if (image) image->SetOnChange([this](TObject*) { DoLayout(true); });
    copy_.reset();
    if (image_) image_->SetOnChange(nullptr);
    image_.reset(image);
    DoLayout(false);
    UpdatePageTimer();
}

void TKVPreview::SetImage(std::unique_ptr<TKVImage> image, TPreparedDisplay prepared) {
    prepared_ = std::move(prepared);
    struct Drop {
        TPreparedDisplay& p;
        ~Drop() { p.copy.reset(); }
    } drop{prepared_};
    SetImage(std::move(image));
}

TPreviewFit TKVPreview::Fit() const {
    const RECT client = ClientRect();
    return TPreviewFit{client.right - client.left, client.bottom - client.top, stretch_, zoom_, quality_};
}

void TKVPreview::SetPaging(bool on) {
    paging_ = on;
    UpdatePageTimer();
}

bool TKVPreview::PageTimerRunning() const { return pageTimer_->Enabled(); }

void TKVPreview::UpdatePageTimer() { pageTimer_->SetEnabled(paging_ && image_ && image_->PageCount() > 1); }

void TKVPreview::NextPage() {
    if (!image_ || image_->PageCount() <= 1) return;
    pageTimer_->SetEnabled(false);
    const int next = image_->Page() + 1 >= image_->PageCount() ? 0 : image_->Page() + 1;
    image_->SetPage(next);  // tells us, and the new page is laid out with its own copy
    PaintNow();
    UpdatePageTimer();
}

void TKVPreview::SetStretch(uint8_t stretch) {
    if (stretch == stretch_) return;
    stretch_ = stretch;
    DoLayout(true);
}

void TKVPreview::SetZoom(long double zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    stretch_ = isCustom;
    DoLayout(true);
}

void TKVPreview::SetQuality(TPreviewQuality quality) {
    if (quality == quality_) return;
    quality_ = quality;
    DoLayout(true);
}

void TKVPreview::Resize() {
    TCustomControl::Resize();
    ClientSizeMaybeChanged();
}

void TKVPreview::BoundsChanged() {
    TCustomControl::BoundsChanged();
    ClientSizeMaybeChanged();
}

void TKVPreview::ClientSizeMaybeChanged() {
    const RECT client = ClientRect();
    if (client.right - client.left == laidOutWidth_ && client.bottom - client.top == laidOutHeight_) return;
    DoLayout(true);
}

void TKVPreview::DoLayout(bool sameImage) {
    ++layoutCount_;
    selection_ = RECT{0, 0, 0, 0};
    selecting_ = false;
    const RECT client = ClientRect();
    laidOutWidth_ = client.right - client.left;
    laidOutHeight_ = client.bottom - client.top;
    const int w = image_ ? image_->Width() : 0, h = image_ ? image_->Height() : 0;
    const bool keepCentre = sameImage && w == layout_.imageWidth && h == layout_.imageHeight;
    layout_ = LayoutPreview(layout_, keepCentre, w, h, client.right - client.left, client.bottom - client.top,
                            stretch_, zoom_);
    zoom_ = layout_.zoom;
    MakeDisplayCopy();
}

void TKVPreview::MakeDisplayCopy() {
    copy_.reset();
    std::unique_ptr<TKVImage> prepared = std::move(prepared_.copy);
    if (image_ && CopyWanted(quality_, layout_)) {
        if (prepared && prepared_.source == layout_.source && prepared_.width == layout_.dest.Width() &&
            prepared_.height == layout_.dest.Height() && prepared_.option == CopyOption(quality_)) {
            copy_ = std::move(prepared);
            Invalidate();
            return;
        }
        ++copiesMade_;
        try {
            copy_ = TKVImage::CreateCopy(*image_, ToRect(layout_.source), layout_.dest.Width(), layout_.dest.Height(),
                                         CopyOption(quality_));
        } catch (const Exception&) {
            copy_.reset();  // painting stretches the image itself instead
        }
    }
    Invalidate();
}

void TKVPreview::Pan(int dx, int dy) {
    if (PanPreview(layout_, dx, dy)) MakeDisplayCopy();
}

bool TKVPreview::BeginSelection(POINT p) {
    if (!image_ || !OnImage(layout_, p.x, p.y)) return false;
    const TPreviewPoint q = ControlToImage(layout_, p.x, p.y);
    anchor_ = corner_ = POINT{q.x, q.y};
    selection_ = RECT{q.x, q.y, q.x, q.y};
    selecting_ = true;
    return true;
}

void TKVPreview::ExtendSelection(POINT p) {
    if (!image_ || !selecting_) return;
    const TPreviewPoint q = ControlToImage(layout_, p.x, p.y);
    corner_ = POINT{std::clamp(q.x, 0, std::max(0, image_->Width() - 1)),
                    std::clamp(q.y, 0, std::max(0, image_->Height() - 1))};
    selection_ = RECT{std::min(anchor_.x, corner_.x), std::min(anchor_.y, corner_.y), std::max(anchor_.x, corner_.x),
                      std::max(anchor_.y, corner_.y)};
    PaintNow();
}

void TKVPreview::PaintNow() {
    if (!HandleAllocated()) return;
    Gdi::WindowDC dc(Handle());
    if (dc.Get()) PaintTo(dc.Get());
}

void TKVPreview::PaintTo(HDC dc) {
    EraseBackground(dc);
    DrawImage(dc);
    DrawSelection(dc);
}

void TKVPreview::EraseBackground(HDC dc) {
    Gdi::SavedDC saved(dc);
    // The image covers its own rectangle; only the rest is filled.
    if (!layout_.dest.Empty() && image_ &&
        ExcludeClipRect(dc, layout_.dest.left, layout_.dest.top, layout_.dest.right + 1, layout_.dest.bottom + 1) ==
            NULLREGION)
        return;
    RECT client = ClientRect();
    Gdi::Owned<HBRUSH> brush(CreateSolidBrush(ColorToRGB(Color())));
    FillRect(dc, &client, brush.Get());
}

void TKVPreview::DrawImage(HDC dc) {
    if (!image_ || layout_.dest.Empty()) return;
    if (copy_)
        copy_->Draw(dc, ToRect(layout_.dest));
    else
        image_->DrawPart(dc, ToRect(layout_.dest), ToRect(layout_.source));
}

void TKVPreview::DrawSelection(HDC dc) {
    if (!selecting_) return;
    const TPreviewPoint a = ImageToControl(layout_, selection_.left, selection_.top);
    const TPreviewPoint b = ImageToControl(layout_, selection_.right, selection_.bottom);
    RECT r{a.x, a.y, b.x, b.y};
    DrawFocusRect(dc, &r);
    RECT outer{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    DrawFocusRect(dc, &outer);
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (inner.left < inner.right && inner.top < inner.bottom) DrawFocusRect(dc, &inner);
}

void TKVPreview::Paint() {
    HDC dc = Canvas().Handle();
    DrawImage(dc);
    DrawSelection(dc);
}

void TKVPreview::WndProc(TMessage& m) {
    if (m.Msg == WM_ERASEBKGND) {
        EraseBackground(reinterpret_cast<HDC>(m.WParam));
        m.Result = 1;
        return;
    }
    if (m.Msg == WM_MOUSEWHEEL && OnMouseWheel) {
        POINT mouse{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        if (HandleAllocated()) ::ScreenToClient(Handle(), &mouse);
        bool handled = false;
        OnMouseWheel(this, KeyboardShiftState(), GET_WHEEL_DELTA_WPARAM(m.WParam), mouse, handled);
        if (handled) {
            m.Result = 0;
            return;
        }
    }
    TCustomControl::WndProc(m);
}
