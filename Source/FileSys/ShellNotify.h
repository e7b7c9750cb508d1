// The hidden window that receives the shell's change notices: entry 0 watches the whole
// namespace for folder and media changes (the disk file system's handler), entries 1 to 10
// watch one folder each for its items (that folder's handler). Entry i arrives as WM_USER + i.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Classes.h"

// (event, first item-ID list, second item-ID list: the new name of a rename), absolute lists.
using TShellChangeCallback = TDelegate<void(long event, const uint8_t* record1, const uint8_t* record2)>;

class TFrmNameSpaceUpdate {
public:
    static constexpr int kMonitors = 10;

    // Creates the window and registers entry 0.
    TFrmNameSpaceUpdate();
    // Deregisters every entry and destroys the window.
    ~TFrmNameSpaceUpdate();
    TFrmNameSpaceUpdate(const TFrmNameSpaceUpdate&) = delete;
    TFrmNameSpaceUpdate& operator=(const TFrmNameSpaceUpdate&) = delete;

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

// While one lives, the notices about the paths the program's own shell operation touches (each
// path and everything below it) are dropped: the disk items bring the tree up to date themselves
// after that operation, whose notices Wine delivers inside it. A notice about any other path,
// such as another program's change made meanwhile, is handled as usual.
class TShellQuiet {
public:
    explicit TShellQuiet(std::vector<std::string> paths);
    ~TShellQuiet();
    TShellQuiet(const TShellQuiet&) = delete;
    TShellQuiet& operator=(const TShellQuiet&) = delete;
    // Whether a running operation touches `path` (itself, or a folder above it).
    static bool Covers(const std::string& path);

private:
    std::vector<std::wstring> paths_;
};

// The window while it exists (created by the disk file system), else null.
TFrmNameSpaceUpdate* NameSpaceUpdate();
