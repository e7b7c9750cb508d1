// Shrinking a 24-bit bitmap by block averaging: every target pixel is the truncated mean of the
// source block that maps onto it. Portable: no Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How many source columns (or rows) fall into each of `target` bands when `source` of them are
// shrunk: column x goes to band floor(x * target / source). Needs source >= target >= 1; every
// band then gets at least one column. 10 -> 3 gives 4, 3, 3.
std::vector<uint32_t> AverageBands(int source, int target);

// A new packed 24-bit bitmap of width x height shrunk from a packed 24-bit uncompressed source
// (40-byte info header, rows padded to 4 bytes), or empty when the source is not such a bitmap
// within `length` bytes or is not larger than the target in both directions. The target keeps
// the source's info header with its sizes changed, and its row order (bottom-up or top-down).
std::vector<uint8_t> AverageDib24(const void* source, size_t length, int width, int height);
