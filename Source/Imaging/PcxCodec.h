// ZSoft PCX pictures and DCX, their multi-page container: read and write. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PcxCodec {

bool Sniff(const uint8_t* data, size_t size);
// Decodes 1 bit (1 plane), 4 bits (4 planes of 1 bit, or 1 plane of 4), 8 bits with the
// 256-colour palette and 24 bits (3 planes of 8) to a packed DIB of that depth.
bool Read(const uint8_t* data, size_t size, std::vector<uint8_t>& dib);
// Encodes a packed DIB of 1, 4, 8 or 24 bits.
std::vector<uint8_t> Write(const std::vector<uint8_t>& dib);

bool SniffDcx(const uint8_t* data, size_t size);
// Number of pages a DCX file lists (0 when it is damaged).
int DcxPageCount(const uint8_t* data, size_t size);
bool ReadDcx(const uint8_t* data, size_t size, int page, std::vector<uint8_t>& dib);
std::vector<uint8_t> WriteDcx(const std::vector<std::vector<uint8_t>>& pages);

}  // namespace PcxCodec
