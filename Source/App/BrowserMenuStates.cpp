// The main window's menus on opening: the command table enables the items (UpdateCommandStates),
// these tick them and fill the lists of favourite folders.
#include <windows.h>
#include <commctrl.h>

#include "App/Browser.h"
#include "App/ErrorHandler.h"
#include "App/SettingRoutines.h"
#include "Components/TBButton.h"
#include "Components/TBDock.h"
#include "Components/TBToolbar.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/KVStatusBar.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/Dialogs.h"
#include "Platform/Dragging.h"
#include "Platform/MenuShortCuts.h"
#include "Platform/SysUtils.h"

// ---- menus on opening --------------------------------------------------------------------

void TfrmBrowser::FileMenuPopup() {
    // The command table sets the enabled states first; only the ticks are set here, from the
    // toolbar captions and the preview pane's visibility.
    UpdateCommandStates();
    menus_.mnuMain_File_TextLabels->SetChecked(ToolbarCaptionsShown());
    menus_.mnuMain_File_DisplayPreview->SetChecked(panes_.KVPreview1->Visible());
}

void TfrmBrowser::ImageMenuPopup() {
    UpdateCommandStates();
    menus_.mnuMain_Image_Sorter->SetChecked(bars_.btnSorter->Down());
    // The favourite folder lists are built only when Copy To is enabled, and Move To is filled in
    // the same call.
    if (menus_.mnuMain_Image_CopyTo->Enabled()) BuildFavoriteMenus(menus_.mnuMain_Image_CopyTo, menus_.mnuMain_Image_MoveTo);
}

bool TfrmBrowser::GroupKeywordAllowed() {
    // Grouping keywords is refused while any metadata request is out or nothing is selected.
    if (metadataRequestIssued_ || panes_.ListView1->SelCount() < 1) return false;
    for (TListItem* item = panes_.ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
         item = panes_.ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected))) {
        IFSItem* fs = ListItemFS(item);
        // The first selected item without a file system item, or without the 0x200 capability bit,
        // refuses the whole selection.
        if (!fs || !(fs->GetCapabilities(0x200) & 0x200)) return false;
    }
    return true;
}

void TfrmBrowser::SlideShowMenuPopup() {
    // Ten custom slide show settings are numbered 1 to 10 in the preferences and 0 to 9 in the
    // menu, so setting 3 captions item 2. A setting with an empty title leaves its item's caption
    // as it was.
    for (int i = 0; i < 10; ++i) {
        const std::string& title = Preferences->SlideShowSet(i + 1).Title();
        if (!title.empty()) menus_.mnuMain_View_SlideShow_Custom_Setting[i]->SetCaption(title);
    }
}

void TfrmBrowser::BrowserPopup() {
    UpdateCommandStates();
    // With nothing selected the items keep only what the command table gave them. While the sorter
    // button is down, Sorter is ticked and the file list item and its separator are hidden.
    if (panes_.ListView1->SelCount() > 0) {
        menus_.popBrowser_Sorter->SetChecked(bars_.btnSorter->Down());
        menus_.popBrowser_FileList->SetVisible(!bars_.btnSorter->Down());
        menus_.popBrowser_NewFolderSep->SetVisible(!bars_.btnSorter->Down());
        if (menus_.popBrowser_CopyTo->Enabled()) BuildFavoriteMenus(menus_.popBrowser_CopyTo, menus_.popBrowser_MoveTo);
    }
    // A drag the press may have begun in the list ends without a drop (nothing when none runs).
    EndDrag(false);
}

void TfrmBrowser::HelpMenuPopup() {
    TBitmap picture;
    // A resource that cannot be loaded throws; the menu then opens without the picture instead of
    // failing.
    try {
        picture.LoadFromResourceName(BrowserResourceModule(), "MENUICON");
    } catch (...) {
        return;  // the item goes without its picture
    }
    menus_.mnuMain_Help_About->SetBitmap(picture);
}

void TfrmBrowser::HelpPopupPopup() { menus_.popHelp_WhatIs->SetCaption("&What Is Glimmora..."); }

void TfrmBrowser::TrayMenuPopup() {
    // Restore shows only while the window is hidden in the tray; the separator is always hidden.
    menus_.popTray_Restore->SetVisible(TrayHidden());
    menus_.popTray_Sep->SetVisible(false);
}

// ---- selection ---------------------------------------------------------------------------

void TfrmBrowser::SelectAllFiles() {
    TListUpdateGuard guard(panes_.ListView1->Items());
    // Searching with no state bits matches every item, so each item in the list is selected.
    for (TListItem* item = panes_.ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, 0); item; item = panes_.ListView1->GetNextItem(item, TSearchDirection::sdAll, 0))
        item->SetSelected(true);
}
