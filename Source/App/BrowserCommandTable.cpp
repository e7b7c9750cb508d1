// The main window's commands as one table: for each command the menu and pop-up items and the
// toolbar buttons that run it, its key, its handler, and the rule by which the selection enables
// its buttons (the menus copy the buttons' states when they open, BrowserMenuStates.cpp).
// The preview's zoom, style and quality items, the view styles, the folder tree's commands and
// the Show items are browsing's and are wired with it.
#include "App/Browser.h"

#include <windows.h>

#include "App/AppRoutines.h"
#include "App/BossKey.h"
#include "App/HelpService.h"
#include "App/PrefsDialog.h"
#include "App/dlgAbout.h"
#include "App/dlgTipOfTheDay.h"
#include "App/BrowserSort.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/MetaManager.h"
#include "Engine/Preferences.h"
#include "Platform/Application.h"
#include "Platform/MenuShortCuts.h"

struct TBrowserCommandTable {
    using TItemRef = TMenuItem* (*)(TfrmBrowser&);
    using TButtonRef = TToolbarButton* (*)(TfrmBrowser&);
    using THandler = void (*)(TfrmBrowser&, TObject* sender);

    struct TRow {
        const char* name;
        std::vector<TItemRef> items;
        std::vector<TButtonRef> buttons;
        TShortCut shortCut;
        THandler handler;
        browse::TEnableRule rule;
    };

    static const std::vector<TRow>& Rows();
};

#define I(member) [](TfrmBrowser& f) { return f.member; }
#define B(member) [](TfrmBrowser& f) { return f.member; }
#define RUN(call) [](TfrmBrowser& f, TObject*) { f.call; }
#define RUN_FREE(call) [](TfrmBrowser&, TObject*) { call; }
#define SETTING(n) \
    {"Slide show with setting " #n, {I(mnuMain_View_SlideShow_Custom_Setting[n - 1])}, {}, ShortCut('0' + (n) % 10, scCtrl), RUN(StartSlideShow(n)), Always}
#define LAYOUT(n) {"Slide show with layout " #n, {I(popLayout_Item[n])}, {}, 0, RUN(StartSlideShowWithLayout(n)), Always}

const std::vector<TBrowserCommandTable::TRow>& TBrowserCommandTable::Rows() {
    using enum browse::TEnableRule;
    static const std::vector<TRow> rows = {
        // The frame.
        {"Exit", {I(mnuMain_File_Exit), I(popTray_Exit)}, {}, ShortCut('X', scAlt), RUN(Close()), Always},
        {"Preferences", {I(mnuMain_File_Preferences)}, {B(btnPreferences)}, 0, RUN_FREE(ShowPreferencesDialog(1)), Always},
        {"Boss key", {I(mnuMain_File_Boss)}, {}, ShortCut(VK_F12), RUN(BossKey()), Always},
        {"Restore from the boss key", {I(popTray_Restore)}, {}, 0, RUN_FREE(RestoreAllWindows()), Always},
        {"Empty recycle bin", {I(mnuMain_File_EmptyRecycleBin)}, {B(btnEmptyTrashcan)}, 0, RUN(EmptyRecycleBin()), Always},
        {"Compact database", {I(mnuMain_File_CompactDatabase)}, {}, 0, RUN(CompactDatabase()), Always},
        {"View last status message", {I(mnuMain_Show_ViewLastStatus), I(popStatusBar_ViewLastStatus)}, {}, 0,
         RUN(ViewLastStatusMessage()), Always},
        // Stealth drives.
        {"New stealth drive", {I(mnuMain_File_Mount_NewStealth)}, {}, 0, RUN(mnuMain_File_Mount_NewStealthClick()), Always},
        {"Open stealth drive", {I(mnuMain_File_Mount_ExistingStealth)}, {}, 0,
         RUN(mnuMain_File_Mount_ExistingStealthClick()), Always},
        {"Scan stealth drive", {I(mnuMain_File_Scan)}, {}, 0, RUN(mnuMain_File_ScanClick()), Always},
        // Launchers.
        {"View", {I(mnuMain_Image_View), I(popBrowser_ViewImage)}, {B(btnViewer)}, 0, RUN(ViewSelectedImage()), View},
        {"Edit", {I(mnuMain_View_Viewer), I(popBrowser_Viewer), I(mnuMain_File_Edit)}, {B(btnEditor)}, 0,
         RUN(OpenImageEditor()), Edit},
        {"Slide show", {I(mnuMain_View_SlideShow_Default)}, {}, 0, RUN(StartSlideShow(0)), Always},
        SETTING(1), SETTING(2), SETTING(3), SETTING(4), SETTING(5),
        SETTING(6), SETTING(7), SETTING(8), SETTING(9), SETTING(10),
        {"Slide show of the selection", {I(popBrowser_StartSlideshow)}, {B(btnSlideShow)}, 0,
         RUN(StartSlideShow(0, true, false)), Always},
        LAYOUT(0), LAYOUT(1), LAYOUT(2), LAYOUT(3), LAYOUT(4),
        {"Properties", {I(mnuMain_File_Properties), I(popBrowser_Properties)}, {B(btnProperties)}, 0,
         RUN(ShowFileProperties(f.ListView1->Selected())), Properties},
        {"Folder properties", {I(mnuMain_Folder_Properties), I(popDirectory_Properties)}, {}, 0,
         RUN(ShowFolderProperties()), Always},
        {"Send", {I(mnuMain_Image_Send), I(popBrowser_Send)}, {B(btnSend)}, 0, RUN(SendSelectedByMail()), Send},
        {"Print setup", {I(mnuMain_File_PrintSetup)}, {}, 0, RUN(PrinterSetup()), Always},
        {"Print", {I(mnuMain_File_Print), I(popBrowser_Print)}, {B(btnPrint)}, ShortCut('P', scCtrl),
         RUN(PrintSelection()), Print},
        {"Set as wallpaper", {I(mnuMain_Edit_SetWallpaper), I(popBrowser_SetAsWallpaper)}, {}, 0, RUN(SetAsWallpaper()),
         Always},
        {"Copy to clipboard", {I(mnuMain_Image_CopyToClipboard), I(popBrowser_CopyToClipboard)}, {}, 0,
         RUN(CopyImageToClipboard()), Always},
        // File operations.
        {"Undo", {I(mnuMain_Edit_Undo)}, {B(btnUndo)}, ShortCut('Z', scCtrl), RUN(UndoLastOperation()), Always},
        {"Cut", {I(mnuMain_Edit_Cut), I(popBrowser_Cut), I(popDirectory_Cut)}, {B(btnCut)}, ShortCut('X', scCtrl),
         RUN(CutCopyCommand(1)), CutCopy},
        {"Copy", {I(mnuMain_Edit_Copy), I(popBrowser_Copy), I(popDirectory_Copy)}, {B(btnCopy)}, ShortCut('C', scCtrl),
         RUN(CutCopyCommand(2)), CutCopy},
        {"Paste", {I(mnuMain_Edit_Paste), I(popBrowser_Paste), I(popDirectory_Paste)}, {B(btnPaste)},
         ShortCut('V', scCtrl), RUN(Paste()), Always},
        {"Copy to a folder", {I(mnuMain_Image_CopyTo_Select), I(popBrowser_CopyTo_Select)}, {}, 0,
         RUN(CopyToSelectedDirectory()), Always},
        {"Move to a folder", {I(mnuMain_Image_MoveTo_Select), I(popBrowser_MoveTo_Select)}, {}, 0,
         RUN(MoveToSelectedDirectory()), Always},
        {"Delete", {I(mnuMain_Edit_Delete), I(popBrowser_Delete)}, {B(btnDelete)}, 0, RUN(DeleteSelectedFiles()), Delete},
        {"Rename", {I(mnuMain_Edit_Rename)}, {B(btnRename)}, 0, RUN(RenameCommand()), Rename},
        {"Rename file", {I(popBrowser_Rename)}, {}, 0, RUN(RenameSelectedFile()), Always},
        {"Group rename", {I(mnuMain_Edit_GroupRename)}, {}, 0, RUN(GroupRename()), Always},
        {"Group keyword assign", {I(mnuMain_Edit_GroupKeyword)}, {}, 0, RUN(ShowGroupKeywordAssign()), Always},
        {"New folder", {I(mnuMain_Folder_New), I(popDirectory_NewFolder), I(popBrowser_NewFolder)}, {}, 0,
         RUN(NewFolder()), Always},
        {"Delete folder", {I(mnuMain_Folder_Delete), I(popDirectory_DeleteFolder)}, {}, 0, RUN(DeleteSelectedFolder()),
         Always},
        {"Rename folder", {I(mnuMain_Folder_Rename), I(popDirectory_RenameFolder)}, {}, 0, RUN(EditFolderName()), Always},
        {"Copy after a drop on the tree", {I(popFileOp_Copy)}, {}, 0, RUN(popFileOp_CopyClick()), Always},
        {"Move after a drop on the tree", {I(popFileOp_Move)}, {}, 0, RUN(popFileOp_MoveClick()), Always},
        {"Copy after a drop on the list", {I(popListViewDrop_Copy)}, {}, 0, RUN(popListViewDrop_CopyClick()), Always},
        {"Move after a drop on the list", {I(popListViewDrop_Move)}, {}, 0, RUN(popListViewDrop_MoveClick()), Always},
        // Favourites.
        {"Bind a favourite button", {I(popFavorites_SelectDirectory)}, {}, 0, RUN(popFavorites_SelectDirectoryClick()),
         Always},
        {"Add to favourites", {I(popDirectory_AddToFavorites)}, {}, 0, RUN(AddToFavoritesClick()), Always},
        // Selection.
        {"Select all", {I(mnuMain_Edit_SelectAll)}, {}, ShortCut('A', scCtrl), RUN(SelectAllFiles()), Always},
        {"Select all from the list", {I(popBrowser_SelectAll)}, {}, 0, RUN(PopupSelectAll()), Always},
        {"Deselect all", {I(mnuMain_Edit_DeselectAll)}, {}, 0, RUN(DeselectAllFiles()), Always},
        // Finding.
        {"Find by name", {I(mnuMain_Find_ByName), I(popFind_ByName)}, {}, ShortCut('F', scCtrl), RUN(FindByName()), Always},
        {"Find by keyword", {I(mnuMain_Find_ByKeyword), I(popFind_ByKeyword)}, {}, 0, RUN(FindByKeywords()), Always},
        {"Find by description", {I(mnuMain_Find_ByDescription), I(popFind_ByDescription)}, {}, 0,
         RUN(FindByDescription()), Always},
        {"Find next", {I(mnuMain_Find_Next)}, {}, ShortCut(VK_F3), RUN(FindNext()), Always},
        // Sorting.
        {"Arrange by name", {I(mnuMain_Arrange_By[0])}, {}, 0, RUN(ArrangeByName()), Always},
        {"Arrange by size", {I(mnuMain_Arrange_By[1])}, {}, 0, RUN(ArrangeBySize()), Always},
        {"Arrange by type", {I(mnuMain_Arrange_By[2])}, {}, 0, RUN(ArrangeByType()), Always},
        {"Arrange by date", {I(mnuMain_Arrange_By[3])}, {}, 0, RUN(ArrangeByDate()), Always},
        {"Arrange by dimensions", {I(mnuMain_Arrange_By[4])}, {}, 0, RUN(ArrangeByDimensions()), Always},
        {"Arrange by bit depth", {I(mnuMain_Arrange_By[5])}, {}, 0, RUN(ArrangeByBitDepth()), Always},
        {"Arrange by description", {I(mnuMain_Arrange_By[6])}, {}, 0, RUN(ArrangeByDescription()), Always},
        {"Arrange by keyword", {I(mnuMain_Arrange_By[7])}, {}, 0, RUN(ArrangeByKeyword()), Always},
        {"Sort forward", {I(mnuMain_Arrange_Forward)}, {}, 0, RUN(SetSortForward(true)), Always},
        {"Sort backward", {I(mnuMain_Arrange_Backward)}, {}, 0, RUN(SetSortForward(false)), Always},
        // The hidden test menu's commands of the cut/copy list and the stealth drives.
        {"Test cut", {I(Cut1)}, {}, 0, RUN(AddSelectedItemsToCutCopy(1)), Always},
        {"Test copy", {I(Copy1)}, {}, 0, RUN(AddSelectedItemsToCutCopy(2)), Always},
        {"Test load of an improperly closed drive", {I(LoadStealth1)}, {}, 0, RUN(LoadStealth1Click()), Always},
        {"Test load of an old drive", {I(LoadStealthOldVersion1)}, {}, 0, RUN(LoadStealthOldVersion1Click()), Always},
        {"Test load of a corrupt drive", {I(LoadStealthCorrupt1)}, {}, 0, RUN(LoadStealthCorrupt1Click()), Always},
        {"Test edit of a drive", {I(EditStealth1)}, {}, 0, RUN(EditStealth1Click()), Always},
        // Help.
        {"Tip of the day", {I(mnuMain_Help_TipOfTheDay), I(popHelp_TipOfTheDay)}, {}, 0, RUN_FREE(ShowTipOfTheDay()), Always},
        {"Contents and index", {I(mnuMain_Help_Contents), I(popHelp_Contents)}, {B(btnContentsAndIndex)}, ShortCut(VK_F1),
         RUN_FREE(HelpContentsAndIndex()), Always},
        {"Getting started", {I(mnuMain_Help_GettingStarted), I(popHelp_GettingStarted)}, {}, 0,
         RUN_FREE(HelpGettingStarted()), Always},
        {"Keyboard shortcuts", {I(keyboardShortcuts2), I(KeyboardShortcuts1)}, {}, 0, RUN_FREE(HelpKeyboardShortcuts()),
         Always},
        {"What is", {I(mnuMain_Help_WhatIs), I(popHelp_WhatIs)}, {}, 0, RUN_FREE(HelpWhatIs()), Always},
        {"Support", {I(mnuMain_Help_Support), I(popHelp_Support)}, {}, 0, RUN_FREE(HelpSupport()), Always},
        {"Home page", {I(mnuMain_Help_Homepage)}, {B(btnHomepage)}, 0, RUN_FREE(OpenWebPage(kHomePage)), Always},
        {"About", {I(mnuMain_Help_About)}, {}, 0, RUN_FREE(ShowAboutBox()), Always},
        {"What's new", {I(mnuMain_Help_WhatsNew)}, {}, 0, RUN(ShowWhatsNew()), Always},
    };
    return rows;
}

#undef I
#undef B
#undef RUN
#undef RUN_FREE
#undef SETTING
#undef LAYOUT

void TfrmBrowser::WireCommands() {
    for (const TBrowserCommandTable::TRow& row : TBrowserCommandTable::Rows()) {
        const TBrowserCommandTable::THandler handler = row.handler;
        TNotifyEvent run = [this, handler](TObject* sender) { handler(*this, sender); };
        for (TBrowserCommandTable::TItemRef item : row.items) item(*this)->OnClick = run;
        for (TBrowserCommandTable::TButtonRef button : row.buttons) button(*this)->OnClick = run;
        if (row.shortCut && !row.items.empty()) SetMenuItemShortCut(row.items.front()(*this), row.shortCut);
    }
    // Menus that set their items up as they open.
    mnuMain_Arrange->OnClick = [this](TObject*) { ArrangeMenuPopup(); };
}

std::vector<TfrmBrowser::TCommandInfo> TfrmBrowser::Commands() {
    std::vector<TCommandInfo> commands;
    for (const TBrowserCommandTable::TRow& row : TBrowserCommandTable::Rows()) {
        TCommandInfo info;
        info.name = row.name;
        for (TBrowserCommandTable::TItemRef item : row.items) info.items.push_back(item(*this));
        for (TBrowserCommandTable::TButtonRef button : row.buttons) info.buttons.push_back(button(*this));
        info.shortCut = row.shortCut;
        info.rule = row.rule;
        commands.push_back(std::move(info));
    }
    return commands;
}

// ---- commands of the window itself -----------------------------------------------------------

void TfrmBrowser::BossKey() { HideAllWindows(); }

void TfrmBrowser::CutCopyCommand(uint8_t action) {
    if (TreeView1->Focused())
        AddTreeFolderToCutCopy(action);
    else
        AddSelectedItemsToCutCopy(action);
}

void TfrmBrowser::RenameCommand() {
    if (TreeView1->Focused())
        EditFolderName();
    else
        RenameSelectedFile();
}

void TfrmBrowser::CompactDatabase() {
    // The cache files that no record uses and that hold nothing the user entered go.
    if (TMetaManager* manager = MetaManager()) manager->CleanUp();
}

void TfrmBrowser::DeselectAllFiles() {
    TListUpdateGuard guard(ListView1->Items());
    for (TListItem* item = ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
         item = ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected)))
        item->SetSelected(false);
}

void TfrmBrowser::PopupSelectAll() {
    Application->ProcessMessages();
    PostMessageW(ListView1->Handle(), WM_LBUTTONDOWN, 0, 0);
    PostMessageW(ListView1->Handle(), WM_LBUTTONUP, 0, 0);
    Application->ProcessMessages();
    SelectAllFiles();
}

void TfrmBrowser::StartSlideShowWithLayout(int layout) {
    Preferences->SlideShowSet(0).SetPaneLayout(uint8_t(layout));
    StartSlideShow(0, true, false);
}
