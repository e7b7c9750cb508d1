#include "App/ErrorLog.h"

#include <windows.h>

#include <cstdint>

#include "Platform/SysUtils.h"
#include "Platform/TextLinesFile.h"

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

// The first bytes of the file (fewer when it is shorter; none when it cannot be read).
std::string FileStart(const std::string& fileName, DWORD count) {
    TFileHandle file(CreateFileW(Utf8ToWide(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes(count, '\0');
    DWORD got = 0;
    if (!file.Valid() || !ReadFile(file.Get(), bytes.data(), count, &got, nullptr)) got = 0;
    bytes.resize(got);
    return bytes;
}

const std::string kUtf8Bom = "\xEF\xBB\xBF";

// The encoding a log's first bytes show: its byte order mark, else the system's code page.
TTextEncoding LogEncoding(const std::string& start) {
    if (start == kUtf8Bom) return TTextEncoding::teUtf8Bom;
    if (start.compare(0, 2, "\xFF\xFE") == 0) return TTextEncoding::teUtf16LE;
    if (start.compare(0, 2, "\xFE\xFF") == 0) return TTextEncoding::teUtf16BE;
    return TTextEncoding::teAnsi;
}

// A log that a line in the system's code page cannot go into without loss (it names a file in
// another script) becomes UTF-8 with its byte order mark, its earlier lines kept: written whole
// beside it and put in its place. False when that failed; the log is then as it was.
bool RewriteAsUtf8(const std::string& fileName, const std::string& line) {
    try {
        TTextLines text;
        if (!ReadTextLinesFile(fileName, text)) return false;
        text.lines.push_back(line);
        text.encoding = TTextEncoding::teUtf8Bom;
        return WriteTextLinesFile(fileName, text);
    } catch (...) {
        return false;
    }
}

bool AppendToFile(const std::string& fileName, const std::string& bytes) {
    // Opened for appending only: every write lands at the end as it is then, however large the
    // log has grown and whoever else (a crash on another thread) writes to it meanwhile.
    TFileHandle file(CreateFileW(Utf8ToWide(fileName).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// Appends one line (without its end) in the log's own encoding. A log that begins with a byte
// order mark (UTF-8, or UTF-16 after an editor saved it so) gets the line in that encoding.
// Otherwise the log keeps the system's code page, as the program's other text files do, as long
// as the code page holds the line; when it does not, a new or empty log begins in UTF-8 with its
// byte order mark, and a log with lines already is rewritten so (RewriteAsUtf8). Only when even
// that fails does the line go in the code page, its foreign characters lost.
bool AppendLogLine(const std::string& fileName, const std::string& line) {
    const std::string start = FileStart(fileName, 3);
    const TTextEncoding encoding = LogEncoding(start);
    TTextEncoding used = encoding;
    const std::string bytes = EncodeTextLines({line}, encoding, &used);
    // The log has its byte order mark already.
    if (encoding != TTextEncoding::teAnsi) return AppendToFile(fileName, bytes.substr(encoding == TTextEncoding::teUtf8Bom ? 3 : 2));
    // The code page holds the line; or a new log begins in UTF-8 with its mark.
    if (used == TTextEncoding::teAnsi || start.empty()) return AppendToFile(fileName, bytes);
    if (RewriteAsUtf8(fileName, line)) return true;
    return AppendToFile(fileName, Utf8ToAnsi(line) + "\r\n");
}

}  // namespace

void SetErrorLogFolder(const std::string& folder) { gFolder = folder; }

std::string ErrorLogFileName() {
    return IncludeTrailingBackslash(gFolder.empty() ? ApplicationFolder() : gFolder) + "ErrorLog.txt";
}

std::string FormatErrorLogLine(const std::string& dateTime, const std::string& module, const std::string& message,
                               const std::string& className, void* address) {
    const std::string line = dateTime + "   " + " Module: " + module + ",  Error: " + message + ",  Exception: " +
                             className + ", Address: " + IntToHex(reinterpret_cast<uintptr_t>(address), 8);
    // One line per exception: the line breaks of a message ("System Error.  Code: 5.\r\n...")
    // become one space each.
    std::string flat;
    flat.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\r' && line[i] != '\n') {
            flat += line[i];
        } else if (i == 0 || (line[i - 1] != '\r' && line[i - 1] != '\n')) {
            flat += ' ';
        }
    }
    return flat;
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
        AppendLogLine(ErrorLogFileName(), FormatErrorLogLine(NowForErrorLog(), module, message, className, address));
    } catch (...) {
        // The log is a help, never a new failure.
    }
}

void LogException(const std::string& module, const std::string& message, const std::string& className) {
    LogException(module, message, className, CurrentExceptionAddress());
}
