#include <algorithm>

#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
    width_ = 121;
    height_ = 21;
    SetTabStop(true);
}

void TEdit::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.className = L"EDIT";
    p.style &= ~WS_CLIPCHILDREN;
    p.style |= ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0) | (passwordChar_ ? ES_PASSWORD : 0);
    if (charCase_ == TEditCharCase::ecUpperCase) p.style |= ES_UPPERCASE;
    if (charCase_ == TEditCharCase::ecLowerCase) p.style |= ES_LOWERCASE;
    p.exStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::InitializeWnd() {
    TWinControl::InitializeWnd();
    HWND h = Handle();
    SendMessageW(h, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    if (passwordChar_) SendMessageW(h, EM_SETPASSWORDCHAR, passwordChar_, 0);
    SendMessageW(h, EM_SETMODIFY, modified_, 0);
}

void TEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CN_COMMAND:
            if (HIWORD(m.WParam) == EN_CHANGE) Change();
            return;
        case WM_SETFOCUS:
            TWinControl::WndProc(m);
            // Tabbing in selects the text; a click places the caret where it went.
            if (autoSelect_ && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
            return;
        default:
            break;
    }
    TWinControl::WndProc(m);
}

void TEdit::Change() {
    if (OnChange) OnChange(this);
}

void TEdit::SetPasswordChar(wchar_t c) {
    if (c == passwordChar_) return;
    passwordChar_ = c;
    if (HandleAllocated()) {
        SendMessageW(Handle(), EM_SETPASSWORDCHAR, c, 0);
        Invalidate();
    }
}

void TEdit::SetMaxLength(int n) {
    maxLength_ = std::max(n, 0);
    if (HandleAllocated()) SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    if (HandleAllocated()) SendMessageW(Handle(), EM_SETREADONLY, v, 0);
}

void TEdit::SetCharCase(TEditCharCase c) {
    if (c == charCase_) return;
    charCase_ = c;
    if (c == TEditCharCase::ecUpperCase) SetText(AnsiUpperCase(Text()));
    if (c == TEditCharCase::ecLowerCase) SetText(LowerCase(Text()));
    RecreateWnd();
}

bool TEdit::Modified() const {
    if (HandleAllocated()) return SendMessageW(const_cast<TEdit*>(this)->Handle(), EM_GETMODIFY, 0, 0) != 0;
    return modified_;
}

void TEdit::SetModified(bool v) {
    modified_ = v;
    if (HandleAllocated()) SendMessageW(Handle(), EM_SETMODIFY, v, 0);
}

void TEdit::SelectAll() {
    if (HandleAllocated()) SendMessageW(Handle(), EM_SETSEL, 0, -1);
}

void TEdit::ClearSelection() {
    if (HandleAllocated()) SendMessageW(Handle(), WM_CLEAR, 0, 0);
}

int TEdit::SelStart() const {
    if (!HandleAllocated()) return 0;
    DWORD start = 0, end = 0;
    SendMessageW(const_cast<TEdit*>(this)->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

int TEdit::SelLength() const {
    if (!HandleAllocated()) return 0;
    DWORD start = 0, end = 0;
    SendMessageW(const_cast<TEdit*>(this)->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

void TEdit::SetSelStart(int start) { SendMessageW(Handle(), EM_SETSEL, start, start); }

void TEdit::SetSelLength(int length) {
    int start = SelStart();
    SendMessageW(Handle(), EM_SETSEL, start, start + length);
}

std::string TEdit::SelText() const {
    std::wstring all = Utf8ToWide(Text());
    size_t start = std::min(static_cast<size_t>(SelStart()), all.size());
    return WideToUtf8(all.substr(start, static_cast<size_t>(SelLength())));
}
