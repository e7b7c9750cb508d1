// A mutex over the system's slim reader/writer lock, for locks that many threads take often.
#pragma once

// A thread that waits for it sleeps on the lock's own address, without a system object. The C++
// library's std::mutex of this tool chain waits on an event instead: every wait and every wake
// of a contended lock is a call into the system, which under Wine is a round trip to its
// server. Not re-entrant, like std::mutex; usable with std::lock_guard and std::unique_lock.
class TSlimMutex {
public:
    TSlimMutex() = default;
    TSlimMutex(const TSlimMutex&) = delete;
    TSlimMutex& operator=(const TSlimMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

private:
    void* lock_ = nullptr;  // an SRWLOCK: one pointer, all bits clear when free
};
