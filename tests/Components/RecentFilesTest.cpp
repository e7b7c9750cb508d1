// The recent-files list: numbered menu entries, newest on top, kept in the registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlwapi.h>

#include <map>
#include <memory>

#include "Components/RecentFiles.h"
#include "Platform/Application.h"
#include "Platform/SysUtils.h"

namespace {

// A registry area of this test program under HKEY_CURRENT_USER, deleted after each test.
struct RecentFilesTest : testing::Test {
    // The process id keeps separate test runs in separate registry areas. TearDown deletes this
    // area again.
    const std::string root = "Software\\GlimmoraTest\\" + std::to_string(GetCurrentProcessId()) + "-recent";
    // The component takes its key with a leading backslash. The test's own registry helpers below
    // use root without one.
    const std::string key = "\\" + root;  // as the program writes its keys
    TPopupMenu popup{nullptr};
    TMenuItem* menu = new TMenuItem(&popup);
    std::unique_ptr<TRecentFiles> mru = std::make_unique<TRecentFiles>(nullptr);

    // Every test starts with a stand-alone menu holding up to nine entries. Tests that need
    // something else change these settings afterwards.
    void SetUp() override {
        menu->SetCaption("&Recent Stealth Files");
        popup.Items()->Add(menu);
        mru->SetMenu(menu);
        mru->SetMaxFiles(9);
        mru->SetStandAloneMenu(true);
    }
    void TearDown() override {
        // The list is freed before its registry area is deleted. SHDeleteKeyW removes the key
        // together with all its subkeys.
        mru.reset();
        SHDeleteKeyW(HKEY_CURRENT_USER, Utf8ToWide(root).c_str());
    }

    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        // This reads every item under the menu, so separators and items that are not entries show
        // up too.
        for (int i = 0; i < menu->Count(); ++i) out.push_back(menu->Items(i)->Caption());
        return out;
    }
    // Sends the entry's command through the popup, as a menu click would. The assertion fails if
    // no item answers that command.
    void Click(int entry) { ASSERT_TRUE(popup.DispatchCommand(mru->Entry(entry)->Command())); }

    static void Seed(const std::string& key, const std::string& name, const std::string& value) {
        HKEY k = nullptr;
        // Creates the whole key path if it does not exist yet.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        std::wstring w = Utf8ToWide(value);
        // The size counts the terminating null, so the value "a" is stored as 2 wide characters,
        // which is 4 bytes.
        RegSetValueExW(k, Utf8ToWide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                       static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
    }
    static bool KeyPresent(const std::string& key) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
        RegCloseKey(k);
        return true;
    }
    // Every value of a key, name -> text (REG_SZ only; other types show as "?").
    static std::map<std::string, std::string> Values(const std::string& key) {
        std::map<std::string, std::string> out;
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return out;
        // Enumerates the values until RegEnumValueW stops succeeding. Both lengths are in-out
        // parameters, so they are reset on every pass.
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            wchar_t data[2048];
            DWORD nameLen = 256, dataSize = sizeof(data), type = 0;
            if (RegEnumValueW(k, i, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS)
                break;
            out[WideToUtf8(std::wstring(name, nameLen))] =
                type == REG_SZ ? WideToUtf8(std::wstring(data, dataSize / sizeof(wchar_t)).c_str()) : "?";
        }
        RegCloseKey(k);
        return out;
    }
};

TEST_F(RecentFilesTest, SameNameTwiceKeepsOneEntryMovedToTheTop) {
    mru->AddFile("C:\\a.vkd");
    mru->AddFile("C:\\b.vkd");
    mru->AddFile("C:\\c.vkd");
    // Adding b again moves its entry to the top and renumbers the others, instead of adding a
    // fourth entry.
    mru->AddFile("C:\\b.vkd");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"&1 C:\\b.vkd", "&2 C:\\c.vkd", "&3 C:\\a.vkd"}));
    EXPECT_TRUE(menu->Enabled());
    // The comparison is exact: another case is another file.
    mru->AddFile("C:\\A.vkd");
    EXPECT_EQ(mru->Files(), (std::vector<std::string>{"C:\\A.vkd", "C:\\b.vkd", "C:\\c.vkd", "C:\\a.vkd"}));
    EXPECT_EQ(mru->LatestFile(), "C:\\A.vkd");
}

TEST_F(RecentFilesTest, TheTenthNameDropsTheOldestAndMaxFilesStopsAtNine) {
    // With room for nine entries, adding f10 pushes out f1. That leaves f10 as entry 1 and f2 as
    // entry 9.
    for (int i = 1; i <= 10; ++i) mru->AddFile("f" + std::to_string(i));
    ASSERT_EQ(mru->EntryCount(), 9);
    EXPECT_EQ(Captions().front(), "&1 f10");
    EXPECT_EQ(Captions().back(), "&9 f2");

    // The limit is clamped, so 12 reads back as 9.
    mru->SetMaxFiles(12);
    EXPECT_EQ(mru->MaxFiles(), 9);
}

// Lowering the limit drops the oldest entries, with or without a menu of its own; a shared menu
// loses the separator once no entry is left.
TEST_F(RecentFilesTest, LoweringMaxFilesDropsTheOldest) {
    struct Case {
        bool standAlone;
        int max;
        std::vector<std::string> left;  // the whole menu afterwards
    };
    const Case cases[] = {
        {true, 2, {"&1 c", "&2 b"}},
        {false, 2, {"E&xit", "-", "&1 c", "&2 b"}},
        {false, 0, {"E&xit"}},
    };
    for (const Case& c : cases) {
        TPopupMenu own(nullptr);
        TMenuItem* m = new TMenuItem(&own);
        own.Items()->Add(m);
        auto* exit = new TMenuItem(&own);
        exit->SetCaption("E&xit");
        m->Add(exit);
        // In the stand-alone case Exit is taken out again before the list is attached, so the list
        // has the menu to itself.
        if (c.standAlone) m->Remove(exit);
        TRecentFiles list(nullptr);
        list.SetMenu(m);
        list.SetMaxFiles(9);
        list.SetStandAloneMenu(c.standAlone);
        // Files are added oldest first, so c ends up on top and the highest limit keeps c and b.
        for (const char* f : {"a", "b", "c"}) list.AddFile(f);
        list.SetMaxFiles(c.max);
        std::vector<std::string> captions;
        for (int i = 0; i < m->Count(); ++i) captions.push_back(m->Items(i)->Caption());
        EXPECT_EQ(captions, c.left) << c.standAlone << " " << c.max;
    }
}

TEST_F(RecentFilesTest, ASharedMenuGetsTheEntriesAfterASeparator) {
    mru->SetStandAloneMenu(false);
    // The shared menu has no items yet, and it reads disabled.
    EXPECT_FALSE(menu->Enabled());
    auto* exit = new TMenuItem(&popup);
    exit->SetCaption("E&xit");
    menu->Add(exit);
    mru->AddFile("x");
    mru->AddFile("y");
    // Items already in the menu stay first, then come a separator and the numbered entries.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"E&xit", "-", "&1 y", "&2 x"}));
    EXPECT_TRUE(menu->Enabled());
}

TEST_F(RecentFilesTest, NothingIsListedWithoutMenuLimitOrName) {
    mru->AddFile("");
    EXPECT_EQ(mru->EntryCount(), 0);
    // A limit of 0 lists nothing, but the file is still remembered as the latest one.
    mru->SetMaxFiles(0);
    mru->AddFile("a");
    EXPECT_EQ(mru->EntryCount(), 0);
    EXPECT_EQ(mru->LatestFile(), "a");  // remembered all the same
    // A list without a menu lists nothing either.
    TRecentFiles alone(nullptr);
    alone.SetMaxFiles(9);
    alone.AddFile("b");
    EXPECT_EQ(alone.EntryCount(), 0);
    EXPECT_EQ(alone.LatestFile(), "b");
}

// The caption is only for showing: the file name stays whole in the entry however long it is
// and whatever characters it holds, and an ampersand shows as itself, not as an accelerator.
TEST_F(RecentFilesTest, EntriesKeepTheirWholeFileName) {
    const std::string ampersand = "D:\\Tom & Jerry\\R&D.vkd";
    const std::string longName = "E:\\" + std::string(300, 'n') + ".vkd";
    mru->AddFile(ampersand);
    mru->AddFile(longName);
    // Each ampersand of the name is doubled in the caption so it shows literally. Only the "&2"
    // prefix is an accelerator.
    EXPECT_EQ(Captions()[1], "&2 D:\\Tom && Jerry\\R&&D.vkd");
    EXPECT_EQ(mru->Files(), (std::vector<std::string>{longName, ampersand}));

    // Adding either again finds it.
    mru->AddFile(ampersand);
    EXPECT_EQ(mru->Files(), (std::vector<std::string>{ampersand, longName}));

    std::vector<std::string> clicked;
    mru->OnClick = [&](TObject*, const std::string& f) { clicked.push_back(f); };
    // Entry 0 is the newest file. OnClick receives the whole name, not the caption.
    Click(0);
    Click(1);
    EXPECT_EQ(clicked, (std::vector<std::string>{ampersand, longName}));

    mru->SetRegistryKey(key);
    mru->SaveToRegistry();
    // File1 holds the newest file, and both names are saved whole.
    auto values = Values(root + "\\FileHistory");
    EXPECT_EQ(values["File1"], ampersand);
    EXPECT_EQ(values["File2"], longName);
}

TEST_F(RecentFilesTest, ClickingAnEntryReportsItAndWithDeleteEntryRemovesIt) {
    struct Case {
        bool standAlone;
        bool deleteEntry;
        int clicks;                         // on the first entry, this many times
        std::vector<std::string> left;      // the whole menu afterwards
        bool enabled;
    };
    const Case cases[] = {
        {true, false, 1, {"&1 c", "&2 b", "&3 a"}, true},
        {true, true, 1, {"&1 b", "&2 a"}, true},
        {true, true, 3, {}, false},
        {false, true, 1, {"E&xit", "-", "&1 b", "&2 a"}, true},
        {false, true, 3, {"E&xit"}, true},
    };
    for (const Case& c : cases) {
        TPopupMenu own(nullptr);
        TMenuItem* m = new TMenuItem(&own);
        own.Items()->Add(m);
        if (!c.standAlone) {
            auto* exit = new TMenuItem(&own);
            exit->SetCaption("E&xit");
            m->Add(exit);
        }
        TRecentFiles list(nullptr);
        list.SetMenu(m);
        list.SetMaxFiles(9);
        list.SetStandAloneMenu(c.standAlone);
        list.SetDeleteEntry(c.deleteEntry);
        std::vector<std::string> clicked;
        list.OnClick = [&](TObject* sender, const std::string& f) {
            EXPECT_EQ(sender, &list);
            clicked.push_back(f);
        };
        for (const char* f : {"a", "b", "c"}) list.AddFile(f);
        // Each click dispatches the command of whatever entry is first at that moment.
        for (int i = 0; i < c.clicks; ++i) ASSERT_TRUE(own.DispatchCommand(list.Entry(0)->Command()));
        std::vector<std::string> captions;
        for (int i = 0; i < m->Count(); ++i) captions.push_back(m->Items(i)->Caption());
        EXPECT_EQ(captions, c.left) << c.standAlone << c.deleteEntry << c.clicks;
        EXPECT_EQ(m->Enabled(), c.enabled) << c.standAlone << c.deleteEntry << c.clicks;
        // With deletion, each click removes the top entry, so three clicks report c, then b, then
        // a. Without deletion, c is reported every time. Resizing keeps one name per click, and
        // LatestFile is the last name clicked.
        std::vector<std::string> expected =
            c.deleteEntry ? std::vector<std::string>{"c", "b", "a"} : std::vector<std::string>(c.clicks, "c");
        expected.resize(static_cast<size_t>(c.clicks));
        EXPECT_EQ(clicked, expected);
        EXPECT_EQ(list.LatestFile(), expected.back());
    }
}

TEST_F(RecentFilesTest, LoadingPutsFile1First) {
    Seed(root + "\\FileHistory", "File1", "a");
    Seed(root + "\\FileHistory", "File2", "b");
    // The limit of 3 would leave room for d, yet it is not listed, so reading ends at the missing
    // File3.
    Seed(root + "\\FileHistory", "File4", "d");  // a gap is skipped
    mru->SetRegistryKey(key);
    mru->SetMaxFiles(3);
    mru->SetStandAloneMenu(true);
    mru->LoadFromRegistry();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"&1 a", "&2 b"}));
    EXPECT_TRUE(menu->Enabled());
}

TEST_F(RecentFilesTest, LoadingAMissingKeyReadsNothingAndLeavesAStandAloneMenuDisabled) {
    mru->SetRegistryKey(key + "\\Nowhere");
    mru->LoadFromRegistry();
    EXPECT_EQ(mru->EntryCount(), 0);
    EXPECT_FALSE(menu->Enabled());
    // A missing key reads as no files and is not created as a side effect.
    EXPECT_FALSE(KeyPresent(root + "\\Nowhere"));  // opened, not created
}

TEST_F(RecentFilesTest, SavingDeletesAndRewritesFileHistory) {
    // These seeded values include names the list never writes and a subkey. Saving must remove
    // both.
    for (const char* n : {"File1", "File2", "File3", "File4", "Other"}) Seed(root + "\\FileHistory", n, "old");
    Seed(root + "\\FileHistory\\Sub", "File1", "old");
    mru->SetRegistryKey(key);
    mru->AddFile("x");
    mru->AddFile("y");
    mru->SaveToRegistry();
    // Only the current entries remain afterwards, with File1 holding the newest.
    EXPECT_EQ(Values(root + "\\FileHistory"), (std::map<std::string, std::string>{{"File1", "y"}, {"File2", "x"}}));
    EXPECT_FALSE(KeyPresent(root + "\\FileHistory\\Sub"));

    // What was saved loads back in the same order.
    TRecentFiles again(nullptr, key);
    TMenuItem other(nullptr);
    again.SetMenu(&other);
    again.SetMaxFiles(9);
    again.SetStandAloneMenu(true);
    again.LoadFromRegistry();
    EXPECT_EQ(again.Files(), (std::vector<std::string>{"y", "x"}));
}

TEST_F(RecentFilesTest, TheKeyCanBeGivenAtCreation) {
    TRecentFiles list(nullptr, key);
    EXPECT_EQ(list.RegistryKey(), key);
    list.SetMenu(menu);
    list.SetMaxFiles(9);
    list.AddFile("z");
    list.SaveToRegistry();
    EXPECT_EQ(Values(root + "\\FileHistory")["File1"], "z");
}

// With no menu there is nothing to keep; with no key the application's title names it, and with
// no title either nothing is written (rather than a stray "\Software\FileHistory").
TEST_F(RecentFilesTest, WithNoKeyOrNoMenuNothingStrayIsWritten) {
    const std::string title = Application->Title();
    mru->AddFile("a");

    // This list has a key but no menu, and saving it writes nothing at all.
    TRecentFiles menuless(nullptr, key);
    menuless.SetMaxFiles(9);
    menuless.SaveToRegistry();
    EXPECT_FALSE(KeyPresent(root));

    // Makes sure no key is left over that would let the next check pass wrongly.
    ASSERT_FALSE(KeyPresent("Software\\FileHistory"));
    Application->SetTitle("");
    mru->SaveToRegistry();
    EXPECT_FALSE(KeyPresent("Software\\FileHistory"));

    // With no key set, the title supplies the path under Software. This title is chosen so the
    // path lands in this test's area.
    Application->SetTitle("GlimmoraTest\\" + std::to_string(GetCurrentProcessId()) + "-recent");
    mru->SaveToRegistry();
    // The title is restored before the checks so that a failure cannot leak it into later tests.
    Application->SetTitle(title);
    EXPECT_EQ(Values(root + "\\FileHistory")["File1"], "a");
    // The path taken from the title is not kept as the list's key.
    EXPECT_EQ(mru->RegistryKey(), "");
}

TEST_F(RecentFilesTest, TheListAndItsMenuMayGoInEitherOrder) {
    mru->AddFile("a");
    mru->AddFile("b");
    // Destroying the list takes its entries out of the menu it still points to.
    mru.reset();  // its entries leave the menu with it
    EXPECT_EQ(menu->Count(), 0);

    mru = std::make_unique<TRecentFiles>(nullptr);
    mru->SetMenu(menu);
    mru->SetMaxFiles(9);
    mru->SetStandAloneMenu(false);
    mru->AddFile("c");
    // Deleting the menu clears the list's menu pointer, so later additions list nothing.
    delete menu;  // takes the entries and the separator along
    EXPECT_EQ(mru->Menu(), nullptr);
    mru->AddFile("d");
    EXPECT_EQ(mru->EntryCount(), 0);
    menu = new TMenuItem(&popup);
    mru->SetMenu(menu);
    // A fresh shared menu with no other items gets the separator first, followed by the entry.
    mru->AddFile("e");  // a new separator comes with the first entry
    EXPECT_EQ(Captions(), (std::vector<std::string>{"-", "&1 e"}));
}

}  // namespace
