#include "Platform/ImgList.h"

#include <algorithm>

#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

Gdi::Owned<HBITMAP> CreateDetachedCopy(TBitmap& image) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = std::max(image.Width(), 1);
    bi.bmiHeader.biHeight = std::max(image.Height(), 1);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Gdi::Owned<HBITMAP> copy(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!copy) throw EOutOfResources("Cannot create a bitmap");
    if (!image.Empty()) {
        Gdi::MemoryDC dc(nullptr);
        Gdi::SelectGuard sel(dc.Get(), copy.Get());
        BitBlt(dc.Get(), 0, 0, image.Width(), image.Height(), image.DC(), 0, 0, SRCCOPY);
    }
    GdiFlush();
    return copy;
}

// ---- TChangeLink ------------------------------------------------------------------

TChangeLink::~TChangeLink() { SetSender(nullptr); }

void TChangeLink::SetSender(TCustomImageList* list) {
    if (list == sender_) return;
    if (sender_) sender_->Unlink(this);
    sender_ = list;
    if (sender_) sender_->links_.push_back(this);
}

// ---- TCustomImageList ---------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

TCustomImageList::~TCustomImageList() {
    std::vector<TChangeLink*> links = links_;
    for (TChangeLink* l : links) l->sender_ = nullptr;
    links_.clear();
    if (handle_) ImageList_Destroy(handle_);
}

void TCustomImageList::Unlink(TChangeLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TCustomImageList::CreateList() {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
    // 24-bit pictures with a mask: transparency always comes from the mask, never from alpha.
    handle_ = ImageList_Create(width_, height_, ILC_COLOR24 | ILC_MASK, 4, 4);
    if (!handle_) throw EOutOfResources("Cannot create an image list of " + IntToStr(width_) + " x " + IntToStr(height_));
}

HIMAGELIST TCustomImageList::Handle() {
    if (!handle_) CreateList();
    return handle_;
}

void TCustomImageList::SetSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (handle_) {
        ImageList_Destroy(handle_);
        handle_ = nullptr;
    }
    Change();
}

int TCustomImageList::Count() const { return handle_ ? ImageList_GetImageCount(handle_) : 0; }

void TCustomImageList::Change() {
    std::vector<TChangeLink*> links = links_;
    for (TChangeLink* l : links)
        if (std::find(links_.begin(), links_.end(), l) != links_.end() && l->OnChange) l->OnChange(this);
    if (OnChange) OnChange(this);
}

int TCustomImageList::Add(TBitmap& image, HBITMAP mask) {
    Gdi::Owned<HBITMAP> copy(CreateDetachedCopy(image));
    int i = ImageList_Add(Handle(), copy.Get(), mask);
    if (i < 0) throw EInvalidOperation("Failed to add image");
    Change();
    return i;
}

int TCustomImageList::AddMasked(TBitmap& image, TColor maskColor) {
    Gdi::Owned<HBITMAP> copy(CreateDetachedCopy(image));
    int i = ImageList_AddMasked(Handle(), copy.Get(), ColorToRGB(maskColor));
    if (i < 0) throw EInvalidOperation("Failed to add image");
    Change();
    return i;
}

int TCustomImageList::AddStripMasked(TBitmap& strip, TColor maskColor) {
    int first = -1;
    for (int x = 0; x + width_ <= strip.Width(); x += width_) {
        TBitmap one;
        one.SetSize(width_, height_);
        BitBlt(one.DC(), 0, 0, width_, height_, strip.DC(), x, 0, SRCCOPY);
        Gdi::Owned<HBITMAP> copy(CreateDetachedCopy(one));
        int i = ImageList_AddMasked(Handle(), copy.Get(), ColorToRGB(maskColor));
        if (i < 0) throw EInvalidOperation("Failed to add image");
        if (first < 0) first = i;
    }
    Change();
    return first;
}

void TCustomImageList::Replace(int index, TBitmap& image, HBITMAP mask) {
    if (index < 0 || index >= Count()) throw EInvalidOperation("Image index out of range");
    Gdi::Owned<HBITMAP> copy(CreateDetachedCopy(image));
    if (!ImageList_Replace(Handle(), index, copy.Get(), mask)) throw EInvalidOperation("Failed to replace image");
    Change();
}

void TCustomImageList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EInvalidOperation("Image index out of range");
    ImageList_Remove(Handle(), index);
    Change();
}

void TCustomImageList::Clear() {
    if (handle_) ImageList_Remove(handle_, -1);
    Change();
}

void TCustomImageList::Draw(HDC dc, int x, int y, int index, UINT style) {
    if (!handle_ || index < 0 || index >= Count()) return;
    ImageList_DrawEx(handle_, index, dc, x, y, 0, 0, CLR_NONE, CLR_NONE, style);
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) {
    if (!handle_ || index < 0 || index >= Count()) return;
    HDC dc = canvas.Handle();
    if (enabled) {
        Draw(dc, x, y, index, ILD_TRANSPARENT);
        return;
    }
    // The picture's shape, a highlight copy one pixel right and down behind a shadow copy.
    Gdi::Owned<HBITMAP> mono(CreateBitmap(width_, height_, 1, 1, nullptr));
    Gdi::MemoryDC mdc(nullptr);
    {
        Gdi::SelectGuard sel(mdc.Get(), mono.Get());
        PatBlt(mdc.Get(), 0, 0, width_, height_, WHITENESS);
        ImageList_DrawEx(handle_, index, mdc.Get(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
        COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
        COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
        for (int pass = 0; pass < 2; ++pass) {
            Gdi::Owned<HBRUSH> brush(CreateSolidBrush(GetSysColor(pass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW)));
            Gdi::SelectGuard selBrush(dc, brush.Get());
            int d = pass == 0 ? 1 : 0;
            // Paints the brush where the mask is black (the picture), keeps the rest.
            BitBlt(dc, x + d, y + d, width_, height_, mdc.Get(), 0, 0, 0x00B8074A);
        }
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBk);
    }
}
