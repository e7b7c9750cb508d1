// Encoding through the writer calls, and decoding the result again.
#include <gtest/gtest.h>

#include "Imaging/TestImages.h"

namespace {

struct RoundTrip {
    const char* format;
    int sourceBits;     // depth of the picture saved
    int decodedBits;    // depth it comes back with
    int tolerance;      // per channel
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.format << "_" << c.sourceBits; }

class Encode : public testing::TestWithParam<RoundTrip> {
protected:
    void SetUp() override { StartImaging(); }
};

HIMG AtDepth(HIMG h, int bits) {
    if (bits == 24) return ImgCopy(h, ImgGetDIBPtr(h)->biWidth, ImgGetDIBPtr(h)->biHeight, nullptr, 0);
    return ImgReduceColors(h, bits, 32);
}

TEST_P(Encode, RoundTripKeepsSizeAndColours) {
    const RoundTrip& c = GetParam();
    Handle quad(Quadrants(20, 14));
    Handle source(AtDepth(quad.get(), c.sourceBits));
    ASSERT_TRUE(source);
    std::vector<uint8_t> bytes = ::Encode(source.get(), c.format);
    ASSERT_FALSE(bytes.empty());
    TImgOpenOptions o;
    o.extension = c.format;
    Handle back(OpenAndLoad(bytes, &o));
    ASSERT_TRUE(back);
    std::vector<uint8_t> a = DibOf(source.get()), b = DibOf(back.get());
    EXPECT_EQ(Dib::Hdr(b).width, 20);
    EXPECT_EQ(Dib::Hdr(b).height, 14);
    EXPECT_EQ(Dib::Hdr(b).bitCount, c.decodedBits);
    for (auto [x, y] : {std::pair{2, 2}, {17, 2}, {2, 11}, {17, 11}}) {
        Dib::Rgb p = Dib::Pixel(a, x, y), q = Dib::Pixel(b, x, y);
        EXPECT_NEAR(p.r, q.r, c.tolerance) << x << "," << y;
        EXPECT_NEAR(p.g, q.g, c.tolerance) << x << "," << y;
        EXPECT_NEAR(p.b, q.b, c.tolerance) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Encode,
                         testing::Values(RoundTrip{"jpg", 24, 24, 12}, RoundTrip{"png", 24, 24, 0},
                                         RoundTrip{"gif", 24, 8, 0}, RoundTrip{"tif", 24, 24, 0},
                                         RoundTrip{"bmp", 24, 24, 0}, RoundTrip{"bmp", 8, 8, 0},
                                         RoundTrip{"bmp", 4, 4, 0}, RoundTrip{"pcx", 24, 24, 0},
                                         RoundTrip{"pcx", 8, 8, 0}, RoundTrip{"pcx", 4, 4, 0},
                                         RoundTrip{"dcx", 24, 24, 0}));

TEST(EncodeRefusals, UnknownFormatsAndBadHeaders) {
    StartImaging();
    Handle quad(Quadrants(4, 4));
    const BITMAPINFOHEADER* dib = ImgGetDIBPtr(quad.get());
    uint8_t options[32] = {};
    for (const char* f : {"fmf", "fpx", "", "JPG", "wpg"}) EXPECT_EQ(ImgXBeginWriteMem(f, dib, 0, options, 0, 0), 0u) << f;
    EXPECT_EQ(ImgXBeginWriteMem(nullptr, dib, 0, options, 0, 0), 0u);
    EXPECT_EQ(ImgXBeginWriteMem("png", nullptr, 0, options, 0, 0), 0u);
    BITMAPINFOHEADER bad = *dib;
    bad.biWidth = 100000;
    bad.biHeight = 100000;
    EXPECT_EQ(ImgXBeginWriteMem("png", &bad, 0, options, 0, 0), 0u);
    // Ending a writer that never got its rows fails and frees it.
    HIMGWRITER w = ImgXBeginWriteMem("png", dib, 0, options, 0, 0);
    ASSERT_NE(w, 0u);
    HGLOBAL g = reinterpret_cast<HGLOBAL>(1);
    uint32_t size = 7;
    EXPECT_EQ(ImgXEndWriteMem(w, options, &g, &size), 0);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
