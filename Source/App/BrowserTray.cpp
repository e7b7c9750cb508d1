// The tray icon, the recent stealth files and the CD read-outs of the main window.
#include "App/Browser.h"
#include "App/BossKey.h"
#include "App/SettingRoutines.h"
#include "Components/LEDDisp.h"
#include "Components/MdTray.h"
#include "Components/RecentFiles.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"

namespace {

// Where the recent stealth files are kept (under it, "FileHistory"):
// "\Software\Vandrel\Glimmora\Settings\Browser" under the settings root.
std::string RecentFilesKey() { return SettingsSectionPath("Browser"); }

}  // namespace

void TfrmBrowser::CreateTrayAndRecentFiles() {
    panes_.Tray = new TmdTray(this);
    panes_.Tray->SetName("Tray");
    panes_.Tray->IconResources().Clear();
    panes_.Tray->IconResources().Add("MAINICON");
    panes_.Tray->SetIconIndex(0);
    panes_.Tray->SetPopupMenu(menus_.popTray);
    // Inactive as the window gives it; loading puts the icon up all the same.
    panes_.Tray->LoadActive(false);

    // The key is given now, so that a run that never shows the window writes none elsewhere.
    panes_.MRU = new TRecentFiles(this, RecentFilesKey());
    panes_.MRU->SetName("MRU");
    panes_.MRU->SetMaxFiles(9);
    panes_.MRU->SetMenu(menus_.RecentStealthFiles1);
    panes_.MRU->SetStandAloneMenu(true);

    panes_.Track = new TLEDDisp(this);
    panes_.Track->SetName("Track");
    panes_.Track->SetBounds(2, 1, 32, TLEDDisp::kCellHeight);
    panes_.Track->SetDisplay("00");
    panes_.Track->SetParent(panes_.pnlCDTime);
    panes_.TimeDisp = new TLEDDisp(this);
    panes_.TimeDisp->SetName("TimeDisp");
    panes_.TimeDisp->SetBounds(38, 1, 68, TLEDDisp::kCellHeight);
    panes_.TimeDisp->SetDisplay("00.00");
    panes_.TimeDisp->SetParent(panes_.pnlCDTime);
    panes_.pnlCDTime->SetBounds(0, 0, 108, TLEDDisp::kCellHeight + 2);
}

void TfrmBrowser::ApplyTrayHint() {
    trayHint_ = ReadSetting(Setting::TrayIconHint).substr(0, 255);
    panes_.Tray->SetTip(trayHint_);
}

bool TfrmBrowser::TrayHidden() const { return panes_.Tray->Tag() == 1; }

void TfrmBrowser::LoadRecentStealthFiles() {
    panes_.MRU->SetRegistryKey(RecentFilesKey());
    panes_.MRU->LoadFromRegistry();
}

void TfrmBrowser::SaveRecentStealthFiles() { panes_.MRU->SaveToRegistry(); }

void TfrmBrowser::SetHiddenMarker(int marker) {
    if (panes_.Tray) panes_.Tray->SetTag(marker);
}

void TfrmBrowser::EndPendingListUpdate() {
    if (panes_.ListView1 && panes_.ListView1->Items().UpdateCount() > 0) panes_.ListView1->Items().EndUpdate();
}

HWND TfrmBrowser::FolderTreeWindow() const {
    TDirTreeView* tree = panes_.TreeView1;
    return tree && tree->HandleAllocated() ? tree->Handle() : nullptr;
}
