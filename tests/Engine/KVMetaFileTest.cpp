// The cache file's byte layout, its names and the block averaging of thumbnails.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "Engine/KVMetaFile.h"
#include "Engine/ThumbnailAverage.h"
#include "KVMetaTestSupport.h"

using namespace kvmeta_file;

// Keywords take 32 bytes from 4 to 36, one bit per keyword; each text field is 261 bytes (36 to
// 297 to 558); the header ends 4 bytes past the thumbnail height.
TEST(KVMetaFile, FieldOffsetsAreTheFileFormat) {
    EXPECT_EQ(kKeywordsOffset, 4u);
    EXPECT_EQ(kDescriptionOffset, 36u);
    EXPECT_EQ(kCollectionOffset, 297u);
    EXPECT_EQ(kCollectionNameOffset, 558u);
    EXPECT_EQ(kImageWidthOffset, 820u);
    EXPECT_EQ(kThumbHeightOffset, 840u);
    EXPECT_EQ(kHeaderSize, 844u);
}

TEST(KVMetaFile, IntegersAreLittleEndianAndTextsStopAtTheirZero) {
    TKVMetaHeader h;
    // 0x01020304 is written with its low byte first, 04 at 820 and 01 at 823; -2 is stored as FE
    // FF FF FF at 824 to 827.
    h.SetInt(kImageWidthOffset, 0x01020304);
    h.SetInt(kImageHeightOffset, -2);
    EXPECT_EQ(h.bytes[820], 0x04);
    EXPECT_EQ(h.bytes[823], 0x01);
    EXPECT_EQ(h.bytes[824], 0xFE);
    EXPECT_EQ(h.bytes[827], 0xFF);
    EXPECT_EQ(h.ImageHeight(), -2);
    // A longer old text stays behind the zero, as the file always held it.
    h.SetText(kDescriptionOffset, "abcdef");
    h.SetText(kDescriptionOffset, "xy");
    EXPECT_EQ(h.GetText(kDescriptionOffset), "xy");
    EXPECT_EQ(h.bytes[36 + 2], 0);
    EXPECT_EQ(h.bytes[36 + 3], 'd');
    // A field without any zero gives its 261 bytes and no more.
    std::memset(h.bytes.data() + kCollectionOffset, 'c', kTextFieldSize);
    EXPECT_EQ(h.GetText(kCollectionOffset).size(), kTextFieldSize);
}

// Collection fields alone count as no user data; a single keyword bit or a description does count.
TEST(KVMetaFile, UserDataIsKeywordsOrDescriptionOnly) {
    TKVMetaHeader h;
    EXPECT_TRUE(h.CarriesNoUserData());
    h.SetText(kCollectionOffset, "holiday");
    h.SetText(kCollectionNameOffset, "2024");
    EXPECT_TRUE(h.CarriesNoUserData());
    h.bytes[kKeywordsOffset + 31] = 0x80;  // keyword 255
    EXPECT_FALSE(h.CarriesNoUserData());
    // Cleared again so the next check sees the description alone.
    h.bytes[kKeywordsOffset + 31] = 0;
    h.SetText(kDescriptionOffset, "x");
    EXPECT_FALSE(h.CarriesNoUserData());
}

TEST(KVMetaFile, CacheFileNames) {
    // Eight upper-case hex digits for the key, a dash, the size in decimal without padding, and
    // ".VZC".
    EXPECT_EQ(CacheFileName(0xABCD, 10), "0000ABCD-10.VZC");
    EXPECT_EQ(CacheFileName(0xDEADBEEF, 0), "DEADBEEF-0.VZC");
    EXPECT_EQ(CacheFileName(1, 2147483647), "00000001-2147483647.VZC");

    struct Case {
        const char* name;
        bool valid;
        uint32_t key;
        int32_t size;
    } cases[] = {
        {"0000ABCD-10.VZC", true, 0xABCD, 10},
        {"0000abcd-10.vzc", true, 0xABCD, 10},
        {"DEADBEEF-0.VZC", true, 0xDEADBEEF, 0},
        {"0000ABCD-010.VZC", false, 0, 0},
        {"0000ABCD-.VZC", false, 0, 0},
        {"000ABCD-10.VZC", false, 0, 0},
        {"0000ABCG-10.VZC", false, 0, 0},
        {"0000ABCD_10.VZC", false, 0, 0},
        {"0000ABCD-10.VZC.bak", false, 0, 0},
        {"0000ABCD-10.VZCX", false, 0, 0},
        {"0000ABCD-1x.VZC", false, 0, 0},
        {"0000ABCD-99999999999.VZC", false, 0, 0},
        {"notes.VZC", false, 0, 0},
        {"0000ABCD-10", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Zeroed first; key and size are compared only for names that parse.
        uint32_t key = 0;
        int32_t size = 0;
        EXPECT_EQ(ParseCacheFileName(c.name, &key, &size), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(key, c.key) << c.name;
            EXPECT_EQ(size, c.size) << c.name;
        }
    }
    // A bare name is the same pattern without the extension.
    EXPECT_TRUE(IsBareCacheFileName("0000ABCD-10"));
    EXPECT_FALSE(IsBareCacheFileName("0000ABCD-10.VZC"));
    EXPECT_FALSE(IsBareCacheFileName("readme"));
}

TEST(KVMetaFile, ThumbnailTailChecks) {
    std::vector<uint8_t> good = MakeDib24(8, 6, Gradient);
    EXPECT_TRUE(ThumbnailTailValid(good.data(), good.size(), 8, 6));
    // Width and height of 0 skip the size match, so the same DIB passes.
    EXPECT_TRUE(ThumbnailTailValid(good.data(), good.size(), 0, 0));
    size_t size = 0;
    std::vector<uint8_t> longer = good;
    longer.resize(good.size() + 100, 0xEE);  // an older, larger thumbnail behind it
    // Bytes after the DIB are accepted, and size reports the DIB's own length, not the buffer's.
    EXPECT_TRUE(ThumbnailTailValid(longer.data(), longer.size(), 8, 6, &size));
    EXPECT_EQ(size, good.size());

    // Each case writes one value into a copy of the valid header at the offset of a standard
    // BITMAPINFOHEADER field: size at 0, width at 4, height at 8, bit count at 14, compression at
    // 16.
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    } damaged[] = {
        {"core header size", 0, 12},
        {"V5 header size", 0, 124},
        {"zero width", 4, 0},
        {"side above 4096", 4, 5000},
        {"16 bits", 14, 16},
        {"run-length", 16, 1},
        {"height larger than the tail", 8, 600},
    };
    for (const Case& c : damaged) {
        std::vector<uint8_t> bad = good;
        // The bit count is a two-byte field, so only one byte is written; four bytes from 14 would
        // also overwrite the compression field at 16.
        if (c.offset == 14)
            bad[14] = uint8_t(c.value);
        else
            std::memcpy(bad.data() + c.offset, &c.value, 4);
        EXPECT_FALSE(ThumbnailTailValid(bad.data(), bad.size(), 0, 0)) << c.what;
    }
    // Refused too: a tail one byte short, a header size other than the one asked for, and a buffer
    // shorter than a header.
    EXPECT_FALSE(ThumbnailTailValid(good.data(), good.size() - 1, 8, 6)) << "cut short";
    EXPECT_FALSE(ThumbnailTailValid(good.data(), good.size(), 8, 5)) << "not the header's size";
    EXPECT_FALSE(ThumbnailTailValid(good.data(), 20, 0, 0)) << "less than a header";
}

// Source column x falls in band floor(x * target / source); for 10 to 3, x 0-3 give band 0, 4-6
// band 1 and 7-9 band 2, which makes bands of 4, 3 and 3.
TEST(ThumbnailAverage, BandsAreFloorOfXTimesTargetOverSource) {
    struct Case {
        int source, target;
        std::vector<uint32_t> bands;
    } cases[] = {
        {10, 3, {4, 3, 3}},
        {3, 3, {1, 1, 1}},
        {7, 2, {4, 3}},
        {5, 1, {5}},
        {100, 7, {15, 14, 14, 15, 14, 14, 14}},
    };
    for (const Case& c : cases) EXPECT_EQ(AverageBands(c.source, c.target), c.bands) << c.source << "->" << c.target;
    // A target larger than the source, or nothing at all, gives no bands.
    EXPECT_TRUE(AverageBands(3, 4).empty());
    EXPECT_TRUE(AverageBands(0, 0).empty());
}

namespace {
// Packs three channel values that change with x and y; for x and y below 10 each stays between 0
// and 255 (at most 234, at least 75, at most 162), so no channel spills into the next.
uint32_t Distinct(int x, int y) { return uint32_t(x * 25 + y) | uint32_t(255 - x * 20) << 8 | uint32_t(y * 17 + x) << 16; }
}  // namespace

TEST(ThumbnailAverage, TenByTenToThreeByThreeIsTheTruncatedBlockMean) {
    std::vector<uint8_t> src = MakeDib24(10, 10, Distinct);
    std::vector<uint8_t> out = AverageDib24(src.data(), src.size(), 3, 3);
    // A 40-byte header and three rows of 12 bytes, since each 9-byte row of three 24-bit pixels is
    // padded to a multiple of 4.
    ASSERT_EQ(out.size(), 40u + 3 * 12);
    BITMAPINFOHEADER h;
    std::memcpy(&h, out.data(), 40);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biSizeImage, 36u);
    // Band edges 0, 4, 7 and 10, taken from the bands for 10 to 3.
    const int start[4] = {0, 4, 7, 10};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t sum = 0, n = 0;
                for (int y = start[r]; y < start[r + 1]; ++y)
                    for (int x = start[c]; x < start[c + 1]; ++x, ++n) sum += (Distinct(x, y) >> (8 * ch)) & 0xFF;
                // Each output byte must be the block's sum divided by its pixel count, truncated
                // by integer division.
                EXPECT_EQ(out[40 + size_t(r) * 12 + size_t(c) * 3 + size_t(ch)], sum / n)
                    << "row " << r << " column " << c << " channel " << ch;
            }
    // The padding bytes of each target row are zero.
    for (int r = 0; r < 3; ++r)
        for (int p = 9; p < 12; ++p) EXPECT_EQ(out[40 + size_t(r) * 12 + size_t(p)], 0);
}

TEST(ThumbnailAverage, RefusesWhatItCanNotShrink) {
    std::vector<uint8_t> src = MakeDib24(10, 10, Gradient);
    // Refused: a target that is not smaller in both directions, data one byte short, and a source
    // whose bit count is not 24.
    EXPECT_TRUE(AverageDib24(src.data(), src.size(), 10, 5).empty()) << "not larger across";
    EXPECT_TRUE(AverageDib24(src.data(), src.size(), 5, 10).empty()) << "not larger down";
    EXPECT_TRUE(AverageDib24(src.data(), src.size() - 1, 3, 3).empty()) << "cut short";
    src[14] = 8;
    EXPECT_TRUE(AverageDib24(src.data(), src.size(), 3, 3).empty()) << "not 24 bits";
}
