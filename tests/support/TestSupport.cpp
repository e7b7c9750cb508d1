/*
 * Holds the shared state and helpers the tests use. It installs platform services that answer
 * message boxes from a queue, count error-report forms and collect barrier exceptions. It also
 * removes temporary trees, writes files, builds BMP images and pumps messages. CutOffControls
 * walks a window's visible descendants and reports text that does not fit, controls that reach
 * past their parent, overlapping siblings and labels that crowd the control to their right. The
 * state lives in function-local statics, and InstallTestServices must run before any test that
 * expects boxes to be scripted.
 */
#include "support/TestSupport.h"

#include <windows.h>

#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/Forms.h"
#include "Platform/ExtCtrls.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"
#include "support/DibSurface.h"

#include <algorithm>
#include <cstring>

// A function-local static is built on first use, so the services installed at startup can reach it
// whatever the order of static initialisation.
ScriptedBoxes& Boxes() {
    static ScriptedBoxes boxes;
    return boxes;
}

int& ErrorReportsAnswered() {
    static int count = 0;
    return count;
}

std::vector<std::string>& BarrierExceptions() {
    static std::vector<std::string> list;
    return list;
}

void InstallTestServices() {
    // Records every request and answers from the queued answers in order, or IDOK once the queue
    // is empty.
    SetMessageBoxService([](const TMessageBoxRequest& r) {
        Boxes().shown.push_back(r);
        if (Boxes().answers.empty()) return IDOK;
        int a = Boxes().answers.front();
        Boxes().answers.pop_front();
        return a;
    });
    SetBeepService([](unsigned) {});
    // The error report window is answered (OK) and counted; every other modal form runs.
    SetModalService([](TForm& form) -> std::optional<int> {
        if (form.Name() != "frmException") return std::nullopt;
        ++ErrorReportsAnswered();
        return 1;
    });
    // Exceptions reaching a barrier are recorded as "class: message" for tests to inspect.
    SetBarrierHandler([](std::exception_ptr e) {
        ExceptionInfo info = DescribeException(e);
        BarrierExceptions().push_back(info.className + ": " + info.message);
    });
}

std::string TempFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buffer);
    return IncludeTrailingBackslash(WideToUtf8(buffer));
}

namespace {

// The "\\?\" form of a drive path, which Windows takes as written: a name that ends in a dot or
// a space is reached only so. Any other path (one with "/", "\\\\", "." or ".." in it) unchanged.
std::wstring Exact(const std::string& path) {
    // inner adds a trailing backslash, so a final "." or ".." part is caught by the same searches.
    // "C:\a\.." becomes "C:\a\..\", contains "\..\" and stays unchanged.
    const std::string inner = path + "\\";
    const bool drive = path.size() > 2 && path[1] == ':' && path[2] == '\\' && path.find('/') == std::string::npos &&
                       path.find("\\\\") == std::string::npos && inner.find("\\.\\") == std::string::npos &&
                       inner.find("\\..\\") == std::string::npos;
    return (drive ? L"\\\\?\\" : L"") + Utf8ToWide(path);
}

}  // namespace

// Depth first: entries are removed before their folder. Failures to delete files or folders are
// ignored.
void RemoveTree(const std::string& folder) {
    if (folder.empty()) return;  // never the current folder
    const std::string at = IncludeTrailingBackslash(folder);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Exact(at + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = WideToUtf8(data.cFileName);
            if (name == "." || name == "..") continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(at + name);
            } else {
                const std::wstring file = Exact(at + name);
                SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);  // read-only files go too
                DeleteFileW(file.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(Exact(ExcludeTrailingBackslash(at)).c_str());
}

// CREATE_ALWAYS replaces any existing file. An empty vector skips WriteFile. CloseHandle is
// evaluated first, so the handle is closed even when the write failed.
bool PutBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool written = bytes.empty() || (WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size());
    return CloseHandle(h) && written;
}

// A 24-bit bottom-up BMP file around pixel rows already padded to four bytes.
std::vector<uint8_t> Bmp24File(int width, int height, const std::vector<uint8_t>& rows) {
    // A positive biHeight marks the rows as bottom-up, so the first row in rows is the picture's
    // bottom row. Pixels start right after the two headers.
    BITMAPFILEHEADER f{};
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = DWORD(rows.size());
    f.bfType = 0x4D42;
    f.bfOffBits = DWORD(sizeof f + sizeof h);
    f.bfSize = DWORD(f.bfOffBits + rows.size());
    std::vector<uint8_t> file(f.bfSize);
    std::memcpy(file.data(), &f, sizeof f);
    std::memcpy(file.data() + sizeof f, &h, sizeof h);
    if (!rows.empty()) std::memcpy(file.data() + f.bfOffBits, rows.data(), rows.size());
    return file;
}

std::vector<uint8_t> SolidBmp(int width, int height, uint32_t color) {
    // The stride is rounded up to a multiple of 4: width 3 gives 9 bytes, so a stride of 12; the
    // padding bytes stay zero. Each pixel is stored blue, green, red.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> rows(stride * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rows.data() + size_t(y) * stride + size_t(x) * 3;
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
        }
    return Bmp24File(width, height, rows);
}

// done is checked after each pump, so a condition already true returns at once. Between rounds the
// loop waits up to 10 ms for new input. The unsigned subtraction gives the right elapsed time
// across a tick-count wrap.
bool PumpMessagesUntil(const std::function<bool()>& done, int ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        Application->ProcessMessages();
        if (done()) return true;
        if (int(GetTickCount() - start) > ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Does nothing unless the variable is set. The synchronous redraw of the frame and all children
// makes the screen copy show the current state.
void SaveWindowShot(void* wnd, const std::string& name) {
    wchar_t folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"GLIMMORA_SHOTS", folder, MAX_PATH)) return;
    HWND w = static_cast<HWND>(wnd);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    DibSurface::OfScreen(w).SaveBmp(IncludeTrailingBackslash(WideToUtf8(folder)) + name + ".bmp");
}

// Drains the queue without waiting and returns when it is empty.
void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

namespace {

// Changes only the calling thread's key-state table, which is what key-state queries see; the high
// bit marks the key as down.
void SetKeyHeld(int key, bool held) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[key] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

}  // namespace

// Holds the key for the object's lifetime; the destructor releases it.
THeldButton::THeldButton(int virtualKey) : key_(virtualKey) { SetKeyHeld(key_, true); }

THeldButton::~THeldButton() { SetKeyHeld(key_, false); }

// Splits on CRLF only and always returns at least one line. "a\r\nb\r\n" gives {"a","b",""}.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

namespace {

std::wstring WindowTextOf(HWND w) {
    const int n = GetWindowTextLengthW(w);
    // The buffer needs room for the terminator, which is trimmed off afterwards.
    std::wstring text(size_t(n) + 1, L'\0');
    GetWindowTextW(w, text.data(), n + 1);
    text.resize(size_t(n));
    return text;
}

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

// The text's size in the control's own font as DrawText lays it out (`width` > 0: wrapped to it).
SIZE TextSize(HWND w, const std::wstring& text, UINT flags, int width = 0, HFONT font = nullptr) {
    // DT_CALCRECT measures without drawing. The control's own font is used unless one is given.
    // With width 0 and no wrapping, the width comes out as the text's width.
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, font ? font : reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)));
    RECT r{0, 0, width > 0 ? width : 0, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, flags | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

struct TCutOffSearch {
    HWND top;
    std::vector<std::string> found;
};

// Always returns TRUE so the enumeration goes on. EnumChildWindows reaches every descendant, not
// only direct children. Findings go into search.found.
BOOL CALLBACK CheckOneControl(HWND w, LPARAM data) {
    auto& search = *reinterpret_cast<TCutOffSearch*>(data);
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    if (!IsWindowVisible(w)) return TRUE;  // a page not shown may not be laid out yet
    RECT rc{};
    GetClientRect(w, &rc);
    const int width = rc.right, height = rc.bottom;
    const std::wstring cls = ClassOf(w), text = WindowTextOf(w);
    auto note = [&](const std::string& why) {
        search.found.push_back(WideToUtf8(cls) + " '" + WideToUtf8(text) + "': " + why);
    };
    // Inside the parent's client area (a scrolled or clipped inner pane excepted: no child of
    // the top window's own panes is ever meant to hang out of it).
    HWND parent = GetParent(w);
    // The bounds check is skipped when the parent has a scroll bar. Window coordinates are mapped
    // into the parent's client coordinates before comparing.
    if (parent && !(GetWindowLongW(parent, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL))) {
        RECT pc{}, wr{};
        GetClientRect(parent, &pc);
        GetWindowRect(w, &wr);
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&wr), 2);
        if (wr.left < 0 || wr.top < 0 || wr.right > pc.right || wr.bottom > pc.bottom)
            note("reaches past its parent (" + std::to_string(wr.left) + "," + std::to_string(wr.top) + "," +
                 std::to_string(wr.right) + "," + std::to_string(wr.bottom) + " in " + std::to_string(pc.right) + "x" +
                 std::to_string(pc.bottom) + ")");
    }
    if (text.empty() || width <= 0) return TRUE;
    // The program's own group box paints its caption 8 pixels in from the left corner.
    if (auto* group = dynamic_cast<TGroupBox*>(FindControl(w))) {
        const SIZE s = TextSize(w, text, DT_SINGLELINE, 0, group->Font().Handle());
        if (s.cx > width - 16) note(std::to_string(s.cx) + " px of caption in " + std::to_string(width - 16));
        return TRUE;
    }
    // A panel's caption on one line inside its bevels.
    if (auto* panel = dynamic_cast<TPanel*>(FindControl(w))) {
        // Two pixels on each side are kept for the bevels.
        const SIZE s = TextSize(w, text, DT_SINGLELINE | DT_EXPANDTABS, 0, panel->Font().Handle());
        if (s.cx > width - 4) note(std::to_string(s.cx) + " px of caption in " + std::to_string(width - 4));
        return TRUE;
    }
    if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        const LONG kind = style & BS_TYPEMASK;
        if (style & BS_MULTILINE) {
            // A multi-line button wraps inside width - 6 and must fit its height.
            SIZE s = TextSize(w, text, DT_WORDBREAK, width - 6);
            if (s.cy > height) note("wraps to " + std::to_string(s.cy) + " px in " + std::to_string(height));
            return TRUE;
        }
        const SIZE s = TextSize(w, text, DT_SINGLELINE);
        int room = width;
        switch (kind) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: room = width - 8; break;  // inside the focus rectangle
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE: room = width - 16; break;  // beside the box
        case BS_GROUPBOX: room = width - 12; break;    // between the frame's corners
        default: return TRUE;                           // drawn by its owner
        }
        if (s.cx > room) note(std::to_string(s.cx) + " px of text in " + std::to_string(room));
    } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        const LONG kind = style & SS_TYPEMASK;
        const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        // Statics with any ellipsis style are skipped.
        if (style & SS_ELLIPSISMASK) return TRUE;  // shortened on purpose
        // Wrapped text fails if it is taller than the control, or wider, which happens when one
        // word alone exceeds the width.
        if (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) {
            const SIZE s = TextSize(w, text, DT_WORDBREAK | DT_EXPANDTABS | prefix, width);
            if (s.cx > width || s.cy > height)
                note(std::to_string(s.cx) + "x" + std::to_string(s.cy) + " px of text in " + std::to_string(width) + "x" +
                     std::to_string(height));
        } else if (kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE) {
            const SIZE s = TextSize(w, text, DT_SINGLELINE | DT_EXPANDTABS | prefix);
            if (s.cx > width) note(std::to_string(s.cx) + " px of text in " + std::to_string(width));
        }
    }
    return TRUE;
}

bool IsGroupBox(HWND w) {
    return _wcsicmp(ClassOf(w).c_str(), L"Button") == 0 && (GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A label, check box, radio button or push button with a text.
bool IsTextControl(HWND w) {
    const std::wstring cls = ClassOf(w);
    return (_wcsicmp(cls.c_str(), L"Static") == 0 || (_wcsicmp(cls.c_str(), L"Button") == 0 && !IsGroupBox(w))) &&
           GetWindowTextLengthW(w) > 0;
}

BOOL CALLBACK CollectControl(HWND w, LPARAM data) {
    if (IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(data)->push_back(w);
    return TRUE;
}

}  // namespace

// Makes three passes over the window: the per-control checks, then pairwise overlaps among visible
// siblings, then label gaps. Every pair is compared, so the cost grows with the square of the
// control count.
std::vector<std::string> CutOffControls(void* wnd) {
    TCutOffSearch search{static_cast<HWND>(wnd), {}};
    EnumChildWindows(search.top, CheckOneControl, reinterpret_cast<LPARAM>(&search));
    // A text control overlapping a sibling (group boxes hold their members) hides part of it.
    std::vector<HWND> shown;
    EnumChildWindows(search.top, CollectControl, reinterpret_cast<LPARAM>(&shown));
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            HWND a = shown[i], b = shown[j];
            // Only siblings are compared. Group boxes are skipped, and a pair counts only if at
            // least one member is a text control.
            if (GetParent(a) != GetParent(b) || IsGroupBox(a) || IsGroupBox(b)) continue;
            if (!IsTextControl(a) && !IsTextControl(b)) continue;
            RECT ra{}, rb{}, both{};
            GetWindowRect(a, &ra);
            GetWindowRect(b, &rb);
            if (IntersectRect(&both, &ra, &rb))
                search.found.push_back(WideToUtf8(ClassOf(a)) + " '" + WideToUtf8(WindowTextOf(a)) + "': overlaps " +
                                       WideToUtf8(ClassOf(b)) + " '" + WideToUtf8(WindowTextOf(b)) + "'");
        }
    // A left-aligned label's text keeps a gap of 4 pixels before the control to its right in
    // the same row (the label "Name:" must not run into its value).
    for (HWND a : shown) {
        const LONG style = GetWindowLongW(a, GWL_STYLE);
        if (_wcsicmp(ClassOf(a).c_str(), L"Static") != 0 || GetWindowTextLengthW(a) == 0) continue;
        if ((style & SS_TYPEMASK) != SS_LEFT && (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP) continue;
        RECT ra{};
        GetWindowRect(a, &ra);
        const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        const SIZE s = TextSize(a, WindowTextOf(a), DT_SINGLELINE | DT_EXPANDTABS | prefix);
        // The ink ends at the text's width, or at the label's right edge when the text is wider. A
        // label at 10..60 with 40 px of text gives 50. Neighbours whose left edge falls from 49 to
        // 53 and that overlap vertically are reported: 52 is reported, 54 is not.
        const LONG inkRight = ra.left + std::min<LONG>(s.cx, ra.right - ra.left);
        for (HWND b : shown) {
            if (b == a || GetParent(b) != GetParent(a) || IsGroupBox(b)) continue;
            RECT rb{};
            GetWindowRect(b, &rb);
            if (rb.left >= ra.left + 1 && rb.left >= inkRight - 1 && rb.left < inkRight + 4 && rb.top < ra.bottom &&
                rb.bottom > ra.top)
                search.found.push_back(WideToUtf8(ClassOf(a)) + " '" + WideToUtf8(WindowTextOf(a)) + "': its text ends " +
                                       std::to_string(rb.left - inkRight) + " px before " + WideToUtf8(ClassOf(b)) +
                                       " '" + WideToUtf8(WindowTextOf(b)) + "'");
        }
    }
    return search.found;
}
