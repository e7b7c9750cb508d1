// The hidden window that receives the shell's change notices: entry 0 watches the whole
// namespace for folder and media changes (the disk file system's handler), entries 1 to 10
// watch one folder each for its items (that folder's handler). Entry i arrives as WM_USER + i.
#pragma once

#include <windows.h>

#include <cstdint>

#include "Platform/Classes.h"

// (event, first item-ID list, second item-ID list: the new name of a rename), absolute lists.
using TShellChangeCallback = TDelegate<void(long event, const uint8_t* record1, const uint8_t* record2)>;

class TNameSpaceUpdate {
public:
    static constexpr int kMonitors = 10;

    // Creates the window and registers entry 0.
    TNameSpaceUpdate();
    // Deregisters every entry and destroys the window.
    ~TNameSpaceUpdate();
    TNameSpaceUpdate(const TNameSpaceUpdate&) = delete;
    TNameSpaceUpdate& operator=(const TNameSpaceUpdate&) = delete;

    void SetRootCallback(TShellChangeCallback callback) { entries_[0].callback = callback; }
    // Watches one folder (absolute list) for the callback. A callback already watching keeps its
    // entry. Raises "Unable to register monitor for items." when all ten are taken and
    // "Unable to monitor for items." when the shell refuses.
    void AddMonitor(const uint8_t* folderList, TShellChangeCallback callback);
    void RemoveMonitor(TShellChangeCallback callback);
    int MonitorCount() const;
    // Stops dispatching; the window goes when the last monitor is removed (at once when none).
    void Shutdown();
    bool Closing() const { return closing_; }
    // A window still shutting down (folders were watched when its file system closed) serves a
    // new disk file system again.
    void Revive() { closing_ = false; }
    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(int entry, WPARAM wParam, LPARAM lParam);

    struct Entry {
        unsigned long registration = 0;
        TShellChangeCallback callback;
    };
    HWND window_ = nullptr;
    Entry entries_[kMonitors + 1];
    bool closing_ = false;
};

// While one lives, notices are dropped: the disk items bring the tree up to date themselves
// after their own shell operations, whose notices Wine delivers inside the operation.
class TShellQuiet {
public:
    TShellQuiet();
    ~TShellQuiet();
    TShellQuiet(const TShellQuiet&) = delete;
    TShellQuiet& operator=(const TShellQuiet&) = delete;
    static bool Active();
};

// The window while it exists (created by the disk file system), else null.
TNameSpaceUpdate* NameSpaceUpdate();
