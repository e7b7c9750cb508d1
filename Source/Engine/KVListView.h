// The file list: one folder's sub-folders and then its files as large icons, small icons, a list,
// a detail report of eight columns, or thumbnails drawn from the items' metadata records inside a
// coloured frame. Files are filtered by image category; the view follows the folder's and the
// items' change events, and keeps the items in display order with the index of the first
// visible one and the total byte size of its items.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "FileSys/FSIntf.h"
#include "Platform/ListView.h"

class TCustomKVListView;

enum class TKVViewStyle : std::uint8_t { vsIcon, vsSmallIcon, vsList, vsReport, vsThumbnail };

// The filter category of a file-type row: 0 to 14, or 255 for rows that have none.
std::uint8_t FileCategoryOfRow(std::uint8_t row);
using TTypeFilter = std::uint16_t;  // bit c: category c is shown

// Sub-item positions after the name.
enum TKVColumn : int { kcSize = 0, kcType, kcModified, kcDimensions, kcDepth, kcDescription, kcKeywords, kcCount };

class TKVListItem : public TListItem {
public:
    TKVListItem(TCustomKVListView& view, IFSItem* item);
    ~TKVListItem() override;

    IFSItem* FSItem() const { return item_.Get(); }
    TCustomKVListView& KVView() const { return kvView_; }
    // Dimensions, depth, description and keywords from the item's record (empty without one).
    void UpdateMetaColumns();
    // Size and date from the item; formatted again only when they differ from what the row
    // shows (a record arriving leaves them as they were).
    void UpdateFileColumns();
    void MakeVisible(bool partialOk) override;
    // Takes over one thumbnail lock taken on `meta` for this row; the row gives back every lock
    // it holds when it leaves the list (or when a lock on another record replaces them).
    void HoldThumbnail(TRef<IKVMeta> meta);
    int HeldThumbnailLocks() const { return heldLocks_; }

private:
    friend class TCustomKVListView;
    void ReleaseThumbnail();
    // The row is drawn and its record's thumbnail lies in the cache file only: locked (read) and
    // held in place of what the row held on the same record, so paints never pile locks up; a
    // lock that read nothing is given back at once.
    void LockShownThumbnail(const TRef<IKVMeta>& meta);
    // Has the control paint the part of the item's rectangle (an LVIR_ code) that shows.
    void InvalidateArea(int code);
    void FSItemChanged(IFSItem* item, TFSEvent event);
    TFSNotifyEvent Listener() { return TFSNotifyEvent::Bind<&TKVListItem::FSItemChanged>(this); }
    TCustomKVListView& kvView_;
    TRef<IFSItem> item_;
    uint64_t countedSize_ = 0;  // what TotalSize got for this item
    bool counted_ = false;
    // The size and date the Size and Modified texts were made from.
    uint64_t shownSize_ = 0;
    uint64_t shownTime_ = 0;
    bool fileTextsShown_ = false;
    TRef<IKVMeta> held_;  // the record whose thumbnail this row keeps in memory
    int heldLocks_ = 0;
};

// The file item of a list entry; null for none.
IFSItem* ListItemFS(TListItem* item);

using TOnMetaChangeEvent = std::function<void(TObject* view, TKVListItem* item)>;

class TCustomKVListView : public TListView {
public:
    explicit TCustomKVListView(TComponent* owner);
    ~TCustomKVListView() override;

    IFSItem* Folder() const { return folder_.Get(); }
    // The row of a file-system item, searched from `from` onwards and then from the top; none
    // when the list does not show it.
    TKVListItem* FindRow(IFSItem* item, int from = 0) const;
    // Shows the folder (null: none): its sub-folders, then the files of the filter's categories.
    // The files of a folder the list leaves for another let go of their records.
    // File-system failures pass to the caller; the update bracket is closed in every case.
    void SetFolder(IFSItem* folder);
    TTypeFilter TypeFilter() const { return typeFilter_; }
    void SetTypeFilter(TTypeFilter filter);
    // Flips a category and shows the folder again; whether it is now shown (false above 15).
    bool ToggleTypeFilter(int category);

    TKVViewStyle KVViewStyle() const { return kvStyle_; }
    void SetKVViewStyle(TKVViewStyle s);
    int ThumbnailWidth() const { return thumbWidth_; }
    int ThumbnailHeight() const { return thumbHeight_; }
    void SetThumbnailSize(int width, int height);
    void SetThumbnailWidth(int v) { SetThumbnailSize(v, thumbHeight_); }
    void SetThumbnailHeight(int v) { SetThumbnailSize(thumbWidth_, v); }
    int BorderSize() const { return borderSize_; }
    void SetBorderSize(int v);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor c);
    HIMAGELIST ThumbnailImages() const { return thumbImages_; }
    // Whether the list shows thumbnails and the row at display position `index` has its
    // thumbnail's place inside the client area (its thumbnail is drawn when it paints).
    bool ThumbnailShows(int index);
    // Has a row whose thumbnail shows draw it again (its paint reads one kept in the cache file).
    void RedrawThumbnail(TKVListItem* row);

    // Adds a list item for a file-system item (no filter applied).
    TKVListItem* AddItem(IFSItem* item);
    // The items in display order, rebuilt after every sort.
    const std::vector<TKVListItem*>& ItemList() const { return ordered_; }
    uint64_t TotalSize() const { return totalSize_; }
    // Sorts (compare null: OnCompare, else the captions by lstrcmp), rebuilds the ordered list and
    // recomputes TopIndex.
    bool CustomSortItems(const TLVCompareEvent& compare, LPARAM data = 0);
    void UpdateItemList();
    int GetTopIndex();
    void UpdateTopIndex();
    void InvalidateTopIndex() { topIndex_ = -1; }

    std::string GetItemText(TListItem* item, int subItem) override;

    // Report columns: none is narrower than its least width (0 by default), its heading, or a
    // text it holds in the list's font. The report view widens its columns when its rows or
    // their texts change; a column whose divider the user dragged (or double-clicked) keeps the
    // width the user gave it, wider or narrower.
    void SetColumnMinWidth(int column, int width);
    int ColumnMinWidth(int column) const;
    // The width a column needs for its least width, its heading and every row's text.
    int NeededColumnWidth(int column);
    // Widens every column that is narrower than it needs (in any view), but those the user sized.
    void FitColumns();
    bool ColumnSizedByUser(int column) const;

    TOnMetaChangeEvent OnMetaChange;
    TNotifyEvent OnItemsChange;
    // Rows came or went (or one was renamed): once at the end of an update bracket that added or
    // removed any, or at each row added, removed or renamed outside one. A row may still be on
    // its way out when it is called: handlers defer their work (post a message) rather than read
    // the rows there.
    TNotifyEvent OnContentsChange;

    // The interface thread: item events 7 and 8 are handled there only.
    static bool OnInterfaceThread();

protected:
    void WndProc(TMessage& m) override;
    void InitializeWnd() override;
    bool WantsItemCustomDraw() const override { return kvStyle_ == TKVViewStyle::vsThumbnail; }
    LRESULT CustomDrawItem(NMLVCUSTOMDRAW& cd) override;
    void ItemInserted(TListItem* item) override;
    void ItemDeleting(TListItem* item) override;
    void UpdateEnded() override;
    void FontChanged() override;

private:
    friend class TKVListItem;
    void FolderChanged(IFSItem* item, TFSEvent event);
    TFSNotifyEvent FolderListener() { return TFSNotifyEvent::Bind<&TCustomKVListView::FolderChanged>(this); }
    void RebuildThumbnailImages();
    void ApplyKVStyle();
    void DrawThumbnailItem(TKVListItem* item, NMLVCUSTOMDRAW& cd);
    void ItemsChanged();
    void ContentsChanged();
    // Widens the columns for the texts of these rows (every row when `rows` is null); only in
    // the report view, which shows them.
    void WidenColumnsFor(const std::vector<TListItem*>* rows);
    void WidenColumns(const std::vector<TListItem*>* rows);
    int NeededWidth(int column, const std::vector<TListItem*>* rows);

    TRef<IFSItem> folder_;
    TTypeFilter typeFilter_ = 0;
    TKVViewStyle kvStyle_ = TKVViewStyle::vsThumbnail;
    int thumbWidth_ = 32, thumbHeight_ = 32, borderSize_ = 4;
    TColor borderColor_ = clBlue;
    HIMAGELIST thumbImages_ = nullptr;
    std::vector<TKVListItem*> ordered_;
    int topIndex_ = -1;
    uint64_t totalSize_ = 0;
    bool contentsChanged_ = false;  // rows came or went inside the open update bracket
    TKVListItem* drawing_ = nullptr;  // the row being drawn: what it reads is drawn now, not later
    std::vector<int> columnMin_;
    std::vector<bool> userSized_;  // columns whose width the user set with the mouse
};

using TKVListView = TCustomKVListView;
