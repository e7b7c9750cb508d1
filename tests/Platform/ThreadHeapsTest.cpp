// The program's operator new: every block comes from the thread heaps, may be freed by any
// thread, and failures are reported as the language says.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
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
