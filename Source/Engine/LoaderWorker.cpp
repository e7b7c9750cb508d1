#include "Engine/LoaderWorker.h"

#include <windows.h>

namespace {

// Waits for an event; the user-interface thread keeps handling sent messages meanwhile, so a
// body that sends one cannot deadlock it.
void WaitPumpingSent(HANDLE event) {
    if (GetCurrentThreadId() != MainThreadID()) {
        WaitForSingleObject(event, INFINITE);
        return;
    }
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_SENDMESSAGE);
        if (r != WAIT_OBJECT_0 + 1) return;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // delivers sent messages
    }
}

}  // namespace

TLoaderWorker::TLoaderWorker() try {
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    idle_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (!wake_ || !idle_) {
        if (wake_) CloseHandle(wake_);
        if (idle_) CloseHandle(idle_);
        throw Exception("Thread Initialization Failed");
    }
    Start();  // the class is final: the object is complete here
} catch (const EThread&) {
    throw Exception("Thread Initialization Failed");
}

TLoaderWorker::~TLoaderWorker() {
    WaitIdle();
    Terminate();
    SetEvent(wake_);
    WaitFor();
    CloseHandle(wake_);
    CloseHandle(idle_);
}

void TLoaderWorker::Run(std::function<void()> body) {
    WaitIdle();
    body_ = std::move(body);
    ResetEvent(idle_);
    SetEvent(wake_);
}

void TLoaderWorker::WaitIdle() { WaitPumpingSent(idle_); }

bool TLoaderWorker::Idle() const { return WaitForSingleObject(idle_, 0) == WAIT_OBJECT_0; }

void TLoaderWorker::Execute() {
    for (;;) {
        WaitForSingleObject(wake_, INFINITE);
        if (Terminated()) return;
        std::function<void()> body = std::move(body_);
        body_ = nullptr;
        try {
            if (body) body();
        } catch (...) {
            // A body reports its own failures; nothing may end the thread.
        }
        body = nullptr;
        SetEvent(idle_);
    }
}
