// Encoding through the writer calls, and decoding the result again.
#include <gtest/gtest.h>

#include "Imaging/TestImages.h"

namespace {

// GIF comes back at 8 bits from a 24-bit source, and JPEG is compared with a tolerance of 12
// because it loses detail; every other format must match exactly.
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

// At 24 bits the picture is copied at its own size, giving a new handle like the reduced branch
// does, so the caller can own and close either one.
HIMG AtDepth(HIMG h, int bits) {
    if (bits == 24) return ImgCopy(h, ImgGetDIBPtr(h)->biWidth, ImgGetDIBPtr(h)->biHeight, nullptr, 0);
    return ImgReduceColors(h, bits, 32);
}

TEST_P(Encode, RoundTripKeepsSizeAndColours) {
    const RoundTrip& c = GetParam();
    Handle quad(Quadrants(20, 14));
    Handle source(AtDepth(quad.get(), c.sourceBits));
    ASSERT_TRUE(source);
    // The global qualifier is needed because inside this test body the fixture class Encode hides
    // the free function of the same name.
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
    // One point near each corner, 2 or 3 pixels in from the edges of the 20 x 14 picture, compared
    // between the saved source and the decoded copy.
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
    // Format names are matched as written: "JPG" is refused although "jpg" is written elsewhere,
    // as are the empty name and formats that are only read.
    for (const char* f : {"fmf", "fpx", "", "JPG", "wpg"}) EXPECT_EQ(ImgXBeginWriteMem(f, dib, 0, options, 0, 0), 0u) << f;
    EXPECT_EQ(ImgXBeginWriteMem(nullptr, dib, 0, options, 0, 0), 0u);
    EXPECT_EQ(ImgXBeginWriteMem("png", nullptr, 0, options, 0, 0), 0u);
    BITMAPINFOHEADER bad = *dib;
    // The refusal has to come at the start of writing, before any row is handed over.
    bad.biWidth = 100000;
    bad.biHeight = 100000;
    EXPECT_EQ(ImgXBeginWriteMem("png", &bad, 0, options, 0, 0), 0u);
    // Ending a writer that never got its rows fails and frees it.
    HIMGWRITER w = ImgXBeginWriteMem("png", dib, 0, options, 0, 0);
    ASSERT_NE(w, 0u);
    // g and size start with non-zero values, so the checks below prove the failing end overwrites
    // both rather than leaving them untouched.
    HGLOBAL g = reinterpret_cast<HGLOBAL>(1);
    uint32_t size = 7;
    EXPECT_EQ(ImgXEndWriteMem(w, options, &g, &size), 0);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace

namespace {

// The encoded file of pages, or empty.
std::vector<uint8_t> EncodePages(const char* format, const std::vector<HIMG>& pages) {
    std::vector<const BITMAPINFOHEADER*> dibs;
    for (HIMG h : pages) dibs.push_back(ImgGetDIBPtr(h));
    HGLOBAL block = nullptr;
    uint32_t size = 0;
    // Anything but a return of 1 gives an empty vector; on success the bytes are copied out and
    // the block is unlocked and freed here, so callers only ever hold the vector.
    if (ImgXWritePagesMem(format, dibs.data(), int(dibs.size()), &block, &size) != 1) return {};
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(p, p + size);
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
}

HIMG Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgb;
    // Each of the w * h pixels adds its three bytes in r, g, b order.
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
    return FromRgb(w, h, rgb);
}

}  // namespace

// A file of several pages: a TIFF of pages of one size (a grey or palette page among colour ones
// too), a DCX of any; each page comes back in its place.
TEST(EncodePages, EveryPageInItsPlace) {
    StartImaging();
    Handle red(Solid(12, 8, 255, 0, 0)), green(Solid(12, 8, 0, 200, 0)), blue(Solid(12, 8, 0, 0, 255));
    // The palette page is green reduced to 8 bits; the 5 x 3 page goes only into the DCX because a
    // TIFF of pages of two sizes is refused.
    Handle palette(ImgReduceColors(green.get(), 8, 32)), small(Solid(5, 3, 9, 9, 9));
    const struct {
        const char* format;
        std::vector<HIMG> pages;
        Dib::Rgb colours[3];
    } cases[] = {
        {"tif", {red.get(), palette.get(), blue.get()}, {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}}},
        {"dcx", {red.get(), small.get(), blue.get()}, {{255, 0, 0}, {9, 9, 9}, {0, 0, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::vector<uint8_t> bytes = EncodePages(c.format, c.pages);
        ASSERT_FALSE(bytes.empty());
        Handle back(OpenAndLoad(bytes));
        ASSERT_TRUE(back);
        int count = 0;
        ASSERT_EQ(ImgPageCount(back.get(), &count), 1);
        ASSERT_EQ(count, 3);
        for (int page = 0; page < 3; ++page) {
            ASSERT_EQ(ImgSetPage(back.get(), page), 1);
            const std::vector<uint8_t> dib = DibOf(back.get());
            EXPECT_EQ(Dib::Hdr(dib).width, ImgGetDIBPtr(c.pages[size_t(page)])->biWidth);
            EXPECT_EQ(Dib::Hdr(dib).height, ImgGetDIBPtr(c.pages[size_t(page)])->biHeight);
            // Pixel (1, 1) lies inside even the smallest page, the 5 x 3 one.
            const Dib::Rgb p = Dib::Pixel(dib, 1, 1);
            EXPECT_EQ(p.r, c.colours[page].r) << page;
            EXPECT_EQ(p.g, c.colours[page].g) << page;
            EXPECT_EQ(p.b, c.colours[page].b) << page;
        }
    }
}

// What can not hold the pages says so, and what can be written says so beforehand.
TEST(EncodePages, RefusalsAndWritableFormats) {
    StartImaging();
    Handle a(Solid(12, 8, 1, 2, 3)), b(Solid(8, 12, 1, 2, 3));
    EXPECT_TRUE(EncodePages("tif", {a.get(), b.get()}).empty());  // pages of two sizes
    // These formats are refused even when both pages are identical, because the test expects only
    // TIFF and DCX to hold several pages.
    for (const char* f : {"png", "jpg", "gif", "bmp", "fmf", ""}) EXPECT_TRUE(EncodePages(f, {a.get(), a.get()}).empty()) << f;
    HGLOBAL block = nullptr;
    uint32_t size = 0;
    // A null array and an array holding a null entry are both refused, and the output block stays
    // null.
    EXPECT_EQ(ImgXWritePagesMem("tif", nullptr, 2, &block, &size), 0);
    const BITMAPINFOHEADER* none[1] = {nullptr};
    EXPECT_EQ(ImgXWritePagesMem("tif", none, 1, &block, &size), 0);
    EXPECT_EQ(block, nullptr);

    for (const char* f : {"jpg", "png", "gif", "tif", "bmp", "pcx", "dcx"}) EXPECT_EQ(ImgXFormatWritable(f), 1) << f;
    // tga is read but not written, so it is reported as not writable.
    for (const char* f : {"fmf", "tga", "JPG", "webp", ""}) EXPECT_EQ(ImgXFormatWritable(f), 0) << f;
    EXPECT_EQ(ImgXFormatWritable(nullptr), 0);
}

// A copy that keeps the file's pages turns its own pages; the image it came from stays on its page.
TEST(EncodePages, CopyKeepsThePagesOfTheFile) {
    StartImaging();
    // A raw handle is used here rather than Handle because it is closed part way through, to show
    // the copy outlives it.
    HIMG h = OpenAndLoad(Fixture("pages3.tif"));
    ASSERT_NE(h, 0u);
    ASSERT_EQ(ImgSetPage(h, 1), 1);
    const std::vector<uint8_t> onPage1 = DibOf(h);
    Handle copy(ImgDuplicate(h));
    ASSERT_TRUE(copy);
    // The duplicate starts on the source's current page, page 1, with identical DIB bytes.
    EXPECT_EQ(DibOf(copy.get()), onPage1);
    int count = 0;
    ASSERT_EQ(ImgPageCount(copy.get(), &count), 1);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(ImgSetPage(copy.get(), 2), 1);
    EXPECT_EQ(Dib::Hdr(DibOf(copy.get())).width, 5);
    EXPECT_EQ(DibOf(h), onPage1);
    ImgClose(h);
    // The source is already closed, yet the copy can still switch pages.
    ASSERT_EQ(ImgSetPage(copy.get(), 0), 1);  // the copy has bytes of its own
    EXPECT_EQ(Dib::Hdr(DibOf(copy.get())).width, 16);
    EXPECT_EQ(ImgDuplicate(0), 0u);
}
