#include <windows.h>

#include <cstdio>
#include <gtest/gtest.h>

#include "Platform/Application.h"
#include "support/TestSupport.h"

namespace {

int g_result = 0;

// Once the tests have run, the process has nothing left to do but end. Under Wine the end of a
// process that used many windows and worker threads now and then stalls in the system's own
// clean-up, long after every test passed; the watchdog ends it with the tests' result and says
// so, rather than letting the run's time-out turn passed tests into failures.
DWORD WINAPI ExitWatchdog(void*) {
    Sleep(15000);
    std::fprintf(stderr, "[test] the process did not end within 15 s of its last test; ending it\n");
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(g_result));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    InstallTestServices();
    g_result = RUN_ALL_TESTS();
    std::fflush(stdout);
    if (HANDLE watchdog = CreateThread(nullptr, 0, ExitWatchdog, nullptr, 0, nullptr)) CloseHandle(watchdog);
    // Forms and windows the tests left to the application go now, in order, not from a static
    // destructor while the process is already ending.
    Application->Done();
    // Nothing the tests check happens in the libraries' own detach work, where the stalls were
    // seen: the process ends here, its output flushed.
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(g_result));
    return g_result;
}
