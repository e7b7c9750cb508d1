// The boss key: every window of the program hides at once, the task-bar entry too, and a playing
// CD pauses; the tray icon brings back exactly the windows that were showing (behind the
// application password when it is on).
#pragma once

#include <string>
#include <vector>

class TForm;

// Hides every shown window of the program and remembers which ones showed. Does nothing while
// everything is already hidden.
void HideAllWindows();
// With "Use Password" on, three tries of the password first: a cancel leaves everything hidden,
// three wrong tries close the program without asking. Then the remembered windows show again,
// the task-bar entry returns and a CD the boss key paused plays on.
void RestoreAllWindows();
// The steps of the boss key, each on its own.
// A playing CD pauses (and is marked); one paused by the user is left alone.
void PauseCDForBossKey();
// A CD the boss key paused plays on; the mark is cleared.
void ResumeCDAfterBossKey();
// The application's task-bar window hides / shows again.
void HideAppWindow();
void ShowAppWindow();
// The password prompt of start-up: the typed text, or "-" when it was cancelled.
std::string PromptPassword();
// The typed text against the stored application password, both upper-cased.
bool PasswordMatches(const std::string& typed);

// While the boss key keeps the program hidden.
bool AllWindowsHidden();
// The windows the boss key hid, to be shown again.
const std::vector<TForm*>& BossKeyHiddenWindows();
