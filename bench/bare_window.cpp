// The floor for the program's start: a bare Win32 program that opens one window holding a list
// view and ends once the window has been shown and painted. Prints the seconds from the creation
// of the process to that point, the same clock the start-up benchmark uses.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "BenchClock.h"

namespace {

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(wnd, msg, w, l); }

}  // namespace

int wmain() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"BareWindow";
    RegisterClassW(&wc);
    HWND wnd = CreateWindowExW(0, wc.lpszClassName, L"Bare", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                               wc.hInstance, nullptr);
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_ICON, 0, 0, 780, 560,
                                wnd, nullptr, wc.hInstance, nullptr);
    ShowWindow(wnd, SW_SHOW);
    UpdateWindow(wnd);
    UpdateWindow(list);
    GdiFlush();
    std::printf("%.2f\n", SinceProcessStart());
    DestroyWindow(wnd);
    return 0;
}
