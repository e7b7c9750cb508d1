// Operations that browsing already calls and that arrive with later work: the slide show and the
// viewer and the boss key. Until then they do nothing.
#include "App/Browser.h"

void TfrmBrowser::ViewSelectedImage() {}
void TfrmBrowser::StartSlideShow(int settingsSet) { (void)settingsSet; }
void TfrmBrowser::BossKey() {}
