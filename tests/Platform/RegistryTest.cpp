/*
 * Exercises TRegistry against the live current-user hive, each test working below a key named by
 * the process id that SetUp deletes and recreates and TearDown deletes again, so one test's
 * leftovers never reach the next. Values are written through TRegistry and read back through
 * TRegistry, and often through the raw registry API too. This pins the stored value types, the
 * text conversion, the exceptions for missing or mistyped values, and how paths resolve: a leading
 * backslash means from the root key, otherwise from the open key, or from the root when none is
 * open.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/Registry.h"

namespace {

// HKCU\Software\GlimmoraTest\<pid>, removed after each test (and the parent when left empty).
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        // The leading backslash makes this path absolute even while a key is open, and the process
        // id keeps test processes running at the same time apart.
        base_ = "\\Software\\GlimmoraTest\\" + IntToStr(static_cast<long long>(GetCurrentProcessId()));
        TRegistry reg;
        // Clears a key left by a run that stopped before TearDown; the result is not checked
        // because the key is normally absent.
        reg.DeleteKey(base_);
        ASSERT_TRUE(reg.CreateKey(base_));
    }
    void TearDown() override {
        TRegistry reg;
        reg.DeleteKey(base_);
        EXPECT_FALSE(reg.KeyExists(base_));
        // The plain API call removes only a key without subkeys, so the parent stays while another
        // process's key still lies below it; its result is not checked.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\GlimmoraTest");  // fails while others use it
    }
    // Enumeration order is not relied on, so name lists are compared after sorting a copy.
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::string base_;
};

TEST_F(RegistryTest, RoundTripsBoolIntegerString) {
    {
        // This writer is destroyed at the end of the block, so the reads below come from a fresh
        // TRegistry.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(base_ + "\\Settings\\General", true));
        reg.WriteBool("Flag", true);
        reg.WriteBool("Off", false);
        reg.WriteInteger("Count", -123456);
        // The largest 32-bit signed value, which must pass through the DWORD unchanged.
        reg.WriteInteger("Big", 0x7FFFFFFF);
        reg.WriteString("Name", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
        reg.WriteString("Empty", "");
        // An empty name addresses the key's default value, which then shows up as "" among the
        // value names.
        reg.WriteString("", "default value");
    }
    TRegistry reg;
    // Path normalisation has to accept the trailing backslash.
    ASSERT_TRUE(reg.OpenKeyReadOnly(base_ + "\\Settings\\General\\"));
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_FALSE(reg.ReadBool("Off"));
    EXPECT_EQ(reg.ReadInteger("Count"), -123456);
    EXPECT_EQ(reg.ReadInteger("Big"), 0x7FFFFFFF);
    EXPECT_EQ(reg.ReadString("Name"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(reg.ReadString("Empty"), "");
    EXPECT_EQ(reg.ReadString(""), "default value");
    // Value names are matched without regard to case.
    EXPECT_EQ(reg.ReadInteger("COUNT"), -123456);
    EXPECT_EQ(Sorted(reg.GetValueNames()),
              (std::vector<std::string>{"", "Big", "Count", "Empty", "Flag", "Name", "Off"}));
}

TEST_F(RegistryTest, StoredTypesAreDwordAndSz) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_, true));
    reg.WriteBool("B", true);
    reg.WriteString("S", "abc");
    DWORD type = 0, value = 0, size = sizeof value;
    // The raw API shows the stored type directly, without TRegistry's conversion in between.
    ASSERT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(reg.CurrentKey()), L"B", nullptr, &type,
                               reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 1u);
    wchar_t buf[16] = {};
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(reg.CurrentKey()), L"S", nullptr, &type,
                               reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The size is in bytes of UTF-16: (3 characters + 1 terminator) × 2 = 8.
    EXPECT_EQ(size, 8u);  // three characters and the terminator
}

TEST_F(RegistryTest, NonZeroDwordReadsAsTrue) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_, true));
    reg.WriteInteger("Seven", 7);
    // Any non-zero DWORD reads as true, not only the 1 that WriteBool stores.
    EXPECT_TRUE(reg.ReadBool("Seven"));
}

TEST_F(RegistryTest, WrongTypeAndMissingValuesRaise) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_, true));
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);
    try {
        reg.ReadInteger("Text");
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'Text'");
        EXPECT_STREQ(e.ClassName(), "ERegistryException");
    }
    try {
        reg.ReadString("Number");
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'Number'");
    }
    // A string value is refused as a bool even when its text looks numeric.
    EXPECT_THROW(reg.ReadBool("Text"), ERegistryException);
    try {
        reg.ReadString("Nothing");
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Value 'Nothing' not found");
    }
    EXPECT_THROW(reg.ReadInteger("Nothing"), ERegistryException);
    EXPECT_THROW(reg.ReadBool("Nothing"), ERegistryException);

    // A REG_BINARY of four bytes is not an integer either.
    DWORD four = 4;
    RegSetValueExW(reinterpret_cast<HKEY>(reg.CurrentKey()), L"Bin", 0, REG_BINARY, reinterpret_cast<BYTE*>(&four),
                   sizeof four);
    EXPECT_THROW(reg.ReadInteger("Bin"), ERegistryException);
}

// The readers that do not raise, and the walk over every string value, agree with the raising
// readers: the same texts and numbers, and nothing for a missing value or one of another type.
TEST_F(RegistryTest, ReadersWithoutExceptionsAndTheWalkOverStrings) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_, true));
    const std::string longText(1000, 'w');  // past the first buffer of a single read
    reg.WriteString("Text", "Gr\xC3\xBC\xC3\x9F" "e");
    reg.WriteString("Long", longText);
    reg.WriteString("Empty", "");
    reg.WriteInteger("Number", -7);
    // REG_EXPAND_SZ counts as a string for the non-raising readers and for the walk, and it comes
    // back unexpanded.
    const wchar_t expand[] = L"%WINDIR%";
    RegSetValueExW(reinterpret_cast<HKEY>(reg.CurrentKey()), L"Exp", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(expand), sizeof expand);
    DWORD four = 4;
    // A four-byte REG_BINARY gives nothing to either reader and is left out of the walk.
    RegSetValueExW(reinterpret_cast<HKEY>(reg.CurrentKey()), L"Bin", 0, REG_BINARY, reinterpret_cast<BYTE*>(&four),
                   sizeof four);
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<int32_t> number;
    };
    // Each case holds what ReadStringIfPresent and ReadIntegerIfPresent should return; nullopt
    // stands for a missing value or one of another type, and in neither case is an exception
    // raised.
    const Case cases[] = {
        {"Text", "Gr\xC3\xBC\xC3\x9F" "e", std::nullopt}, {"Long", longText, std::nullopt},
        {"Empty", "", std::nullopt},         {"Exp", "%WINDIR%", std::nullopt},
        {"Number", std::nullopt, -7},        {"Bin", std::nullopt, std::nullopt},
        {"Nothing", std::nullopt, std::nullopt},
    };
    std::vector<std::pair<std::string, std::string>> walked = reg.ReadStringValues();
    std::sort(walked.begin(), walked.end());
    std::vector<std::pair<std::string, std::string>> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reg.ReadStringIfPresent(c.name), c.text);
        EXPECT_EQ(reg.ReadIntegerIfPresent(c.name), c.number);
        // The expected walk is built from the string cases alone, so the integer, binary and
        // missing values must not appear in ReadStringValues.
        if (c.text) expected.emplace_back(c.name, *c.text);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walked, expected);
}

TEST_F(RegistryTest, ExpandSzIsReadUnexpanded) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_, true));
    const wchar_t text[] = L"%WINDIR%\\x";
    // sizeof includes the terminator, so the data is stored with it.
    RegSetValueExW(reinterpret_cast<HKEY>(reg.CurrentKey()), L"Exp", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(text), sizeof text);
    EXPECT_EQ(reg.ReadString("Exp"), "%WINDIR%\\x");
}

TEST_F(RegistryTest, StringWithoutTerminatorReadsWhole) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_, true));
    const wchar_t text[] = L"abc";
    // The length given leaves out the terminator (3 × 2 = 6 bytes), and the reader must still
    // return all three characters.
    RegSetValueExW(reinterpret_cast<HKEY>(reg.CurrentKey()), L"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   3 * sizeof(wchar_t));
    EXPECT_EQ(reg.ReadString("Raw"), "abc");
}

TEST_F(RegistryTest, LongStringRoundTrips) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_, true));
    std::string s(70000, 'x');
    // A single different character shows that the text came back in order, not merely at the right
    // length.
    s[1000] = 'y';
    reg.WriteString("Long", s);
    EXPECT_EQ(reg.ReadString("Long"), s);
}

TEST_F(RegistryTest, ValueExistsAndDeleteValue) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_, true));
    EXPECT_FALSE(reg.ValueExists("V"));
    reg.WriteInteger("V", 1);
    EXPECT_TRUE(reg.ValueExists("V"));
    // Value names match without regard to case.
    EXPECT_TRUE(reg.ValueExists("v"));
    EXPECT_TRUE(reg.DeleteValue("V"));
    EXPECT_FALSE(reg.ValueExists("V"));
    // Deleting a value that is absent reports false rather than raising.
    EXPECT_FALSE(reg.DeleteValue("V"));
}

TEST_F(RegistryTest, OpenWithoutCreateFailsForMissingKeyAndKeepsCurrent) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_, false));
    std::string before = reg.CurrentPath();
    EXPECT_FALSE(reg.OpenKey(base_ + "\\Missing", false));
    EXPECT_FALSE(reg.OpenKeyReadOnly(base_ + "\\Missing"));
    EXPECT_FALSE(reg.KeyExists(base_ + "\\Missing"));
    // A failed open leaves the previous key and path in place.
    EXPECT_EQ(reg.CurrentPath(), before);
    EXPECT_NE(reg.CurrentKey(), nullptr);
}

TEST_F(RegistryTest, PathsAbsoluteRelativeAndNormalised) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(base_ + "\\\\A\\\\B\\", true));
    // Doubled and trailing backslashes collapse, and CurrentPath drops the leading one: the
    // expected text is base_ without its first character.
    EXPECT_EQ(reg.CurrentPath(), base_.substr(1) + "\\A\\B");
    // Relative to the open key.
    ASSERT_TRUE(reg.OpenKey("C", true));
    EXPECT_EQ(reg.CurrentPath(), base_.substr(1) + "\\A\\B\\C");
    reg.WriteInteger("Deep", 3);
    EXPECT_TRUE(reg.KeyExists(base_ + "\\A\\B\\C"));
    // Relative key existence from the current key.
    ASSERT_TRUE(reg.OpenKey(base_ + "\\A", false));
    EXPECT_TRUE(reg.KeyExists("B\\C"));
    EXPECT_TRUE(reg.KeyExists("b\\c"));
    // C lies under B, not directly under A.
    EXPECT_FALSE(reg.KeyExists("C"));
    // Without a key open, a path without a leading backslash is from the root.
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    // With no key open, a path without a leading backslash still resolves from the root key.
    EXPECT_TRUE(reg.KeyExists(base_.substr(1) + "\\A\\B\\C"));
    ASSERT_TRUE(reg.OpenKey(base_.substr(1) + "\\A\\B\\C", false));
    EXPECT_EQ(reg.ReadInteger("Deep"), 3);
}

TEST_F(RegistryTest, KeyNamesAndSubKeys) {
    TRegistry reg;
    ASSERT_TRUE(reg.CreateKey(base_ + "\\K\\One"));
    ASSERT_TRUE(reg.CreateKey(base_ + "\\K\\Two"));
    ASSERT_TRUE(reg.CreateKey(base_ + "\\K\\Two\\Inner"));
    ASSERT_TRUE(reg.OpenKey(base_ + "\\K", false));
    EXPECT_TRUE(reg.HasSubKeys());
    // Only direct children are listed; Inner under Two is not.
    EXPECT_EQ(Sorted(reg.GetKeyNames()), (std::vector<std::string>{"One", "Two"}));
    EXPECT_TRUE(reg.GetValueNames().empty());
    ASSERT_TRUE(reg.OpenKey("One", false));
    EXPECT_FALSE(reg.HasSubKeys());
    EXPECT_TRUE(reg.GetKeyNames().empty());
}

TEST_F(RegistryTest, DeleteKeyRemovesWholeTreeWithLeadingBackslash) {
    const std::string settings = base_ + "\\Software\\Vandrel\\Glimmora\\Settings";
    {
        TRegistry reg;
        for (const char* section : {"General", "Browser", "Editor", "SlideShow\\Default", "SlideShow\\1",
                                    "SlideShow\\10"}) {
            ASSERT_TRUE(reg.OpenKey(settings + "\\" + section, true)) << section;
            reg.WriteInteger("X", 1);
            reg.WriteString("Y", section);
        }
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(settings + "\\SlideShow\\1", false));
    // A leading backslash is absolute even while a key is open; the open key lies in the tree.
    EXPECT_TRUE(reg.DeleteKey(settings));
    // Deleting the tree that holds the open key closes that key, so CurrentKey becomes null.
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_FALSE(reg.KeyExists(settings));
    EXPECT_FALSE(reg.KeyExists(settings + "\\SlideShow\\10"));
    // Only the named key goes; its parent stays.
    EXPECT_TRUE(reg.KeyExists(base_ + "\\Software\\Vandrel\\Glimmora"));
    EXPECT_FALSE(reg.DeleteKey(settings));  // gone already
}

TEST_F(RegistryTest, DeleteKeyRelativeToOpenKeyKeepsIt) {
    TRegistry reg;
    ASSERT_TRUE(reg.CreateKey(base_ + "\\P\\Q\\R"));
    ASSERT_TRUE(reg.OpenKey(base_ + "\\P", false));
    EXPECT_TRUE(reg.DeleteKey("Q"));
    // Deleting a child by a relative path leaves P open.
    EXPECT_NE(reg.CurrentKey(), nullptr);
    EXPECT_FALSE(reg.HasSubKeys());
    // Neither the root nor an empty path is deleted; both report false.
    EXPECT_FALSE(reg.DeleteKey("\\"));  // never the root
    EXPECT_FALSE(reg.DeleteKey(""));
}

TEST_F(RegistryTest, OtherRootKey) {
    // KEY_READ lets the open succeed without write access to the local-machine hive.
    TRegistry reg(KEY_READ);
    reg.SetRootKey(reinterpret_cast<HKEY_>(HKEY_LOCAL_MACHINE));
    EXPECT_EQ(reg.RootKey(), reinterpret_cast<HKEY_>(HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(reg.OpenKeyReadOnly("\\Software\\Microsoft\\Windows NT\\CurrentVersion"));
    EXPECT_TRUE(reg.ValueExists("CurrentVersion"));
}

TEST_F(RegistryTest, ValueCallsWithoutOpenKeyUseTheRoot) {
    TRegistry reg;
    // With no key open, the key queries act on the root key itself.
    EXPECT_TRUE(reg.HasSubKeys());  // HKCU has Software at least
    auto names = reg.GetKeyNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Software"), names.end());
}

}  // namespace
