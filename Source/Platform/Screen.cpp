#include <algorithm>

#include "Platform/Forms.h"

TScreen* const Screen = new TScreen();  // never freed: forms may go during the program's exit

TScreen::TScreen() = default;

bool TScreen::Shows(const RECT& r) const { return MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr; }

namespace {

HCURSOR SystemCursor(TCursor n) {
    int id = 32512;  // IDC_ARROW
    switch (n) {
        case crCross: id = 32515; break;
        case crIBeam: id = 32513; break;
        case crSizeNESW: id = 32643; break;
        case crSizeNS: case crVSplit: id = 32645; break;
        case crSizeNWSE: id = 32642; break;
        case crSizeWE: case crHSplit: id = 32644; break;
        case crUpArrow: id = 32516; break;
        case crHourGlass: id = 32514; break;
        case crNoDrop: case crNo: id = 32648; break;
        case crAppStart: id = 32650; break;
        case crHelp: id = 32651; break;
        case crHandPoint: id = 32649; break;
        case crSizeAll: id = 32646; break;
        default: break;
    }
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
}

}  // namespace

HCURSOR TScreen::Cursors(TCursor n) {
    auto it = cursors_.find(n);
    if (it != cursors_.end()) return it->second;
    if (n == crNone) return nullptr;
    return SystemCursor(n);
}

void TScreen::SetCursors(TCursor n, HCURSOR cursor) {
    if (cursor)
        cursors_[n] = cursor;
    else
        cursors_.erase(n);
}

void TScreen::SetCursor(TCursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    if (c == crDefault) {
        // Let the window under the mouse choose again.
        POINT p{};
        GetCursorPos(&p);
        HWND wnd = WindowFromPoint(p);
        if (wnd && GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId()) {
            LRESULT hit = SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
            SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(hit, WM_MOUSEMOVE));
            return;
        }
    }
    ::SetCursor(Cursors(c));
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->ActiveControl() : nullptr; }

void TScreen::AddForm(TForm* f) { forms_.push_back(f); }

void TScreen::RemoveForm(TForm* f) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
    if (activeForm_ == f) SetActiveForm(nullptr);
}

void TScreen::SetActiveForm(TForm* f) {
    if (f == activeForm_) return;
    activeForm_ = f;
    if (OnActiveFormChange) OnActiveFormChange(this);
}
