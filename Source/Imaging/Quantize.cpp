/*
 * Turns top-down 8-bit RGB into a palettised DIB. ExactPalette gives colours indices in the order
 * they first appear and gives up once there are more than 2^bits. Reduce tries that first.
 * Otherwise it counts pixels per cell of a 32x32x32 cube (the top 5 bits of each channel), and
 * MedianCut splits that cube into at most 2^bits boxes, each averaged into one palette entry.
 * Floyd-Steinberg diffusion then picks entries through a cache of nearest entries per cell.
 * SetIndex writes each index with the same packing the DIB rows use.
 */
#include "Imaging/Quantize.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "Imaging/Dib.h"

namespace Quantize {
namespace {

// 8 bits is one byte per pixel, 4 bits puts the even pixel in the high nibble, and any other depth
// is one bit per pixel, most significant first.
void SetIndex(uint8_t* row, int x, int bits, int index) {
    switch (bits) {
    case 8: row[x] = uint8_t(index); break;
    case 4: row[x / 2] = uint8_t((x & 1) ? (row[x / 2] & 0xF0) | index : (row[x / 2] & 0x0F) | index << 4); break;
    default: if (index) row[x / 8] |= uint8_t(0x80 >> (x & 7)); else row[x / 8] &= uint8_t(~(0x80 >> (x & 7)));
    }
}

// A box of the 5-bit-per-channel colour cube with the histogram entries it holds.
struct Box {
    // Bounds are inclusive and in 5-bit units (0..31) per channel; count is the number of pixels
    // inside the box.
    int lo[3], hi[3];
    uint64_t count;
};

// Builds a 15-bit cell index, for example Key(1, 2, 3) = 1024 + 64 + 3 = 1091, which stays below
// the 32768 entries of hist.
constexpr int Key(int r, int g, int b) { return (r << 10) | (g << 5) | b; }

std::vector<Dib::Rgb> MedianCut(const std::vector<uint32_t>& hist, int colours) {
    std::vector<Box> boxes;
    boxes.push_back({{0, 0, 0}, {31, 31, 31}, 0});
    // Tightens the box to the range of its non-empty cells and recounts it. A box with no pixels
    // keeps its bounds and gets a count of 0.
    auto shrink = [&](Box& b) {
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        b.count = 0;
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
            for (int g = b.lo[1]; g <= b.hi[1]; ++g)
                for (int c = b.lo[2]; c <= b.hi[2]; ++c)
                    if (uint32_t n = hist[size_t(Key(r, g, c))]) {
                        b.count += n;
                        lo[0] = std::min(lo[0], r); hi[0] = std::max(hi[0], r);
                        lo[1] = std::min(lo[1], g); hi[1] = std::max(hi[1], g);
                        lo[2] = std::min(lo[2], c); hi[2] = std::max(hi[2], c);
                    }
        if (b.count) for (int i = 0; i < 3; ++i) { b.lo[i] = lo[i]; b.hi[i] = hi[i]; }
    };
    shrink(boxes[0]);
    // Splitting ends at the requested number of boxes, or earlier when no box can be split.
    while (int(boxes.size()) < colours) {
        // Split the box with the most pixels that can still be split, along its longest side.
        int best = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            bool splittable = b.hi[0] > b.lo[0] || b.hi[1] > b.lo[1] || b.hi[2] > b.lo[2];
            // Ties keep the earlier box. Single-cell boxes and empty boxes are never chosen.
            if (splittable && b.count && (best < 0 || b.count > boxes[size_t(best)].count)) best = int(i);
        }
        if (best < 0) break;
        Box& b = boxes[size_t(best)];
        int axis = 0;
        // On equal side lengths red wins, then green.
        for (int i = 1; i < 3; ++i) if (b.hi[i] - b.lo[i] > b.hi[axis] - b.lo[axis]) axis = i;
        // The median along that axis.
        std::array<uint64_t, 32> plane{};
        // Sums the pixels of each slice of the box across the chosen axis.
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
            for (int g = b.lo[1]; g <= b.hi[1]; ++g)
                for (int c = b.lo[2]; c <= b.hi[2]; ++c) {
                    int v[3] = {r, g, c};
                    plane[size_t(v[axis])] += hist[size_t(Key(r, g, c))];
                }
        uint64_t acc = 0;
        int cut = b.lo[axis];
        // v stops short of hi, so cut < hi and both halves keep a non-empty range. For slice
        // counts 6, 1, 3 on values 0..2 (total 10), acc reaches 6 at v = 0, and 12 >= 10 gives
        // halves [0,0] and [1,2].
        for (int v = b.lo[axis]; v < b.hi[axis]; ++v) {
            acc += plane[size_t(v)];
            cut = v;
            if (acc * 2 >= b.count) break;
        }
        // other is copied before b's bounds change.
        Box other = b;
        b.hi[axis] = cut;
        other.lo[axis] = cut + 1;
        shrink(b);
        shrink(other);
        // push_back comes last because it may move the vector that b refers into.
        boxes.push_back(other);
    }
    std::vector<Dib::Rgb> palette;
    for (const Box& b : boxes) {
        uint64_t n = 0, s[3] = {0, 0, 0};
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
            for (int g = b.lo[1]; g <= b.hi[1]; ++g)
                for (int c = b.lo[2]; c <= b.hi[2]; ++c)
                    if (uint32_t k = hist[size_t(Key(r, g, c))]) {
                        n += k;
                        // Each cell stands for its centre in 8-bit terms; cell 31 becomes 252.
                        s[0] += uint64_t(k) * uint64_t(r * 8 + 4);
                        s[1] += uint64_t(k) * uint64_t(g * 8 + 4);
                        s[2] += uint64_t(k) * uint64_t(c * 8 + 4);
                    }
        // Boxes without pixels add no entry, so the palette can be shorter than colours.
        if (n) palette.push_back({uint8_t(s[0] / n), uint8_t(s[1] / n), uint8_t(s[2] / n)});
    }
    return palette;
}

}  // namespace

std::vector<uint8_t> ExactPalette(const uint8_t* rgb, int width, int height, int bits) {
    // The palette capacity; for example, bits 4 allows 16 colours.
    const size_t max = size_t(1) << bits;
    std::unordered_map<uint32_t, int> index;
    std::vector<uint8_t> dib = Dib::Create(width, height, bits);
    if (dib.empty()) return dib;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = Dib::Row(dib, y);
        const uint8_t* s = rgb + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, s += 3) {
            uint32_t key = uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
            auto it = index.find(key);
            if (it == index.end()) {
                // The first colour past the capacity discards the partly filled DIB.
                if (index.size() == max) return {};
                // The new index is the current map size, giving 0, 1, 2 and so on in order of
                // first appearance.
                it = index.emplace(key, int(index.size())).first;
                Dib::SetPaletteEntry(dib, it->second, {s[0], s[1], s[2]});
            }
            SetIndex(row, x, bits, it->second);
        }
    }
    return dib;
}

std::vector<uint8_t> Reduce(const uint8_t* rgb, int width, int height, int bits) {
    std::vector<uint8_t> exact = ExactPalette(rgb, width, height, bits);
    if (!exact.empty()) return exact;
    std::vector<uint32_t> hist(32768, 0);
    const size_t n = size_t(width) * size_t(height);
    // Each pixel is counted in the cell given by the top 5 bits of each channel.
    for (size_t i = 0; i < n; ++i) ++hist[size_t(Key(rgb[3 * i] >> 3, rgb[3 * i + 1] >> 3, rgb[3 * i + 2] >> 3))];
    std::vector<Dib::Rgb> palette = MedianCut(hist, 1 << bits);
    std::vector<uint8_t> dib = Dib::Create(width, height, bits);
    if (dib.empty()) return dib;
    for (size_t i = 0; i < palette.size(); ++i) Dib::SetPaletteEntry(dib, int(i), palette[i]);
    // Nearest palette entry per 5-bit cell, found once.
    std::vector<int16_t> nearest(32768, -1);
    // The cell is keyed by the colour's top 5 bits. The first colour looked up in a cell fixes its
    // entry, and later colours in the same cell reuse that entry.
    auto lookup = [&](int r, int g, int b) {
        int16_t& cell = nearest[size_t(Key(r >> 3, g >> 3, b >> 3))];
        if (cell < 0) {
            int best = 0, bestD = 1 << 30;
            for (size_t i = 0; i < palette.size(); ++i) {
                int dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
                // The weights 3, 4 and 2 count green differences most, then red, then blue.
                int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
                if (d < bestD) { bestD = d; best = int(i); }
            }
            cell = int16_t(best);
        }
        return int(cell);
    };
    // Floyd-Steinberg error diffusion over two rows of errors (in 1/16 units).
    std::vector<int> err0(size_t(width + 2) * 3, 0), err1(size_t(width + 2) * 3, 0);
    // Error rows have width + 2 slots per channel, and pixel x uses slot x + 1, so the neighbours
    // at x - 1 and x + 1 stay in range. Errors are kept in sixteenths.
    for (int y = 0; y < height; ++y) {
        std::fill(err1.begin(), err1.end(), 0);
        uint8_t* row = Dib::Row(dib, y);
        const uint8_t* s = rgb + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            int c[3];
            // Integer division drops the fraction toward zero before the sum is clamped to 0..255.
            for (int k = 0; k < 3; ++k) c[k] = std::clamp(int(s[3 * x + k]) + err0[size_t(x + 1) * 3 + size_t(k)] / 16, 0, 255);
            int idx = lookup(c[0], c[1], c[2]);
            SetIndex(row, x, bits, idx);
            const Dib::Rgb& p = palette[size_t(idx)];
            int e[3] = {c[0] - p.r, c[1] - p.g, c[2] - p.b};
            for (int k = 0; k < 3; ++k) {
                // Spreads the error 7/16 to the right, 3/16 below-left, 5/16 below and 1/16
                // below-right.
                err0[size_t(x + 2) * 3 + size_t(k)] += e[k] * 7;
                err1[size_t(x) * 3 + size_t(k)] += e[k] * 3;
                err1[size_t(x + 1) * 3 + size_t(k)] += e[k] * 5;
                err1[size_t(x + 2) * 3 + size_t(k)] += e[k];
            }
        }
        // The errors gathered for the next row become the current ones. The old row is cleared at
        // the top of the next pass.
        std::swap(err0, err1);
    }
    return dib;
}

}  // namespace Quantize
