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
