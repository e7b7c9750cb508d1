/*
 * Helpers for end-to-end tests that drive glimmora.exe as a separate process. Start launches it,
 * and WaitExit and Kill end it and release its handle. WaitWindow, AnswerMessageBox and
 * ClickButton poll for its visible top-level windows and answer them with posted messages. The
 * registry helpers read, write, delete and snapshot keys under HKEY_CURRENT_USER, and PressKeys
 * and TypeAndEnter send keyboard input.
 */
#include "E2ESupport.h"

#include <algorithm>

#include "Platform/SysUtils.h"

namespace e2e {

static std::wstring Quote(const std::wstring& s) { return L"\"" + s + L"\""; }

Process Start(const std::vector<std::string>& params) {
    std::wstring exe = Utf8ToWide(ApplicationFolder() + "glimmora.exe");
    std::wstring line = Quote(exe);
    for (const std::string& p : params) line += L" " + Quote(Utf8ToWide(p));
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    Process p;
    // CreateProcessW may write into the command-line buffer, so the writable line.data() is
    // passed. On failure p is returned unset.
    if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        p.handle = pi.hProcess;
        p.pid = pi.dwProcessId;
    }
    return p;
}

int WaitExit(Process& p, DWORD timeoutMs) {
    if (!p.handle) return -1;
    // A timeout or failed wait kills the process and reports -1, the same result as having no
    // handle.
    if (WaitForSingleObject(p.handle, timeoutMs) != WAIT_OBJECT_0) {
        Kill(p);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(p.handle, &code);
    CloseHandle(p.handle);
    // The handle is cleared so that a later WaitExit or Kill returns at once.
    p.handle = nullptr;
    return static_cast<int>(code);
}

void Kill(Process& p) {
    if (!p.handle) return;
    // The killed process gets exit code 99, and the wait lets it end before the handle is closed.
    TerminateProcess(p.handle, 99);
    WaitForSingleObject(p.handle, 5000);
    CloseHandle(p.handle);
    p.handle = nullptr;
}

std::string WindowText(HWND wnd) {
    int len = GetWindowTextLengthW(wnd);
    // The extra character holds the terminator that GetWindowTextW writes; resize cuts it off
    // again.
    std::wstring t(static_cast<size_t>(len) + 1, L'\0');
    GetWindowTextW(wnd, t.data(), len + 1);
    t.resize(static_cast<size_t>(len));
    return WideToUtf8(t);
}

namespace {
struct Search {
    DWORD pid;
    std::wstring cls;
    std::string caption;
    // An empty caption matches any caption; found receives the first matching window.
    HWND found = nullptr;
};

BOOL CALLBACK EnumProc(HWND wnd, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid != s->pid || !IsWindowVisible(wnd)) return TRUE;
    wchar_t cls[128] = {};
    GetClassNameW(wnd, cls, 128);
    if (s->cls != cls) return TRUE;
    if (!s->caption.empty() && WindowText(wnd) != s->caption) return TRUE;
    s->found = wnd;
    // Returning FALSE stops EnumWindows at the first match.
    return FALSE;
}
}  // namespace

HWND WaitWindow(DWORD pid, const std::string& className, const std::string& caption, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        Search s{pid, Utf8ToWide(className), caption};
        EnumWindows(EnumProc, reinterpret_cast<LPARAM>(&s));
        if (s.found) return s.found;
        // Unsigned subtraction keeps the elapsed time right even when the tick count wraps.
        if (GetTickCount() - start > timeoutMs) return nullptr;
        Sleep(50);
    }
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
}

bool Answers(HWND wnd) {
    DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG gives up at once on a hung window; otherwise the window has one second to
    // process WM_NULL.
    return SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

std::string AnswerMessageBox(DWORD pid, int button, DWORD timeoutMs) {
    // "#32770" is the dialog class that message boxes use. The empty caption accepts any title.
    HWND box = WaitWindow(pid, "#32770", "", timeoutMs);
    if (!box) return {};
    // The text of a message box is its static control 0xFFFF.
    wchar_t buf[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, buf, 1024);
    std::string text = WideToUtf8(buf);
    HWND btn = GetDlgItem(box, button);
    // The click is posted as WM_COMMAND carrying the button ID.
    if (btn)
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(btn));
    else
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    // Wait until it is gone, so the next search doesn't find it again.
    for (int i = 0; i < 100 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(50);
    return text;
}

bool ClickButton(DWORD pid, const std::string& className, const std::string& caption, const std::string& button,
                 DWORD timeoutMs) {
    HWND wnd = WaitWindow(pid, className, caption, timeoutMs);
    if (!wnd) return false;
    // Only direct children of wnd are searched, and the button text must match exactly.
    HWND btn = FindWindowExW(wnd, nullptr, L"Button", Utf8ToWide(button).c_str());
    if (!btn) return false;
    PostMessageW(btn, BM_CLICK, 0, 0);
    // Returns true once the click is posted, whether or not the window closed within the 5
    // seconds.
    for (int i = 0; i < 100 && IsWindow(wnd) && IsWindowVisible(wnd); ++i) Sleep(50);
    return true;
}

bool KeyExists(const std::string& path) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

bool ValueExists(const std::string& path, const std::string& name) {
    return RegGetValueW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str(), Utf8ToWide(name).c_str(), RRF_RT_ANY, nullptr,
                        nullptr, nullptr) == ERROR_SUCCESS;
}

std::string ReadString(const std::string& path, const std::string& name) {
    wchar_t buf[2048] = {};
    // RegGetValueW takes the buffer size in bytes. The "<missing>" result tells an absent value
    // apart from an empty one.
    DWORD size = sizeof(buf);
    if (RegGetValueW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str(), Utf8ToWide(name).c_str(), RRF_RT_REG_SZ, nullptr,
                     buf, &size) != ERROR_SUCCESS)
        return "<missing>";
    return WideToUtf8(buf);
}

DWORD ReadDword(const std::string& path, const std::string& name, DWORD def) {
    DWORD v = 0, size = sizeof(v);
    if (RegGetValueW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str(), Utf8ToWide(name).c_str(), RRF_RT_REG_DWORD, nullptr,
                     &v, &size) != ERROR_SUCCESS)
        return def;
    return v;
}

void WriteString(const std::string& path, const std::string& name, const std::string& value) {
    std::wstring v = Utf8ToWide(value);
    // The byte count includes the terminating null.
    RegSetKeyValueW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str(), Utf8ToWide(name).c_str(), REG_SZ, v.c_str(),
                    static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
}

void WriteDword(const std::string& path, const std::string& name, DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str(), Utf8ToWide(name).c_str(), REG_DWORD, &value,
                    sizeof(value));
}

void SkipStartWindows() {
    WriteDword(std::string(kSettings) + "\\Browser", "Show Intro", 0);
    WriteDword(std::string(kSettings) + "\\Browser", "Show Splash", 0);
    WriteDword(std::string(kSettings) + "\\General\\Tip Of The Day", "Show Tips", 0);
}

// RegDeleteTreeW removes the key's values and subkeys, then RegDeleteKeyW removes the key itself.
// Failures, such as a missing key, are ignored.
void DeleteTree(const std::string& path) { RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str()); RegDeleteKeyW(HKEY_CURRENT_USER, Utf8ToWide(path).c_str()); }

static void SnapshotInto(HKEY root, const std::wstring& path, std::vector<std::string>& out) {
    HKEY k;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
    // Each key adds a "[path]" line, and each value adds a line with the path, the quoted name and
    // the value.
    out.push_back("[" + WideToUtf8(path) + "]");
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLen = 512, type = 0;
        BYTE data[4096];
        DWORD dataLen = sizeof(data);
        if (RegEnumValueW(k, i, name, &nameLen, nullptr, &type, data, &dataLen) != ERROR_SUCCESS) break;
        std::string v;
        if (type == REG_SZ)
            v = WideToUtf8(reinterpret_cast<wchar_t*>(data));
        else if (type == REG_DWORD)
            v = "dword:" + std::to_string(*reinterpret_cast<DWORD*>(data));
        else
            v = "type" + std::to_string(type);
        out.push_back(WideToUtf8(path) + " \"" + WideToUtf8(name) + "\"=" + v);
    }
    // Subkey names are collected and the handle closed before recursing, so this chain of calls
    // keeps only one key open at a time.
    std::vector<std::wstring> subs;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLen = 512;
        if (RegEnumKeyExW(k, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subs.push_back(name);
    }
    RegCloseKey(k);
    for (const auto& s : subs) SnapshotInto(root, path + L"\\" + s, out);
}

std::vector<std::string> Snapshot(const std::string& path) {
    std::vector<std::string> out;
    SnapshotInto(HKEY_CURRENT_USER, Utf8ToWide(path), out);
    // Sorting lets two snapshots be compared regardless of enumeration order.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace e2e

namespace e2e {

static void Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof(in));
}

void PressKeys(HWND wnd, const std::vector<WORD>& keys, bool alt) {
    if (wnd) {
        SetForegroundWindow(wnd);
        // The wait is capped at 3 seconds and its result is ignored, so keys are sent even if wnd
        // never came to the front.
        WaitUntil([wnd] { return GetForegroundWindow() == wnd; }, 3000);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        // Alt is held only around the first key; the later keys go in plain.
        if (i == 0 && alt) Key(VK_MENU, false);
        Key(keys[i], false);
        Key(keys[i], true);
        if (i == 0 && alt) Key(VK_MENU, true);
        Sleep(100);  // the menu loop reads one key after the other
    }
}

void TypeAndEnter(HWND wnd, const std::string& text) {
    wchar_t cls[64] = {};
    GetClassNameW(wnd, cls, 64);
    // Class names compare case-insensitively. Otherwise the first Edit child of wnd is used, and
    // without one nothing is sent.
    HWND edit = lstrcmpiW(cls, L"Edit") == 0 ? wnd : FindWindowExW(wnd, nullptr, L"Edit", nullptr);
    if (!edit) return;
    std::wstring w = Utf8ToWide(text);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
}

}  // namespace e2e
