// Pixel operations that need no resampling: mirroring, tone curves, depth increase. Portable.
#pragma once

#include <cstdint>
#include <vector>

namespace PixelOps {

void Mirror(std::vector<uint8_t>& dib, bool horizontal, bool vertical);

// One 256-entry table per channel (red, green, blue), applied to the colour table of a
// palettised DIB or to every pixel of a 24-bit one.
struct Lut {
    uint8_t c[3][256];
};
void Apply(std::vector<uint8_t>& dib, const Lut& lut);
// `value` in -255..255 is added to every channel.
Lut Brightness(int value);
// `value` in -100..100: 0 keeps, 100 doubles the distance from mid grey, -100 flattens to it.
// `channels` is a bit mask: 4 red, 2 green, 1 blue (7 = all).
Lut Contrast(int value, int channels);
// Exponent `tenths` / 10: 10 keeps the image; larger values brighten the mid tones.
Lut Gamma(int tenths);
Lut Invert();

// A palettised DIB at a larger depth (8 or 24); the colours stay exactly the same.
std::vector<uint8_t> Increase(const std::vector<uint8_t>& dib, int bits);

}  // namespace PixelOps
