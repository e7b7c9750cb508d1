// Removing the program's settings ("/Unreg"), run on a private copy of the key layout.
#include <gtest/gtest.h>

#include <functional>

#include "Engine/Preferences.h"
#include "RegistryFixture.h"

namespace {

class SettingsTree : public PrivateRegistryTest {
protected:
    // The program's own settings and custom colours, as a real installation has them.
    void PutProgramSettings() {
        PutDword("Vandrel\\Glimmora\\Settings\\General", "Font Size", 8);
        PutDword("Vandrel\\Glimmora\\Settings\\SlideShow\\Default", "Delay", 4000);
        PutString("Vandrel\\Glimmora\\Settings\\Browser\\Toolbars\\tbMain", "Left", "1");
        PutString("Vandrel\\Fen Oak\\Settings\\General\\Custom Colors\\Colors", "frmPreferences.cbThumbnail",
                  "$00FFFFFF");
    }
    void Delete() { DeleteProgramSettings(HKEY_CURRENT_USER, Absolute()); }
};

}  // namespace

TEST_F(SettingsTree, DeletesTheProgramAndItsEmptiedParents) {
    PutProgramSettings();
    PutDword("Unrelated", "Keep", 1);
    Delete();
    EXPECT_FALSE(KeyExists("Vandrel"));
    EXPECT_TRUE(KeyExists("Unrelated"));  // beside the maker's key
    EXPECT_TRUE(KeyExists(""));
}

// Deleting the maker's whole key would take the settings of its other programs with it.
TEST_F(SettingsTree, KeepsOtherKeysOfTheMaker) {
    PutProgramSettings();
    PutDword("Vandrel\\Other Program\\Settings", "Size", 3);
    Delete();
    EXPECT_FALSE(KeyExists("Vandrel\\Glimmora"));
    EXPECT_FALSE(KeyExists("Vandrel\\Fen Oak"));
    EXPECT_TRUE(KeyExists("Vandrel"));
    EXPECT_EQ(GetDword("Vandrel\\Other Program\\Settings", "Size"), 3u);
}

TEST_F(SettingsTree, KeepsParentsThatStillHoldSomething) {
    struct Case {
        const char* what;
        std::function<void(SettingsTree&)> put;
        const char* deepestKept;  // and every key above it
        const char* gone;
    };
    const Case cases[] = {
        {"a value of the maker itself", [](SettingsTree& t) { t.PutDword("Vandrel", "Installed", 1); }, "Vandrel",
         "Vandrel\\Fen Oak"},
        {"a value beside the custom colours",
         [](SettingsTree& t) { t.PutString("Vandrel\\Fen Oak\\Settings\\General", "Last", "x"); },
         "Vandrel\\Fen Oak\\Settings\\General", "Vandrel\\Fen Oak\\Settings\\General\\Custom Colors"},
        {"another subkey of Fen Oak",
         [](SettingsTree& t) { t.MakeKey("Vandrel\\Fen Oak\\Recent"); }, "Vandrel\\Fen Oak\\Recent",
         "Vandrel\\Fen Oak\\Settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutProgramSettings();
        c.put(*this);
        Delete();
        EXPECT_FALSE(KeyExists("Vandrel\\Glimmora"));
        EXPECT_FALSE(KeyExists(c.gone));
        EXPECT_TRUE(KeyExists(c.deepestKept));
        TearDown();
        SetUp();
    }
}

TEST_F(SettingsTree, NothingThereIsNoError) {
    Delete();
    EXPECT_TRUE(KeyExists(""));
    MakeKey("Vandrel");
    Delete();  // an empty maker key goes too
    EXPECT_FALSE(KeyExists("Vandrel"));
}

TEST_F(SettingsTree, SavedModelIsDeletedAfterwards) {
    // "/Unreg": the final save recreates the settings, the deletion after it removes them.
    TPreferences p;
    p.SaveAll(HKEY_CURRENT_USER, Absolute("Vandrel\\Glimmora\\Settings") + "\\");
    ASSERT_TRUE(KeyExists("Vandrel\\Glimmora\\Settings\\SlideShow\\10"));
    Delete();
    EXPECT_FALSE(KeyExists("Vandrel"));
}
