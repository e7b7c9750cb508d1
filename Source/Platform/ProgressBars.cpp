// Progress and track bars over the common controls.
#include "Platform/ComCtrls.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

namespace {
// Registers the progress and track bar classes once per process, before the first bar window is
// created.
void NeedBarClasses() {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
}
}  // namespace

// ---- TProgressBar -------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    width_ = 150;
    height_ = 16;
}

void TProgressBar::CreateParams(TCreateParams& p) {
    NeedBarClasses();
    TWinControl::CreateParams(p);
    p.className = PROGRESS_CLASSW;
}

void TProgressBar::InitializeWnd() {
    TWinControl::InitializeWnd();
    // Replays the cached values on the new window, with the range first so the position is not
    // clamped to the default range.
    SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    SendMessageW(Handle(), PBM_SETSTEP, static_cast<WPARAM>(step_), 0);
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetRange(int min, int max) {
    min_ = min;
    // A max below min is raised to min, so SetRange(10, 5) gives 10..10; the cached position is
    // then clamped into the new range.
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
    if (HandleAllocated()) {
        SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
        SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
    }
}

int TProgressBar::Position() const {
    if (HandleAllocated())
        return static_cast<int>(SendMessageW(const_cast<TProgressBar*>(this)->Handle(), PBM_GETPOS, 0, 0));
    return position_;
}

void TProgressBar::SetPosition(int v) {
    position_ = std::clamp(v, min_, max_);
    if (HandleAllocated()) SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetStep(int v) {
    step_ = v;
    if (HandleAllocated()) SendMessageW(Handle(), PBM_SETSTEP, static_cast<WPARAM>(v), 0);
}

void TProgressBar::StepIt() {
    // Wraps past max: with range 0..100, position 95 and step 10, the result is 105, which wraps
    // to 5. An overshoot beyond one full range is clamped by SetPosition, and negative steps stop
    // at min instead of wrapping.
    int next = Position() + step_;
    if (next > max_) next = min_ + (next - max_);
    SetPosition(next);
}

// Unlike StepIt, this clamps at either end rather than wrapping.
void TProgressBar::StepBy(int delta) { SetPosition(Position() + delta); }

// ---- TTrackBar ----------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    width_ = 150;
    height_ = 45;
    SetTabStop(true);
    SetParentColor(true);  // the bar lies on its parent's background
}

void TTrackBar::CreateParams(TCreateParams& p) {
    NeedBarClasses();
    TWinControl::CreateParams(p);
    p.className = TRACKBAR_CLASSW;
    // The style is fixed at creation, so SetOrientation recreates the window.
    p.style |= TBS_AUTOTICKS | (orientation_ == TTrackBarOrientation::trVertical ? TBS_VERT : TBS_HORZ);
}

void TTrackBar::InitializeWnd() {
    TWinControl::InitializeWnd();
    SendMessageW(Handle(), TBM_SETRANGEMIN, FALSE, min_);
    SendMessageW(Handle(), TBM_SETRANGEMAX, FALSE, max_);
    SendMessageW(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(frequency_), 0);
    SendMessageW(Handle(), TBM_SETPAGESIZE, 0, pageSize_);
    // Only the last message redraws, after the range, ticks and page size are all in place.
    SendMessageW(Handle(), TBM_SETPOS, TRUE, position_);
}

void TTrackBar::SetRange(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    if (HandleAllocated()) {
        SendMessageW(Handle(), TBM_SETRANGEMIN, FALSE, min_);
        SendMessageW(Handle(), TBM_SETRANGEMAX, TRUE, max_);
    }
    // Clamps the cached position into the new range, and raises OnChange only if that moved it.
    SetPosition(position_);
}

void TTrackBar::SetPosition(int v) {
    v = std::clamp(v, min_, max_);
    // OnChange runs only on a real change, and for changes made from code as well.
    if (v == position_) return;
    position_ = v;
    if (HandleAllocated()) SendMessageW(Handle(), TBM_SETPOS, TRUE, v);
    Changed();
}

void TTrackBar::SetFrequency(int v) {
    frequency_ = v;
    if (HandleAllocated()) SendMessageW(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(v), 0);
}

void TTrackBar::SetPageSize(int v) {
    pageSize_ = v;
    if (HandleAllocated()) SendMessageW(Handle(), TBM_SETPAGESIZE, 0, v);
}

void TTrackBar::SetOrientation(TTrackBarOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    RecreateWnd();
}

void TTrackBar::Changed() {
    if (OnChange) OnChange(this);
}

void TTrackBar::WndProc(TMessage& m) {
    if (m.Msg == CN_HSCROLL || m.Msg == CN_VSCROLL) {
        // After a scroll notification, the bar's own position is read back; OnChange runs only if
        // it differs from the cache, and the message is not passed on.
        int v = static_cast<int>(SendMessageW(Handle(), TBM_GETPOS, 0, 0));
        if (v != position_) {
            position_ = v;
            Changed();
        }
        return;
    }
    TWinControl::WndProc(m);
}
