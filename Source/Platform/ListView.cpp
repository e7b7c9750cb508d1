// The list view control: window styles, search and hit tests, sorting and notifications.
#include "Platform/ListView.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Platform/Barrier.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

namespace {
// Registers the list view classes once per process; the static's initialiser runs the lambda a
// single time.
void NeedListViewClass() {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
}

}  // namespace

// ---- the view ---------------------------------------------------------------------------

TListView::TListView(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TListItems>(*this)) {
    width_ = 250;
    height_ = 150;
    SetTabStop(true);
}

TListView::~TListView() {
    // The rows free their objects as the control reports them deleted; what a torn-down
    // window never reported is freed here.
    if (HandleAllocated()) {
        // Clearing a live window makes the control report each row deleted, which frees its object
        // and removes it from live_.
        Guarded([&] { items_->Clear(); });
        DestroyHandle();
    }
    // Whatever objects are still in live_ were never reported and are freed here.
    for (TListItem* item : live_) delete item;
    live_.clear();
}

DWORD TListView::ViewStyleBits(TViewStyle s) {
    switch (s) {
        case TViewStyle::vsSmallIcon: return LVS_SMALLICON;
        case TViewStyle::vsList: return LVS_LIST;
        case TViewStyle::vsReport: return LVS_REPORT;
        default: return LVS_ICON;
    }
}

void TListView::CreateParams(TCreateParams& p) {
    NeedListViewClass();
    TWinControl::CreateParams(p);
    p.className = WC_LISTVIEWW;
    // LVS_SHAREIMAGELISTS keeps the control from destroying the image lists along with its window.
    p.style |= ViewStyleBits(viewStyle_) | LVS_SHAREIMAGELISTS | WS_CLIPCHILDREN;
    if (!readOnly_) p.style |= LVS_EDITLABELS;
    if (!multiSelect_) p.style |= LVS_SINGLESEL;
    if (!hideSelection_) p.style |= LVS_SHOWSELALWAYS;
    if (!showColumnHeaders_) p.style |= LVS_NOCOLUMNHEADER;
    if (!columnClick_) p.style |= LVS_NOSORTHEADER;
    if (autoArrange_) p.style |= LVS_AUTOARRANGE;
    if (ownerDraw_) p.style |= LVS_OWNERDRAWFIXED;
    p.exStyle |= WS_EX_CLIENTEDGE;
    // Owner-drawn rows come as WM_DRAWITEM to the parent, which hands them back only from
    // controls with an id (id 0 means a menu there).
    if (!p.menuOrId) p.menuOrId = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(0x7E00));
}

void TListView::InitializeWnd() {
    TWinControl::InitializeWnd();
    HWND wnd = Handle();
    // Image lists, extended styles and columns live in the window, so each new window gets them
    // again from the stored fields.
    if (largeImages_) SendMessageW(wnd, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(largeImages_));
    if (smallImages_) SendMessageW(wnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages_));
    if (hotTrack_) ApplyExStyle(LVS_EX_TRACKSELECT, LVS_EX_TRACKSELECT);
    if (rowSelect_) ApplyExStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < columns_.Count(); ++i) InsertColumn(i);
}

void TListView::ApplyStyle(DWORD mask, DWORD value) {
    if (!HandleAllocated()) return;
    HWND wnd = Handle();
    LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
    // Only the masked bits change: switching from vsIcon to vsReport clears the LVS_TYPEMASK bits
    // and sets LVS_REPORT; an unchanged style is not written.
    LONG_PTR next = (style & ~static_cast<LONG_PTR>(mask)) | static_cast<LONG_PTR>(value);
    if (next != style) SetWindowLongPtrW(wnd, GWL_STYLE, next);
}

void TListView::ApplyExStyle(DWORD mask, DWORD value) {
    // The mask in wParam limits which extended bits the value can change.
    if (HandleAllocated()) SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, mask, value);
}

void TListView::SetViewStyle(TViewStyle s) {
    // Stored as well, so CreateParams applies it to a window made later.
    viewStyle_ = s;
    ApplyStyle(LVS_TYPEMASK, ViewStyleBits(s));
}

void TListView::SetReadOnly(bool v) {
    readOnly_ = v;
    ApplyStyle(LVS_EDITLABELS, v ? 0 : LVS_EDITLABELS);
}

void TListView::SetHotTrack(bool v) {
    hotTrack_ = v;
    ApplyExStyle(LVS_EX_TRACKSELECT, v ? LVS_EX_TRACKSELECT : 0);
}

void TListView::SetRowSelect(bool v) {
    rowSelect_ = v;
    ApplyExStyle(LVS_EX_FULLROWSELECT, v ? LVS_EX_FULLROWSELECT : 0);
}

void TListView::SetMultiSelect(bool v) {
    multiSelect_ = v;
    ApplyStyle(LVS_SINGLESEL, v ? 0 : LVS_SINGLESEL);
}

void TListView::SetHideSelection(bool v) {
    hideSelection_ = v;
    ApplyStyle(LVS_SHOWSELALWAYS, v ? 0 : LVS_SHOWSELALWAYS);
}

void TListView::SetShowColumnHeaders(bool v) {
    showColumnHeaders_ = v;
    ApplyStyle(LVS_NOCOLUMNHEADER, v ? 0 : LVS_NOCOLUMNHEADER);
}

void TListView::SetColumnClick(bool v) {
    columnClick_ = v;
    ApplyStyle(LVS_NOSORTHEADER, v ? 0 : LVS_NOSORTHEADER);
}

void TListView::SetAutoArrange(bool v) {
    autoArrange_ = v;
    ApplyStyle(LVS_AUTOARRANGE, v ? LVS_AUTOARRANGE : 0);
}

void TListView::SetOwnerDraw(bool v) {
    ownerDraw_ = v;
    // Owner drawing is fixed when the window is made, so a live view is recreated, and its rows
    // leave as described for a destroyed window.
    if (HandleAllocated()) RecreateWnd();
}

void TListView::SetLargeImages(HIMAGELIST list) {
    largeImages_ = list;
    if (HandleAllocated()) SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
}

void TListView::SetSmallImages(HIMAGELIST list) {
    smallImages_ = list;
    if (HandleAllocated()) SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list));
}

TListItem* TListView::ItemFromParam(LPARAM p) const {
    auto* item = reinterpret_cast<TListItem*>(p);
    // An lParam counts as an item only while it is in live_; any other value gives null.
    return live_.count(item) ? item : nullptr;
}

TListItem* TListView::ItemOfRow(int row) const {
    if (row < 0 || !HandleAllocated()) return nullptr;
    LVITEMW it{};
    it.mask = LVIF_PARAM;
    it.iItem = row;
    // A row the control cannot read gives null.
    if (!SendMessageW(const_cast<TListView*>(this)->Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return nullptr;
    return ItemFromParam(it.lParam);
}

int TListView::SelCount() {
    return HandleAllocated() ? static_cast<int>(SendMessageW(Handle(), LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

TListItem* TListView::Selected() { return GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); }

TListItem* TListView::ItemFocused() { return GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isFocused)); }

TListItem* TListView::GetNextItem(TListItem* start, TSearchDirection direction, TItemStates states) {
    if (!HandleAllocated()) return nullptr;
    // Indexed by TSearchDirection, so this table must follow the enum's order.
    static constexpr UINT kDirections[] = {LVNI_ALL, LVNI_ABOVE, LVNI_BELOW, LVNI_TOLEFT, LVNI_TORIGHT};
    // -1 makes the control search from the first item, with that item included.
    int from = start ? start->Index() : -1;
    UINT flags = kDirections[static_cast<int>(direction)] | ItemStatesToLvis(states);
    int row = static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(from), flags));
    return ItemOfRow(row);
}

TListItem* TListView::GetItemAt(int x, int y) {
    if (!HandleAllocated()) return nullptr;
    LVHITTESTINFO hit{};
    hit.pt = POINT{x, y};
    int row = static_cast<int>(SendMessageW(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // Points on a row's empty area also return a row; only hits on the item itself count.
    if (row < 0 || !(hit.flags & LVHT_ONITEM)) return nullptr;
    return ItemOfRow(row);
}

TListItem* TListView::TopItem() {
    if (!HandleAllocated()) return nullptr;
    if (viewStyle_ != TViewStyle::vsList && viewStyle_ != TViewStyle::vsReport) return nullptr;
    // The control gives a top index only in list and report styles.
    return ItemOfRow(static_cast<int>(SendMessageW(Handle(), LVM_GETTOPINDEX, 0, 0)));
}

int TListView::VisibleRowCount() {
    return HandleAllocated() ? static_cast<int>(SendMessageW(Handle(), LVM_GETCOUNTPERPAGE, 0, 0)) : 0;
}

bool TListView::IsEditing() {
    return HandleAllocated() && SendMessageW(Handle(), LVM_GETEDITCONTROL, 0, 0) != 0;
}

int CALLBACK TListView::CompareThunk(LPARAM a, LPARAM b, LPARAM self) {
    return Guarded(0, [&] {
        auto* view = reinterpret_cast<TListView*>(self);
        TListItem* x = view->ItemFromParam(a);
        TListItem* y = view->ItemFromParam(b);
        // Pairs whose lParam is not a live item compare as equal.
        if (!x || !y) return 0;
        return (*view->sorting_)(x, y, view->sortData_);
    });
}

bool TListView::CustomSort(const TLVCompareEvent& compare, LPARAM data) {
    if (!HandleAllocated()) return false;
    // The captions as lstrcmp orders them: sort keys of the thread's locale made once per item
    // (LCMapString's keys compare bytewise as CompareString compares the strings), instead of
    // converting and comparing two captions per step.
    std::unordered_map<const TListItem*, std::string> keys;
    TLVCompareEvent byCaption = [&keys](TListItem* a, TListItem* b, LPARAM) {
        return std::strcmp(keys[a].c_str(), keys[b].c_str());
    };
    // Caption keys are built only when neither the argument nor OnCompare will be used.
    if (!compare && !OnCompare) {
        LCID locale = GetThreadLocale();
        for (int row = 0, n = items_->Count(); row < n; ++row) {
            TListItem* item = ItemOfRow(row);
            if (!item) continue;
            std::wstring caption = Utf8ToWide(GetItemText(item, 0));
            int size = LCMapStringW(locale, LCMAP_SORTKEY, caption.c_str(), -1, nullptr, 0);
            // At least one byte, so data() can be written even when LCMapStringW fails with 0;
            // that item then gets an empty key.
            std::string key(static_cast<size_t>(std::max(size, 1)), '\0');
            if (size > 0)
                LCMapStringW(locale, LCMAP_SORTKEY, caption.c_str(), -1, reinterpret_cast<LPWSTR>(key.data()), size);
            key.resize(std::strlen(key.c_str()));  // the key ends with its first zero byte
            keys.emplace(item, std::move(key));
        }
    }
    // The routine chosen is, in order: the argument, OnCompare, then the caption keys.
    const TLVCompareEvent& used = compare ? compare : (OnCompare ? OnCompare : byCaption);
    const TLVCompareEvent* previous = sorting_;
    LPARAM previousData = sortData_;
    // The previous routine is put back afterwards, so sorting_ never keeps pointing at `used` or
    // at the local byCaption once this call returns.
    sorting_ = &used;
    sortData_ = data;
    // The control passes wParam to each CompareThunk call as `self`, which is how the static
    // callback finds this view.
    bool done = SendMessageW(Handle(), LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
                             reinterpret_cast<LPARAM>(&TListView::CompareThunk)) != 0;
    sorting_ = previous;
    sortData_ = previousData;
    return done;
}

// An empty routine means OnCompare when set, else caption order.
bool TListView::AlphaSort() { return CustomSort(nullptr, 0); }

void TListView::Arrange(bool snapToGrid) {
    if (HandleAllocated()) SendMessageW(Handle(), LVM_ARRANGE, snapToGrid ? LVA_SNAPTOGRID : LVA_DEFAULT, 0);
}

void TListView::Scroll(int dx, int dy) {
    if (HandleAllocated()) SendMessageW(Handle(), LVM_SCROLL, static_cast<WPARAM>(dx), dy);
}

std::string TListView::GetItemText(TListItem* item, int subItem) {
    std::string text;
    if (subItem == 0)
        text = item->Caption();
    else if (static_cast<size_t>(subItem - 1) < item->SubItems().size())
        text = item->SubItems()[static_cast<size_t>(subItem - 1)];
    // The handler may rewrite the text the control shows.
    if (OnGetItemText) OnGetItemText(this, item, subItem, text);
    return text;
}

void TListView::ItemInserted(TListItem* item) {
    if (OnInsert) OnInsert(this, item);
}

void TListView::ItemDeleting(TListItem* item) {
    if (OnDeletion) OnDeletion(this, item);
}

void TListView::BeginItemDrag(TListItem* item) {
    if (OnStartDrag) OnStartDrag(this, item);
}

LRESULT TListView::CustomDrawItem(NMLVCUSTOMDRAW& cd) {
    bool defaultDraw = true;
    // lItemlParam is the row's lParam, the item object.
    TListItem* item = ItemFromParam(static_cast<LPARAM>(cd.nmcd.lItemlParam));
    if (OnCustomDrawItem && item) OnCustomDrawItem(this, item, cd, defaultDraw);
    return defaultDraw ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
}

void TListView::DrawItem(const DRAWITEMSTRUCT& dis) {
    TListItem* item = ItemFromParam(static_cast<LPARAM>(dis.itemData));
    // When itemData is not a live item, the row number finds it instead.
    if (!item) item = ItemOfRow(static_cast<int>(dis.itemID));
    if (OnDrawItem && item) {
        OnDrawItem(this, item, dis);
        return;
    }
    // The background is painted even for an unknown row, so the row is still cleared.
    FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush((dis.itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (!item) return;
    std::wstring text = Utf8ToWide(GetItemText(item, 0));
    RECT r = dis.rcItem;
    r.left += 2;
    SetBkMode(dis.hDC, TRANSPARENT);
    SetTextColor(dis.hDC, GetSysColor((dis.itemState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(dis.hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TListView::CNNotify(TMessage& m) {
    auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
    switch (hdr->code) {
        case LVN_GETDISPINFOW: {
            auto& di = reinterpret_cast<NMLVDISPINFOW*>(hdr)->item;
            TListItem* item = ItemFromParam(di.lParam);
            if (!item) item = ItemOfRow(di.iItem);
            // Only text requests are answered; the text is copied into the control's buffer of
            // cchTextMax characters.
            if (item && (di.mask & LVIF_TEXT)) Utf8ToWideBuffer(GetItemText(item, di.iSubItem), di.pszText, di.cchTextMax);
            return;
        }
        case LVN_INSERTITEM: {
            // The new row's lParam yields its item.
            if (TListItem* item = ItemOfRow(reinterpret_cast<NMLISTVIEW*>(hdr)->iItem)) ItemInserted(item);
            return;
        }
        case LVN_DELETEITEM: {
            TListItem* item = ItemFromParam(reinterpret_cast<NMLISTVIEW*>(hdr)->lParam);
            if (!item) return;
            // Announced before the object goes, so holders can drop it; freed even when a
            // handler fails.
            struct Free {
                TListView* view;
                TListItem* item;
                ~Free() {
                    view->live_.erase(item);
                    delete item;
                }
            } free{this, item};
            ItemDeleting(item);
            return;
        }
        // FALSE keeps the per-row notices coming, so each object is freed.
        case LVN_DELETEALLITEMS: m.Result = FALSE; return;  // one LVN_DELETEITEM per row
        case LVN_ITEMCHANGED: {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            TListItem* item = ItemFromParam(nm->lParam);
            if (!item) item = ItemOfRow(nm->iItem);
            if (!item) return;
            if (OnChange) OnChange(this, item);
            // XOR picks the bits that changed: old LVIS_FOCUSED (1) and new focused and selected
            // (3) give 2, so OnSelectItem reports a selection.
            if ((nm->uChanged & LVIF_STATE) && ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED) && OnSelectItem)
                OnSelectItem(this, item, (nm->uNewState & LVIS_SELECTED) != 0);
            return;
        }
        case LVN_BEGINLABELEDITW: {
            TListItem* item = ItemFromParam(reinterpret_cast<NMLVDISPINFOW*>(hdr)->item.lParam);
            if (!item) item = ItemOfRow(reinterpret_cast<NMLVDISPINFOW*>(hdr)->item.iItem);
            bool allow = !readOnly_ && item;
            if (allow && OnEditing) OnEditing(this, item, allow);
            // TRUE cancels the edit.
            m.Result = allow ? FALSE : TRUE;
            return;
        }
        case LVN_ENDLABELEDITW: {
            auto& di = reinterpret_cast<NMLVDISPINFOW*>(hdr)->item;
            TListItem* item = ItemFromParam(di.lParam);
            if (!item) item = ItemOfRow(di.iItem);
            // FALSE keeps the control from storing the edited text itself; the caption, possibly
            // changed by OnEdited, is set on the item instead.
            m.Result = FALSE;
            if (!item || !di.pszText) return;  // cancelled
            std::string text = WideToUtf8(di.pszText);
            if (OnEdited) OnEdited(this, item, text);
            item->SetCaption(text);
            return;
        }
        case LVN_COLUMNCLICK: {
            int col = reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem;
            // Clicks on columns outside columns_ are ignored.
            if (OnColumnClick && col >= 0 && col < columns_.Count()) OnColumnClick(this, columns_.Items(col));
            return;
        }
        case LVN_BEGINDRAG:
        // A drag from a row without a live item passes null.
        case LVN_BEGINRDRAG: BeginItemDrag(ItemOfRow(reinterpret_cast<NMLISTVIEW*>(hdr)->iItem)); return;
        case NM_CUSTOMDRAW: {
            auto& cd = *reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
            if (cd.nmcd.dwDrawStage == CDDS_PREPAINT)
                m.Result = WantsItemCustomDraw() ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
            else if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
                m.Result = CustomDrawItem(cd);
            else
                m.Result = CDRF_DODEFAULT;
            return;
        }
        default: return;
    }
}

void TListView::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CN_NOTIFY: CNNotify(m); return;
        // TRUE reports the row as drawn.
        case CN_DRAWITEM: DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam)); m.Result = TRUE; return;
        default: TWinControl::WndProc(m);
    }
}

namespace {
// The system image list of a size, asked for as such: no icon of any file is looked up for it.
// The reference is held for the process's life; an image list interface is its list's handle.
HIMAGELIST SystemImages(int which) {
    static const GUID kImageListInterface = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};
    void* list = nullptr;
    if (FAILED(SHGetImageList(which, kImageListInterface, &list))) return nullptr;
    return static_cast<HIMAGELIST>(list);
}
}  // namespace

// Made once, from whichever thread asks first (start-up asks from a worker thread); a second
// thread asking meanwhile waits for the first.
HIMAGELIST SystemSmallImages() {
    // Made on first call; a failed lookup stores null for good and is never retried.
    static HIMAGELIST list = SystemImages(SHIL_SMALL);
    return list;
}

HIMAGELIST SystemLargeImages() {
    static HIMAGELIST list = SystemImages(SHIL_LARGE);
    return list;
}
