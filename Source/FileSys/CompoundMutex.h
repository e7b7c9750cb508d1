// The lock of one open container: a named system mutex, so that loader threads and the
// user-interface thread of this process, and any other process, take turns at its host file.
// The name is the container's path with every "\" turned into "-". Re-entrant for its holder,
// whose locks inside its outermost one ask nothing of the system.
#pragma once

#include <string>

#if !defined(_WIN32)
#include <mutex>
#endif

class TMutex {
public:
    static constexpr int kWaits = 4;
    static constexpr int kWaitMs = 5000;
    static constexpr size_t kMaxName = 260;

    // Made not owned. A name of 261 characters or more raises Exception "Invalid Mutex Identifier".
    explicit TMutex(std::string name);
    ~TMutex();
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;

    // One wait of up to kWaitMs: true when it is held now (also when its last holder ended
    // without letting it go), false on a timeout or failure.
    bool Lock();
    void Unlock();
    // For lock guards: up to kWaits waits, then EFSysError-class "Could not lock mutex for "%s"".
    void lock();
    void unlock() { Unlock(); }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
#if defined(_WIN32)
    void* handle_ = nullptr;  // empty when the system refused it: every wait then fails
#else
    std::recursive_timed_mutex mutex_;
#endif
};
