// A 32-bit memory surface to paint on and read pixels back from.
#pragma once

#include <windows.h>

#include <memory>

#include "Platform/GdiGuards.h"

class DibSurface {
public:
    DibSurface(int w, int h) : dc_(nullptr) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        select_ = std::make_unique<Gdi::SelectGuard>(dc_.Get(), bitmap_.Get());
    }
    HDC dc() const { return dc_.Get(); }
    COLORREF At(int x, int y) const { return GetPixel(dc_.Get(), x, y) & 0xFFFFFF; }

private:
    Gdi::MemoryDC dc_;
    Gdi::Owned<HBITMAP> bitmap_;
    std::unique_ptr<Gdi::SelectGuard> select_;
};
