#include "App/SingleInstance.h"

#include <windows.h>

#include <iterator>

#include "Platform/Barrier.h"
#include "Platform/SysUtils.h"

TSingleInstance::TSingleInstance(const std::string& mutexName) {
    handle_ = CreateMutexW(nullptr, FALSE, Utf8ToWide(mutexName).c_str());
    if (!handle_) return;  // no mutex, no check: better run twice than not at all
    DWORD r = WaitForSingleObject(handle_, 0);
    anotherRunning_ = (r == WAIT_TIMEOUT);
}

TSingleInstance::~TSingleInstance() { Close(); }

void TSingleInstance::Close() {
    if (handle_) {
        CloseHandle(handle_);
        handle_ = nullptr;
    }
}

namespace {

struct FindState {
    std::wstring title;
    std::wstring program;  // this program's file name, upper-cased
    HWND found = nullptr;
};

// The file name (without folder) of a process's program, upper-cased; empty when it cannot be read.
std::wstring ProgramNameOf(DWORD pid) {
    std::wstring name;
    if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
        wchar_t path[MAX_PATH * 2] = {};
        DWORD size = DWORD(std::size(path));
        if (QueryFullProcessImageNameW(process, 0, path, &size)) name.assign(path, size);
        CloseHandle(process);
    }
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    CharUpperBuffW(name.data(), DWORD(name.size()));
    return name;
}

BOOL CALLBACK FindAppWindow(HWND wnd, LPARAM param) {
    return Guarded(TRUE, [&]() -> BOOL {
        auto* state = reinterpret_cast<FindState*>(param);
        DWORD pid = 0;
        GetWindowThreadProcessId(wnd, &pid);
        if (pid == GetCurrentProcessId()) return TRUE;
        wchar_t cls[64] = {};
        GetClassNameW(wnd, cls, 64);
        if (wcscmp(cls, L"TApplication") != 0) return TRUE;
        int len = GetWindowTextLengthW(wnd);
        std::wstring text(static_cast<size_t>(len) + 1, L'\0');
        GetWindowTextW(wnd, text.data(), len + 1);
        text.resize(static_cast<size_t>(len));
        if (text != state->title) return TRUE;
        // Another program may carry the same title; the running copy is this program.
        const std::wstring program = ProgramNameOf(pid);
        if (!program.empty() && !state->program.empty() && program != state->program) return TRUE;
        state->found = wnd;
        return FALSE;
    });
}

}  // namespace

bool ActivateRunningCopy(const std::string& title) {
    FindState state;
    state.title = Utf8ToWide(title);
    state.program = ProgramNameOf(GetCurrentProcessId());
    EnumWindows(FindAppWindow, reinterpret_cast<LPARAM>(&state));
    if (!state.found) return false;
    // The application window owns the program's windows; bring forward the one last active.
    HWND target = GetLastActivePopup(state.found);
    if (!target || !IsWindowVisible(target)) target = state.found;
    if (IsIconic(target)) ShowWindow(target, SW_RESTORE);
    if (IsIconic(state.found)) ShowWindow(state.found, SW_RESTORE);
    SetForegroundWindow(target);
    return true;
}
