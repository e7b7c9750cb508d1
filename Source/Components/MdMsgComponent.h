// A non-visual component that receives the window messages of its form before the form does.
//
// The window is subclassed (GWLP_WNDPROC) with one procedure shared by every message component
// of the process; one process-wide list of records {component, window, previous procedure}
// says who sees what. The shared procedure hands each message to the live components of the
// window in the order they were hooked, each seeing the result the one before left, then calls
// the window's previous procedure (for our forms the class library's own procedure) and returns
// its result. A window is subclassed once: later components of it reuse the record's previous
// procedure. When a hooked window is destroyed its records go with it; a component that hooked
// its form's window follows the form to the window made when the form recreates its window.
#pragma once

#include <windows.h>

#include <memory>

#include "Platform/Controls.h"

class TForm;

class TmdMsgComponent : public TComponent {
public:
    explicit TmdMsgComponent(TComponent* owner);
    ~TmdMsgComponent() override;

    // The nearest form up the owner chain at creation, or null.
    TForm* OwnerForm() const { return ownerForm_; }

    // The window whose messages this component sees (null: none). Changing it unhooks the old
    // window first; between BeginLoad and Loaded the new window is only recorded.
    HWND HookedWindow() const { return hookedWindow_; }
    void SetHookedWindow(HWND wnd);

    // Subclasses the window for this component (adds a record).
    void HookWindow(HWND wnd);
    // The first record of this component and window loses its component; the window keeps the
    // shared procedure.
    void UnhookWindow(HWND wnd);

    // Building the owner in code: properties set between these two calls take effect at Loaded,
    // which hooks the recorded window.
    void BeginLoad() { loading_ = true; }
    bool Loading() const { return loading_; }
    virtual void Loaded();

    // Handles one message of the hooked window by its number; the base handles nothing.
    // Result starts at what earlier components of the window left in it.
    virtual void Dispatch(TMessage& m) { (void)m; }

protected:
    // The hooked window is being destroyed (WM_NCDESTROY, still valid); its records are gone
    // once this returns.
    virtual void WindowDestroyed(HWND wnd);
    // The owner form made a new window after the one this component had hooked was destroyed;
    // the new one is hooked already.
    virtual void WindowRecreated(HWND wnd) { (void)wnd; }

private:
    friend struct MsgHookList;
    void WatchOwnerForm();
    void FormWindowCreated();

    TForm* ownerForm_ = nullptr;
    HWND hookedWindow_ = nullptr;
    bool loading_ = false;
    bool formWindow_ = false;  // the hooked window is the owner form's
    bool followForm_ = false;  // the form's window went; hook its next one
    bool watchingForm_ = false;
    std::shared_ptr<TmdMsgComponent*> self_;  // cleared when the component goes
};

// For tests: the records of a window (with or without a component) and how many of them still
// have one.
int MsgHookRecordCount(HWND wnd);
int MsgHookLiveCount(HWND wnd);
// The shared window procedure, so tests can tell whether a window still goes through it.
WNDPROC MsgHookWndProc();
