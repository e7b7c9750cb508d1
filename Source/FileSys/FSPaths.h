// Path routines of the file-system layer. Disk paths are ordinary Windows paths; an item inside
// a mounted container is the container's path, "?", then "\" and the inner path
// (C:\Pictures\Holiday.vkd?\Beach\1.jpg).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "/" becomes "\", runs of "\" collapse to one, a leading "\" is doubled (UNC), and a trailing
// "\" goes unless it follows ":" or "?".
void NormalizePath(std::string& path);
// The first three of those steps on every non-empty entry (trailing backslashes stay).
void NormalizePathList(std::vector<std::string>& paths);
// The display form of a container path: C:\x\Photos.vkd?\a -> Photos:\a. Others unchanged.
std::string MakeDrivePath(std::string path);

// The row of the file-type table whose extension matches (without dot, ASCII case ignored),
// searched from row 20 down to 1; 0 when none.
uint8_t FileTypeRowOfExtension(std::string_view ext);
// True for the extensions of the 19 image rows; one leading "." is ignored.
bool IsImageExtension(std::string_view ext);

// Whether a path resolves through the mount chain to a folder. File-system failures give false.
bool IsFolderPath(std::string path);
// Creates every missing folder of the path through the file system that owns it.
void ForceFolders(std::string path);
