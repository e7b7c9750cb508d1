// The main window over a generated folder of pictures: about sixty images of distinct colours and
// sizes in three formats, a sub-folder, a text file, a shortcut, a corrupt ".jpg" and a picture
// another program holds open exclusively; two more folders (one without images). The window runs
// with its real tree, list, preview and task window; its timers are fired by the test, and every
// background request is counted on its way to the real loaders.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "App/Browser.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/KVStatusBar.h"
#include "Engine/MetaManager.h"
#include "Platform/TimerService.h"

struct TFixtureImage {
    std::string name;
    COLORREF color;  // the whole picture is this colour
    int width, height;
};

// The generated folders; made once per test program.
struct TBrowseFolders {
    std::string root;    // ends with a backslash
    std::string pics;    // root + "pics" (no trailing backslash)
    std::string sub;     // pics + "\sub", two images
    std::string plain;   // root + "plain": text files and a folder, no image
    std::string other;   // root + "other": one image
    std::string unicode; // root + "Фото 写真": "ёлка.jpg" and "夕焼け.jpg", names no code page holds
    std::vector<TFixtureImage> images;  // those in pics, by name
    std::vector<std::string> nonImages; // file names in pics that are no images
    std::string corrupt, held;          // names in pics of the two bad images
};
const TBrowseFolders& BrowseFolders();

// The one door of the tests into the main window's private parts.
class TBrowserTestAccess {
public:
    static TBrowserMenus& Menus(TfrmBrowser& b) { return b.menus_; }
    static TBrowserToolbars& Toolbars(TfrmBrowser& b) { return b.bars_; }
    static TBrowserPanes& Panes(TfrmBrowser& b) { return b.panes_; }
};

class BrowserFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the window; the start folder (default: pics) loads at the first show.
    void OpenBrowser(const std::string& startFolder = std::string());
    TfrmBrowser& B() { return *browser; }
    // The window's menus (private to it).
    TBrowserMenus& M() { return TBrowserTestAccess::Menus(*browser); }
    // Its docks, toolbars and buttons.
    TBrowserToolbars& Bars() { return TBrowserTestAccess::Toolbars(*browser); }
    // Its panes, tray, recent files and timers.
    TBrowserPanes& Panes() { return TBrowserTestAccess::Panes(*browser); }
    // Opens it, waits until its first loads are done and forgets the message boxes so far.
    void OpenBrowserIdle();

    void Pump();
    // Lets the message loop run until the condition holds (at most `ms` of real time).
    bool PumpUntil(const std::function<bool()>& done, int ms = 30000);
    // Pumps until no background request is out and none is queued.
    bool WaitChainIdle(int ms = 60000);
    // Fires the window's folder-change timer when it runs; false when it was not running.
    bool FireFolderTimer();
    bool FolderTimerRunning() const;

    // The list item of a caption, or null; selecting one item only (the list focused).
    TListItem* Item(const std::string& caption);
    void SelectOnly(const std::string& caption);
    std::string Panel(int index);

    // The requests the window sent to the task window, by path.
    std::map<std::string, int> metaRequests, imageRequests;
    // What the window asked of the notification area (NIM_ADD, NIM_MODIFY, NIM_DELETE), in order.
    std::vector<DWORD> trayCalls;
    int FolderLoads() const;

    TManualTimerService timers;
    TfrmBrowser* browser = nullptr;
    // OpenBrowser shows the window maximised.
    bool openMaximised = false;

private:
    ITimerService* previousTimers_ = nullptr;
    std::string settingsKey_;
    HKEY previousRoot_ = nullptr;
    std::string previousSoftware_;
    std::unique_ptr<TMetaManager> manager_;
    std::string programFolder_;
};

// The window over folders of the test's own that it may change: root\here (three real pictures,
// the folder shown) and root\there (empty); file operations go without confirmations.
class BrowserScratchFixture : public BrowserFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs before the window opens on `here`: more files or folders for the test.
    virtual void PrepareFolders() {}
    // Selects exactly the list items of these captions.
    void Select(const std::vector<std::string>& names);
    // The tree node of a folder among those the tree holds now, scrolled into view; or null.
    TTreeNode* NodeOf(const std::string& path);
    std::string Status() { return browser->LastStatusMessage(); }

    std::string root, here, there;
};

// Notes the pop-up menu that opens next in this thread and closes it at once.
void CloseNextPopupMenu();
// The menu CloseNextPopupMenu saw (null until one opened).
TPopupMenu* ClosedPopupMenu();

// ASCII lower case, for comparing paths.
std::string Lower(std::string s);
// The colour of a pixel of a window's client area, as the window draws itself.
COLORREF ClientPixel(HWND wnd, int x, int y);
bool ColorNear(COLORREF a, COLORREF b, int tolerance = 24);
// A screenshot of a window as a 24-bit .bmp file, read off the screen.
bool SaveWindowBitmap(HWND wnd, const std::string& path);
