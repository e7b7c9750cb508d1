/*
 * Wraps the system push button. The object keeps in active_ whether the button is drawn as the
 * default one, switches the BS_DEFPUSHBUTTON style as focus moves, and clicks on Enter, Escape or
 * its accelerator when these reach it as dialog keys. A click first sets the parent form's modal
 * result.
 */
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    width_ = 75;
    height_ = 25;
    SetTabStop(true);
}

void TButton::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.className = L"BUTTON";
    p.style &= ~WS_CLIPCHILDREN;
    // The style follows active_, so a recreated window keeps its default look.
    p.style |= active_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::Click() {
    if (TForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TWinControl::Click();
}

void TButton::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    TForm* form = GetParentForm(this);
    TWinControl* focused = form ? form->ActiveControl() : nullptr;
    FocusChanged(focused && focused->Focused() ? focused : nullptr);
}

void TButton::FocusChanged(TWinControl* focused) {
    // While focus is on a button, only that button looks default; otherwise the one marked Default
    // does.
    bool active = dynamic_cast<TButton*>(focused) ? focused == this : default_;
    SetButtonStyle(active);
}

void TButton::SetButtonStyle(bool asDefault) {
    active_ = asDefault;
    if (HandleAllocated()) {
        // The low 4 bits of the style hold the button type; BM_SETSTYLE is sent only when it
        // differs, and TRUE redraws.
        LONG style = GetWindowLongW(Handle(), GWL_STYLE) & 0xF;
        LONG wanted = asDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (style != wanted) SendMessageW(Handle(), BM_SETSTYLE, static_cast<WPARAM>(wanted), TRUE);
    }
}

void TButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CN_COMMAND:
            if (HIWORD(m.WParam) == BN_CLICKED) Click();
            return;
        case CM_DIALOGKEY: {
            // Bit 29 of the key data is set when Alt is held; keys with Alt, Shift or Ctrl go on
            // to the base.
            bool alt = (m.LParam & (1 << 29)) != 0;
            bool plain = !alt && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0;
            if (plain && ((m.WParam == VK_RETURN && active_) || (m.WParam == VK_ESCAPE && cancel_)) && CanFocus()) {
                Click();
                m.Result = 1;
                return;
            }
            break;
        }
        case CM_DIALOGCHAR:
            if (IsAccel(static_cast<wchar_t>(m.WParam), Caption()) && CanFocus()) {
                Click();
                m.Result = 1;
                return;
            }
            break;
        default:
            break;
    }
    TWinControl::WndProc(m);
}
