// The file list's order: the eight sort keys of the Arrange menu and the report columns, the
// direction, and the re-sort after metadata arrives for a key that reads it.
#include "App/Browser.h"

#include <windows.h>

#include "App/BrowserSort.h"
#include "FileSys/FSIntf.h"
#include "Engine/KVListView.h"

namespace browse {

namespace {

// Fills only the fields the key reads, so other keys cost nothing. Type and keyword texts come
// from the row's sub-item columns, and a row with too few columns keeps an empty text. skName
// reads nothing: every field stays at its default, so CompareKey ties and the item order decides.
TSortFields FieldsOf(TKVListItem& row, IFSItem& item, int key) {
    TSortFields f;
    const auto& sub = row.SubItems();
    switch (key) {
        case skSize: f.size = item.GetFullSize(); break;
        case skDate: f.modified = item.GetModifiedTime().Value(); break;
        case skType:
            if (sub.size() > size_t(kcType)) f.text = sub[kcType];
            break;
        case skKeyword:
            if (sub.size() > size_t(kcKeywords)) f.text = sub[kcKeywords];
            break;
        default:
            if (SortKeyReadsMeta(key)) {
                // Without a record, hasMeta stays false, which places the item before every item
                // that has one under the three metadata keys.
                if (TRef<IKVMeta> meta = item.GetMeta()) {
                    f.hasMeta = true;
                    // Only skDescription copies the description; dimensions and bit depth share
                    // one read of width, height and bit count.
                    if (key == skDescription) {
                        f.description = meta->GetDescription();
                    } else {
                        f.width = meta->GetImageWidth();
                        f.height = meta->GetImageHeight();
                        f.bitCount = meta->GetBitCount();
                    }
                }
            }
            break;
    }
    return f;
}

// The tie-break for every key: the id lists when both items have one, else the names. An item with
// an id list against one without is therefore ordered by name.
int IdOrder(IFSItem& a, IFSItem& b) {
    TIdList* la = a.GetIdList();
    TIdList* lb = b.GetIdList();
    if (la && lb) return la->Compare(*lb);
    return CompareText(a.GetName(), b.GetName());
}

}  // namespace

// A row that is no TKVListItem, or has no file-system item, compares equal to anything under every
// key and in both directions.
int CompareListItems(TListItem* a, TListItem* b, int key, bool forward) {
    auto* ra = dynamic_cast<TKVListItem*>(a);
    auto* rb = dynamic_cast<TKVListItem*>(b);
    IFSItem* ia = ra ? ra->FSItem() : nullptr;
    IFSItem* ib = rb ? rb->FSItem() : nullptr;
    if (!ia || !ib) return 0;
    const TSortFields fa = FieldsOf(*ra, *ia, key), fb = FieldsOf(*rb, *ib, key);
    // The lambda holds references to ia and ib; CompareForSort calls it only on a tie, within this
    // call.
    return CompareForSort(key, fa, fb, [&] { return IdOrder(*ia, *ib); }, forward);
}

// Uses count - 1 comparisons. An empty or one-row list is always in order, and equal neighbours
// count as in order.
bool ListInOrder(TCustomKVListView& view, int key, bool forward) {
    const std::vector<TKVListItem*>& rows = view.ItemList();
    for (size_t i = 1; i < rows.size(); ++i)
        if (CompareListItems(rows[i - 1], rows[i], key, forward) > 0) return false;
    return true;
}

}  // namespace browse

// The list control's comparison callback, which uses the window's current key and direction.
int TfrmBrowser::ListView1Compare(TListItem* item1, TListItem* item2) {
    return browse::CompareListItems(item1, item2, sortKey_, sortForward_);
}

// An out-of-range key is ignored. The direction is kept, and UpdateItemList applies the new order.
void TfrmBrowser::SortBy(int key) {
    if (!browse::ValidSortKey(key)) return;
    sortKey_ = key;
    panes_.ListView1->UpdateItemList();
}

void TfrmBrowser::ArrangeByName() { SortBy(browse::skName); }
void TfrmBrowser::ArrangeBySize() { SortBy(browse::skSize); }
void TfrmBrowser::ArrangeByType() { SortBy(browse::skType); }
void TfrmBrowser::ArrangeByDate() { SortBy(browse::skDate); }
void TfrmBrowser::ArrangeByDimensions() { SortBy(browse::skDimensions); }
void TfrmBrowser::ArrangeByBitDepth() { SortBy(browse::skBitDepth); }
void TfrmBrowser::ArrangeByDescription() { SortBy(browse::skDescription); }
void TfrmBrowser::ArrangeByKeyword() { SortBy(browse::skKeyword); }

void TfrmBrowser::SetSortForward(bool forward) {
    sortForward_ = forward;
    panes_.ListView1->UpdateItemList();
}

// The column index is used directly as the sort key, so columns from kSortKeyCount on are ignored.
// For example, with skSize forward, a click on column 1 gives skSize backward, and a later click
// on column 3 gives skDate, still backward.
void TfrmBrowser::ListView1ColumnClick(int column) {
    if (!browse::ValidSortKey(column)) return;
    const browse::TSortOrder next = browse::SortAfterColumnClick({sortKey_, sortForward_}, column);
    sortKey_ = next.key;
    sortForward_ = next.forward;
    panes_.ListView1->UpdateItemList();
}

void TfrmBrowser::ArrangeMenuPopup() {
    // Exactly one Arrange item is checked, the one indexed by the current key.
    for (int key = 0; key < browse::kSortKeyCount; ++key) menus_.mnuMain_Arrange_By[key]->SetChecked(key == sortKey_);
    menus_.mnuMain_Arrange_Forward->SetChecked(sortForward_);
    menus_.mnuMain_Arrange_Backward->SetChecked(!sortForward_);
}

void TfrmBrowser::PostResort() {
    // The flag collapses a burst of metadata arrivals into one posted message. Without a window
    // handle nothing is posted and the flag stays clear.
    if (resortPosted_ || !HandleAllocated()) return;
    resortPosted_ = true;
    PostMessageW(Handle(), WM_BROWSER_RESORT, 0, 0);
}

void TfrmBrowser::ResortAfterChanges() {
    // The flag is cleared first, so records that arrive after this can post a new re-sort.
    resortPosted_ = false;
    // Most records arrive without moving their item (and the list may have been sorted since).
    if (!browse::ListInOrder(*panes_.ListView1, sortKey_, sortForward_)) panes_.ListView1->UpdateItemList();
}

void TfrmBrowser::ListView1MetaChange() {
    // The four keys from skDimensions to skKeyword post a re-sort. Name, size, type and date
    // orders do not depend on metadata arrivals.
    if (sortKey_ >= browse::skDimensions && sortKey_ <= browse::skKeyword) PostResort();
}
