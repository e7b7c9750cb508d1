// The shared per-thread hooks: use counts, the platform hooks that come and go with them, and
// procedures that change the list while they are called.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "GuiTestSupport.h"
#include "Platform/Hooks.h"
#include "support/TestSupport.h"

namespace {

struct Call {
    THookProcCode code;
    HWND wnd;
    UINT extra;
};
std::vector<Call> calls;
std::vector<Call> otherCalls;

void Recorder(THookProcCode code, HWND wnd, WPARAM, LPARAM) { calls.push_back(Call{code, wnd, 0}); }
void Other(THookProcCode code, HWND wnd, WPARAM, LPARAM) { otherCalls.push_back(Call{code, wnd, 0}); }
void RemovesBoth(THookProcCode, HWND, WPARAM, LPARAM) {
    RemoveHookProc(&RemovesBoth);
    RemoveHookProc(&Other);
}
void Throws(THookProcCode, HWND, WPARAM, LPARAM) { throw std::runtime_error("hook failed"); }

HWND MakeWindow() {
    return CreateWindowExW(0, L"STATIC", L"hooked", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

int CountOf(const std::vector<Call>& list, THookProcCode code, HWND wnd) {
    int n = 0;
    for (const Call& c : list)
        if (c.code == code && c.wnd == wnd) ++n;
    return n;
}

struct HooksTest : testing::Test {
    void SetUp() override {
        calls.clear();
        otherCalls.clear();
        BarrierExceptions().clear();
    }
};

TEST_F(HooksTest, MessagesSentToTheProgramsWindowsReachTheProceduresThatAskedWithoutASystemHook) {
    InstallHookProc(&Recorder, HookKind(hpSendWindowPosChanged));
    InstallHookProc(&Recorder, HookKind(hpSendWindowPosChanged));
    InstallHookProc(&Other, HookKind(hpSendActivateApp));
    EXPECT_EQ(HookProcUseCount(&Recorder), 2);
    // No hook that every message sent in the thread would pass through.
    EXPECT_FALSE(PlatformHookInstalled(WH_CALLWNDPROC));
    EXPECT_FALSE(PlatformHookInstalled(WH_CBT));
    EXPECT_FALSE(PlatformHookInstalled(WH_GETMESSAGE));

    std::unique_ptr<TForm> form = MakeForm(120, 80);
    const HWND wnd = form->Handle();
    calls.clear();
    SetWindowPos(wnd, nullptr, 20, 20, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(CountOf(calls, hpSendWindowPosChanged, wnd), 1);  // called once, not per use
    EXPECT_EQ(CountOf(otherCalls, hpSendWindowPosChanged, wnd), 0);
    SendMessageW(wnd, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(CountOf(otherCalls, hpSendActivateApp, wnd), 1);
    EXPECT_EQ(CountOf(calls, hpSendActivateApp, wnd), 0);

    RemoveHookProc(&Recorder);
    EXPECT_EQ(HookProcUseCount(&Recorder), 1);
    RemoveHookProc(&Recorder);
    RemoveHookProc(&Other);
    EXPECT_EQ(HookProcUseCount(&Recorder), 0);
    calls.clear();
    otherCalls.clear();
    SetWindowPos(wnd, nullptr, 30, 30, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(wnd, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(otherCalls.empty());
}

TEST_F(HooksTest, DestructionAndQueuedMouseMovesReachOnlyTheProceduresThatAskedForThem) {
    InstallHookProc(&Recorder, HookKind(hpPreDestroy));
    InstallHookProc(&Other, HookKind(hpPostMouseMove));
    EXPECT_TRUE(PlatformHookInstalled(WH_CBT));
    EXPECT_TRUE(PlatformHookInstalled(WH_GETMESSAGE));

    HWND wnd = MakeWindow();
    PostMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    MSG msg;
    while (PeekMessageW(&msg, wnd, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(CountOf(otherCalls, hpPostMouseMove, wnd), 1);
    EXPECT_EQ(CountOf(calls, hpPostMouseMove, wnd), 0);

    DestroyWindow(wnd);
    EXPECT_EQ(CountOf(calls, hpPreDestroy, wnd), 1);
    EXPECT_EQ(CountOf(otherCalls, hpPreDestroy, wnd), 0);

    RemoveHookProc(&Recorder);
    RemoveHookProc(&Other);
    EXPECT_FALSE(PlatformHookInstalled(WH_CBT));
    EXPECT_FALSE(PlatformHookInstalled(WH_GETMESSAGE));
}

TEST_F(HooksTest, AProcedureMayRemoveItselfAndOthersWhileTheListIsWalked) {
    InstallHookProc(&RemovesBoth, HookKind(hpPreDestroy));
    InstallHookProc(&Other, HookKind(hpPreDestroy));
    HWND wnd = MakeWindow();
    DestroyWindow(wnd);
    EXPECT_EQ(HookProcUseCount(&RemovesBoth), 0);
    EXPECT_EQ(HookProcUseCount(&Other), 0);
    EXPECT_TRUE(otherCalls.empty());  // removed before its turn came
    EXPECT_FALSE(PlatformHookInstalled(WH_CBT));
}

TEST_F(HooksTest, AnExceptionInAProcedureStopsAtTheBarrier) {
    InstallHookProc(&Throws, HookKind(hpPreDestroy));
    InstallHookProc(&Recorder, HookKind(hpPreDestroy));
    HWND wnd = MakeWindow();
    DestroyWindow(wnd);
    EXPECT_FALSE(IsWindow(wnd));
    // Wine also destroys the window's IME window, which the procedure sees too.
    ASSERT_GE(BarrierExceptions().size(), 1u);
    EXPECT_NE(BarrierExceptions()[0].find("hook failed"), std::string::npos);
    EXPECT_EQ(CountOf(calls, hpPreDestroy, wnd), 1);  // the next procedure still ran
    RemoveHookProc(&Throws);
    RemoveHookProc(&Recorder);
}

}  // namespace
