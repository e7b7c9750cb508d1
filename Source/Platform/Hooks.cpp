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

// The platform hooks: WH_CALLWNDPROC serves kinds 0 and 1, WH_CBT kind 2, WH_GETMESSAGE kind 3.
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

LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (m->message == WM_ACTIVATEAPP)
            CallProcs(hpSendActivateApp, m->hwnd, m->wParam, m->lParam);
        else if (m->message == WM_WINDOWPOSCHANGED)
            CallProcs(hpSendWindowPosChanged, m->hwnd, m->wParam, m->lParam);
    }
    return CallNextHookEx(Hooks()[0].handle, code, wParam, lParam);
}

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND) CallProcs(hpPreDestroy, reinterpret_cast<HWND>(wParam), 0, 0);
    return CallNextHookEx(Hooks()[1].handle, code, wParam, lParam);
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        if (m->message == WM_MOUSEMOVE) CallProcs(hpPostMouseMove, m->hwnd, m->wParam, m->lParam);
    }
    return CallNextHookEx(Hooks()[2].handle, code, wParam, lParam);
}

PlatformHook* Hooks() {
    static PlatformHook hooks[3] = {
        {WH_CALLWNDPROC, HookKind(hpSendActivateApp) | HookKind(hpSendWindowPosChanged), &CallWndProcHook},
        {WH_CBT, HookKind(hpPreDestroy), &CbtHook},
        {WH_GETMESSAGE, HookKind(hpPostMouseMove), &GetMessageHook},
    };
    return hooks;
}

// Every platform hook is removed when the program ends, whoever forgot to let go.
struct UnhookAtExit {
    ~UnhookAtExit() {
        PlatformHook* hooks = Hooks();
        for (int i = 0; i < 3; ++i)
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
    if (onlyIncrement) return;
    PlatformHook* hooks = Hooks();
    for (int i = 0; i < 3; ++i) {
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
    PlatformHook* hooks = Hooks();
    for (int i = 0; i < 3; ++i) {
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
    for (int i = 0; i < 3; ++i)
        if (hooks[i].id == idHook) return hooks[i].handle != nullptr;
    return false;
}
