/*
 * Turns one scroll message into the top row it asks for, without clamping; thumb drags read the
 * live track position of the window's vertical scroll bar.
 */
#include "Engine/RowScroll.h"

std::optional<int> ScrolledTopRow(HWND wnd, UINT msg, WPARAM wParam, int top, int page, int first, int last) {
    // Integer division per notch: a delta of +240 moves the top up six rows, and a delta under 120
    // moves nothing.
    if (msg == WM_MOUSEWHEEL) return top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
    if (msg != WM_VSCROLL) return std::nullopt;
    switch (LOWORD(wParam)) {
        case SB_LINEUP: return top - 1;
        case SB_LINEDOWN: return top + 1;
        case SB_PAGEUP: return top - page;
        case SB_PAGEDOWN: return top + page;
        case SB_TOP: return first;
        case SB_BOTTOM: return last;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(wnd, SB_VERT, &si);
            return si.nTrackPos;
        }
        // Other codes, such as SB_ENDSCROLL, keep the current top.
        default: return top;
    }
}
