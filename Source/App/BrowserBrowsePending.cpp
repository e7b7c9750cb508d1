// Operations that browsing already calls: the slide show and the viewer; the file operations and
// the boss key arrive with later work and do nothing until then.
#include "App/Browser.h"
#include "Engine/Preferences.h"
#include "Show/SlideShowWindow.h"

// One image of the selection in a single pane, paused, in its whole folder.
void TfrmBrowser::ViewSelectedImage() {
    Preferences->SlideShowSet(0).SetPaneLayout(0);
    StartSlideShow(0, true, true);
    if (frmSlideShow) frmSlideShow->Pause();
}

// A settings set's show of the whole folder.
void TfrmBrowser::StartSlideShow(int settingsSet) { StartSlideShow(settingsSet, false, false); }
void TfrmBrowser::DeleteSelectedFiles() {}
void TfrmBrowser::DeleteSelectedFolder() {}
void TfrmBrowser::RenameSelectedFile() {}
void TfrmBrowser::BossKey() {}
