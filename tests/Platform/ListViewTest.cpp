// The list view on a real SysListView32: texts asked for by the control, item objects freed with
// their rows, states, hit tests, sorting behind the barrier, update brackets, editing, custom draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "Platform/ListView.h"
#include "support/DibSurface.h"
#include "support/TestSupport.h"

namespace {

// An item that counts its frees, bound to a name the view asks for.
struct CountedItem : TListItem {
    // The destructor bumps a counter owned by the fixture, which shows exactly when the view frees
    // an item. That counter must outlive every item.
    CountedItem(TListView& v, std::string n, int* frees) : TListItem(v), name(std::move(n)), frees_(frees) {}
    ~CountedItem() override { ++*frees_; }
    std::string name;
    int* frees_;
};

struct NamedListView : TListView {
    using TListView::TListView;
    // Texts are built on demand from the item's name: sub-item 0 gives the name, and any other n
    // gives name#n, so "alpha" gives "alpha#1" for column 1. The static_cast assumes every item in
    // the view is a CountedItem.
    std::string GetItemText(TListItem* item, int subItem) override {
        auto* c = static_cast<CountedItem*>(item);
        return subItem == 0 ? c->name : c->name + "#" + std::to_string(subItem);
    }
};

// LVM_GETITEMTEXTW makes the control ask the view for the text. The zeroed buffer yields an empty
// string if nothing is written.
std::string RowText(HWND wnd, int row, int sub) {
    wchar_t buf[256] = {};
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 256;
    SendMessageW(wnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    return WideToUtf8(buf);
}

struct ListViewTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm(400, 300);
    NamedListView* view = nullptr;
    int frees = 0;

    void SetUp() override {
        // The exception record is shared across tests, so it is cleared first and each test counts
        // only its own failures.
        BarrierExceptions().clear();
        view = new NamedListView(form.get());
        view->SetParent(form.get());
        view->SetBounds(0, 0, 400, 300);
        // Report style with two columns lets sub-item 1 and the row rectangles be queried. Showing
        // the form creates the window before any test step.
        view->SetViewStyle(TViewStyle::vsReport);
        view->Columns().Add()->SetCaption("Name");
        view->Columns().Add()->SetCaption("Size");
        form->Show();
    }
    TListItem* Add(const std::string& name) {
        // Insert takes ownership of the item and returns it as a raw pointer. The view frees it
        // with its row.
        return view->Items().Insert(std::make_unique<CountedItem>(*view, name, &frees));
    }
    // The texts are read back from the window, so the result shows the control's own row order.
    std::vector<std::string> Order() {
        std::vector<std::string> r;
        for (int i = 0; i < view->Items().Count(); ++i) r.push_back(RowText(view->Handle(), i, 0));
        return r;
    }
};

TEST_F(ListViewTest, TextsComeFromTheViewWhenTheControlAsks) {
    auto* a = static_cast<CountedItem*>(Add("alpha"));
    EXPECT_EQ(RowText(view->Handle(), 0, 0), "alpha");
    EXPECT_EQ(RowText(view->Handle(), 0, 1), "alpha#1");
    // Nothing is told of the rename, so the new text showing up proves the control keeps no copy
    // and asks again each time.
    a->name = "beta";  // the object changed; the control shows it on the next ask
    EXPECT_EQ(RowText(view->Handle(), 0, 0), "beta");
    EXPECT_EQ(view->Items().Item(0), a);
    EXPECT_EQ(a->Index(), 0);
    EXPECT_THROW(view->Items().Item(1), EListError);
}

TEST_F(ListViewTest, ColumnsMadeBeforeTheWindowArriveWithIt) {
    // Width, caption and alignment are set while no window exists. Reading them from the control
    // after Handle() shows they are applied when the window is created.
    TListView plain(nullptr);
    plain.SetParent(form.get());
    plain.SetViewStyle(TViewStyle::vsReport);
    auto* c = plain.Columns().Add();
    c->SetCaption("Modified");
    c->SetWidth(123);
    c->SetAlignment(taRightJustify);
    HWND wnd = plain.Handle();
    EXPECT_EQ(SendMessageW(wnd, LVM_GETCOLUMNWIDTH, 0, 0), 123);
    wchar_t buf[64] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = buf;
    col.cchTextMax = 64;
    SendMessageW(wnd, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    EXPECT_EQ(WideToUtf8(buf), "Modified");
    // Only the alignment bits are compared, because fmt can carry other flags.
    EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    plain.SetParent(nullptr);
}

TEST_F(ListViewTest, ColumnWidthsHoldInEveryViewStyle) {
    // The width message is taken in the report view only (Windows documents it so; Wine refuses
    // it in the icon views), yet a list shown as icons must keep and report its columns' widths.
    TListView plain(nullptr);
    plain.SetParent(form.get());
    plain.SetViewStyle(TViewStyle::vsIcon);
    for (int w : {200, 77}) plain.Columns().Add()->SetWidth(w);
    // The window is created in icon style. The widths read back and the later 123 reaching the
    // report view show the column objects keep their widths and apply them when the style changes.
    plain.HandleNeeded();
    EXPECT_EQ(plain.Columns()[0]->Width(), 200);
    EXPECT_EQ(plain.Columns()[1]->Width(), 77);
    plain.Columns()[1]->SetWidth(123);
    EXPECT_EQ(plain.Columns()[1]->Width(), 123);
    plain.SetViewStyle(TViewStyle::vsReport);
    EXPECT_EQ(SendMessageW(plain.Handle(), LVM_GETCOLUMNWIDTH, 1, 0), 123);
    plain.SetParent(nullptr);
}

TEST_F(ListViewTest, AutoSizedColumnFollowsItsWidestText) {
    Add("a");
    auto* wide = static_cast<CountedItem*>(Add("a much much longer name than the first"));
    (void)wide;
    // A fixed width of 20 is kept as given. Turning on AutoSize then widens the column past 100 to
    // fit the long name.
    view->Columns()[0]->SetWidth(20);
    EXPECT_EQ(view->Columns()[0]->Width(), 20);
    view->Columns()[0]->SetAutoSize(true);
    EXPECT_GT(view->Columns()[0]->Width(), 100);
}

TEST_F(ListViewTest, ItemObjectsAreFreedWithTheirRowsAfterTheDeletionNotice) {
    std::vector<std::string> announced;
    // The handler runs before the item is freed, so at each notice the free count is one less than
    // the number of notices so far.
    view->OnDeletion = [&](TObject*, TListItem* item) {
        announced.push_back(static_cast<CountedItem*>(item)->name);
        EXPECT_EQ(frees, static_cast<int>(announced.size()) - 1);  // not yet freed
    };
    Add("a");
    Add("b");
    Add("c");
    view->Items().Item(1)->Delete();
    EXPECT_EQ(announced, (std::vector<std::string>{"b"}));
    EXPECT_EQ(frees, 1);
    // Clear frees the two items left (a and c), bringing the count to 3.
    view->Items().Clear();
    EXPECT_EQ(frees, 3);
    EXPECT_EQ(view->Items().Count(), 0);
    Add("d");
    Add("e");
    // Destroying the form destroys the view, which frees d and e, bringing the count to 5.
    form.reset();  // the form goes with the view and its rows
    EXPECT_EQ(frees, 5);
}

TEST_F(ListViewTest, AFailingDeletionHandlerStillFreesTheItem) {
    // The throw is caught at the barrier and recorded once, yet the item is still freed.
    view->OnDeletion = [](TObject*, TListItem*) { throw Exception("handler failed"); };
    Add("a");
    view->Items().Delete(0);
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(BarrierExceptions().size(), 1u);
}

TEST_F(ListViewTest, StatesSelectionAndSearch) {
    // Multi-select is needed for two items to be selected at once below.
    view->SetMultiSelect(true);
    for (auto n : {"a", "b", "c", "d"}) Add(n);
    auto& items = view->Items();
    struct Case {
        TItemState state;
        UINT lvis;
    } cases[] = {{isCut, LVIS_CUT}, {isDropHilited, LVIS_DROPHILITED}, {isFocused, LVIS_FOCUSED}, {isSelected, LVIS_SELECTED}};
    // Each state is set on item 2 alone. It must show in the control's LVIS bits and must not leak
    // to item 1, then be cleared before the next state.
    for (const auto& c : cases) {
        items[2]->SetState(c.state, true);
        EXPECT_TRUE(items[2]->GetState(c.state)) << int(c.state);
        EXPECT_EQ(SendMessageW(view->Handle(), LVM_GETITEMSTATE, 2, c.lvis) & c.lvis, c.lvis);
        EXPECT_FALSE(items[1]->GetState(c.state));
        items[2]->SetState(c.state, false);
        EXPECT_FALSE(items[2]->GetState(c.state));
    }
    EXPECT_EQ(view->SelCount(), 0);
    EXPECT_EQ(view->Selected(), nullptr);
    items[1]->SetSelected(true);
    items[3]->SetSelected(true);
    EXPECT_EQ(view->SelCount(), 2);
    // Selected returns the first selected item, here item 1, not the most recent one.
    EXPECT_EQ(view->Selected(), items[1]);
    // Searching all items for the selected state from item 1 finds item 3. From item 3 there is
    // none left, and a zero mask just finds the next row below.
    EXPECT_EQ(view->GetNextItem(items[1], TSearchDirection::sdAll, ItemStateBit(isSelected)), items[3]);
    EXPECT_EQ(view->GetNextItem(items[3], TSearchDirection::sdAll, ItemStateBit(isSelected)), nullptr);
    EXPECT_EQ(view->GetNextItem(items[0], TSearchDirection::sdBelow, 0), items[1]);
    // 0x1F covers the five state bits, so all of them map to LVIS flags and back unchanged.
    EXPECT_EQ(LvisToItemStates(ItemStatesToLvis(0x1F)), 0x1F);
}

TEST_F(ListViewTest, GetItemAtFindsTheRowUnderAPoint) {
    Add("a");
    Add("b");
    RECT r = view->Items()[1]->DisplayRect(LVIR_LABEL);
    ASSERT_GT(r.bottom, r.top);
    EXPECT_EQ(view->GetItemAt(r.left + 2, (r.top + r.bottom) / 2), view->Items()[1]);
    // y = 290 is near the bottom of the 300-high view, well below the two rows, so no item is hit.
    EXPECT_EQ(view->GetItemAt(r.left + 2, 290), nullptr);
}

TEST_F(ListViewTest, SortingUsesTheCompareCallbackAndSurvivesItsFailure) {
    for (auto n : {"delta", "alpha", "charlie", "bravo"}) Add(n);
    // With no OnCompare, AlphaSort orders rows by their text.
    EXPECT_TRUE(view->AlphaSort());
    EXPECT_EQ(Order(), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
    auto reverse = [](TListItem* a, TListItem* b, LPARAM data) {
        EXPECT_EQ(data, 42);
        return -static_cast<CountedItem*>(a)->name.compare(static_cast<CountedItem*>(b)->name);
    };
    // The 42 is handed unchanged to every compare call. Negating the string comparison gives the
    // reverse order.
    EXPECT_TRUE(view->CustomSort(reverse, 42));
    EXPECT_EQ(Order(), (std::vector<std::string>{"delta", "charlie", "bravo", "alpha"}));
    view->OnCompare = [](TListItem* a, TListItem* b, LPARAM) {
        return static_cast<int>(static_cast<CountedItem*>(a)->name.size()) - static_cast<int>(static_cast<CountedItem*>(b)->name.size());
    };
    // Once OnCompare is set, AlphaSort uses it, here by name length. Charlie has seven letters and
    // the other names have five.
    view->AlphaSort();
    EXPECT_EQ(Order().front(), "delta");  // 5 letters; bravo and alpha too, charlie last
    EXPECT_EQ(Order().back(), "charlie");
    // The throwing comparison is caught at the barrier and recorded, and the sort leaves all four
    // rows in place.
    view->CustomSort([](TListItem*, TListItem*, LPARAM) -> int { throw Exception("compare failed"); });
    EXPECT_FALSE(BarrierExceptions().empty());
    EXPECT_EQ(view->Items().Count(), 4);
}

// An item knows its row after every move of the rows: a sort, a row inserted before it, a row
// deleted before it.
TEST_F(ListViewTest, IndexFollowsTheRowThroughSortsInsertsAndDeletes) {
    std::vector<TListItem*> items;
    for (auto n : {"delta", "alpha", "charlie", "bravo"}) items.push_back(Add(n));
    // True only when each tracked item's Index leads straight back to that same item.
    auto rowsRight = [&] {
        for (TListItem* item : items)
            if (view->Items().Item(item->Index()) != item) return false;
        return true;
    };
    ASSERT_TRUE(rowsRight());
    EXPECT_TRUE(view->AlphaSort());
    EXPECT_EQ(items[1]->Index(), 0);
    // After sorting, alpha (items[1]) holds row 0 and delta (items[0]) holds row 3.
    EXPECT_EQ(items[0]->Index(), 3);
    EXPECT_TRUE(rowsRight());
    items.push_back(view->Items().Insert(std::make_unique<CountedItem>(*view, "first", &frees), 0));
    EXPECT_EQ(items[1]->Index(), 1);
    EXPECT_TRUE(rowsRight());
    items[1]->Delete();
    // Alpha leaves both the view and the vector. The rows become first, bravo, charlie, delta, so
    // bravo (now items[2]) is at row 1.
    items.erase(items.begin() + 1);
    EXPECT_EQ(items[2]->Index(), 1) << "bravo moved up";
    EXPECT_TRUE(rowsRight());
}

TEST_F(ListViewTest, UpdateBracketsNestAndAnUnbalancedEndIsIgnored) {
    auto& items = view->Items();
    // EndUpdate with no bracket open must leave the count at 0 rather than going negative.
    items.EndUpdate();  // nothing open
    EXPECT_EQ(items.UpdateCount(), 0);
    {
        TListUpdateGuard outer(items);
        TListUpdateGuard inner(items);
        EXPECT_EQ(items.UpdateCount(), 2);
    }
    EXPECT_EQ(items.UpdateCount(), 0);
    // After the outermost end the control draws again.
    int painted = 0;
    Add("a");
    view->OnCustomDrawItem = [&](TObject*, TListItem*, NMLVCUSTOMDRAW&, bool&) { ++painted; };
    // The custom-draw handler firing during a printed paint shows that drawing resumed once the
    // count returned to 0.
    DibSurface::PrintedClient(view->Handle());
    EXPECT_GT(painted, 0);
}

TEST_F(ListViewTest, ViewStylesAndOptionsReachTheWindow) {
    struct Case {
        TViewStyle style;
        DWORD bits;
    } cases[] = {{TViewStyle::vsIcon, LVS_ICON}, {TViewStyle::vsSmallIcon, LVS_SMALLICON}, {TViewStyle::vsList, LVS_LIST}, {TViewStyle::vsReport, LVS_REPORT}};
    for (const auto& c : cases) {
        view->SetViewStyle(c.style);
        // Only the view-type bits of the window style are compared, so other style bits do not
        // disturb the check.
        EXPECT_EQ(GetWindowLongW(view->Handle(), GWL_STYLE) & LVS_TYPEMASK, static_cast<LONG>(c.bits));
    }
    view->SetHotTrack(true);
    EXPECT_TRUE(SendMessageW(view->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_TRACKSELECT);
    view->SetHotTrack(false);
    EXPECT_FALSE(SendMessageW(view->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_TRACKSELECT);
    // Read-only is carried by the absence of LVS_EDITLABELS, and turning it off restores the bit.
    view->SetReadOnly(true);
    EXPECT_FALSE(GetWindowLongW(view->Handle(), GWL_STYLE) & LVS_EDITLABELS);
    view->SetReadOnly(false);
    EXPECT_TRUE(GetWindowLongW(view->Handle(), GWL_STYLE) & LVS_EDITLABELS);
}

TEST_F(ListViewTest, LabelEditingAsksAndReportsTheNewText) {
    auto* item = Add("old");
    bool asked = false;
    std::string edited;
    view->OnEditing = [&](TObject*, TListItem* i, bool& allow) {
        asked = true;
        EXPECT_EQ(i, item);
        (void)allow;
    };
    view->OnEdited = [&](TObject*, TListItem*, std::string& text) { edited = text; };
    view->SetFocus();
    // EditCaption must first raise OnEditing, which leaves allow untouched and so lets editing
    // start.
    item->EditCaption();
    ASSERT_TRUE(asked);
    auto edit = reinterpret_cast<HWND>(SendMessageW(view->Handle(), LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"new");
    // Enter is sent both as a key-down and as a character. Pump then processes what the commit
    // posts, so OnEdited has run and the caption is updated before the checks.
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(edit, WM_CHAR, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(edited, "new");
    EXPECT_EQ(item->Caption(), "new");

    // A refusal keeps the edit box away; read-only views never start one.
    view->OnEditing = [](TObject*, TListItem*, bool& allow) { allow = false; };
    item->EditCaption();
    EXPECT_FALSE(view->IsEditing());
}

TEST_F(ListViewTest, ItemPrePaintReachesTheControlObject) {
    Add("a");
    Add("b");
    std::vector<std::string> painted;
    view->OnCustomDrawItem = [&](TObject*, TListItem* item, NMLVCUSTOMDRAW& cd, bool&) {
        EXPECT_EQ(cd.nmcd.dwDrawStage, static_cast<DWORD>(CDDS_ITEMPREPAINT));
        painted.push_back(static_cast<CountedItem*>(item)->name);
    };
    // The client area is printed so the control runs its custom-draw cycle. Each item's pre-paint
    // stage must reach OnCompare's sibling handler, OnCustomDrawItem, with the matching item
    // object.
    DibSurface::PrintedClient(view->Handle());
    EXPECT_NE(std::find(painted.begin(), painted.end(), "a"), painted.end());
    EXPECT_NE(std::find(painted.begin(), painted.end(), "b"), painted.end());
}

TEST_F(ListViewTest, InsertAndChangeNoticesNameTheItem) {
    std::vector<TListItem*> inserted, changed;
    view->OnInsert = [&](TObject*, TListItem* i) { inserted.push_back(i); };
    view->OnSelectItem = [&](TObject*, TListItem* i, bool on) {
        if (on) changed.push_back(i);
    };
    auto* a = Add("a");
    EXPECT_EQ(inserted, (std::vector<TListItem*>{a}));
    // Selecting in code still raises OnSelectItem with on = true for that item.
    a->SetSelected(true);
    EXPECT_EQ(changed, (std::vector<TListItem*>{a}));
}

}  // namespace

namespace {

TEST_F(ListViewTest, OwnerDrawnRowsPaintThroughTheHandlerOrTheirCaption) {
    TListView drawn(nullptr);
    drawn.SetParent(form.get());
    drawn.SetBounds(0, 0, 300, 200);
    drawn.SetViewStyle(TViewStyle::vsReport);
    // The owner-draw flag must reach the window as LVS_OWNERDRAWFIXED, so that each row is drawn
    // through the view's draw-item handling.
    drawn.SetOwnerDraw(true);
    drawn.Columns().Add()->SetWidth(200);
    drawn.Items().Add()->SetCaption("first");
    drawn.Items().Add()->SetCaption("second");
    EXPECT_TRUE(GetWindowLongW(drawn.Handle(), GWL_STYLE) & LVS_OWNERDRAWFIXED);
    std::vector<std::string> painted;
    drawn.OnDrawItem = [&](TObject*, TListItem* item, const DRAWITEMSTRUCT& dis) {
        EXPECT_EQ(dis.CtlType, static_cast<UINT>(ODT_LISTVIEW));
        painted.push_back(item->Caption());
    };
    DibSurface::PrintedClient(drawn.Handle());
    EXPECT_EQ(painted, (std::vector<std::string>{"first", "second"}));
    // Without a handler the row is filled and its caption written.
    drawn.OnDrawItem = nullptr;
    DibSurface shot = DibSurface::PrintedClient(drawn.Handle());
    RECT r = drawn.Items()[0]->DisplayRect(LVIR_BOUNDS);
    int ink = 0;
    // Counting window-text pixels over the first 38 columns of row 0 shows the default path wrote
    // the caption. More than 5 such pixels rules out a plain fill.
    for (int x = r.left + 2; x < r.left + 40; ++x)
        for (int y = r.top; y < r.bottom; ++y) ink += shot.At(x, y) == GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(ink, 5);
    drawn.SetParent(nullptr);
}

}  // namespace
