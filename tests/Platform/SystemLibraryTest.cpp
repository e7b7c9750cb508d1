#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "Platform/SystemLibrary.h"

// Declared only: kernel32 has no such entry point, which the table below finds out.
DWORD WINAPI NoSuchEntryPointOfKernel32();

namespace {

// A DLL the system does not have, and a real one asked for an entry point it lacks: each
// raises the library's own error naming what is missing, and the next call tries again.
#define GLIMMORA_ABSENT_CALLS(X) X(GetTickCount)
GLIMMORA_SYSTEM_LIBRARY(TAbsentCalls, AbsentCalls, L"glimmora-absent-library.dll", GLIMMORA_ABSENT_CALLS)

#define GLIMMORA_LACKING_CALLS(X) X(GetTickCount) X(NoSuchEntryPointOfKernel32)
GLIMMORA_SYSTEM_LIBRARY(TLackingCalls, LackingCalls, L"kernel32.dll", GLIMMORA_LACKING_CALLS)

#define GLIMMORA_PRESENT_CALLS(X) X(GetTickCount) X(GetCurrentProcessId)
GLIMMORA_SYSTEM_LIBRARY(TPresentCalls, PresentCalls, L"kernel32.dll", GLIMMORA_PRESENT_CALLS)

std::string FailureOf(void (*call)()) {
    try {
        call();
    } catch (const ESystemLibraryError& e) {
        return e.Message();
    }
    return "";
}

}  // namespace

TEST(SystemLibrary, AMissingLibraryOrEntryPointIsReportedByNameAtEveryCall) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string absent = FailureOf([] { AbsentCalls(); });
        EXPECT_NE(absent.find("glimmora-absent-library.dll"), std::string::npos) << absent;
        EXPECT_NE(absent.find("could not be loaded"), std::string::npos) << absent;
        const std::string lacking = FailureOf([] { LackingCalls(); });
        EXPECT_NE(lacking.find("kernel32.dll"), std::string::npos) << lacking;
        EXPECT_NE(lacking.find("NoSuchEntryPointOfKernel32"), std::string::npos) << lacking;
    }
}

TEST(SystemLibrary, ATableIsFilledOnceWithTheSystemsEntryPoints) {
    const TPresentCalls& table = PresentCalls();
    EXPECT_EQ(&table, &PresentCalls());
    ASSERT_NE(table.GetCurrentProcessId, nullptr);
    EXPECT_EQ(table.GetCurrentProcessId(), GetCurrentProcessId());
}
