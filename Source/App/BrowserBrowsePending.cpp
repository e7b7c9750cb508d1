// Operations that the main window's commands and browsing already call and that arrive with
// later work: file operations and undo, drag and drop menus, favourites, the
// launchers (clipboard, folder properties), the group
// dialogs, and the program-wide routines of BrowserPending.h. Until that work comes, each one
// reports "{Not Yet Implemented}" in the status bar, so no command silently does nothing.
#include "App/Browser.h"
#include "App/AppGlobals.h"
#include "App/BrowserPending.h"
#include "Engine/Preferences.h"
#include "Show/SlideShowWindow.h"

namespace {

void Pending() {
    if (frmBrowser) frmBrowser->NotYetImplemented();
}

}  // namespace

// ---- launchers -----------------------------------------------------------------------------
// One image of the selection in a single pane, paused, in its whole folder.
void TfrmBrowser::ViewSelectedImage() {
    Preferences->SlideShowSet(0).SetPaneLayout(0);
    StartSlideShow(0, true, true);
    if (frmSlideShow) frmSlideShow->Pause();
}
void TfrmBrowser::CopyImageToClipboard() { NotYetImplemented(); }
void TfrmBrowser::ShowFolderProperties() { NotYetImplemented(); }
void TfrmBrowser::ShowGroupKeywordAssign() { NotYetImplemented(); }
void TfrmBrowser::ShowWhatsNew() { NotYetImplemented(); }

// ---- copy to and move to a chosen folder (the folder picker) ------------------------------
void TfrmBrowser::CopyToSelectedDirectory() { NotYetImplemented(); }
void TfrmBrowser::MoveToSelectedDirectory() { NotYetImplemented(); }

// ---- drag and drop, favourites -------------------------------------------------------------
void TfrmBrowser::popFileOp_CopyClick() { NotYetImplemented(); }
void TfrmBrowser::popFileOp_MoveClick() { NotYetImplemented(); }
void TfrmBrowser::popListViewDrop_CopyClick() { NotYetImplemented(); }
void TfrmBrowser::popListViewDrop_MoveClick() { NotYetImplemented(); }
void TfrmBrowser::popFavorites_SelectDirectoryClick() { NotYetImplemented(); }
void TfrmBrowser::AddToFavoritesClick() { NotYetImplemented(); }

// ---- program-wide routines -----------------------------------------------------------------
void ShowPreferencesDialog(int) { Pending(); }
void HideAllWindows() { Pending(); }
void RestoreAllWindows() { Pending(); }
void ShowTipOfTheDay() { Pending(); }
void HelpGettingStarted() { Pending(); }
void HelpKeyboardShortcuts() { Pending(); }
void HelpContentsAndIndex() { Pending(); }
void HelpWhatIs() { Pending(); }
void HelpSupport() { Pending(); }
void OpenWebPage(const std::string&) { Pending(); }
void ShowAboutBox() { Pending(); }
