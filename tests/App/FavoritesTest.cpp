// The favourite folders' rules and storage: the button zones by X, the same-folder test, the
// lines of the favourites file (a round trip through the real file) and the buttons' registry
// values.
#include <gtest/gtest.h>

#include <windows.h>

#include "App/FavoriteRules.h"
#include "App/FavoritesStore.h"
#include "App/PrivateRegistry.h"
#include "App/SettingRoutines.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

using namespace FavoriteRules;

// Each zone is checked at its first and last X, so moving a boundary by one pixel shows as a wrong
// zone. For example, 20 is still copy and 21 is already gap; 131 is the edge, and 132 and -1 fall
// outside every zone.
TEST(FavoriteRules, ZonesByX) {
    using A = TFavAction;
    struct Case {
        int x;
        TFavZone zone;
        int hover;
        A click;
        A drop;
    };
    const Case cases[] = {
        {0, TFavZone::fzCopy, 121, A::faCopy, A::faCopy},     {20, TFavZone::fzCopy, 121, A::faCopy, A::faCopy},
        {21, TFavZone::fzGap, 0, A::faNone, A::faNone},       {26, TFavZone::fzGap, 0, A::faNone, A::faNone},
        {27, TFavZone::fzMove, 120, A::faMove, A::faMove},    {46, TFavZone::fzMove, 120, A::faMove, A::faMove},
        {47, TFavZone::fzGotoPlain, 0, A::faGoto, A::faNone}, {50, TFavZone::fzGotoPlain, 0, A::faGoto, A::faNone},
        {51, TFavZone::fzGoto, 111, A::faGoto, A::faNone},    {130, TFavZone::fzGoto, 111, A::faGoto, A::faNone},
        {131, TFavZone::fzGotoEdge, 111, A::faNone, A::faNone}, {132, TFavZone::fzNone, 0, A::faNone, A::faNone},
        {-1, TFavZone::fzNone, 0, A::faNone, A::faNone},
    };
    for (const Case& c : cases) {
        // The streamed X names the failing case, because one loop covers every row.
        EXPECT_EQ(ZoneAt(c.x), c.zone) << c.x;
        EXPECT_EQ(RuleOf(c.zone).hoverCursor, c.hover) << c.x;
        EXPECT_EQ(RuleOf(c.zone).click, c.click) << c.x;
        EXPECT_EQ(RuleOf(c.zone).drop, c.drop) << c.x;
    }
    // Only copy and move set a drag cursor worth checking, since the goto zones take no drop.
    EXPECT_EQ(RuleOf(TFavZone::fzCopy).dragCursor, 110);
    EXPECT_EQ(RuleOf(TFavZone::fzMove).dragCursor, 104);
}

// SameFolder ignores case, including non-ASCII letters. It treats the two kinds of slash alike and
// ignores doubled separators and a trailing backslash. A longer name or a subfolder still counts
// as a different folder.
TEST(FavoriteRules, SameFolderGuardsDropsAndClicks) {
    EXPECT_TRUE(SameFolder("C:\\Pictures\\Holidays", "c:/pictures//HOLIDAYS\\"));
    // A bare drive and its root are the same folder.
    EXPECT_TRUE(SameFolder("D:", "d:\\"));
    EXPECT_TRUE(SameFolder("C:\\Фото", "c:\\фото\\"));
    EXPECT_FALSE(SameFolder("C:\\Pictures\\Holidays", "C:\\Pictures\\Holidays 2"));
    EXPECT_FALSE(SameFolder("C:\\Pictures", "C:\\Pictures\\Holidays"));

    // A drop is taken only in the copy or move zone, with the flag set, on a real folder that
    // differs from the other one. Each refused line below breaks exactly one of these conditions.
    EXPECT_TRUE(DropAccepted(TFavZone::fzCopy, true, "D:\\Family", "C:\\Pictures"));
    EXPECT_FALSE(DropAccepted(TFavZone::fzCopy, true, "c:\\pictures\\", "C:\\Pictures"));
    EXPECT_FALSE(DropAccepted(TFavZone::fzMove, false, "D:\\Family", "C:\\Pictures"));
    EXPECT_FALSE(DropAccepted(TFavZone::fzGoto, true, "D:\\Family", "C:\\Pictures"));
    // With NoName as the folder, the drop is refused even though the two texts differ.
    EXPECT_FALSE(DropAccepted(TFavZone::fzMove, true, NoName, "C:\\Pictures"));
    // Click zones take the same guard; going to the folder is always allowed.
    EXPECT_FALSE(ClickAllowed(TFavZone::fzMove, true, "C:\\PICTURES", "C:\\Pictures"));
    // A click in the move zone takes the same guard as a drop: here the folders differ, so it is
    // allowed.
    EXPECT_TRUE(ClickAllowed(TFavZone::fzMove, true, "D:\\Family", "C:\\Pictures"));
    // Going to the folder is not refused for being the same folder, but the flag in the next line
    // still gates it.
    EXPECT_TRUE(ClickAllowed(TFavZone::fzGoto, true, "C:\\Pictures", "C:\\Pictures"));
    EXPECT_FALSE(ClickAllowed(TFavZone::fzGoto, false, "C:\\Pictures", "C:\\Pictures"));
}

// MakeLine writes the name, a TAB, then the folder. An empty name becomes {NONE}. A TAB, CR or LF
// in the name each becomes one space, so "\r\n" gives two spaces. An empty or {NONE} folder yields
// no line at all.
TEST(FavoriteRules, LinesKeepNameAndFolderApart) {
    EXPECT_EQ(MakeLine("Holidays", "C:\\Pictures\\Holidays"), "Holidays\tC:\\Pictures\\Holidays");
    EXPECT_EQ(MakeLine("", "D:\\Family"), "{NONE}\tD:\\Family");
    EXPECT_EQ(MakeLine("Sea\tand\r\nsun", "D:\\Sea"), "Sea and  sun\tD:\\Sea");
    EXPECT_FALSE(MakeLine("Nothing", ""));
    EXPECT_FALSE(MakeLine("Nothing", "{NONE}"));

    // Of five lines, two are dropped: one with no TAB and one whose folder is {NONE}. Only the
    // first TAB splits, so a TAB inside the folder survives.
    std::vector<TFavorite> got = ParseLines({"Holidays\tC:\\Pictures\\Holidays", "no tab here", "Broken\t{NONE}",
                                             "Tabbed\tC:\\a\tb", "Family\tD:\\Family"});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].name, "Holidays");
    EXPECT_EQ(got[1].path, "C:\\a\tb");  // the first TAB separates
    EXPECT_EQ(got[2].path, "D:\\Family");
}

TEST(FavoritesStore, FileRoundTrip) {
    // The folder is removed before the test so leftovers from an earlier run cannot pass the
    // emptiness checks.
    std::string folder = TempFolder() + "glimmora_favorites\\";
    RemoveTree(folder);
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    std::string file = FavoritesStore::FilePath(folder);
    EXPECT_EQ(ExtractFileName(file), "Favorite Directories.Dir");
    // A favourites file that does not exist loads as an empty list.
    EXPECT_TRUE(FavoritesStore::Load(file).empty());
    EXPECT_FALSE(FavoritesStore::NameExists(file, "Holidays"));

    EXPECT_TRUE(FavoritesStore::Append(file, "Holidays", "C:\\Pictures\\Holidays"));
    // An empty folder is refused and writes nothing, which the exact byte check below proves.
    EXPECT_FALSE(FavoritesStore::Append(file, "No folder", ""));
    EXPECT_TRUE(FavoritesStore::Append(file, "Фото\t写真", "D:\\Фото"));
    EXPECT_TRUE(FavoritesStore::NameExists(file, "Holidays"));
    // NameExists compares names case-sensitively.
    EXPECT_FALSE(FavoritesStore::NameExists(file, "HOLIDAYS"));

    // The file holds exactly the lines, ended by CR LF.
    HANDLE h = CreateFileW(Utf8ToWide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // 256 bytes hold both expected lines; a longer file would be cut off here and fail the
    // comparison.
    char bytes[256];
    DWORD read = 0;
    ReadFile(h, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(h);
    // The text is stored as UTF-8, and the TAB inside the name has been turned into a space.
    EXPECT_EQ(std::string(bytes, read), "Holidays\tC:\\Pictures\\Holidays\r\nФото 写真\tD:\\Фото\r\n");

    std::vector<TFavorite> got = FavoritesStore::Load(file);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].name, "Фото 写真");
    EXPECT_EQ(got[1].path, "D:\\Фото");
    RemoveTree(folder);
}

TEST(FavoritesStore, ButtonValuesSurviveARestart) {
    // The settings root is moved under a private key, so the user's own settings are never
    // touched. The previous root is restored at the end.
    TPrivateRegistryKey key("favorites");
    HKEY previousRoot = SettingsRootKey();
    std::string previousSoftware = SettingsSoftwareKey();
    SetSettingsRoot(HKEY_CURRENT_USER, "\\" + key.Path());
    // The design state is what the button holds before anything is saved: its caption, an empty
    // hint and tag -1.
    FavoritesStore::TButtonState design{"Favorite 3", "", -1};

    // With nothing saved yet, loading returns the design caption.
    EXPECT_EQ(FavoritesStore::LoadButton("btnFav3", design).caption, "Favorite 3");
    FavoritesStore::SaveButton("btnFav3", {"Family", "D:\\Family", 1});
    FavoritesStore::TButtonState back = FavoritesStore::LoadButton("btnFav3", design);
    EXPECT_EQ(back.caption, "Family");
    EXPECT_EQ(back.hint, "D:\\Family");
    EXPECT_TRUE(back.Bound());
    std::string section = key.Path() + "\\Vandrel\\Glimmora\\Settings\\General\\Favorites";
    // The tag is stored as a DWORD value beside the caption and hint.
    EXPECT_EQ(ValueText(section, "btnFav3 Tag"), "dword:1");

    // A saved folder without its tag still binds; an empty hint or "{NONE}" keeps the design.
    SeedString(section, "btnFav4 Hint", "E:\\Old");
    EXPECT_TRUE(FavoritesStore::LoadButton("btnFav4", design).Bound());
    // A {NONE} hint outweighs a tag of 1: the button stays unbound and keeps the design caption.
    SeedString(section, "btnFav5 Hint", "{NONE}");
    SeedDword(section, "btnFav5 Tag", 1);
    FavoritesStore::TButtonState none = FavoritesStore::LoadButton("btnFav5", design);
    EXPECT_FALSE(none.Bound());
    EXPECT_EQ(none.caption, "Favorite 3");
    // An unbound button saved with its tool tip as hint stays unbound.
    FavoritesStore::SaveButton("btnFav6", {"Favorite 6", "Favorite 6", -1});
    EXPECT_FALSE(FavoritesStore::LoadButton("btnFav6", design).Bound());
    SetSettingsRoot(previousRoot, previousSoftware);
}
