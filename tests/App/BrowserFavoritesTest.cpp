// The main window's favourite folders: the Copy To / Move To sub-menus and the buttons'
// drop-down filled from the favourites file, binding a button (saved at once and read again as
// after a restart), the click zones (go to the folder, the notice of an unbound button) and the
// dialogs that add favourites.
#include <gtest/gtest.h>

#include <windows.h>

#include "App/Browser.h"
#include "App/BrowserFixture.h"
#include "App/FavoriteDialogs.h"
#include "App/FavoritesStore.h"
#include "App/HelpService.h"
#include "App/dlgException.h"
#include "FileSys/FileOps.h"
#include "Platform/Dialogs.h"
#include "App/SettingRoutines.h"
#include "Components/TBButton.h"
#include "Engine/Preferences.h"
#include "Platform/Menus.h"
#include "Platform/StringList.h"
#include "Platform/SysUtils.h"
#include "App/PrefsDialog.h"
#include "Platform/TextLinesFile.h"
#include "support/TestSupport.h"

namespace {

class BrowserFavoritesTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        Preferences->General().SetOption(gpEmptyRecycleBinOnExit, false);
        OpenBrowser();
        // One folder per test: the tests of this program run side by side.
        folder_ = TempFolder() + "glimmora_favorites_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        RemoveTree(folder_);
        CreateDirectoryW(Utf8ToWide(folder_).c_str(), nullptr);
        W().FavoritesFolder() = folder_;
    }
    void TearDown() override {
        SetModalService(previousModal_);
        BrowserFixture::TearDown();
        RemoveTree(folder_);
    }
    void WriteFavorites(const std::string& text) {
        TStringList list;
        list.SetText(text);
        list.SaveToFile(B().FavoritesFile());
    }
    std::vector<std::string> Captions(TMenuItem* menu) {
        std::vector<std::string> out;
        for (int i = 0; i < menu->Count(); ++i) out.push_back(menu->Items(i)->Caption());
        return out;
    }
    std::vector<std::string> FileLines() { return FavoritesStore::LoadLines(B().FavoritesFile()); }

    std::string folder_;
    TModalService previousModal_ = SetModalService(nullptr);
};

TEST_F(BrowserFavoritesTest, MenusComeFromTheFile) {
    TMenuItem* copyTo = M().mnuMain_Image_CopyTo;
    W().BuildFavoriteMenus(copyTo, M().mnuMain_Image_MoveTo);  // no file: the fixed item only
    EXPECT_EQ(Captions(copyTo), (std::vector<std::string>{"Select &Directory..."}));

    WriteFavorites("Holidays\tC:\\Pictures\\Holidays\r\nno tab here\r\nBroken\t{NONE}\r\nFamily\tD:\\Family\r\n");
    W().BuildFavoriteMenus(copyTo, M().mnuMain_Image_MoveTo);
    EXPECT_EQ(Captions(copyTo), (std::vector<std::string>{"Holidays", "Family", "-", "Select &Directory..."}));
    EXPECT_EQ(copyTo->Items(1)->Hint(), "D:\\Family");
    EXPECT_EQ(Captions(M().mnuMain_Image_MoveTo).size(), 4u);

    Preferences->General().SetOption(gpFavoritesShowDirectories, true);
    W().BuildFavoriteMenus(copyTo, M().mnuMain_Image_MoveTo);
    EXPECT_EQ(copyTo->Items(0)->Caption(), "Holidays  (C:\\Pictures\\Holidays)");
    EXPECT_EQ(copyTo->Count(), 4);

    WriteFavorites("");
    W().BuildFavoritesPopup();
    EXPECT_EQ(Captions(M().popFavorites->Items()),
              (std::vector<std::string>{"&Select A Directory To Assign To This Button..."}));
}

TEST_F(BrowserFavoritesTest, ChoosingAFavoriteBindsAndSavesTheButton) {
    WriteFavorites("Holidays\tC:\\Pictures\\Holidays\r\nFamily\tD:\\Family\r\n");
    TToolbarButton* fav3 = Bars().btnFav[2];
    EXPECT_EQ(fav3->Caption(), "Favorite 3");
    EXPECT_EQ(fav3->Tag(), -1);
    M().popFavorites->SetPopupComponent(fav3);
    W().BuildFavoritesPopup();
    M().popFavorites->Items()->Items(1)->Click();
    EXPECT_EQ(fav3->Caption(), "Family");
    EXPECT_EQ(fav3->Hint(), "D:\\Family");
    EXPECT_EQ(fav3->Tag(), 1);
    EXPECT_EQ(fav3->Glyph().Empty(), Bars().imgFav.Empty());
    EXPECT_EQ(ReadSettingString("General\\Favorites\\", "btnFav3 Hint", ""), "D:\\Family");
    EXPECT_EQ(ReadSettingInt("General\\Favorites\\", "btnFav3 Tag", 0), 1);
    EXPECT_EQ(ReadSettingString("General\\Favorites\\", "btnFav3 Caption", ""), "Family");
    // An unbound button's values keep it unbound after a restart.
    TToolbarButton* fav1 = Bars().btnFav[0];
    W().LoadFavoriteButtons(fav1);
    EXPECT_EQ(fav1->Caption(), "Favorite 1");
    EXPECT_EQ(fav1->Tag(), -1);
}

// Two favourites of one folder, one name the start of the other: the button takes the name chosen.
TEST_F(BrowserFavoritesTest, ChoosingAFavoriteOfASharedFolderTakesItsOwnName) {
    WriteFavorites("Fam\tD:\\Family\r\nFamily\tD:\\Family\r\n");
    TToolbarButton* fav2 = Bars().btnFav[1];
    M().popFavorites->SetPopupComponent(fav2);
    for (bool showFolders : {false, true}) {
        Preferences->General().SetOption(gpFavoritesShowDirectories, showFolders);
        W().BuildFavoritesPopup();
        const std::vector<std::string> names = {"Fam", "Family"};
        for (int i = 0; i < 2; ++i) {
            M().popFavorites->Items()->Items(i)->Click();
            EXPECT_EQ(fav2->Caption(), names[i]) << showFolders;
            EXPECT_EQ(fav2->Hint(), "D:\\Family");
        }
    }
}

TEST_F(BrowserFavoritesTest, ThePreferencesDialogEditsTheSameFileAndDeletingGivesTheButtonsBackAtOnce) {
    // A UTF-16 file, as another program may have written it.
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : Utf8ToWide("Фото\tD:\\Фото\r\nFamily\tD:\\Family\r\n")) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    ASSERT_TRUE(PutBytes(B().FavoritesFile(), std::vector<uint8_t>(bytes.begin(), bytes.end())));
    TToolbarButton* fav2 = Bars().btnFav[1];
    M().popFavorites->SetPopupComponent(fav2);
    W().BuildFavoritesPopup();
    M().popFavorites->Items()->Items(0)->Click();
    ASSERT_EQ(fav2->Caption(), "Фото");

    auto dialog = std::make_unique<TfrmPreferences>(nullptr);
    dialog->Show();
    PumpMessages();
    ASSERT_EQ(dialog->lstTag.size(), 2u);
    EXPECT_EQ(dialog->lstTag[0], "Фото\tD:\\Фото");
    Boxes().answers = {IDYES};
    dialog->DeleteFavorite(0);
    // Given back before OK: its design caption, no glyph, no folder, unbound.
    EXPECT_EQ(fav2->Caption(), "Favorite 2");
    EXPECT_EQ(fav2->Hint(), "");
    EXPECT_EQ(fav2->Tag(), -1);
    EXPECT_TRUE(fav2->Glyph().Empty());
    dialog->btnOk->Click();
    dialog.reset();
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"Family\tD:\\Family"}));
    TTextLines text;
    ASSERT_TRUE(ReadTextLinesFile(B().FavoritesFile(), text));
    EXPECT_EQ(text.encoding, TTextEncoding::teUtf16LE);
    EXPECT_EQ(ReadSettingInt("General\\Favorites\\", "btnFav2 Tag", 0), -1);
}

// A name too long for its button shows shortened there; deleting that favourite still gives its
// button back, and only its own: another long name that shortens alike keeps its button.
TEST_F(BrowserFavoritesTest, DeletingAFavoriteWithALongNameGivesItsButtonBack) {
    const std::string first = "Summer holidays in the mountains with the whole family 2019";
    const std::string second = "Summer holidays in the mountains with the whole family 2020";
    WriteFavorites(first + "\tD:\\Summer 2019\r\n" + second + "\tD:\\Summer 2020\r\n");
    TToolbarButton* fav1 = Bars().btnFav[0];
    TToolbarButton* fav5 = Bars().btnFav[4];
    for (int i = 0; i < 2; ++i) {
        M().popFavorites->SetPopupComponent(i == 0 ? fav1 : fav5);
        W().BuildFavoritesPopup();
        M().popFavorites->Items()->Items(i)->Click();
    }
    ASSERT_NE(fav1->Caption(), first);  // shortened to fit
    ASSERT_EQ(fav1->Hint(), "D:\\Summer 2019");
    ASSERT_EQ(fav5->Hint(), "D:\\Summer 2020");

    auto dialog = std::make_unique<TfrmPreferences>(nullptr);
    dialog->Show();
    PumpMessages();
    Boxes().answers = {IDYES};
    dialog->DeleteFavorite(0);
    EXPECT_EQ(fav1->Caption(), "Favorite 1");
    EXPECT_EQ(fav1->Hint(), "");
    EXPECT_EQ(fav1->Tag(), -1);
    EXPECT_EQ(fav5->Hint(), "D:\\Summer 2020");
    EXPECT_EQ(fav5->Tag(), 1);
    dialog->btnCancel->Click();
    dialog.reset();
    EXPECT_EQ(fav1->Hint(), "D:\\Summer 2019");  // cancelling binds it again
    EXPECT_EQ(fav1->Tag(), 1);
}

TEST_F(BrowserFavoritesTest, CancellingThePreferencesGivesADeletedFavoriteItsButtonsBack) {
    WriteFavorites("Holidays\tC:\\Pictures\\Holidays\r\nFamily\tD:\\Family\r\n");
    TToolbarButton* fav4 = Bars().btnFav[3];
    M().popFavorites->SetPopupComponent(fav4);
    W().BuildFavoritesPopup();
    M().popFavorites->Items()->Items(1)->Click();
    ASSERT_EQ(fav4->Caption(), "Family");
    const bool glyph = !fav4->Glyph().Empty();

    auto dialog = std::make_unique<TfrmPreferences>(nullptr);
    dialog->Show();
    PumpMessages();
    Boxes().answers = {IDYES};
    dialog->DeleteFavorite(1);
    ASSERT_EQ(fav4->Tag(), -1);  // given back at once
    dialog->btnCancel->Click();
    dialog.reset();
    EXPECT_EQ(fav4->Caption(), "Family");
    EXPECT_EQ(fav4->Hint(), "D:\\Family");
    EXPECT_EQ(fav4->Tag(), 1);
    EXPECT_EQ(!fav4->Glyph().Empty(), glyph);
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"Holidays\tC:\\Pictures\\Holidays", "Family\tD:\\Family"}));
    // What the main window saves when it closes is the binding as it was.
    B().SaveAllFavoriteButtons();
    EXPECT_EQ(ReadSettingInt("General\\Favorites\\", "btnFav4 Tag", 0), 1);
    EXPECT_EQ(ReadSettingString("General\\Favorites\\", "btnFav4 Hint", ""), "D:\\Family");
}

// A button shows a long name shortened, and two favourites may share a name (a file written by
// hand): deleting one gives back the buttons of that favourite, and only those.
TEST_F(BrowserFavoritesTest, DeletingAFavoriteGivesBackItsOwnButtonsWhateverTheirCaptions) {
    const std::string longName = "The holiday pictures of the summer of 2020 in Spain";
    WriteFavorites(longName + "\tC:\\Pictures\\Spain\r\nFamily\tD:\\Family\r\nFamily\tE:\\Family\r\n");
    TToolbarButton* const* fav = Bars().btnFav;
    for (int i = 0; i < 3; ++i) {
        M().popFavorites->SetPopupComponent(fav[i]);
        W().BuildFavoritesPopup();
        M().popFavorites->Items()->Items(i)->Click();
    }
    ASSERT_NE(fav[0]->Caption(), longName);  // shortened to fit the button
    ASSERT_EQ(fav[2]->Hint(), "E:\\Family");

    auto dialog = std::make_unique<TfrmPreferences>(nullptr);
    dialog->Show();
    PumpMessages();
    Boxes().answers = {IDYES, IDYES};
    dialog->DeleteFavorite(0);
    EXPECT_EQ(fav[0]->Tag(), -1);
    EXPECT_EQ(fav[0]->Caption(), "Favorite 1");
    dialog->DeleteFavorite(0);  // Family of D:\Family
    EXPECT_EQ(fav[1]->Tag(), -1);
    EXPECT_EQ(fav[2]->Tag(), 1);
    EXPECT_EQ(fav[2]->Caption(), "Family");
    EXPECT_EQ(fav[2]->Hint(), "E:\\Family");
    dialog->btnOk->Click();
    dialog.reset();
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"Family\tE:\\Family"}));
    EXPECT_EQ(ReadSettingInt("General\\Favorites\\", "btnFav1 Tag", 0), -1);
    EXPECT_EQ(ReadSettingString("General\\Favorites\\", "btnFav3 Hint", ""), "E:\\Family");
}

TEST_F(BrowserFavoritesTest, ClickZones) {
    std::vector<std::string> shown;
    SetModalService([&](TForm& form) -> std::optional<int> {
        shown.push_back(form.Caption());
        return mrOk;
    });
    TToolbarButton* fav = Bars().btnFav[0];
    W().FavoriteMouseDown(fav, 5);
    EXPECT_EQ(shown, (std::vector<std::string>{"Favorites Buttons"}));
    W().FavoriteMouseDown(fav, fav->ClientWidth() - 5);  // the drop-down arrow binds instead
    EXPECT_EQ(shown.size(), 1u);
    W().FavoriteMouseMove(fav, 5);
    EXPECT_EQ(fav->Cursor(), crDefault);

    fav->SetHint(BrowseFolders().other);
    fav->SetTag(1);
    W().FavoriteMouseMove(fav, 5);
    EXPECT_EQ(fav->Cursor(), 121);
    W().FavoriteMouseMove(fav, 60);
    EXPECT_EQ(fav->Cursor(), 111);
    W().FavoriteMouseDown(fav, 60);
    EXPECT_TRUE(PumpUntil([&] { return SameText(B().CurrentFolderPath(), BrowseFolders().other); }));
    EXPECT_EQ(shown.size(), 1u);

    // The drop-down arrow at the right edge only opens the button's menu: the folder shown stays.
    W().GotoFolder(BrowseFolders().pics);
    for (int x : {fav->ClientWidth() - 11, fav->ClientWidth() - 1}) {
        W().FavoriteMouseMove(fav, x);
        EXPECT_EQ(fav->Cursor(), crDefault) << x;
        W().FavoriteMouseDown(fav, x);
        Pump();
        EXPECT_TRUE(SameText(B().CurrentFolderPath(), BrowseFolders().pics)) << x;
    }
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(BrowserFavoritesTest, AddingFavoritesThroughTheDialog) {
    std::string dialogCaption;
    std::string startFolder;
    SetModalService([&](TForm& form) -> std::optional<int> {
        auto* d = dynamic_cast<TfrmSelectFavoriteDirectory*>(&form);
        if (!d) return std::nullopt;
        dialogCaption = d->Caption();
        startFolder = d->txtDirectory->Text();
        d->txtName->SetText("");
        return mrOk;
    });
    Run("Add to favourites");
    EXPECT_EQ(dialogCaption, "Add Directory to Favorites");
    EXPECT_EQ(startFolder, B().CurrentFolderPath());
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"{NONE}\t" + B().CurrentFolderPath()}));

    // Binding a button through the dialog with no folder chosen binds nothing and stores nothing.
    SetModalService([&](TForm& form) -> std::optional<int> {
        auto* d = dynamic_cast<TfrmSelectFavoriteDirectory*>(&form);
        if (!d) return std::nullopt;
        d->txtName->SetText("Nowhere");
        d->txtDirectory->SetText("");
        return mrOk;
    });
    TToolbarButton* fav = Bars().btnFav[4];
    M().popFavorites->SetPopupComponent(fav);
    Run("Bind a favourite button");
    EXPECT_EQ(fav->Tag(), -1);
    EXPECT_EQ(FileLines().size(), 1u);
}

TEST_F(BrowserFavoritesTest, DialogRefusesATakenNameAndAMissingFolder) {
    TfrmSelectFavoriteDirectory dialog(nullptr);
    dialog.HandleNeeded();
    dialog.existingNames = {"Holidays", "Family"};
    EXPECT_FALSE(dialog.btnOK->Enabled());
    dialog.txtDirectory->SetText(BrowseFolders().other);
    EXPECT_TRUE(dialog.btnOK->Enabled());

    Boxes().shown.clear();
    dialog.txtName->SetText("Family");
    dialog.btnOKClick(nullptr);
    EXPECT_NE(dialog.ModalResult(), mrOk);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "A favorite with the name 'Family' already exists.\r\rPlease choose another name.");
    dialog.txtName->SetText("Fam\tily");  // stored as "Fam ily": a new name
    dialog.btnOKClick(nullptr);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    dialog.SetModalResult(0);
    dialog.existingNames.push_back("Fam ily");
    dialog.btnOKClick(nullptr);
    EXPECT_NE(dialog.ModalResult(), mrOk);
    EXPECT_EQ(Boxes().shown.back().text,
              "A favorite with the name 'Fam ily' already exists.\r\rPlease choose another name.");
    dialog.existingNames.pop_back();
    dialog.txtName->SetText("Family");
    dialog.editedIndex = 1;  // editing that favourite itself
    dialog.btnOKClick(nullptr);
    EXPECT_EQ(dialog.ModalResult(), mrOk);

    std::vector<int> topics;
    THelpService oldHelp = SetHelpService([&](int topic) { topics.push_back(topic); });
    dialog.btnHelp->Click();
    SetHelpService(oldHelp);
    EXPECT_EQ(topics, std::vector<int>{118});

    dialog.SetModalResult(0);
    dialog.txtName->SetText("family");  // names differ by letter case: accepted
    // Two missing levels in the fixture's folders, which the file systems know.
    std::string made = BrowseFolders().root + "favorites-" + IntToStr(GetCurrentProcessId());
    std::string missing = made + "\\new folder";
    dialog.txtDirectory->SetText(missing);
    Boxes().answers.push_back(IDNO);
    dialog.btnOKClick(nullptr);
    EXPECT_NE(dialog.ModalResult(), mrOk);
    EXPECT_EQ(Boxes().shown.back().text, "This directory does not exist - create directory?");
    Boxes().answers.push_back(IDYES);
    dialog.btnOKClick(nullptr);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_NE(GetFileAttributesW(Utf8ToWide(missing).c_str()), INVALID_FILE_ATTRIBUTES) << Boxes().shown.back().text;
    RemoveTree(made + "\\");
}

}  // namespace

namespace {

// The favourites of the Copy To and Move To sub-menus, chosen from the Image menu of the menu bar
// and from the list's pop-up as the user does, take the selection to their folder.
class BrowserFavoriteMenusTest : public BrowserScratchFixture {
protected:
    void SetUp() override {
        BrowserScratchFixture::SetUp();
        W().FavoritesFolder() = root;
        TStringList list;
        list.SetText("Elsewhere\t" + root + "elsewhere\r\nThere\t" + there + "\r\n");
        list.SaveToFile(B().FavoritesFile());
        ASSERT_TRUE(FileExists(B().FavoritesFile()));
        CreateDirectoryW(Utf8ToWide(root + "elsewhere").c_str(), nullptr);
    }
    bool Exists(const std::string& path) { return FileExists(path); }
};

TEST_F(BrowserFavoriteMenusTest, EachFavouriteOfCopyToAndMoveToTakesTheSelectionToItsFolder) {
    // The second favourite ("There"): the sub-menu opens on the first, one down, Enter.
    struct Row {
        const char* name;
        bool fromMenuBar;  // else the list's pop-up
        WORD subMenuKey;   // "Cop&y To" or "&Move To"
        bool moved;
    } rows[] = {{"img01.bmp", true, 'Y', false},
                {"img02.bmp", true, 'M', true},
                {"img03.bmp", false, 'Y', false},
                {"img01.bmp", false, 'M', true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + (r.fromMenuBar ? " menu bar " : " pop-up ") + char(r.subMenuKey));
        DeleteFileW(Utf8ToWide(there + "\\" + r.name).c_str());
        Select({r.name});
        ASSERT_NE(Panes().ListView1->Selected(), nullptr);
        AnswerNextMenu({r.subMenuKey, VK_DOWN, VK_RETURN});
        if (r.fromMenuBar) {
            // Alt+I opens "&Image"; the chosen item's command arrives afterwards.
            SendMessageW(B().Handle(), WM_SYSCOMMAND, SC_KEYMENU, 'i');
        } else {
            RECT rc{};
            GetWindowRect(Panes().ListView1->Handle(), &rc);
            SendMessageW(Panes().ListView1->Handle(), WM_CONTEXTMENU,
                         reinterpret_cast<WPARAM>(Panes().ListView1->Handle()), MAKELPARAM(rc.left + 5, rc.top + 5));
            EXPECT_EQ(ClosedPopupMenu(), M().popBrowser);
        }
        const std::string copied = there + "\\" + r.name;
        ASSERT_TRUE(PumpUntil([&] { return Exists(copied); }, 10000)) << Status();
        EXPECT_FALSE(Exists(root + "elsewhere\\" + r.name));
        EXPECT_EQ(Exists(here + "\\" + r.name), !r.moved);
        EXPECT_EQ(Status(), std::string("One item sucessfully ") + (r.moved ? "moved" : "copied"));
        Pump();
    }
}

}  // namespace

namespace {

// A favourite button's copy or move that fails with an exception no file operation catches (here
// the question window itself fails) is reported as the button's failure, and the window goes on.
TEST_F(BrowserFavoriteMenusTest, AClickWhoseTransferFailsIsReportedAsTheButtonsFailure) {
    TToolbarButton* fav1 = Bars().btnFav[0];
    fav1->SetHint(there);
    fav1->SetTag(1);
    std::vector<std::string> reports;
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        if (auto* report = dynamic_cast<TfrmException*>(&form)) {
            reports.push_back(report->memError->Text());
            return mrOk;
        }
        return mrCancel;
    });
    TFileOpWindows windows = FileOpWindows();
    windows.confirmCopy = windows.confirmMove = [](const std::string&, const std::string&, int, bool&) -> int {
        throw std::runtime_error("the question could not be shown");
    };
    TFileOpWindows previousWindows = SetFileOpWindows(windows);
    Preferences->General().SetOption(kConfirmCopyBit, true);
    Preferences->General().SetOption(kConfirmMoveBit, true);
    for (int x : {10, 30}) {
        SCOPED_TRACE(x);
        Select({"img01.bmp"});
        ASSERT_NE(Panes().ListView1->Selected(), nullptr);
        EXPECT_NO_THROW(W().FavoriteMouseDown(fav1, x));
    }
    SetFileOpWindows(std::move(previousWindows));
    SetModalService(std::move(previous));
    ASSERT_EQ(reports.size(), 2u);
    for (const std::string& r : reports) EXPECT_NE(r.find("Fav 1 Mouse Down"), std::string::npos) << r;
    EXPECT_TRUE(Exists(here + "\\img01.bmp"));
    EXPECT_FALSE(Exists(there + "\\img01.bmp"));
}

}  // namespace
