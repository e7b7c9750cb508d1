#include "support/TestSupport.h"

#include <windows.h>

#include "Platform/Barrier.h"
#include "Platform/SysUtils.h"

ScriptedBoxes& Boxes() {
    static ScriptedBoxes boxes;
    return boxes;
}

std::vector<std::string>& BarrierExceptions() {
    static std::vector<std::string> list;
    return list;
}

void InstallTestServices() {
    SetMessageBoxService([](const TMessageBoxRequest& r) {
        Boxes().shown.push_back(r);
        if (Boxes().answers.empty()) return IDOK;
        int a = Boxes().answers.front();
        Boxes().answers.pop_front();
        return a;
    });
    SetBeepService([](unsigned) {});
    SetBarrierHandler([](std::exception_ptr e) {
        ExceptionInfo info = DescribeException(e);
        BarrierExceptions().push_back(info.className + ": " + info.message);
    });
}

std::string TempFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buffer);
    return IncludeTrailingBackslash(WideToUtf8(buffer));
}

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Utf8ToWide(folder + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = WideToUtf8(data.cFileName);
            if (name == "." || name == "..") continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(folder + name + "\\");
            else
                DeleteFileW(Utf8ToWide(folder + name).c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(Utf8ToWide(ExcludeTrailingBackslash(folder)).c_str());
}
