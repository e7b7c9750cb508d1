#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "Platform/Application.h"
#include "support/TestSupport.h"

namespace {

HANDLE gThreadStarted = nullptr;

// Called as each new thread of the process starts, before its own code runs.
void NTAPI NoteThreadStart(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH && gThreadStarted) SetEvent(gThreadStarted);
}

// GoogleTest keeps its per-thread data (SCOPED_TRACE's stack, for one) on Windows with a watcher
// thread per thread that uses it, started the first time a test touches it. A test that takes no
// time left the process ending while that thread was still starting, and Wine then crashed the
// process now and then. Start the main thread's watcher before any test and wait until it runs.
void StartGTestWatcherThread() {
    gThreadStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    { SCOPED_TRACE("the main thread's per-thread data"); }
    if (gThreadStarted) WaitForSingleObject(gThreadStarted, 30000);
}

// The test script's hang report finds this process among the others by its id.
void WriteProcessId() {
    const char* path = std::getenv("GLIMMORA_TEST_PID_FILE");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "%04lx\n", static_cast<unsigned long>(GetCurrentProcessId()));
        std::fclose(f);
    }
}

}  // namespace

// Placed among the C runtime's thread start callbacks.
extern "C" __attribute__((section(".CRT$XLM"), used)) const PIMAGE_TLS_CALLBACK glimmoraNoteThreadStart =
    NoteThreadStart;

int main(int argc, char** argv) {
    WriteProcessId();
    testing::InitGoogleTest(&argc, argv);
    InstallTestServices();
    StartGTestWatcherThread();
    int result = RUN_ALL_TESTS();
    // Forms and windows the tests left to the application go now, in order, not from a static
    // destructor while the process is already ending.
    Application->Done();
    return result;
}
