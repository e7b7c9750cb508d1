// Disables every visible, enabled top-level window of this thread while the object lives and
// enables them again after: the modal loop, and windows that run their own loop while they work.
#pragma once

#include <windows.h>

#include <vector>

class TTaskWindowsDisabled {
public:
    TTaskWindowsDisabled();
    ~TTaskWindowsDisabled();
    TTaskWindowsDisabled(const TTaskWindowsDisabled&) = delete;
    TTaskWindowsDisabled& operator=(const TTaskWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK Collect(HWND wnd, LPARAM self);
    std::vector<HWND> windows_;
};
