// One icon in the notification area of the taskbar, with a tip, a pop-up menu on right click
// and events for a click and a double click. The icon's callback messages arrive on the owner
// form's window, which the component hooks the first time it adds its icon.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "Components/MdMsgComponent.h"
#include "Platform/StringList.h"

class TPopupMenu;

// The shell call behind the icon. Tests put a recorder in its place; an empty function puts the
// shell's own Shell_NotifyIconW back. Returns the one that was in place.
using TShellNotifyIconFunc = std::function<BOOL(DWORD message, NOTIFYICONDATAW& data)>;
TShellNotifyIconFunc SetShellNotifyIconFunc(TShellNotifyIconFunc func);
// The module whose resources IconResources names; null (the default) is the running program.
void SetTrayResourceModule(HMODULE module);

// An icon of the tray's own: assigning a handle stores a copy, freed when replaced or when the
// tray goes. A change refreshes the tray icon.
class TmdTrayIcon : public TObject {
public:
    ~TmdTrayIcon() override;
    HICON Handle() const { return handle_; }
    bool HasHandle() const { return handle_ != nullptr; }
    void SetHandle(HICON icon);  // copied; null clears
    std::function<void()> OnChange;

private:
    HICON handle_ = nullptr;
};

// Names of icon resources of the program; a change refreshes the tray icon.
class TmdTrayResources : public TObject {
public:
    int Count() const { return list_.Count(); }
    const std::string& operator[](int index) const { return list_[index]; }
    const TStringList& Strings() const { return list_; }
    int Add(const std::string& name);
    void Insert(int index, const std::string& name);
    void Put(int index, const std::string& name);
    void Delete(int index);
    void Clear();
    void Assign(const TStringList& names);
    std::string Text() const { return list_.Text(); }
    void SetText(const std::string& text);
    std::function<void()> OnChange;

private:
    void Changed();
    TStringList list_;
};

constexpr UINT TrayIconId = 1;
constexpr UINT WM_TRAYICON = WM_USER + 9100;  // 10124: the icon's mouse messages, lParam the message
constexpr int TrayTipMax = 63;                // characters of the tip the record holds

class TmdTray : public TmdMsgComponent {
public:
    explicit TmdTray(TComponent* owner);
    // Removes the icon.
    ~TmdTray() override;

    // False while the icon was never added; otherwise what was set. Setting it to a value that
    // differs from what it reads adds (True) or removes (False) the icon.
    bool Active() const;
    void SetActive(bool v);
    // The value a form gives the component before it is loaded: stored as it is, with no add
    // or remove (Loaded adds the icon either way).
    void LoadActive(bool v) { active_ = v; }

    TmdTrayIcon& Icon() { return icon_; }
    // Resource names; "MAINICON" after construction. IconIndex picks one when Icon is empty.
    TmdTrayResources& IconResources() { return resources_; }
    int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int v);

    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);

    // At most 63 characters: a longer text is cut. Until a tip is set, the tip follows the
    // component's name.
    std::string Tip() const;
    void SetTip(const std::string& tip);
    void SetName(std::string name) override;

    // Puts the icon in the notification area (hooking the owner form's window first when no
    // window is hooked); nothing is added without an icon or a window.
    virtual void Add();
    virtual void Remove();
    // Refreshes the tip and the icon of the icon that is shown.
    virtual void Modify();
    // Pops the menu up at a screen point (when it pops up by itself).
    virtual void DoPopup(POINT p);
    // Modifies the icon when the icon handle it would show changed.
    virtual void UpdateIcon();

    // Adds the icon whatever Active says, so a form whose tray has an icon shows it from the
    // start.
    void Loaded() override;
    void Dispatch(TMessage& m) override;

    // Whether the icon is in the notification area now (the last add succeeded).
    bool Shown() const { return shown_; }
    // The record handed to the shell.
    const NOTIFYICONDATAW& IconData() const { return data_; }

    TNotifyEvent ShowMenu;         // right button pressed, before the menu pops up
    TNotifyEvent SimpleFunction;   // left button pressed
    TNotifyEvent DefaultFunction;  // left button double-clicked

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void WindowDestroyed(HWND wnd) override;
    void WindowRecreated(HWND wnd) override;
    // The icon to show: Icon when it has one, else the resource at IconIndex, else null.
    HICON CurrentIcon() const;

private:
    void StoreTip(const std::wstring& tip);
    void ApplyTipFlag();

    NOTIFYICONDATAW data_{};
    bool active_ = true;
    bool tipSet_ = false;
    bool shown_ = false;
    bool readdOnNewWindow_ = false;
    int iconIndex_ = 0;
    TmdTrayIcon icon_;
    TmdTrayResources resources_;
    TPopupMenu* popupMenu_ = nullptr;
};
