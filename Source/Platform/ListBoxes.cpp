// List and combo boxes.
#include <algorithm>

#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"

// ---- TItemList --------------------------------------------------------------------

const std::string& TItemList::Item(int index) const {
    // Out-of-range indexes raise EListError; DeleteItem calls this only for that check.
    if (index < 0 || index >= ItemCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<size_t>(index)];
}

int TItemList::AddItem(const std::string& text) {
    int index = ItemCount();
    if (sorted_) {
        // Case-insensitive order by upper-cased text; upper_bound puts a new item after equal
        // ones, so "b" added to {"A","B","C"} lands at index 2.
        auto less = [](const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); };
        index = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), text, less) - items_.begin());
    }
    InsertItem(index, text);
    return index;
}

void TItemList::InsertItem(int index, const std::string& text) {
    // An index equal to the count appends.
    if (index < 0 || index > ItemCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    items_.insert(items_.begin() + index, text);
    ItemInserted(index);
    // The window mirrors items_ only while it exists; a later window is filled by LoadIntoWindow.
    // The converted text lives until SendMessageW returns, since the temporary ends with the full
    // expression.
    if (control_.HandleAllocated())
        SendMessageW(control_.Handle(), messages_.insert, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(Utf8ToWide(text).c_str()));
}

void TItemList::DeleteItem(int index) {
    Item(index);
    items_.erase(items_.begin() + index);
    ItemDeleted(index);
    if (control_.HandleAllocated()) SendMessageW(control_.Handle(), messages_.remove, static_cast<WPARAM>(index), 0);
}

void TItemList::ClearItems() {
    items_.clear();
    ItemsCleared();
    if (control_.HandleAllocated()) SendMessageW(control_.Handle(), messages_.reset, 0, 0);
}

void TItemList::SetItems(const std::vector<std::string>& items) {
    ClearItems();
    // Each item goes through AddItem, so a sorted list files them in order.
    for (const std::string& s : items) AddItem(s);
}

int TItemList::IndexOfItem(const std::string& text) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameText(items_[i], text)) return static_cast<int>(i);
    return -1;
}

void TItemList::LoadIntoWindow() {
    HWND h = control_.Handle();
    SendMessageW(h, messages_.reset, 0, 0);
    // The add message is used because the windows are created without a sort style, so each string
    // is appended and the window's order matches items_.
    for (const std::string& s : items_) SendMessageW(h, messages_.add, 0, reinterpret_cast<LPARAM>(Utf8ToWide(s).c_str()));
}

// ---- TListBox ---------------------------------------------------------------------

TListBox::TListBox(TComponent* owner)
    : TWinControl(owner), TItemList(*this, {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT}) {
    width_ = 121;
    height_ = 97;
    SetTabStop(true);
}

void TListBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.className = L"LISTBOX";
    p.style &= ~WS_CLIPCHILDREN;
    // The object keeps the order; the window shows the items as given.
    p.style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    p.exStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::InitializeWnd() {
    TWinControl::InitializeWnd();
    LoadIntoWindow();
    // Puts the stored selection into the new window; -1 selects nothing.
    SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

int TListBox::ItemIndex() const {
    // With a window, the control's selection counts; itemIndex_ is used only without one.
    if (HandleAllocated()) return static_cast<int>(SendMessageW(const_cast<TListBox*>(this)->Handle(), LB_GETCURSEL, 0, 0));
    return itemIndex_;
}

void TListBox::SetItemIndex(int index) {
    // An index at or past the count is stored as -1.
    itemIndex_ = index < ItemCount() ? index : -1;
    if (HandleAllocated()) SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TListBox::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    // Turning sorting on re-adds the items through a copy, since SetItems clears the vector it
    // would otherwise read. Turning it off keeps the current order.
    if (v) SetItems(std::vector<std::string>(Items()));
}

void TListBox::WndProc(TMessage& m) {
    if (m.Msg == CN_COMMAND) {
        if (HIWORD(m.WParam) == LBN_SELCHANGE) {
            // Cached, so the selection survives a recreated window.
            itemIndex_ = ItemIndex();
            Click();
        } else if (HIWORD(m.WParam) == LBN_DBLCLK && OnDblClick) {
            OnDblClick(this);
        }
        // Other reflected commands are swallowed here.
        return;
    }
    TWinControl::WndProc(m);
}

// ---- TComboBox --------------------------------------------------------------------

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner), TItemList(*this, {CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT}) {
    width_ = 145;
    height_ = 21;
    SetTabStop(true);
    SetColor(clWindow);
}

// For example, a dropDownCount_ of 8 gives 130 pixels.
int TComboBox::ListHeight() const { return dropDownCount_ * 16 + 2; }

void TComboBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.className = L"COMBOBOX";
    p.style &= ~WS_CLIPCHILDREN;
    p.style |= WS_VSCROLL | CBS_AUTOHSCROLL | (style_ == TComboBoxStyle::csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    p.height = height_ + ListHeight();  // the window's height covers the dropped list
}

void TComboBox::InitializeWnd() {
    TWinControl::InitializeWnd();
    std::string text = text_;
    LoadIntoWindow();
    // A selection wins over free text; only the drop-down style has an edit field to take the
    // text.
    if (itemIndex_ >= 0)
        SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    else if (style_ == TComboBoxStyle::csDropDown)
        SetWindowTextW(Handle(), Utf8ToWide(text).c_str());
}

void TComboBox::SetBounds(int left, int top, int width, int height) {
    // A live box is moved directly with room for its list, e.g. height 21 and eight rows give a
    // 151-pixel window, and alignment is requested again instead of going through the base
    // SetBounds.
    if (HandleAllocated() && (left != left_ || top != top_ || width != width_ || height != height_)) {
        // The closed box keeps the height the system gives it.
        SetWindowPos(Handle(), nullptr, left, top, std::max(width, 0), std::max(height, 0) + ListHeight(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        RequestAlign();
        return;
    }
    TWinControl::SetBounds(left, top, width, height);
}

int TComboBox::ItemIndex() const {
    if (HandleAllocated()) return static_cast<int>(SendMessageW(const_cast<TComboBox*>(this)->Handle(), CB_GETCURSEL, 0, 0));
    return itemIndex_;
}

void TComboBox::SetItemIndex(int index) {
    itemIndex_ = index < ItemCount() ? index : -1;
    if (HandleAllocated()) SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    else text_ = itemIndex_ >= 0 ? Item(itemIndex_) : std::string();
}

void TComboBox::SetStyle(TComboBoxStyle s) {
    if (s == style_) return;
    // Saves the current selection first, because the new window's InitializeWnd restores it from
    // itemIndex_.
    itemIndex_ = ItemIndex();
    style_ = s;
    RecreateWnd();
}

void TComboBox::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    if (v) SetItems(std::vector<std::string>(Items()));
}

void TComboBox::WndProc(TMessage& m) {
    if (m.Msg == CN_COMMAND) {
        WORD code = HIWORD(m.WParam);
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
            itemIndex_ = ItemIndex();
            // An edit change leaves text_ as it was; only a selection copies the item's text.
            if (code == CBN_SELCHANGE && itemIndex_ >= 0) text_ = Item(itemIndex_);
            if (OnChange) OnChange(this);
        }
        return;
    }
    TWinControl::WndProc(m);
}
