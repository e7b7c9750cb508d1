// Bitmap variants built byte by byte: RLE4 and RLE8 with their escapes, bit fields, 16 and 32
// bits, top-down rows and the OS/2 1.x header.
#include <gtest/gtest.h>

#include <cmath>

#include "Imaging/BmpCodec.h"
#include "Imaging/Dib.h"

namespace {

void Put(std::vector<uint8_t>& v, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) v[at + size_t(i)] = uint8_t(value >> (8 * i));
}

struct BmpLayout {
    uint32_t headerSize = 40;
    int width = 0, height = 0, bits = 0;
    uint32_t compression = 0;
    std::vector<uint32_t> extra;       // bit-field masks after a 40-byte header
    std::vector<Dib::Rgb> palette;
    std::vector<uint8_t> pixels;       // as stored
};

std::vector<uint8_t> Build(const BmpLayout& s) {
    const size_t entry = s.headerSize == 12 ? 3 : 4;
    const size_t off = 14 + s.headerSize + 4 * s.extra.size() + entry * s.palette.size();
    std::vector<uint8_t> v(off, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put(v, 10, uint32_t(off), 4);
    Put(v, 14, s.headerSize, 4);
    if (s.headerSize == 12) {
        Put(v, 18, uint32_t(s.width), 2);
        Put(v, 20, uint32_t(s.height), 2);
        Put(v, 22, 1, 2);
        Put(v, 24, uint32_t(s.bits), 2);
    } else {
        Put(v, 18, uint32_t(s.width), 4);
        Put(v, 22, uint32_t(s.height), 4);
        Put(v, 26, 1, 2);
        Put(v, 28, uint32_t(s.bits), 2);
        Put(v, 30, s.compression, 4);
        Put(v, 46, uint32_t(s.palette.size()), 4);
    }
    size_t at = 14 + s.headerSize;
    for (uint32_t m : s.extra) { Put(v, at, m, 4); at += 4; }
    for (const Dib::Rgb& c : s.palette) {
        v[at] = c.b; v[at + 1] = c.g; v[at + 2] = c.r;
        at += entry;
    }
    v.insert(v.end(), s.pixels.begin(), s.pixels.end());
    Put(v, 2, uint32_t(v.size()), 4);
    return v;
}

struct Variant {
    const char* name;
    BmpLayout layout;
    int bitCount;
    std::vector<std::tuple<int, int, Dib::Rgb>> samples;  // x, y from the top
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

const Dib::Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

class BmpVariants : public testing::TestWithParam<Variant> {};

TEST_P(BmpVariants, Decode) {
    const Variant& v = GetParam();
    std::vector<uint8_t> file = Build(v.layout), dib;
    ASSERT_TRUE(BmpCodec::Read(file.data(), file.size(), dib));
    EXPECT_EQ(Dib::Hdr(dib).bitCount, v.bitCount);
    EXPECT_EQ(Dib::Hdr(dib).width, v.layout.width);
    EXPECT_EQ(Dib::Hdr(dib).height, std::abs(v.layout.height));
    for (auto& [x, y, c] : v.samples) {
        Dib::Rgb p = Dib::Pixel(dib, x, y);
        EXPECT_EQ(p.r, c.r) << x << "," << y;
        EXPECT_EQ(p.g, c.g) << x << "," << y;
        EXPECT_EQ(p.b, c.b) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpVariants,
    testing::Values(
        // 4 x 2, bottom row first: a run of 4 alternating 1,2; end of line; absolute 3 pixels 3,0,1.
        Variant{"rle4", {40, 4, 2, 4, 2, {}, {kBlack, kRed, kGreen, kBlue},
                         {4, 0x12, 0, 0, 0, 3, 0x30, 0x10, 0, 1}},
                4, {{0, 1, kRed}, {1, 1, kGreen}, {3, 1, kGreen}, {0, 0, kBlue}, {1, 0, kBlack}, {2, 0, kRed}}},
        // 3 x 3: a run on the bottom row, a delta that skips up one row and right two, end of bitmap.
        Variant{"rle8_delta", {40, 3, 3, 8, 1, {}, {kBlack, kWhite, kRed},
                               {3, 1, 0, 0, 0, 2, 2, 1, 1, 2, 0, 1}},
                8, {{0, 2, kWhite}, {2, 2, kWhite}, {2, 0, kRed}, {0, 0, kBlack}, {0, 1, kBlack}}},
        // 2 x 1 at 16 bits with 5-6-5 masks: pure red, pure green.
        Variant{"bitfields_565", {40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0x00, 0xF8, 0xE0, 0x07}},
                24, {{0, 0, kRed}, {1, 0, kGreen}}},
        // 16 bits without masks: 5-5-5.
        Variant{"rgb555", {40, 2, 1, 16, 0, {}, {}, {0x1F, 0x00, 0xFF, 0x7F}}, 24, {{0, 0, kBlue}, {1, 0, kWhite}}},
        // 32 bits, the fourth byte ignored.
        Variant{"rgb32", {40, 2, 1, 32, 0, {}, {}, {0, 0, 255, 0x80, 255, 0, 0, 0}}, 24, {{0, 0, kRed}, {1, 0, kBlue}}},
        // Top-down rows (negative height), 24 bits, 1 x 2: first row stored is the top.
        Variant{"top_down", {40, 1, -2, 24, 0, {}, {}, {0, 0, 255, 0, 255, 0, 0, 0}}, 24, {{0, 0, kRed}, {0, 1, kBlue}}},
        // OS/2 1.x: 12-byte header, 3-byte palette entries, 4 bits.
        Variant{"os2_4bit", {12, 2, 1, 4, 0, {}, {kBlack, kGreen}, {0x10, 0, 0, 0}}, 4, {{0, 0, kGreen}, {1, 0, kBlack}}}));

TEST(BmpDamaged, RunsPastTheImageStayInside) {
    // An RLE8 run of 255 on a 2 x 2 image and a delta far outside: decoded without writing past it.
    BmpLayout s{40, 2, 2, 8, 1, {}, {kBlack, kWhite}, {255, 1, 0, 2, 200, 200, 0, 1}};
    std::vector<uint8_t> file = Build(s), dib;
    std::vector<uint8_t> copy = file;
    if (BmpCodec::Read(copy.data(), copy.size(), dib)) {
        EXPECT_EQ(Dib::Hdr(dib).width, 2);
    }
    // RLE with a top-down height is not allowed.
    BmpLayout t{40, 2, -2, 8, 1, {}, {kBlack, kWhite}, {2, 1, 0, 1}};
    file = Build(t);
    EXPECT_FALSE(BmpCodec::Read(file.data(), file.size(), dib));
    EXPECT_TRUE(dib.empty());
}

// Channels narrower or wider than 8 bits scale to the nearest 8-bit value: 3 of 31 is 24.7,
// so 25; 3 of 1023 is 0.75, so 1; the largest value is always 255.
TEST(BmpChannels, ScaleToTheNearestValue) {
    // 16 bits, 5-5-5 without masks: each channel 3.
    BmpLayout rgb555{40, 1, 1, 16, 0, {}, {}, {}};
    const uint32_t three = 3 << 10 | 3 << 5 | 3;
    rgb555.pixels = {uint8_t(three), uint8_t(three >> 8), 0, 0};
    // 32 bits, 10-10-10 bit fields: red 3, green 1023, blue 512.
    BmpLayout wide{40, 1, 1, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, {}, {}};
    const uint32_t v = 3u << 20 | 1023u << 10 | 512u;
    wide.pixels = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    struct Case {
        const char* name;
        BmpLayout layout;
        Dib::Rgb want;
    } cases[] = {{"5-5-5", rgb555, {25, 25, 25}}, {"10-10-10", wide, {1, 255, 128}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = Build(c.layout), dib;
        ASSERT_TRUE(BmpCodec::Read(file.data(), file.size(), dib)) << c.name;
        Dib::Rgb p = Dib::Pixel(dib, 0, 0);
        EXPECT_EQ(p.r, c.want.r) << c.name;
        EXPECT_EQ(p.g, c.want.g) << c.name;
        EXPECT_EQ(p.b, c.want.b) << c.name;
    }
}

TEST(BmpChannels, EveryValueOfUpToSixteenBitsIsTheNearest) {
    for (int bits = 1; bits <= 16; ++bits) {
        const uint32_t max = (1u << bits) - 1;
        for (uint32_t c = 0; c <= max; ++c) {
            const double exact = c * 255.0 / max;
            const int got = Dib::ScaleChannel(c, bits);
            ASSERT_LE(std::abs(got - exact), 0.5) << c << " of " << bits << " bits";
        }
    }
    EXPECT_EQ(Dib::ScaleChannel(0xFFFFFFFFu, 32), 255);
    EXPECT_EQ(Dib::ScaleChannel(0x80000000u, 32), 128);
}

// Alpha, where the file names an alpha mask, is composited on white as every other reader does;
// a file whose alpha is zero everywhere was written without alpha and shows its colours.
TEST(BmpAlpha, CompositedOnWhite) {
    // 3 x 1, red at alpha 0, 128 and 255 (bytes B, G, R, A).
    const std::vector<uint8_t> px = {0, 0, 255, 0, 0, 0, 255, 128, 0, 0, 255, 255};
    // A 108-byte header with its masks inside, alpha mask included.
    BmpLayout v4{108, 3, 1, 32, 3, {}, {}, px};
    std::vector<uint8_t> v4file = Build(v4);
    Put(v4file, 54, 0x00FF0000, 4);
    Put(v4file, 58, 0x0000FF00, 4);
    Put(v4file, 62, 0x000000FF, 4);
    Put(v4file, 66, 0xFF000000, 4);
    // A 40-byte header followed by four masks.
    BmpLayout abf{40, 3, 1, 32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, px};
    const Dib::Rgb half{255, 127, 127};
    for (const std::vector<uint8_t>& file : {v4file, Build(abf)}) {
        std::vector<uint8_t> dib;
        ASSERT_TRUE(BmpCodec::Read(file.data(), file.size(), dib));
        const Dib::Rgb want[3] = {kWhite, half, kRed};
        for (int x = 0; x < 3; ++x) {
            Dib::Rgb p = Dib::Pixel(dib, x, 0);
            EXPECT_EQ(p.r, want[x].r) << x;
            EXPECT_EQ(p.g, want[x].g) << x;
            EXPECT_EQ(p.b, want[x].b) << x;
        }
    }
    // No pixel with any alpha: the colours as stored.
    BmpLayout clear{40, 2, 1, 32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, {0, 0, 255, 0, 255, 0, 0, 0}};
    std::vector<uint8_t> file = Build(clear), dib;
    ASSERT_TRUE(BmpCodec::Read(file.data(), file.size(), dib));
    EXPECT_EQ(Dib::Pixel(dib, 0, 0).r, 255);
    EXPECT_EQ(Dib::Pixel(dib, 0, 0).g, 0);
    EXPECT_EQ(Dib::Pixel(dib, 1, 0).b, 255);
    EXPECT_EQ(Dib::Pixel(dib, 1, 0).r, 0);
}

// In a 64-byte OS/2 header compression 3 is Huffman 1D, which is not read: refused, not shown as
// noise.
TEST(BmpDamaged, Os2HuffmanIsRefused) {
    BmpLayout huffman{64, 8, 2, 1, 3, {}, {kBlack, kWhite}, std::vector<uint8_t>(8, 0x55)};
    std::vector<uint8_t> file = Build(huffman), dib;
    EXPECT_FALSE(BmpCodec::Read(file.data(), file.size(), dib));
    EXPECT_TRUE(dib.empty());
    // The same header uncompressed is fine.
    huffman.compression = 0;
    file = Build(huffman);
    EXPECT_TRUE(BmpCodec::Read(file.data(), file.size(), dib));
}

}  // namespace
