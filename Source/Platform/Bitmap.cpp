/*
 * Implements a bitmap held as a DIB section of 24 or 32 bits per pixel, with a memory DC and a
 * canvas made only when needed. Every change of size or format goes through Recreate, which builds
 * a new section filled with white, optionally copies the old picture in, frees the DC so it is
 * made again around the new bitmap, and fires OnChange. ScanLine gives direct access to the rows
 * of pixel memory; Assign copies those bytes, while AssignHandle and the resource loaders draw a
 * foreign bitmap in.
 */
#include "Platform/Graphics.h"

#include <algorithm>
#include <cstring>

#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

// The canvas of a bitmap draws on the bitmap's memory DC, made when first needed.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& owner) : owner_(owner) {}

protected:
    void CreateHandle() override {
        if (owner_.Empty()) owner_.SetSize(1, 1);  // drawing on an empty bitmap gives it a pixel
        SetHandle(owner_.DC());
    }

private:
    TBitmap& owner_;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    FreeDC();
    if (bitmap_) DeleteObject(bitmap_);
}

// Rows are padded to whole 4-byte units: width 10 at 24 bits gives (240 + 31) / 32 = 8 units, 32
// bytes.
int TBitmap::BytesPerLine() const { return ((width_ * BitsPerPixel() + 31) / 32) * 4; }

void TBitmap::FreeDC() {
    // The canvas forgets the DC first, so its next drawing asks for a new one through
    // CreateHandle.
    if (canvas_) canvas_->SetHandle(nullptr);
    if (dc_) {
        // The bitmap is selected out before DeleteDC so it can still be deleted or reused.
        SelectObject(dc_, oldBitmap_);
        DeleteDC(dc_);
    }
    dc_ = nullptr;
    oldBitmap_ = nullptr;
}

HDC TBitmap::DC() {
    if (!dc_) {
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_) throw EOutOfResources("Cannot create a memory device context");
        // A DC made while the bitmap is empty holds no bitmap; Recreate frees it, so the next call
        // selects the new one.
        if (bitmap_) oldBitmap_ = SelectObject(dc_, bitmap_);
    }
    return dc_;
}

TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(*this);
    return *canvas_;
}

void TBitmap::Changed() {
    if (OnChange) OnChange(this);
}

void TBitmap::Recreate(int width, int height, TPixelFormat format, bool keepPicture) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    Gdi::Owned<HBITMAP> fresh;
    void* bits = nullptr;
    // Zero or negative sizes leave no section: the bitmap and its bits become null.
    if (width > 0 && height > 0) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = height;  // bottom-up, as DIB files keep them
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = static_cast<WORD>(format == pf24bit ? 24 : 32);
        bi.bmiHeader.biCompression = BI_RGB;
        fresh.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!fresh) throw EOutOfResources("Cannot create a bitmap of " + IntToStr(width) + " x " + IntToStr(height));
        Gdi::MemoryDC target(nullptr);
        Gdi::SelectGuard select(target.Get(), fresh.Get());
        RECT all{0, 0, width, height};
        FillRect(target.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (keepPicture && bitmap_) {
            // DC() still holds the old bitmap here; only the overlap is copied, e.g. growing 10 x
            // 10 to 20 x 5 copies 10 x 5 and the rest stays white.
            BitBlt(target.Get(), 0, 0, std::min(width, width_), std::min(height, height_), DC(), 0, 0, SRCCOPY);
        }
        // Finishes the queued GDI drawing before the pixel memory is read or written directly.
        GdiFlush();
    }
    FreeDC();
    if (bitmap_) DeleteObject(bitmap_);
    // The old bitmap goes only once the new one exists; if creation throws, the bitmap stays as it
    // was.
    bitmap_ = fresh.Release();
    bits_ = bits;
    width_ = width;
    height_ = height;
    format_ = format;
    Changed();
}

void TBitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    Recreate(width, height, format_, true);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    // Any format other than 24 bit and pfDevice becomes 32 bit; Recreate also gives pfDevice 32
    // bits per pixel.
    if (format != pf24bit) format = format == pfDevice ? pfDevice : pf32bit;
    if (format == format_) return;
    Recreate(width_, height_, format, true);
}

void* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= height_ || !bits_) throw EInvalidOperation("Scan line index out of range");
    GdiFlush();
    // The DIB is bottom-up, so row y lies at height - 1 - y: in a 4-row bitmap, row 0 is the last
    // in memory.
    return static_cast<unsigned char*>(bits_) + static_cast<size_t>(height_ - 1 - y) * BytesPerLine();
}

void TBitmap::Assign(const TBitmap& other) {
    if (&other == this) return;
    // Same size and format give the same row length, so the pixel bytes copy one to one below.
    Recreate(other.width_, other.height_, other.format_, false);
    if (bits_ && other.bits_) {
        GdiFlush();
        std::memcpy(bits_, other.bits_, static_cast<size_t>(BytesPerLine()) * height_);
    }
}

void TBitmap::AssignHandle(HBITMAP source) {
    BITMAP info{};
    if (!source || !GetObjectW(source, sizeof(info), &info)) throw EInvalidOperation("Invalid bitmap handle");
    // The bitmap keeps its own format; abs covers top-down bitmaps, whose height is negative.
    Recreate(info.bmWidth, std::abs(info.bmHeight), format_, false);
    Gdi::MemoryDC from(nullptr);
    Gdi::SelectGuard select(from.Get(), source);
    BitBlt(DC(), 0, 0, width_, height_, from.Get(), 0, 0, SRCCOPY);
    GdiFlush();
}

void TBitmap::LoadFromResource(HINSTANCE module, const wchar_t* name, const std::string& shown) {
    Gdi::Owned<HBITMAP> loaded(static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!loaded) throw EInvalidOperation("Bitmap resource " + shown + " not found");
    AssignHandle(loaded.Get());
}

void TBitmap::LoadFromResourceName(HINSTANCE module, const std::string& name) {
    LoadFromResource(module, Utf8ToWide(name).c_str(), "\"" + name + "\"");
}

void TBitmap::LoadFromResourceID(HINSTANCE module, int id) {
    LoadFromResource(module, MAKEINTRESOURCEW(id), IntToStr(id));
}
