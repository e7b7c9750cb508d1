/*
 * Tests the helpers for UTF-8 and UTF-16 conversion, exceptions with their class name, message and
 * raise address, file name parts, integer parsing and hex formatting.
 */
#include <gtest/gtest.h>

#include "Platform/SysUtils.h"

TEST(SysUtils, Utf8RoundTripThroughWide) {
    std::string s = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
    EXPECT_EQ(WideToUtf8(Utf8ToWide(s)), s);
    EXPECT_EQ(Utf8ToWide(s).size(), 7u);
}

TEST(SysUtils, ExceptionCarriesClassNameAndRaiseAddress) {
    try {
        throw EConvertError("bad");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EConvertError");
        EXPECT_EQ(e.Message(), "bad");
        EXPECT_NE(e.ExceptAddr(), nullptr);
    }
}

TEST(SysUtils, FileNameParts) {
    EXPECT_EQ(ExtractFilePath("C:\\a\\b.txt"), "C:\\a\\");
    EXPECT_EQ(ExtractFileName("C:\\a\\b.txt"), "b.txt");
    EXPECT_EQ(ExtractFileExt("C:\\a.d\\b"), "");
    EXPECT_EQ(ExtractFileExt("b.tar.gz"), ".gz");
    EXPECT_EQ(IncludeTrailingBackslash("C:"), "C:\\");
    // Trailing junk gives the default, while surrounding spaces are accepted.
    EXPECT_EQ(StrToIntDef("12x", 7), 7);
    EXPECT_EQ(StrToIntDef(" -12 ", 7), -12);
    EXPECT_THROW(StrToInt(""), EConvertError);
    EXPECT_EQ(IntToHex(0xABC, 8), "00000ABC");
}
