// Bitmap variants built byte by byte: RLE4 and RLE8 with their escapes, bit fields, 16 and 32
// bits, top-down rows and the OS/2 1.x header.
#include <gtest/gtest.h>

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

}  // namespace
