// Pictures larger than the module holds whole (12000 x 9000 at 24 bits passes the limit on the
// pixel rows): they decode reduced, as they stream in, and say so; smaller ones stay whole.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include "Imaging/Dib.h"
#include "Imaging/KVImage.h"
#include "Imaging/TestImages.h"
#include "support/FlatPicture.h"

namespace {

constexpr int kWide = 12000, kHigh = 9000;
static_assert(int64_t(kWide) * 3 * kHigh > Dib::kMaxPixelBytes, "the picture must pass the limit");

struct LargePicture : testing::Test {
    void SetUp() override { StartImaging(); }
};

// Most of the process's memory at any time so far, in MiB.
int64_t PeakMiB() {
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return int64_t(c.PeakPagefileUsage) >> 20;
}

struct Case {
    const char* name;   // the file name the picture is loaded under
    const char* suffix; // libvips's name of the format
    int boxWidth, boxHeight;
    int maxWidth;       // the reduced width is at most this
    int minWidth;       // and at least this (and covers the box)
};

// Without a box (the preview and the slide show) and with one (a thumbnail), JPEG and another
// format: the picture is held reduced, its own size kept, its aspect near the file's, its colour
// the file's; the full rows (324 MB) are never held.
TEST_F(LargePicture, DecodesReducedWithoutHoldingTheWholePicture) {
    const Case cases[] = {
        {"big.jpg", ".jpg", 0, 0, kWide / 2, kWide / 2},      // the JPEG decoder's 1/2
        {"big.jpg", ".jpg", 160, 120, kWide / 8, kWide / 8},  // 1/8 still covers a thumbnail
        {"big.png", ".png", 0, 0, 7000, 4000},                // scaled down as it streams
        {"big.png", ".png", 160, 120, 200, 160},              // scaled to cover the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " box " + std::to_string(c.boxWidth));
        const std::vector<uint8_t> file = FlatPicture(kWide, kHigh, c.suffix, 200);
        ASSERT_FALSE(file.empty());
        EXPECT_LT(file.size(), size_t(8) << 20);
        TKVImage image;
        ASSERT_NO_THROW(image.LoadFromMemory(file.data(), file.size(), c.name, c.boxWidth, c.boxHeight));
        EXPECT_LE(image.Width(), c.maxWidth);
        EXPECT_GE(image.Width(), c.minWidth);
        EXPECT_GE(image.Width(), c.boxWidth);
        EXPECT_GE(image.Height(), c.boxHeight);
        EXPECT_NEAR(double(image.Width()) / image.Height(), double(kWide) / kHigh, 0.01);
        EXPECT_LE(Dib::RowStride(image.Width(), 24) * image.Height(), Dib::kMaxReducedBytes);
        int w = 0, h = 0;
        EXPECT_TRUE(image.Reduced(&w, &h));
        EXPECT_EQ(w, kWide);
        EXPECT_EQ(h, kHigh);
        EXPECT_EQ(image.OriginalWidth(), kWide);
        EXPECT_EQ(image.OriginalHeight(), kHigh);
        const uint8_t* px = image.DIBBits();
        ASSERT_NE(px, nullptr);
        EXPECT_NEAR(px[0], 200, 3);
        // The whole picture's rows alone would be 324 MB.
        EXPECT_LT(PeakMiB(), 220);
    }
}

// A picture within the limit is whole; so is a copy of a reduced one (a picture of its own).
TEST_F(LargePicture, WholePicturesAndCopiesAreNotReduced) {
    const std::vector<uint8_t> file = FlatPicture(640, 480, ".jpg");
    TKVImage image;
    image.LoadFromMemory(file.data(), file.size(), "small.jpg");
    int w = 0, h = 0;
    EXPECT_FALSE(image.Reduced(&w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    image.LoadFromMemory(file.data(), file.size(), "small.jpg", 100, 100);
    EXPECT_TRUE(image.Reduced());  // a thumbnail's decode at 1/4

    const std::vector<uint8_t> big = FlatPicture(kWide, kHigh, ".jpg");
    image.LoadFromMemory(big.data(), big.size(), "big.jpg");
    ASSERT_TRUE(image.Reduced());
    EXPECT_FALSE(image.Duplicate()->Reduced());
}

// A JPEG whose header is cut off still fails as a failed open (the JPEG decoder's failure), not
// as a failed load of the general door that large pictures take.
TEST_F(LargePicture, AJpegCutInItsHeaderStillFailsAsAFailedOpen) {
    std::vector<uint8_t> file = FlatPicture(kWide, kHigh, ".jpg");
    file.resize(120);
    TKVImage image;
    try {
        image.LoadFromMemory(file.data(), file.size(), "cut.jpg");
        ADD_FAILURE() << "a cut JPEG loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Failed open");
    }
}

}  // namespace
