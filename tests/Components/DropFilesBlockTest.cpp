// The DROPFILES block: built byte for byte and read strictly within its size (also built
// natively and run under the sanitizers).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Components/DropFilesBlock.h"

namespace {

// Lays out a 20-byte header with nothing after it. The names offset is copied into bytes 0 to 3 in
// the machine's own byte order, and byte 16 is the wide flag.
std::vector<uint8_t> Header(uint32_t offset, bool wide) {
    std::vector<uint8_t> b(20, 0);
    std::memcpy(b.data(), &offset, 4);
    b[16] = wide ? 1 : 0;
    return b;
}

}  // namespace

TEST(DropFilesBlock, ReadsWithinTheBlockAndRefusesMalformedOnes) {
    std::vector<uint8_t> good = DropFilesBlock::BuildNarrow({"C:\\a.jpg", "", "C:\\b.jpg"});
    // This is 20 header bytes, plus 8 characters and a terminator for each of the two names, plus
    // the final empty name. The empty name in the middle of the input adds no bytes.
    ASSERT_EQ(good.size(), 20u + 9 + 9 + 1);
    auto names = DropFilesBlock::Parse(good.data(), good.size());
    ASSERT_TRUE(names);
    EXPECT_EQ(names->narrow, (std::vector<std::string>{"C:\\a.jpg", "C:\\b.jpg"}));

    // Without the final empty name the end of the block ends the list.
    std::vector<uint8_t> noFinal(good.begin(), good.end() - 1);
    ASSERT_TRUE(DropFilesBlock::Parse(noFinal.data(), noFinal.size()));
    EXPECT_EQ(DropFilesBlock::Parse(noFinal.data(), noFinal.size())->narrow.size(), 2u);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> unterminated = Header(20, false);
    for (char c : std::string("C:\\x.jpg")) unterminated.push_back(static_cast<uint8_t>(c));
    std::vector<uint8_t> wideOdd = Header(20, true);
    wideOdd.insert(wideOdd.end(), {'C', 0, ':', 0, 'x'});
    std::vector<uint8_t> farOffset = good;
    // Rewriting the lowest and highest offset bytes moves the names offset far beyond the 39 bytes
    // of the block.
    farOffset[0] = 0xF0;
    farOffset[3] = 0x7F;
    std::vector<uint8_t> insideHeader = good;
    // An offset of 4 would read names out of the 20-byte header itself.
    insideHeader[0] = 4;
    const Case cases[] = {
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"names offset past the end", farOffset},
        {"names offset inside the header", insideHeader},
        {"last name without terminator", unterminated},
        {"wide name cut in half", wideOdd},
        {"no name at all", Header(20, false)},
        {"only the empty name", DropFilesBlock::BuildNarrow({})},
    };
    // Parse must refuse every one of these, and the label names the case that slipped through.
    for (const Case& c : cases) EXPECT_FALSE(DropFilesBlock::Parse(c.bytes.data(), c.bytes.size())) << c.what;
}
