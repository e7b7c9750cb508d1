/*
 * Shrinks a packed 24-bit bitmap by averaging blocks of pixels. AverageBands splits a source
 * length into target bands, each the count of source columns or rows folded into one output pixel.
 * AverageDib24 takes one band list per direction, walks the source rows in stored order and sums
 * each block, then writes the truncated means into a new bitmap. Its header is copied from the
 * source and patched.
 */
#include "Engine/ThumbnailAverage.h"

#include <algorithm>
#include <cstring>

#include "Engine/DibSize.h"

std::vector<uint32_t> AverageBands(int source, int target) {
    std::vector<uint32_t> bands;
    if (source < 1 || target < 1 || target > source) return bands;
    bands.assign(size_t(target), 0);
    // int64_t keeps x * target from overflowing int. Every x is counted once, so the bands add up
    // to source.
    for (int x = 0; x < source; ++x) ++bands[size_t(int64_t(x) * target / source)];
    return bands;
}

namespace {

void PutInt(uint8_t* p, int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(u >> (8 * i));
}

}  // namespace

std::vector<uint8_t> AverageDib24(const void* source, size_t length, int width, int height) {
    TDibLayout s;
    if (!DibCheckedLayout(source, length, &s)) return {};
    if (s.infoSize != kDibInfoHeaderSize || s.bitCount != 24 || s.compression != kBiRgb) return {};
    // The target must be strictly smaller in both directions, so every band holds at least one
    // pixel and no block count below is zero.
    if (width < 1 || height < 1 || s.width <= width || s.height <= height) return {};

    const std::vector<uint32_t> cols = AverageBands(s.width, width);
    const std::vector<uint32_t> rows = AverageBands(s.height, height);
    // Rows are padded to four bytes: width 5 needs 15 bytes and is stored in 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t imageSize = stride * size_t(height);

    std::vector<uint8_t> out(kDibInfoHeaderSize + imageSize, 0);
    std::memcpy(out.data(), source, kDibInfoHeaderSize);
    PutInt(out.data() + dib_field::kWidth, width);
    PutInt(out.data() + dib_field::kHeight, s.topDown ? -height : height);
    PutInt(out.data() + dib_field::kSizeImage, int32_t(imageSize));
    PutInt(out.data() + dib_field::kClrUsed, 0);
    PutInt(out.data() + 36, 0);  // biClrImportant

    const uint8_t* src = static_cast<const uint8_t*>(source) + s.bitsOffset;
    uint8_t* dst = out.data() + kDibInfoHeaderSize;
    // 64-bit sums: a block of a huge source shrunk to a few pixels can pass 2^32.
    std::vector<uint64_t> sums(size_t(width) * 3);
    size_t srcRow = 0;
    for (int r = 0; r < height; ++r) {
        std::fill(sums.begin(), sums.end(), uint64_t(0));
        // srcRow never resets, so each source row is read once, in stored order. Within a row, p
        // runs left to right through every pixel because the column bands add up to the source
        // width.
        for (uint32_t n = 0; n < rows[size_t(r)]; ++n, ++srcRow) {
            const uint8_t* p = src + srcRow * s.rowStride;
            uint64_t* sum = sums.data();
            for (int c = 0; c < width; ++c, sum += 3) {
                uint32_t b = 0, g = 0, red = 0;
                for (uint32_t k = cols[size_t(c)]; k > 0; --k, p += 3) {
                    b += p[0];
                    g += p[1];
                    red += p[2];
                }
                sum[0] += b;
                sum[1] += g;
                sum[2] += red;
            }
        }
        uint8_t* q = dst + size_t(r) * stride;
        for (int c = 0; c < width; ++c) {
            const uint64_t count = uint64_t(rows[size_t(r)]) * cols[size_t(c)];
            // Truncated mean per channel. The row's padding bytes stay zero from the vector's
            // initial fill.
            q[3 * c + 0] = uint8_t(sums[3 * size_t(c) + 0] / count);
            q[3 * c + 1] = uint8_t(sums[3 * size_t(c) + 1] / count);
            q[3 * c + 2] = uint8_t(sums[3 * size_t(c) + 2] / count);
        }
    }
    return out;
}
