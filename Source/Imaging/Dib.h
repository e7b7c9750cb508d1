// Packed device-independent bitmaps as the imaging module hands them out: a 40-byte info
// header, the colour table, then bottom-up rows padded to 4 bytes. Portable: no Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Dib {

#pragma pack(push, 1)
struct Header {  // the layout of BITMAPINFOHEADER
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};
#pragma pack(pop)
static_assert(sizeof(Header) == 40);

struct Rgb {
    uint8_t r, g, b;
};

// The largest image any decoder of the module produces: a bound on each side and on the bytes
// of the pixel rows, so a header claiming 100000 x 100000 is refused before anything is
// allocated, and a 32-bit process never tries to map gigabytes.
constexpr int64_t kMaxSide = 65535;
constexpr int64_t kMaxPixelBytes = int64_t(256) << 20;
// A picture past kMaxPixelBytes is decoded reduced, for showing, to no more than this: more than
// any screen shows, and small enough that a few of them fit beside each other.
constexpr int64_t kMaxReducedBytes = int64_t(96) << 20;

// Bytes of one row: bits per pixel times width, rounded up to a multiple of 4 bytes.
int64_t RowStride(int64_t width, int bitCount);
// Header plus colour table, as the packed layout counts it.
size_t HeaderSize(const Header& h);
// True when a width x height image of that depth is within the limits above.
bool SizeAllowed(int64_t width, int64_t height, int bitCount);

// A zeroed packed DIB of 1, 4, 8 or 24 bits with a colour table of 2^bits entries for
// palettised depths. Empty when the size is not allowed.
std::vector<uint8_t> Create(int width, int height, int bitCount);

inline Header& Hdr(std::vector<uint8_t>& dib) { return *reinterpret_cast<Header*>(dib.data()); }
inline const Header& Hdr(const std::vector<uint8_t>& dib) { return *reinterpret_cast<const Header*>(dib.data()); }
inline uint8_t* Palette(std::vector<uint8_t>& dib) { return dib.data() + sizeof(Header); }  // B, G, R, 0
inline uint8_t* Bits(std::vector<uint8_t>& dib) { return dib.data() + HeaderSize(Hdr(dib)); }
inline const uint8_t* Bits(const std::vector<uint8_t>& dib) { return dib.data() + HeaderSize(Hdr(dib)); }
// Row y counted from the top of the picture.
uint8_t* Row(std::vector<uint8_t>& dib, int y);
const uint8_t* Row(const std::vector<uint8_t>& dib, int y);

// Checks a packed DIB coming from outside: header size, depth, BI_RGB, and that the colour
// table and the rows fit in `size` bytes.
bool Valid(const void* dib, size_t size);
// Total bytes of a packed DIB whose header is trusted.
size_t TotalSize(const Header& h);

// Colour of one pixel (palette looked up); x, y from the top left.
Rgb Pixel(const std::vector<uint8_t>& dib, int x, int y);
void SetPaletteEntry(std::vector<uint8_t>& dib, int index, Rgb c);
// Grey ramp over every entry of the colour table.
void SetGreyPalette(std::vector<uint8_t>& dib);
bool IsGreyPalette(const std::vector<uint8_t>& dib);

// Every reader's rule for transparency: the colour channel `c` with coverage `a` (0 clear, 255
// opaque) laid over white, rounded to nearest.
inline uint8_t OnWhite(int c, int a) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); }
// A channel value of `bits` bits (1 to 32) scaled to 0..255, rounded to nearest.
inline uint8_t ScaleChannel(uint32_t c, int bits) {
    const uint64_t max = bits >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << bits) - 1;
    return uint8_t((uint64_t(c) * 255 + max / 2) / max);
}

// Top-down RGB (3 bytes a pixel, no padding) to and from a 24-bit DIB; and palettised or
// 24-bit DIBs expanded to top-down RGB (std::bad_alloc when that many bytes can not be counted).
std::vector<uint8_t> FromRgb(const uint8_t* rgb, int width, int height);
std::vector<uint8_t> FromGrey(const uint8_t* grey, int width, int height);
std::vector<uint8_t> ToRgb(const std::vector<uint8_t>& dib);
// A palettised DIB at 24 bits (a 24-bit one is returned as it is).
std::vector<uint8_t> To24(const std::vector<uint8_t>& dib);

}  // namespace Dib
