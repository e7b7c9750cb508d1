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

TLoaderLine::TLoaderLine() {
    finished_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!finished_) throw Exception("Thread Initialization Failed");
}

TLoaderLine::~TLoaderLine() { CloseHandle(finished_); }

void TLoaderLine::Run(std::function<void()> body, bool ahead) {
    pending_.fetch_add(1, std::memory_order_acq_rel);
    AcquireSRWLockExclusive(&lock_);
    if (ahead)
        bodies_.push_front(std::move(body));
    else
        bodies_.push_back(std::move(body));
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&wake_);
}

void TLoaderLine::WaitIdle() {
    if (Pending() == 0) return;
    // Counted as a waiter before the count is looked at: a body finishing after that look sees
    // the waiter and sets the event; one finishing before it is seen in the count. The count is
    // looked at again after each reset, so a finish between the two is not missed either.
    waiters_.fetch_add(1, std::memory_order_seq_cst);
    while (pending_.load(std::memory_order_seq_cst) > 0) {
        ResetEvent(finished_);
        if (pending_.load(std::memory_order_seq_cst) == 0) break;
        WaitPumpingSent(finished_);
    }
    waiters_.fetch_sub(1, std::memory_order_seq_cst);
}

bool TLoaderLine::Take(std::function<void()>& body, const bool& quit) {
    AcquireSRWLockExclusive(&lock_);
    while (bodies_.empty() && !quit) SleepConditionVariableSRW(&wake_, &lock_, INFINITE, 0);
    if (quit) {
        ReleaseSRWLockExclusive(&lock_);
        return false;
    }
    body = std::move(bodies_.front());
    bodies_.pop_front();
    ReleaseSRWLockExclusive(&lock_);
    return true;
}

void TLoaderLine::Finished() {
    pending_.fetch_sub(1, std::memory_order_seq_cst);
    if (waiters_.load(std::memory_order_seq_cst) > 0) SetEvent(finished_);
}

void TLoaderLine::Quit(bool& quit) {
    AcquireSRWLockExclusive(&lock_);
    quit = true;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&wake_);
}

TLoaderWorker::TLoaderWorker(std::shared_ptr<TLoaderLine> line) try
    : line_(line ? std::move(line) : std::make_shared<TLoaderLine>()) {
    Start();  // the class is final: the object is complete here
} catch (const EThread&) {
    throw Exception("Thread Initialization Failed");
}

TLoaderWorker::~TLoaderWorker() {
    line_->WaitIdle();
    line_->Quit(quit_);
    WaitFor();
}

void TLoaderWorker::Execute() {
    for (;;) {
        std::function<void()> body;
        if (!line_->Take(body, quit_)) return;
        try {
            body();
        } catch (...) {
            // A body reports its own failures; nothing may end the thread.
        }
        body = nullptr;
        line_->Finished();
    }
}
