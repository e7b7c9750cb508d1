/*
 * Wraps the system STATIC control as a label that can size itself to its caption. Alignment, word
 * wrap and accelerator display are creation styles (see CreateParams), so their setters recreate
 * the window and then measure again. Caption and font changes only measure. WndProc turns
 * reflected notices into Click and OnDblClick, and turns accelerators into focus for
 * focusControl_, which Notification clears when that component is removed.
 */
#include "Platform/GdiGuards.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"

TLabel::TLabel(TComponent* owner) : TWinControl(owner) {
    width_ = 65;
    height_ = 13;
    SetParentColor(true);
}

void TLabel::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.className = L"STATIC";
    p.style &= ~(WS_TABSTOP | WS_CLIPCHILDREN);
    // SS_NOTIFY makes the static send the STN_CLICKED and STN_DBLCLK notices that WndProc handles.
    p.style |= SS_NOTIFY;
    switch (alignment_) {
        // Only left alignment has a non-wrapping style; right and centred labels get wrapping
        // styles whatever wordWrap_ says.
        case taLeftJustify: p.style |= wordWrap_ ? SS_LEFT : SS_LEFTNOWORDWRAP; break;
        case taRightJustify: p.style |= SS_RIGHT; break;
        case taCenter: p.style |= SS_CENTER; break;
    }
    if (!showAccelChar_) p.style |= SS_NOPREFIX;
}

void TLabel::InitializeWnd() {
    TWinControl::InitializeWnd();
    AdjustBounds();
}

void TLabel::WndProc(TMessage& m) {
    if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == STN_CLICKED) {
        Click();
        return;
    }
    if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == STN_DBLCLK) {
        if (OnDblClick) OnDblClick(this);
        return;
    }
    if (m.Msg == CM_DIALOGCHAR && focusControl_ && showAccelChar_ && focusControl_->CanFocus() &&
        IsAccel(static_cast<wchar_t>(m.WParam), Caption())) {
        focusControl_->SetFocus();
        // A result of 1 reports the character as used.
        m.Result = 1;
        return;
    }
    if (m.Msg == WM_NCHITTEST) {
        // Mouse events reach a label like any control (a static is otherwise transparent).
        m.Result = HTCLIENT;
        return;
    }
    TWinControl::WndProc(m);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TLabel::SetAlignment(TAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    RecreateWnd();
}

void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    RecreateWnd();
    AdjustBounds();
}

void TLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    RecreateWnd();
    AdjustBounds();
}

void TLabel::TextChanged() {
    TWinControl::TextChanged();
    AdjustBounds();
}

void TLabel::FontChanged() {
    TWinControl::FontChanged();
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (!autoSize_ || Align() != alNone) return;
    Gdi::WindowDC screen(nullptr);
    Gdi::SelectGuard font(screen.Get(), Font().Handle());
    std::wstring text = Utf8ToWide(Caption());
    // An empty caption is measured as one space, so the label keeps a line's height instead of
    // shrinking to zero.
    if (text.empty()) text = L" ";
    // With wrapping, the current width bounds the text and DT_CALCRECT grows only the height; with
    // a zero width and DT_SINGLELINE the text sets its own width.
    RECT r{0, 0, wordWrap_ ? width_ : 0, 0};
    UINT flags = DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE) | (showAccelChar_ ? 0 : DT_NOPREFIX);
    DrawTextW(screen.Get(), text.c_str(), static_cast<int>(text.size()), &r, flags);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = left_;
    // A right-justified single line keeps its right edge: left 10, width 65 and a 40-pixel text
    // give x = 35, still ending at 75.
    if (alignment_ == taRightJustify && !wordWrap_) x = left_ + width_ - w;
    SetBounds(x, top_, w, h);
}
