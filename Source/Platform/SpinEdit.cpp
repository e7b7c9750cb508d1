// The spin edit: an EDIT with an up-down control as its child, stepped by our own code so that the
// range, the increment and the change event are the box's.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "Platform/Spin.h"
#include "Platform/SysUtils.h"

namespace {

void NeedUpDownClass() {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_UPDOWN_CLASS};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
}

// The text as a whole number, or nothing.
bool ParseNumber(std::string text, long long& value) {
    text = Trim(text);
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

}  // namespace

TSpinEdit::TSpinEdit(TComponent* owner) : TEdit(owner) { SetText("0"); }

void TSpinEdit::CreateParams(TCreateParams& p) {
    NeedUpDownClass();
    TEdit::CreateParams(p);
    // The button is a child of the box: the box must not paint over it.
    p.style |= WS_CLIPCHILDREN;
}

void TSpinEdit::InitializeWnd() {
    TEdit::InitializeWnd();
    button_ = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Handle(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (button_) SendMessageW(button_, UDM_SETRANGE32, static_cast<WPARAM>(-1), 1);
    PlaceButton();
}

void TSpinEdit::PlaceButton() {
    if (!button_ || !HandleAllocated()) return;
    RECT client{};
    GetClientRect(Handle(), &client);
    const int width = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), client.right / 2);
    MoveWindow(button_, client.right - width, 0, width, client.bottom, TRUE);
    // The text stays clear of the button.
    SendMessageW(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, width + 1));
}

void TSpinEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(m.LParam);
            if (button_ && header->hwndFrom == button_ && header->code == UDN_DELTAPOS) {
                const int delta = reinterpret_cast<NMUPDOWN*>(m.LParam)->iDelta;
                if (delta != 0) Step(delta > 0 ? 1 : -1);
                m.Result = 1;  // the button keeps no position of its own
                return;
            }
            break;
        }
        case WM_SIZE:
            TEdit::WndProc(m);
            PlaceButton();
            return;
        case WM_KILLFOCUS: {
            TEdit::WndProc(m);
            // What was typed becomes a number in range.
            long long typed = 0;
            const int value = Value();
            if (!ParseNumber(Text(), typed) || typed != value) SetValue(value);
            return;
        }
        case WM_DESTROY:
            button_ = nullptr;  // goes with the box
            break;
        default:
            break;
    }
    TEdit::WndProc(m);
}

bool TSpinEdit::DoKeyDown(WORD& key, TShiftState shift) {
    if (TEdit::DoKeyDown(key, shift)) return true;
    if (key == VK_UP || key == VK_DOWN) {
        Step(key == VK_UP ? 1 : -1);
        key = 0;
        return true;
    }
    return false;
}

bool TSpinEdit::DoKeyPress(wchar_t& key) {
    if (TEdit::DoKeyPress(key)) return true;
    const bool allowed = key < L' ' || (key >= L'0' && key <= L'9') || key == L'-' || key == L'+';
    if (!allowed) {
        MessageBeep(0);
        key = 0;
        return true;
    }
    return false;
}

int TSpinEdit::Clamp(long long v) const {
    if (minValue_ != 0 || maxValue_ != 0) v = std::clamp<long long>(v, minValue_, std::max(minValue_, maxValue_));
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The text is left as it is; Value reads it within the new range.
void TSpinEdit::SetMinValue(int v) { minValue_ = v; }

void TSpinEdit::SetMaxValue(int v) { maxValue_ = v; }

int TSpinEdit::Value() const {
    long long v = 0;
    if (!ParseNumber(Text(), v)) return Clamp(minValue_);
    return Clamp(v);
}

void TSpinEdit::SetValue(int v) {
    const std::string text = std::to_string(Clamp(v));
    if (Text() != text) SetText(text);
}

void TSpinEdit::Step(int direction) {
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    SetValue(Clamp(static_cast<long long>(Value()) + static_cast<long long>(direction) * increment_));
}
