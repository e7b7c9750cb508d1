/*
 * Edits packed DIBs without resampling. Mirror swaps pixels within rows, and whole rows. Apply
 * runs a per-channel Lut over the colour table of a palettised picture or over every 24-bit pixel.
 * Increase copies palette indices into a deeper palettised DIB. Index and SetIndex read and write
 * one index at 8, 4 or 1 bits, using the high nibble or high bit first. Brightness, Gamma and
 * Invert build one curve for all three channels through Same, while Contrast chooses its channels
 * by mask.
 */
#include "Imaging/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Imaging/Dib.h"

namespace PixelOps {
namespace {

// Any depth other than 8 or 4 is read as 1 bit. At 4 bits an even x is the high nibble, so x = 3
// reads the low nibble of byte 1.
int Index(const uint8_t* row, int x, int bits) {
    switch (bits) {
    case 8: return row[x];
    case 4: return (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15;
    default: return (row[x / 8] >> (7 - (x & 7))) & 1;
    }
}

// The other pixels sharing the byte are kept. v is OR-ed in without masking, so it must already
// fit the depth (0..15 at 4 bits).
void SetIndex(uint8_t* row, int x, int bits, int v) {
    switch (bits) {
    case 8: row[x] = uint8_t(v); break;
    case 4: row[x / 2] = uint8_t((x & 1) ? (row[x / 2] & 0xF0) | v : (row[x / 2] & 0x0F) | v << 4); break;
    default: if (v) row[x / 8] |= uint8_t(0x80 >> (x & 7)); else row[x / 8] &= uint8_t(~(0x80 >> (x & 7)));
    }
}

// f receives each input 0..255 plus arg, so a capture-free lambda can still be given a parameter
// and fill all three tables.
Lut Same(uint8_t (*f)(int, int), int arg) {
    Lut l;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) l.c[c][i] = f(i, arg);
    return l;
}

}  // namespace

void Mirror(std::vector<uint8_t>& dib, bool horizontal, bool vertical) {
    const Dib::Header& h = Dib::Hdr(dib);
    const int w = h.width, ht = h.height, bits = h.bitCount;
    const size_t stride = size_t(Dib::RowStride(w, bits));
    if (horizontal) {
        for (int y = 0; y < ht; ++y) {
            uint8_t* row = Dib::Row(dib, y);
            if (bits == 24) {
                // The loop stops when a meets b, so the centre pixel of an odd width stays where
                // it is.
                for (int a = 0, b = w - 1; a < b; ++a, --b)
                    for (int k = 0; k < 3; ++k) std::swap(row[3 * a + k], row[3 * b + k]);
            } else {
                for (int a = 0, b = w - 1; a < b; ++a, --b) {
                    int va = Index(row, a, bits), vb = Index(row, b, bits);
                    SetIndex(row, a, bits, vb);
                    SetIndex(row, b, bits, va);
                }
            }
        }
    }
    if (vertical) {
        // One row of scratch swaps rows pairwise from the outside in; stride includes the row
        // padding.
        std::vector<uint8_t> tmp(stride);
        for (int a = 0, b = ht - 1; a < b; ++a, --b) {
            std::memcpy(tmp.data(), Dib::Row(dib, a), stride);
            std::memcpy(Dib::Row(dib, a), Dib::Row(dib, b), stride);
            std::memcpy(Dib::Row(dib, b), tmp.data(), stride);
        }
    }
}

void Apply(std::vector<uint8_t>& dib, const Lut& lut) {
    Dib::Header& h = Dib::Hdr(dib);
    if (h.bitCount <= 8) {
        // A clrUsed of 0 means a full table of 2^bitCount entries.
        const int n = h.clrUsed ? int(h.clrUsed) : 1 << h.bitCount;
        uint8_t* p = Dib::Palette(dib);
        for (int i = 0; i < n; ++i, p += 4) {
            // Colour-table entries and pixels are stored blue, green, red, so the blue table c[2]
            // goes to byte 0.
            p[0] = lut.c[2][p[0]];
            p[1] = lut.c[1][p[1]];
            p[2] = lut.c[0][p[2]];
        }
        // The index bits are left alone: recolouring the table changes every pixel that uses it.
        return;
    }
    // Anything deeper than 8 bits is walked as 3 bytes per pixel.
    for (int y = 0; y < h.height; ++y) {
        uint8_t* p = Dib::Row(dib, y);
        for (int x = 0; x < h.width; ++x, p += 3) {
            p[0] = lut.c[2][p[0]];
            p[1] = lut.c[1][p[1]];
            p[2] = lut.c[0][p[2]];
        }
    }
}

Lut Brightness(int value) {
    return Same([](int i, int v) { return uint8_t(std::clamp(i + v, 0, 255)); }, value);
}

Lut Contrast(int value, int channels) {
    Lut l;
    for (int c = 0; c < 3; ++c) {
        // Channel c tests bit 4 >> c: red 4, green 2, blue 1. For example, value 50 maps 200 to
        // 128 + 72 * 150 / 100 = 236, and value -100 maps every entry to 128.
        const bool on = channels & (4 >> c);
        for (int i = 0; i < 256; ++i)
            l.c[c][i] = on ? uint8_t(std::clamp(128 + (i - 128) * (100 + value) / 100, 0, 255)) : uint8_t(i);
    }
    return l;
}

Lut Gamma(int tenths) {
    // The exponent is 10 / tenths. With tenths 20 it is 0.5, so 64 becomes 255 * sqrt(64 / 255),
    // about 128.
    return Same([](int i, int t) {
        return uint8_t(std::clamp(int(std::lround(255.0 * std::pow(i / 255.0, 10.0 / t))), 0, 255));
    }, tenths);
}

Lut Invert() {
    return Same([](int i, int) { return uint8_t(255 - i); }, 0);
}

std::vector<uint8_t> Increase(const std::vector<uint8_t>& dib, int bits) {
    const Dib::Header& h = Dib::Hdr(dib);
    // 24 bits goes through Dib::To24; other depths continue below.
    if (bits == 24) return Dib::To24(dib);
    std::vector<uint8_t> out = Dib::Create(h.width, h.height, bits);
    if (out.empty()) return out;
    const int n = h.clrUsed ? int(h.clrUsed) : 1 << h.bitCount;
    // The old colour table is copied to the start of the new one, so each index keeps its colour;
    // entries past n stay as Create made them.
    std::memcpy(Dib::Palette(out), dib.data() + sizeof(Dib::Header), size_t(n) * 4);
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* s = Dib::Row(dib, y);
        uint8_t* d = Dib::Row(out, y);
        // Each pixel's index is carried over unchanged.
        for (int x = 0; x < h.width; ++x) SetIndex(d, x, bits, Index(s, x, h.bitCount));
    }
    return out;
}

}  // namespace PixelOps
