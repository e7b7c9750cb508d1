// Runs the preferences dialog and brings the open windows in line with what it changed.
#include "App/AppGlobals.h"
#include "App/Browser.h"
#include "App/PrefsDialog.h"
#include "App/SettingRoutines.h"
#include "Show/SlideShowWindow.h"

void ApplyPreferencesToMainWindow(const TfrmPreferences& dialog) {
    if (frmBrowser) frmBrowser->ApplyPreferencesFromDialog(dialog.TrayHint(), dialog.KeywordsChanged());
}

bool ShowPreferencesDialog(int startPage) {
    auto* dialog = new TfrmPreferences(nullptr);
    frmPreferences = dialog;
    bool ok = false;
    try {
        int page = TfrmPreferences::pgGeneral;
        if (startPage == 0) {
            // 0 General, 1 Browser, 2 Slide Show: the page numbers of the dialog.
            page = ReadSetting(Setting::PreferencesPage);
        } else if (startPage == 1) {
            page = TfrmPreferences::pgBrowser;
        } else if (startPage == 3) {
            page = TfrmPreferences::pgSlideShow;
        }
        dialog->pcOptions->SetActivePageIndex(page);
        ok = dialog->ShowModal() == mrOk;
        if (ok) {
            ApplyPreferencesToMainWindow(*dialog);
            if (frmSlideShow) frmSlideShow->ApplyPreferences(dialog->ScalingEntered());
        }
    } catch (...) {
        delete dialog;
        throw;
    }
    delete dialog;
    return ok;
}
