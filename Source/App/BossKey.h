// The boss key: every window of the program hides at once, the task-bar entry too, and a playing
// CD pauses; the tray icon brings back exactly the windows that were showing (behind the
// application password when it is on).
#pragma once

#include <vector>

class TForm;

// Hides every shown window of the program and remembers which ones showed. Does nothing while
// everything is already hidden.
void HideAllWindows();
// With "Use Password" on, three tries of the password first: a cancel leaves everything hidden,
// three wrong tries close the program without asking. Then the remembered windows show again,
// the task-bar entry returns and a CD the boss key paused plays on.
void RestoreAllWindows();
// While the boss key keeps the program hidden.
bool AllWindowsHidden();
// The windows the boss key hid, to be shown again.
const std::vector<TForm*>& BossKeyHiddenWindows();
