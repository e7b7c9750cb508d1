// Vertical scrolling by rows for the scan map and the editor's grids.
#pragma once

#include <windows.h>

#include <optional>

// The top row a scroll request asks for: WM_VSCROLL (lines, pages, the ends, the thumb) and
// WM_MOUSEWHEEL (three rows a notch); nothing for other messages. The caller clamps it.
std::optional<int> ScrolledTopRow(HWND wnd, UINT msg, WPARAM wParam, int top, int page, int first, int last);
