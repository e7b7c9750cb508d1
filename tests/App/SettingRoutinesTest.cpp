#include <gtest/gtest.h>

#include "App/SettingRoutines.h"
#include "Platform/SysUtils.h"
#include "PrivateRegistry.h"

namespace {

// The settings live under HKEY_CURRENT_USER\Software\GlimmoraTest\<pid>-settings\Software.
class SettingRoutines : public testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = SettingsRootKey();
        previousKey_ = SettingsSoftwareKey();
        SetSettingsRoot(HKEY_CURRENT_USER, "\\" + software_);
    }
    void TearDown() override { SetSettingsRoot(previousRoot_, previousKey_); }

    std::string Section(const std::string& section) const {
        return software_ + "\\Vandrel\\Glimmora\\Settings\\" + section;
    }

    TPrivateRegistryKey key_{"settings"};
    std::string software_ = key_.Sub("Software");
    HKEY previousRoot_ = nullptr;
    std::string previousKey_;
};

}  // namespace

TEST_F(SettingRoutines, MissingValuesGiveTheDefault) {
    EXPECT_TRUE(ReadSettingBool("Browser\\", "Show Intro", true));
    EXPECT_FALSE(ReadSettingBool("Browser\\", "Show Intro", false));
    EXPECT_EQ(ReadSettingInt("General\\", "Preferences Page", 7), 7);
    EXPECT_EQ(ReadSettingString("General\\Tip Of The Day\\", "Name", "none"), "none");
}

TEST_F(SettingRoutines, WritesTypedValuesUnderTheSection) {
    WriteSettingBool("Browser\\", "Show Splash", false);
    WriteSettingBool("Browser\\", "Show Intro", true);
    WriteSettingInt("General\\", "Preferences Page", -2);
    WriteSettingString("General\\Tip Of The Day\\", "Last", "Ölbild");
    EXPECT_EQ(ValueText(Section("Browser"), "Show Splash"), "dword:0");
    EXPECT_EQ(ValueText(Section("Browser"), "Show Intro"), "dword:1");
    EXPECT_EQ(ValueText(Section("General"), "Preferences Page"), "dword:4294967294");
    EXPECT_EQ(ValueText(Section("General\\Tip Of The Day"), "Last"), "Ölbild");

    EXPECT_FALSE(ReadSettingBool("Browser\\", "Show Splash", true));
    EXPECT_TRUE(ReadSettingBool("Browser\\", "Show Intro", false));
    EXPECT_EQ(ReadSettingInt("General\\", "Preferences Page", 0), -2);
    EXPECT_EQ(ReadSettingString("General\\Tip Of The Day\\", "Last", ""), "Ölbild");
}

TEST_F(SettingRoutines, AValueOfAnotherTypeGivesTheDefault) {
    SeedString(Section("Browser"), "Number", "12");
    SeedString(Section("Browser"), "Flag", "1");
    SeedDword(Section("Browser"), "Text", 5);
    EXPECT_EQ(ReadSettingInt("Browser\\", "Number", 3), 3);
    EXPECT_TRUE(ReadSettingBool("Browser\\", "Flag", true));
    EXPECT_FALSE(ReadSettingBool("Browser\\", "Flag", false));
    EXPECT_EQ(ReadSettingString("Browser\\", "Text", "dflt"), "dflt");
}

TEST_F(SettingRoutines, RegistryErrorsAreSwallowed) {
    // A root that is no open key: every open fails.
    SetSettingsRoot(reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7654321)), "\\Software");
    EXPECT_NO_THROW(WriteSettingInt("Browser\\", "X", 1));
    EXPECT_NO_THROW(WriteSettingString("Browser\\", "Y", "y"));
    EXPECT_EQ(ReadSettingInt("Browser\\", "X", 9), 9);
    EXPECT_EQ(ReadSettingString("Browser\\", "Y", "d"), "d");
    EXPECT_NO_THROW(DeleteAllSettings());
}

TEST_F(SettingRoutines, DeleteAllSettingsKeepsTheMakersOtherKeys) {
    struct Case {
        const char* name;
        bool otherProduct;
        bool vandrelRemains;
    } cases[] = {
        {"only ours", false, false},
        {"another product of the maker", true, true},
    };
    const std::string vandrel = software_ + "\\Vandrel";
    const std::string colors = vandrel + "\\Fen Oak\\Settings\\General\\Custom Colors\\Colors";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettingBool("Browser\\", "Show Intro", false);
        SeedString(colors, "tsGeneral.colBtnFont", "$00FFFFFF");
        if (c.otherProduct) SeedString(vandrel + "\\Fen Oak\\Settings\\General", "Window", "1");
        DeleteAllSettings();
        EXPECT_FALSE(KeyPresent(vandrel + "\\Glimmora"));
        EXPECT_FALSE(KeyPresent(colors));
        EXPECT_EQ(KeyPresent(vandrel), c.vandrelRemains);
        if (c.otherProduct) {
            EXPECT_EQ(ValueText(vandrel + "\\Fen Oak\\Settings\\General", "Window"), "1");
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(vandrel).c_str());
    }
}
