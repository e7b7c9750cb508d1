// Which names a disk folder can hold as written. A container keeps a name exactly as given, but
// the disk's own path rules drop a trailing dot or space ("a." and "a " both become "a") and give
// device names (CON, NUL, COM1, LPT1, also with an extension) to the device instead of a file.
// A transfer or rename onto the disk under such a name would land on another file, or nowhere,
// so it is refused. No window, no disk.
#pragma once

#include <string>
#include <string_view>

enum class TDiskNameFault {
    none,
    empty,          // no name at all
    dots,           // "." or ".."
    badChar,        // a control character or one of \ / : * ? " < > |
    trailingDotOrSpace,
    device,         // CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, with or without extension
};

TDiskNameFault CheckDiskName(std::string_view name);
// The refusal the user sees for `name`; empty when the disk can hold it.
std::string DiskNameRefusal(std::string_view name);

// The refusal of a change of the disk item at `path` when a name on the path (its own or a
// folder's) ends in a dot or a space. Windows' path rules drop a trailing dot or space of the
// last name and a trailing dot of a folder name, so "C:\x\odd." reaches "C:\x\odd" and
// "C:\Hol.\a.jpg" reaches "C:\Hol\a.jpg"; a folder name's trailing space is kept by those rules
// but not by every parser of paths (the shell's under Wine). Acting on such a path would act on
// another item, or on nothing. Such names come from other systems' shares and from programs that
// write through "\\?\" paths. Empty when every name on the path is whole.
std::string DiskPathRefusal(std::string_view path);
// Throws Error with that refusal, when there is one.
template <class Error>
void RefuseDiskPath(std::string_view path) {
    if (std::string why = DiskPathRefusal(path); !why.empty()) throw Error(why);
}
