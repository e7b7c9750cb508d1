// Selecting in the main window's list: the preview follows one selected image (and only while it
// is still the one), the status bar counts, the sorter toolbar's image steps, and opening items.
#include <gtest/gtest.h>

#include "App/AppGlobals.h"
#include "App/BrowserState.h"
#include "Engine/TaskForm.h"
#include "BrowserFixture.h"
#include "FileSys/FSIntf.h"
#include "Imaging/KVImage.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

// The search is linear, and an unknown name throws. A misspelt fixture name therefore fails the
// test instead of comparing with a blank entry.
const TFixtureImage& FixtureImage(const std::string& name) {
    for (const TFixtureImage& image : BrowseFolders().images)
        if (image.name == name) return image;
    throw Exception("no such fixture image " + name);
}

// A real click on an item: the button-up is queued first, for the control's drag detection.
void ClickItem(TListView& list, TListItem* item) {
    // The click lands at the centre of the item's icon rectangle, which lies inside the client
    // area once the item has been made visible.
    const RECT r = item->DisplayRect(LVIR_ICON);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The button-up is posted and so waits in the queue. The synchronous button-down that follows
    // can then find the release while it handles the press.
    PostMessageW(list.Handle(), WM_LBUTTONUP, 0, at);
    SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
}

std::string SelectedName(TfrmBrowser& b) {
    TListItem* item = TBrowserTestAccess::Panes(b).ListView1->Selected();
    return item ? TBrowserTestAccess::Panes(b).ListView1->GetItemText(item, 0) : std::string();
}

}  // namespace

class BrowserBrowseSelectionTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
    }
};

TEST_F(BrowserBrowseSelectionTest, ClickedImageShowsInThePreviewAndTheCounts) {
    ASSERT_TRUE(Panes().KVPreview1->Visible());
    TListItem* item = Item("img07.bmp");
    ASSERT_NE(item, nullptr);
    // Scrolling the item into view keeps the click's coordinates inside the list's client area.
    item->MakeVisible(false);
    ClickItem(*Panes().ListView1, item);
    const TFixtureImage& image = FixtureImage("img07.bmp");
    ASSERT_TRUE(PumpUntil([&] {
        TKVImage* shown = Panes().KVPreview1->Image();
        return shown && shown->Width() == image.width && shown->Height() == image.height;
    }, 20000)) << "the preview shows the clicked image";
    ASSERT_TRUE(WaitChainIdle());
    EXPECT_EQ(Panes().ListView1->SelCount(), 1);
    const int count = Panes().ListView1->Items().Count();
    // The expected text is built with the same ItemCountsText call: the item count, the total
    // size, 1 selected and the item's own size. The prefix and infix checks below also catch a
    // format mistake that both sides would share.
    const std::string expected =
        browse::ItemCountsText(count, Panes().ListView1->TotalSize(), 1, static_cast<TKVListItem*>(item)->FSItem()->GetSize());
    EXPECT_EQ(Panel(0), expected);
    EXPECT_EQ(Panel(0).rfind(IntToStr(count) + " Items (", 0), 0u) << Panel(0);
    EXPECT_NE(Panel(0).find("), 1 Selected ("), std::string::npos) << Panel(0);
    EXPECT_EQ(Panel(1), "img07.bmp");
}

TEST_F(BrowserBrowseSelectionTest, TwoSelectedEmptyThePreviewAndALateResultStaysAway) {
    const std::string first = "img10.bmp", second = "img11.jpg";
    SelectOnly(first);
    // The selection message by hand: the image request goes out now, its result comes later.
    SendMessageW(B().Handle(), WM_BROWSER_SELECTIONCHANGED, 0, 0);
    Item(second)->SetSelected(true);
    SendMessageW(B().Handle(), WM_BROWSER_SELECTIONCHANGED, 0, 0);
    EXPECT_EQ(Panes().KVPreview1->Image(), nullptr);
    ASSERT_TRUE(WaitChainIdle());
    int asked = 0;
    // Request paths are matched by file name, ignoring case, and the counts for the first file are
    // summed.
    for (const auto& [path, n] : imageRequests)
        if (CompareText(ExtractFileName(path), first) == 0) asked += n;
    EXPECT_EQ(asked, 1) << "the first image was loaded";
    EXPECT_EQ(Panes().KVPreview1->Image(), nullptr) << "and dropped: two items are selected";
    EXPECT_EQ(Panel(1), "");
}

TEST_F(BrowserBrowseSelectionTest, NextOnTheLastImageWrapsToTheFirst) {
    // The held file is the last item of the list, so Next must wrap to img00.bmp. First, Last and
    // Previous are then checked from known positions.
    SelectOnly(BrowseFolders().held);  // the last item of the list
    Bars().btnNext->Click();
    EXPECT_EQ(SelectedName(B()), "img00.bmp");
    Bars().btnNext->Click();
    EXPECT_EQ(SelectedName(B()), "img01.bmp");
    Bars().btnPrevious->Click();
    EXPECT_EQ(SelectedName(B()), "img00.bmp");
    Bars().btnLast->Click();
    EXPECT_EQ(SelectedName(B()), BrowseFolders().held);
    Bars().btnFirst->Click();
    EXPECT_EQ(SelectedName(B()), "img00.bmp");
    EXPECT_EQ(Panes().ListView1->SelCount(), 1);
}

TEST_F(BrowserBrowseSelectionTest, PreviousWithNothingSelectedSelectsTheLastImage) {
    // With no item selected, Previous starts from the end of the list.
    for (int i = 0; i < Panes().ListView1->Items().Count(); ++i) Panes().ListView1->Items()[i]->SetSelected(false);
    Bars().btnPrevious->Click();
    EXPECT_EQ(SelectedName(B()), BrowseFolders().held);
}

TEST_F(BrowserBrowseSelectionTest, ZoomItemTicksAndKeypadMinusStopsAboveZero) {
    // This is the 150% item of popPreview. After the submenu opens, only index 5 of its eight
    // items is expected to be checked.
    M().zoomItems[2][5]->Click();  // "150%" of popPreview
    EXPECT_EQ(Panes().KVPreview1->Zoom(), 1.5L);
    M().popPreview_Zoom->Click();  // the sub-menu opens
    for (int i = 0; i < 8; ++i) EXPECT_EQ(M().zoomItems[2][i]->Checked(), i == 5) << i;

    // From 0.1, a plain minus step would reach 0, which is not above zero, so the zoom stays at
    // 0.1. A plain plus gives RoundZoom(0.2).
    Panes().KVPreview1->SetZoom(0.1L);
    SendMessageW(Panes().ListView1->Handle(), WM_KEYDOWN, VK_SUBTRACT, 0);
    EXPECT_EQ(Panes().KVPreview1->Zoom(), 0.1L) << "0 is not above 0";
    SendMessageW(Panes().ListView1->Handle(), WM_KEYDOWN, VK_ADD, 0);
    EXPECT_EQ(Panes().KVPreview1->Zoom(), browse::RoundZoom(0.2L));
}

TEST_F(BrowserBrowseSelectionTest, ShortcutDoubleClickOnlySaysSo) {
    std::vector<unsigned> beeps;
    // The beep service is replaced with a recorder and restored right after the key press. Later
    // tests then get the original back.
    TBeepService old = SetBeepService([&](unsigned type) { beeps.push_back(type); });
    SelectOnly("shortcut.lnk");
    SendMessageW(Panes().ListView1->Handle(), WM_KEYDOWN, VK_RETURN, 0);  // Enter acts as a double-click
    SetBeepService(old);
    EXPECT_EQ(Panel(3), "Executing Shortcuts is not supported.");
    EXPECT_EQ(beeps, std::vector<unsigned>{MB_ICONASTERISK});
    EXPECT_EQ(W().LastStatusMessage(), "Executing Shortcuts is not supported.");
}

TEST_F(BrowserBrowseSelectionTest, DoubleClickOnAFolderGoesThere) {
    SelectOnly("sub");
    const RECT r = Item("sub")->DisplayRect(LVIR_ICON);
    SendMessageW(Panes().ListView1->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON,
                 MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    // The count is taken after the double-click because the load itself only happens when the
    // folder timer fires.
    const int loads = FolderLoads();
    ASSERT_TRUE(PumpUntil([&] { return FolderTimerRunning(); }, 5000)) << "the tree reported the change";
    FireFolderTimer();
    EXPECT_EQ(FolderLoads(), loads + 1);
    EXPECT_NE(Item("inside1.bmp"), nullptr);
    ASSERT_TRUE(WaitChainIdle());
}

// There is no SetUp here, so each test opens its own folder.
class BrowserBrowseNoImagesTest : public BrowserFixture {};

TEST_F(BrowserBrowseNoImagesTest, PreviousInAListWithoutImagesEnds) {
    OpenBrowser(BrowseFolders().plain);
    ASSERT_TRUE(WaitChainIdle());
    ASSERT_NE(Item("a.txt"), nullptr);
    for (TToolbarButton* b : {Bars().btnFirst, Bars().btnLast, Bars().btnNext, Bars().btnPrevious})
        EXPECT_FALSE(b->Enabled()) << "no image to step to";
    EXPECT_TRUE(Bars().btnSlideShow->Enabled());
    SelectOnly("b.txt");
    // The result is the same with and without a prior selection: SelCount stays 0.
    Bars().btnPrevious->Click();  // returns: one pass over the list, no image found
    EXPECT_EQ(Panes().ListView1->SelCount(), 0);
    Bars().btnPrevious->Click();  // nothing selected: from the last item
    EXPECT_EQ(Panes().ListView1->SelCount(), 0);
    // The five styles are tried in turn. Each one must end its single pass over the list without
    // selecting anything.
    for (int style = 0; style < 5; ++style) {
        W().SetListViewStyle(style);
        SelectOnly("c.txt");
        Bars().btnPrevious->Click();
        EXPECT_EQ(Panes().ListView1->SelCount(), 0) << "style " << style;
    }
}

TEST_F(BrowserBrowseSelectionTest, AFolderWithoutImagesClearsWhatTheLastOneShowed) {
    // The preview must first hold an image. Clearing it after the change of folder then proves the
    // new folder emptied it.
    ASSERT_TRUE(PumpUntil([&] { return Panes().KVPreview1->Image() != nullptr; }, 20000)) << "the first image shows";
    W().SelectTreePath(BrowseFolders().plain);
    ASSERT_TRUE(PumpUntil([&] { return FolderTimerRunning(); }, 5000));
    ASSERT_TRUE(FireFolderTimer());
    Pump();
    EXPECT_EQ(Panel(0).rfind("4 Items (", 0), 0u) << Panel(0);
    EXPECT_NE(Panel(0).find("0 Selected (0K)"), std::string::npos) << Panel(0);
    EXPECT_EQ(Panes().KVPreview1->Image(), nullptr);
    EXPECT_FALSE(Bars().btnViewer->Enabled());
}

TEST_F(BrowserBrowseSelectionTest, ARefusedPreviewRequestDoesNotHoldTheChain) {
    // The task window does not know the window for a moment: the request is refused.
    frmTask->SetSlotKey(2, nullptr);
    // The exception list is cleared first, so the check below counts only this refusal.
    BarrierExceptions().clear();
    SelectOnly("img20.bmp");
    Pump();
    EXPECT_FALSE(BarrierExceptions().empty()) << "the refusal is reported";
    frmTask->SetSlotKey(2, &mainWindowRequester);
    // A different image is selected once the slot is restored. Its showing proves that a new
    // request went out after the refused one.
    SelectOnly("img21.bmp");
    ASSERT_TRUE(PumpUntil([&] {
        TKVImage* shown = Panes().KVPreview1->Image();
        return shown && shown->Width() == FixtureImage("img21.bmp").width &&
               shown->Height() == FixtureImage("img21.bmp").height;
    }, 20000)) << "the next request goes out";
}

// The list selects whole rows: in Details a click on a row's size or date selects that row.
TEST_F(BrowserBrowseSelectionTest, InDetailsAClickOnAnyCellOfARowSelectsIt) {
    W().SetListViewStyle(3);  // Details
    Pump();
    TListView& list = *Panes().ListView1;
    // Full-row selection is the list style the click below relies on.
    EXPECT_TRUE(SendMessageW(list.Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
    TListItem* item = Item("img07.bmp");
    ASSERT_NE(item, nullptr);
    item->MakeVisible(false);
    for (int column : {1, 3}) {
        SCOPED_TRACE(column);
        // Deselecting first makes a SelCount of 1 prove that the click itself selected the row.
        M().mnuMain_Edit_DeselectAll->Click();
        RECT cell{};
        // For LVM_GETSUBITEMRECT, the rectangle carries the subitem index in top and the part
        // wanted in left on input. Columns 1 and 3 are the size and date cells.
        cell.top = column;
        cell.left = LVIR_LABEL;
        ASSERT_TRUE(SendMessageW(list.Handle(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(item->Index()), reinterpret_cast<LPARAM>(&cell)));
        const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        PostMessageW(list.Handle(), WM_LBUTTONUP, 0, at);
        SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        Pump();
        EXPECT_EQ(SelectedName(B()), "img07.bmp");
        EXPECT_EQ(list.SelCount(), 1);
    }
}
