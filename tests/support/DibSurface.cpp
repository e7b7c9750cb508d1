/*
 * Wraps a 32-bit top-down DIB section selected into a memory DC, so tests can paint into it or
 * capture a window into it, then read single pixels back or save a .bmp. The constructor keeps the
 * object it selected out so the destructor can put it back before deleting the bitmap and DC.
 * Moves go through Swap, which leaves the moved-from surface all null so it frees nothing. Each
 * capture factory sizes a surface to the window and fills it only when the bitmap exists.
 */
#include "support/DibSurface.h"

#include <utility>
#include <vector>

#include "support/TestSupport.h"

// Negative sizes clamp to 0, and then no bitmap is made: bits_ stays null, so At answers
// CLR_INVALID and SaveBmp false. The negative biHeight makes the rows top-down, so pixel (x, y)
// sits at index y * w + x.
DibSurface::DibSurface(int w, int h) : w_(w > 0 ? w : 0), h_(h > 0 ? h : 0), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w_;
    bi.bmiHeader.biHeight = -h_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    if (w_ > 0 && h_ > 0) bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ && dc_) {
        old_ = SelectObject(dc_, bitmap_);
        bits_ = static_cast<const uint32_t*>(bits);
    }
}

DibSurface::~DibSurface() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

DibSurface::DibSurface(DibSurface&& other) noexcept { Swap(other); }

// The old contents move into `gone` through the swap and are freed when it leaves scope.
DibSurface& DibSurface::operator=(DibSurface&& other) noexcept {
    DibSurface gone(std::move(other));
    Swap(gone);
    return *this;
}

void DibSurface::Swap(DibSurface& other) noexcept {
    std::swap(w_, other.w_);
    std::swap(h_, other.h_);
    std::swap(dc_, other.dc_);
    std::swap(bitmap_, other.bitmap_);
    std::swap(old_, other.old_);
    std::swap(bits_, other.bits_);
}

COLORREF DibSurface::At(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= w_ || y >= h_) return CLR_INVALID;
    GdiFlush();  // drawing may still be batched
    // Each pixel is 0x00RRGGBB, so red comes from bits 16 to 23: v = 0x00FF8000 gives RGB(255,
    // 128, 0).
    const uint32_t v = bits_[size_t(y) * size_t(w_) + size_t(x)];
    return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
}

bool DibSurface::SaveBmp(const std::string& path) const {
    if (!bits_) return false;
    GdiFlush();
    // Rows of 3 bytes per pixel are padded to a multiple of 4: w = 5 gives 15 bytes, rounded to
    // 16.
    const size_t stride = (size_t(w_) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> rows(stride * size_t(h_), 0);
    for (int y = 0; y < h_; ++y) {
        uint8_t* out = rows.data() + size_t(h_ - 1 - y) * stride;  // the file runs bottom-up
        for (int x = 0; x < w_; ++x) {
            const uint32_t v = bits_[size_t(y) * size_t(w_) + size_t(x)];
            // The file keeps each pixel as blue, green, red.
            out[x * 3] = uint8_t(v);
            out[x * 3 + 1] = uint8_t(v >> 8);
            out[x * 3 + 2] = uint8_t(v >> 16);
        }
    }
    return PutBytes(path, Bmp24File(w_, h_, rows));
}

DibSurface DibSurface::PrintedClient(HWND wnd, LPARAM flags) {
    RECT r{};
    GetClientRect(wnd, &r);
    DibSurface shot(r.right, r.bottom);
    // The memory DC goes in wParam, and the window paints its client area into it.
    if (shot.bits_) SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.dc_), flags);
    return shot;
}

DibSurface DibSurface::PrintedWindow(HWND wnd) {
    RECT r{};
    GetClientRect(wnd, &r);
    DibSurface shot(r.right, r.bottom);
    if (shot.bits_) PrintWindow(wnd, shot.dc_, PW_CLIENTONLY);
    return shot;
}

DibSurface DibSurface::OfScreen(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    // The window rectangle includes the frame, and the copy takes whatever lies on screen there,
    // including windows that cover it.
    DibSurface shot(r.right - r.left, r.bottom - r.top);
    if (shot.bits_) {
        HDC screen = GetDC(nullptr);
        BitBlt(shot.dc_, 0, 0, shot.w_, shot.h_, screen, r.left, r.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
    }
    return shot;
}
