// The lock of one open container, in two parts. The in-process part makes the threads of this
// process take turns among themselves without asking the system; the system part, a named mutex,
// keeps any other process out. The name is the container's path with every "\" turned into "-".
//
// The rule: the whole lock (Lock, lock) is needed for every transfer to or from the host file and
// for every change; the in-process part alone (LockHere, TLocalLock) excludes this process's threads
// and nobody else, so its holder may use only what this process keeps in memory (records, the
// header, sectors read earlier under the whole lock). The holder of the in-process part may take
// the whole lock inside it; the system part is then waited for while its threads stay out. Both
// parts are re-entrant for their holder, and only the outermost lock of the system part and its
// last unlock ask anything of the system.
#pragma once

#include <string>

#if defined(_WIN32)
#include <atomic>
#include <cstdint>
#else
#include <mutex>
#endif

class TMutex {
public:
    static constexpr int kWaits = 4;
    static constexpr int kWaitMs = 5000;
    static constexpr size_t kMaxName = 260;

    // Made not owned. A name of 261 characters (UTF-16 units, not bytes) or more raises Exception "Invalid Mutex Identifier".
    explicit TMutex(std::string name);
    ~TMutex();
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;

    // The whole lock. One wait of up to kWaitMs: true when it is held now (also when the system
    // part's last holder ended without letting it go), false on a timeout or failure.
    bool Lock();
    void Unlock();
    // For lock guards: up to kWaits waits, then EFSysError-class "Could not lock mutex for "%s"".
    void lock();
    void unlock() { Unlock(); }
    // The in-process part only, with the same waits and failures.
    bool LockHere();
    void UnlockHere();
    void lockHere();
    const std::string& Name() const { return name_; }

private:
    std::string name_;
#if defined(_WIN32)
    bool TakeHere(uint64_t deadline);
    void* handle_ = nullptr;  // empty when the system refused it: every wait then fails
    // The in-process part: a slim lock over the holder and its depths, and a condition the
    // waiting threads sleep on (each a pointer-sized system structure, zero when unused).
    void* gate_ = nullptr;
    void* turn_ = nullptr;
    std::atomic<unsigned long> owner_{0};  // thread id of the holder, 0 when free
    int depth_ = 0;        // the holder's locks of either kind
    int systemDepth_ = 0;  // the holder's whole locks; the system part is held while above 0
#else
    std::recursive_timed_mutex mutex_;
#endif
};

// Holds the in-process part of a container's lock for a scope (see TMutex).
class TLocalLock {
public:
    explicit TLocalLock(TMutex& mutex) : mutex_(mutex) { mutex_.lockHere(); }
    ~TLocalLock() { mutex_.UnlockHere(); }
    TLocalLock(const TLocalLock&) = delete;
    TLocalLock& operator=(const TLocalLock&) = delete;

private:
    TMutex& mutex_;
};
