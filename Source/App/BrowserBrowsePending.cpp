// Operations that the main window's commands already call and that arrive with later work:
// copying to the clipboard, folder properties, group keywords, what's new, the folder picker of
// Copy To and Move To, the drop menus and the favourites. Until that work comes, each one reports
// "{Not Yet Implemented}" in the status bar, so no command silently does nothing.
#include "App/Browser.h"

// ---- launchers -----------------------------------------------------------------------------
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
