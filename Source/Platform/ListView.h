// The list view (SysListView32): columns, items bound to objects whose texts are asked for when
// the control draws them, item states, label editing, hot tracking, sorting through a compare
// callback and custom drawing routed to the control object.
//
// The control holds the order of the items; each item object rides in its row's lParam and is
// freed when the control reports the row deleted (LVN_DELETEITEM), after OnDeletion. The rows live
// in the window: when it is destroyed (a parent without a window, SetOwnerDraw on a live view)
// every row leaves the same way, announced, and the list starts empty in the next window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/Controls.h"

class TListView;
class TListItem;

enum class TViewStyle : std::uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };

// Item states, in the order of the control's state bits.
enum TItemState : std::uint8_t { isCut = 0, isDropHilited = 1, isFocused = 2, isSelected = 3, isActivating = 4 };
using TItemStates = std::uint8_t;  // bit (1 << TItemState)
constexpr TItemStates ItemStateBit(TItemState s) { return static_cast<TItemStates>(1u << s); }
UINT ItemStatesToLvis(TItemStates states);
TItemStates LvisToItemStates(UINT lvis);

enum class TSearchDirection : std::uint8_t { sdAll, sdAbove, sdBelow, sdLeft, sdRight };

// ---- columns ----------------------------------------------------------------------------

class TListColumn {
public:
    explicit TListColumn(TListView& view) : view_(view) {}
    TListColumn(const TListColumn&) = delete;
    TListColumn& operator=(const TListColumn&) = delete;

    int Index() const;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& s);
    // The width the control has now (the stored one before the window exists).
    int Width() const;
    void SetWidth(int w);
    // An auto-sized column takes the width of its widest text (or of its header).
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);

private:
    friend class TListView;
    void Apply();
    TListView& view_;
    std::string caption_;
    int width_ = 50;
    bool autoSize_ = false;
    TAlignment alignment_ = taLeftJustify;
};

class TListColumns {
public:
    explicit TListColumns(TListView& view) : view_(view) {}
    int Count() const { return static_cast<int>(items_.size()); }
    TListColumn* Items(int index) const;  // EListError when out of range
    TListColumn* operator[](int index) const { return Items(index); }
    TListColumn* Add();
    void Clear();

private:
    friend class TListView;
    friend class TListColumn;
    TListView& view_;
    std::vector<std::unique_ptr<TListColumn>> items_;
};

// ---- items ----------------------------------------------------------------------------

class TListItem : public TObject {
public:
    explicit TListItem(TListView& view) : view_(view) {}

    TListView& ListView() const { return view_; }
    // The row of the item in the control now, or -1.
    int Index() const;
    // The caption and sub-item texts stored with the item; the control shows what the view's
    // GetItemText answers, which is these unless a derived view or OnGetItemText says otherwise.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& s);
    std::vector<std::string>& SubItems() { return subItems_; }
    void SetSubItem(int index, const std::string& s);
    void* Data() const { return data_; }
    void SetData(void* d) { data_ = d; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);

    bool GetState(TItemState s) const;
    void SetState(TItemState s, bool on);
    bool Selected() const { return GetState(isSelected); }
    void SetSelected(bool v) { SetState(isSelected, v); }
    bool Focused() const { return GetState(isFocused); }
    void SetFocused(bool v) { SetState(isFocused, v); }
    bool Cut() const { return GetState(isCut); }
    void SetCut(bool v) { SetState(isCut, v); }
    bool DropTarget() const { return GetState(isDropHilited); }
    void SetDropTarget(bool v) { SetState(isDropHilited, v); }

    // Rectangles in client coordinates (LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL, LVIR_SELECTBOUNDS).
    RECT DisplayRect(int code) const;
    virtual void MakeVisible(bool partialOk);
    // Redraws the item's row (its texts are asked for again).
    void Update();
    // Removes the row; the object is freed.
    void Delete();
    void EditCaption();

private:
    friend class TListItems;
    TListView& view_;
    std::string caption_;
    std::vector<std::string> subItems_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    // The row the item was last found at: checked first, since the control's own search by
    // item data walks every row (a thumbnail arriving asks for its row several times).
    mutable int rowHint_ = -1;
};

class TListItems {
public:
    explicit TListItems(TListView& view) : view_(view) {}
    int Count() const;
    TListItem* Item(int index) const;  // EListError when out of range
    TListItem* operator[](int index) const { return Item(index); }
    // Takes an item made by the caller (derived views pass their own kind) and inserts it at
    // `index` (-1: at the end); returns it. When the control refuses, the item is freed and
    // EOutOfResources is raised.
    TListItem* Insert(std::unique_ptr<TListItem> item, int index = -1);
    TListItem* Add() { return Insert(std::make_unique<TListItem>(view_)); }
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    // Nested; the outermost pair turns the control's redrawing off and on. An end without a
    // begin is ignored.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updating_; }
    // Allocation hint for many rows to come.
    void SetCapacity(int count);

protected:
    TListView& view_;

private:
    int updating_ = 0;
};

// Begin/EndUpdate of a list's items for a scope.
class TListUpdateGuard {
public:
    explicit TListUpdateGuard(TListItems& items) : items_(items) { items_.BeginUpdate(); }
    ~TListUpdateGuard() { items_.EndUpdate(); }
    TListUpdateGuard(const TListUpdateGuard&) = delete;
    TListUpdateGuard& operator=(const TListUpdateGuard&) = delete;

private:
    TListItems& items_;
};

// ---- the view --------------------------------------------------------------------------

using TLVCompareEvent = std::function<int(TListItem* a, TListItem* b, LPARAM data)>;
using TLVItemEvent = std::function<void(TObject* sender, TListItem* item)>;
using TLVEditingEvent = std::function<void(TObject* sender, TListItem* item, bool& allowEdit)>;
using TLVEditedEvent = std::function<void(TObject* sender, TListItem* item, std::string& text)>;
using TLVColumnClickEvent = std::function<void(TObject* sender, TListColumn* column)>;
using TLVSelectItemEvent = std::function<void(TObject* sender, TListItem* item, bool selected)>;
using TLVGetTextEvent = std::function<void(TObject* sender, TListItem* item, int subItem, std::string& text)>;
// Item pre-paint: `defaultDraw` false skips the control's own drawing of the item.
// Owner-drawn rows: the handler paints the whole row.
using TLVDrawItemEvent = std::function<void(TObject* sender, TListItem* item, const DRAWITEMSTRUCT& dis)>;
using TLVCustomDrawItemEvent = std::function<void(TObject* sender, TListItem* item, NMLVCUSTOMDRAW& cd, bool& defaultDraw)>;

class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    TListColumns& Columns() { return columns_; }
    TListItems& Items() { return *items_; }

    TViewStyle ViewStyle() const { return viewStyle_; }
    virtual void SetViewStyle(TViewStyle s);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool v);
    // The report view selects and highlights whole rows: a click on any cell takes its row.
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool v);
    bool ColumnClick() const { return columnClick_; }
    void SetColumnClick(bool v);
    bool AutoArrange() const { return autoArrange_; }
    void SetAutoArrange(bool v);
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool v);

    // Image lists by handle; the control never frees them (LVS_SHAREIMAGELISTS).
    HIMAGELIST LargeImages() const { return largeImages_; }
    void SetLargeImages(HIMAGELIST list);
    HIMAGELIST SmallImages() const { return smallImages_; }
    void SetSmallImages(HIMAGELIST list);

    int SelCount();
    TListItem* Selected();  // the first selected item, or null
    TListItem* ItemFocused();
    // The next item after `start` (null: from the first) in a direction having all `states`.
    TListItem* GetNextItem(TListItem* start, TSearchDirection direction, TItemStates states);
    TListItem* GetItemAt(int x, int y);
    // The item at the top of the list and report styles, or null.
    TListItem* TopItem();
    int VisibleRowCount();
    bool IsEditing();

    // Sorting: the compare routine (OnCompare when null) orders pairs of items; result whether
    // the control sorted.
    bool CustomSort(const TLVCompareEvent& compare, LPARAM data = 0);
    bool AlphaSort();
    void Arrange(bool snapToGrid = false);
    // Scrolls by pixels (x in list style: columns).
    void Scroll(int dx, int dy);

    // The text the control shows for an item (subItem 0: the caption).
    virtual std::string GetItemText(TListItem* item, int subItem);

    TLVCompareEvent OnCompare;
    TLVItemEvent OnDeletion;
    TLVItemEvent OnInsert;
    TLVItemEvent OnChange;
    TLVSelectItemEvent OnSelectItem;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVColumnClickEvent OnColumnClick;
    TLVGetTextEvent OnGetItemText;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVItemEvent OnStartDrag;
    TLVDrawItemEvent OnDrawItem;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;

    // Notifications the control sends about itself, reflected back to this object.
    virtual void CNNotify(TMessage& m);
    // Custom drawing: whether item pre-paint notices are wanted at all, and the item pre-paint
    // answer (CDRF_*). The default asks for them only when OnCustomDrawItem is set.
    virtual bool WantsItemCustomDraw() const { return static_cast<bool>(OnCustomDrawItem); }
    virtual LRESULT CustomDrawItem(NMLVCUSTOMDRAW& cd);
    // The row was inserted into or is leaving the control (before the object is freed).
    virtual void ItemInserted(TListItem* item);
    virtual void ItemDeleting(TListItem* item);
    // A drag of items began (LVN_BEGINDRAG/LVN_BEGINRDRAG); no drag image is made here.
    virtual void BeginItemDrag(TListItem* item);
    // The outermost update bracket of the items closed.
    virtual void UpdateEnded() {}
    // Owner-drawn rows (LVS_OWNERDRAWFIXED) without a handler: fill and write the caption.
    virtual void DrawItem(const DRAWITEMSTRUCT& dis);

    void ApplyStyle(DWORD mask, DWORD value);
    void ApplyExStyle(DWORD mask, DWORD value);
    static DWORD ViewStyleBits(TViewStyle s);
    TListItem* ItemOfRow(int row) const;
    TListItem* ItemFromParam(LPARAM p) const;
    TViewStyle viewStyle_ = TViewStyle::vsIcon;

private:
    friend class TListItems;
    friend class TListItem;
    friend class TListColumn;
    friend class TListColumns;
    static int CALLBACK CompareThunk(LPARAM a, LPARAM b, LPARAM self);
    void InsertColumn(int index);
    bool readOnly_ = false, hotTrack_ = false, rowSelect_ = false, multiSelect_ = false, hideSelection_ = true;
    bool showColumnHeaders_ = true, columnClick_ = true, autoArrange_ = true, ownerDraw_ = false;
    HIMAGELIST largeImages_ = nullptr, smallImages_ = nullptr;
    TListColumns columns_{*this};
    std::unique_ptr<TListItems> items_;
    std::unordered_set<TListItem*> live_;
    const TLVCompareEvent* sorting_ = nullptr;
    LPARAM sortData_ = 0;

protected:
    // Derived views with their own collection install it in their constructor.
    void SetItemsCollection(std::unique_ptr<TListItems> items) { items_ = std::move(items); }
};

// The shell's system image lists of small and large icons, shared by every view; never freed.
HIMAGELIST SystemSmallImages();
HIMAGELIST SystemLargeImages();
