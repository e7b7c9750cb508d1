// Operations that the main window's commands already call and that arrive with later work:
// what's new. Until that work comes, each one reports "{Not Yet Implemented}"
// in the status bar, so no command silently does nothing.
#include "App/Browser.h"

// ---- launchers -----------------------------------------------------------------------------
void TfrmBrowser::ShowWhatsNew() { NotYetImplemented(); }

