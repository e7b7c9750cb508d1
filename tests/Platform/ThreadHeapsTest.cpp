// The program's operator new: every block comes from the thread heaps, may be freed by any
// thread, and failures are reported as the language says.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ThreadHeaps.h"

TEST(ThreadHeaps, TheProgramsBlocksComeFromThem) {
    auto one = std::make_unique<int>(1);
    std::string text(200, 'x');  // past the string's own room
    std::vector<double> numbers(1000);
    auto array = std::make_unique<char[]>(3);
    EXPECT_TRUE(ThreadHeaps::Owns(one.get()));
    EXPECT_TRUE(ThreadHeaps::Owns(text.data()));
    EXPECT_TRUE(ThreadHeaps::Owns(numbers.data()));
    EXPECT_TRUE(ThreadHeaps::Owns(array.get()));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(numbers.data()) % 8, 0u);

    // Empty requests still give distinct blocks; a request no heap can meet throws, or gives
    // null in the nothrow form; a block allocated keeps the thread's last error.
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
    for (volatile std::size_t huge : {SIZE_MAX - 4, std::size_t(3) << 30}) {
        EXPECT_THROW(::operator delete(::operator new(huge)), std::bad_alloc) << huge;
        void* none = ::operator new(huge, std::nothrow);
        EXPECT_EQ(none, nullptr) << huge;
        ::operator delete(none);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    auto kept = std::make_unique<std::string>(100, 'y');
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

// Loader threads make records that the interface thread frees, and the other way round: blocks
// of many sizes made on eight threads, each freed by another; every heap is whole afterwards.
TEST(ThreadHeaps, BlocksMadeOnOneThreadAreFreedOnAnother) {
    constexpr int kThreads = 8, kBlocks = 4000;
    std::vector<std::vector<std::unique_ptr<std::string>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kBlocks; ++i) made[size_t(t)].push_back(std::make_unique<std::string>(size_t(16 + (i * 37) % 3000), char('a' + t)));
        });
    for (std::thread& th : threads) th.join();
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            std::vector<std::unique_ptr<std::string>>& theirs = made[size_t((t + 1) % kThreads)];
            for (const auto& s : theirs)
                if (s->front() != char('a' + (t + 1) % kThreads) || s->back() != s->front()) ADD_FAILURE() << "a block was overwritten";
            theirs.clear();
        });
    for (std::thread& th : threads) th.join();
    for (unsigned i = 0; i < ThreadHeaps::kCount; ++i) EXPECT_TRUE(HeapValidate(ThreadHeaps::Heap(i), 0, nullptr)) << "heap " << i;
}

namespace {

// What the program's heaps hold from the system, in bytes.
std::size_t Committed() {
    std::size_t bytes = 0;
    for (unsigned i = 0; i < ThreadHeaps::kCount; ++i) {
        HANDLE heap = ThreadHeaps::Heap(i);
        PROCESS_HEAP_ENTRY entry{};
        HeapLock(heap);
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_REGION) bytes += entry.Region.dwCommittedSize;
        HeapUnlock(heap);
    }
    return bytes;
}

}  // namespace

// Folder after folder of pictures: per picture a few buffers of 17 to 60 KB, a little different
// in size each time, freed a few pictures later, and small blocks that stay (the cache's entries
// for the picture). The room the buffers leave serves the next ones: the heaps do not grow with
// every folder.
TEST(ThreadHeaps, BuffersOfVaryingSizesReuseTheRoomOfOthers) {
    std::vector<std::unique_ptr<char[]>> kept;
    std::mt19937 random(7);
    auto folder = [&] {
        std::deque<std::unique_ptr<char[]>> inFlight;
        for (int picture = 0; picture < 1000; ++picture) {
            for (int k = 0; k < 2; ++k) {
                inFlight.push_back(std::make_unique<char[]>(17000 + random() % 8000));
                inFlight.push_back(std::make_unique<char[]>(48000 + random() % 12000));
            }
            for (int k = 0; k < 5; ++k) kept.push_back(std::make_unique<char[]>(24 + random() % 100));
            while (inFlight.size() > 16) inFlight.pop_front();
        }
    };
    folder();
    folder();
    const std::size_t before = Committed();
    for (int i = 0; i < 8; ++i) folder();
    const std::size_t after = Committed();
    // The kept blocks add about 0.4 MB a folder: 8 MB over the eight would be growth.
    EXPECT_LT(after, before + 8 * 1024 * 1024) << "from " << before / 1024 << " KB to " << after / 1024 << " KB";
    for (unsigned i = 0; i < ThreadHeaps::kCount; ++i) EXPECT_TRUE(HeapValidate(ThreadHeaps::Heap(i), 0, nullptr)) << "heap " << i;
}

// Blocks at the edges of the size classes: whole, writable to their last byte, aligned.
TEST(ThreadHeaps, BlocksAtTheEdgesOfTheSizeClasses) {
    for (std::size_t size : {std::size_t(8 * 1024 - 8), std::size_t(8 * 1024 - 7), std::size_t(16 * 1024 - 8),
                             std::size_t(16 * 1024 - 7), std::size_t(512 * 1024 - 8), std::size_t(512 * 1024 - 7),
                             std::size_t(3 << 20)}) {
        auto block = std::make_unique<unsigned char[]>(size);
        EXPECT_TRUE(ThreadHeaps::Owns(block.get())) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % 8, 0u) << size;
        block[0] = 1;
        block[size - 1] = 2;
        EXPECT_EQ(block[0] + block[size - 1], 3) << size;
    }
    for (unsigned i = 0; i < ThreadHeaps::kCount; ++i) EXPECT_TRUE(HeapValidate(ThreadHeaps::Heap(i), 0, nullptr)) << "heap " << i;
}
