/*
 * Runs the capture loop declared in CaptureLoop.h. Run takes the thread's messages itself with
 * GetMessageW and hands each to Handle, which gives mouse, button and keyboard messages to the
 * caller's handlers and dispatches the rest. Before each message Run checks End and the capture,
 * so an End from a handler or from a dispatched message takes effect before the next message is
 * taken.
 */
#include "Platform/CaptureLoop.h"

#include <windowsx.h>

namespace {

// The first of a button's three messages (press, release, double click).
UINT FirstMessageOf(TMouseButton button) {
    switch (button) {
        case TMouseButton::mbRight: return WM_RBUTTONDOWN;
        case TMouseButton::mbMiddle: return WM_MBUTTONDOWN;
        default: return WM_LBUTTONDOWN;
    }
}

// Covers the down, up and double-click messages of the left, right and middle buttons; the extra
// buttons fall outside and are dispatched.
bool IsButtonMessage(UINT msg) { return msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK; }

bool IsKeyboardMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

}  // namespace

POINT TCaptureLoop::ScreenPoint(const MSG& msg) {
    // GET_X_LPARAM keeps the sign, so positions left of or above the client area stay negative
    // while the captured mouse is outside the window.
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (msg.hwnd) ClientToScreen(msg.hwnd, &p);
    return p;
}

void TCaptureLoop::End(bool released) {
    ended_ = true;
    endedAs_ = released ? TCaptureEnd::ceReleased : TCaptureEnd::ceCancelled;
}

TCaptureEnd TCaptureLoop::Run() {
    for (;;) {
        if (ended_) return endedAs_;
        if (!capture_.Held()) return TCaptureEnd::ceCaptureLost;
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The quit is posted again with its exit code, so the program's own message loop ends
            // too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return TCaptureEnd::ceQuit;
        }
        if (got < 0) return TCaptureEnd::ceCancelled;  // the queue can not be read
        TCaptureEnd end = TCaptureEnd::ceCancelled;
        if (!Handle(msg, end)) return ended_ ? endedAs_ : end;  // a handler's End has the last word
    }
}

bool TCaptureLoop::Handle(const MSG& msg, TCaptureEnd& end) {
    const UINT m = msg.message;
    if (m == WM_MOUSEMOVE) {
        if (OnMouseMove) OnMouseMove(msg, ScreenPoint(msg));
        return true;
    }
    if (IsButtonMessage(m)) {
        const UINT first = FirstMessageOf(Button);
        // Relies on the headers' order down, up, double click: for the left button, first + 1 is
        // WM_LBUTTONUP and first + 2 is WM_LBUTTONDBLCLK.
        if (m == first + 1) {  // the followed button let go
            if (OnButtonUp) OnButtonUp(msg, ScreenPoint(msg));
            end = TCaptureEnd::ceReleased;
            return false;
        }
        if (m == first || m == first + 2 || OtherButtonsCancel) {
            end = TCaptureEnd::ceCancelled;
            return false;
        }
        return true;  // another button: swallowed
    }
    if (IsKeyboardMessage(m)) {
        const bool keyMessage = m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
        if (EscapeCancels && msg.wParam == VK_ESCAPE && (m == WM_KEYDOWN || m == WM_SYSKEYDOWN)) {
            end = TCaptureEnd::ceCancelled;
            return false;
        }
        if (keyMessage && OnKey) OnKey(msg);
        return true;  // swallowed: characters, too, go nowhere during the loop
    }
    // Paint, timer and other messages still reach their windows, so they keep redrawing during the
    // drag.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}
