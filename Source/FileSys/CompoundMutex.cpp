#include "FileSys/CompoundMutex.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <chrono>
#endif

#include "FileSys/CompoundErrors.h"

#if defined(_WIN32)

TMutex::TMutex(std::string name) : name_(std::move(name)) {
    if (name_.size() > kMaxName) throw Exception("Invalid Mutex Identifier", __builtin_return_address(0));
    handle_ = CreateMutexW(nullptr, FALSE, Utf8ToWide(name_).c_str());
}

TMutex::~TMutex() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

bool TMutex::Lock() {
    if (!handle_) return false;
    DWORD r = WaitForSingleObject(static_cast<HANDLE>(handle_), DWORD(kWaitMs));
    return r != WAIT_TIMEOUT && r != WAIT_FAILED;
}

void TMutex::Unlock() {
    if (handle_) ReleaseMutex(static_cast<HANDLE>(handle_));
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
