/*
 * Checks the CRC-32 routines of Engine/Crc32.h in three ways: against fixed check values, against
 * BitwiseCrc (a reference that handles one bit per step), and piece by piece. Crc32 takes an
 * int64_t length and always starts from scratch. Crc32Update and the crc32_detail functions
 * UpdateFolded and UpdateTable take a running value, 0 to begin, so the result of one piece feeds
 * the next call. The folded and table paths are compared over many lengths and start offsets, so
 * every way the input can split between their stages gets tried.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Crc32.h"

namespace {

// The CRC bit by bit, straight from its definition.
uint32_t BitwiseCrc(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the constant is
        // XORed in only after a 1 bit is shifted out.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    // The final complement makes empty input give ~0xFFFFFFFF = 0, which is the same 0 that Crc32
    // must return for a length below one.
    return ~c;
}

struct CrcCase {
    std::string data;
    uint32_t expected;
};

}  // namespace

TEST(Crc32, KnownValues) {
    // The zero-byte case is built with std::string(32, '\0') because a string literal would end at
    // its first zero byte; the size is passed explicitly below.
    const CrcCase cases[] = {
        {"123456789", 0xCBF43926u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(Crc32(c.data.data(), int64_t(c.data.size())), c.expected);
    }
}

TEST(Crc32, LengthBelowOneIsZero) {
    const char byte = 'x';
    EXPECT_EQ(Crc32(&byte, 0), 0u);
    EXPECT_EQ(Crc32(&byte, -1), 0u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

TEST(Crc32, EveryLengthAndAlignmentMatchesTheDefinition) {
    std::vector<uint8_t> data(300);
    uint32_t seed = 12345;
    for (auto& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    // Starting at each of the first eight bytes and taking every length up to 80 bytes in all
    // covers each length at each start alignment. ASSERT_EQ stops at the first mismatch rather
    // than reporting hundreds.
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t n = 1; n + offset <= 80; ++n)
            ASSERT_EQ(Crc32(data.data() + offset, int64_t(n)), BitwiseCrc(data.data() + offset, n))
                << "offset " << offset << " length " << n;
    EXPECT_EQ(Crc32(data.data(), int64_t(data.size())), BitwiseCrc(data.data(), data.size()));
}

// The folded way (carry-less multiplication, where the processor has it) and the table way
// agree with the definition over every length that the folding splits differently (below 64
// bytes, the 64-byte lanes, the 16-byte tail, the bytes left after it) and every alignment.
TEST(Crc32, FoldedAndTableWaysAgreeOverOddLengthsAndAlignments) {
    using namespace crc32_detail;
    std::printf("carry-less multiplication folding: %s\n", FoldingAvailable() ? "used" : "not available");
    const char* check = "123456789";
    EXPECT_EQ(UpdateFolded(0, check, 9), 0xCBF43926u);
    EXPECT_EQ(UpdateTable(0, check, 9), 0xCBF43926u);
    std::string nines;
    for (int i = 0; i < 40; ++i) nines += check;  // 360 bytes: folded in lanes, then in blocks
    EXPECT_EQ(UpdateFolded(0, nines.data(), nines.size()), BitwiseCrc(reinterpret_cast<const uint8_t*>(nines.data()), nines.size()));

    std::vector<uint8_t> data(1 << 20);
    uint32_t seed = 987654321;
    for (auto& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    for (size_t offset = 0; offset < 16; ++offset)
        for (size_t n = 0; n + offset <= 600; n += (n < 200 ? 1 : 7)) {
            const uint32_t expected = BitwiseCrc(data.data() + offset, n);
            ASSERT_EQ(UpdateFolded(0, data.data() + offset, n), expected) << "offset " << offset << " length " << n;
            ASSERT_EQ(UpdateTable(0, data.data() + offset, n), expected) << "offset " << offset << " length " << n;
        }
    // Large runs, continued from a running value as the loader feeds them.
    for (size_t n : {size_t(65536), size_t(1 << 20) - 3, size_t(777777)}) {
        // The table result is built from five bytes and then the rest, continuing from that
        // running value. The folded path split the same way must match it, and so must a single
        // Crc32 call over the whole run.
        const uint32_t table = UpdateTable(UpdateTable(0, data.data(), 5), data.data() + 5, n - 5);
        EXPECT_EQ(UpdateFolded(UpdateFolded(0, data.data(), 5), data.data() + 5, n - 5), table) << n;
        EXPECT_EQ(Crc32(data.data(), int64_t(n)), table) << n;
    }
}

TEST(Crc32, PiecesGiveTheSameAsTheWhole) {
    const std::string text = "Glimmora keys its cache by the checksum of each image's bytes.";
    const uint32_t whole = Crc32(text.data(), int64_t(text.size()));
    for (size_t cut = 0; cut <= text.size(); cut += 7) {
        // A cut at 0 hands over an empty first piece, which must leave the running value at 0 for
        // the second call.
        uint32_t crc = Crc32Update(0, text.data(), cut);
        crc = Crc32Update(crc, text.data() + cut, text.size() - cut);
        EXPECT_EQ(crc, whole) << "cut at " << cut;
    }
}
