#include <gtest/gtest.h>

#include <string>

#include "Engine/Scramble.h"

TEST(Scramble, KeyAndValuesAreFixedForStoredPasswords) {
    // Passwords already stored must stay readable: the key and its effect never change.
    EXPECT_EQ(kScrambleKey, 0x1B);
    EXPECT_EQ(ScrambleText("abc"), "zyx");
    EXPECT_EQ(UnscrambleText("zyx"), "abc");
    EXPECT_EQ(ScrambleText(""), "");
}

TEST(Scramble, RoundTripKeepsLengthForAnyBytes) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    const std::string texts[] = {"", "secret", "Pa55 w0rd!", "p\xC3\xA4sswort \xE2\x82\xAC", all};
    for (const auto& t : texts) {
        std::string s = ScrambleText(t);
        EXPECT_EQ(s.size(), t.size());
        EXPECT_EQ(UnscrambleText(s), t);
        EXPECT_EQ(ScrambleText(UnscrambleText(t)), t);  // the two are the same operation
    }
}

TEST(Scramble, TypedCharactersNeverBecomeNulOrControlCharacters) {
    for (int b = 0x20; b <= 0xFF; ++b) {
        std::string s = ScrambleText(std::string(1, char(b)));
        ASSERT_EQ(s.size(), 1u);
        auto out = uint8_t(s[0]);
        EXPECT_NE(out, 0) << "byte " << b;
        EXPECT_GE(out, 0x20) << "byte " << b;
        EXPECT_EQ(out >= 0x80, b >= 0x80) << "byte " << b;  // UTF-8 sequences keep their high bytes
    }
}

TEST(Scramble, StoredTextCarriesEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    std::string stored = ScrambledToStoredText(all);
    EXPECT_EQ(StoredTextToScrambled(stored), all);
    // ASCII is stored as it stands.
    EXPECT_EQ(ScrambledToStoredText("zyx"), "zyx");
    // A byte above 0x7F becomes the character of that number, in UTF-8.
    EXPECT_EQ(ScrambledToStoredText("\xFF"), "\xC3\xBF");
    // Text this program did not write (a character above U+00FF) is taken as its bytes.
    EXPECT_EQ(StoredTextToScrambled("a\xE2\x82\xAC"), "a\xE2\x82\xAC");
}
