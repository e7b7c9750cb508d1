#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "Platform/Threads.h"

namespace {

std::atomic<int> gRuns{0};

// Counts its runs; optionally loops until terminated. Set up fully before it is resumed.
class CountingThread : public TThread {
public:
    explicit CountingThread(bool loopUntilTerminated = false, uint32_t result = 0)
        : loop_(loopUntilTerminated), result_(result) {}
    std::atomic<bool> sawTerminated{false};

protected:
    void Execute() override {
        ++gRuns;
        while (loop_ && !Terminated()) Sleep(1);
        sawTerminated = Terminated();
        SetReturnValue(result_);
    }

private:
    bool loop_;
    uint32_t result_;
};

TEST(Thread, SuspendedCreationRunsNothingUntilResume) {
    gRuns = 0;
    CountingThread t(false, 42);
    EXPECT_TRUE(t.Suspended());
    EXPECT_NE(t.Handle(), nullptr);
    EXPECT_NE(t.ThreadID(), 0u);
    Sleep(100);
    EXPECT_EQ(gRuns.load(), 0);
    EXPECT_FALSE(t.Finished());
    t.Resume();
    EXPECT_FALSE(t.Suspended());
    EXPECT_EQ(t.WaitFor(), 42u);
    EXPECT_EQ(gRuns.load(), 1);
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(t.ReturnValue(), 42u);
    EXPECT_EQ(t.FatalException(), nullptr);
    t.Resume();  // harmless once running or finished
}

TEST(Thread, WaitForResumesASuspendedThread) {
    gRuns = 0;
    CountingThread t(false, 7);
    EXPECT_EQ(t.WaitFor(), 7u);
    EXPECT_EQ(gRuns.load(), 1);
}

std::atomic<int> gStateless{0};
class StatelessThread : public TThread {
public:
    // A started body is entered through this class's virtual table: it must end before that goes.
    ~StatelessThread() override { WaitFor(); }

protected:
    void Execute() override { ++gStateless; }
};

// The body sees what the derived constructor set up, however long that takes: nothing runs
// before Start.
class SlowlyBuiltThread : public TThread {
public:
    SlowlyBuiltThread() {
        Sleep(50);
        ready_ = 7;
    }
    int seen = 0;

protected:
    void Execute() override { seen = ready_; }

private:
    int ready_ = 0;
};

TEST(Thread, StartRunsTheBodyByItself) {
    gStateless = 0;
    StatelessThread t;
    EXPECT_TRUE(t.Suspended());
    t.Start();
    EXPECT_FALSE(t.Suspended());
    const DWORD start = GetTickCount();
    while (!t.Finished() && GetTickCount() - start < 10000) Sleep(1);  // no WaitFor: it runs by itself
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(gStateless.load(), 1);
    SlowlyBuiltThread slow;
    slow.Start();
    slow.WaitFor();
    EXPECT_EQ(slow.seen, 7);
}

TEST(Thread, FreeingAThreadRightAfterItsStartRunsItsBodyOnceAndDoesNotHang) {
    gStateless = 0;
    for (int i = 0; i < 500; ++i) {
        auto* t = new StatelessThread;
        t->Start();
        delete t;
    }
    EXPECT_EQ(gStateless.load(), 500);
}

TEST(Thread, TerminateIsSeenByTheBody) {
    CountingThread t(true);
    t.Resume();
    Sleep(20);
    EXPECT_FALSE(t.Finished());
    t.Terminate();
    EXPECT_TRUE(t.Terminated());
    t.WaitFor();
    EXPECT_TRUE(t.sawTerminated.load());
}

class ThrowingThread : public TThread {
public:
    explicit ThrowingThread(int kind) : kind_(kind) {}

protected:
    void Execute() override {
        if (kind_ == 0) throw EConvertError("boom");
        if (kind_ == 1) throw std::runtime_error("std boom");
        throw 17;
    }

private:
    int kind_;
};

TEST(Thread, ExceptionInExecuteBecomesFatalException) {
    ThrowingThread t(0);
    t.WaitFor();
    ASSERT_NE(t.FatalException(), nullptr);
    try {
        std::rethrow_exception(t.FatalException());
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "boom");
    }
    ExceptionInfo info = DescribeException(t.FatalException());
    EXPECT_EQ(info.className, "EConvertError");

    ThrowingThread s(1);
    s.WaitFor();
    EXPECT_THROW(std::rethrow_exception(s.FatalException()), std::runtime_error);

    ThrowingThread u(2);
    u.WaitFor();
    EXPECT_NE(u.FatalException(), nullptr);
}

TEST(Thread, FreeingASuspendedThreadDoesNotHangAndRunsNoBody) {
    gRuns = 0;
    DWORD start = GetTickCount();
    auto* t = new CountingThread(true);  // would loop until terminated
    delete t;
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ(gRuns.load(), 0);
}

TEST(Thread, FreeingARunningThreadTerminatesAndWaits) {
    gRuns = 0;
    auto* t = new CountingThread(true);
    t->Resume();
    for (int i = 0; i < 5000 && gRuns.load() == 0; ++i) Sleep(1);
    HANDLE h;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), t->Handle(), GetCurrentProcess(), &h, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    delete t;
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // the body had ended
    CloseHandle(h);
}

HANDLE gFreed = nullptr;
class SelfFreeingThread : public TThread {
public:
    SelfFreeingThread() { SetFreeOnTerminate(true); }
    ~SelfFreeingThread() override { SetEvent(gFreed); }

protected:
    void Execute() override {}
};

TEST(Thread, FreeOnTerminateFreesItself) {
    gFreed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* t = new SelfFreeingThread;
    EXPECT_TRUE(t->FreeOnTerminate());
    EXPECT_THROW(t->WaitFor(), EThread);
    t->Resume();
    EXPECT_EQ(WaitForSingleObject(gFreed, 10000), WAIT_OBJECT_0);
    CloseHandle(gFreed);
}

TEST(Thread, Priority) {
    CountingThread t;
    t.SetPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_EQ(t.Priority(), THREAD_PRIORITY_ABOVE_NORMAL);
    t.WaitFor();
}

class SyncThread : public TThread {
public:
    SyncThread() = default;
    DWORD ranOn = 0;

protected:
    void Execute() override {
        Synchronize([this] { ranOn = GetCurrentThreadId(); });
        Synchronize([] { throw EConvertError("in sync"); });
    }
};

TEST(Thread, SynchronizeRunsOnTheMainThreadDuringWaitFor) {
    ASSERT_EQ(GetCurrentThreadId(), MainThreadID());
    SyncThread t;
    t.WaitFor();
    EXPECT_EQ(t.ranOn, MainThreadID());
    ASSERT_NE(t.FatalException(), nullptr);
    EXPECT_EQ(DescribeException(t.FatalException()).message, "in sync");
}

TEST(Thread, CheckSynchronizeServesRequests) {
    EXPECT_FALSE(TThread::CheckSynchronize());
    std::atomic<int> woken{0};
    TThread::SetWakeMainThread([&] { ++woken; });
    SyncThread t;
    t.Resume();
    bool ran = false;
    for (int i = 0; i < 100 && !ran; ++i) ran = TThread::CheckSynchronize(100);
    EXPECT_TRUE(ran);
    EXPECT_EQ(t.ranOn, MainThreadID());
    t.WaitFor();
    TThread::SetWakeMainThread(nullptr);
    EXPECT_EQ(woken.load(), 2);
    int direct = 0;
    TThread::Synchronize([&] { ++direct; });  // on the main thread: at once
    EXPECT_EQ(direct, 1);
}

}  // namespace
