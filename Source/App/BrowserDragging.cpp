// Drags inside the main window: the list's selection onto a folder of the tree, onto a folder item
// of the list or onto a favourite button, and a tree folder onto another tree folder. Ctrl copies,
// otherwise a drop moves; after a drop with the right button a small menu asks. Every drop is
// checked where it is dropped and again by the file operations themselves, so nothing goes into
// its own folder or into itself.
#include <windows.h>

#include "App/AppRoutines.h"
#include "App/Browser.h"
#include "App/BrowserFileOps.h"
#include "App/DropRules.h"
#include "App/ErrorHandler.h"
#include "App/FavoriteRules.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Platform/SysUtils.h"

namespace {

// A button counts as bound only when its Tag is 1 or more and its Hint is non-empty; a Tag of 0 or
// an empty Hint leaves it unbound whatever the other holds.
bool IsFavoriteBound(TToolbarButton* button) { return button->Tag() >= 1 && !button->Hint().empty(); }

}  // namespace

// Each drag site is owned through a unique_ptr member, and the favourite buttons' sites are kept
// in favDrag_; a site left only in the loop's local would be destroyed at the end of each pass and
// its handlers with it.
void TfrmBrowser::WireDragging() {
    listDrag_ = std::make_unique<TDragSite>(panes_.ListView1);
    treeDrag_ = std::make_unique<TDragSite>(panes_.TreeView1);
    previewDrag_ = std::make_unique<TDragSite>(panes_.KVPreview1);
    // The list and the preview share one start handler, so a drag begun on the preview is recorded
    // as coming from the list. The list view's Tag becomes 1 for a right-button drag, and the drop
    // handlers read it to post a menu instead of acting.
    listDrag_->OnStartDrag = previewDrag_->OnStartDrag = [this](TObject*, TDragObject& drag) {
        dragFrom_ = TDragFrom::dfList;
        // A drop kept for a menu that was never chosen is discarded here, so it cannot act once
        // this new drag ends.
        pendingDrop_ = TPendingDrop{};
        panes_.ListView1->SetTag(drag.button == TMouseButton::mbRight ? 1 : 0);
        panes_.tmrScroll->SetEnabled(true);
    };
    treeDrag_->OnStartDrag = [this](TObject*, TDragObject& drag) {
        dragFrom_ = TDragFrom::dfTree;
        pendingDrop_ = TPendingDrop{};
        // The folder pressed on, whichever the tree shows as selected.
        draggedFolder_ = pressedFolder_;
        panes_.ListView1->SetTag(drag.button == TMouseButton::mbRight ? 1 : 0);
        panes_.tmrScroll->SetEnabled(true);
    };
    // Every drag, from any of the three sites, ends by restoring the idle state, so the next drag
    // starts as a left-button drag with both timers stopped and no tree folder highlighted.
    for (TDragSite* site : {listDrag_.get(), treeDrag_.get(), previewDrag_.get()})
        site->OnEndDrag = [this](TObject*, TObject*, int, int) {
            dragFrom_ = TDragFrom::dfNone;
            draggedFolder_.clear();
            panes_.ListView1->SetTag(0);
            panes_.tmrScroll->SetEnabled(false);
            panes_.tmrExpand->SetEnabled(false);
            if (panes_.TreeView1->DropTarget()) panes_.TreeView1->SetDropTarget(nullptr);
        };
    listDrag_->OnDragOver = [this](TObject*, TObject* source, int x, int y, TDragState, bool& accept) {
        ListView1DragOver(source, x, y, accept);
    };
    listDrag_->OnDragDrop = [this](TObject*, TObject* source, int x, int y) { ListView1DragDrop(source, x, y); };
    // Leaving the tree only removes the highlight and returns without changing accept; every other
    // state goes through the full check.
    treeDrag_->OnDragOver = [this](TObject*, TObject* source, int x, int y, TDragState state, bool& accept) {
        if (state == TDragState::dsDragLeave) {
            panes_.TreeView1->SetDropTarget(nullptr);
            return;
        }
        TreeView1DragOver(source, x, y, accept);
    };
    treeDrag_->OnDragDrop = [this](TObject*, TObject* source, int x, int y) { TreeView1DragDrop(source, x, y); };
    // The button is captured by value, so each site's handlers act on their own button.
    for (TToolbarButton* b : bars_.btnFav) {
        auto site = std::make_unique<TDragSite>(b);
        site->OnDragOver = [this, b](TObject*, TObject* source, int x, int, TDragState, bool& accept) {
            FavoriteDragOver(b, source, x, accept);
        };
        site->OnDragDrop = [this, b](TObject*, TObject* source, int x, int) { FavoriteDragDrop(b, source, x); };
        favDrag_.push_back(std::move(site));
    }
}

// ---- starting --------------------------------------------------------------------------------

bool TfrmBrowser::DragWithCtrl() const {
    // While a drag is under way its own recorded shift state decides; otherwise the keyboard state
    // at this moment does.
    const TDragObject* drag = CurrentDrag();
    return drag ? (drag->shift & ssCtrl) != 0 : (KeyboardShiftState() & ssCtrl) != 0;
}

// A right-button drag over a target that may ask shows the plain drag cursor, because the menu
// decides later. Otherwise Ctrl picks the copy cursor: for example, a left drag with Ctrl held
// gives crBrowserCopy, and without Ctrl gives crBrowserMove.
TCursor TfrmBrowser::TransferCursor(bool askable) const {
    if (askable && panes_.ListView1->Tag() == 1) return crDrag;
    return DragWithCtrl() ? crBrowserCopy : crBrowserMove;
}

void TfrmBrowser::SetDragCursors(TCursor cursor) {
    listDrag_->DragCursor = cursor;
    treeDrag_->DragCursor = cursor;
    previewDrag_->DragCursor = cursor;
}

// A drag from the list or from the preview carries the list's current selection; a null source
// never does.
bool TfrmBrowser::DragsSelection(TObject* source) const {
    return source != nullptr && (source == panes_.ListView1 || source == panes_.KVPreview1);
}

// Every selected item needs a file-system item that reports the copy capability; one such item
// lacking it makes the whole selection undraggable. An empty selection passes the loop but still
// returns false.
bool TfrmBrowser::SelectionDraggable() {
    std::vector<TListItem*> selected = SelectedListItems();
    for (TListItem* item : selected) {
        IFSItem* fs = ListItemFS(item);
        if (fs == nullptr || !fs->GetCapabilities(fscCopy)) return false;
    }
    return !selected.empty();
}

void TfrmBrowser::BeginListDrag(TMouseButton button, int x, int y) {
    try {
        SetDragCursors(TransferCursor());
        // Exceptions are reported under the list's mouse-down name.
        BeginDrag(*listDrag_, button, POINT{x, y}, false, 10);
    } catch (...) {
        HandleAppException("ListView1MouseDown", std::current_exception());
    }
}

void TfrmBrowser::BeginPreviewDrag(int x, int y) {
    if (!SelectionDraggable()) return;
    try {
        // A preview drag always starts with the left button and its flag cleared, so it never ends
        // in a drop menu.
        panes_.ListView1->SetTag(0);
        SetDragCursors(TransferCursor());
        BeginDrag(*previewDrag_, TMouseButton::mbLeft, POINT{x, y}, false, 10);
    } catch (...) {
        HandleAppException("KVPreview1MouseDown", std::current_exception());
    }
}

// pressedFolder_ holds the path only while BeginDrag runs, where the start handler copies it into
// draggedFolder_. It is cleared afterwards and on an exception, and nothing starts when the node
// has no folder or the folder cannot be moved.
void TfrmBrowser::BeginTreeDrag(int x, int y) {
    try {
        // The folder pressed on is the one dragged; it must be movable.
        IFSItem* folder = NodeFolder(panes_.TreeView1->GetNodeAt(x, y));
        if (folder == nullptr || !folder->GetCapabilities(fscMove)) return;
        pressedFolder_ = folder->GetFullPath();
        SetDragCursors(TransferCursor());
        BeginDrag(*treeDrag_, TMouseButton::mbLeft, POINT{x, y}, false, 10);
        pressedFolder_.clear();
    } catch (...) {
        pressedFolder_.clear();
        HandleAppException("TreeView1MouseDown", std::current_exception());
    }
}

// ---- the tree --------------------------------------------------------------------------------

bool TfrmBrowser::ListDropCheck(const std::string& target) {
    // Selected items without a file-system item are skipped; if none remain the drop is refused.
    // Otherwise DropRules decides from the target, the current folder and each item's path and
    // folder flag.
    std::vector<DropRules::TDraggedItem> items;
    for (TListItem* item : SelectedListItems())
        if (IFSItem* fs = ListItemFS(item)) items.push_back({fs->GetFullPath(), ItemIsFolder(fs)});
    return !items.empty() && DropRules::ListDropAllowed(target, CurrentFolderPath(), items);
}

void TfrmBrowser::TreeView1DragOver(TObject* source, int x, int y, bool& accept) {
    // accept starts false, so an unknown source or an exception always refuses the drop.
    accept = false;
    try {
        if (!panes_.tmrScroll->Enabled()) panes_.tmrScroll->SetEnabled(true);
        TTreeNode* node = panes_.TreeView1->GetNodeAt(x, y);
        std::string target = NodeFolderPath(node);
        if (DragsSelection(source)) {
            accept = ListDropCheck(target);
            // Only a drag of the selection may show the asking cursor; a tree-to-tree hover always
            // shows copy or move.
            SetDragCursors(TransferCursor(true));
        } else if (source == panes_.TreeView1) {
            accept = DropRules::TreeDropAllowed(target, draggedFolder_);
            SetDragCursors(TransferCursor());
        }
        // The tree highlights the node only while the drop there is accepted.
        panes_.TreeView1->SetDropTarget(accept ? node : nullptr);
    } catch (...) {
        accept = false;
        HandleAppException("TreeView1 DragOver", std::current_exception());
    }
}

void TfrmBrowser::KeepDropForMenu(TDragFrom from, const std::string& target, POINT at, unsigned message) {
    // The dragged folder is kept only for a tree drag; a list drop is rebuilt from the selection
    // when the menu is chosen. The drop point travels in wParam and lParam.
    pendingDrop_ = TPendingDrop{from, target, from == TDragFrom::dfTree ? draggedFolder_ : std::string(), at};
    // The menu comes once the drag is over.
    PostMessageW(Handle(), message, static_cast<WPARAM>(at.x), static_cast<LPARAM>(at.y));
}

void TfrmBrowser::TreeView1DragDrop(TObject* source, int x, int y) {
    // Timers and highlight are stopped first, so they cannot run on during the file operation or
    // the menu.
    panes_.tmrScroll->SetEnabled(false);
    panes_.tmrExpand->SetEnabled(false);
    panes_.TreeView1->SetDropTarget(nullptr);
    try {
        std::string target = NodeFolderPath(panes_.TreeView1->GetNodeAt(x, y));
        TDragFrom from = DragsSelection(source) ? TDragFrom::dfList : source == panes_.TreeView1 ? TDragFrom::dfTree
                                                                                       : TDragFrom::dfNone;
        // A right-button drop always posts its menu, even for an unknown source or a refused
        // target; TakeDrop and the menu handlers check it again.
        if (panes_.ListView1->Tag() == 1)
            KeepDropForMenu(from, target, POINT{x, y}, WM_BROWSER_TREEDROPMENU);
        else if (from == TDragFrom::dfList && ListDropCheck(target))
            DragWithCtrl() ? CopySelectedItems(target) : MoveSelectedItems(target);
        else if (from == TDragFrom::dfTree)
            TreeFolderTransfer(target, draggedFolder_, !DragWithCtrl());
    } catch (...) {
        HandleAppException("TreeView1 DragDrop", std::current_exception());
    }
    // The right-button flag is cleared even when the drop threw.
    panes_.ListView1->SetTag(0);
}

bool TfrmBrowser::FolderTransferWithReport(TStringList& sources, TStringList& dests, bool move, bool treeFolder) {
    THourglassScope busy;
    // The busy cursor lasts for the whole operation and the report. The count is read from
    // undo_->destinations after the operation has run.
    bool ok = move ? DoMoveItems(sources, dests) : DoCopyItems(sources, dests);
    const std::string verb = move ? "moved" : "copied";
    const int count = static_cast<int>(undo_->destinations.size());
    // For example, a successful move of one tree folder gives count 1 and takes the Report branch,
    // while a failed copy shows the failure text with an exclamation icon.
    if (ok && move && treeFolder && count != 1)
        // A moved tree folder's count has always been worded so.
        BrowseStatusMessage(std::to_string(count) + " folder sucessfully moved", 0);
    else if (ok)
        BrowseStatusMessage(fileopstext::Report(count, verb, "folder"), 0);
    else
        BrowseStatusMessage(fileopstext::Failure(verb, "Folder"), MB_ICONEXCLAMATION);
    return ok;
}

void TfrmBrowser::TreeFolderTransfer(const std::string& target, const std::string& dragged, bool move) {
    // Checked again here because a menu choice reaches this well after the hover check.
    if (!DropRules::TreeDropAllowed(target, dragged)) return;
    // Undo is reset only once the drop is allowed, so a refused drop leaves the previous undo in
    // place.
    ResetUndo();
    TStringList& s = WorkSources();
    TStringList& d = WorkDestinations();
    s.Clear();
    d.Clear();
    s.Add(dragged);
    d.Add(DropRules::DestinationOf(target, dragged));
    FolderTransferWithReport(s, d, move, true);
}

// ---- folder items of the list ------------------------------------------------------------------

void TfrmBrowser::ListView1DragOver(TObject* source, int x, int y, bool& accept) {
    accept = false;
    try {
        // Only drags begun on the list itself are taken; preview drags are refused over the list.
        if (source != panes_.ListView1) return;
        TListItem* item = panes_.ListView1->GetItemAt(x, y);
        // The target must be an unselected folder item under the cursor, so a folder inside the
        // dragged selection is never a target.
        if (item == nullptr || item->Selected() || !ItemIsFolder(ListItemFS(item))) return;
        accept = ListDropCheck(ListItemFS(item)->GetFullPath());
        SetDragCursors(TransferCursor(true));
    } catch (...) {
        accept = false;
        // The list's hover reports under the tree's place, as it always has.
        HandleAppException("TreeView1 DragOver", std::current_exception());
    }
}

void TfrmBrowser::ListView1DragDrop(TObject* source, int x, int y) {
    try {
        TListItem* item = panes_.ListView1->GetItemAt(x, y);
        IFSItem* folder = ListItemFS(item);
        // Dropping on anything but a folder item gives an empty target, which ListDropTransfer
        // refuses and TakeDrop turns into dfNone.
        std::string target = folder && ItemIsFolder(folder) ? folder->GetFullPath() : std::string();
        if (panes_.ListView1->Tag() == 1)
            KeepDropForMenu(TDragFrom::dfList, target, POINT{x, y}, WM_BROWSER_LISTDROPMENU);
        else if (DragsSelection(source))
            ListDropTransfer(target, !DragWithCtrl());
    } catch (...) {
        HandleAppException("ListView1 DragDrop", std::current_exception());
    }
    panes_.ListView1->SetTag(0);
}

void TfrmBrowser::ListDropTransfer(const std::string& target, bool move) {
    // An empty or refused target returns before the undo reset, leaving the previous undo intact.
    if (target.empty() || !ListDropCheck(target)) return;
    ResetUndo();
    FillWorkLists(target);
    FolderTransferWithReport(WorkSources(), WorkDestinations(), move);
}

// ---- the drop menus ----------------------------------------------------------------------------

// What a drop menu acts on, taken once: a second choice finds nothing left to do. A folder that
// went away since the drop takes nothing. The folder is looked up through the mount chain, as the
// drop itself was: a folder inside a mounted stealth drive is none of the disk's.
TfrmBrowser::TPendingDrop TfrmBrowser::TakeDrop(TPendingDrop& kept) {
    // The kept drop is copied and cleared together, so a second menu choice finds dfNone. For
    // example, if the target folder was deleted between the drop and the click, from becomes
    // dfNone and every handler does nothing.
    TPendingDrop drop = kept;
    kept = TPendingDrop{};
    if (drop.target.empty() || !FolderExists(drop.target)) drop.from = TDragFrom::dfNone;
    return drop;
}

void TfrmBrowser::popFileOp_CopyClick() {
    TPendingDrop drop = TakeDrop(pendingDrop_);
    // A selection dropped through the tree menu goes to CopySelectedItems, while the list menu
    // goes through ListDropTransfer.
    if (drop.from == TDragFrom::dfList && ListDropCheck(drop.target)) CopySelectedItems(drop.target);
    if (drop.from == TDragFrom::dfTree) TreeFolderTransfer(drop.target, drop.dragged, false);
}

void TfrmBrowser::popFileOp_MoveClick() {
    TPendingDrop drop = TakeDrop(pendingDrop_);
    if (drop.from == TDragFrom::dfList && ListDropCheck(drop.target)) MoveSelectedItems(drop.target);
    if (drop.from == TDragFrom::dfTree) TreeFolderTransfer(drop.target, drop.dragged, true);
}

void TfrmBrowser::popListViewDrop_CopyClick() {
    TPendingDrop drop = TakeDrop(pendingDrop_);
    if (drop.from == TDragFrom::dfList) ListDropTransfer(drop.target, false);
}

void TfrmBrowser::popListViewDrop_MoveClick() {
    TPendingDrop drop = TakeDrop(pendingDrop_);
    if (drop.from == TDragFrom::dfList) ListDropTransfer(drop.target, true);
}

// ---- favourite buttons -------------------------------------------------------------------------

void TfrmBrowser::FavoriteDragOver(TToolbarButton* button, TObject* source, int x, bool& accept) {
    accept = false;
    try {
        // The plain drag cursor is set first, so a refused hover keeps showing it.
        SetDragCursors(crDrag);
        if (!DragsSelection(source)) return;
        // Only the horizontal position picks the zone; the vertical one is ignored.
        FavoriteRules::TFavZone zone = FavoriteRules::ZoneAt(x);
        accept = FavoriteRules::DropAccepted(zone, IsFavoriteBound(button), button->Hint(), CurrentFolderPath());
        // An accepted zone shows the cursor its rule names.
        if (accept) SetDragCursors(static_cast<TCursor>(FavoriteRules::RuleOf(zone).dragCursor));
    } catch (...) {
        accept = false;
        HandleAppException("Fav1 Drag Over", std::current_exception());
    }
}

void TfrmBrowser::FavoriteDragDrop(TToolbarButton* button, TObject* source, int x) {
    // The scroll timer stops before the checks, so it stays off even when the drop is refused.
    panes_.tmrScroll->SetEnabled(false);
    try {
        FavoriteRules::TFavZone zone = FavoriteRules::ZoneAt(x);
        // Acceptance is worked out again at the drop point, because the zone under x may differ
        // from the last hover.
        if (!DragsSelection(source) ||
            !FavoriteRules::DropAccepted(zone, IsFavoriteBound(button), button->Hint(), CurrentFolderPath()))
            return;
        // Only a copy or move action transfers anything; any other action of the zone does nothing
        // here.
        FavoriteRules::TFavAction action = FavoriteRules::RuleOf(zone).drop;
        if (action == FavoriteRules::TFavAction::faCopy) FavoriteTransfer(button, false);
        if (action == FavoriteRules::TFavAction::faMove) FavoriteTransfer(button, true);
    } catch (...) {
        HandleAppException("Fav1 Drag Drop", std::current_exception());
    }
}
