#include "FileSys/CompoundMutex.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <chrono>
#endif

#include "FileSys/CompoundErrors.h"

#if defined(_WIN32)

namespace {

// The mutexes this thread holds, each with its depth: only the outermost Lock and the last
// Unlock of a holder wait on the system (a round trip to the system each). Kept per thread, so
// what a thread held goes with it. A thread that holds more mutexes at once than there is room
// for here waits on the system for the others every time, as the system mutex allows.
struct THeld {
    const TMutex* mutex;
    int depth;
};
constexpr int kHeldRoom = 8;
thread_local THeld t_held[kHeldRoom];
thread_local int t_heldCount = 0;

THeld* HeldBy(const TMutex* mutex) {
    for (int i = 0; i < t_heldCount; ++i)
        if (t_held[i].mutex == mutex) return &t_held[i];
    return nullptr;
}

}  // namespace

TMutex::TMutex(std::string name) : name_(std::move(name)) {
    if (name_.size() > kMaxName) throw Exception("Invalid Mutex Identifier", __builtin_return_address(0));
    handle_ = CreateMutexW(nullptr, FALSE, Utf8ToWide(name_).c_str());
}

TMutex::~TMutex() {
    // A mutex is not destroyed while held; should this thread still count it, the count goes, so
    // that no later mutex at the same address passes for held.
    if (THeld* held = HeldBy(this)) *held = t_held[--t_heldCount];
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

bool TMutex::Lock() {
    if (!handle_) return false;
    if (THeld* held = HeldBy(this)) {
        ++held->depth;
        return true;
    }
    DWORD r = WaitForSingleObject(static_cast<HANDLE>(handle_), DWORD(kWaitMs));
    if (r == WAIT_TIMEOUT || r == WAIT_FAILED) return false;
    if (t_heldCount < kHeldRoom) t_held[t_heldCount++] = THeld{this, 1};
    return true;
}

void TMutex::Unlock() {
    if (!handle_) return;
    if (THeld* held = HeldBy(this)) {
        if (--held->depth > 0) return;
        *held = t_held[--t_heldCount];
    }
    ReleaseMutex(static_cast<HANDLE>(handle_));
}

#else

TMutex::TMutex(std::string name) : name_(std::move(name)) {
    if (name_.size() > kMaxName) throw Exception("Invalid Mutex Identifier", __builtin_return_address(0));
}

TMutex::~TMutex() = default;

bool TMutex::Lock() { return mutex_.try_lock_for(std::chrono::milliseconds(kWaitMs)); }

void TMutex::Unlock() { mutex_.unlock(); }

#endif

void TMutex::lock() {
    for (int i = 0; i < kWaits; ++i)
        if (Lock()) return;
    throw ECompoundError(TCompoundFault::General, "Could not lock mutex for \"" + name_ + "\"");
}
