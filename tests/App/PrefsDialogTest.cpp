// The preferences dialog driven through its controls: OK hands back exactly what changed (and the
// main window's listener hears it once), Cancel nothing but the settings written at once; the
// slide-show sets, the pages, the password and the favourites.
#include <gtest/gtest.h>

#include <windows.h>

#include <deque>

#include "App/AppRoutines.h"
#include "App/PrefsDialog.h"
#include "App/SettingRoutines.h"
#include "Components/ColorButton.h"
#include "Engine/Scramble.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "PasswordScript.h"
#include "PrivateRegistry.h"
#include "support/TestSupport.h"

namespace {

struct Heard {
    int calls = 0;
    uint8_t changes = 0;
    void On(TBrowserPreferences*, uint8_t set) {
        ++calls;
        changes |= set;
    }
};

TEST(PrefsRules, TheDelayBarMapsSecondsThenMinutes) {
    struct Case {
        int ms, position;
    };
    for (Case c : {Case{1000, 1}, {4000, 4}, {59000, 59}, {60000, 60}, {120000, 61}, {3600000, 119}}) {
        EXPECT_EQ(PrefsRules::DelayToPosition(c.ms), c.position) << c.ms;
        EXPECT_EQ(PrefsRules::PositionToDelay(c.position), c.ms) << c.position;
    }
    EXPECT_EQ(PrefsRules::StoredPage(TfrmPreferences::pgSlideShow), 2);
    EXPECT_EQ(PrefsRules::StoredPage(TfrmPreferences::pgKeywords), -1);
    EXPECT_EQ(PrefsRules::FavoriteLine("My\tPics", "C:\\x"), "My Pics\tC:\\x");
    EXPECT_EQ(PrefsRules::FavoriteLine("", ""), "{NONE}\t{NONE}");
}

class PrefsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        Preferences = new TPreferences();
        Preferences->ResetDefaults();
        Preferences->Browser().AddListener(TPreferencesChangeEvent::Bind<&Heard::On>(&heard));
        favorites_ = ExtractFilePath(Application->ExeName()) + "Favorite Directories.Dir";
        hadFavorites_ = FileExists(favorites_);
        Boxes().shown.clear();
        Boxes().answers.clear();
        dialog = std::make_unique<TfrmPreferences>(nullptr);
        dialog->Show();
        PumpMessages();
        before.Assign(*Preferences);
    }
    void TearDown() override {
        dialog.reset();
        SetModalService({});
        Preferences->Browser().RemoveListener(TPreferencesChangeEvent::Bind<&Heard::On>(&heard));
        FreeAndNil(Preferences);
        if (!hadFavorites_) DeleteFileW(Utf8ToWide(favorites_).c_str());
    }
    // As a click of the user does.
    void Toggle(const char* name) {
        TCheckBox* box = dialog->Box(name);
        ASSERT_NE(box, nullptr) << name;
        box->SetChecked(!box->Checked());
    }
    void ExpectUnchanged(const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Preferences->General().Settings(), before.General().Settings());
        EXPECT_EQ(Preferences->General().Options(), before.General().Options());
        EXPECT_EQ(Preferences->Browser().Settings(), before.Browser().Settings());
        EXPECT_EQ(Preferences->Browser().Options(), before.Browser().Options());
        for (int i = 0; i < TPreferences::kSlideShowSets; ++i) {
            EXPECT_EQ(Preferences->SlideShowSet(i).Settings(), before.SlideShowSet(i).Settings()) << i;
            EXPECT_EQ(Preferences->SlideShowSet(i).Options(), before.SlideShowSet(i).Options()) << i;
        }
    }
    TPrivateSettings settings_{"prefs"};
    std::string favorites_;
    bool hadFavorites_ = false;
    Heard heard;
    TPreferences before;
    std::unique_ptr<TfrmPreferences> dialog;
};

TEST_F(PrefsDialogTest, OkHandsBackExactlyWhatChangedAndTheListenerHearsItOnce) {
    Toggle("chkConfirmExit_General");
    Toggle("chkGridlines");
    dialog->tbWidth->SetPosition(64);
    dialog->tbHeight->SetPosition(160 - 48);
    dialog->cbThumbnail->ClickAt(5);  // the next palette colour
    dialog->SelectSet(4);
    Toggle("chkShowPointer");
    dialog->tbDelay->SetPosition(61);
    ExpectUnchanged("nothing reaches the settings before OK");
    // The defaults use the program's own editor: the editor field is off.
    EXPECT_FALSE(dialog->txtEditWith_General->Enabled());
    EXPECT_FALSE(dialog->txtSetDefaultStartUpFolder_General->Enabled());
    EXPECT_EQ(heard.calls, 0);

    dialog->btnOk->Click();
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.changes & (pcThumbnailWidth | pcThumbnailHeight), pcThumbnailWidth | pcThumbnailHeight);
    TPreferences want;
    want.Assign(before);
    want.General().SetOption(gpConfirmExit, !before.General().GetOption(gpConfirmExit));
    want.Browser().SetOption(bpGridLines, !before.Browser().GetOption(bpGridLines));
    want.Browser().SetThumbnailWidth(64);
    want.Browser().SetThumbnailHeight(48);
    want.Browser().SetBorderColor(static_cast<uint32_t>(dialog->cbThumbnail->Color()));
    want.Browser().SetBorderColorIndex(dialog->cbThumbnail->PaletteIndex());
    want.SlideShowSet(4).SetOption(spShowPointer, !before.SlideShowSet(4).GetOption(spShowPointer));
    want.SlideShowSet(4).SetDelay(120000);
    EXPECT_EQ(Preferences->General().Settings(), want.General().Settings());
    EXPECT_EQ(Preferences->General().Options(), want.General().Options());
    EXPECT_EQ(Preferences->Browser().Settings(), want.Browser().Settings());
    EXPECT_EQ(Preferences->Browser().Options(), want.Browser().Options());
    for (int i = 0; i < TPreferences::kSlideShowSets; ++i) {
        EXPECT_EQ(Preferences->SlideShowSet(i).Settings(), want.SlideShowSet(i).Settings()) << i;
        EXPECT_EQ(Preferences->SlideShowSet(i).Options(), want.SlideShowSet(i).Options()) << i;
    }
    // A second OK with nothing changed tells the listener nothing.
    dialog->btnOk->Click();
    EXPECT_EQ(heard.calls, 1);
}

TEST_F(PrefsDialogTest, CancelKeepsTheSettingsButNotTheBoxesWrittenAtOnce) {
    Toggle("chkConfirmExit_General");
    Toggle("chkBMP");
    dialog->tbBorder->SetPosition(7);
    const bool splash = dialog->Box("chkShowSplash")->Checked();
    Toggle("chkShowSplash");
    Toggle("chkConfirmSave");
    Boxes().answers = {IDYES};
    dialog->btnResetDefaults->Click();
    dialog->btnCancel->Click();
    ExpectUnchanged("after Cancel");
    EXPECT_EQ(heard.calls, 0);
    EXPECT_EQ(ReadSettingBool("Browser\\", "Show Splash", true), !splash);
    EXPECT_FALSE(ReadSettingBool("Editor\\", "Confirm Save", true));
}

TEST_F(PrefsDialogTest, EachSetHasItsOwnControlsAndTheDefaultSetNoFolder) {
    Preferences->SlideShowSet(2).SetDelay(59000);
    dialog = std::make_unique<TfrmPreferences>(nullptr);
    dialog->Show();
    PumpMessages();
    EXPECT_EQ(dialog->EditedSet(), 0);
    EXPECT_FALSE(dialog->txtSlideShowDirectory->Enabled());
    EXPECT_FALSE(dialog->btnSlideShowLauncher->Enabled());
    dialog->lvSlideShowSettings->Items()[2]->SetSelected(true);
    PumpMessages();
    EXPECT_EQ(dialog->EditedSet(), 2);
    EXPECT_EQ(dialog->tbDelay->Position(), 59);
    EXPECT_TRUE(dialog->txtSlideShowDirectory->Enabled());
    dialog->txtSlideShowDirectory->SetText("D:\\Shows");
    dialog->layoutButtons[3]->Click();
    EXPECT_EQ(dialog->Copy().SlideShowSet(2).Directory(), "D:\\Shows");
    EXPECT_EQ(dialog->Copy().SlideShowSet(2).PaneLayout(), plThreeByTwo);
    EXPECT_EQ(dialog->layoutButtons[3]->GetText(), "[3 x 2]");
    EXPECT_EQ(dialog->Copy().SlideShowSet(0).PaneLayout(), Preferences->SlideShowSet(0).PaneLayout());
    EXPECT_EQ(dialog->lvSlideShowSettings->Items()[2]->Caption(), "Settings 2");
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgSlideShow);
    PumpMessages();
    SaveWindowShot(dialog->Handle(), "prefs_slideshow");
}

TEST_F(PrefsDialogTest, ClosingStoresTheFirstThreePagesOnly) {
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgBrowser);
    dialog->Close();
    EXPECT_EQ(ReadSettingInt("General\\", "Preferences Page", -5), 1);
    dialog->Show();
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgKeywords);
    dialog->Close();
    EXPECT_EQ(ReadSettingInt("General\\", "Preferences Page", -5), 1);
}

TEST_F(PrefsDialogTest, ThePasswordChangesOnlyWhenVerified) {
    TPasswordScript script;
    auto& answers = script.answers;
    const std::string stored = UnscrambleText(dialog->Copy().General().Password());
    struct Case {
        std::optional<std::string> verify;
        const char* box;
    };
    for (const Case& c : {Case{std::nullopt, "Change cancelled.\r\rPassword not changed."},
                          Case{std::string("sesame"), "The re-entered password is not the same.\r\rPassword not changed."}}) {
        Boxes().shown.clear();
        dialog->txtPassword_General->SetText("Sesame");
        answers = {c.verify};
        dialog->ChangeApplicationPassword();
        ASSERT_EQ(Boxes().shown.size(), 1u);
        EXPECT_EQ(Boxes().shown[0].text, c.box);
        EXPECT_EQ(dialog->txtPassword_General->GetText(), stored);
        EXPECT_EQ(UnscrambleText(dialog->Copy().General().Password()), stored);
    }
    dialog->txtPassword_General->SetText("Sesame");
    answers = {std::string("Sesame")};
    dialog->ChangeApplicationPassword();
    EXPECT_EQ(UnscrambleText(dialog->Copy().General().Password()), "Sesame");
    ExpectUnchanged("before OK");
    for (const std::string& label : script.labels) EXPECT_EQ(label, "Verify Password");
    dialog->btnOk->Click();
    EXPECT_EQ(UnscrambleText(Preferences->General().Password()), "Sesame");
}

TEST_F(PrefsDialogTest, FavouritesAreAddedBeforeTheSelectionAndDeletedOnAsking) {
    SetFolderPickerService([](const std::string&, const std::string&) { return std::string("C:\\windows"); });
    dialog->btnAddTag->Click();
    dialog->AddFavorite("Second", "D:\\two");
    dialog->sgTags->Items()[1]->SetSelected(true);
    dialog->AddFavorite("Tab\tName", "E:\\");
    SetFolderPickerService({});
    ASSERT_EQ(dialog->lstTag.size(), 3u);
    EXPECT_EQ(dialog->lstTag[0], "windows\tC:\\windows");
    EXPECT_EQ(dialog->lstTag[1], "Tab Name\tE:\\");
    EXPECT_EQ(dialog->lstTag[2], "Second\tD:\\two");
    Boxes().answers = {IDNO, IDYES};
    dialog->DeleteFavorite(0);
    EXPECT_EQ(dialog->lstTag.size(), 3u);
    dialog->DeleteFavorite(0);
    EXPECT_EQ(dialog->lstTag.size(), 2u);
    EXPECT_EQ(Boxes().shown.back().text, "Delete windows?");
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgFavorites);
    PumpMessages();
    SaveWindowShot(dialog->Handle(), "prefs_favorites");
    dialog->btnCancel->Click();
    EXPECT_TRUE(dialog->lstTag.empty() || hadFavorites_);
}

TEST_F(PrefsDialogTest, Screenshots) {
    for (int page = 0; page < 8; ++page) {
        dialog->pcOptions->SetActivePageIndex(page);
        PumpMessages();
        SaveWindowShot(dialog->Handle(), "prefs_page" + std::to_string(page));
    }
    EXPECT_EQ(dialog->keyLists.size(), 3u);
    EXPECT_EQ(dialog->keyLists[2]->Items()[0]->SubItems()[1], "Space, Control + Space, F12");
}

}  // namespace
