// Registration of the image file types and the folder verbs with the Windows shell.
//
// Registrations go to the per-user classes (HKEY_CURRENT_USER\Software\Classes), which Windows
// merges into HKEY_CLASSES_ROOT; the machine-wide part needs elevation. What an extension points
// at now is read through HKEY_CLASSES_ROOT. Both places can be moved elsewhere (tests do).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct TRegistrationRoots {
    HKEY writeRoot = HKEY_CURRENT_USER;
    std::string writeBase = "Software\\Classes";
    HKEY readRoot = HKEY_CLASSES_ROOT;
    std::string readBase;
    std::string exePath;  // the program named in command lines and icons; empty: the running exe
};

// The roots used by the overloads without them. Returns the previous ones.
TRegistrationRoots SetRegistrationRoots(const TRegistrationRoots& roots);
const TRegistrationRoots& RegistrationRoots();

// Shell-mask bits.
inline constexpr uint32_t kShellBrowse = 0x1;     // "Browse with Glimmora" on folders and drives
inline constexpr uint32_t kShellSlideShow = 0x2;  // "Start Glimmora SlideShow" on folders and drives

// Removes every registration of the program, then registers the rows 2 to 20 whose bit is set in
// `fileMask` and the folder verbs whose bit is set in `shellMask`. Rows are attempted one by one:
// a key that cannot be written does not stop the others. Uses the table's class names and icon
// indexes. False when anything could not be removed or written.
bool RegisterFileTypes(uint32_t fileMask, uint32_t shellMask);
bool RegisterFileTypes(const TRegistrationRoots& roots, uint32_t fileMask, uint32_t shellMask);

// Removes the program's class keys, gives each extension back the type it had (as long as it
// still points at the program), and removes the folder verbs. False when anything could not be
// removed.
bool UnregisterFileTypes();
bool UnregisterFileTypes(const TRegistrationRoots& roots);

// Writes the verb under the class: "Shell" default = verb, verb default = caption, and its
// "Command" = the program with "/v" and the file. False when a key could not be created.
bool RegisterShellVerb(const TRegistrationRoots& roots, const std::string& className, const std::string& verb,
                       const std::string& caption);

// The quoted program, the switch ("/v", "/b" or "/s") and the quoted %1.
std::string ShellCommandLine(const TRegistrationRoots& roots, const std::string& switchText);

// The value under "." + extension that remembers the type it had before.
inline constexpr const char* kPreviousTypeValue = "Glimmora Previous Type";
