// PCX headers whose measures pass what a 32-bit program can count: refused or failed cleanly,
// never read or written past the memory they were given.
#include <gtest/gtest.h>

#include <algorithm>

#include "Imaging/PcxCodec.h"
#include "Imaging/TestImages.h"

namespace {

// A run-length PCX header of width x height, `bpp` bits in `planes` planes, `bytesPerLine` each.
std::vector<uint8_t> PcxHeader(int width, int height, int bpp, int planes, int bytesPerLine) {
    std::vector<uint8_t> f(128, 0);
    f[0] = 0x0A;
    f[1] = 5;
    f[2] = 1;
    f[3] = uint8_t(bpp);
    f[8] = uint8_t(width - 1);
    f[9] = uint8_t((width - 1) >> 8);
    f[10] = uint8_t(height - 1);
    f[11] = uint8_t((height - 1) >> 8);
    f[65] = uint8_t(planes);
    f[66] = uint8_t(bytesPerLine);
    f[67] = uint8_t(bytesPerLine >> 8);
    return f;
}

}  // namespace

TEST(PcxLimits, PlaneRowsPastFourGigabytesAreRefused) {
    // 1 x 16385 at 8 bits in 4 planes of 65534 bytes: 4 GB and a little of plane rows, which a
    // 32-bit count wraps to 128 KB. The file is large enough for its data to claim them.
    std::vector<uint8_t> file = PcxHeader(1, 16385, 8, 4, 65534);
    file.resize(134230000, 0);
    std::vector<uint8_t> dib;
    EXPECT_FALSE(PcxCodec::Read(file.data(), file.size(), dib));
    EXPECT_TRUE(dib.empty());
}

TEST(PcxLimits, OneBitPictureTooLargeToWidenFailsItsCopiesCleanly) {
    // 65535 x 21846 at 1 bit (179 MB of rows, every pixel white): it decodes, but a copy widens it
    // to colour, which takes more bytes than 32 bits count. The copy fails; the image stays.
    StartImaging();
    std::vector<uint8_t> file = PcxHeader(65535, 21846, 1, 1, 8192);
    const size_t rowBytes = size_t(8192) * 21846;
    file.reserve(128 + rowBytes / 63 * 2 + 2);
    for (size_t done = 0; done < rowBytes; done += 63) {
        file.push_back(uint8_t(0xC0 | std::min<size_t>(63, rowBytes - done)));
        file.push_back(0xFF);
    }
    Handle h(OpenAndLoad(file));
    file = {};
    ASSERT_TRUE(h);
    const BITMAPINFOHEADER* p = ImgGetDIBPtr(h.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->biBitCount, 1);
    EXPECT_EQ(ImgCopy(h.get(), 100, 33, nullptr, 4), HIMG(0));
    EXPECT_NE(ImgGetDIBPtr(h.get()), nullptr);
}
