// Truevision Targa pictures, read through stb_image. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TgaCodec {

// Targa has no signature; this checks that the header is plausible.
bool Sniff(const uint8_t* data, size_t size);
// Grey pictures become 8-bit grey, colour ones 24-bit; alpha is composited on white, unless it
// is zero everywhere (then the picture was written without alpha).
bool Read(const uint8_t* data, size_t size, std::vector<uint8_t>& dib);

}  // namespace TgaCodec
