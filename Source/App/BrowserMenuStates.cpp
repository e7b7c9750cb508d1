// The main window's menus on opening: each item takes the state of the button it follows.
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
    mnuMain_File_TextLabels->SetChecked(ToolbarCaptionsShown());
    mnuMain_File_Edit->SetEnabled(btnViewer->Enabled());
    mnuMain_File_DisplayPreview->SetChecked(KVPreview1->Visible());
    mnuMain_View_SlideShow->SetEnabled(btnSlideShow->Enabled());
    mnuMain_File_UnMount->SetEnabled(mnuMain_File_UnMount->Count() > 0);
}

void TfrmBrowser::ImageMenuPopup() {
    mnuMain_File_Print->SetEnabled(btnPrint->Enabled());
    mnuMain_Image_Send->SetEnabled(btnSend->Enabled());
    // Copy To and Move To go with Delete, as in the list's pop-up: every item that can be deleted
    // can be moved. Their sub-menus list the favourite folders.
    mnuMain_Image_CopyTo->SetEnabled(btnDelete->Enabled());
    mnuMain_Image_MoveTo->SetEnabled(btnDelete->Enabled());
    if (mnuMain_Image_CopyTo->Enabled()) BuildFavoriteMenus(mnuMain_Image_CopyTo, mnuMain_Image_MoveTo);
    mnuMain_File_Properties->SetEnabled(btnProperties->Enabled());
    mnuMain_Edit_Delete->SetEnabled(btnDelete->Enabled());
    mnuMain_Edit_Rename->SetEnabled(btnRename->Enabled());
    mnuMain_Edit_GroupRename->SetEnabled(btnSend->Enabled());
    mnuMain_Edit_GroupKeyword->SetEnabled(GroupKeywordAllowed());
    mnuMain_View_Viewer->SetEnabled(btnEditor->Enabled());
    mnuMain_Image_View->SetEnabled(btnViewer->Enabled());
    mnuMain_Edit_Undo->SetEnabled(btnUndo->Enabled());
    mnuMain_Image_Sorter->SetChecked(btnSorter->Down());
    mnuMain_Edit_Cut->SetEnabled(btnCut->Enabled());
    mnuMain_Edit_Copy->SetEnabled(btnCopy->Enabled());
    mnuMain_Edit_Paste->SetEnabled(btnPaste->Enabled());
    mnuMain_View_SlideShow_Default->SetEnabled(btnSlideShow->Enabled());
    mnuMain_Edit_SetWallpaper->SetEnabled(btnEditor->Enabled());
    const bool hasImage = KVPreview1->Image() != nullptr;
    mnuMain_Image_CopyToClipboard->SetEnabled(hasImage);
    mnuMain_Image_CopyToSep->SetEnabled(hasImage);
}

bool TfrmBrowser::GroupKeywordAllowed() {
    if (metadataRequestIssued_ || ListView1->SelCount() < 1) return false;
    for (TListItem* item = ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
         item = ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected))) {
        IFSItem* fs = ListItemFS(item);
        if (!fs || !(fs->GetCapabilities(0x200) & 0x200)) return false;
    }
    return true;
}

void TfrmBrowser::SlideShowMenuPopup() {
    for (int i = 0; i < 10; ++i) {
        const std::string& title = Preferences->SlideShowSet(i + 1).Title();
        if (!title.empty()) mnuMain_View_SlideShow_Custom_Setting[i]->SetCaption(title);
    }
}

void TfrmBrowser::BrowserPopup() {
    const bool none = ListView1->SelCount() == 0;
    TMenuItem* itemCommands[] = {popBrowser_ViewImage, popBrowser_Viewer, popBrowser_Print, popBrowser_Properties,
                                 popBrowser_Rename, popBrowser_Delete, popBrowser_Send, popBrowser_CopyTo,
                                 popBrowser_MoveTo, popBrowser_CopyToClipboard, popBrowser_ClipboardSep};
    if (none) {
        for (TMenuItem* item : itemCommands) item->SetEnabled(false);
    } else {
        popBrowser_ViewImage->SetEnabled(btnViewer->Enabled());
        popBrowser_Viewer->SetEnabled(btnEditor->Enabled());
        popBrowser_Print->SetEnabled(btnPrint->Enabled());
        popBrowser_Properties->SetEnabled(btnProperties->Enabled());
        popBrowser_Rename->SetEnabled(btnRename->Enabled());
        popBrowser_Delete->SetEnabled(btnDelete->Enabled());
        popBrowser_Send->SetEnabled(btnSend->Enabled());
        popBrowser_CopyTo->SetEnabled(btnDelete->Enabled());
        popBrowser_MoveTo->SetEnabled(btnDelete->Enabled());
        popBrowser_CopyToClipboard->SetEnabled(true);
        popBrowser_ClipboardSep->SetEnabled(true);
        popBrowser_Cut->SetEnabled(btnCut->Enabled());
        popBrowser_Copy->SetEnabled(btnCopy->Enabled());
        popBrowser_Paste->SetEnabled(btnPaste->Enabled());
        popBrowser_StartSlideshow->SetEnabled(btnSlideShow->Enabled());
        popBrowser_Sorter->SetChecked(btnSorter->Down());
        popBrowser_FileList->SetVisible(!btnSorter->Down());
        popBrowser_NewFolderSep->SetVisible(!btnSorter->Down());
        popBrowser_SetAsWallpaper->SetEnabled(btnEditor->Enabled());
        if (popBrowser_CopyTo->Enabled()) BuildFavoriteMenus(popBrowser_CopyTo, popBrowser_MoveTo);
    }
    // A drag the press may have begun in the list ends without a drop (nothing when none runs).
    EndDrag(false);
}

void TfrmBrowser::HelpMenuPopup() {
    TBitmap picture;
    try {
        picture.LoadFromResourceName(BrowserResourceModule(), "MENUICON");
    } catch (...) {
        return;  // the item goes without its picture
    }
    mnuMain_Help_About->SetBitmap(picture);
}

void TfrmBrowser::HelpPopupPopup() { popHelp_WhatIs->SetCaption("&What Is Glimmora..."); }

void TfrmBrowser::TrayMenuPopup() {
    popTray_Restore->SetVisible(TrayHidden());
    popTray_Sep->SetVisible(false);
}

void TfrmBrowser::TestingMenuPopup() {
    Paste1->SetEnabled(cutCopyAction_ != 0);
    Cut1->SetEnabled(btnDelete->Enabled());
    Copy1->SetEnabled(btnDelete->Enabled());
}

// ---- selection ---------------------------------------------------------------------------

void TfrmBrowser::SelectAllFiles() {
    TListUpdateGuard guard(ListView1->Items());
    for (TListItem* item = ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, 0); item; item = ListView1->GetNextItem(item, TSearchDirection::sdAll, 0))
        item->SetSelected(true);
}
