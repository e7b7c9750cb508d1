// The main window's menus: the keys of the menu bar, the hidden test menu, and the menus that
// take their items' states from the toolbar buttons when they open.
#include <gtest/gtest.h>

#include <windows.h>

#include "App/Browser.h"
#include "App/BrowserFixture.h"
#include "Components/TBButton.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Platform/MenuShortCuts.h"
#include "support/TestSupport.h"

namespace {

// Each test opens the main window through the shared fixture, with emptying the recycle bin on
// exit switched off first, so that a test that closes the window cannot empty the machine's
// recycle bin.
class BrowserFrameMenusTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        // This is set before OpenBrowser so the option is already off when the window is created;
        // ExitClosesTheWindow closes it.
        Preferences->General().SetOption(gpEmptyRecycleBinOnExit, false);
        OpenBrowser();
    }
};

// Each key is looked up in the main menu by its shortcut alone, so a key that is missing or moved
// to another item fails with the expected caption shown.
TEST_F(BrowserFrameMenusTest, MenuBarKeys) {
    struct Case {
        TShortCut key;
        const char* caption;
    };
    const Case cases[] = {
        {ShortCut('X', scAlt), "E&xit"},
        {ShortCut('F', scCtrl), "By Name..."},
        {ShortCut(VK_F3), "Find &Next"},
        {ShortCut('Z', scCtrl), "&Undo"},
        {ShortCut('X', scCtrl), "Cu&t"},
        {ShortCut('C', scCtrl), "&Copy"},
        {ShortCut('V', scCtrl), "&Paste"},
        {ShortCut('P', scCtrl), "&Print..."},
        {ShortCut(VK_F5), "&Refresh"},
        {ShortCut('A', scCtrl), "&Select All"},
        {ShortCut(VK_F1), "&Contents and Index..."},
        {ShortCut(VK_F12), "Boss"},
        {ShortCut('N', scCtrl), "&Original Size"},
        {ShortCut('H', scCtrl), "&Shrink To Fit"},
        {ShortCut('E', scCtrl), "&Enlarge To Fit"},
        {ShortCut('L', scCtrl), "Fi&ll"},
        {ShortCut('T', scCtrl), "Best &Fit"},
        {ShortCut('1', scCtrl), "Setting &1"},
        {ShortCut('9', scCtrl), "Setting &9"},
        {ShortCut('0', scCtrl), "Setting 1&0"},
    };
    for (const Case& c : cases) {
        TMenuItem* item = FindShortCutItem(M().mnuMain, c.key);
        ASSERT_NE(item, nullptr) << c.caption;
        EXPECT_EQ(item->Caption(), c.caption);
    }
    // The boss item is hidden, yet the lookup above still finds F12 on it, so the key works
    // without the item showing.
    EXPECT_FALSE(M().mnuMain_File_Boss->Visible());
    // Index 9 is the tenth custom setting; its tag is one above its index, which matches Ctrl+0
    // going to "Setting 1&0".
    EXPECT_EQ(M().mnuMain_View_SlideShow_Custom_Setting[9]->Tag(), 10);
}

// The test menu sits right after Help at the top level of the main menu and is hidden; neither it
// nor any of its items has a shortcut, so no key reaches it.
TEST_F(BrowserFrameMenusTest, TestMenuIsHiddenAndHasNoKeys) {
    EXPECT_FALSE(M().Testing1->Visible());
    EXPECT_EQ(M().Testing1->Caption(), "Test&ing");
    EXPECT_EQ(M().Testing1->Parent(), M().mnuMain->Items());
    EXPECT_EQ(M().Testing1->MenuIndex(), M().mnuMain_Help->MenuIndex() + 1);
    const char* captions[] = {"Don't touch these!", "-", "Read", "Write", "Test &Exception...", "-", "Cut", "Copy",
                              "Paste", "Look at CCP state", "LoadStealth - Improperly Closed",
                              "LoadStealth - Old Version", "LoadStealth - Corrupt", "-", "Edit Stealth"};
    // Asserting the count first keeps the loop below from reading past the fifteen entries of
    // captions.
    ASSERT_EQ(M().Testing1->Count(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(M().Testing1->Items(i)->Caption(), captions[i]);
        EXPECT_EQ(MenuItemShortCut(M().Testing1->Items(i)), 0);
    }
    EXPECT_EQ(MenuItemShortCut(M().Testing1), 0);
}

TEST_F(BrowserFrameMenusTest, TestMenuPasteFollowsTheCutCopyActionAndCutCopyFollowDelete) {
    // Paste is expected to be enabled for any nonzero action. Cut and Copy follow the Delete
    // button: btnCut is always set opposite to btnDelete, so an item that followed btnCut would
    // fail.
    for (uint8_t action : {0, 1, 2}) {
        W().SetCutCopyAction(action);
        for (bool deletable : {false, true}) {
            Bars().btnDelete->SetEnabled(deletable);
            Bars().btnCut->SetEnabled(!deletable);
            // Clicking the top-level item stands for opening it, which is when the items take
            // their states.
            M().Testing1->Click();  // the menu opens
            EXPECT_EQ(M().Paste1->Enabled(), action != 0);
            EXPECT_EQ(M().Cut1->Enabled(), deletable);
            EXPECT_EQ(M().Copy1->Enabled(), deletable);
        }
    }
    // This resets the action so later tests start with nothing waiting to paste.
    W().SetCutCopyAction(0);
}

// The box shows the action's name, a space and a CR, then each path followed by CRLF; action 0
// with no paths gives "None \r".
TEST_F(BrowserFrameMenusTest, LookAtStateListsTheActionAndThePaths) {
    Boxes().shown.clear();
    M().Lookatstate1->Click();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "None \r");
    W().SetCutCopyAction(1);
    W().CutCopyList().Add("C:\\a.jpg");
    W().CutCopyList().Add("C:\\b.jpg");
    M().Lookatstate1->Click();
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_EQ(Boxes().shown[1].text, "Cut \rC:\\a.jpg\r\nC:\\b.jpg\r\n");
    W().SetCutCopyAction(0);
}

// ParseColumnOrder reads comma-separated indexes for a given column count. Empty text gives the
// identity order, a non-number or empty field gives 0, fields past the count are dropped and
// missing ones are 0; "3,x,1" with 4 columns gives 3, 0, 1, 0.
TEST(BrowserColumnOrder, StoredTextGivesTheOrder) {
    struct Case {
        const char* stored;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3}},
        {"2,0,1,3", {2, 0, 1, 3}},
        {"3,x,1", {3, 0, 1, 0}},
        {"1,,2", {1, 0, 2, 0}},
        {"0,1,2,3,4,5", {0, 1, 2, 3}},
        {"3,2,", {3, 2, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColumnOrder(c.stored, 4), c.order) << c.stored;
}

// Several items share a button: Properties drives File Properties, Copy To and Move To; Send
// drives Send and Group Rename; Editor drives View Viewer and Set Wallpaper. Running all on and
// then all off catches an item given a fixed value instead of its button's state.
TEST_F(BrowserFrameMenusTest, ImageMenuTakesItsStatesFromTheButtonsWhenItOpens) {
    struct Row {
        TToolbarButton* button;
        TMenuItem* item;
    };
    const Row rows[] = {
        {Bars().btnPrint, M().mnuMain_File_Print},        {Bars().btnSend, M().mnuMain_Image_Send},
        {Bars().btnProperties, M().mnuMain_File_Properties}, {Bars().btnProperties, M().mnuMain_Image_CopyTo},
        {Bars().btnProperties, M().mnuMain_Image_MoveTo}, {Bars().btnDelete, M().mnuMain_Edit_Delete},
        {Bars().btnRename, M().mnuMain_Edit_Rename},      {Bars().btnSend, M().mnuMain_Edit_GroupRename},
        {Bars().btnEditor, M().mnuMain_View_Viewer},      {Bars().btnViewer, M().mnuMain_Image_View},
        {Bars().btnUndo, M().mnuMain_Edit_Undo},          {Bars().btnCut, M().mnuMain_Edit_Cut},
        {Bars().btnCopy, M().mnuMain_Edit_Copy},          {Bars().btnPaste, M().mnuMain_Edit_Paste},
        {Bars().btnSlideShow, M().mnuMain_View_SlideShow_Default}, {Bars().btnEditor, M().mnuMain_Edit_SetWallpaper},
    };
    for (bool on : {true, false}) {
        for (const Row& r : rows) r.button->SetEnabled(on);
        M().mnuMain_Image->Click();
        for (const Row& r : rows) EXPECT_EQ(r.item->Enabled(), on) << r.item->Caption();
    }
    // The Sorter item's tick is read from the button's Down state each time the menu opens.
    Bars().btnSorter->SetDown(true);
    M().mnuMain_Image->Click();
    EXPECT_TRUE(M().mnuMain_Image_Sorter->Checked());
    Bars().btnSorter->SetDown(false);
    M().mnuMain_Image->Click();
    EXPECT_FALSE(M().mnuMain_Image_Sorter->Checked());
}

// The File menu's Edit item follows the Viewer button, and the slide-show item follows the
// slide-show button.
TEST_F(BrowserFrameMenusTest, FileMenuOnOpening) {
    Bars().btnViewer->SetEnabled(false);
    Bars().btnSlideShow->SetEnabled(true);
    M().mnuMain_File->Click();
    EXPECT_FALSE(M().mnuMain_File_Edit->Enabled());
    EXPECT_TRUE(M().mnuMain_View_SlideShow->Enabled());
    EXPECT_FALSE(M().mnuMain_File_UnMount->Enabled());  // no stealth drive open
    EXPECT_EQ(M().mnuMain_File_DisplayPreview->Checked(), Panes().KVPreview1->Visible());
}

TEST_F(BrowserFrameMenusTest, ListPopupWithNothingSelectedDisablesItemCommandsOnly) {
    // Selected is read again after each unselect, and the loop ends when nothing is selected.
    for (TListItem* item = Panes().ListView1->Selected(); item; item = Panes().ListView1->Selected()) item->SetSelected(false);
    Bars().btnCut->SetEnabled(true);
    Bars().btnCopy->SetEnabled(true);
    Bars().btnPaste->SetEnabled(true);
    // Cut enabled and Copy disabled, against buttons that are both enabled, shows that OnPopup
    // leaves these two untouched rather than copying the buttons.
    M().popBrowser_Cut->SetEnabled(true);
    M().popBrowser_Copy->SetEnabled(false);
    // The handler is called directly with the menu as sender, so its items take their states
    // without the menu appearing.
    M().popBrowser->OnPopup(M().popBrowser);
    for (TMenuItem* item : {M().popBrowser_ViewImage, M().popBrowser_Viewer, M().popBrowser_Print, M().popBrowser_Properties,
                            M().popBrowser_Rename, M().popBrowser_Delete, M().popBrowser_Send, M().popBrowser_CopyTo,
                            M().popBrowser_MoveTo, M().popBrowser_CopyToClipboard, M().popBrowser_ClipboardSep})
        EXPECT_FALSE(item->Enabled()) << item->Caption();
    // Cut, Copy and Paste are left as they were.
    EXPECT_TRUE(M().popBrowser_Cut->Enabled());
    EXPECT_FALSE(M().popBrowser_Copy->Enabled());
}

TEST_F(BrowserFrameMenusTest, ListPopupWithASelectionFollowsTheButtons) {
    // This waits until the folder's items are in the list, so that there is a first row to select.
    WaitChainIdle();
    ASSERT_GT(Panes().ListView1->Items().Count(), 0);
    Panes().ListView1->Items()[0]->SetSelected(true);
    Bars().btnDelete->SetEnabled(true);
    Bars().btnProperties->SetEnabled(false);
    Bars().btnCopy->SetEnabled(false);
    Bars().btnSorter->SetDown(false);
    M().popBrowser->OnPopup(M().popBrowser);
    EXPECT_TRUE(M().popBrowser_Delete->Enabled());
    EXPECT_TRUE(M().popBrowser_CopyTo->Enabled());  // by Delete, not Properties
    EXPECT_TRUE(M().popBrowser_MoveTo->Enabled());
    EXPECT_FALSE(M().popBrowser_Properties->Enabled());
    EXPECT_FALSE(M().popBrowser_Copy->Enabled());
    // Copy To Clipboard is enabled with a selection even while btnCopy is off.
    EXPECT_TRUE(M().popBrowser_CopyToClipboard->Enabled());
    EXPECT_TRUE(M().popBrowser_FileList->Visible());
    EXPECT_TRUE(M().popBrowser_NewFolderSep->Visible());
}

TEST_F(BrowserFrameMenusTest, HelpPopupNamesItsWhatIsItem) {
    M().popHelp->OnPopup(M().popHelp);
    EXPECT_EQ(M().popHelp_WhatIs->Caption(), "&What Is Glimmora...");
}

TEST_F(BrowserFrameMenusTest, ExitClosesTheWindow) {
    // With confirmation off, Close raises no question box; Pump lets the queued close run before
    // visibility is checked.
    Preferences->General().SetOption(gpConfirmExit, false);
    M().mnuMain_File_Exit->Click();
    Pump();
    EXPECT_FALSE(browser->Visible());
}

}  // namespace

namespace {

// TypeFilterFromOptions maps show-type option bits to category bits 0 to 14: the defaults give all
// fifteen (0x7FFF), JPG gives 10, GIF 6 and Other 14.
TEST(BrowserTypeFilter, CategoriesComeFromTheirOptionBits) {
    EXPECT_EQ(TypeFilterFromOptions(TBrowserPreferences::kDefaultOptions), 0x7FFF);
    EXPECT_EQ(TypeFilterFromOptions(0), 0);
    EXPECT_EQ(TypeFilterFromOptions(1u << bpShowJpg), 1u << 10);
    EXPECT_EQ(TypeFilterFromOptions(1u << bpShowGIF), 1u << 6);
    EXPECT_EQ(TypeFilterFromOptions(1u << bpShowOther), 1u << 14);
    // "bpShowTIFF" and "bpShowJpeg" stand for no category.
    EXPECT_EQ(TypeFilterFromOptions((1u << bpShowTIFF) | (1u << bpShowJpeg)), 0);
}

// Written back with filter 0, the Other, TIFF and Jpeg bits and the low nine bits (0x1FF) pass
// through unchanged. Filter 0x7FFF on empty options gives exactly the fourteen listed bits, with
// 17 and 23 not among them.
TEST(BrowserTypeFilter, WritingBackLeavesTheNonImageBitAndTheUnusedOnes) {
    const uint32_t kept = (1u << bpShowOther) | (1u << bpShowTIFF) | (1u << bpShowJpeg) | 0x1FF;
    EXPECT_EQ(OptionsWithTypeFilter(kept, 0), kept);
    uint32_t categories = 0;
    for (int bit : {11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 24, 25, 26}) categories |= 1u << bit;
    EXPECT_EQ(OptionsWithTypeFilter(0, 0x7FFF), categories);
}

// Opening Show Types ticks the items; clicking category 10 (JPG) writes bpShowJpg and filters the
// list at once, and clicking it again brings back the earlier count.
TEST_F(BrowserFrameMenusTest, ShowItemFlipsItsCategoryAndWritesItsOptionAtOnce) {
    M().mnuMain_ShowTypes->Click();
    EXPECT_TRUE(M().mnuMain_ShowTypes_Category[10]->Checked());
    const int before = Panes().ListView1->Items().Count();
    M().mnuMain_ShowTypes_Category[10]->Click();  // JPG off
    EXPECT_FALSE(Preferences->Browser().GetOption(bpShowJpg));
    EXPECT_FALSE(Panes().ListView1->TypeFilter() & (1u << 10));
    M().mnuMain_ShowTypes->Click();
    EXPECT_FALSE(M().mnuMain_ShowTypes_Category[10]->Checked());
    EXPECT_LT(Panes().ListView1->Items().Count(), before);
    M().mnuMain_ShowTypes_Category[10]->Click();
    EXPECT_TRUE(Preferences->Browser().GetOption(bpShowJpg));
    EXPECT_EQ(Panes().ListView1->Items().Count(), before);
}

}  // namespace

namespace {

// The status bar is made visible first so that it has a screen rectangle to point into.
TEST_F(BrowserFrameMenusTest, RightClickedControlsPopTheirMenus) {
    Panes().sbBrowser->SetVisible(true);
    struct Row {
        TWinControl* control;
        TPopupMenu* menu;
    };
    const Row rows[] = {{Panes().ListView1, M().popBrowser}, {Panes().TreeView1, M().popDirectory}, {Panes().sbBrowser, M().popStatusBar}};
    for (const Row& r : rows) {
        // The point is five pixels inside the control's top-left corner, in screen coordinates,
        // which is how WM_CONTEXTMENU carries it.
        RECT rc{};
        GetWindowRect(r.control->Handle(), &rc);
        // This is armed before each message, so that ClosedPopupMenu below names the menu that
        // this control popped.
        CloseNextPopupMenu();
        SendMessageW(r.control->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(r.control->Handle()),
                     MAKELPARAM(rc.left + 5, rc.top + 5));
        Pump();
        EXPECT_EQ(ClosedPopupMenu(), r.menu) << r.control->Name();
    }
}

}  // namespace
