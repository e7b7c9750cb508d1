// Operations that browsing already calls and that arrive with later work: the slide show and the
// viewer, and the file operations. Until then they do nothing. The boss key hides every window.
#include "App/Browser.h"
#include "App/BossKey.h"

void TfrmBrowser::ViewSelectedImage() {}
void TfrmBrowser::StartSlideShow(int settingsSet) { (void)settingsSet; }
void TfrmBrowser::DeleteSelectedFiles() {}
void TfrmBrowser::DeleteSelectedFolder() {}
void TfrmBrowser::RenameSelectedFile() {}
void TfrmBrowser::BossKey() { HideAllWindows(); }
