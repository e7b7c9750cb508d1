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

// The one door of the tests into the main window's private parts: its menus, toolbars and panes,
// its commands by name, and the few inner operations and states the tests drive or read.
class TBrowserTestAccess {
public:
    static TBrowserMenus& Menus(TfrmBrowser& b) { return b.menus_; }
    static TBrowserToolbars& Toolbars(TfrmBrowser& b) { return b.bars_; }
    static TBrowserPanes& Panes(TfrmBrowser& b) { return b.panes_; }

    explicit TBrowserTestAccess(TfrmBrowser& b) : b_(b) {}

    // ---- commands ----
    using TCommandInfo = TfrmBrowser::TCommandInfo;
    using TCommandFilter = TfrmBrowser::TCommandFilter;
    static constexpr uint16_t kAnyModifiers = TfrmBrowser::kAnyModifiers;
    std::vector<TCommandInfo> Commands() { return b_.Commands(); }
    std::vector<std::pair<TMenuItem*, browse::TEnableRule>> CommandFollowers() { return b_.CommandFollowers(); }
    // Runs the command of that name as a click on its first item (its first button when it has
    // no item) runs it; a name the table does not hold fails the test.
    void Run(const std::string& name);
    // The state a click on the command would find: its first item as a menu opens (its first
    // button when it has no item).
    bool Enabled(const std::string& name);
    void SetCommandFilter(TCommandFilter filter) { b_.SetCommandFilter(std::move(filter)); }
    void UpdateCommandStates() { b_.UpdateCommandStates(); }

    // ---- browsing ----
    void SelectTreePath(const std::string& path) { b_.SelectTreePath(path); }
    void GotoFolder(const std::string& path) { b_.GotoFolder(path); }
    bool CheckPathMounted(const std::string& path) { return b_.CheckPathMounted(path); }
    void LoadFolderIntoList(IFSItem* folder) { b_.LoadFolderIntoList(folder); }
    void RefreshFileList() { b_.RefreshFileList(); }
    bool CurrentFolderHasFlag20() { return b_.CurrentFolderHasFlag20(); }
    void ScheduleNextTask() { b_.ScheduleNextTask(); }
    bool LoadChainIdle() { return b_.LoadChainIdle(); }
    int FolderLoadCount() const { return b_.FolderLoadCount(); }
    TKVMetaList* MetaList() const { return b_.MetaList(); }
    void SetListViewStyle(int value) { b_.SetListViewStyle(value); }
    bool PreviewOnly() const { return b_.PreviewOnly(); }
    void PostSelectionMessage() { b_.PostSelectionMessage(); }
    void SetSelecting(bool v) { b_.SetSelecting(v); }
    int SortKey() const { return b_.SortKey(); }
    bool SortForward() const { return b_.SortForward(); }
    uint8_t FindKind() const { return b_.FindKind(); }

    // ---- the frame ----
    const std::string& LastStatusMessage() const { return b_.LastStatusMessage(); }
    void SetLastStatusMessage(const std::string& text) { b_.SetLastStatusMessage(text); }
    void ShowToolbarCaptions() { b_.ShowToolbarCaptions(); }
    void HideToolbarCaptions() { b_.HideToolbarCaptions(); }
    bool ToolbarCaptionsShown() const { return b_.ToolbarCaptionsShown(); }
    using TColorCountProbe = TfrmBrowser::TColorCountProbe;
    static TColorCountProbe SetColorCountProbe(TColorCountProbe p) { return TfrmBrowser::SetColorCountProbe(std::move(p)); }
    static bool ColorWarningNeeded(uint32_t colorCount) { return TfrmBrowser::ColorWarningNeeded(colorCount); }
    using TPrinterProbe = TfrmBrowser::TPrinterProbe;
    static TPrinterProbe SetPrinterProbe(TPrinterProbe p) { return TfrmBrowser::SetPrinterProbe(std::move(p)); }

    // ---- file operations ----
    TUndo& Undo() { return b_.Undo(); }
    void ResetUndo() { b_.ResetUndo(); }
    TStringList& WorkSources() { return b_.WorkSources(); }
    TStringList& CutCopyList() { return b_.CutCopyList(); }
    void SetCutCopyAction(uint8_t v) { b_.SetCutCopyAction(v); }
    void AddSelectedItemsToCutCopy(uint8_t action) { b_.AddSelectedItemsToCutCopy(action); }
    void AddTreeFolderToCutCopy(uint8_t action) { b_.AddTreeFolderToCutCopy(action); }
    void CopySelectedItems(const std::string& folder) { b_.CopySelectedItems(folder); }
    void MoveSelectedItems(const std::string& folder) { b_.MoveSelectedItems(folder); }
    bool DeleteFileByPath(const std::string& path) { return b_.DeleteFileByPath(path); }
    void CopyToFolder(const std::string& folder) { b_.CopyToFolder(folder); }
    void MoveToFolder(const std::string& folder) { b_.MoveToFolder(folder); }
    bool CopyItemsWithReport(TStringList& sources, TStringList& dests) { return b_.CopyItemsWithReport(sources, dests); }
    void ListView1Edited(TListItem* item, std::string& text) { b_.ListView1Edited(item, text); }

    // ---- favourites, drags and drops ----
    std::string& FavoritesFolder() { return b_.favoritesFolder_; }
    void BuildFavoriteMenus(TMenuItem* copyTo, TMenuItem* moveTo) { b_.BuildFavoriteMenus(copyTo, moveTo); }
    void BuildFavoritesPopup() { b_.BuildFavoritesPopup(); }
    void LoadFavoriteButtons(TToolbarButton* button) { b_.LoadFavoriteButtons(button); }
    void FavoriteMouseDown(TToolbarButton* button, int x) { b_.FavoriteMouseDown(button, x); }
    void FavoriteMouseMove(TToolbarButton* button, int x) { b_.FavoriteMouseMove(button, x); }
    using TDragFrom = TfrmBrowser::TDragFrom;
    TDragFrom DraggingFrom() const { return b_.DraggingFrom(); }
    const std::string& DraggedFolder() const { return b_.DraggedFolder(); }
    const TfrmBrowser::TPendingDrop& PendingDrop() const { return b_.PendingDrop(); }
    void DropFilesInto(const TStringList& files, const std::string& folder, uint8_t dragType) {
        b_.DropFilesInto(files, folder, dragType);
    }
    bool ListView1MouseDown(TMouseButton button, TShiftState shift) { return b_.ListView1MouseDown(button, shift); }
    bool TreeView1MouseDown(TMouseButton button, TShiftState shift) { return b_.TreeView1MouseDown(button, shift); }

    // ---- stealth drives ----
    std::string& StealthDirFile() { return b_.stealthDirFile; }
    bool IsStealthDriveOpen(const std::string& path) { return b_.IsStealthDriveOpen(path); }
    void MRUClick(const std::string& fileName) { b_.MRUClick(fileName); }
    void ChangeStealthDrivePassword() { b_.ChangeStealthDrivePassword(); }
    void SaveStealthDriveList() { b_.SaveStealthDriveList(); }
    static std::string ContainerPathOf(const std::string& path) { return TfrmBrowser::ContainerPathOf(path); }
    static bool IsContainerPath(const std::string& path) { return TfrmBrowser::IsContainerPath(path); }

private:
    TfrmBrowser& b_;
};

class BrowserFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the window; the start folder (default: pics) loads at the first show.
    void OpenBrowser(const std::string& startFolder = std::string());
    TfrmBrowser& B() { return *browser; }
    // Its inside: commands by name and the operations and states the tests drive or read.
    TBrowserTestAccess W() { return TBrowserTestAccess(*browser); }
    // The command of that name run as a click runs it; its state as a click finds it.
    void Run(const std::string& name) { W().Run(name); }
    bool Enabled(const std::string& name) { return W().Enabled(name); }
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
    std::string Status() { return W().LastStatusMessage(); }

    std::string root, here, there;
};

// Notes the pop-up menu that opens next in this thread and closes it at once.
void CloseNextPopupMenu();
// The menu CloseNextPopupMenu saw (null until one opened).
TPopupMenu* ClosedPopupMenu();
// Answers the next menu that opens in this thread (a pop-up, or a menu of the menu bar) as the
// user does from the keyboard: the keys (virtual-key codes; a letter is the item's underlined
// letter) are pressed in it in order. ClosedPopupMenu then names the pop-up menu that was open.
void AnswerNextMenu(const std::vector<WORD>& keys);

// Unmounts every file system of the chain but the first (the disks): the stealth drives a test opened.
void UnmountAllButTheDisks();
// Types `text` into the list item's in-place name editor, opened as F2 does, and presses Enter.
void RenameInPlace(TKVListView& list, TListItem& item, const std::string& text);

// ASCII lower case, for comparing paths.
std::string Lower(std::string s);
// The colour of a pixel of a window's client area, as the window draws itself.
COLORREF ClientPixel(HWND wnd, int x, int y);
bool ColorNear(COLORREF a, COLORREF b, int tolerance = 24);
// A screenshot of a window as a 24-bit .bmp file, read off the screen.
bool SaveWindowBitmap(HWND wnd, const std::string& path);
