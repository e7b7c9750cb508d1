// The list view's columns and items: their properties as the control holds them.
#include "Platform/ListView.h"

#include <algorithm>

#include "Platform/SysUtils.h"

namespace {
constexpr UINT kStateBits[] = {LVIS_CUT, LVIS_DROPHILITED, LVIS_FOCUSED, LVIS_SELECTED, LVIS_ACTIVATING};

int ColumnFormat(TAlignment a) {
    switch (a) {
        case taRightJustify: return LVCFMT_RIGHT;
        case taCenter: return LVCFMT_CENTER;
        default: return LVCFMT_LEFT;
    }
}
}  // namespace

UINT ItemStatesToLvis(TItemStates states) {
    UINT r = 0;
    for (int i = 0; i < 5; ++i)
        if (states & (1u << i)) r |= kStateBits[i];
    return r;
}

TItemStates LvisToItemStates(UINT lvis) {
    TItemStates r = 0;
    for (int i = 0; i < 5; ++i)
        if (lvis & kStateBits[i]) r |= static_cast<TItemStates>(1u << i);
    return r;
}

// ---- columns ----------------------------------------------------------------------------

int TListColumn::Index() const {
    auto& v = view_.columns_.items_;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == this) return static_cast<int>(i);
    return -1;
}

void TListColumn::Apply() {
    if (!view_.HandleAllocated()) return;
    std::wstring caption = Utf8ToWide(caption_);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = caption.data();
    col.fmt = ColumnFormat(alignment_);
    // A fixed width goes in with the column's other data: the width message is taken only in the
    // report view, and the width must hold in every view (a list shown as icons keeps it too).
    const bool fixed = !autoSize_ && width_ >= 0;
    if (fixed) {
        col.mask |= LVCF_WIDTH;
        col.cx = width_;
    }
    HWND wnd = view_.Handle();
    SendMessageW(wnd, LVM_SETCOLUMNW, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&col));
    if (!fixed)
        SendMessageW(wnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(Index()),
                     autoSize_ ? (caption_.empty() ? LVSCW_AUTOSIZE : LVSCW_AUTOSIZE_USEHEADER) : width_);
}

void TListColumn::SetCaption(const std::string& s) {
    caption_ = s;
    Apply();
}

int TListColumn::Width() const {
    if (view_.HandleAllocated()) {
        // The column's own record answers in every view; the width message only in the report view.
        LVCOLUMNW col{};
        col.mask = LVCF_WIDTH;
        if (SendMessageW(view_.Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&col)))
            return col.cx;
        return static_cast<int>(SendMessageW(view_.Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(Index()), 0));
    }
    return width_;
}

void TListColumn::SetWidth(int w) {
    width_ = w;
    autoSize_ = false;
    Apply();
}

void TListColumn::SetAutoSize(bool v) {
    autoSize_ = v;
    Apply();
}

void TListColumn::SetAlignment(TAlignment a) {
    alignment_ = a;
    Apply();
}

TListColumn* TListColumns::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<size_t>(index)].get();
}

TListColumn* TListColumns::Add() {
    items_.push_back(std::make_unique<TListColumn>(view_));
    view_.InsertColumn(Count() - 1);
    return items_.back().get();
}

void TListColumns::Clear() {
    if (view_.HandleAllocated())
        for (int i = Count() - 1; i >= 0; --i) SendMessageW(view_.Handle(), LVM_DELETECOLUMN, static_cast<WPARAM>(i), 0);
    items_.clear();
}

void TListView::InsertColumn(int index) {
    if (!HandleAllocated()) return;
    LVCOLUMNW col{};
    col.mask = LVCF_WIDTH;
    col.cx = 50;
    SendMessageW(Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
    columns_.Items(index)->Apply();
}

// ---- items ------------------------------------------------------------------------------

int TListItem::Index() const { return view_.items_->IndexOf(this); }

void TListItem::SetCaption(const std::string& s) {
    caption_ = s;
    Update();
}

void TListItem::SetSubItem(int index, const std::string& s) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= subItems_.size()) subItems_.resize(static_cast<size_t>(index) + 1);
    subItems_[static_cast<size_t>(index)] = s;
    Update();
}

void TListItem::SetImageIndex(int index) {
    imageIndex_ = index;
    if (!view_.live_.count(this)) return;  // not in the control yet: Insert takes it along
    int row = Index();
    if (row < 0) return;
    LVITEMW it{};
    it.mask = LVIF_IMAGE;
    it.iItem = row;
    it.iImage = index;
    SendMessageW(view_.Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

bool TListItem::GetState(TItemState s) const {
    int row = Index();
    if (row < 0) return false;
    return (SendMessageW(view_.Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), kStateBits[s]) & kStateBits[s]) != 0;
}

void TListItem::SetState(TItemState s, bool on) {
    int row = Index();
    if (row < 0) return;
    LVITEMW it{};
    it.stateMask = kStateBits[s];
    it.state = on ? kStateBits[s] : 0;
    SendMessageW(view_.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

RECT TListItem::DisplayRect(int code) const {
    RECT r{};
    int row = Index();
    if (row < 0) return r;
    r.left = code;
    if (!SendMessageW(view_.Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) return RECT{};
    return r;
}

void TListItem::MakeVisible(bool partialOk) {
    int row = Index();
    if (row >= 0) SendMessageW(view_.Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), partialOk);
}

void TListItem::Update() {
    int row = Index();
    if (row >= 0) SendMessageW(view_.Handle(), LVM_UPDATE, static_cast<WPARAM>(row), 0);
}

void TListItem::Delete() {
    int row = Index();
    if (row >= 0) view_.items_->Delete(row);
}

void TListItem::EditCaption() {
    int row = Index();
    if (row < 0) return;
    view_.SetFocus();
    SendMessageW(view_.Handle(), LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
}

int TListItems::Count() const {
    if (!view_.HandleAllocated()) return 0;
    return static_cast<int>(SendMessageW(view_.Handle(), LVM_GETITEMCOUNT, 0, 0));
}

TListItem* TListItems::Item(int index) const {
    TListItem* item = (index >= 0 && index < Count()) ? view_.ItemOfRow(index) : nullptr;
    if (!item) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    item->rowHint_ = index;
    return item;
}

TListItem* TListItems::Insert(std::unique_ptr<TListItem> item, int index) {
    HWND wnd = view_.Handle();
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    it.iItem = index < 0 ? Count() : index;
    it.pszText = LPSTR_TEXTCALLBACKW;
    it.iImage = item->ImageIndex();
    it.lParam = reinterpret_cast<LPARAM>(item.get());
    TListItem* raw = item.get();
    view_.live_.insert(raw);
    item.release();  // the row owns it from here; LVN_DELETEITEM frees it
    int row = static_cast<int>(SendMessageW(wnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    if (row < 0) {
        view_.live_.erase(raw);
        delete raw;
        throw EOutOfResources("Unable to insert an item");
    }
    raw->rowHint_ = row;
    for (int c = 1; c < view_.columns_.Count(); ++c) {
        LVITEMW sub{};
        sub.iSubItem = c;
        sub.pszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(wnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
    return raw;
}

void TListItems::Delete(int index) {
    Item(index);  // checks the index
    SendMessageW(view_.Handle(), LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
}

void TListItems::Clear() {
    if (view_.HandleAllocated()) SendMessageW(view_.Handle(), LVM_DELETEALLITEMS, 0, 0);
}

int TListItems::IndexOf(const TListItem* item) const {
    if (!item || !view_.HandleAllocated()) return -1;
    // Rows move when others are inserted, deleted or sorted: the remembered one counts only
    // when the control still holds this item there.
    const int hint = item->rowHint_;
    if (hint >= 0) {
        LVITEMW it{};
        it.mask = LVIF_PARAM;
        it.iItem = hint;
        if (SendMessageW(view_.Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) &&
            it.lParam == reinterpret_cast<LPARAM>(item))
            return hint;
    }
    LVFINDINFOW fi{};
    fi.flags = LVFI_PARAM;
    fi.lParam = reinterpret_cast<LPARAM>(item);
    const int row = static_cast<int>(
        SendMessageW(view_.Handle(), LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi)));
    item->rowHint_ = row;
    return row;
}

void TListItems::BeginUpdate() {
    if (updating_++ == 0 && view_.HandleAllocated()) SendMessageW(view_.Handle(), WM_SETREDRAW, FALSE, 0);
}

void TListItems::EndUpdate() {
    if (updating_ == 0) return;
    if (--updating_ == 0 && view_.HandleAllocated()) {
        SendMessageW(view_.Handle(), WM_SETREDRAW, TRUE, 0);
        InvalidateRect(view_.Handle(), nullptr, TRUE);
    }
    if (updating_ == 0) view_.UpdateEnded();
}

void TListItems::SetCapacity(int count) {
    if (view_.HandleAllocated()) SendMessageW(view_.Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(std::max(count, 0)), 0);
}
