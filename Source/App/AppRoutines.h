// Small routines the windows share: the hourglass, web pages, a folder picked into an edit field,
// desktop shortcuts and the "not yet implemented" notice.
#pragma once

#include <string>

class TControl;
class TEdit;

// The font name, size and colour of the general settings on a window (nothing before the
// settings exist); its controls that follow its font follow.
void ApplyGeneralFont(TControl& control);

void HourglassOn();
void HourglassOff();
// The hourglass for the span of a scope.
struct THourglassScope {
    THourglassScope() { HourglassOn(); }
    ~THourglassScope() { HourglassOff(); }
    THourglassScope(const THourglassScope&) = delete;
    THourglassScope& operator=(const THourglassScope&) = delete;
};
// Asks the shell to open the address; says so when it cannot.
void OpenWebPage(const std::string& address);
// Exclamation sound, then "This feature is not yet implemented.".
void ShowNotImplemented();
// The folder picker, starting at the edit's folder when it exists (else "C:\"); OK puts the
// chosen folder into the edit.
void SelectFolderIntoEdit(TEdit& edit);
// A shell link on the desktop: desktop folder + "\" + linkName; true when it was saved.
bool CreateDesktopShortcut(const std::string& arguments, const std::string& target, const std::string& workingFolder,
                           const std::string& linkName);
// The desktop folder: the shell's own first, the "Shell Folders" registry value otherwise.
std::string DesktopFolder();

