#include "Components/MdMsgComponent.h"

#include <algorithm>
#include <vector>

#include "Platform/Barrier.h"
#include "Platform/Forms.h"

struct MsgHookList {
    struct Record {
        TmdMsgComponent* component;  // null once unhooked
        HWND wnd;
        WNDPROC previous;
    };

    // One list for the process. Never freed: windows may still get messages while the program's
    // statics go.
    static std::vector<Record>& Records() {
        static auto* records = new std::vector<Record>();
        return *records;
    }

    static bool IsLive(TmdMsgComponent* c, HWND wnd) {
        for (const Record& r : Records())
            if (r.wnd == wnd && r.component == c) return true;
        return false;
    }

    static LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        // Who sees the message is fixed now: a handler may hook, unhook or free components.
        std::vector<TmdMsgComponent*> targets;
        WNDPROC previous = nullptr;
        Guarded([&] {
            for (const Record& r : Records()) {
                if (r.wnd != wnd) continue;
                if (r.component) targets.push_back(r.component);
                previous = r.previous;
            }
        });
        TMessage m{msg, wParam, lParam, 0};
        for (TmdMsgComponent* c : targets) {
            if (!IsLive(c, wnd) || c->Destroying()) continue;
            Guarded([&] { c->Dispatch(m); });
        }
        LRESULT result = previous ? CallWindowProcW(previous, wnd, msg, wParam, lParam)
                                  : DefWindowProcW(wnd, msg, wParam, lParam);
        if (msg == WM_NCDESTROY) Guarded([&] { WindowGone(wnd); });
        return result;
    }

    // The window is going: its records go (its handle may soon name another window) and the
    // components that had it are told.
    static void WindowGone(HWND wnd) {
        std::vector<TmdMsgComponent*> had;
        auto& records = Records();
        for (const Record& r : records)
            if (r.wnd == wnd && r.component) had.push_back(r.component);
        records.erase(std::remove_if(records.begin(), records.end(), [wnd](const Record& r) { return r.wnd == wnd; }),
                      records.end());
        for (TmdMsgComponent* c : had) {
            if (c->hookedWindow_ != wnd) continue;
            Guarded([&] { c->WindowDestroyed(wnd); });
        }
    }
};

// ---- TmdMsgComponent ----------------------------------------------------------------------

TmdMsgComponent::TmdMsgComponent(TComponent* owner)
    : TComponent(owner), self_(std::make_shared<TmdMsgComponent*>(this)) {
    for (TComponent* o = owner; o; o = o->Owner())
        if (auto* form = dynamic_cast<TForm*>(o)) {
            ownerForm_ = form;
            break;
        }
}

TmdMsgComponent::~TmdMsgComponent() {
    *self_ = nullptr;
    if (hookedWindow_) UnhookWindow(hookedWindow_);
    // Records of other windows this component was hooked to by hand.
    for (auto& r : MsgHookList::Records())
        if (r.component == this) r.component = nullptr;
}

void TmdMsgComponent::SetHookedWindow(HWND wnd) {
    if (wnd == hookedWindow_) return;
    if (loading_) {
        hookedWindow_ = wnd;
        return;
    }
    if (hookedWindow_) UnhookWindow(hookedWindow_);
    hookedWindow_ = wnd;
    followForm_ = false;
    formWindow_ = false;
    if (!wnd) return;
    HookWindow(wnd);
    if (ownerForm_ && ownerForm_->HandleAllocated() && ownerForm_->Handle() == wnd) {
        formWindow_ = true;
        WatchOwnerForm();
    }
}

void TmdMsgComponent::HookWindow(HWND wnd) {
    if (!wnd) return;
    auto& records = MsgHookList::Records();
    // A window with records still goes through the shared procedure (records go with their
    // window), perhaps under someone else's subclass: the new record takes the same previous
    // procedure. Subclassing it again would make that other procedure call us back forever.
    auto known = std::find_if(records.begin(), records.end(), [wnd](const auto& r) { return r.wnd == wnd; });
    WNDPROC previous;
    if (known != records.end()) {
        previous = known->previous;
    } else {
        previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC));
        if (!previous) RaiseLastOSError();
        SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MsgHookList::WndProc));
    }
    records.push_back({this, wnd, previous});
}

void TmdMsgComponent::UnhookWindow(HWND wnd) {
    for (auto& r : MsgHookList::Records())
        if (r.component == this && r.wnd == wnd) {
            r.component = nullptr;
            break;
        }
    if (wnd == hookedWindow_) {
        hookedWindow_ = nullptr;
        formWindow_ = false;
        followForm_ = false;
    }
}

void TmdMsgComponent::Loaded() {
    if (!loading_) {
        // Built without BeginLoad: a window recorded earlier is hooked already.
        return;
    }
    loading_ = false;
    HWND wnd = hookedWindow_;
    hookedWindow_ = nullptr;
    SetHookedWindow(wnd);
}

void TmdMsgComponent::WindowDestroyed(HWND wnd) {
    if (wnd != hookedWindow_) return;
    hookedWindow_ = nullptr;
    // A form recreating its window (a new border style) keeps its components: follow it.
    followForm_ = formWindow_;
    formWindow_ = false;
}

// The form's own message method sees the creation of each of its windows; nothing else about it
// changes, so it stays in the chain for the form's life.
void TmdMsgComponent::WatchOwnerForm() {
    if (watchingForm_ || !ownerForm_) return;
    watchingForm_ = true;
    TWndMethod previous = ownerForm_->WindowProc();
    std::shared_ptr<TmdMsgComponent*> self = self_;
    ownerForm_->SetWindowProc([previous, self](TMessage& m) {
        if (previous) previous(m);
        if (m.Msg == WM_CREATE && *self) (*self)->FormWindowCreated();
    });
}

void TmdMsgComponent::FormWindowCreated() {
    if (!followForm_ || !ownerForm_ || !ownerForm_->HandleAllocated() || Destroying()) return;
    followForm_ = false;
    HWND wnd = ownerForm_->Handle();
    SetHookedWindow(wnd);
    WindowRecreated(wnd);
}

// ---- test hooks ------------------------------------------------------------------------

int MsgHookRecordCount(HWND wnd) {
    const auto& records = MsgHookList::Records();
    return static_cast<int>(std::count_if(records.begin(), records.end(), [wnd](const auto& r) { return r.wnd == wnd; }));
}

int MsgHookLiveCount(HWND wnd) {
    const auto& records = MsgHookList::Records();
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [wnd](const auto& r) { return r.wnd == wnd && r.component; }));
}

WNDPROC MsgHookWndProc() { return &MsgHookList::WndProc; }
