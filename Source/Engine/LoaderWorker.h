// Loader threads: they run the loaders' bodies one at a time each, at normal priority, taking
// them from a line they share: a body waits there only while every thread is busy, and never
// behind a long one while another thread is free. A thread made and ended per request costs more
// than a cache hit's whole work under some systems; these wait between requests instead, and a
// body handed over while all are busy waits in line, so that a thread need not wait for the
// user-interface thread to hand it the next. The task window's factory keeps several threads on
// one line; a worker made on its own has a line of its own.
//
// Handing a body over, finishing one and asking whether the line is idle touch no kernel object
// while nobody waits: a warm folder hands over one short body per image, and each event call
// would be a round trip to the system. Only a wait for bodies to finish blocks on an event.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include <windows.h>

#include "Platform/Threads.h"

class TLoaderLine {
public:
    TLoaderLine();
    ~TLoaderLine();
    TLoaderLine(const TLoaderLine&) = delete;
    TLoaderLine& operator=(const TLoaderLine&) = delete;

    // Adds `body` after those waiting, or, `ahead`, before them.
    void Run(std::function<void()> body, bool ahead = false);
    // Waits until no body runs or waits; on the user-interface thread sent messages are still
    // handled.
    void WaitIdle();
    // The bodies handed over and not finished yet.
    int Pending() const { return pending_.load(std::memory_order_acquire); }

    // For the threads: the next body, waiting for one; false when `quit` is set first.
    bool Take(std::function<void()>& body, const bool& quit);
    void Finished();
    // Sets `quit` under the line's lock and wakes the threads to see it.
    void Quit(bool& quit);

private:
    SRWLOCK lock_ = SRWLOCK_INIT;                        // guards bodies_ and the threads' quit flags
    CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT;  // a body is waiting (or a thread is to end)
    std::deque<std::function<void()>> bodies_;
    std::atomic<int> pending_{0};  // from Run until the body has finished
    std::atomic<int> waiters_{0};  // threads in WaitIdle: only they need the event
    HANDLE finished_ = nullptr;    // set each time a body has finished while someone waits (manual reset)
};

class TLoaderWorker final : public TThread {
public:
    // A thread on `line`, or on a line of its own. Exception "Thread Initialization Failed"
    // when the system gives no thread.
    explicit TLoaderWorker(std::shared_ptr<TLoaderLine> line = nullptr);
    // Lets the line run dry, then ends the thread.
    ~TLoaderWorker() override;

    // Hands `body` to the line (see TLoaderLine::Run).
    void Run(std::function<void()> body, bool ahead = false) { line_->Run(std::move(body), ahead); }
    void WaitIdle() { line_->WaitIdle(); }
    // No body of the line runs or waits now.
    bool Idle() const { return Pending() == 0; }
    int Pending() const { return line_->Pending(); }

protected:
    void Execute() override;

private:
    std::shared_ptr<TLoaderLine> line_;
    bool quit_ = false;  // under the line's lock
};
