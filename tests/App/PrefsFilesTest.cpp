// The files the preferences dialog shares with the main window: "Favorite Directories.Dir" and
// Keywords.kv come back from the dialog in the encoding they came in and with every name intact;
// a write that fails is shown and leaves the old file; keyword names are renamed in the list by
// F2, double-click and the pop-up entry and reach the file and the records' keyword text.
#include <gtest/gtest.h>

#include <functional>

#include <windows.h>
#include <commctrl.h>

#include "App/BossKey.h"
#include "App/FavoritesStore.h"
#include "App/PrefsDialog.h"
#include "Engine/Keywords.h"
#include "Engine/Preferences.h"
#include "Platform/TextLinesFile.h"
#include "Platform/SysUtils.h"
#include "PrivateRegistry.h"
#include "support/TestSupport.h"

namespace {

std::string ReadBytes(const std::string& path) {
    std::string bytes;
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(h);
    return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(PutBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()))) << path;
}

std::string Utf16LE(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (wchar_t c : Utf8ToWide(utf8)) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

std::string Utf16BE(const std::string& utf8) {
    std::string out = "\xFE\xFF";
    for (wchar_t c : Utf8ToWide(utf8)) {
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

// One file in each encoding a favourites file may come in; the ANSI one holds only letters of
// the Western code page (the one the test prefix runs with).
struct TEncodingCase {
    const char* what;
    TTextEncoding encoding;
    std::string text;   // UTF-8
    std::string bytes;  // as stored
};

std::vector<TEncodingCase> EncodingCases() {
    const std::string wide = "Фото\tD:\\Фото\r\n写真\tE:\\写真 2024\r\n";
    const std::string western = "Caf\xC3\xA9\tC:\\Caf\xC3\xA9\r\nNa\xC3\xAFve\tD:\\Na\xC3\xAFve\r\n";
    return {
        {"UTF-16 LE", TTextEncoding::teUtf16LE, wide, Utf16LE(wide)},
        {"UTF-16 BE", TTextEncoding::teUtf16BE, wide, Utf16BE(wide)},
        {"UTF-8", TTextEncoding::teUtf8, wide, wide},
        {"UTF-8 with mark", TTextEncoding::teUtf8Bom, wide, "\xEF\xBB\xBF" + wide},
        {"ANSI", TTextEncoding::teAnsi, western, "Caf\xE9\tC:\\Caf\xE9\r\nNa\xEFve\tD:\\Na\xEFve\r\n"},
    };
}

TEST(FavoritesFile, EachEncodingReadsAndWritesBackByteForByte) {
    for (const TEncodingCase& c : EncodingCases()) {
        SCOPED_TRACE(c.what);
        TTextLines text = DecodeTextLines(c.bytes);
        EXPECT_EQ(text.encoding, c.encoding);
        std::string joined;
        for (const std::string& l : text.lines) joined += l + "\r\n";
        EXPECT_EQ(joined, c.text);
        TTextEncoding used{};
        EXPECT_EQ(EncodeTextLines(text.lines, text.encoding, &used), c.bytes);
        EXPECT_EQ(used, c.encoding);
    }
    // A name the ANSI code page cannot hold turns the file into UTF-8 with its mark, never "?".
    TTextEncoding used{};
    std::string bytes = EncodeTextLines({"Caf\xC3\xA9\tC:\\x", "Фото\tD:\\Фото"}, TTextEncoding::teAnsi, &used);
    EXPECT_EQ(used, TTextEncoding::teUtf8Bom);
    EXPECT_EQ(DecodeTextLines(bytes).lines, (std::vector<std::string>{"Caf\xC3\xA9\tC:\\x", "Фото\tD:\\Фото"}));
}

TEST(FavoritesFile, AFailedWriteLeavesTheOldFileAndSaysSo) {
    const std::string folder = TempFolder() + "glimmora_favfail\\";
    RemoveTree(folder);
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    const std::string file = FavoritesStore::FilePath(folder);
    WriteBytes(file, Utf16LE("Old\tC:\\Old\r\n"));
    // A read-only file is never replaced (Windows refuses the move; Wine would allow it, so the
    // writer checks itself): it keeps what it held, and nothing is left beside it.
    SetFileAttributesW(Utf8ToWide(file).c_str(), FILE_ATTRIBUTE_READONLY);
    Boxes().shown.clear();
    EXPECT_FALSE(FavoritesStore::Append(file, "New", "D:\\New"));
    EXPECT_EQ(ReadBytes(file), Utf16LE("Old\tC:\\Old\r\n"));
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("could not be saved"), std::string::npos) << Boxes().shown[0].text;
    SetFileAttributesW(Utf8ToWide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(FavoritesStore::Append(file, "New", "D:\\New"));
    EXPECT_EQ(ReadBytes(file), Utf16LE("Old\tC:\\Old\r\nNew\tD:\\New\r\n"));
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(Utf8ToWide(folder + "*.saving").c_str(), &found);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    // A folder that is gone: the write fails and says so.
    Boxes().shown.clear();
    EXPECT_FALSE(FavoritesStore::Append(folder + "gone\\" + FavoriteRules::FileName, "X", "C:\\X"));
    EXPECT_EQ(Boxes().shown.size(), 1u);
    RemoveTree(folder);
}

class PrefsFilesTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = TempFolder() + "glimmora_prefsfiles_" + std::to_string(GetCurrentProcessId()) + "\\";
        RemoveTree(folder_);
        CreateDirectoryW(Utf8ToWide(folder_).c_str(), nullptr);
        Preferences = new TPreferences();
        Preferences->ResetDefaults();
        Boxes().shown.clear();
        Boxes().answers.clear();
    }
    void TearDown() override {
        dialog.reset();
        FreeAndNil(Preferences);
        SetFileAttributesW(Utf8ToWide(Favorites()).c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveTree(folder_);
    }
    void Open() {
        dialog = std::make_unique<TfrmPreferences>(nullptr);
        dialog->SetFilesFolder(folder_);
        dialog->Show();
        PumpMessages();
    }
    void Ok() {
        dialog->btnOk->Click();
        PumpMessages();
    }
    std::string Favorites() const { return folder_ + "Favorite Directories.Dir"; }
    std::string Keywords() const { return folder_ + "Keywords.kv"; }
    std::vector<std::string> GridNames() {
        std::vector<std::string> names;
        for (int i = 0; i < dialog->sgTags->Items().Count(); ++i) names.push_back(dialog->sgTags->Items()[i]->Caption());
        return names;
    }
    // The keyword list's name editor after a way of opening it; the typed name, then Enter.
    // The tests share one display: another test's window taking the focus closes the editor at
    // once, so the way of opening it is tried again (three times at most) before that counts.
    void TypeIntoKeywordEditor(const std::string& name, const std::function<void()>& open) {
        HWND edit = nullptr;
        auto opened = [&] {
            edit = reinterpret_cast<HWND>(SendMessageW(dialog->lstKeywords->Handle(), LVM_GETEDITCONTROL, 0, 0));
            return edit != nullptr;
        };
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            open();
            shown = PumpMessagesUntil(opened, 5000);
        }
        ASSERT_TRUE(shown) << "no name editor opened";
        SetWindowTextW(edit, Utf8ToWide(name).c_str());
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(PumpMessagesUntil([&] { return !dialog->lstKeywords->IsEditing(); }, 5000));
    }
    void SelectKeyword(int index) {
        TListItem* item = dialog->lstKeywords->Items()[index];
        item->SetSelected(true);
        item->SetFocused(true);
        dialog->lstKeywords->SetFocus();
        PumpMessages();
    }
    std::string folder_;
    TPrivateSettings settings_{"prefsfiles"};
    std::unique_ptr<TfrmPreferences> dialog;
};

TEST_F(PrefsFilesTest, FavouritesComeBackInTheirEncodingWithEveryName) {
    for (const TEncodingCase& c : EncodingCases()) {
        SCOPED_TRACE(c.what);
        WriteBytes(Favorites(), c.bytes);
        Open();
        const std::vector<std::string> before = FavoritesStore::LoadLines(Favorites());
        ASSERT_EQ(before.size(), 2u);
        EXPECT_EQ(GridNames(), (std::vector<std::string>{before[0].substr(0, before[0].find('\t')),
                                                        before[1].substr(0, before[1].find('\t'))}));
        // OK without edits: the file is what it was, byte for byte.
        Ok();
        EXPECT_EQ(ReadBytes(Favorites()), c.bytes);
        dialog.reset();

        // A favourite added with a name of the same script: the main window's reader finds all
        // three, and the file kept its encoding.
        Open();
        const std::string added = c.encoding == TTextEncoding::teAnsi ? "\xC3\x9C" "ber" : "Ünïcode 名前";
        dialog->AddFavorite(added, "F:\\" + added);
        Ok();
        std::vector<FavoriteRules::TFavorite> got = FavoritesStore::Load(Favorites());
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[2].name, added);
        EXPECT_EQ(got[2].path, "F:\\" + added);
        EXPECT_EQ(got[0].name + "\t" + got[0].path, before[0]);
        TTextLines after;
        ASSERT_TRUE(ReadTextLinesFile(Favorites(), after));
        EXPECT_EQ(after.encoding, c.encoding);
        EXPECT_TRUE(Boxes().shown.empty());
        dialog.reset();
    }
}

TEST_F(PrefsFilesTest, AFavouritesFileThatCannotBeWrittenIsShownAndKept) {
    const std::string bytes = Utf16LE("Фото\tD:\\Фото\r\n");
    WriteBytes(Favorites(), bytes);
    SetFileAttributesW(Utf8ToWide(Favorites()).c_str(), FILE_ATTRIBUTE_READONLY);
    Open();
    dialog->AddFavorite("New", "C:\\New");
    Ok();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("could not be saved"), std::string::npos);
    EXPECT_EQ(ReadBytes(Favorites()), bytes);
}

TEST_F(PrefsFilesTest, AnAnsiKeywordFileShowsItsNamesAndKeepsItsEncoding) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += (i == 3 ? std::string("Caf\xE9") : "K" + std::to_string(i)) + "\r\n";
    WriteBytes(Keywords(), bytes);
    LoadKeywordNames(Keywords());
    Open();
    EXPECT_EQ(dialog->lstKeywords->Items()[3]->Caption(), "Caf\xC3\xA9");
    EXPECT_EQ(KeywordName(3), "Caf\xC3\xA9");
    // A change elsewhere rewrites the file in the ANSI code page, the name unchanged.
    dialog->RenameKeyword(4, "Na\xC3\xAFve");
    Ok();
    std::string expected = bytes;
    expected.replace(expected.find("K4\r\n"), 4, "Na\xEFve\r\n");
    EXPECT_EQ(ReadBytes(Keywords()), expected);
}

// Line i of Keywords.kv names keyword i: a name given with a line break in it (pasted into the
// name editor, or handed over directly) is kept on its one line, so no name after it moves to
// another keyword and the 256th is not pushed out of the file.
TEST_F(PrefsFilesTest, AKeywordNameWithALineBreakStaysOnItsOwnLine) {
    LoadKeywordNames(Keywords());
    Open();
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgKeywords);
    PumpMessages();
    TypeIntoKeywordEditor("Sea\r\nSky", [&] {
        SelectKeyword(3);
        PostMessageW(dialog->lstKeywords->Handle(), WM_KEYDOWN, VK_F2, 0);
    });
    dialog->RenameKeyword(7, "Red\rBlue\nGreen");
    Ok();
    std::vector<std::string> names = ReadKeywordFile(Keywords());
    ASSERT_EQ(names.size(), 256u);
    EXPECT_EQ(names[3], "Sea Sky");
    EXPECT_EQ(names[4], "Keyword 4");
    EXPECT_EQ(names[7], "Red Blue Green");
    EXPECT_EQ(names[255], "Keyword 255");
}

// The boss key hides the open dialog and brings it back as it was: nothing the user changed in
// it is dropped by showing it again.
TEST_F(PrefsFilesTest, TheBossKeyGivesTheDialogBackWithEverythingTheUserChanged) {
    LoadKeywordNames(Keywords());
    Open();
    dialog->RenameKeyword(7, "Holidays");
    dialog->AddFavorite("New", "C:\\New");
    dialog->SelectSet(4);
    dialog->tbDelay->SetPosition(61);
    dialog->Box("chkGridlines")->SetChecked(true);
    dialog->txtTrayIconHint->SetText("My hint");
    HideAllWindows();
    ASSERT_FALSE(IsWindowVisible(dialog->Handle()));
    RestoreAllWindows();
    PumpMessages();
    ASSERT_TRUE(IsWindowVisible(dialog->Handle()));
    EXPECT_EQ(dialog->lstKeywords->Items()[7]->Caption(), "Holidays");
    EXPECT_TRUE(dialog->KeywordsChanged());
    EXPECT_EQ(GridNames(), std::vector<std::string>{"New"});
    EXPECT_EQ(dialog->EditedSet(), 4);
    EXPECT_EQ(dialog->tbDelay->Position(), 61);
    EXPECT_EQ(dialog->TrayHint(), "My hint");
    Ok();
    EXPECT_EQ(FavoritesStore::LoadLines(Keywords())[7], "Holidays");
    EXPECT_EQ(FavoritesStore::LoadLines(Favorites()), std::vector<std::string>{"New\tC:\\New"});
    EXPECT_EQ(Preferences->SlideShowSet(4).Delay(), 120000);
    EXPECT_TRUE(Preferences->Browser().GetOption(bpGridLines));
}

// A keyword file cut short (by hand, by an older run) names the first keywords only; the program
// calls the others "Keyword <n>", and so does the list here, where each of them can be renamed.
TEST_F(PrefsFilesTest, AKeywordFileCutShortListsEveryKeyword) {
    WriteBytes(Keywords(), "Sun\r\nSea\r\nSand\r\n");
    LoadKeywordNames(Keywords());
    Open();
    ASSERT_EQ(dialog->lstKeywords->Items().Count(), 256);
    EXPECT_EQ(dialog->lstKeywords->Items()[2]->Caption(), "Sand");
    EXPECT_EQ(dialog->lstKeywords->Items()[3]->Caption(), KeywordName(3));
    EXPECT_EQ(dialog->lstKeywords->Items()[255]->Caption(), "Keyword 255");
    dialog->RenameKeyword(200, "Snow");
    Ok();
    const std::vector<std::string> lines = FavoritesStore::LoadLines(Keywords());
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[0], "Sun");
    EXPECT_EQ(lines[199], "Keyword 199");
    EXPECT_EQ(lines[200], "Snow");
    EXPECT_EQ(KeywordName(200), "Snow");
}

TEST_F(PrefsFilesTest, KeywordsAreRenamedByF2DoubleClickAndThePopUp) {
    LoadKeywordNames(Keywords());  // no file: the 256 default names are written
    Open();
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgKeywords);
    PumpMessages();
    ASSERT_EQ(dialog->lstKeywords->Items().Count(), 256);

    // F2.
    TypeIntoKeywordEditor("Holidays", [&] {
        SelectKeyword(1);
        PostMessageW(dialog->lstKeywords->Handle(), WM_KEYDOWN, VK_F2, 0);
    });
    // A double-click on the name.
    TypeIntoKeywordEditor("Family", [&] {
        SelectKeyword(2);
        RECT r = dialog->lstKeywords->Items()[2]->DisplayRect(LVIR_LABEL);
        LPARAM at = MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2);
        SendMessageW(dialog->lstKeywords->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(dialog->lstKeywords->Handle(), WM_LBUTTONUP, 0, at);
    });
    // The pop-up entry.
    EXPECT_EQ(dialog->popKeywords_Rename->Caption(), "&Rename Keyword");
    TypeIntoKeywordEditor("Фото", [&] {
        SelectKeyword(200);
        dialog->popKeywords_Rename->Click();
    });
    EXPECT_EQ(dialog->lstKeywords->Items()[1]->Caption(), "Holidays");
    EXPECT_EQ(dialog->lstKeywords->Items()[2]->Caption(), "Family");
    EXPECT_EQ(dialog->lstKeywords->Items()[200]->Caption(), "Фото");
    EXPECT_TRUE(dialog->KeywordsChanged());

    // While the list has the focus, Esc closes an open editor and nothing else, and neither Esc
    // nor Enter closes the dialog.
    // (Opened again when another test's window took the focus from it, as above.)
    HWND edit = nullptr;
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        SelectKeyword(5);
        dialog->popKeywords_Rename->Click();
        shown = PumpMessagesUntil([&] {
            edit = reinterpret_cast<HWND>(SendMessageW(dialog->lstKeywords->Handle(), LVM_GETEDITCONTROL, 0, 0));
            return edit != nullptr;
        }, 5000);
    }
    ASSERT_TRUE(shown) << "no name editor opened";
    SetWindowTextW(edit, L"Dropped");
    PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !dialog->lstKeywords->IsEditing(); }, 5000));
    EXPECT_EQ(dialog->lstKeywords->Items()[5]->Caption(), "Keyword 5");
    SelectKeyword(5);
    EXPECT_FALSE(dialog->btnOk->Default());
    EXPECT_FALSE(dialog->btnCancel->Cancel());
    PostMessageW(dialog->lstKeywords->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(dialog->lstKeywords->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    PumpMessages();
    EXPECT_EQ(dialog->ModalResult(), mrNone);
    EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
    SaveWindowShot(dialog->Handle(), "prefs_keywords_renamed");
    EXPECT_EQ(CutOffControls(dialog->Handle()), std::vector<std::string>{});

    // OK: the file and the records' keyword text carry the new names.
    Ok();
    std::vector<std::string> lines = FavoritesStore::LoadLines(Keywords());
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[1], "Holidays");
    EXPECT_EQ(lines[2], "Family");
    EXPECT_EQ(lines[200], "Фото");
    EXPECT_EQ(lines[5], "Keyword 5");
    TKeywordSet set{};
    PutKeyword(set, 1, true);
    PutKeyword(set, 200, true);
    EXPECT_EQ(KeywordSetText(set), "Holidays, Фото");
}

}  // namespace
