// Strings, exceptions and small file-name helpers used everywhere in the program.
// UTF-8 std::string inside; convert at the Win32 boundary with Utf8ToWide / WideToUtf8.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// ---- exceptions -------------------------------------------------------------

// Base of every exception the program raises. Carries the message, the class name as the
// program spells it (shown in error reports and ErrorLog.txt) and the address it was raised at.
class Exception : public std::exception {
public:
    __attribute__((noinline)) explicit Exception(std::string message);
    Exception(std::string message, void* address) : message_(std::move(message)), address_(address) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    void SetMessage(std::string m) { message_ = std::move(m); }
    void* ExceptAddr() const noexcept { return address_; }
    virtual const char* ClassName() const noexcept { return "Exception"; }

protected:
    std::string message_;
    void* address_ = nullptr;
};

// Declares an exception class. The constructor is never inlined, so its return address, which
// the base records, is the raise site.
#define GLIMMORA_EXCEPTION(Name, Base)                                                  \
    class Name : public Base {                                                          \
    public:                                                                             \
        __attribute__((noinline)) explicit Name(std::string message)               \
            : Base(std::move(message), __builtin_return_address(0)) {}                  \
        Name(std::string message, void* address) : Base(std::move(message), address) {} \
        const char* ClassName() const noexcept override { return #Name; }               \
    }

GLIMMORA_EXCEPTION(EConvertError, Exception);
GLIMMORA_EXCEPTION(EOSError, Exception);
GLIMMORA_EXCEPTION(EInvalidOperation, Exception);
GLIMMORA_EXCEPTION(EStreamError, Exception);
GLIMMORA_EXCEPTION(EFOpenError, EStreamError);
GLIMMORA_EXCEPTION(EFCreateError, EStreamError);
GLIMMORA_EXCEPTION(EReadError, EStreamError);
GLIMMORA_EXCEPTION(EWriteError, EStreamError);
GLIMMORA_EXCEPTION(EListError, Exception);
GLIMMORA_EXCEPTION(EThread, Exception);
GLIMMORA_EXCEPTION(EOutOfResources, Exception);

// Message and class name of any exception: ours, a standard one, or an unknown one.
struct ExceptionInfo {
    std::string message;
    std::string className;
    void* address = nullptr;
};
ExceptionInfo DescribeException(std::exception_ptr e) noexcept;

// Raises EOSError with the system's text for GetLastError (or the given code).
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(unsigned long code);
std::string SysErrorMessage(unsigned long code);

// ---- text -------------------------------------------------------------------

std::wstring Utf8ToWide(std::string_view s);
std::string WideToUtf8(std::wstring_view s);
// Copies the text into a caller's buffer of `size` characters, cut to fit, always terminated
// (the way list and tree views ask for item texts).
void Utf8ToWideBuffer(std::string_view text, wchar_t* buffer, int size);
// The system ANSI code page, for files and fields that keep it.
std::string AnsiToUtf8(std::string_view s);
std::string Utf8ToAnsi(std::string_view s);

std::string UpperCase(std::string_view s);   // ASCII letters only
std::string LowerCase(std::string_view s);   // ASCII letters only
std::string AnsiUpperCase(std::string_view s);  // every letter, as the system upper-cases it
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
bool StartsText(std::string_view prefix, std::string_view s);
std::string Trim(std::string_view s);
std::string IntToStr(long long v);
std::string IntToHex(unsigned long long v, int digits);  // upper case, zero padded
int StrToInt(std::string_view s);                          // EConvertError when not a number
int StrToIntDef(std::string_view s, int def);

// ---- file names -------------------------------------------------------------

std::string ExtractFilePath(std::string_view path);   // up to and including the last '\', '/' or ':'
std::string ExtractFileName(std::string_view path);
std::string ExtractFileExt(std::string_view path);    // with the dot, or empty
std::string IncludeTrailingBackslash(std::string_view path);
std::string ExcludeTrailingBackslash(std::string_view path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// The folder of the running executable, with a trailing backslash.
std::string ApplicationFolder();
std::string ApplicationExeName();
