// The loader thread: bodies one after another at normal priority, and a wait on the interface
// thread that still answers messages the body sends it.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "Engine/LoaderWorker.h"

TEST(LoaderWorker, RunsBodiesInTurnAtNormalPriority) {
    TLoaderWorker worker;
    EXPECT_EQ(worker.Priority(), THREAD_PRIORITY_NORMAL);
    std::vector<int> order;
    std::atomic<int> running{0}, overlap{0};
    for (int i = 0; i < 5; ++i)
        worker.Run([&, i] {
            if (running.fetch_add(1) != 0) ++overlap;
            Sleep(2);
            order.push_back(i);
            running.fetch_sub(1);
        });
    worker.WaitIdle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(overlap.load(), 0);
}

TEST(LoaderWorker, ABodyHandedOverWhileAnotherRunsWaitsInLineWithoutHoldingUpTheCaller) {
    TLoaderWorker worker;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<int> order;
    worker.Run([&] {
        SetEvent(running);
        WaitForSingleObject(release, INFINITE);
        order.push_back(1);
    });
    ASSERT_EQ(WaitForSingleObject(running, 30000), WAIT_OBJECT_0);
    worker.Run([&] { order.push_back(2); });  // returns at once: the first body still waits
    worker.Run([&] { order.push_back(3); });
    worker.Run([&] { order.push_back(4); }, true);  // ahead of those waiting, not the one running
    EXPECT_EQ(worker.Pending(), 4);
    EXPECT_FALSE(worker.Idle());
    SetEvent(release);
    worker.WaitIdle();
    EXPECT_TRUE(worker.Idle());
    EXPECT_EQ(order, (std::vector<int>{1, 4, 2, 3}));
    CloseHandle(release);
    CloseHandle(running);
}

TEST(LoaderWorker, ThreadsOnOneLineTakeWhatWaitsWhileAnotherIsHeldUp) {
    auto line = std::make_shared<TLoaderLine>();
    TLoaderWorker first(line), second(line);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    first.Run([&] {
        SetEvent(running);
        WaitForSingleObject(release, INFINITE);  // a long decode
    });
    ASSERT_EQ(WaitForSingleObject(running, 30000), WAIT_OBJECT_0);
    std::atomic<int> done{0};
    HANDLE allDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (int i = 0; i < 3; ++i)  // handed to the held-up thread's line
        first.Run([&] {
            if (++done == 3) SetEvent(allDone);
        });
    EXPECT_EQ(WaitForSingleObject(allDone, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(done.load(), 3) << "the other thread took them";
    // The long one still runs (the last short one may not have been counted off yet).
    EXPECT_FALSE(second.Idle());
    SetEvent(release);
    second.WaitIdle();
    EXPECT_TRUE(first.Idle());
    CloseHandle(release);
    CloseHandle(running);
    CloseHandle(allDone);
}

TEST(LoaderWorker, WaitingAnswersMessagesTheBodySends) {
    HWND wnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wnd);
    TLoaderWorker worker;
    LRESULT answered = -1;
    worker.Run([&] { answered = SendMessageW(wnd, WM_GETTEXTLENGTH, 0, 0); });
    worker.WaitIdle();  // would never return if sent messages were not handled meanwhile
    EXPECT_EQ(answered, 0);
    DestroyWindow(wnd);
}

TEST(LoaderWorker, ABodyThatRaisesLeavesTheThreadServing) {
    TLoaderWorker worker;
    worker.Run([] { throw Exception("bad file"); });
    bool ran = false;
    worker.Run([&] { ran = true; });
    worker.WaitIdle();
    EXPECT_TRUE(ran);
}
