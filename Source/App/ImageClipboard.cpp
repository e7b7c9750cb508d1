#include "App/ImageClipboard.h"

#include <cstdint>
#include <cstring>

#include "Imaging/KVImage.h"
#include "Platform/GdiGuards.h"

namespace launch {

namespace {

struct TBitmapInfo256 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

bool BitmapDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Owns global memory until it is handed on.
struct TGlobalBlock {
    HGLOBAL handle;
    ~TGlobalBlock() {
        if (handle) GlobalFree(handle);
    }
};

// Opens the clipboard, trying a few times while another program has it open.
bool OpenClipboardFor(HWND owner) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

bool PutImageOnClipboard(HWND owner, const TKVImage& image) {
    const BITMAPINFOHEADER* source = image.DIBPtr();
    const uint8_t* sourceBits = image.DIBBits();
    const int width = image.Width(), height = image.Height(), bits = image.BitCount();
    if (!source || !sourceBits || width <= 0 || height <= 0) return false;

    // The bitmap the picture is drawn into: its own depth and colours, or the screen's format.
    const bool ownDepth = BitmapDepth(bits);
    TBitmapInfo256 info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(ownDepth ? bits : 32);
    info.header.biCompression = BI_RGB;
    int colors = 0;
    if (ownDepth && bits <= 8) {
        // The whole table (unused entries black), so every reader finds 2^bits entries.
        colors = 1 << bits;
        const bool shortTable = source->biClrUsed > 0 && source->biClrUsed < DWORD(colors);
        const int own = shortTable ? int(source->biClrUsed) : colors;
        std::memcpy(info.colors, reinterpret_cast<const uint8_t*>(source) + source->biSize, size_t(own) * sizeof(RGBQUAD));
    }
    Gdi::WindowDC screen(nullptr);
    Gdi::MemoryDC memory(screen.Get());
    if (!screen.Get() || !memory.Get()) return false;
    Gdi::Owned<HBITMAP> bitmap;
    void* pixels = nullptr;
    bitmap.Reset(ownDepth ? CreateDIBSection(screen.Get(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                             &pixels, nullptr, 0)
                          : CreateCompatibleBitmap(screen.Get(), width, height));
    if (!bitmap) return false;
    {
        Gdi::SelectGuard select(memory.Get(), bitmap.Get());
        if (StretchDIBits(memory.Get(), 0, 0, width, height, 0, 0, width, height, sourceBits,
                          reinterpret_cast<const BITMAPINFO*>(source), DIB_RGB_COLORS, SRCCOPY) != height)
            return false;
    }

    // The clipboard's copy: header, colour table and rows in one block.
    const uint64_t stride = ((uint64_t(width) * info.header.biBitCount + 31) / 32) * 4;
    const uint64_t headerBytes = sizeof(BITMAPINFOHEADER) + uint64_t(colors) * sizeof(RGBQUAD);
    const uint64_t total = headerBytes + stride * uint64_t(height);
    if (total > UINT32_MAX / 2) return false;
    TGlobalBlock block{GlobalAlloc(GMEM_MOVEABLE, SIZE_T(total))};
    if (!block.handle) return false;
    auto* packed = static_cast<uint8_t*>(GlobalLock(block.handle));
    if (!packed) return false;
    info.header.biSizeImage = DWORD(stride * uint64_t(height));
    std::memcpy(packed, &info, size_t(headerBytes));
    const int rows = GetDIBits(memory.Get(), bitmap.Get(), 0, UINT(height), packed + headerBytes,
                               reinterpret_cast<BITMAPINFO*>(packed), DIB_RGB_COLORS);
    GlobalUnlock(block.handle);
    if (rows != height) return false;

    if (!OpenClipboardFor(owner)) return false;
    bool placed = false;
    if (EmptyClipboard() && SetClipboardData(CF_DIB, block.handle)) {
        block.handle = nullptr;  // the clipboard owns it now
        placed = true;
    }
    CloseClipboard();
    return placed;
}

}  // namespace launch
