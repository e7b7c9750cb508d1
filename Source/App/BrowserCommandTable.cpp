// The main window's commands as one table: for each command the menu and pop-up items and the
// toolbar buttons that run it, its menu key, the keys the window reads before its controls, its
// handler, and the rule that enables it. Editing a row changes the command: nothing else wires,
// keys or enables these items and buttons. The menus' opening handlers only tick items and fill
// the lists that change (favourite folders, mounted drives, recent files).
#include "App/Browser.h"

#include <windows.h>

#include <array>
#include <string_view>

#include "App/AppRoutines.h"
#include "App/BossKey.h"
#include "App/BrowserCommandKeys.h"
#include "App/ErrorHandler.h"
#include "App/HelpService.h"
#include "App/PrefsDialog.h"
#include "App/SettingRoutines.h"
#include "App/dlgAbout.h"
#include "App/dlgTipOfTheDay.h"
#include "App/BrowserSort.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSIntf.h"
#include "FileSys/FileOps.h"
#include "Engine/KVListView.h"
#include "Engine/Loader.h"
#include "Engine/KVPreview.h"
#include "Engine/MetaManager.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/MenuShortCuts.h"

// The table is static and holds no window. Items, buttons and handlers are function pointers that
// take the window, so each caller resolves them against its own TfrmBrowser. BrowserCommandKeys
// reads names and keys without resolving anything.
struct TBrowserCommandTable {
    using TItemRef = TMenuItem* (*)(TfrmBrowser&);
    using TButtonRef = TToolbarButton* (*)(TfrmBrowser&);
    using TCall = TfrmBrowser::TCommandCall;
    using THandler = void (*)(TfrmBrowser&, TCall&);

    struct TRow {
        const char* name;
        std::vector<TItemRef> items;
        std::vector<TButtonRef> buttons;
        // Set only on the first item, and only when the row has items (WireCommands). 0 means no
        // menu key.
        TShortCut shortCut;  // shown on the first item, reached through the menu
        // Gets the call's sender or key. For a key it may set passKey so the focused control still
        // receives that key.
        THandler handler;
        // Read by UpdateCommandStates to enable the row's buttons and items. Always leaves them
        // untouched.
        browse::TEnableRule rule;
        // Matched by FormKeyDown. A key carrying kAny matches with any modifiers held; without it
        // the modifiers must match exactly.
        std::vector<TShortCut> keys = {};  // read by the window before its controls
    };
    // A sub-menu or separator that is no command but is enabled with a rule.
    struct TFollower {
        // This item has no handler of its own; only its enabled state follows the rule.
        TItemRef item;
        browse::TEnableRule rule;
    };

    // A row's position in this vector is what the wired click events and FormKeyDown pass to
    // RunCommand. Rows are therefore looked up by index, never copied.
    static const std::vector<TRow>& Rows();
    static const std::vector<TFollower>& Followers();
    // A flag bit in a key, outside the virtual key and the modifier bits. BrowserCommandKeys
    // strips it into anyModifiers.
    static constexpr TShortCut kAny = TfrmBrowser::kAnyModifiers;
};

namespace {

// Maps the shift state onto the modifier bits a shortcut carries, so FormKeyDown can compare them
// directly. Mouse-button bits are dropped.
TShortCut ModifierBits(TShiftState shift) {
    TShortCut bits = 0;
    if (shift & ssShift) bits |= scShift;
    if (shift & ssCtrl) bits |= scCtrl;
    if (shift & ssAlt) bits |= scAlt;
    return bits;
}

// False when the node has no folder, including a null node.
bool FolderHas(TTreeNode* node, uint16_t capability) {
    IFSItem* folder = NodeFolder(node);
    return folder && folder->GetCapabilities(capability) != 0;
}

}  // namespace

// Builds a TItemRef to a menu member of the window, for example I(menus_.mnuMain_File_Exit).
#define I(member) [](TfrmBrowser& f) -> TMenuItem* { return f.member; }
#define B(member) [](TfrmBrowser& f) -> TToolbarButton* { return f.member; }
// The call is written without a prefix and run on the window f, so RUN(Close()) calls f.Close().
#define RUN(call) [](TfrmBrowser& f, TBrowserCommandTable::TCall&) { f.call; }
// For free functions that need nothing from the window.
#define RUN_FREE(call) [](TfrmBrowser&, TBrowserCommandTable::TCall&) { call; }
// The item still goes through RunCommand, with its filter and the batch check, but does nothing.
#define NOTHING [](TfrmBrowser&, TBrowserCommandTable::TCall&) {}
// A toggle button's command: its items press the button, which then runs the command.
#define PRESS(button, call)                                                   \
    [](TfrmBrowser& f, TBrowserCommandTable::TCall& c) {                      \
        if (c.sender == f.button) f.call; else f.button->Click();             \
    }
// A sorter button: its key pages through the images in the sorter layout only.
#define PAGE(button, call)                                                    \
    [](TfrmBrowser& f, TBrowserCommandTable::TCall& c) {                      \
        if (!c.key) f.call;                                                   \
        else if (!f.previewOnly_) c.passKey = true;                           \
        else f.button->Click();                                               \
    }

// Families of commands.
#define SETTING(n)                                                                                          \
    {"Slide show with setting " #n, {I(menus_.mnuMain_View_SlideShow_Custom_Setting[n - 1])}, {},                  \
     ShortCut('0' + (n) % 10, scCtrl), RUN(StartSlideShow(n)), Always}
// Layouts have no key, unlike SETTING, where setting 10 gets Ctrl+0 because its key is '0' + 10 %
// 10.
#define LAYOUT(n) {"Slide show with layout " #n, {I(menus_.popLayout_Item[n])}, {}, 0, RUN(StartSlideShowWithLayout(n)), Always}
// Index i chooses the same zoom item in each of the three menus. Row m of zoomItems is menu m, as
// in WireBrowsingMenus.
#define ZOOM(i, percent)                                                                                    \
    {"Zoom " #percent "%", {I(menus_.zoomItems[0][i]), I(menus_.zoomItems[1][i]), I(menus_.zoomItems[2][i])}, {}, 0,             \
     RUN(SetPreviewZoom(percent)), Always}
// The item index is shifted by one for the style: item 0, "Original size", sets style 1.
#define STYLE(i, name, key)                                                                                 \
    {name, {I(menus_.styleItems[0][i]), I(menus_.styleItems[1][i]), I(menus_.styleItems[2][i])}, {}, key, RUN(SetPreviewStyle(i + 1)), \
     Always}
#define QUALITY(i, name) \
    {name, {I(menus_.qualityItems[0][i]), I(menus_.qualityItems[1][i]), I(menus_.qualityItems[2][i])}, {}, 0, RUN(SetPreviewQuality(i)), Always}
// Entry is the index of the toolbar or bar to toggle; the row's two items are the main menu's item
// and the pop-up's.
#define SHOW(entry, name, menuItem, popupItem) \
    {name, {I(menuItem), I(popupItem)}, {}, 0, RUN(ToggleShow(entry, true)), Always}
#define TYPE(c) {"Show file type " #c, {I(menus_.mnuMain_ShowTypes_Category[c])}, {}, 0, RUN(ToggleTypeCategory(c)), Always}

// The rows are built once, on the first call, and kept for the life of the program.
const std::vector<TBrowserCommandTable::TRow>& TBrowserCommandTable::Rows() {
    using enum browse::TEnableRule;
    static const std::vector<TRow> rows = {
        // The frame.
        {"Exit", {I(menus_.mnuMain_File_Exit), I(menus_.popTray_Exit)}, {}, ShortCut('X', scAlt), RUN(Close()), Always},
        {"Preferences", {I(menus_.mnuMain_File_Preferences)}, {B(bars_.btnPreferences)}, 0, RUN_FREE(ShowPreferencesDialog(1)), Always},
        {"Security preferences", {I(menus_.mnuMain_View_Security)}, {}, 0, RUN_FREE(ShowSecurityPreferences()), Always},
        // Ctrl+Space always; the space bar alone when the General option asks for it and no
        // label is being edited.
        {"Boss key", {I(menus_.mnuMain_File_Boss)}, {}, ShortCut(VK_F12),
         [](TfrmBrowser& f, TCall& c) {
             // Only the plain space bar can be declined. Ctrl+Space arrives with c.shift equal to
             // ssCtrl and always hides, and F12 through the menu arrives with c.key 0. The space
             // alone is passed on while a label is being edited or when the General option is off.
             if (c.key == VK_SPACE && c.shift == 0 &&
                 (f.TreeIsEditing() || f.ListIsEditing() || !Preferences->General().GetOption(gpBossKeySpaceBar))) {
                 // FormKeyDown then leaves the space to the focused control, to type into a label
                 // or to select in a list.
                 c.passKey = true;
                 return;
             }
             f.BossKey();
         },
         Always, {ShortCut(VK_SPACE, scCtrl), ShortCut(VK_SPACE)}},
        {"Restore from the boss key", {I(menus_.popTray_Restore)}, {}, 0, RUN_FREE(RestoreAllWindows()), Always},
        {"Empty recycle bin", {I(menus_.mnuMain_File_EmptyRecycleBin)}, {B(bars_.btnEmptyTrashcan)}, 0, RUN(EmptyRecycleBin()), Always},
        {"Compact database", {I(menus_.mnuMain_File_CompactDatabase)}, {}, 0, RUN(CompactDatabase()), Always},
        {"Zoom (not built yet)", {I(menus_.mnuMain_View_Zoom)}, {}, 0, RUN(NotYetImplemented()), Always},
        {"Picture (not built yet)", {I(menus_.mnuMain_View_Picture)}, {}, 0, RUN(NotYetImplemented()), Always},
        {"View last status message", {I(menus_.mnuMain_Show_ViewLastStatus), I(menus_.popStatusBar_ViewLastStatus)}, {}, 0,
         RUN(ViewLastStatusMessage()), Always},
        // Toolbars and the status bar shown or hidden.
        SHOW(0, "Show the main toolbar", menus_.mnuMain_Show_MainToolbar, menus_.popToolbarsShowMainToolbar),
        SHOW(1, "Show the image toolbar", menus_.mnuMain_Show_ImageToolbar, menus_.popToolbarsShowImageToolbar),
        SHOW(2, "Show the sorter toolbar", menus_.mnuMain_Show_SorterToolbar, menus_.popToolbarsShowSorterToolbar),
        SHOW(3, "Show favourites toolbar 1", menus_.mnuMain_Show_FavoritesToolbar, menus_.popToolbarsShowFavoritesToolbar),
        SHOW(4, "Show favourites toolbar 2", menus_.mnuMain_Show_Favorites2Toolbar, menus_.popToolbarsShowFavorites2Toolbar),
        SHOW(5, "Show favourites toolbar 3", menus_.mnuMain_Show_Favorites3Toolbar, menus_.popToolbarsShowFavorites3Toolbar),
        SHOW(6, "Show the CD player", menus_.mnuMain_Show_CDToolbar, menus_.popToolbarsShowCDToolbar),
        SHOW(7, "Show the status bar", menus_.mnuMain_Show_StatusBar, menus_.popToolbarsShowStatusBar),
        {"Text labels", {I(menus_.mnuMain_File_TextLabels), I(menus_.popToolbarsShowTextLabels)}, {}, 0, RUN(ToggleTextLabels()), Always},
        // Stealth drives.
        {"New stealth drive", {I(menus_.mnuMain_File_Mount_NewStealth)}, {}, 0, RUN(mnuMain_File_Mount_NewStealthClick()), Always},
        {"Open stealth drive", {I(menus_.mnuMain_File_Mount_ExistingStealth)}, {}, 0,
         RUN(mnuMain_File_Mount_ExistingStealthClick()), Always},
        {"Scan stealth drive", {I(menus_.mnuMain_File_Scan)}, {}, 0, RUN(mnuMain_File_ScanClick()), Always},
        // Launchers.
        {"View", {I(menus_.mnuMain_Image_View), I(menus_.popBrowser_ViewImage)}, {B(bars_.btnViewer)}, 0, RUN(ViewSelectedImage()), View},
        {"Edit", {I(menus_.mnuMain_View_Viewer), I(menus_.popBrowser_Viewer)}, {B(bars_.btnEditor)}, 0, RUN(OpenImageEditor()), Edit},
        // The File menu's "Edit..." goes with the View button.
        {"Edit from the File menu", {I(menus_.mnuMain_File_Edit)}, {}, 0, RUN(OpenImageEditor()), View},
        {"Slide show", {I(menus_.mnuMain_View_SlideShow_Default)}, {}, 0, RUN(StartSlideShow(0)), SlideShow},
        SETTING(1), SETTING(2), SETTING(3), SETTING(4), SETTING(5),
        SETTING(6), SETTING(7), SETTING(8), SETTING(9), SETTING(10),
        {"Slide show of the selection", {I(menus_.popBrowser_StartSlideshow)}, {B(bars_.btnSlideShow)}, 0,
         RUN(StartSlideShow(0, true, false)), SlideShow},
        {"Multi-pane slide show in the stored layout", {}, {}, 0, RUN(StartSlideShowInStoredLayout(true)), Always,
         {ShortCut('M', scCtrl)}},
        {"Slide show in the stored layout", {}, {}, 0, RUN(StartSlideShowInStoredLayout(false)), Always,
         {ShortCut('S', scCtrl)}},
        LAYOUT(0), LAYOUT(1), LAYOUT(2), LAYOUT(3), LAYOUT(4),
        {"Properties", {I(menus_.mnuMain_File_Properties), I(menus_.popBrowser_Properties)}, {B(bars_.btnProperties)}, 0,
         RUN(ShowFileProperties(f.panes_.ListView1->Selected())), Properties},
        {"Folder properties", {I(menus_.mnuMain_Folder_Properties), I(menus_.popDirectory_Properties)}, {}, 0,
         RUN(ShowFolderProperties()), FolderContainer},
        {"Send", {I(menus_.mnuMain_Image_Send), I(menus_.popBrowser_Send)}, {B(bars_.btnSend)}, 0, RUN(SendSelectedByMail()), Send},
        {"Print setup", {I(menus_.mnuMain_File_PrintSetup)}, {}, 0, RUN(PrinterSetup()), Always},
        {"Print", {I(menus_.mnuMain_File_Print), I(menus_.popBrowser_Print)}, {B(bars_.btnPrint)}, ShortCut('P', scCtrl),
         RUN(PrintSelection()), Print},
        {"Set as wallpaper", {I(menus_.mnuMain_Edit_SetWallpaper), I(menus_.popBrowser_SetAsWallpaper)}, {}, 0, RUN(SetAsWallpaper()),
         Edit},
        {"Copy to clipboard", {I(menus_.mnuMain_Image_CopyToClipboard)}, {}, 0, RUN(CopyImageToClipboard()), PreviewImage},
        {"Copy to clipboard from the list", {I(menus_.popBrowser_CopyToClipboard)}, {}, 0, RUN(CopyImageToClipboard()),
         ListSelection},
        // File operations.
        {"Undo", {I(menus_.mnuMain_Edit_Undo)}, {B(bars_.btnUndo)}, ShortCut('Z', scCtrl), RUN(UndoLastOperation()), Undo},
        {"Cut", {I(menus_.mnuMain_Edit_Cut), I(menus_.popBrowser_Cut), I(menus_.popDirectory_Cut)}, {B(bars_.btnCut)}, ShortCut('X', scCtrl),
         RUN(CutCopyCommand(1)), CutCopy},
        {"Copy", {I(menus_.mnuMain_Edit_Copy), I(menus_.popBrowser_Copy), I(menus_.popDirectory_Copy)}, {B(bars_.btnCopy)}, ShortCut('C', scCtrl),
         RUN(CutCopyCommand(2)), CutCopy},
        {"Paste", {I(menus_.mnuMain_Edit_Paste), I(menus_.popBrowser_Paste), I(menus_.popDirectory_Paste)}, {B(bars_.btnPaste)},
         ShortCut('V', scCtrl), RUN(Paste()), Paste},
        {"Copy to a folder", {I(menus_.mnuMain_Image_CopyTo_Select), I(menus_.popBrowser_CopyTo_Select)}, {}, 0,
         RUN(CopyToSelectedDirectory()), Always},
        {"Move to a folder", {I(menus_.mnuMain_Image_MoveTo_Select), I(menus_.popBrowser_MoveTo_Select)}, {}, 0,
         RUN(MoveToSelectedDirectory()), Always},
        // The Delete key goes by the focus: the tree's folder, or the list's selection.
        {"Delete", {I(menus_.mnuMain_Edit_Delete), I(menus_.popBrowser_Delete)}, {B(bars_.btnDelete)}, 0,
         [](TfrmBrowser& f, TCall& c) {
             // A key both runs DeleteKey and leaves the key to the focused control. A click runs
             // DeleteSelectedFiles.
             if (c.key) {
                 c.passKey = true;
                 f.DeleteKey();
             } else {
                 f.DeleteSelectedFiles();
             }
         },
         Delete, {TShortCut(kAny | VK_DELETE)}},
        // F2 too (with any modifiers, as Delete), which renames nothing in the sorter layout.
        {"Rename", {I(menus_.mnuMain_Edit_Rename)}, {B(bars_.btnRename)}, 0,
         [](TfrmBrowser& f, TCall& c) {
             // As Delete: the key goes to RenameKey and on to the focused control, while a click
             // renames the tree's folder or the list's file, depending on the focus.
             if (c.key) {
                 c.passKey = true;
                 f.RenameKey();
             } else {
                 f.RenameCommand();
             }
         },
         Rename, {TShortCut(kAny | VK_F2)}},
        {"Rename file", {I(menus_.popBrowser_Rename)}, {}, 0, RUN(RenameSelectedFile()), Rename},
        {"Group rename", {I(menus_.mnuMain_Edit_GroupRename)}, {}, 0, RUN(GroupRename()), Send},
        {"Group keyword assign", {I(menus_.mnuMain_Edit_GroupKeyword)}, {}, 0, RUN(ShowGroupKeywordAssign()), GroupKeyword},
        {"New folder", {I(menus_.mnuMain_Folder_New), I(menus_.popDirectory_NewFolder), I(menus_.popBrowser_NewFolder)}, {}, 0,
         RUN(NewFolder()), Always},
        {"Delete folder", {I(menus_.mnuMain_Folder_Delete), I(menus_.popDirectory_DeleteFolder)}, {}, 0, RUN(DeleteSelectedFolder()),
         FolderDelete},
        {"Rename folder", {I(menus_.mnuMain_Folder_Rename), I(menus_.popDirectory_RenameFolder)}, {}, 0, RUN(EditFolderName()),
         FolderRename},
        {"Copy after a drop on the tree", {I(menus_.popFileOp_Copy)}, {}, 0, RUN(popFileOp_CopyClick()), Always},
        {"Move after a drop on the tree", {I(menus_.popFileOp_Move)}, {}, 0, RUN(popFileOp_MoveClick()), Always},
        {"No transfer after a drop on the tree", {I(menus_.popFileOp_Cancel)}, {}, 0, NOTHING, Always},
        {"Copy after a drop on the list", {I(menus_.popListViewDrop_Copy)}, {}, 0, RUN(popListViewDrop_CopyClick()), Always},
        {"Move after a drop on the list", {I(menus_.popListViewDrop_Move)}, {}, 0, RUN(popListViewDrop_MoveClick()), Always},
        {"No transfer after a drop on the list", {I(menus_.popListViewDrop_Cancel)}, {}, 0, NOTHING, Always},
        // Favourites.
        {"Bind a favourite button", {I(menus_.popFavorites_SelectDirectory)}, {}, 0, RUN(popFavorites_SelectDirectoryClick()),
         Always},
        {"Add to favourites", {I(menus_.popDirectory_AddToFavorites)}, {}, 0, RUN(AddToFavoritesClick()), FolderDelete},
        // Selection.
        {"Select all", {I(menus_.mnuMain_Edit_SelectAll)}, {}, ShortCut('A', scCtrl), RUN(SelectAllFiles()), Always},
        {"Select all from the list", {I(menus_.popBrowser_SelectAll)}, {}, 0, RUN(PopupSelectAll()), Always},
        {"Deselect all", {I(menus_.mnuMain_Edit_DeselectAll)}, {}, 0, RUN(DeselectAllFiles()), Always},
        // Browsing: the preview pane, the sorter layout and its paging, the preview's zoom, style
        // and quality, the list's view styles and the folder tree.
        {"Preview pane", {I(menus_.mnuMain_File_DisplayPreview), I(menus_.popViews_ShowPreview)}, {B(bars_.btnPreview)}, 0,
         PRESS(bars_.btnPreview, PreviewButtonClick()), Always},
        {"Sorter", {I(menus_.mnuMain_Image_Sorter), I(menus_.popBrowser_Sorter)}, {B(bars_.btnSorter)}, 0, PRESS(bars_.btnSorter, SorterButtonClick()),
         Always},
        {"First image", {}, {B(bars_.btnFirst)}, 0, PAGE(bars_.btnFirst, SelectFirstImage()), Always, {TShortCut(kAny | VK_HOME)}},
        {"Previous image", {}, {B(bars_.btnPrevious)}, 0, PAGE(bars_.btnPrevious, SelectPreviousImage()), Always, {TShortCut(kAny | VK_PRIOR)}},
        {"Next image", {}, {B(bars_.btnNext)}, 0, PAGE(bars_.btnNext, SelectNextImage()), Always, {TShortCut(kAny | VK_NEXT)}},
        {"Last image", {}, {B(bars_.btnLast)}, 0, PAGE(bars_.btnLast, SelectLastImage()), Always, {TShortCut(kAny | VK_END)}},
        ZOOM(0, 25), ZOOM(1, 50), ZOOM(2, 75), ZOOM(3, 100), ZOOM(4, 125), ZOOM(5, 150), ZOOM(6, 175), ZOOM(7, 200),
        // The keypad's plus and minus: 0.1 with no modifier, 0.01 with Ctrl, 0.002 with Shift.
        {"Zoom in", {}, {}, 0, [](TfrmBrowser& f, TCall& c) { f.ZoomKey(1, c.shift); }, Always,
         {TShortCut(kAny | VK_ADD)}},
        {"Zoom out", {}, {}, 0, [](TfrmBrowser& f, TCall& c) { f.ZoomKey(-1, c.shift); }, Always,
         {TShortCut(kAny | VK_SUBTRACT)}},
        STYLE(0, "Original size", ShortCut('N', scCtrl)),
        STYLE(1, "Enlarge to fit", ShortCut('E', scCtrl)),
        STYLE(2, "Shrink to fit", ShortCut('H', scCtrl)),
        STYLE(3, "Best fit", ShortCut('T', scCtrl)),
        STYLE(4, "Fill", ShortCut('L', scCtrl)),
        QUALITY(0, "Low quality"), QUALITY(1, "Medium quality"), QUALITY(2, "High quality"),
        // Large Icons reloads the folder, and from the menus also the list; Thumbnails sorts again.
        {"Large icons", {I(menus_.mnuMain_FileList_LargeIcons), I(menus_.popBrowser_FileList_LargeIcons)}, {}, 0,
         [](TfrmBrowser& f, TCall&) {
             // Style 0 is set before the folder and the list are loaded again, so both are read in
             // the new style.
             f.SetListViewStyle(0);
             f.RefreshSelectedFolder();
             f.RefreshFileList();
         },
         Always},
        {"Large icons from the views button", {I(menus_.popViews_LargeIcons)}, {}, 0,
         [](TfrmBrowser& f, TCall&) {
             // From the views button the list itself is not refreshed, unlike the menus' Large
             // Icons.
             f.SetListViewStyle(0);
             f.RefreshSelectedFolder();
         },
         Always},
        {"Small icons", {I(menus_.mnuMain_FileList_SmallIcons), I(menus_.popBrowser_FileList_SmallIcons), I(menus_.popViews_SmallIcons)}, {}, 0,
         RUN(SetListViewStyle(1)), Always},
        {"List", {I(menus_.mnuMain_FileList_List), I(menus_.popBrowser_FileList_List), I(menus_.popViews_List)}, {}, 0, RUN(SetListViewStyle(2)),
         Always},
        {"Details", {I(menus_.mnuMain_FileList_Details), I(menus_.popBrowser_FileList_Details), I(menus_.popViews_Details)}, {}, 0,
         RUN(SetListViewStyle(3)), Always},
        {"Thumbnails", {I(menus_.mnuMain_FileList_Thumbnails), I(menus_.popBrowser_FileList_Thumbnails), I(menus_.popViews_Thumbnails)}, {}, 0,
         [](TfrmBrowser& f, TCall&) {
             // The style is set first, then UpdateItemList runs over the items in the new style.
             f.SetListViewStyle(4);
             f.panes_.ListView1->UpdateItemList();
         },
         Always},
        {"Next view style", {}, {B(bars_.tbViews)}, 0,
         RUN(SetListViewStyle(browse::NextViewStyle(Preferences->Browser().ListviewView()))), Always},
        {"Expand folder", {I(menus_.mnuMain_Folder_Expand), I(menus_.popDirectory_Expand)}, {}, 0, RUN(ExpandSelectedFolder()), Always},
        {"Collapse folder", {I(menus_.mnuMain_Folder_Collapse), I(menus_.popDirectory_Collapse)}, {}, 0, RUN(CollapseSelectedFolder()),
         Always},
        {"Collapse all folders", {I(menus_.mnuMain_Folder_CollapseAll), I(menus_.popDirectory_CollapseAll)}, {}, 0,
         RUN(CollapseAllFolders()), Always},
        {"Refresh", {I(menus_.mnuMain_Folder_Refresh)}, {}, ShortCut(VK_F5),
         [](TfrmBrowser& f, TCall&) {
             RekeyFolderFromBytes(f.SelectedFolderItem());  // the pictures are read again, not trusted
             f.RefreshSelectedFolder();
             f.RefreshFileList();
         },
         Always},
        // Finding.
        {"Find by name", {I(menus_.mnuMain_Find_ByName), I(menus_.popFind_ByName)}, {}, ShortCut('F', scCtrl), RUN(FindByName()), Always},
        {"Find by keyword", {I(menus_.mnuMain_Find_ByKeyword), I(menus_.popFind_ByKeyword)}, {}, 0, RUN(FindByKeywords()), Always},
        {"Find by description", {I(menus_.mnuMain_Find_ByDescription), I(menus_.popFind_ByDescription)}, {}, 0,
         RUN(FindByDescription()), Always},
        {"Find next", {I(menus_.mnuMain_Find_Next)}, {}, ShortCut(VK_F3), RUN(FindNext()), Always},
        // Sorting and the type filter.
        {"Arrange by name", {I(menus_.mnuMain_Arrange_By[0])}, {}, 0, RUN(ArrangeByName()), Always},
        {"Arrange by size", {I(menus_.mnuMain_Arrange_By[1])}, {}, 0, RUN(ArrangeBySize()), Always},
        {"Arrange by type", {I(menus_.mnuMain_Arrange_By[2])}, {}, 0, RUN(ArrangeByType()), Always},
        {"Arrange by date", {I(menus_.mnuMain_Arrange_By[3])}, {}, 0, RUN(ArrangeByDate()), Always},
        {"Arrange by dimensions", {I(menus_.mnuMain_Arrange_By[4])}, {}, 0, RUN(ArrangeByDimensions()), Always},
        {"Arrange by bit depth", {I(menus_.mnuMain_Arrange_By[5])}, {}, 0, RUN(ArrangeByBitDepth()), Always},
        {"Arrange by description", {I(menus_.mnuMain_Arrange_By[6])}, {}, 0, RUN(ArrangeByDescription()), Always},
        {"Arrange by keyword", {I(menus_.mnuMain_Arrange_By[7])}, {}, 0, RUN(ArrangeByKeyword()), Always},
        {"Sort forward", {I(menus_.mnuMain_Arrange_Forward)}, {}, 0, RUN(SetSortForward(true)), Always},
        {"Sort backward", {I(menus_.mnuMain_Arrange_Backward)}, {}, 0, RUN(SetSortForward(false)), Always},
        TYPE(0), TYPE(1), TYPE(2), TYPE(3), TYPE(4), TYPE(5), TYPE(6), TYPE(7),
        TYPE(8), TYPE(9), TYPE(10), TYPE(11), TYPE(12), TYPE(13), TYPE(14),
        // The hidden test menu.
        {"Test notice", {I(menus_.Dont1)}, {}, 0, NOTHING, Always},
        {"Test read of the column order", {I(menus_.Read1)}, {}, 0, RUN(ReadColumnOrder()), Always},
        {"Test write of the column order", {I(menus_.Write1)}, {}, 0, RUN(WriteColumnOrder()), Always},
        {"Test exception", {I(menus_.TestException1)}, {}, 0,
         RUN_FREE(HandleAppException("Global", "It went boom!", "Exception type")), Always},
        {"Test cut", {I(menus_.Cut1)}, {}, 0, RUN(Cut1Click()), Delete},
        {"Test copy", {I(menus_.Copy1)}, {}, 0, RUN(Copy1Click()), Delete},
        {"Test paste", {I(menus_.Paste1)}, {}, 0, NOTHING, CutCopyPending},
        {"Test look at the cut/copy state", {I(menus_.Lookatstate1)}, {}, 0, RUN(ShowCutCopyState()), Always},
        {"Test load of an improperly closed drive", {I(menus_.LoadStealth1)}, {}, 0, RUN(LoadStealth1Click()), Always},
        {"Test load of an old drive", {I(menus_.LoadStealthOldVersion1)}, {}, 0, RUN(LoadStealthOldVersion1Click()), Always},
        {"Test load of a corrupt drive", {I(menus_.LoadStealthCorrupt1)}, {}, 0, RUN(LoadStealthCorrupt1Click()), Always},
        {"Test edit of a drive", {I(menus_.EditStealth1)}, {}, 0, RUN(EditStealth1Click()), Always},
        // Help.
        {"Tip of the day", {I(menus_.mnuMain_Help_TipOfTheDay), I(menus_.popHelp_TipOfTheDay)}, {}, 0, RUN_FREE(ShowTipOfTheDay()), Always},
        {"Contents and index", {I(menus_.mnuMain_Help_Contents), I(menus_.popHelp_Contents)}, {B(bars_.btnContentsAndIndex)}, ShortCut(VK_F1),
         RUN_FREE(HelpContentsAndIndex()), Always},
        {"Getting started", {I(menus_.mnuMain_Help_GettingStarted), I(menus_.popHelp_GettingStarted)}, {}, 0,
         RUN_FREE(HelpGettingStarted()), Always},
        {"Keyboard shortcuts", {I(menus_.keyboardShortcuts2), I(menus_.KeyboardShortcuts1)}, {}, 0, RUN_FREE(HelpKeyboardShortcuts()),
         Always},
        {"What is", {I(menus_.mnuMain_Help_WhatIs), I(menus_.popHelp_WhatIs)}, {}, 0, RUN_FREE(HelpWhatIs()), Always},
        {"Support", {I(menus_.mnuMain_Help_Support), I(menus_.popHelp_Support)}, {}, 0, RUN_FREE(HelpSupport()), Always},
        {"Home page", {I(menus_.mnuMain_Help_Homepage)}, {B(bars_.btnHomepage)}, 0, RUN_FREE(OpenWebPage(kHomePage)), Always},
        {"About", {I(menus_.mnuMain_Help_About)}, {}, 0, RUN_FREE(ShowAboutBox()), Always},
        {"What's new", {I(menus_.mnuMain_Help_WhatsNew)}, {}, 0, RUN(ShowWhatsNew()), Always},
    };
    // The rows' order is the order of Commands() and of the keyboard-shortcuts page.
    return rows;
}

// Followers are enabled by UpdateCommandStates after the rows, with no button of their own to hold
// the rule.
const std::vector<TBrowserCommandTable::TFollower>& TBrowserCommandTable::Followers() {
    using enum browse::TEnableRule;
    static const std::vector<TFollower> followers = {
        // Copy To and Move To go with Properties in the Image menu and with Delete in the list's
        // pop-up. Their sub-menus list the favourite folders.
        {I(menus_.mnuMain_Image_CopyTo), Properties},
        {I(menus_.mnuMain_Image_MoveTo), Properties},
        {I(menus_.popBrowser_CopyTo), Delete},
        {I(menus_.popBrowser_MoveTo), Delete},
        {I(menus_.mnuMain_Image_CopyToSep), PreviewImage},
        {I(menus_.popBrowser_ClipboardSep), ListSelection},
        {I(menus_.mnuMain_View_SlideShow), SlideShow},
        {I(menus_.mnuMain_File_UnMount), MountedDrives},
    };
    return followers;
}

#undef I
#undef B
#undef RUN
#undef RUN_FREE
#undef NOTHING
#undef PRESS
#undef PAGE
#undef SETTING
#undef LAYOUT
#undef ZOOM
#undef STYLE
#undef QUALITY
#undef SHOW
#undef TYPE

// All items and buttons of a row share one event that carries only the row's index. Every click
// therefore goes through RunCommand, with its filter and the batch check, and the handler sees
// which control was clicked through call.sender.
void TfrmBrowser::WireCommands() {
    const std::vector<TBrowserCommandTable::TRow>& rows = TBrowserCommandTable::Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        const TBrowserCommandTable::TRow& row = rows[r];
        // The index is captured by value, so each event keeps its own row after the loop.
        TNotifyEvent run = [this, r](TObject* sender) {
            TCommandCall call;
            call.sender = sender;
            RunCommand(r, call);
        };
        for (TBrowserCommandTable::TItemRef item : row.items) item(*this)->OnClick = run;
        for (TBrowserCommandTable::TButtonRef button : row.buttons) button(*this)->OnClick = run;
        // Only the first item shows the key. A row with a key but no items, such as Exit without
        // its menu, would get no menu key.
        if (row.shortCut && !row.items.empty()) SetMenuItemShortCut(row.items.front()(*this), row.shortCut);
    }
}

// at() throws on an index past the table, where operator[] would not check it.
void TfrmBrowser::RunCommand(size_t row, TCommandCall& call) {
    const TBrowserCommandTable::TRow& r = TBrowserCommandTable::Rows().at(row);
    // When a filter is set, a command whose name it rejects does nothing. For a key, call.passKey
    // stays false, so FormKeyDown still swallows the key.
    if (commandFilter_ && !commandFilter_(r.name)) return;
    // A running batch disables this window only: a toolbar floating beside it and the tray
    // icon's menu still take clicks. Those wait for nothing and do nothing (the batch's lists and
    // the Undo record are in use); only hiding and showing the windows go on.
    if (FileOperationRunning() && std::string_view(r.name) != "Boss key" && std::string_view(r.name) != "Restore from the boss key")
        return;
    // Runs the handler with the call, which the handler may change (passKey) for FormKeyDown to
    // read.
    r.handler(*this, call);
}

// The keys the window sees before its controls: a key of a row runs that row's command, which
// may leave the key to the focused control.
void TfrmBrowser::FormKeyDown(WORD& key, TShiftState shift) {
    // The rows are scanned in order and the first matching key wins: its command runs and the
    // search ends, even when that command passes the key on.
    const TShortCut mods = ModifierBits(shift);
    const std::vector<TBrowserCommandTable::TRow>& rows = TBrowserCommandTable::Rows();
    for (size_t r = 0; r < rows.size(); ++r)
        for (TShortCut k : rows[r].keys) {
            const bool any = (k & kAnyModifiers) != 0;
            // The low byte is the virtual key. Without kAny the modifiers must be equal:
            // Ctrl+Space matches only Ctrl, and a plain VK_SPACE only no modifier. With kAny, kAny
            // | VK_DELETE matches Delete with Shift, Ctrl or Alt held.
            if ((k & 0xFF) != (key & 0xFF) || (!any && (k & (scShift | scCtrl | scAlt)) != mods)) continue;
            TCommandCall call;
            call.key = key;
            // The shift state is cut to the three modifiers, so a handler can test c.shift == 0,
            // as the boss key does, whatever mouse buttons are down.
            call.shift = shift & (ssShift | ssAlt | ssCtrl);
            RunCommand(r, call);
            // Unless the command passed it on, the key is cleared so the focused control never
            // sees it.
            if (!call.passKey) key = 0;
            return;
        }
}

// Two modes. With a selection summary only buttons change; without one the menus' items and the
// followers are worked out.
void TfrmBrowser::UpdateCommandStates(const browse::TSelectionSummary* selection) {
    using browse::TEnableRule;
    const std::vector<TBrowserCommandTable::TRow>& rows = TBrowserCommandTable::Rows();
    // A change of the selection: the buttons it enables. The items follow when a menu opens.
    if (selection) {
        // EnabledFor gives no value for a rule the selection does not decide, and those buttons
        // are left as they are.
        for (const TBrowserCommandTable::TRow& row : rows)
            if (const std::optional<bool> on = browse::EnabledFor(row.rule, *selection))
                for (TBrowserCommandTable::TButtonRef button : row.buttons) button(*this)->SetEnabled(*on);
        return;
    }

    // Each rule once: a button holds the first ones, the rest are worked out now.
    std::array<std::optional<bool>, browse::kEnableRuleCount> state{};
    auto set = [&](TEnableRule rule, std::optional<bool> on) { state[static_cast<size_t>(rule)] = on; };
    // For a rule a button holds, the first row with a button fills the slot from that button.
    // Later rows with the same rule do not overwrite it.
    for (const TBrowserCommandTable::TRow& row : rows)
        if (browse::HeldByButton(row.rule) && !row.buttons.empty() && !state[static_cast<size_t>(row.rule)])
            set(row.rule, row.buttons.front()(*this)->Enabled());
    set(TEnableRule::PreviewImage, panes_.KVPreview1->Image() != nullptr);
    set(TEnableRule::GroupKeyword, GroupKeywordAllowed());
    // Also read below: an empty selection changes what the list's pop-up may enable.
    const bool anySelected = panes_.ListView1->SelCount() > 0;
    set(TEnableRule::ListSelection, anySelected);
    set(TEnableRule::MountedDrives, menus_.mnuMain_File_UnMount->Count() > 0);
    // With no selected folder the three folder rules stay empty, so their items keep their state.
    TTreeNode* node = panes_.TreeView1->Selected();
    if (node) {
        const bool root = !node->Parent();
        set(TEnableRule::FolderDelete, FolderHas(node, fscDelete));
        set(TEnableRule::FolderRename, !root && FolderHas(node, fscRename));
        set(TEnableRule::FolderContainer, root && FolderHas(node, fscContainer));
    }
    set(TEnableRule::CutCopyPending, cutCopyAction_ != 0);

    // The list's pop-up with nothing selected turns the selection's commands off and leaves the
    // rest; the tree's pop-up without a folder changes nothing.
    auto within = [](TMenuItem* item, TPopupMenu* menu) {
        // An item is inside a pop-up when its chain of parents reaches that pop-up's root item.
        for (TMenuItem* p = item; p; p = p->Parent())
            if (p == menu->Items()) return true;
        return false;
    };
    auto apply = [&](TMenuItem* item, TEnableRule rule, TToolbarButton* own) {
        // Always items are never enabled or disabled here.
        if (rule == TEnableRule::Always) return;
        // A row with its own button follows that button, not the first button with the same rule.
        std::optional<bool> on = own && browse::HeldByButton(rule) ? std::optional<bool>(own->Enabled())
                                                                     : state[static_cast<size_t>(rule)];
        // In the list's pop-up with nothing selected, rules that come from the selection turn
        // their items off. Every other rule there is left unchanged.
        if (!anySelected && within(item, menus_.popBrowser)) on = browse::FromSelection(rule) ? std::optional<bool>(false) : std::nullopt;
        // In the tree's pop-up with no folder selected, nothing changes.
        if (!node && within(item, menus_.popDirectory)) on = std::nullopt;
        if (on) item->SetEnabled(*on);
    };
    for (const TBrowserCommandTable::TRow& row : rows) {
        TToolbarButton* own = row.buttons.empty() ? nullptr : row.buttons.front()(*this);
        for (TBrowserCommandTable::TItemRef item : row.items) apply(item(*this), row.rule, own);
    }
    // Followers have no button, so they always take the rule's worked-out state.
    for (const TBrowserCommandTable::TFollower& follower : TBrowserCommandTable::Followers())
        apply(follower.item(*this), follower.rule, nullptr);
}

// The table resolved against this window, one entry per row in the table's order.
std::vector<TfrmBrowser::TCommandInfo> TfrmBrowser::Commands() {
    std::vector<TCommandInfo> commands;
    for (const TBrowserCommandTable::TRow& row : TBrowserCommandTable::Rows()) {
        TCommandInfo info;
        info.name = row.name;
        for (TBrowserCommandTable::TItemRef item : row.items) info.items.push_back(item(*this));
        for (TBrowserCommandTable::TButtonRef button : row.buttons) info.buttons.push_back(button(*this));
        info.shortCut = row.shortCut;
        // The keys keep the kAny bit as stored, unlike BrowserCommandKeys.
        info.keys.assign(row.keys.begin(), row.keys.end());
        info.rule = row.rule;
        commands.push_back(std::move(info));
    }
    return commands;
}

// The followers resolved against this window, in the table's order.
std::vector<std::pair<TMenuItem*, browse::TEnableRule>> TfrmBrowser::CommandFollowers() {
    std::vector<std::pair<TMenuItem*, browse::TEnableRule>> followers;
    for (const TBrowserCommandTable::TFollower& f : TBrowserCommandTable::Followers())
        followers.emplace_back(f.item(*this), f.rule);
    return followers;
}

// Calls no item or button reference, so it needs no window. Rows with neither a menu key nor read
// keys are left out.
std::vector<TBrowserCommandKeys> BrowserCommandKeys() {
    std::vector<TBrowserCommandKeys> commands;
    for (const TBrowserCommandTable::TRow& row : TBrowserCommandTable::Rows()) {
        TBrowserCommandKeys command{row.name, {}};
        if (row.shortCut) command.keys.push_back({row.shortCut, false});
        for (TShortCut key : row.keys)
            command.keys.push_back({TShortCut(key & ~TBrowserCommandTable::kAny), (key & TBrowserCommandTable::kAny) != 0});
        if (!command.keys.empty()) commands.push_back(std::move(command));
    }
    return commands;
}

// ---- commands of the window itself -----------------------------------------------------------

void TfrmBrowser::BossKey() { HideAllWindows(); }

// Action 1 is Cut and 2 is Copy, as the Cut and Copy rows pass them. With the tree focused the
// tree's folder is added; otherwise the list's selected items are.
void TfrmBrowser::CutCopyCommand(uint8_t action) {
    if (panes_.TreeView1->Focused())
        AddTreeFolderToCutCopy(action);
    else
        AddSelectedItemsToCutCopy(action);
}

// The focus decides the target: the tree's folder label, or the list's selected file.
void TfrmBrowser::RenameCommand() {
    if (panes_.TreeView1->Focused())
        EditFolderName();
    else
        RenameSelectedFile();
}

void TfrmBrowser::CompactDatabase() {
    // The cache files that no record uses and that hold nothing the user entered go.
    if (TMetaManager* manager = MetaManager()) manager->CleanUp();
}

// Shown in the status bar, so a command not built yet visibly does something.
void TfrmBrowser::NotYetImplemented() { ShowStatusMessage("{Not Yet Implemented}"); }

void TfrmBrowser::DeselectAllFiles() {
    // Item updates are held while the guard lives. The walk asks for the next selected item after
    // the one just cleared.
    TListUpdateGuard guard(panes_.ListView1->Items());
    for (TListItem* item = panes_.ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
         item = panes_.ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected)))
        item->SetSelected(false);
}

// Pending messages are handled, then a left click at the list's corner is posted. Messages are
// handled once more, so the click has reached the list before SelectAllFiles runs.
void TfrmBrowser::PopupSelectAll() {
    Application->ProcessMessages();
    PostMessageW(panes_.ListView1->Handle(), WM_LBUTTONDOWN, 0, 0);
    PostMessageW(panes_.ListView1->Handle(), WM_LBUTTONUP, 0, 0);
    Application->ProcessMessages();
    SelectAllFiles();
}

void TfrmBrowser::StartSlideShowWithLayout(int layout) {
    // The layout is written into slide-show set 0 before set 0 starts, so the show uses it.
    Preferences->SlideShowSet(0).SetPaneLayout(uint8_t(layout));
    StartSlideShow(0, true, false);
}

void TfrmBrowser::ShowCutCopyState() {
    static const char* const kActions[] = {"None \r", "Cut \r", "Copy \r"};
    // Index 0 is none, 1 cut and 2 copy, as CutCopyCommand passes them. Any value above 2 is shown
    // as none.
    std::string text = kActions[cutCopyAction_ <= 2 ? cutCopyAction_ : 0];
    // One line per path held in the cut/copy list, after the line naming the action.
    for (int i = 0; i < cutCopyList_->Count(); ++i) text += (*cutCopyList_)[i] + "\r\n";
    ShowMessageBeep(text);
}
