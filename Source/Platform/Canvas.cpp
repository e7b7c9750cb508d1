/*
 * Implements the canvas drawing calls over a GDI device context that descendants supply through
 * CreateHandle when one is first needed. Each call selects the pen, brush or font only for its own
 * span through scoped guards, which put back the DC's previous objects, raster mode and text
 * colours on return. The pen position is kept in the object as well as the DC, so it carries over
 * to a new handle. A mutex with a count lets threads lock the canvas around their drawing.
 */
#include "Platform/Graphics.h"

#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

namespace {

// Text colour and background mode of the canvas for one text operation.
class TextColors {
public:
    // Text colour comes from the font, background colour from the brush; the background is filled
    // only when the brush is not clear.
    TextColors(HDC dc, TFont& font, TBrush& brush) : dc_(dc) {
        oldColor_ = SetTextColor(dc, ColorToRGB(font.Color()));
        bool clear = brush.Style() == TBrushStyle::bsClear;
        oldMode_ = SetBkMode(dc, clear ? TRANSPARENT : OPAQUE);
        oldBk_ = SetBkColor(dc, ColorToRGB(brush.Color()));
    }
    ~TextColors() {
        SetTextColor(dc_, oldColor_);
        SetBkMode(dc_, oldMode_);
        SetBkColor(dc_, oldBk_);
    }
    TextColors(const TextColors&) = delete;
    TextColors& operator=(const TextColors&) = delete;

private:
    HDC dc_;
    COLORREF oldColor_, oldBk_;
    int oldMode_;
};

class Rop2 {
public:
    // Sets the pen's raster operation for the span of one drawing call and restores the old one
    // after.
    Rop2(HDC dc, int mode) : dc_(dc), old_(SetROP2(dc, mode)) {}
    ~Rop2() { SetROP2(dc_, old_); }
    Rop2(const Rop2&) = delete;
    Rop2& operator=(const Rop2&) = delete;

private:
    HDC dc_;
    int old_;
};

}  // namespace

TCanvas::TCanvas() = default;

TCanvas::~TCanvas() = default;

HDC TCanvas::Handle() {
    RequireHandle();
    return dc_;
}

void TCanvas::SetHandle(HDC dc) {
    dc_ = dc;
    // A new DC is moved to the kept pen position, so lines go on where the previous handle left
    // off.
    if (dc_) MoveToEx(dc_, penPos_.x, penPos_.y, nullptr);
}

void TCanvas::RequireHandle() {
    if (!dc_) CreateHandle();
    // When CreateHandle gives no DC, drawing throws instead of going to a null handle.
    if (!dc_) throw EInvalidOperation("Canvas does not allow drawing");
}

void TCanvas::FillRect(const RECT& r) {
    RequireHandle();
    ::FillRect(dc_, &r, brush_.Handle());
}

void TCanvas::FrameRect(const RECT& r) {
    RequireHandle();
    ::FrameRect(dc_, &r, brush_.Handle());
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    RequireHandle();
    Gdi::SelectGuard p(dc_, pen_.Handle());
    Gdi::SelectGuard b(dc_, brush_.Handle());
    Rop2 rop(dc_, pen_.Rop2());
    ::Rectangle(dc_, left, top, right, bottom);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    RequireHandle();
    Gdi::SelectGuard p(dc_, pen_.Handle());
    Gdi::SelectGuard b(dc_, brush_.Handle());
    Rop2 rop(dc_, pen_.Rop2());
    ::Ellipse(dc_, left, top, right, bottom);
}

void TCanvas::MoveTo(int x, int y) {
    RequireHandle();
    MoveToEx(dc_, x, y, nullptr);
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    RequireHandle();
    Gdi::SelectGuard p(dc_, pen_.Handle());
    Rop2 rop(dc_, pen_.Rop2());
    // The DC's own position may have been moved elsewhere, so the line starts from penPos_.
    MoveToEx(dc_, penPos_.x, penPos_.y, nullptr);
    ::LineTo(dc_, x, y);
    penPos_ = {x, y};
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    RequireHandle();
    std::wstring w = Utf8ToWide(text);
    Gdi::SelectGuard f(dc_, font_.Handle());
    TextColors colors(dc_, font_, brush_);
    TextOutW(dc_, x, y, w.c_str(), static_cast<int>(w.size()));
    SIZE size{};
    GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
    // The pen ends after the text: text 40 wide drawn at x 10 leaves it at (50, y), so a following
    // TextOut continues the line.
    MoveTo(x + size.cx, y);
}

void TCanvas::TextRect(const RECT& clip, int x, int y, const std::string& text) {
    RequireHandle();
    std::wstring w = Utf8ToWide(text);
    Gdi::SelectGuard f(dc_, font_.Handle());
    TextColors colors(dc_, font_, brush_);
    // A clear brush draws only the glyphs; otherwise the whole clip rectangle is filled with the
    // background colour.
    UINT options = ETO_CLIPPED | (brush_.Style() == TBrushStyle::bsClear ? 0 : ETO_OPAQUE);
    ExtTextOutW(dc_, x, y, options, &clip, w.c_str(), static_cast<UINT>(w.size()), nullptr);
}

int TCanvas::DrawText(const std::string& text, RECT& r, unsigned flags) {
    RequireHandle();
    std::wstring w = Utf8ToWide(text);
    Gdi::SelectGuard f(dc_, font_.Handle());
    TextColors colors(dc_, font_, brush_);
    return ::DrawTextW(dc_, w.c_str(), static_cast<int>(w.size()), &r, flags);
}

SIZE TCanvas::TextExtent(const std::string& text) {
    RequireHandle();
    std::wstring w = Utf8ToWide(text);
    Gdi::SelectGuard f(dc_, font_.Handle());
    SIZE size{};
    GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
    // Empty text measures zero; its height is taken from the font metrics so a line height is
    // still returned.
    if (w.empty()) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc_, &tm);
        size.cy = tm.tmHeight;
    }
    return size;
}

TColor TCanvas::Pixel(int x, int y) {
    RequireHandle();
    return static_cast<TColor>(GetPixel(dc_, x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    RequireHandle();
    ::SetPixel(dc_, x, y, ColorToRGB(color));
}

void TCanvas::Draw(int x, int y, TBitmap& bitmap) {
    // An empty bitmap returns before RequireHandle, so no DC is made for it.
    if (bitmap.Empty()) return;
    RequireHandle();
    BitBlt(dc_, x, y, bitmap.Width(), bitmap.Height(), bitmap.DC(), 0, 0, SRCCOPY);
}

void TCanvas::StretchDraw(const RECT& r, TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    RequireHandle();
    // COLORONCOLOR drops pixels when shrinking instead of blending them; the DC's mode is put back
    // afterwards.
    int oldMode = SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, r.left, r.top, r.right - r.left, r.bottom - r.top, bitmap.DC(), 0, 0, bitmap.Width(),
               bitmap.Height(), SRCCOPY);
    SetStretchBltMode(dc_, oldMode);
}

void TCanvas::CopyRect(const RECT& dest, TCanvas& source, const RECT& s) {
    RequireHandle();
    int oldMode = SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.Handle(), s.left,
               s.top, s.right - s.left, s.bottom - s.top, SRCCOPY);
    SetStretchBltMode(dc_, oldMode);
}

void TCanvas::Lock() {
    lock_.lock();
    // The count follows the mutex; each Lock or successful TryLock must be paired with one Unlock.
    ++lockCount_;
}

void TCanvas::Unlock() {
    --lockCount_;
    lock_.unlock();
}

bool TCanvas::TryLock() {
    if (!lock_.try_lock()) return false;
    ++lockCount_;
    return true;
}
