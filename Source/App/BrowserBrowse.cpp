// Browsing: following the folder tree into the file list, the load chain, the preview pane, the
// list's view styles and the selection. (Empty bodies until the browsing half lands.)
#include "App/Browser.h"

#include "Platform/Controls.h"

void TfrmBrowser::ScheduleNextTask() {}
void TfrmBrowser::SelectTreePath(const std::string& path) { (void)path; }
void TfrmBrowser::RefreshSelectedFolder() {}
void TfrmBrowser::RefreshFileList() {}
void TfrmBrowser::LoadFolderIntoList(IFSItem* folder) { (void)folder; }
void TfrmBrowser::ApplySavedView() {}
void TfrmBrowser::ShowStartFolder() {}
void TfrmBrowser::SetPreviewQuality(int quality) { (void)quality; }
void TfrmBrowser::SelectItemByName(const std::string& name) { (void)name; }
void TfrmBrowser::WireBrowsing() {}
bool TfrmBrowser::HandleBrowsingMessage(TMessage& m) {
    (void)m;
    return false;
}
void TfrmBrowser::RestoreViewForSave() {}
