/*
 * Provides the program's exceptions, system error text, UTF-8 conversions, and string and path
 * helpers. Text stays as UTF-8 std::string and is converted to UTF-16 only at Win32 calls, through
 * ToWide and FromWide. Exception constructors record a raise address, and DescribeException turns
 * any exception_ptr into a message, a class name and an address for reporting. SysErrorMessage
 * supplies the system text that RaiseLastOSError puts into EOSError, and the ANSI helpers pass
 * through UTF-16 as well, with AnsiToUtf8 skipping the conversion for pure ASCII.
 */
#include "Platform/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <new>
#include <stdexcept>

// The constructor is declared noinline, so its return address is in the code that constructed the
// exception.
Exception::Exception(std::string message) : message_(std::move(message)), address_(__builtin_return_address(0)) {}

ExceptionInfo DescribeException(std::exception_ptr e) noexcept {
    ExceptionInfo info;
    // The outer handler catches anything the inner handlers throw while copying messages, because
    // an exception that escaped this noexcept function would end the program.
    try {
        try {
            std::rethrow_exception(e);
        } catch (const Exception& ex) {
            info.message = ex.Message();
            info.className = ex.ClassName();
            info.address = ex.ExceptAddr();
        } catch (const std::bad_alloc&) {
            info.message = "Out of memory";
            info.className = "EOutOfMemory";
        } catch (const std::exception& ex) {
            info.message = ex.what();
            info.className = "Exception";
        } catch (...) {
            info.message = "Unknown exception";
            info.className = "Exception";
        }
    } catch (...) {
        info.message = "Unknown exception";
        info.className = "Exception";
    }
    return info;
}

std::string SysErrorMessage(unsigned long code) {
    wchar_t* buf = nullptr;
    // The system allocates the buffer, which has to be released with LocalFree; n is the number of
    // characters written.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::wstring text = n && buf ? std::wstring(buf, n) : std::wstring();
    if (buf) LocalFree(buf);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    // System message texts end in CR LF, which is trimmed away above. A code with no text gives
    // "System error " followed by the decimal code.
    if (text.empty()) return "System error " + IntToStr(static_cast<long long>(code));
    return WideToUtf8(text);
}

void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(unsigned long code) {
    // Code 2, for example, gives "System Error.  Code: 2." followed by CR LF and the system text.
    throw EOSError("System Error.  Code: " + IntToStr(static_cast<long long>(code)) + ".\r\n" + SysErrorMessage(code),
                   __builtin_return_address(0));
}

static std::wstring ToWide(UINT cp, std::string_view s) {
    if (s.empty()) return {};
    // The first call only measures the UTF-16 length, and the second fills a string of exactly
    // that length; FromWide below works the same way.
    int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

static std::string FromWide(UINT cp, std::wstring_view w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring Utf8ToWide(std::string_view s) { return ToWide(CP_UTF8, s); }
std::string WideToUtf8(std::wstring_view s) { return FromWide(CP_UTF8, s); }
void Utf8ToWideBuffer(std::string_view text, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return;
    std::wstring w = Utf8ToWide(text);
    // size counts characters including the terminator, so a size of 4 with the text "hello" copies
    // "hel" and a null.
    size_t n = std::min(w.size(), static_cast<size_t>(size - 1));
    std::copy_n(w.data(), n, buffer);
    buffer[n] = L'\0';
}

// Bytes below 0x80 stand for the same characters in every ANSI code page (a double-byte page's
// lead bytes lie above), so plain ASCII text is already UTF-8.
std::string AnsiToUtf8(std::string_view s) {
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return std::string(s);
    return WideToUtf8(ToWide(CP_ACP, s));
}
std::string Utf8ToAnsi(std::string_view s) { return FromWide(CP_ACP, Utf8ToWide(s)); }

// Only bytes 'a' to 'z' change, so UTF-8 sequences, whose bytes are all 0x80 or above, pass
// through untouched.
std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string AnsiUpperCase(std::string_view s) {
    std::wstring w = Utf8ToWide(s);
    // CharUpperBuffW works in place on UTF-16, so the text makes a round trip to reach letters
    // outside ASCII.
    if (!w.empty()) CharUpperBuffW(w.data(), static_cast<DWORD>(w.size()));
    return WideToUtf8(w);
}

bool SameText(std::string_view a, std::string_view b) {
    // Strings of different lengths never match, so they fail before any folding.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool StartsText(std::string_view prefix, std::string_view s) {
    // A shorter s fails at once; otherwise SameText compares the first prefix.size() bytes of s.
    return s.size() >= prefix.size() && SameText(prefix, s.substr(0, prefix.size()));
}

std::string Trim(std::string_view s) {
    // Every byte at or below a space counts as blank, control characters included, while bytes of
    // 0x80 and above are kept; an all-blank string gives "".
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string IntToStr(long long v) { return std::to_string(v); }

std::string IntToHex(unsigned long long v, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    std::string r;
    // The do-while emits one digit even for zero, so IntToHex(0, 0) is "0".
    do {
        r.insert(r.begin(), hex[v & 0xF]);
        v >>= 4;
    } while (v);
    while (static_cast<int>(r.size()) < digits) r.insert(r.begin(), '0');
    return r;
}

static bool ParseInt(std::string_view s, int& out) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // std::from_chars accepts a leading minus but not a plus, so a plus is skipped here by hand.
    if (*b == '+') ++b;
    if (b < e && *b == '$') {  // hexadecimal, as "$FF"
        unsigned v = 0;
        auto r = std::from_chars(b + 1, e, v, 16);
        // Rejects a lone "$", trailing characters, and values past 32 bits, which from_chars
        // reports as out of range. "$FFFFFFFF" fits the unsigned value and converts to -1.
        if (r.ec != std::errc() || r.ptr != e || b + 1 == e) return false;
        out = static_cast<int>(v);
        return true;
    }
    auto r = std::from_chars(b, e, out);
    // The whole trimmed text must be consumed, so "12abc" fails.
    return r.ec == std::errc() && r.ptr == e;
}

int StrToInt(std::string_view s) {
    int v = 0;
    if (!ParseInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int StrToIntDef(std::string_view s, int def) {
    int v = 0;
    // Never raises: "abc" with def 7 gives 7.
    return ParseInt(s, v) ? v : def;
}

static size_t LastDelimiter(std::string_view path, std::string_view delims) {
    size_t p = path.find_last_of(delims);
    return p;
}

std::string ExtractFilePath(std::string_view path) {
    // ':' counts as a separator, so "C:\dir\a.txt" gives "C:\dir\" and "C:file.txt" gives "C:"; a
    // path with no separator gives "".
    size_t p = LastDelimiter(path, "\\/:");
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view path) {
    size_t p = LastDelimiter(path, "\\/:");
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFileExt(std::string_view path) {
    size_t p = LastDelimiter(path, ".\\/:");
    // The dot must come after the last separator, so "dir.v2\file" has no extension, while
    // "a.tar.gz" gives ".gz".
    if (p == std::string_view::npos || path[p] != '.') return {};
    return std::string(path.substr(p));
}

std::string IncludeTrailingBackslash(std::string_view path) {
    std::string r(path);
    // Only a backslash counts as already present; an empty path becomes a lone backslash.
    if (r.empty() || r.back() != '\\') r += '\\';
    return r;
}

std::string ExcludeTrailingBackslash(std::string_view path) {
    std::string r(path);
    if (!r.empty() && r.back() == '\\') r.pop_back();
    return r;
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesW(Utf8ToWide(path).c_str());
    // A failed attribute query, such as one for a missing path, yields false.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
    DWORD a = GetFileAttributesW(Utf8ToWide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ApplicationExeName() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        // GetModuleFileNameW returns the full buffer size when it had to cut the path, so only a
        // shorter result is complete; otherwise the buffer doubles, 260 then 520 and so on. A
        // failure returns 0 and gives "".
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    return WideToUtf8(buf);
}

std::string ApplicationFolder() { return ExtractFilePath(ApplicationExeName()); }
