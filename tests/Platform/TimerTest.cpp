// TTimer over the timer service: manual firing, enabling, self-stopping, exceptions.
#include <gtest/gtest.h>

#include <windows.h>

#include "Platform/ExtCtrls.h"
#include "Platform/TimerService.h"
#include "support/TestSupport.h"

namespace {

struct TimerTest : testing::Test {
    TManualTimerService manual;
    ITimerService* previous = nullptr;
    void SetUp() override {
        previous = SetTimerService(&manual);
        BarrierExceptions().clear();
    }
    void TearDown() override { SetTimerService(previous); }
};

TEST_F(TimerTest, RunsWhileEnabledWithItsInterval) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TObject* s) {
        EXPECT_EQ(s, &timer);
        ++ticks;
    };
    ASSERT_EQ(manual.Running().size(), 1u);
    EXPECT_EQ(manual.Interval(timer.TimerId()), 1000u);
    timer.SetInterval(250);
    ASSERT_EQ(manual.Running().size(), 1u);
    EXPECT_EQ(manual.Interval(timer.TimerId()), 250u);
    EXPECT_EQ(manual.FireAll(), 1);
    EXPECT_EQ(manual.FireAll(), 1);
    EXPECT_EQ(ticks, 2);

    timer.SetEnabled(false);
    EXPECT_TRUE(manual.Running().empty());
    EXPECT_EQ(timer.TimerId(), 0u);
    timer.SetEnabled(true);
    timer.SetInterval(0);  // no interval: no timer
    EXPECT_TRUE(manual.Running().empty());
}

TEST_F(TimerTest, ATimerMayStopItselfAndIsStoppedWhenFreed) {
    auto* owner = new TComponent(nullptr);
    auto* once = new TTimer(owner);
    int ticks = 0;
    once->OnTimer = [&](TObject*) {
        ++ticks;
        once->SetEnabled(false);
    };
    auto* other = new TTimer(owner);
    (void)other;
    EXPECT_EQ(manual.FireAll(), 2);
    EXPECT_EQ(manual.FireAll(), 1);
    EXPECT_EQ(ticks, 1);
    delete owner;
    EXPECT_TRUE(manual.Running().empty());
}

TEST_F(TimerTest, AnExceptionInOnTimerReachesTheBarrierAndTheTimerGoesOn) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 1) throw EOSError("tick failed");
    };
    manual.FireAll();
    manual.FireAll();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(BarrierExceptions(), std::vector<std::string>{"EOSError: tick failed"});
}

}  // namespace

namespace {

// The system timers: a tick is a WM_TIMER to the hidden window, sent here instead of waited for.
TEST(SystemTimers, TicksArriveAsTimerMessagesBehindTheBarrier) {
    BarrierExceptions().clear();
    TTimer timer(nullptr);
    timer.SetInterval(60000);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        if (++ticks == 1) throw EInvalidOperation("first tick failed");
    };
    HWND wnd = FindWindowExW(HWND_MESSAGE, nullptr, L"TTimerWindow", nullptr);
    ASSERT_NE(wnd, nullptr);
    SendMessageW(wnd, WM_TIMER, timer.TimerId(), 0);
    SendMessageW(wnd, WM_TIMER, timer.TimerId(), 0);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(BarrierExceptions(), std::vector<std::string>{"EInvalidOperation: first tick failed"});
    std::uintptr_t id = timer.TimerId();
    timer.SetEnabled(false);
    SendMessageW(wnd, WM_TIMER, id, 0);  // a stopped timer's late message does nothing
    EXPECT_EQ(ticks, 2);
}

}  // namespace
