// The application-wide exception handler: every exception that reaches the message loop or a
// callback barrier is logged to ErrorLog.txt and then shown.
#pragma once

#include <exception>
#include <string>

// 1. Logs the exception (LogException). 2. Without a main window (start-up, shut-down) that is
// all. 3. "EOleSysError": an information box with the message and a full stop. 4. A corrupt
// container ("EFSysCorruptFile" in any case): its repair advice. 5. Anything else: the error
// report. While one of these is showing, further exceptions are only logged.
// Without an address, the raise address of the exception being handled is used (0 when none is).
void HandleAppException(const std::string& module, const std::string& message, const std::string& className,
                        void* address) noexcept;
void HandleAppException(const std::string& module, const std::string& message,
                        const std::string& className) noexcept;
// The same for a caught exception, described by DescribeException.
void HandleAppException(const std::string& module, std::exception_ptr e) noexcept;

// True while the handler shows a report or message.
bool ErrorReportShowing();

// How the handler shows its two kinds of report; each returns when the user has closed it.
// The container's repair advice, under a caption naming the container of the message.
void ShowCorruptContainerError(const std::string& message);
// The report of any other exception.
void ShowErrorReport(const std::string& module, const std::string& message, const std::string& className,
                     void* address);

// An exception no handler took (an access violation, say) is written to ErrorLog.txt before the
// system ends the program: module "Global", class "EAccessViolation" for access violations and
// "EExternalException" otherwise. The filter is installed once at start-up.
void InstallUnhandledExceptionLogger();
struct _EXCEPTION_POINTERS;
long __stdcall LogUnhandledException(_EXCEPTION_POINTERS* info);
