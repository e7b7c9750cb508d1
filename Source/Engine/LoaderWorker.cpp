#include "Engine/LoaderWorker.h"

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
    finished_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!finished_) throw Exception("Thread Initialization Failed");
    Start();  // the class is final: the object is complete here
} catch (const EThread&) {
    if (finished_) CloseHandle(finished_);
    throw Exception("Thread Initialization Failed");
}

TLoaderWorker::~TLoaderWorker() {
    WaitIdle();
    AcquireSRWLockExclusive(&lock_);
    quit_ = true;
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&wake_);
    WaitFor();
    CloseHandle(finished_);
}

void TLoaderWorker::Run(std::function<void()> body) {
    pending_.fetch_add(1, std::memory_order_acq_rel);
    AcquireSRWLockExclusive(&lock_);
    bodies_.push_back(std::move(body));
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&wake_);
}

void TLoaderWorker::WaitIdle() {
    // The flag is looked at again after each reset, so a finish between the two is not missed.
    while (Pending() > 0) {
        ResetEvent(finished_);
        if (Pending() == 0) return;
        WaitPumpingSent(finished_);
    }
}

void TLoaderWorker::Execute() {
    for (;;) {
        std::function<void()> body;
        AcquireSRWLockExclusive(&lock_);
        while (bodies_.empty() && !quit_) SleepConditionVariableSRW(&wake_, &lock_, INFINITE, 0);
        if (bodies_.empty()) {  // only an end is asked for
            ReleaseSRWLockExclusive(&lock_);
            return;
        }
        body = std::move(bodies_.front());
        bodies_.pop_front();
        ReleaseSRWLockExclusive(&lock_);
        try {
            body();
        } catch (...) {
            // A body reports its own failures; nothing may end the thread.
        }
        body = nullptr;
        pending_.fetch_sub(1, std::memory_order_acq_rel);
        SetEvent(finished_);
    }
}
