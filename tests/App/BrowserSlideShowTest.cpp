// The main window starts the slide show: viewing one image shows its whole folder from that image,
// paused; two selected images show only those two; a set's folder that is gone falls back to the
// current folder; sub-folders are searched behind the progress window; a folder without images
// cancels; and every way out gives the main window back enabled.
#include <gtest/gtest.h>

#include "App/AppGlobals.h"
#include "App/BossKey.h"
#include "App/PrefsDialog.h"
#include "Platform/Dialogs.h"
#include "Platform/StdCtrls.h"
#include "App/SlideShowLauncher.h"
#include "BrowserFixture.h"
#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Platform/ExtCtrls.h"
#include "Engine/KVListView.h"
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
