/*
 * Computes where the pixel rows of a packed bitmap begin and how large the whole bitmap is.
 * DibHeaderSize, DibSize and DibBits read the header without checks, for bitmaps the program made,
 * and saturate their sums instead of wrapping. DibCheckedLayout first tests the buffer length and
 * every field, and only then does the same arithmetic, which stays within 64 bits because the
 * sides are bounded. Both paths share the header reader and the helpers for masks, colour table,
 * row stride and header bytes.
 */
#include "Engine/DibSize.h"

#include <cstring>
#include <limits>

namespace dib_detail {

// The copy reads a field at any alignment without breaking aliasing rules.
template <class T>
T Field(const void* dib, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(dib) + offset, sizeof v);
    return v;
}

struct Header {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    uint32_t clrUsed;
};

// DibCheckedLayout calls this only after making sure the buffer holds 40 bytes.
Header Read(const void* dib) {
    using namespace dib_field;
    return {Field<uint32_t>(dib, kSize),        Field<int32_t>(dib, kWidth),      Field<int32_t>(dib, kHeight),
            Field<uint16_t>(dib, kBitCount),    Field<uint32_t>(dib, kCompression), Field<uint32_t>(dib, kSizeImage),
            Field<uint32_t>(dib, kClrUsed)};
}

// A 40-byte header is followed by the masks of a bit-field bitmap; larger headers hold them.
uint32_t MasksSize(const Header& h) {
    // A header larger than 40 bytes holds the masks itself (a 108-byte one, for example), so
    // nothing follows it.
    if (h.size > kDibInfoHeaderSize) return 0;
    if (h.compression == kBiBitfields) return 12;
    if (h.compression == kBiAlphaBitfields) return 16;
    return 0;
}

uint64_t ColorCount(const Header& h) {
    // A set clrUsed wins; otherwise 8 bits give 256 entries (1024 bytes), and 16 bits and more
    // give no table.
    if (h.clrUsed != 0) return h.clrUsed;
    return h.bitCount <= 8 ? uint64_t(1) << h.bitCount : 0;
}

bool Compressed(const Header& h) {
    return h.compression == kBiRle8 || h.compression == kBiRle4 || h.compression == kBiJpeg ||
           h.compression == kBiPng;
}

// Each row is rounded up to 32 bits: width 3 at 24 bits is 72 bits, so 3 words, 12 bytes.
uint64_t Stride(uint64_t width, uint32_t bitCount) { return (bitCount * width + 31) / 32 * 4; }

// Negates through 64 bits so that the lowest int32 gives 2^31.
uint64_t AbsHeight(int32_t height) { return height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height); }

// Saturates where size_t is narrower than 64 bits.
size_t Clamp(uint64_t v) {
    return v > std::numeric_limits<size_t>::max() ? std::numeric_limits<size_t>::max() : size_t(v);
}

uint64_t HeaderBytes(const Header& h) {
    // A 40-byte 8-bit header with clrUsed 0 gives 40 + 0 + 1024 = 1064 bytes before the rows.
    uint64_t info = h.size < kDibInfoHeaderSize ? kDibInfoHeaderSize : h.size;
    return info + MasksSize(h) + 4 * ColorCount(h);
}

bool KnownInfoSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

}  // namespace dib_detail

size_t DibHeaderSize(const void* dib) {
    return dib_detail::Clamp(dib_detail::HeaderBytes(dib_detail::Read(dib)));
}

size_t DibSize(const void* dib) {
    using namespace dib_detail;
    Header h = Read(dib);
    // A negative width counts as 0, so the stride and the rows come to nothing.
    uint64_t width = h.width < 0 ? 0 : uint64_t(h.width);
    // At most 2^31 rows of at most 2^34 bytes: the product fits in 64 bits only when checked.
    uint64_t stride = Stride(width, h.bitCount);
    uint64_t rows = AbsHeight(h.height);
    uint64_t pixels = Compressed(h) ? h.sizeImage
                      : (stride != 0 && rows > std::numeric_limits<uint64_t>::max() / stride)
                          ? std::numeric_limits<uint64_t>::max()
                          : stride * rows;
    uint64_t header = HeaderBytes(h);
    // A sum that would wrap keeps the saturated pixel count instead.
    return Clamp(pixels > std::numeric_limits<uint64_t>::max() - header ? pixels : header + pixels);
}

void* DibBits(void* dib) { return static_cast<uint8_t*>(dib) + DibHeaderSize(dib); }

const void* DibBits(const void* dib) { return static_cast<const uint8_t*>(dib) + DibHeaderSize(dib); }

bool DibCheckedLayout(const void* dib, size_t length, TDibLayout* layout) {
    using namespace dib_detail;
    if (dib == nullptr || length < kDibInfoHeaderSize) return false;
    Header h = Read(dib);
    // The header must fit in the buffer before its size is trusted.
    if (!KnownInfoSize(h.size) || h.size > length) return false;
    if (h.width <= 0 || h.width > kDibMaxSide) return false;
    // A negative height (top-down) is allowed; only its size is bounded.
    if (h.height == 0 || int64_t(AbsHeight(h.height)) > kDibMaxSide) return false;
    switch (h.bitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return false;
    }
    bool rle = false;
    switch (h.compression) {
        case kBiRgb: break;
        case kBiRle8:
        case kBiRle4:
            // Run-length rows are bottom-up only, and their byte count is in the header.
            if (h.bitCount != (h.compression == kBiRle8 ? 8 : 4) || h.height < 0 || h.sizeImage == 0) return false;
            rle = true;
            break;
        case kBiBitfields:
        case kBiAlphaBitfields:
            if (h.bitCount != 16 && h.bitCount != 32) return false;
            break;
        default: return false;
    }
    // Deeper bitmaps may still carry up to 256 entries.
    uint64_t maxColors = h.bitCount <= 8 ? uint64_t(1) << h.bitCount : 256;
    if (h.clrUsed > maxColors) return false;

    // At most 2^20 pixels of 32 bits make a stride of at most 2^22 bytes, and 2^20 rows keep the
    // product within 2^42.
    uint64_t stride = Stride(uint64_t(h.width), h.bitCount);  // sides are bounded: no overflow below
    uint64_t rows = AbsHeight(h.height);
    uint64_t header = HeaderBytes(h);
    uint64_t pixels = rle ? h.sizeImage : stride * rows;
    uint64_t total = header + pixels;
    if (header > length || total > length) return false;

    if (layout) {
        layout->infoSize = h.size;
        layout->masksSize = MasksSize(h);
        // Fits, since clrUsed is at most 256 here and the implied count at most 2^8.
        layout->colorCount = uint32_t(ColorCount(h));
        layout->bitsOffset = size_t(header);
        layout->width = h.width;
        // The height is stored as its absolute value; the direction goes to topDown.
        layout->height = int32_t(rows);
        layout->topDown = h.height < 0;
        layout->bitCount = h.bitCount;
        layout->compression = h.compression;
        layout->rowStride = size_t(stride);
        layout->pixelBytes = size_t(pixels);
        layout->totalSize = size_t(total);
    }
    return true;
}

bool DibCheckedSize(const void* dib, size_t length, size_t* size) {
    TDibLayout layout;
    if (!DibCheckedLayout(dib, length, &layout)) return false;
    // The size goes out only when every check passed.
    if (size) *size = layout.totalSize;
    return true;
}
