/*
 * Shows one notification-area icon through a replaceable shell call, keeping a single
 * NOTIFYICONDATAW record. Add hooks the owner form's window when none is hooked, fills the record
 * and sends NIM_ADD; shown_ holds whether the add succeeded. Modify resends the tip and picture,
 * and Remove deletes the icon. Changes to the tray's own icon or to the resource names reach
 * Modify through their OnChange callbacks. WM_TRAYICON arrives through Dispatch from the hooked
 * window. When that window is destroyed the icon is removed, and it is added again on the form's
 * recreated window.
 */
#include "Components/MdTray.h"

#include <algorithm>
#include <cwchar>

#include "Platform/Forms.h"
#include "Platform/Menus.h"
#include "Platform/SysUtils.h"

namespace {

TShellNotifyIconFunc& NotifyFunc() {
    static TShellNotifyIconFunc func;
    return func;
}

BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW& data) {
    const TShellNotifyIconFunc& func = NotifyFunc();
    // An empty function means the shell's own call is used.
    return func ? func(message, data) : Shell_NotifyIconW(message, &data);
}

constexpr UINT BaseFlags = NIF_MESSAGE | NIF_ICON;

}  // namespace

TShellNotifyIconFunc SetShellNotifyIconFunc(TShellNotifyIconFunc func) {
    TShellNotifyIconFunc previous = std::move(NotifyFunc());
    NotifyFunc() = std::move(func);
    return previous;
}

namespace {
HMODULE g_resourceModule = nullptr;
}  // namespace

void SetTrayResourceModule(HMODULE module) { g_resourceModule = module; }

// ---- TmdTrayIcon ----------------------------------------------------------------------------

TmdTrayIcon::~TmdTrayIcon() {
    if (handle_) DestroyIcon(handle_);
}

void TmdTrayIcon::SetHandle(HICON icon) {
    // The copy is made before the old handle is freed, so a failed copy raises and leaves the old
    // icon in place.
    HICON copy = icon ? CopyIcon(icon) : nullptr;
    if (icon && !copy) RaiseLastOSError();
    if (handle_) DestroyIcon(handle_);
    handle_ = copy;
    if (OnChange) OnChange();
}

// ---- TmdTrayResources -----------------------------------------------------------------------

void TmdTrayResources::Changed() {
    if (OnChange) OnChange();
}

int TmdTrayResources::Add(const std::string& name) {
    int index = list_.Add(name);
    Changed();
    return index;
}

void TmdTrayResources::Insert(int index, const std::string& name) {
    list_.Insert(index, name);
    Changed();
}

void TmdTrayResources::Put(int index, const std::string& name) {
    list_.Put(index, name);
    Changed();
}

void TmdTrayResources::Delete(int index) {
    list_.Delete(index);
    Changed();
}

void TmdTrayResources::Clear() {
    list_.Clear();
    Changed();
}

void TmdTrayResources::Assign(const TStringList& names) {
    list_.Assign(names);
    Changed();
}

void TmdTrayResources::SetText(const std::string& text) {
    list_.SetText(text);
    Changed();
}

// ---- TmdTray ----------------------------------------------------------------------------------

TmdTray::TmdTray(TComponent* owner) : TmdMsgComponent(owner) {
    // With the first-version size the shell reads a tip of at most 64 characters, that is
    // TrayTipMax plus the terminator.
    data_.cbSize = NOTIFYICONDATAW_V1_SIZE;
    data_.uID = TrayIconId;
    data_.uCallbackMessage = WM_TRAYICON;
    // Index 0 picks this name, so a new tray shows the program's main icon.
    resources_.Add("MAINICON");
    icon_.OnChange = [this] { Modify(); };
    resources_.OnChange = [this] { Modify(); };
}

TmdTray::~TmdTray() {
    // Detached first, so no change during teardown calls Modify on a tray that is going.
    icon_.OnChange = nullptr;
    resources_.OnChange = nullptr;
    Remove();
}

// Reads false until an Add has found an icon. Remove keeps hIcon, so after a removal this returns
// active_.
bool TmdTray::Active() const { return data_.hIcon ? active_ : false; }

void TmdTray::SetActive(bool v) {
    // A new tray has active_ true but reads false, so SetActive(true) still adds the icon.
    if (v == Active()) return;
    active_ = v;
    if (v)
        Add();
    else
        Remove();
}

HICON TmdTray::CurrentIcon() const {
    if (icon_.HasHandle()) return icon_.Handle();
    // An index outside the list gives null, and Add then adds nothing.
    if (iconIndex_ < 0 || iconIndex_ >= resources_.Count()) return nullptr;
    std::wstring name = Utf8ToWide(resources_[iconIndex_]);
    HINSTANCE instance = g_resourceModule ? g_resourceModule : GetModuleHandleW(nullptr);
    // The small size the notification area shows; shared, so never destroyed.
    auto icon = static_cast<HICON>(LoadImageW(instance, name.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    // If the small-size load fails, the icon falls back to the system's default size.
    return icon ? icon : LoadIconW(instance, name.c_str());
}

void TmdTray::SetIconIndex(int v) {
    if (v == iconIndex_) return;
    iconIndex_ = v;
    // While the tray's own icon is set, the index has no visible effect.
    if (!icon_.HasHandle()) Modify();
}

void TmdTray::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
    // Registers for removal, so Notification clears the pointer when the menu is freed.
    if (menu) FreeNotification(menu);
}

void TmdTray::Notification(TComponent* component, TOperation operation) {
    TmdMsgComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

std::string TmdTray::Tip() const { return WideToUtf8(data_.szTip); }

void TmdTray::StoreTip(const std::wstring& tip) {
    size_t n = std::min<size_t>(tip.size(), TrayTipMax);
    // Never half a surrogate pair.
    if (n == TrayTipMax && n < tip.size() && tip[n - 1] >= 0xD800 && tip[n - 1] <= 0xDBFF) --n;
    std::fill(std::begin(data_.szTip), std::end(data_.szTip), L'\0');
    std::wmemcpy(data_.szTip, tip.data(), n);
}

void TmdTray::ApplyTipFlag() {
    // An empty tip drops NIF_TIP, so the shell does not take the tip field.
    if (data_.szTip[0])
        data_.uFlags |= NIF_TIP;
    else
        data_.uFlags &= ~static_cast<UINT>(NIF_TIP);
}

void TmdTray::SetTip(const std::string& tip) {
    StoreTip(Utf8ToWide(tip));
    tipSet_ = true;
    Modify();
}

void TmdTray::SetName(std::string name) {
    // Until SetTip is called, the tip follows the component's name.
    if (!tipSet_) StoreTip(Utf8ToWide(name));
    TmdMsgComponent::SetName(std::move(name));
}

void TmdTray::Add() {
    if (shown_) {
        // There already: a second NIM_ADD would only fail.
        Modify();
        return;
    }
    // Hooking this window is what brings WM_TRAYICON to Dispatch.
    if (!HookedWindow() && OwnerForm()) SetHookedWindow(OwnerForm()->Handle());
    data_.cbSize = NOTIFYICONDATAW_V1_SIZE;
    data_.hWnd = HookedWindow();
    data_.uID = TrayIconId;
    data_.uCallbackMessage = WM_TRAYICON;
    data_.hIcon = CurrentIcon();
    // The tip goes with the icon too: one set while the icon was not shown must reach it.
    data_.uFlags = BaseFlags;
    ApplyTipFlag();
    // Without both an icon and a window nothing is sent, and shown_ stays false.
    if (data_.hIcon && data_.hWnd) shown_ = NotifyIcon(NIM_ADD, data_) != FALSE;
}

void TmdTray::Remove() {
    // Flags are cleared even when nothing is shown.
    data_.uFlags = 0;
    if (!shown_) return;
    shown_ = false;
    NotifyIcon(NIM_DELETE, data_);
}

void TmdTray::Modify() {
    // A shown icon always carries the current tip and picture, whatever Active was set to.
    if (!Active() && !shown_) return;
    data_.uFlags = BaseFlags;
    ApplyTipFlag();
    data_.hIcon = CurrentIcon();
    NotifyIcon(NIM_MODIFY, data_);
}

void TmdTray::UpdateIcon() {
    // Shared loads return the same handle for the same resource, so an unchanged resource sends
    // nothing.
    if (CurrentIcon() != data_.hIcon) Modify();
}

void TmdTray::DoPopup(POINT p) {
    if (!popupMenu_ || !popupMenu_->AutoPopup()) return;
    HWND wnd = HookedWindow();
    // The window is brought to the foreground first, so the menu closes on a click elsewhere.
    if (wnd) SetForegroundWindow(wnd);
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(p.x, p.y);
    // The shell's advice for notification-icon menus: let the window see a message after the
    // menu, or the next click on the icon may not open it again.
    if (wnd && IsWindow(wnd)) PostMessageW(wnd, WM_NULL, 0, 0);
}

void TmdTray::Dispatch(TMessage& m) {
    if (m.Msg != WM_TRAYICON) return;
    // lParam carries the mouse message. Result 1 tells later components it was handled, and other
    // mouse messages leave Result as it was.
    switch (m.LParam) {
        case WM_LBUTTONDOWN:
            if (SimpleFunction) SimpleFunction(this);
            m.Result = 1;
            break;
        case WM_LBUTTONDBLCLK:
            if (DefaultFunction) DefaultFunction(this);
            m.Result = 1;
            break;
        case WM_RBUTTONDOWN: {
            if (ShowMenu) ShowMenu(this);
            POINT p{};
            GetCursorPos(&p);
            DoPopup(p);
            m.Result = 1;
            break;
        }
        default: break;
    }
}

void TmdTray::Loaded() {
    TmdMsgComponent::Loaded();
    // The icon is added whatever Active holds.
    Add();
}

void TmdTray::WindowDestroyed(HWND wnd) {
    // The icon belongs to the window: it goes with it, and comes back on the form's next one.
    if (shown_ && data_.hWnd == wnd) {
        Remove();
        readdOnNewWindow_ = true;
    }
    TmdMsgComponent::WindowDestroyed(wnd);
}

void TmdTray::WindowRecreated(HWND wnd) {
    (void)wnd;
    // WindowRecreated adds the icon only when WindowDestroyed removed a shown one, and the flag
    // works once per recreation.
    if (!readdOnNewWindow_) return;
    readdOnNewWindow_ = false;
    Add();
}
