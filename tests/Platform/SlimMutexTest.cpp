// The slim mutex keeps threads apart: counts made under it from several threads all arrive, and
// a thread can not take it while another holds it, nor take it twice.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/SlimMutex.h"

TEST(SlimMutex, ThreadsTakeItInTurns) {
    TSlimMutex mutex;
    long count = 0;  // not atomic: only the mutex keeps the increments whole
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard<TSlimMutex> guard(mutex);
                count = count + 1;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(count, 8 * 20000);

    std::unique_lock<TSlimMutex> held(mutex);
    EXPECT_FALSE(mutex.try_lock());  // not re-entrant
    bool taken = true;
    std::thread([&] { taken = mutex.try_lock(); }).join();
    EXPECT_FALSE(taken);
    held.unlock();
    std::thread([&] {
        taken = mutex.try_lock();
        if (taken) mutex.unlock();
    }).join();
    EXPECT_TRUE(taken);
}
