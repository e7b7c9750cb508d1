/*
 * Builds, checks and converts packed DIBs held in byte vectors: a Header, then for 1, 4 and 8 bits
 * a palette of four-byte blue, green, red, zero entries, then rows padded to four bytes and stored
 * bottom-up. Create sizes and zeroes the buffer from its header; Row maps a top-down row number
 * onto the stored order, and Pixel, ToRgb, FromRgb and FromGrey convert between that layout and
 * tightly packed top-down samples. SizeAllowed bounds the sides and the row bytes before anything
 * is allocated.
 */
#include "Imaging/Dib.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Dib {

// Rounds each row up to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
// words, 16 bytes.
int64_t RowStride(int64_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

static uint32_t PaletteEntries(const Header& h) {
    if (h.bitCount > 8) return 0;
    // A zero count means the full table: 4 bits gives 16 entries.
    return h.clrUsed != 0 ? h.clrUsed : (1u << h.bitCount);
}

size_t HeaderSize(const Header& h) { return sizeof(Header) + 4 * size_t(PaletteEntries(h)); }

bool SizeAllowed(int64_t width, int64_t height, int bitCount) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    // The product is taken in 64 bits, so a huge width times height is compared, not wrapped.
    return RowStride(width, bitCount) * height <= kMaxPixelBytes;
}

size_t TotalSize(const Header& h) {
    // A negative height marks top-down rows; only its size counts here.
    int64_t height = h.height < 0 ? -int64_t(h.height) : h.height;
    return HeaderSize(h) + size_t(RowStride(h.width, h.bitCount) * height);
}

std::vector<uint8_t> Create(int width, int height, int bitCount) {
    if (!SizeAllowed(width, height, bitCount)) return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return {};
    Header h{};
    h.size = sizeof(Header);
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = uint16_t(bitCount);
    h.sizeImage = uint32_t(RowStride(width, bitCount) * height);
    h.xPelsPerMeter = h.yPelsPerMeter = 2835;  // 72 dpi
    // The full table is declared, so HeaderSize reserves every entry; the zero fill makes every
    // pixel index 0 and every entry black.
    h.clrUsed = bitCount <= 8 ? (1u << bitCount) : 0;
    std::vector<uint8_t> dib(TotalSize(h), 0);
    std::memcpy(dib.data(), &h, sizeof h);
    return dib;
}

uint8_t* Row(std::vector<uint8_t>& dib, int y) {
    const Header& h = Hdr(dib);
    // y counts from the top: with height 10, y 0 is stored row 9.
    return Bits(dib) + size_t(RowStride(h.width, h.bitCount)) * size_t(h.height - 1 - y);
}

const uint8_t* Row(const std::vector<uint8_t>& dib, int y) {
    const Header& h = Hdr(dib);
    return Bits(dib) + size_t(RowStride(h.width, h.bitCount)) * size_t(h.height - 1 - y);
}

bool Valid(const void* p, size_t size) {
    if (p == nullptr || size < sizeof(Header)) return false;
    Header h;
    std::memcpy(&h, p, sizeof h);
    // Only the layout this code writes is accepted: uncompressed, exact header size, positive
    // height; TotalSize comes last, once the fields it uses are known to be sane.
    if (h.size != sizeof(Header) || h.compression != 0 || h.planes != 1) return false;
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24) return false;
    if (h.bitCount <= 8 && h.clrUsed > (1u << h.bitCount)) return false;
    if (h.height <= 0 || !SizeAllowed(h.width, h.height, h.bitCount)) return false;
    return TotalSize(h) <= size;
}

Rgb Pixel(const std::vector<uint8_t>& dib, int x, int y) {
    const Header& h = Hdr(dib);
    const uint8_t* row = Row(dib, y);
    int index;
    switch (h.bitCount) {
    case 24: return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
    case 8: index = row[x]; break;
    // In 4 bits the even pixel takes the high nibble: x 3 is the low nibble of byte 1. In 1 bit
    // the leftmost pixel is the top bit: x 9 is bit 6 of byte 1.
    case 4: index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15; break;
    default: index = (row[x / 8] >> (7 - (x & 7))) & 1; break;
    }
    const uint8_t* pal = dib.data() + sizeof(Header) + 4 * index;
    return {pal[2], pal[1], pal[0]};
}

void SetPaletteEntry(std::vector<uint8_t>& dib, int index, Rgb c) {
    uint8_t* pal = Palette(dib) + 4 * index;
    pal[0] = c.b;
    pal[1] = c.g;
    pal[2] = c.r;
    pal[3] = 0;
}

void SetGreyPalette(std::vector<uint8_t>& dib) {
    int n = int(PaletteEntries(Hdr(dib)));
    for (int i = 0; i < n; ++i) {
        // Spreads n levels from 0 to 255: with n 16, entry 1 is 17; a single entry is black.
        auto v = uint8_t(n > 1 ? i * 255 / (n - 1) : 0);
        SetPaletteEntry(dib, i, {v, v, v});
    }
}

bool IsGreyPalette(const std::vector<uint8_t>& dib) {
    const Header& h = Hdr(dib);
    // For 256 entries SetGreyPalette writes i * 255 / 255 = i, so a picture made by FromGrey
    // passes this test.
    if (h.bitCount != 8 || PaletteEntries(h) != 256) return false;
    const uint8_t* pal = dib.data() + sizeof(Header);
    for (int i = 0; i < 256; ++i)
        if (pal[4 * i] != i || pal[4 * i + 1] != i || pal[4 * i + 2] != i) return false;
    return true;
}

std::vector<uint8_t> FromRgb(const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> dib = Create(width, height, 24);
    if (dib.empty()) return dib;
    for (int y = 0; y < height; ++y) {
        uint8_t* d = Row(dib, y);
        // Source rows are top-down, three bytes a pixel with no padding, in red, green, blue
        // order; the stored order is blue, green, red.
        const uint8_t* s = rgb + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, d += 3, s += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return dib;
}

std::vector<uint8_t> FromGrey(const uint8_t* grey, int width, int height) {
    std::vector<uint8_t> dib = Create(width, height, 8);
    if (dib.empty()) return dib;
    SetGreyPalette(dib);
    for (int y = 0; y < height; ++y) std::memcpy(Row(dib, y), grey + size_t(y) * size_t(width), size_t(width));
    return dib;
}

std::vector<uint8_t> ToRgb(const std::vector<uint8_t>& dib) {
    const Header& h = Hdr(dib);
    // A 1-bit picture within the limit may hold more pixels than 3 bytes each can count in a
    // 32-bit size_t: that is more memory than there is, not a small count.
    const uint64_t bytes = uint64_t(h.width) * uint64_t(h.height) * 3;
    // Throwing bad_alloc reports the size honestly where a wrapped count would allocate a small
    // buffer and write past it.
    if (bytes > SIZE_MAX) throw std::bad_alloc();
    std::vector<uint8_t> rgb(static_cast<size_t>(bytes));
    uint8_t* d = rgb.data();
    for (int y = 0; y < h.height; ++y) {
        if (h.bitCount == 24) {
            const uint8_t* s = Row(dib, y);
            for (int x = 0; x < h.width; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        } else {
            for (int x = 0; x < h.width; ++x, d += 3) {
                Rgb c = Pixel(dib, x, y);
                d[0] = c.r;
                d[1] = c.g;
                d[2] = c.b;
            }
        }
    }
    return rgb;
}

std::vector<uint8_t> To24(const std::vector<uint8_t>& dib) {
    // A 24-bit picture comes back as a copy; others are expanded through their palette and rebuilt
    // at 24 bits.
    if (Hdr(dib).bitCount == 24) return dib;
    std::vector<uint8_t> rgb = ToRgb(dib);
    return FromRgb(rgb.data(), Hdr(dib).width, Hdr(dib).height);
}

}  // namespace Dib
