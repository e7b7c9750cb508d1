// The file list: binding to a folder, the type filter, view styles, sorting and the first
// visible item.
#include "Engine/KVListView.h"

#include <algorithm>
#include <utility>

#include "Engine/Utils.h"
#include "Platform/Barrier.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

namespace {
// One caption per column: Name first, then the sub-items in TKVColumn order, so caption i+1 heads
// sub-item i (Size is column 1 for kcSize 0).
const char* const kColumnCaptions[] = {"Name", "Size", "Type", "Modified", "Dimensions", "Depth", "Description", "Keywords"};
}

TCustomKVListView::TCustomKVListView(TComponent* owner) : TListView(owner) {
    width_ = 250;
    height_ = 150;
    viewStyle_ = TViewStyle::vsIcon;
    for (const char* caption : kColumnCaptions) {
        TListColumn* c = Columns().Add();
        c->SetCaption(caption);
        // This compares pointers with the first entry: the Name column starts 150 pixels wide and
        // each other column 80.
        c->SetWidth(caption == kColumnCaptions[0] ? 150 : 80);
    }
    SetLargeImages(SystemLargeImages());
    SetSmallImages(SystemSmallImages());
    // The thumbnail image list is built before any window exists, at the default 32 by 32 plus a
    // 4-pixel border on each side (40 by 40). It reaches the control only once a handle is made
    // and the style is thumbnails.
    RebuildThumbnailImages();
}

TCustomKVListView::~TCustomKVListView() {
    // Unbinds while this class still exists, so each row leaves through ItemDeleting.
    Guarded([&] { SetFolder(nullptr); });
    // The window goes first, then the thumbnail image list it may have been handed through
    // LVM_SETIMAGELIST.
    if (HandleAllocated()) DestroyHandle();
    if (thumbImages_) ImageList_Destroy(thumbImages_);
}

void TCustomKVListView::InitializeWnd() {
    TListView::InitializeWnd();
    // A new or recreated window gets the style's normal image list and base view style here,
    // because the setters apply them only while a handle exists.
    ApplyKVStyle();
}

// ---- folder and filter --------------------------------------------------------------------

void TCustomKVListView::SetFolder(IFSItem* folder) {
    // Every insert and delete below happens inside one update bracket, so column widening and
    // OnContentsChange wait for UpdateEnded.
    TListUpdateGuard update(Items());
    TRef<IFSItem> left;  // the folder the list leaves for another
    if (folder_) {
        TRef<IFSItem> old = folder_;
        folder_ = nullptr;
        old->Watch(false);
        old->RemoveListener(FolderListener());
        // When the same folder is chosen again (as the filter setters do), its files and records
        // stay loaded; only a different target marks the old folder for unloading.
        if (old.Get() != folder) left = old;
    }
    // Each row deleted here passes through ItemDeleting, which takes its counted size off
    // totalSize_ and drops it from ordered_.
    Items().Clear();
    // The records of a folder no longer shown go with it (a visit again finds them in the
    // cache), and so do its file items (a visit again lists it): what the program keeps in
    // memory follows what it shows, not every folder seen.
    if (left) {
        for (const auto& e : left->GetFiles().Snapshot())
            if (e.item->GetMeta()) e.item->SetMeta(nullptr);
        left->UnloadFiles();
    }
    topIndex_ = -1;
    folder_ = folder;
    if (folder_) {
        // Folders and files are loaded before counting, so the capacity covers both. Each entry
        // then takes the same FolderChanged path as a live add event: folders always enter, and
        // files enter only if they pass the type filter.
        folder_->LoadFolders();
        folder_->LoadFiles();
        Items().SetCapacity(folder_->GetFolders().Count() + folder_->GetFiles().Count());
        for (const auto& e : folder_->GetFolders().Snapshot()) FolderChanged(e.item.Get(), fseFolderAdded);
        for (const auto& e : folder_->GetFiles().Snapshot()) FolderChanged(e.item.Get(), fseFileAdded);
        Items().SetCapacity(4);
        // Listening and watching start only after the fill; from here on, events add or remove
        // single rows.
        folder_->AddListener(FolderListener());
        folder_->Watch(true);
    }
    // Sorting also rebuilds ordered_ from the new rows and recomputes topIndex_. It runs for a
    // null folder too, which leaves ordered_ empty.
    CustomSortItems(nullptr);
}

void TCustomKVListView::FolderChanged(IFSItem* item, TFSEvent event) {
    switch (event) {
        case fseFolderAdded: AddItem(item); return;
        case fseFileAdded: {
            std::uint8_t category = FileCategoryOfRow(item->GetFileType());
            // Rows without a category map to 255 and fail the range test; only categories 0 to 15
            // fit the 16-bit filter. Example: a file of category 5 is listed when bit 5 (0x20) of
            // typeFilter_ is set.
            if (category <= 15 && (typeFilter_ & (1u << category))) AddItem(item);
            return;
        }
        case fseFolderRemoved: SetFolder(nullptr); return;  // the shown folder went
        default: return;
    }
}

void TCustomKVListView::SetTypeFilter(TTypeFilter filter) {
    // An unchanged filter skips the full reload of the folder.
    if (filter == typeFilter_) return;
    typeFilter_ = filter;
    // Passing the same folder makes SetFolder clear and refill the rows without unloading its
    // files or records.
    SetFolder(folder_.Get());
}

bool TCustomKVListView::ToggleTypeFilter(int category) {
    bool shown = false;
    // An out-of-range category leaves the filter as it is, yet the folder is still reloaded and
    // false is returned. Example: filter 0x0003 and category 1 give 0x0001 and return false.
    if (category >= 0 && category <= 15) {
        typeFilter_ ^= static_cast<TTypeFilter>(1u << category);
        shown = (typeFilter_ & (1u << category)) != 0;
    }
    SetFolder(folder_.Get());
    return shown;
}

// ---- items ----------------------------------------------------------------------------------

TKVListItem* TCustomKVListView::AddItem(IFSItem* item) {
    // The row registers itself as a listener of the item in its constructor, before it is
    // inserted.
    auto row = std::make_unique<TKVListItem>(*this, item);
    row->SetImageIndex(item->GetIconIndex());
    auto& sub = row->SubItems();
    sub.assign(kcCount, std::string());
    sub[kcType] = item->GetTypeName();
    // Size and date texts are made now, while counted_ is still false, so no total is adjusted;
    // ItemInserted counts the size afterwards.
    row->UpdateFileColumns();
    // Record columns are filled only if the item already has metadata; otherwise they stay empty
    // until an fseMetaChanged event arrives.
    if (item->GetMeta()) row->UpdateMetaColumns();
    auto* added = static_cast<TKVListItem*>(Items().Insert(std::move(row)));
    // Outside an update bracket, each single add widens the columns for this row and fires
    // OnItemsChange; inside one, UpdateEnded does both once for every row.
    if (Items().UpdateCount() == 0) {
        const std::vector<TListItem*> rows{added};
        WidenColumnsFor(&rows);
        ItemsChanged();
    }
    return added;
}

void TCustomKVListView::ItemInserted(TListItem* item) {
    if (auto* kv = dynamic_cast<TKVListItem*>(item)) {
        // countedSize_ records exactly what totalSize_ holds for this row, and UpdateFileColumns
        // keeps it in step when the size changes, so ItemDeleting subtracts the right amount.
        kv->countedSize_ = kv->FSItem()->GetFullSize();
        kv->counted_ = true;
        totalSize_ += kv->countedSize_;
        // New rows go to the end of ordered_; a later sort puts them in display order.
        ordered_.push_back(kv);
        ContentsChanged();
    }
    TListView::ItemInserted(item);
}

void TCustomKVListView::ItemDeleting(TListItem* item) {
    if (auto* kv = dynamic_cast<TKVListItem*>(item)) {
        // Exactly what was added for it, once: the item's size may have changed since.
        if (kv->counted_) totalSize_ -= kv->countedSize_;
        kv->counted_ = false;
        auto it = std::find(ordered_.begin(), ordered_.end(), kv);
        if (it != ordered_.end()) {
            // Deleting a row at or before the cached first visible position shifts every later
            // position, so the cache is dropped. Example: with topIndex_ 5, deleting position 3
            // gives -1, while deleting position 7 keeps 5.
            if (topIndex_ >= static_cast<int>(it - ordered_.begin())) topIndex_ = -1;
            ordered_.erase(it);
        }
        ContentsChanged();
    }
    TListView::ItemDeleting(item);
}

void TCustomKVListView::UpdateEnded() {
    WidenColumnsFor(nullptr);
    // The flag is cleared whether or not a handler is set, so one bracket reports at most once.
    if (std::exchange(contentsChanged_, false) && OnContentsChange) OnContentsChange(this);
    ItemsChanged();
}

void TCustomKVListView::FontChanged() {
    TListView::FontChanged();
    // A new font changes the measured width of every text.
    WidenColumnsFor(nullptr);
}

// ---- report columns -------------------------------------------------------------------------

namespace {

// What the report view puts around a text: its cell margins, and the heading's room for the
// divider and the sort mark.
constexpr int kCellPadding = 12;
constexpr int kHeadingPadding = 16;

}  // namespace

void TCustomKVListView::SetColumnMinWidth(int column, int width) {
    if (column < 0) return;
    // The vector grows to reach the column, with new entries set to 0; negative widths are stored
    // as 0.
    if (static_cast<size_t>(column) >= columnMin_.size()) columnMin_.resize(static_cast<size_t>(column) + 1, 0);
    columnMin_[static_cast<size_t>(column)] = std::max(0, width);
    WidenColumnsFor(nullptr);
}

int TCustomKVListView::ColumnMinWidth(int column) const {
    // Columns never given a least width report 0.
    return column >= 0 && static_cast<size_t>(column) < columnMin_.size() ? columnMin_[static_cast<size_t>(column)] : 0;
}

void TCustomKVListView::FitColumns() {
    // Unlike WidenColumnsFor, this is not limited to the report view or to closed update brackets.
    if (HandleAllocated()) WidenColumns(nullptr);
}

int TCustomKVListView::NeededColumnWidth(int column) { return NeededWidth(column, nullptr); }

int TCustomKVListView::NeededWidth(int column, const std::vector<TListItem*>* rows) {
    if (column < 0 || column >= Columns().Count()) return 0;
    Gdi::WindowDC screen(nullptr);
    // Without a screen DC nothing can be measured, so the least width is returned.
    if (!screen.Get()) return ColumnMinWidth(column);
    Gdi::SelectGuard select(screen.Get(), Font().Handle());
    auto measure = [&](const std::string& text) {
        // Empty text needs no room, so a column whose texts are all empty gets no cell padding
        // either.
        if (text.empty()) return 0;
        const std::wstring wide = Utf8ToWide(text);
        SIZE size{};
        GetTextExtentPoint32W(screen.Get(), wide.c_str(), static_cast<int>(wide.size()), &size);
        return static_cast<int>(size.cx);
    };
    int widest = 0;
    if (rows)
        for (TListItem* row : *rows) widest = std::max(widest, measure(GetItemText(row, column)));
    else
        for (int i = 0, n = Items().Count(); i < n; ++i) widest = std::max(widest, measure(GetItemText(Items()[i], column)));
    int icon = 0;  // the first column draws the small icon before its text
    if (column == 0 && SmallImages()) {
        int cx = 0, cy = 0;
        // A 4-pixel gap follows the icon, added only if the icon size can be read.
        if (ImageList_GetIconSize(SmallImages(), &cx, &cy)) icon = cx + 4;
    }
    // The widest of three needs wins. Example: for a non-name column with least width 0, heading
    // text 25 px + 16 = 41, and widest cell 60 px + 12 = 72, the result is 72.
    return std::max({ColumnMinWidth(column), measure(Columns()[column]->Caption()) + kHeadingPadding,
                     widest > 0 ? widest + icon + kCellPadding : 0});
}

bool TCustomKVListView::ColumnSizedByUser(int column) const {
    // Columns past the end of userSized_ were never dragged.
    return column >= 0 && static_cast<size_t>(column) < userSized_.size() && userSized_[static_cast<size_t>(column)];
}

void TCustomKVListView::WidenColumns(const std::vector<TListItem*>* rows) {
    for (int c = 0; c < Columns().Count(); ++c) {
        if (ColumnSizedByUser(c)) continue;
        const int needed = NeededWidth(c, rows);
        // Widths only ever grow: a column wider than it needs keeps its width, so shorter texts
        // never shrink it.
        if (Columns()[c]->Width() < needed) Columns()[c]->SetWidth(needed);
    }
}

void TCustomKVListView::WidenColumnsFor(const std::vector<TListItem*>* rows) {
    // Inside an update bracket nothing is measured; UpdateEnded widens for every row once the
    // bracket closes.
    if (HandleAllocated() && kvStyle_ == TKVViewStyle::vsReport && Items().UpdateCount() == 0) WidenColumns(rows);
}

void TCustomKVListView::ItemsChanged() {
    if (OnItemsChange) OnItemsChange(this);
}

void TCustomKVListView::ContentsChanged() {
    // Inside a bracket the change is only noted, and UpdateEnded fires OnContentsChange once for
    // all of it.
    if (Items().UpdateCount() > 0)
        contentsChanged_ = true;
    else if (OnContentsChange)
        OnContentsChange(this);
}

std::string TCustomKVListView::GetItemText(TListItem* item, int subItem) {
    // The name column reads the file-system item's current name rather than a stored caption, so a
    // rename needs no caption update.
    if (subItem == 0)
        if (auto* kv = dynamic_cast<TKVListItem*>(item)) return kv->FSItem()->GetName();
    return TListView::GetItemText(item, subItem);
}

// ---- styles and thumbnails -------------------------------------------------------------

void TCustomKVListView::RebuildThumbnailImages() {
    HIMAGELIST old = thumbImages_;
    // Cells hold the thumbnail plus the border on both sides: 32 by 32 with border 4 gives 40 by
    // 40.
    thumbImages_ = ImageList_Create(thumbWidth_ + 2 * borderSize_, thumbHeight_ + 2 * borderSize_, ILC_COLOR24 | ILC_MASK, 0, 1);
    // The new list is handed to the control, in the thumbnail style only, before the old one is
    // destroyed.
    if (HandleAllocated() && kvStyle_ == TKVViewStyle::vsThumbnail)
        SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(thumbImages_));
    if (old) ImageList_Destroy(old);
}

void TCustomKVListView::SetThumbnailSize(int width, int height) {
    if (width == thumbWidth_ && height == thumbHeight_) return;
    thumbWidth_ = width;
    thumbHeight_ = height;
    RebuildThumbnailImages();
}

void TCustomKVListView::SetBorderSize(int v) {
    if (v == borderSize_) return;
    borderSize_ = v;
    RebuildThumbnailImages();
}

void TCustomKVListView::SetBorderColor(TColor c) {
    borderColor_ = c;
    // Only a repaint is needed: DrawThumbnailItem reads the colour at each draw.
    if (HandleAllocated()) Invalidate();
}

void TCustomKVListView::SetKVViewStyle(TKVViewStyle s) {
    if (s == kvStyle_) return;
    kvStyle_ = s;
    // Without a handle, InitializeWnd applies the style when the window is made.
    if (HandleAllocated()) ApplyKVStyle();
}

void TCustomKVListView::ApplyKVStyle() {
    // Indexed by TKVViewStyle, so its order must match that enum; thumbnails use the icon view,
    // whose cells come from the normal image list.
    static constexpr TViewStyle kBase[] = {TViewStyle::vsIcon, TViewStyle::vsSmallIcon, TViewStyle::vsList, TViewStyle::vsReport, TViewStyle::vsIcon};
    HWND wnd = Handle();
    // Only the icon and thumbnail styles set the normal image list, each to its own; the other
    // styles leave it as it was.
    if (kvStyle_ == TKVViewStyle::vsIcon)
        SendMessageW(wnd, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(LargeImages()));
    else if (kvStyle_ == TKVViewStyle::vsThumbnail)
        SendMessageW(wnd, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(thumbImages_));
    SetViewStyle(kBase[static_cast<int>(kvStyle_)]);
    // Icon-like layouts are arranged again for the new cell size; list and report views are not
    // arranged.
    if (kvStyle_ != TKVViewStyle::vsList && kvStyle_ != TKVViewStyle::vsReport) Arrange(!AutoArrange());
    WidenColumnsFor(nullptr);
    // The scroll bars are measured again for the new cells.
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Invalidate();
}

TKVListItem* TCustomKVListView::FindRow(IFSItem* item, int from) const {
    if (!item) return nullptr;
    const int n = int(ordered_.size());
    // An out-of-range start becomes 0, and the search wraps so each row is checked once. Example:
    // with 5 rows and from 3, positions 3, 4, 0, 1, 2 are checked.
    if (from < 0 || from >= n) from = 0;
    for (int k = 0; k < n; ++k) {
        TKVListItem* row = ordered_[size_t((from + k) % n)];
        if (row->FSItem() == item) return row;
    }
    return nullptr;
}

// ---- order and the first visible item ---------------------------------------------------

bool TCustomKVListView::CustomSortItems(const TLVCompareEvent& compare, LPARAM data) {
    // ordered_ is rebuilt from the control's order after sorting, skipping items that are not
    // TKVListItem.
    bool sorted = CustomSort(compare, data);
    ordered_.clear();
    for (int i = 0, n = Items().Count(); i < n; ++i)
        if (auto* kv = dynamic_cast<TKVListItem*>(Items().Item(i))) ordered_.push_back(kv);
    topIndex_ = -1;
    UpdateTopIndex();
    return sorted;
}

void TCustomKVListView::UpdateItemList() {
    // Without a handle nothing is sorted, and ordered_ keeps insertion order.
    if (HandleAllocated()) CustomSortItems(nullptr);
}

int TCustomKVListView::GetTopIndex() {
    // Computed lazily after invalidation; it stays -1 without a handle, without rows, or when no
    // row shows.
    if (topIndex_ < 0) UpdateTopIndex();
    return topIndex_;
}

void TCustomKVListView::UpdateTopIndex() {
    topIndex_ = -1;
    if (!HandleAllocated() || ordered_.empty()) return;
    TListItem* top = nullptr;
    if (kvStyle_ == TKVViewStyle::vsList || kvStyle_ == TKVViewStyle::vsReport) {
        // List and report views scroll by rows, so the control's top item is the first visible
        // one.
        top = TopItem();
    } else {
        // The item nearest to the client origin among those that show.
        RECT client = ClientRect();
        long best = 0;
        // Rows by position: the ordered list is the display order, so row i is ordered_[i].
        for (int row = 0, n = static_cast<int>(ordered_.size()); row < n; ++row) {
            RECT r{};
            r.left = LVIR_BOUNDS;
            if (!SendMessageW(Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) continue;
            RECT hit{};
            if (!IntersectRect(&hit, &r, &client)) continue;
            // This is the squared distance of the item's top-left corner from the client origin,
            // so no square root is needed to compare. Example: (10, 20) gives 500 and beats (30,
            // 0) at 900.
            long d = static_cast<long>(r.left) * r.left + static_cast<long>(r.top) * r.top;
            // The first visible row is always taken, then only a strictly nearer one, so ties keep
            // the earlier row.
            if (!top || d < best) {
                top = ordered_[static_cast<size_t>(row)];
                best = d;
            }
        }
    }
    // If no row shows, top is null, the search fails and topIndex_ stays -1.
    auto it = std::find(ordered_.begin(), ordered_.end(), top);
    if (it != ordered_.end()) topIndex_ = static_cast<int>(it - ordered_.begin());
}

void TCustomKVListView::WndProc(TMessage& m) {
    // The base class handles the message first; the code below only reacts to its outcome.
    TListView::WndProc(m);
    if (m.Msg == WM_NOTIFY) {
        // The heading's divider dragged or double-clicked: the width is the user's from now on.
        const auto* hdr = reinterpret_cast<const NMHDR*>(m.LParam);
        // Both ANSI and wide header codes count, but only when they come from this list's own
        // header.
        const bool sized = hdr->code == HDN_ENDTRACKW || hdr->code == HDN_ENDTRACKA ||
                           hdr->code == HDN_DIVIDERDBLCLICKW || hdr->code == HDN_DIVIDERDBLCLICKA;
        if (sized && hdr->hwndFrom == reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETHEADER, 0, 0))) {
            // iItem has the same offset in the ANSI and wide header structures, so the wide cast
            // reads it for either.
            const int column = reinterpret_cast<const NMHEADERW*>(hdr)->iItem;
            if (column >= 0) {
                if (static_cast<size_t>(column) >= userSized_.size()) userSized_.resize(static_cast<size_t>(column) + 1, false);
                userSized_[static_cast<size_t>(column)] = true;
            }
        }
    } else if (m.Msg == WM_KEYDOWN) {
        WPARAM k = m.WParam;
        // Paging, Home, End, the up and down arrows, and type-ahead letters and digits can bring
        // another row to the top once the base class has handled them.
        bool moves = k == VK_PRIOR || k == VK_NEXT || k == VK_END || k == VK_HOME || k == VK_UP || k == VK_DOWN ||
                     (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= VK_NUMPAD0 && k <= VK_NUMPAD9);
        if (moves) UpdateTopIndex();
    } else if (m.Msg == WM_CHAR && m.WParam == VK_BACK) {
        // Backspace arrives as WM_CHAR and also recomputes the first visible row.
        UpdateTopIndex();
    }
}
