#include <algorithm>

#include "Platform/ExtCtrls.h"
#include "Platform/GdiGuards.h"

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    width_ = 3;
    height_ = 100;
    SetParentColor(true);
    SetAlign(alLeft);
}

TSplitter::~TSplitter() { StopSizing(); }

void TSplitter::AlignChanged() {
    SetCursor(Vertical() ? crHSplit : crVSplit);
    if (Align() == alTop || Align() == alBottom) {
        if (height_ > 3 && width_ == 3) UpdateBoundsFields(left_, top_, height_, 3);
    }
}

void TSplitter::SetBeveled(bool v) {
    beveled_ = v;
    Invalidate();
}

void TSplitter::Paint() {
    TCanvas& c = Canvas();
    RECT r = ClientRect();
    c.Brush().SetColor(Color());
    c.FillRect(r);
    if (beveled_) {
        if (Vertical()) InflateRect(&r, -1, 2);
        else InflateRect(&r, 2, -1);
        Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
    }
    TGraphicControl::Paint();
}

TControl* TSplitter::FindSizedControl() const {
    TWinControl* parent = Parent();
    if (!parent) return nullptr;
    POINT p{left_, top_};
    switch (Align()) {
        case alLeft: --p.x; break;
        case alRight: p.x += width_; break;
        case alTop: --p.y; break;
        case alBottom: p.y += height_; break;
        default: return nullptr;
    }
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || !c->Enabled()) continue;
        RECT r = c->BoundsRect();
        if (r.right == r.left) (Align() == alTop || Align() == alLeft) ? --r.left : ++r.right;
        if (r.bottom == r.top) (Align() == alTop || Align() == alLeft) ? --r.top : ++r.bottom;
        if (PtInRect(&r, p)) return c;
    }
    return nullptr;
}

void TSplitter::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::DoMouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    control_ = FindSizedControl();
    downPos_ = POINT{x, y};
    if (!control_) return;
    TWinControl* parent = Parent();
    // Room for the sized control: the parent less the other controls on the same axis and
    // MinSize left over for the rest.
    maxSize_ = (Vertical() ? parent->ClientWidth() : parent->ClientHeight()) - minSize_;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible()) continue;
        if (Vertical() && (c->Align() == alLeft || c->Align() == alRight)) maxSize_ -= c->Width();
        if (!Vertical() && (c->Align() == alTop || c->Align() == alBottom)) maxSize_ -= c->Height();
    }
    maxSize_ += Vertical() ? control_->Width() : control_->Height();
    oldSize_ = Vertical() ? control_->Width() : control_->Height();
    SetMouseCapture(true);
    UpdateSize(x, y);
    if (resizeStyle_ == TResizeStyle::rsLine || resizeStyle_ == TResizeStyle::rsPattern) {
        lineDC_ = GetDCEx(parent->Handle(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
        if (resizeStyle_ == TResizeStyle::rsPattern) {
            WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
            Gdi::Owned<HBITMAP> pattern(CreateBitmap(8, 8, 1, 1, bits));
            lineBrush_ = CreatePatternBrush(pattern.Get());
        }
        DrawLine();
    }
}

void TSplitter::UpdateSize(int x, int y) {
    int split = Vertical() ? x - downPos_.x : y - downPos_.y;
    int size = 0;
    switch (Align()) {
        case alLeft: size = control_->Width() + split; break;
        case alRight: size = control_->Width() - split; break;
        case alTop: size = control_->Height() + split; break;
        case alBottom: size = control_->Height() - split; break;
        default: break;
    }
    int wanted = std::clamp(size, minSize_, std::max(minSize_, maxSize_));
    if (size != wanted) split += (Align() == alRight || Align() == alBottom) ? size - wanted : wanted - size;
    bool accept = true;
    if (OnCanResize) OnCanResize(this, wanted, accept);
    if (!accept) return;
    newSize_ = wanted;
    split_ = split;
}

void TSplitter::DrawLine() {
    if (!lineDC_) return;
    lineVisible_ = !lineVisible_;
    if (lineVisible_) lineSplit_ = split_;
    int x = left_, y = top_;
    if (Vertical()) x += lineSplit_;
    else y += lineSplit_;
    if (lineBrush_) {
        Gdi::SelectGuard brush(lineDC_, lineBrush_);
        PatBlt(lineDC_, x, y, width_, height_, PATINVERT);
    } else {
        PatBlt(lineDC_, x, y, width_, height_, DSTINVERT);
    }
}

void TSplitter::DoMouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::DoMouseMove(shift, x, y);
    if (!control_ || !(shift & ssLeft)) return;
    if (lineVisible_) DrawLine();
    UpdateSize(x, y);
    if (resizeStyle_ == TResizeStyle::rsUpdate)
        UpdateControlSize();
    else
        DrawLine();
}

void TSplitter::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::DoMouseUp(button, shift, x, y);
    if (!control_ || button != TMouseButton::mbLeft) return;
    if (lineVisible_) DrawLine();
    UpdateControlSize();
    StopSizing();
}

void TSplitter::UpdateControlSize() {
    if (!control_ || newSize_ == oldSize_) return;
    TWinControl* parent = Parent();
    switch (Align()) {
        case alLeft: control_->SetWidth(newSize_); break;
        case alTop: control_->SetHeight(newSize_); break;
        case alRight:
            parent->DisableAlign();
            control_->SetBounds(control_->Left() + control_->Width() - newSize_, control_->Top(), newSize_, control_->Height());
            parent->EnableAlign();
            break;
        case alBottom:
            parent->DisableAlign();
            control_->SetBounds(control_->Left(), control_->Top() + control_->Height() - newSize_, control_->Width(), newSize_);
            parent->EnableAlign();
            break;
        default: break;
    }
    oldSize_ = newSize_;
    Update();
    if (OnMoved) OnMoved(this);
}

void TSplitter::StopSizing() {
    if (lineVisible_) DrawLine();
    if (lineDC_) {
        ReleaseDC(Parent() && Parent()->HandleAllocated() ? Parent()->Handle() : nullptr, lineDC_);
        lineDC_ = nullptr;
    }
    if (lineBrush_) {
        DeleteObject(lineBrush_);
        lineBrush_ = nullptr;
    }
    if (control_) SetMouseCapture(false);
    control_ = nullptr;
}

void TSplitter::WndProc(TMessage& m) {
    if (m.Msg == WM_CANCELMODE) StopSizing();
    TGraphicControl::WndProc(m);
}
