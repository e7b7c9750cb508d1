#include "Platform/ThreadHeaps.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace {

// In front of every block: the heap it came from, and a mark that tells our blocks from others.
struct alignas(8) TBlockHead {
    HANDLE heap;
    std::uint32_t mark;
};
static_assert(sizeof(TBlockHead) == 8, "blocks keep the heap's eight-byte alignment");
constexpr std::uint32_t kMark = 0x48544C47;  // "GLTH"

HANDLE gHeaps[ThreadHeaps::kCount];  // the threads' heaps, then each group's size-class heaps
INIT_ONCE gMade = INIT_ONCE_STATIC_INIT;
std::atomic<bool> gReady{false};

BOOL CALLBACK MakeHeaps(PINIT_ONCE, PVOID, PVOID*) {
    for (HANDLE& heap : gHeaps) {
        heap = HeapCreate(0, 0, 0);
        if (!heap) heap = GetProcessHeap();  // shared, but still a heap
    }
    return TRUE;
}

unsigned ThisThreadsSlot() {
    if (!gReady.load(std::memory_order_acquire)) {
        // Made at the first allocation, which may come before main; the thread's last error
        // stays as it was for code that allocates between a failing call and its GetLastError.
        const DWORD error = GetLastError();
        InitOnceExecuteOnce(&gMade, MakeHeaps, nullptr, nullptr);
        gReady.store(true, std::memory_order_release);
        SetLastError(error);
    }
    // Thread ids are multiples of four; threads made one after another land on different heaps.
    return (GetCurrentThreadId() >> 2) % ThreadHeaps::kThreadHeaps;
}

constexpr std::size_t kSmallestClass = 16 * 1024;
constexpr std::size_t kClassesFrom = 8 * 1024;  // blocks larger than this (head included)
constexpr std::size_t kLargestClass = kSmallestClass << (ThreadHeaps::kClassHeaps - 1);

void* Allocate(std::size_t size) noexcept {
    if (size > SIZE_MAX - sizeof(TBlockHead)) return nullptr;
    const unsigned slot = ThisThreadsSlot();
    HANDLE heap = gHeaps[slot];
    std::size_t bytes = size + sizeof(TBlockHead);
    if (bytes > kClassesFrom && bytes <= kLargestClass) {
        unsigned sizeClass = 0;
        std::size_t classBytes = kSmallestClass;
        for (; classBytes < bytes; classBytes <<= 1) ++sizeClass;
        heap = gHeaps[ThreadHeaps::kThreadHeaps + (slot % ThreadHeaps::kClassGroups) * ThreadHeaps::kClassHeaps + sizeClass];
        bytes = classBytes;
    }
    auto* head = static_cast<TBlockHead*>(HeapAlloc(heap, 0, bytes));
    if (!head) return nullptr;
    head->heap = heap;
    head->mark = kMark;
    return head + 1;
}

void Free(void* p) noexcept {
    if (!p) return;
    TBlockHead* head = static_cast<TBlockHead*>(p) - 1;
    head->mark = 0;  // a second delete of the block is not taken for ours
    HeapFree(head->heap, 0, head);
}

// What operator new does when the heap has no room: the new-handler, when one is set, may free
// some and ask again; else std::bad_alloc.
void* AllocateOrThrow(std::size_t size) {
    if (size == 0) size = 1;  // every new gives a distinct pointer
    for (;;) {
        if (void* p = Allocate(size)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return AllocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace ThreadHeaps {

bool Owns(const void* p) {
    if (!p) return false;
    const TBlockHead* head = static_cast<const TBlockHead*>(p) - 1;
    if (head->mark != kMark) return false;
    for (HANDLE heap : gHeaps)
        if (head->heap == heap) return true;
    return false;
}

void* Heap(unsigned index) {
    ThisThreadsSlot();
    return index < kCount ? gHeaps[index] : nullptr;
}

}  // namespace ThreadHeaps

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
