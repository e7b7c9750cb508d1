// The remembered keys: when a remembered key may stand for a file, and the list's file, which
// reads back only when it is whole. Portable: also built natively under the sanitizers.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/RememberedKeys.h"

namespace {

// File times count 100-nanosecond ticks, so one second is ten million of them.
constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t kWritten = 13'300'000'000 * kSecond;  // some day in 2022, as a file time

// Four entries of size, last write, keying time and key: two directly in C:\Pics, one in its
// sub-folder and one elsewhere, each keyed a minute after its write.
TRememberedKeys Sample() {
    TRememberedKeys keys;
    keys.Remember("C:\\Pics\\a.jpg", {100, kWritten, kWritten + 60 * kSecond, 0xAAAA0001});
    keys.Remember("C:\\Pics\\b.jpg", {200, kWritten, kWritten + 60 * kSecond, 0xBBBB0002});
    keys.Remember("C:\\Pics\\Sub\\c.jpg", {300, kWritten, kWritten + 60 * kSecond, 0xCCCC0003});
    keys.Remember("C:\\Other\\d.jpg", {400, kWritten, kWritten + 60 * kSecond, 0xDDDD0004});
    return keys;
}

}  // namespace

TEST(MetaRememberedKeys, TrustedOnlyWhenUnchangedAndWrittenWellBeforeTheKeying) {
    const struct {
        const char* what;
        uint32_t size;
        uint64_t lastWrite;
        uint64_t keyedAt;
        bool trusted;
    } cases[] = {
        {"same size and time, keyed a minute after the write", 100, kWritten, kWritten + 60 * kSecond, true},
        {"keyed exactly the margin after the write", 100, kWritten, kWritten + TRememberedKeys::kMargin, true},
        {"keyed within the margin (the same clock tick)", 100, kWritten, kWritten + TRememberedKeys::kMargin - 1, false},
        {"keyed one second after the write", 100, kWritten, kWritten + kSecond, false},
        {"keyed before the write (a clock set back)", 100, kWritten, kWritten - kSecond, false},
        {"no last-write time known", 100, 0, kWritten, false},
    };
    for (const auto& c : cases) {
        // The entry holds the very size and time it is asked about, so only the gap between the
        // write and the keying decides, against kMargin.
        TRememberedKey entry{c.size, c.lastWrite, c.keyedAt, 0x1234};
        EXPECT_EQ(TRememberedKeys::Trusts(entry, c.size, c.lastWrite), c.trusted) << c.what;
    }
    // Keyed well after the write, so only the size or time asked about can end the trust, whether
    // the time is newer or older.
    const TRememberedKey entry{100, kWritten, kWritten + 60 * kSecond, 0x1234};
    EXPECT_FALSE(TRememberedKeys::Trusts(entry, 101, kWritten)) << "another size";
    EXPECT_FALSE(TRememberedKeys::Trusts(entry, 100, kWritten + 1)) << "another time";
    EXPECT_FALSE(TRememberedKeys::Trusts(entry, 100, kWritten - kSecond)) << "an older time";
}

TEST(MetaRememberedKeys, PathsCompareIgnoringCaseAndFolderForgetsOnlyItsOwnFiles) {
    TRememberedKeys keys = Sample();
    uint32_t key = 0;
    // The path matches in any case, and the remembered key comes back through the last argument.
    EXPECT_TRUE(keys.Trusted("c:\\pics\\A.JPG", 100, kWritten, key));
    EXPECT_EQ(key, 0xAAAA0001u);
    EXPECT_FALSE(keys.Trusted("C:\\Pics\\moved.jpg", 100, kWritten, key)) << "a path never keyed";

    // Only files directly in the folder go; the trailing backslash and the other case still match.
    keys.ForgetFolder("c:\\PICS\\");
    EXPECT_EQ(keys.Find("C:\\Pics\\a.jpg"), nullptr);
    EXPECT_EQ(keys.Find("C:\\Pics\\b.jpg"), nullptr);
    EXPECT_NE(keys.Find("C:\\Pics\\Sub\\c.jpg"), nullptr) << "a sub-folder's files stay";
    EXPECT_NE(keys.Find("C:\\Other\\d.jpg"), nullptr);

    // Chooses by key and size and returns how many went; after the folder took two and this one
    // more, 4 - 2 - 1 = 1 is left.
    EXPECT_EQ(keys.ForgetWhere([](uint32_t k, uint32_t size) { return k == 0xDDDD0004u && size == 400; }), 1u);
    EXPECT_EQ(keys.Count(), 1u);
}

// The paths a file operation was handed: each one, and whatever lies under a folder among them,
// at any depth; a name that only begins like a folder's stays.
TEST(MetaRememberedKeys, ForgettingPathsTakesFilesAndEverythingUnderFolders) {
    TRememberedKeys keys = Sample();
    // Pics2 begins like Pics, to show that a name that only starts like a folder is not under it.
    keys.Remember("C:\\Pics2\\e.jpg", {500, kWritten, kWritten + 60 * kSecond, 0xEEEE0005});
    // A file path takes that file and a folder path everything under it: a.jpg and d.jpg, so 2.
    EXPECT_EQ(keys.ForgetPaths({"c:\\pics\\A.JPG", "C:\\Other\\"}), 2u);
    EXPECT_EQ(keys.Find("C:\\Pics\\a.jpg"), nullptr);
    EXPECT_EQ(keys.Find("C:\\Other\\d.jpg"), nullptr);
    EXPECT_NE(keys.Find("C:\\Pics\\b.jpg"), nullptr);
    // Without a trailing backslash the folder still takes everything under it at any depth, yet
    // e.jpg in Pics2 stays.
    EXPECT_EQ(keys.ForgetPaths({"C:\\PICS"}), 2u) << "b.jpg and Sub\\c.jpg";
    EXPECT_NE(keys.Find("C:\\Pics2\\e.jpg"), nullptr);
    // An empty path and a path never remembered take nothing; e.jpg is the one left.
    EXPECT_EQ(keys.ForgetPaths({"", "D:\\nothing.jpg"}), 0u);
    EXPECT_EQ(keys.Count(), 1u);
}

TEST(MetaRememberedKeys, ListFileRoundTripsAndAnyDamageIsIgnoredWhole) {
    const TRememberedKeys keys = Sample();
    const std::vector<uint8_t> file = keys.Save();
    EXPECT_EQ(file, Sample().Save()) << "the same list gives the same file";

    TRememberedKeys back;
    ASSERT_TRUE(back.Load(file.data(), file.size()));
    EXPECT_EQ(back.Count(), 4u);
    const TRememberedKey* c = back.Find("C:\\Pics\\Sub\\c.jpg");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size, 300u);
    EXPECT_EQ(c->lastWrite, kWritten);
    EXPECT_EQ(c->keyedAt, kWritten + 60 * kSecond);
    EXPECT_EQ(c->key, 0xCCCC0003u);

    TRememberedKeys empty;
    const std::vector<uint8_t> none = empty.Save();
    // Loading replaces what the list held: four entries before, none after.
    ASSERT_TRUE(back.Load(none.data(), none.size()));
    EXPECT_EQ(back.Count(), 0u);

    // Every single flipped byte, every shorter file, and bytes added at the end: ignored whole.
    for (size_t i = 0; i < file.size(); ++i) {
        std::vector<uint8_t> damaged = file;
        // One byte at a time changes by a single bit; the load must fail and leave a filled list
        // empty, not keep its earlier entries.
        damaged[i] ^= 0x40;
        TRememberedKeys read = Sample();
        EXPECT_FALSE(read.Load(damaged.data(), damaged.size())) << "byte " << i;
        EXPECT_EQ(read.Count(), 0u) << "byte " << i;
    }
    for (size_t n = 0; n < file.size(); ++n) {
        TRememberedKeys read;
        // Every shorter file, down to zero bytes, must fail.
        EXPECT_FALSE(read.Load(file.data(), n)) << n << " bytes";
    }
    std::vector<uint8_t> longer = file;
    longer.push_back(0);
    // One byte added at the end is refused as well, and so is a null buffer of zero length.
    EXPECT_FALSE(back.Load(longer.data(), longer.size()));
    EXPECT_FALSE(back.Load(nullptr, 0));
}
