/*
 * Loads system DLLs from the system folder only and looks up their entry points. Each failure
 * becomes an ESystemLibraryError whose message names the DLL and, for a failed load, gives the
 * system's reason.
 */
#include "Platform/SystemLibrary.h"

namespace SystemLibrary {

namespace {

std::string Reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' '))
        reason.pop_back();
    // The reason reads "error " and the decimal code, then ": " and the system text with its
    // trailing CR LF removed, when the system has a text for that code.
    std::string out = "error " + std::to_string(error);
    if (!reason.empty()) out += ": " + WideToUtf8(reason);
    return out;
}

}  // namespace

HMODULE Load(const wchar_t* file) {
    // The flag limits the search to the system folder. A system that does not know the flag fails
    // with ERROR_INVALID_PARAMETER, and that is the only case that falls back.
    HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
        // A system without the search flags: the full path in the system folder instead.
        wchar_t folder[MAX_PATH];
        const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
        // An n of 0 is a failure, and an n of MAX_PATH or more means the folder did not fit, so
        // both leave module null and reach the error below.
        if (n && n < MAX_PATH) module = LoadLibraryW((std::wstring(folder, n) + L"\\" + file).c_str());
    }
    if (!module) {
        // The last error is read at once, before building the message strings can change it.
        const DWORD error = GetLastError();
        throw ESystemLibraryError("The system library " + WideToUtf8(file) + " could not be loaded (" +
                                  Reason(error) + ").");
    }
    return module;
}

FARPROC Entry(HMODULE module, const wchar_t* file, const char* name) {
    if (FARPROC entry = GetProcAddress(module, name)) return entry;
    throw ESystemLibraryError("The system library " + WideToUtf8(file) + " has no entry point " + name + ".");
}

}  // namespace SystemLibrary
