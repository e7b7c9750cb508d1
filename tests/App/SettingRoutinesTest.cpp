/*
 * Tests the typed setting routines against a private settings root: defaults for missing values or
 * values of another type, how values are stored, reads that must follow a section key deleted or
 * made again by others, swallowed registry errors, and DeleteAllSettings sparing the maker's other
 * products. The second half walks every row of the settings table through ForEachRow, where each
 * row's type picks one lambda of a TOverloads. It checks defaults and ranges, round trips under
 * the row's own section and name, and that no two rows or model fields claim the same registry
 * value.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <map>

#include "App/SettingRoutines.h"
#include "Engine/Preferences.h"
#include "Platform/SysUtils.h"
#include "PrivateRegistry.h"

namespace {

// The settings live under HKEY_CURRENT_USER\Software\GlimmoraTest\<pid>-settings\Software.
class SettingRoutines : public testing::Test {
protected:
    // The current root is saved before it is redirected, and TearDown restores it.
    void SetUp() override {
        previousRoot_ = SettingsRootKey();
        previousKey_ = SettingsSoftwareKey();
        SetSettingsRoot(HKEY_CURRENT_USER, "\\" + software_);
    }
    void TearDown() override { SetSettingsRoot(previousRoot_, previousKey_); }

    // Builds the same path the routines write to, e.g. "Browser" gives
    // "<software_>\Vandrel\Glimmora\Settings\Browser", relative to HKEY_CURRENT_USER.
    std::string Section(const std::string& section) const {
        return software_ + "\\Vandrel\\Glimmora\\Settings\\" + section;
    }

    // key_ is declared before software_ because members are initialized in declaration order, and
    // software_'s initializer calls key_.Sub.
    TPrivateRegistryKey key_{"settings"};
    std::string software_ = key_.Sub("Software");
    HKEY previousRoot_ = nullptr;
    std::string previousKey_;
};

}  // namespace

// The private key is new and empty, so every read gives back the default it was passed.
TEST_F(SettingRoutines, MissingValuesGiveTheDefault) {
    EXPECT_TRUE(ReadSettingBool("Browser\\", "Show Intro", true));
    EXPECT_FALSE(ReadSettingBool("Browser\\", "Show Intro", false));
    EXPECT_EQ(ReadSettingInt("General\\", "Preferences Page", 7), 7);
    EXPECT_EQ(ReadSettingString("General\\Tip Of The Day\\", "Name", "none"), "none");
}

// Bools are stored as DWORD 0 or 1, and a negative int as its 32-bit two's-complement DWORD (-2
// becomes 4294967294) that reads back as -2. The non-ASCII text round-trips unchanged.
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

// The type has to match: a REG_SZ holding digits is read neither as an int nor as a bool (both
// defaults come back), and a DWORD is not read as text.
TEST_F(SettingRoutines, AValueOfAnotherTypeGivesTheDefault) {
    SeedString(Section("Browser"), "Number", "12");
    SeedString(Section("Browser"), "Flag", "1");
    SeedDword(Section("Browser"), "Text", 5);
    EXPECT_EQ(ReadSettingInt("Browser\\", "Number", 3), 3);
    EXPECT_TRUE(ReadSettingBool("Browser\\", "Flag", true));
    EXPECT_FALSE(ReadSettingBool("Browser\\", "Flag", false));
    EXPECT_EQ(ReadSettingString("Browser\\", "Text", "dflt"), "dflt");
}

TEST_F(SettingRoutines, ReadsFollowTheSectionWhateverHappensToItsKey) {
    // Reads keep the section's key open; what others do to the key meanwhile must still be seen.
    EXPECT_EQ(ReadSettingInt("Browser\\", "Zoom", 1), 1);  // no section yet
    SeedDword(Section("Browser"), "Zoom", 2);               // made by another program
    EXPECT_EQ(ReadSettingInt("Browser\\", "Zoom", 1), 2);
    SeedString(Section("Browser"), "Name", "first");
    EXPECT_EQ(ReadSettingString("Browser\\", "Name", ""), "first");

    // Deleted and made again behind our back: the kept key is gone, the new one is read.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(Section("Browser")).c_str()), ERROR_SUCCESS);
    // Seeding makes the section again under a new key. The reads must see "second" and 3, not fail
    // on the key that was kept open.
    SeedDword(Section("Browser"), "Zoom", 3);
    SeedString(Section("Browser"), "Name", "second");
    EXPECT_EQ(ReadSettingString("Browser\\", "Name", ""), "second");
    EXPECT_EQ(ReadSettingInt("Browser\\", "Zoom", 1), 3);
    // A DWORD of 3 reads as true, so any nonzero number counts as true for a bool.
    EXPECT_TRUE(ReadSettingBool("Browser\\", "Zoom", false));
    // Deleted and not made again: the defaults.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(Section("Browser")).c_str()), ERROR_SUCCESS);
    EXPECT_EQ(ReadSettingInt("Browser\\", "Zoom", 7), 7);
    EXPECT_EQ(ReadSettingString("Browser\\", "Name", "none"), "none");

    // Deleted with all the program's settings, then written through the routines.
    DeleteAllSettings();
    // DeleteAllSettings removed the whole tree, so the read falls back. The write that follows has
    // to make the section again for the next read to find 4.
    EXPECT_EQ(ReadSettingInt("Browser\\", "Zoom", 5), 5);
    WriteSettingInt("Browser\\", "Zoom", 4);
    EXPECT_EQ(ReadSettingInt("Browser\\", "Zoom", 5), 4);
}

TEST_F(SettingRoutines, RegistryErrorsAreSwallowed) {
    // A root that is no open key: every open fails.
    SetSettingsRoot(reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7654321)), "\\Software");
    // With a root handle that names no open key, every call has to return normally, and reads give
    // their defaults.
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
    // Both cases seed a Custom Colors key under another product, Fen Oak. Deletion removes it
    // either way, and the Vandrel key survives only when Fen Oak also holds another value.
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
        // Clears whatever is left under Vandrel so that the next case starts from nothing.
        RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(vandrel).c_str());
    }
}

// ---- the settings table ------------------------------------------------------------------------

namespace {

// Merges the lambdas into one callable, so the static type of each table row picks the matching
// operator().
template <class... F>
struct TOverloads : F... {
    using F::operator()...;
};

// Calls `visit` with every row of the settings table.
template <class Visit>
void ForEachRow(Visit&& visit) {
// The same macro is passed for all five of SINGLE_SETTINGS's parameters. Each row becomes a call
// with its stringized id and Setting::<id>, and overloading on that object's type chooses the
// lambda.
#define VISIT_ROW(id, ...) visit(#id, Setting::id);
    SINGLE_SETTINGS(VISIT_ROW, VISIT_ROW, VISIT_ROW, VISIT_ROW, VISIT_ROW)
#undef VISIT_ROW
}

// The key of a row's section below the private software key, as ValueText takes it.
std::string KeyOf(const std::string& software, const std::string& section) {
    // Drops the section's trailing backslash: "General\Tip Of The Day\" gives
    // "...\Settings\General\Tip Of The Day", and an empty section gives the Settings key itself.
    std::string key = software + "\\Vandrel\\Glimmora\\Settings";
    if (!section.empty()) key += "\\" + section.substr(0, section.size() - 1);
    return key;
}

// How the registry tells two values apart: keys without their trailing backslash, letter case
// not counting.
std::string RegistryIdentity(const std::string& section, const std::string& name) {
    // e.g. ("Browser\\", "Zoom") and ("browser", "ZOOM") both give "browser|zoom", so they collide
    // as the registry would.
    std::string id = section;
    while (!id.empty() && id.back() == '\\') id.pop_back();
    id += "|" + name;
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

// The member name used for every family row, so a family's value name comes from NameOf(kMember).
const std::string kMember = "btnFav7";

}  // namespace

TEST_F(SettingRoutines, EveryRowReadsItsDefaultFromAnEmptyKey) {
    int rows = 0;
    ForEachRow(TOverloads{
        [&](const char* id, const TBoolSetting& s) {
            ++rows;
            EXPECT_EQ(ReadSetting(s), s.def) << id;
        },
        [&](const char* id, const TIntSetting& s) {
            ++rows;
            // The default has to lie in the row's range, or a stored default would later read as
            // out of range.
            EXPECT_TRUE(s.Accepts(s.def)) << id << ": the default lies in the row's range";
            EXPECT_EQ(ReadSetting(s), s.def) << id;
            // With nothing stored, ReadSettingOr returns the caller's fallback, not the row's
            // default.
            EXPECT_EQ(ReadSettingOr(s, s.lo), s.lo) << id;
        },
        [&](const char* id, const TTextSetting& s) {
            ++rows;
            EXPECT_EQ(ReadSetting(s), s.def) << id;
            EXPECT_EQ(ReadSettingOr(s, "elsewhere"), "elsewhere") << id;
        },
        [&](const char* id, const TSettingFamily<TIntSetting>& f) {
            ++rows;
            EXPECT_EQ(ReadSetting(f, kMember), f.row.def) << id;
            EXPECT_EQ(ReadSettingOr(f, kMember, 77), 77) << id;
        },
        [&](const char* id, const TSettingFamily<TTextSetting>& f) {
            ++rows;
            EXPECT_EQ(ReadSetting(f, kMember), f.row.def) << id;
            EXPECT_EQ(ReadSettingOr(f, kMember, "design"), "design") << id;
        },
    });
    // A floor on the row count, so a table that expands to only a few rows fails here rather than
    // passing quietly.
    EXPECT_GE(rows, 40);
    // Some defaults that the windows have always used.
    EXPECT_EQ(ReadSetting(Setting::TrayIconHint), "Raruzur Uvizeda");
    EXPECT_EQ(ReadSetting(Setting::MailPort), "25");
    EXPECT_EQ(ReadSetting(Setting::FrameTop), -9999);
    EXPECT_EQ(ReadSetting(Setting::GroupRenameIncrementValueStart), 1);
    EXPECT_EQ(ReadSetting(Setting::CurrentLayout), -1);
    EXPECT_TRUE(ReadSetting(Setting::CDShowControls));
    EXPECT_FALSE(ReadSetting(Setting::CDShowTimer));
}

// Every row written and read back, stored under its own section and value name with its type.
TEST_F(SettingRoutines, EveryRowRoundTripsUnderItsSectionAndName) {
    ForEachRow(TOverloads{
        [&](const char* id, const TBoolSetting& s) {
            // Writes the opposite of the default, so a read that fell back to the default would
            // fail.
            WriteSetting(s, !s.def);
            EXPECT_EQ(ReadSetting(s), !s.def) << id;
            EXPECT_EQ(ValueText(KeyOf(software_, s.section), s.name), s.def ? "dword:0" : "dword:1") << id;
        },
        [&](const char* id, const TIntSetting& s) {
            // Picks a value other than the default where the range allows it. With lo 0, hi 2 and
            // def 0 it writes 2; with def 2 it writes 0. Rows with no upper bound get -12345.
            const int32_t value = s.def == s.hi ? s.lo : s.hi == INT32_MAX ? -12345 : s.hi;
            WriteSetting(s, value);
            EXPECT_EQ(ReadSetting(s), value) << id;
            // ValueText prints the DWORD unsigned, so -12345 is expected as "dword:4294954951".
            EXPECT_EQ(ValueText(KeyOf(software_, s.section), s.name), "dword:" + std::to_string(uint32_t(value)))
                << id;
        },
        [&](const char* id, const TTextSetting& s) {
            // Adding the id keeps each row's text distinct, so two rows sharing a value would be
            // caught.
            const std::string value = std::string("Ölbild ") + id;
            WriteSetting(s, value);
            EXPECT_EQ(ReadSetting(s), value) << id;
            // Once a value is stored, ReadSettingOr returns it instead of the fallback.
            EXPECT_EQ(ReadSettingOr(s, "elsewhere"), value) << id;
            EXPECT_EQ(ValueText(KeyOf(software_, s.section), s.name), value) << id;
        },
        [&](const char* id, const TSettingFamily<TIntSetting>& f) {
            WriteSetting(f, kMember, 321);
            EXPECT_EQ(ReadSetting(f, kMember), 321) << id;
            // Members do not share a value: a member that was never written still reads the row's
            // default.
            EXPECT_EQ(ReadSetting(f, "another"), f.row.def) << id << ": each member has its own value";
            EXPECT_EQ(ValueText(KeyOf(software_, f.row.section), f.NameOf(kMember)), "dword:321") << id;
        },
        [&](const char* id, const TSettingFamily<TTextSetting>& f) {
            WriteSetting(f, kMember, "D:\\Family");
            EXPECT_EQ(ReadSetting(f, kMember), "D:\\Family") << id;
            EXPECT_EQ(ValueText(KeyOf(software_, f.row.section), f.NameOf(kMember)), "D:\\Family") << id;
        },
    });
    // NameOf places the member where the family's name pattern asks for it: after it for hints,
    // and in the middle for column widths.
    EXPECT_EQ(Setting::FavoriteHint.NameOf("btnFav3"), "btnFav3 Hint");
    EXPECT_EQ(Setting::ColumnWidth.NameOf("4"), "Column 4 Width");
}

// A stored number outside a row's range, or a value of another type, reads as the default (or
// the reader's fallback).
TEST_F(SettingRoutines, NumbersOutsideARowsRangeReadAsTheDefault) {
    struct Case {
        const TIntSetting& row;
        DWORD stored;
        int32_t expected;
    } cases[] = {
        {Setting::PreferencesPage, 2, 2},
        {Setting::PreferencesPage, 3, 0},
        {Setting::PreferencesPage, DWORD(-1), 0},
        {Setting::CDTimerDisplay, 3, 3},
        {Setting::CDTimerDisplay, 4, 0},
        {Setting::TipCategory, 7, 0},
        {Setting::GroupRenameIncrementFormat, 4, 4},
        {Setting::GroupRenameIncrementFormat, 5, 0},
        {Setting::GroupRenameIncrementValueStart, 0, 0},  // the dialog clamps it itself
        {Setting::HorizSplitter, DWORD(-20), -20},
    };
    // The trace shows the stored DWORD as signed, so DWORD(-1) prints as -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row.name) + " = " + std::to_string(int32_t(c.stored)));
        SeedDword(KeyOf(software_, c.row.section), c.row.name, c.stored);
        EXPECT_EQ(ReadSetting(c.row), c.expected);
        // Only out-of-range values are checked against the fallback, which then replaces the
        // default (1 instead of 0).
        if (!c.row.Accepts(int32_t(c.stored))) {
            EXPECT_EQ(ReadSettingOr(c.row, 1), 1);
        }
    }
    // A text value under a number row reads as the default even when its text is a number in
    // range.
    SeedString(KeyOf(software_, Setting::CDTimerDisplay.section), Setting::CDTimerDisplay.name, "2");
    EXPECT_EQ(ReadSetting(Setting::CDTimerDisplay), 0);
}

// Each value has one row: no two rows (or a row and a family) name the same registry value, and
// no row names a value of the settings model's own keys, which the model writes over at every end.
TEST_F(SettingRoutines, NoTwoRowsNameTheSameValue) {
    std::map<std::string, std::string> seen;  // registry identity -> row
    // Every section has to end in a backslash, and each identity may be claimed only once. A
    // repeat names both rows.
    auto claim = [&](const char* id, const std::string& section, const std::string& name) {
        EXPECT_TRUE(section.empty() || section.back() == '\\') << id << ": a section ends in a backslash";
        auto [it, fresh] = seen.emplace(RegistryIdentity(section, name), id);
        EXPECT_TRUE(fresh) << id << " and " << it->second << " both name \"" << section << "\" \"" << name << "\"";
    };
    // Rows that have a name claim it directly. Families claim their name pattern with "*" as the
    // member, so a family and a row collide only when their patterns match.
    ForEachRow(TOverloads{
        [&](const char* id, const auto& s) requires requires { s.name; } { claim(id, s.section, s.name); },
        [&](const char* id, const auto& f) requires requires { f.suffix; } {
            claim(id, f.row.section, f.NameOf("*"));
        },
    });
    // The model's keys hold its fields and option bits; single settings may share the key only.
    auto model = [&](const char* key, const TOptionRow* rows, size_t count, std::initializer_list<const char*> fields) {
        // The model stores its option bits and fields as values in the section keys, so these
        // names are claimed too, and any single setting that reuses one fails.
        for (size_t i = 0; i < count; ++i) claim("the model's option bit", std::string(key) + "\\", rows[i].name);
        for (const char* field : fields) claim("the model's field", std::string(key) + "\\", field);
    };
// Keeps only the value name from each PREFS_*_SETTINGS entry and turns the list into a braced list
// of names.
#define FIELD_NAME(type, field, Accessor, value, ...) value,
    model("General", kGeneralOptionRows, std::size(kGeneralOptionRows), {PREFS_GENERAL_SETTINGS(FIELD_NAME)});
    model("Browser", kBrowserOptionRows, std::size(kBrowserOptionRows), {PREFS_BROWSER_SETTINGS(FIELD_NAME)});
    // The viewer's option bits and fields live under the "Editor" key.
    model("Editor", kViewerOptionRows, std::size(kViewerOptionRows), {PREFS_VIEWER_SETTINGS(FIELD_NAME)});
#undef FIELD_NAME
}
