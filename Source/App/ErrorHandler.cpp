/*
 * Routes every exception that reaches the program's handler: it is logged first, then shown in one
 * of three ways chosen by its class name. Nothing is shown when the main window is absent or
 * another report is already up. A process-wide filter also logs exceptions that nothing caught
 * before the system ends the program. A file-level flag, set and cleared by a scoped guard, keeps
 * a second report from opening while one is showing.
 */
#include "App/ErrorHandler.h"

#include <windows.h>

#include <cstdio>

#include "App/AppGlobals.h"
#include "App/ErrorLog.h"
#include "App/dlgException.h"
#include "App/StealthLoad.h"
#include "Engine/Utils.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"

namespace {

bool gReportShowing = false;

// Marks a report as showing for as long as it lives.
class TReportShowing {
public:
    TReportShowing() { gReportShowing = true; }
    ~TReportShowing() { gReportShowing = false; }
    TReportShowing(const TReportShowing&) = delete;
    TReportShowing& operator=(const TReportShowing&) = delete;
};

}  // namespace

bool ErrorReportShowing() { return gReportShowing; }

void ShowCorruptContainerError(const std::string& message) { TfrmStealthLoad::ShowStealthError(message); }

void ShowErrorReport(const std::string& module, const std::string& message, const std::string& className,
                     void* address) {
    // The report form has no owner, so it is deleted here on both the normal and the failing path,
    // and an exception from building it still reaches the caller.
    auto* report = new TfrmException(nullptr);
    try {
        report->BuildReport(kApplicationTitle, kVersionText, className, message, module, address);
    } catch (...) {
        delete report;
        throw;
    }
    delete report;
}

void HandleAppException(const std::string& module, const std::string& message, const std::string& className,
                        void* address) noexcept {
    try {
        LogException(module, message, className, address);
        // Logging comes first, so even an exception that is not shown is in the log.
        if (frmBrowser == nullptr || gReportShowing) return;
        // The guard clears the flag when the block ends, also when showing throws, so a later
        // exception can be shown again.
        TReportShowing showing;
        if (className == "EOleSysError")
            ShowInfoMessage(message + ".");
        else if (UpperCase(className) == "EFSYSCORRUPTFILE")
            ShowCorruptContainerError(message);
        else
            ShowErrorReport(module, message, className, address);
    } catch (...) {
        // The handler is the last stop: nothing may leave it.
    }
}

void HandleAppException(const std::string& module, const std::string& message,
                        const std::string& className) noexcept {
    HandleAppException(module, message, className, CurrentExceptionAddress());
}

void HandleAppException(const std::string& module, std::exception_ptr e) noexcept {
    ExceptionInfo info = DescribeException(e);
    HandleAppException(module, info.message, info.className, info.address);
}

long __stdcall LogUnhandledException(_EXCEPTION_POINTERS* info) {
    try {
        const EXCEPTION_RECORD* r = info ? info->ExceptionRecord : nullptr;
        if (r) {
            char message[128];
            // For an access violation, the first parameter is nonzero for a write, and the second
            // is the address that was touched.
            if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
                std::snprintf(message, sizeof message, "Access violation at address %08X. %s of address %08X",
                              static_cast<unsigned>(reinterpret_cast<uintptr_t>(r->ExceptionAddress)),
                              r->ExceptionInformation[0] ? "Write" : "Read",
                              static_cast<unsigned>(r->ExceptionInformation[1]));
                LogException("Global", message, "EAccessViolation", r->ExceptionAddress);
            } else {
                std::snprintf(message, sizeof message, "External exception %08X",
                              static_cast<unsigned>(r->ExceptionCode));
                LogException("Global", message, "EExternalException", r->ExceptionAddress);
            }
        }
    } catch (...) {
        // Nothing may leave the filter.
    }
    // The filter only logs; the search goes on, so the system's default handling still ends the
    // program.
    return EXCEPTION_CONTINUE_SEARCH;
}

void InstallUnhandledExceptionLogger() { SetUnhandledExceptionFilter(LogUnhandledException); }
