// The main window's frame: what it saves and restores across a restart, the Show commands, the
// colour warning, its private messages, the status message and closing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "App/Browser.h"
#include "App/BrowserFixture.h"
#include "App/PrivateRegistry.h"
#include "App/SettingRoutines.h"
#include "Components/LEDDisp.h"
#include "Components/MdTray.h"
#include "Components/RecentFiles.h"
#include "Components/TBButton.h"
#include "Components/TBDock.h"
#include "Components/TBToolbar.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/KVMeta.h"
#include "Engine/Loader.h"
#include "Engine/TaskForm.h"
#include "App/AppGlobals.h"
#include "FileSys/FSIntf.h"
#include "Engine/KVPreview.h"
#include "Engine/KVStatusBar.h"
#include "Engine/Preferences.h"
#include "Platform/Application.h"
#include "Platform/SysUtils.h"
#include "Show/SlideShowWindow.h"
#include "support/TestSupport.h"

namespace {

// The raw key of a settings section (relative to HKEY_CURRENT_USER), to look at what was written
// without the routines that wrote it.
std::string RawSection(const std::string& section) { return SettingsSectionPath(section).substr(1); }

class BrowserFrameTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        previousProbe_ = TBrowserTestAccess::SetColorCountProbe([this] { return colorCount; });
        // The program's glyphs, cursors and icons come from the real glimmora.exe beside us.
        exe_ = LoadLibraryExW(Utf8ToWide(ApplicationFolder() + "glimmora.exe").c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        SetBrowserResourceModule(exe_);
        TLEDDisp::SetResourceModule(exe_);
        SetTrayResourceModule(exe_);
        // No test empties the machine's recycle bin by closing the window.
        Preferences->General().SetOption(gpEmptyRecycleBinOnExit, false);
    }
    void TearDown() override {
        BrowserFixture::TearDown();
        TBrowserTestAccess::SetColorCountProbe(previousProbe_);
        SetBrowserResourceModule(nullptr);
        TLEDDisp::SetResourceModule(nullptr);
        SetTrayResourceModule(nullptr);
        if (exe_) FreeLibrary(exe_);
    }
    // Ends the window as the program does at its end (FormDestroy saves), without asking.
    void CloseAndDestroy() {
        browser->Hide();
        delete browser;
        browser = nullptr;
        Pump();
    }
    void Restart() {
        CloseAndDestroy();
        OpenBrowser();
    }
    // Opens the window with the bounds it restores itself (OpenBrowser sets its own).
    void OpenAsSaved() {
        Preferences->General().SetOption(gpStartInLastFolder, true);
        Preferences->General().SetStartFolder(BrowseFolders().pics);
        browser = new TfrmBrowser(Application);
        browser->SetEnabled(true);
        browser->Show();
        Pump();
    }
    // The width a report column keeps, whatever the view style shows now.
    int ColumnWidth(int index) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        SendMessageW(Panes().ListView1->Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&column));
        return column.cx;
    }
    int InfoBoxesWith(const std::string& start) const {
        int n = 0;
        for (const TMessageBoxRequest& r : Boxes().shown)
            if (r.text.rfind(start, 0) == 0) ++n;
        return n;
    }

    uint32_t colorCount = 16777216;

private:
    TBrowserTestAccess::TColorCountProbe previousProbe_;
    HMODULE exe_ = nullptr;
};

TEST_F(BrowserFrameTest, LayoutSurvivesARestart) {
    OpenAsSaved();
    browser->SetBounds(40, 30, 800, 560);
    Panes().ListView1->Columns()[2]->SetWidth(123);
    Panes().pnlPreview->SetWidth(311);
    Panes().pnlOnlyPreview->SetHeight(170);
    Pump();
    const int previewHeight = Panes().KVPreview1->Height();
    W().ShowToolbarCaptions();
    Bars().tbImage->SetDockedTo(Bars().dockLeft);
    CloseAndDestroy();
    OpenAsSaved();

    EXPECT_EQ(browser->Left(), 40);
    EXPECT_EQ(browser->Top(), 30);
    EXPECT_EQ(browser->Width(), 800);
    EXPECT_EQ(browser->Height(), 560);
    EXPECT_EQ(ColumnWidth(2), 123);
    EXPECT_EQ(Panes().pnlPreview->Width(), 311);
    // The preview's own height is stored; the pane around it is two pixels higher.
    EXPECT_EQ(ReadSettingInt("Browser\\", "Horiz Splitter", -1), previewHeight);
    EXPECT_EQ(Panes().pnlOnlyPreview->Height(), previewHeight + 2);
    EXPECT_TRUE(W().ToolbarCaptionsShown());
    EXPECT_EQ(Bars().btnPreferences->Width(), 55);
    EXPECT_EQ(Bars().btnPreferences->Height(), 40);
    EXPECT_EQ(Bars().tbImage->DockedTo(), Bars().dockLeft);
    EXPECT_EQ(Bars().tbMain->DockedTo(), Bars().dockTop);

    W().HideToolbarCaptions();
    Restart();
    EXPECT_FALSE(W().ToolbarCaptionsShown());
    EXPECT_EQ(Bars().btnPreferences->Width(), 30);
    EXPECT_EQ(Bars().btnFind->Width(), 40);
    EXPECT_EQ(Bars().tbViews->Width(), 40);
}

TEST_F(BrowserFrameTest, ColumnWidthsHaveTheirDefaultsWithoutSettings) {
    OpenBrowser();
    EXPECT_EQ(Panes().ListView1->Columns().Count(), 8);
    const char* captions[] = {"Name", "Size", "Type", "Modified", "Dimensions", "Depth", "Description", "Keywords"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Panes().ListView1->Columns()[i]->Caption(), captions[i]);
    EXPECT_EQ(ColumnWidth(0), 200);
    EXPECT_EQ(ColumnWidth(1), 50);
    EXPECT_EQ(ColumnWidth(2), 100);
    EXPECT_EQ(ColumnWidth(3), 100);
    CloseAndDestroy();
    const std::string key = RawSection("Browser\\Column\\");
    EXPECT_EQ(ValueText(key, "Column 0 Width"), "dword:200");
    EXPECT_EQ(ValueText(key, "Column 2 Width"), "dword:100");
    for (int i = 0; i < 8; ++i) EXPECT_NE(ValueText(key, "Column " + std::to_string(i) + " Width"), "<missing>") << i;
}

TEST_F(BrowserFrameTest, LowHorizSplitterGivesAPaneOfThirtyPixels) {
    WriteSettingInt("Browser\\", "Horiz Splitter", 10);
    OpenBrowser();
    EXPECT_EQ(Panes().pnlOnlyPreview->Height(), 30);
}

// A run that never shows the preview pane keeps the height the user gave it: the preview
// inside the hidden pane is never laid out, and its size is not the pane's.
TEST_F(BrowserFrameTest, APreviewPaneHiddenThroughoutKeepsItsHeight) {
    WriteSettingInt("Browser\\", "Horiz Splitter", 170);
    Preferences->Browser().SetOption(bpShowPreview, false);
    OpenAsSaved();
    EXPECT_FALSE(Panes().KVPreview1->Visible());
    CloseAndDestroy();
    EXPECT_EQ(ReadSettingInt("Browser\\", "Horiz Splitter", -1), 170);
    Preferences->Browser().SetOption(bpShowPreview, true);
    OpenAsSaved();
    EXPECT_EQ(Panes().pnlOnlyPreview->Height(), 172);
    EXPECT_EQ(Panes().KVPreview1->Height(), 170);
    // A run whose window never shows (a slide show from the command line) keeps it too.
    CloseAndDestroy();
    WriteSettingInt("Browser\\", "Horiz Splitter", 180);
    browser = new TfrmBrowser(Application);
    CloseAndDestroy();
    EXPECT_EQ(ReadSettingInt("Browser\\", "Horiz Splitter", -1), 180);
}

// Panes stored on a larger screen (a monitor since gone, another resolution) leave the file list
// and the tree on screen, each with its splitter within reach.
TEST_F(BrowserFrameTest, StoredPanesLargerThanTheWindowLeaveTheListAndTheTreeInReach) {
    WriteSettingInt("Browser\\", "Vertical Splitter", 5000);
    WriteSettingInt("Browser\\", "Horiz Splitter", 5000);
    OpenBrowser();
    Pump();
    EXPECT_GE(Panes().pnlFileList->Width(), 30);
    EXPECT_LE(Panes().pnlFileList->Left() + Panes().pnlFileList->Width(), browser->ClientWidth());
    EXPECT_GT(Panes().splVertical->Left(), 0);
    EXPECT_LT(Panes().splVertical->Left(), browser->ClientWidth());
    EXPECT_GE(Panes().TreeView1->Height(), 30);
    EXPECT_GT(Panes().splHoriz->Top(), 0);
    EXPECT_GE(Panes().pnlOnlyPreview->Height(), 30);
    // A width that fits the maximised window only is fitted to that window, not to its normal size.
    CloseAndDestroy();
    WriteSettingInt("Browser\\", "Vertical Splitter", 1000);
    openMaximised = true;
    OpenBrowser();
    Pump();
    ASSERT_GT(browser->ClientWidth(), 1100);
    EXPECT_EQ(Panes().pnlPreview->Width(), 1000);
}

TEST_F(BrowserFrameTest, MovedSplitterKeepsTheThirtyPixelFloor) {
    OpenBrowser();
    Panes().pnlOnlyPreview->SetHeight(12);
    Panes().splHoriz->OnMoved(Panes().splHoriz);
    EXPECT_EQ(Panes().pnlOnlyPreview->Height(), 30);
}

TEST_F(BrowserFrameTest, MaximizedSaveWritesOnlyTheFlag) {
    OpenAsSaved();
    browser->SetBounds(50, 60, 700, 500);
    CloseAndDestroy();
    OpenAsSaved();
    browser->SetWindowState(TWindowState::wsMaximized);
    Pump();
    CloseAndDestroy();
    const std::string key = RawSection("Browser\\Form State\\");
    EXPECT_EQ(ValueText(key, "Form Maximized"), "dword:1");
    EXPECT_EQ(ValueText(key, "Left"), "dword:50");
    EXPECT_EQ(ValueText(key, "Top"), "dword:60");
    EXPECT_EQ(ValueText(key, "Width"), "dword:700");
}

// A window saved on a monitor that is gone: with its title bar off every screen it could not be
// moved back, so the stored place is not used (the system places it).
TEST_F(BrowserFrameTest, AWindowWhoseTitleBarWouldBeOffScreenIsPlacedByTheSystem) {
    const std::string key = "Browser\\Form State\\";
    for (const RECT& saved : {RECT{50, -450, 750, 50}, RECT{-5000, 60, -4300, 560}}) {
        WriteSettingInt(key, "Left", saved.left);
        WriteSettingInt(key, "Top", saved.top);
        WriteSettingInt(key, "Width", saved.right - saved.left);
        WriteSettingInt(key, "Height", saved.bottom - saved.top);
        OpenAsSaved();
        EXPECT_GE(browser->Top(), 0) << saved.top;
        EXPECT_GT(browser->Left() + browser->Width(), 0) << saved.left;
        CloseAndDestroy();
    }
}

// A window minimised when the program ends is saved as it comes back from the task bar: a
// normal one keeps its normal bounds (not those of the icon), a maximised one stays maximised
// (and the bounds of the last normal save stay).
TEST_F(BrowserFrameTest, MinimizedAtTheEndIsSavedAsItWouldBeRestored) {
    const std::string key = RawSection("Browser\\Form State\\");
    for (bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximised, then minimised" : "normal, then minimised");
        OpenAsSaved();
        browser->SetBounds(50, 60, 700, 500);
        if (maximized) browser->SetWindowState(TWindowState::wsMaximized);
        Pump();
        browser->SetWindowState(TWindowState::wsMinimized);
        Pump();
        CloseAndDestroy();
        EXPECT_EQ(ValueText(key, "Form Maximized"), maximized ? "dword:1" : "dword:0");
        EXPECT_EQ(ValueText(key, "Left"), "dword:50");
        EXPECT_EQ(ValueText(key, "Top"), "dword:60");
        EXPECT_EQ(ValueText(key, "Width"), "dword:700");
        EXPECT_EQ(ValueText(key, "Height"), "dword:500");
        OpenAsSaved();
        EXPECT_EQ(browser->WindowState(), maximized ? TWindowState::wsMaximized : TWindowState::wsNormal);
        if (!maximized) EXPECT_EQ(browser->Left(), 50);
        CloseAndDestroy();
        WriteSettingBool("Browser\\Form State\\", "Form Maximized", false);
    }
}

TEST_F(BrowserFrameTest, PreviewPaneFollowsShowPreviewAtStart) {
    for (bool show : {false, true}) {
        Preferences->Browser().SetOption(bpShowPreview, show);
        OpenBrowser();
        EXPECT_EQ(Panes().splHoriz->Visible(), show);
        EXPECT_EQ(Panes().pnlOnlyPreview->Visible(), show);
        EXPECT_EQ(Panes().KVPreview1->Visible(), show);
        EXPECT_EQ(Bars().btnPreview->Down(), show);
        CloseAndDestroy();
    }
}

// ---- Show commands ------------------------------------------------------------------------

TEST_F(BrowserFrameTest, ShowCommandsFlipVisibilityAndWriteTheOptionAtOnce) {
    OpenBrowser();
    struct Row {
        TMenuItem* menu;
        TMenuItem* popup;
        TControl* target;
        int bit;
    };
    const Row rows[] = {
        {M().mnuMain_Show_MainToolbar, M().popToolbarsShowMainToolbar, Bars().tbMain, bpShowMainToolbar},
        {M().mnuMain_Show_ImageToolbar, M().popToolbarsShowImageToolbar, Bars().tbImage, bpShowImageToolbar},
        {M().mnuMain_Show_SorterToolbar, M().popToolbarsShowSorterToolbar, Bars().tbSorter, bpShowSorterToolbar},
        {M().mnuMain_Show_FavoritesToolbar, M().popToolbarsShowFavoritesToolbar, Bars().tbFavorites1, bpShowFavorites1Toolbar},
        {M().mnuMain_Show_Favorites2Toolbar, M().popToolbarsShowFavorites2Toolbar, Bars().tbFavorites2, bpShowFavorites2Toolbar},
        {M().mnuMain_Show_Favorites3Toolbar, M().popToolbarsShowFavorites3Toolbar, Bars().tbFavorites3, bpShowFavorites3Toolbar},
        {M().mnuMain_Show_CDToolbar, M().popToolbarsShowCDToolbar, Bars().tbCD, bpShowCDToolbar},
        {M().mnuMain_Show_StatusBar, M().popToolbarsShowStatusBar, Panes().sbBrowser, bpShowStatusbar},
    };
    for (const Row& r : rows) {
        for (TMenuItem* item : {r.menu, r.popup}) {
            const bool before = r.target->Visible();
            item->Click();
            EXPECT_EQ(r.target->Visible(), !before) << item->Caption();
            EXPECT_EQ(Preferences->Browser().GetOption(r.bit), !before) << item->Caption();
            EXPECT_EQ(r.menu->Checked(), !before) << item->Caption();
            EXPECT_EQ(r.popup->Checked(), !before) << item->Caption();
        }
    }
}

TEST_F(BrowserFrameTest, ShowMenuTicksToolbarsByVisibilityAndTheStatusBarByItsOption) {
    OpenBrowser();
    Bars().tbSorter->SetVisible(false);
    Preferences->Browser().SetOption(bpShowSorterToolbar, true);
    Panes().sbBrowser->SetVisible(true);
    Preferences->Browser().SetOption(bpShowStatusbar, false);
    M().mnuMain_Show->Click();  // the menu opens
    EXPECT_FALSE(M().mnuMain_Show_SorterToolbar->Checked());
    EXPECT_TRUE(M().mnuMain_Show_MainToolbar->Checked());
    EXPECT_FALSE(M().mnuMain_Show_StatusBar->Checked());
    M().popToolbars->OnPopup(M().popToolbars);
    EXPECT_FALSE(M().popToolbarsShowSorterToolbar->Checked());
    EXPECT_FALSE(M().popToolbarsShowStatusBar->Checked());
}

TEST_F(BrowserFrameTest, ToolbarOptionsAreWrittenAtTheEnd) {
    OpenBrowser();
    Bars().tbImage->SetVisible(false);   // as its own close button does
    Bars().tbFavorites2->SetVisible(true);
    EXPECT_TRUE(Preferences->Browser().GetOption(bpShowImageToolbar));
    CloseAndDestroy();
    EXPECT_FALSE(Preferences->Browser().GetOption(bpShowImageToolbar));
    EXPECT_TRUE(Preferences->Browser().GetOption(bpShowFavorites2Toolbar));
}

TEST_F(BrowserFrameTest, TextLabelsToggleTheCaptionsAndTheirTicks) {
    OpenBrowser();
    ASSERT_FALSE(W().ToolbarCaptionsShown());
    M().mnuMain_File_TextLabels->Click();
    EXPECT_TRUE(W().ToolbarCaptionsShown());
    EXPECT_EQ(Bars().btnFirst->Width(), 55);
    EXPECT_EQ(Bars().btnPreview->DisplayMode(), dmBoth);
    M().popToolbarsShowTextLabels->Click();
    EXPECT_FALSE(W().ToolbarCaptionsShown());
    M().mnuMain_File->Click();
    EXPECT_FALSE(M().mnuMain_File_TextLabels->Checked());
}

// ---- colour warning -----------------------------------------------------------------------

TEST(BrowserFrameColors, WarningIsDueFromTwoToTwoHundredFiftySixColours) {
    struct Case {
        uint32_t colors;
        bool warn;
    };
    const Case cases[] = {{1, false}, {2, true}, {16, true}, {256, true}, {32768, false}, {65536, false}, {16777216, false}};
    for (const Case& c : cases) EXPECT_EQ(TBrowserTestAccess::ColorWarningNeeded(c.colors), c.warn) << c.colors;
}

TEST_F(BrowserFrameTest, TwoHundredFiftySixColoursWarnOnceAtTheFirstShow) {
    colorCount = 256;
    OpenBrowser();
    EXPECT_EQ(InfoBoxesWith("You are currently running in 256 colors or less."), 1);
    browser->Hide();
    browser->Show();
    Pump();
    EXPECT_EQ(InfoBoxesWith("You are currently running in 256 colors or less."), 1);
}

TEST_F(BrowserFrameTest, ManyColoursShowNoWarning) {
    colorCount = 65536;
    OpenBrowser();
    EXPECT_EQ(InfoBoxesWith("You are currently running"), 0);
}

// ---- private messages ---------------------------------------------------------------------

int QueuedMessages(HWND wnd, UINT msg) {
    MSG m;
    int n = 0;
    while (PeekMessageW(&m, wnd, msg, msg, PM_REMOVE)) ++n;
    return n;
}

TEST_F(BrowserFrameTest, OneSelectionMessageAtMostIsQueued) {
    OpenBrowser();
    WaitChainIdle();
    const HWND wnd = browser->Handle();
    W().PostSelectionMessage();
    W().PostSelectionMessage();
    EXPECT_EQ(QueuedMessages(wnd, WM_USER + 100), 1);

    // Once handled, the next one may be posted again.
    browser->Perform(WM_USER + 100, 0, 0);
    W().PostSelectionMessage();
    EXPECT_EQ(QueuedMessages(wnd, WM_USER + 100), 1);
    browser->Perform(WM_USER + 100, 0, 0);

    // While a file operation changes the list, none is posted.
    W().SetSelecting(true);
    W().PostSelectionMessage();
    EXPECT_EQ(QueuedMessages(wnd, WM_USER + 100), 0);
    W().SetSelecting(false);
}

TEST_F(BrowserFrameTest, SettingMessageRequestIsAnsweredThroughTheApplicationHook) {
    WriteSettingString("1\\", "1", "Hello from the other program");
    OpenBrowser();
    Boxes().shown.clear();
    // The request may name any window of the thread; it never reaches that window.
    auto other = std::make_unique<TForm>(nullptr);
    other->HandleNeeded();
    PostMessageW(other->Handle(), WM_USER + 200, 0, 0);
    Pump();
    Pump();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Hello from the other program");
}

TEST_F(BrowserFrameTest, ListClickMessagePostsAPressAndARelease) {
    OpenBrowser();
    browser->Perform(WM_USER + 107, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, Panes().ListView1->Handle(), WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(m.lParam, 0);
    ASSERT_TRUE(PeekMessageW(&m, Panes().ListView1->Handle(), WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_LBUTTONUP));
}

// ---- status message -----------------------------------------------------------------------

TEST_F(BrowserFrameTest, StatusMessageTimerRemovesTheFourthPanel) {
    OpenBrowser();
    EXPECT_EQ(W().LastStatusMessage(), "No Message");
    browser->ShowStatusMessage("{Not Yet Implemented}");
    ASSERT_EQ(Panes().sbBrowser->Panels().Count(), 4);
    EXPECT_EQ(Panel(3), "{Not Yet Implemented}");
    EXPECT_EQ(W().LastStatusMessage(), "{Not Yet Implemented}");
    const std::uintptr_t id = Panes().tmrStatus->TimerId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(timers.Interval(id), 5000u);
    timers.Fire(id);
    EXPECT_EQ(Panes().sbBrowser->Panels().Count(), 3);
    EXPECT_FALSE(Panes().tmrStatus->Enabled());
    // The last message stays for "View Last Status Message".
    Boxes().shown.clear();
    M().mnuMain_Show_ViewLastStatus->Click();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "{Not Yet Implemented}");
}

TEST_F(BrowserFrameTest, EmptyStatusMessageRemovesTheMessagePanelAndNothingElse) {
    OpenBrowser();
    browser->ShowStatusMessage("");
    EXPECT_EQ(Panes().sbBrowser->Panels().Count(), 3);
    EXPECT_EQ(W().LastStatusMessage(), "No Message");
    EXPECT_FALSE(Panes().tmrStatus->Enabled());

    browser->ShowStatusMessage("first");
    browser->ShowStatusMessage("second");
    ASSERT_EQ(Panes().sbBrowser->Panels().Count(), 4);
    EXPECT_EQ(Panel(3), "second");
    browser->ShowStatusMessage("");
    EXPECT_EQ(Panes().sbBrowser->Panels().Count(), 3);
    EXPECT_EQ(W().LastStatusMessage(), "second");
}

// ---- closing ------------------------------------------------------------------------------

TEST_F(BrowserFrameTest, ConfirmExitAnsweredNoKeepsTheWindowAndSavesNothing) {
    OpenBrowser();
    Preferences->General().SetOption(gpConfirmExit, true);
    const std::string startFolder = Preferences->General().StartFolder();
    Preferences->General().SetStartFolder("C:\\Elsewhere");
    Boxes().shown.clear();
    Boxes().answers.push_back(IDNO);
    browser->Close();
    Pump();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Exit Glimmora?");
    EXPECT_TRUE(browser->Visible());
    EXPECT_EQ(Preferences->General().StartFolder(), "C:\\Elsewhere");
    EXPECT_FALSE(KeyPresent(RawSection("Browser\\Form State\\")) &&
                 ValueText(RawSection("Browser\\Form State\\"), "Form Maximized") != "<missing>");
    Preferences->General().SetStartFolder(startFolder);
}

TEST_F(BrowserFrameTest, ClosingFromTheSlideShowNeverAsks) {
    OpenBrowser();
    Preferences->General().SetOption(gpConfirmExit, true);
    browser->SetLeavingFromSlideShow(true);
    Boxes().shown.clear();
    TCloseAction action = TCloseAction::caHide;
    browser->OnClose(browser, action);
    for (const TMessageBoxRequest& r : Boxes().shown) EXPECT_NE(r.text, "Exit Glimmora?");
    EXPECT_EQ(action, TCloseAction::caHide);
    // The folder shown becomes the start folder.
    EXPECT_EQ(Preferences->General().StartFolder(), browser->CurrentFolderPath());
}

// The show's exit button ends the program: the show closes first (its CD controls go back to
// the main window's CD toolbar), then the main window; the main window does not come back.
TEST_F(BrowserFrameTest, LeavingFromTheSlideShowClosesTheShowAndThenTheWindow) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    SelectOnly("img07.bmp");
    Pump();
    Run("Slide show of the selection");
    ASSERT_TRUE(PumpUntil([] { return frmSlideShow && frmSlideShow->Visible(); }, 10000));
    ASSERT_NE(Bars().btnCDPlay->Parent(), Bars().tbCD);
    frmSlideShow->ExitApplication();
    ASSERT_TRUE(PumpUntil([&] { return !browser->Visible(); }, 10000));
    Pump();
    EXPECT_EQ(frmSlideShow, nullptr);
    EXPECT_EQ(Bars().btnCDPlay->Parent(), Bars().tbCD);
    EXPECT_FALSE(browser->Visible());
}

// ---- creation -----------------------------------------------------------------------------

struct TListenerSink {
    void Changed(TBrowserPreferences*, uint8_t) {}
};

TEST_F(BrowserFrameTest, FailedCreationStepLeavesAWindowThatEndsCleanly) {
    // Both listener slots taken: adding the window's listener (a step of its creation) raises.
    TListenerSink a, b;
    auto la = TPreferencesChangeEvent::Bind<&TListenerSink::Changed>(&a);
    auto lb = TPreferencesChangeEvent::Bind<&TListenerSink::Changed>(&b);
    Preferences->Browser().AddListener(la);
    Preferences->Browser().AddListener(lb);
    BarrierExceptions().clear();
    OpenBrowser();
    EXPECT_FALSE(BarrierExceptions().empty());
    // What the window owns is there all the same.
    ASSERT_NE(W().MetaList(), nullptr);
    W().CutCopyList().Add("C:\\a.jpg");
    W().WorkSources().Add("C:\\a.jpg");
    W().Undo().action = 1;
    CloseAndDestroy();
    Preferences->Browser().RemoveListener(la);
    Preferences->Browser().RemoveListener(lb);
    EXPECT_FALSE(Preferences->Browser().HasListeners());
}

TEST_F(BrowserFrameTest, CursorsAreRegisteredWithTheScreen) {
    OpenBrowser();
    for (int n : {102, 103, 104, 110, 111, 112, 120, 121, int(crDrag)})
        EXPECT_NE(Screen->Cursors(static_cast<TCursor>(n)), LoadCursorW(nullptr, IDC_ARROW)) << n;
}

TEST_F(BrowserFrameTest, AboutItemTakesItsPictureWhenTheHelpMenuOpens) {
    OpenBrowser();
    EXPECT_TRUE(M().mnuMain_Help_About->Bitmap().Empty());
    M().mnuMain_Help->Click();
    EXPECT_FALSE(M().mnuMain_Help_About->Bitmap().Empty());
}

TEST_F(BrowserFrameTest, ToolbarButtonsHaveTheirGlyphs) {
    OpenBrowser();
    for (TToolbarButton* b : {Bars().btnPreferences, Bars().btnViewer, Bars().btnFirst, Bars().btnCut,
                              Bars().btnPreview, Bars().btnSorter, Bars().tbViews, Bars().btnCDPlay})
        EXPECT_FALSE(b->Glyph().Empty()) << b->Name();
    EXPECT_FALSE(Bars().imgLargeIcons.Empty());
    EXPECT_FALSE(Bars().imgThumbnails.Empty());
}

TEST_F(BrowserFrameTest, ClosingAsksAboutTheRecycleBinOnlyAfterADeletion) {
    OpenBrowser();
    Preferences->General().SetOption(gpEmptyRecycleBinOnExit, true);
    Preferences->General().SetOption(gpUseRecycleBin, true);
    Preferences->General().SetOption(gpConfirmEmptyRecycleBin, true);
    Boxes().shown.clear();
    TCloseAction action = TCloseAction::caHide;
    browser->OnClose(browser, action);
    EXPECT_TRUE(Boxes().shown.empty());  // nothing deleted in this run: the button is off
    Bars().btnEmptyTrashcan->SetEnabled(true);
    Boxes().answers.push_back(IDNO);
    browser->OnClose(browser, action);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    // Emptying takes every file of the recycle bin, not only this program's: the question says
    // so, and Enter answers No.
    EXPECT_EQ(Boxes().shown[0].text,
              "Empty Recycle Bin?\r\n\r\nEvery file in the Recycle Bin, not only those deleted here, will be deleted "
              "for good.");
    EXPECT_EQ(Boxes().shown[0].flags & MB_TYPEMASK, unsigned(MB_YESNO));
    EXPECT_EQ(Boxes().shown[0].flags & MB_DEFMASK, unsigned(MB_DEFBUTTON2));
    Preferences->General().SetOption(gpEmptyRecycleBinOnExit, false);
}

TEST_F(BrowserFrameTest, ToggleButtonsMayAllBeUp) {
    OpenBrowser();
    for (TToolbarButton* toggle : {Bars().btnPreview, Bars().btnSorter}) {
        EXPECT_TRUE(toggle->AllowAllUp());
        EXPECT_NE(toggle->GroupIndex(), 0);
    }
    EXPECT_NE(Bars().btnPreview->GroupIndex(), Bars().btnSorter->GroupIndex());
    Bars().btnSorter->SetDown(false);
    EXPECT_FALSE(Bars().btnSorter->Down());
}

TEST_F(BrowserFrameTest, TrayIconShowsFromTheStartWithTheStoredTip) {
    WriteSettingString("Browser\\", "Tray Icon Hint", "Pictures");
    OpenBrowser();
    // The boss key hides every window and the task-bar button: the icon must already be there.
    EXPECT_TRUE(Panes().Tray->Shown());
    ASSERT_FALSE(trayCalls.empty());
    EXPECT_EQ(trayCalls.front(), DWORD(NIM_ADD));
    EXPECT_EQ(Panes().Tray->Tip(), "Pictures");
    EXPECT_EQ(WideToUtf8(Panes().Tray->IconData().szTip), "Pictures");
    EXPECT_EQ(Panes().Tray->PopupMenu(), M().popTray);
    Panes().Tray->SetTag(1);  // the boss key hides the program
    M().popTray->OnPopup(M().popTray);
    EXPECT_TRUE(M().popTray_Restore->Visible());
    EXPECT_FALSE(M().popTray_Sep->Visible());
    Panes().Tray->SetTag(0);
    M().popTray->OnPopup(M().popTray);
    EXPECT_FALSE(M().popTray_Restore->Visible());
}

TEST_F(BrowserFrameTest, RecentStealthFilesGoUnderTheBrowserKeyEvenWithoutAShow) {
    browser = new TfrmBrowser(Application);  // never shown
    Panes().MRU->AddFile("C:\\Drives\\one.vkd");
    EXPECT_EQ(Panes().MRU->MaxFiles(), 9);
    EXPECT_EQ(Panes().MRU->Menu(), M().RecentStealthFiles1);
    CloseAndDestroy();
    EXPECT_EQ(ValueText(RawSection("Browser\\FileHistory"), "File1"), "C:\\Drives\\one.vkd");
    // Not under the key the list would take from the program's title.
    EXPECT_FALSE(KeyPresent("Software\\Glimmora\\FileHistory"));
    OpenBrowser();
    ASSERT_EQ(Panes().MRU->EntryCount(), 1);
    EXPECT_EQ(Panes().MRU->Files()[0], "C:\\Drives\\one.vkd");
}

// A run whose window never shows (a slide show from the command line, a failed start) keeps the
// recent stealth files of earlier runs, with a drive it mounted on top.
TEST_F(BrowserFrameTest, ARunThatNeverShowsTheWindowKeepsTheRecentStealthFiles) {
    const std::string history = RawSection("Browser\\FileHistory");
    SeedString(history, "File1", "C:\\Drives\\one.vkd");
    SeedString(history, "File2", "C:\\Drives\\two.vkd");
    browser = new TfrmBrowser(Application);  // never shown
    Panes().MRU->AddFile("C:\\Drives\\three.vkd");
    CloseAndDestroy();
    EXPECT_EQ(ValueText(history, "File1"), "C:\\Drives\\three.vkd");
    EXPECT_EQ(ValueText(history, "File2"), "C:\\Drives\\one.vkd");
    EXPECT_EQ(ValueText(history, "File3"), "C:\\Drives\\two.vkd");
}

// Waits for a condition without letting the message loop run (at most ten seconds).
bool PumplessWait(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        Sleep(10);
    }
    return done();
}

// Thumbnails on their way when the size changes were made for the old size: they are asked for
// again at the new one, and no picture is marked as one whose thumbnail failed.
TEST_F(BrowserFrameTest, ANewThumbnailSizeWhileThumbnailsLoadMarksNoPictureAsFailed) {
    const TBrowseFolders& f = BrowseFolders();
    OpenBrowser(f.other);
    ASSERT_TRUE(WaitChainIdle());
    metaRequests.clear();
    W().GotoFolder(f.pics);  // pictures this run has not made thumbnails of
    // Pictures' thumbnails are being made at the old size, and one is on its way back to the
    // window (not yet handed to it).
    ASSERT_TRUE(PumpUntil([&] { return !metaRequests.empty(); }));
    MSG msg;
    ASSERT_TRUE(PumplessWait([&] {
        return PeekMessageW(&msg, frmTask->Handle(), WM_TASKCOMPLETE, WM_TASKCOMPLETE, PM_NOREMOVE) != FALSE ||
               !frmTask->Busy();  // all back already: nothing more comes unasked
    }));
    TPreferences copy;
    copy.Assign(*Preferences);
    copy.Browser().SetThumbnailWidth(64);
    copy.Browser().SetThumbnailHeight(48);
    Preferences->Assign(copy);
    ASSERT_TRUE(WaitChainIdle());
    TKVListView& list = *Panes().ListView1;
    int images = 0;
    for (TKVListItem* row : list.ItemList()) {
        IFSItem* fs = row->FSItem();
        const std::string name = Lower(fs->GetName());
        if (!fs->GetCapabilities(fscImage) || name == Lower(f.corrupt) || name == Lower(f.held)) continue;
        ++images;
        TRef<IKVMeta> meta = fs->GetMeta();
        ASSERT_TRUE(meta) << name;
        EXPECT_FALSE(meta->ThumbnailFailed()) << name;
        EXPECT_FALSE(meta->NeedsThumbnail(64, 48)) << name;
    }
    EXPECT_GT(images, 50);
}

// A run whose window never shows never applied the toolbars' settings: it leaves them as they were
// (the toolbars the user hid stay hidden, the captions stay on).
TEST_F(BrowserFrameTest, ARunThatNeverShowsTheWindowKeepsTheToolbarSettings) {
    TBrowserPreferences& b = Preferences->Browser();
    const int bits[] = {bpShowMainToolbar, bpShowFavorites1Toolbar, bpShowFavorites2Toolbar, bpShowFavorites3Toolbar,
                        bpShowImageToolbar, bpShowSorterToolbar, bpShowStatusbar};
    for (int bit : bits) b.SetOption(bit, bit == bpShowFavorites2Toolbar);
    WriteSettingBool("Browser\\", "Show Toolbar Captions", true);
    browser = new TfrmBrowser(Application);  // never shown
    CloseAndDestroy();
    for (int bit : bits) EXPECT_EQ(b.GetOption(bit), bit == bpShowFavorites2Toolbar) << bit;
    EXPECT_TRUE(ReadSettingBool("Browser\\", "Show Toolbar Captions", false));
    // Shown, the window writes what it shows.
    OpenBrowser();
    EXPECT_FALSE(Bars().tbMain->Visible());
    EXPECT_TRUE(W().ToolbarCaptionsShown());
    Run("Show the main toolbar");
    W().HideToolbarCaptions();
    CloseAndDestroy();
    EXPECT_TRUE(b.GetOption(bpShowMainToolbar));
    EXPECT_FALSE(b.GetOption(bpShowStatusbar));
    EXPECT_FALSE(ReadSettingBool("Browser\\", "Show Toolbar Captions", true));
}

// The window made hidden at its normal size and shown maximised puts a toolbar back where it was
// on the wide dock, in a restart that shows the window and in one that does not.
TEST_F(BrowserFrameTest, AToolbarAtTheFarEndOfAMaximisedWindowStaysThereAcrossARestart) {
    openMaximised = true;
    OpenBrowser();
    ASSERT_GT(Bars().dockTop->ClientWidth(), 1000);
    Bars().tbImage->SetDockPos(900);
    Pump();
    ASSERT_EQ(Bars().tbImage->DockPos(), 900);
    CloseAndDestroy();
    browser = new TfrmBrowser(Application);  // never shown
    CloseAndDestroy();
    OpenAsSaved();
    ASSERT_EQ(browser->WindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(Bars().tbImage->DockPos(), 900);
    EXPECT_EQ(Bars().tbImage->Left(), 900);
}

}  // namespace

namespace {

class BrowserFramePreferencesTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        Preferences->General().SetOption(gpEmptyRecycleBinOnExit, false);
        OpenBrowser();
        WaitChainIdle();
    }
    // The preferences dialog's way: a changed copy assigned back calls the listener.
    void ChangeThumbnails(int width, int height) {
        TPreferences copy;
        copy.Assign(*Preferences);
        copy.Browser().SetThumbnailWidth(width);
        copy.Browser().SetThumbnailHeight(height);
        Preferences->Assign(copy);
    }
};

TEST_F(BrowserFramePreferencesTest, NewThumbnailSizeRebindsTheListWithIt) {
    const int items = Panes().ListView1->Items().Count();
    ASSERT_GT(items, 0);
    ChangeThumbnails(64, 48);
    EXPECT_EQ(Panes().ListView1->ThumbnailWidth(), 64);
    EXPECT_EQ(Panes().ListView1->ThumbnailHeight(), 48);
    EXPECT_EQ(Panes().ListView1->Items().Count(), items);
    EXPECT_NE(Panes().ListView1->Folder(), nullptr);
}

TEST_F(BrowserFramePreferencesTest, WhileTheSorterIsOnTheListWaits) {
    Bars().btnSorter->SetDown(true);
    ChangeThumbnails(64, 48);
    EXPECT_NE(Panes().ListView1->ThumbnailWidth(), 64);
    Bars().btnSorter->SetDown(false);
}

}  // namespace
