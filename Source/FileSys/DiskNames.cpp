/*
 * Judges one name against the disk's naming rules, and judges a whole backslash-separated path for
 * names the disk's path rules would shorten. CheckDiskName tries the faults in a fixed order
 * (empty, dot names, forbidden characters, trailing dot or space, device) and returns the first
 * that matches, and DiskNameRefusal puts that fault into words. DiskPathRefusal checks only the
 * trailing dot or space, once for each name on the path.
 */
#include "FileSys/DiskNames.h"

#include <cstring>

namespace {

// Only A to Z fold, so comparisons ignore ASCII case and compare every other byte exactly.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// The part before the first dot, trailing spaces dropped: "nul.txt", "NUL .tar.gz" and "Nul"
// all name the device.
bool IsDeviceName(std::string_view name) {
    // Example: "COM1.txt" gives the base "COM1"; a name with no dot keeps all of itself, since
    // find returns npos.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (SameAscii(base, device)) return true;
    // A COM or LPT name needs the three-letter stem and at least one more byte.
    if (base.size() < 4) return false;
    std::string_view stem = base.substr(0, 3);
    if (!SameAscii(stem, "COM") && !SameAscii(stem, "LPT")) return false;
    std::string_view digit = base.substr(3);
    // "COM0" to "COM9" and "LPT0" to "LPT9" match here; "COM10" has two bytes after the stem and
    // matches none of the superscript forms below.
    if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
    // The superscript digits one to three count as well (UTF-8 of U+00B9, U+00B2, U+00B3).
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

TDiskNameFault CheckDiskName(std::string_view name) {
    if (name.empty()) return TDiskNameFault::empty;
    if (name == "." || name == "..") return TDiskNameFault::dots;
    for (unsigned char c : name)
        if (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) return TDiskNameFault::badChar;
    if (name.back() == '.' || name.back() == ' ') return TDiskNameFault::trailingDotOrSpace;
    // Coming last, the device test sees only names that passed every other test; "NUL." has
    // already been refused for its trailing dot.
    if (IsDeviceName(name)) return TDiskNameFault::device;
    return TDiskNameFault::none;
}

std::string DiskNameRefusal(std::string_view name) {
    std::string quoted = "\"" + std::string(name) + "\"";
    switch (CheckDiskName(name)) {
        case TDiskNameFault::none:
            return std::string();
        case TDiskNameFault::empty:
            return "A name is needed on a disk.";
        case TDiskNameFault::dots:
            return quoted + " is not a name a disk can hold.";
        case TDiskNameFault::badChar:
            return "The name " + quoted + " can not be used on a disk: it holds a character a disk name can not have.";
        case TDiskNameFault::trailingDotOrSpace:
            return "The name " + quoted + " can not be used on a disk: it ends in a dot or a space.";
        case TDiskNameFault::device:
            return "The name " + quoted + " can not be used on a disk: it is the name of a device.";
    }
    // Reached only when CheckDiskName returns a value that none of the cases names.
    return std::string();
}

std::string DiskPathRefusal(std::string_view path) {
    // The <= lets an empty last segment be visited, as in "C:\x\"; it is skipped by the empty
    // test. Example "C:\Hol.\a.jpg": the segments are "C:", "Hol." and "a.jpg", and "Hol." ends in
    // a dot, so the path is refused. Only a backslash separates names.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view name = path.substr(start, end - start);
        // "." and ".." step within the path; they name no item.
        if (!name.empty() && name != "." && name != ".." && (name.back() == '.' || name.back() == ' '))
            return std::string(path) + " is left as it is: the name \"" + std::string(name) +
                   "\" ends in a dot or a space, which Windows drops, so its path would reach another item.";
        start = end + 1;
    }
    return std::string();
}
