/*
 * Builds file-system error texts by putting a path into the first "%s" of a fixed message.
 */
#include "FileSys/FSysErrors.h"

std::string FormatFSysMessage(std::string_view format, std::string_view arg) {
    std::string s(format);
    size_t p = s.find("%s");
    // A format without "%s" comes back unchanged, and any later "%s" stays as written.
    if (p != std::string::npos) s.replace(p, 2, arg);
    return s;
}

std::string KindClashRefusal(std::string_view existingPath, bool existingIsFolder) {
    return FormatFSysMessage(existingIsFolder ? "Can not replace the folder %s with a file." : "Can not replace the file %s with a folder.",
                             existingPath);
}
