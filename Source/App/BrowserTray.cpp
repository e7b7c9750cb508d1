// The tray icon and the recent stealth files of the main window.
#include "App/Browser.h"
#include "App/SettingRoutines.h"

void TfrmBrowser::CreateTrayAndRecentFiles() {}

void TfrmBrowser::ApplyTrayHint() {
    trayHint_ = ReadSettingString("Browser\\", "Tray Icon Hint", "Raruzur Uvizeda").substr(0, 255);
}

bool TfrmBrowser::TrayHidden() const { return false; }

void TfrmBrowser::LoadRecentStealthFiles() {}

void TfrmBrowser::SaveRecentStealthFiles() {}
