// The link between windows and their control objects, and the one window procedure.
//
// A window is linked to its object as soon as it exists: while CreateWindowExW runs, a CBT hook
// of this thread sees the new window before its first message (WM_GETMINMAXINFO, WM_NCCREATE),
// enters it in the HWND -> object map and, for a standard class, subclasses it with
// SetWindowLongPtrW. WM_NCDESTROY, the last message, undoes both and clears the object's handle,
// so whichever of object and window goes first, neither is destroyed twice.
#include <unordered_map>

#include "Platform/Barrier.h"
#include "Platform/Controls.h"
#include "Platform/Hooks.h"
#include "Platform/SysUtils.h"

struct WindowLink {
    static std::unordered_map<HWND, TWinControl*>& Map() {
        // Never freed: windows may still be destroyed while the program's statics go.
        static auto* map = new std::unordered_map<HWND, TWinControl*>();
        return *map;
    }

    static thread_local TWinControl* pending;

    static LRESULT CALLBACK StdWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        // The last message unlinks the window whatever its handler did.
        struct DetachOnLast {
            HWND wnd;
            bool last;
            ~DetachOnLast() {
                if (last) Guarded([&] { Detach(wnd); });
            }
        };
        return Guarded(LRESULT(0), [&]() -> LRESULT {
            auto it = Map().find(wnd);
            if (it == Map().end()) return DefWindowProcW(wnd, msg, wParam, lParam);
            TWinControl* control = it->second;
            if (msg == CM_RELEASE) {
                // Posted by the object itself to be freed once the current message is done.
                delete control;
                return 0;
            }
            DetachOnLast unlink{wnd, msg == WM_NCDESTROY};
            NotifySentMessage(wnd, msg, wParam, lParam);
            TMessage m{msg, wParam, lParam, 0};
            // A copy: the handler may hook or unhook the control's method while it runs.
            TWndMethod proc = control->WindowProc();
            proc(m);
            return m.Result;
        });
    }

    static void Attach(HWND wnd, TWinControl* control) {
        Map()[wnd] = control;
        control->handle_ = wnd;
        auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC));
        if (current == &StdWndProc) {
            control->defWndProc_ = &DefWindowProcW;
        } else {
            control->defWndProc_ = current;
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StdWndProc));
        }
    }

    static void Detach(HWND wnd) {
        auto it = Map().find(wnd);
        if (it == Map().end()) return;
        TWinControl* control = it->second;
        Map().erase(it);
        if (control->defWndProc_ && control->defWndProc_ != &DefWindowProcW)
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control->defWndProc_));
        if (control->handle_ == wnd) {
            control->handle_ = nullptr;
            control->defWndProc_ = nullptr;
        }
    }

    static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND && pending) {
            Guarded([&] {
                auto* cw = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
                if (cw->lpcs && cw->lpcs->lpCreateParams == pending) {
                    HWND wnd = reinterpret_cast<HWND>(wParam);
                    if (!Map().count(wnd)) {
                        Attach(wnd, pending);
                        pending = nullptr;
                    }
                }
            });
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static void RegisterOwnClass(const TCreateParams& p) {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW info{};
        info.cbSize = sizeof(info);
        if (GetClassInfoExW(instance, p.className.c_str(), &info) || GetClassInfoExW(nullptr, p.className.c_str(), &info))
            return;
        info = WNDCLASSEXW{};
        info.cbSize = sizeof(info);
        info.style = p.classStyle;
        info.lpfnWndProc = &StdWndProc;
        info.hInstance = instance;
        info.hCursor = p.classCursor ? p.classCursor : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        info.hIcon = p.classIcon;
        info.lpszClassName = p.className.c_str();
        if (!RegisterClassExW(&info)) RaiseLastOSError();
    }

    static HWND Create(TWinControl* control, const TCreateParams& p) {
        RegisterOwnClass(p);
        struct Scope {
            TWinControl* saved = pending;
            HHOOK hook = nullptr;
            ~Scope() {
                if (hook) UnhookWindowsHookEx(hook);
                pending = saved;
            }
        } scope;
        pending = control;
        scope.hook = SetWindowsHookExW(WH_CBT, &CreationHook, nullptr, GetCurrentThreadId());
        if (!scope.hook) RaiseLastOSError();
        HWND wnd = CreateWindowExW(p.exStyle, p.className.c_str(), p.caption.c_str(), p.style, p.x, p.y, p.width,
                                   p.height, p.parent, p.menuOrId, GetModuleHandleW(nullptr), control);
        if (!wnd) {
            unsigned long error = GetLastError();
            throw EOutOfResources("Error creating window of class " + WideToUtf8(p.className) +
                                  (error ? ": " + SysErrorMessage(error) : std::string()));
        }
        return wnd;
    }
};

thread_local TWinControl* WindowLink::pending = nullptr;

TWinControl* TWinControl::FromHandle(HWND wnd) {
    if (!wnd) return nullptr;
    auto it = WindowLink::Map().find(wnd);
    return it == WindowLink::Map().end() ? nullptr : it->second;
}

TWinControl* FindControl(HWND wnd) {
    while (wnd) {
        if (TWinControl* c = TWinControl::FromHandle(wnd)) return c;
        if (!(GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD)) break;
        wnd = GetParent(wnd);
    }
    return nullptr;
}

void TWinControl::CreateWnd() {
    TCreateParams p;
    CreateParams(p);
    if ((p.style & WS_CHILD) && !p.parent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    if ((p.style & WS_CHILD) && !p.menuOrId) {
        // Child windows get an id of their own: notices that carry only the id (WM_MEASUREITEM)
        // find their control by it.
        static unsigned nextId = 0;
        nextId = nextId % 0x7FFF + 1;
        p.menuOrId = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nextId));
    }
    HWND wnd = WindowLink::Create(this, p);
    if (handle_ != wnd) {
        // The hook missed it (another hook swallowed the notice): link it now.
        WindowLink::Attach(wnd, this);
    }
}
