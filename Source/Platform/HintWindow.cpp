#include "Platform/HintWindow.h"

#include "Platform/Application.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    visible_ = false;
    clickOnMouseUp_ = false;
    SetColor(clInfoBk);
    Font().SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    p.className = L"THintWindow";
    p.style = WS_POPUP | WS_BORDER;
    p.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    p.classStyle |= CS_SAVEBITS;
    p.parent = Application->Handle();  // owner: never on the task bar
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::string& text) {
    Gdi::WindowDC screen(nullptr);
    Gdi::SelectGuard font(screen.Get(), Font().Handle());
    std::wstring w = Utf8ToWide(text);
    RECT r{0, 0, maxWidth, 0};
    DrawTextW(screen.Get(), w.c_str(), static_cast<int>(w.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const RECT& r, const std::string& text) {
    SetText(text);
    // Kept on the screen.
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = std::min<int>(r.left, GetSystemMetrics(SM_CXSCREEN) - w);
    int y = std::min<int>(r.top, GetSystemMetrics(SM_CYSCREEN) - h);
    SetBounds(std::max(x, 0), std::max(y, 0), w, h);
    SetWindowPos(Handle(), HWND_TOPMOST, left_, top_, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    visible_ = true;
    active_ = true;
    Invalidate();
}

void THintWindow::ReleaseHint() {
    active_ = false;
    visible_ = false;
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void THintWindow::Paint() {
    RECT r = ClientRect();
    Canvas().Brush().SetColor(Color());
    Canvas().FillRect(r);
    Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    InflateRect(&r, -2, -1);
    r.left += 1;
    Canvas().DrawText(Caption(), r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

void THintWindow::WndProc(TMessage& m) {
    if (m.Msg == WM_NCHITTEST) {  // the mouse passes through to what lies below
        m.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::WndProc(m);
}
