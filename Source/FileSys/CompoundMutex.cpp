#include "FileSys/CompoundMutex.h"

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#else
#include <chrono>
#endif

#include "FileSys/CompoundErrors.h"

namespace {

// The length of a UTF-8 name in the system's characters (UTF-16 units), which is what its limit
// on a mutex name counts: a lead byte starts one, a four-byte sequence stands for two.
size_t SystemLength(const std::string& name) {
    size_t n = 0;
    for (unsigned char c : name) {
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

}  // namespace

#if defined(_WIN32)

namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

PSRWLOCK Gate(void*& p) { return reinterpret_cast<PSRWLOCK>(&p); }
PCONDITION_VARIABLE Turn(void*& p) { return reinterpret_cast<PCONDITION_VARIABLE>(&p); }

// Whether the thread of that id has ended: asked only when a wait for it ran out.
bool Ended(DWORD id) {
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    if (!thread) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such thread any more
    const bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

}  // namespace

TMutex::TMutex(std::string name) : name_(std::move(name)) {
    if (SystemLength(name_) > kMaxName) throw Exception("Invalid Mutex Identifier", __builtin_return_address(0));
    InitializeSRWLock(Gate(gate_));
    InitializeConditionVariable(Turn(turn_));
    handle_ = CreateMutexW(nullptr, FALSE, Utf8ToWide(name_).c_str());
}

// A mutex is not destroyed while held; the system part of one that is goes with its handle.
TMutex::~TMutex() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

// Takes the in-process part, waiting for its holder until `deadline` (a tick count). A holder
// that ended without letting it go is found out when the wait runs out: its turn ends there, and
// the system part it may have held is then reported abandoned to the next system wait.
bool TMutex::TakeHere(uint64_t deadline) {
    const DWORD me = GetCurrentThreadId();
    AcquireSRWLockExclusive(Gate(gate_));
    if (owner_.load(std::memory_order_relaxed) == me) {
        ++depth_;
        ReleaseSRWLockExclusive(Gate(gate_));
        return true;
    }
    while (const DWORD holder = owner_.load(std::memory_order_relaxed)) {
        const uint64_t now = GetTickCount64();
        if (now >= deadline) {
            if (!Ended(holder)) {
                ReleaseSRWLockExclusive(Gate(gate_));
                return false;
            }
            systemDepth_ = 0;
            break;
        }
        SleepConditionVariableSRW(Turn(turn_), Gate(gate_), DWORD(std::min<uint64_t>(deadline - now, kWaitMs)), 0);
    }
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
    ReleaseSRWLockExclusive(Gate(gate_));
    return true;
}

bool TMutex::LockHere() { return TakeHere(GetTickCount64() + kWaitMs); }

void TMutex::UnlockHere() {
    const DWORD me = GetCurrentThreadId();
    AcquireSRWLockExclusive(Gate(gate_));
    if (owner_.load(std::memory_order_relaxed) == me && --depth_ == 0) {
        owner_.store(0, std::memory_order_relaxed);
        WakeConditionVariable(Turn(turn_));
    }
    ReleaseSRWLockExclusive(Gate(gate_));
}

// The in-process part first, so that this process's threads wait for each other here; then the
// system part, unless this thread already holds it. Both waits share the one deadline.
bool TMutex::Lock() {
    if (!handle_) return false;
    const uint64_t deadline = GetTickCount64() + kWaitMs;
    if (!TakeHere(deadline)) return false;
    if (systemDepth_ > 0) {
        ++systemDepth_;
        return true;
    }
    const uint64_t now = GetTickCount64();
    DWORD r = WaitForSingleObject(static_cast<HANDLE>(handle_), now < deadline ? DWORD(deadline - now) : 0);
    if (r == WAIT_TIMEOUT || r == WAIT_FAILED) {
        UnlockHere();
        return false;
    }
    systemDepth_ = 1;
    return true;
}

void TMutex::Unlock() {
    if (!handle_ || owner_.load(std::memory_order_relaxed) != GetCurrentThreadId() || systemDepth_ == 0) return;
    if (--systemDepth_ == 0) ReleaseMutex(static_cast<HANDLE>(handle_));
    UnlockHere();
}

#else

TMutex::TMutex(std::string name) : name_(std::move(name)) {
    if (SystemLength(name_) > kMaxName) throw Exception("Invalid Mutex Identifier", __builtin_return_address(0));
}

TMutex::~TMutex() = default;

bool TMutex::Lock() { return mutex_.try_lock_for(std::chrono::milliseconds(kWaitMs)); }

void TMutex::Unlock() { mutex_.unlock(); }

// One process only: the one lock is both parts.
bool TMutex::LockHere() { return Lock(); }

void TMutex::UnlockHere() { Unlock(); }

#endif

void TMutex::lock() {
    for (int i = 0; i < kWaits; ++i)
        if (Lock()) return;
    throw ECompoundError(TCompoundFault::General, "Could not lock mutex for \"" + name_ + "\"");
}

void TMutex::lockHere() {
    for (int i = 0; i < kWaits; ++i)
        if (LockHere()) return;
    throw ECompoundError(TCompoundFault::General, "Could not lock mutex for \"" + name_ + "\"");
}
