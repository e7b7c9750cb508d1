/*
 * Helpers for tests on a real disk. A scratch folder is placed under the temporary folder and
 * named by process id and a tag; it is wiped when created and again when destroyed. Small write,
 * read, make-folder and exists calls work on paths relative to it. PumpUntil runs the message loop
 * until a condition holds or time runs out.
 */
#include "FSTestKit.h"

#include <shellapi.h>

#include <fstream>

#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

ScratchFolder::ScratchFolder(const std::string& tag) {
    wchar_t temp[MAX_PATH], longTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Expands a short 8.3 temporary path so that paths built here match long-form paths; if that
    // fails, the path is kept as given.
    if (!GetLongPathNameW(temp, longTemp, MAX_PATH)) wcscpy(longTemp, temp);
    // The process id keeps runs of parallel processes apart.
    path_ = ExcludeTrailingBackslash(WideToUtf8(longTemp)) + "\\glimmora-" + std::to_string(GetCurrentProcessId()) + "-" + tag;
    // Clears any tree left under the same name before making the folder.
    RemoveTree(path_);
    CreateDirectoryW(Utf8ToWide(path_).c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

void ScratchFolder::Write(const std::string& rel, const std::string& content) const {
    HANDLE h = CreateFileW(Utf8ToWide(*this / rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Write quietly does nothing if the file cannot be created.
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD done = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &done, nullptr);
    CloseHandle(h);
}

std::string ScratchFolder::Read(const std::string& rel) const {
    HANDLE h = CreateFileW(Utf8ToWide(*this / rel).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A missing file reads as "(missing)", so a test can compare it like content.
    if (h == INVALID_HANDLE_VALUE) return "(missing)";
    // Takes the size from GetFileSize's low part only, which is enough for small test files.
    std::string out(GetFileSize(h, nullptr), '\0');
    DWORD done = 0;
    ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &done, nullptr);
    CloseHandle(h);
    return out;
}

void ScratchFolder::MakeFolder(const std::string& rel) const { CreateDirectoryW(Utf8ToWide(*this / rel).c_str(), nullptr); }

bool ScratchFolder::Exists(const std::string& rel) const {
    return GetFileAttributesW(Utf8ToWide(*this / rel).c_str()) != INVALID_FILE_ATTRIBUTES;
}


bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (done()) return true;
        // The unsigned subtraction still gives the elapsed time when the tick count wraps.
        if (GetTickCount() - start > timeoutMs) return false;
        // Waits up to 10 ms, or until a message arrives, before checking again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
