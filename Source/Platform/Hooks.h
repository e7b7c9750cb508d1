// Per-thread window hooks shared by the controls that need to see other windows' messages
// (toolbar buttons watch mouse moves, tool windows watch activation, moves and destruction).
// Each procedure is registered with the kinds of event it wants; the platform hooks that serve
// those kinds are installed while anyone needs them, counted per hook.
#pragma once

#include <windows.h>

enum THookProcCode : unsigned {
    hpSendActivateApp = 0,       // WM_ACTIVATEAPP sent to one of the program's windows
    hpSendWindowPosChanged = 1,  // WM_WINDOWPOSCHANGED sent to one of the program's windows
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

// The controls' window procedure hands each message over before the control handles it: kinds
// 0 and 1 are the messages sent to the program's own windows (a system hook seeing every
// message sent in the thread would cost too much).
void NotifySentMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// For tests: how many uses a procedure has (0: not registered) and whether the platform hook of
// WH_CBT or WH_GETMESSAGE is installed now (kinds 0 and 1 need none).
int HookProcUseCount(THookProc proc);
bool PlatformHookInstalled(int idHook);
