// Targa pixels of 5-bit channels scale to the nearest 8-bit value, as the bitmap reader's do.
#include <gtest/gtest.h>

#include "Imaging/Dib.h"
#include "Imaging/TgaCodec.h"

TEST(TgaChannels, FiveBitChannelsRoundToNearest) {
    // 2 x 1 true colour at 16 bits: every channel 3 (24.7, so 25), then every channel 31.
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = 2;
    file[14] = 1;
    file[16] = 16;
    const uint16_t threes = 3 << 10 | 3 << 5 | 3;
    for (uint16_t px : {threes, uint16_t(0x7FFF)}) {
        file.push_back(uint8_t(px));
        file.push_back(uint8_t(px >> 8));
    }
    std::vector<uint8_t> dib;
    ASSERT_TRUE(TgaCodec::Read(file.data(), file.size(), dib));
    const Dib::Rgb low = Dib::Pixel(dib, 0, 0), high = Dib::Pixel(dib, 1, 0);
    EXPECT_EQ(low.r, 25);
    EXPECT_EQ(low.g, 25);
    EXPECT_EQ(low.b, 25);
    EXPECT_EQ(high.r, 255);
    EXPECT_EQ(high.b, 255);
}

// 32-bit Targa pixels: a file whose fourth bytes are all zero was written without alpha and shows
// its colours; a file with some covered pixel has alpha, and its clear pixels show white.
TEST(TgaAlpha, AllClearMeansNoAlpha) {
    struct Case {
        const char* what;
        uint8_t alpha0, alpha1;
        Dib::Rgb first, second;
    } cases[] = {
        {"no alpha written", 0, 0, {200, 0, 0}, {0, 200, 0}},
        {"alpha written", 0, 255, {255, 255, 255}, {0, 200, 0}},
    };
    for (const Case& c : cases) {
        // 2 x 1 true colour at 32 bits, top-down, no alpha bits named: red, then green.
        std::vector<uint8_t> file(18, 0);
        file[2] = 2;
        file[12] = 2;
        file[14] = 1;
        file[16] = 32;
        file[17] = 0x20;
        for (uint8_t b : {uint8_t(0), uint8_t(0), uint8_t(200), c.alpha0, uint8_t(0), uint8_t(200), uint8_t(0), c.alpha1})
            file.push_back(b);
        std::vector<uint8_t> dib;
        ASSERT_TRUE(TgaCodec::Read(file.data(), file.size(), dib)) << c.what;
        for (int x = 0; x < 2; ++x) {
            const Dib::Rgb got = Dib::Pixel(dib, x, 0), want = x == 0 ? c.first : c.second;
            EXPECT_EQ(got.r, want.r) << c.what << " pixel " << x;
            EXPECT_EQ(got.g, want.g) << c.what << " pixel " << x;
            EXPECT_EQ(got.b, want.b) << c.what << " pixel " << x;
        }
    }
}
