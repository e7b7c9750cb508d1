/*
 * Implements a control with no window of its own, which lives entirely through its parent window.
 * It repaints by invalidating its bounds rectangle on the parent, paints by binding its canvas to
 * a DC it is given, and captures the mouse through the parent's window while recording itself in
 * the parent's captureControl_. Mouse messages go to MouseMessage instead of the base handler.
 */
#include "Platform/Controls.h"

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) { clickOnMouseUp_ = true; }

TGraphicControl::~TGraphicControl() {
    // The area is invalidated while the parent is still known, so the parent repaints where the
    // control was.
    Invalidate();
    if (Parent()) Parent()->RemoveControl(this);
}

void TGraphicControl::Invalidate() {
    TWinControl* parent = Parent();
    if (!parent || !parent->HandleAllocated() || !Visible()) return;
    RECT r = BoundsRect();
    // The background is erased only when the control is not opaque.
    InvalidateRect(parent->Handle(), &r, !opaque_);
}

void TGraphicControl::Update() {
    if (Parent()) Parent()->Update();
}

void TGraphicControl::Paint() {
    if (OnPaint) OnPaint(this);
}

void TGraphicControl::PaintOn(HDC dc) {
    // The canvas is bound to the DC, with the control's font and color, only for the duration of
    // Paint.
    TCanvasDC bound(canvas_, dc, Font(), Color());
    Paint();
}

void TGraphicControl::SetMouseCapture(bool capture) {
    TWinControl* parent = Parent();
    if (!parent || !parent->HandleAllocated()) return;
    if (capture) {
        parent->captureControl_ = this;
        SetCapture(parent->Handle());
    } else if (parent->captureControl_ == this) {
        parent->captureControl_ = nullptr;
        if (GetCapture() == parent->Handle()) ReleaseCapture();
    }
}

void TGraphicControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            MouseMessage(m);
            return;
        case WM_CANCELMODE:
            // A cancelled mode drops this control's capture, then the message continues to the
            // base handler.
            SetMouseCapture(false);
            break;
        default:
            break;
    }
    TControl::WndProc(m);
}
