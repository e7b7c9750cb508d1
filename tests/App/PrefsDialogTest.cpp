// The preferences dialog driven through its controls: OK hands back exactly what changed (and the
// main window's listener hears it once), Cancel nothing but the settings written at once; the
// slide-show sets, the pages, the password and the favourites.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <deque>

#include "App/AppRoutines.h"
#include "App/BossKey.h"
#include "App/FavoriteDialogs.h"
#include "App/Browser.h"
#include "App/FolderPicker.h"
#include "App/UpdateStealthPassword.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "App/PrefsDialog.h"
#include "App/SettingRoutines.h"
#include "Components/ColorButton.h"
#include "Engine/Scramble.h"
#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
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

// The mount chain with the disks, for as long as the object lives.
struct TDiskChain {
    TDiskChain() {
        AcquireFileSystem();
        AcquireNSFileSystem();
    }
    ~TDiskChain() {
        ReleaseNSFileSystem();
        ReleaseFileSystem();
    }
    TDiskChain(const TDiskChain&) = delete;
    TDiskChain& operator=(const TDiskChain&) = delete;
};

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
    EXPECT_EQ(CutOffControls(dialog->Handle()), std::vector<std::string>{});
}

// The delay bar's read-out follows each set shown, the first one too.
TEST_F(PrefsDialogTest, TheDelayReadOutShowsEachSetsDelay) {
    Preferences->SlideShowSet(0).SetDelay(1000);
    Preferences->SlideShowSet(5).SetDelay(180000);
    dialog = std::make_unique<TfrmPreferences>(nullptr);
    dialog->Show();
    PumpMessages();
    EXPECT_EQ(dialog->lblDelay->GetText(), "Delay: 1 sec");
    dialog->SelectSet(5);
    EXPECT_EQ(dialog->lblDelay->GetText(), "Delay: 3 min");
}

// A set's title is edited in the list; Enter and Esc end the editing, not the dialog.
TEST_F(PrefsDialogTest, ASetIsRenamedInTheListAndEnterOrEscEndsTheEditingOnly) {
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgSlideShow);
    PumpMessages();
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        HWND edit = nullptr;
        bool shown = false;
        // Another test's window taking the focus closes the editor at once: tried again then.
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            dialog->lvSlideShowSettings->Items()[3]->SetSelected(true);
            dialog->lvSlideShowSettings->SetFocus();
            PumpMessages();
            dialog->popSlideShowSettings_Rename->Click();
            shown = PumpMessagesUntil([&] {
                edit = reinterpret_cast<HWND>(SendMessageW(dialog->lvSlideShowSettings->Handle(), LVM_GETEDITCONTROL, 0, 0));
                return edit != nullptr;
            }, 5000);
        }
        ASSERT_TRUE(shown) << "no title editor opened";
        SetWindowTextW(edit, key == VK_ESCAPE ? L"Dropped" : L"Holidays");
        PostMessageW(edit, WM_KEYDOWN, key, 0);
        ASSERT_TRUE(PumpMessagesUntil([&] { return !dialog->lvSlideShowSettings->IsEditing(); }, 5000));
        PumpMessages();
        EXPECT_EQ(dialog->ModalResult(), mrNone) << key;
        EXPECT_TRUE(IsWindowVisible(dialog->Handle())) << key;
    }
    EXPECT_EQ(dialog->Copy().SlideShowSet(3).Title(), "Holidays");
    EXPECT_EQ(dialog->EditedSet(), 3);
    ExpectUnchanged("before OK");
}

// A set's title may hold characters no file name can: the shortcut is made on the desktop all the
// same, under the title with each of them as "_". (On Windows "Trip: Spain" alone would make a file
// "Trip" holding the link in a hidden stream; under Wine it fails.)
TEST_F(PrefsDialogTest, TheShortcutOfASetWhoseTitleNoFileNameCanHoldIsMadeOnTheDesktop) {
    const std::string desktop = IncludeTrailingBackslash(DesktopFolder());
    const std::string id = IntToStr(GetCurrentProcessId());
    struct Case {
        std::string title, file;
    };
    for (const Case& c : {Case{"Trip: Spain/Portugal " + id, "Trip_ Spain_Portugal " + id},
                          Case{"..\\Up " + id + " *?\"<>|", ".._Up " + id + " ______"}}) {
        dialog->Copy().SlideShowSet(3).SetTitle(c.title);
        dialog->SelectSet(3);
        Boxes().shown.clear();
        dialog->btnSlideShowLauncher->Click();
        const std::string file = desktop + c.file + " SlideShow.lnk";
        EXPECT_TRUE(Boxes().shown.empty()) << c.title;
        EXPECT_TRUE(FileExists(file)) << file;
        DeleteFileW(Utf8ToWide(file).c_str());
    }
}

// The space bar's choice, clicked as the user does or set from code.
TEST_F(PrefsDialogTest, TheRadioButtonsWriteTheirChoice) {
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgKeyMapping);
    PumpMessages();
    SendMessageW(dialog->rbSpaceBar_NextImage->Handle(), BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_FALSE(dialog->Copy().General().GetOption(gpBossKeySpaceBar));
    SendMessageW(dialog->rbSpaceBar_BossKey->Handle(), BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_TRUE(dialog->Copy().General().GetOption(gpBossKeySpaceBar));
    dialog->rbSpaceBar_NextImage->SetChecked(true);
    EXPECT_FALSE(dialog->Copy().General().GetOption(gpBossKeySpaceBar));
    EXPECT_FALSE(dialog->rbSpaceBar_BossKey->Checked());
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

// OK with a new password typed but not confirmed: the dialog stays open and hands nothing back, so
// the program never asks at its next start for a password that was not taken. "-" is never taken:
// typed at the start it means Cancel, and the program could not be started again.
// The boss key pressed while a new password is being typed hides everything at once: the
// verification waits until the field is left in the dialog brought back.
TEST_F(PrefsDialogTest, TheBossKeyInTheChangedPasswordFieldAsksNothing) {
    TPasswordScript script;
    script.answers = {std::string("Sesame")};
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgSecurity);
    Toggle("chkUsePassword");
    PumpMessages();
    ASSERT_TRUE(dialog->txtPassword_General->Enabled());
    dialog->txtPassword_General->SetFocus();
    PumpMessages();
    dialog->txtPassword_General->SetText("Sesame");
    HideAllWindows();
    PumpMessages();
    EXPECT_EQ(script.prompts, 0) << "a prompt came up while everything was to be hidden";
    RestoreAllWindows();
    PumpMessages();
    EXPECT_EQ(dialog->txtPassword_General->GetText(), "Sesame");
    dialog->btnOk->Click();
    EXPECT_EQ(script.prompts, 1);
    EXPECT_EQ(UnscrambleText(Preferences->General().Password()), "Sesame");
    // Nor does closing the dialog without OK.
    script.answers = {std::string("Other")};
    dialog->txtPassword_General->SetFocus();
    PumpMessages();
    dialog->txtPassword_General->SetText("Other");
    dialog->Close();
    PumpMessages();
    EXPECT_EQ(script.prompts, 1);
    EXPECT_EQ(UnscrambleText(dialog->Copy().General().Password()), "Sesame");
}

// A password longer than the prompt takes could never be typed there again (at start, after the
// boss key): the field takes no more than the prompt does.
TEST_F(PrefsDialogTest, ThePasswordFieldTakesNoMoreThanThePrompt) {
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgSecurity);
    Toggle("chkUsePassword");
    PumpMessages();
    const HWND field = dialog->txtPassword_General->Handle();
    for (int i = 0; i < 70; ++i) SendMessageW(field, WM_CHAR, 'x', 0);
    EXPECT_EQ(dialog->txtPassword_General->GetText(), std::string(60, 'x'));
}

TEST_F(PrefsDialogTest, OkWithAPasswordNotConfirmedLeavesTheDialogOpen) {
    TPasswordScript script;
    Toggle("chkUsePassword");
    const std::string stored = UnscrambleText(dialog->Copy().General().Password());
    struct Case {
        const char* typed;
        std::optional<std::string> verify;
    };
    for (const Case& c : {Case{"Sesame", std::string("Sesam")}, Case{"Sesame", std::nullopt}, Case{"-", std::string("-")}}) {
        dialog->txtPassword_General->SetText(c.typed);
        script.answers = {c.verify};
        dialog->btnOk->Click();
        EXPECT_EQ(dialog->ModalResult(), mrNone);
        EXPECT_EQ(dialog->pcOptions->ActivePageIndex(), TfrmPreferences::pgSecurity);
        ExpectUnchanged("a password not confirmed");
        EXPECT_EQ(dialog->txtPassword_General->GetText(), stored);
    }
    EXPECT_EQ(script.prompts, 2);
    dialog->txtPassword_General->SetText("Sesame");
    script.answers = {std::string("Sesame")};
    dialog->btnOk->Click();
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    EXPECT_TRUE(Preferences->General().GetOption(gpUsePassword));
    EXPECT_EQ(UnscrambleText(Preferences->General().Password()), "Sesame");
}

TEST_F(PrefsDialogTest, FavouritesAreAddedBeforeTheSelectionAndDeletedOnAsking) {
    // The favourite picker is answered as a user would: fields typed, then OK pressed, which may
    // refuse and leave the user to cancel.
    struct Answer {
        std::string name, folder;
    };
    std::deque<Answer> answers;
    std::vector<std::string> captions, instructions, namesShown;
    TDiskChain disks;  // the picker asks the file systems whether a folder exists
    SetModalService([&](TForm& form) -> std::optional<int> {
        auto* picker = dynamic_cast<TfrmSelectFavoriteDirectory*>(&form);
        if (!picker || answers.empty()) return mrCancel;
        picker->HandleNeeded();  // as shown: its fields report their changes
        captions.push_back(picker->Caption());
        instructions.push_back(picker->lblInstructions->Caption());
        namesShown.push_back(picker->txtName->Text() + "|" + picker->txtDirectory->Text());
        Answer a = answers.front();
        answers.pop_front();
        picker->txtName->SetText(a.name);
        picker->txtDirectory->SetText(a.folder);
        if (picker->btnOK->Enabled()) picker->btnOK->Click();
        return picker->ModalResult() == mrOk ? mrOk : mrCancel;
    });
    const std::string windows = ExcludeTrailingBackslash(ExtractFilePath(Application->ExeName()));
    answers = {{"Windows", windows}};
    dialog->btnAddTag->Click();
    dialog->AddFavorite("Second", "D:\\two");
    dialog->sgTags->Items()[1]->SetSelected(true);
    answers = {{"Tab\tName", windows}};
    dialog->btnAddTag->Click();
    ASSERT_EQ(dialog->lstTag.size(), 3u);
    EXPECT_EQ(dialog->lstTag[0], "Windows\t" + windows);
    EXPECT_EQ(dialog->lstTag[1], "Tab Name\t" + windows);
    EXPECT_EQ(dialog->lstTag[2], "Second\tD:\\two");
    EXPECT_EQ(captions[0], "Add Favorite Directory");
    EXPECT_EQ(instructions[0],
              "Select a directory below to add it to the list.\rThe name field is a nickname by which you want to "
              "refer to the directory as.");

    // A taken name is refused, also when it differs only by a TAB; letter case makes a new name.
    Boxes().shown.clear();
    answers = {{"Second", windows}, {"Tab\tName", windows}};
    dialog->btnAddTag->Click();
    dialog->btnAddTag->Click();
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_EQ(Boxes().shown[0].text, "A favorite with the name 'Second' already exists.\r\rPlease choose another name.");
    EXPECT_EQ(dialog->lstTag.size(), 3u);
    answers = {{"second", windows}, {"", windows}};
    dialog->btnAddTag->Click();
    dialog->btnAddTag->Click();
    ASSERT_EQ(dialog->lstTag.size(), 5u);
    EXPECT_EQ(dialog->lstTag[4], "{NONE}\t" + windows);

    // Editing keeps its own name free and shows the row in the fields.
    dialog->sgTags->Items()[2]->SetSelected(true);
    const std::string temp = ExcludeTrailingBackslash(TempFolder());
    answers = {{"Second", temp}};
    dialog->btnEditTag->Click();
    EXPECT_EQ(captions.back(), "Edit Favorite Directory");
    EXPECT_EQ(instructions.back(), "Edit the favorite directory.");
    EXPECT_EQ(namesShown.back(), "Second|D:\\two");
    EXPECT_EQ(dialog->lstTag[2], "Second\t" + temp);
    dialog->sgTags->Items()[2]->SetSelected(true);
    answers = {{"Windows", windows}};
    dialog->btnEditTag->Click();
    EXPECT_EQ(dialog->lstTag[2], "Second\t" + temp);

    Boxes().answers = {IDNO, IDYES};
    dialog->DeleteFavorite(0);
    EXPECT_EQ(dialog->lstTag.size(), 5u);
    dialog->DeleteFavorite(0);
    EXPECT_EQ(dialog->lstTag.size(), 4u);
    EXPECT_EQ(Boxes().shown.back().text, "Delete Windows?");
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgFavorites);
    PumpMessages();
    SaveWindowShot(dialog->Handle(), "prefs_favorites");
    EXPECT_EQ(CutOffControls(dialog->Handle()), std::vector<std::string>{});
    dialog->btnCancel->Click();
    EXPECT_TRUE(dialog->lstTag.empty() || hadFavorites_);
}

TEST_F(PrefsDialogTest, OpenStealthDrivesFollowThePasswordWhenTheirButtonIsPressed) {
    // Each change: the verification typed, then the button pressed in the update question.
    std::deque<std::string> verify;
    std::deque<TButton* TfrmUpdateStealthPassword::*> choices;
    int questions = 0;
    SetModalService([&](TForm& form) -> std::optional<int> {
        if (auto* prompt = dynamic_cast<TfrmCheckPassword*>(&form)) {
            prompt->txtPassword->SetText(verify.front());
            verify.pop_front();
            return mrOk;
        }
        auto* question = dynamic_cast<TfrmUpdateStealthPassword*>(&form);
        if (!question) return mrCancel;
        ++questions;
        if (choices.empty()) return mrCancel;  // closed by its title bar
        EXPECT_EQ(question->Caption(), "Update Redivov Oride Password");
        EXPECT_EQ(question->lblQuestion->Caption(),
                  "Would you like to update the passwords in your open stealth files to match the new application "
                  "password?");
        (question->*choices.front())->Click();
        choices.pop_front();
        return question->ModalResult();
    });
    auto change = [&](const std::string& password, TButton* TfrmUpdateStealthPassword::*choice) {
        dialog->txtPassword_General->SetText(password);
        verify.push_back(password);
        if (choice) choices.push_back(choice);
        dialog->ChangeApplicationPassword();
    };
    const std::string stored = UnscrambleText(dialog->Copy().General().Password());

    // With no drive open nothing is asked.
    TDiskChain disks;
    change("first", &TfrmUpdateStealthPassword::btnUpdateAll);
    EXPECT_EQ(questions, 0);
    choices.clear();

    const std::string folder = TempFolder() + "stealth-update-" + IntToStr(GetCurrentProcessId()) + "\\";
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    std::vector<TRef<TCFileSystem>> drives;
    for (const char* password : {"first", "second", "other"})
        drives.push_back(TCFileSystem::Create(folder + std::to_string(drives.size()) + ".vkd", password,
                                              Compound::kBrowserFileId, false, true));
    auto opensWith = [&](const std::string& password) {
        std::string which;
        for (auto& d : drives) which += d->CheckPassword(password) ? '1' : '0';
        return which;
    };

    change("second", &TfrmUpdateStealthPassword::btnUpdateNone);
    EXPECT_EQ(opensWith("first"), "100");
    // A second change: "previous" is the password the first change set, not the one stored
    // before the dialog opened.
    change("third", &TfrmUpdateStealthPassword::btnUpdateMatching);
    EXPECT_EQ(opensWith("third"), "010");
    EXPECT_EQ(opensWith("first"), "100");
    change("second", nullptr);
    EXPECT_EQ(opensWith("third"), "010");
    change("fourth", &TfrmUpdateStealthPassword::btnUpdateAll);
    EXPECT_EQ(opensWith("fourth"), "111");
    EXPECT_EQ(questions, 4);

    {
        TfrmUpdateStealthPassword shown(nullptr);
        shown.Show();
        PumpMessages();
        SaveWindowShot(shown.Handle(), "update_stealth_password");
        EXPECT_EQ(CutOffControls(shown.Handle()), std::vector<std::string>{});
    }

    // The drives keep what the buttons gave them even when the dialog is cancelled.
    dialog->btnCancel->Click();
    EXPECT_EQ(UnscrambleText(Preferences->General().Password()), stored);
    EXPECT_EQ(opensWith("fourth"), "111");
    for (auto& d : drives) FileSystem()->Unmount(d.Get());
    drives.clear();
    RemoveTree(folder);
}

TEST_F(PrefsDialogTest, ADriveThatCannotTakeTheNewPasswordIsNamedAndTheOthersStillChange) {
    // The drive in the middle is gone (its medium taken away): writing its header fails.
    SetModalService([&](TForm& form) -> std::optional<int> {
        if (auto* prompt = dynamic_cast<TfrmCheckPassword*>(&form)) {
            prompt->txtPassword->SetText("new");
            return mrOk;
        }
        if (auto* question = dynamic_cast<TfrmUpdateStealthPassword*>(&form)) {
            question->btnUpdateAll->Click();
            return question->ModalResult();
        }
        return mrCancel;
    });
    TDiskChain disks;
    const std::string folder = TempFolder() + "stealth-fail-" + IntToStr(GetCurrentProcessId()) + "\\";
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    std::vector<TRef<TCFileSystem>> drives;
    for (int i = 0; i < 3; ++i)
        drives.push_back(TCFileSystem::Create(folder + std::to_string(i) + ".vkd", "old", Compound::kBrowserFileId,
                                              false, true));
    drives[1]->Store().Close();
    Boxes().shown.clear();
    dialog->txtPassword_General->SetText("new");
    EXPECT_NO_THROW(dialog->ChangeApplicationPassword());
    EXPECT_EQ(UnscrambleText(dialog->Copy().General().Password()), "new");
    std::string which;
    for (auto& d : drives) which += d->CheckPassword("new") ? '1' : d->CheckPassword("old") ? '0' : '?';
    EXPECT_EQ(which, "101") << "every drive is tried; the one that failed keeps its old password";
    ASSERT_EQ(Boxes().shown.size(), 1u);
    const std::string& text = Boxes().shown[0].text;
    EXPECT_NE(text.find(folder + "1.vkd"), std::string::npos) << text;
    EXPECT_EQ(text.find(folder + "0.vkd"), std::string::npos) << text;
    EXPECT_EQ(text.find(folder + "2.vkd"), std::string::npos) << text;
    EXPECT_NE(text.find("old password"), std::string::npos) << text;
    for (auto& d : drives) FileSystem()->Unmount(d.Get());
    drives.clear();
    RemoveTree(folder);
}

TEST_F(PrefsDialogTest, TheFontListHoldsTheScreensFontsAndTheFontDialogSetsNameSizeAndColour) {
    // The list: every font family of the screen once, the stored font chosen.
    const std::vector<std::string> screen = ScreenFontNames();
    ASSERT_GE(screen.size(), 2u);
    TComboBox* fonts = dialog->cmbFonts;
    for (const std::string& name : screen) EXPECT_GE(fonts->IndexOfItem(name), 0) << name;
    ASSERT_GE(fonts->ItemIndex(), 0);
    EXPECT_EQ(fonts->Item(fonts->ItemIndex()), Preferences->General().FontName());

    // Picking another family in the list, as the user does, names the font on OK.
    const std::string picked = screen.front() == Preferences->General().FontName() ? screen.back() : screen.front();
    SendMessageW(fonts->Handle(), CB_SETCURSEL, static_cast<WPARAM>(fonts->IndexOfItem(picked)), 0);
    SendMessageW(GetParent(fonts->Handle()), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(fonts->Handle()));
    EXPECT_EQ(dialog->Copy().General().FontName(), picked);

    // "Select Font": the font dialog starts at the edited font and sets name, size and colour,
    // the list's choice, the colour button and the dialog's own font.
    std::string shownName;
    int shownSize = 0;
    TCommonDialogService previous = SetCommonDialogService([&](TCommonDialog& d) -> std::optional<bool> {
        auto* font = dynamic_cast<TFontDialog*>(&d);
        if (!font) return false;
        shownName = font->Font().Name();
        shownSize = font->Font().Size();
        font->Font().SetName(screen.back());
        font->Font().SetSize(14);
        font->Font().SetColor(static_cast<TColor>(0x0000FF));
        return true;
    });
    EXPECT_EQ(dialog->btnFont->Caption(), "Select Font");
    dialog->btnFont->Click();
    SetCommonDialogService(previous);
    EXPECT_EQ(shownName, picked);
    EXPECT_EQ(shownSize, 8);
    EXPECT_EQ(fonts->Item(fonts->ItemIndex()), screen.back());
    EXPECT_EQ(dialog->colBtnFont->Color(), static_cast<TColor>(0x0000FF));
    EXPECT_EQ(dialog->Font().Name(), screen.back());
    EXPECT_EQ(dialog->Font().Size(), 14);
    dialog->btnOk->Click();
    EXPECT_EQ(Preferences->General().FontName(), screen.back());
    EXPECT_EQ(Preferences->General().FontSize(), 14);
    EXPECT_EQ(Preferences->General().FontColor(), 0x0000FFu);
}

TEST_F(PrefsDialogTest, EachPickerReturnsIntoItsField) {
    // "Edit With": the open dialog starts in the folder of the text and proposes the file.
    const std::string temp = TempFolder();
    const std::string editor = temp + "glimmora_editor_" + std::to_string(GetCurrentProcessId()) + ".exe";
    ASSERT_TRUE(PutBytes(editor, {'M', 'Z'}));
    dialog->txtEditWith_General->SetText(editor);
    std::string initialDir, proposed;
    TCommonDialogService previous = SetCommonDialogService([&](TCommonDialog& d) -> std::optional<bool> {
        auto* open = dynamic_cast<TOpenDialog*>(&d);
        if (!open) return false;
        initialDir = open->InitialDir;
        proposed = open->FileName;
        open->FileName = "C:\\Tools\\paint.exe";
        return true;
    });
    dialog->btnEditWith->Click();
    SetCommonDialogService(previous);
    DeleteFileW(Utf8ToWide(editor).c_str());
    EXPECT_EQ(IncludeTrailingBackslash(initialDir), temp);
    EXPECT_EQ(proposed, editor);
    EXPECT_EQ(dialog->txtEditWith_General->GetText(), "C:\\Tools\\paint.exe");
    EXPECT_EQ(dialog->Copy().General().EditWith(), "C:\\Tools\\paint.exe");

    // The default start folder: the folder picker starts at the field's folder, else at "C:\".
    TDiskChain disks;
    std::vector<std::string> starts;
    SetModalService([&](TForm& form) -> std::optional<int> {
        auto* picker = dynamic_cast<TfrmSelectDir*>(&form);
        if (!picker) return mrCancel;
        starts.push_back(picker->SelectedPath());
        return mrOk;
    });
    dialog->txtSetDefaultStartUpFolder_General->SetText("Q:\\no such folder");
    dialog->btnDefaultStartFolder->Click();
    dialog->txtSetDefaultStartUpFolder_General->SetText(ExcludeTrailingBackslash(temp));
    dialog->btnDefaultStartFolder->Click();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(IncludeTrailingBackslash(starts[0]), "C:\\");
    EXPECT_EQ(IncludeTrailingBackslash(starts[1]), temp);
    EXPECT_EQ(IncludeTrailingBackslash(dialog->txtSetDefaultStartUpFolder_General->GetText()), temp);
    EXPECT_EQ(IncludeTrailingBackslash(dialog->Copy().General().DefaultStartFolder()), temp);

    // The fields that do not apply are greyed with their labels and pickers.
    Toggle("chkUseTollwindEditor");
    EXPECT_EQ(dialog->Copy().General().GetOption(gpUseTollwindEditor), dialog->Box("chkUseTollwindEditor")->Checked());
    const bool editWith = !dialog->Box("chkUseTollwindEditor")->Checked();
    EXPECT_EQ(dialog->txtEditWith_General->Enabled(), editWith);
    EXPECT_EQ(dialog->lblEditWith->Enabled(), editWith);
    EXPECT_EQ(dialog->btnEditWith->Enabled(), editWith);
    Toggle("chkStartInLastFolder_General");
    const bool folder = !dialog->Box("chkStartInLastFolder_General")->Checked();
    EXPECT_EQ(dialog->btnDefaultStartFolder->Enabled(), folder);
    EXPECT_EQ(dialog->lblDefaultStartFolder->Enabled(), folder);
}

TEST_F(PrefsDialogTest, TheChoiceBoxesOfferTheirItemsAndTakeNoTypedText) {
    // A typed text is no item: it would be taken by nothing and left on show as if it were.
    for (TComboBox* box : {dialog->cmbImageScaling_SlideShow, dialog->cmbImageScaling_Preview, dialog->cmbFonts}) {
        SCOPED_TRACE(box->Name());
        ASSERT_TRUE(box->HandleAllocated());
        EXPECT_EQ(FindWindowExW(box->Handle(), nullptr, L"Edit", nullptr), nullptr);
    }
}

TEST_F(PrefsDialogTest, TheScalingSampleAndTheBorderSizeFollowTheSet) {
    dialog->pcOptions->SetActivePageIndex(TfrmPreferences::pgSlideShow);
    PumpMessages();
    TComboBox* scaling = dialog->cmbImageScaling_SlideShow;
    TImage* sample = dialog->imgScalingSample;
    const int cw = dialog->pnlScalingSample->ClientWidth(), ch = dialog->pnlScalingSample->ClientHeight();
    const int pw = sample->Picture().Width(), ph = sample->Picture().Height();
    ASSERT_LT(pw, cw);
    auto pick = [&](int index) {
        SendMessageW(scaling->Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(GetParent(scaling->Handle()), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(scaling->Handle()));
    };
    struct Case {
        int choice;
        RECT want;  // left, top, right, bottom in the sample's box
    };
    const int fitH = ph * cw / pw;
    const RECT centred{(cw - pw) / 2, (ch - ph) / 2, (cw - pw) / 2 + pw, (ch - ph) / 2 + ph};
    const RECT fitWidth{0, (ch - fitH) / 2, cw, (ch - fitH) / 2 + fitH};
    const RECT fill{0, 0, cw, ch};  // the whole box: it has no bevel
    for (Case c : {Case{0, centred}, {1, centred}, {2, fitWidth}, {3, fitWidth}, {4, fill}, {0, centred}}) {
        pick(c.choice);
        EXPECT_EQ(dialog->Copy().SlideShowSet(0).ImageScaling(), c.choice + 1);
        RECT r = sample->BoundsRect();
        EXPECT_EQ(r.left, c.want.left) << c.choice;
        EXPECT_EQ(r.top, c.want.top) << c.choice;
        EXPECT_EQ(r.right, c.want.right) << c.choice;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.choice;
    }
    // A set loaded with "Enlarge to Fit" shows it fitted to the width; its border size shows on
    // the (hidden) bar, which writes the set being edited.
    dialog->Copy().SlideShowSet(2).SetImageScaling(2);  // "Enlarge to Fit"
    dialog->Copy().SlideShowSet(2).SetBorderSize(7);
    dialog->SelectSet(2);
    EXPECT_EQ(sample->BoundsRect().right, cw);
    EXPECT_EQ(sample->BoundsRect().top, fitWidth.top);
    EXPECT_EQ(dialog->trkBorderSize_SlideShow->Position(), 7);
    EXPECT_FALSE(dialog->trkBorderSize_SlideShow->Visible());
    dialog->trkBorderSize_SlideShow->SetPosition(12);
    EXPECT_EQ(dialog->Copy().SlideShowSet(2).BorderSize(), 12);
    EXPECT_EQ(dialog->Copy().SlideShowSet(0).BorderSize(), before.SlideShowSet(0).BorderSize());
}

// The program's resources (the tabs' pictures among them): those of the real glimmora.exe, for
// as long as the object lives.
struct TProgramResources {
    TProgramResources()
        : exe(LoadLibraryExW(Utf8ToWide(ExtractFilePath(Application->ExeName()) + "glimmora.exe").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
        SetBrowserResourceModule(exe);
    }
    ~TProgramResources() {
        SetBrowserResourceModule(nullptr);
        if (exe) FreeLibrary(exe);
    }
    TProgramResources(const TProgramResources&) = delete;
    TProgramResources& operator=(const TProgramResources&) = delete;
    HMODULE exe;
};

TEST_F(PrefsDialogTest, EveryTabHasItsPicture) {
    TProgramResources resources;
    ASSERT_NE(resources.exe, nullptr) << "glimmora.exe must lie beside the test program";
    dialog = std::make_unique<TfrmPreferences>(nullptr);
    dialog->Show();
    PumpMessages();
    HWND tabs = dialog->pcOptions->Handle();
    auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(tabs, TCM_GETIMAGELIST, 0, 0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 8);
    for (int i = 0; i < 8; ++i) {
        TCITEMW item{};
        item.mask = TCIF_IMAGE;
        ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(item.iImage, i);
    }
    for (int page : {TfrmPreferences::pgGeneral, TfrmPreferences::pgSlideShow}) {
        dialog->pcOptions->SetActivePageIndex(page);
        PumpMessages();
        SaveWindowShot(dialog->Handle(), "prefs_tabs_page" + std::to_string(page));
        EXPECT_EQ(CutOffControls(dialog->Handle()), std::vector<std::string>{});
    }
    dialog.reset();
}

// Every tab, picture and whole caption, stands inside the control: the tabs take as many rows
// as they need and no scroll arrows appear; the page begins under their last row. Also after a
// larger font was chosen for the dialog (as "Select Font" does).
TEST_F(PrefsDialogTest, EveryTabStandsWholeInsideTheControl) {
    TProgramResources resources;
    ASSERT_NE(resources.exe, nullptr) << "glimmora.exe must lie beside the test program";
    for (int fontSize : {0, 12, 16}) {
        SCOPED_TRACE(fontSize);
        dialog = std::make_unique<TfrmPreferences>(nullptr);
        dialog->Show();
        PumpMessages();
        if (fontSize) dialog->Font().SetSize(fontSize);
        PumpMessages();
        SaveWindowShot(dialog->Handle(), "prefs_tab_rows_" + std::to_string(fontSize));
        // The pages keep their places at a larger font: only at the program's own one does every
        // label stand whole.
        if (!fontSize) EXPECT_EQ(CutOffControls(dialog->Handle()), std::vector<std::string>{});
        HWND tabs = dialog->pcOptions->Handle();
        EXPECT_EQ(FindWindowExW(tabs, nullptr, UPDOWN_CLASSW, nullptr), nullptr) << "scroll arrows";
        RECT client{};
        GetClientRect(tabs, &client);
        HDC dc = GetDC(tabs);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tabs, WM_GETFONT, 0, 0)));
        int tabsBottom = 0;
        for (int i = 0; i < dialog->pcOptions->PageCount(); ++i) {
            const std::string caption = dialog->pcOptions->Pages(i)->Caption();
            SCOPED_TRACE(caption);
            RECT r{};
            ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
            EXPECT_GE(r.left, client.left);
            EXPECT_GE(r.top, client.top);
            EXPECT_LE(r.right, client.right);
            EXPECT_LE(r.bottom, client.bottom);
            const std::wstring text = Utf8ToWide(caption);
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            EXPECT_GE(r.right - r.left, size.cx + 16) << "the picture and the whole caption";
            tabsBottom = std::max(tabsBottom, static_cast<int>(r.bottom));
        }
        SelectObject(dc, old);
        ReleaseDC(tabs, dc);
        EXPECT_GE(dialog->pcOptions->ActivePage()->Top(), tabsBottom) << "the page begins under the last row of tabs";
        dialog.reset();
    }
}

TEST_F(PrefsDialogTest, Screenshots) {
    for (int page = 0; page < 8; ++page) {
        dialog->pcOptions->SetActivePageIndex(page);
        PumpMessages();
        SaveWindowShot(dialog->Handle(), "prefs_page" + std::to_string(page));
        EXPECT_EQ(CutOffControls(dialog->Handle()), std::vector<std::string>{});
    }
    EXPECT_EQ(dialog->keyLists.size(), 3u);
    EXPECT_EQ(dialog->keyLists[2]->Items()[0]->SubItems()[1], "Space, Control + Space, F12");
}

}  // namespace
