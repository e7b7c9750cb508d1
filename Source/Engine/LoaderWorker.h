// A loader thread: runs the loaders' bodies one at a time at normal priority. A thread made and
// ended per request costs more than a cache hit's whole work under some systems; this one waits
// between requests instead. The task window's factory keeps several.
#pragma once

#include <functional>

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
    bool Idle() const;

protected:
    void Execute() override;

private:
    void* wake_ = nullptr;  // a body is waiting (or the thread is to end)
    void* idle_ = nullptr;  // no body runs
    std::function<void()> body_;
};
