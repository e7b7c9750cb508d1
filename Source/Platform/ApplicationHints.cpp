// The application's hints: the control under the mouse, the pause, the hint window.
#include <algorithm>

#include "Platform/Application.h"
#include "Platform/HintWindow.h"
#include "Platform/TimerService.h"

// ---- hints -------------------------------------------------------------------------

void TApplication::SetHint(const std::string& hint) {
    // Equal text is ignored, so OnHint runs only when the long hint really changes.
    if (hint == hint_) return;
    hint_ = hint;
    if (OnHint) OnHint(this);
}

void TApplication::SetShowHint(bool v) {
    showHint_ = v;
    if (!v) CancelHint();
}

void TApplication::MouseIdle() {
    POINT p{};
    if (!GetCursorPos(&p)) return;
    HWND wnd = WindowFromPoint(p);
    TControl* control = nullptr;
    // Only windows of this thread are looked up; a window of another thread or program counts as
    // no control, which hides the hint.
    if (wnd && GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId()) {
        if (TWinControl* w = FindControl(wnd)) {
            control = w;
            POINT local = p;
            ::ScreenToClient(w->Handle(), &local);
            // ControlAtPos takes client coordinates and picks the child control under the cursor.
            if (TControl* inner = w->ControlAtPos(local)) control = inner;
        }
    }
    MouseOver(control);
}

void TApplication::MouseOver(TControl* control) {
    if (control == hintControl_) return;
    // Read before HideHintNow releases the window, so the pause below can tell whether a hint was
    // just visible.
    bool wasShowing = hintWindow_ && hintWindow_->Active();
    HideHintNow();
    hintControl_ = control;
    if (control) FreeNotification(control);
    SetHint(control ? GetLongHint(control->Hint()) : std::string());
    if (control && showHint_ && control->ShowHint() && !GetShortHint(control->Hint()).empty())
        StartHintTimer(wasShowing ? hintShortPause_ : hintPause_, &TApplication::ShowHintNow);
}

void TApplication::CancelHint() { HideHintNow(); }

void TApplication::HideHintNow() {
    StopHintTimer();
    if (hintWindow_) hintWindow_->ReleaseHint();
}

void TApplication::ShowHintNow() {
    StopHintTimer();
    if (!hintControl_) return;
    std::string text = GetShortHint(hintControl_->Hint());
    bool canShow = true;
    if (OnShowHint) OnShowHint(text, canShow, hintControl_);
    if (!canShow || text.empty()) return;
    if (!hintWindow_) hintWindow_ = new THintWindow(this);
    POINT p{};
    GetCursorPos(&p);
    RECT r = hintWindow_->CalcHintRect(Screen->Width() / 2, text);
    // The box goes below the cursor by three quarters of the cursor height, e.g. a 32 pixel cursor
    // puts it 24 pixels down; its width is capped at half the screen.
    OffsetRect(&r, p.x, p.y + GetSystemMetrics(SM_CYCURSOR) * 3 / 4);
    hintWindow_->ActivateHint(r, text);
    StartHintTimer(hintHidePause_, &TApplication::HideHintNow);
}

void TApplication::StartHintTimer(int ms, void (TApplication::*then)()) {
    StopHintTimer();
    hintTimerService_ = &TimerService();
    // A pause of 0 or less becomes 1 ms; ShowHintNow and HideHintNow both stop the timer first, so
    // each timer fires once.
    hintTimer_ = hintTimerService_->Start(static_cast<unsigned>(std::max(ms, 1)), [this, then] { (this->*then)(); });
}

void TApplication::StopHintTimer() {
    // A hintTimer_ of 0 means no timer is running.
    if (hintTimer_) hintTimerService_->Stop(hintTimer_);
    hintTimer_ = 0;
}
