/*
 * Pins the on-disk layout of a compound container and the rules it applies to names. The tests
 * check byte offsets in a new container and in an encoded entry, and run the name checks,
 * root-name derivation, creation stamp and name comparison against set inputs.
 */
#include <gtest/gtest.h>

#include "CompoundTestKit.h"
#include "support/TestSupport.h"

using namespace Compound;

TEST(CompoundFormat, NewContainerIsTwoSectorsExactly) {
    CompoundKit kit;
    kit.store->Mount();
    std::vector<uint8_t> b = kit.file->Bytes();
    // Two sectors: the header sector, and sector 1 starting at byte 1036, which holds the root
    // folder's stream.
    ASSERT_EQ(b.size(), 2072u);
    EXPECT_EQ(kit.U32(0), 0x10004u);
    EXPECT_EQ(kit.U32(4), 0x4B764300u);
    EXPECT_EQ(kit.U32(80), 2u);   // total sectors
    EXPECT_EQ(kit.U32(84), 0u);   // free head
    // The root entry begins at offset 88, so its size field comes first; 4 is the bytes used in
    // sector 1, shown below.
    EXPECT_EQ(kit.U32(88), 4u);   // root size
    EXPECT_EQ(b[88 + 20], 2);     // root is a folder
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[88 + 21])), "Photos");
    EXPECT_EQ(kit.U32(88 + 284), 1u);  // root's first sector
    EXPECT_EQ(b[380], 1);              // mounted
    // The rest of the header sector, up to sector 1 at byte 1036, is all zero.
    for (size_t i = 384; i < 1036; ++i) ASSERT_EQ(b[i], 0);
    auto h = kit.SectorHeader(1);
    EXPECT_EQ(h.sequence, 0u);
    EXPECT_EQ(h.used, 4u);
    EXPECT_EQ(h.next, 0u);
    for (size_t i = 1036 + 12; i < 2072; ++i) ASSERT_EQ(b[i], 0);  // count 0 and a zeroed data area
    kit.store->Dismount();
    // Dismount clears the mounted byte in the file itself.
    EXPECT_EQ(kit.file->Bytes()[380], 0);
}

TEST(CompoundFormat, EntryFieldsLieAtTheirOffsets) {
    TCompoundEntry e;
    e.size = 0x01020304;
    e.written = 0x1112131415161718ull;
    e.created = 0x2122232425262728ull;
    e.attributes = 3;
    e.name = "beach.jpg";
    e.firstSector = 0x31323334;
    e.slot = 7;
    uint8_t raw[kEntrySize];
    // Filling with 0xEE shows which bytes the encoder writes, including the zeros after the name.
    std::memset(raw, 0xEE, sizeof raw);
    EncodeEntry(e, raw);
    EXPECT_EQ(GetU32(raw), 0x01020304u);
    EXPECT_EQ(GetU32(raw + 4), 0x15161718u);  // FILETIME: low part first
    EXPECT_EQ(GetU32(raw + 8), 0x11121314u);
    EXPECT_EQ(GetU32(raw + 12), 0x25262728u);
    EXPECT_EQ(raw[20], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw + 21)), "beach.jpg");
    // Byte 282 lies between the name field's end and the first-sector field at 284, and the
    // encoder clears it.
    EXPECT_EQ(raw[282], 0);
    EXPECT_EQ(GetU32(raw + 284), 0x31323334u);
    EXPECT_EQ(GetU32(raw + 288), 7u);
    TCompoundEntry back;
    ASSERT_TRUE(DecodeEntry(raw, back));
    EXPECT_EQ(back.name, e.name);
    EXPECT_EQ(back.written, e.written);
    EXPECT_EQ(back.created, e.created);
    EXPECT_EQ(back.firstSector, e.firstSector);
}

TEST(CompoundFormat, NameFieldWithoutNulIsRefused) {
    uint8_t raw[kEntrySize] = {};
    std::memset(raw + 21, 'a', kNameField);
    TCompoundEntry e;
    EXPECT_FALSE(DecodeEntry(raw, e));
    // The field spans bytes 21 to 281, so zeroing its last byte admits the longest name.
    raw[21 + 260] = 0;  // 260 characters and the NUL fill the field exactly
    ASSERT_TRUE(DecodeEntry(raw, e));
    EXPECT_EQ(e.name.size(), 260u);
}

TEST(CompoundFormat, NamingRule) {
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"beach.jpg", true},  {"a", true},           {"\xC3\xA9t\xC3\xA9", true}, {"..a", true},
        {"", false},          {".", false},          {"..", false},              {"a\\b", false},
        {"a/b", false},       {"c:", false},         {"*", false},               {"what?", false},
        {"\"q\"", false},     {"<", false},          {">", false},               {"a|b", false},
        {"tab\there", false}, {std::string("nul\0x", 5), false}, {"del\x7f", false},
        {std::string(260, 'n'), true}, {std::string(261, 'n'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidCompoundName(c.name), c.valid);
}

TEST(CompoundFormat, RootNameIsFileNameCutAtFirstDot) {
    EXPECT_EQ(CompoundRootName("C:\\Pictures\\Photos.2020.vkd"), "Photos");
    EXPECT_EQ(CompoundRootName("Photos.vkd"), "Photos");
    EXPECT_EQ(CompoundRootName("C:\\a.b\\noext"), "noext");
    // Never longer than the name field, and never cut inside a character.
    std::string longName;
    // 200 two-byte characters make 400 bytes, which must be cut to fit the name field.
    for (int i = 0; i < 200; ++i) longName += "\xC3\xA9";
    std::string root = CompoundRootName("C:\\" + longName + ".vkd");
    // 260 is even, so the cut keeps 130 whole characters.
    EXPECT_EQ(root.size(), 260u);
    // A lead byte has both top bits set; the last byte must not be one.
    EXPECT_TRUE((static_cast<unsigned char>(root.back()) & 0xC0) != 0xC0);
}

TEST(CompoundFormat, CreationStampMultipliesHighPartBySixteen) {
    // The result is low part plus sixteen times the high part: 7 + 5 × 16 = 87.
    EXPECT_EQ(CompoundCreationStamp(0x0000000500000007ull), 7u + 5u * 16u);
    uint64_t now = CompoundNow();
    EXPECT_GT(now, 130000000000000000ull);  // after 2012
}

TEST(CompoundFormat, NamesCompareIgnoringAsciiCaseOnly) {
    EXPECT_TRUE(SameCompoundName("Beach.JPG", "beach.jpg"));
    EXPECT_FALSE(SameCompoundName("\xC3\x89", "\xC3\xA9"));  // É and é differ: ASCII rule only
    EXPECT_LT(CompareCompoundNames("a", "B"), 0);
    // A name that is a prefix of another sorts before it.
    EXPECT_LT(CompareCompoundNames("ab", "abc"), 0);
    EXPECT_EQ(CompareCompoundNames("ABC", "abc"), 0);
}
