// ErrorLog.txt beside the executable: one line per exception that reached the program's handler.
#pragma once

#include <string>

// The folder that holds ErrorLog.txt, with a trailing backslash (default: the program's folder).
void SetErrorLogFolder(const std::string& folder);
std::string ErrorLogFileName();

// The line written for one exception, without its line end (each run of line breaks in the texts
// becomes one space):
// <date and time>"    Module: "<module>",  Error: "<message>",  Exception: "<class>", Address: "<8 hex digits>
std::string FormatErrorLogLine(const std::string& dateTime, const std::string& module, const std::string& message,
                               const std::string& className, void* address);

// The local date and time in the user's short date and long time format.
std::string NowForErrorLog();

// Appends the line (the file is created when missing and closed again); a failed write is
// swallowed. The line is in the system's code page when that holds it, in UTF-8 otherwise.
// Without an address, the raise address of the exception being handled is used (0 when none is).
void LogException(const std::string& module, const std::string& message, const std::string& className,
                  void* address);
void LogException(const std::string& module, const std::string& message, const std::string& className);

// The raise address of the exception being handled, or nullptr.
void* CurrentExceptionAddress() noexcept;
