// CRC-32 of the ISO-HDLC / IEEE 802.3 kind (reflected polynomial 0xEDB88320, initial value all
// ones, final value complemented). It keys the thumbnail and metadata cache, so its values must
// never change. Portable: no Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>

// The checksum of `length` bytes. A length below 1 yields 0.
uint32_t Crc32(const void* data, int64_t length);

// Running form for data that arrives in pieces: start with crc = 0, feed every piece in order;
// the result equals Crc32 over the concatenation.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);

namespace crc32_detail {

// Whether this processor folds with carry-less multiplication (PCLMULQDQ and SSE4.1); when not,
// Crc32Update uses the tables alone.
bool FoldingAvailable();
// The two ways, each on its own, so that they can be checked against each other. UpdateFolded
// falls back to the tables where the processor lacks the instructions.
uint32_t UpdateTable(uint32_t crc, const void* data, size_t length);
uint32_t UpdateFolded(uint32_t crc, const void* data, size_t length);

}  // namespace crc32_detail
