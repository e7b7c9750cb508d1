// A loader thread: runs the loaders' bodies one at a time, in the order handed over, at normal
// priority. A thread made and ended per request costs more than a cache hit's whole work under
// some systems; this one waits between requests instead, and a body handed over while another
// runs waits in line, so that the thread need not wait for the user-interface thread to hand
// it the next. The task window's factory keeps several.
//
// Handing a body over and asking whether the thread is idle touch no kernel object: a warm
// folder hands over one short body per image, and each event call would be a round trip to the
// system for the user-interface thread. Only a wait for a running body blocks on an event.
#pragma once

#include <atomic>
#include <deque>
#include <functional>

#include <windows.h>

#include "Platform/Threads.h"

class TLoaderWorker final : public TThread {
public:
    // Exception "Thread Initialization Failed" when the system gives no thread.
    TLoaderWorker();
    // Lets the running body finish, then ends the thread.
    ~TLoaderWorker() override;

    // Has the thread run `body` after those handed over before it.
    void Run(std::function<void()> body);
    // Waits until no body runs or waits; on the user-interface thread sent messages are still
    // handled.
    void WaitIdle();
    // No body runs or waits now.
    bool Idle() const { return Pending() == 0; }
    // The bodies handed over and not finished yet.
    int Pending() const { return pending_.load(std::memory_order_acquire); }

protected:
    void Execute() override;

private:
    SRWLOCK lock_ = SRWLOCK_INIT;                        // guards bodies_ and quit_
    CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT;  // a body is waiting (or the thread is to end)
    std::deque<std::function<void()>> bodies_;
    bool quit_ = false;
    std::atomic<int> pending_{0};  // from Run until the body has finished
    HANDLE finished_ = nullptr;    // set each time a body has finished (manual reset)
};
