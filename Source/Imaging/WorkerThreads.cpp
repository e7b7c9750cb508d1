/*
 * Finds this process's libvips worker threads by their thread description and waits for each to
 * end, with one time limit shared by all of them. A toolhelp snapshot lists every thread on the
 * system. Each other thread of this process is opened with rights only to wait on it and query it,
 * and is kept only when its description matches. Handle closes each opened handle when it goes out
 * of scope, so threads that don't match are let go at once and matched ones after the wait.
 */
#include "Imaging/WorkerThreads.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

namespace WorkerThreads {
namespace {

using GetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PWSTR*);

// Move-only owner of a kernel handle. Null and INVALID_HANDLE_VALUE are both left unclosed,
// because OpenThread fails with the first and CreateToolhelp32Snapshot with the second.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // The moved-from object is left null so that only the new owner closes the handle; std::vector
    // relies on this when it grows.
    Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    ~Handle() {
        if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

}  // namespace

void WaitForExit(unsigned long timeoutMs) {
    // Windows 10 and Wine have it; older systems just do not wait.
    auto describe = reinterpret_cast<GetThreadDescriptionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (!describe) return;
    Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (snap.get() == INVALID_HANDLE_VALUE) return;
    std::vector<Handle> workers;
    // The calling thread is skipped, because waiting on itself would always run to the timeout.
    const DWORD self = GetCurrentProcessId(), me = GetCurrentThreadId();
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    for (BOOL ok = Thread32First(snap.get(), &te); ok; ok = Thread32Next(snap.get(), &te)) {
        if (te.th32OwnerProcessID != self || te.th32ThreadID == me) continue;
        Handle t(OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, te.th32ThreadID));
        if (!t.get()) continue;
        PWSTR name = nullptr;
        if (SUCCEEDED(describe(t.get(), &name)) && name) {
            if (lstrcmpW(name, L"libvips worker") == 0) workers.push_back(std::move(t));
            LocalFree(name);
        }
    }
    // Each wait gets only the time left before one shared deadline: with 500 ms and a first wait
    // of 300 ms, the second waits at most 200 ms, and once the deadline has passed a wait only
    // polls.
    const DWORD end = GetTickCount() + timeoutMs;
    for (const Handle& t : workers) {
        const DWORD now = GetTickCount();
        WaitForSingleObject(t.get(), now < end ? end - now : 0);
    }
}

}  // namespace WorkerThreads
