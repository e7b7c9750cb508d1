// Windows and OS/2 bitmaps (.bmp, .dib, .rle): read and write. Portable: no Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BmpCodec {

// True when the bytes start like a bitmap file.
bool Sniff(const uint8_t* data, size_t size);
// Decodes a bitmap file to a packed DIB: 1, 4 and 8 bits stay palettised, 16 and 32 bits become
// 24, with an alpha channel (named by an alpha mask) composited on white. Reads uncompressed,
// RLE4, RLE8 and bit-field rows, Windows and OS/2 headers. Returns false, with `dib` empty, for
// anything damaged or unsupported (OS/2 Huffman 1D among them), and for a picture larger than
// its data can paint: uncompressed rows must all be in the file, and run-length data may claim
// at most 256 bytes of rows per byte of data (any picture of up to 4 MiB of rows is read). A
// refused file allocates nothing of the picture it claims.
bool Read(const uint8_t* data, size_t size, std::vector<uint8_t>& dib);
// A bitmap file holding the packed DIB uncompressed.
std::vector<uint8_t> Write(const std::vector<uint8_t>& dib);

}  // namespace BmpCodec
