// Operations that the main window's commands already call and that arrive with later work:
// the drop menus. Until that work comes, each one reports "{Not Yet Implemented}"
// in the status bar, so no command silently does nothing.
#include "App/Browser.h"

// ---- the drop menus ------------------------------------------------------------------------
void TfrmBrowser::popFileOp_CopyClick() { NotYetImplemented(); }
void TfrmBrowser::popFileOp_MoveClick() { NotYetImplemented(); }
void TfrmBrowser::popListViewDrop_CopyClick() { NotYetImplemented(); }
void TfrmBrowser::popListViewDrop_MoveClick() { NotYetImplemented(); }
