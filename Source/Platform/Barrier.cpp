/*
 * Keeps one process-wide barrier handler behind a mutex and passes each caught exception to it, or
 * writes it to the debugger output while none is set.
 */
#include "Platform/Barrier.h"

#include <windows.h>

#include <mutex>

#include "Platform/SysUtils.h"

namespace {
std::mutex gHandlerLock;
TBarrierHandler gHandler;
}  // namespace

TBarrierHandler SetBarrierHandler(TBarrierHandler handler) {
    std::lock_guard<std::mutex> lock(gHandlerLock);
    std::swap(gHandler, handler);
    return handler;
}

void HandleBarrierException(std::exception_ptr e) noexcept {
    try {
        TBarrierHandler handler;
        {
            std::lock_guard<std::mutex> lock(gHandlerLock);
            // The handler is copied and called outside the lock, so it may call SetBarrierHandler
            // itself without deadlocking.
            handler = gHandler;
        }
        if (handler) {
            handler(e);
            return;
        }
        ExceptionInfo info = DescribeException(e);
        OutputDebugStringW(Utf8ToWide(info.className + ": " + info.message + "\n").c_str());
    } catch (...) {
        // A failing handler must never end the program.
    }
}
