// Small file and timing helpers shared by the benchmark programs.
#pragma once

#include <windows.h>

#include <string>

#include "Platform/SysUtils.h"

// Deletes the files directly in a folder (sub-folders stay).
inline void ClearFolder(const std::string& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Utf8ToWide(folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW(Utf8ToWide(folder + "\\" + WideToUtf8(data.cFileName)).c_str());
    while (FindNextFileW(find, &data));
    FindClose(find);
}

// The seconds between two performance-counter readings.
inline double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}
