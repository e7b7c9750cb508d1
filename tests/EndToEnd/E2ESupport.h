// Drives the real glimmora.exe from a test: start it with switches, find and answer its windows
// and message boxes, wait for its end, read what it left in the registry.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct Process {
    HANDLE handle = nullptr;
    DWORD pid = 0;
};

// Starts glimmora.exe (beside the test program) with the given parameters, each quoted.
Process Start(const std::vector<std::string>& params);
// Waits for the end; returns the exit code, or -1 after the time-out (the process is then killed).
int WaitExit(Process& p, DWORD timeoutMs = 20000);
void Kill(Process& p);

// Polls for a top-level window of the process with the class and (when not empty) the caption.
HWND WaitWindow(DWORD pid, const std::string& className, const std::string& caption, DWORD timeoutMs = 15000);
std::string WindowText(HWND wnd);

// Polls `done` until it holds; false when it still does not after `timeoutMs`.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000);
// Whether the window's thread answers a message sent to it, i.e. it waits in its message loop.
bool Answers(HWND wnd);

// Waits for a message box ("#32770") of the process, returns its text and presses `button`
// (IDOK, IDYES, IDNO ...). Empty text when none came.
std::string AnswerMessageBox(DWORD pid, int button, DWORD timeoutMs = 15000);

// Waits for a window of the process with the class and caption and clicks its button with the
// caption `button` ("&Yes"); false when either was not found.
bool ClickButton(DWORD pid, const std::string& className, const std::string& caption, const std::string& button,
                 DWORD timeoutMs = 15000);

// Registry, always under HKEY_CURRENT_USER.
bool KeyExists(const std::string& path);
bool ValueExists(const std::string& path, const std::string& name);
std::string ReadString(const std::string& path, const std::string& name);
DWORD ReadDword(const std::string& path, const std::string& name, DWORD def = 0xFFFFFFFF);
void WriteString(const std::string& path, const std::string& name, const std::string& value);
void WriteDword(const std::string& path, const std::string& name, DWORD value);
void DeleteTree(const std::string& path);
// Every key and value below the path, one line each, sorted: a snapshot to compare.
std::vector<std::string> Snapshot(const std::string& path);

inline const char* kSettings = "Software\\Vandrel\\Glimmora\\Settings";
// Turns off the intro, the splash and the tip of the day, so the main window comes up at once
// and enabled (a run from no settings shows all three).
void SkipStartWindows();

// Exit codes of glimmora.exe.
enum ExitCode { kExitNormal = 0, kExitRunning = 10, kExitPassword = 12, kExitImaging = 13, kExitRegistration = 15 };

}  // namespace e2e

namespace e2e {

// Brings the window (when given) to the front and types keys on the keyboard, as the user
// would: each entry is a virtual key, pressed and let go, with `alt` held for the first one
// (Alt+F opens "&File"). Menus of another process can not be driven through their handles under
// Wine, so the keys are the way in.
void PressKeys(HWND wnd, const std::vector<WORD>& keys, bool alt = false);
// Types `text` into the first edit of the window (or the window itself when it is an edit) and
// presses Enter on it.
void TypeAndEnter(HWND wnd, const std::string& text);

}  // namespace e2e
