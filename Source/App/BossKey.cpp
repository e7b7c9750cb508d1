/*
 * Hides and restores the whole program for the boss key. HideAllWindows pauses the CD and a
 * running slide show, records each visible form in gHidden, and hides those forms and the task-bar
 * window. It then sets gAllHidden and the main window's hidden marker. RestoreAllWindows undoes
 * these steps after the password check, and each of the two returns early when the flag says its
 * work is already done. Three wrong passwords clear that state and close the program.
 */
#include "App/BossKey.h"

#include <algorithm>

#include "App/AppGlobals.h"
#include "App/Browser.h"
#include "App/PasswordPrompt.h"
#include "Components/MdTray.h"
#include "Engine/Preferences.h"
#include "Engine/Scramble.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "Show/CDPlayer.h"
#include "Show/CDToolbar.h"
#include "Show/SlideShowWindow.h"

namespace {

// The forms hidden by the boss key, in Screen's order; the list is emptied when they are shown
// again.
std::vector<TForm*> gHidden;
bool gAllHidden = false;
// The slide show was playing when the boss key hid it: it pauses meanwhile and plays on after.
bool gShowWasPlaying = false;

// Null without a main window or its CD toolbar, so the callers' CD steps are skipped.
TCDPlayer* Player() {
    if (!frmBrowser || !frmBrowser->CDToolbar()) return nullptr;
    return &frmBrowser->CDToolbar()->Player();
}

void SetHiddenMarker(int v) {
    if (frmBrowser) frmBrowser->SetHiddenMarker(v);
}

// A form freed while hidden is no longer in Screen's list and must not be shown through its stale
// pointer.
bool StillAForm(TForm* f) {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i) == f) return true;
    return false;
}

// Three tries; true when the windows may come back. A cancel keeps everything hidden; the third
// wrong try closes the program.
bool PasswordLetsIn() {
    if (!Preferences->General().GetOption(gpUsePassword)) return true;
    constexpr int kTries = 3;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const std::string typed = PromptPassword();
        if (typed == "-") return false;
        if (PasswordMatches(typed)) return true;
        // After try 1 two tries remain, after try 2 one remains, and try 3 breaks out to the
        // closing message.
        const int left = kTries - attempt;
        if (left == 0) break;
        ShowInfoMessage("Incorrect password.\r\rYou have " + std::to_string(left) +
                        (left > 1 ? " tries remaining." : " try remaining."));
    }
    ShowInfoMessage("Incorrect Password.\r\rThe application will now close.");
    ShowAppWindow();
    // The hidden state is cleared so nothing tries to restore windows while the program closes.
    gHidden.clear();
    gAllHidden = false;
    gShowWasPlaying = false;
    SetHiddenMarker(0);
    // The box said the program closes: it does, without the exit question.
    if (frmSlideShow) frmSlideShow->Close();
    if (frmBrowser) {
        // FormClose skips the exit question while this flag is set.
        frmBrowser->SetLeavingFromSlideShow(true);
        frmBrowser->Close();
    }
    return false;
}

}  // namespace

void PauseCDForBossKey() {
    if (TCDPlayer* p = Player()) p->PauseForBossKey();
}

void ResumeCDAfterBossKey() {
    if (TCDPlayer* p = Player()) p->ResumeAfterBossKey();
}

void HideAppWindow() { ShowWindow(Application->Handle(), SW_HIDE); }
void ShowAppWindow() { ShowWindow(Application->Handle(), SW_SHOWDEFAULT); }

std::string PromptPassword() {
    std::optional<std::string> typed = AskPassword("Password", "Enter Password");
    return typed ? *typed : std::string("-");
}

bool PasswordMatches(const std::string& typed) {
    return AnsiUpperCase(typed) == AnsiUpperCase(UnscrambleText(Preferences->General().Password()));
}

bool AllWindowsHidden() { return gAllHidden; }
const std::vector<TForm*>& BossKeyHiddenWindows() { return gHidden; }

void HideAllWindows() {
    if (gAllHidden) return;
    PauseCDForBossKey();
    // Recorded before the pause, since afterwards the show would no longer read as running.
    gShowWasPlaying = frmSlideShow && frmSlideShow->PlayList().RunState() == prsRunning;
    if (gShowWasPlaying) frmSlideShow->Pause();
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
    HideAppWindow();
    gAllHidden = true;
    SetHiddenMarker(1);
}

void RestoreAllWindows() {
    if (!gAllHidden) return;
    if (!PasswordLetsIn()) return;
    std::vector<TForm*> again;
    // Swapping empties gHidden at once and leaves the list to work on here.
    again.swap(gHidden);
    // The main window first, then the others in the order they were found.
    std::stable_partition(again.begin(), again.end(), [](TForm* f) { return f == frmBrowser; });
    for (TForm* f : again)
        if (StillAForm(f)) {
            f->Show();
            f->Repaint();
        }
    if (gShowWasPlaying && frmSlideShow && StillAForm(frmSlideShow)) frmSlideShow->Resume();
    gShowWasPlaying = false;
    ShowAppWindow();
    ResumeCDAfterBossKey();
    gAllHidden = false;
    SetHiddenMarker(0);
}
