#include "Platform/Threads.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

const DWORD gMainThreadId = GetCurrentThreadId();

struct SyncRequest {
    const std::function<void()>* method;
    std::exception_ptr error;
    bool done = false;
};

struct SyncQueue {
    std::mutex lock;
    std::condition_variable doneCv;
    std::deque<SyncRequest*> waiting;
    std::function<void()> wake;
    HANDLE signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset: work arrived
};

SyncQueue& Queue() {
    static SyncQueue* q = new SyncQueue;  // never freed: threads may still use it at exit
    return *q;
}

}  // namespace

uint32_t MainThreadID() { return gMainThreadId; }

TThread::TThread() {
    DWORD id = 0;
    suspended_ = true;
    HANDLE h = CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &id);
    if (!h) {
        DWORD code = GetLastError();
        throw EThread("Thread creation error: " + SysErrorMessage(code));
    }
    handle_ = h;
    threadId_ = id;
}

TThread::~TThread() {
    if (!handle_) return;
    if (!finished_ && GetCurrentThreadId() != threadId_) {
        terminated_ = true;
        // A body that has not begun never will: the derived object is gone already.
        int expected = kNotStarted;
        state_.compare_exchange_strong(expected, kSkipped);
        Start();
        WaitForBody();
    }
    CloseHandle(handle_);
}

void TThread::Start() {
    if (suspended_.exchange(false)) ResumeThread(handle_);
}

void TThread::WaitForBody() {
    if (GetCurrentThreadId() != gMainThreadId) {
        WaitForSingleObject(handle_, INFINITE);
        return;
    }
    // The main thread keeps serving Synchronize requests and sent messages while it waits.
    HANDLE handles[2] = {handle_, Queue().signal};
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0) return;
        if (r == WAIT_OBJECT_0 + 1) {
            CheckSynchronize(0);
        } else if (r == WAIT_OBJECT_0 + 2) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // delivers sent messages
        } else {
            WaitForSingleObject(handle_, INFINITE);
            return;
        }
    }
}

uint32_t TThread::WaitFor() {
    if (GetCurrentThreadId() == threadId_) throw EThread("Cannot wait for the current thread");
    if (freeOnTerminate_) throw EThread("Cannot wait for a thread that frees itself on termination");
    Start();
    WaitForBody();
    return returnValue_;
}

int TThread::Priority() const { return GetThreadPriority(handle_); }

void TThread::SetPriority(int priority) { SetThreadPriority(handle_, priority); }

unsigned long __stdcall TThread::ThreadProc(void* self) {
    TThread* t = static_cast<TThread*>(self);
    // Started only once the object is complete; the destructor may have decided meanwhile that
    // the body is not to run at all.
    int expected = kNotStarted;
    const bool run = t->state_.compare_exchange_strong(expected, kRunning);
    if (run) {
        try {
            t->Execute();
        } catch (...) {
            t->fatal_ = std::current_exception();
        }
    }
    uint32_t result = t->returnValue_;
    bool freeIt = t->freeOnTerminate_;
    t->finished_ = true;  // the owner may free the object from here on
    if (freeIt) {
        try {
            delete t;
        } catch (...) {
        }
    }
    return result;
}

void TThread::Synchronize(const std::function<void()>& method) {
    if (GetCurrentThreadId() == gMainThreadId) {
        method();
        return;
    }
    SyncQueue& q = Queue();
    SyncRequest request{&method, nullptr, false};
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> g(q.lock);
        q.waiting.push_back(&request);
        wake = q.wake;
    }
    SetEvent(q.signal);
    if (wake) wake();
    std::unique_lock<std::mutex> g(q.lock);
    q.doneCv.wait(g, [&] { return request.done; });
    if (request.error) std::rethrow_exception(request.error);
}

bool TThread::CheckSynchronize(uint32_t timeoutMs) {
    if (GetCurrentThreadId() != gMainThreadId) return false;
    SyncQueue& q = Queue();
    {
        std::lock_guard<std::mutex> g(q.lock);
        if (q.waiting.empty() && timeoutMs == 0) return false;
    }
    if (timeoutMs) {
        bool empty;
        {
            std::lock_guard<std::mutex> g(q.lock);
            empty = q.waiting.empty();
        }
        if (empty) WaitForSingleObject(q.signal, timeoutMs);
    }
    bool ran = false;
    for (;;) {
        SyncRequest* r;
        {
            std::lock_guard<std::mutex> g(q.lock);
            if (q.waiting.empty()) break;
            r = q.waiting.front();
            q.waiting.pop_front();
        }
        try {
            (*r->method)();
        } catch (...) {
            r->error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> g(q.lock);
            r->done = true;
        }
        q.doneCv.notify_all();
        ran = true;
    }
    return ran;
}

void TThread::SetWakeMainThread(std::function<void()> wake) {
    std::lock_guard<std::mutex> g(Queue().lock);
    Queue().wake = std::move(wake);
}
