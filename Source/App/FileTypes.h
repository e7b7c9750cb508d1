// The table of every kind of file the program knows: extension, description, icon resource and
// the icon's index inside the executable. Row i is bit i of the file-type mask.
#pragma once

#include <windows.h>

#include <array>
#include <string>

struct TFileTypeInfo {
    const char* extension;    // upper case, without the dot
    const char* description;
    int iconResource;         // number of the group-icon resource
    int iconIndex;            // index of that icon inside the executable, filled at start
    std::string className;    // shell class, rows 2 to 20 only
};

inline constexpr int kFileTypeCount = 21;
inline constexpr int kFirstImageFileType = 2;  // rows 0 ("Non Image") and 1 (the stealth drive) are no images

extern std::array<TFileTypeInfo, kFileTypeCount> FileTypeTable;

// "Glimmora " + description + " Image" for the image rows; empty for rows 0 and 1.
std::string FileTypeClassName(int row);

// Builds the class names of the image rows and fills the icon indexes from the group-icon
// resources of `module` (nullptr: the running executable). Rows whose icon the module lacks get 0.
// Runs for the running executable when the program is loaded.
void BuildFileTypeClassNames(HMODULE module = nullptr);

// The resource enumeration callback: counts group icons in the platform's order (named first,
// then numbered ones ascending) and gives every row with a matching number the current count.
// `param` points at the running count.
BOOL CALLBACK CountIconResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);
