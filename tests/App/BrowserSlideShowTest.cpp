// The main window starts the slide show: viewing one image shows its whole folder from that image,
// paused; two selected images show only those two; a set's folder that is gone falls back to the
// current folder; sub-folders are searched behind the progress window; a folder without images
// cancels; and every way out gives the main window back enabled.
#include <gtest/gtest.h>

#include <optional>

#include "App/AppGlobals.h"
#include "App/BossKey.h"
#include "App/PrefsDialog.h"
#include "Platform/Dialogs.h"
#include "Platform/StdCtrls.h"
#include "App/SlideShowLauncher.h"
#include "App/Startup.h"
#include "BrowserFixture.h"
#include "PasswordScript.h"
#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Platform/ExtCtrls.h"
#include "Engine/KVListView.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/FileSystem.h"
#include "Engine/Preferences.h"
#include "Platform/Forms.h"
#include "Platform/SysUtils.h"
#include "Platform/ComCtrls.h"
#include "Show/SlideShowProgress.h"
#include "Show/SlideShowWindow.h"
#include "support/TestSupport.h"

namespace {

// What the progress window showed when the first message after its appearance was handled, and
// its Cancel pressed then.
struct TProgressSeen {
    bool found = false, browserEnabled = true;
    int min = -1, max = -1;
    TCursor cursor = crDefault;
};
TProgressSeen gSeen;

LRESULT CALLBACK CancelProgressProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg != WM_APP) return DefWindowProcW(wnd, msg, w, l);
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* p = dynamic_cast<TfrmSlideShowProgress*>(Screen->Forms(i))) {
            gSeen.found = true;
            gSeen.min = p->pbProgress->Min();
            gSeen.max = p->pbProgress->Max();
            gSeen.browserEnabled = frmBrowser->Enabled();
            gSeen.cursor = Screen->Cursor();
            p->Cancel();
        }
    return 0;
}

}  // namespace

class BrowserSlideShowTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
        imageCount = 0;
        for (const TFixtureImage& image : BrowseFolders().images) (void)image, ++imageCount;
    }
    void SelectAlso(const std::string& caption) {
        TListItem* item = Item(caption);
        ASSERT_NE(item, nullptr);
        item->SetSelected(true);
    }
    std::string ShownName() { return frmSlideShow ? ExtractFileName(frmSlideShow->StatusText(1)) : ""; }
    int imageCount = 0;
};

TEST_F(BrowserSlideShowTest, ViewingOneImageShowsItsFolderFromThatImagePaused) {
    Preferences->SlideShowSet(0).SetImageSequencing(1);  // shuffled by default: a view is not
    SelectOnly("img07.bmp");
    Run("View");
    ASSERT_NE(frmSlideShow, nullptr);
    EXPECT_EQ(frmSlideShow->Count(), imageCount);
    EXPECT_EQ(frmSlideShow->Layout(), 0);
    EXPECT_FALSE(frmSlideShow->PlayList().Shuffled());
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "img07.bmp"; }));
    ASSERT_TRUE(PumpUntil([&] { return frmSlideShow->PlayList().RunState() == prsPaused; }));
    EXPECT_TRUE(B().Enabled());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // The CD controls play from the show's CD toolbar while it is open.
    EXPECT_EQ(Bars().btnCDPlay->Parent(), frmSlideShow->tbCD);
    EXPECT_EQ(Panes().pnlCDTime->Parent(), frmSlideShow->tbCD);

    // Back in the main window, the image last shown is selected.
    SelectOnly("img02.bmp");
    frmSlideShow->Close();
    ASSERT_TRUE(PumpUntil([&] { return frmSlideShow == nullptr; }));
    EXPECT_EQ(Panes().ListView1->GetItemText(Panes().ListView1->Selected(), 0), "img07.bmp");
    EXPECT_EQ(Bars().btnCDPlay->Parent(), Bars().tbCD);
    EXPECT_EQ(Bars().btnCDEject->Parent(), Bars().tbCD);
}

TEST_F(BrowserSlideShowTest, TwoSelectedImagesShowOnlyThoseTwo) {
    SelectOnly("img03.bmp");
    SelectAlso("img09.bmp");
    Run("Slide show of the selection");
    ASSERT_NE(frmSlideShow, nullptr);
    const std::vector<std::string>& list = frmSlideShow->PlayList().Ordered();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(ExtractFileName(list[0]), "img03.bmp");
    EXPECT_EQ(ExtractFileName(list[1]), "img09.bmp");
}

TEST_F(BrowserSlideShowTest, SetFolderThatIsGoneFallsBackToTheCurrentFolder) {
    Preferences->SlideShowSet(3).SetDirectory(BrowseFolders().root + "no-such-folder");
    Run("Slide show with setting 3");
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown[0].text, "The directory " + BrowseFolders().root +
                                          "no-such-folder could not be found.\r\rShowing images in current directory.");
    ASSERT_NE(frmSlideShow, nullptr);
    EXPECT_EQ(frmSlideShow->SetNumber(), 3);
    EXPECT_EQ(frmSlideShow->Count(), imageCount);
}

TEST_F(BrowserSlideShowTest, SetFolderIsVisitedAndItsImagesShown) {
    Preferences->SlideShowSet(10).SetDirectory(BrowseFolders().other);
    Run("Slide show with setting 10");
    ASSERT_NE(frmSlideShow, nullptr);
    ASSERT_EQ(frmSlideShow->Count(), 1);
    EXPECT_EQ(ExtractFileName(frmSlideShow->PlayList().Ordered()[0]), "lonely.bmp");
    EXPECT_TRUE(SameText(B().CurrentFolderPath(), BrowseFolders().other));
}

TEST_F(BrowserSlideShowTest, SubFoldersAreSearchedToo) {
    Preferences->SlideShowSet(0).SetOption(spUseSubdirectories, true);
    SelectOnly("img03.bmp");  // ignored: the whole folder with its sub-folders
    Run("Slide show of the selection");
    ASSERT_NE(frmSlideShow, nullptr);
    EXPECT_EQ(frmSlideShow->Count(), imageCount + 2);
    EXPECT_EQ(ExtractFileName(frmSlideShow->PlayList().Ordered().back()), "inside2.bmp");
    EXPECT_TRUE(B().Enabled());
}

TEST_F(BrowserSlideShowTest, FolderWithoutImagesCancelsAndGivesTheWindowBack) {
    W().GotoFolder(BrowseFolders().plain);
    ASSERT_TRUE(WaitChainIdle());
    Run("Slide show");
    EXPECT_EQ(frmSlideShow, nullptr);
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown.back().text, "There are no images to show.\r\rCanceling slideshow.");
    EXPECT_TRUE(B().Enabled());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(BrowserSlideShowTest, CancelWhileSubFoldersAreSearchedGivesTheWindowBack) {
    Preferences->SlideShowSet(0).SetOption(spUseSubdirectories, true);
    // A message posted now is handled by the first message loop of the start: the progress
    // window's, which then shows a bar over the sub-folders (one here) and has its Cancel pressed.
    HWND helper = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(helper, nullptr);
    SetWindowLongPtrW(helper, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CancelProgressProc));
    gSeen = TProgressSeen{};
    PostMessageW(helper, WM_APP, 0, 0);
    Run("Slide show");
    DestroyWindow(helper);
    ASSERT_TRUE(gSeen.found);
    EXPECT_EQ(gSeen.min, 0);
    EXPECT_EQ(gSeen.max, 1);
    EXPECT_FALSE(gSeen.browserEnabled);  // while the folders are searched
    EXPECT_EQ(gSeen.cursor, crHourGlass);
    // Cancelled: no show, and the main window is usable again with its own pointer.
    EXPECT_EQ(frmSlideShow, nullptr);
    EXPECT_TRUE(B().Enabled());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(BrowserSlideShowTest, OneFileFromTheCommandLineStartsThereInOrderOrFallsBack) {
    Preferences->SlideShowSet(0).SetImageSequencing(1);  // shuffled by default: this show is not
    const std::string pics = BrowseFolders().pics;
    // A file that is not among the folder's images, or a folder without any: no show.
    EXPECT_FALSE(StartCommandLineSlideShow('V', pics + "\\no-such.bmp"));
    EXPECT_EQ(frmSlideShow, nullptr);
    EXPECT_FALSE(StartCommandLineSlideShow('V', BrowseFolders().plain + "\\none.bmp"));
    EXPECT_EQ(frmSlideShow, nullptr);

    ASSERT_TRUE(StartCommandLineSlideShow('V', pics + "\\img07.bmp"));
    ASSERT_NE(frmSlideShow, nullptr);
    EXPECT_FALSE(frmSlideShow->PlayList().Shuffled());
    EXPECT_EQ(frmSlideShow->Count(), imageCount);
    EXPECT_TRUE(frmSlideShow->btnExitApp->Visible());
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "img07.bmp"; }));
    ASSERT_TRUE(PumpUntil([&] { return frmSlideShow->PlayList().RunState() == prsPaused; }));
    // A second start while the show is open is refused.
    EXPECT_FALSE(StartCommandLineSlideShow('S', pics));
}

// Typed at a prompt, the paths of the start switches are relative to the current folder: the
// start folder is stored whole (a later run starts elsewhere), and the named file is found.
TEST_F(BrowserSlideShowTest, StartSwitchPathsRelativeToTheCurrentFolderAreTakenWhole) {
    const std::string pics = BrowseFolders().pics;
    wchar_t was[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, was);
    ASSERT_TRUE(SetCurrentDirectoryW(Utf8ToWide(BrowseFolders().root).c_str()));
    ProcessStartSwitches({"-B", "pics"});
    EXPECT_EQ(Preferences->General().StartFolder(), pics);
    ASSERT_TRUE(SetCurrentDirectoryW(Utf8ToWide(BrowseFolders().sub).c_str()));
    ProcessStartSwitches({"/v", "..\\img07.bmp"});
    SetCurrentDirectoryW(was);
    EXPECT_EQ(Preferences->General().StartFolder(), pics + "\\");
    ASSERT_NE(frmSlideShow, nullptr) << "the file was not found";
    EXPECT_TRUE(PumpUntil([&] { return ShownName() == "img07.bmp"; }));
}

TEST_F(BrowserSlideShowTest, PreferencesOkAppliesToTheOpenShowWhatTheDialogChanged) {
    Preferences->SlideShowSet(0).SetImageScaling(isFit);
    Preferences->SlideShowSet(0).SetOption(spAutoHide, false);
    Preferences->SlideShowSet(0).SetOption(spShowCDToolbar, true);
    Preferences->Browser().SetOption(bpShowCDToolbar, false);
    Run("Slide show of the selection");
    ASSERT_NE(frmSlideShow, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !ShownName().empty(); }));
    // A fit the user chose while the show runs (zooming leaves the set's value alone).
    for (int i = 0; i < 9; ++i) frmSlideShow->Pane(i)->SetStretch(isFill);

    // The dialog, driven as the user does: the delay bar moved, then OK; a second time the
    // scaling choice entered and "Shrink to Fit" picked.
    bool enterScaling = false;
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        auto* prefs = dynamic_cast<TfrmPreferences*>(&form);
        if (!prefs) return mrCancel;
        prefs->Show();
        PumpMessages();
        prefs->pcOptions->SetActivePageIndex(TfrmPreferences::pgSlideShow);
        PumpMessages();
        prefs->tbDelay->SetPosition(61);
        if (enterScaling) {
            TComboBox* scaling = prefs->cmbImageScaling_SlideShow;
            // The focus arrives as the system reports it (the show on top may keep the real
            // focus from this window under the test display).
            SendMessageW(scaling->Handle(), WM_SETFOCUS, 0, 0);
            SendMessageW(scaling->Handle(), CB_SETCURSEL, 2, 0);
            SendMessageW(GetParent(scaling->Handle()), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(scaling->Handle()));
        }
        prefs->btnOk->Click();
        prefs->Hide();
        return mrOk;
    });
    ASSERT_TRUE(ShowPreferencesDialog(3));
    EXPECT_EQ(frmSlideShow->tbDelay->Position(), 61);
    EXPECT_EQ(frmSlideShow->Timer1->Interval(), 120000u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(frmSlideShow->Pane(i)->Stretch(), isFill) << "pane " << i;
    // The CD toolbar follows the browser's "Show CD Toolbar", not the set's.
    EXPECT_FALSE(frmSlideShow->tbCD->Visible());

    enterScaling = true;
    ASSERT_TRUE(ShowPreferencesDialog(3));
    SetModalService(previous);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(frmSlideShow->Pane(i)->Stretch(), isShrink) << "pane " << i;
    EXPECT_EQ(Preferences->SlideShowSet(0).ImageScaling(), isShrink);
    frmSlideShow->Close();
    ASSERT_TRUE(PumpUntil([&] { return frmSlideShow == nullptr; }));
}

TEST_F(BrowserSlideShowTest, TheBossKeyPausesAPlayingShowAndRestoringPlaysItOn) {
    Run("Slide show");
    ASSERT_NE(frmSlideShow, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return frmSlideShow->PlayList().RunState() == prsRunning; }));
    HideAllWindows();
    EXPECT_FALSE(IsWindowVisible(frmSlideShow->Handle()));
    EXPECT_EQ(frmSlideShow->PlayList().RunState(), prsPaused);  // no slides go by unseen
    RestoreAllWindows();
    EXPECT_TRUE(IsWindowVisible(frmSlideShow->Handle()));
    EXPECT_EQ(frmSlideShow->PlayList().RunState(), prsRunning);

    // A show the user paused stays paused.
    frmSlideShow->Pause();
    HideAllWindows();
    RestoreAllWindows();
    EXPECT_EQ(frmSlideShow->PlayList().RunState(), prsPaused);
    frmSlideShow->Close();
    ASSERT_TRUE(PumpUntil([&] { return frmSlideShow == nullptr; }));
}

namespace {

// A settings set whose folder lies inside a stealth drive that is not open: the start asks for
// the drive's password, opens it and shows its pictures; a cancel or a wrong password ends it.
class BrowserStealthSlideShowTest : public BrowserSlideShowTest {
protected:
    void SetUp() override {
        BrowserSlideShowTest::SetUp();
        box = BrowseFolders().root + "show-" + IntToStr(GetCurrentProcessId()) + ".vkd";
        DeleteFileW(Utf8ToWide(box).c_str());
        TRef<TCFileSystem> fs = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, false, false);
        TRef<IFSItem> trips = fs->GetRoot()->CreateFolder("Trips");
        for (const char* name : {"img01.bmp", "img02.bmp"}) {
            const std::vector<uint8_t> bytes = FileBytes(BrowseFolders().pics + "\\" + name);
            ASSERT_FALSE(bytes.empty());
            trips->CreateFile(name)->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
        }
        fs->Close();
    }
    void TearDown() override {
        if (frmSlideShow) {
            frmSlideShow->Close();
            PumpUntil([] { return frmSlideShow == nullptr; });
        }
        if (browser) {
            W().LoadFolderIntoList(nullptr);
            W().SelectTreePath(BrowseFolders().pics);
            Pump();
        }
        UnmountAllButTheDisks();
        BrowserSlideShowTest::TearDown();
        DeleteFileW(Utf8ToWide(box).c_str());
    }
    static std::vector<uint8_t> FileBytes(const std::string& path) {
        std::vector<uint8_t> bytes;
        HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return bytes;
        bytes.resize(GetFileSize(file, nullptr));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
            bytes.clear();
        CloseHandle(file);
        return bytes;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : Boxes().shown) out.push_back(b.text);
        return out;
    }
    std::string box;
};

TEST_F(BrowserStealthSlideShowTest, TheDrivesPasswordIsAskedAndTheShowStartsOrEnds) {
    const std::string cancelled = "Redivov oride load cancelled. Canceling Slideshow.";
    struct Row {
        std::optional<std::string> typed;  // nothing: Cancel
        std::vector<std::string> messages;
        bool shown;
    } rows[] = {{std::nullopt, {cancelled}, false},
                {std::string("wrong"), {"Invalid Stealth Password", cancelled}, false},
                {std::string("pw"), {}, true}};
    Preferences->SlideShowSet(2).SetDirectory(box + "?\\Trips");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed.value_or("(cancel)"));
        Boxes().shown.clear();
        TPasswordScript script;
        script.answers = {r.typed};
        // "Setting &2" of the File menu's slide-show sub-menu.
        TMenuItem* item = M().mnuMain_View_SlideShow_Custom_Setting[1];
        SendMessageW(B().Handle(), WM_COMMAND, MAKEWPARAM(item->Command(), 0), 0);
        EXPECT_EQ(script.prompts, 1);
        EXPECT_EQ(BoxTexts(), r.messages);
        EXPECT_EQ(frmSlideShow != nullptr, r.shown);
        EXPECT_TRUE(B().Enabled());
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    ASSERT_NE(frmSlideShow, nullptr);
    EXPECT_TRUE(W().IsStealthDriveOpen(box));
    EXPECT_EQ(frmSlideShow->SetNumber(), 2);
    ASSERT_EQ(frmSlideShow->Count(), 2);
    EXPECT_EQ(ExtractFileName(frmSlideShow->PlayList().Ordered()[0]), "img01.bmp");
    EXPECT_TRUE(SameText(B().CurrentFolderPath(), box + "?\\Trips"));
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "img01.bmp" || ShownName() == "img02.bmp"; }));
}

}  // namespace

namespace {

TEST_F(BrowserSlideShowTest, WhileAShowIsOpenTheMainWindowsKeysGoToTheShowAlone) {
    Preferences->SlideShowSet(0).SetImageScaling(isFit);
    Panes().KVPreview1->SetStretch(isFit);
    // A key pressed in the main window's list, through the program's message loop.
    auto press = [&](WORD key, bool ctrl) {
        std::optional<THeldButton> held;
        if (ctrl) held.emplace(VK_CONTROL);
        PostMessageW(Panes().ListView1->Handle(), WM_KEYDOWN, key, 1);
        Pump();
    };
    B().StartSlideShow(0, false, false);
    ASSERT_NE(frmSlideShow, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !ShownName().empty(); }));
    // Ctrl+N and Ctrl+L are display styles of both windows, F8 of the show only.
    struct Row {
        WORD key;
        bool ctrl;
        int showStyle;
    } rows[] = {{'N', true, isNone}, {VK_F8, false, isShrink}, {'L', true, isFill}};
    for (const Row& r : rows) {
        press(r.key, r.ctrl);
        EXPECT_EQ(frmSlideShow->DisplayStyle(), r.showStyle) << r.key;
        EXPECT_EQ(int(Panes().KVPreview1->Stretch()), int(isFit)) << r.key;
    }
    // Closed, the keys are the main window's again.
    frmSlideShow->Close();
    ASSERT_TRUE(PumpUntil([&] { return frmSlideShow == nullptr; }));
    press('N', true);
    EXPECT_EQ(int(Panes().KVPreview1->Stretch()), int(isNone));
}

}  // namespace

// Leaving a show started from the command line ends the program: the show closes first and gives
// the CD controls back, which the main window reads as it ends (the show would otherwise free
// them with itself).
TEST_F(BrowserSlideShowTest, LeavingAShowStartedFromTheCommandLineGivesTheCDControlsBack) {
    ASSERT_TRUE(StartCommandLineSlideShow('S', BrowseFolders().pics));
    ASSERT_NE(frmSlideShow, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !ShownName().empty(); }));
    ASSERT_EQ(Bars().btnCDPlay->Parent(), frmSlideShow->tbCD);
    frmSlideShow->EscapePressed();
    EXPECT_TRUE(PumpUntil([&] { return frmSlideShow == nullptr; }, 5000));
    EXPECT_EQ(Bars().btnCDPlay->Parent(), Bars().tbCD);
    EXPECT_EQ(Bars().btnCDEject->Parent(), Bars().tbCD);
    EXPECT_EQ(Panes().pnlCDTime->Parent(), Bars().tbCD);
}
