// The index of the records' headers: every byte of a header comes back as it went in, and the
// index file reads back only when it is whole and in the form it is written. Portable: also built
// natively under the sanitizers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Crc32.h"
#include "Engine/RecordIndex.h"

using namespace kvmeta_file;

namespace {

// A header whose every field carries something, including bytes after a text's ending zero (left
// there by a longer text before) and the reserved bytes, which a record keeps as read.
TKVMetaHeader Busy(uint8_t seed) {
    TKVMetaHeader h;
    for (size_t i = 0; i < kHeaderSize; ++i) h.bytes[i] = uint8_t(seed + i * 7 + 1);
    h.SetText(kDescriptionOffset, "Harbour at dawn");  // a zero, then the older bytes
    h.SetText(kCollectionOffset, "");
    h.bytes[kCollectionNameOffset + kTextFieldSize - 1] = 0;  // a field that ends in zeros
    h.SetInt(kThumbWidthOffset, 120);
    h.SetInt(kThumbHeightOffset, 90);
    return h;
}

TIndexedRecord Entry(const TKVMetaHeader& header, uint64_t length, uint64_t lastWrite) {
    TIndexedRecord r;
    r.header = header;
    r.fileLength = length;
    r.lastWrite = lastWrite;
    return r;
}

TRecordIndex Sample() {
    TRecordIndex index;
    index.Put(0xAAAA0001, 100, Entry(Busy(1), 33244, 0x01D8000000000001ull));
    index.Put(0xBBBB0002, 100, Entry(TKVMetaHeader{}, 844, 0x01D8000000000002ull));  // all zero
    index.Put(0x00000003, -5, Entry(Busy(3), 844, 7));  // an old record of a negative size
    index.Put(0xCCCC0004, 0x7FFFFFFF, Entry(Busy(4), 1ull << 40, ~0ull));
    return index;
}

// Rewrites the checksum after a change of the body, so that the damage under test is the only one.
void Reseal(std::vector<uint8_t>& file) {
    const uint32_t crc = Crc32(file.data(), int64_t(file.size() - 4));
    for (int i = 0; i < 4; ++i) file[file.size() - 4 + size_t(i)] = uint8_t(crc >> (8 * i));
}

}  // namespace

TEST(MetaRecordIndex, EveryByteOfEveryHeaderComesBack) {
    const TRecordIndex index = Sample();
    const std::vector<uint8_t> file = index.Save();
    TRecordIndex back;
    ASSERT_TRUE(back.Load(file.data(), file.size()));
    ASSERT_EQ(back.Count(), 4u);
    const struct {
        uint32_t key;
        int32_t size;
        TKVMetaHeader header;
        uint64_t length, lastWrite;
    } cases[] = {
        {0xAAAA0001, 100, Busy(1), 33244, 0x01D8000000000001ull},
        {0xBBBB0002, 100, TKVMetaHeader{}, 844, 0x01D8000000000002ull},
        {0x00000003, -5, Busy(3), 844, 7},
        {0xCCCC0004, 0x7FFFFFFF, Busy(4), 1ull << 40, ~0ull},
    };
    for (const auto& c : cases) {
        TIndexedRecord got;
        ASSERT_TRUE(back.Find(c.key, c.size, got)) << std::hex << c.key;
        EXPECT_EQ(got.header.bytes, c.header.bytes) << std::hex << c.key;
        EXPECT_EQ(got.fileLength, c.length) << std::hex << c.key;
        EXPECT_EQ(got.lastWrite, c.lastWrite) << std::hex << c.key;
    }
    TIndexedRecord none;
    EXPECT_FALSE(back.Find(0xAAAA0001, 101, none)) << "another size is another content";
    EXPECT_EQ(back.Save(), file) << "the same index gives the same file";

    TRecordIndex empty;
    const std::vector<uint8_t> emptyFile = empty.Save();
    EXPECT_TRUE(back.Load(emptyFile.data(), emptyFile.size()));
    EXPECT_EQ(back.Count(), 0u);
}

TEST(MetaRecordIndex, PutTellsAChangeAndForgetWhereTakesOnlyItsOwn) {
    TRecordIndex index = Sample();
    EXPECT_FALSE(index.Put(0xAAAA0001, 100, Entry(Busy(1), 33244, 0x01D8000000000001ull))) << "nothing new";
    TKVMetaHeader words = Busy(1);
    words.SetText(kDescriptionOffset, "Harbour at dusk");
    EXPECT_TRUE(index.Put(0xAAAA0001, 100, Entry(words, 33244, 0x01D8000000000001ull))) << "a new text";
    EXPECT_TRUE(index.Put(0xAAAA0001, 100, Entry(words, 33244, 0x01D8000000000009ull))) << "a new time";
    EXPECT_EQ(index.Count(), 4u);
    EXPECT_EQ(index.ForgetWhere([](uint32_t, int32_t size) { return size == 100; }), 2u);
    EXPECT_TRUE(index.Contains(0x00000003, -5));
    EXPECT_TRUE(index.Forget(0x00000003, -5));
    EXPECT_FALSE(index.Forget(0x00000003, -5));
    EXPECT_EQ(index.Count(), 1u);
}

TEST(MetaRecordIndex, AnyDamageIsIgnoredWhole) {
    const std::vector<uint8_t> good = Sample().Save();
    // Where the first entry's texts begin: counts, key, size, stamp, reserved, keywords.
    const size_t firstText = 12 + 8 + 16 + 4 + kKeywordBytes;
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
        {"another magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
        {"another version", [](std::vector<uint8_t>& f) { f[4] = 2; Reseal(f); }},
        {"a byte flipped", [](std::vector<uint8_t>& f) { f[f.size() / 2] ^= 1; }},
        {"cut short", [](std::vector<uint8_t>& f) { f.resize(f.size() - 9); Reseal(f); }},
        {"a byte more", [](std::vector<uint8_t>& f) { f.insert(f.end() - 4, 0); Reseal(f); }},
        {"a count above what it holds", [](std::vector<uint8_t>& f) { f[8] = 5; Reseal(f); }},
        {"a count below what it holds", [](std::vector<uint8_t>& f) { f[8] = 3; Reseal(f); }},
        {"a huge count", [](std::vector<uint8_t>& f) { f[11] = 0x7F; Reseal(f); }},
        {"a text longer than its field", [&](std::vector<uint8_t>& f) { f[firstText] = 0x06; f[firstText + 1] = 1; Reseal(f); }},
        {"a text stored with its zeros", [&](std::vector<uint8_t>& f) {
             // The first entry's description, one zero longer: no longer the form it is written in.
             const size_t length = f[firstText];
             f.insert(f.begin() + ptrdiff_t(firstText + 2 + length), 0);
             f[firstText] = uint8_t(length + 1);
             Reseal(f);
         }},
        {"two entries out of order", [](std::vector<uint8_t>& f) {
             TRecordIndex two;
             two.Put(1, 10, Entry(TKVMetaHeader{}, 844, 1));
             two.Put(2, 10, Entry(TKVMetaHeader{}, 844, 1));
             f = two.Save();
             const size_t second = 12 + (f.size() - 16) / 2;
             std::swap(f[12], f[second]);  // the keys change places
             Reseal(f);
         }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = good;
        c.damage(file);
        TRecordIndex read = Sample();
        EXPECT_FALSE(read.Load(file.data(), file.size())) << c.what;
        EXPECT_EQ(read.Count(), 0u) << c.what << ": nothing of it is kept";
    }
    TRecordIndex read;
    EXPECT_FALSE(read.Load(nullptr, 0));
}
