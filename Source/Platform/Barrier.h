// The exception barrier. No C++ exception may cross a Win32 or COM callback: every window,
// dialog and hook procedure, timer, enumeration and sort callback catches there and hands the
// exception to the program's handler, which never lets it escape either.
#pragma once

#include <exception>
#include <functional>

// The program's handler for exceptions caught at a barrier. The application installs its own;
// until then exceptions are only written to the debugger output.
using TBarrierHandler = std::function<void(std::exception_ptr)>;
TBarrierHandler SetBarrierHandler(TBarrierHandler handler);

// Hands the exception to the handler; swallows anything the handler itself raises.
void HandleBarrierException(std::exception_ptr e) noexcept;

// Runs `f` behind the barrier; returns `fallback` when it raised.
template <class R, class F>
R Guarded(R fallback, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        HandleBarrierException(std::current_exception());
        return fallback;
    }
}

template <class F>
void Guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        HandleBarrierException(std::current_exception());
    }
}
