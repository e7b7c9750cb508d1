#include "Platform/Hooks.h"

#include <algorithm>
#include <vector>

#include "Platform/Barrier.h"

namespace {

struct HookRecord {
    THookProc proc;
    int uses;
    THookProcCodes codes;
};

// The platform hooks: WH_CBT serves kind 2, WH_GETMESSAGE kind 3. Kinds 0 and 1 (messages sent
// to a window) are served by the controls' one window procedure instead of WH_CALLWNDPROC: that
// hook is called for every message sent in the thread, and under some systems each call is a
// round trip to the window server, which made every list row, tree node and status change cost
// several.
struct PlatformHook {
    int id;
    THookProcCodes serves;
    HOOKPROC proc;
    HHOOK handle = nullptr;
    int uses = 0;
};

std::vector<HookRecord>& Records() {
    static std::vector<HookRecord> records;
    return records;
}

void CallProcs(THookProcCode code, HWND wnd, WPARAM wParam, LPARAM lParam) {
    // A procedure may add or remove procedures while it runs: walk a snapshot, and skip those
    // that were removed meanwhile.
    std::vector<HookRecord> snapshot = Records();
    for (const HookRecord& r : snapshot) {
        if (!(r.codes & HookKind(code))) continue;
        auto& live = Records();
        if (std::none_of(live.begin(), live.end(), [&](const HookRecord& x) { return x.proc == r.proc; })) continue;
        Guarded([&] { r.proc(code, wnd, wParam, lParam); });
    }
}

PlatformHook* Hooks();

// Whether a procedure wants the kind (the window procedure asks for every message).
THookProcCodes wantedKinds = 0;

void UpdateWantedKinds() {
    wantedKinds = 0;
    for (const HookRecord& r : Records()) wantedKinds |= r.codes;
}

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND) CallProcs(hpPreDestroy, reinterpret_cast<HWND>(wParam), 0, 0);
    return CallNextHookEx(Hooks()[0].handle, code, wParam, lParam);
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        if (m->message == WM_MOUSEMOVE) CallProcs(hpPostMouseMove, m->hwnd, m->wParam, m->lParam);
    }
    return CallNextHookEx(Hooks()[1].handle, code, wParam, lParam);
}

constexpr int kPlatformHooks = 2;

PlatformHook* Hooks() {
    static PlatformHook hooks[kPlatformHooks] = {
        {WH_CBT, HookKind(hpPreDestroy), &CbtHook},
        {WH_GETMESSAGE, HookKind(hpPostMouseMove), &GetMessageHook},
    };
    return hooks;
}

// Every platform hook is removed when the program ends, whoever forgot to let go.
struct UnhookAtExit {
    ~UnhookAtExit() {
        PlatformHook* hooks = Hooks();
        for (int i = 0; i < kPlatformHooks; ++i)
            if (hooks[i].handle) {
                UnhookWindowsHookEx(hooks[i].handle);
                hooks[i].handle = nullptr;
            }
    }
} unhookAtExit;

}  // namespace

void InstallHookProc(THookProc proc, THookProcCodes codes, bool onlyIncrement) {
    auto& records = Records();
    auto it = std::find_if(records.begin(), records.end(), [&](const HookRecord& r) { return r.proc == proc; });
    if (it != records.end())
        ++it->uses;
    else
        records.push_back(HookRecord{proc, 1, codes});
    UpdateWantedKinds();
    if (onlyIncrement) return;
    PlatformHook* hooks = Hooks();
    for (int i = 0; i < kPlatformHooks; ++i) {
        if (!(codes & hooks[i].serves)) continue;
        if (hooks[i].uses == 0)
            hooks[i].handle = SetWindowsHookExW(hooks[i].id, hooks[i].proc, nullptr, GetCurrentThreadId());
        ++hooks[i].uses;
    }
}

void RemoveHookProc(THookProc proc) {
    auto& records = Records();
    auto it = std::find_if(records.begin(), records.end(), [&](const HookRecord& r) { return r.proc == proc; });
    if (it == records.end()) return;
    THookProcCodes codes = it->codes;
    if (--it->uses <= 0) records.erase(it);
    if (records.empty()) records.shrink_to_fit();
    UpdateWantedKinds();
    PlatformHook* hooks = Hooks();
    for (int i = 0; i < kPlatformHooks; ++i) {
        if (!(codes & hooks[i].serves) || hooks[i].uses == 0) continue;
        if (--hooks[i].uses == 0 && hooks[i].handle) {
            UnhookWindowsHookEx(hooks[i].handle);
            hooks[i].handle = nullptr;
        }
    }
}

int HookProcUseCount(THookProc proc) {
    for (const HookRecord& r : Records())
        if (r.proc == proc) return r.uses;
    return 0;
}

bool PlatformHookInstalled(int idHook) {
    PlatformHook* hooks = Hooks();
    for (int i = 0; i < kPlatformHooks; ++i)
        if (hooks[i].id == idHook) return hooks[i].handle != nullptr;
    return false;
}

void NotifySentMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ACTIVATEAPP) {
        if (wantedKinds & HookKind(hpSendActivateApp)) CallProcs(hpSendActivateApp, wnd, wParam, lParam);
    } else if (msg == WM_WINDOWPOSCHANGED) {
        if (wantedKinds & HookKind(hpSendWindowPosChanged)) CallProcs(hpSendWindowPosChanged, wnd, wParam, lParam);
    }
}
