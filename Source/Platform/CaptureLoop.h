// The modal mouse loop of drags, resizes and tracked buttons: one window holds the mouse capture
// while the loop takes the thread's messages itself. Mouse moves, the release of the followed
// button and the keys go to the caller's handlers and are not dispatched; every other message is
// dispatched as usual. The loop ends when the followed button is let go, when it is cancelled
// (Escape, a press, a handler), when the capture goes to another window or is released
// (WM_CAPTURECHANGED), or at WM_QUIT, which is posted again for the loop that runs the program.
//
// Exceptions raised by the handlers leave Run and the capture is given back on the way out; the
// loop is no Win32 callback, so they go on to its caller.
#pragma once

#include <windows.h>

#include <functional>

#include "Platform/Controls.h"

// SetCapture / ReleaseCapture for the span of a scope. The capture is given back only while the
// window still holds it: one that another window has taken meanwhile stays with that window.
class TMouseCapture {
public:
    explicit TMouseCapture(HWND wnd) : wnd_(wnd) { SetCapture(wnd); }
    ~TMouseCapture() {
        if (Held()) ReleaseCapture();
    }
    TMouseCapture(const TMouseCapture&) = delete;
    TMouseCapture& operator=(const TMouseCapture&) = delete;

    bool Held() const { return wnd_ && GetCapture() == wnd_; }

private:
    HWND wnd_;
};

// Why a capture loop ended.
enum class TCaptureEnd {
    ceReleased,     // the followed button was let go, or End(true)
    ceCancelled,    // Escape, a press or another button (as configured), or End(false)
    ceCaptureLost,  // the window no longer holds the capture
    ceQuit,         // WM_QUIT arrived (and was posted again)
};

// The loop around one capture. Constructing it takes the capture for `window`; the destructor
// gives it back. Set the handlers and options, then Run once.
class TCaptureLoop {
public:
    explicit TCaptureLoop(HWND window) : window_(window), capture_(window) {}
    TCaptureLoop(const TCaptureLoop&) = delete;
    TCaptureLoop& operator=(const TCaptureLoop&) = delete;

    // The button the loop follows: its release ends the loop (ceReleased); a new press or double
    // click of it cancels.
    TMouseButton Button = TMouseButton::mbLeft;
    // Presses and releases of the other buttons: swallowed (false) or cancelling (true).
    bool OtherButtonsCancel = false;
    // Escape pressed (with or without Alt) cancels; otherwise it is one more swallowed key.
    bool EscapeCancels = true;

    // WM_MOUSEMOVE, with the cursor in screen coordinates.
    std::function<void(const MSG& msg, POINT screen)> OnMouseMove;
    // The followed button's release, before the loop ends with ceReleased.
    std::function<void(const MSG& msg, POINT screen)> OnButtonUp;
    // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and WM_SYSKEYUP (a cancelling Escape excepted). Every
    // keyboard message is swallowed while the loop runs: the keys belong to the drag.
    std::function<void(const MSG& msg)> OnKey;

    // Takes messages until the loop ends; returns why. Ends at once when End was called already
    // or the window does not hold the capture.
    TCaptureEnd Run();
    // Ends the loop before it takes its next message: as a release (true) or a cancel (false);
    // the last call before that counts. For handlers, and for code that a dispatched message runs.
    void End(bool released);

    // The cursor position of a mouse message, in screen coordinates.
    static POINT ScreenPoint(const MSG& msg);

private:
    // Handles one message; returns false when it ends the loop (with `end` set).
    bool Handle(const MSG& msg, TCaptureEnd& end);

    HWND window_;
    TMouseCapture capture_;
    bool ended_ = false;
    TCaptureEnd endedAs_ = TCaptureEnd::ceCancelled;
};
