// Small routines the windows share: the hourglass, web pages, a folder picked into an edit field,
// desktop shortcuts and the "not yet implemented" notice.
#pragma once

#include <functional>
#include <string>

class TEdit;

void HourglassOn();
void HourglassOff();
// Asks the shell to open the address; says so when it cannot.
void OpenWebPage(const std::string& address);
// Exclamation sound, then "This feature is not yet implemented.".
void ShowNotImplemented();
// The shell's folder picker, starting at the edit's folder when it exists (else "C:\"); OK puts
// the chosen folder into the edit.
void SelectFolderIntoEdit(TEdit& edit);
// A shell link on the desktop: desktop folder + "\" + linkName; true when it was saved.
bool CreateDesktopShortcut(const std::string& arguments, const std::string& target, const std::string& workingFolder,
                           const std::string& linkName);
// The desktop folder: the shell's own first, the "Shell Folders" registry value otherwise.
std::string DesktopFolder();

// The folder picker: a replaceable service so tests can answer it. Returns the chosen folder, or
// "" when cancelled.
using TFolderPickerService = std::function<std::string(const std::string& start, const std::string& caption)>;
TFolderPickerService SetFolderPickerService(TFolderPickerService service);
std::string PickFolder(const std::string& start, const std::string& caption);
