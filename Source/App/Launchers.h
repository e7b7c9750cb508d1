// What the main window's launchers need besides the window: where the wallpaper bitmap goes, how
// the external editor is started, and the replaceable shell start the tests record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace launch {

// The wallpaper bitmap in the user's own writable application-data folder (any user may write
// it; the Windows folder is not theirs): <folder>\Vandrel\Glimmora\Glimmora Wallpaper.BMP.
std::string WallpaperPath(const std::string& appDataFolder);
// The user's local application-data folder (no trailing "\").
std::string UserAppDataFolder();
// Creates every missing folder of a path's folder part; false when one can not be made.
bool MakeFoldersFor(const std::string& path);

// False when the editor's name is an existing folder or a file that does not run: the shell's
// "open" would show that folder or document instead of starting an editor. A name that is no
// file (a program the shell finds itself, or one that is missing) is left to the shell.
bool IsProgram(const std::string& program);

// The external editor's parameter: the file's path in double quotes, so spaces survive.
std::string EditorParameter(const std::string& path);

// Starts a program with a parameter through the shell's "open"; the shell's result (above 32 is
// success). Tests replace it; returns the previous one.
using TShellOpen = std::function<intptr_t(const std::string& program, const std::string& parameter)>;
TShellOpen SetShellOpen(TShellOpen open);
intptr_t ShellOpen(const std::string& program, const std::string& parameter);

extern const char* const kContainerEditMessage;
extern const char* const kNoEditorMessage;

}  // namespace launch
