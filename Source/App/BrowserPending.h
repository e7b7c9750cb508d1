// Program-wide routines that the main window's commands call and that arrive with later work
// (the preferences dialog, the boss key and its restore, help, the tip of the day, the web page, the about box,
// mail). Until then each reports "{Not Yet Implemented}" in the main window's status bar.
#pragma once

#include <string>

// Start page 0 the stored page, 1 the Browser page, 3 the Slide Show page, else General.
void ShowPreferencesDialog(int startPage);
void HideAllWindows();
void RestoreAllWindows();
void ShowTipOfTheDay();
void HelpGettingStarted();
void HelpKeyboardShortcuts();
void HelpContentsAndIndex();
void HelpWhatIs();
void HelpSupport();
void OpenWebPage(const std::string& address);
void ShowAboutBox();
