#include "App/BossKey.h"

#include <algorithm>

#include "App/Browser.h"
#include "App/AppGlobals.h"
#include "App/Startup.h"
#include "Components/MdTray.h"
#include "Engine/Preferences.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Show/CDPlayer.h"
#include "Show/CDToolbar.h"

namespace {

std::vector<TForm*> gHidden;
bool gAllHidden = false;

TCDPlayer* Player() {
    if (!frmBrowser || !frmBrowser->CDToolbar()) return nullptr;
    return &frmBrowser->CDToolbar()->Player();
}

void SetHiddenMarker(int v) {
    if (frmBrowser) frmBrowser->SetHiddenMarker(v);
}

bool StillAForm(TForm* f) {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i) == f) return true;
    return false;
}

// Three tries; true when the windows may come back. A cancel keeps everything hidden; the third
// wrong try closes the program.
bool PasswordLetsIn() {
    if (!Preferences->General().GetOption(gpUsePassword)) return true;
    switch (AskApplicationPassword()) {
        case TPasswordOutcome::Matched: return true;
        case TPasswordOutcome::Cancelled: return false;
        case TPasswordOutcome::Failed: break;
    }
    ShowWindow(Application->Handle(), SW_SHOWDEFAULT);
    gHidden.clear();
    gAllHidden = false;
    SetHiddenMarker(0);
    // The box said the program closes: it does, without the exit question.
    if (frmBrowser) {
        frmBrowser->SetLeavingFromSlideShow(true);
        frmBrowser->Close();
    }
    return false;
}

}  // namespace

bool AllWindowsHidden() { return gAllHidden; }
const std::vector<TForm*>& BossKeyHiddenWindows() { return gHidden; }

void HideAllWindows() {
    if (gAllHidden) return;
    if (TCDPlayer* p = Player()) p->PauseForBossKey();
    gHidden.clear();
    std::vector<TForm*> shown;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* f = Screen->Forms(i);
        if (f->HandleAllocated() && IsWindowVisible(f->Handle())) shown.push_back(f);
    }
    for (TForm* f : shown) {
        gHidden.push_back(f);
        f->Hide();
        f->Repaint();
    }
    ShowWindow(Application->Handle(), SW_HIDE);
    gAllHidden = true;
    SetHiddenMarker(1);
}

void RestoreAllWindows() {
    if (!gAllHidden) return;
    if (!PasswordLetsIn()) return;
    std::vector<TForm*> again;
    again.swap(gHidden);
    // The main window first, then the others in the order they were found.
    std::stable_partition(again.begin(), again.end(), [](TForm* f) { return f == frmBrowser; });
    for (TForm* f : again)
        if (StillAForm(f)) {
            f->Show();
            f->Repaint();
        }
    ShowWindow(Application->Handle(), SW_SHOWDEFAULT);
    if (TCDPlayer* p = Player()) p->ResumeAfterBossKey();
    gAllHidden = false;
    SetHiddenMarker(0);
}
