// Colour reduction of our own: an exact palette when the picture has few colours, otherwise a
// median-cut palette with Floyd-Steinberg dithering. Portable.
#pragma once

#include <cstdint>
#include <vector>

namespace Quantize {

// A packed DIB of `bits` (1, 4 or 8) holding top-down RGB exactly; empty when the picture has
// more than 2^bits colours.
std::vector<uint8_t> ExactPalette(const uint8_t* rgb, int width, int height, int bits);
// A packed DIB of 4 or 8 bits approximating top-down RGB: exact when the colours fit,
// otherwise median cut and error diffusion.
std::vector<uint8_t> Reduce(const uint8_t* rgb, int width, int height, int bits);

}  // namespace Quantize
