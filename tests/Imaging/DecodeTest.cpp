// Decoding every readable format to packed DIBs, pages, reduced decoding, and damaged input.
#include <gtest/gtest.h>

#include <cstring>

#include "Imaging/TestImages.h"

namespace {

// One expected pixel of a decoded picture, checked channel by channel; a tolerance of 0 demands
// the exact value, while the JPEG cases allow a few levels of difference because that coding loses
// detail.
struct Sample {
    int x, y;
    uint8_t r, g, b;
    int tolerance;
};

// The bit count is that of the decoded DIB, not of the file, so rgba.png is expected at 24 bits
// and grey16.png at 8.
struct DecodeCase {
    const char* file;
    int width, height, bitCount, pages;
    std::vector<Sample> samples;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.file; }

class Decode : public testing::TestWithParam<DecodeCase> {
protected:
    void SetUp() override { StartImaging(); }
};

// Each case opens its fixture, checks the header against the expected size and depth, asks for the
// page count, which the call reports by returning 1 and writing it through the pointer, then
// compares each sample within its tolerance.
TEST_P(Decode, GivesSizeDepthPagesAndPixels) {
    const DecodeCase& c = GetParam();
    Handle h(OpenAndLoad(Fixture(c.file)));
    ASSERT_TRUE(h) << c.file;
    std::vector<uint8_t> dib = DibOf(h.get());
    const Dib::Header& hdr = Dib::Hdr(dib);
    EXPECT_EQ(hdr.width, c.width);
    EXPECT_EQ(hdr.height, c.height);
    EXPECT_EQ(hdr.bitCount, c.bitCount);
    // Compression must be 0 for every file, rle8.bmp included, so run-length input is expected to
    // come back expanded.
    EXPECT_EQ(hdr.compression, 0u);
    int pages = 0;
    ASSERT_EQ(ImgPageCount(h.get(), &pages), 1);
    EXPECT_EQ(pages, c.pages);
    for (const Sample& s : c.samples) {
        Dib::Rgb p = Dib::Pixel(dib, s.x, s.y);
        EXPECT_NEAR(p.r, s.r, s.tolerance) << "at " << s.x << "," << s.y;
        EXPECT_NEAR(p.g, s.g, s.tolerance) << "at " << s.x << "," << s.y;
        EXPECT_NEAR(p.b, s.b, s.tolerance) << "at " << s.x << "," << s.y;
    }
}

// The large tolerance on cmyk.jpg (40) covers the colour conversion on top of the lossy coding;
// the lossless formats use 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Files, Decode,
    testing::Values(
        DecodeCase{"baseline.jpg", 40, 30, 24, 1, {{5, 5, 255, 128, 0, 6}}},
        DecodeCase{"progressive.jpg", 40, 30, 24, 1, {{20, 0, 255, 255, 255, 8}, {20, 29, 0, 0, 0, 8}}},
        DecodeCase{"cmyk.jpg", 24, 16, 24, 1, {{3, 3, 255, 128, 0, 40}}},
        DecodeCase{"pal8.png", 8, 6, 8, 1, {{0, 0, 255, 0, 0, 0}, {1, 1, 0, 0, 255, 0}}},
        DecodeCase{"rgb24.png", 8, 6, 24, 1, {{0, 0, 255, 0, 0, 2}, {0, 5, 0, 0, 255, 2}}},
        DecodeCase{"rgba.png", 8, 6, 24, 1, {{0, 0, 0, 0, 255, 1}, {3, 3, 255, 255, 255, 1}}},
        DecodeCase{"grey16.png", 8, 6, 8, 1, {{0, 0, 255, 255, 255, 1}, {0, 5, 0, 0, 0, 1}}},
        DecodeCase{"anim2.gif", 12, 10, 8, 2, {{4, 4, 255, 0, 0, 0}}},
        DecodeCase{"pages3.tif", 16, 8, 24, 3, {{0, 0, 255, 0, 0, 2}}},
        // The Targa header says rows run bottom-up, so the first pixel stored is the bottom-left one.
        DecodeCase{"rle.tga", 9, 7, 24, 1, {{0, 6, 0xA0, 0xB0, 0xC0, 0}, {8, 0, 0x10, 0x20, 0x30, 0}}},
        DecodeCase{"os2.bmp", 7, 5, 1, 1, {{0, 0, 255, 255, 0, 0}, {6, 4, 0x33, 0x66, 0x99, 0}}},
        DecodeCase{"rle8.bmp", 7, 5, 8, 1, {{0, 0, 255, 255, 0, 0}, {6, 4, 0x33, 0x66, 0x99, 0}}},
        DecodeCase{"mono.bmp", 9, 3, 1, 1, {{0, 0, 0, 0, 0, 0}, {8, 2, 255, 255, 255, 0}}},
        DecodeCase{"rgb24.bmp", 9, 3, 24, 1, {{0, 0, 0xAB, 0xCD, 0xEF, 0}, {8, 2, 0x12, 0x34, 0x56, 0}}},
        DecodeCase{"pal8.pcx", 11, 4, 8, 1, {{0, 0, 255, 255, 0, 0}, {10, 3, 0x33, 0x66, 0x99, 0}}},
        DecodeCase{"rgb24.pcx", 11, 4, 24, 1, {{0, 0, 255, 255, 0, 0}, {10, 3, 0x33, 0x66, 0x99, 0}}},
        DecodeCase{"two.dcx", 6, 4, 24, 2, {{0, 0, 255, 0, 0, 0}}}));

// The pages of one file differ in size; each page reports its own.
TEST(DecodePages, TiffPagesOfDifferentSizes) {
    StartImaging();
    Handle h(OpenAndLoad(Fixture("pages3.tif")));
    ASSERT_TRUE(h);
    const int sizes[3][2] = {{16, 8}, {10, 12}, {5, 5}};
    const Dib::Rgb colours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Pages are visited 1, 2 and then 0, so switching back to the first page is covered, and the
    // loop ends on page 0, which the width check after the refused pages relies on.
    for (int page : {1, 2, 0}) {
        ASSERT_EQ(ImgSetPage(h.get(), page), 1);
        std::vector<uint8_t> dib = DibOf(h.get());
        EXPECT_EQ(Dib::Hdr(dib).width, sizes[page][0]);
        EXPECT_EQ(Dib::Hdr(dib).height, sizes[page][1]);
        Dib::Rgb p = Dib::Pixel(dib, 0, 0);
        EXPECT_NEAR(p.r, colours[page].r, 2);
        EXPECT_NEAR(p.g, colours[page].g, 2);
        EXPECT_NEAR(p.b, colours[page].b, 2);
    }
    // With three pages, 3 is one past the last index and -1 is below the first; both must return
    // 0.
    EXPECT_EQ(ImgSetPage(h.get(), 3), 0);
    EXPECT_EQ(ImgSetPage(h.get(), -1), 0);
    EXPECT_EQ(Dib::Hdr(DibOf(h.get())).width, 16);  // a refused page leaves the current one
}

// Frame 1 of the GIF is blue where frame 0 is red, and page 1 of the DCX is 3 x 5 where page 0 is
// 6 x 4, so each check proves the switch reached new pixels and a new size.
TEST(DecodePages, GifFramesAndDcxPages) {
    StartImaging();
    Handle gif(OpenAndLoad(Fixture("anim2.gif")));
    ASSERT_EQ(ImgSetPage(gif.get(), 1), 1);
    Dib::Rgb p = Dib::Pixel(DibOf(gif.get()), 3, 3);
    EXPECT_EQ(p.b, 255);
    EXPECT_EQ(p.r, 0);
    Handle dcx(OpenAndLoad(Fixture("two.dcx")));
    ASSERT_EQ(ImgSetPage(dcx.get(), 1), 1);
    std::vector<uint8_t> dib = DibOf(dcx.get());
    EXPECT_EQ(Dib::Hdr(dib).width, 3);
    EXPECT_EQ(Dib::Hdr(dib).height, 5);
    EXPECT_EQ(Dib::Pixel(dib, 2, 4).b, 255);
}

TEST(DecodeJpeg, FromMemoryToDibBlock) {
    StartImaging();
    const std::vector<uint8_t>& jpg = Fixture("baseline.jpg");
    HGLOBAL block = nullptr;
    // A return of 0 is success here; the block is handed to ImgFromDIB and only ImgClose is called
    // afterwards.
    ASSERT_EQ(JPEG_from_mem_to_dib(&block, jpg.data(), uint32_t(jpg.size())), 0);
    HIMG h = ImgFromDIB(block);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ImgGetDIBPtr(h)->biWidth, 40);
    ImgClose(h);
    const std::vector<uint8_t>& png = Fixture("rgb24.png");
    // block still holds the earlier handle at this point, so expecting nullptr checks that a
    // failing call clears its output rather than leaving the old value.
    EXPECT_NE(JPEG_from_mem_to_dib(&block, png.data(), uint32_t(png.size())), 0);
    EXPECT_EQ(block, nullptr);
}

TEST(DecodeJpeg, ImgFromDIBRefusesABadBlockAndLeavesItToTheCaller) {
    StartImaging();
    // Forty zero bytes make a header whose size, width and height are all 0, which ImgFromDIB must
    // refuse.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 40);
    std::memset(GlobalLock(g), 0, 40);
    GlobalUnlock(g);
    EXPECT_EQ(ImgFromDIB(g), 0u);
    // GlobalFree returns null on success, so this shows the refused block was still allocated and
    // not freed by ImgFromDIB.
    EXPECT_EQ(GlobalFree(g), nullptr);  // still ours to free
}

// A box decodes a JPEG at the smallest of 1/2, 1/4, 1/8 that still covers the box, and still
// reports the file's own size.
TEST(DecodeReduced, JpegShrinksOnLoadButReportsTheOriginal) {
    StartImaging();
    Handle big(Quadrants(800, 600));
    std::vector<uint8_t> jpg = Encode(big.get(), "jpg");
    ASSERT_FALSE(jpg.empty());
    // Tracing 800 x 600: box 75 fits 1/8 (100 x 75); box 128 needs 1/4 (200 x 150) because 1/8
    // falls below it; box 150 still fits 1/4 exactly; box 300 needs 1/2 (400 x 300); box 500 is
    // larger than 1/2 gives, so the full size is decoded.
    struct { int box, width, height; } cases[] = {{75, 100, 75}, {128, 200, 150}, {150, 200, 150}, {300, 400, 300}, {500, 800, 600}};
    for (auto c : cases) {
        TImgOpenOptions o;
        o.boxWidth = o.boxHeight = c.box;
        Handle h(OpenAndLoad(jpg, &o));
        ASSERT_TRUE(h);
        EXPECT_EQ(ImgGetDIBPtr(h.get())->biWidth, c.width) << c.box;
        EXPECT_EQ(ImgGetDIBPtr(h.get())->biHeight, c.height) << c.box;
        // The options are filled in by the load, so the original size and depth come back through
        // them even when the DIB is smaller.
        EXPECT_EQ(o.originalWidth, 800);
        EXPECT_EQ(o.originalHeight, 600);
        EXPECT_EQ(o.originalBitCount, 24);
    }
    // Other formats ignore the box.
    TImgOpenOptions o;
    o.boxWidth = o.boxHeight = 2;
    Handle png(OpenAndLoad(Fixture("rgb24.png"), &o));
    EXPECT_EQ(ImgGetDIBPtr(png.get())->biWidth, 8);
    EXPECT_EQ(o.originalWidth, 8);
}

// ---- damaged input: a clean failure, never a crash -------------------------------------------

std::vector<uint8_t> Truncated(const std::vector<uint8_t>& v, size_t keep) {
    // keep is clamped to the size, so asking for more bytes than exist returns a whole copy.
    return std::vector<uint8_t>(v.begin(), v.begin() + std::min(keep, v.size()));
}

// v is taken by value so the fixture stays unchanged; if the patch runs past the end, the vector
// first grows with zero bytes.
std::vector<uint8_t> Patched(std::vector<uint8_t> v, size_t at, std::vector<uint8_t> bytes) {
    if (v.size() < at + bytes.size()) v.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), v.begin() + long(at));
    return v;
}

struct DamagedCase {
    const char* name;
    std::vector<uint8_t> bytes;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class Damaged : public testing::TestWithParam<DamagedCase> {
protected:
    void SetUp() override { StartImaging(); }
};

// A damaged file may already be refused by the open, giving a zero handle; if the open succeeds,
// the load must return 0 and leave no DIB.
TEST_P(Damaged, FailsCleanly) {
    const std::vector<uint8_t>& b = GetParam().bytes;
    HIMG h = ImgOpenMem(b.data(), uint32_t(b.size()), nullptr);
    if (h) {
        EXPECT_EQ(ImgLoad(h, 0), 0);
        EXPECT_EQ(ImgGetDIBPtr(h), nullptr);
        ImgClose(h);
    }
}

// BMP offsets 18 and 28 are the width and bit count after the 14-byte file header, offset 14 is
// the header size; PNG offset 16 is the IHDR width and height, stored big-endian; PCX offset 8 is
// the window's far corner and 66 the bytes per line; TGA offset 12 is the width and height.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Damaged,
    testing::Values(
        DamagedCase{"empty", {}},
        DamagedCase{"three_bytes", {0xFF, 0xD8, 0xFF}},
        DamagedCase{"jpeg_header_only", Truncated(Fixture("baseline.jpg"), 20)},
        DamagedCase{"png_truncated", Truncated(Fixture("rgb24.png"), 40)},
        DamagedCase{"gif_truncated", Truncated(Fixture("anim2.gif"), 14)},
        DamagedCase{"tiff_truncated", Truncated(Fixture("pages3.tif"), 12)},
        DamagedCase{"bmp_truncated_rows", Truncated(Fixture("rgb24.bmp"), 60)},
        DamagedCase{"bmp_huge_header", Patched(Fixture("rgb24.bmp"), 18, {0xA0, 0x86, 0x01, 0x00, 0xA0, 0x86, 0x01, 0x00})},
        DamagedCase{"bmp_negative_width", Patched(Fixture("rgb24.bmp"), 18, {0xFF, 0xFF, 0xFF, 0xFF})},
        DamagedCase{"bmp_bad_depth", Patched(Fixture("rgb24.bmp"), 28, {7, 0})},
        DamagedCase{"bmp_header_size_past_end", Patched(Fixture("rgb24.bmp"), 14, {0xFF, 0xFF, 0, 0})},
        DamagedCase{"pcx_huge_header", Patched(Fixture("rgb24.pcx"), 8, {0xFF, 0xFF, 0xFF, 0xFF})},
        DamagedCase{"pcx_truncated", Truncated(Fixture("rgb24.pcx"), 130)},
        DamagedCase{"pcx_zero_line_bytes", Patched(Fixture("pal8.pcx"), 66, {0, 0})},
        DamagedCase{"dcx_offset_past_end", Patched(Fixture("two.dcx"), 4, {0xFF, 0xFF, 0xFF, 0x7F})},
        DamagedCase{"dcx_no_pages", Truncated(Fixture("two.dcx"), 8)},
        DamagedCase{"png_huge_header", Patched(Fixture("rgb24.png"), 16, {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0})},
        DamagedCase{"tga_huge_header", Patched(Fixture("rle.tga"), 12, {0xFF, 0xFF, 0xFF, 0xFF})},
        DamagedCase{"flashpix_like", Patched(std::vector<uint8_t>(600, 0), 0, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})},
        DamagedCase{"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!', '!', '!'}}));

TEST(DamagedBytes, FlippedBytesNeverCrash) {
    StartImaging();
    for (const auto& [name, bytes] : EmbeddedFixtures()) {
        for (size_t step = 0; step < 24; ++step) {
            std::vector<uint8_t> b = bytes;
            // Step s changes every (7 + s)th byte from index s on, XOR-ing it with 0x5A + s; step
            // 0, for example, touches bytes 0, 7, 14 and so on with 0x5A, giving 24 differently
            // damaged copies of each fixture.
            for (size_t i = step; i < b.size(); i += 7 + step) b[i] ^= uint8_t(0x5A + step);
            HIMG h = ImgOpenMem(b.data(), uint32_t(b.size()), nullptr);
            if (!h) continue;
            // A damaged file may still load; if it does, it must yield a real DIB with a positive
            // width.
            if (ImgLoad(h, 0) == 1) {
                const BITMAPINFOHEADER* p = ImgGetDIBPtr(h);
                ASSERT_NE(p, nullptr) << name;
                EXPECT_GT(p->biWidth, 0) << name;
                int pages = 1;
                ImgPageCount(h, &pages);
                // Moving to the last page makes multi-page files decode a further page from
                // damaged bytes; its result is not checked because failing is allowed.
                if (pages > 1) ImgSetPage(h, pages - 1);
            }
            ImgClose(h);
        }
    }
}

}  // namespace
