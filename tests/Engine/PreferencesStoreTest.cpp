// Loading and saving the settings model, each test in its own registry area.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Engine/Scramble.h"
#include "Platform/SysUtils.h"
#include "RegistryFixture.h"

namespace {

// Fixture for loading and saving the model. Base() is the absolute path handed to LoadAll and
// SaveAll. Key() is the path relative to the private area, which is what the fixture's Put, Get,
// ValueType and KeyExists helpers take.
class PreferencesStore : public PrivateRegistryTest {
protected:
    // Base path with the trailing backslash, as the program's own one is written.
    std::string Base() const { return Absolute("Settings") + "\\"; }
    // For example, Key("SlideShow\\3") gives "Settings\\SlideShow\\3", the key that set 3 is read
    // from and saved to.
    std::string Key(const std::string& section) const { return "Settings\\" + section; }

    // Builds a new model for each call, so nothing set by an earlier load or by a test carries
    // into the result; the whole area under Base() is read by LoadAll.
    std::unique_ptr<TPreferences> Loaded() {
        auto p = std::make_unique<TPreferences>();
        p->LoadAll(HKEY_CURRENT_USER, Base());
        return p;
    }
};

// The 14 section keys the model uses. Set index 0 maps to "SlideShow\\Default" and index i to
// "SlideShow\\i", as the cases below that read SlideShowSet(0), (3) and (10) show.
const char* const kSectionKeys[] = {
    "General",      "Browser",      "Editor",       "SlideShow\\Default", "SlideShow\\1",  "SlideShow\\2",
    "SlideShow\\3", "SlideShow\\4", "SlideShow\\5", "SlideShow\\6",       "SlideShow\\7",  "SlideShow\\8",
    "SlideShow\\9", "SlideShow\\10",
};

}  // namespace

// Pins every default value exactly, so a changed default in the model must be changed here too; it
// also checks that loading an empty area creates each section key.
TEST_F(PreferencesStore, EmptyRegistryGivesEveryDefaultAndCreatesEveryKey) {
    auto p = Loaded();
    const TGeneralPreferences& g = p->General();
    EXPECT_EQ(g.EditWith(), "");
    EXPECT_EQ(g.FontName(), "MS Sans Serif");
    EXPECT_EQ(g.FontSize(), 8);
    EXPECT_EQ(g.FontColor(), 0x80000008u);
    EXPECT_EQ(g.Password(), "");
    EXPECT_EQ(g.StartFolder(), "");
    EXPECT_EQ(g.DefaultStartFolder(), "");
    EXPECT_EQ(g.Options(), 0x1FFCFu);

    const TBrowserPreferences& b = p->Browser();
    EXPECT_EQ(b.ThumbnailWidth(), 96);
    EXPECT_EQ(b.ThumbnailHeight(), 96);
    EXPECT_EQ(b.BorderSize(), 0);
    EXPECT_EQ(b.PreviewQuality(), 1);
    EXPECT_EQ(b.PreviewScaling(), 4);
    EXPECT_EQ(b.BorderColorIndex(), 0);
    EXPECT_EQ(b.BorderColor(), 0u);
    EXPECT_EQ(b.PreviewColor(), 0u);
    EXPECT_EQ(b.Options(), 0x0FFFFFE7u);
    EXPECT_EQ(b.ListviewOrder(), 0);
    EXPECT_EQ(b.ListviewView(), 4);
    EXPECT_FALSE(b.HasListeners());

    const TViewerPreferences& e = p->Editor();
    EXPECT_EQ(e.ImageQuality(), 2);
    EXPECT_EQ(e.BorderSize(), 0);
    EXPECT_EQ(e.BorderColor(), 0u);
    EXPECT_EQ(e.BorderColorIndex(), 0);
    EXPECT_EQ(e.Options(), 0x6Fu);
    EXPECT_EQ(e.ImageScaling(), 4);

    // Each set's default title is "Settings " plus its index, so the Default set (index 0) is
    // titled "Settings 0".
    for (int i = 0; i < TPreferences::kSlideShowSets; ++i) {
        SCOPED_TRACE(i);
        const TSlideShowPreferences& s = p->SlideShowSet(i);
        EXPECT_EQ(s.BorderSize(), 0);
        EXPECT_EQ(s.ImageQuality(), 2);
        EXPECT_EQ(s.BorderColor(), 0u);
        EXPECT_EQ(s.BorderColorIndex(), 0);
        EXPECT_EQ(s.Options(), 0x277u);
        EXPECT_EQ(s.ImageScaling(), 4);
        EXPECT_EQ(s.ImageSequencing(), 0);
        EXPECT_EQ(s.Delay(), 4000);
        EXPECT_EQ(s.PaneLayout(), 0);
        EXPECT_EQ(s.Title(), "Settings " + std::to_string(i));
        EXPECT_EQ(s.Directory(), "");
    }
    // Checked after LoadAll alone, so the keys are created by loading, not by saving.
    for (const char* key : kSectionKeys) EXPECT_TRUE(KeyExists(Key(key))) << key;
}

// Each case stores one value that is out of range or of the wrong registry type, and the loaded
// field must still hold its default.
TEST_F(PreferencesStore, BadStoredValuesKeepTheDefault) {
    using Get = std::function<int64_t(const TPreferences&)>;
    // One stored value: its section and name, whether it is written as REG_SZ text or as a DWORD,
    // and an accessor widened to int64_t so fields of every type compare alike.
    struct Case {
        const char* key;
        const char* name;
        bool asString;
        DWORD number;
        const char* text;
        Get get;
        int64_t expected;
    };
    // Read against the next test, the cases mark the bounds. Preview Quality 3 is refused but 2 is
    // taken, and Pane Layout 5 is refused but 4 is taken. Image Scaling 256 + 2 is refused
    // although its low byte, 2, is in range, so the whole DWORD is checked and not cut to a byte.
    const Case cases[] = {
        {"Browser", "Preview Quality", false, 3, "", [](auto& p) { return p.Browser().PreviewQuality(); }, 1},
        {"Browser", "Preview Scaling", false, 6, "", [](auto& p) { return p.Browser().PreviewScaling(); }, 4},
        {"Browser", "Listview View", false, 5, "", [](auto& p) { return p.Browser().ListviewView(); }, 4},
        {"Browser", "Listview Order", false, DWORD(-1), "", [](auto& p) { return p.Browser().ListviewOrder(); }, 0},
        {"Browser", "Thumbnail Width", true, 0, "120", [](auto& p) { return p.Browser().ThumbnailWidth(); }, 96},
        {"Editor", "Image Quality", false, 3, "", [](auto& p) { return p.Editor().ImageQuality(); }, 2},
        {"Editor", "Image Scaling", false, 256 + 2, "", [](auto& p) { return p.Editor().ImageScaling(); }, 4},
        {"SlideShow\\3", "Pane Layout", false, 5, "", [](auto& p) { return p.SlideShowSet(3).PaneLayout(); }, 0},
        {"SlideShow\\Default", "Image Sequencing", false, 2, "",
         [](auto& p) { return p.SlideShowSet(0).ImageSequencing(); }, 0},
        {"SlideShow\\10", "Delay", true, 0, "100", [](auto& p) { return p.SlideShowSet(10).Delay(); }, 4000},
        {"General", "Font Size", true, 0, "12", [](auto& p) { return p.General().FontSize(); }, 8},
        {"General", "Font Color", true, 0, "0", [](auto& p) { return int64_t(p.General().FontColor()); },
         0x80000008},
        // An option bit stored as text keeps its default too.
        {"General", "Show Tool Tips", true, 0, "0", [](auto& p) { return p.General().GetOption(gpShowToolTips); }, 1},
        {"Browser", "GridLines", true, 0, "1", [](auto& p) { return p.Browser().GetOption(bpGridLines); }, 0},
    };
    // All cases share one test body. TearDown then SetUp empty the private area between them, so a
    // value stored by one case can't change the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.name);
        if (c.asString)
            PutString(Key(c.key), c.name, c.text);
        else
            PutDword(Key(c.key), c.name, c.number);
        // The model from Loaded() lives until the end of this full expression, long enough for the
        // accessor to read it.
        EXPECT_EQ(c.get(*Loaded()), c.expected);
        TearDown();
        SetUp();
    }
}

// Values inside each range are taken, and numbers without a range take any DWORD as signed. For
// example, DWORD(-250) stored as Delay reads back as -250, and DWORD(-7) as Thumbnail Width reads
// back as -7.
TEST_F(PreferencesStore, ValuesInRangeAndUnrangedNumbersAreTaken) {
    PutDword(Key("SlideShow\\1"), "Delay", 0);
    PutDword(Key("SlideShow\\2"), "Delay", DWORD(-250));
    PutDword(Key("Browser"), "Preview Scaling", 0);
    PutDword(Key("Browser"), "Preview Quality", 2);
    PutDword(Key("Browser"), "Listview View", 0);
    PutDword(Key("Browser"), "Listview Order", 3);
    PutDword(Key("Browser"), "Thumbnail Width", DWORD(-7));
    PutDword(Key("Editor"), "Image Scaling", 5);
    PutDword(Key("SlideShow\\4"), "Pane Layout", 4);
    PutDword(Key("SlideShow\\4"), "Image Sequencing", 1);
    // Value names are matched without regard to case, as the registry does.
    PutDword(Key("Browser"), "thumbnail HEIGHT", 150);
    PutDword(Key("General"), "use password", 7);  // any non-zero reads as on
    // The password is kept in its scrambled form, both stored and in the model; only
    // UnscrambleText turns it back, here "zyx" into "abc".
    PutString(Key("General"), "Password", "zyx");
    auto p = Loaded();
    EXPECT_EQ(p->SlideShowSet(1).Delay(), 0);
    EXPECT_EQ(p->SlideShowSet(2).Delay(), -250);
    EXPECT_EQ(p->Browser().PreviewScaling(), 0);
    EXPECT_EQ(p->Browser().PreviewQuality(), 2);
    EXPECT_EQ(p->Browser().ListviewView(), 0);
    EXPECT_EQ(p->Browser().ListviewOrder(), 3);
    EXPECT_EQ(p->Browser().ThumbnailWidth(), -7);
    EXPECT_EQ(p->Browser().ThumbnailHeight(), 150);
    EXPECT_EQ(p->Editor().ImageScaling(), 5);
    EXPECT_EQ(p->SlideShowSet(4).PaneLayout(), 4);
    EXPECT_EQ(p->SlideShowSet(4).ImageSequencing(), 1);
    EXPECT_TRUE(p->General().GetOption(gpUsePassword));
    EXPECT_EQ(UnscrambleText(p->General().Password()), "abc");
}

// LoadAll first returns every field to its default, so changes made to the model before a load of
// an empty area do not survive it.
TEST_F(PreferencesStore, LoadStartsFromTheDefaults) {
    TPreferences p;
    p.Browser().SetThumbnailWidth(300);
    p.General().SetOption(gpConfirmExit, false);
    p.SlideShowSet(5).SetTitle("Holiday");
    p.LoadAll(HKEY_CURRENT_USER, Base());
    EXPECT_EQ(p.Browser().ThumbnailWidth(), 96);
    EXPECT_TRUE(p.General().GetOption(gpConfirmExit));
    EXPECT_EQ(p.SlideShowSet(5).Title(), "Settings 5");
}

// Gives every field a value other than its default, saves it, reloads it into a fresh model and
// compares each section's Settings and Options.
TEST_F(PreferencesStore, SaveAndLoadRoundTripEveryField) {
    TPreferences p;
    TGeneralPreferences& g = p.General();
    g.SetEditWith("C:\\Tools\\paint.exe \"%1\"");
    g.SetFontName("Tahoma");
    g.SetFontSize(11);
    g.SetFontColor(0x00123456);
    // A password with escaped non-ASCII bytes, scrambled before it is stored, checks that the text
    // survives the registry byte for byte.
    g.SetPassword(ScrambleText("p\xC3\xA4sswort\xE2\x82\xAC"));
    g.SetStartFolder("C:\\Bilder\\Gr\xC3\xBC\xC3\x9F" "e");
    g.SetDefaultStartFolder("D:\\Photos");
    g.SetOptions(0x00A5A5);
    TBrowserPreferences& b = p.Browser();
    b.SetThumbnailWidth(128);
    b.SetThumbnailHeight(64);
    b.SetBorderSize(3);
    b.SetPreviewQuality(2);
    b.SetPreviewScaling(5);
    b.SetBorderColorIndex(7);
    b.SetBorderColor(0x00FF0000);
    b.SetPreviewColor(0x80000005);
    b.SetOptions(0x2ABCDEF1 & 0x3FFFFFFF);  // bits 30 and 31 are not stored
    b.SetListviewOrder(2);
    b.SetListviewView(3);
    TViewerPreferences& e = p.Editor();
    e.SetImageQuality(0);
    e.SetBorderSize(9);
    e.SetBorderColor(0x00010203);
    e.SetBorderColorIndex(19);
    e.SetOptions(0x15);
    e.SetImageScaling(1);
    // Every value is derived from i and stays inside the accepted ranges. For set 3 that is border
    // 3, quality 0, options 0x3FF with bit 3 cleared (0x3F7), scaling 3, sequencing 1, delay -1000
    // + 1500 = 500 and layout 3; set 0 checks that a negative delay of -1000 round-trips.
    for (int i = 0; i < TPreferences::kSlideShowSets; ++i) {
        TSlideShowPreferences& s = p.SlideShowSet(i);
        s.SetBorderSize(i);
        s.SetImageQuality(uint8_t(i % 3));
        s.SetBorderColor(0x000A0B00u + uint32_t(i));
        s.SetBorderColorIndex(20 - i);
        s.SetOptions(0x3FFu & ~(1u << (i % 10)));
        s.SetImageScaling(uint8_t(i % 6));
        s.SetImageSequencing(uint8_t(i % 2));
        s.SetDelay(-1000 + 500 * i);
        s.SetPaneLayout(uint8_t(i % 5));
        s.SetTitle("Set number " + std::to_string(i));
        s.SetDirectory("E:\\Show\\" + std::to_string(i));
    }
    p.SaveAll(HKEY_CURRENT_USER, Base());

    auto q = Loaded();
    EXPECT_TRUE(q->General().Settings() == g.Settings());
    EXPECT_EQ(q->General().Options(), g.Options());
    EXPECT_EQ(UnscrambleText(q->General().Password()), "p\xC3\xA4sswort\xE2\x82\xAC");
    EXPECT_TRUE(q->Browser().Settings() == b.Settings());
    EXPECT_EQ(q->Browser().Options(), b.Options());
    EXPECT_TRUE(q->Editor().Settings() == e.Settings());
    EXPECT_EQ(q->Editor().Options(), e.Options());
    for (int i = 0; i < TPreferences::kSlideShowSets; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(q->SlideShowSet(i).Settings() == p.SlideShowSet(i).Settings());
        EXPECT_EQ(q->SlideShowSet(i).Options(), p.SlideShowSet(i).Options());
    }
}

// Pins the stored value names and registry types, so settings already stored keep loading: text
// fields are REG_SZ, numbers are REG_DWORD, and the option bits listed are stored one per value as
// a DWORD of 0 or 1.
TEST_F(PreferencesStore, SavedValueNamesAndTypes) {
    TPreferences p;
    p.ResetDefaults();
    p.SaveAll(HKEY_CURRENT_USER, Base());
    struct Expect {
        const char* key;
        const char* name;
        DWORD type;
    };
    const Expect values[] = {
        {"General", "Edit With", REG_SZ},
        {"General", "Font Name", REG_SZ},
        {"General", "Font Size", REG_DWORD},
        {"General", "Font Color", REG_DWORD},
        {"General", "Password", REG_SZ},
        {"General", "Start Folder", REG_SZ},
        {"General", "Default Start Folder", REG_SZ},
        {"General", "Use Tollwind Editor", REG_DWORD},
        {"General", "Confirm Exit", REG_DWORD},
        {"Browser", "Thumbnail Width", REG_DWORD},
        {"Browser", "Border Color Index", REG_DWORD},
        {"Browser", "Preview Color", REG_DWORD},
        {"Browser", "Listview Order", REG_DWORD},
        {"Browser", "Show Main Toolbar", REG_DWORD},
        {"Browser", "bpShowBMP", REG_DWORD},
        {"Browser", "bpShowOther", REG_DWORD},
        {"Browser", "GridLines", REG_DWORD},
        {"Editor", "Image Quality", REG_DWORD},
        {"Editor", "Show Editing Toolbar", REG_DWORD},
        {"SlideShow\\Default", "Title", REG_SZ},
        {"SlideShow\\Default", "Directory", REG_SZ},
        {"SlideShow\\10", "Delay", REG_DWORD},
        {"SlideShow\\10", "Pane Layout", REG_DWORD},
        {"SlideShow\\10", "Show Pointer", REG_DWORD},
    };
    for (const auto& v : values) EXPECT_EQ(ValueType(Key(v.key), v.name), v.type) << v.key << " / " << v.name;
    // The default font colour is stored unchanged as a DWORD, with its high bit set.
    EXPECT_EQ(GetDword(Key("General"), "Font Color"), 0x80000008u);
    EXPECT_EQ(GetDword(Key("General"), "Favorites Show Directories"), 0u);
    EXPECT_EQ(GetDword(Key("General"), "Show Name With Thumbnail"), 1u);
    EXPECT_EQ(GetDword(Key("Browser"), "Show Favorites2 Toolbar"), 0u);
    EXPECT_EQ(GetDword(Key("Browser"), "bpShowPNG"), 1u);
    EXPECT_EQ(GetDword(Key("Browser"), "Auto Select"), 0u);
    EXPECT_EQ(GetDword(Key("Editor"), "Auto Hide"), 0u);
    EXPECT_EQ(GetDword(Key("SlideShow\\7"), "Use Subdirectories"), 0u);
    EXPECT_EQ(GetDword(Key("SlideShow\\7"), "Auto Rewind"), 1u);
    // After ResetDefaults the titles are "Settings i"; a model that is only constructed has empty
    // titles (next test).
    EXPECT_EQ(GetString(Key("SlideShow\\7"), "Title"), "Settings 7");
    EXPECT_EQ(GetString(Key("General"), "Font Name"), "MS Sans Serif");
}

// An empty title is saved as an empty string, and on loading it is replaced by "Settings " plus
// the set's index.
TEST_F(PreferencesStore, ASetSavedWithAnEmptyTitleReloadsWithItsName) {
    TPreferences p;  // titles empty
    p.SaveAll(HKEY_CURRENT_USER, Base());
    EXPECT_EQ(GetString(Key("SlideShow\\4"), "Title"), "");
    auto q = Loaded();
    EXPECT_EQ(q->SlideShowSet(4).Title(), "Settings 4");
    EXPECT_EQ(q->SlideShowSet(0).Title(), "Settings 0");
}

// The slide-show sets are read when first asked for: one never asked for is still saved, and
// copied, as it was stored, wherever the model goes.
TEST_F(PreferencesStore, ASetNeverAskedForKeepsItsStoredValues) {
    struct Case {
        const char* name;
        const char* saveTo;  // "" saves nowhere: the model is copied into another instead
    };
    // The three ways a model's sets can leave it: saved over the key it was read from, saved under
    // another key, or copied with Assign.
    for (const Case& c : {Case{"saved where it was read", "Settings"}, Case{"saved elsewhere", "Copy"},
                          Case{"copied into another model", ""}}) {
        SCOPED_TRACE(c.name);
        PutDword(Key("SlideShow\\7"), "Delay", 9000);
        PutString(Key("SlideShow\\7"), "Title", "Holidays");
        auto p = Loaded();
        // A non-empty saveTo selects saving; the empty one selects the copy.
        if (*c.saveTo) {
            // Built like Base(), with the trailing backslash, under the same private area.
            p->SaveAll(HKEY_CURRENT_USER, Absolute(c.saveTo) + "\\");
            const std::string key = std::string(c.saveTo) + "\\SlideShow\\7";
            // Compared as optionals, so a value that was never written fails here instead of
            // reading as 0.
            EXPECT_EQ(GetDword(key, "Delay"), std::optional<DWORD>(9000));
            EXPECT_EQ(GetString(key, "Title"), std::optional<std::string>("Holidays"));
        } else {
            TPreferences q;
            // Set 7 of p was never asked for before this copy, so Assign must carry its stored
            // values over as well.
            q.Assign(*p);
            EXPECT_EQ(q.SlideShowSet(7).Delay(), 9000);
            EXPECT_EQ(q.SlideShowSet(7).Title(), "Holidays");
        }
        TearDown();
        SetUp();
    }
}

// LoadAll takes a base path with or without the trailing backslash. JoinKey adds exactly one
// separator: "\\A\\B\\" plus "General" gives "\\A\\B\\General", and "\\A\\B" plus "SlideShow\\1"
// gives "\\A\\B\\SlideShow\\1".
TEST_F(PreferencesStore, BasePathWithOrWithoutTrailingBackslash) {
    PutDword(Key("Browser"), "Border Size", 5);
    TPreferences p;
    p.LoadAll(HKEY_CURRENT_USER, Absolute("Settings"));  // no trailing backslash
    EXPECT_EQ(p.Browser().BorderSize(), 5);
    EXPECT_EQ(prefs_io::JoinKey("\\A\\B\\", "General"), "\\A\\B\\General");
    EXPECT_EQ(prefs_io::JoinKey("\\A\\B", "SlideShow\\1"), "\\A\\B\\SlideShow\\1");
}

namespace {

// The private area opened for reading only, to be used as a root.
struct ReadOnlyRoot {
    // Stays null when RegOpenKeyExW fails; the test asserts on that before using it.
    HKEY key = nullptr;
    // The path is converted to a wide string and opened under HKEY_CURRENT_USER with KEY_READ
    // only.
    explicit ReadOnlyRoot(const std::string& path) {
        RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str(), 0, KEY_READ, &key);
    }
    // Closes the key only when it was opened.
    ~ReadOnlyRoot() {
        if (key) RegCloseKey(key);
    }
};

}  // namespace

// Loads under a root where keys can't be created, using a relative base. The stored value is still
// read, and a set with nothing stored (set 2) still gets its default title.
TEST_F(PreferencesStore, LoadReadsWhereItMayNotCreate) {
    PutDword(Key("Editor"), "Border Size", 12);
    ReadOnlyRoot root(Root());
    ASSERT_NE(root.key, nullptr);
    TPreferences p;
    p.LoadAll(root.key, "Settings");
    EXPECT_EQ(p.Editor().BorderSize(), 12);
    EXPECT_EQ(p.SlideShowSet(2).Title(), "Settings 2");
}

TEST_F(PreferencesStore, SaveThatCannotOpenItsKeysRaises) {
    // A root the system refuses (not an open key). Documented Win32 also refuses to create keys
    // under a key opened for reading only, but Wine lets that pass, so a bad handle stands in.
    HKEY bad = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x0BADBAD0));
    TPreferences p;
    p.LoadAll(bad, "Settings");  // nothing to read: the defaults, nothing reported
    EXPECT_EQ(p.SlideShowSet(1).Title(), "Settings 1");
    EXPECT_EQ(p.Browser().ThumbnailWidth(), 96);
    // SaveAll has to throw an Exception whose message names the key path it failed to open. Here
    // that is the General section joined to the base, the first section in the key list.
    try {
        p.SaveAll(bad, "Settings");
        // Reached only when SaveAll returns normally; an exception of another type leaves the test
        // and fails it.
        ADD_FAILURE() << "SaveAll reported success";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("Settings\\General"), std::string::npos) << e.Message();
    }
}
