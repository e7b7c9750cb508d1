// The tray icon, the recent stealth files and the CD read-outs of the main window.
#include "App/Browser.h"
#include "App/BossKey.h"
#include "App/SettingRoutines.h"
#include "Components/LEDDisp.h"
#include "Components/MdTray.h"
#include "Components/RecentFiles.h"

namespace {

// Where the recent stealth files are kept (under it, "FileHistory"):
// "\Software\Vandrel\Glimmora\Settings\Browser" under the settings root.
std::string RecentFilesKey() { return SettingsSectionPath("Browser"); }

}  // namespace

void TfrmBrowser::CreateTrayAndRecentFiles() {
    Tray = new TmdTray(this);
    Tray->SetName("Tray");
    Tray->IconResources().Clear();
    Tray->IconResources().Add("MAINICON");
    Tray->SetIconIndex(0);
    Tray->SetPopupMenu(menus_.popTray);

    // The key is given now, so that a run that never shows the window writes none elsewhere.
    MRU = new TRecentFiles(this, RecentFilesKey());
    MRU->SetName("MRU");
    MRU->SetMaxFiles(9);
    MRU->SetMenu(menus_.RecentStealthFiles1);
    MRU->SetStandAloneMenu(true);

    Track = new TLEDDisp(this);
    Track->SetName("Track");
    Track->SetBounds(2, 1, 32, TLEDDisp::kCellHeight);
    Track->SetDisplay("00");
    Track->SetParent(pnlCDTime);
    TimeDisp = new TLEDDisp(this);
    TimeDisp->SetName("TimeDisp");
    TimeDisp->SetBounds(38, 1, 68, TLEDDisp::kCellHeight);
    TimeDisp->SetDisplay("00.00");
    TimeDisp->SetParent(pnlCDTime);
    pnlCDTime->SetBounds(0, 0, 108, TLEDDisp::kCellHeight + 2);
}

void TfrmBrowser::ApplyTrayHint() {
    trayHint_ = ReadSettingString("Browser\\", "Tray Icon Hint", "Raruzur Uvizeda").substr(0, 255);
    Tray->SetTip(trayHint_);
}

bool TfrmBrowser::TrayHidden() const { return Tray->Tag() == 1; }

void TfrmBrowser::LoadRecentStealthFiles() {
    MRU->SetRegistryKey(RecentFilesKey());
    MRU->LoadFromRegistry();
}

void TfrmBrowser::SaveRecentStealthFiles() { MRU->SaveToRegistry(); }
