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
