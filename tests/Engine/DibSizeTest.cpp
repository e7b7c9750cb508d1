/*
 * Tests the size arithmetic for packed device-independent bitmaps: a header, then an optional
 * colour table or masks, then the pixel bytes. MakeDib writes a HeaderSpec into a zeroed buffer at
 * the dib_field offsets. The cases compare DibHeaderSize, DibSize and DibBits with hand-computed
 * sizes. DibCheckedLayout and DibCheckedSize also take the buffer length. They must agree with the
 * unchecked routines on good bitmaps, refuse malformed or short ones, and leave their output
 * untouched when they refuse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Engine/DibSize.h"

namespace {

// Fields take brace values in declaration order, so {40, 1, 1, 4, kBiRgb, 0, 10} sets clrUsed to
// 10, and any field left out keeps the default shown here.
struct HeaderSpec {
    uint32_t size = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bitCount = 24;
    uint32_t compression = kBiRgb;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
};

template <class T>
void Put(std::vector<uint8_t>& v, size_t at, T value) {
    // memcpy writes at any byte offset whatever its alignment, in the host's byte order.
    std::memcpy(v.data() + at, &value, sizeof value);
}

// A packed bitmap buffer: the header (padded to its size field, at least 40) and `extra` bytes.
std::vector<uint8_t> MakeDib(const HeaderSpec& h, size_t extra = 0) {
    // A size field below 40 still gets 40 bytes, so every field write stays inside the buffer; for
    // example, size 0 gives a 40-byte header plus the extra bytes.
    std::vector<uint8_t> v(std::max<size_t>(h.size, 40) + extra, 0);
    Put(v, dib_field::kSize, h.size);
    Put(v, dib_field::kWidth, h.width);
    Put(v, dib_field::kHeight, h.height);
    Put(v, dib_field::kPlanes, uint16_t(1));
    Put(v, dib_field::kBitCount, h.bitCount);
    Put(v, dib_field::kCompression, h.compression);
    Put(v, dib_field::kSizeImage, h.sizeImage);
    Put(v, dib_field::kClrUsed, h.clrUsed);
    return v;
}

struct SizeCase {
    const char* what;
    HeaderSpec header;
    size_t headerSize;
    size_t size;
};

}  // namespace

TEST(DibSize, HeaderAndWholeSizes) {
    // Worked sizes: for 8-bit, the table is 40 + 256 * 4 = 1064, then one 1-byte row padded to 4.
    // For 3 x 2 at 24-bit, rows are 9 bytes padded to 12, so 40 + 24 = 64. For 17 pixels at 1-bit,
    // rows need 3 bytes padded to 4, after a 2-entry table: 40 + 8 = 48. Bit fields add 3 masks
    // (12 bytes) and alpha bit fields add 4 (16). RLE8 adds the header's image size: 1064 + 300.
    const SizeCase cases[] = {
        {"24-bit", {40, 1, 1, 24}, 40, 44},
        {"8-bit, all 256 colours", {40, 1, 1, 8}, 1064, 1068},
        {"4-bit, 10 colours used", {40, 1, 1, 4, kBiRgb, 0, 10}, 80, 84},
        {"1-bit", {40, 1, 1, 1}, 48, 52},
        {"3 x 2 24-bit", {40, 3, 2, 24}, 40, 64},
        {"17 x 3 1-bit rows padded to 4 bytes", {40, 17, 3, 1}, 48, 48 + 3 * 4},
        {"32-bit", {40, 5, 2, 32}, 40, 40 + 2 * 20},
        {"top-down 3 x 2 24-bit", {40, 3, -2, 24}, 40, 64},
        {"V5 header moves the table", {124, 2, 2, 8}, 124 + 1024, 124 + 1024 + 2 * 4},
        {"V4 header, 24-bit", {108, 3, 2, 24}, 108, 108 + 24},
        {"bit fields after a 40-byte header", {40, 2, 2, 16, kBiBitfields}, 52, 52 + 2 * 4},
        {"alpha bit fields after a 40-byte header", {40, 1, 1, 32, kBiAlphaBitfields}, 56, 60},
        {"bit fields inside a V5 header", {124, 1, 1, 32, kBiBitfields}, 124, 128},
        {"24-bit with an optimisation palette", {40, 1, 1, 24, kBiRgb, 0, 16}, 104, 108},
        {"RLE8 counts its image size", {40, 100, 100, 8, kBiRle8, 300}, 1064, 1364},
        {"header size below 40 counts as 40", {0, 3, 2, 24}, 40, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dib = MakeDib(c.header);
        EXPECT_EQ(DibHeaderSize(dib.data()), c.headerSize);
        EXPECT_EQ(DibSize(dib.data()), c.size);
        // Both overloads of DibBits must point just past the header and its table or masks.
        EXPECT_EQ(DibBits(dib.data()), dib.data() + c.headerSize);
        EXPECT_EQ(DibBits(static_cast<const void*>(dib.data())), dib.data() + c.headerSize);
    }
}

TEST(DibSize, HugeClaimsDoNotWrapAround) {
    // 0x7FFFFFFF pixels of 4 bytes per row over 2^31 rows (the most negative height) is far beyond
    // 32 bits; the result must not wrap around to a small value.
    auto dib = MakeDib({40, 0x7FFFFFFF, int32_t(0x80000000), 32});
    EXPECT_GE(uint64_t(DibSize(dib.data())), uint64_t(0xFFFFFFFFu));
}

TEST(DibSize, CheckedLayoutOfGoodBitmaps) {
    const SizeCase cases[] = {
        {"3 x 2 24-bit", {40, 3, 2, 24}, 40, 64},
        {"top-down 8-bit", {40, 4, -3, 8}, 1064, 1064 + 12},
        {"V5 16-bit bit fields", {124, 2, 2, 16, kBiBitfields}, 124, 132},
        {"40-byte 32-bit bit fields", {40, 1, 1, 32, kBiBitfields}, 52, 56},
        {"RLE4", {40, 8, 8, 4, kBiRle4, 20, 16}, 104, 124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra bytes make the buffer exactly the expected total. For RLE4 that is 40 + 16 * 4
        // = 104, plus the 20-byte image size, giving 124. So one byte less must fail.
        auto dib = MakeDib(c.header, c.size - std::max<size_t>(c.header.size, 40));
        TDibLayout layout;
        ASSERT_TRUE(DibCheckedLayout(dib.data(), dib.size(), &layout));
        EXPECT_EQ(layout.bitsOffset, c.headerSize);
        EXPECT_EQ(layout.totalSize, c.size);
        // A negative height means top-down rows; the layout keeps the magnitude and the direction
        // separately.
        EXPECT_EQ(layout.height, c.header.height < 0 ? -c.header.height : c.header.height);
        EXPECT_EQ(layout.topDown, c.header.height < 0);
        size_t size = 0;
        EXPECT_TRUE(DibCheckedSize(dib.data(), dib.size(), &size));
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(DibSize(dib.data()), c.size);  // the unchecked routine agrees
        // One byte short is refused.
        EXPECT_FALSE(DibCheckedSize(dib.data(), dib.size() - 1));
    }
}

TEST(DibSize, CheckedLayoutRefusesBrokenBitmaps) {
    struct Bad {
        const char* what;
        HeaderSpec header;
        size_t extra;
    };
    const Bad cases[] = {
        {"unknown header size", {41, 1, 1, 24}, 64},
        {"core header", {12, 1, 1, 24}, 64},
        {"header larger than the buffer", {124, 1, 1, 24}, 0},
        {"zero width", {40, 0, 1, 24}, 64},
        {"negative width", {40, -1, 1, 24}, 64},
        {"zero height", {40, 1, 0, 24}, 64},
        {"absurd width", {40, int32_t(kDibMaxSide + 1), 1, 1}, 1 << 18},
        {"absurd height", {40, 1, int32_t(0x80000000), 1}, 64},
        {"bit count 0", {40, 1, 1, 0}, 64},
        {"bit count 2", {40, 1, 1, 2}, 64},
        {"bit count 48", {40, 1, 1, 48}, 64},
        {"colours used above 2^bits", {40, 1, 1, 4, kBiRgb, 0, 17}, 4096},
        {"colours used absurd", {40, 1, 1, 8, kBiRgb, 0, 0x40000000}, 4096},
        {"colour table beyond the buffer", {40, 1, 1, 8}, 1000},
        {"pixel rows beyond the buffer", {40, 1000, 1000, 24}, 4096},
        {"JPEG", {40, 1, 1, 24, kBiJpeg, 10}, 64},
        {"bit fields on 24 bits", {40, 1, 1, 24, kBiBitfields}, 64},
        {"RLE8 on 4 bits", {40, 1, 1, 4, kBiRle8, 4}, 128},
        {"RLE8 without image size", {40, 1, 1, 8, kBiRle8, 0}, 2048},
        {"RLE8 top-down", {40, 1, -1, 8, kBiRle8, 4}, 2048},
        {"RLE8 image size beyond the buffer", {40, 1, 1, 8, kBiRle8, 0xFFFFFFF0u}, 2048},
        {"rows overflow 32 bits", {40, int32_t(kDibMaxSide), int32_t(kDibMaxSide), 32}, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dib = MakeDib(c.header, c.extra);
        // A sentinel shows that a refused bitmap never has its size written out.
        size_t size = 12345;
        EXPECT_FALSE(DibCheckedSize(dib.data(), dib.size(), &size));
        EXPECT_EQ(size, 12345u);  // untouched
    }
}

TEST(DibSize, CheckedLayoutRefusesShortBuffers) {
    auto dib = MakeDib({40, 1, 1, 24}, 4);
    // Every prefix shorter than the 44-byte whole is refused, including ones too short for the
    // header itself. A null buffer is refused even when a full length is given.
    for (size_t n = 0; n < 44; ++n) EXPECT_FALSE(DibCheckedSize(dib.data(), n)) << n;
    EXPECT_TRUE(DibCheckedSize(dib.data(), 44));
    EXPECT_FALSE(DibCheckedSize(nullptr, 44));
}
