/*
 * Tests the command-line registration switches: how the letters after "/Reg" choose the file-type
 * and shell-verb masks, which parameters count as switches, and what /Reg and /Unreg leave in the
 * registry. The fixture points both the registration roots and the settings root at a private key
 * under HKEY_CURRENT_USER before each test, and puts the saved roots back in TearDown.
 */
#include <gtest/gtest.h>

#include "App/RegistrationSwitches.h"
#include "App/SettingRoutines.h"
#include "App/ShellRegistration.h"
#include "Engine/Preferences.h"
#include "PrivateRegistry.h"

// Letter order makes no difference (":AK2" and ":2KA" give the same masks), and the digits only
// change shellMask.
TEST(RegisterLetters, SelectFileTypesAndVerbs) {
    struct Case {
        const char* letters;
        uint32_t fileMask;
        uint32_t shellMask;
    } cases[] = {
        {":AK2", 0x10001E, 0x2},
        {":2KA", 0x10001E, 0x2},
        {":", 0x2, 0},
        {"XYZ", 0x2, 0},           // "/Regxyz": counts as "/Reg", selects nothing
        {":HH1", 0x3E002, 0x1},
        {":B", 0x62, 0},
        {":C", 0x182, 0},
        {":DEFG", 0x1E02, 0},
        {":IJ12", 0xC0002, 0x3},
        {":ABCDEFGHIJK", 0x1FFFFE, 0},
        {":ak", 0x2, 0},           // the caller upper-cases; lower case selects nothing
    };
    for (const Case& c : cases) {
        TRegisterMasks m = RegisterMasksFromLetters(c.letters);
        EXPECT_EQ(m.fileMask, c.fileMask) << c.letters;
        EXPECT_EQ(m.shellMask, c.shellMask) << c.letters;
    }
}

// The switches run against private registration and settings roots.
class RegistrationSwitches : public testing::Test {
protected:
    void SetUp() override {
        TRegistrationRoots roots;
        roots.writeRoot = roots.readRoot = HKEY_CURRENT_USER;
        roots.writeBase = roots.readBase = key_.Sub("Classes");
        roots.exePath = "C:\\glimmora.exe";
        // The roots in use before the test are saved so that TearDown can put them back.
        previousRoots_ = SetRegistrationRoots(roots);
        previousSettingsRoot_ = SettingsRootKey();
        previousSoftwareKey_ = SettingsSoftwareKey();
        SetSettingsRoot(HKEY_CURRENT_USER, "\\" + key_.Sub("Software"));
        // RemoveSettingsOnExit is process-wide, so it is cleared on both ends to keep one test's
        // /Unreg from reaching the next test.
        RemoveSettingsOnExit = false;
    }
    void TearDown() override {
        SetRegistrationRoots(previousRoots_);
        SetSettingsRoot(previousSettingsRoot_, previousSoftwareKey_);
        RemoveSettingsOnExit = false;
    }

    TPrivateRegistryKey key_{"switches"};
    TRegistrationRoots previousRoots_;
    HKEY previousSettingsRoot_ = nullptr;
    std::string previousSoftwareKey_;
};

// Letter case is ignored, a leading slash is needed, and a switch anywhere in the list counts (the
// last case).
TEST_F(RegistrationSwitches, OnlyRegAndUnregCount) {
    struct Case {
        std::vector<std::string> params;
        bool handled;
    } cases[] = {
        {{}, false},
        {{"-B", "C:\\"}, false},
        {{"/Unregister"}, false},
        {{"Reg:A"}, false},
        {{"/Re"}, false},
        {{"/Regxyz"}, true},
        {{"/REG:"}, true},
        {{"-S", "C:\\", "/reg:k"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessRegistrationSwitches(c.params), c.handled) << (c.params.empty() ? "" : c.params[0]);
    EXPECT_FALSE(RemoveSettingsOnExit);
}

TEST_F(RegistrationSwitches, UnregRemovesRegistrationsAndSettings) {
    bool succeeded = false;
    ASSERT_TRUE(ProcessRegistrationSwitches({"/Reg:K1"}, &succeeded));
    EXPECT_TRUE(succeeded);
    ASSERT_TRUE(KeyPresent(key_.Sub("Classes\\Glimmora PNG Image")));
    WriteSettingBool("Browser\\", "Show Intro", false);
    ASSERT_TRUE(KeyPresent(key_.Sub("Software\\Vandrel\\Glimmora\\Settings\\Browser")));

    succeeded = false;
    EXPECT_TRUE(ProcessRegistrationSwitches({"/uNrEg"}, &succeeded));
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(RemoveSettingsOnExit);
    // After /Unreg the Classes key is still there but empty, and the maker's settings key is gone.
    EXPECT_EQ(DumpTree(key_.Sub("Classes")), (TRegistryDump{{"", {}}}));
    EXPECT_FALSE(KeyPresent(key_.Sub("Software\\Vandrel")));
}

// Switches run left to right, so a later "/Reg:" with no letters removes the GIF type that an
// earlier "/Reg:D" registered.
TEST_F(RegistrationSwitches, SeveralSwitchesRunInOrder) {
    EXPECT_TRUE(ProcessRegistrationSwitches({"/Unreg", "/Reg:D"}));
    EXPECT_TRUE(KeyPresent(key_.Sub("Classes\\Glimmora GIF Image")));
    EXPECT_TRUE(ProcessRegistrationSwitches({"/Reg:D", "/Reg:"}));
    EXPECT_FALSE(KeyPresent(key_.Sub("Classes\\Glimmora GIF Image")));
}
