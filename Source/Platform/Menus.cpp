#include "Platform/Menus.h"

#include <algorithm>
#include <map>

#include "Platform/Barrier.h"
#include "Platform/Forms.h"
#include "Platform/ImgList.h"
#include "Platform/MenuShortCuts.h"
#include "Platform/SysUtils.h"

namespace {

std::map<UINT, TMenuItem*>& Commands() {
    static std::map<UINT, TMenuItem*> commands;
    return commands;
}
std::map<HMENU, TMenuItem*>& MenuHandles() {
    static std::map<HMENU, TMenuItem*> handles;
    return handles;
}

// Command numbers run from 100 to 0xFFFF (WM_COMMAND carries 16 bits); freed ones are reused.
UINT NewCommand() {
    static UINT next = 100;
    auto& commands = Commands();
    for (UINT tries = 0; tries < 0xFF9C; ++tries) {
        UINT c = next;
        next = next >= 0xFFFF ? 100 : next + 1;
        if (commands.find(c) == commands.end()) return c;
    }
    throw EOutOfResources("Out of menu command numbers");
}

TPopupMenu* activePopup = nullptr;

}  // namespace

// ---- TMenuItem ----------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NewCommand()) { Commands()[command_] = this; }

TMenuItem::~TMenuItem() {
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
        delete child;
    }
    if (parent_) parent_->Remove(this);
    Commands().erase(command_);
    if (handle_) {
        MenuHandles().erase(handle_);
        DestroyMenu(handle_);
    }
    ForgetMenuItemShortCut(this);
}

void TMenuItem::Notification(TComponent* component, TOperation operation) { TComponent::Notification(component, operation); }

int TMenuItem::MenuIndex() const {
    if (!parent_) return -1;
    auto& siblings = parent_->items_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    return root->menu_;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this) return;
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EInvalidOperation("A menu item can not be inserted into itself");
    if (item->parent_) item->parent_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    Rebuild();
    if (Count() == 1 && parent_) parent_->Rebuild();  // this item now opens a sub-menu
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    Rebuild();
    if (items_.empty() && parent_) parent_->Rebuild();
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError("Menu index out of bounds");
    delete items_[static_cast<size_t>(index)];  // leaves the list on its way out
}

void TMenuItem::Clear() {
    while (!items_.empty()) Delete(Count() - 1);
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
    auto strip = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != '&') out += c;
        return out;
    };
    for (TMenuItem* i : items_)
        if (SameText(strip(i->caption_), strip(caption))) return i;
    return nullptr;
}

HMENU TMenuItem::Handle() {
    if (!handle_) {
        handle_ = menuBar_ ? CreateMenu() : CreatePopupMenu();
        if (!handle_) RaiseLastOSError();
        MenuHandles()[handle_] = this;
        Rebuild();
    }
    return handle_;
}

void TMenuItem::FillInfo(MENUITEMINFOW& info, std::wstring& text) {
    info = MENUITEMINFOW{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_BITMAP | MIIM_DATA;
    info.wID = command_;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    if (IsLine()) {
        info.fType = MFT_SEPARATOR;
        return;
    }
    info.fMask |= MIIM_STRING;
    text = Utf8ToWide(caption_);
    if (TShortCut key = MenuItemShortCut(this)) text += L"\t" + Utf8ToWide(ShortCutToText(key));
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    info.fType = radioItem_ ? MFT_RADIOCHECK : MFT_STRING;
    info.fState = (checked_ ? MFS_CHECKED : 0) | (enabled_ ? 0 : MFS_GRAYED) | (default_ ? MFS_DEFAULT : 0);
    info.hSubMenu = items_.empty() ? nullptr : Handle();
    shownBitmap_ = bitmap_.Empty() ? Gdi::Owned<HBITMAP>() : CreateDetachedCopy(bitmap_);
    info.hbmpItem = shownBitmap_.Get();
}

void TMenuItem::Rebuild() {
    if (!handle_) return;
    while (GetMenuItemCount(handle_) > 0) RemoveMenu(handle_, 0, MF_BYPOSITION);
    UINT pos = 0;
    for (TMenuItem* child : items_) {
        if (!child->visible_) continue;
        MENUITEMINFOW info;
        std::wstring text;
        child->FillInfo(info, text);
        if (!InsertMenuItemW(handle_, pos++, TRUE, &info)) RaiseLastOSError();
    }
    // Only the top row shows on the menu bar: a sub-menu's change is seen when it opens, and
    // redrawing the bar for each of them (a recent-files list renumbered entry by entry) costs
    // the window a frame repaint every time.
    if (!parent_)
        if (TMenu* menu = GetParentMenu()) menu->MenuChanged();
}

void TMenuItem::Changed() {
    if (parent_) parent_->Rebuild();
}

void TMenuItem::SetCaption(const std::string& c) {
    if (c == caption_) return;
    caption_ = c;
    Changed();
}

void TMenuItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    if (v && radioItem_ && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_ && sibling->checked_)
                sibling->checked_ = false;
    Changed();
}

void TMenuItem::SetRadioItem(bool v) {
    if (v == radioItem_) return;
    radioItem_ = v;
    Changed();
}

void TMenuItem::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Changed();
}

void TMenuItem::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    Changed();
}

void TMenuItem::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    Changed();
}

void TMenuItem::SetBitmap(const TBitmap& b) {
    bitmap_.Assign(b);
    Changed();
}

void TMenuItem::Click() {
    if (enabled_ && OnClick) OnClick(this);
}

TMenuItem* TMenuItem::FromCommand(UINT command) {
    auto it = Commands().find(command);
    return it == Commands().end() ? nullptr : it->second;
}

TMenuItem* TMenuItem::FromHandle(HMENU menu) {
    auto it = MenuHandles().find(menu);
    return it == MenuHandles().end() ? nullptr : it->second;
}

// ---- TMenu --------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) { items_->menu_ = this; }

TMenu::~TMenu() { DestroyComponents(); }

bool TMenu::ContainsItem(const TMenuItem* item) const {
    for (const TMenuItem* p = item; p; p = p->parent_)
        if (p == items_) return true;
    return false;
}

bool TMenu::DispatchCommand(UINT command) {
    TMenuItem* item = TMenuItem::FromCommand(command);
    if (!item || !ContainsItem(item) || item == items_) return false;
    item->Click();
    return true;
}

bool TMenu::DispatchPopup(HMENU menu) {
    TMenuItem* item = TMenuItem::FromHandle(menu);
    if (!item || !ContainsItem(item)) return false;
    if (item != items_) item->Click();
    return true;
}

// ---- TMainMenu ----------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner), self_(std::make_shared<TMainMenu*>(this)) {
    items_->menuBar_ = true;
}

TMainMenu::~TMainMenu() {
    *self_ = nullptr;
    if (form_ && form_->HandleAllocated() && GetMenu(form_->Handle()) == items_->handle_) SetMenu(form_->Handle(), nullptr);
    DestroyComponents();
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
    TMenu::Notification(component, operation);
    if (operation == TOperation::opRemove && component == form_) form_ = nullptr;
}

void TMainMenu::SetForm(TForm* form) {
    if (form == form_) return;
    if (form_ && form_->HandleAllocated() && GetMenu(form_->Handle()) == items_->handle_) SetMenu(form_->Handle(), nullptr);
    form_ = form;
    if (!form) return;
    FreeNotification(form);
    // The form's menu commands come here first; everything else goes on as before.
    TWndMethod previous = form->WindowProc();
    std::shared_ptr<TMainMenu*> self = self_;
    form->SetWindowProc([previous, self](TMessage& m) {
        TMainMenu* menu = *self;
        if (menu && menu->form_) {
            HWND wnd = menu->form_->HandleAllocated() ? menu->form_->Handle() : nullptr;
            if (m.Msg == WM_COMMAND && HIWORD(m.WParam) == 0 && m.LParam == 0 &&
                menu->DispatchCommand(LOWORD(m.WParam))) {
                m.Result = 0;
                return;
            }
            if (m.Msg == WM_INITMENUPOPUP) menu->DispatchPopup(reinterpret_cast<HMENU>(m.WParam));
            // The bar belongs to the menu: the window must not destroy it with itself.
            if (m.Msg == WM_DESTROY && wnd && GetMenu(wnd) == menu->items_->handle_) SetMenu(wnd, nullptr);
        }
        if (previous) previous(m);
    });
    SetMenu(form->Handle(), Handle());
    DrawMenuBar(form->Handle());
}

void TMainMenu::MenuChanged() {
    if (form_ && form_->HandleAllocated() && GetMenu(form_->Handle()) == items_->handle_) DrawMenuBar(form_->Handle());
}

// ---- TPopupMenu ---------------------------------------------------------------------

namespace {

// The hidden window that owns pop-up menus while they are shown.
LRESULT CALLBACK PopupWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Guarded(LRESULT{0}, [&]() -> LRESULT {
        if (msg == WM_INITMENUPOPUP && activePopup) {
            activePopup->DispatchPopup(reinterpret_cast<HMENU>(wParam));
            return 0;
        }
        return DefWindowProcW(wnd, msg, wParam, lParam);
    });
}

HWND PopupWindow() {
    static HWND wnd = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PopupWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TPopupList";
        RegisterClassW(&wc);
        return CreateWindowExW(WS_EX_TOOLWINDOW, L"TPopupList", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }();
    return wnd;
}

}  // namespace

TPopupMenu* ActivePopupMenu() { return activePopup; }

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu() {
    if (activePopup == this) activePopup = nullptr;
    DestroyComponents();
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    TMenu::Notification(component, operation);
    if (operation == TOperation::opRemove && component == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::Popup(int x, int y) {
    if (OnPopup) OnPopup(this);
    UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON;
    switch (alignment_) {
        case TPopupAlignment::paLeft: flags |= TPM_LEFTALIGN; break;
        case TPopupAlignment::paRight: flags |= TPM_RIGHTALIGN; break;
        case TPopupAlignment::paCenter: flags |= TPM_CENTERALIGN; break;
    }
    TPopupMenu* outer = activePopup;
    activePopup = this;
    struct Restore {
        TPopupMenu* outer;
        ~Restore() { activePopup = outer; }
    } restore{outer};
    UINT command = static_cast<UINT>(TrackPopupMenu(Handle(), flags, x, y, 0, PopupWindow(), nullptr));
    if (command) DispatchCommand(command);
}
