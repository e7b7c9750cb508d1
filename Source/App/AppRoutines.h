// Small routines the windows share: the hourglass, web pages, a folder picked into an edit field,
// desktop shortcuts and the "not yet implemented" notice.
#pragma once

#include <string>

class TControl;
class TEdit;
class TImage;
class TWinControl;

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
// The security preferences entry: not built yet, and says so (ShowNotImplemented).
void ShowSecurityPreferences();
// The about window, modal.
void RunAboutDialog();
// The main window's status message in the status bar's fourth panel, painted at once, going
// after five seconds; `sound` is a MessageBeep type played first (-1: none). An empty text takes
// the message away. Nothing shows while the main window does not exist.
void ShowStatusMessage(const std::string& text, int sound = -1);
// A sample picture placed in its container: fitted to the container's width (aspect kept) and
// centred vertically; at its own size centred both ways; or stretched over the whole container.
void PlaceImageFitWidth(TWinControl& container, TImage& picture);
void PlaceImageCentered(TWinControl& container, TImage& picture);
void PlaceImageFill(TWinControl& container, TImage& picture);
// The folder picker, starting at the edit's folder when it exists (else "C:\"); OK puts the
// chosen folder into the edit.
void SelectFolderIntoEdit(TEdit& edit);
// A shell link on the desktop: desktop folder + "\" + linkName; true when it was saved.
bool CreateDesktopShortcut(const std::string& arguments, const std::string& target, const std::string& workingFolder,
                           const std::string& linkName);
// The desktop folder: the shell's own first, the "Shell Folders" registry value otherwise.
std::string DesktopFolder();

