// Sizes of packed device-independent bitmaps: an info header (BITMAPINFOHEADER or a larger
// V4/V5 header, as its first field says), the colour masks of a bit-field bitmap when the header
// does not hold them, the colour table, then the pixel rows, each padded to 4 bytes. Rows run
// bottom-up, or top-down when the height is negative. Portable: no Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>

// Byte offsets of the BITMAPINFOHEADER fields.
namespace dib_field {
inline constexpr size_t kSize = 0, kWidth = 4, kHeight = 8, kPlanes = 12, kBitCount = 14,
                        kCompression = 16, kSizeImage = 20, kClrUsed = 32;
}

inline constexpr uint32_t kDibInfoHeaderSize = 40;
inline constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5,
                          kBiAlphaBitfields = 6;
// The largest side a bitmap from outside may claim.
inline constexpr int64_t kDibMaxSide = int64_t(1) << 20;

// For trusted bitmaps the program made itself. A header size field below 40 counts as 40.
// Header, masks and colour table together: where the pixel rows begin.
size_t DibHeaderSize(const void* dib);
// The whole packed bitmap: DibHeaderSize plus the pixel rows (for a top-down bitmap the height's
// absolute value; for a compressed one the image size field).
size_t DibSize(const void* dib);
// The pixel rows: the bitmap's address plus DibHeaderSize.
void* DibBits(void* dib);
const void* DibBits(const void* dib);

// What a checked look at a bitmap found.
struct TDibLayout {
    uint32_t infoSize = 0;     // the header's own size field
    uint32_t masksSize = 0;    // colour masks after a 40-byte header (12 or 16), else 0
    uint32_t colorCount = 0;   // entries of the colour table
    size_t bitsOffset = 0;     // where the pixel rows begin (= DibHeaderSize)
    int32_t width = 0;
    int32_t height = 0;        // always positive
    bool topDown = false;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    size_t rowStride = 0;      // bytes of one uncompressed row
    size_t pixelBytes = 0;
    size_t totalSize = 0;      // = DibSize
};

// For bitmaps from outside (files, the clipboard, cache records): false unless the bitmap is
// whole within `length` bytes: a known header size, width and height not zero and at most
// kDibMaxSide, a bit count of 1, 4, 8, 16, 24 or 32, a compression that suits it (RGB; RLE8 or
// RLE4 bottom-up with an image size; bit fields for 16 and 32 bits), a colour table no larger than
// the depth allows, and the rows inside the buffer, with every sum checked for overflow.
bool DibCheckedLayout(const void* dib, size_t length, TDibLayout* layout);
// Same checks; on success `size` (when given) receives the whole packed size.
bool DibCheckedSize(const void* dib, size_t length, size_t* size = nullptr);
