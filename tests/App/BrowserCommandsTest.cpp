// The main window's command table, sorting and finding over the generated folder: column clicks,
// the Arrange items and their ticks, the one re-sort after metadata changes, Find and Find Next
// with their dialogs, the keys of the menus sent through the message loop, and the commands whose
// work comes later reporting that they are not implemented yet.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "App/BrowserFind.h"
#include "App/FindDialogs.h"
#include "BrowserFixture.h"
#include "FileSys/FSIntf.h"
#include "Platform/Dialogs.h"
#include "Platform/MenuShortCuts.h"
#include "Show/CDToolbar.h"
#include "support/TestSupport.h"

namespace {

// The main window over the generated folder; SetUp waits on WaitChainIdle so the list is filled
// before any test.
class BrowserCommandsTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
    }
    // The modal hook from AnswerFind is cleared before the window goes, so later tests' dialogs
    // get none of these answers.
    void TearDown() override {
        SetModalService({});
        BrowserFixture::TearDown();
    }

    // File names in the list's current order, read from each item's file-system object.
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (TKVListItem* item : Panes().ListView1->ItemList()) names.push_back(item->FSItem()->GetName());
        return names;
    }
    // Null when no item has the caption or the item is not a TKVListItem.
    IFSItem* FS(const std::string& caption) {
        auto* kv = dynamic_cast<TKVListItem*>(Item(caption));
        return kv ? kv->FSItem() : nullptr;
    }
    // Keyword k is bit k % 8 of byte k / 8: keyword 9 sets bit 1 of byte 1, 0x02. The set and
    // description replace the item's record; the last two fields are written empty.
    void Describe(const std::string& caption, const std::string& description, std::initializer_list<int> keywords = {}) {
        TKeywordSet set{};
        for (int k : keywords) set[size_t(k / 8)] |= uint8_t(1u << (k % 8));
        IFSItem* item = FS(caption);
        ASSERT_NE(item, nullptr) << caption;
        TRef<IKVMeta> meta = item->GetMeta();
        ASSERT_TRUE(meta) << caption;
        meta->SetInfo(set, description, "", "");
    }
    // Calls the list's column-click handler directly rather than sending a header click.
    void ClickColumn(int column) { Panes().ListView1->OnColumnClick(Panes().ListView1, Panes().ListView1->Columns()[column]); }
    // Empty when nothing is selected.
    std::string SelectedCaption() {
        TListItem* item = Panes().ListView1->Selected();
        return item ? Panes().ListView1->GetItemText(item, 0) : std::string();
    }
    // The find dialogs answer with this text or these keyword lines; nothing: Cancel.
    void AnswerFind(std::optional<std::string> text, std::vector<int> keywords = {}) {
        // text and keywords are copied into the hook, so it stays valid after AnswerFind returns;
        // an empty string still counts as text, only std::nullopt cancels.
        SetModalService([text, keywords](TForm& form) -> std::optional<int> {
            if (!text) return mrCancel;
            if (auto* find = dynamic_cast<TfrmFind*>(&form)) {
                find->txtFind->SetText(*text);
                return mrOk;
            }
            if (auto* chooser = dynamic_cast<TfrmFindKeyword*>(&form)) {
                // FormShow fills the chooser before any entry is ticked, and its own OK handler
                // sets the result the hook returns.
                chooser->FormShow();
                for (int k : keywords) chooser->cklstKeywords->SetChecked(k, true);
                chooser->btnOkClick();
                return chooser->ModalResult();
            }
            return mrCancel;
        });
    }
    // A key with modifiers held, posted to the list and run by the message loop.
    void PressKey(WORD key, const std::vector<int>& held) {
        // The keyboard state is saved and put back after the pump so the held keys do not leak
        // into later input; a held Alt sends WM_SYSKEYDOWN with bit 29 of lParam, the context code
        // Windows sets while Alt is down.
        BYTE state[256], saved[256];
        GetKeyboardState(state);
        std::copy(std::begin(state), std::end(state), std::begin(saved));
        bool alt = false;
        for (int vk : held) {
            // 0x80 marks a key as pressed in the keyboard state array.
            state[vk] = 0x80;
            alt = alt || vk == VK_MENU;
        }
        SetKeyboardState(state);
        PostMessageW(Panes().ListView1->Handle(), alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? (1 << 29) : 0);
        Pump();
        SetKeyboardState(saved);
    }
    // Menu items follow these buttons' states, so turning them all on lets every item's key and
    // click through.
    void EnableAllButtons(bool on) {
        for (TToolbarButton* b : {Bars().btnViewer, Bars().btnEditor, Bars().btnSlideShow, Bars().btnPrint, Bars().btnSend,
                                  Bars().btnProperties, Bars().btnUndo, Bars().btnDelete, Bars().btnPaste, Bars().btnCopy, Bars().btnCut,
                                  Bars().btnRename})
            b->SetEnabled(on);
    }
};

}  // namespace

// ---- sorting -------------------------------------------------------------------------------

TEST_F(BrowserCommandsTest, ColumnClickedTwiceSortsForwardThenBackwardAndTheNextColumnKeepsTheDirection) {
    // The name order the list loads with, reversed later.
    const std::vector<std::string> byName = Order();
    // Column 1 sorts by file size, ascending on the first click.
    ClickColumn(1);
    EXPECT_EQ(W().SortKey(), 1);
    EXPECT_TRUE(W().SortForward());
    auto sizes = [&] {
        std::vector<uint32_t> v;
        for (TKVListItem* item : Panes().ListView1->ItemList()) v.push_back(item->FSItem()->GetSize());
        return v;
    };
    std::vector<uint32_t> s = sizes();
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    // A second click on the same column turns the direction.
    ClickColumn(1);
    EXPECT_FALSE(W().SortForward());
    s = sizes();
    EXPECT_TRUE(std::is_sorted(s.rbegin(), s.rend()));
    // Another column keeps the backward direction, so the names come out reversed.
    ClickColumn(0);
    EXPECT_EQ(W().SortKey(), 0);
    EXPECT_FALSE(W().SortForward());
    EXPECT_EQ(Order(), std::vector<std::string>(byName.rbegin(), byName.rend()));
}

TEST_F(BrowserCommandsTest, ArrangeItemsSortAndTheMenuTicksKeyAndDirection) {
    // Key 4 orders by (has a record, width, height): false sorts before true, so items without
    // metadata lead.
    M().mnuMain_Arrange_By[4]->Click();
    EXPECT_EQ(W().SortKey(), 4);
    // Without a record first, then by width and height.
    std::vector<std::tuple<bool, int, int>> dims;
    for (TKVListItem* item : Panes().ListView1->ItemList()) {
        TRef<IKVMeta> meta = item->FSItem()->GetMeta();
        dims.emplace_back(bool(meta), meta ? meta->GetImageWidth() : 0, meta ? meta->GetImageHeight() : 0);
    }
    EXPECT_TRUE(std::is_sorted(dims.begin(), dims.end()));
    M().mnuMain_Arrange_Backward->Click();
    EXPECT_FALSE(W().SortForward());
    // Clicking the top item runs the handler that ticks its entries as the menu opens; of the
    // eight keys only 4 is ticked, with Backward.
    M().mnuMain_Arrange->Click();  // the menu opens
    for (int key = 0; key < 8; ++key) EXPECT_EQ(M().mnuMain_Arrange_By[key]->Checked(), key == 4) << key;
    EXPECT_TRUE(M().mnuMain_Arrange_Backward->Checked());
    EXPECT_FALSE(M().mnuMain_Arrange_Forward->Checked());
    // Forward and key 1 both show ticked once the menu opens again.
    M().mnuMain_Arrange_Forward->Click();
    M().mnuMain_Arrange_By[1]->Click();
    M().mnuMain_Arrange->Click();
    EXPECT_TRUE(M().mnuMain_Arrange_By[1]->Checked());
    EXPECT_TRUE(M().mnuMain_Arrange_Forward->Checked());
}

TEST_F(BrowserCommandsTest, MetadataChangesSortAgainOnceFromTheMessageLoop) {
    // Under the description key each Describe changes what the sort reads.
    Run("Arrange by description");
    Describe("img05.png", "cherry");
    Describe("img10.bmp", "apple");
    Describe("img20.bmp", "banana");
    // Not sorted inside the change events: one message asks for it.
    int posted = 0;
    MSG msg;
    // Only the window's resort messages are taken out and run; three changes must have posted
    // exactly one, and running it sorts.
    while (PeekMessageW(&msg, B().Handle(), WM_BROWSER_RESORT, WM_BROWSER_RESORT, PM_REMOVE)) {
        ++posted;
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(posted, 1);
    const std::vector<std::string> order = Order();
    ASSERT_GE(order.size(), 3u);
    // The last three by description: apple, banana, cherry.
    EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
              (std::vector<std::string>{"img10.bmp", "img20.bmp", "img05.png"}));
    // Under a key that reads no metadata nothing is asked for.
    Run("Arrange by size");
    Describe("img05.png", "aardvark");
    EXPECT_FALSE(PeekMessageW(&msg, B().Handle(), WM_BROWSER_RESORT, WM_BROWSER_RESORT, PM_NOREMOVE));
}

// ---- finding -------------------------------------------------------------------------------

TEST_F(BrowserCommandsTest, FindByNameSelectsTheFirstMatchAndFindNextGoesRound) {
    // IMG1 finds img10 despite the case: names match by their beginning and the first match in
    // list order is chosen.
    AnswerFind(std::string("IMG1"));
    M().mnuMain_Find_ByName->Click();
    EXPECT_EQ(SelectedCaption(), "img10.bmp");
    EXPECT_EQ(Panes().ListView1->SelCount(), 1);
    // Find Next walks img11 to img19; the extension follows i % 12: 5 gives .png (img17), 11 gives
    // .jpg (img11), the rest .bmp.
    for (int i = 11; i < 20; ++i) {
        M().mnuMain_Find_Next->Click();
        EXPECT_EQ(SelectedCaption(), "img" + std::to_string(i) + (i % 12 == 5 ? ".png" : i % 12 == 11 ? ".jpg" : ".bmp"));
    }
    // After img19 the next match goes round to img10, with no box.
    M().mnuMain_Find_Next->Click();  // round to the first again
    EXPECT_EQ(SelectedCaption(), "img10.bmp");
    EXPECT_TRUE(Boxes().shown.empty());

    // Nothing found: said so, the selection stays.
    AnswerFind(std::string("nothing"));
    // The pop-up's Find item works as the main menu's; a miss raises one box and keeps img10
    // selected.
    M().popFind_ByName->Click();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "No image with a name beginning with nothing was found.");
    EXPECT_EQ(SelectedCaption(), "img10.bmp");
    // Cancel changes nothing, the stored search included.
    AnswerFind(std::nullopt);
    M().mnuMain_Find_ByName->Click();
    EXPECT_EQ(W().FindKind(), browse::fkName);
    EXPECT_EQ(SelectedCaption(), "img10.bmp");
}

TEST_F(BrowserCommandsTest, FindByKeywordsTakesOneInCommonFindNextTheExactSet) {
    // Keyword sets: img03 {2,7}, img04 {9}, img05 {2}, img07 {1,2}, img08 {1,2,7}; the search is
    // for {1,2}.
    Describe("img03.bmp", "", {2, 7});
    Describe("img04.bmp", "", {9});
    Describe("img05.png", "", {2});
    Describe("img07.bmp", "", {1, 2});
    Describe("img08.bmp", "", {1, 2, 7});
    Run("Arrange by name");
    AnswerFind(std::string(), {1, 2});
    // Find takes the first item sharing any keyword of the set; Find Next then wants exactly
    // {1,2}, passing over img04 and img05.
    M().mnuMain_Find_ByKeyword->Click();
    EXPECT_EQ(W().FindKind(), browse::fkKeywords);
    EXPECT_EQ(SelectedCaption(), "img03.bmp");  // shares keyword 2
    M().mnuMain_Find_Next->Click();
    EXPECT_EQ(SelectedCaption(), "img07.bmp");  // {2} and {1, 2, 7} are not the set
    // No later item has exactly {1,2}; a box says so and img07 stays selected.
    M().mnuMain_Find_Next->Click();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "No image found.");
    EXPECT_EQ(SelectedCaption(), "img07.bmp");
    // With nothing selected Find Next begins at the first item.
    M().mnuMain_Edit_DeselectAll->Click();
    M().mnuMain_Find_Next->Click();
    EXPECT_EQ(SelectedCaption(), "img07.bmp");
    // No image shares the keywords.
    AnswerFind(std::string(), {200});
    M().popFind_ByKeyword->Click();
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_EQ(Boxes().shown[1].text, "No image matching the selected keywords was found.");
}

TEST_F(BrowserCommandsTest, FindByDescriptionIgnoresCaseAndFindNextStopsAtTheEnd) {
    // Matching is case-insensitive anywhere in the description: SEA and seaside both hold sea.
    Describe("img08.bmp", "A day at the SEA");
    Describe("img30.bmp", "seaside");
    Run("Arrange by name");
    AnswerFind(std::string("sea"));
    M().mnuMain_Find_ByDescription->Click();
    EXPECT_EQ(SelectedCaption(), "img08.bmp");
    M().mnuMain_Find_Next->Click();
    EXPECT_EQ(SelectedCaption(), "img30.bmp");
    // Past the last match Find Next reports none instead of going round to img08.
    M().mnuMain_Find_Next->Click();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "No image found.");
    AnswerFind(std::string("mountain"));
    M().popFind_ByDescription->Click();
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_EQ(Boxes().shown[1].text, "No image with mountain in it's description was found.");
}

TEST_F(BrowserCommandsTest, KeywordChooserListsTheNamesAndGivesTheTickedSet) {
    // A chooser with no owner, tried outside any window.
    TfrmFindKeyword chooser(nullptr);
    EXPECT_EQ(chooser.Caption(), "Find Keyword");
    chooser.FormShow();
    // FormShow fills 256 keyword entries.
    EXPECT_EQ(chooser.cklstKeywords->ItemCount(), 256);
    // Entries 0, 9 and 255 land in bytes 0, 1 and 31: 255 is bit 7 of byte 31, 0x80.
    chooser.cklstKeywords->SetChecked(0, true);
    chooser.cklstKeywords->SetChecked(9, true);
    chooser.cklstKeywords->SetChecked(255, true);
    // OK stores the ticked set in Keywords and sets mrOk.
    chooser.btnOkClick();
    EXPECT_EQ(chooser.ModalResult(), mrOk);
    TKeywordSet expected{};
    expected[0] = 0x01;
    expected[1] = 0x02;
    expected[31] = 0x80;
    EXPECT_EQ(chooser.Keywords, expected);
}

// ---- the command table ---------------------------------------------------------------------

TEST_F(BrowserCommandsTest, EveryItemAndButtonOfTheTableRunsSomethingAndEachBelongsToOneCommand) {
    // Each item and button may belong to one command only.
    std::set<TObject*> seen;
    for (const TBrowserTestAccess::TCommandInfo& c : W().Commands()) {
        EXPECT_FALSE(c.items.empty() && c.buttons.empty() && c.keys.empty()) << c.name;  // a key alone is a way in
        for (TMenuItem* item : c.items) {
            ASSERT_NE(item, nullptr) << c.name;
            EXPECT_TRUE(bool(item->OnClick)) << c.name << " " << item->Caption();
            EXPECT_TRUE(seen.insert(item).second) << item->Caption() << " in two commands";
        }
        for (TToolbarButton* button : c.buttons) {
            ASSERT_NE(button, nullptr) << c.name;
            EXPECT_TRUE(bool(button->OnClick)) << c.name;
            EXPECT_TRUE(seen.insert(button).second) << c.name;
        }
        // A row's shortcut is the one shown on its first menu item.
        if (c.shortCut) {
            EXPECT_EQ(MenuItemShortCut(c.items.front()), c.shortCut) << c.name;
        }
    }
}

TEST_F(BrowserCommandsTest, EachKeyReachesItsCommandThroughTheMessageLoop) {
    // Disabled items would ignore their keys, so every button is on before the keys are sent.
    EnableAllButtons(true);
    int keys = 0;
    for (const TBrowserTestAccess::TCommandInfo& c : W().Commands()) {
        if (!c.shortCut) continue;
        ++keys;
        TMenuItem* item = c.items.front();
        // The item records its click instead of running (Exit would close the window).
        TNotifyEvent run = std::move(item->OnClick);
        int clicks = 0;
        item->OnClick = [&](TObject*) { ++clicks; };
        std::vector<int> held;
        if (c.shortCut & scCtrl) held.push_back(VK_CONTROL);
        if (c.shortCut & scAlt) held.push_back(VK_MENU);
        if (c.shortCut & scShift) held.push_back(VK_SHIFT);
        // The key goes with the row's own modifiers held, as set in its shortcut.
        PressKey(WORD(c.shortCut & 0xFF), held);
        EXPECT_EQ(clicks, 1) << c.name << " " << ShortCutToText(c.shortCut);
        item->OnClick = std::move(run);
        EnableAllButtons(true);
    }
    EXPECT_GE(keys, 20);
}

TEST_F(BrowserCommandsTest, AKeyActsOnlyWhenItsItemAndTheMenusAboveItAreEnabled) {
    int prints = 0, settings = 0;
    // Both handlers are replaced by counters.
    M().mnuMain_File_Print->OnClick = [&](TObject*) { ++prints; };
    M().mnuMain_View_SlideShow_Custom_Setting[0]->OnClick = [&](TObject*) { ++settings; };
    // With all buttons off, Print and the slide-show setting, whose menus follow the buttons,
    // ignore their keys; with them on each runs once.
    EnableAllButtons(false);
    PressKey('P', {VK_CONTROL});
    PressKey('1', {VK_CONTROL});  // the Slide Show sub-menu follows btnSlideShow
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(settings, 0);
    EnableAllButtons(true);
    PressKey('P', {VK_CONTROL});
    PressKey('1', {VK_CONTROL});
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(settings, 1);
}

TEST_F(BrowserCommandsTest, CompactDatabaseRunsAtOnceAndSaysNothing) {
    // Any dialog that opens is cancelled.
    AnswerFind(std::nullopt);
    // The database compacts at once; nothing is said.
    W().SetLastStatusMessage("");
    M().mnuMain_File_CompactDatabase->Click();
    EXPECT_EQ(W().LastStatusMessage(), "");
    EXPECT_TRUE(Boxes().shown.empty());
}

// The hidden commands that are not built yet: two say so in the status bar, the security entry
// in a box; none of them is shown in a menu.
TEST_F(BrowserCommandsTest, HiddenCommandsSayTheyAreNotImplemented) {
    // Each row: the item, the status text it must leave, and the box text, or null when no box may
    // show.
    struct {
        TMenuItem* item;
        const char* status;
        const char* box;
    } rows[] = {
        {M().mnuMain_View_Zoom, "{Not Yet Implemented}", nullptr},
        {M().mnuMain_View_Picture, "{Not Yet Implemented}", nullptr},
        {M().mnuMain_View_Security, "", "This feature is not yet implemented."},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.item->Name());
        // Hidden items still run when clicked.
        EXPECT_FALSE(r.item->Visible());
        W().SetLastStatusMessage("");
        Boxes().shown.clear();
        r.item->Click();
        EXPECT_EQ(W().LastStatusMessage(), r.status);
        if (r.box) {
            ASSERT_EQ(Boxes().shown.size(), 1u);
            EXPECT_EQ(Boxes().shown[0].text, r.box);
        } else {
            EXPECT_TRUE(Boxes().shown.empty());
        }
    }
}

// One image selected so the menus have something to act on.
TEST_F(BrowserCommandsTest, CopyToAndMoveToFollowPropertiesInTheImageMenuAndDeleteInThePopUp) {
    SelectOnly("img01.bmp");
    Pump();
    // Delete and Properties are set opposite, so each pass shows which button a menu follows: the
    // Image menu's items track Properties, the pop-up's track Delete.
    for (bool del : {true, false}) {
        Bars().btnDelete->SetEnabled(del);
        Bars().btnProperties->SetEnabled(!del);
        // Opening each menu runs its handler, which sets the items' states.
        M().mnuMain_Image->Click();
        EXPECT_EQ(M().mnuMain_Image_CopyTo->Enabled(), !del);
        EXPECT_EQ(M().mnuMain_Image_MoveTo->Enabled(), !del);
        M().popBrowser->OnPopup(M().popBrowser);
        EXPECT_EQ(M().popBrowser_CopyTo->Enabled(), del);
        EXPECT_EQ(M().popBrowser_MoveTo->Enabled(), del);
    }
}

TEST_F(BrowserCommandsTest, EveryLeafItemAndButtonHasAHandler) {
    // Items that only close their menu, and sub-menus that their drives, files and tracks fill.
    const std::set<TMenuItem*> idle = {M().Dont1, M().Paste1, M().popFileOp_Cancel, M().popListViewDrop_Cancel,
                                       M().RecentStealthFiles1, M().mnuMain_File_UnMount,
                                       B().CDToolbar()->mnuTracks};
    // Gathered first and reported one failure each, so every missing handler is listed.
    std::vector<std::string> missing;
    // Sub-menus are walked down; a leaf without OnClick counts unless it is a separator or in the
    // idle set.
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* item) {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* child = item->Items(i);
            if (child->Count() > 0)
                walk(child);
            else if (child->Caption() != "-" && !child->OnClick && !idle.count(child))
                missing.push_back(child->Name() + " " + child->Caption());
        }
    };
    // Every component of the window is visited, covering menus and toolbar buttons; a button with
    // a drop-down menu needs no click handler.
    for (int i = 0; i < B().ComponentCount(); ++i) {
        TComponent* c = B().Components(i);
        if (auto* menu = dynamic_cast<TMenu*>(c)) walk(menu->Items());
        if (auto* b = dynamic_cast<TToolbarButton*>(c))
            if (!b->OnClick && !b->DropdownMenu()) missing.push_back(b->Name());
    }
    for (const std::string& m : missing) ADD_FAILURE() << m;
}

TEST_F(BrowserCommandsTest, AFolderChangeForgetsTheSearch) {
    AnswerFind(std::string("img2"));
    M().mnuMain_Find_ByName->Click();
    EXPECT_EQ(SelectedCaption(), "img20.bmp");
    // Reloading the list forgets the name search.
    W().RefreshFileList();
    EXPECT_EQ(W().FindKind(), browse::fkNone);
    // With no search stored, Find Next leaves the selection on img30 and raises no box.
    B().SelectItemByName("img30.bmp");
    M().mnuMain_Find_Next->Click();
    EXPECT_EQ(SelectedCaption(), "img30.bmp");
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST_F(BrowserCommandsTest, FindDialogsAsTheyShow) {
    // The two dialogs as they show (saved beside the test program for a look).
    TfrmFind find(nullptr);
    find.txtFind->SetText("img1");
    find.Show();
    Pump();
    EXPECT_TRUE(SaveWindowBitmap(find.Handle(), "find-dialog.bmp"));
    EXPECT_EQ(CutOffControls(find.Handle()), std::vector<std::string>{});
    find.Hide();
    TfrmFindKeyword chooser(nullptr);
    chooser.Show();
    chooser.cklstKeywords->SetChecked(2, true);
    Pump();
    EXPECT_GE(chooser.cklstKeywords->ItemCount(), 1);
    EXPECT_TRUE(SaveWindowBitmap(chooser.Handle(), "find-keyword-dialog.bmp"));
    EXPECT_EQ(CutOffControls(chooser.Handle()), std::vector<std::string>{});
    // The chooser keeps its width and never gets lower than 100 pixels.
    const int width = chooser.Width();
    // A resize 200 pixels wider and 20 high is asked for; the chooser keeps its width and stays at
    // least 100 high.
    SetWindowPos(chooser.Handle(), nullptr, 0, 0, width + 200, 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(chooser.Width(), width);
    EXPECT_GE(chooser.Height(), 100);
}
