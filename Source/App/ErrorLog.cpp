#include "App/ErrorLog.h"

#include <windows.h>

#include <cstdint>

#include "Platform/SysUtils.h"

namespace {

std::string gFolder;  // empty: the program's folder

// Closes a file handle when it goes out of scope.
class TFileHandle {
public:
    explicit TFileHandle(HANDLE h) : h_(h) {}
    ~TFileHandle() {
        if (Valid()) CloseHandle(h_);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE Get() const { return h_; }

private:
    HANDLE h_;
};

std::string LocaleDateTimeText(const SYSTEMTIME& st) {
    wchar_t date[128] = {}, time[128] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
    return WideToUtf8(date) + " " + WideToUtf8(time);
}

bool AppendToFile(const std::string& fileName, const std::string& bytes) {
    TFileHandle file(CreateFileW(Utf8ToWide(fileName).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    if (SetFilePointer(file.Get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return false;
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

void SetErrorLogFolder(const std::string& folder) { gFolder = folder; }

std::string ErrorLogFileName() {
    return IncludeTrailingBackslash(gFolder.empty() ? ApplicationFolder() : gFolder) + "ErrorLog.txt";
}

std::string FormatErrorLogLine(const std::string& dateTime, const std::string& module, const std::string& message,
                               const std::string& className, void* address) {
    return dateTime + "   " + " Module: " + module + ",  Error: " + message + ",  Exception: " + className +
           ", Address: " + IntToHex(reinterpret_cast<uintptr_t>(address), 8);
}

std::string NowForErrorLog() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return LocaleDateTimeText(st);
}

void* CurrentExceptionAddress() noexcept {
    std::exception_ptr e = std::current_exception();
    return e ? DescribeException(e).address : nullptr;
}

void LogException(const std::string& module, const std::string& message, const std::string& className,
                  void* address) {
    try {
        // The log keeps the system's code page, as the rest of the program's text files do.
        std::string line = FormatErrorLogLine(NowForErrorLog(), module, message, className, address) + "\r\n";
        AppendToFile(ErrorLogFileName(), Utf8ToAnsi(line));
    } catch (...) {
        // The log is a help, never a new failure.
    }
}

void LogException(const std::string& module, const std::string& message, const std::string& className) {
    LogException(module, message, className, CurrentExceptionAddress());
}
