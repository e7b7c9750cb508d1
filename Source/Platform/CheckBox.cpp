/*
 * Implements the check box, radio button and group box. The first two wrap the system BUTTON class
 * but keep their state in the object: a BN_CLICKED notification or an accelerator changes the
 * state here, which is sent to the window with BM_SETCHECK and reported through Click. Checking a
 * radio button unchecks the radio buttons that share its parent. The group box paints itself: an
 * etched frame crossed by its caption, with the client area shrunk below the caption's text
 * height.
 */
#include "Platform/StdCtrls.h"

#include "Platform/GdiGuards.h"

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
    width_ = 97;
    height_ = 17;
    SetTabStop(true);
    SetParentColor(true);
}

void TCheckBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.className = L"BUTTON";
    p.style &= ~WS_CLIPCHILDREN;
    // The box is kept by this object: the button is told its state, it does not toggle itself.
    p.style |= BS_3STATE | (alignment_ == taLeftJustify ? BS_LEFTTEXT : 0);
}

void TCheckBox::InitializeWnd() {
    TWinControl::InitializeWnd();
    // A new or recreated window gets the kept state; the state's numeric value is passed as the
    // BM_SETCHECK state.
    SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void TCheckBox::SetState(TCheckBoxState s) {
    if (s == state_) return;
    state_ = s;
    if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(s), 0);
    // Click runs on every real change, including changes made by code.
    Click();
}

void TCheckBox::Toggle() {
    switch (state_) {
        case TCheckBoxState::cbUnchecked:
            // The cycle is unchecked, grayed (only when allowed), checked, then unchecked again.
            SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
            break;
        case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
        case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
    }
}

void TCheckBox::SetAlignment(TAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    // BS_LEFTTEXT is applied only when the window is created, so the window is made again.
    RecreateWnd();
}

void TCheckBox::WndProc(TMessage& m) {
    if (m.Msg == CN_COMMAND) {
        if (HIWORD(m.WParam) == BN_CLICKED) Toggle();
        return;
    }
    if (m.Msg == CM_DIALOGCHAR && IsAccel(static_cast<wchar_t>(m.WParam), Caption()) && CanFocus()) {
        SetFocus();
        Toggle();
        m.Result = 1;
        return;
    }
    TWinControl::WndProc(m);
}

// ---- TRadioButton -------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
    width_ = 113;
    height_ = 17;
    SetParentColor(true);
}

void TRadioButton::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.className = L"BUTTON";
    p.style &= ~WS_CLIPCHILDREN;
    p.style |= BS_RADIOBUTTON;
}

void TRadioButton::InitializeWnd() {
    TWinControl::InitializeWnd();
    SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    // Only the checked button is a tab stop, so Tab enters the group at its checked button.
    SetTabStop(v);
    if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
    // Unchecking neither clicks nor touches the other buttons.
    if (!v) return;
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
                other->SetChecked(false);
    Click();
}

void TRadioButton::WndProc(TMessage& m) {
    if (m.Msg == CN_COMMAND) {
        if (HIWORD(m.WParam) == BN_CLICKED) SetChecked(true);
        return;
    }
    if (m.Msg == CM_DIALOGCHAR && IsAccel(static_cast<wchar_t>(m.WParam), Caption()) && CanFocus()) {
        SetFocus();
        SetChecked(true);
        m.Result = 1;
        return;
    }
    TWinControl::WndProc(m);
}

// ---- TGroupBox ----------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
    width_ = 185;
    height_ = 105;
    SetParentColor(true);
    clickOnMouseUp_ = false;
}

void TGroupBox::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    p.className = L"TGroupBox";
    p.classStyle |= CS_HREDRAW | CS_VREDRAW;
}

void TGroupBox::AdjustClientRect(RECT& r) const {
    TEXTMETRICW tm{};
    {
        // A screen DC serves only to measure the font's height and is released at the end of this
        // block.
        Gdi::WindowDC dc(nullptr);
        Gdi::SelectGuard font(dc.Get(), const_cast<TGroupBox*>(this)->Font().Handle());
        GetTextMetricsW(dc.Get(), &tm);
    }
    // The client area starts below one line of caption text and 1 pixel inside: a 13 pixel text
    // height on 185 x 105 gives (1, 14) to (184, 104).
    r.top += tm.tmHeight;
    InflateRect(&r, -1, -1);
}

void TGroupBox::Paint() {
    TCanvas& c = Canvas();
    int h = c.TextHeight("0");
    RECT frame = ClientRect();
    // The frame's top edge runs through the middle of the caption line, so the caption sits across
    // it.
    frame.top += h / 2;
    DrawEdge(c.Handle(), &frame, EDGE_ETCHED, BF_RECT);
    std::string caption = Caption();
    if (!caption.empty()) {
        RECT text{8, 0, 0, h};
        // DT_CALCRECT only measures, widening the rectangle from left 8; the second call draws
        // into it on the control's colour, hiding the frame line behind the caption.
        c.DrawText(caption, text, DT_CALCRECT | DT_SINGLELINE);
        c.Brush().SetColor(Color());
        c.DrawText(caption, text, DT_SINGLELINE);
    }
    TCustomControl::Paint();
}

void TGroupBox::TextChanged() {
    TCustomControl::TextChanged();
    Invalidate();
}
