// The main window's view styles, the sorter layout, the preview pane's switches and panning, the
// keys with modifiers, and the folder tree's rules.
#include <gtest/gtest.h>

#include "App/BrowserState.h"
#include "App/SettingRoutines.h"
#include "BrowserFixture.h"
#include "Components/TBButton.h"
#include "FileSys/FSIntf.h"
#include "Engine/Preferences.h"
#include "Imaging/KVImage.h"
#include "support/TestSupport.h"

namespace {

std::string SelectedName(TfrmBrowser& b) {
    TListItem* item = TBrowserTestAccess::Panes(b).ListView1->Selected();
    return item ? TBrowserTestAccess::Panes(b).ListView1->GetItemText(item, 0) : std::string();
}

// A key press with modifiers held, as the window's key preview sees it.
void PressKey(HWND wnd, WORD key, std::initializer_list<int> held) {
    // PressKey copies the keyboard state, marks each held virtual key as down by setting its high
    // bit (0x80), sends the key synchronously and then puts the saved state back. Modifier checks
    // made while the message is handled see the held keys, and later tests start with no modifiers
    // held.
    BYTE state[256];
    GetKeyboardState(state);
    BYTE saved[256];
    std::copy(std::begin(state), std::end(state), std::begin(saved));
    for (int vk : held) state[vk] = 0x80;
    SetKeyboardState(state);
    // This must be SendMessageW, not PostMessageW. A posted key would be handled after the state
    // has already been restored, so the modifiers would read as up.
    SendMessageW(wnd, WM_KEYDOWN, key, 0);
    SetKeyboardState(saved);
}

}  // namespace

class BrowserBrowseLayoutTest : public BrowserFixture {
protected:
    // Waiting until the chain is idle means no thumbnail or preview load from opening the window
    // is still running. A late load could otherwise change the preview or the selection in the
    // middle of a test.
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
    }
};

TEST_F(BrowserBrowseLayoutTest, ViewsButtonStepsThroughTheStylesAndTicksTheMenus) {
    // Starting from stored style 0 makes the cycle predictable. Each click stores (i + 1) % 5, so
    // the fourth click stores 4 (Thumbnails) and the fifth wraps back to 0 (Large Icons).
    W().SetListViewStyle(0);
    const char* expected[] = {"Small Icons", "List", "Details", "Thumbnails", "Large Icons"};
    const TKVViewStyle styles[] = {TKVViewStyle::vsSmallIcon, TKVViewStyle::vsList, TKVViewStyle::vsReport,
                                   TKVViewStyle::vsThumbnail, TKVViewStyle::vsIcon};
    for (int i = 0; i < 5; ++i) {
        Bars().tbViews->Click();
        EXPECT_EQ(Bars().tbViews->Caption(), expected[i]);
        EXPECT_EQ(Panes().ListView1->KVViewStyle(), styles[i]);
        EXPECT_EQ(Preferences->Browser().ListviewView(), (i + 1) % 5);
    }
    M().popViews_Details->Click();
    // The ticks are read only after the File List menu's own click. That click is the point at
    // which the test expects them to match the current style.
    M().mnuMain_FileList->Click();  // the File List menu opens
    EXPECT_TRUE(M().mnuMain_FileList_Details->Checked());
    EXPECT_FALSE(M().mnuMain_FileList_Thumbnails->Checked());
    EXPECT_TRUE(M().popViews_Details->Checked());
}

TEST_F(BrowserBrowseLayoutTest, SorterPutsThePreviewInTheListsPlaceAndPagesThroughImages) {
    // Style 4 is Thumbnails, as the cycle in the test above stores it. The sorter shows the list
    // as Details, but the stored 4 must survive so that switching the sorter off brings the
    // thumbnails back.
    W().SetListViewStyle(4);
    SelectOnly("img04.bmp");
    Pump();
    Bars().btnSorter->Click();
    ASSERT_TRUE(W().PreviewOnly());
    EXPECT_FALSE(Panes().ListView1->Visible());
    EXPECT_EQ(Panes().KVPreview1->Parent(), Panes().pnlFileList);
    EXPECT_TRUE(Panes().KVPreview1->Visible());
    EXPECT_FALSE(Bars().btnPreview->Enabled());
    EXPECT_FALSE(Bars().tbViews->Enabled());
    EXPECT_FALSE(M().mnuMain_FileList->Enabled());
    EXPECT_EQ(Panes().ListView1->KVViewStyle(), TKVViewStyle::vsReport);
    EXPECT_EQ(Preferences->Browser().ListviewView(), 4) << "the stored style stays";

    // In the sorter, the paging keys sent to the window move the selection through the images.
    // From img04.bmp, Next gives img05.png and Prior goes back; End gives the held file, which is
    // the list's last item, and Home gives img00.bmp.
    SendMessageW(B().Handle(), WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(SelectedName(B()), "img05.png");
    SendMessageW(B().Handle(), WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(SelectedName(B()), "img04.bmp");
    SendMessageW(B().Handle(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SelectedName(B()), BrowseFolders().held);
    SendMessageW(B().Handle(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(SelectedName(B()), "img00.bmp");
    // The preview follows the selection there too.
    ASSERT_TRUE(PumpUntil([&] {
        TKVImage* shown = Panes().KVPreview1->Image();
        return shown && shown->Width() == BrowseFolders().images[0].width;
    }, 20000));
    // The test forces a synchronous repaint of every child before the capture. This makes the
    // saved bitmap and the cut-off check see the sorter layout as it is now.
    RedrawWindow(B().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SaveWindowBitmap(B().Handle(), "browser-sorter.bmp");
    EXPECT_EQ(CutOffControls(B().Handle()), std::vector<std::string>{});

    // The second click undoes each change: the preview goes back to pnlOnlyPreview, and the list
    // takes the stored style 4 again as vsThumbnail.
    Bars().btnSorter->Click();
    EXPECT_FALSE(W().PreviewOnly());
    EXPECT_TRUE(Panes().ListView1->Visible());
    EXPECT_EQ(Panes().KVPreview1->Parent(), Panes().pnlOnlyPreview);
    EXPECT_EQ(Panes().ListView1->KVViewStyle(), TKVViewStyle::vsThumbnail);
    EXPECT_TRUE(Bars().btnPreview->Enabled());
    // Paging started preview loads. Waiting lets them finish before teardown.
    ASSERT_TRUE(WaitChainIdle());
}

TEST_F(BrowserBrowseLayoutTest, PreviewButtonHidesAndShowsThePane) {
    ASSERT_TRUE(Panes().KVPreview1->Visible());
    Bars().btnPreview->Click();
    EXPECT_FALSE(Panes().KVPreview1->Visible());
    EXPECT_FALSE(Panes().pnlOnlyPreview->Visible());
    // The preview button is expected to change the stored bpShowPreview option as well as the
    // pane's visibility.
    EXPECT_FALSE(Preferences->Browser().GetOption(bpShowPreview));
    SelectOnly("img02.bmp");
    Pump();
    M().mnuMain_File_DisplayPreview->Click();
    EXPECT_TRUE(Panes().KVPreview1->Visible());
    EXPECT_TRUE(Preferences->Browser().GetOption(bpShowPreview));
    // A smaller Top means the splitter is laid out above the pane that was shown again.
    EXPECT_LT(Panes().splHoriz->Top(), Panes().pnlOnlyPreview->Top()) << "the splitter sits above the pane";
    ASSERT_TRUE(PumpUntil([&] { return Panes().KVPreview1->Image() != nullptr; }, 20000))
        << "switched on with one image selected, the preview loads it";
}

// The preferences dialog turning the preview on is the preview switched on too: the button goes
// down with it, and the preview shows the image selected now, not one of an earlier selection.
TEST_F(BrowserBrowseLayoutTest, PreviewSwitchedOnByThePreferencesShowsTheSelectedImage) {
    // The lambda identifies the shown image by its width and height against the fixture entry with
    // that name. It is false when nothing is shown or when no fixture image has that name.
    auto shows = [&](const char* name) {
        for (const TFixtureImage& image : BrowseFolders().images)
            if (image.name == name) {
                const TKVImage* shown = Panes().KVPreview1->Image();
                return shown && shown->Width() == image.width && shown->Height() == image.height;
            }
        return false;
    };
    SelectOnly("img01.bmp");
    ASSERT_TRUE(PumpUntil([&] { return shows("img01.bmp"); }, 20000));
    // The preview is hidden while img01 is shown, and img03 is selected while it stays hidden. A
    // preview that kept its earlier image would therefore fail the check for img03.
    Bars().btnPreview->Click();
    ASSERT_FALSE(Panes().KVPreview1->Visible());
    SelectOnly("img03.bmp");
    Pump();
    // Setting the option and applying it stands in for the preferences dialog. The button's Down
    // state must follow in both directions, with no click on the button itself.
    Preferences->Browser().SetOption(bpShowPreview, true);
    B().ApplyPreferencesFromDialog("", false);
    EXPECT_TRUE(Panes().KVPreview1->Visible());
    EXPECT_TRUE(Bars().btnPreview->Down());
    EXPECT_TRUE(PumpUntil([&] { return shows("img03.bmp"); }, 20000));
    // Off again from the dialog: the button follows.
    Preferences->Browser().SetOption(bpShowPreview, false);
    B().ApplyPreferencesFromDialog("", false);
    EXPECT_FALSE(Panes().KVPreview1->Visible());
    EXPECT_FALSE(Bars().btnPreview->Down());
    ASSERT_TRUE(WaitChainIdle());
}

TEST_F(BrowserBrowseLayoutTest, StyleAndQualityItems) {
    // The menus share their ticks. After the first style item of the popBrowser set is clicked,
    // the first item of styleItems[0] is expected to show as checked once its menu opens.
    M().styleItems[1][0]->Click();  // "&Original Size" of popBrowser
    EXPECT_EQ(Panes().KVPreview1->Stretch(), 1);
    EXPECT_EQ(Preferences->Browser().PreviewScaling(), 1);
    // Low maps to the preview quality pqNone and to the stored value 0.
    M().qualityItems[0][0]->Click();  // "&Low"
    EXPECT_EQ(Panes().KVPreview1->Quality(), pqNone);
    EXPECT_EQ(Preferences->Browser().PreviewQuality(), 0);
    M().mnuMain_Image_Quality->Click();
    EXPECT_TRUE(M().qualityItems[0][0]->Checked());
    EXPECT_FALSE(M().qualityItems[0][2]->Checked());
    M().mnuMain_Image_DisplayStyle->Click();
    EXPECT_TRUE(M().styleItems[0][0]->Checked());
}

TEST_F(BrowserBrowseLayoutTest, KeypadZoomStepsByModifierAndThePanCursorFollows) {
    SelectOnly("img01.bmp");
    ASSERT_TRUE(PumpUntil([&] { return Panes().KVPreview1->Image() != nullptr; }, 20000));
    // Every load the selection started is over, so no later preview result resets the zoom.
    ASSERT_TRUE(WaitChainIdle());
    // Worked steps from zoom 1.0: Ctrl with plus gives 1.01, and Shift with minus then gives
    // 1.008. Ctrl and Shift held together give no step. Each expectation goes through
    // browse::RoundZoom, the same rounding the zoom value is compared with.
    Panes().KVPreview1->SetZoom(1.0L);
    const HWND list = Panes().ListView1->Handle();
    PressKey(list, VK_ADD, {VK_CONTROL});
    EXPECT_EQ(Panes().KVPreview1->Zoom(), browse::RoundZoom(1.01L));
    PressKey(list, VK_SUBTRACT, {VK_SHIFT});
    EXPECT_EQ(Panes().KVPreview1->Zoom(), browse::RoundZoom(1.008L));
    PressKey(list, VK_ADD, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(Panes().KVPreview1->Zoom(), browse::RoundZoom(1.008L)) << "no step for Ctrl+Shift";
    // At 3.0 plus one plain step, the image is expected to be larger than the pane. CanPan is then
    // true and the cursor is the pan cursor.
    Panes().KVPreview1->SetZoom(3.0L);
    PressKey(list, VK_ADD, {});
    ASSERT_TRUE(Panes().KVPreview1->CanPan());
    EXPECT_EQ(Panes().KVPreview1->Cursor(), 102) << "the Pan cursor over a preview that can pan";
    // This item is the 25% zoom, at which the preview is expected to stop panning. The cursor is
    // only checked after a mouse move, where it is expected to be updated.
    M().zoomItems[0][0]->Click();  // 25%
    POINT p{10, 10};
    // Moving over a preview that no longer pans gives the default cursor back.
    SendMessageW(Panes().KVPreview1->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(Panes().KVPreview1->Cursor(), crDefault);
}

TEST_F(BrowserBrowseLayoutTest, SlideShowKeysSetTheLayout) {
    const HWND list = Panes().ListView1->Handle();
    // Traced values: Ctrl+M gives layout 4 and Ctrl+S then gives 0. After "Current Layout" is
    // written as 2, Ctrl+M gives 2. Ctrl+S after SetPaneLayout(3) also gives 2.
    PressKey(list, 'M', {VK_CONTROL});
    EXPECT_EQ(Preferences->SlideShowSet(0).PaneLayout(), 4);
    PressKey(list, 'S', {VK_CONTROL});
    EXPECT_EQ(Preferences->SlideShowSet(0).PaneLayout(), 0);
    WriteSettingInt("SlideShow\\", "Current Layout", 2);
    PressKey(list, 'M', {VK_CONTROL});
    EXPECT_EQ(Preferences->SlideShowSet(0).PaneLayout(), 2);
    Preferences->SlideShowSet(0).SetPaneLayout(3);
    PressKey(list, 'S', {VK_CONTROL});
    EXPECT_EQ(Preferences->SlideShowSet(0).PaneLayout(), 2);
    PressKey(list, 'S', {});
    EXPECT_EQ(Preferences->SlideShowSet(0).PaneLayout(), 2) << "a plain S is the list's";
}

TEST_F(BrowserBrowseLayoutTest, TreeRulesForRootsAndFolders) {
    TTreeNode* node = Panes().TreeView1->Selected();
    ASSERT_NE(node, nullptr);
    bool allow = true;
    // OnEditing is called directly with allow set to true. The handler is expected to leave it
    // true for a disk folder.
    Panes().TreeView1->OnEditing(Panes().TreeView1, node, allow);
    EXPECT_TRUE(allow) << "a disk folder can be renamed";
    TTreeNode* root = node;
    while (root->Parent()) root = root->Parent();
    // allow is still true from the call above, so a false result can only come from the handler
    // refusing the root node.
    Panes().TreeView1->OnEditing(Panes().TreeView1, root, allow);
    EXPECT_FALSE(allow) << "a root never";
    M().mnuMain_Folder->Click();  // the Folder menu opens
    EXPECT_TRUE(M().mnuMain_Folder_Delete->Enabled());
    EXPECT_TRUE(M().mnuMain_Folder_Rename->Enabled());
    EXPECT_FALSE(M().mnuMain_Folder_Properties->Enabled());
    // Collapse All keeps the selected folder open one level.
    M().mnuMain_Folder_CollapseAll->Click();
    ASSERT_NE(Panes().TreeView1->Selected(), nullptr);
    // After Collapse All, the selected node must still be expanded, unless it has no children to
    // show.
    EXPECT_TRUE(Panes().TreeView1->Selected()->Expanded() || !Panes().TreeView1->Selected()->HasChildren());
    // Backspace in the list goes to the parent folder.
    W().SelectTreePath(BrowseFolders().sub);
    Pump();
    WORD key = VK_BACK;
    // The handler is called directly with VK_BACK. The folder paths are compared in lower case.
    Panes().ListView1->OnKeyDown(Panes().ListView1, key, 0);
    EXPECT_EQ(Lower(B().CurrentFolderPath()), Lower(BrowseFolders().pics));
}

TEST_F(BrowserBrowseLayoutTest, LeftButtonPansAZoomedPreviewUnderCapture) {
    SelectOnly("img01.bmp");
    ASSERT_TRUE(PumpUntil([&] { return Panes().KVPreview1->Image() != nullptr; }, 20000));
    // Every load the selection started is over, so no later preview result resets the zoom.
    ASSERT_TRUE(WaitChainIdle());
    // Zoom 12 gives a pan offset of at least (10, 5), which the asserts below check. This keeps a
    // drag of (-10, -5) from being clamped at zero.
    Panes().KVPreview1->SetZoom(12.0L);
    ASSERT_TRUE(Panes().KVPreview1->CanPan());
    const TPreviewPoint before = Panes().KVPreview1->Layout().pan;
    ASSERT_GE(before.x, 10);
    ASSERT_GE(before.y, 5);
    const HWND preview = Panes().KVPreview1->Handle();
    // The button-down must take the mouse capture. The move from (50,50) to (40,45) then shifts
    // the pan by exactly the pointer's change: x − 10, y − 5.
    SendMessageW(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    EXPECT_EQ(GetCapture(), preview);
    SendMessageW(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 45));
    const TPreviewPoint after = Panes().KVPreview1->Layout().pan;
    EXPECT_EQ(after.x, before.x - 10);
    EXPECT_EQ(after.y, before.y - 5);
    // Without the left button nothing pans; releasing it gives the capture back.
    SendMessageW(preview, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(Panes().KVPreview1->Layout().pan.x, after.x);
    SendMessageW(preview, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    EXPECT_NE(GetCapture(), preview);
}
