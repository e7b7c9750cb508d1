// One row of the file list: bound to its file-system item, whose events it follows.
#include <windows.h>

#include <utility>

#include "Engine/KVListView.h"
#include "Engine/Keywords.h"
#include "Engine/Utils.h"
#include "Platform/GdiGuards.h"
#include "Platform/Threads.h"

std::uint8_t FileCategoryOfRow(std::uint8_t row) {
    // Rows of the file-type table: 0 no image, 1 container, 2 BMP, 3 DIB, 4 RLE, 5 PCX, 6 DCX,
    // 7 TIF, 8 TIFF, 9 GIF, 10 FPX, 11 TGA, 12 IMG, 13 to 17 the JPEG family, 18 WPG, 19 PCD, 20 PNG.
    static constexpr std::uint8_t kCategories[] = {14, 14, 0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10, 10, 10, 10, 11, 12, 13};
    return row < sizeof(kCategories) ? kCategories[row] : 255;
}

IFSItem* ListItemFS(TListItem* item) {
    auto* kv = dynamic_cast<TKVListItem*>(item);
    return kv ? kv->FSItem() : nullptr;
}

TKVListItem::TKVListItem(TCustomKVListView& view, IFSItem* item) : TListItem(view), kvView_(view), item_(item) {
    item_->AddListener(Listener());
}

TKVListItem::~TKVListItem() {
    if (item_) item_->RemoveListener(Listener());
    ReleaseThumbnail();
}

void TKVListItem::HoldThumbnail(TRef<IKVMeta> meta) {
    if (!meta) return;
    if (meta.Get() != held_.Get()) {
        ReleaseThumbnail();
        held_ = std::move(meta);
    }
    ++heldLocks_;
}

void TKVListItem::ReleaseThumbnail() {
    TRef<IKVMeta> meta = std::move(held_);
    held_.Reset();
    const int locks = std::exchange(heldLocks_, 0);
    for (int i = 0; i < locks && meta; ++i) meta->UnlockThumbnail();
}

void TKVListItem::LockShownThumbnail(const TRef<IKVMeta>& meta) {
    if (meta.Get() == held_.Get()) ReleaseThumbnail();
    meta->LockThumbnail();
    // Not read (the file is busy, or its thumbnail went and is to be made again): the row
    // holds nothing, and tries again when it next paints.
    if (!meta->HasThumbnail()) {
        meta->UnlockThumbnail();
        return;
    }
    HoldThumbnail(meta);
}

void TKVListItem::UpdateMetaColumns() {
    auto& sub = SubItems();
    sub.resize(kcCount);
    TRef<IKVMeta> meta = item_->GetMeta();
    if (!meta) {
        for (int c = kcDimensions; c < kcCount; ++c) sub[static_cast<size_t>(c)].clear();
        return;
    }
    sub[kcDimensions] = std::to_string(meta->GetImageWidth()) + " x " + std::to_string(meta->GetImageHeight());
    sub[kcDepth] = std::to_string(meta->GetBitCount()) + "-bit";
    sub[kcDescription] = meta->GetDescription();
    sub[kcKeywords] = KeywordSetText(meta->GetKeywords());
}

void TKVListItem::UpdateFileColumns() {
    auto& sub = SubItems();
    sub.resize(kcCount);
    const uint64_t size = item_->GetFullSize();
    const uint64_t time = item_->GetModifiedTime().Value();
    // A file written since it was counted (one copied into a stealth drive is listed empty)
    // counts with its size now in the folder's total.
    if (counted_ && size != countedSize_) {
        kvView_.totalSize_ += size - countedSize_;
        countedSize_ = size;
        kvView_.ContentsChanged();
    }
    // The locale's texts cost far more than the comparison: a record attached to its row, the
    // common case by thousands on a revisit, finds both unchanged.
    if (fileTextsShown_ && size == shownSize_ && time == shownTime_) return;
    sub[kcSize] = FormatFileSize(size);
    sub[kcModified] = FileTimeToShortDate(time);
    shownSize_ = size;
    shownTime_ = time;
    fileTextsShown_ = true;
}

void TKVListItem::MakeVisible(bool partialOk) {
    kvView_.InvalidateTopIndex();
    TListItem::MakeVisible(partialOk);
}

void TKVListItem::FSItemChanged(IFSItem*, TFSEvent event) {
    switch (event) {
        case fseFolderRemoved:
        case fseFileRemoved:
            // The row goes; the view drops it from its ordered list and its total as it goes.
            Delete();
            return;
        case fseMetaChanged: {
            // Records are attached and changed on the interface thread (the task window hands
            // changes over); a call from elsewhere must not touch the window.
            if (!TCustomKVListView::OnInterfaceThread()) throw EInvalidOperation("Item metadata changed off the interface thread");
            UpdateFileColumns();
            UpdateMetaColumns();
            // Only the report view shows these texts, and its row is drawn again. (An update
            // would have an auto-arranged icon view arrange every row again, for each record
            // that arrives.)
            if (kvView_.ViewStyle() == TViewStyle::vsReport) {
                const std::vector<TListItem*> row{this};
                kvView_.WidenColumnsFor(&row);
                InvalidateArea(LVIR_BOUNDS);
            }
            if (kvView_.OnMetaChange) kvView_.OnMetaChange(&kvView_, this);
            return;
        }
        case fseRenamed: {
            // A new name may be a new type: its text and icon follow, and the view's holder
            // learns that its rows changed (their order, the selected item's name).
            if (!TCustomKVListView::OnInterfaceThread()) return;
            SubItems().resize(kcCount);
            SubItems()[kcType] = item_->GetTypeName();
            SetImageIndex(item_->GetIconIndex());
            Update();
            if (kvView_.ViewStyle() == TViewStyle::vsReport) {
                const std::vector<TListItem*> row{this};
                kvView_.WidenColumnsFor(&row);
            }
            kvView_.ContentsChanged();
            return;
        }
        case fseThumbnailChanged: {
            if (!TCustomKVListView::OnInterfaceThread()) throw EInvalidOperation("Item thumbnail changed off the interface thread");
            // Only the thumbnail view draws it, inside the item's icon area (whose rectangle,
            // unlike the whole item's, needs no measuring of the label).
            if (kvView_.KVViewStyle() == TKVViewStyle::vsThumbnail && kvView_.drawing_ != this) InvalidateArea(LVIR_ICON);
            if (kvView_.OnItemsChange) kvView_.OnItemsChange(&kvView_);
            return;
        }
        default: return;
    }
}

void TKVListItem::InvalidateArea(int code) {
    // A list that does not show (hidden, or inside a hidden window) is painted whole when it
    // shows again: no row of it needs measuring now.
    if (!kvView_.HandleAllocated() || !IsWindowVisible(kvView_.Handle())) return;
    RECT r = DisplayRect(code);
    RECT client = kvView_.ClientRect();
    RECT hit{};
    // Erased too: a thumbnail that went, or one of another shape, must not leave its old frame
    // behind.
    if (IntersectRect(&hit, &r, &client)) InvalidateRect(kvView_.Handle(), &hit, TRUE);
}

bool TCustomKVListView::OnInterfaceThread() { return GetCurrentThreadId() == MainThreadID(); }

// ---- thumbnails ---------------------------------------------------------------------------

void TCustomKVListView::DrawThumbnailItem(TKVListItem* item, NMLVCUSTOMDRAW& cd) {
    RECT r{};
    r.left = LVIR_ICON;  // the row is known here; no search for the item
    if (!SendMessageW(Handle(), LVM_GETITEMRECT, cd.nmcd.dwItemSpec, reinterpret_cast<LPARAM>(&r))) return;
    if (r.bottom < 0) return;  // scrolled out above
    HDC dc = cd.nmcd.hdc;
    TRef<IKVMeta> meta = item->FSItem()->GetMeta();
    if (meta && !meta->HasThumbnail() && meta->GetThumbnailWidth() > 0 && meta->GetThumbnailHeight() > 0 &&
        !meta->ThumbnailFailed()) {
        // Its first paint on screen reads the thumbnail from the cache file; the row keeps it
        // until it leaves the list. (Rows never shown keep none in memory.)
        drawing_ = item;
        struct Drawn {
            TKVListItem*& row;
            ~Drawn() { row = nullptr; }
        } drawn{drawing_};
        item->LockShownThumbnail(meta);
    }
    if (meta && meta->HasThumbnail()) {
        int w = meta->GetThumbnailWidth(), h = meta->GetThumbnailHeight();
        r.left += (r.right - r.left + 1 - w) / 2;
        r.right = r.left + w - 1;
        r.top += (r.bottom - r.top + 1 - h) / 2;
        r.bottom = r.top + h - 1;  // inclusive from here
        {
            Gdi::SavedDC saved(dc);
            ExcludeClipRect(dc, r.left, r.top, r.right + 1, r.bottom + 1);
            RECT frame{r.left - borderSize_, r.top - borderSize_, r.right + borderSize_, r.bottom + borderSize_};
            Gdi::Owned<HBRUSH> brush(CreateSolidBrush(ColorToRGB(borderColor_)));
            FillRect(dc, &frame, brush.Get());
        }
        if (meta->DrawThumbnail(dc, r)) return;
    }
    // No thumbnail in memory: the system icon, centred, in the item's state.
    HIMAGELIST large = LargeImages();
    if (!large) return;
    int iw = 32, ih = 32;
    ImageList_GetIconSize(large, &iw, &ih);
    int x = r.left + (r.right - r.left - iw) / 2;
    int y = r.top + (r.bottom - r.top - ih) / 2;
    UINT state = cd.nmcd.uItemState;
    UINT style = ILD_TRANSPARENT;
    COLORREF blend = CLR_NONE;
    if (item->Cut()) {
        style |= ILD_SELECTED;
        blend = GetSysColor(COLOR_WINDOW);
    } else if (state & CDIS_SELECTED) {
        style |= ILD_SELECTED;
        blend = GetSysColor(COLOR_HIGHLIGHT);
    } else if (state & CDIS_FOCUS) {
        style |= ILD_FOCUS;
        blend = GetSysColor(COLOR_HIGHLIGHT);
    }
    ImageList_DrawEx(large, item->ImageIndex(), dc, x, y, 0, 0, CLR_NONE, blend, style);
}

bool TCustomKVListView::ThumbnailShows(int index) {
    if (kvStyle_ != TKVViewStyle::vsThumbnail || !HandleAllocated() || index < 0 || !IsWindowVisible(Handle()))
        return false;
    RECT r{};
    r.left = LVIR_ICON;
    if (!SendMessageW(Handle(), LVM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r))) return false;
    RECT client = ClientRect(), hit{};
    return IntersectRect(&hit, &r, &client) != FALSE;
}

void TCustomKVListView::RedrawThumbnail(TKVListItem* row) {
    if (row && kvStyle_ == TKVViewStyle::vsThumbnail && HandleAllocated()) row->InvalidateArea(LVIR_ICON);
}

LRESULT TCustomKVListView::CustomDrawItem(NMLVCUSTOMDRAW& cd) {
    if (kvStyle_ == TKVViewStyle::vsThumbnail)
        if (auto* item = dynamic_cast<TKVListItem*>(ItemFromParam(static_cast<LPARAM>(cd.nmcd.lItemlParam))))
            DrawThumbnailItem(item, cd);
    return CDRF_DODEFAULT;
}
