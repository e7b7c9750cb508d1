// TTimer over the timer service: manual firing, enabling, self-stopping, exceptions.
#include <gtest/gtest.h>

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
