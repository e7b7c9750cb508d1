// Moving the list's selection to the first, last, next or previous image (the sorter toolbar's
// buttons), and opening an item by double-click or Enter.
#include "App/Browser.h"

#include <windows.h>
#include <shellapi.h>

#include "App/BrowserState.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSIntf.h"
#include "Engine/KVListView.h"
#include "Platform/SysUtils.h"

namespace {

// Maps the list style onto the three kinds the navigation helpers tell apart. The icon, small icon
// and thumbnail styles all count as Icons.
browse::TViewKind ViewKindOf(TKVViewStyle style) {
    switch (style) {
        case TKVViewStyle::vsReport: return browse::TViewKind::Details;
        case TKVViewStyle::vsList: return browse::TViewKind::List;
        default: return browse::TViewKind::Icons;
    }
}

// Any value not matched by a case falls through to sdAll.
TSearchDirection DirectionOf(browse::TNeighbour n) {
    switch (n) {
        case browse::TNeighbour::Above: return TSearchDirection::sdAbove;
        case browse::TNeighbour::Below: return TSearchDirection::sdBelow;
        case browse::TNeighbour::Left: return TSearchDirection::sdLeft;
        case browse::TNeighbour::Right: return TSearchDirection::sdRight;
    }
    return TSearchDirection::sdAll;
}

}  // namespace

void TfrmBrowser::ClearSelection() {
    // The list finds its selected rows itself: a folder of many thousands of files is not asked
    // row by row.
    const TItemStates selected = ItemStateBit(isSelected);
    // A search from nullptr starts at the first item, and each later call resumes after the item
    // last found.
    for (TListItem* item = panes_.ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, selected); item;
         item = panes_.ListView1->GetNextItem(item, TSearchDirection::sdAll, selected))
        item->SetSelected(false);
}

// Adds this item to the selection without clearing others, so callers clear first.
// MakeVisible(false) asks for the whole item to be scrolled into view.
void TfrmBrowser::SelectAndShow(TListItem* item) {
    item->SetSelected(true);
    item->SetFocused(true);
    item->MakeVisible(false);
}

// Only reports whether the list holds at least one image; it leaves the selection as it is.
bool TfrmBrowser::EnsureSelection() {
    TListItems& items = panes_.ListView1->Items();
    for (int i = 0; i < items.Count(); ++i)
        if (ItemIsImage(ListItemFS(items[i]))) return true;
    return false;
}

// The selection is cleared first, so a list without images ends with nothing selected.
void TfrmBrowser::SelectFirstImage() {
    ClearSelection();
    TListItems& items = panes_.ListView1->Items();
    for (int i = 0; i < items.Count(); ++i)
        if (ItemIsImage(ListItemFS(items[i]))) {
            SelectAndShow(items[i]);
            return;
        }
}

namespace {

// The view's neighbour query over item indexes.
struct TListNeighbours {
    TListView& view;
    // Returns the index of the view's neighbour in the given direction. It returns -1 when the
    // index is out of range or there is no neighbour. The state mask 0 accepts any item.
    int operator()(int index, browse::TNeighbour direction) const {
        TListItems& items = view.Items();
        if (index < 0 || index >= items.Count()) return -1;
        TListItem* next = view.GetNextItem(items[index], DirectionOf(direction), 0);
        return next ? next->Index() : -1;
    }
};

}  // namespace

void TfrmBrowser::SelectLastImage() {
    ClearSelection();
    TListItems& items = panes_.ListView1->Items();
    const int count = items.Count();
    if (count == 0) return;
    const TListNeighbours neighbours{*panes_.ListView1};
    const browse::TViewKind kind = ViewKindOf(panes_.ListView1->KVViewStyle());
    int index = count - 1;
    // The walk goes back through the view's own order. It ends at an image, at index 0, or at -1
    // from PreviousInView. It also stops after count moves, so five items allow at most five
    // steps. The check after the loop then decides whether the item reached is an image.
    for (int steps = 0; steps < count && index > 0 && !ItemIsImage(ListItemFS(items[index])); ++steps)
        index = browse::PreviousInView(index, count, kind, neighbours);
    if (index >= 0 && ItemIsImage(ListItemFS(items[index]))) SelectAndShow(items[index]);
}

// The search runs forward in index order, not view order, and wraps to the first image. For
// example, with index 7 selected out of 10 and no image at 8 or 9, the first image is selected.
void TfrmBrowser::SelectNextImage() {
    TListItem* selected = panes_.ListView1->Selected();
    if (!selected) {
        SelectFirstImage();
        return;
    }
    TListItems& items = panes_.ListView1->Items();
    for (int i = selected->Index() + 1; i < items.Count(); ++i)
        if (ItemIsImage(ListItemFS(items[i]))) {
            ClearSelection();
            SelectAndShow(items[i]);
            return;
        }
    SelectFirstImage();
}

void TfrmBrowser::SelectPreviousImage() {
    TListItem* selected = panes_.ListView1->Selected();
    if (!selected) {
        SelectLastImage();
        return;
    }
    TListItems& items = panes_.ListView1->Items();
    const int from = selected->Index();
    // The selection is cleared before the search, so when FindPreviousImage returns -1 nothing
    // remains selected.
    ClearSelection();
    const int found = browse::FindPreviousImage(from, items.Count(), ViewKindOf(panes_.ListView1->KVViewStyle()),
                                                TListNeighbours{*panes_.ListView1},
                                                [&](int i) { return ItemIsImage(ListItemFS(items[i])); });
    if (found >= 0) SelectAndShow(items[found]);
}

// ---- opening items -------------------------------------------------------------------------

void TfrmBrowser::ListView1DblClick() {
    // Only the first selected item is opened.
    TListItem* first = panes_.ListView1->Selected();
    IFSItem* item = ListItemFS(first);
    if (!item) return;
    if (ItemIsFolder(item)) {
        // The tree reports the new node after its change delay, with the event on again.
        TTVNodeEvent change = std::move(panes_.TreeView1->OnChange);
        panes_.TreeView1->OnChange = nullptr;
        // The destructor hands the handler back to the tree on every exit from this branch,
        // including an exception from SelectTreePath.
        struct Restore {
            TTreeView& tree;
            TTVNodeEvent& change;
            ~Restore() { tree.OnChange = std::move(change); }
        } restore{*panes_.TreeView1, change};
        SelectTreePath(item->GetFullPath());
        ScheduleNextTask();
        return;
    }
    if (ItemIsImage(item)) {
        ViewSelectedImage();
        return;
    }
    // An item with the fscContainer capability is refused with a status message instead of being
    // launched.
    if (item->GetCapabilities(fscContainer)) {
        BrowseStatusMessage("You cannot launch programs that reside in a stealth directory.", MB_ICONASTERISK);
        return;
    }
    const std::string path = item->GetFullPath();
    // The extension is compared uppercased, so .lnk in any letter case is refused.
    if (UpperCase(ExtractFileExt(path)) == ".LNK") {
        BrowseStatusMessage("Executing Shortcuts is not supported.", MB_ICONASTERISK);
        return;
    }
    const HINSTANCE result =
        ShellExecuteW(GetDesktopWindow(), L"open", Utf8ToWide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute returns a value above 32 on success; 32 or less is an error code.
    if (reinterpret_cast<INT_PTR>(result) <= 32)
        BrowseStatusMessage("An error occurred while launching the file.", MB_ICONASTERISK);
}

// Keys are ignored while a label is being edited, so Enter and Backspace reach the edit box. Enter
// opens the item as a double-click would. Backspace selects the tree node's parent and does
// nothing at a root.
void TfrmBrowser::ListView1KeyDown(WORD& key, TShiftState) {
    if (panes_.ListView1->IsEditing()) return;
    if (key == VK_RETURN) {
        ListView1DblClick();
    } else if (key == VK_BACK) {
        TTreeNode* node = panes_.TreeView1->Selected();
        if (node && node->Parent()) panes_.TreeView1->SetSelected(node->Parent());
    }
}

void TfrmBrowser::ListView1Editing(TListItem* item, bool& allow) {
    IFSItem* fs = ListItemFS(item);
    // Renaming in place is allowed only for an item whose capabilities include fscRename; a row
    // with no file-system item is refused.
    allow = fs && fs->GetCapabilities(fscRename) != 0;
}
