// The main window: folder tree, file list, preview pane, four docks of toolbars and the status
// bar; its life cycle, saved state, private messages, menus and toolbar commands. Browsing
// (folder changes, the load chain, preview behaviour, view styles, selection) lives in the
// Browser{Browse,LoadChain,Preview,Selection,State}*.cpp files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "App/BrowserState.h"
#include "App/FavoritesStore.h"
#include "FileSys/KVMetaIntf.h"
#include "Platform/ComCtrls.h"
#include "Platform/Dragging.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/Menus.h"
#include "Platform/StringList.h"

class TDock;
class TToolbar;
class TToolbarButton;
class TToolbarSep;
class TDirTreeView;
class TCustomKVListView;
using TKVListView = TCustomKVListView;
class TKVPreview;
class TkvStatusBar;
class TKVMetaList;
class TBrowserPreferences;
class TmdTray;
class TRecentFiles;
class TLEDDisp;
class TProgressBar;
class TTreeNode;
class TListItem;
class TOpenDialog;
class TSaveDialog;
class IFSItem;

// The one-level undo record of file operations; filled by the file-operation commands.
struct TUndo {
    int action = 0;  // 0 nothing to undo
    std::vector<std::string> sources, destinations;
};

// Cursor numbers the window registers with the screen at creation.
enum : int {
    crBrowserPan = 102,
    crBrowserBlank = 103,
    crBrowserMove = 104,
    crBrowserCopy = 110,
    crBrowserGoto = 111,
    crBrowserCross = 112,
    crBrowserMoveNonDrag = 120,
    crBrowserCopyNonDrag = 121,
};

// The window's private messages.
enum : unsigned {
    WM_BROWSER_SELECTIONCHANGED = 0x0400 + 100,
    WM_BROWSER_REFRESHTREE = 0x0400 + 101,
    WM_BROWSER_REFRESHFOLDER = 0x0400 + 102,
    WM_BROWSER_TREEDROPMENU = 0x0400 + 103,
    WM_BROWSER_EXITFROMSLIDESHOW = 0x0400 + 104,
    WM_BROWSER_SCHEDULE = 0x0400 + 105,
    WM_BROWSER_LISTDROPMENU = 0x0400 + 106,
    WM_BROWSER_CLICKLIST = 0x0400 + 107,
    WM_BROWSER_RESORT = 0x0400 + 108,
    WM_BROWSER_LISTCHANGED = 0x0400 + 109,
    WM_BROWSER_AFTERFIRSTPAINT = 0x0400 + 110,
    WM_BROWSER_ASKSETTINGMESSAGE = 0x0400 + 200,
    WM_BROWSER_SHOWSETTINGMESSAGE = 0x0400 + 201,
};

// The module the main window takes its glyphs, cursors and icons from (null: the program itself;
// tests give the program's file).
HMODULE BrowserResourceModule();
// The column order stored by the hidden test menu: entry i from the i-th number of the text (0
// where a piece is no number), at most `count` of them; an empty text gives the design order.
std::vector<int> ParseColumnOrder(const std::string& stored, int count);
// The list's type filter from the Browser options (category c from its option bit), and the
// options with the filter written back (every category but the non-image files).
uint16_t TypeFilterFromOptions(uint32_t options);
uint32_t OptionsWithTypeFilter(uint32_t options, uint16_t filter);
void SetBrowserResourceModule(HMODULE module);

// The main window's menus: the menu bar and the pop-ups, with the items the window keeps, made
// by the window (BrowserMenus.cpp) and kept private to it; their commands are the command table's.
struct TBrowserMenus {
    TMainMenu* mnuMain;
    // &File
    TMenuItem* mnuMain_File;
    TMenuItem* mnuMain_File_Mount_NewStealth;
    TMenuItem* mnuMain_File_Mount_ExistingStealth;
    TMenuItem* RecentStealthFiles1;
    TMenuItem* mnuMain_File_UnMount;
    TMenuItem* mnuMain_File_Scan;
    TMenuItem* mnuMain_File_CompactDatabase;
    TMenuItem* mnuMain_View_SlideShow;
    TMenuItem* mnuMain_View_SlideShow_Default;
    TMenuItem* mnuMain_View_SlideShow_Custom_Setting[10];  // Setting1 .. Setting10
    TMenuItem* mnuMain_File_Edit;
    TMenuItem* mnuMain_File_DisplayPreview;
    TMenuItem* mnuMain_File_TextLabels;
    TMenuItem* mnuMain_File_EmptyRecycleBin;
    TMenuItem* mnuMain_File_Preferences;
    TMenuItem* mnuMain_File_PrintSetup;
    TMenuItem* mnuMain_File_Exit;
    TMenuItem* mnuMain_File_Boss;
    TMenuItem* mnuMain_View_Security;  // hidden
    // &Image
    TMenuItem* mnuMain_Image;
    TMenuItem* mnuMain_Image_View;
    TMenuItem* mnuMain_View_Viewer;
    TMenuItem* mnuMain_Edit_Undo;
    TMenuItem* mnuMain_Edit_Cut;
    TMenuItem* mnuMain_Edit_Copy;
    TMenuItem* mnuMain_Edit_Paste;
    TMenuItem* mnuMain_Image_CopyToSep;
    TMenuItem* mnuMain_Image_CopyTo;
    TMenuItem* mnuMain_Image_CopyTo_Select;
    TMenuItem* mnuMain_Image_MoveTo;
    TMenuItem* mnuMain_Image_MoveTo_Select;
    TMenuItem* mnuMain_Image_CopyToClipboard;
    TMenuItem* mnuMain_Edit_Delete;
    TMenuItem* mnuMain_Edit_Rename;
    TMenuItem* mnuMain_Edit_GroupRename;
    TMenuItem* mnuMain_Edit_GroupKeyword;
    TMenuItem* mnuMain_Edit_SelectAll;
    TMenuItem* mnuMain_Edit_DeselectAll;
    TMenuItem* mnuMain_Image_Find;
    TMenuItem* mnuMain_Find_ByName;
    TMenuItem* mnuMain_Find_ByKeyword;
    TMenuItem* mnuMain_Find_ByDescription;
    TMenuItem* mnuMain_Find_Next;
    TMenuItem* mnuMain_Image_Zoom;
    TMenuItem* mnuMain_Image_DisplayStyle;
    TMenuItem* mnuMain_Image_Quality;
    TMenuItem* mnuMain_View_Zoom;     // hidden
    TMenuItem* mnuMain_View_Picture;  // hidden
    TMenuItem* mnuMain_Edit_SetWallpaper;
    TMenuItem* mnuMain_File_Print;
    TMenuItem* mnuMain_Image_Send;
    TMenuItem* mnuMain_File_Properties;
    TMenuItem* mnuMain_Image_Sorter;
    // F&older
    TMenuItem* mnuMain_Folder;
    TMenuItem* mnuMain_Folder_New;
    TMenuItem* mnuMain_Folder_Delete;
    TMenuItem* mnuMain_Folder_Rename;
    TMenuItem* mnuMain_Folder_Expand;
    TMenuItem* mnuMain_Folder_Collapse;
    TMenuItem* mnuMain_Folder_CollapseAll;
    TMenuItem* mnuMain_Folder_Refresh;
    TMenuItem* mnuMain_Folder_Properties;
    // File &List
    TMenuItem* mnuMain_FileList;
    TMenuItem* mnuMain_FileList_LargeIcons;
    TMenuItem* mnuMain_FileList_SmallIcons;
    TMenuItem* mnuMain_FileList_List;
    TMenuItem* mnuMain_FileList_Details;
    TMenuItem* mnuMain_FileList_Thumbnails;
    TMenuItem* mnuMain_Arrange;
    TMenuItem* mnuMain_Arrange_By[8];  // sort keys 0..7
    TMenuItem* mnuMain_Arrange_Forward;
    TMenuItem* mnuMain_Arrange_Backward;
    TMenuItem* mnuMain_ShowTypes;
    TMenuItem* mnuMain_ShowTypes_Category[15];  // categories 0..14
    // &Show
    TMenuItem* mnuMain_Show;
    TMenuItem* mnuMain_Show_MainToolbar;
    TMenuItem* mnuMain_Show_ImageToolbar;
    TMenuItem* mnuMain_Show_SorterToolbar;
    TMenuItem* mnuMain_Show_FavoritesToolbar;
    TMenuItem* mnuMain_Show_Favorites2Toolbar;
    TMenuItem* mnuMain_Show_Favorites3Toolbar;
    TMenuItem* mnuMain_Show_CDToolbar;
    TMenuItem* mnuMain_Show_StatusBar;
    TMenuItem* mnuMain_Show_ViewLastStatus;
    // &Help
    TMenuItem* mnuMain_Help;
    TMenuItem* mnuMain_Help_Contents;
    TMenuItem* mnuMain_Help_GettingStarted;
    TMenuItem* keyboardShortcuts2;
    TMenuItem* mnuMain_Help_WhatIs;
    TMenuItem* mnuMain_Help_TipOfTheDay;
    TMenuItem* mnuMain_Help_Support;
    TMenuItem* mnuMain_Help_Homepage;
    TMenuItem* mnuMain_Help_WhatsNew;
    TMenuItem* mnuMain_Help_About;
    // Test&ing (hidden)
    TMenuItem* Testing1;
    TMenuItem* Dont1;
    TMenuItem* Read1;
    TMenuItem* Write1;
    TMenuItem* TestException1;
    TMenuItem* Cut1;
    TMenuItem* Copy1;
    TMenuItem* Paste1;
    TMenuItem* Lookatstate1;
    TMenuItem* LoadStealth1;
    TMenuItem* LoadStealthOldVersion1;
    TMenuItem* LoadStealthCorrupt1;
    TMenuItem* EditStealth1;

    // popBrowser (the file list's pop-up)
    TPopupMenu* popBrowser;
    TMenuItem* popBrowser_ViewImage;
    TMenuItem* popBrowser_Viewer;
    TMenuItem* popBrowser_StartSlideshow;
    TMenuItem* popBrowser_Cut;
    TMenuItem* popBrowser_Copy;
    TMenuItem* popBrowser_Paste;
    TMenuItem* popBrowser_ClipboardSep;
    TMenuItem* popBrowser_CopyToClipboard;
    TMenuItem* popBrowser_CopyTo;
    TMenuItem* popBrowser_CopyTo_Select;
    TMenuItem* popBrowser_MoveTo;
    TMenuItem* popBrowser_MoveTo_Select;
    TMenuItem* popBrowser_Rename;
    TMenuItem* popBrowser_Delete;
    TMenuItem* popBrowser_SetAsWallpaper;
    TMenuItem* popBrowser_Print;
    TMenuItem* popBrowser_Send;
    TMenuItem* popBrowser_Properties;
    TMenuItem* popBrowser_SelectAll;
    TMenuItem* popBrowser_Sorter;
    TMenuItem* popBrowser_FileList;
    TMenuItem* popBrowser_FileList_LargeIcons;
    TMenuItem* popBrowser_FileList_SmallIcons;
    TMenuItem* popBrowser_FileList_List;
    TMenuItem* popBrowser_FileList_Details;
    TMenuItem* popBrowser_FileList_Thumbnails;
    TMenuItem* popBrowser_NewFolderSep;
    TMenuItem* popBrowser_NewFolder;
    TMenuItem* popBrowser_PreviewSep;  // hidden; shown with the three below in preview-only mode
    TMenuItem* popBrowser_Zoom;
    TMenuItem* popBrowser_DisplayStyle;
    TMenuItem* popBrowser_Quality;
    // popDirectory (the tree's pop-up)
    TPopupMenu* popDirectory;
    TMenuItem* popDirectory_Cut;
    TMenuItem* popDirectory_Copy;
    TMenuItem* popDirectory_Paste;
    TMenuItem* popDirectory_NewFolder;
    TMenuItem* popDirectory_DeleteFolder;
    TMenuItem* popDirectory_RenameFolder;
    TMenuItem* popDirectory_Expand;
    TMenuItem* popDirectory_Collapse;
    TMenuItem* popDirectory_CollapseAll;
    TMenuItem* popDirectory_AddToFavorites;
    TMenuItem* popDirectory_Properties;
    // popPreview (the preview pane's pop-up)
    TPopupMenu* popPreview;
    TMenuItem* popPreview_Zoom;
    TMenuItem* popPreview_DisplayStyle;
    TMenuItem* popPreview_Quality;
    // popViews (tbViews' drop-down)
    TPopupMenu* popViews;
    TMenuItem* popViews_LargeIcons;
    TMenuItem* popViews_SmallIcons;
    TMenuItem* popViews_List;
    TMenuItem* popViews_Details;
    TMenuItem* popViews_Thumbnails;
    TMenuItem* popViews_ShowPreview;
    // popToolbars (the docks' pop-up)
    TPopupMenu* popToolbars;
    TMenuItem* popToolbarsShowMainToolbar;
    TMenuItem* popToolbarsShowImageToolbar;
    TMenuItem* popToolbarsShowSorterToolbar;
    TMenuItem* popToolbarsShowFavoritesToolbar;
    TMenuItem* popToolbarsShowFavorites2Toolbar;
    TMenuItem* popToolbarsShowFavorites3Toolbar;
    TMenuItem* popToolbarsShowCDToolbar;
    TMenuItem* popToolbarsShowStatusBar;
    TMenuItem* popToolbarsShowTextLabels;
    // popStatusBar
    TPopupMenu* popStatusBar;
    TMenuItem* popStatusBar_ViewLastStatus;
    // popTray
    TPopupMenu* popTray;
    TMenuItem* popTray_Restore;
    TMenuItem* popTray_Sep;
    TMenuItem* popTray_Exit;
    // popFileOp (after a right-button drop on the tree) and popListViewDrop (on the list)
    TPopupMenu* popFileOp;
    TMenuItem* popFileOp_Copy;
    TMenuItem* popFileOp_Move;
    TMenuItem* popFileOp_Cancel;
    TPopupMenu* popListViewDrop;
    TMenuItem* popListViewDrop_Copy;
    TMenuItem* popListViewDrop_Move;
    TMenuItem* popListViewDrop_Cancel;
    // popHelp (btnContentsAndIndex' drop-down)
    TPopupMenu* popHelp;
    TMenuItem* popHelp_Contents;
    TMenuItem* popHelp_GettingStarted;
    TMenuItem* KeyboardShortcuts1;
    TMenuItem* popHelp_WhatIs;
    TMenuItem* popHelp_TipOfTheDay;
    TMenuItem* popHelp_Support;
    // popFind (btnFind's drop-down)
    TPopupMenu* popFind;
    TMenuItem* popFind_ByName;
    TMenuItem* popFind_ByKeyword;
    TMenuItem* popFind_ByDescription;
    // popLayout (btnSlideShow's drop-down): layouts 1, 2 x 1, 2 x 2, 3 x 2, 3 x 3
    TPopupMenu* popLayout;
    TMenuItem* popLayout_Item[5];
    // popFavorites (the favourite buttons' drop-down)
    TPopupMenu* popFavorites;
    TMenuItem* popFavorites_SelectDirectory;
    // popCD (the CD toolbar's pop-up; filled by the CD player)
    TPopupMenu* popCD;
    // The zoom (25% .. 200%), display-style (1..5) and quality (0..2) items of the three menus
    // that carry them: 0 the Image menu, 1 popBrowser, 2 popPreview.
    TMenuItem* zoomItems[3][8];
    TMenuItem* styleItems[3][5];
    TMenuItem* qualityItems[3][3];
};

// The main window's docks, toolbars and toolbar buttons, made by the window (BrowserToolbars.cpp)
// and kept private to it; the buttons' commands are the command table's.
struct TBrowserToolbars {
    TDock* dockTop;
    TDock* dockLeft;
    TDock* dockRight;
    TDock* dockBottom;
    TToolbar* tbMain;
    TToolbar* tbImage;
    TToolbar* tbCD;
    TToolbar* tbSorter;
    TToolbar* tbFavorites1;
    TToolbar* tbFavorites2;
    TToolbar* tbFavorites3;
    // tbMain
    TToolbarButton* btnPreferences;
    TToolbarButton* btnViewer;
    TToolbarButton* btnEditor;
    TToolbarButton* btnSlideShow;
    TToolbarButton* btnFind;
    TToolbarButton* btnPrint;
    TToolbarButton* btnSend;
    TToolbarButton* btnProperties;
    TToolbarButton* btnEmptyTrashcan;
    TToolbarButton* btnContentsAndIndex;
    TToolbarButton* btnHomepage;
    // tbImage
    TToolbarButton* btnPreview;
    TToolbarButton* btnSorter;
    TToolbarButton* tbViews;
    TToolbarButton* btnRename;
    // tbSorter
    TToolbarButton* btnFirst;
    TToolbarButton* btnPrevious;
    TToolbarButton* btnNext;
    TToolbarButton* btnLast;
    TToolbarButton* btnUndo;
    TToolbarButton* btnDelete;
    TToolbarButton* btnPaste;
    TToolbarButton* btnCopy;
    TToolbarButton* btnCut;
    // tbFavorites1..3: btnFav1..btnFav15 (index 0..14)
    TToolbarButton* btnFav[15];
    // tbCD
    TToolbarButton* btnCDPlay;
    TToolbarButton* btnCDPause;
    TToolbarButton* btnCDStop;
    TToolbarButton* btnCDPreviousTrack;
    TToolbarButton* btnCDRewind;
    TToolbarButton* btnCDFastForward;
    TToolbarButton* btnCDNextTrack;
    TToolbarButton* btnCDEject;
    TToolbarSep* tbCDSeperator;

    // Glyph pictures of the view styles and of a bound favourite button.
    TBitmap imgLargeIcons, imgSmallIcons, imgList, imgDetails, imgThumbnails, imgFav;
};

// The main window's panes (the folder tree, the preview, the file list, the status bar and the
// panels and splitters around them), the tray icon, the recent files, the CD read-outs, the drag
// and drop ends and the timers: made by the window and kept private to it.
struct TBrowserPanes {
    TPanel* pnlPreview;
    TDirTreeView* TreeView1;
    TSplitter* splHoriz;
    TPanel* pnlOnlyPreview;
    TKVPreview* KVPreview1;
    TSplitter* splVertical;
    TPanel* pnlFileList;
    TKVListView* ListView1;
    TkvStatusBar* sbBrowser;
    TProgressBar* pbFileOp;
    TmdTray* Tray = nullptr;
    TRecentFiles* MRU = nullptr;
    // The CD read-outs on tbCD (track "00", time "00.00") inside pnlCDTime.
    TPanel* pnlCDTime;
    TLEDDisp* Track = nullptr;
    TLEDDisp* TimeDisp = nullptr;
    // Place of the CD device (media player, shareable, CD audio); it comes with the CD player.
    TComponent* CDPanel = nullptr;
    // The OLE drag sources and drop targets of the list and the tree.
    class TDropFileSource* DropFileSource_List = nullptr;
    class TDropFileSource* DropFileSource_Tree = nullptr;
    class TDropFileTarget* DropFileTarget_Tree = nullptr;
    class TDropFileTarget* DropFileTarget_List = nullptr;

    // Timers.
    TTimer* tmrTreeviewChanged;  // 250 ms
    TTimer* tmrStatus;           // 5000 ms
    TTimer* tmrScroll;           // 100 ms
    TTimer* tmrExpand;           // 1000 ms
    TTimer* MoveTimer;           // 1000 ms
    TTimer* Ticker;              // 1000 ms, running
};

class TfrmBrowser : public TForm {
public:
    explicit TfrmBrowser(TComponent* owner);
    ~TfrmBrowser() override;

    // ---- what the other windows ask of the main window ----
    // The folder the window shows now (empty when none).
    std::string CurrentFolderPath() const;
    // Panel 3 shows the text for five seconds; it becomes the last status message.
    void ShowStatusMessage(const std::string& text);
    // Selects, focuses and shows the first list item of that caption (any case).
    void SelectItemByName(const std::string& name);
    // The selected list items in list order.
    std::vector<TListItem*> SelectedListItems();
    static bool ItemIsFolder(IFSItem* item);
    // Posts WM_USER+105, which runs ScheduleNextTask once the current event is over.
    void PostScheduleRequest();
    // The slide show (SlideShowLauncher.cpp); settings set 0 is the default one.
    void StartSlideShow(int settingsSet, bool selectionOnly = false, bool singleView = false);
    // Set by the slide show before it asks the program to end: closing then never asks.
    void SetLeavingFromSlideShow(bool v) { leavingFromSlideShow_ = v; }
    // The folder shown now becomes the start folder of the next run (closing does this).
    void RememberStartFolder();
    // Set by the slide show started from the command line: no tip of the day.
    void SetStartedAsSlideShow(bool v) { startedAsSlideShow_ = v; }
    // The CD player on tbCD, made with the window.
    class TCDToolbar* CDToolbar() const { return cdToolbar_.get(); }
    // The CD controls into the slide show's CD toolbar (into) or back into the window's (null).
    void MoveCDControls(TWinControl* into);
    // The boss key: every window of the program hidden; its mark on the tray icon (1 hidden,
    // 0 shown).
    void BossKey();
    void SetHiddenMarker(int marker);
    // The list's update left open by an operation that failed half-way ended.
    void EndPendingListUpdate();
    // The folder tree's window, null until the tree has one.
    HWND FolderTreeWindow() const;
    // A batch rename with the undo record; false after a caught failure. The lists hold what was
    // done afterwards. `showFailure` false: a failure is only kept in LastRenameStop, for the
    // caller to tell.
    bool DoRenameItems(TStringList& oldPaths, TStringList& newPaths, bool showFailure = true);
    // What stopped the last DoRenameItems: the pair it stopped at (empty paths when it stopped
    // before the first) and why; all empty after one that ended well.
    struct TRenameStop {
        std::string oldPath, newPath, why;
    };
    const TRenameStop& LastRenameStop() const { return renameStop_; }
    // One file, no report; true only when it is gone.
    bool DeleteFileByPath(const std::string& path);
    // Stealth.Dir: mounted again at start (lines that cannot be mounted are reported and kept).
    void LoadStealthDriveList();
    // Brings the window in line with the settings after the preferences dialog's OK: font,
    // preview colour and quality, list look, tray tip, toolbars, view, preview pane, scaling,
    // keyword names (when the dialog changed them) and the type filter.
    void ApplyPreferencesFromDialog(const std::string& trayHint, bool keywordsChanged);
    // The favourites file in use: "Favorite Directories.Dir" beside the executable, or in the
    // folder tests give (with its trailing backslash).
    std::string FavoritesFile() const;
    void SaveAllFavoriteButtons();
    // The favourite buttons bound to the favourite `gone` go back to unbound ones: those showing
    // its name, whole or shortened to fit, unless a favourite of `kept` shows there too and has
    // the button's folder (two favourites may share a name). Returns what they were, for
    // RestoreFavoriteButtons.
    std::vector<FavoritesStore::TButtonBinding> UnbindFavoriteButtons(const FavoriteRules::TFavorite& gone,
                                                                      const std::vector<FavoriteRules::TFavorite>& kept);
    void RestoreFavoriteButtons(const std::vector<FavoritesStore::TButtonBinding>& bindings);

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& m) override;
    bool IsShortCut(const MSG& msg) override;

private:
    // ---- CD player and mail (BrowserCDMail.cpp) ----
    // The CD player on tbCD, made with the window; the mail composer for the selected files.
    void WireCDPlayerAndMail();
    void StartCDPlayer();
    void SaveCDPlayer();
    void SendSelectedByMail();
    std::shared_ptr<class TCDToolbar> cdToolbar_;

    // ---- the window's state and owned objects ----
    // "Start Folder" or "Default Start Folder" by "Start in Last Folder", when it exists; else "C:\".
    std::string GetStartFolder() const;
    static bool FolderExists(const std::string& path);
    // The preference listener and the full refresh after the preferences dialog.
    void PreferencesChanged(TBrowserPreferences* prefs, uint8_t changeSet);
    void RefreshAfterPreferences();
    // Stores a status message in panel 3 for five seconds, and as the last one.
    void SetLastStatusMessage(const std::string& text) { lastStatusMessage_ = text; }
    const std::string& LastStatusMessage() const { return lastStatusMessage_; }
    bool Selecting() const { return selecting_; }
    // Cleared, it lets what the list's changes meanwhile held back follow.
    void SetSelecting(bool v);

    // Owned objects.
    TKVMetaList* MetaList() const { return metaList_.get(); }
    TStringList& WorkSources() { return *workSources_; }
    TStringList& WorkDestinations() { return *workDestinations_; }
    TUndo& Undo() { return *undo_; }
    TStringList& CutCopyList() { return *cutCopyList_; }
    uint8_t CutCopyAction() const { return cutCopyAction_; }
    void SetCutCopyAction(uint8_t v) { cutCopyAction_ = v; }

    // ---- frame commands ----
    // Posts WM_USER+100 unless the selecting flag is set or one is queued already.
    void PostSelectionMessage();
    // Every list item selected, the list's updates suspended meanwhile.
    void SelectAllFiles();
    // The 256-colour warning is due for this colour count.
    static bool ColorWarningNeeded(uint32_t colorCount);
    void ShowToolbarCaptions();
    void HideToolbarCaptions();
    bool ToolbarCaptionsShown() const;
    // Empties every mounted file system's recycle bin.
    void EmptyRecycleBin();
    void ResetUndo();

    // The colour count of the screen (GetScreenColorDepth); tests replace it.
    using TColorCountProbe = std::function<uint32_t()>;
    static TColorCountProbe SetColorCountProbe(TColorCountProbe probe);

    // ---- browsing ----
    // Keeps one background request out.
    void ScheduleNextTask();
    // No request of the chain is out, no preview load waits and no scheduling is posted.
    bool LoadChainIdle();
    // The tree selects the path ("Unable to change tree to path" or the mount chain's error).
    void SelectTreePath(const std::string& path);
    // The same, then the list shows the selected node's folder at once, as a folder change of
    // the tree does once its timer has run (selection, status bar, load chain).
    void GotoFolder(const std::string& path);
    // Resolves the path through the mount chain, which raises when no file system owns it.
    bool CheckPathMounted(const std::string& path);
    // The selected node's folder reloads, then ScheduleNextTask.
    void RefreshSelectedFolder();
    // The folder-change work for the selected node, whether or not it changed.
    void RefreshFileList();
    // Binds the list to a folder (reloading it) or, with none, empties it.
    void LoadFolderIntoList(IFSItem* folder);
    // Expands the selected node and sets the list style from "Listview View".
    void ApplySavedView();
    // Scrolls the selected node into view and runs the folder change at once.
    void ShowStartFolder();
    // 0 Low, 1 Medium, 2 High.
    void SetPreviewQuality(int quality);

    // The preview pane.
    void ShowSelectionInPreview();
    void ShowPreviewPane();
    void HidePreviewPane();
    bool PreviewOnly() const { return previewOnly_; }
    // The sorter layout on or off (btnSorter).
    void SetPreviewOnlyMode(bool on);
    // The list style by its "Listview View" value (0 Large Icons .. 4 Thumbnails).
    void SetListViewStyle(int value);

    // Selection by image.
    void SelectFirstImage();
    void SelectLastImage();
    void SelectNextImage();
    void SelectPreviousImage();
    // True when the list holds an image.
    bool EnsureSelection();
    static bool ItemIsImage(IFSItem* item);
    bool CurrentFolderHasFlag20();
    bool AllSelectedAreImages();
    bool ListIsEditing();
    bool TreeIsEditing();
    void EditFolderName();

    // How many times a folder was bound to the list (tests count them).
    int FolderLoadCount() const { return folderLoads_; }
    // The printer test of the Print command; tests replace it.
    using TPrinterProbe = std::function<bool()>;
    static TPrinterProbe SetPrinterProbe(TPrinterProbe probe);

    // Operations that the commands, browsing and the drop menus call: viewing and the slide show,
    // printing, properties, file operations on the selection and the drop menus' choices.
    void ViewSelectedImage();
    void PrinterSetup();
    void CopyImageToClipboard();
    void ShowFileProperties(TListItem* item);
    void ShowFolderProperties();
    void ShowGroupKeywordAssign();
    void DeleteSelectedFiles();
    void DeleteSelectedFolder();
    void RenameSelectedFile();
    void CopyToSelectedDirectory();
    void MoveToSelectedDirectory();
    void popFileOp_CopyClick();
    void popFileOp_MoveClick();
    void popListViewDrop_CopyClick();
    void popListViewDrop_MoveClick();
    void ShowWhatsNew();
    // ---- end browsing ----

    // ---- the command table ----
    // One command of the window: the menu items and buttons that run it, its menu key (on its
    // first item), the keys the window reads before its controls, and the rule that enables it.
    struct TCommandInfo {
        std::string name;
        std::vector<TMenuItem*> items;
        std::vector<TToolbarButton*> buttons;
        uint16_t shortCut = 0;
        std::vector<uint16_t> keys;  // kAnyModifiers: the key with any modifiers held
        browse::TEnableRule rule = browse::TEnableRule::Always;
    };
    static constexpr uint16_t kAnyModifiers = 0x1000;
    std::vector<TCommandInfo> Commands();
    // The sub-menus and separators that are no command but go with a rule.
    std::vector<std::pair<TMenuItem*, browse::TEnableRule>> CommandFollowers();
    // How a command was reached: the item or button clicked, or the key pressed with its
    // modifiers; a key handler that leaves the key to the focused control sets passKey.
    struct TCommandCall {
        TObject* sender = nullptr;
        WORD key = 0;
        TShiftState shift = 0;
        bool passKey = false;
    };
    // Asked with a command's name before it runs; false keeps it from running (tests record).
    using TCommandFilter = std::function<bool(const std::string& name)>;
    void SetCommandFilter(TCommandFilter filter) { commandFilter_ = std::move(filter); }
    // Every command enabled by its rule: with a selection summary, the buttons that the
    // selection enables; without, as a menu opens, the items of every menu.
    void UpdateCommandStates(const browse::TSelectionSummary* selection = nullptr);
    // Cut (1) or copy (2): the tree's folder while the tree has the focus, else the list's selection.
    void CutCopyCommand(uint8_t action);
    // The Rename command: the folder's name while the tree has the focus, else the selected file.
    void RenameCommand();
    void CompactDatabase();
    // The commands that are there but not built yet: the status message "{Not Yet Implemented}".
    void NotYetImplemented();
    void DeselectAllFiles();
    // "Select All" of the list's pop-up: the list takes a click first.
    void PopupSelectAll();
    // A slide show of the selection with a pane layout (0 .. 4) of the default settings.
    void StartSlideShowWithLayout(int layout);

    // ---- sorting and finding ----
    // The list's comparator: by the sort key, a tie by the item order; reversed when backward.
    int ListView1Compare(TListItem* item1, TListItem* item2);
    void ArrangeByName();
    void ArrangeBySize();
    void ArrangeByType();
    void ArrangeByDate();
    void ArrangeByDimensions();
    void ArrangeByBitDepth();
    void ArrangeByDescription();
    void ArrangeByKeyword();
    void SetSortForward(bool forward);
    int SortKey() const { return sortKey_; }
    bool SortForward() const { return sortForward_; }
    // A click on a report column: the same column flips the direction; the key becomes the column.
    void ListView1ColumnClick(int column);
    void FindByName();
    void FindByKeywords();
    void FindByDescription();
    void FindNext();
    uint8_t FindKind() const { return findKind_; }
    // ---- end sorting and finding ----

    // ---- stealth drives (BrowserStealth*.cpp) ----
    // The one place that mounts a container; its close-menu item, the recent files and the tree.
    bool MountStealthDrive(const std::string& path, const std::string& password);
    // Asks for the password ("is already open" when it is), then mounts.
    bool OpenStealthDrive(const std::string& path);
    // The empty password, the application password, then the prompt; only a wrong password goes
    // on to the next, a cancelled load dialog ends quietly, other errors reach the handler.
    void TryMountStealthDrive(const std::string& path);
    bool CreateStealthDrive(const std::string& path);
    void DismountStealthDrive(TMenuItem* item);
    // Stealth.Dir: mounted again at start (lines that cannot be mounted are reported and kept),
    // written at exit with the open containers and the kept lines.
    void SaveStealthDriveList();
    bool IsStealthDriveOpen(const std::string& path);
    static std::string ContainerPathOf(const std::string& path);
    static bool IsContainerPath(const std::string& path);
    bool EnsureStealthPathMounted(const std::string& path);
    void mnuMain_File_Mount_NewStealthClick();
    void mnuMain_File_Mount_ExistingStealthClick();
    void MRUClick(const std::string& fileName);
    void mnuMain_File_ScanClick();
    // "Change Password" of the stealth-drive properties: the drive of the tree's selected node.
    void ChangeStealthDrivePassword();
    // The hidden test menu's items of this work: Cut and Copy always take the list's selection.
    void Cut1Click();
    void Copy1Click();
    void LoadStealth1Click();
    void LoadStealthOldVersion1Click();
    void LoadStealthCorrupt1Click();
    void EditStealth1Click();
    void WireStealthCommands();
    std::string StealthDirFile() const;
    TOpenDialog* dlgOpenStealth = nullptr;
    TSaveDialog* dlgNewStealth = nullptr;
    std::string stealthDirFile;  // empty: Stealth.Dir beside the executable
    std::vector<std::string> keptStealthLines_;  // lines of Stealth.Dir not mounted this run
    bool stealthListRead_ = false;  // Stealth.Dir read (or found missing) at this run's start
    bool remountingStealthDrives_ = false;
    void AddCloseMenuItem(const std::string& path, int32_t runtimeId);
    void SelectFileSystemRoot(int32_t runtimeId);
    std::optional<std::string> ChooseStealthFile();
    // ---- end stealth drives ----

    // ---- launchers (BrowserLaunchers.cpp) ----
    // The built-in editor (or the external one by the General options) for the selected image.
    void OpenImageEditor();
    void PrintSelection();
    // The preview's image becomes the desktop wallpaper.
    void SetAsWallpaper();
    void ShowFileProperties(IFSItem* item);
    // The selected picture made the preview's (false when it can not be read or the selection
    // moved on); the preview's picture for a command, said so when there is none.
    static bool LoadSelectionIntoPreview(TfrmBrowser& b, const TBrowserPanes& p);
    static const class TKVImage* SelectedPictureInPreview(TfrmBrowser& b, const TBrowserPanes& p);

    // ---- favourite folders, drag and drop ----
    std::string favoritesFolder_;
    void LoadFavoriteButtons(TToolbarButton* button);
    void SaveFavoriteButtons(TToolbarButton* button);
    // Loads the buttons' bindings and attaches the favourites' handlers; once at creation.
    void WireFavorites();
    // Refill the Copy To / Move To sub-menus and the buttons' drop-down from the file.
    void BuildFavoriteMenus(TMenuItem* copyTo, TMenuItem* moveTo);
    void BuildFavoritesPopup();
    void FavTo(TMenuItem* item);
    void popFavorites_SelectDirectoryClick();
    void AddToFavoritesClick();
    // A favourite button under the mouse: its zone's cursor; a left click acts by zone.
    void FavoriteMouseMove(TToolbarButton* button, int x);
    void FavoriteMouseDown(TToolbarButton* button, int x);
    // Copy (move: false) or move the selection to the sender's folder (its Hint).
    void FavoriteTransfer(TObject* sender, bool move);
    void FillFavoriteMenu(TMenuItem* menu, const std::function<void(TObject*)>& click);
    TToolbarButton* PopupFavoriteButton() const;
    void BindFavoriteButton(TToolbarButton* button, const std::string& caption, const std::string& path);
    std::vector<std::string> FavoriteNames() const;
    // Drops of files from other programs on the tree and the list (OLE).
    void WireOleDrops();
    // Both targets on the tree and the list; parked on the progress bar while the window's own
    // OLE drag runs, so it does not take its own files.
    void RegisterDropTargets();
    void ParkDropTargets();
    void DropFileTarget_TreeEnter();
    void DropFileTarget_TreeLeave();
    void DropFileTarget_TreeDragOver(POINT screen);
    void DropFileTarget_TreeDrop(uint8_t dragType);
    void DropFileTarget_ListDrop(uint8_t dragType);
    // Fills the work lists with the dropped files bound for `folder` (none into the folder they
    // come from, no folder into itself) and runs the copy or move.
    void DropFilesInto(const TStringList& files, const std::string& folder, uint8_t dragType);
    // A press on the list or the tree with Alt held drags the selection into other programs.
    // Without Alt, true when the press may begin a drag inside the window.
    bool ListView1MouseDown(TMouseButton button, TShiftState shift);
    // An Alt-press at (x, y) drags the folder pressed on (the selected one when none lies there).
    bool TreeView1MouseDown(TMouseButton button, TShiftState shift, int x = -1, int y = -1);
    // Runs one of the window's own OLE drags; the drop targets come back whatever its outcome.
    // True when the files were dropped somewhere.
    bool RunOleDrag(class TDropFileSource* source, const std::vector<std::string>& files);
    // While a drag hovers the tree: it scrolls near its edges and opens the folder the cursor
    // rests on (the cursor in the tree's own client coordinates).
    void tmrScrollTimer();
    void tmrExpandTimer();
    // ---- drags inside the window (BrowserDragging.cpp) ----
    // The list's selection onto tree folders, folder items of the list and favourite buttons; a
    // tree folder onto other tree folders. Ctrl copies, otherwise a drop moves; a drag with the
    // right button asks with a menu after the drop.
    void WireDragging();
    void BeginListDrag(TMouseButton button, int x, int y);
    void BeginTreeDrag(int x, int y);
    // The picture of the sorter layout drags the selection like the list.
    void BeginPreviewDrag(int x, int y);
    void ListView1DragOver(TObject* source, int x, int y, bool& accept);
    void ListView1DragDrop(TObject* source, int x, int y);
    void TreeView1DragOver(TObject* source, int x, int y, bool& accept);
    void TreeView1DragDrop(TObject* source, int x, int y);
    void FavoriteDragOver(TToolbarButton* button, TObject* source, int x, bool& accept);
    void FavoriteDragDrop(TToolbarButton* button, TObject* source, int x);
    // Where a drag comes from, and what a drop with the right button left for its menu.
    enum class TDragFrom { dfNone, dfList, dfTree };
    struct TPendingDrop {
        TDragFrom from = TDragFrom::dfNone;
        std::string target;   // the folder dropped on
        std::string dragged;  // the tree folder dragged
        POINT at{};           // the drop point, in the target control
    };
    TDragFrom DraggingFrom() const { return dragFrom_; }
    const std::string& DraggedFolder() const { return draggedFolder_; }
    const TPendingDrop& PendingDrop() const { return pendingDrop_; }
    // The selection dropped on a folder item of the list; the tree folder dropped on a folder.
    void ListDropTransfer(const std::string& target, bool move);
    void TreeFolderTransfer(const std::string& target, const std::string& dragged, bool move);

    bool ListDropCheck(const std::string& target);
    static TPendingDrop TakeDrop(TPendingDrop& kept);
    // Something is selected and all of it can be copied.
    bool SelectionDraggable();
    bool DragsSelection(TObject* source) const;
    bool DragWithCtrl() const;
    // The copy or move cursor, by Ctrl; with `askable`, the plain drag cursor of a right-button
    // drag, whose drop menu asks.
    TCursor TransferCursor(bool askable = false) const;
    void SetDragCursors(TCursor cursor);
    void KeepDropForMenu(TDragFrom from, const std::string& target, POINT at, unsigned message);
    bool FolderTransferWithReport(TStringList& sources, TStringList& dests, bool move, bool treeFolder = false);
    std::unique_ptr<TDragSite> listDrag_, treeDrag_, previewDrag_;
    std::vector<std::unique_ptr<TDragSite>> favDrag_;
    TDragFrom dragFrom_ = TDragFrom::dfNone;
    std::string pressedFolder_, draggedFolder_;
    TPendingDrop pendingDrop_;
    // ---- end drags inside the window ----
    TTreeNode* oleHoverStart_ = nullptr;
    std::function<void(TObject*, TTreeNode*)> oleSavedTreeChange_;
    bool oleHovering_ = false;
    // ---- end favourite folders, drag and drop ----

    // ---- browsing (private) ----
    // Assigns the browsing event handlers; called once at the end of construction.
    void WireBrowsing();
    void WireBrowsingMenus();
    // WM_USER+100 and +105; true when the message was browsing's.
    bool HandleBrowsingMessage(TMessage& m);
    // While the sorter is on: the list style back from "Listview View" before the layout is saved.
    void RestoreViewForSave();
    // The status bar's folder panel shows the current folder, as wide as its text needs.
    void ShowFolderInStatusBar();
    // The folder panel as wide as its path, and a status message's panel as wide as its text;
    // with a message showing, the path gives up room (drawn shortened) so the message stays
    // inside the bar.
    void FitStatusPanels();
    void DrawStatusPanel(TStatusPanel* panel, const RECT& rect);

    // Folder change (BrowserBrowse.cpp, BrowserBrowseTree.cpp).
    void TreeView1Change(TTreeNode* node);
    void TreeView1Deletion(TTreeNode* node);
    void TmrTreeviewChangedTimer();
    void LoadSelectedFolder();
    void UpdateClipboardButtons(TTreeNode* node);
    void TreeView1Editing(TTreeNode* node, bool& allow);
    void TreeView1KeyPress(wchar_t& key);
    int TreeView1Compare(TTreeNode* a, TTreeNode* b);
    void ExpandSelectedFolder();
    void CollapseSelectedFolder();
    void CollapseAllFolders();
    void DirectoryPopup();
    IFSItem* SelectedFolderItem();

    // The load chain (BrowserLoadChain.cpp).
    bool ItemNeedsThumbnail(IFSItem* item);
    // A metadata result for `item`, asked for while the list was of `generation` (`locked`: with
    // its thumbnail locked for the list).
    void ItemTaskComplete(const TRef<IRefCounted>& generation, const TRef<IFSItem>& item, TRef<IKVMeta> meta,
                          bool locked);
    bool ItemLoading(IFSItem* item) const;
    // What a record that came for `item` does to the list (ItemTaskComplete's part after the
    // request is over); `rowHint` is where the row was when it was asked for.
    // `redrawRow`: an off-screen request's row is drawn again (a batch redraws the list once).
    void AttachRecord(const TRef<IRefCounted>& generation, const TRef<IFSItem>& item, TRef<IKVMeta> meta, bool locked,
                      int rowHint, bool redrawRow = true);
    // The list's items without a record, asked for in one batch in the chain's order.
    void RequestBatch();
    // A chunk of that batch: records attached, the items without one left to the chain.
    void BatchChunkComplete(const TRef<IRefCounted>& generation, std::vector<struct TMetaBatchEntry>& chunk, bool last);
    // A metadata request for the item of row `index`.
    void RequestItemMeta(const TRef<IFSItem>& item, int index);
    // `prepared`: the display copy the loader made for the preview's fit at the request.
    void WMUSERTaskComplete(const std::string& fileName, class TKVImage* image, struct TPreparedDisplay&& prepared);
    // The transient status message (panel 3); sound -1 plays none.
    void BrowseStatusMessage(const std::string& text, int sound);

    // Selection state (BrowserState*.cpp).
    void ListView1SelectItem(TListItem* item, bool selected);
    void WMSelectionChanged();
    void UpdateStatusBar();
    void UpdateNoSelectionState();
    void UpdateSelectionState();
    void UpdateMultiSelectionState();
    void ApplyCommandState(int selectedCount);
    // Rows came or went (WM_USER+109, posted once per burst): the order, the counts, the
    // caption panel, the commands and the preview follow what the list now holds.
    void PostListChange();
    void ListContentsChanged();
    bool listChangePosted_ = false;
    bool listChangeHeld_ = false;  // a change came while a file operation ran
    void FormKeyDown(WORD& key, TShiftState shift);
    void ZoomKey(int direction, TShiftState shift);
    void UpdatePreviewCursor();

    // Preview pane (BrowserPreview*.cpp).
    void PreviewButtonClick();
    void SetPreviewZoom(int percent);
    void SetPreviewStyle(int style);
    void TickPreviewItems(int menu);
    void KVPreview1MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void KVPreview1MouseMove(TShiftState shift, int x, int y);
    void KVPreview1MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void PopupBrowserOverPreview(POINT screen);
    void SorterButtonClick();
    void ApplyPreviewLayout();
    void TickViewItems();

    // Selection by image and opening items (BrowserSelection*.cpp).
    void SelectAndShow(TListItem* item);
    void ClearSelection();
    void ListView1DblClick();
    void ListView1KeyDown(WORD& key, TShiftState shift);
    void ListView1Editing(TListItem* item, bool& allow);

    TTreeNode* currentNode_ = nullptr;
    POINT treeMouseUp_{-1, -1};
    std::string pendingPreviewPath_;
    std::string previewRequestPath_;  // the picture the preview request out is reading
    TRef<IRefCounted> requestItem_;  // the list's load generation: a new one when the list changes
    std::vector<TRef<IFSItem>> loadingItems_;  // metadata requests out, in the order asked
    TRef<IRefCounted> batchGeneration_;  // the list generation the last batch was asked for
    std::unordered_set<IFSItem*> batchLoading_;  // that batch's items not back yet (held by the batch)
    std::vector<std::pair<TRef<IFSItem>, int>> batchFallback_;  // its items back without a record, with their row then
    size_t batchFallbackNext_ = 0;
    int loadScanFrom_ = 0, loadScanTop_ = -1;  // where the chain's next search starts, for which top
    bool schedulePosted_ = false;  // a schedule request is on its way (see PostScheduleRequest)
    int folderLoads_ = 0;
    bool panning_ = false;
    POINT panFrom_{};
    // ---- end browsing (private) ----

    friend struct TBrowserCommandTable;
    // Programs that drive the window from outside (its tests, the start-up benchmark) reach its
    // inside through this one door, each with a class of its own of this name.
    friend class TBrowserTestAccess;
    TBrowserMenus menus_{};
    TBrowserToolbars bars_{};
    TBrowserPanes panes_{};
    // Every command's items and buttons run its handler; the menu keys go on the items.
    void WireCommands();
    void RunCommand(size_t row, TCommandCall& call);
    TCommandFilter commandFilter_;
    void ToggleTypeCategory(int category);
    void ShowCutCopyState();
    void DeleteKey();
    void RenameKey();
    // Ctrl+M (multi-pane) and Ctrl+S: the Default set in the stored layout, then the slide show.
    void StartSlideShowInStoredLayout(bool multiPane);

    // Sorting and finding (BrowserSorting.cpp, BrowserFinding.cpp).
    void SortBy(int key);
    void ArrangeMenuPopup();
    // One re-sort for any number of metadata changes, run from the message loop.
    void PostResort();
    void ResortAfterChanges();
    void ListView1MetaChange();
    std::function<bool(int)> FindMatcher();
    // Selects alone the first item from `start` that matches the stored search.
    bool SelectFound(int start, bool wrap);
    bool resortPosted_ = false;

    // Construction (BrowserLayout*.cpp, BrowserMenus.cpp, BrowserToolbars.cpp).
    void CreateLayout();
    void CreateTimers();
    void CreateMenus();
    void CreateToolbars();
    void WireFrameCommands();

    void FormCreate();
    void FormShow();
    void FormClose(TCloseAction& action);
    void FormDestroy();

    void CreateOwnedObjects();
    void InitState();
    void LoadKeywordList();
    void ApplyFontPreferences();
    void LoadFormState();
    void SaveFormState();
    void LoadColumnWidths();
    void SaveColumnWidths();
    void LoadSplitters();
    void SaveSplitters();
    void KeepPreviewFloor();
    void FitPanesToWindow();
    void LoadCursors();
    void ApplyListLook();
    void LoadCDPanelState();
    void GotoStartFolder();
    void ApplyShowPreferences();
    void LoadRecentStealthFiles();
    void LoadCDDrive();
    void CreateTrayAndRecentFiles();
    void ApplyTypeFilterPreferences();
    void SaveTypeFilter();
    void WireTypeFilter();
    void ApplyTrayHint();
    void SaveRecentStealthFiles();
    bool TrayHidden() const;

    void AppMessage(MSG& msg, bool& handled);
    void WMExitFromSlideShow();
    void WMShowSettingMessage();
    void TmrStatusTimer();
    void ViewLastStatusMessage();

    // Show commands and their menus.
    void ToggleShow(int entry, bool writeOption);
    void UpdateShowTicks();
    TControl* ShowTarget(int entry) const;
    // The toolbars and the status bar shown as their Browser options say; the CD toolbar only when
    // asked (at the first show it keeps what its stored toolbar position gave it).
    void ApplyShowOptions(bool withCDToolbar);
    void ToggleTextLabels();
    void WireShowCommands();
    void HelpMenuPopup();
    void ReadColumnOrder();
    void WriteColumnOrder();

    // Menus on opening.
    void FileMenuPopup();
    void ImageMenuPopup();
    void TrayMenuPopup();
    void HelpPopupPopup();
    void SlideShowMenuPopup();
    void BrowserPopup();
    bool GroupKeywordAllowed();
    bool ContextMenu(HWND target, LPARAM at);

    // Start-up work the first screen does not need (the tray icon, the drop targets, the CD
    // player, the tip of the day's window): posted, and run once the window as it stands has
    // been drawn.
    enum : unsigned { dsTray = 1, dsDropTargets = 2, dsCDPlayer = 4, dsTipOfTheDay = 8, dsFitPanes = 16 };
    void PostDeferredStart(unsigned work);
    void RunDeferredStart();
    unsigned deferredStart_ = 0;
    bool cdPlayerStarted_ = false;

    bool fileSystemsAcquired_ = false;
    bool metadataRequestIssued_ = false;
    bool selecting_ = false;
    bool pendingFolderRefresh_ = false;
    TKVPreview* previewTarget_ = nullptr;
    bool requestBusy_ = false;
    std::unique_ptr<TKVMetaList> metaList_;
    std::unique_ptr<TStringList> workSources_, workDestinations_;
    int sortKey_ = 0;
    bool sortForward_ = true;
    bool previewOnly_ = false;
    uint8_t findKind_ = 0;
    std::string findText_;
    TKeywordSet findKeywords_{};
    uint8_t cutCopyAction_ = 0;
    bool selectionMessagePosted_ = false;
    bool leavingFromSlideShow_ = false;
    bool firstShow_ = true;
    // The window comes back maximised from the task bar (it was maximised when minimised).
    bool restoresMaximized_ = false;
    // The toolbars and the status bar show as the settings say (set at the first show).
    bool showOptionsApplied_ = false;
    bool startedAsSlideShow_ = false;
    std::unique_ptr<TUndo> undo_;
    std::string lastStatusMessage_ = "No Message";
    std::unique_ptr<TStringList> cutCopyList_;
    bool listenerAdded_ = false;
    int cdTimerDisplay_ = 0;
    std::string cdDevice_;
    bool cdShowTimer_ = false;
    std::string trayHint_;

    // ---- file operations (BrowserFileOps*.cpp, RenameDialogs.cpp) ----
    // The batch operations with the undo record; false after a caught failure. The lists hold
    // what was done afterwards.
    bool DoCopyItems(TStringList& sources, TStringList& dests);
    bool DoMoveItems(TStringList& sources, TStringList& dests);
    bool DoDeleteItems(TStringList& sources, TStringList& dests);
    // The same with the status message.
    bool CopyItemsWithReport(TStringList& sources, TStringList& dests);
    bool MoveItemsWithReport(TStringList& sources, TStringList& dests);
    bool DeleteItemsWithReport(TStringList& sources, TStringList& dests);
    bool RenameItems(const std::string& oldPath, const std::string& newPath);
    // The list's selection into a folder; the ...ToFolder forms say so when nothing is selected.
    void CopySelectedItems(const std::string& destFolder);
    void MoveSelectedItems(const std::string& destFolder);
    void CopyToFolder(const std::string& destFolder);
    void MoveToFolder(const std::string& destFolder);
    void NewFolder();
    // Cut (1) or copy (2) into the window's own list; Paste into the current folder.
    void AddSelectedItemsToCutCopy(uint8_t action);
    void AddTreeFolderToCutCopy(uint8_t action);
    void ClearGhosted();
    void Paste();
    void UndoLastOperation();
    void RecordUndo(int kind, const std::vector<std::string>& sources, const std::vector<std::string>& dests);
    void EnableCutCopy();
    void DisableCutCopy();
    void GroupRename();
    void ListView1Edited(TListItem* item, std::string& text);
    void TreeView1Edited(TTreeNode* node, std::string& text);

    bool DoTransfer(TStringList& sources, TStringList& dests, bool isMove);
    bool ReportTransfer(bool ok, const std::string& verb);
    void FillWorkLists(const std::string& destFolder);
    void UpdateNavigationButtons();
    void SelectAfterRemoval();
    bool RenameEdited(IFSItem* fs, const std::string& shown, std::string& text, bool isFile);
    void WireFileOps();
    void InstallFileOpHost();
    class TBatchScope;
    // After an undo batch: the record keeps exactly the pairs the batch did not reach.
    void KeepLeftToUndo(const TUndo& before, const std::vector<std::string>& done);
    int fileOpDone_ = 0;                // pairs the last Do operation carried out
    TRenameStop renameStop_;
    std::vector<std::string> lastDeleted_;  // the paths the last DoDeleteItems deleted
    std::shared_ptr<void> fileOpHost_;  // restores the batch operations' host when the window goes
    // ---- end file operations ----
};
