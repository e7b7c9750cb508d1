#include <gtest/gtest.h>

#include "App/FileTypes.h"
#include "App/RegistrationSwitches.h"
#include "App/ShellRegistration.h"
#include "Engine/Preferences.h"
#include "PrivateRegistry.h"
#include "Platform/SysUtils.h"

namespace {

const char* const kExe = "C:\\Apps\\Glimmora\\glimmora.exe";

// The real program's icon indexes, so the DefaultIcon entries can be checked by number.
void LoadProgramIconIndexes() {
    HMODULE exe = LoadLibraryExW(Utf8ToWide(ApplicationFolder() + "glimmora.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << "glimmora.exe must lie beside the test program";
    BuildFileTypeClassNames(exe);
    FreeLibrary(exe);
}

// Registration into HKEY_CURRENT_USER\Software\GlimmoraTest\<pid>-shell\Classes, which serves as
// both the place that is read and the place that is written.
class ShellRegistration : public testing::Test {
protected:
    void SetUp() override {
        LoadProgramIconIndexes();
        roots_.writeRoot = HKEY_CURRENT_USER;
        roots_.writeBase = classes_;
        roots_.readRoot = HKEY_CURRENT_USER;
        roots_.readBase = classes_;
        roots_.exePath = kExe;
        previous_ = SetRegistrationRoots(roots_);
    }
    void TearDown() override { SetRegistrationRoots(previous_); }

    std::string Key(const std::string& relative) const { return classes_ + "\\" + relative; }
    TRegistryDump Tree() const { return DumpTree(classes_); }

    // Another program's associations: .bmp names Paint.Picture, .png has no default but a content
    // type; .dib and .rle do not exist.
    void SeedOtherPrograms() {
        SeedString(Key(".bmp"), "", "Paint.Picture");
        SeedString(Key(".png"), "Content Type", "image/png");
    }

    TPrivateRegistryKey key_{"shell"};
    std::string classes_ = key_.Sub("Classes");
    TRegistrationRoots roots_;
    TRegistrationRoots previous_;
};

// The entries of one registered class: the class itself, its icon and the View and Open verbs.
void ExpectClassTree(TRegistryDump& expected, const std::string& cls, int iconIndex) {
    const std::string cmd = std::string("\"") + kExe + "\" /v \"%1\"";
    expected[cls] = {{"", cls}};
    expected[cls + "\\DefaultIcon"] = {{"", std::string(kExe) + "," + IntToStr(iconIndex)}};
    expected[cls + "\\Shell"] = {{"", "Open"}};
    expected[cls + "\\Shell\\View"] = {{"", "View with Glimmora"}};
    expected[cls + "\\Shell\\View\\Command"] = {{"", cmd}};
    expected[cls + "\\Shell\\Open"] = {{"", "Open with Glimmora"}};
    expected[cls + "\\Shell\\Open\\Command"] = {{"", cmd}};
}

TRegistryDump ExpectedAk2Tree() {
    TRegistryDump expected;
    expected[""] = {};
    expected[".bmp"] = {{"", "Glimmora Windows BMP Image"}, {"Glimmora Previous Type", "Paint.Picture"}};
    expected[".png"] = {{"Content Type", "image/png"}};  // no default: not pointed at the class
    ExpectClassTree(expected, "Glimmora Windows BMP Image", 15);
    ExpectClassTree(expected, "Glimmora Windows DIB Image", 4);
    ExpectClassTree(expected, "Glimmora Windows RLE Image", 12);
    ExpectClassTree(expected, "Glimmora PNG Image", 11);
    for (const char* host : {"Directory", "Drive"}) {
        const std::string h = host;
        expected[h] = {};
        expected[h + "\\Shell"] = {};
        expected[h + "\\Shell\\Start Glimmora SlideShow"] = {{"", "Start Glimmora S&lideShow"}};
        expected[h + "\\Shell\\Start Glimmora SlideShow\\Command"] = {
            {"", std::string("\"") + kExe + "\" /s \"%1\""}};
    }
    return expected;
}

}  // namespace

TEST_F(ShellRegistration, RegAk2WritesExactlyTheExpectedTree) {
    SeedOtherPrograms();
    EXPECT_TRUE(ProcessRegistrationSwitches({"/reg:ak2"}));
    EXPECT_EQ(Tree(), ExpectedAk2Tree());
    // Extensions that exist nowhere are not created.
    EXPECT_FALSE(KeyPresent(Key(".dib")));
    EXPECT_FALSE(KeyPresent(Key(".rle")));
}

TEST_F(ShellRegistration, RegisteringTwiceChangesNothingAndNeverSavesOurOwnClass) {
    SeedOtherPrograms();
    RegisterFileTypes(0x10001E, kShellSlideShow);
    TRegistryDump once = Tree();
    RegisterFileTypes(0x10001E, kShellSlideShow);
    EXPECT_EQ(Tree(), once);
    EXPECT_EQ(ValueText(Key(".bmp"), "Glimmora Previous Type"), "Paint.Picture");
}

TEST_F(ShellRegistration, UnregisterRestoresWhatWasThere) {
    SeedOtherPrograms();
    TRegistryDump before = Tree();
    RegisterFileTypes(0x1FFFFE, kShellBrowse | kShellSlideShow);
    UnregisterFileTypes();
    // The .bmp default is back, our value gone, no class or verb left, and the folder keys that
    // registration created are gone again.
    EXPECT_EQ(Tree(), before);
}

TEST_F(ShellRegistration, UnregisterDeletesAnExtensionKeyOnlyWhenItBecomesEmpty) {
    struct Case {
        const char* name;
        bool extraValue;
        bool keyRemains;
    } cases[] = {
        {"empty default only", false, false},
        {"empty default and a content type", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedString(Key(".gif"), "", "");
        if (c.extraValue) SeedString(Key(".gif"), "Content Type", "image/gif");
        RegisterFileTypes(0x200, 0);
        EXPECT_EQ(ValueText(Key(".gif"), ""), "Glimmora GIF Image");
        EXPECT_EQ(ValueText(Key(".gif"), "Glimmora Previous Type"), "");
        UnregisterFileTypes();
        EXPECT_EQ(KeyPresent(Key(".gif")), c.keyRemains);
        if (c.keyRemains) {
            TRegistryDump left = DumpTree(Key(".gif"));
            EXPECT_EQ(left[""], (std::map<std::string, std::string>{{"Content Type", "image/gif"}}));
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(Key(".gif")).c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Utf8ToWide(Key(".gif")).c_str());
    }
}

TEST_F(ShellRegistration, UnregisterLeavesADefaultThatAnotherProgramTookMeanwhile) {
    SeedOtherPrograms();
    RegisterFileTypes(0x4, 0);
    SeedString(Key(".bmp"), "", "Other.Viewer");
    UnregisterFileTypes();
    EXPECT_EQ(ValueText(Key(".bmp"), ""), "Other.Viewer");
    EXPECT_EQ(ValueText(Key(".bmp"), "Glimmora Previous Type"), "<missing>");
    EXPECT_FALSE(KeyPresent(Key("Glimmora Windows BMP Image")));
}

TEST_F(ShellRegistration, MaskWithOnlyBitOneRegistersNothing) {
    SeedOtherPrograms();
    TRegistryDump before = Tree();
    RegisterFileTypes(0x2, 0);
    EXPECT_EQ(Tree(), before);
}

TEST_F(ShellRegistration, FolderVerbsLeaveTheHostsDefaultVerbAlone) {
    SeedString(Key("Directory\\Shell"), "", "find");
    SeedString(Key("Directory\\Shell\\find"), "", "&Search...");
    SeedString(Key("Folder\\Shell\\Browse with Glimmora"), "", "Browse w&ith Glimmora");  // an old registration
    RegisterFileTypes(0x2, kShellBrowse | kShellSlideShow);
    EXPECT_EQ(ValueText(Key("Directory\\Shell"), ""), "find");
    EXPECT_EQ(ValueText(Key("Drive\\Shell"), ""), "<missing>");
    EXPECT_EQ(ValueText(Key("Drive\\Shell\\Browse with Glimmora"), ""), "Browse w&ith Glimmora");
    EXPECT_EQ(ValueText(Key("Drive\\Shell\\Browse with Glimmora\\Command"), ""),
              std::string("\"") + kExe + "\" /b \"%1\"");
    EXPECT_FALSE(KeyPresent(Key("Folder\\Shell\\Browse with Glimmora")));

    UnregisterFileTypes();
    TRegistryDump left = Tree();
    TRegistryDump expected;
    expected[""] = {};
    expected["Directory"] = {};
    expected["Directory\\Shell"] = {{"", "find"}};
    expected["Directory\\Shell\\find"] = {{"", "&Search..."}};
    EXPECT_EQ(left, expected);
}

// Windows: the per-user classes are written, the merged HKEY_CLASSES_ROOT view is read. Here both
// are private keys: "User" stands for HKEY_CURRENT_USER\Software\Classes, "Merged" for the view.
// (Wine 8 does not merge the per-user classes into HKEY_CLASSES_ROOT at all, so the real roots
// could not show the documented behaviour anyway.)
class SeparateRegistrationRoots : public testing::Test {
protected:
    void SetUp() override {
        roots_.writeRoot = HKEY_CURRENT_USER;
        roots_.writeBase = key_.Sub("User");
        roots_.readRoot = HKEY_CURRENT_USER;
        roots_.readBase = key_.Sub("Merged");
        roots_.exePath = kExe;
        SeedString(key_.Sub("Merged\\.bmp"), "", "Paint.Picture");
        SeedString(key_.Sub("Merged\\.jpg"), "", "jpegfile");
        SeedString(key_.Sub("User\\.jpg"), "", "MyViewer.Jpeg");  // the user's own choice wins
    }
    TPrivateRegistryKey key_{"roots"};
    TRegistrationRoots roots_;
};

TEST_F(SeparateRegistrationRoots, WritesOnlyThePerUserPlaceAndRestoresTheUsersView) {
    TRegistryDump merged = DumpTree(key_.Sub("Merged"));
    RegisterFileTypes(roots_, 0x1E | 0x2000, 0);
    EXPECT_EQ(DumpTree(key_.Sub("Merged")), merged);
    EXPECT_EQ(ValueText(key_.Sub("User\\.bmp"), ""), "Glimmora Windows BMP Image");
    EXPECT_EQ(ValueText(key_.Sub("User\\.bmp"), "Glimmora Previous Type"), "Paint.Picture");
    EXPECT_EQ(ValueText(key_.Sub("User\\.jpg"), ""), "Glimmora JPEG Image");
    EXPECT_EQ(ValueText(key_.Sub("User\\.jpg"), "Glimmora Previous Type"), "MyViewer.Jpeg");
    EXPECT_FALSE(KeyPresent(key_.Sub("User\\.dib")));
    EXPECT_FALSE(KeyPresent(key_.Sub("User\\.jpeg")));

    UnregisterFileTypes(roots_);
    EXPECT_EQ(ValueText(key_.Sub("User\\.bmp"), ""), "Paint.Picture");
    EXPECT_EQ(ValueText(key_.Sub("User\\.jpg"), ""), "MyViewer.Jpeg");
    EXPECT_FALSE(KeyPresent(key_.Sub("User\\Glimmora Windows BMP Image")));
    EXPECT_FALSE(KeyPresent(key_.Sub("User\\Glimmora JPEG Image")));
}

TEST(ShellRegistrationFailures, KeysThatCannotBeOpenedAreReportedWithoutRaising) {
    TRegistrationRoots roots;
    roots.writeRoot = roots.readRoot = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7654321));  // no open key
    roots.exePath = kExe;
    bool registered = true;
    EXPECT_NO_THROW(registered = RegisterFileTypes(roots, 0x1FFFFE, kShellBrowse | kShellSlideShow));
    EXPECT_FALSE(registered);
    // Nothing of ours is there, so there is nothing that removal could fail to remove.
    bool removed = false;
    EXPECT_NO_THROW(removed = UnregisterFileTypes(roots));
    EXPECT_TRUE(removed);
}

// A volatile "Drive" key cannot hold the lasting "Shell" key below it: the folder verbs cannot be
// written there, every other entry still is, and the whole registration reports the failure.
TEST_F(ShellRegistration, AKeyThatCannotBeCreatedFailsTheRegistrationButNotTheOtherEntries) {
    // The keys above it are lasting ones (a volatile key made with its parents makes them volatile).
    SeedString(Key(".txt"), "", "txtfile");
    HKEY drive = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(Key("Drive")).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &drive, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(drive);
    EXPECT_FALSE(RegisterFileTypes(0x4, kShellBrowse));
    EXPECT_TRUE(KeyPresent(Key("Glimmora Windows BMP Image\\Shell\\Open\\Command")));
    EXPECT_TRUE(KeyPresent(Key("Directory\\Shell\\Browse with Glimmora\\Command")));
    EXPECT_FALSE(KeyPresent(Key("Drive\\Shell")));
    EXPECT_TRUE(UnregisterFileTypes());
    EXPECT_FALSE(KeyPresent(Key("Glimmora Windows BMP Image")));

    RegDeleteKeyW(HKEY_CURRENT_USER, Utf8ToWide(Key("Drive")).c_str());
    EXPECT_TRUE(RegisterFileTypes(0x4, kShellBrowse));
    EXPECT_TRUE(KeyPresent(Key("Drive\\Shell\\Browse with Glimmora\\Command")));
}
