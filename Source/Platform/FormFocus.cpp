// Forms: focus within the form, Tab and the dialog keys, activation and the form's messages.
#include <algorithm>
#include <functional>

#include "Platform/Application.h"
#include "Platform/Forms.h"
#include "Platform/SysUtils.h"

// ---- focus ------------------------------------------------------------------------

namespace {

// Walks the children in Controls order. A hidden or disabled control is skipped together with its
// whole subtree. With checkTabStop, only TabStop controls are collected, but non-TabStop
// containers are still searched. Nested forms are collected but not entered. With deep false, only
// direct children are listed.
void CollectTabOrder(TWinControl* parent, bool checkTabStop, std::vector<TWinControl*>& out, bool deep) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!w || !w->Visible() || !w->Enabled()) continue;
        if (!checkTabStop || w->TabStop()) out.push_back(w);
        if (deep && !dynamic_cast<TForm*>(w)) CollectTabOrder(w, checkTabStop, out, deep);
    }
}

bool Contains(const TControl* outer, const TControl* inner) {
    // A control counts as containing itself, and any control whose parent chain reaches `outer`.
    for (const TControl* c = inner; c; c = c->Parent())
        if (c == outer) return true;
    return false;
}

}  // namespace

void TForm::SetActiveControl(TWinControl* control) { FocusControl(control); }

void TForm::FocusControl(TWinControl* control) {
    // activeControl_ is always recorded. The system focus moves now only when this form's window
    // is the active window and the control can take focus; otherwise the WM_ACTIVATE handling
    // focuses it later.
    if (control && !Contains(this, control)) throw EInvalidOperation("Cannot focus a control of another form");
    activeControl_ = control;
    if (control && HandleAllocated() && GetActiveWindow() == Handle() && control->CanFocus())
        ::SetFocus(control->Handle());
}

void TForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    TWinControl* scope = this;
    // Tab mode searches the whole form deeply. Arrow mode (checkTabStop false) cycles only among
    // the direct siblings of `current`, whether or not they are tab stops.
    if (!checkTabStop && current && current->Parent()) scope = current->Parent();
    std::vector<TWinControl*> order;
    CollectTabOrder(scope, checkTabStop, order, checkTabStop);
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), current);
    size_t index;
    // The order wraps around. With three entries and `current` at index 2, forward gives (2 + 1) %
    // 3 = 0; backward from index 0 gives (0 + 3 - 1) % 3 = 2. If `current` is not in the list,
    // forward starts at the first entry and backward at the last.
    if (it == order.end())
        index = forward ? 0 : order.size() - 1;
    else if (forward)
        index = (static_cast<size_t>(it - order.begin()) + 1) % order.size();
    else
        index = (static_cast<size_t>(it - order.begin()) + order.size() - 1) % order.size();
    FocusControl(order[index]);
}

void TForm::ControlFocused(TWinControl* control) {
    activeControl_ = control;
    NotifyFocusChanged(control);
}

void TForm::NotifyFocusChanged(TWinControl* focused) {
    // Every windowed control of the form, hidden and disabled ones too.
    std::vector<TWinControl*> all;
    // Unlike CollectTabOrder, this includes controls inside hidden or disabled parents. Nested
    // forms are notified themselves but not entered.
    std::function<void(TWinControl*)> collect = [&](TWinControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i))) {
                all.push_back(w);
                if (!dynamic_cast<TForm*>(w)) collect(w);
            }
    };
    collect(this);
    for (TWinControl* w : all) w->FocusChanged(focused);
}

void TForm::ControlRemoving(TControl* control) {
    // Removing the focused control, or any parent of it, clears activeControl_, so it never points
    // at a detached control.
    if (activeControl_ && Contains(control, activeControl_)) activeControl_ = nullptr;
}

void TForm::Activated(bool active) {
    active_ = active;
    if (active) {
        // Only activation updates the Screen's active form; deactivation leaves it as it was.
        Screen->SetActiveForm(this);
        if (OnActivate) OnActivate(this);
    } else {
        if (OnDeactivate) OnDeactivate(this);
    }
}

// ---- keys -------------------------------------------------------------------------

bool TForm::IsShortCut(const MSG& msg) {
    bool handled = false;
    if (OnShortCut) OnShortCut(msg, handled);
    return handled;
}

bool TForm::IsKeyMessage(MSG& msg) {
    // The shortcut handler sees both WM_KEYDOWN and WM_SYSKEYDOWN, so Alt combinations reach it.
    // Only plain WM_KEYDOWN goes on to dialog-key handling.
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    TWinControl* target = FindControl(msg.hwnd);
    TForm* form = GetParentForm(target);
    if (!form) return false;
    if (form->IsShortCut(msg)) return true;
    if (msg.message != WM_KEYDOWN) return false;
    // `mask` is the WM_GETDLGCODE flag that means the control wants this key. Keys other than Tab,
    // the arrows, Enter, Execute, Esc and Cancel are never dialog keys.
    UINT mask = 0;
    switch (msg.wParam) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: return false;
    }
    // Ctrl+Tab is offered to the form first even where the control wants Tab (a memo): page
    // controls turn pages with it, as property sheets do; unused, it reaches the control.
    const bool pageKey = msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0;
    if (pageKey) return form->Perform(CM_DIALOGKEY, msg.wParam, msg.lParam) != 0;
    LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    // If the control wants the key, or wants every message, the key is left for the control.
    // Otherwise the form's CM_DIALOGKEY handling decides, and a nonzero result uses the key up.
    if (code & (mask | DLGC_WANTMESSAGE)) return false;
    return form->Perform(CM_DIALOGKEY, msg.wParam, msg.lParam) != 0;
}

// ---- messages ---------------------------------------------------------------------

void TForm::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_CLOSE:
            // Routing WM_CLOSE through Close makes CloseQuery and OnClose apply. The message is
            // not passed on to the base class.
            Close();
            return;
        case WM_ACTIVATE: {
            bool active = LOWORD(m.WParam) != WA_INACTIVE;
            Activated(active);
            // A nonzero high word of WParam marks a minimized window, which gets no focus.
            // Otherwise focus goes to the remembered control, or to the first tab stop when that
            // one cannot take focus.
            if (active && !HIWORD(m.WParam)) {
                TWinControl* target = activeControl_;
                if (!target || !target->CanFocus()) {
                    std::vector<TWinControl*> order;
                    CollectTabOrder(this, true, order, true);
                    target = order.empty() ? nullptr : order.front();
                }
                if (target) {
                    ::SetFocus(target->Handle());
                    return;
                }
            }
            break;
        }
        case WM_SIZE:
            // Keeps windowState_ in step with minimizing and maximizing done through the system,
            // so a later hide and show restores the same state.
            if (!Parent() && IsWindowVisible(Handle())) {
                if (m.WParam == SIZE_MINIMIZED) windowState_ = TWindowState::wsMinimized;
                else if (m.WParam == SIZE_MAXIMIZED) windowState_ = TWindowState::wsMaximized;
                else if (m.WParam == SIZE_RESTORED) windowState_ = TWindowState::wsNormal;
            }
            break;
        case CM_DIALOGKEY:
            // Dialog keys are ignored while Alt is held. Shift+Tab moves backward. Ctrl+Tab is not
            // handled here and goes on to the base class.
            if (GetKeyState(VK_MENU) >= 0) {
                if (m.WParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
                    SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
                    m.Result = 1;
                    return;
                }
                if (m.WParam == VK_LEFT || m.WParam == VK_RIGHT || m.WParam == VK_UP || m.WParam == VK_DOWN) {
                    // Right and Down move forward among siblings. An arrow key with no active
                    // control still returns without reaching the base class, and Result is left as
                    // it came.
                    if (activeControl_) {
                        SelectNext(activeControl_, m.WParam == VK_RIGHT || m.WParam == VK_DOWN, false);
                        m.Result = 1;
                    }
                    return;
                }
            }
            break;
        default:
            break;
    }
    TWinControl::WndProc(m);
}
