/*
 * Builds library handles for the tests, either from embedded fixture bytes or from RGB pixels, and
 * copies their data back out as a DIB or as encoded bytes. OpenAndLoad, FromRgb and Quadrants hand
 * back raw handles that the caller must close, usually by wrapping them in Handle. DibOf and
 * Encode return copies that stay valid after the handle is closed.
 */
#include "Imaging/TestImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

const std::vector<uint8_t>& Fixture(const std::string& name) {
    auto it = EmbeddedFixtures().find(name);
    if (it == EmbeddedFixtures().end()) throw std::runtime_error("no fixture " + name);
    return it->second;
}

void StartImaging() { ASSERT_EQ(ImgInit(), 1); }

// When loading fails the opened handle is closed here, so a 0 result never leaves a handle open.
HIMG OpenAndLoad(const std::vector<uint8_t>& bytes, TImgOpenOptions* options) {
    HIMG h = ImgOpenMem(bytes.data(), uint32_t(bytes.size()), options);
    if (!h) return 0;
    if (ImgLoad(h, 0) != 1) {
        ImgClose(h);
        return 0;
    }
    return h;
}

std::vector<uint8_t> DibOf(HIMG h) {
    const BITMAPINFOHEADER* p = ImgGetDIBPtr(h);
    if (!p) return {};
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + Dib::TotalSize(*reinterpret_cast<const Dib::Header*>(p)));
}

HIMG FromRgb(int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> dib = Dib::FromRgb(rgb.data(), width, height);
    // The pixels travel in a movable global block, and this code frees it only when ImgFromDIB
    // refuses it.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    std::memcpy(GlobalLock(g), dib.data(), dib.size());
    GlobalUnlock(g);
    HIMG h = ImgFromDIB(g);
    if (!h) GlobalFree(g);
    return h;
}

HIMG Quadrants(int width, int height) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // The halves split at width / 2 and height / 2, so with an odd side the right or
            // bottom half gets the extra line, and a 1 x 1 picture is a single white pixel.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            p[0] = uint8_t(!bottom && !right ? 255 : bottom && right ? 255 : 0);
            p[1] = uint8_t(!bottom && right ? 255 : bottom && right ? 255 : 0);
            p[2] = uint8_t(bottom ? 255 : 0);
        }
    return FromRgb(width, height, rgb);
}

std::vector<uint8_t> Encode(HIMG h, const char* format) {
    const BITMAPINFOHEADER* dib = ImgGetDIBPtr(h);
    if (!dib) return {};
    uint8_t options[32] = {};
    HIMGWRITER w = ImgXBeginWriteMem(format, dib, 0, options, 0, 0);
    if (!w) return {};
    const auto& hdr = *reinterpret_cast<const Dib::Header*>(dib);
    const auto* bits = reinterpret_cast<const uint8_t*>(dib) + Dib::HeaderSize(hdr);
    // All rows go in as one block. On failure the writer is still ended so it is not left open,
    // and whatever it produced is thrown away.
    if (ImgXWriteBlock(w, hdr.height, bits, options) != 1) {
        HGLOBAL g;
        uint32_t n;
        ImgXEndWriteMem(w, options, &g, &n);
        return {};
    }
    HGLOBAL g = nullptr;
    uint32_t size = 0;
    if (ImgXEndWriteMem(w, options, &g, &size) != 1) return {};
    const auto* p = static_cast<const uint8_t*>(GlobalLock(g));
    std::vector<uint8_t> out(p, p + size);
    GlobalUnlock(g);
    GlobalFree(g);
    return out;
}
