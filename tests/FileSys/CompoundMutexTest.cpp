#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FileSys/CompoundMutex.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

// Whether another thread finds the system mutex of that name free: it takes it without waiting
// and lets it go again.
bool FreeForAnotherThread(const std::string& name) {
    bool free = false;
    std::thread other([&] {
        HANDLE h = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, Utf8ToWide(name).c_str());
        if (!h) return;
        DWORD r = WaitForSingleObject(h, 0);
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
            free = true;
            ReleaseMutex(h);
        }
        CloseHandle(h);
    });
    other.join();
    return free;
}

}  // namespace

// A holder locks again without waiting on the system, yet the system mutex stays held until its
// outermost unlock, for each mutex a thread holds and however many it holds at once.
TEST(CompoundMutex, HeldUntilTheOutermostUnlock) {
    struct Step {
        char op;  // L lock, U unlock, l/u the in-process part only, H held by this thread, F free for others
        int m;    // which mutex
    };
    const struct {
        const char* what;
        int mutexes;
        bool sameName;  // all the objects name one system mutex
        std::vector<Step> steps;
    } cases[] = {
        {"nested", 1, false, {{'L', 0}, {'L', 0}, {'L', 0}, {'U', 0}, {'H', 0}, {'U', 0}, {'H', 0}, {'U', 0}, {'F', 0}}},
        {"two mutexes let go in another order",
         2,
         false,
         {{'L', 0}, {'L', 1}, {'L', 0}, {'U', 0}, {'U', 0}, {'F', 0}, {'H', 1}, {'U', 1}, {'F', 1}}},
        {"two objects of one name", 2, true, {{'L', 0}, {'L', 1}, {'U', 0}, {'H', 1}, {'L', 0}, {'U', 1}, {'H', 0}, {'U', 0}, {'F', 0}}},
        {"more held at once than the thread counts",
         10,
         false,
         {{'L', 0}, {'L', 1}, {'L', 2}, {'L', 3}, {'L', 4}, {'L', 5}, {'L', 6}, {'L', 7}, {'L', 8}, {'L', 9},
          {'L', 9}, {'L', 0}, {'U', 9}, {'H', 9}, {'U', 0}, {'H', 0}, {'U', 9}, {'F', 9}, {'U', 8}, {'U', 7},
          {'U', 6}, {'U', 5}, {'U', 4}, {'U', 3}, {'U', 2}, {'U', 1}, {'H', 0}, {'U', 0}, {'F', 0}, {'F', 1}, {'F', 8}}},
        // The in-process part keeps out this process's threads only: other processes find the
        // system mutex free until a whole lock is taken, inside it or around it.
        {"in-process part alone", 1, false, {{'l', 0}, {'l', 0}, {'F', 0}, {'u', 0}, {'F', 0}, {'u', 0}, {'F', 0}}},
        {"whole lock inside the in-process part",
         1,
         false,
         {{'l', 0}, {'L', 0}, {'H', 0}, {'L', 0}, {'U', 0}, {'H', 0}, {'U', 0}, {'F', 0}, {'L', 0}, {'H', 0}, {'U', 0}, {'u', 0}, {'F', 0}}},
        {"in-process part inside the whole lock", 1, false, {{'L', 0}, {'l', 0}, {'H', 0}, {'u', 0}, {'H', 0}, {'U', 0}, {'F', 0}}},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        std::vector<std::unique_ptr<TMutex>> mutexes;
        const std::string base = "glimmora-mutex-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++);
        for (int i = 0; i < c.mutexes; ++i) {
            names.push_back(c.sameName ? base : base + "-" + std::to_string(i));
            mutexes.push_back(std::make_unique<TMutex>(names.back()));
        }
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const Step& s = c.steps[k];
            SCOPED_TRACE("step " + std::to_string(k));
            TMutex& m = *mutexes[size_t(s.m)];
            switch (s.op) {
                case 'L': ASSERT_TRUE(m.Lock()); break;
                case 'U': m.Unlock(); break;
                case 'l': ASSERT_TRUE(m.LockHere()); break;
                case 'u': m.UnlockHere(); break;
                case 'H': EXPECT_FALSE(FreeForAnotherThread(names[size_t(s.m)])); break;
                case 'F': EXPECT_TRUE(FreeForAnotherThread(names[size_t(s.m)])); break;
            }
        }
    }
}

// Another thread of the process waits for the holder's outermost unlock, and then holds it.
TEST(CompoundMutex, AnotherThreadTakesItAfterTheHolder) {
    const std::string name = "glimmora-mutex-test-" + std::to_string(GetCurrentProcessId()) + "-threads";
    TMutex mutex(name);
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    HANDLE asking = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> released{false};
    bool taken = false, afterRelease = false;
    std::thread other([&] {
        SetEvent(asking);
        taken = mutex.Lock();
        afterRelease = released.load();
        if (taken) mutex.Unlock();
    });
    ASSERT_EQ(WaitForSingleObject(asking, 10000), WAIT_OBJECT_0);
    mutex.Unlock();
    released = true;
    mutex.Unlock();
    other.join();
    CloseHandle(asking);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(afterRelease);
    EXPECT_TRUE(FreeForAnotherThread(name));
}

// Another thread of this process waits for a holder of the in-process part alone, while another
// process (a system mutex of the same name held elsewhere) does not; and a whole lock of this
// process waits for the other process to let go.
TEST(CompoundMutex, TheInProcessPartKeepsOutThreadsAndTheSystemPartProcesses) {
    const std::string name = "glimmora-mutex-test-" + std::to_string(GetCurrentProcessId()) + "-parts";
    TMutex mutex(name);
    HANDLE asking = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    // A thread of this process.
    ASSERT_TRUE(mutex.LockHere());
    EXPECT_TRUE(FreeForAnotherThread(name));
    std::atomic<bool> released{false};
    bool taken = false, afterRelease = false;
    std::thread thread([&] {
        SetEvent(asking);
        taken = mutex.LockHere();
        afterRelease = released.load();
        if (taken) mutex.UnlockHere();
    });
    ASSERT_EQ(WaitForSingleObject(asking, 10000), WAIT_OBJECT_0);
    released = true;
    mutex.UnlockHere();
    thread.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(afterRelease);

    // Another process holds the system mutex: the in-process part is had at once, the whole lock
    // only once the other lets go.
    HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
        HANDLE h = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, Utf8ToWide(name).c_str());
        if (!h) return;
        if (WaitForSingleObject(h, 10000) == WAIT_OBJECT_0) {
            SetEvent(holding);
            WaitForSingleObject(letGo, 30000);
            released = true;
            ReleaseMutex(h);
        }
        CloseHandle(h);
    });
    ASSERT_EQ(WaitForSingleObject(holding, 10000), WAIT_OBJECT_0);
    released = false;
    EXPECT_TRUE(mutex.LockHere());
    mutex.UnlockHere();
    ResetEvent(asking);
    taken = afterRelease = false;
    std::thread whole([&] {
        SetEvent(asking);
        taken = mutex.Lock();
        afterRelease = released.load();
        if (taken) mutex.Unlock();
    });
    ASSERT_EQ(WaitForSingleObject(asking, 10000), WAIT_OBJECT_0);
    SetEvent(letGo);
    whole.join();
    other.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(afterRelease);
    EXPECT_TRUE(FreeForAnotherThread(name));
    for (HANDLE h : {asking, holding, letGo}) CloseHandle(h);
}
