// A loader thread: runs the loaders' bodies one at a time at normal priority. A thread made and
// ended per request costs more than a cache hit's whole work under some systems; this one waits
// between requests instead. The task window's factory keeps several.
//
// Handing a body over and asking whether the thread is idle touch no kernel object: a warm
// folder hands over one short body per image, and each event call would be a round trip to the
// system for the user-interface thread. Only a wait for a running body blocks on an event.
#pragma once

#include <atomic>
#include <functional>

#include <windows.h>

#include "Platform/Threads.h"

class TLoaderWorker final : public TThread {
public:
    // Exception "Thread Initialization Failed" when the system gives no thread.
    TLoaderWorker();
    // Lets the running body finish, then ends the thread.
    ~TLoaderWorker() override;

    // Runs `body` on the thread; waits first while a previous body is still finishing.
    void Run(std::function<void()> body);
    // Waits until no body runs; on the user-interface thread sent messages are still handled.
    void WaitIdle();
    // No body runs now.
    bool Idle() const { return !busy_.load(std::memory_order_acquire); }

protected:
    void Execute() override;

private:
    SRWLOCK lock_ = SRWLOCK_INIT;                  // guards body_ and quit_
    CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT;  // a body is waiting (or the thread is to end)
    std::function<void()> body_;
    bool quit_ = false;
    std::atomic<bool> busy_{false};  // from Run until the body has finished
    HANDLE finished_ = nullptr;      // set each time a body has finished (manual reset)
};
