// Per-thread window hooks shared by the controls that need to see other windows' messages
// (toolbar buttons watch mouse moves, tool windows watch activation, moves and destruction).
// Each procedure is registered with the kinds of event it wants; the platform hooks that serve
// those kinds are installed while anyone needs them, counted per hook.
#pragma once

#include <windows.h>

enum THookProcCode : unsigned {
    hpSendActivateApp = 0,       // WM_ACTIVATEAPP sent to a window of the thread
    hpSendWindowPosChanged = 1,  // WM_WINDOWPOSCHANGED sent to a window of the thread
    hpPreDestroy = 2,            // a window of the thread is about to be destroyed
    hpPostMouseMove = 3,         // WM_MOUSEMOVE taken from the thread's queue
};
using THookProcCodes = unsigned;  // bit (1 << code) per kind
constexpr THookProcCodes HookKind(THookProcCode code) { return 1u << code; }

using THookProc = void (*)(THookProcCode code, HWND wnd, WPARAM wParam, LPARAM lParam);

// Adds the procedure (or counts one more use of it). Unless onlyIncrement is set, installs the
// platform hooks its kinds need on the calling thread.
void InstallHookProc(THookProc proc, THookProcCodes codes, bool onlyIncrement = false);
// Counts one use less; at zero the procedure goes, and each platform hook nobody needs any more
// is removed.
void RemoveHookProc(THookProc proc);

// For tests: how many uses a procedure has (0: not registered) and whether the platform hook of
// WH_CALLWNDPROC, WH_CBT or WH_GETMESSAGE is installed now.
int HookProcUseCount(THookProc proc);
bool PlatformHookInstalled(int idHook);
